/*
 * Checks a pane that shows a layer list 180 px wide beside a sound editor and rebinds the editor
 * when the layers change. Each test builds the pane over list text. It then compares rebind
 * requests, which arrive as soon as an edit happens, with rebinds made, which only happen once the
 * message loop has run. A last test checks that key presses reach the list first.
 */
#include "support/MessageLoop.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/layers/LayerListFixture.h"

using testing_support::LayerListTest;

namespace
{
class GeneratorPaneTest : public LayerListTest
{
protected:
    // The pane was made with the editor and added to it, so it is released here, before the base
    // destructor releases the editor.
    ~GeneratorPaneTest() override { page.reset(); }

    void makePage(const juce::String& listText)
    {
        testing_support::fillList(list(), listText);
        page = std::make_unique<GeneratorPane>(editor.get());
        editor->addAndMakeVisible(*page);
        page->setBounds(28, 28, 610, 240);
        // Lets the pane's first bind run, so every later count starts from it.
        settle();
    }

    /** Rebinds asked for by the edit, and rebinds made once the message loop has run. */
    std::pair<int, int> rebindsFor(const std::function<void()>& edit)
    {
        const auto requests = page->getRebindRequests();
        const auto made = page->getRebinds();
        edit();
        settle();
        // Both counters only ever grow, so the differences give what this one edit caused.
        return { page->getRebindRequests() - requests, page->getRebinds() - made };
    }

    std::unique_ptr<GeneratorPane> page;
};

TEST_F(GeneratorPaneTest, LayoutAndStartingBinding)
{
    makePage("L1*,L2");
    // The editor starts 2 px after the list: 182 + 428 = 610, the pane's width.
    EXPECT_EQ(page->getLayerList().getBounds(), juce::Rectangle<int>(0, 0, 180, 240));
    EXPECT_EQ(page->getSoundEditor().getBounds(), juce::Rectangle<int>(182, 0, 428, 240));
    page->setSize(800, 240);
    EXPECT_EQ(page->getLayerList().getWidth(), 180);
    // Only the starting bind from makePage has happened; resizing adds none.
    EXPECT_EQ(page->getRebinds(), 1);
    // The layer editor started on the stored selection: one sample layer shows its waveform page.
    EXPECT_EQ(page->getSoundEditor().getCurrentPage(), 0);
}

TEST_F(GeneratorPaneTest, RebindsFollowLayerSelectionAndStructureOnly)
{
    struct Case
    {
        const char* name;
        std::function<void()> edit;
        int requests;
    };
    // Selecting all changes the flags of L2, L3, L4 and Y5, which gives 4 requests; as the third
    // case shows, G1's own flag adds none.
    const Case cases[] = {
        { "select all over the 4 others", [this] { page->getLayerList().selectAll(); }, 4 },
        { "same value again", [this] { node("L1").setProperty(plvq::idSelected, true, nullptr); }, 0 },
        { "a group's own flag", [this] { node("G1").setProperty(plvq::idSelected, true, nullptr); }, 0 },
        { "another property", [this] { node("L1").setProperty(idLabel, "Kick", nullptr); }, 0 },
        { "a reorder", [this] { list().moveChild(0, 2, nullptr); }, 0 },
        { "a layer into a group", [this]
          {
              auto layer = node("L4");
              list().removeChild(layer, nullptr);
              // Removing the layer and appending it are two structure changes, so 2 requests.
              node("G1").appendChild(layer, nullptr);
          }, 2 },
        { "a node of another type", [this] { node("L1").appendChild(juce::ValueTree("other"), nullptr); }, 0 },
    };
    for (const auto& c : cases)
    {
        makePage("L1*,G1{L2,L3},L4,Y5");
        const auto [requests, made] = rebindsFor(c.edit);
        EXPECT_EQ(requests, c.requests) << c.name;
        EXPECT_EQ(made, c.requests > 0 ? 1 : 0) << c.name; // one rebind per message-loop turn
        // A fresh pane for each case keeps counts and selection from carrying over.
        page.reset();
    }

    makePage("");
    // Filling adds one layer to the empty list, which is one structure change.
    const auto [requests, made] = rebindsFor([&] { testing_support::fillList(list(), "L1*"); });
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(page->getSoundEditor().getCurrentPage(), 0);
    rebindsFor([&] { list().removeAllChildren(nullptr); });
    // With no layers left, the editor falls back to its levels page.
    EXPECT_EQ(page->getSoundEditor().getCurrentPage(), SoundEditor::levelsPage);
}

TEST_F(GeneratorPaneTest, KeysGoToTheListFirst)
{
    makePage("L1*,L2");
    closeTransaction();
    // Delete removes the selected L1 through the list. The plain 'q' key is handled by no part of
    // the pane, so it returns false.
    EXPECT_TRUE(page->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(text(), "L2");
    EXPECT_FALSE(page->keyPressed(juce::KeyPress('q', {}, 'q')));
}
} // namespace
