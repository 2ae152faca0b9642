#include "dsp/chain/FilterListAudioProcessor.h"

#include "dsp/VectorOps.h"
#include "dsp/filters/FilterFactory.h"
#include "dsp/filters/GainFilter.h"
#include "frame/LibraryKeys.h"

#include <algorithm>
#include <cmath>

namespace plvq
{
namespace
{
// Worst case of objects one snapshot hand-over retires: the snapshot, a replaced pending filter
// per band, and the three filters of every removed entry.
constexpr int retiresPerSnapshot = 1 + 4 * FilterListSnapshot::maxBands;

double finiteOr (double v, double fallback) noexcept { return std::isfinite (v) ? v : fallback; }

double clampOr (double v, double lo, double hi, double fallback) noexcept
{
    return std::isnan (v) ? fallback : std::clamp (v, lo, hi);
}

/** A steady gain stage at a factor of exactly 1 (the master band at 0 dB) gives x × 1 = x for
    every sample: running it would only cost a pass over the block. */
bool isUnityGain (const Filter& filter) noexcept
{
    if (filter.dirty || filter.isRamping() || ! filter.hasTypeFlag (Filter::TypeFlags::noFrequency))
        return false;

    const auto* gain = dynamic_cast<const GainFilter*> (&filter);
    return gain != nullptr && gain->getGainFactor() == 1.0;
}

FilterListBandRecord readBand (const juce::ValueTree& band)
{
    // Stored at single precision, as the band's own editors write them.
    auto number = [&band] (const juce::Identifier& key) { return (double) (float) (double) band.getProperty (key); };

    FilterListBandRecord r;
    r.frequencyHz = number (idFreq);
    r.gainDb = number (idGain);
    r.bandwidthOctaves = number (idBw);

    // NaN would never compare equal to itself and so ask for a rebuild in every block.
    const double poles = number (idPoles);
    r.poles = std::isnan (poles) ? Filter::defaultPoles : poles;

    // An integer index; limited before the conversion, which is undefined beyond int's range.
    const double type = finiteOr ((double) band.getProperty (idType), 0.0);
    r.type = (double) (int) std::clamp (type, -1.0e9, 1.0e9);

    r.enabled = (bool) band.getProperty (idEnabled) ? 1.0 : 0.0;
    return r;
}
} // namespace

FilterListAudioProcessor::FilterListAudioProcessor (juce::ValueTree filtersTree, FilterFactory& filterFactory)
    : filters (std::move (filtersTree)), factory (filterFactory)
{
    dryCopy.setSize (maxChannels, defaultMaxBlockSamples);
    for (auto& entry : entries)
        entry.fadeStep = fadeStepFor (sampleRate);

    filters.addListener (this);
    updateFromTree();
}

FilterListAudioProcessor::~FilterListAudioProcessor()
{
    filters.removeListener (this);
    delete mailbox.exchange (nullptr);
    // Entries' filters and the retired objects are freed by their owners' destructors.
}

//==============================================================================
// Message side

void FilterListAudioProcessor::prepare (double newSampleRate, int maxBlockSamples)
{
    dryCopy.setSize (maxChannels, std::max (1, maxBlockSamples));
    setSampleRate (newSampleRate);
    reset();
}

void FilterListAudioProcessor::freeRetiredObjects()
{
    retired.freeRetired();
}

void FilterListAudioProcessor::updateFromTree()
{
    freeRetiredObjects();

    // Take back a snapshot the audio side has not taken yet; if there is none, it took the last.
    std::unique_ptr<FilterListSnapshot> reclaimed (mailbox.exchange (nullptr, std::memory_order_acq_rel));
    if (reclaimed == nullptr && postedCount >= 0)
    {
        acknowledged = posted;
        acknowledgedCount = postedCount;
    }

    auto snapshot = std::make_unique<FilterListSnapshot>();
    const int numChildren = filters.isValid() ? filters.getNumChildren() : 0;
    snapshot->numBands = std::min (numChildren, FilterListSnapshot::maxBands);

    for (int i = 0; i < snapshot->numBands; ++i)
        snapshot->bands[(size_t) i] = readBand (filters.getChild (i));

    const bool unchanged = postedCount == snapshot->numBands
                        && std::equal (snapshot->bands.begin(), snapshot->bands.begin() + snapshot->numBands, posted.begin());
    if (unchanged)
    {
        // Selection and other keys the chain ignores: nothing new to hand over.
        if (reclaimed != nullptr)
            mailbox.store (reclaimed.release(), std::memory_order_release);
        return;
    }

    for (int i = 0; i < snapshot->numBands; ++i)
    {
        const auto& band = snapshot->bands[(size_t) i];
        const FilterListBandRecord held = i < acknowledgedCount ? acknowledged[(size_t) i] : FilterListBandRecord {};

        // The audio side sets its changed flag on exactly this comparison, and then needs a filter.
        if (band.sameStructureAs (held) || band.enabled <= 0.0)
            continue;

        if (reclaimed != nullptr && i < reclaimed->numBands && reclaimed->prebuilt[(size_t) i] != nullptr
            && reclaimed->bands[(size_t) i].sameStructureAs (band))
            snapshot->prebuilt[(size_t) i] = std::move (reclaimed->prebuilt[(size_t) i]);
        else
            snapshot->prebuilt[(size_t) i] = buildFilter (band);
    }

    std::copy (snapshot->bands.begin(), snapshot->bands.end(), posted.begin());
    postedCount = snapshot->numBands;
    mailbox.store (snapshot.release(), std::memory_order_release);
}

std::unique_ptr<Filter> FilterListAudioProcessor::buildFilter (const FilterListBandRecord& band) const
{
    const auto& prototypes = factory.prototypes;
    if (prototypes.empty())
        return nullptr;

    const int k = (int) std::round (band.type);
    auto filter = prototypes[(size_t) std::clamp (k, 0, (int) prototypes.size() - 1)]->clone();
    if (filter == nullptr)
        return nullptr;

    // Designed here so that the rebuild on the audio thread finds nothing left to compute.
    filter->typeIndex = k;
    filter->prepare (buildSampleRate.load(), 1);
    applyBandParameters (band, *filter);
    filter->setPoles (band.poles);
    if (filter->dirty)
    {
        filter->dirty = false;
        filter->calcCoefficients();
    }
    filter->reset();
    return filter;
}

//==============================================================================
// Audio side

void FilterListAudioProcessor::setSampleRate (const double& rate)
{
    sampleRate = rate > 0.0 && std::isfinite (rate) ? rate : 44100.0;
    sampleRateReciprocal = 1.0 / sampleRate;
    buildSampleRate.store (sampleRate);
}

float FilterListAudioProcessor::fadeStepFor (double rate) noexcept
{
    // 0.25 x rate is taken to single precision first, then its reciprocal.
    return 1.0f / (float) (fadeSeconds * rate);
}

void FilterListAudioProcessor::reset() noexcept
{
    for (int i = 0; i < numEntries; ++i)
    {
        auto& entry = entries[(size_t) i];
        entry.sampleRate = sampleRate;
        entry.fadeStep = fadeStepFor (sampleRate);

        if (entry.current.filter != nullptr)
        {
            entry.current.filter->setSampleRate (sampleRate);
            entry.current.filter->reset();
            entry.current.fade = 1.0f;
        }

        // When the queue is full the filter stays, silenced, and goes at a later block.
        entry.previous.fade = 0.0f;
        retired.retire (entry.previous.filter);
    }
}

void FilterListAudioProcessor::process (juce::AudioBuffer<float>& buffer, double timeSeconds) noexcept
{
    takeSnapshot();

    const int numSamples = buffer.getNumSamples();
    const int numChannels = std::min (buffer.getNumChannels(), maxChannels);
    if (numSamples <= 0 || numChannels <= 0)
        return;

    const int chunkSamples = dryCopy.getNumSamples();

    for (int i = 0; i < numEntries; ++i)
    {
        auto& entry = entries[(size_t) i];
        rebuildIfDue (entry, timeSeconds);

        // Blocks longer than the prepared scratch are run in pieces of it; the fades are linear,
        // so the pieces join into the same ramp.
        for (int start = 0; start < numSamples; start += chunkSamples)
        {
            juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), numChannels, start,
                                            std::min (chunkSamples, numSamples - start));
            runEntry (entry, block, timeSeconds);
        }
    }
}

void FilterListAudioProcessor::takeSnapshot() noexcept
{
    if (mailbox.load (std::memory_order_relaxed) == nullptr || retired.getFreeSpace() < retiresPerSnapshot)
        return; // nothing new, or no room yet to hand back what it would replace

    std::unique_ptr<FilterListSnapshot> snapshot (mailbox.exchange (nullptr, std::memory_order_acq_rel));
    if (snapshot == nullptr)
        return;

    const int numBands = snapshot->numBands;

    while (numEntries > numBands)
        retireEntry (entries[(size_t) --numEntries]); // the band's effect ends at once

    while (numEntries < numBands)
    {
        auto& entry = entries[(size_t) numEntries++];
        entry.values = FilterListBandRecord {};
        entry.sampleRate = sampleRate;
        entry.fadeStep = fadeStepFor (sampleRate);
        entry.changed = false;
        entry.rebuildTimeSeconds = 0.0;
    }

    for (int i = 0; i < numBands; ++i)
    {
        auto& entry = entries[(size_t) i];
        const auto& band = snapshot->bands[(size_t) i];

        if (! band.sameStructureAs (entry.values))
            entry.changed = true;

        entry.values = band;

        if (snapshot->prebuilt[(size_t) i] != nullptr)
        {
            retired.retire (entry.pending);
            entry.pending = std::move (snapshot->prebuilt[(size_t) i]);
        }
    }

    retired.retire (snapshot);
}

void FilterListAudioProcessor::retireEntry (BandEntry& entry) noexcept
{
    retired.retire (entry.current.filter);
    retired.retire (entry.previous.filter);
    retired.retire (entry.pending);
    entry.current.fade = 0.0f;
    entry.previous.fade = 0.0f;
}

void FilterListAudioProcessor::applyBandParameters (const FilterListBandRecord& band, Filter& filter) noexcept
{
    const double frequencyHz = clampOr (band.frequencyHz, minFrequencyHz, maxFrequencyHz, Filter::defaultFrequencyHz);
    const double gainDb = clampOr (band.gainDb, minGainDb, maxGainDb, 0.0);
    const double bandwidth = clampOr (band.bandwidthOctaves, minBandwidthOctaves, maxBandwidthOctaves, 1.0);
    const double q = (double) 0.71f;

    // Equal values leave the filter alone, so a band that does not move costs no design.
    if (filter.frequencyHz != frequencyHz || filter.gainDb != gainDb || filter.q != q || filter.bandwidthOctaves != bandwidth)
    {
        filter.frequencyHz = frequencyHz;
        filter.gainDb = gainDb;
        filter.q = q;
        filter.bandwidthOctaves = bandwidth;
        filter.dirty = true;
    }
}

void FilterListAudioProcessor::rebuildIfDue (BandEntry& entry, double timeSeconds) noexcept
{
    if (! entry.changed || ! (timeSeconds - entry.rebuildTimeSeconds > (double) minRebuildIntervalSeconds))
        return;

    if (retired.getFreeSpace() < 2)
        return; // tried again next block

    entry.changed = false;
    entry.rebuildTimeSeconds = timeSeconds;

    // A rebuild normally finds no fade running (0.3 s apart, fades last 0.25 s); if one is, its
    // outgoing filter is dropped.
    retired.retire (entry.previous.filter);
    entry.previous = std::move (entry.current);
    entry.current = FadingFilter {};

    if (entry.values.enabled <= 0.0)
    {
        retired.retire (entry.pending); // fade out to the unfiltered signal
        return;
    }

    auto filter = std::move (entry.pending);
    if (filter != nullptr)
    {
        // Built for this structure on the message thread; the steps repeat there as no-ops
        // unless the sample rate changed since.
        filter->typeIndex = (int) std::round (entry.values.type);
        filter->prepare (entry.sampleRate, 1);
        applyBandParameters (entry.values, *filter);
        filter->setPoles (entry.values.poles);
        if (filter->dirty)
        {
            filter->dirty = false;
            filter->calcCoefficients();
        }
        filter->reset();
    }

    entry.current.filter = std::move (filter);
    entry.current.fade = 0.0f;
}

void FilterListAudioProcessor::runEntry (BandEntry& entry, juce::AudioBuffer<float>& block, double timeSeconds) noexcept
{
    auto* current = entry.current.filter.get();

    if (current == nullptr && entry.previous.filter == nullptr)
        return;

    if (current != nullptr && entry.current.fade >= 1.0f)
    {
        retired.retire (entry.previous.filter); // only left over when the queue was full
        applyBandParameters (entry.values, *current);
        if (! isUnityGain (*current))
            current->process (block, timeSeconds);
        return;
    }

    runFade (entry, block, timeSeconds);
}

void FilterListAudioProcessor::runFade (BandEntry& entry, juce::AudioBuffer<float>& block, double timeSeconds) noexcept
{
    const int n = block.getNumSamples();
    const int c = block.getNumChannels();
    const float inc = (float) n * entry.fadeStep;
    auto* current = entry.current.filter.get();
    auto* previous = entry.previous.filter.get();

    juce::AudioBuffer<float> dry (dryCopy.getArrayOfWritePointers(), c, n);
    for (int ch = 0; ch < c; ++ch)
        vec::copy (dry.getWritePointer (ch), block.getReadPointer (ch), n);

    if (current != nullptr)
    {
        // The new filter takes the faded-in input; the rest is made up from the unfiltered signal,
        // or from the old filter's output faded after it.
        const float g0 = entry.current.fade;
        const float g1 = std::min (g0 + inc, 1.0f);
        block.applyGainRamp (0, n, g0, g1);
        applyBandParameters (entry.values, *current);
        current->process (block, timeSeconds);
        entry.current.fade = g1;

        if (previous == nullptr)
        {
            dry.applyGainRamp (0, n, 1.0f - g0, 1.0f - g1);
        }
        else
        {
            previous->process (dry, timeSeconds);
            dry.applyGainRamp (0, n, entry.previous.fade, 1.0f - g1);
            entry.previous.fade = 1.0f - g1;
        }
    }
    else
    {
        const float h0 = entry.previous.fade;
        const float h1 = std::max (h0 - inc, 0.0f);
        block.applyGainRamp (0, n, 1.0f - h0, 1.0f - h1);
        previous->process (dry, timeSeconds);
        dry.applyGainRamp (0, n, h0, h1);
        entry.previous.fade = h1;
    }

    if (previous != nullptr && entry.previous.fade <= 0.0f)
        retired.retire (entry.previous.filter);

    for (int ch = 0; ch < c; ++ch)
        vec::add (block.getWritePointer (ch), dry.getReadPointer (ch), n);
}
} // namespace plvq
