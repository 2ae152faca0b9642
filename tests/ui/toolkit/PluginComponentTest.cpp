/*
 * Tests the PluginComponent mixin through a Pane, a plain component that also carries the mixin. A
 * pane finds its plug-in editor by climbing its parents, keeps the editor once found, and reaches
 * tree nodes and scheme colours through it. A free getSchemeColour lookup and applySchemeColours
 * are checked as well. The fixture writes a scheme named "Test" with five colours and selects it
 * before building a BareEditor, so every lookup made inside the editor has known colours to answer
 * with.
 */
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/SchemeColour.h"

namespace
{
/** A pane: a component with the mixin. */
struct Pane : juce::Component, plvq::PluginComponent
{
};

class PluginComponentTest : public testing_support::ProcessorTest
{
protected:
    PluginComponentTest()
    {
        // Each of the five keys gets a distinct value, so each expectation below can tell which
        // key a widget's colour came from.
        testing_support::writeScheme("Test", { { plvq::idTextMain, 0xff112233 },
                                               { plvq::idBackgroundTopmost, 0xff445566 },
                                               { plvq::idSelectionMain, 0xff778899 },
                                               { plvq::idButtonContent, 0xffaabbcc },
                                               { plvq::idPopupBackground, 0xffddeeff } });
        // Set before the editor is made, so the editor opens with this scheme selected.
        globalParams().setProperty(plvq::idGuiColorScheme, "Test", nullptr);
        editor = std::make_unique<testing_support::BareEditor>(*processor);
    }

    ~PluginComponentTest() override { editor.reset(); }

    std::unique_ptr<testing_support::BareEditor> editor;
};

TEST_F(PluginComponentTest, PaneFindsItsEditorOnceInsideIt)
{
    juce::Component outer, middle;
    Pane pane;
    outer.addAndMakeVisible(middle);
    middle.addAndMakeVisible(pane);
    // Outside any editor, every lookup answers empty: a null editor, an invalid tree and the
    // default Colour.
    EXPECT_EQ(pane.getPluginEditor(), nullptr);
    EXPECT_FALSE(pane.getPluginTree(plvq::idParams).isValid());
    EXPECT_EQ(pane.getSchemeColour(plvq::idTextMain), juce::Colour());

    editor->addAndMakeVisible(outer); // three levels below the editor
    EXPECT_EQ(pane.getPluginEditor(), editor.get());
    editor->removeChildComponent(&outer);
    EXPECT_EQ(pane.getPluginEditor(), editor.get()); // remembered: no second walk

    // These lookups still succeed after the pane has left the editor, because they go through the
    // remembered editor pointer.
    EXPECT_EQ(pane.getPluginTree(plvq::idParams), params());
    EXPECT_FALSE(pane.getPluginTree("nosuchnode").isValid());
    EXPECT_EQ(pane.getPluginSubTree(plvq::idEq, plvq::idParams), editor->getSubTree(plvq::idEq, plvq::idParams));
    EXPECT_EQ(pane.getSchemeColour(plvq::idTextMain), juce::Colour(0xff112233));
}

// The free lookup climbs from any component. inPane answers through its pane, and loose answers
// straight from the editor. A null component or an unknown key gives the default Colour.
TEST_F(PluginComponentTest, FreeLookupAnswersFromTheNearestPaneOrEditor)
{
    Pane pane;
    juce::Component inPane, loose;
    pane.addAndMakeVisible(inPane);
    EXPECT_EQ(plvq::getSchemeColour(&inPane, plvq::idTextMain), juce::Colour()); // pane outside the editor
    editor->addAndMakeVisible(pane);
    editor->addAndMakeVisible(loose);
    EXPECT_EQ(plvq::getSchemeColour(&inPane, plvq::idTextMain), juce::Colour(0xff112233));
    EXPECT_EQ(plvq::getSchemeColour(&loose, plvq::idButtonContent), juce::Colour(0xffaabbcc));
    EXPECT_EQ(plvq::getSchemeColour(&loose, "nosuchkey"), juce::Colour());
    EXPECT_EQ(plvq::getSchemeColour(nullptr, plvq::idTextMain), juce::Colour());
}

// applySchemeColours colours only the direct children of the component it is given, and only
// labels, buttons and combo boxes. The slider and a label one level deeper are left unset.
TEST_F(PluginComponentTest, SchemeColoursReachLabelsButtonsAndComboBoxesOnly)
{
    Pane pane;
    editor->addAndMakeVisible(pane);
    juce::Label label, grandchildLabel;
    juce::ToggleButton toggle;
    juce::ComboBox combo;
    juce::Slider slider;
    juce::Component holder;
    for (auto* child : std::initializer_list<juce::Component*> { &label, &toggle, &combo, &slider, &holder })
        pane.addAndMakeVisible(child);
    holder.addAndMakeVisible(grandchildLabel);
    // Taken before applying, so the slider can be shown to be unchanged afterwards.
    const auto sliderBefore = slider.findColour(juce::Slider::thumbColourId);

    pane.applySchemeColours(&pane);

    EXPECT_EQ(label.findColour(juce::Label::textColourId), juce::Colour(0xff112233));
    // The toggle takes the topmost background for its off colour, the main selection colour when
    // on, and button content for both text colours.
    EXPECT_EQ(toggle.findColour(juce::TextButton::buttonColourId), juce::Colour(0xff445566));
    EXPECT_EQ(toggle.findColour(juce::TextButton::buttonOnColourId), juce::Colour(0xff778899));
    EXPECT_EQ(toggle.findColour(juce::TextButton::textColourOffId), juce::Colour(0xffaabbcc));
    EXPECT_EQ(toggle.findColour(juce::TextButton::textColourOnId), juce::Colour(0xffaabbcc));
    EXPECT_EQ(combo.findColour(juce::ComboBox::backgroundColourId), juce::Colour(0xff445566));
    EXPECT_EQ(combo.findColour(juce::ComboBox::textColourId), juce::Colour(0xffaabbcc));
    EXPECT_EQ(combo.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xffddeeff));
    EXPECT_FALSE(slider.isColourSpecified(juce::Label::textColourId));
    EXPECT_EQ(slider.findColour(juce::Slider::thumbColourId), sliderBefore);
    EXPECT_FALSE(grandchildLabel.isColourSpecified(juce::Label::textColourId));
}
} // namespace
