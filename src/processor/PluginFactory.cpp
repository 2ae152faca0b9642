/*
 * Allocates a bare Thudra3AudioProcessor with new and returns it as its base type.
 */
#include "processor/PluginFactory.h"

#include "processor/Thudra3AudioProcessor.h"

juce::AudioProcessor* createThudra3Processor()
{
    return new Thudra3AudioProcessor();
}
