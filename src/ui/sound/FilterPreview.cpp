/*
 * Draws the filter responses of the selected layers over the grid that buildGrid draws. The
 * constructor sets the axis ranges from the constants, and resized maps them to pixels. paint
 * reads each tree into a Setting, and a std::set ordered by Setting's operator< drops duplicates.
 * Then paint fills and strokes one curve per remaining setting. responseDb makes a new filter on
 * every call, so nothing is kept between paints, and a property change only asks for a repaint.
 */
#include "ui/sound/FilterPreview.h"

#include "dsp/filters/Filter.h"
#include "dsp/filters/FilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"

#include <cmath>
#include <set>
#include <tuple>

namespace
{
/** The lowest and highest frequency of the graph, its gain span, and the ruler at the right edge. */
constexpr float lowestHz = 20.0f;
constexpr float highestHz = 20000.0f;
constexpr float gainSpanDb = 40.0f;
struct RulerTick
{
    float gainDb;
    float lengthPx; // 0: the full width
};
// 0 dB gets a line across the whole width; ±20 dB get 6-pixel ticks, and ±10 and ±30 dB get
// 3-pixel ticks.
constexpr RulerTick rulerTicks[] = { { 30.0f, 3.0f },   { 20.0f, 6.0f },   { 10.0f, 3.0f }, { 0.0f, 0.0f },
                                     { -10.0f, 3.0f }, { -20.0f, 6.0f }, { -30.0f, 3.0f } };

/** Gains far beyond the display: a curve is cut off by the bounds, and the path stays finite. */
constexpr float gainLimitDb = 400.0f;

/** A stored number, or 0 when it is missing or not finite. */
double readNumber(const juce::ValueTree& tree, const juce::Identifier& property)
{
    // A missing property gives the default 0.0; NaN and infinities also become 0.
    const auto value = static_cast<double>(tree.getProperty(property, 0.0));
    return std::isfinite(value) ? value : 0.0;
}

/** A stored whole number, limited so the conversion stays defined. */
int readWholeNumber(const juce::ValueTree& tree, const juce::Identifier& property)
{
    // The value is clamped to ±1e6 before the cast, since converting a double outside int's range
    // is undefined. The fraction is dropped toward zero, so 2.9 reads as 2.
    return static_cast<int>(juce::jlimit(-1.0e6, 1.0e6, readNumber(tree, property)));
}
} // namespace

bool FilterPreview::Setting::operator<(const Setting& other) const
{
    // std::tie compares the fields in order, so two settings count as equal only when all five
    // fields are equal. Only then does the std::set keep one curve for both.
    return std::tie(type, frequencyHz, gainDb, poles, bandwidthOctaves)
           < std::tie(other.type, other.frequencyHz, other.gainDb, other.poles, other.bandwidthOctaves);
}

FilterPreview::FilterPreview(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    frequencyAxis.minValue = lowestHz;
    frequencyAxis.maxValue = highestHz;
    gainAxis.minValue = -gainSpanDb;
    gainAxis.maxValue = gainSpanDb;
    // Maps the axes to the current size at once, so gainToY and the frequency axis have positions
    // before any later resize.
    resized();
    backgroundColour = getSchemeColour(plvq::idDispBackground);
    gridColour = getSchemeColour(plvq::idDispRuler);
    invalidateGridCache();
    repaint();
}

FilterPreview::~FilterPreview()
{
    filterTrees.removeListener(this);
}

void FilterPreview::setFilterTrees(const MultiValueTree& trees)
{
    filterTrees = trees;
    filterTrees.addListener(this); // a listener list holds each listener once
    repaint();
}

FilterPreview::Setting FilterPreview::readSetting(const juce::ValueTree& filter)
{
    Setting setting;
    setting.type = readWholeNumber(filter, plvq::idType);
    setting.frequencyHz = static_cast<float>(readNumber(filter, plvq::idFreq));
    setting.gainDb = static_cast<float>(readNumber(filter, plvq::idGain));
    setting.bandwidthOctaves = static_cast<float>(readNumber(filter, plvq::idBw));
    setting.poles = readWholeNumber(filter, plvq::idPoles);
    return setting;
}

float FilterPreview::curveOpacity(int m)
{
    if (m <= 1)
        return 1.0f;
    const auto n = static_cast<double>(m);
    // For two settings this gives (8·2 - 3) / (5·4) = 0.65, and for three 24 / 54 ≈ 0.44. For m =
    // 1 the formula gives (7 - 3) / 4 = 1, which matches the early return.
    return static_cast<float>(((n + 6.0) * n - 3.0) / ((n + 3.0) * n * n));
}

std::vector<float> FilterPreview::columnFrequencies(int width)
{
    std::vector<float> frequencies;
    const auto w = static_cast<float>(width);
    // x runs from 0 to width - 1, so the last column stays below 20 kHz. With width 100 it is 20 ·
    // 1000^0.99 ≈ 18665 Hz. A width of 0 or less gives an empty list.
    for (float x = 0.0f; x < w; x += 1.0f)
    {
        const auto f = lowestHz * std::pow(highestHz / lowestHz, x / w);
        frequencies.push_back(std::isnormal(f) ? f : 0.0f);
    }
    return frequencies;
}

std::vector<float> FilterPreview::responseDb(const Setting& setting, const std::vector<float>& frequenciesHz)
{
    // The pairs start at zero, so a type for which the factory makes no filter reads as 0 dB in
    // every column.
    std::vector<std::pair<float, float>> range(frequenciesHz.size(), { 0.0f, 0.0f });
    if (auto filter = plvq::createFilterByType(setting.type))
    {
        filter->prepare(sampleRate, 1);
        filter->frequencyHz = setting.frequencyHz;
        filter->gainDb = setting.gainDb;
        filter->q = q;
        filter->bandwidthOctaves = setting.bandwidthOctaves;
        filter->dirty = true;
        filter->setPoles(setting.poles);
        filter->calcCoefficients();
        auto frequencies = frequenciesHz; // the filter rewrites the list it is given
        // Only the second value of each pair is kept.
        filter->getMagnitudeResponseRange(frequencies, range);
    }
    std::vector<float> maxima;
    maxima.reserve(range.size());
    for (const auto& pair : range)
        maxima.push_back(pair.second);
    return maxima;
}

float FilterPreview::gainToY(float gainDb) const
{
    // NaN is drawn at -400 dB, far below the bottom; a gain of +1000 dB is clamped to +400 dB.
    const auto limited = std::isnan(gainDb) ? -gainLimitDb : juce::jlimit(-gainLimitDb, gainLimitDb, gainDb);
    return gainAxis.toPosition(limited);
}

void FilterPreview::paint(juce::Graphics& g)
{
    paintGrid(g);

    const auto frequencies = columnFrequencies(getWidth());
    if (frequencies.empty())
        return; // no column to draw the curve in

    std::set<Setting> settings;
    // An invalid tree reads as an all-zero setting, so it still adds a curve for type 0.
    for (int i = 0; i < filterTrees.getNumTrees(); ++i)
        settings.insert(readSetting(filterTrees.getTree(i)));
    if (settings.empty())
        return;

    const auto opacity = curveOpacity(static_cast<int>(settings.size()));
    const auto colour = getSchemeColour(plvq::idDispSignal);
    const auto w = static_cast<float>(getWidth());
    const auto h = static_cast<float>(getHeight());
    const juce::PathStrokeType stroke(curveThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);

    for (const auto& setting : settings)
    {
        const auto response = responseDb(setting, frequencies);
        juce::Path curve;
        // The curve starts at x -1 at the first column's gain, so the stroke enters from beyond
        // the left edge.
        curve.startNewSubPath(-1.0f, gainToY(response.front()));
        for (size_t i = 0; i < response.size(); ++i)
            curve.lineTo(frequencyAxis.toPosition(frequencies[i]), gainToY(response[i]));

        // The fill copies the curve and closes it outside the right, bottom and left edges, so
        // those edges never show. It is drawn before the stroke so the line stays on top.
        auto area = curve;
        area.lineTo(w + 1.0f, gainToY(response.back()));
        area.lineTo(w + 1.0f, h + 1.0f);
        area.lineTo(-1.0f, h + 1.0f);
        area.closeSubPath();

        // The fill's alpha is 0.2 times the curve's opacity; with two settings the line has 0.65
        // and the fill 0.13.
        g.setColour(colour.withAlpha(fillOpacity * opacity));
        g.fillPath(area);
        g.setColour(colour.withAlpha(opacity));
        g.strokePath(curve, stroke);
    }
}

void FilterPreview::resized()
{
    frequencyAxis.startPosition = 0.0f;
    frequencyAxis.endPosition = static_cast<float>(getWidth());
    frequencyAxis.update();
    // -40 dB maps to height + 0.5 and +40 dB to 0.5, so higher gains are drawn higher.
    gainAxis.startPosition = static_cast<float>(getHeight()) + 0.5f;
    gainAxis.endPosition = 0.5f;
    gainAxis.update();
}

void FilterPreview::buildGrid(juce::Graphics& g)
{
    for (const auto& tick : rulerTicks)
        addGridLine(tick.gainDb, g, gainAxis, {}, tick.lengthPx > 0.0f ? tick.lengthPx : static_cast<float>(getWidth()),
                    tickRight, gridColour);
    addFrequencyGridLines(g);
}

void FilterPreview::multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier&)
{
    // No data is kept, so a repaint is all it takes for paint to read the trees again.
    repaint();
}
