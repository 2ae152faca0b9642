/*
 * Builds a synth sound from its id and a fresh default settings block.
 */
#include "sound/TriggerSynth.h"

namespace plvq
{
TriggerSynth::TriggerSynth (int id) : TriggerSound (id, std::make_unique<Settings>())
{
}
} // namespace plvq
