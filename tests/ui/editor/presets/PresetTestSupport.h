#pragma once

#include "frame/LibraryKeys.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"

#include <vector>

namespace testing_support
{
/** Records every command appended to a "guievents" node: its type and "filepath". */
class CommandRecorder : public juce::ValueTree::Listener
{
public:
    struct Command
    {
        juce::String type;
        juce::String path;
        bool operator==(const Command& other) const { return type == other.type && path == other.path; }
    };

    explicit CommandRecorder(juce::ValueTree guiEventsNode) : guiEvents(std::move(guiEventsNode))
    {
        guiEvents.addListener(this);
    }
    ~CommandRecorder() override { guiEvents.removeListener(this); }

    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override
    {
        if (parent == guiEvents)
            commands.push_back({ child.getType().toString(), child.getProperty(plvq::idFilePath).toString() });
    }

    std::vector<Command> commands;

private:
    juce::ValueTree guiEvents;
};

inline std::ostream& operator<<(std::ostream& out, const CommandRecorder::Command& command)
{
    return out << command.type << " " << command.path;
}

/** The editor base with scripted services, counting requests to make the preset portable. */
class ScriptedEditor : public BareEditor
{
public:
    explicit ScriptedEditor(plvq::PluginProcessor& owner) : BareEditor(owner)
    {
        auto scripted = std::make_unique<ScriptedUiServices>();
        services = scripted.get();
        setUiServices(std::move(scripted));
    }

    void makePresetPortable() override { ++portableRequests; }
    void showPresetMenu(juce::Component* anchor) override { presetMenuAnchors.push_back(anchor); }

    ScriptedUiServices* services = nullptr;
    int portableRequests = 0;
    std::vector<juce::Component*> presetMenuAnchors;
};

/** A processor, an editor with scripted services and a recorder of the commands it posts. The
    editor is destroyed before the processor. */
class EditorWithCommands : public ProcessorTest
{
protected:
    EditorWithCommands() { editor->addAndMakeVisible(anchor); }

    ~EditorWithCommands() override
    {
        recorder.reset();
        editor.reset();
    }

    ScriptedUiServices& services() { return *editor->services; }
    const std::vector<CommandRecorder::Command>& commands() const { return recorder->commands; }

    std::unique_ptr<ScriptedEditor> editor = std::make_unique<ScriptedEditor>(*processor);
    std::unique_ptr<CommandRecorder> recorder =
        std::make_unique<CommandRecorder>(processor->stateTree.getChildWithName(plvq::idGuiEvents));
    juce::Component anchor;
};
} // namespace testing_support
