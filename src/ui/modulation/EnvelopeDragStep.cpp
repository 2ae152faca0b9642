#include "ui/modulation/EnvelopeDragStep.h"

#include "frame/LibraryKeys.h"

#include <algorithm>

namespace plvq
{
void EnvelopeDragStep::begin(const juce::ValueTree& pressedEnvelope, std::vector<bool> selectedPoints,
                             const std::vector<int>& alwaysWritten)
{
    pressed = pressedEnvelope;
    const EnvelopeData envelope(pressed);
    const auto count = selectedPoints.size();
    startPoints = workingPoints(envelope, static_cast<int>(count));
    selected = std::move(selectedPoints);

    // The stored values as they are, compared as the tree compares them before a write.
    startDurations.assign(count, {});
    startTargets.assign(count, {});
    for (size_t i = 0; i < count; ++i)
    {
        const auto stage = envelope.stages.getChild(static_cast<int>(i));
        startDurations[i] = stage.getProperty(idDuration);
        startTargets[i] = stage.getProperty(idTarget);
    }

    touched.assign(count, false);
    for (const auto index : alwaysWritten)
        if (index >= 0 && static_cast<size_t>(index) < count)
            touched[static_cast<size_t>(index)] = true;
    toWrite.clear();
}

bool EnvelopeDragStep::isFor(const juce::ValueTree& pressedEnvelope, int count) const
{
    return pressed.isValid() && pressed == pressedEnvelope && static_cast<int>(startPoints.size()) == count;
}

const std::vector<int>& EnvelopeDragStep::stagesToWrite(const std::vector<double>& durations,
                                                        const std::vector<EnvelopePoint>& points)
{
    const auto count = std::min({ touched.size(), durations.size(), points.size() });
    toWrite.clear();
    for (size_t i = 0; i < count; ++i)
    {
        // The first stage's duration is always stored as 0.
        const auto duration = i == 0 ? 0.0 : durations[i];
        // The stored value on the left, as the tree compares before it writes (a var compares in
        // its own type: text "half" differs from 0, while 0 read from "half" would not).
        if (! touched[i])
            touched[i] = startDurations[i] != juce::var(duration) || startTargets[i] != juce::var(points[i].value);
        if (touched[i])
            toWrite.push_back(static_cast<int>(i));
    }
    return toWrite;
}
} // namespace plvq
