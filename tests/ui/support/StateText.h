#pragma once

#include "frame/LibraryKeys.h"
#include "frame/TreeUtilities.h"

#include <juce_data_structures/juce_data_structures.h>

namespace testing_support
{
/** The data tree as XML text without the values that the processor's timer refreshes while an
    editor is open (the display blobs, the time stamp, the count of open editors): what a test
    compares to see that the user's state was left alone while the message loop ran. */
inline juce::String stateTextWithoutDisplayData(const juce::ValueTree& root)
{
    auto copy = root.createCopy();
    plvq::removePropertyRecursive(copy, plvq::idVd, nullptr);
    for (const auto* key : { &plvq::idTimestamp, &plvq::idEditorsOpen })
        copy.getChildWithName(plvq::idParams).removeProperty(*key, nullptr);
    return copy.toXmlString();
}
} // namespace testing_support
