// EnvelopeEditor: the context menu and the point, loop, curve, preset and reset actions it runs.

#include "ui/modulation/EnvelopeEditor.h"

#include "frame/LibraryKeys.h"
#include "ui/toolkit/widgets/PopupMenuCallback.h"

namespace
{
/** One action item: no item id of its own, its function runs while the menu closes. */
void addMenuItemWithCallback(juce::PopupMenu& menu, const juce::String& text, std::function<void()> callback,
                             bool enabled)
{
    // With id -1 the menu gives the caller no id for this item; the item's work is done only by
    // the callback it carries.
    juce::PopupMenu::Item item(text);
    item.itemID = -1;
    item.isEnabled = enabled;
    item.customCallback = new plvq::PopupMenuCallback(std::move(callback));
    menu.addItem(std::move(item));
}
} // namespace

juce::PopupMenu EnvelopeEditor::createContextMenu()
{
    using Preset = plvq::EnvelopePreset;
    // A SafePointer becomes null once the editor is deleted, and each action checks it.
    const juce::Component::SafePointer<EnvelopeEditor> safe(this);
    // Actions run after the menu closed: the editor may be gone, and an undo in between may have
    // removed the point an item was built for.
    const auto action = [safe](auto fn)
    {
        return [safe, fn]
        {
            if (safe != nullptr)
                fn(*safe);
        };
    };
    // The index is checked against the point count when the item runs, not when the menu is built.
    const auto pointAction = [safe](int index, auto fn)
    {
        return [safe, index, fn]
        {
            if (safe != nullptr && index >= 0 && index < safe->numPoints())
                fn(*safe, index);
        };
    };

    juce::PopupMenu presets;
    presets.addSectionHeader("classic");
    for (const auto& [text, preset] : { std::pair { "ar", Preset::ar }, { "ahr", Preset::ahr }, { "adsr", Preset::adsr },
                                        { "ahdsr", Preset::ahdsr } })
        addMenuItemWithCallback(presets, text, action([p = preset](EnvelopeEditor& e) { e.applyPreset(p); }), true);
    // The LFO shapes are offered only when the first tree is not a volume envelope.
    if (!envelopeTrees.getTree(0).hasType(plvq::idEnvVol))
    {
        presets.addSectionHeader("lfo");
        for (const auto& [text, preset] : { std::pair { "sine", Preset::sine }, { "triangle", Preset::triangle },
                                            { "square", Preset::square } })
            addMenuItemWithCallback(presets, text, action([p = preset](EnvelopeEditor& e) { e.applyPreset(p); }), true);
    }

    // Outside editable mode the selection stays empty, so none of the point items below are added.
    const auto selection = editable ? plvq::selectedPoints(trees()) : std::vector<int> {};
    const int last = numPoints() - 1;
    const bool single = selection.size() == 1;
    const int i = single ? selection.front() : -1;

    juce::PopupMenu menu;
    if (editable)
    {
        if (single)
        {
            // A point can be added left of any point but the first, because addPointLeft inserts
            // after index - 1.
            addMenuItemWithCallback(menu, "add point left",
                                    pointAction(i, [](EnvelopeEditor& e, int k) { e.addPointLeft(k); }), i != 0);
            addMenuItemWithCallback(menu, "add point right",
                                    pointAction(i, [](EnvelopeEditor& e, int k) { e.addPointRight(k); }), true);
            // Deletion goes through the selection, which deletePoint limits to points after the
            // first.
            addMenuItemWithCallback(menu, "delete point", action([](EnvelopeEditor& e) { e.deleteSelectedPoints(); }),
                                    true);
            menu.addSeparator();
            // Point 0 has no arriving section and the last point has no leaving one, so each has
            // one straighten item disabled.
            addMenuItemWithCallback(menu, "straighten left curve handle",
                                    pointAction(i, [](EnvelopeEditor& e, int k) { e.straightenLeftCurveHandle(k); }),
                                    i != 0);
            addMenuItemWithCallback(menu, "straighten right curve handle",
                                    pointAction(i, [](EnvelopeEditor& e, int k) { e.straightenRightCurveHandle(k); }),
                                    i != last);
        }
        else
        {
            addMenuItemWithCallback(menu, selection.empty() ? "add point" : "add points",
                                    action([](EnvelopeEditor& e) { e.addPoints(); }), true);
            addMenuItemWithCallback(menu, "delete points", action([](EnvelopeEditor& e) { e.deleteSelectedPoints(); }),
                                    true);
            addMenuItemWithCallback(menu, "select all", action([](EnvelopeEditor& e) { e.selectAllPoints(); }), true);
            addMenuItemWithCallback(menu, "deselect", action([](EnvelopeEditor& e) { e.deselectAllPoints(); }), true);
            menu.addSeparator();
            addMenuItemWithCallback(menu, "straighten sections",
                                    action([](EnvelopeEditor& e) { e.straightenSections(); }), true);
        }
        if (!selection.empty())
            addMenuItemWithCallback(menu, "make tangents horizontal",
                                    action([](EnvelopeEditor& e) { e.makeTangentsHorizontal(); }), true);
        menu.addSeparator();
    }
    // Only the wording depends on the tree count; the reset goes to every bound tree.
    addMenuItemWithCallback(menu, envelopeTrees.getNumTrees() >= 2 ? "reset envelopes" : "reset envelope",
                            action([](EnvelopeEditor& e) { e.resetEnvelopes(); }), true);
    menu.addSubMenu("presets", presets);
    if (editable)
    {
        menu.addSeparator();
        if (single)
        {
            // A loop cannot start at the last point or end at the first.
            addMenuItemWithCallback(menu, "mark loop start",
                                    pointAction(i, [](EnvelopeEditor& e, int k) { e.markLoopStart(k); }), i != last);
            addMenuItemWithCallback(menu, "mark loop end",
                                    pointAction(i, [](EnvelopeEditor& e, int k) { e.markLoopEnd(k); }), i != 0);
        }
        if (selection.size() >= 2)
            addMenuItemWithCallback(menu, "set loop to selection",
                                    action([](EnvelopeEditor& e) { e.setLoopToSelection(); }), true);
        const auto [s, e] = envelopeData.getLoop();
        // Clear is enabled only for a loop whose end lies after its start.
        addMenuItemWithCallback(menu, "clear loop", action([](EnvelopeEditor& ed) { ed.clearLoop(); }), s >= 0 && e > s);
    }
    return menu;
}

void EnvelopeEditor::contextMenu(juce::Component* target, juce::Rectangle<int> area)
{
    auto options = juce::PopupMenu::Options();
    if (target != nullptr)
        options = options.withTargetComponent(target);
    else
        options = options.withTargetComponent(this).withTargetScreenArea(localAreaToGlobal(area));
    createContextMenu().showMenuAsync(options);
}

void EnvelopeEditor::deletePoint(int index)
{
    // Index 0 is never deleted, so the envelope keeps its start point.
    if (index < 1)
        return;
    plvq::deleteEnvelopePoint(trees(), index, getUndoManager());
    applyConstraints();
}

void EnvelopeEditor::insertPointAfter(int index)
{
    // Placed by the handles, so only an existing point can have a point inserted after it.
    if (index < 0 || index >= pointHandles.size())
        return;
    // The new point is placed between the handles of the point and its neighbour. For example,
    // handles at x 100 and 140 give x 120. After the last point it goes 16 px to the right.
    auto p = pointHandles[index]->position;
    if (index + 1 < pointHandles.size())
        p = (p + pointHandles[index + 1]->position) / 2.0f;
    else
        p.x += 16.0f;
    const auto t = timeAxis.toValue(p.x);
    const auto v = valueAxis.toValue(p.y);
    for (const auto& tree : trees())
        plvq::EnvelopeData(tree).insertStageAt(t, v, getUndoManager());
    applyConstraints();
}

void EnvelopeEditor::addPointLeft(int index)
{
    // At index 0 this calls insertPointAfter(-1), which does nothing; the menu disables the item
    // there.
    insertPointAfter(index - 1);
}

void EnvelopeEditor::addPointRight(int index)
{
    insertPointAfter(index);
}

void EnvelopeEditor::addPoints()
{
    // The selection is written only to the first tree, where the selection is kept.
    const auto select = [this](int index) { envelopeData.setStageSelected(index, true, getUndoManager()); };
    bool inserted = false;
    // Between selected neighbours: the new point and the whole run end selected.
    for (int j = numPoints() - 2; j >= 0; --j)
        if (isSelected(j) && isSelected(j + 1))
        {
            insertPointAfter(j);
            select(j + 2);
            inserted = true;
        }
    if (inserted)
        return;
    // A lone selected point gets a neighbour to its right, which takes over the selection.
    for (int j = numPoints() - 1; j >= 0; --j)
        if (isSelected(j))
        {
            envelopeData.setStageSelected(j, false, getUndoManager());
            insertPointAfter(j);
            select(j + 1);
            inserted = true;
        }
    // With nothing selected, a point is added after the last one. With no points at all,
    // insertPointAfter(-1) does nothing.
    if (!inserted)
        insertPointAfter(numPoints() - 1);
}

void EnvelopeEditor::deleteSelectedPoints()
{
    // Going backwards keeps the indices of the points still to be checked valid.
    for (int i = numPoints() - 1; i >= 0; --i)
        if (isSelected(i))
            deletePoint(i);
}

void EnvelopeEditor::selectAllPoints()
{
    plvq::selectAllPoints(trees(), true, getUndoManager());
}

void EnvelopeEditor::deselectAllPoints()
{
    plvq::selectAllPoints(trees(), false, getUndoManager());
}

void EnvelopeEditor::clearLoop()
{
    plvq::setEnvelopeLoop(trees(), { -1, -1 }, getUndoManager());
}

void EnvelopeEditor::setLoopToSelection()
{
    const auto selection = plvq::selectedPoints(trees());
    // The loop needs two distinct selected points and spans the first to the last. For example, a
    // selection of 1, 3 and 4 gives a loop of 1..4.
    if (numPoints() == 0 || selection.empty() || selection.back() <= selection.front())
        return;
    plvq::setEnvelopeLoop(trees(), { selection.front(), selection.back() }, getUndoManager());
    applyConstraints();
}

void EnvelopeEditor::markLoopStart(int index)
{
    // Only the start is changed; the current end is kept. markLoopEnd below does the reverse.
    plvq::setEnvelopeLoop(trees(), { index, envelopeData.getLoop().second }, getUndoManager());
    applyConstraints();
}

void EnvelopeEditor::markLoopEnd(int index)
{
    plvq::setEnvelopeLoop(trees(), { envelopeData.getLoop().first, index }, getUndoManager());
    applyConstraints();
}

void EnvelopeEditor::makeTangentsHorizontal()
{
    plvq::makeTangentsHorizontal(trees(), getUndoManager());
}

void EnvelopeEditor::straightenSections()
{
    plvq::straightenSections(trees(), getUndoManager());
}

void EnvelopeEditor::straightenLeftCurveHandle(int index)
{
    // Straightens the handle of the section arriving at the point; the next method does the one
    // leaving it.
    plvq::straightenArrivingHandle(trees(), index, getUndoManager());
}

void EnvelopeEditor::straightenRightCurveHandle(int index)
{
    plvq::straightenLeavingHandle(trees(), index, getUndoManager());
}

void EnvelopeEditor::resetEnvelopes()
{
    // Resets every bound tree, so in multi-envelope mode it also ends the mismatch.
    plvq::resetEnvelopes(trees(), getUndoManager());
}

void EnvelopeEditor::applyPreset(plvq::EnvelopePreset preset)
{
    // The preset is applied to every bound tree.
    plvq::applyEnvelopePreset(trees(), preset, getUndoManager());
}
