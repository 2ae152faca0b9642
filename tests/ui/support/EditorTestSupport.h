#pragma once

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/PluginProcessor.h"
#include "ui/toolkit/PluginEditor.h"

#include <map>

namespace testing_support
{
/** The editor base with nothing of the product's editor: 640 x 270, counting what the base
    calls, and grouping undo steps unless told that grouping is suspended (as the main editor
    does while samples are recorded). */
class BareEditor : public plvq::PluginEditor
{
public:
    explicit BareEditor(plvq::PluginProcessor& owner) : plvq::PluginEditor(owner) { setSize(640, 270); }

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override
    {
        plvq::PluginEditor::valueTreePropertyChanged(tree, property);
        if (tree == getGlobalParams())
            ++globalChanges[property.toString()];
    }

    bool isUndoGroupingSuspended() override { return suspended; }
    void updateDisplays() override { ++displayUpdates; }

    /** One timer tick, as the timer would make it. */
    void tick() { timerCallback(); }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }

    std::map<juce::String, int> globalChanges;
    bool suspended = false;
    int displayUpdates = 0;
};

/** Writes a scheme file into the processor's "ColorSchemes" folder: each entry a key and ARGB. */
inline juce::File writeScheme(const juce::String& name,
                              std::initializer_list<std::pair<juce::Identifier, juce::uint32>> entries)
{
    juce::XmlElement root(plvq::idColorScheme.toString());
    for (const auto& [key, argb] : entries)
    {
        auto* entry = root.createNewChildElement(plvq::idColor.toString());
        const juce::Colour colour(argb);
        entry->setAttribute(plvq::idId, key.toString());
        entry->setAttribute(plvq::idR, colour.getRed());
        entry->setAttribute(plvq::idG, colour.getGreen());
        entry->setAttribute(plvq::idB, colour.getBlue());
        entry->setAttribute(plvq::idA, colour.getAlpha());
    }
    const auto file = plvq::PluginProcessor::getDataSubfolder("ColorSchemes").getChildFile(name + ".xml");
    root.writeTo(file);
    return file;
}
} // namespace testing_support
