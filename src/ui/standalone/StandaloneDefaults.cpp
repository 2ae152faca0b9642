/*
 * Sets the mute-input key to false only while the settings hold no value for it.
 */
#include "ui/standalone/StandaloneDefaults.h"

namespace plvq
{
void StandaloneDefaults::applyTo(juce::PropertySet& settings)
{
    if (! settings.containsKey(muteInputKey))
        settings.setValue(muteInputKey, false);
}
} // namespace plvq
