#pragma once

#include "frame/ProductKeys.h"

#include <juce_data_structures/juce_data_structures.h>

/*  The envelope editors' display settings, "showrefenv" and "showenvnumbers" of the generator
    settings ("sampler" "params"), with their defaults. The default state writes these defaults
    and every reader falls back on them, so a settings node that lacks a setting shows the same
    in the graph, on its toggle and in the pages that repaint for it. Message thread, like every
    read of the data tree.
*/
namespace envelopeviewsettings
{
inline constexpr bool showReferenceByDefault = true;
inline constexpr bool showNumbersByDefault = false;

/** The setting ("showrefenv" or "showenvnumbers") read from the generator settings, or its
    default when the node lacks it. */
inline bool read(const juce::ValueTree& samplerParams, const juce::Identifier& setting)
{
    const bool fallback = setting == idShowRefEnv ? showReferenceByDefault : showNumbersByDefault;
    return static_cast<bool>(samplerParams.getProperty(setting, fallback));
}
} // namespace envelopeviewsettings
