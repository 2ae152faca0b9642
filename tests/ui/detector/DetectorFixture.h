#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/detector/TriggerPane.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/MouseInput.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"

#include <memory>
#include <optional>

namespace testing_support
{
/** A trigger pane of 276 x 220 (its display 266 x 210, the dB axis -55..5 at 3.5 px per dB)
    inside a bare editor over a real processor, with helpers for the detector settings, the layer
    list and handle drags. */
class DetectorTest : public ProcessorTest
{
public:
    DetectorTest() { recreateEditor(); }

    /** A new editor (say after a colour scheme was chosen); any pane goes first. */
    void recreateEditor()
    {
        pane.reset();
        editor.reset();
        editor = std::make_unique<BareEditor>(*processor);
        editor->setUiServices(std::make_unique<ScriptedUiServices>());
    }

    ~DetectorTest() override
    {
        juce::ModifierKeys::currentModifiers = {}; // keys held by a gesture do not reach the next test
        pane.reset();
        editor.reset();
    }

    /** A pane in the mode, inside the editor (so popups find it). */
    TriggerPane& makePane(int mode = TriggerDisplay::levelsMode)
    {
        pane = std::make_unique<TriggerPane>(editor.get());
        if (mode != TriggerDisplay::levelsMode)
            pane->setDisplayMode(mode);
        editor->addAndMakeVisible(*pane);
        return *pane;
    }

    TriggerDisplay& display() { return pane->getDisplay(); }
    juce::ValueTree trigParams() const { return processor->trigTree.getChildWithName(plvq::idParams); }
    juce::ValueTree trigNode(const juce::Identifier& type) const { return processor->trigTree.getChildWithName(type); }
    juce::ValueTree layerList() const { return root().getChildWithName(idSampler).getChildWithName(idSList); }
    juce::ValueTree samplerParams() const { return root().getChildWithName(idSampler).getChildWithName(plvq::idParams); }

    void setThresholds(double lowerDb, double upperDb, double hysteresisDb = 3.0)
    {
        trigParams().setProperty(idThresholdMin, lowerDb, nullptr);
        trigParams().setProperty(idThresholdMax, upperDb, nullptr);
        trigParams().setProperty(idHysteresis, hysteresisDb, nullptr);
    }

    std::pair<double, double> thresholds() const
    {
        return { static_cast<double>(trigParams()[idThresholdMin]), static_cast<double>(trigParams()[idThresholdMax]) };
    }

    /** Appends a top-level entry: a layer, or a group of that many layers (0: an empty group);
        with a weight when given. */
    juce::ValueTree addEntry(std::optional<double> weight = std::nullopt, int groupLayers = -1)
    {
        juce::ValueTree entry(groupLayers < 0 ? idSample : idSGroup);
        for (int i = 0; i < groupLayers; ++i)
            entry.appendChild(juce::ValueTree(idSample), nullptr);
        if (weight)
            entry.setProperty(idTriggerWeight, *weight, nullptr);
        layerList().appendChild(entry, nullptr);
        return entry;
    }

    void clearLayerList() { layerList().removeAllChildren(nullptr); }

    /** Drags the handle vertically from its place through the levels (dB) as one gesture, as a
        mouse would: the press at the handle's row, each step by the pixels to that level. */
    void dragHandle(plvq::GraphDragHandle& handle, std::initializer_list<float> levelsDb, juce::ModifierKeys keys = {})
    {
        MouseInput mouse(handle);
        const float startRow = handle.position.y;
        const auto local = [&handle](float row) { return juce::Point<float>(3.0f, row - static_cast<float>(handle.getY())); };
        mouse.press(local(startRow), keys);
        float row = startRow;
        for (const float level : levelsDb)
        {
            row = display().getValueAxis().toPosition(level);
            mouse.drag(local(row));
        }
        mouse.release(local(row));
    }

    std::unique_ptr<BareEditor> editor;
    std::unique_ptr<TriggerPane> pane;
};
} // namespace testing_support
