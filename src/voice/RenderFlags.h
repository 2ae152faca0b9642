#pragma once

#include <array>
#include <cstddef>

namespace plvq
{
/** The bits of a voice's render-flags word and the set of words that have a render variant.

    Voice start sums up once per voice which features its render loop needs; the word then picks
    one loop compiled for exactly those features. The words with a variant are the members of two
    product sets (sample and synth), generated here from their factors so that the set, the
    dispatch table and voice start cannot drift apart. The modulation-envelope, filter-envelope and
    layer-filter factors are held at "none" until those stages exist; voice start produces no word
    that needs them. Any thread (compile-time tables).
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
/** The envelope and filter factors built so far: "none" only. */
constexpr std::array<int, 1> sampleModulationForms { 0 };
constexpr std::array<int, 1> sampleFilterEnvelopeForms { 0 };
constexpr std::array<int, 1> synthModulationForms { 0 };
constexpr std::array<int, 1> synthFilterEnvelopeForms { 0 };
constexpr std::array<int, 1> layerFilterForms { 0 };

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

/** The render-flags word of a synth voice by "osctype"; plain synth (no variant) outside 0..6. */
constexpr int synthWord (int oscType) noexcept
{
    return oscType >= 0 && oscType < (int) synthSources.size() ? synthSources[(std::size_t) oscType] : synth;
}
} // namespace renderflags
} // namespace plvq
