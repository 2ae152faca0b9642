/*
 * Pure text rules for the recording base label: the preset name's last part, the cleaning of typed
 * text and what is stored or shown.
 */
#include "ui/detector/RecordingLabel.h"

namespace recordinglabel
{
juce::String presetNamePart(const juce::String& presetName)
{
    // jmax takes the later of the two separators; with neither it is -1, so substring(0) returns
    // the whole text, for example "Drums/Kick" gives "Kick".
    const auto slash = juce::jmax(presetName.lastIndexOfChar('/'), presetName.lastIndexOfChar('\\'));
    return presetName.substring(slash + 1);
}

Edit edit(const juce::String& typed, const juce::String& presetName)
{
    const auto legal = juce::File::createLegalPathName(typed);
    // A blank base would name the layers " 1", " 2", ...: it counts as empty.
    const bool namesPreset = legal.trim().isEmpty() || legal == presetNamePart(presetName);
    // shown keeps the legal text even when stored is empty.
    return { legal, namesPreset ? juce::String() : legal };
}

juce::String shownFor(const juce::String& stored, const juce::String& presetName)
{
    return stored.isNotEmpty() ? stored : presetNamePart(presetName);
}
} // namespace recordinglabel
