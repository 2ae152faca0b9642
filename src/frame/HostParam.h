#pragma once

#include "frame/ranges/ParameterRange.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_data_structures/juce_data_structures.h>

#include <atomic>

namespace plvq
{
class PluginProcessor;

/** One host parameter: exposes one property of the data tree to the host through a parameter
    range, which maps the property's own value (dB, ms, %) to the host's 0..1 and to text.

    The tree stays the only home of the setting. A tree change of the bound property is sent to
    the host at once (PluginProcessor::sendParameterChangeToHost, inside a change gesture); a
    value the host sets is only cached here and written into the tree by the processor's timer
    (writeHostValueToTree).

    Unbound (from construction until bind) it reports the name "reserved", no unit, a linear
    range 0..1 and the value 0.

    To wrappers that speak in the property's own units (LV2, whose hosts see each parameter's
    real range and send values in it) it is a ranged parameter: its normalisable range spans the
    range's bounds, lowest first, and maps through the range itself, so a downward range (a
    retrigger level from 40 dB down to 1 dB) keeps its direction.

    A parameter can be kept from the host (setShownToHost): it still follows the tree, but tree
    changes are not announced to the host. The LV2 build does that with the bypass slot, whose
    place the host's own enabled port takes.

    Threads: bind, setShownToHost, the tree callback and writeHostValueToTree on the message
    thread (bind only before the host sees the parameter). The host may
    call setValue, getValue, getDefaultValue, getText and the other queries from any thread, the
    audio thread included: value and changedByHost are atomics, the hand-over from the host's
    threads to the message thread. Every normalised value handed to the host is finite and
    within 0..1, whatever the tree or a loaded state holds.
*/
class HostParam : public juce::ValueTree::Listener, public juce::RangedAudioParameter
{
public:
    explicit HostParam(int slot);
    ~HostParam() override;

    /** Binds the parameter to tree's property; a second binding replaces the first. The short
        name falls back to the name when empty. Sends nothing to the host. */
    void bind(PluginProcessor* owner,
              juce::ValueTree boundTree,
              const juce::Identifier& boundProperty,
              const ParameterRange* boundRange,
              const juce::String& fullName,
              const juce::String& abbreviatedName,
              int hostIndex,
              float defaultInOwnUnits);

    bool isBound() const noexcept { return tree.isValid(); }
    int getBoundIndex() const noexcept { return index; }
    const juce::Identifier& getBoundProperty() const noexcept { return property; }
    /** The node that holds the bound property; invalid while unbound. Message thread. */
    juce::ValueTree getBoundNode() const noexcept { return tree; }
    const ParameterRange& getRange() const noexcept { return *range.load(); }
    /** The cached value in the property's own units, held to the range whatever the tree holds
        (a state's threshold beyond the range reaches the audio thread at the range's end). */
    float getValueInOwnUnits() const noexcept { return value.load(); }

    /** False keeps the host from hearing of tree changes; true by default. */
    void setShownToHost(bool shown) noexcept { shownToHost = shown; }
    bool isShownToHost() const noexcept { return shownToHost; }
    /** The bound range's bounds, lowest first, mapping through the range. */
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return normalisableRange; }

    /** Timer work on the message thread: when the host has set a value since the last call and
        the parameter is bound, writes it into the tree as a double, without undo, and returns
        true. The write does not echo back to the host. */
    bool writeHostValueToTree();

    /** Tree to host: a change of the bound property of the bound node itself. */
    void valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& changedProperty) override;

    /** Host to parameter: caches the value in its own units; any thread. A position that is not
        a number is ignored, others are clamped to 0..1. */
    void setValue(float normalisedValue) override;
    /** setValue in the property's own units, without the round trip through 0..1, so that a value
        typed in those units arrives exactly; any thread. A NaN is ignored, others are clamped to
        the range's bounds. */
    void setValueInOwnUnits(float ownValue);
    float getValue() const override;
    float getDefaultValue() const override;
    juce::String getName(int maximumStringLength) const override;
    juce::String getLabel() const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    float getValueForText(const juce::String& text) const override;
    bool isMetaParameter() const override;
    /** The range's step count; a continuous range reports JUCE's default count. */
    int getNumSteps() const override;

    /** A normalised value as the host may see it: NaN gives 0, the rest is clamped to 0..1. */
    static float toHostValue(float position) noexcept;

private:
    std::atomic<float> value { 0.0f };
    float defaultValue = 0.0f;
    std::atomic<bool> changedByHost { false };
    bool writingToTree = false;
    PluginProcessor* processor = nullptr;
    juce::ValueTree tree;
    juce::Identifier property;
    juce::String name;
    juce::String shortName;
    int index = -1;
    std::atomic<const ParameterRange*> range { nullptr };
    ParameterRange ownRange { juce::String(), 0.0f, 1.0f };
    juce::NormalisableRange<float> normalisableRange;
    bool shownToHost = true;

    /** The normalisable range of a parameter range (see the class comment). */
    static juce::NormalisableRange<float> makeNormalisableRange(const ParameterRange& source);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HostParam)
};
} // namespace plvq
