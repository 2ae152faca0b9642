#pragma once

/*  The modulation source and target ids: the integers that rule nodes ("modrule" "source" and
    "target"), the layer's fixed-modulation settings ("pitchmodsource", "filtermodsource") and an
    envelope's "target" store, and that the modulation engine interprets.

    Plain int constants rather than an enum class: ids are computed (controller n is source
    100 + n, section k of the volume envelope is target 100 + k) and come straight from the tree.
    Any thread.
*/
namespace plvq
{
namespace modulationsource
{
constexpr int none = 0;                ///< the engine refuses rules on it
constexpr int levelAbsolute = 1;       ///< absolute level of the current hit
constexpr int modulationEnvelope = 2;  ///< the voice's "envmod" envelope, fed once per sample
constexpr int filterEnvelope = 3;      ///< the voice's "envfilter" envelope, fed once per sample
constexpr int levelRelative = 4;       ///< level of the hit between the two trigger thresholds
constexpr int constant = 5;            ///< never set: stays 0, so a rule on it adds its minimum
constexpr int userKnobA = 6;           ///< host parameter "mod1"
constexpr int userKnobB = 7;           ///< host parameter "mod2"
constexpr int randomEvent = 10;        ///< one random number per hit, shared by every voice
constexpr int randomLayer = 11;        ///< one random number per voice start, shared by its rules
constexpr int randomParameter = 12;    ///< one random number per rule and voice start
constexpr int midiPitch = 20;          ///< the last MIDI note
constexpr int midiPitchBend = 21;      ///< the pitch wheel mapped onto 0..1
constexpr int midiControllerBase = 100; ///< controller n (0..127) is source 100 + n

/** Size of the generator's table of source values: ids 0 to 228 (the last is controller 127).
    A stored rule whose source lies outside this table has nothing to read and is refused. */
constexpr int numIds = midiControllerBase + 128 + 1;

constexpr int midiController (int controllerNumber) noexcept { return midiControllerBase + controllerNumber; }

/** True for the ids that the generator's table holds (0..228). */
constexpr bool isInTable (int id) noexcept { return id >= 0 && id < numIds; }
} // namespace modulationsource

namespace modulationtarget
{
constexpr int none = 0;
constexpr int gain = 1;            ///< dB, output a linear factor
constexpr int pitch = 2;           ///< half steps, output a frequency ratio
constexpr int filterFrequency = 3; ///< octaves
constexpr int filterBandwidth = 4; ///< octaves
constexpr int filterGain = 5;      ///< dB
constexpr int panorama = 9;        ///< percent, output -1..1 added to the pan

constexpr int volumeEnvelopeSpeed = 100;     ///< + k: speed factor of section k of "envvol"
constexpr int modulationEnvelopeSpeed = 200; ///< + k: speed factor of section k of "envmod"
constexpr int filterEnvelopeSpeed = 300;     ///< + k: speed factor of section k of "envfilter"
constexpr int volumeEnvelopeLevel = 400;     ///< + k: level offset (percent) of point k of "envvol"
constexpr int modulationEnvelopeLevel = 500; ///< + k: level offset of point k of "envmod"
constexpr int filterEnvelopeLevel = 600;     ///< + k: level offset of point k of "envfilter"

/** Ids per envelope family: sections or points 0..99. An index beyond would reach the next
    family (section 300 of the volume envelope is point 0 of its level family), so expansions
    stop there. */
constexpr int familySize = 100;

/** 100..399: the speed of one envelope section. */
constexpr bool isSpeed (int id) noexcept { return id >= volumeEnvelopeSpeed && id < volumeEnvelopeLevel; }

/** 400..699: the level of one envelope point. */
constexpr bool isLevel (int id) noexcept { return id >= volumeEnvelopeLevel && id < filterEnvelopeLevel + familySize; }

/** 100, 200, ... 600: the ids that a stored rule expands over the sections or points of an envelope. */
constexpr bool isExpandingFamily (int id) noexcept
{
    return id >= volumeEnvelopeSpeed && id <= filterEnvelopeLevel && id % familySize == 0;
}

/** The output of a target with no rule feeding it: 1 for the factors (gain, pitch, speeds),
    0 otherwise. A level target's output is then its base, which starts at 0. */
constexpr float outputWithoutRules (int id) noexcept
{
    return (id == gain || id == pitch || isSpeed (id)) ? 1.0f : 0.0f;
}
} // namespace modulationtarget
} // namespace plvq
