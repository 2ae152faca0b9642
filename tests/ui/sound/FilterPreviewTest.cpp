#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "ui/sound/FilterPreview.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"

#include <cmath>
#include <limits>
#include <map>

using namespace plvq;

namespace
{
/** A 150 x 56 preview, as the filter page places it, over "filter" trees the test makes. */
class FilterPreviewTest : public testing_support::ProcessorTest
{
protected:
    FilterPreviewTest()
    {
        editor = std::make_unique<testing_support::BareEditor>(*processor);
        preview = std::make_unique<FilterPreview>(editor.get());
        preview->setSize(150, 56);
    }

    ~FilterPreviewTest() override
    {
        preview.reset();
        editor.reset();
    }

    static juce::ValueTree filter(int type, double freq, double gain = 0.0, double bw = 1.0, int poles = 2)
    {
        juce::ValueTree tree(idFilter);
        tree.setProperty(idType, type, nullptr);
        tree.setProperty(idFreq, freq, nullptr);
        tree.setProperty(idGain, gain, nullptr);
        tree.setProperty(idBw, bw, nullptr);
        tree.setProperty(idPoles, poles, nullptr);
        return tree;
    }

    void show(std::initializer_list<juce::ValueTree> trees)
    {
        MultiValueTree set;
        for (const auto& tree : trees)
            set.addTree(tree);
        preview->setFilterTrees(set);
    }

    /** At scale 2: the first row from the top of the column at frequencyHz that differs from the
        same column without curves, in component pixels (the curve's upper edge). */
    float curveTop(float frequencyHz)
    {
        const auto column = static_cast<int>(std::lround(2.0 * 150.0 * std::log(frequencyHz / 20.0) / std::log(1000.0)));
        const auto curves = testing_support::paintToImage(*preview, 2.0f);
        const auto trees = preview->getFilterTrees();
        preview->setFilterTrees({});
        const auto empty = testing_support::paintToImage(*preview, 2.0f);
        preview->setFilterTrees(trees);
        for (int y = 0; y < curves.getHeight(); ++y)
        {
            const auto a = curves.getPixelAt(column, y);
            const auto b = empty.getPixelAt(column, y);
            if (std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
                    + std::abs(a.getBlue() - b.getBlue()) > 24)
                return static_cast<float>(y) / 2.0f;
        }
        return -1.0f;
    }

    std::unique_ptr<testing_support::BareEditor> editor;
    std::unique_ptr<FilterPreview> preview;
};

TEST_F(FilterPreviewTest, CurveOpacityShrinksWithTheDistinctSettings)
{
    const std::pair<int, double> cases[] = { { 1, 1.0 }, { 2, 13.0 / 20.0 }, { 3, 4.0 / 9.0 }, { 4, 37.0 / 112.0 },
                                             { 5, 13.0 / 50.0 }, { 0, 1.0 } };
    for (const auto& [m, opacity] : cases)
        EXPECT_NEAR(FilterPreview::curveOpacity(m), opacity, 1.0e-6) << m;
}

TEST_F(FilterPreviewTest, CurvesStandAtTheFilterResponse)
{
    // Band edges of Butterworth designs (-3 dB at the corner, -10 log10(1 + r^2n) an octave ratio r
    // away), the centre gain of a peak, the far side of a shelf: from 20 Hz to 20 kHz, -40 to +40 dB.
    struct Case
    {
        int type;
        double freq, gain, bw;
        int poles;
        float probeHz, expectedDb;
    };
    const Case cases[] = {
        { 0, 1000.0, 0.0, 1.0, 2, 1000.0f, 0.0f },     { 1, 1000.0, 0.0, 1.0, 2, 100.0f, 0.0f },
        { 1, 1000.0, 0.0, 1.0, 2, 1000.0f, -3.01f },   { 1, 1000.0, 0.0, 1.0, 2, 4000.0f, -24.1f },
        { 3, 1000.0, 0.0, 1.0, 2, 500.0f, -12.3f },    { 3, 1000.0, 0.0, 1.0, 4, 10000.0f, 0.0f },
        { 1, 15000.0, 0.0, 1.0, 2, 15000.0f, -3.01f }, { 5, 1000.0, 36.0, 1.0, 2, 1000.0f, 36.0f },
        { 5, 1000.0, -36.0, 4.0, 2, 1000.0f, -36.0f }, { 6, 500.0, 12.0, 1.0, 2, 40.0f, 12.0f },
        { 7, 200.0, -12.0, 1.0, 2, 5000.0f, -12.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.type) + " at " + juce::String(c.probeHz) + " Hz");
        show({ filter(c.type, c.freq, c.gain, c.bw, c.poles) });
        const auto expectedY = 28.5f - c.expectedDb * 0.7f; // 10 dB are 7 px
        EXPECT_NEAR(curveTop(c.probeHz), expectedY - 0.375f, 1.0f);
    }
}

TEST_F(FilterPreviewTest, EachDistinctSettingFillsAtAFifthOfItsOpacity)
{
    const auto background = preview->getSchemeColour(idDispBackground);
    const auto signal = preview->getSchemeColour(idDispSignal);
    struct Case
    {
        std::vector<juce::ValueTree> trees;
        int curves;
    };
    // Flat lines at 0 dB: type 0 ignores the frequency, yet a different one is a setting of its own.
    const Case cases[] = {
        { {}, 0 },
        { { filter(0, 1000.0) }, 1 },
        { { juce::ValueTree() }, 1 }, // a layer without a filter child draws the flat line
        { { filter(0, 1000.0), filter(0, 1000.0), filter(0, 1000.0) }, 1 },
        { { filter(0, 100.0), filter(0, 200.0) }, 2 },
        { { filter(0, 100.0), filter(0, 200.0), filter(0, 100.0, 3.0) }, 3 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.curves);
        MultiValueTree set;
        for (const auto& tree : c.trees)
            set.addTree(tree);
        preview->setFilterTrees(set);
        auto expected = background;
        for (int i = 0; i < c.curves; ++i)
            expected = expected.overlaidWith(signal.withAlpha(0.2f * FilterPreview::curveOpacity(c.curves)));
        const auto pixel = testing_support::paintToImage(*preview).getPixelAt(75, 45);
        EXPECT_NEAR(pixel.getRed(), expected.getRed(), 3);
        EXPECT_NEAR(pixel.getGreen(), expected.getGreen(), 3);
        EXPECT_NEAR(pixel.getBlue(), expected.getBlue(), 3);
    }
}

TEST_F(FilterPreviewTest, GainRulerAtTheRightEdgeWithoutLabels)
{
    show({});
    testing_support::paintToImage(*preview, 2.0f);
    std::map<float, float> ruler; // y -> length of the bars that end at the right edge
    for (const auto& line : preview->getGridLines())
        if (line.height == 0.5f && line.x + line.width == 150.0f)
            ruler[line.y] = line.width;
    // +30 .. -30 dB in steps of 10, 7 px apart around y = 28.5, snapped to half pixels at scale 2.
    const std::map<float, float> expected = { { 7.5f, 3.0f },  { 14.5f, 6.0f }, { 21.5f, 3.0f }, { 28.5f, 150.0f },
                                              { 35.5f, 3.0f }, { 42.5f, 6.0f }, { 49.5f, 3.0f } };
    EXPECT_EQ(ruler, expected);
    for (const auto& label : preview->getGridLabels()) // frequency labels only, along the bottom
        EXPECT_GE(label.y, 56.0f - 14.0f) << label.text;
}

TEST_F(FilterPreviewTest, OutsideValuesReadAsZeroAndDrawFinitely)
{
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    juce::ValueTree hostile(idFilter);
    hostile.setProperty(idType, "peak", nullptr);
    hostile.setProperty(idFreq, nan, nullptr);
    hostile.setProperty(idGain, std::numeric_limits<double>::infinity(), nullptr);
    hostile.setProperty(idPoles, 1.0e300, nullptr);
    const auto setting = FilterPreview::readSetting(hostile);
    EXPECT_EQ(setting.type, 0);
    EXPECT_EQ(setting.frequencyHz, 0.0f);
    EXPECT_EQ(setting.gainDb, 0.0f);
    EXPECT_EQ(setting.poles, 1000000);

    // A notch falls to minus infinity at its centre; huge gains run far outside: the image is drawn.
    show({ filter(4, 1000.0, 0.0, 0.01, 16), filter(5, 1000.0, 1.0e30, 8.0, 16), filter(2, nan, nan, nan, 2) });
    const auto frequencies = FilterPreview::columnFrequencies(150);
    ASSERT_EQ(frequencies.size(), 150u);
    EXPECT_FLOAT_EQ(frequencies.front(), 20.0f);
    for (const auto db : FilterPreview::responseDb(FilterPreview::readSetting(filter(2, nan, nan, nan, 2)), frequencies))
        EXPECT_TRUE(std::isfinite(db));
    EXPECT_EQ(testing_support::paintToImage(*preview).getWidth(), 150);
}
} // namespace
