#include "ui/modulation/ModulationUserRuleContent.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/modulation/ModulationDataController.h"
#include "ui/modulation/ModulationPageMaths.h"
#include "ui/modulation/ModulationTab.h"
#include "ui/modulation/ModulationUserRule.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/TextFit.h"

using namespace plvq;

namespace
{
/** The add button's plus sign: a 13 x 3 bar crossed by a 3 x 13 bar, corners rounded. */
juce::Path createPlusPath()
{
    juce::Path path;
    path.addQuadrilateral(0.0f, 3.0f, 0.0f, 0.0f, 13.0f, 0.0f, 13.0f, 3.0f);
    path.addQuadrilateral(5.0f, 8.0f, 5.0f, -5.0f, 8.0f, -5.0f, 8.0f, 8.0f);
    return path.createPathWithRoundedCorners(1.0f);
}
} // namespace

ModulationUserRuleContent::ModulationUserRuleContent(PluginEditor* editor) : PluginComponent(editor)
{
    addButton = std::make_unique<IconButtonVT>("new button", juce::DrawableButton::ImageOnButtonBackground);
    addButton->setButtonText("+");
    addButton->setTooltip("Click to add a modulation rule.");
    juce::DrawablePath plus;
    plus.setPath(createPlusPath());
    plus.setFill(getSchemeColour(idButtonContent).withAlpha(static_cast<juce::uint8>(0x3f)));
    addButton->setImages(&plus);
    addButton->setColour(juce::TextButton::buttonColourId, getSchemeColour(idBackgroundTop));
    addButton->imageInset = 2.5f;
    addButton->resized();
    addButton->repaint();
    addButton->addListener(this);
    addAndMakeVisible(*addButton);

    setSize(428, 110);
}

ModulationUserRuleContent::~ModulationUserRuleContent()
{
    ruleLists.removeListener(this);
    addButton->removeListener(this);
    addButton.reset();
    columns.clear(); // from the last to the first
}

void ModulationUserRuleContent::bindToLists(const MultiValueTree& lists)
{
    ruleLists.removeListener(this);
    ruleLists = lists;
    ruleLists.addListener(this);
    rebuildRules();
}

void ModulationUserRuleContent::rebuildRules()
{
    // Binding a column may change the tree and so ask for another rebuild; the running one then
    // starts over instead of working on columns that the inner one has changed.
    if (rebuilding)
    {
        rebuildAgain = true;
        return;
    }
    const juce::ScopedValueSetter<bool> running(rebuilding, true);
    do
    {
        rebuildAgain = false;
        const auto n = modulationpage::longestList(ruleLists);
        while (columns.size() > n)
            columns.removeLast();
        while (columns.size() < n)
        {
            auto* column = columns.add(new ModulationUserRule(getPluginEditor()));
            addAndMakeVisible(column);
        }

        const auto lists = ruleLists.getTrees();
        const auto settings = getPluginSubTree(idSampler, idParams);
        for (int i = 0; i < n && ! rebuildAgain; ++i)
        {
            auto* column = columns[i];
            if (column == nullptr)
                break;
            column->ruleTrees.removeListener(column);
            column->ruleTrees = MultiValueTree(lists, i);
            column->ruleTrees.addListener(column);

            auto& targets = *column->targetList;
            targets.clear();
            targets.clear();
            ModulationTab::fillTargetMenu(*targets.getRootMenu(), &targets, -1);
            column->sourceCombo->clear();
            ModulationTab::fillSourceCombo(*column->sourceCombo, settings);

            const juce::Component::SafePointer<ModulationUserRule> alive(column);
            const auto first = [&] {
                for (int t = 0; t < column->ruleTrees.getNumTrees(); ++t)
                    if (auto tree = column->ruleTrees.getTree(t); tree.isValid())
                        return tree;
                return juce::ValueTree();
            }();
            for (const auto* property : { &idSource, &idTarget, &idRange })
            {
                auto changed = first;
                // A column may go during its own update.
                if (alive == nullptr)
                    break;
                column->multiValueTreePropertyChanged(column->ruleTrees, changed, *property);
            }
            // The row does not listen to the columns' mouse events: a wheel move that a knob takes
            // would reach the viewport through the row as well, and one that bubbles up would
            // reach it twice. The moves the widgets leave go up to the viewport through their parents.
        }
        if (! rebuildAgain)
            layOutColumns();
    } while (rebuildAgain);
}

void ModulationUserRuleContent::layOutColumns()
{
    int x = 0;
    for (auto* column : columns)
    {
        column->setTopLeftPosition(x, 0);
        x += column->getWidth() + columnGap;
    }
    addButton->setTopLeftPosition(columns.isEmpty() ? addButtonMargin : x + addButtonMargin, addButton->getY());
    if (auto* parent = getParentComponent())
        setBounds(getX(), getY(), std::max(parent->getWidth(), addButton->getRight() + addButtonMargin), getHeight());
}

void ModulationUserRuleContent::resized()
{
    addButton->setBounds(addButtonMargin, getHeight() / 2 - addButtonSize / 2, addButtonSize, addButtonSize);
    layOutColumns();
}

void ModulationUserRuleContent::parentSizeChanged()
{
    layOutColumns();
}

void ModulationUserRuleContent::paint(juce::Graphics& g)
{
    g.fillAll(getSchemeColour(idBackgroundBottommost));
    if (modulationpage::longestList(ruleLists) != 0)
        return;
    g.setColour(getSchemeColour(idBackgroundTop));
    g.setFont(juce::Font(LookNFeel::embeddedTypefaceName, 13.0f, juce::Font::plain));
    TextFit::drawText(g, *this, juce::String(juce::CharPointer_UTF8("\xe2\xad\xa0")) + " click to add modulation rule",
                      juce::Rectangle<int>(addButton->getRight() + 3, getHeight() / 2 - 9, 200, 16).toFloat(),
                      juce::Justification::centredLeft, true);
}

void ModulationUserRuleContent::multiValueTreeChildAdded(MultiValueTree&, juce::ValueTree&, juce::ValueTree&)
{
    rebuildRules();
    repaint();
}

void ModulationUserRuleContent::multiValueTreeChildRemoved(MultiValueTree&, juce::ValueTree&, juce::ValueTree&)
{
    rebuildRules();
    repaint();
}

bool ModulationUserRuleContent::ensureRuleCount(int n)
{
    // The lists are taken first: each appended rule rebuilds the row, and through the page it may
    // bind the row to a new set of lists while this runs.
    const auto lists = ruleLists.getTrees();
    auto* undoManager = getUndoManager();
    bool appended = false;
    for (auto list : lists)
    {
        if (! list.isValid())
            continue;
        ModulationDataController controller(list);
        // Bounded, in case a listener of the list removes what was appended.
        for (int step = 0; list.getNumChildren() < n && step < n; ++step)
        {
            controller.addRule(undoManager);
            appended = true;
        }
    }
    return appended;
}

juce::PopupMenu ModulationUserRuleContent::createAddMenu()
{
    juce::PopupMenu menu;
    menu.addSectionHeader("Add Modulation Target");
    ModulationTab::fillTargetMenu(menu, addButton.get(), -1);
    return menu;
}

void ModulationUserRuleContent::buttonClicked(juce::Button* button)
{
    if (button != addButton.get())
        return;
    const auto corner = localPointToGlobal(juce::Point<int>(addButton->getX(), 0));
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent(addButton.get())
                             .withTargetScreenArea(juce::Rectangle<int>(corner.x, corner.y, 1, 1));
    createAddMenu().showMenuAsync(options, [safe = juce::Component::SafePointer<ModulationUserRuleContent>(this)](int result) {
        if (safe != nullptr)
            safe->addRule(result);
    });
}

void ModulationUserRuleContent::addRule(int menuResult)
{
    if (menuResult < ModulationTab::itemIdOffset)
        return;
    const auto target = menuResult - ModulationTab::itemIdOffset;
    const auto index = modulationpage::longestList(ruleLists);
    ensureRuleCount(index + 1);

    // Read the lists only now: padding may have bound the row anew.
    MultiValueTree rules(ruleLists.getTrees(), index);
    auto* undoManager = getUndoManager();
    rules.setProperty(idTarget, target, undoManager);
    if (const auto middle = modulationpage::middleRuleValue(target))
    {
        rules.setProperty(idMin, *middle, undoManager);
        rules.setProperty(idMax, *middle, undoManager);
    }
}
