/*
 * Carries one edited property of a layer tree, or of a node under it, into that layer's
 * TriggerSound. findLayer climbs from the edited node to its layer. propertyChanged then
 * dispatches on the node's type to a handler that reads the tree's value, converts it with the
 * layerconversion helpers and applies it inside a TriggerSound::edit callback. An added or removed
 * stage or modrule rebuilds the whole envelope or the whole rule list instead of patching one
 * entry. The helpers in the anonymous namespace map an envelope node's type to its envelope and
 * fixed rule in the settings block being edited.
 */
#include "generator/pool/LayerPropertyUpdates.h"

#include "frame/LibraryKeys.h"
#include "frame/PluginProcessor.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"
#include "generator/layers/LayerDefaults.h"
#include "sound/TriggerSample.h"
#include "sound/TriggerSynth.h"
#include "sound/envelope/EnvelopeData.h"
#include "sound/modulation/ModulationDataController.h"

using namespace plvq;
namespace conversion = plvq::layerconversion;

namespace
{
bool isEnvelopeNode (const juce::ValueTree& tree)
{
    // Three node types count as envelopes, both for findLayer's climb and for propertyChanged's
    // dispatch; any other type takes a different branch.
    return tree.hasType (idEnvVol) || tree.hasType (idEnvMod) || tree.hasType (idEnvFilter);
}

double numberOf (const juce::ValueTree& tree, const juce::Identifier& property)
{
    // The value goes through layerconversion::readNumber rather than through juce::var's own
    // conversion, so a missing property yields whatever that helper gives for an empty var.
    return conversion::readNumber (tree.getProperty (property));
}

int intOf (const juce::ValueTree& tree, const juce::Identifier& property, int fallback = 0)
{
    // fallback is handed to readInt; for example, activeRangeChanged passes the sound's length as
    // the fallback for max.
    return conversion::readInt (tree.getProperty (property), fallback);
}

/** The envelope of a settings block that an envelope node's type names, or nullptr. */
plvq::Envelope* envelopeFor (TriggerSound::Settings& settings, const juce::ValueTree& envelope)
{
    // The result points into the settings block that the caller's edit callback received, so it is
    // only to be used inside that callback.
    if (envelope.hasType (idEnvVol))
        return &settings.volumeEnvelope;
    if (envelope.hasType (idEnvMod))
        return &settings.modEnvelope;
    if (envelope.hasType (idEnvFilter))
        return &settings.filterEnvelope;
    return nullptr;
}

/** The fixed rule that an envelope drives: none for the volume envelope. */
plvq::ModulationEngine::Rule* envelopeRuleFor (TriggerSound::Settings& settings, const juce::ValueTree& envelope)
{
    // The result points into fixedRules of the block being edited; callers null-check it, so an
    // envelope of any other type changes no rule.
    if (envelope.hasType (idEnvMod))
        return &settings.fixedRules[TriggerSound::modEnvRule];
    if (envelope.hasType (idEnvFilter))
        return &settings.fixedRules[TriggerSound::filterEnvRule];
    return nullptr;
}

/** Publishes each new stored rule list into the sound. */
plvq::ModulationDataController::PublishFunction publishInto (TriggerSound& sound)
{
    // sound is captured by reference, so the function is only to be used while that sound lives;
    // both callers hand it to a controller that is a local of the handler.
    return [&sound] (plvq::ModulationRuleList::Ptr rules) { sound.setUserRules (std::move (rules)); };
}
} // namespace

//==============================================================================
juce::ValueTree LayerPropertyUpdates::findLayer (const juce::ValueTree& tree)
{
    // Starts invalid; each branch climbs the fixed number of parents that its node type sits below
    // the layer.
    juce::ValueTree layer;

    if (tree.hasType (idSample) || tree.hasType (idSynth1))
        layer = tree;
    else if (tree.hasType (idActRange) || isEnvelopeNode (tree) || tree.hasType (idFilter) || tree.hasType (idModList))
        layer = tree.getParent();
    else if (tree.hasType (idStage) && tree.getParent().hasType (idStages) && isEnvelopeNode (tree.getParent().getParent()))
        layer = tree.getParent().getParent().getParent();
    else if (tree.hasType (idModRule) && tree.getParent().hasType (idModList))
        layer = tree.getParent().getParent();

    // The final type check drops any climb that lands on something other than a layer, such as a
    // filter under another node; an invalid parent also fails it and yields an invalid tree.
    return (layer.hasType (idSample) || layer.hasType (idSynth1)) ? layer : juce::ValueTree();
}

void LayerPropertyUpdates::propertyChanged (TriggerSound& sound, juce::ValueTree& layer, const juce::ValueTree& tree,
                                            const juce::Identifier& property)
{
    // Only the layer node itself takes this branch; the sample and synth handlers then check the
    // sound's actual class.
    if (tree == layer)
    {
        if (layer.hasType (idSample))
            samplePropertyChanged (sound, layer, property);
        else
            synthPropertyChanged (sound, layer, property);
    }
    else if (tree.hasType (idActRange))
    {
        activeRangeChanged (sound, layer, tree, property);
    }
    else if (isEnvelopeNode (tree))
    {
        envelopePropertyChanged (sound, tree, property);
    }
    else if (tree.hasType (idStage))
    {
        // An edit of a stage reapplies just that stage, while adding or removing a stage goes
        // through childAddedOrRemoved and rebuilds the envelope.
        stageChanged (sound, tree);
    }
    else if (tree.hasType (idFilter))
    {
        filterPropertyChanged (sound, tree, property);
    }
    else if (tree.hasType (idModList))
    {
        modulationPropertyChanged (sound, layer, tree, property);
    }
    else if (tree.hasType (idModRule))
    {
        // A short-lived controller is built over the rule's modlist and the sound's current stored
        // rules, handles the property the way a listener would, and publishes the new list into
        // the sound through publishInto.
        plvq::ModulationDataController controller (tree.getParent(), sound.getSettings().userRules, publishInto (sound));
        // valueTreePropertyChanged takes a non-const reference, hence the copy; a juce::ValueTree
        // copy is a handle to the same node.
        auto rule = tree;
        controller.valueTreePropertyChanged (rule, property);
    }
}

void LayerPropertyUpdates::childAddedOrRemoved (TriggerSound& sound, const juce::ValueTree& parent,
                                                const juce::ValueTree& child)
{
    if (child.hasType (idStage) && parent.hasType (idStages))
    {
        const auto envelope = parent.getParent();
        // The envelope's whole stage list is read into EnvelopeData before the edit, and the
        // callback only applies it to the envelope its type names.
        const plvq::EnvelopeData data (envelope);
        sound.edit ([&] (TriggerSound::Settings& s) {
            if (auto* target = envelopeFor (s, envelope))
                data.applyTo (*target);
        });
    }
    else if (child.hasType (idModRule) && parent.hasType (idModList))
    {
        plvq::ModulationDataController controller (parent, sound.getSettings().userRules, publishInto (sound));
        // readRules reads every modrule in the list again, so an addition and a removal take the
        // same path.
        controller.readRules();
    }
}

//==============================================================================
void LayerPropertyUpdates::samplePropertyChanged (TriggerSound& sound, const juce::ValueTree& layer,
                                                  const juce::Identifier& property)
{
    // A layer whose slot holds a sound of the other class gets no change here.
    auto* sample = dynamic_cast<TriggerSample*> (&sound);
    if (sample == nullptr)
        return;

    // Read once for every property, including properties that no branch uses.
    const double value = numberOf (layer, property);
    using Settings = TriggerSample::Settings;

    if (property == idGain)
        sample->edit<Settings> ([value] (Settings& s) { s.gain = conversion::gainFromDecibels (value); });
    else if (property == idPitch)
        sample->edit<Settings> ([value] (Settings& s) { s.pitchRatio = conversion::pitchRatioFromHalfSteps (value); });
    else if (property == idPan)
        sample->edit<Settings> ([value] (Settings& s) { s.pan = conversion::panFromPercent (value); });
    else if (property == idFadeInTime)
        sample->edit<Settings> ([value] (Settings& s) {
            // Both fade lengths are set together, the other one kept from the current block; the
            // conversion needs the block's sample rate, so it runs inside the callback.
            s.setFadeLengths (conversion::fadeLengthSamples (value, s.sampleAudio->sampleRate), s.fadeOutLength);
        });
    else if (property == idFadeOutTime)
        sample->edit<Settings> ([value] (Settings& s) {
            s.setFadeLengths (s.fadeInLength, conversion::fadeLengthSamples (value, s.sampleAudio->sampleRate));
        });
    else if (property == idPhaseInv)
    {
        const bool invert = conversion::readBool (layer.getProperty (property));
        sample->edit<Settings> ([invert] (Settings& s) { s.phaseInvert = invert; });
    }
    else if (property == idFilePath || property == idData)
        sample->needsReload = true;
}

void LayerPropertyUpdates::synthPropertyChanged (TriggerSound& sound, const juce::ValueTree& layer,
                                                 const juce::Identifier& property)
{
    auto* synth = dynamic_cast<TriggerSynth*> (&sound);
    if (synth == nullptr)
        return;

    using Settings = TriggerSynth::Settings;

    if (property == idGain)
    {
        const double value = numberOf (layer, property);
        synth->edit<Settings> ([value] (Settings& s) { s.gain = conversion::gainFromDecibels (value); });
    }
    else if (property == idPan)
    {
        const double value = numberOf (layer, property);
        synth->edit<Settings> ([value] (Settings& s) { s.pan = conversion::panFromPercent (value); });
    }
    else if (property == idOscPitch || property == idPitchFine)
    {
        // Editing either pitch property recomputes the frequency from both of them and from the
        // reference pitch read at this moment.
        const auto reference = static_cast<float> (plvq::PluginProcessor::referencePitch.load());
        const double frequency =
            conversion::synthFrequencyHz (reference, numberOf (layer, idOscPitch), numberOf (layer, idPitchFine));
        synth->edit<Settings> ([frequency] (Settings& s) { s.frequency = frequency; });
    }
    else if (property == idOscType)
    {
        // The raw int from the tree is mapped through oscTypeFromValue before it reaches the
        // settings block.
        const int type = conversion::oscTypeFromValue (intOf (layer, idOscType));
        synth->edit<Settings> ([type] (Settings& s) { s.oscType = type; });
    }
}

void LayerPropertyUpdates::activeRangeChanged (TriggerSound& sound, juce::ValueTree& layer, const juce::ValueTree& range,
                                               const juce::Identifier& property)
{
    auto* sample = dynamic_cast<TriggerSample*> (&sound);
    // The layer type is checked too, since the class check alone leaves the tree's side unchecked.
    if (sample == nullptr || ! layer.hasType (idSample))
        return;

    using Settings = TriggerSample::Settings;

    if (property == idMin || property == idMax)
    {
        // A "max" that is not a number plays to the end, as the completion reads it.
        const int length = sample->getLength();
        // Example: min 1000 with no max on a sound 44100 samples long passes (1000, 44100, 44100)
        // to activeRangeFromValues.
        const auto active = conversion::activeRangeFromValues (intOf (range, idMin), intOf (range, idMax, length), length);
        sample->edit<Settings> ([active] (Settings& s) { s.setActiveRange (active.first, active.second); });
    }

    // The peak is measured over the active range of the block just published, read back through
    // getSettingsAs, and it runs for every actrange property, not only min and max.
    const auto* settings = sample->getSettingsAs<Settings>();
    const float peak = settings->sampleAudio->getPeakLevel (settings->activeStart, settings->activeEnd);
    // Written without undo, since maxpeakgain is derived from the range rather than edited.
    layer.setProperty (idMaxPeakGain, conversion::maxPeakGainFromPeak (peak), nullptr);
}

void LayerPropertyUpdates::envelopePropertyChanged (TriggerSound& sound, const juce::ValueTree& envelope,
                                                    const juce::Identifier& property)
{
    if (property == idLoopStart || property == idLoopEnd)
    {
        // Both bounds are read again whatever property changed, with -1 as the fallback, so
        // setLoop always gets the current pair.
        const auto loop =
            conversion::envelopeLoopFromValues (intOf (envelope, idLoopStart, -1), intOf (envelope, idLoopEnd, -1));
        sound.edit ([&] (TriggerSound::Settings& s) {
            if (auto* target = envelopeFor (s, envelope))
                target->setLoop (loop.first, loop.second);
        });
    }
    else if (property == idTarget || property == idModFactN || property == idPol)
    {
        if (envelope.hasType (idEnvVol))
            return;

        // The amount is limited to the range of the rule's target, so a new target sets the
        // amount again from the node (once the node has one; the completion adds it after the
        // target).
        const int target = intOf (envelope, idTarget);
        const double amount = numberOf (envelope, idModFactN);
        const int polarity = intOf (envelope, idPol);
        const bool setTarget = property == idTarget;
        // Example: setting the target on a node that has no modfactn yet leaves setAmount false,
        // so only rule->target changes until a modfactn or pol edit arrives.
        const bool setAmount = ! setTarget || envelope.hasProperty (idModFactN);

        sound.edit ([&] (TriggerSound::Settings& s) {
            if (auto* rule = envelopeRuleFor (s, envelope))
            {
                // The target is written before the amount, so the amount is set against the rule's
                // new target.
                if (setTarget)
                    rule->target = target;
                if (setAmount)
                    TriggerSound::setEnvelopeRuleAmount (*rule, amount, polarity);
            }
        });
    }
    else if (property == idPitchTrack)
    {
        // pitchTrack goes to the envelope its type names, the volume envelope included.
        const bool track = conversion::readBool (envelope.getProperty (idPitchTrack));
        sound.edit ([&] (TriggerSound::Settings& s) {
            if (auto* target = envelopeFor (s, envelope))
                target->pitchTrack = track;
        });
    }
}

void LayerPropertyUpdates::stageChanged (TriggerSound& sound, const juce::ValueTree& stage)
{
    const auto stages = stage.getParent();
    const auto envelope = stages.getParent();
    // The stage's position among its siblings is passed, along with the data read from the whole
    // envelope node, to applyStageTo.
    const int index = stages.indexOf (stage);
    const plvq::EnvelopeData data (envelope);

    sound.edit ([&] (TriggerSound::Settings& s) {
        if (auto* target = envelopeFor (s, envelope))
            data.applyStageTo (index, *target);
    });
}

void LayerPropertyUpdates::filterPropertyChanged (TriggerSound& sound, const juce::ValueTree& filter,
                                                  const juce::Identifier& property)
{
    namespace defaults = plvq::layerdefaults;
    // Read for every property; the type branch reads the value as an int instead.
    const double value = numberOf (filter, property);

    if (property == idType)
    {
        const int type = conversion::filterTypeFromValue (intOf (filter, idType));
        sound.edit ([type] (TriggerSound::Settings& s) { s.filterType = type; });
    }
    else if (property == idFreq)
        sound.edit ([value] (TriggerSound::Settings& s) {
            // Each filter field passes its layer default as the fallback to finiteOr.
            s.filterFrequency = conversion::finiteOr (value, defaults::filterFrequencyHz);
        });
    else if (property == idGain)
        sound.edit ([value] (TriggerSound::Settings& s) {
            s.filterGain = conversion::finiteOr (value, defaults::filterGainDecibels);
        });
    else if (property == idBw)
        sound.edit ([value] (TriggerSound::Settings& s) {
            s.filterBandwidth = conversion::finiteOr (value, defaults::filterBandwidthOctaves);
        });
    else if (property == idPoles)
        sound.edit ([value] (TriggerSound::Settings& s) {
            s.filterPoles = conversion::finiteOr (value, defaults::filterPoles);
        });
}

void LayerPropertyUpdates::modulationPropertyChanged (TriggerSound& sound, const juce::ValueTree& layer,
                                                      const juce::ValueTree& modlist, const juce::Identifier& property)
{
    using Settings = TriggerSound::Settings;
    // changeRule wraps one edit of a single fixed rule, so each branch below only states the field
    // it changes.
    auto changeRule = [&sound] (TriggerSound::FixedRule index, auto&& change) {
        sound.edit ([&] (Settings& s) { change (s.fixedRules[index]); });
    };

    const double value = numberOf (modlist, property);

    // Example: an edit of pitchmodmin changes only pitchModRule.min, while pitchModRule.max keeps
    // its value from the previous block.
    if (property == idLevelMod)
        changeRule (TriggerSound::levelRule, [value] (auto& rule) { rule.min = conversion::levelRuleMinFromPercent (value); });
    else if (property == idPitchModSource)
    {
        const int source = intOf (modlist, property);
        changeRule (TriggerSound::pitchModRule, [source] (auto& rule) { rule.source = source; });
    }
    else if (property == idPitchModMin)
        changeRule (TriggerSound::pitchModRule, [value] (auto& rule) { rule.min = conversion::pitchRuleBound (value); });
    else if (property == idPitchModMax)
        changeRule (TriggerSound::pitchModRule, [value] (auto& rule) { rule.max = conversion::pitchRuleBound (value); });
    else if (property == idPitchModRand)
        changeRule (TriggerSound::pitchRandomRule, [value] (auto& rule) { rule.max = conversion::pitchRuleBound (value); });
    else if (property == idFilterModSource)
    {
        const int source = intOf (modlist, property);
        changeRule (TriggerSound::filterModRule, [source] (auto& rule) { rule.source = source; });
    }
    else if (property == idFiltModMin || property == idFiltModMax)
    {
        // The mode and the filter frequency are read fresh, so a bound is converted against the
        // frequency set at the moment of this edit; a later frequency or mode edit does not
        // convert stored bounds again.
        const int mode = intOf (modlist, idFilterModMode);
        const double filterHz = numberOf (layer.getChildWithName (idFilter), idFreq);
        const float bound = conversion::filterModBound (value, mode, filterHz);
        const bool isMin = property == idFiltModMin;
        // isMin picks which bound of the one rule takes the converted value.
        changeRule (TriggerSound::filterModRule, [bound, isMin] (auto& rule) { (isMin ? rule.min : rule.max) = bound; });
    }
    else if (property == idFilterModRand)
        changeRule (TriggerSound::filterRandomRule,
                    [value] (auto& rule) { rule.max = conversion::filterRuleBoundOctaves (value); });
}
