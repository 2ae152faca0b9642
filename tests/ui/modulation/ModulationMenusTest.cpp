/*
 * Checks the text, ids, ticks and order of the modulation source combo and the modulation target
 * menu that ModulationTab fills. describe flattens a menu, submenus included, into one string so
 * each expectation is a single string comparison, and targetsWith builds the target menu's
 * expected string around the custom envelope's name. The last test nests the context component
 * inside a SoundEditor to show that the custom envelope's name comes from there, while a context
 * with no SoundEditor above it gets "mod env".
 */
#include "frame/ProductKeys.h"
#include "ui/modulation/ModulationTab.h"
#include "ui/sound/SoundEditor.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"

using namespace plvq;

namespace
{
/** The menu as one line: "text=id" per item ("*" after a ticked one, "!" after a disabled one), "-"
    per separator, "<text>" per section header, a submenu as "text>[...]". */
juce::String describe(const juce::PopupMenu& menu)
{
    juce::StringArray parts;
    // The iterator walks only the top level; each submenu is described by the recursive call and
    // appears bracketed after its text.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        const auto& item = it.getItem();
        if (item.isSeparator)
            parts.add("-");
        else if (item.isSectionHeader)
            parts.add("<" + item.text + ">");
        else if (item.subMenu != nullptr)
            parts.add(item.text + ">[" + describe(*item.subMenu) + "]");
        else
            parts.add(item.text + "=" + juce::String(item.itemID) + (item.isTicked ? "*" : "") + (item.isEnabled ? "" : "!"));
    }
    return parts.joinIntoString("|");
}

// The single character at code point 0xfb01, which begins the texts of items 1003, 1005, 1300 and
// 1600, while item 1004 is spelled with plain letters.
const juce::String fi = juce::String::charToString(0xfb01);

// Item ids are 1000 plus the target number, as the tick table bears out (target 9 ticks 1009, 600
// ticks 1600); only the custom envelope's two entries depend on the name.
juce::String targetsWith(const juce::String& customName)
{
    return "gain=1001|pitch=1002|panorama=1009|-|" + fi + "lt freq=1003|" + fi + "lt gain=1005|filt bw=1004|-|"
           + "vol env speed=1100|vol env offset=1400|" + fi + "lt env speed=1300|" + fi + "lt env offset=1600|"
           + customName + " speed=1200|" + customName + " offset=1500";
}

class ModulationMenusTest : public testing_support::ProcessorTest
{
protected:
    juce::ValueTree settings() const { return root().getChildWithName(idSampler).getChildWithName(idParams); }
};

TEST_F(ModulationMenusTest, SourceComboListsTheSourcesInOrderWithTheControllerSubmenu)
{
    struct Case
    {
        juce::var name1;
        juce::var name2;
        const char* user1;
        const char* user2;
    };
    // Covers string names, an unset first name, which leaves only the "(user) " prefix, and
    // numeric names, which appear as their text.
    const Case cases[] = {
        { "a", "b", "(user) a", "(user) b" },
        { juce::var(), "kick vel", "(user) ", "(user) kick vel" },
        { 3, 2.5, "(user) 3", "(user) 2.5" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.user1);
        // A bare params node rather than the processor's, so each case sees only the names it
        // sets.
        juce::ValueTree params(idParams);
        if (! c.name1.isVoid())
            params.setProperty(idMod1Name, c.name1, nullptr);
        params.setProperty(idMod2Name, c.name2, nullptr);
        juce::ComboBox combo;
        ModulationTab::fillSourceCombo(combo, params);
        EXPECT_EQ(describe(*combo.getRootMenu()),
                  juce::String("none=1000|const=1005|level abs=1001|level rel=1004|") + c.user1 + "=1006|" + c.user2
                      + "=1007|-|random/event=1010|random/layer=1011|random/param=1012|-|midi pitch=1020|"
                      + "midi pitchbend=1021|midi cc>[#1=1101|#2=1102|#4=1104|#7=1107|#8=1108|#10=1110|#11=1111|"
                      + "#70=1170|#71=1171|#72=1172|#73=1173|#75=1175]");
    }
}

TEST_F(ModulationMenusTest, RefillingTheSourceComboReplacesItsItemsAndSelection)
{
    juce::ComboBox combo;
    ModulationTab::fillSourceCombo(combo, settings());
    combo.setSelectedId(1107, juce::dontSendNotification);
    EXPECT_EQ(combo.getText(), "#7"); // the submenu's items are the combo's items too
    ModulationTab::fillSourceCombo(combo, settings());
    // Refilling drops the earlier selection, leaving id 0.
    EXPECT_EQ(combo.getSelectedId(), 0);
    // 23 is the eleven top-level choices plus the twelve controller numbers; separators and the
    // submenu entry itself carry no id and are not counted.
    EXPECT_EQ(combo.getNumItems(), 23);
}

TEST_F(ModulationMenusTest, TargetMenuTicksTheCurrentTargetOnly)
{
    struct Case
    {
        int current;
        const char* ticked; // the ticked item's id, "" for none
    };
    // Targets 1, 3, 4, 9, 100 and 600 tick their own item; 200 and 500 tick nothing even though
    // items 1200 and 1500 exist, and -1, 0, 13 and 101 have no matching item.
    const Case cases[] = { { -1, "" },      { 0, "" },       { 1, "1001" },   { 9, "1009" },   { 3, "1003" },
                           { 4, "1004" },   { 100, "1100" }, { 600, "1600" }, { 200, "" },     { 500, "" },
                           { 13, "" },      { 101, "" } };
    // A context with no SoundEditor above it, so every case names the custom envelope "mod env".
    juce::Component context;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.current);
        juce::PopupMenu menu;
        ModulationTab::fillTargetMenu(menu, &context, c.current);
        auto expected = targetsWith("mod env");
        // A non-empty id gets the "*" that describe writes after a ticked item; each "=id" occurs
        // once in the string, so the replace marks only that item.
        if (*c.ticked != 0)
            expected = expected.replace(juce::String("=") + c.ticked, juce::String("=") + c.ticked + "*");
        EXPECT_EQ(describe(menu), expected);
    }
}

TEST_F(ModulationMenusTest, TargetMenuAppendsAfterExistingItemsAndNamesTheCustomEnvelopeFromTheLayerEditor)
{
    testing_support::BareEditor editor(*processor);
    // The context sits two levels below the SoundEditor, which is built on a bare editor for the
    // processor.
    SoundEditor soundEditor(&editor);
    juce::Component holder;
    juce::Component context;
    holder.addChildComponent(context);
    soundEditor.addChildComponent(holder);

    juce::PopupMenu menu;
    menu.addSectionHeader("Add Modulation Target");
    // The header added first stays at the front, and -1 ticks nothing.
    ModulationTab::fillTargetMenu(menu, &context, -1);
    const auto name = soundEditor.getCustomEnvelopeTabName();
    EXPECT_FALSE(name.isEmpty());
    EXPECT_EQ(describe(menu), "<Add Modulation Target>|" + targetsWith(name));

    // The layer editor itself is no context of its own name: only its descendants are.
    juce::PopupMenu own;
    ModulationTab::fillTargetMenu(own, &soundEditor, -1);
    EXPECT_EQ(describe(own), targetsWith("mod env"));
}
} // namespace
