#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/envelope/EnvelopeData.h"

#include <vector>

namespace testing_support
{
/** An envelope tree of the type: a start point at startValue, then one straight section per
    (value, duration ms) pair. */
inline juce::ValueTree makeEnvelope(const juce::Identifier& type, double startValue,
                                    std::initializer_list<std::pair<double, double>> sections)
{
    juce::ValueTree envelope(type);
    juce::ValueTree stages(plvq::idStages);
    stages.appendChild(plvq::EnvelopeData::createStage(startValue, 0.0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3), nullptr);
    for (const auto& [value, duration] : sections)
        stages.appendChild(plvq::EnvelopeData::createStage(value, duration, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3), nullptr);
    envelope.appendChild(stages, nullptr);
    return envelope;
}

/** A layer node of the type holding the envelope. */
inline juce::ValueTree makeLayer(const juce::Identifier& type, const juce::ValueTree& envelope)
{
    juce::ValueTree layer(type);
    layer.appendChild(envelope, nullptr);
    return layer;
}

/** The point times (sums of the durations) of an envelope. */
inline std::vector<double> pointTimes(const juce::ValueTree& envelope)
{
    std::vector<double> times;
    const auto stages = envelope.getChildWithName(plvq::idStages);
    double t = 0.0;
    for (int i = 0; i < stages.getNumChildren(); ++i)
    {
        if (i > 0)
            t += static_cast<double>(stages.getChild(i).getProperty(plvq::idDuration));
        times.push_back(t);
    }
    return times;
}

/** One stage property of every point. */
inline std::vector<double> pointValues(const juce::ValueTree& envelope, const juce::Identifier& key = plvq::idTarget)
{
    std::vector<double> values;
    const auto stages = envelope.getChildWithName(plvq::idStages);
    for (int i = 0; i < stages.getNumChildren(); ++i)
        values.push_back(static_cast<double>(stages.getChild(i).getProperty(key)));
    return values;
}

inline juce::ValueTree stageOf(const juce::ValueTree& envelope, int index)
{
    return envelope.getChildWithName(plvq::idStages).getChild(index);
}
} // namespace testing_support
