#pragma once

#include "dsp/chain/FilterListSnapshot.h"
#include "dsp/chain/RetireQueue.h"
#include "dsp/filters/Processor.h"

#include <juce_data_structures/juce_data_structures.h>

#include <array>
#include <atomic>
#include <memory>

namespace plvq
{
class FilterFactory;

/** The input filter chain: the equaliser through which the detector signal passes before the
    trigger algorithm. One filter per child of the "filters" node, run in series in child order.

    A band's frequency, gain and bandwidth reach its running filter in every block (the filter
    ramps its own coefficients). A change of its structure ("type", "poles", "enabled") builds a
    new filter and crossfades to it over 0.25 s, at most once per 0.3 s of audio time; the
    latest structure present at the rebuild wins.

    Threads. Message thread: construction, destruction, `prepare`, the tree listener (every
    change of the "filters" node is read into a FilterListSnapshot, with the filters that a new
    structure needs already cloned and designed) and `freeRetiredObjects`. Audio thread:
    `process`, which takes the latest snapshot lock-free, aligns its entries with it and runs
    them; `setSampleRate` and `reset` run there or while audio is stopped. The audio side never
    allocates, frees, locks or touches the tree; what it is done with goes back through a
    RetireQueue. At most FilterListSnapshot::maxBands bands and maxChannels channels are
    filtered.

    Units: time in seconds of audio, frequencies in Hz, gains in dB, bandwidths in octaves.
*/
class FilterListAudioProcessor : public Processor, private juce::ValueTree::Listener
{
public:
    static constexpr int maxChannels = 2;
    static constexpr int defaultMaxBlockSamples = 1024;
    static constexpr float fadeSeconds = 0.25f;
    static constexpr float minRebuildIntervalSeconds = 0.3f;

    // Bounds a band's values are clamped to before a filter sees them.
    static constexpr double minFrequencyHz = 10.0, maxFrequencyHz = 30000.0;
    static constexpr double minGainDb = -40.0, maxGainDb = 40.0;
    static constexpr double minBandwidthOctaves = 0.01, maxBandwidthOctaves = 8.0;

    /** A filter with its present share of the output, 0 to 1. */
    struct FadingFilter
    {
        std::unique_ptr<Filter> filter;
        float fade = 0.0f;
    };

    /** The audio side of one band. */
    struct BandEntry
    {
        FilterListBandRecord values;
        double sampleRate = 44100.0;
        bool changed = false;
        double rebuildTimeSeconds = 0.0;
        FadingFilter current;
        FadingFilter previous;
        std::unique_ptr<Filter> pending; ///< designed for the present structure, waiting for a rebuild
        float fadeStep = 0.0f;           ///< fade change per sample
    };

    /** filtersTree: the "filters" node under "eq"; factory: the product's filter factory, not
        owned, outliving the chain. Reads the tree at once. */
    FilterListAudioProcessor (juce::ValueTree filtersTree, FilterFactory& factory);
    ~FilterListAudioProcessor() override;

    /** Message thread, audio stopped: sizes the fade scratch for blocks of up to maxBlockSamples,
        then setSampleRate (sampleRate) and reset. */
    void prepare (double sampleRate, int maxBlockSamples);

    /** Filters the buffer in place through every band. timeSeconds: audio time processed before
        this block; only its differences matter. */
    void process (juce::AudioBuffer<float>& buffer, double timeSeconds) noexcept override;

    /** Does nothing: the chain runs in single precision only. */
    void process (juce::AudioBuffer<double>&) noexcept override {}

    /** Stores the rate (44100 when not above 0); entries take it at the next reset. */
    void setSampleRate (const double& rate) override;

    /** Gives every entry the stored rate and finishes every fade at once: a current filter is
        reset at full share, a fading-out filter is dropped. */
    void reset() noexcept override;

    /** Message thread: frees what the audio side has finished with. Also done at every tree
        change; an owner's timer may call it to free faded-out filters sooner. */
    void freeRetiredObjects();

    /** Message thread: reads the tree again and hands the result over (the tree listener does
        this on every change). */
    void updateFromTree();

    double getSampleRate() const noexcept { return sampleRate; }

    /** Audio side, for tests and displays on the audio thread: the entries in use. */
    int getNumEntries() const noexcept { return numEntries; }
    const BandEntry& getEntry (int index) const noexcept { return entries[(size_t) index]; }

private:
    // Message side
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { updateFromTree(); }
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { updateFromTree(); }
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { updateFromTree(); }
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { updateFromTree(); }
    void valueTreeRedirected (juce::ValueTree&) override { updateFromTree(); }

    std::unique_ptr<Filter> buildFilter (const FilterListBandRecord& band) const;

    // Audio side
    void takeSnapshot() noexcept;
    void rebuildIfDue (BandEntry& entry, double timeSeconds) noexcept;
    void runEntry (BandEntry& entry, juce::AudioBuffer<float>& block, double timeSeconds) noexcept;
    void runFade (BandEntry& entry, juce::AudioBuffer<float>& block, double timeSeconds) noexcept;
    void retireEntry (BandEntry& entry) noexcept;
    static void applyBandParameters (const FilterListBandRecord& band, Filter& filter) noexcept;
    static float fadeStepFor (double rate) noexcept;

    // Shared
    juce::ValueTree filters;
    FilterFactory& factory;
    std::atomic<FilterListSnapshot*> mailbox { nullptr };
    RetireQueue retired;

    // Message side: what the audio side holds once it has taken the last posted snapshot.
    std::array<FilterListBandRecord, FilterListSnapshot::maxBands> acknowledged {};
    int acknowledgedCount = 0;
    std::array<FilterListBandRecord, FilterListSnapshot::maxBands> posted {};
    int postedCount = -1; ///< -1: nothing posted yet
    std::atomic<double> buildSampleRate { 44100.0 };

    // Audio side
    double sampleRate = 44100.0;
    double sampleRateReciprocal = 1.0 / 44100.0;
    std::array<BandEntry, FilterListSnapshot::maxBands> entries {};
    int numEntries = 0;
    juce::AudioBuffer<float> dryCopy;
};
} // namespace plvq
