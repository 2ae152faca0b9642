/*
 * Checks that GeneratorBlockSettings::readFrom falls back to defaults on a bare plugin-data tree,
 * and that it reads the trigger thresholds and the sampler values from each section's params
 * child.
 */
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/GeneratorBlockSettings.h"

#include <gtest/gtest.h>

TEST (GeneratorBlockSettings, ReadsTheThresholdsAndTheSamplerSettings)
{
    juce::ValueTree root (plvq::idPluginData);
    EXPECT_EQ (plvq::GeneratorBlockSettings::readFrom (root).dynamicsPercent, 100.0f); // all missing
    EXPECT_EQ (plvq::GeneratorBlockSettings::readFrom (root).poly, 0);

    juce::ValueTree trigParams (plvq::idParams), samplerParams (plvq::idParams);
    root.appendChild (juce::ValueTree (idTrig), nullptr);
    root.getChildWithName (idTrig).appendChild (trigParams, nullptr);
    root.appendChild (juce::ValueTree (idSampler), nullptr);
    root.getChildWithName (idSampler).appendChild (samplerParams, nullptr);

    trigParams.setProperty (idThresholdMin, -42.5, nullptr);
    // A string property is accepted: "-3" must come back as -3.0f, so the read converts the var
    // rather than requiring a number.
    trigParams.setProperty (idThresholdMax, "-3", nullptr);
    samplerParams.setProperty (idPoly, 12, nullptr);
    samplerParams.setProperty (idXFade, 30.0, nullptr);
    // 150 % is read back exactly as set, with no clamp to 100 when read.
    samplerParams.setProperty (idDynamics, 150.0, nullptr);
    samplerParams.setProperty (plvq::idPitch, -7.0, nullptr);

    const auto s = plvq::GeneratorBlockSettings::readFrom (root);
    EXPECT_EQ (s.thresholdMinDb, -42.5f);
    EXPECT_EQ (s.thresholdMaxDb, -3.0f);
    EXPECT_EQ (s.poly, 12);
    EXPECT_EQ (s.xfadePercent, 30.0f);
    EXPECT_EQ (s.dynamicsPercent, 150.0f);
    EXPECT_EQ (s.pitchHalfSteps, -7.0f);
}
