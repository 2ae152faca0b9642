/*
 * labelBase builds the prefix for new take layers from the recording label, trimmed, or else from
 * the last path part of the preset name followed by a space. nextFreeLabel appends the lowest
 * number not used by any layer with that prefix, in the list or in its groups. The match is
 * case-sensitive, and the number stops at 1023.
 */
#include "processor/recorder/RecordedTakeLayers.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <gtest/gtest.h>

namespace
{
TEST(RecordedTakeLabels, TheBaseComesFromTheRecordingLabelOrThePresetName)
{
    struct Case
    {
        const char* recLabel;
        const char* programName;
        const char* base;
    };
    // A preset name is cut after its last '/' or '\', then trimmed. For example, "Kits\Tom " gives
    // "Tom ", and an empty name leaves only the space.
    const Case cases[] = {
        { "", "Init", "Init " },
        { "", "Drums/Kick", "Kick " },
        { "", "Drums\\Snares/Rim", "Rim " },
        { "", "Kits\\Tom ", "Tom " },
        { "", "", " " },
        { "   ", "Init", " " }, // a label of spaces is a label: the preset name is not used
        { " Snare ", "Init", "Snare " },
        { "Kick", "Drums/Other", "Kick " },
    };
    for (const auto& c : cases)
    {
        juce::ValueTree params(plvq::idParams);
        params.setProperty(idRecLabel, c.recLabel, nullptr);
        params.setProperty(plvq::idProgName, c.programName, nullptr);
        EXPECT_EQ(RecordedTakeLayers::labelBase(params), juce::String(c.base))
            << "reclabel '" << c.recLabel << "', progname '" << c.programName << "'";
    }
}

class RecordedTakeLabelNumbers : public ::testing::Test
{
protected:
    juce::ValueTree addLayer(juce::ValueTree parent, const juce::String& label, const juce::Identifier& type = idSample)
    {
        juce::ValueTree layer(type);
        layer.setProperty(idLabel, label, nullptr);
        parent.appendChild(layer, nullptr);
        return layer;
    }

    // Every test gets its own empty layer list.
    juce::ValueTree list { idSList };
};

TEST_F(RecordedTakeLabelNumbers, TheFirstFreeNumberIsTakenInGroupsToo)
{
    addLayer(list, "Init 1");
    juce::ValueTree group(idSGroup);
    list.appendChild(group, nullptr);
    // A synth layer inside a group still takes up number 3.
    addLayer(group, "Init 3", idSynth1);
    addLayer(list, "init 2"); // another case is another label

    // 1 and 3 are taken and 2 is free. Once "Init 2" exists, the next free number is 4.
    EXPECT_EQ(RecordedTakeLayers::nextFreeLabel("Init ", list), "Init 2");
    addLayer(list, "Init 2");
    EXPECT_EQ(RecordedTakeLayers::nextFreeLabel("Init ", list), "Init 4");
}

TEST_F(RecordedTakeLabelNumbers, AListFullOfNumbersEndsAt1023)
{
    // Every number from 1 to 1023 is taken, yet the result is 1023 rather than 1024.
    for (int n = 1; n <= 1023; ++n)
        addLayer(list, "Kick " + juce::String(n));
    EXPECT_EQ(RecordedTakeLayers::nextFreeLabel("Kick ", list), "Kick 1023");
}
} // namespace
