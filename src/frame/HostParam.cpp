/*
 * Mirrors one data-tree property as a host parameter. The value is cached in an atomic in the
 * property's own units and converted through the current range whenever the host asks for a 0..1
 * position or text. Host writes only set the cache and a flag that writeHostValueToTree clears
 * later on the message thread. Tree changes refresh the cache and are announced to the host when
 * it is shown.
 */
#include "frame/HostParam.h"

#include "frame/PluginProcessor.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plvq
{
namespace
{
// Serves both as the constructor's name and as getName's answer while unbound.
const juce::String reservedName("reserved");

/** A tree value as a float in the property's own units; values the tree cannot hold as a
    number (a text, an empty var) read as 0, as juce::var converts them. A value that is not
    finite ("nan" or "inf" as text in a state, a preset or a file) gives fallback, and one beyond
    the float range is held at its edge, so the audio thread never reads NaN or infinity here. */
float toOwnUnits(const juce::var& v, float fallback)
{
    const auto number = static_cast<double>(v);
    if (! std::isfinite(number))
        return fallback;
    // A value such as 1e39 is held at the float maximum instead of turning into infinity in the
    // cast.
    constexpr double largest = std::numeric_limits<float>::max();
    return static_cast<float>(std::clamp(number, -largest, largest));
}
} // namespace

// Slot 3 gets the ID "param3". normalisableRange is built from ownRange, so it spans 0..1 until
// bind.
HostParam::HostParam(int slot)
    : juce::RangedAudioParameter(juce::ParameterID("param" + juce::String(slot), 1), reservedName),
      normalisableRange(makeNormalisableRange(ownRange))
{
    // Pointing at ownRange from the start means getRange never dereferences null, even before
    // bind.
    range.store(&ownRange);
}

juce::NormalisableRange<float> HostParam::makeNormalisableRange(const ParameterRange& source)
{
    // The lambdas capture a pointer to source, so that range must outlive the normalisable range
    // built here.
    const auto* r = &source;
    const float lowest = std::min(source.start, source.end);
    const float highest = std::max(source.start, source.end);
    const auto fromPosition = [r](float, float, float position) { return r->convertFrom0to1(position); };
    const auto toPosition = [r](float, float, float v) { return r->convertTo0to1(v); };
    // Snapping turns NaN into the lowest bound. For a range running from 40 down to 1, lowest is 1
    // and highest is 40.
    const auto snap = [lowest, highest](float, float, float v)
    { return std::isnan(v) ? lowest : std::clamp(v, lowest, highest); };
    return { lowest, highest, fromPosition, toPosition, snap };
}

HostParam::~HostParam()
{
    tree.removeListener(this);
}

void HostParam::bind(PluginProcessor* owner,
                     juce::ValueTree boundTree,
                     const juce::Identifier& boundProperty,
                     const ParameterRange* boundRange,
                     const juce::String& fullName,
                     const juce::String& abbreviatedName,
                     int hostIndex,
                     float defaultInOwnUnits)
{
    // Detaches from any earlier tree first, so a second bind stops hearing the first node.
    tree.removeListener(this);

    processor = owner;
    tree = boundTree;
    property = boundProperty;
    range.store(boundRange != nullptr ? boundRange : &ownRange);
    // Rebuilt because the previous lambdas still point at the old range.
    normalisableRange = makeNormalisableRange(getRange());
    name = fullName;
    shortName = abbreviatedName.isEmpty() ? fullName : abbreviatedName;
    index = hostIndex;
    defaultValue = std::isfinite(defaultInOwnUnits) ? defaultInOwnUnits : 0.0f;
    // A missing or non-finite tree value falls back to the default, and the result is then held to
    // the range.
    value.store(getRange().clampValue(toOwnUnits(tree.getProperty(property), defaultValue)));

    tree.addListener(this);
}

bool HostParam::writeHostValueToTree()
{
    // exchange clears the flag, so each host change is written at most once. While unbound, the
    // short-circuit leaves the flag set.
    if (! isBound() || ! changedByHost.exchange(false))
        return false;

    // While this is true, the listener callback triggered by setProperty returns early, so the
    // host's own value is not echoed back.
    const juce::ScopedValueSetter<bool> writing(writingToTree, true);
    tree.setProperty(property, static_cast<double>(value.load()), nullptr);
    return true;
}

void HostParam::valueTreePropertyChanged(juce::ValueTree& node, const juce::Identifier& changedProperty)
{
    if (node != tree || changedProperty != property || writingToTree)
        return;

    // A non-finite tree value keeps the value already cached.
    value.store(getRange().clampValue(toOwnUnits(node.getProperty(property), value.load())));

    if (processor != nullptr && shownToHost)
        processor->sendParameterChangeToHost(index, getValue());
}

void HostParam::setValue(float normalisedValue)
{
    // A host may hand over anything; a NaN would travel through the tree into the audio path.
    if (std::isnan(normalisedValue))
        return;

    // Clamping before conversion keeps the cached value inside the range even for out-of-range
    // host input.
    value.store(getRange().convertFrom0to1(std::clamp(normalisedValue, 0.0f, 1.0f)));
    changedByHost.store(true);
}

void HostParam::setValueInOwnUnits(float ownValue)
{
    if (std::isnan(ownValue))
        return;

    value.store(getRange().clampValue(ownValue));
    changedByHost.store(true);
}

float HostParam::getValue() const
{
    return toHostValue(getRange().convertTo0to1(value.load()));
}

float HostParam::getDefaultValue() const
{
    return toHostValue(getRange().convertTo0to1(defaultValue));
}

juce::String HostParam::getName(int maximumStringLength) const
{
    if (name.isEmpty())
        return reservedName;

    // With no limit, or a name that fits, the full name is returned. Otherwise the short name is
    // cut to the limit.
    if (maximumStringLength <= 0 || name.length() <= maximumStringLength)
        return name;

    return shortName.substring(0, maximumStringLength);
}

juce::String HostParam::getLabel() const
{
    return getRange().getUnit();
}

juce::String HostParam::getText(float normalisedValue, int maximumStringLength) const
{
    const auto& r = getRange();
    // The incoming position is first made finite and 0..1, so converting it cannot leave the
    // range.
    const auto text = r.getTextForValue(r.convertFrom0to1(toHostValue(normalisedValue)));
    return maximumStringLength > 0 ? text.substring(0, maximumStringLength) : text;
}

float HostParam::getValueForText(const juce::String& text) const
{
    const auto& r = getRange();
    return toHostValue(r.convertTo0to1(r.getValueForText(text)));
}

bool HostParam::isMetaParameter() const
{
    return true;
}

int HostParam::getNumSteps() const
{
    const int steps = getRange().getNumSteps();
    // A range with no steps (0 or fewer) reports JUCE's default count instead.
    return steps > 0 ? steps : juce::AudioProcessor::getDefaultNumParameterSteps();
}

float HostParam::toHostValue(float position) noexcept
{
    // NaN gives 0 explicitly, because clamping a NaN does not produce a value inside 0..1.
    if (std::isnan(position))
        return 0.0f;
    return std::clamp(position, 0.0f, 1.0f);
}
} // namespace plvq
