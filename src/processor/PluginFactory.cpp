#include "processor/PluginFactory.h"

#include "processor/Thudra3AudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new Thudra3AudioProcessor();
}
