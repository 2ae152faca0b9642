#pragma once

#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/DisplayAxisLogarithmic.h"
#include "ui/toolkit/graph/GraphDisplay.h"

/** The graph display for magnitude over frequency: a logarithmic frequency axis across the width
    (30 Hz .. 21 kHz), a gain axis (-40 .. 40 dB) and a level axis (-80 .. 0 dB) up the height, and
    the frequency grid whose density and labels follow how many octaves fit into the width.
    Subclasses that change a range or fullGrid update the axis and invalidate the grid cache.
    Message thread. */
class FreqDisplay : public GraphDisplay
{
public:
    FreqDisplay();

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** Level ticks at the left, gain ticks at the right (or full-width gain lines with fullGrid),
        then the frequency lines. */
    void buildGrid(juce::Graphics& g) override;

    /** The frequency lines for the present width (GraphMaths' frequencyGridEntries). */
    void addFrequencyGridLines(juce::Graphics& g);
    /** One frequency line, labelled or not, by fullGrid. */
    void addFrequencyLine(juce::Graphics& g, float frequencyHz, bool labelled);

    plvq::DisplayAxisLinear gainAxis;
    plvq::DisplayAxisLinear levelAxis;
    plvq::DisplayAxisLogarithmic frequencyAxis;
    bool fullGrid = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FreqDisplay)
};
