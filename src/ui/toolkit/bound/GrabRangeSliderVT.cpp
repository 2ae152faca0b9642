#include "ui/toolkit/bound/GrabRangeSliderVT.h"

#include "frame/LibraryKeys.h"
#include "ui/toolkit/bound/BoundRange.h"

#include <cmath>

namespace plvq
{
GrabRangeSliderVT::GrabRangeSliderVT(const juce::String& name) : GrabRangeSlider(name) {}

GrabRangeSliderVT::~GrabRangeSliderVT()
{
    juce::Slider::removeListener(this);
    boundTree.removeListener(this);
}

void GrabRangeSliderVT::attach(const juce::ValueTree& tree, const ParameterRange* range, juce::UndoManager* undo)
{
    if (range == nullptr || ! tree.isValid() || ! tree.hasProperty(idMin) || ! tree.hasProperty(idMax))
        return;
    parameterRange = range;
    undoManager = undo;
    boundTree.removeListener(this);
    boundTree = tree;

    minimumWidth = tree.hasProperty(idMinWidth) ? BoundRange::readFloat(tree, idMinWidth) : defaultMinimumWidth;
    setMinAndMaxValues(parameterRange->convertTo0to1(BoundRange::readFloat(tree, idMin)),
                       parameterRange->convertTo0to1(BoundRange::readFloat(tree, idMax)), juce::dontSendNotification);
    juce::Slider::addListener(this);
    boundTree.addListener(this);
    layoutParts();
}

void GrabRangeSliderVT::addListener(juce::Slider::Listener* listener)
{
    juce::Slider::addListener(listener);
}

std::pair<double, double> GrabRangeSliderVT::storedPositions() const
{
    double low = parameterRange->convertTo0to1(BoundRange::readFloat(boundTree, idMin));
    double high = parameterRange->convertTo0to1(BoundRange::readFloat(boundTree, idMax));
    if (std::abs(getMinValue() - low) < thumbTolerance)
        low = getMinValue();
    if (std::abs(getMaxValue() - high) < thumbTolerance)
        high = getMaxValue();
    return { low, high };
}

void GrabRangeSliderVT::sliderValueChanged(juce::Slider* slider)
{
    if (slider != this || parameterRange == nullptr || ! boundTree.isValid())
        return;
    // A notification that reports the stored range itself (the slider's own start-up message, or
    // one queued before the node was shown) is no user change: writing it would store a float
    // round trip of the values and leave an undo step nobody made.
    const auto [storedLow, storedHigh] = storedPositions();
    if (storedLow == getMinValue() && storedHigh == getMaxValue())
        return;
    const auto low = parameterRange->convertFrom0to1(static_cast<float>(getMinValue()));
    const auto high = parameterRange->convertFrom0to1(static_cast<float>(getMaxValue()));
    // The echo of the first write would pull the other thumb back to its old stored end (and the
    // second echo then put it at a float round trip of the new one): the thumbs already show
    // what is being written, so the slider does not listen to its own writes.
    const juce::ScopedValueSetter<bool> ownWrite(writing, true);
    boundTree.setProperty(idMin, static_cast<double>(low), undoManager);
    boundTree.setProperty(idMax, static_cast<double>(high), undoManager);
}

void GrabRangeSliderVT::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier&)
{
    if (writing || tree != boundTree || parameterRange == nullptr)
        return;
    const auto [low, high] = storedPositions();
    setMinAndMaxValues(low, high, juce::dontSendNotification);
    layoutParts();
}
} // namespace plvq
