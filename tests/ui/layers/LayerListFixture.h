#pragma once

#include "support/MessageLoop.h"
#include "ui/layers/LayerListText.h"
#include "ui/layers/SampleListDisplay.h"
#include "ui/layers/SelectableTreeItem.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"

#include <memory>

namespace testing_support
{
/** The editor base recording the sample-file operations the layer list asks of the main editor. */
class LayerListEditor : public BareEditor
{
public:
    using BareEditor::BareEditor;

    void addSampleFiles(const juce::StringArray& files, juce::ValueTree parent, int index) override
    {
        addedFiles.addArray(files);
        for (const auto& file : files)
        {
            juce::ValueTree layer(idSample);
            layer.setProperty(idLabel, juce::File(file).getFileNameWithoutExtension(), nullptr);
            parent.addChild(layer, index < 0 ? -1 : index++, getUndoManager());
        }
    }

    void showLoadSamplesDialog() override { ++loadDialogs; }

    juce::StringArray addedFiles;
    int loadDialogs = 0;
};

/** A real processor, the editor base with scripted services, and a layer list of 180 x 240 in it. */
class LayerListTest : public ProcessorTest
{
protected:
    LayerListTest()
    {
        editor = std::make_unique<LayerListEditor>(*processor);
        auto scripted = std::make_unique<ScriptedUiServices>();
        services = scripted.get();
        editor->setUiServices(std::move(scripted));
        list().removeAllChildren(nullptr);
    }

    ~LayerListTest() override
    {
        display.reset();
        editor.reset();
    }

    juce::ValueTree list() const { return processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList); }

    /** Fills the list from text (without undo), then builds the list view over it. */
    void makeDisplay(const juce::String& text = {})
    {
        fillList(list(), text);
        reopenDisplay();
    }

    /** Builds the list view again over the list as it is, as reopening the editor does. */
    void reopenDisplay()
    {
        display.reset();
        display = std::make_unique<plvq::SampleListDisplay>(editor.get());
        editor->addAndMakeVisible(*display);
        display->setBounds(0, 0, 180, 240);
        settle();
    }

    /** Lets the tree view lay out its rows (it does so asynchronously). */
    static void settle() { runMessageLoopFor(20); }

    juce::String text() const { return listText(list()); }
    juce::ValueTree node(const juce::String& label) const { return findByLabel(list(), label); }

    /** The tree item showing the node with that label. */
    plvq::SelectableTreeItem* item(const juce::String& label) const
    {
        auto& view = display->getTreeView();
        for (int row = 0; row < view.getNumRowsInTree(); ++row)
            if (auto* i = dynamic_cast<plvq::SelectableTreeItem*>(view.getItemOnRow(row)))
                if (i->getNode().getProperty(idLabel).toString() == label)
                    return i;
        return nullptr;
    }

    juce::Component& content() const { return *display->getTreeView().getViewport()->getViewedComponent(); }

    /** Closes the editor's current undo transaction, as its timer would. */
    void closeTransaction() { undoManager().beginNewTransaction(); }

    std::unique_ptr<LayerListEditor> editor;
    ScriptedUiServices* services = nullptr;
    std::unique_ptr<plvq::SampleListDisplay> display;
};
} // namespace testing_support
