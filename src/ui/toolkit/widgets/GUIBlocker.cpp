/*
 * Fills the blocker's whole area with its fixed translucent colour.
 */
#include "ui/toolkit/widgets/GUIBlocker.h"

GUIBlocker::~GUIBlocker() = default;

void GUIBlocker::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(fillArgb));
}
