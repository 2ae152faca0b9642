#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/*  The editor's small symbols, built from code as vector paths so that they scale with the editor
    and take the scheme's colours. Each builder returns a new drawable, filled with one opaque colour,
    whose bounds are those of its path (buttons scale drawables to fit). Coordinates are icon units,
    y downwards; arcs are in radians clockwise from 12 o'clock.

    The menu, power and speaker icons use the even-odd rule: with their round backing (a disc of
    radius 10 centred at (10, 10)) the symbol is cut out of the disc; without it the symbol is simply
    filled. The four group-mode icons (die, crossing arrows, loop, parallel arrows for the playback
    modes 0 to 3) are opaque black and share one bounding box, so that they sit alike in buttons.

    Message thread (the drawables are components).
*/
namespace plvq
{
std::unique_ptr<juce::DrawablePath> createMenuIcon (juce::Colour colour, bool withBackground);
std::unique_ptr<juce::DrawablePath> createCloseIcon (juce::Colour colour);
std::unique_ptr<juce::DrawablePath> createTriangleUpIcon (juce::Colour colour);
std::unique_ptr<juce::DrawablePath> createTriangleDownIcon (juce::Colour colour);
std::unique_ptr<juce::DrawablePath> createPowerIcon (juce::Colour colour, bool withBackground);
std::unique_ptr<juce::DrawablePath> createSpeakerIcon (juce::Colour colour, bool withBackground);

/** A curved arrow turning back: the undo arrow points left, the redo arrow is its mirror image about
    x = 20. */
std::unique_ptr<juce::Drawable> createUndoRedoIcon (bool redo, juce::Colour colour);

std::unique_ptr<juce::DrawablePath> createGroupModeRandomIcon();
std::unique_ptr<juce::DrawablePath> createGroupModeRandomNoRepeatIcon();
std::unique_ptr<juce::DrawablePath> createGroupModeSequenceIcon();
std::unique_ptr<juce::DrawablePath> createGroupModeStackIcon();

/** Paints a short label on a disc of the given radius round centre: the disc in fill (skipped when
    fill is fully transparent), a frame of outlineThickness in the current colour, and the text in
    the current colour (one character at 1.7 × radius, longer texts at 1.5 × radius; no text at a
    radius of 2 or less). With the owner given, the text is checked as plvq::TextFit checks the
    owner's texts. */
void drawTextBadge (juce::Graphics& g, const juce::String& text, juce::Colour fill, juce::Point<float> centre,
                    float radius, float outlineThickness, const juce::Component* owner = nullptr);
} // namespace plvq
