#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plvq
{
/** Draws the editor's texts and, while recording, notes every one that does not show whole.

    The editor's own texts (captions, values, hints, menu names) must show whole, at full width,
    inside what their component shows; only texts a user wrote (layer names, labels, paths) may be
    squeezed or cut to fit. The drawing functions here lay a text out exactly as juce::Graphics
    does and draw it; while recording is on they first compare that layout with the text's
    natural one and note a product text that was cut, squeezed, wrapped past its box, cut by an
    edge of what its component shows (its own bounds or an ancestor's), run into another text of
    its pane, drawn over by a widget in front of it or running into a button beside it (a handle
    or a button, judged by the pixels that widget draws), crossed by a tick of its graph, or that
    holds a character the embedded faces lack. The render tool prints the notes
    (`thudra3-render --report-fit`); recording is off otherwise, so drawing costs nothing extra.

    Message thread only. Sizes in the drawing component's pixels; a text drawn under a transform
    passes the transform from its text space to the component. */
class TextFit
{
public:
    enum class Misfit
    {
        cut,          ///< characters dropped or replaced by an ellipsis
        squeezed,     ///< narrowed below its natural width
        wrapped,      ///< broken onto more lines than it has, or taller than its box
        clipped,      ///< ink past an edge of what the component shows (its bounds cut by its ancestors')
        missingGlyph, ///< a character the embedded faces have no glyph for
        overlapping,  ///< within 2.5 px of another text of its pane, under or against a widget, or
                      ///< crossed by a mark drawn under it
    };

    struct Note
    {
        Misfit misfit = Misfit::cut;
        juce::String text;
        juce::String component;      ///< the pane's class, the component's class and name
        juce::Rectangle<int> area;   ///< where the text was drawn, in the editor's unscaled pixels
        float excessPx = 0.0f;       ///< how much wider than its room the text is (0 for a glyph)
        juce::String other;          ///< the other text, for an overlap

        bool operator== (const Note& that) const;
    };

    /** How far along its line a text keeps from what a widget beside or over it draws: closer,
        the text reads as running into the widget. */
    static constexpr float widgetClearancePx = 2.0f;

    /** Starts noting misfits (dropping earlier notes). */
    static void startRecording();
    /** Stops and hands over the notes, each distinct note once, in the order first seen. */
    static std::vector<Note> stopRecording();
    static bool isRecording() noexcept;
    /** True while a widget in front of a text is drawn to see what it covers (its own texts left
        out): a drawing cache must not keep what is drawn then. */
    static bool isProbing() noexcept;

    /** Tells the checks that the component's texts drawn while this lives (in its
        paintOverChildren) lie over its children, which then cannot hide them. */
    class ScopedOverChildren
    {
    public:
        explicit ScopedOverChildren (const juce::Component& component);
        ~ScopedOverChildren();

    private:
        const juce::Component* previous;

        JUCE_DECLARE_NON_COPYABLE (ScopedOverChildren)
    };

    /** Stops noting while it lives: for a component drawn once more for another purpose (a graph
        drawing a widget over it to see which pixels the widget covers). */
    class ScopedPause
    {
    public:
        ScopedPause();
        ~ScopedPause();

    private:
        bool wasRecording;

        JUCE_DECLARE_NON_COPYABLE (ScopedPause)
    };

    /** Tells the checks which marks (ticks and grid lines, in the component's pixels) lie under
        the texts the component draws while this lives: a mark drawn across a text is noted. */
    class ScopedMarks
    {
    public:
        ScopedMarks (const juce::Component& component, std::vector<juce::Rectangle<float>> marks);
        ~ScopedMarks();

    private:
        const juce::Component* previousComponent;
        std::vector<juce::Rectangle<float>> previousMarks;

        JUCE_DECLARE_NON_COPYABLE (ScopedMarks)
    };

    /** Marks a component whose texts the user wrote: they may be squeezed or cut and are never
        noted. Components inside it count as marked too. */
    static void markAsUserText (juce::Component& component, bool isUserText = true);
    static bool isUserText (const juce::Component& component);

    /** Graphics::drawText with the current font: one line, cut at the area's width. */
    static void drawText (juce::Graphics& g, const juce::Component& component, const juce::String& text,
                          juce::Rectangle<float> area, juce::Justification justification, bool useEllipsis,
                          const juce::AffineTransform& textToComponent = {});

    /** Graphics::drawFittedText with the current font. */
    static void drawFittedText (juce::Graphics& g, const juce::Component& component, const juce::String& text,
                                juce::Rectangle<int> area, juce::Justification justification, int maximumLines,
                                float minimumHorizontalScale = 0.0f, const juce::AffineTransform& textToComponent = {});

    /** Checks a layout made elsewhere from the text in font (for instance a knob title), fitted
        into area, then draws it. */
    static void drawArrangement (juce::Graphics& g, const juce::Component& component,
                                 const juce::GlyphArrangement& arrangement, const juce::String& text,
                                 const juce::Font& font, juce::Rectangle<float> area);

    /** One line for a note: what, which text, where and by how much. */
    static juce::String describe (const Note& note);

private:
    /** clip: what the graphics context lets through, in the text's space. */
    static void check (const juce::Component& component, const juce::GlyphArrangement& laidOut,
                       const juce::String& text, const juce::Font& font, juce::Rectangle<float> area,
                       juce::Rectangle<int> clip, const juce::AffineTransform& textToComponent);
};
} // namespace plvq
