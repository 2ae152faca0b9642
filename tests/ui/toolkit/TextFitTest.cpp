#include "ui/toolkit/TextFit.h"

#include "ui/toolkit/LookNFeelFixture.h"

#include <gtest/gtest.h>

#include <optional>

using plvq::TextFit;
using testing_support::LookNFeelTest;

namespace
{
const juce::String longCaption { "a caption far too long for its box" };

/** Labels in a host, painted while the fit is recorded. */
class TextFitTest : public LookNFeelTest
{
protected:
    TextFitTest() { host.setSize (400, 100); }
    ~TextFitTest() override { TextFit::stopRecording(); }

    juce::Label& addLabel (const juce::String& text, juce::Rectangle<int> bounds, juce::Component* parent = nullptr)
    {
        auto& label = *labels.add (new juce::Label ({}, text));
        label.setFont (juce::Font (13.0f));
        label.setBorderSize ({});
        label.setBounds (bounds);
        (parent != nullptr ? *parent : host).addAndMakeVisible (label);
        return label;
    }

    std::vector<TextFit::Note> paintRecorded()
    {
        TextFit::startRecording();
        snapshot (host);
        return TextFit::stopRecording();
    }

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
    EXPECT_NEAR (notes[0].excessPx, 40.0f + textWidth - 100.0f, 2.0f);
}

TEST_F (TextFitTest, NotesTextsOfOnePaneRunningIntoEachOther)
{
    auto& range = addLabel ("range", { 10, 0, 60, 20 });
    range.setJustificationType (juce::Justification::centredRight);
    addLabel ("full", { 60, 0, 60, 20 }).setJustificationType (juce::Justification::centredLeft);

    const auto overlapping = paintRecorded();
    ASSERT_EQ (onlyMisfit (overlapping), TextFit::Misfit::overlapping);
    EXPECT_EQ (overlapping[0].text + "|" + overlapping[0].other, "full|range");

    labels[1]->setBounds (75, 0, 60, 20);
    EXPECT_TRUE (paintRecorded().empty());
}

TEST_F (TextFitTest, NotesACharacterTheEmbeddedFacesLack)
{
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
    wrapper.setBounds (0, 0, (int) font.getStringWidthFloat ("create a band") + 4, 60);
    host.addAndMakeVisible (wrapper);

    wrapper.text = "click to\ncreate a band";
    EXPECT_TRUE (paintRecorded().empty());
    wrapper.text = "click to create a band";
    EXPECT_EQ (onlyMisfit (paintRecorded()), TextFit::Misfit::wrapped);
}

TEST_F (TextFitTest, NothingNotedWhileNotRecording)
{
    addLabel (longCaption, { 0, 0, 50, 20 });
    snapshot (host);
    EXPECT_FALSE (TextFit::isRecording());
    EXPECT_TRUE (TextFit::stopRecording().empty());

    EXPECT_EQ (paintRecorded().size(), 1u);
    EXPECT_TRUE (TextFit::stopRecording().empty()) << "the notes are handed over once";
}
