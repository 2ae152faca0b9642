#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "support/MessageLoop.h"
#include "ui/layers/LayerListFixture.h"
#include "ui/modulation/EnvelopeTrees.h"

namespace testing_support
{
/** The processor's layer list with layers carrying a custom envelope ("envmod") and a volume
    envelope ("envvol"), and the "visrange" node of the generator settings at 0..1000 ms. */
class EnvelopeLayersTest : public LayerListTest
{
protected:
    EnvelopeLayersTest()
    {
        auto view = samplerParams().getOrCreateChildWithName(plvq::idVisRange, nullptr);
        view.setProperty(plvq::idMin, 0.0, nullptr).setProperty(plvq::idMax, 1000.0, nullptr);
    }

    juce::ValueTree samplerParams() const { return processor->stateTree.getChildWithName(idSampler).getChildWithName(plvq::idParams); }
    juce::ValueTree viewRange() const { return samplerParams().getChildWithName(plvq::idVisRange); }

    /** Appends a layer of the type whose custom envelope has the target and amount (left out when
        void) and one section of customMs, and whose volume envelope has one section of volumeMs. */
    juce::ValueTree addLayer(const juce::Identifier& type, const juce::var& target = {}, const juce::var& amount = {},
                             double customMs = 100.0, double volumeMs = 200.0)
    {
        auto custom = makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, customMs } });
        if (!target.isVoid())
            custom.setProperty(plvq::idTarget, target, nullptr);
        if (!amount.isVoid())
            custom.setProperty(plvq::idModFactN, amount, nullptr);
        auto layer = makeLayer(type, custom);
        layer.appendChild(makeEnvelope(plvq::idEnvVol, 0.0, { { 1.0, volumeMs } }), nullptr);
        layer.setProperty(plvq::idSelected, true, nullptr);
        list().appendChild(layer, nullptr);
        return layer;
    }

    juce::Array<juce::ValueTree> layers() const
    {
        juce::Array<juce::ValueTree> all;
        for (const auto& layer : list())
            all.add(layer);
        return all;
    }

    static juce::ValueTree custom(const juce::ValueTree& layer) { return layer.getChildWithName(plvq::idEnvMod); }
};
} // namespace testing_support
