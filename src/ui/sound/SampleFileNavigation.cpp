/*
 * Orders a folder's files by natural name, then extension, then full path. Steps from a layer's
 * file to the nearest readable neighbour in that order, wrapping around the ends. Builds a copy of
 * a layer for a new file, without the data measured from the old one.
 */
#include "ui/sound/SampleFileNavigation.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "frame/TreeUtilities.h"
#include "sound/sample/SampleAudioFormats.h"

#include <algorithm>
#include <vector>

int compareSampleFiles (const juce::File& a, const juce::File& b)
{
    // Natural, case-insensitive order puts "kick2" before "kick10".
    int order = a.getFileNameWithoutExtension().compareNatural (b.getFileNameWithoutExtension(), false);
    if (order == 0)
        order = a.getFileExtension().compareNatural (b.getFileExtension(), false);
    if (order == 0)
        order = juce::File::areFileNamesCaseSensitive()
                    ? a.getFullPathName().compare (b.getFullPathName())
                    : a.getFullPathName().compareIgnoreCase (b.getFullPathName());
    return order;
}

juce::File findNeighbourSampleFile (juce::AudioFormatManager& formats, const juce::File& current, bool next)
{
    if (current == juce::File())
        return {};
    const auto folder = current.getParentDirectory();
    if (! folder.isDirectory())
        return {};

    // Every file is listed; whether it is a sample is checked later by trying to read it.
    auto listed = folder.findChildFiles (juce::File::findFiles, false, "*");
    if (listed.size() < 2)
        return {};
    std::vector<juce::File> files (listed.begin(), listed.end());
    const auto before = [] (const juce::File& a, const juce::File& b) { return compareSampleFiles (a, b) < 0; };
    std::sort (files.begin(), files.end(), before);

    // Uses the same ordering as the sort, so it finds the current file or the position where it
    // would be; a missing file that sorts after all others gives end, and so no neighbour.
    const auto found = std::lower_bound (files.begin(), files.end(), current, before);
    if (found == files.end())
        return {};
    const int count = (int) files.size();
    const int p = (int) (found - files.begin());

    // From the layer's own file every other file is visited at most once; the search ends on the
    // nearest readable one or back at p. A missing file's successor sits at p: "next" starts one
    // before it and so takes it at once.
    int index = (! next || files[(size_t) p] == current) ? p : p - 1;
    juce::File candidate;
    for (;;)
    {
        index = next ? (index + 1) % count : (index - 1 + count) % count;
        candidate = files[(size_t) index];
        if (index == p || createReaderForSampleFile (formats, candidate))
            break;
    }
    // Coming back to the layer's own file means no other file was readable, so an invalid file is
    // returned.
    return candidate == current ? juce::File() : candidate;
}

juce::ValueTree makeReplacementLayer (const juce::ValueTree& layer, const juce::File& file)
{
    // Works on a deep copy; the undo manager is nullptr, so the given layer and undo history are
    // untouched.
    auto copy = layer.createCopy();
    plvq::removePropertyRecursive (copy, idStorage, nullptr);
    plvq::removePropertyRecursive (copy, idData, nullptr);
    copy.setProperty (plvq::idSelected, false, nullptr);
    copy.setProperty (plvq::idFilePath, file.getFullPathName(), nullptr);
    copy.removeChild (copy.getChildWithName (idActRange), nullptr);
    copy.removeChild (copy.getChildWithName (plvq::idVisRange), nullptr);
    // Drops the rate, length, channel count, peak gain and not-found flag, so nothing measured
    // from the old file is kept in the copy.
    for (const auto* key : { &plvq::idSampleRate, &idLen, &idNumChannels, &idMaxPeakGain, &idSampleNotFound })
        copy.removeProperty (*key, nullptr);
    return copy;
}
