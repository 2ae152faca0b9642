#pragma once

#include "frame/LibraryKeys.h"
#include "sound/envelope/Envelope.h"
#include "sound/envelope/EnvelopeData.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace envelopetest
{
/** One point of a test envelope: its section's duration (ms), its level and the section's handles. */
struct Point
{
    double durationMs;
    double level;
    double c1x = 1.0 / 3.0, c1y = 1.0 / 3.0, c2x = 2.0 / 3.0, c2y = 2.0 / 3.0;
};

/** An envelope tree of the given type with one stage per point and the loop keys. */
inline juce::ValueTree makeEnvelopeTree(const std::vector<Point>& points,
                                        int loopStart = -1,
                                        int loopEnd = -1,
                                        const juce::Identifier& type = plvq::idEnvMod)
{
    juce::ValueTree envelope(type);
    envelope.setProperty(plvq::idLoopStart, loopStart, nullptr);
    envelope.setProperty(plvq::idLoopEnd, loopEnd, nullptr);
    juce::ValueTree stages(plvq::idStages);
    for (const auto& p : points)
        stages.appendChild(plvq::EnvelopeData::createStage(p.level, p.durationMs, p.c1x, p.c1y, p.c2x, p.c2y), nullptr);
    envelope.appendChild(stages, nullptr);
    return envelope;
}

/** The playable envelope of those points, as a voice holds it: built from the tree, then set to
    the host's rate (which gives zero-length sections an infinite increment). */
inline plvq::Envelope makeEnvelope(const std::vector<Point>& points, double sampleRate, int loopStart = -1, int loopEnd = -1)
{
    plvq::Envelope envelope;
    plvq::EnvelopeData(makeEnvelopeTree(points, loopStart, loopEnd)).applyTo(envelope);
    envelope.setSampleRate(sampleRate);
    return envelope;
}
} // namespace envelopetest
