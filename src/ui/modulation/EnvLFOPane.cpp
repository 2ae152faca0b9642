/*
 * Implements the custom envelope page. The constructor builds the one section and fills its target
 * box, and bindToLayers keeps the selected layers, points the listened-to handle at the first
 * valid layer and binds the section to the custom envelopes drawn over the volume envelopes. Stage
 * callbacks from below that layer only schedule an async update, so many edits in one turn cost
 * one recomputation of the processor's time range, from the longer of the two envelope lengths.
 * Destruction cancels any queued update before the section and the listener go.
 */
#include "ui/modulation/EnvLFOPane.h"

#include "frame/LibraryKeys.h"
#include "frame/PluginProcessor.h"
#include "sound/envelope/EnvelopeData.h"
#include "ui/toolkit/PluginEditor.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace plvq;

namespace
{
/** The envelope's length in ms: its durations summed, 0 for none, a negative or a broken sum
    (stored durations are outside input and are not limited). */
double lengthOf(const juce::ValueTree& envelope)
{
    // A missing child, such as a layer without a volume envelope, counts as length 0.
    if (!envelope.isValid())
        return 0.0;
    const auto length = EnvelopeData(envelope).getTotalDuration();
    // NaN fails both tests, so NaN, infinities and negatives all read as 0 and cannot win the max
    // in updateEnvelopeLengthRange.
    return std::isfinite(length) && length > 0.0 ? length : 0.0;
}
} // namespace

EnvLFOPane::EnvLFOPane(PluginEditor* editor) : PluginComponent(editor)
{
    // The listener is added once, to the handle itself; bindToLayers assigns into this same
    // handle, so the listener follows each new binding.
    firstLayer.addListener(this);

    section = std::make_unique<EnvEditorSection>(editor);
    addAndMakeVisible(*section);
    section->setName("new component");

    // Setting the size lays out the section, so the section must exist before this call.
    setSize(428, 216);

    // The box is cleared before items are added, as every owner of a section must do; with the
    // offset of 1000, "none" gets id 1000 and "f bw" gets id 1004.
    section->getTargetCombo().clear(juce::dontSendNotification);
    for (const auto& [name, code] : { std::pair { "none", 0 }, { "gain", 1 }, { "pitch", 2 }, { "pan", 9 },
                                      { "f frq", 3 }, { "f gain", 5 }, { "f bw", 4 } })
        section->addTargetItem(name, code);
}

EnvLFOPane::~EnvLFOPane()
{
    // A recomputation queued earlier must not run while members are being torn down.
    cancelPendingUpdate();
    section.reset();
    firstLayer.removeListener(this);
}

void EnvLFOPane::resized()
{
    section->setBounds(getLocalBounds());
}

void EnvLFOPane::bindToLayers(const MultiValueTree& selectedLayers)
{
    // Passing this pane's own set back in skips the copy.
    if (&selectedLayers != &layers)
        layers = selectedLayers;

    // Takes the first valid tree. With none, firstLayer becomes invalid, so customEnvelope is
    // invalid too and the range collapses to 0 at the next recomputation.
    juce::ValueTree first;
    for (int i = 0; i < layers.getNumTrees() && !first.isValid(); ++i)
        first = layers.getTree(i);
    // Assigned in place: the listener stays on the handle.
    firstLayer = first;
    customEnvelope = firstLayer.getChildWithName(idEnvMod);

    // Both sets come from one tree array, so the custom and the reference envelopes belong to the
    // same layers.
    const auto trees = layers.getTrees();
    section->bindToEnvelopes(MultiValueTree(trees, idEnvMod), MultiValueTree(trees, idEnvVol));
}

void EnvLFOPane::updateEnvelopeLengthRange()
{
    // A direct call covers any queued request, which would otherwise repeat the work at the end of
    // the turn.
    cancelPendingUpdate();
    const auto volumeLength = lengthOf(firstLayer.getChildWithName(idEnvVol));
    // A custom envelope replaced since the binding (a preset, an undone removal) is looked up again.
    if (customEnvelope.isValid() && customEnvelope.getParent() != firstLayer)
        customEnvelope = firstLayer.getChildWithName(idEnvMod);
    // Example: a 400 ms volume and a 1000 ms custom envelope give 1000, so the range ends at 1500
    // ms.
    const auto length = customEnvelope.isValid() ? std::max(volumeLength, lengthOf(customEnvelope)) : volumeLength;
    // A huge double length is held at the float maximum instead of turning into infinity when
    // converted.
    const auto end = static_cast<float>(std::min(length * timeRangeFactor,
                                                 static_cast<double>(std::numeric_limits<float>::max())));

    auto* editor = getPluginEditor();
    if (editor == nullptr)
        return;
    auto& range = editor->getPluginProcessor().timeRange;
    if (range.start != 0.0f || range.end != end)
        range.setRange(0.0f, end);
}

void EnvLFOPane::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    // Only durations change the length, so level and curve edits schedule nothing.
    if (tree.hasType(idStage) && property == idDuration)
        triggerAsyncUpdate();
}

void EnvLFOPane::valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child)
{
    // JUCE reports children added anywhere below the listened tree, so new stages of either
    // envelope count.
    if (child.hasType(idStage))
        triggerAsyncUpdate();
}

void EnvLFOPane::valueTreeChildRemoved(juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType(idStage))
        triggerAsyncUpdate();
}
