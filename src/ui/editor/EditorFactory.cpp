/*
 * Builds the main editor for the processor and hands it to the scaling wrapper, which the caller
 * then owns.
 */
#include "ui/editor/EditorFactory.h"

#include "processor/Thudra3AudioProcessor.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/toolkit/ScalablePluginEditor.h"

juce::AudioProcessorEditor* createThudra3Editor(Thudra3AudioProcessor& processor)
{
    return new plvq::ScalablePluginEditor(processor, std::make_unique<Thudra3GUI>(processor));
}
