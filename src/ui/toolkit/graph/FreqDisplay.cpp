/*
 * Sets up the magnitude-over-frequency graph: gain and level axes mapped bottom to top over the
 * height, and a logarithmic frequency axis over the width, all re-mapped on each resize. Painting
 * goes through the base class's paintGrid, which calls buildGrid to add level ticks, gain ticks or
 * full gain lines, then the frequency lines.
 */
#include "ui/toolkit/graph/FreqDisplay.h"

#include "ui/toolkit/graph/GraphMaths.h"

FreqDisplay::FreqDisplay()
{
    setSize(400, 200);
    gainAxis.minValue = -40.0f;
    gainAxis.maxValue = 40.0f;
    levelAxis.minValue = -80.0f;
    levelAxis.maxValue = 0.0f;
    frequencyAxis.minValue = 30.0f;
    frequencyAxis.maxValue = 21000.0f;
    // Runs again after the ranges are set, because setSize above ran before them, so each axis is
    // updated with its real range.
    resized();
    setOpaque(true);
}

void FreqDisplay::paint(juce::Graphics& g)
{
    paintGrid(g);
}

void FreqDisplay::resized()
{
    const auto h = (float) getHeight();
    for (auto* axis : { &gainAxis, &levelAxis })
    {
        // Start at the bottom (h) and end at the top (0), so higher values sit higher.
        axis->startPosition = h;
        axis->endPosition = 0.0f;
        axis->update();
    }
    frequencyAxis.startPosition = 0.0f;
    frequencyAxis.endPosition = (float) getWidth();
    frequencyAxis.update();
}

void FreqDisplay::buildGrid(juce::Graphics& g)
{
    addLinearGridLines(g, levelAxis, tickLeft, false);
    if (fullGrid)
        addLinearGridLines(g, gainAxis, fullWidth, true);
    else
        addLinearGridLines(g, gainAxis, tickRight, false);
    addFrequencyGridLines(g);
}

void FreqDisplay::addFrequencyGridLines(juce::Graphics& g)
{
    const auto width = (float) getWidth();
    // A zero width would divide by zero in the density below.
    if (!(width > 0.0f))
        return;
    // The argument is octaves per 100 px of width. For example, 9 octaves over 300 px gives 3.
    for (const auto& entry : plvq::frequencyGridEntries(frequencyAxis.octaves / (width * 0.01f)))
        addFrequencyLine(g, entry.frequencyHz, entry.labelled);
}

void FreqDisplay::addFrequencyLine(juce::Graphics& g, float frequencyHz, bool labelled)
{
    const auto label = labelled ? plvq::frequencyLabel(frequencyHz) : juce::String();
    // Full grid: labelled lines reach the bottom, and unlabelled ones stop 10 px above it. Ticks:
    // labelled ticks are 12 px long, and unlabelled ones are 3 px.
    if (fullGrid)
        addGridLine(frequencyHz, g, frequencyAxis, label, labelled ? 0.0f : 10.0f, fullHeight, gridColour);
    else
        addGridLine(frequencyHz, g, frequencyAxis, label, labelled ? 12.0f : 3.0f, tickBottom, gridColour);
}
