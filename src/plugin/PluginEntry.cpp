// The plug-in's entry: the processor with the editor installed. Compiled into the plug-in alone;
// the tools create the processor without an editor (createThudra3Processor).

#include "processor/PluginFactory.h"
#include "processor/Thudra3AudioProcessor.h"
#include "ui/editor/EditorFactory.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    Thudra3AudioProcessor::setEditorFactory(&createThudra3Editor);
    return createThudra3Processor();
}
