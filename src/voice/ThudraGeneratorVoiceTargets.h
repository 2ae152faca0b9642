#pragma once

#include "voice/ThudraGeneratorVoice.h"

namespace plvq
{
/** The target and source records a voice registers with its engine: the six plain targets that
    rules may feed, and the two envelope sources. Owned by the voice; the render loops read the
    target outputs directly. Audio thread after construction.
*/
struct ThudraGenerator::Voice::Targets
{
    ModulationEngine::Target gain { modulationtarget::gain };
    ModulationEngine::Target pitch { modulationtarget::pitch };
    ModulationEngine::Target filterFrequency { modulationtarget::filterFrequency };
    ModulationEngine::Target filterBandwidth { modulationtarget::filterBandwidth };
    ModulationEngine::Target filterGain { modulationtarget::filterGain };
    ModulationEngine::Target pan { modulationtarget::panorama };
    ModulationEngine::Source modulationEnvelope { modulationsource::modulationEnvelope };
    ModulationEngine::Source filterEnvelope { modulationsource::filterEnvelope };
};
} // namespace plvq
