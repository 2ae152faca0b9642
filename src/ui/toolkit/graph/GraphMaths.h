#pragma once

#include <juce_graphics/juce_graphics.h>

#include <optional>
#include <vector>

/*  The arithmetic of the graph framework, free of components: grid step tables and grid line
    lists, device-pixel snapping and the cache rectangle, the texts of labels and tags. The graph
    widgets are thin layers over these. Any thread (nothing here touches shared state). */
namespace plvq
{
/** Steps of a value grid: a labelled major line every major, lines every minor. */
struct GridSteps
{
    float major = 0.0f;
    float minor = 0.0f;
    int minorsPerMajor = 0;
};

/** One line of a linear value grid: the value, the tick length and the label (empty for minor
    and medium lines). */
struct LinearGridEntry
{
    float value = 0.0f;
    float tickLength = 0.0f;
    juce::String label;
};

/** The steps of a linear grid for the value span that 24 pixels cover: the first row whose limit
    (1, 2, 5, 10, 20, 50) the span does not exceed. None for a span above 50 or one that is not a
    number: such an axis gets no grid lines. */
std::optional<GridSteps> linearGridSteps(float spanPer24Pixels);

/** The lines of a linear value grid from minValue to maxValue on a component heightPixels high:
    majors labelled with their magnitude (tick 11, or 0 with majorsOnly), a medium line (tick 6)
    half-way between majors when a major holds four minors, minor lines (tick 3) otherwise; with
    majorsOnly only the majors. Empty for a zero or negative height, an empty range and a span
    per 24 pixels above 50. */
std::vector<LinearGridEntry> linearGridEntries(float minValue, float maxValue, float heightPixels, bool majorsOnly);

/** The ruler's steps for the value span that 22 pixels cover (0.05 ... 5). */
GridSteps rulerSteps(float spanPer22Pixels);

/** One tick of an axis ruler: value, length (10 major, 6 middle, 3 minor) and label (majors). */
struct RulerTick
{
    float value = 0.0f;
    float length = 0.0f;
    juce::String label;
};

/** The ticks of a ruler from minValue to maxValue at pixelsPerUnit (the magnitude of the axis's
    scale). Empty when the scale or the range is not a positive finite number. */
std::vector<RulerTick> rulerTicks(float minValue, float maxValue, float pixelsPerUnit);

/** A number in general format with at most six significant digits and no trailing zeros. */
juce::String formatGeneral(double value);

/** A grid position snapped to device pixels: floor(p) at scale 1, floor(2p)/2 at scale 2,
    unchanged at any other scale. */
float snapToDevicePixels(float position, float scale);

/** The device-pixel rectangle that covers area at scale (outward to whole pixels); coordinates
    beyond the int range saturate. */
juce::Rectangle<int> deviceRectangle(juce::Rectangle<float> area, float scale);

/** A frequency grid label: below 1000 Hz without decimals ("950"); above, kHz with one decimal
    unless it rounds to a whole number ("1.5k", "2k"). */
juce::String frequencyLabel(float frequencyHz);

/** One line of the frequency grid. */
struct FrequencyGridEntry
{
    float frequencyHz = 0.0f;
    bool labelled = false;
};

/** The frequency grid for a density of octavesPer100Pixels: the 1-9 series of each decade from
    10 Hz to 10 kHz (finer or sparser labelled by density). Empty when the density is not a
    positive finite number. */
std::vector<FrequencyGridEntry> frequencyGridEntries(float octavesPer100Pixels);

/** A mouse-guide tag: the magnitude with 2, 1 or 0 decimals below 10, 100, 1000, else in
    thousands with 2 decimals and "k". */
juce::String guideTagText(float value);

/** A threshold tab: the value with 1 decimal and its sign, then "dB". */
juce::String thresholdTabText(float valueDb);
} // namespace plvq
