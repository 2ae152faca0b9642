#pragma once

#include <juce_core/juce_core.h>

/** The rules of the recording tab's base-label field, as plain functions: recorded layers take
    their names from "params" "reclabel", or, while that is empty, from the preset name's last
    part. Any thread; texts only. */
namespace recordinglabel
{
/** The text of a preset name ("progname") after its last '/' or '\'; the whole text when it
    holds neither. */
juce::String presetNamePart(const juce::String& presetName);

/** What an edit of the field leads to: the text the field shows at once and the text written
    into "reclabel". */
struct Edit
{
    juce::String shown;
    juce::String stored;
};

/** A typed text made a legal path text (characters a file path may not hold removed, cut to the
    library's maximum length); it is stored unless it is blank or names the preset, in which case
    the empty text is stored (the layers are then named after the preset). */
Edit edit(const juce::String& typed, const juce::String& presetName);

/** What the field shows for a stored "reclabel": the text itself, or the preset name's last part
    while it is empty. */
juce::String shownFor(const juce::String& stored, const juce::String& presetName);
} // namespace recordinglabel
