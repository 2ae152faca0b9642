// The main editor opened over a state whose numbers lie far beyond what the editor can set
// (±1e308): the values were held to the editor's ranges at load, so no page finds a value to
// correct, nothing is written into the state and the undo button stays unlit.

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "support/MessageLoop.h"
#include "support/RichState.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/sound/SoundEditor.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/ScalablePluginEditor.h"

namespace
{
class MainEditorOverHostileState : public testing_support::ProcessorTest
{
protected:
    juce::MemoryBlock savedState() const
    {
        juce::MemoryBlock chunk;
        processor->getStateInformation(chunk);
        return chunk;
    }
};

TEST_F(MainEditorOverHostileState, OpeningEveryPageWritesNothingAndLeavesUndoUnlit)
{
    juce::Random random(11);
    const auto rich = testing_support::richState(*processor, random);

    for (const auto* number : { "1e308", "-1e308" })
    {
        SCOPED_TRACE(number);
        const auto text = testing_support::withEveryNumberAs(rich, number);
        processor->setStateInformation(text.toRawUTF8(), static_cast<int>(text.getNumBytesAsUTF8()));

        // The first sample layer and the synth layer selected, so the pages show their values.
        auto list = root().getChildWithName(idSampler).getChildWithName(idSList);
        list.getChildWithName(idSample).setProperty(plvq::idSelected, true, nullptr);
        list.getChildWithName(idSynth1).setProperty(plvq::idSelected, true, nullptr);

        // The detector page, then each page of the sound editor.
        for (int page = -1; page < SoundEditor::numPages; ++page)
        {
            SCOPED_TRACE(page);
            root().getChildWithName(plvq::idEq).getChildWithName(plvq::idParams).setProperty(plvq::idVisible, page < 0,
                                                                                             nullptr);
            if (page >= 0)
                params().setProperty(idSoundEditTab, page, nullptr);
            undoManager().clearUndoHistory();
            const auto before = savedState();

            {
                plvq::ScalablePluginEditor wrapper(*processor, std::make_unique<Thudra3GUI>(*processor));
                auto& editor = *dynamic_cast<Thudra3GUI*>(wrapper.getInnerEditor());
                editor.setUiServices(std::make_unique<testing_support::ScriptedUiServices>());
                testing_support::paintToImage(wrapper);
                // Widgets report some values asynchronously; timer ticks close transactions.
                testing_support::runMessageLoopFor(50);
                for (int i = 0; i < 20; ++i)
                    editor.timerCallback();
                testing_support::paintToImage(wrapper);

                EXPECT_FALSE(editor.getUndoButton().isEnabled());
            }
            EXPECT_FALSE(undoManager().canUndo());
            EXPECT_EQ(undoManager().getNumActionsInCurrentTransaction(), 0);
            EXPECT_TRUE(savedState() == before) << "the state as a host would save it";
        }
    }
}
} // namespace
