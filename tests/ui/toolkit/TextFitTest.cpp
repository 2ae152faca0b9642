/*
 * Tests TextFit, which, while recording, notes text that does not fit as drawn. The kinds of
 * misfit are: cut with an ellipsis, squeezed, clipped by an edge, overlapped by something painted
 * in front, running into another text, missing a glyph, or wrapped. Each test builds labels or
 * custom components in a 400 × 100 host, paints it with recording on through paintRecorded, and
 * checks for the single note expected or for no note at all. The destructor stops recording, so a
 * test that fails part way leaves no recording running into the next.
 */
#include "ui/toolkit/TextFit.h"

#include "ui/toolkit/LookNFeelFixture.h"

#include <gtest/gtest.h>

#include <optional>

using plvq::TextFit;
using testing_support::LookNFeelTest;

namespace
{
// Its natural width at 13 px sets every box width in the first test.
const juce::String longCaption { "a caption far too long for its box" };

/** Labels in a host, painted while the fit is recorded. */
class TextFitTest : public LookNFeelTest
{
protected:
    TextFitTest() { host.setSize (400, 100); }
    ~TextFitTest() override { TextFit::stopRecording(); }

    // The labels array owns each label. A zero border and a fixed 13 px font make the bounds the
    // only room the text has. The label goes into the host unless a parent is given.
    juce::Label& addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Component* parent = nullptr)
    {
        auto& label = *labels.add (new juce::Label ({}, text));
        label.setFont (juce::Font (13.0f));
        label.setBorderSize ({});
        label.setBounds (bounds);
        (parent != nullptr ? *parent : host).addAndMakeVisible (label);
        return label;
    }

    // Only painting between the start and the stop is recorded, and stopping hands over the notes
    // collected.
    std::vector<TextFit::Note> paintRecorded()
    {
        TextFit::startRecording();
        snapshot (host);
        return TextFit::stopRecording();
    }

    // Empty unless there is exactly one note, so an extra note fails the comparison as surely as a
    // note of the wrong kind.
    static std::optional<TextFit::Misfit> onlyMisfit (const std::vector<TextFit::Note>& notes)
    {
        if (notes.size() != 1)
            return std::nullopt;
        return notes.front().misfit;
    }

    juce::Component host;
    juce::OwnedArray<juce::Label> labels;
};
} // namespace

TEST_F (TextFitTest, NotesWhatALabelDidToItsText)
{
    struct Case
    {
        const char* name;
        float widthOfText; // the label's width, as a part of the text's
        float minimumScale;
        bool userText;
        std::optional<TextFit::Misfit> expected;
    };
    // Box widths are fractions of the caption's natural width. At 0.5 with a minimum scale of 1
    // the label cannot squeeze, so it cuts; at 0.8 with 0.5 allowed, it squeezes. Text marked as
    // the user's is never noted.
    const Case cases[] = {
        { "fits", 1.05f, 1.0f, false, std::nullopt },
        { "cut with an ellipsis", 0.5f, 1.0f, false, TextFit::Misfit::cut },
        { "squeezed", 0.8f, 0.5f, false, TextFit::Misfit::squeezed },
        { "a user's text may be cut", 0.5f, 1.0f, true, std::nullopt },
        { "a user's text may be squeezed", 0.8f, 0.5f, true, std::nullopt },
    };
    const auto natural = juce::Font (13.0f).getStringWidthFloat (longCaption);

    for (const auto& c : cases)
    {
        // Cleared first, so each case paints only its own label.
        labels.clear();
        const auto width = (int) (c.widthOfText * natural);
        auto& label = addLabel (longCaption, { 0, 0, width, 20 });
        label.setMinimumHorizontalScale (c.minimumScale);
        TextFit::markAsUserText (label, c.userText);

        const auto notes = paintRecorded();
        if (! c.expected.has_value())
        {
            EXPECT_TRUE (notes.empty()) << c.name << ": " << (notes.empty() ? "" : TextFit::describe (notes[0]));
            continue;
        }

        ASSERT_EQ (onlyMisfit (notes), c.expected) << c.name << ": " << (notes.empty() ? "" : TextFit::describe (notes[0]));
        // The excess is the width the text lacked. For a natural width of 200, the 0.5 case gives
        // a box of 100 and an excess near 100.
        EXPECT_NEAR (notes[0].excessPx, natural - (float) width, 1.0f) << c.name;
        EXPECT_EQ (notes[0].text, longCaption);
        EXPECT_TRUE (notes[0].component.contains ("juce::Label")) << notes[0].component;
    }
}

TEST_F (TextFitTest, NotesTextPastTheParentsEdge)
{
    juce::Component pane;
    pane.setBounds (0, 0, 100, 40);
    host.addAndMakeVisible (pane);
    addLabel ("value 8.00 ms", { 40, 0, 120, 20 }, &pane); // fits its own box, not the pane

    const auto notes = paintRecorded();
    ASSERT_EQ (onlyMisfit (notes), TextFit::Misfit::clipped);
    const auto textWidth = juce::Font (13.0f).getStringWidthFloat ("value 8.00 ms");
    // The label starts at x 40 in a pane 100 wide, so the text runs past the pane by 40 +
    // textWidth − 100.
    EXPECT_NEAR (notes[0].excessPx, 40.0f + textWidth - 100.0f, 2.0f);
}

TEST_F (TextFitTest, NotesATextCutByAnEdgeOrUnderAWidgetInFront)
{
    /** Draws "10k" in a box of its own, as a graph draws an axis label. */
    struct Caption : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setFont (juce::Font (13.0f));
            TextFit::drawText (g, *this, "10k", box, juce::Justification::centredLeft, false);
        }
        juce::Rectangle<float> box;
    };
    /** A round handle filling its bounds' circle, or a line handle drawing a 1 px line through
        its middle. */
    struct Handle : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::black);
            if (thinLine)
                g.drawLine (0.0f, (float) getHeight() / 2.0f, (float) getWidth(), (float) getHeight() / 2.0f, 1.0f);
            else
                g.fillEllipse (getLocalBounds().toFloat());
        }
        bool thinLine = false;
    };
    /** A layer over the whole pane drawing a curve across it, as a band's view of a graph does. */
    struct Layer : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setColour (juce::Colours::black);
            g.drawLine (0.0f, 19.0f, (float) getWidth(), 21.0f, 2.0f);
        }
    };
    enum class Front
    {
        none,
        siblingButton,   // a button added after the caption, beside it in its pane
        ownHandle,       // a handle inside the caption, drawn after its text
        handleOverPane,  // a handle added after the pane, in the host
        lineOverPane,    // a line handle added after the pane, in the host
        emptyChild,      // a child that draws nothing
        handleBehind,    // a handle added before the caption
        layer,           // a layer added after the caption over the whole pane, holding a handle
    };
    struct Case
    {
        const char* name;
        int paneHeight;
        juce::Rectangle<float> box; // in the caption, which stands at 10,10 60x20 in the pane
        Front front;
        juce::Rectangle<int> frontBounds; // in its parent; for a layer, its handle's (none when empty)
        std::optional<TextFit::Misfit> expected;
    };
    const juce::Rectangle<float> whole { 0.0f, 0.0f, 60.0f, 20.0f };
    // Where the ink of "10k" ends in that box, to stand a button right against it.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (juce::Font (13.0f), "10k", 0.0f, 0.0f);
    juce::Path outlines;
    glyphs.createPath (outlines);
    // Rounded down, so a button whose left edge is placed there starts on or inside the ink rather
    // than just past it.
    const auto inkRight = std::floor (outlines.getBounds().getRight());
    // The box is moved by 12 in a 20-high caption to push half the text past an edge. A 20-high
    // pane cuts the caption, which stands from y 10 to 30. The cases without a note show that a
    // crossing line, a thin line, an empty child, the corner of a round handle's bounds, and a
    // handle behind the text do not count.
    const Case cases[] = {
        { "whole in its box", 40, whole, Front::none, {}, std::nullopt },
        { "cut by its own bottom edge", 40, whole.translated (0.0f, 12.0f), Front::none, {}, TextFit::Misfit::clipped },
        { "cut by its own top edge", 40, whole.translated (0.0f, -12.0f), Front::none, {}, TextFit::Misfit::clipped },
        { "cut by the pane's bottom edge", 20, whole, Front::none, {}, TextFit::Misfit::clipped },
        { "under a sibling button", 40, whole, Front::siblingButton, { 20, 12, 30, 16 }, TextFit::Misfit::overlapping },
        { "beside a sibling button", 40, whole, Front::siblingButton, { 80, 10, 40, 20 }, std::nullopt },
        { "running up to a sibling button", 40, whole, Front::siblingButton, { 10 + (int) inkRight, 10, 30, 20 },
          TextFit::Misfit::overlapping },
        { "under a handle of its own", 40, whole, Front::ownHandle, { 4, 3, 14, 14 }, TextFit::Misfit::overlapping },
        { "under a handle in front of its pane", 40, whole, Front::handleOverPane, { 15, 15, 12, 12 },
          TextFit::Misfit::overlapping },
        { "near a handle's corner, clear of its circle", 40, whole, Front::ownHandle, { 26, -20, 30, 30 },
          std::nullopt },
        { "under a child that draws nothing", 40, whole, Front::emptyChild, { 4, 3, 30, 14 }, std::nullopt },
        { "crossed by a layer's curve", 40, whole, Front::layer, {}, std::nullopt },
        { "crossed by a line handle's line", 40, whole, Front::lineOverPane, { 0, 14, 200, 12 }, std::nullopt },
        { "under a handle of a layer", 40, whole, Front::layer, { 14, 13, 12, 12 }, TextFit::Misfit::overlapping },
        { "over a handle behind it", 40, whole, Front::handleBehind, { 15, 15, 12, 12 }, std::nullopt },
    };

    for (const auto& c : cases)
    {
        juce::Component pane;
        pane.setBounds (0, 0, 200, c.paneHeight);
        // Added before the caption, so it paints beneath the text.
        Handle behind;
        if (c.front == Front::handleBehind)
        {
            behind.setBounds (c.frontBounds);
            pane.addAndMakeVisible (behind);
        }
        Caption caption;
        caption.box = c.box;
        caption.setBounds (10, 10, 60, 20);
        pane.addAndMakeVisible (caption);
        host.addAndMakeVisible (pane);

        // Every kind of front object is made each time, but only the one the case names is added.
        juce::TextButton button;
        Handle handle;
        juce::Component empty;
        Layer layer;
        if (c.front == Front::siblingButton)
        {
            button.setBounds (c.frontBounds);
            pane.addAndMakeVisible (button);
        }
        else if (c.front == Front::ownHandle)
        {
            handle.setBounds (c.frontBounds);
            caption.addAndMakeVisible (handle);
        }
        else if (c.front == Front::handleOverPane || c.front == Front::lineOverPane)
        {
            handle.thinLine = c.front == Front::lineOverPane;
            handle.setBounds (c.frontBounds);
            host.addAndMakeVisible (handle);
        }
        else if (c.front == Front::emptyChild)
        {
            empty.setBounds (c.frontBounds);
            caption.addAndMakeVisible (empty);
        }
        else if (c.front == Front::layer)
        {
            // The layer covers the whole pane and is added after the caption, so its curve crosses
            // the text. A handle goes into it only when the case gives bounds.
            layer.setBounds (pane.getLocalBounds());
            pane.addAndMakeVisible (layer);
            handle.setBounds (c.frontBounds);
            if (! c.frontBounds.isEmpty())
                layer.addAndMakeVisible (handle);
        }

        const auto notes = paintRecorded();
        // Removed straight after painting, so the host holds no pointers to this case's components
        // when they go out of scope, and the next case starts with an empty host.
        host.removeAllChildren();
        if (! c.expected.has_value())
        {
            EXPECT_TRUE (notes.empty()) << c.name << ": " << (notes.empty() ? "" : TextFit::describe (notes[0]));
            continue;
        }
        EXPECT_EQ (onlyMisfit (notes), c.expected)
            << c.name << ": " << notes.size() << " notes" << (notes.empty() ? "" : ", " + TextFit::describe (notes[0]));
        if (! notes.empty())
        {
            EXPECT_EQ (notes[0].text, "10k") << c.name;
        }
    }
}

TEST_F (TextFitTest, NotesTextsOfOnePaneRunningIntoEachOther)
{
    // "range" is right-justified in 10..70 and "full" is left-justified in 60..120, so their text
    // meets inside 60..70.
    auto& range = addLabel ("range", { 10, 0, 60, 20 });
    range.setJustificationType (juce::Justification::centredRight);
    addLabel ("full", { 60, 0, 60, 20 }).setJustificationType (juce::Justification::centredLeft);

    const auto overlapping = paintRecorded();
    ASSERT_EQ (onlyMisfit (overlapping), TextFit::Misfit::overlapping);
    // The note's text is "full" and its other text is "range".
    EXPECT_EQ (overlapping[0].text + "|" + overlapping[0].other, "full|range");

    // Moved so that "full" starts at 75, five pixels past the end of "range".
    labels[1]->setBounds (75, 0, 60, 20);
    EXPECT_TRUE (paintRecorded().empty());
}

TEST_F (TextFitTest, NotesACharacterTheEmbeddedFacesLack)
{
    // A CJK character in a box wide enough that a missing glyph is the only possible note.
    addLabel (juce::String::charToString (0x4e00) + " kanji", { 0, 0, 390, 20 });
    EXPECT_EQ (onlyMisfit (paintRecorded()), TextFit::Misfit::missingGlyph);
}

TEST_F (TextFitTest, NotesAWrapPastTheGivenLines)
{
    struct Wrapper : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            g.setFont (juce::Font (13.0f));
            TextFit::drawFittedText (g, *this, text, getLocalBounds(), juce::Justification::centred, 3);
        }
        juce::String text;
    };
    Wrapper wrapper;
    const juce::Font font (13.0f);
    // Just wide enough for "create a band", so the explicit break gives two lines that fit.
    wrapper.setBounds (0, 0, (int) font.getStringWidthFloat ("create a band") + 4, 60);
    host.addAndMakeVisible (wrapper);

    wrapper.text = "click to\ncreate a band";
    EXPECT_TRUE (paintRecorded().empty());
    wrapper.text = "click to create a band";
    // Left to drawFittedText to break, the same words are noted as wrapped.
    EXPECT_EQ (onlyMisfit (paintRecorded()), TextFit::Misfit::wrapped);
}

TEST_F (TextFitTest, NothingNotedWhileNotRecording)
{
    addLabel (longCaption, { 0, 0, 50, 20 });
    // Painting without recording notes nothing, and stopping when not recording gives an empty
    // list.
    snapshot (host);
    EXPECT_FALSE (TextFit::isRecording());
    EXPECT_TRUE (TextFit::stopRecording().empty());

    EXPECT_EQ (paintRecorded().size(), 1u);
    // A recorded paint gives its one note, and a second stop gives nothing.
    EXPECT_TRUE (TextFit::stopRecording().empty()) << "the notes are handed over once";
}
