#include "processor/presets/StateValueRanges.h"

#include "frame/LibraryKeys.h"
#include "frame/PluginProcessor.h"
#include "frame/ModulationRanges.h"
#include "frame/ProductKeys.h"
#include "frame/ProductRanges.h"
#include "frame/RecordingRanges.h"
#include "frame/SharedTimeView.h"
#include "frame/StandardRanges.h"
#include "sound/envelope/Envelope.h"
#include "sound/modulation/ModulationIds.h"
#include "sound/modulation/ModulationTargetValueClass.h"
#include "sound/sample/SampleDecoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace plvq;

namespace
{
/** The values a property may hold: low..high, NaN standing for start. */
struct Bounds
{
    double low;
    double high;
    double start;

    static Bounds of(const ParameterRange& range)
    {
        return { std::min<double>(range.start, range.end), std::max<double>(range.start, range.end), range.start };
    }

    static Bounds between(double low, double high) { return { low, high, low }; }
};

/** The codes of the editor's choice boxes and button groups, first to last. */
Bounds codes(int first, int last)
{
    return Bounds::between(first, last);
}

/** Modulation sources and targets as their menus store them. */
const Bounds sourceCodes = codes(0, modulationsource::numIds - 1);
const Bounds targetCodes = codes(0, modulationtarget::filterEnvelopeLevel + modulationtarget::familySize - 1);

constexpr double intLimit = static_cast<double>(std::numeric_limits<int>::max());

// Every page's views of the longest sample the decoder takes, with their margins and shifts,
// lie well within the views a state keeps.
static_assert(sharedtimeview::reachMs
              >= 7.0 * 1000.0 * static_cast<double>(SampleDecoder::maxTotalSamples) / SampleDecoder::minSampleRate);

/** A number held by the value: a number, or a text holding nothing but one (XML states keep
    every value as text, and JUCE reads "1e308" as that number). Booleans and other texts are
    left to their readers. */
bool readNumber(const juce::var& value, double& number)
{
    if (value.isDouble() || value.isInt() || value.isInt64())
    {
        number = static_cast<double>(value);
        return true;
    }
    if (! value.isString())
        return false;

    const auto text = value.toString().trim();
    if (text.isEmpty() || ! text.containsOnly("0123456789.eE+-"))
        return false;
    number = text.getDoubleValue();
    return true;
}

void hold(juce::ValueTree& node, const juce::Identifier& key, const Bounds& bounds)
{
    const auto* value = node.getPropertyPointer(key);
    double number = 0.0;
    if (value == nullptr || ! readNumber(*value, number) || (number >= bounds.low && number <= bounds.high))
        return;

    const double held = std::isnan(number) ? bounds.start : (number < bounds.low ? bounds.low : bounds.high);
    if (value->isInt())
        node.setProperty(key, static_cast<int>(held), nullptr);
    else if (value->isInt64())
        node.setProperty(key, static_cast<juce::int64>(held), nullptr);
    else
        node.setProperty(key, held, nullptr);
}

void hold(juce::ValueTree& node, const juce::Identifier& key, const ParameterRange& range)
{
    hold(node, key, Bounds::of(range));
}

/** A switch the editor shows: a number other than 0 and 1 becomes the flag it reads as (any
    number but 0 is on, as juce::var reads it). */
void holdFlag(juce::ValueTree& node, const juce::Identifier& key)
{
    const auto* value = node.getPropertyPointer(key);
    double number = 0.0;
    if (value != nullptr && readNumber(*value, number) && number != 0.0 && number != 1.0)
        node.setProperty(key, true, nullptr);
}

/** A number already held to bounds, or fallback when there is none. */
double numberOr(const juce::ValueTree& node, const juce::Identifier& key, double fallback)
{
    const auto* value = node.getPropertyPointer(key);
    double number = 0.0;
    return value != nullptr && readNumber(*value, number) && std::isfinite(number) ? number : fallback;
}

void holdMinMax(juce::ValueTree node, const Bounds& bounds)
{
    hold(node, idMin, bounds);
    hold(node, idMax, bounds);
    // The share of the whole scale that the range slider keeps at least.
    hold(node, idMinWidth, Bounds::between(0.0, 1.0));
}

class Holder
{
public:
    explicit Holder(const ParameterRange& frequencyRangeToUse) : frequency(frequencyRangeToUse) {}

    void root(juce::ValueTree node)
    {
        for (auto child : node)
        {
            if (child.hasType(idParams))
                rootParams(child);
            else if (child.hasType(idEq))
                equaliser(child);
            else if (child.hasType(idTrig))
                detector(child);
            else if (child.hasType(idSampler))
                sampler(child);
        }
    }

private:
    void rootParams(juce::ValueTree node)
    {
        hold(node, idLevelDry, rangeOutputLevel);
        hold(node, idLevelWet, rangeOutputLevel);
        hold(node, idDryWet, rangePercent);
        hold(node, idDryWetMode, codes(0, 1));
        hold(node, idRecPreroll, rangeRecPreroll);
        hold(node, idRecPostroll, rangeRecPostroll);
        hold(node, idRecCountLim, rangeRecCountLimit);
        hold(node, idMidiCh, rangeMidiChannel);
        hold(node, idMidiNoteLow, rangeMidiNote);
        hold(node, idMidiNoteHigh, rangeMidiNote);
        hold(node, idSoundEditTab, codes(0, 7));
        holdFlag(node, idBypass);
        holdFlag(node, idDetectionLock);
    }

    void equaliser(juce::ValueTree node)
    {
        auto params = node.getChildWithName(idParams);
        hold(params, idAnalyzerResolution, codes(0, rangeAnalyzerResolution.choices.size() - 1));
        hold(params, idAnalyzerDecay, codes(0, rangeAnalyzerDecay.choices.size() - 1));
        hold(params, idFilterGainRange, codes(0, 2));
        for (const auto* flag : { &idListen, &idVisible, &idAnalyzerPreEnabled, &idAnalyzerPostEnabled })
            holdFlag(params, *flag);
        holdMinMax(node.getChildWithName(idFreqRange), Bounds::of(frequency));
        holdMinMax(node.getChildWithName(idGainRange), Bounds::of(rangeViewGain));

        // A band's type is an index into the product's filter factory: gain, high pass, low pass,
        // peak, band stop, band pass.
        for (auto band : node.getChildWithName(idFilters))
        {
            hold(band, idType, codes(0, 5));
            filterValues(band);
            hold(band, idSlope, rangeFilterSlope);
            holdFlag(band, idEnabled);
        }
    }

    void detector(juce::ValueTree node)
    {
        holdMinMax(node.getChildWithName(idDispValueRange), Bounds::of(rangeTriggerLevel));
        holdMinMax(node.getChildWithName(idDispTimeRange), Bounds::of(rangeDisplayTime));

        auto params = node.getChildWithName(idParams);
        hold(params, idThresholdMin, rangeTriggerLevel);
        hold(params, idThresholdMax, rangeTriggerLevel);
        hold(params, idHoldTime, rangeHoldTime);
        hold(params, idRetrigLev, rangeRetrigLevel);
        hold(params, idHysteresis, rangeHysteresis);
        hold(params, idTimeGrid, codes(0, 8));
        hold(params, idTriggerAlgorithm, codes(0, 1));
    }

    void sampler(juce::ValueTree node)
    {
        auto layers = node.getChildWithName(idSList);
        layerList(layers);

        auto params = node.getChildWithName(idParams);
        hold(params, idPoly, codes(0, 17)); // up to 16 voices, 17 "inf"
        hold(params, idWvZoom, Bounds::between(1.0, 8.0));
        hold(params, idXFade, rangePercent);
        hold(params, idDynamics, rangePercent200);
        hold(params, idMod1, rangeZeroToOne);
        hold(params, idMod2, rangeZeroToOne);
        hold(params, idPitch, rangeTuning);
        holdFlag(params, idShowRefEnv);
        holdFlag(params, idShowEnvNumbers);

        sharedView(params.getChildWithName(idVisRange));
    }

    /** The view that the waveform and envelope pages share, kept exactly when a page could have
        written it. Any other (an end beyond every page's reach or NaN, or no room between the ends)
        becomes a new instance's view as a whole: holding one end would leave a view no page made. */
    static void sharedView(juce::ValueTree view)
    {
        double min = sharedtimeview::defaultMinMs;
        double max = sharedtimeview::defaultMaxMs;
        const auto* minValue = view.getPropertyPointer(idMin);
        const auto* maxValue = view.getPropertyPointer(idMax);
        const bool hasMin = minValue != nullptr && readNumber(*minValue, min);
        const bool hasMax = maxValue != nullptr && readNumber(*maxValue, max);
        if ((! hasMin && ! hasMax) || sharedtimeview::isWritable(min, max))
            return;
        view.setProperty(idMin, sharedtimeview::defaultMinMs, nullptr);
        view.setProperty(idMax, sharedtimeview::defaultMaxMs, nullptr);
    }

    void layerList(juce::ValueTree list)
    {
        for (auto child : list)
        {
            if (child.hasType(idSGroup))
            {
                hold(child, idSGroupMode, codes(0, 3));
                holdFlag(child, idCollapsed);
                hold(child, idTriggerWeight, Bounds::between(0.0, StateValueRanges::maxTriggerWeight));
                layerList(child);
            }
            else if (child.hasType(idSample) || child.hasType(idSynth1))
            {
                layer(child);
            }
        }
    }

    void layer(juce::ValueTree node)
    {
        hold(node, idGain, rangeLayerGain);
        hold(node, idPan, rangePan);
        hold(node, idPitch, rangeTuning);
        hold(node, idOscPitch, rangeMidiNote);
        hold(node, idPitchFine, rangeCents);
        hold(node, idOscType, codes(0, 6));
        hold(node, idFadeInTime, rangeFadeTime);
        hold(node, idFadeOutTime, rangeFadeTime);
        hold(node, idTriggerWeight, Bounds::between(0.0, StateValueRanges::maxTriggerWeight));
        holdFlag(node, idPhaseInv);

        // What the sample page tells about the file; the pool writes them anew from a file it reads.
        hold(node, idLen, Bounds::between(0.0, intLimit));
        hold(node, idSampleRate, Bounds::between(0.0, SampleDecoder::maxSampleRate));
        hold(node, idNumChannels, Bounds::between(0.0, SampleDecoder::maxChannels));
        // A silent sample's peak reads -1000 dB; the loudest float peak about +770 dB.
        hold(node, idMaxPeakGain, Bounds::between(-1000.0, 771.0));

        const double length = numberOr(node, idLen, -1.0);
        if (length >= 0.0)
            holdMinMax(node.getChildWithName(idActRange), Bounds::between(0.0, length));
        // The layer's own view, which no page shows: the pool cuts it to the audio when it reads
        // the file, whose length a stored "len" may no longer tell. Held here as far as the
        // shared view reaches.
        holdMinMax(node.getChildWithName(idVisRange), { -sharedtimeview::reachMs, sharedtimeview::reachMs, 0.0 });

        auto filter = node.getChildWithName(idFilter);
        hold(filter, idType, codes(0, 8));
        filterValues(filter);

        modulationList(node.getChildWithName(idModList));
        for (const auto* type : { &idEnvVol, &idEnvMod, &idEnvFilter })
            envelope(node.getChildWithName(*type));
    }

    void filterValues(juce::ValueTree filter)
    {
        hold(filter, idFreq, frequency);
        hold(filter, idGain, rangeFilterGain);
        hold(filter, idBw, rangeFilterBandwidth);
        hold(filter, idPoles, rangeFilterPoles);
    }

    void modulationList(juce::ValueTree list)
    {
        hold(list, idLevelMod, rangePercent200);
        hold(list, idPitchModMin, rangeModPitch);
        hold(list, idPitchModMax, rangeModPitch);
        hold(list, idPitchModRand, rangeModPitch);
        hold(list, idPitchModSource, sourceCodes);
        hold(list, idFilterModSource, sourceCodes);
        hold(list, idFilterModMode, codes(0, 1));
        hold(list, idFilterModRand, rangeModOctaves);

        // Mode 0 sets the filter bounds in Hz, mode 1 in octaves.
        const bool hertz = numberOr(list, idFilterModMode, 1.0) == 0.0;
        const auto& bounds = hertz ? frequency : static_cast<const ParameterRange&>(rangeModOctaves);
        hold(list, idFiltModMin, bounds);
        hold(list, idFiltModMax, bounds);

        for (auto rule : list)
        {
            if (! rule.hasType(idModRule))
                continue;
            hold(rule, idSource, sourceCodes);
            hold(rule, idTarget, targetCodes);
            if (const auto* range = rangeOfClass(ruleValueRanges, rule))
            {
                hold(rule, idMin, *range);
                hold(rule, idMax, *range);
            }
        }
    }

    void envelope(juce::ValueTree node)
    {
        if (! node.isValid())
            return;

        // The amount as the engine plays it: up to the range's largest size either way. The knob
        // starts above 0, but an amount of 0 (no sweep) or below plays as it stands.
        hold(node, idTarget, targetCodes);
        if (const auto* range = rangeOfClass(envelopeAmountRanges, node))
        {
            const double limit = std::max(std::abs(range->start), std::abs(range->end));
            hold(node, idModFactN, Bounds::between(-limit, limit));
        }
        hold(node, idPol, codes(0, 2)); // up, down, both ways
        holdFlag(node, idPitchTrack);

        auto stages = node.getChildWithName(idStages);
        const int lastStage = stages.getNumChildren() - 1;
        hold(node, idLoopStart, codes(-1, std::max(-1, lastStage)));
        hold(node, idLoopEnd, codes(-1, std::max(-1, lastStage)));

        for (auto stage : stages)
        {
            hold(stage, idTarget, rangeZeroToOne);
            hold(stage, idDuration, Bounds::between(0.0, Envelope::maxDurationMs));
            hold(stage, idC1x, Bounds::between(0.0, 1.0));
            hold(stage, idC2x, Bounds::between(0.0, 1.0));
            hold(stage, idC1y, rangeZeroToOne);
            hold(stage, idC2y, rangeZeroToOne);
        }
        // The envelope's own view, which no page shows either: made from 0 to 1000 ms, or to the
        // layer's active length for an envelope that came without one.
        holdMinMax(node.getChildWithName(idVisRange), Bounds::between(0.0, sharedtimeview::reachMs));
    }

    /** The range a table gives the value class of the node's modulation target; none for class 7. */
    template <typename Table>
    static const ParameterRange* rangeOfClass(const Table& table, const juce::ValueTree& node)
    {
        const auto code = numberOr(node, idTarget, 0.0);
        const auto target = static_cast<int>(std::clamp(code, -intLimit, intLimit));
        const auto valueClass = modulationTargetValueClass(target);
        return valueClass >= 0 && valueClass < static_cast<int>(table.size()) ? table[static_cast<size_t>(valueClass)]
                                                                              : nullptr;
    }

    const ParameterRange& frequency;
};
} // namespace

void StateValueRanges::apply(juce::ValueTree root)
{
    const ParameterRange frequencies("Hz", { PluginProcessor::lowestFrequencyHz, PluginProcessor::highestFrequencyHz });
    Holder(frequencies).root(root);
}
