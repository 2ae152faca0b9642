#include "frame/ranges/ParameterRangeInt.h"
#include "ui/toolkit/bound/BoundWidgetFixture.h"
#include "ui/toolkit/bound/MultiValueTreeWidgetAdapter.h"

#include <optional>

namespace
{
const juce::Identifier idLevel { "level" };
constexpr int noProperty = -100; // a layer without the property
constexpr int noLayer = -200;    // a selected thing without a node (a missing entry)

// How each widget is edited by the user and what it shows, for one table of cases run per type.
struct KnobHarness
{
    using Widget = plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>;
    inline static const plvq::ParameterRangeInt range { juce::Range<int>(0, 10), "" };
    std::unique_ptr<Widget> widget = std::make_unique<Widget>("level");
    void attach(const MultiValueTree& nodes, juce::UndoManager& undo) { widget->attach(nodes, idLevel, &range, &undo); }
    void userSets(int value)
    {
        widget->getValueLabel().setText(juce::String(value), juce::sendNotificationSync); // the value box commits
    }
    bool shownMixed() { return widget->getValueLabel().getText() == "..."; }
    int shownValue() { return juce::roundToInt(range.convertFrom0to1(static_cast<float>(widget->getValue()))); }
};

struct DragLabelHarness
{
    using Widget = plvq::MultiValueTreeWidgetAdapter<plvq::DragLabelVT>;
    std::unique_ptr<Widget> widget = std::make_unique<Widget>("fade");
    void attach(const MultiValueTree& nodes, juce::UndoManager& undo) { widget->attach(nodes, idLevel, &undo); }
    void userSets(int value) { widget->valueLabel.setText(juce::String(value), juce::sendNotificationSync); }
    bool shownMixed() { return widget->valueLabel.getText() == "..."; }
    int shownValue()
    {
        return juce::roundToInt(rangeFadeTime.convertFrom0to1(static_cast<float>(widget->getValue())));
    }
};

struct ComboBoxHarness
{
    using Widget = plvq::MultiValueTreeWidgetAdapter<plvq::ComboBoxVT>;
    inline static const plvq::ParameterRangeStrings names { { "zero", "one", "two", "three" } };
    std::unique_ptr<Widget> widget = std::make_unique<Widget>("mode");
    void attach(const MultiValueTree& nodes, juce::UndoManager& undo) { widget->attach(nodes, idLevel, &names, &undo); }
    void userSets(int value) { widget->setSelectedId(value + 1000, juce::sendNotificationSync); }
    bool shownMixed() { return widget->getText() == "..."; }
    int shownValue() { return widget->getSelectedId() - 1000; }
};

struct RadioHarness
{
    using Widget = plvq::MultiValueTreeWidgetAdapter<plvq::RadioButtonsEnumHelperVT>;
    juce::OwnedArray<juce::TextButton> buttons;
    std::unique_ptr<Widget> widget = std::make_unique<Widget>();
    RadioHarness()
    {
        for (int value = 0; value < 4; ++value)
            widget->addButton(buttons.add(new juce::TextButton(juce::String(value))), value);
    }
    ~RadioHarness() { widget.reset(); }
    void attach(const MultiValueTree& nodes, juce::UndoManager& undo) { widget->attach(nodes, idLevel, &undo); }
    void userSets(int value)
    {
        buttons[value]->triggerClick();
        testing_support::runMessageLoopUntil([&] { return false; }, 20);
    }
    bool shownMixed()
    {
        for (auto* button : buttons)
            if (button->getToggleState() || button->findColour(juce::TextButton::buttonColourId) != widget->mixedColour)
                return false;
        return true;
    }
    int shownValue()
    {
        for (int i = 0; i < buttons.size(); ++i)
            if (buttons[i]->getToggleState())
                return i;
        return -1;
    }
};

enum class Step
{
    userSets,    ///< the user edits the widget
    layerSets,   ///< one layer changes elsewhere (another widget, automation)
};

struct Case
{
    const char* name;
    std::vector<int> layers; // values, or noProperty / noLayer
    bool mixedAtAttach;
    Step step;
    int layer; // for layerSets
    int value;
    std::vector<int> after;  // the layers' values afterwards (noProperty/noLayer stay)
    bool mixedAfter;
    std::optional<int> shownAfter; // the value shown when not mixed
    bool undoable;           // the step left one undo step that brings back the start and its display
};

// The cases every adapted widget shares; the choice box differs in one (it has no forced write).
std::vector<Case> sharedCases(bool comboBox)
{
    return {
        { "differing layers edited", { 0, 0, 3 }, true, Step::userSets, 0, 2, { 2, 2, 2 }, false, 2, true },
        { "agreeing layers edited", { 1, 1 }, false, Step::userSets, 0, 3, { 3, 3 }, false, 3, true },
        // The box has no forced write: the layers keep their values and the box shows the item.
        comboBox ? Case { "first layer's value chosen while mixed", { 0, 3 }, true, Step::userSets, 0, 0, { 0, 3 },
                          false, 0, false }
                 : Case { "first layer's value typed while mixed", { 0, 3 }, true, Step::userSets, 0, 0, { 0, 0 },
                          false, 0, true },
        { "a layer changes but still differs", { 0, 3 }, true, Step::layerSets, 1, 2, { 0, 2 }, true, std::nullopt,
          false },
        { "the differing layer comes to agree", { 0, 3 }, true, Step::layerSets, 1, 0, { 0, 0 }, false, 0, false },
        { "agreeing layers start to differ", { 2, 2 }, false, Step::layerSets, 0, 1, { 1, 2 }, true, std::nullopt,
          false },
        { "a layer lacking the property", { 1, noProperty }, true, Step::userSets, 0, 2, { 2, 2 }, false, 2, true },
        // The write clears the remembered mixed state although a layer is missing; the undo's
        // change compares again and finds it mixed.
        { "a missing layer is skipped", { 1, noLayer }, true, Step::userSets, 0, 2, { 2, noLayer }, false, 2, true },
    };
}

template <typename Harness>
class MultiValueTreeWidgetAdapterTest : public testing_support::BoundWidgetTest
{
protected:
    void run(const Case& c)
    {
        SCOPED_TRACE(c.name);
        // Each selected thing is a slot whose first child is its node; an empty slot gives the
        // selection a missing entry.
        juce::ValueTree slots { "slots" };
        root.appendChild(slots, nullptr);
        juce::Array<juce::ValueTree> sources;
        for (const auto value : c.layers)
        {
            juce::ValueTree slot { "slot" };
            slots.appendChild(slot, nullptr);
            sources.add(slot);
            if (value == noLayer)
                continue;
            juce::ValueTree layer { "layer" };
            if (value != noProperty)
                layer.setProperty(idLevel, value, nullptr);
            slot.appendChild(layer, nullptr);
        }
        const MultiValueTree selection(sources, 0);

        undoManager().clearUndoHistory();
        const auto before = root.toXmlString();
        Harness harness;
        harness.attach(selection, undoManager());
        EXPECT_EQ(root.toXmlString(), before) << "attach wrote into the layers";
        EXPECT_FALSE(anythingToUndo());
        EXPECT_EQ(harness.shownMixed(), c.mixedAtAttach);

        testing_support::UndoSnapshot snapshot(root, undoManager());
        if (c.step == Step::userSets)
            harness.userSets(c.value);
        else
            slots.getChild(c.layer).getChild(0).setProperty(idLevel, c.value, nullptr);

        for (size_t i = 0; i < c.after.size(); ++i)
        {
            if (c.after[i] == noLayer)
                continue;
            EXPECT_EQ(slots.getChild(static_cast<int>(i)).getChild(0)[idLevel], juce::var(c.after[i])) << i;
        }
        EXPECT_EQ(harness.shownMixed(), c.mixedAfter);
        if (c.shownAfter)
        {
            EXPECT_EQ(harness.shownValue(), *c.shownAfter);
        }
        if (c.undoable)
        {
            EXPECT_TRUE(snapshot.oneUndoRestores()) << "the edit was not one undo step";
            EXPECT_EQ(harness.shownMixed(), c.mixedAtAttach) << "the undo did not bring the display back";
        }
        else if (c.step == Step::userSets)
        {
            EXPECT_FALSE(anythingToUndo()) << "an edit that changed nothing left an undo step";
        }
        root.removeChild(slots, nullptr);
    }
};

using Harnesses = ::testing::Types<KnobHarness, ComboBoxHarness, DragLabelHarness, RadioHarness>;
TYPED_TEST_SUITE(MultiValueTreeWidgetAdapterTest, Harnesses);

TYPED_TEST(MultiValueTreeWidgetAdapterTest, EditsReachEveryLayerAsOneStepAndMixedFollowsTheLayers)
{
    for (const auto& c : sharedCases(std::is_same_v<TypeParam, ComboBoxHarness>))
        this->run(c);
}

TEST(MultiValueTreeComboBox, ChoiceNamesFillTheBox)
{
    plvq::MultiValueTreeWidgetAdapter<plvq::ComboBoxVT> box("mode");
    box.addItem("old", 9, "O");
    box.attach({}, idLevel, &ComboBoxHarness::names, nullptr);
    ASSERT_EQ(box.getNumItems(), 4);
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(box.getItemId(i), 1000 + i);
        EXPECT_EQ(box.getItemText(i), ComboBoxHarness::names.choices[static_cast<size_t>(i)]);
    }
    EXPECT_EQ(box.getText(), "zero") << "an empty selection reads as 0";
}

} // namespace
