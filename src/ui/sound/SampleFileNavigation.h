#pragma once

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_data_structures/juce_data_structures.h>

/** Choosing another audio file for a sample layer: the folder order the previous and next
    buttons step through, the search for the nearest readable neighbour, and the copy of a layer
    that takes a new file while keeping its playback settings.

    Message thread (the search lists a folder and opens candidates; only regular files are
    opened, so a FIFO or a device never blocks the editor). */

/** The folder order: names without extension in natural order without regard to case (Snare 2
    before Snare 10), then the extensions the same way, then the full paths by the platform's
    rule, so that two different files never compare equal (on Linux "Kick.wav" and "kick.wav"
    are two files). Negative, zero or positive. */
int compareSampleFiles (const juce::File& a, const juce::File& b);

/** The file that the previous (next false) or next button puts in for a layer whose file is
    current: the nearest readable file of current's folder in the folder order, wrapping at the
    ends; unreadable files are passed over. When current is missing, "next" takes the first file
    sorting after it at once and "previous" searches back from there. An empty file when nothing
    changes: no such folder, fewer than two files, nothing after a missing file, or no readable
    file but current itself. */
juce::File findNeighbourSampleFile (juce::AudioFormatManager& formats, const juce::File& current, bool next);

/** A deep copy of layer ready to be put in its place with file: sound id and embedded audio
    removed from it and all its descendants, not selected, "filepath" set to file, the active and
    visible range and the facts of the old audio ("samplerate", "len", "numchannels",
    "maxpeakgain", "samplenotfound") removed; everything else, "storloc" included, stays. */
juce::ValueTree makeReplacementLayer (const juce::ValueTree& layer, const juce::File& file);
