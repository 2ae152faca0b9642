#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A page tab of the editor's header and of the sound editor: a text button painted as a rounded
    tab in the scheme's colours ("backgroundtop" when selected, "backgroundmiddle" otherwise), its
    caption in capitals, horizontal or turned to read downwards. Corners along connected edges are
    square. A horizontal caption is drawn at the size its row shares (captionScale); one still wider
    than its room is drawn smaller, never narrowed, and cut with an ellipsis only past that, so it
    never runs under its neighbour or a child control. An unselected tab shrinks by 1.5 px (1 while hovered, 2 while pressed).
    Message thread only; sizes in pixels. */
class ThudraTabButton : public juce::TextButton
{
public:
    explicit ThudraTabButton(const juce::String& caption);
    ~ThudraTabButton() override;

    void paint(juce::Graphics& g) override;
    void resized() override {}

    /** The tab's shape for its state: the whole bounds when toggled, else shrunk by the inset. */
    juce::Rectangle<float> getShapeBounds() const;
    /** The caption's font height: 7/12 of the height (orientation 0) or width (1), 0.1..10000. */
    float getCaptionHeight() const;
    /** The largest part of its height at which the horizontal caption fits its room in every
        state of the tab (the smallest shape, pressed): 1 when it fits whole, never below
        minimumCaptionScale; 1 for a turned caption. */
    float getCaptionFitScale() const;

    /** The smallest a horizontal caption is drawn, as a part of its height, before it is cut with
        an ellipsis. */
    static constexpr float minimumCaptionScale = 0.75f;
    /** The room a horizontal caption leaves free at either end of its tab, in px. */
    static constexpr float captionMargin = 2.0f;

    juce::Point<float> textOffset; ///< added to the caption's position
    int orientation = 1;           ///< 0 horizontal caption, 1 turned 90 degrees clockwise
    float reservedRight = 0.0f;    ///< px along the right edge a horizontal caption keeps clear of (a child sits there)
    /** The part of its height a horizontal caption is drawn at, at most: the owner of a crowded
        row gives every tab the same, so that all captions are drawn at one size. */
    float captionScale = 1.0f;

private:
    juce::Font getCaptionFont() const;
    /** Where a horizontal caption may go in a tab of that shape: between its ends, less the
        margins, and the reserved right edge. */
    juce::Range<float> getCaptionRoom(juce::Rectangle<float> shape) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ThudraTabButton)
};
