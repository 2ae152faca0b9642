/*
 * Reads the generator's per-block settings from the state tree, taking each number from its
 * property, or from a default when the property is absent.
 */
#include "generator/GeneratorBlockSettings.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerConversions.h"

namespace plvq
{
namespace
{
    float readFloat (const juce::ValueTree& node, const juce::Identifier& key, float missing)
    {
        // Only an absent property gives the fallback; a present one goes through readNumber
        // whatever it holds.
        const auto* value = node.getPropertyPointer (key);
        return value != nullptr ? (float) layerconversion::readNumber (*value) : missing;
    }
} // namespace

GeneratorBlockSettings GeneratorBlockSettings::readFrom (const juce::ValueTree& root)
{
    GeneratorBlockSettings s;

    // A missing "trig" or "params" node yields an invalid tree with no properties, so every field
    // read from it takes its default.
    const auto trigParams = root.getChildWithName (idTrig).getChildWithName (idParams);
    s.thresholdMinDb = readFloat (trigParams, idThresholdMin, 0.0f);
    s.thresholdMaxDb = readFloat (trigParams, idThresholdMax, 0.0f);

    const auto samplerParams = root.getChildWithName (idSampler).getChildWithName (idParams);
    // When "poly" is absent, the field keeps its initialiser value of 0.
    if (const auto* poly = samplerParams.getPropertyPointer (idPoly))
        s.poly = layerconversion::readInt (*poly, 0);
    s.xfadePercent = readFloat (samplerParams, idXFade, 0.0f);
    s.dynamicsPercent = readFloat (samplerParams, idDynamics, 100.0f);
    s.pitchHalfSteps = readFloat (samplerParams, idPitch, 0.0f);
    return s;
}
} // namespace plvq
