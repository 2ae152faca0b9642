/*
 * Turns layer labels into file names and assigns each label a distinct ".wav" file directly inside
 * one folder. A clashing name is numbered after the earlier labels of the batch.
 */
#include "ui/sound/SampleExportNames.h"

juce::String legalSampleFileName (const juce::String& label)
{
    juce::String name;
    for (const auto character : juce::File::createLegalFileName (label))
        if (character >= 0x20 && character != 0x7f)
            name << juce::String::charToString (character);
    // Dots at the start are trimmed so that a label cannot make a hidden name or start with "..".
    name = name.trimStart().trimCharactersAtStart (". ").trim();
    return name.isEmpty() ? juce::String ("sample") : name;
}

juce::Array<juce::File> sampleExportTargets (const juce::File& folder, const juce::StringArray& labels)
{
    juce::Array<juce::File> targets;
    for (const auto& label : labels)
    {
        auto target = folder.getChildFile (legalSampleFileName (label)).withFileExtension ("wav");
        // "x." keeps no stem once its extension goes; a name that resolved elsewhere is refused.
        if (target.getParentDirectory() != folder || target.getFileNameWithoutExtension().isEmpty())
            target = folder.getChildFile ("sample.wav");
        const auto stem = target.getFileNameWithoutExtension();
        // Labels "Snare", "Snare" and "Snare" give Snare.wav, Snare 2.wav and Snare 3.wav.
        for (int number = 2; targets.contains (target); ++number)
            target = folder.getChildFile (stem + " " + juce::String (number) + ".wav");
        targets.add (target);
    }
    return targets;
}
