// What the user does on the trigger display: threshold drags, resets and typed values, weight
// drags between the level bands, and test hits.

#include "ui/detector/TriggerDisplay.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/detector/GroupWeightDrag.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/popups/PopupValueEditor.h"

bool TriggerDisplay::isLowerHandle(const plvq::GraphDragHandle* handle) const noexcept
{
    return handle != nullptr && (handle == thresholdMinLine.get() || handle == thresholdMinFlag.get());
}

bool TriggerDisplay::isUpperHandle(const plvq::GraphDragHandle* handle) const noexcept
{
    return handle != nullptr && (handle == thresholdMaxLine.get() || handle == thresholdMaxFlag.get());
}

void TriggerDisplay::writeThresholds(ThresholdRules::Pair thresholds)
{
    auto* undo = getUndoManager();
    // The lower first: each write comes back through the tree callback, which moves the handles.
    trigParams.setProperty(idThresholdMin, static_cast<double>(thresholds.lowerDb), undo);
    trigParams.setProperty(idThresholdMax, static_cast<double>(thresholds.upperDb), undo);
}

void TriggerDisplay::handleDragStarted(plvq::GraphDragHandle*)
{
    thresholdGesture = {};
}

void TriggerDisplay::handleMoved(plvq::GraphDragHandle* handle, juce::Point<float>& value)
{
    const float v = value.y;
    if (isLowerHandle(handle))
        writeThresholds(ThresholdRules::lowerDragged(readThresholds(), v, thresholdGesture));
    else if (isUpperHandle(handle))
        writeThresholds(ThresholdRules::upperMoved(readThresholds(), v));
    else
        moveGroupBoundary(handle, v);
}

void TriggerDisplay::moveGroupBoundary(plvq::GraphDragHandle* handle, float levelDb)
{
    int k = -1;
    for (size_t i = 0; i < groupHandles.size(); ++i)
        if (groupHandles[i].get() == handle)
            k = static_cast<int>(i);
    // With every stored weight 0 the bands are drawn equal, but there is no weight to move. While
    // the list's structure changed and the bands are not rebuilt yet, they may name removed nodes.
    if (k < 0 || k + 1 >= static_cast<int>(groupBands.size()) || !weightsAreStored || isUpdatePending())
        return;

    const auto thresholds = readThresholds();
    const float d = GroupWeightDrag::weightToMove(levelDb, groupBands[static_cast<size_t>(k)].bottom, totalWeight,
                                                  thresholds.lowerDb, thresholds.upperDb);
    // Every write rebuilds the bands; the drag works on the nodes, read anew for every step.
    std::vector<juce::ValueTree> entries;
    entries.reserve(groupBands.size());
    for (const auto& band : groupBands)
        entries.push_back(band.node);
    GroupWeightDrag::moveBoundary(entries, k, d, juce::ModifierKeys::currentModifiers.isShiftDown(), getUndoManager());
}

void TriggerDisplay::handleDoubleClicked(plvq::GraphDragHandle* handle, const juce::MouseEvent&)
{
    if (!isLowerHandle(handle) && !isUpperHandle(handle))
        return;
    auto* parent = findParentComponentOfClass<juce::AudioProcessorEditor>();
    if (parent == nullptr)
        return;

    juce::Rectangle<int> anchor;
    if (handle == thresholdMinFlag.get() || handle == thresholdMaxFlag.get())
        anchor = parent->getLocalArea(this, handle->getBounds());
    else
    {
        const auto mouse = juce::Desktop::getInstance().getMainMouseSource().getScreenPosition().roundToInt();
        const int x = handle->getLocalPoint(nullptr, mouse).x;
        anchor = parent->getLocalArea(handle, juce::Rectangle<int>(x, 0, 0, handle->getHeight()));
    }

    const auto thresholds = readThresholds();
    const bool lower = isLowerHandle(handle);
    const auto text = juce::String::formatted("%.2f", static_cast<double>(lower ? thresholds.lowerDb : thresholds.upperDb));
    editedHandle = handle;
    PopupValueEditor::show(lower ? "threshold level" : "maximum trigger gain", text, anchor, parent, this, nullptr);
}

void TriggerDisplay::labelTextChanged(juce::Label* label)
{
    if (label == nullptr)
        return;
    const float v = ThresholdRules::parseTyped(label->getText());
    if (isLowerHandle(editedHandle))
        writeThresholds(ThresholdRules::lowerTyped(readThresholds(), v));
    else if (isUpperHandle(editedHandle))
        writeThresholds(ThresholdRules::upperMoved(readThresholds(), v));
}

void TriggerDisplay::mouseDown(const juce::MouseEvent& e)
{
    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    const float levelDb = valueAxis.toValue(static_cast<float>(e.y));
    juce::ValueTree command(idTdMouseDown);
    command.setProperty(plvq::idGain, static_cast<double>(dbToGain(levelDb)), nullptr);
    editor->postGuiEvent(command);
}

void TriggerDisplay::mouseUp(const juce::MouseEvent&)
{
    if (auto* editor = getPluginEditor())
        editor->postGuiEvent(juce::ValueTree(idTdMouseUp));
}
