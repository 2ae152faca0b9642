/*
 * Draws the word "generator" as its caption, handles no keys, registers the sample formats at
 * construction and brings the processor's sample pool in step on request.
 */
#include "ui/editor/GeneratorPane.h"

#include "frame/ColourKeys.h"
#include "generator/sample/SampleAudioFormats.h"
#include "processor/Thudra3AudioProcessor.h"
#include "ui/toolkit/PluginEditor.h"

GeneratorPane::GeneratorPane(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    setName("GeneratorPane");
    addSampleAudioFormats(sampleFormats);
}

GeneratorPane::~GeneratorPane() = default;

bool GeneratorPane::keyPressed(const juce::KeyPress&)
{
    return false;
}

void GeneratorPane::syncSounds()
{
    // Nothing happens without an editor or when the processor is not the product's own processor
    // type.
    if (auto* editor = getPluginEditor())
        if (auto* product = dynamic_cast<Thudra3AudioProcessor*>(&editor->getPluginProcessor()))
            product->getSamplePool().syncSounds(false);
}

void GeneratorPane::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(plvq::idTextMain).withMultipliedAlpha(0.5f));
    g.setFont(15.0f);
    g.drawText("generator", getLocalBounds(), juce::Justification::centred, false);
}
