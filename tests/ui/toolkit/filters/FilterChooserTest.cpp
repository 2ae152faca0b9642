/*
 * Tests a popup that lists the filter types a factory offers, each row showing its name and a
 * small magnitude-response plot. The chooser reports a choice to its listener as a prototype
 * index. Rows are 24 high and start at y 18 below a title, with a 3-pixel margin on each side of a
 * 115-wide frame. Highlighting and choosing both hit-test through entryAt, so a point over the
 * title, a margin or outside matches no entry.
 */
#include "dsp/filters/ThudraFilterFactory.h"
#include "ui/support/ComponentImages.h"
#include "ui/toolkit/filters/FilterChooser.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
struct Chosen : FilterChooserListener
{
    void filterChosen(const int& index) override { indices.push_back(index); }
    std::vector<int> indices;
};

TEST(FilterChooser, ListsTheProductsTypesWithTheirResponses)
{
    plvq::ThudraFilterFactory factory;
    FilterChooser chooser(factory);
    // The height is the 18-pixel title plus 5 rows of 24 plus a 3-pixel margin: 18 + 120 + 3 =
    // 141.
    EXPECT_EQ(chooser.getBounds(), juce::Rectangle<int>(0, 0, 115, 141));
    EXPECT_FALSE(chooser.isOpaque());

    const struct
    {
        const char* text;
        int row;
    } expected[] = { { "peak", 0 }, { "band stop", 1 }, { "high pass", 2 }, { "low pass", 3 }, { "band pass", 4 } };
    ASSERT_EQ(chooser.entries.size(), 5);
    plvq::ThudraFilterFactory reference;
    for (const auto& e : expected)
    {
        // Picks the middle of each row, at 18 + 24 * row + 12.
        const auto* entry = chooser.entryAt({ 50, 18 + 24 * e.row + 12 });
        ASSERT_NE(entry, nullptr) << e.text;
        EXPECT_EQ(entry->getDisplayText(), e.text);
        EXPECT_EQ(entry->getBounds(), juce::Rectangle<int>(3, 18 + 24 * e.row, 109, 24));
        EXPECT_EQ(chooser.getIndexOfChildComponent(entry) >= 0, true);

        // The response: the type at its defaults over 50 * 200^(k/100) Hz, drawn within +-12 dB.
        auto* filter = reference.getPrototype(entry->prototypeIndex);
        filter->resetToDefaults();
        // 100 frequencies, each 200^(1/100) times the one before it. The last, at k 99, is 50 *
        // 200^0.99, about 9484 Hz.
        std::vector<float> values(100);
        for (size_t k = 0; k < values.size(); ++k)
            values[k] = (float) (50.0 * std::pow(200.0, (double) k / 100.0));
        EXPECT_NEAR(values.back(), 9484.0f, 1.0f);
        // The magnitudes overwrite the frequencies in the same vector, which is then compared with
        // the entry's stored response.
        filter->getMagnitudeResponse(values);
        ASSERT_EQ(entry->response.size(), 100u);
        for (size_t k = 0; k < values.size(); k += 11)
            EXPECT_NEAR(entry->response[k], values[k], 1e-3f) << e.text << " point " << k;
        EXPECT_EQ(entry->responseAxis.minValue, -12.0f);
        EXPECT_EQ(entry->responseAxis.maxValue, 12.0f);
        // A 24-pixel row on a -12..12 dB axis puts 0 dB at 12 pixels.
        EXPECT_FLOAT_EQ(entry->responseAxis.toPosition(0.0f), 12.0f); // 0 dB half-way up the row
    }
}

TEST(FilterChooser, HighlightsAndChoosesOnlyOverAnEntry)
{
    plvq::ThudraFilterFactory factory;
    FilterChooser chooser(factory);
    Chosen chosen;
    chooser.listener = &chosen;

    const auto highlighted = [&chooser]
    {
        juce::StringArray names;
        for (auto* entry : chooser.entries)
            if (entry->highlighted)
                names.add(entry->getDisplayText());
        return names.joinIntoString(",");
    };
    const struct
    {
        juce::Point<int> at;
        const char* highlighted;
    } moves[] = { { { 50, 30 }, "peak" },      { { 50, 8 }, "" },           { { 3, 42 }, "band stop" },
                  { { 2, 42 }, "" },           { { 111, 66 }, "high pass" }, { { 112, 66 }, "" },
                  { { 50, 137 }, "band pass" }, { { 50, 138 }, "" },         { { -500, 900 }, "" } };
    for (const auto& m : moves)
    {
        chooser.highlightAt(m.at);
        EXPECT_EQ(highlighted(), m.highlighted) << m.at.toString();
    }

    // Releases on the title, in a margin or outside choose nothing; the chooser stays as it was.
    for (const auto at : { juce::Point<int> { 50, 8 }, juce::Point<int> { 1, 60 }, juce::Point<int> { 400, 400 } })
        chooser.chooseAt(at);
    EXPECT_TRUE(chosen.indices.empty());

    chooser.chooseAt({ 50, 90 }); // low pass
    ASSERT_EQ(chosen.indices.size(), 1u);
    EXPECT_EQ(chosen.indices[0], chooser.entryAt({ 50, 90 })->prototypeIndex);
    EXPECT_STREQ(factory.getPrototype(chosen.indices[0])->getName(), "Low pass");

    chooser.listener = nullptr;
    // With no listener set, a choice must simply be dropped.
    chooser.chooseAt({ 50, 90 }); // no listener: nothing to tell
}

TEST(FilterChooser, AFactoryWithoutOfferedTypesGivesAnEmptyChooser)
{
    plvq::FilterFactory empty;
    FilterChooser chooser(empty);
    // With no offered types the chooser is only 3 pixels high and has no entries.
    EXPECT_EQ(chooser.getBounds(), juce::Rectangle<int>(0, 0, 115, 3));
    EXPECT_EQ(chooser.entryAt({ 50, 1 }), nullptr);
    testing_support::paintToImage(chooser); // frame and clipped title only
}
} // namespace
