#pragma once

#include <array>
#include <cstddef>

namespace plvq
{
/** The bits of a voice's render-flags word and the set of words that have a render variant.

    Voice start sums up once per voice which features its render loop needs; the word then picks
    one loop compiled for exactly those features. The words with a variant are the members of two
    product sets (sample and synth), generated here from their factors so that the set, the
    dispatch table and voice start cannot drift apart: 108 sample words and 56 synth words. Voice
    start gives the filter-envelope bits only together with the layer filter, so the words that
    hold 0x100 without 0x200 have loops (the same template) that no voice start selects.
    Any thread (compile-time tables).
*/
namespace renderflags
{
constexpr int sample = 0x1;
constexpr int synth = 0x2;
constexpr int stereo = 0x4;
constexpr int noise = 0x8;
constexpr int pinkNoise = 0x10;
constexpr int whiteNoise = 0x20;
constexpr int brownNoise = 0x40;
constexpr int modulationEnvelope = 0x80;
constexpr int filterEnvelope = 0x100;
constexpr int layerFilter = 0x200;
constexpr int volumeFollowsPitch = 0x400;
constexpr int filterEnvelopeFollowsPitch = 0x800;
constexpr int modulationEnvelopeFollowsPitch = 0x1000;
constexpr int noVolumeEnvelope = 0x2000;
constexpr int sineOscillator = 0x4000;
constexpr int triangleOscillator = 0x8000;
constexpr int squareOscillator = 0x10000;
constexpr int sawOscillator = 0x20000;

/** Sources of a sample voice, and its volume envelope forms. */
constexpr std::array<int, 2> sampleSources { sample, sample | stereo };
constexpr std::array<int, 3> sampleVolumeForms { 0, volumeFollowsPitch, noVolumeEnvelope };
/** Sources of a synth voice by "osctype" 0..6. */
constexpr std::array<int, 7> synthSources { synth | sineOscillator, synth | triangleOscillator, synth | sawOscillator,
                                            synth | squareOscillator, synth | noise | pinkNoise,
                                            synth | noise | whiteNoise,  synth | noise | brownNoise };
/** Modulation and filter envelope forms: not run, run on the clock, run on the sample's time base
    (sample voices only). */
constexpr std::array<int, 3> sampleModulationForms { 0, modulationEnvelope,
                                                     modulationEnvelope | modulationEnvelopeFollowsPitch };
constexpr std::array<int, 3> sampleFilterEnvelopeForms { 0, filterEnvelope,
                                                         filterEnvelope | filterEnvelopeFollowsPitch };
constexpr std::array<int, 2> synthModulationForms { 0, modulationEnvelope };
constexpr std::array<int, 2> synthFilterEnvelopeForms { 0, filterEnvelope };
constexpr std::array<int, 2> layerFilterForms { 0, layerFilter };

constexpr std::size_t numSampleWords = sampleSources.size() * sampleVolumeForms.size() * sampleModulationForms.size()
                                       * sampleFilterEnvelopeForms.size() * layerFilterForms.size();
constexpr std::size_t numSynthWords =
    synthSources.size() * synthModulationForms.size() * synthFilterEnvelopeForms.size() * layerFilterForms.size();
constexpr std::size_t numWords = numSampleWords + numSynthWords;

/** Every word that has a render variant: the sample product set, then the synth product set. */
constexpr std::array<int, numWords> makeWords()
{
    std::array<int, numWords> words {};
    std::size_t n = 0;
    for (int source : sampleSources)
        for (int volume : sampleVolumeForms)
            for (int modulation : sampleModulationForms)
                for (int filterEnv : sampleFilterEnvelopeForms)
                    for (int filter : layerFilterForms)
                        words[n++] = source | volume | modulation | filterEnv | filter;
    for (int source : synthSources)
        for (int modulation : synthModulationForms)
            for (int filterEnv : synthFilterEnvelopeForms)
                for (int filter : layerFilterForms)
                    words[n++] = source | modulation | filterEnv | filter;
    return words;
}

constexpr std::array<int, numWords> words = makeWords();

/** The words in ascending order, for the dispatch's binary search. */
constexpr std::array<int, numWords> makeSortedWords()
{
    auto sorted = words;
    for (std::size_t i = 1; i < sorted.size(); ++i)
        for (std::size_t j = i; j > 0 && sorted[j - 1] > sorted[j]; --j)
        {
            const int t = sorted[j - 1];
            sorted[j - 1] = sorted[j];
            sorted[j] = t;
        }
    return sorted;
}

constexpr std::array<int, numWords> sortedWords = makeSortedWords();

constexpr bool wordsAreDistinct()
{
    for (std::size_t i = 1; i < sortedWords.size(); ++i)
        if (sortedWords[i - 1] >= sortedWords[i])
            return false;
    return true;
}
static_assert (wordsAreDistinct(), "every product of the factors is its own word");
static_assert (numSampleWords == 108 && numSynthWords == 56, "the two product sets of render variants");

/** True for the words that voice start can produce: no filter envelope without the layer filter. */
constexpr bool isProducible (int word) noexcept
{
    return (word & filterEnvelope) == 0 || (word & layerFilter) != 0;
}

/** True for the sine words in which nothing moves the pitch, gain or pan within a call and no
    layer filter runs: their loop takes each sample from phase to output in one pass, and can add
    that output onto a mix itself. */
constexpr bool isSteadySine (int word) noexcept
{
    return (word & sineOscillator) != 0 && (word & (modulationEnvelope | filterEnvelope | layerFilter)) == 0;
}

/** The render-flags word of a synth voice by "osctype"; plain synth (no variant) outside 0..6. */
constexpr int synthWord (int oscType) noexcept
{
    return oscType >= 0 && oscType < (int) synthSources.size() ? synthSources[(std::size_t) oscType] : synth;
}
} // namespace renderflags
} // namespace plvq
