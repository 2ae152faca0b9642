#include "processor/Thudra3AudioProcessor.h"

// The one factory that every plug-in format wrapper calls to create an instance.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Thudra3AudioProcessor();
}
