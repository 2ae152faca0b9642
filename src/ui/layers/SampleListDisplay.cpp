/*
 * Shows the layer list as a tree view with an add button below it. It paints a number badge on
 * each numbered row, or a hint while the tree has no rows, and turns keys into list edits. Three
 * value trees feed the display: the playback records, the layer list and the params. A change to
 * the params timestamp re-rates every visible row's playback highlight against the records last
 * decoded. Rows are gathered in one walk of the open items, so the badge numbers, the painted rows
 * and the highlight pass all use the same row order.
 */
#include "ui/layers/SampleListDisplay.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/layers/LayerListEdits.h"
#include "ui/layers/PlaybackHighlight.h"
#include "ui/layers/SampleListRoot.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/RoundedBox.h"
#include "ui/toolkit/TextFit.h"

#include <algorithm>

namespace plvq
{
namespace
{
    /** The add button's icon: a plus with three bars at its right. */
    std::unique_ptr<juce::DrawablePath> createAddIcon(juce::Colour colour)
    {
        juce::Path plus;
        // The plus is two 2.5 px strokes crossing at (6, 6) in a 12 x 12 box; the three 14 x 3
        // bars sit to its right from x 15, spaced 5.5 px apart.
        plus.addLineSegment({ 0.0f, 6.0f, 12.0f, 6.0f }, 2.5f);
        plus.addLineSegment({ 6.0f, 12.0f, 6.0f, 0.0f }, 2.5f);
        auto path = plus.createPathWithRoundedCorners(1.0f);
        for (const auto y : { -1.0f, 4.5f, 10.0f })
            path.addRoundedRectangle(15.0f, y, 14.0f, 3.0f, 2.0f, 2.0f, true, true, true, true);
        auto icon = std::make_unique<juce::DrawablePath>();
        icon->setPath(path);
        icon->setFill(colour);
        return icon;
    }

    bool hasNoModifier(const juce::ModifierKeys& mods)
    {
        // Any of the four modifiers rejects the key, so Shift-Delete or a bare letter with Alt
        // falls through to the tree view.
        return ! mods.isShiftDown() && ! mods.isCtrlDown() && ! mods.isAltDown() && ! mods.isCommandDown();
    }

    bool isLetter(const juce::KeyPress& key, juce::juce_wchar letter)
    {
        // The key code is upper-cased first, so 'a' and 'A' both match the letter 'A'.
        return juce::CharacterFunctions::toUpperCase(static_cast<juce::juce_wchar>(key.getKeyCode())) == letter;
    }

    /** The row's number badge: numbered are non-empty groups and layers directly in the list. */
    bool isNumberedEntry(const juce::ValueTree& node)
    {
        // An empty group gets no number.
        if (node.hasType(idSGroup))
            return node.getNumChildren() > 0;
        // A layer inside a group is not numbered, because its parent is a group and not the list.
        return (node.hasType(idSample) || node.hasType(idSynth1)) && node.getParent().hasType(idSList);
    }

    /** The items of the open item's rows below it, in row order, in one walk: asking the tree
        view for each row by number walks the tree from the top every time. */
    void collectRowItems(juce::TreeViewItem& item, std::vector<SelectableTreeItem*>& rows)
    {
        for (int i = 0; i < item.getNumSubItems(); ++i)
        {
            auto* sub = item.getSubItem(i);
            // A sub-item that is not a SelectableTreeItem is stored as null rather than skipped,
            // so each entry still lines up with its row.
            rows.push_back(dynamic_cast<SelectableTreeItem*>(sub));
            // Only open items are descended: a closed group's layers have no rows.
            if (sub->isOpen())
                collectRowItems(*sub, rows);
        }
    }

    /** The items of the layer list's rows (its root item is hidden). */
    std::vector<SelectableTreeItem*> rowItems(const juce::TreeView& treeView)
    {
        std::vector<SelectableTreeItem*> rows;
        // A closed or missing root yields no rows.
        if (auto* root = treeView.getRootItem(); root != nullptr && root->isOpen())
            collectRowItems(*root, rows);
        return rows;
    }

    /** Each row's number (1 for the first numbered entry, and so on), 0 for a row without one. */
    std::vector<int> entryNumbersOf(const std::vector<SelectableTreeItem*>& items)
    {
        std::vector<int> numbers;
        int number = 0;
        for (auto* item : items)
            numbers.push_back(item != nullptr && isNumberedEntry(item->getNode()) ? ++number : 0);
        return numbers;
    }
} // namespace

SampleListDisplay::SampleListDisplay(PluginEditor* editor) : PluginComponent(editor)
{
    playbackEventsTree = getPluginSubTree(idTrig, idPlaybackEvents);
    layerListTree = getPluginSubTree(idSampler, idSList);
    paramsTree = getPluginTree(idParams);
    // These listeners feed valueTreePropertyChanged; they are removed in the destructor.
    playbackEventsTree.addListener(this);
    layerListTree.addListener(this);
    paramsTree.addListener(this);

    addAndMakeVisible(treeView);
    treeView.setDefaultOpenness(false);
    treeView.setMultiSelectEnabled(true);
    treeView.setOpenCloseButtonsVisible(true);
    treeView.setIndentSize(9);
    treeView.setOpaque(true);
    treeView.setWantsKeyboardFocus(true);
    treeView.setColour(juce::TreeView::dragAndDropIndicatorColourId, getSchemeColour(idSelectionMain));
    treeView.setColour(juce::TreeView::backgroundColourId, getSchemeColour(idDispBackground));
    treeView.setColour(juce::TreeView::selectedItemBackgroundColourId, getSchemeColour(idSelectionList));
    // Receives the empty-area and right-click callbacks handled in the edits file.
    treeView.listener = this;

    // The root item wraps the list node; with the root hidden, each top-level group or layer is a
    // top-level row.
    rootItem = std::make_unique<SampleListRoot>(layerListTree, getUndoManager());
    treeView.setRootItem(rootItem.get());
    treeView.setRootItemVisible(false);

    addButton = std::make_unique<IconButtonVT>("add", juce::DrawableButton::ImageOnButtonBackground);
    addAndMakeVisible(*addButton);
    const auto icon = createAddIcon(getSchemeColour(idButtonContent));
    // DrawableButton keeps its own copy of the drawable, so the local icon can be destroyed when
    // the constructor returns.
    addButton->setImages(icon.get());
    addButton->setTooltip("Display a menu to add new sound layers, create groups and duplicate or delete layers.");
    addButton->imageInset = 1.0f;
    addButton->resized();
    addButton->repaint();
    addButton->addListener(this);
    // The menu opens on mouse-down instead of on release.
    addButton->setTriggeredOnMouseDown(true);

    setOpaque(true);
    applySchemeColours(this);
}

SampleListDisplay::~SampleListDisplay()
{
    // The view is detached from the root item before the item is destroyed, so it never holds a
    // pointer to a deleted item.
    treeView.setRootItem(nullptr);
    rootItem.reset();
    addButton.reset();
    paramsTree.removeListener(this);
    layerListTree.removeListener(this);
    playbackEventsTree.removeListener(this);
}

void SampleListDisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // The button is pinned 20 px above the bottom and is at most 30 x 18. With w = 200, h = 270 it
    // gets (2, 250, 30, 18); the clamps stop widths or heights going negative in a tiny component.
    addButton->setBounds(2, h - 20, std::max(0, std::min(w - 4, 30)), std::max(0, std::min(h - 3, 18)));
    // The tree view leaves a 22 px strip at the bottom for the button, so at h = 270 it is 248 px
    // tall.
    treeView.setBounds(0, 0, w, std::max(0, h - 22));
}

void SampleListDisplay::paint(juce::Graphics& g)
{
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    g.fillAll(getSchemeColour(idBackgroundBottom));
    g.setColour(getSchemeColour(idBackgroundTopmost));
    // The upper area, behind the tree view, stops 23 px above the bottom; the strip below overlaps
    // it by one pixel.
    g.fillRect(juce::Rectangle<float>::leftTopRightBottom(0.0f, 0.0f, w, h - 23.0f));
    g.setColour(getSchemeColour(idBackgroundTop));
    g.fillRect(juce::Rectangle<float>::leftTopRightBottom(0.0f, h - 24.0f, w, h));
}

juce::String SampleListDisplay::getHintText()
{
    const juce::String fi = juce::String::charToString(static_cast<juce::juce_wchar>(0xFB01));
    return "drop " + fi + "les to\nload samples\n\nclick to\nopen a sample " + fi
         + "le chooser\n\ndrag items to\nreorder & group layers";
}

void SampleListDisplay::paintOverChildren(juce::Graphics& g)
{
    // The numbers and the hint lie over the tree view: it cannot hide them.
    const plvq::TextFit::ScopedOverChildren overChildren(*this);
    const juce::Graphics::ScopedSaveState saved(g);
    const auto treeBounds = treeView.getBounds();
    g.reduceClipRegion(treeBounds);

    const auto rows = treeView.getNumRowsInTree();
    // With no rows, only the hint is drawn, inset by up to 12 px per side (less in a very small
    // view).
    if (rows == 0)
    {
        g.setFont(juce::Font("NQBook", 13.0f, juce::Font::plain));
        g.setColour(getSchemeColour(idDispHintText));
        const auto area = treeBounds.reduced(std::min(12, treeBounds.getWidth() / 2),
                                             std::min(12, treeBounds.getHeight() / 2));
        plvq::TextFit::drawFittedText(g, *this, getHintText(), area, juce::Justification::centred, 5, 1.0f);
        return;
    }

    g.setColour(getSchemeColour(idTextMain));
    // The numbers are computed from the same row walk as the items, so numbers[row] belongs to
    // items[row].
    const auto items = rowItems(treeView);
    const auto numbers = entryNumbersOf(items);
    const auto clip = g.getClipBounds().toFloat();
    for (size_t row = 0; row < items.size(); ++row)
    {
        auto* item = items[row];
        const auto number = numbers[row];
        if (item == nullptr || number == 0)
            continue;
        // The item's own row: JUCE's item position spans an open group's layers too.
        const auto r = item->getItemPosition(true).withHeight(item->getItemHeight()).toFloat().translated(static_cast<float>(treeBounds.getX()),
                                                                          static_cast<float>(treeBounds.getY()));
        // Rows outside the clip are skipped and not drawn.
        if (! r.intersects(clip))
            continue;
        // The badge sits at the row's right edge and is at most 16 px wide. On a 150 px row
        // starting at x 0 it starts at x 134, and its frame is 13 px wide.
        const auto badgeWidth = std::min(r.getWidth(), 16.0f);
        const auto x = r.getX() + r.getWidth() - badgeWidth;
        const auto text = juce::String(number);
        // Two-digit numbers drop from 13 to 10 pt so they fit the 16 px badge.
        g.setFont(juce::Font("NQBook", text.length() == 1 ? 13.0f : 10.0f, juce::Font::plain));
        drawRoundedFrame(g, { x + 0.5f, r.getY() + 1.5f, std::max(0.0f, badgeWidth - 3.0f),
                              std::max(0.0f, r.getHeight() - 3.0f) },
                         6.5f, 0.75f);
        plvq::TextFit::drawText(g, *this, text,
                                juce::Rectangle<float>(x - 1.0f, r.getY(), badgeWidth, std::min(r.getHeight(), 16.0f)),
                                juce::Justification::centred, true);
    }
}

std::vector<int> SampleListDisplay::getEntryNumbers() const
{
    return entryNumbersOf(rowItems(treeView));
}

bool SampleListDisplay::keyPressed(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    // Delete and Backspace act only without modifiers and always consume the key, even with
    // nothing selected.
    if ((key.getKeyCode() == juce::KeyPress::backspaceKey || key.getKeyCode() == juce::KeyPress::deleteKey)
        && hasNoModifier(mods))
    {
        deleteSelection();
        return true;
    }

    // Ctrl is not checked here, so only Command (with neither Shift nor Alt) selects the shortcut.
    const bool commandOnly = mods.isCommandDown() && ! mods.isShiftDown() && ! mods.isAltDown();
    if (commandOnly && isLetter(key, 'A'))
    {
        selectAll();
        return true;
    }
    if (commandOnly && isLetter(key, 'D'))
    {
        duplicateSelection();
        return true;
    }

    // A plain A auditions each selected layer or group; with nothing to audition it returns false,
    // so the key is not consumed.
    if (hasNoModifier(mods) && isLetter(key, 'A'))
    {
        const auto values = auditionValuesForSelection(layerListTree);
        for (const auto value : values)
            auditionLayer(value);
        return ! values.empty();
    }

    // Any other key, such as the arrows, goes to the tree view's own handling.
    return treeView.keyPressed(key);
}

void SampleListDisplay::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree == playbackEventsTree && property == idVd)
    {
        // The encoded records are decoded once per change and kept for every timestamp update
        // until the next change.
        playbackEvents = decodePlaybackEvents(tree.getProperty(idVd));
        repaint();
    }
    else if (tree == paramsTree && property == idTimestamp)
    {
        updatePlaybackHighlight();
    }
}

void SampleListDisplay::updatePlaybackHighlight()
{
    // The timestamp is rounded through float precision before the levels are computed.
    const auto now = static_cast<double>(static_cast<float>(static_cast<double>(paramsTree.getProperty(idTimestamp))));
    const auto levels = playbackLevels(playbackEvents, now);
    for (auto* item : rowItems(treeView))
    {
        if (item == nullptr)
            continue;
        // The item's current level is passed in alongside the new levels.
        const auto level = playbackLevelOf(item->getNode(), levels, item->highlightLevel);
        // Only rows whose level changed are repainted, so a timestamp tick with no change repaints
        // nothing.
        if (level != item->highlightLevel)
        {
            item->highlightLevel = level;
            item->repaintItem();
        }
    }
}
} // namespace plvq
