/*
 * Tests the sound editor's filter page. It covers which knobs a filter type enables, how the
 * page's own type box and the editor's tab box both write the stored type code, and when the
 * frequency knob is usable. It also covers when added children rebind the page, the built layout,
 * and the filter envelope section. The fixture fills a layer list, gives each layer a "filter"
 * child and a mod-list child, then shows page 2. Each test changes trees directly or through a
 * control and reads the other side back. Most checks need no refresh call, so the page must follow
 * tree changes as they happen.
 */
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/sound/LayerFilterPane.h"
#include "ui/sound/SoundEditorFixture.h"
#include "ui/support/ComponentImages.h"

using namespace plvq;

namespace
{
/** A sound editor over a list whose layers carry "filter" and "modlist" children, filter page shown. */
class LayerFilterPaneTest : public testing_support::SoundEditorFixture
{
protected:
    /** Fills the list from the text (none: keeps the list as it is) and shows the filter page. */
    void makeEditor(const juce::String& listText, bool withChildren = true)
    {
        // An empty text keeps the list the caller already filled.
        // EnvelopeSectionEditsTheFilterEnvelopes relies on this to add its own children first.
        if (listText.isNotEmpty())
            testing_support::fillList(list(), listText);
        // Passing false leaves the layers with no filter, so a test can check the binding that
        // happens when the child arrives later.
        if (withChildren)
            for (auto layer : list())
                addChildren(layer, 1, 1);
        // Page 2 is the index that pane() casts, so the two must agree.
        showSoundEditor(2);
    }

    // Frequency 1000 and 3 poles are fixed; only type and mod mode vary by test. Appending with a
    // null undo manager keeps this setup out of the undo history.
    static void addChildren(juce::ValueTree layer, int type, int modMode)
    {
        juce::ValueTree filter(idFilter);
        filter.setProperty(idType, type, nullptr);
        filter.setProperty(idFreq, 1000.0, nullptr);
        filter.setProperty(idPoles, 3, nullptr);
        layer.appendChild(filter, nullptr);
        juce::ValueTree modList(idModList);
        modList.setProperty(idFilterModMode, modMode, nullptr);
        layer.appendChild(modList, nullptr);
    }

    // The static_cast is unchecked, so this is valid only while page 2 holds a LayerFilterPane.
    LayerFilterPane& pane() const { return *static_cast<LayerFilterPane*>(soundEditor->getPage(2)); }
    // getChildWithName returns an invalid tree when the layer has no such child, as before
    // addChildren runs.
    juce::ValueTree filterOf(const char* label) const { return node(label).getChildWithName(idFilter); }
    juce::ValueTree modListOf(const char* label) const { return node(label).getChildWithName(idModList); }

    /** The knobs' enabled states: freq, gain, poles, width as "1"/"0". */
    juce::String enabledKnobs() const
    {
        juce::String s;
        // The order is freq, gain, poles, width, matching the case strings: "1011" means freq on,
        // gain off, poles on, width on.
        for (auto* knob : { &pane().getFreqKnob(), &pane().getGainKnob(), &pane().getPolesKnob(), &pane().getWidthKnob() })
            s << (knob->isEnabled() ? "1" : "0");
        return s;
    }
};

TEST_F(LayerFilterPaneTest, CapabilitiesOfTheTypeDecideTheKnobs)
{
    // L1 gets first and L2 gets second. The knobs string is the expected enabled pattern, and
    // evenPoles says whether the even-only pole range is in use.
    struct Case
    {
        int first;
        int second;
        const char* knobs; // freq gain poles width
        bool evenPoles;
    };
    // With two types a knob is on when either type uses it: low pass "1110" with band pass "1111"
    // gives "1111". The even range needs both types to use it, so {1, 2} expects false. Codes -1
    // and 9 act like off.
    const Case cases[] = {
        { 0, 0, "0000", false },  { 1, 1, "1110", false },  { 2, 2, "1111", true },   { 3, 3, "1110", false },
        { 4, 4, "1011", true },   { 5, 5, "1111", true },   { 6, 6, "1110", false },  { 7, 7, "1110", false },
        { 8, 8, "1100", false },  { -1, -1, "0000", false }, { 9, 9, "0000", false }, { 1, 2, "1111", false },
    };
    makeEditor("L1*,L2*");
    for (const auto& c : cases)
    {
        // Labels any failure with the type pair being tried.
        SCOPED_TRACE(juce::String(c.first) + "/" + juce::String(c.second));
        filterOf("L1").setProperty(idType, c.first, nullptr);
        filterOf("L2").setProperty(idType, c.second, nullptr);
        EXPECT_EQ(enabledKnobs(), c.knobs);
        // Compares the pointer with the global range object, so the pane must return that exact
        // object, not a copy.
        EXPECT_EQ(pane().getPoleRange() == &plvq::rangeFilterPolesEven, c.evenPoles);
    }
}

TEST_F(LayerFilterPaneTest, BothTypeBoxesWriteTheStoredCodeNotTheListPosition)
{
    makeEditor("L1*,L2*");
    auto& combo = pane().getTypeCombo();
    // Display order differs from code order: high pass is third but stores 3, while band pass is
    // fourth and stores 2. So choosing index 2 must write 3.
    EXPECT_EQ(itemCodes(combo), "off=0,low pass=1,high pass=3,band pass=2,band stop=4,peak=5,low shelf=6,"
                                "high shelf=7,comb=8");

    // Each edit gets its own transaction, so the undo further down reverts only the tab-box
    // choice.
    undoManager().beginNewTransaction();
    combo.setSelectedItemIndex(2, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(filterOf("L1")["type"]), 3);
    EXPECT_EQ(static_cast<int>(filterOf("L2")["type"]), 3);
    // The tab box shows its short text for the same stored code 3.
    EXPECT_EQ(soundEditor->getFilterTypeCombo().getText(), "hp");

    undoManager().beginNewTransaction();
    // Tab box ids are 1000 plus the code, so 1002 writes band pass (code 2) to both layers. With
    // both now band pass, the pole range turns even.
    soundEditor->getFilterTypeCombo().setSelectedId(1002, juce::sendNotificationSync);
    EXPECT_EQ(static_cast<int>(filterOf("L2")["type"]), 2);
    EXPECT_EQ(combo.getText(), "band pass");
    EXPECT_TRUE(pane().getPoleRange() == &plvq::rangeFilterPolesEven);

    // Undo reverts only the second transaction, so both layers return to code 3.
    undoManager().undo();
    EXPECT_EQ(static_cast<int>(filterOf("L1")["type"]), 3);
    EXPECT_EQ(combo.getText(), "high pass");

    // Written without the undo manager. L1 at 5 and L2 at 3 now differ, so both boxes show "...".
    filterOf("L1").setProperty(idType, 5, nullptr);
    EXPECT_EQ(combo.getText(), "...");
    EXPECT_EQ(soundEditor->getFilterTypeCombo().getText(), "...");
}

TEST_F(LayerFilterPaneTest, FrequencyKnobNeedsRelativeModulationAndAFrequencyType)
{
    // Both layers share type; each has its own mod mode. dash means the value label reads "-".
    struct Case
    {
        int type;
        int modeFirst;
        int modeSecond;
        bool enabled;
        bool dash;
    };
    // Mode 0 on either layer disables the knob and shows "-" ({1,0,1}). Type off disables it
    // without a dash ({0,1,1}). Comb (8) still enables it.
    const Case cases[] = {
        { 1, 1, 1, true, false }, { 1, 0, 0, false, true },  { 1, 0, 1, false, true },
        { 0, 1, 1, false, false }, { 0, 0, 0, false, true }, { 8, 1, 1, true, false },
    };
    makeEditor("L1*,L2*");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.type) + " " + juce::String(c.modeFirst) + juce::String(c.modeSecond));
        filterOf("L1").setProperty(idType, c.type, nullptr);
        filterOf("L2").setProperty(idType, c.type, nullptr);
        modListOf("L1").setProperty(idFilterModMode, c.modeFirst, nullptr);
        modListOf("L2").setProperty(idFilterModMode, c.modeSecond, nullptr);
        EXPECT_EQ(pane().getFreqKnob().isEnabled(), c.enabled);
        EXPECT_EQ(pane().getFreqKnob().getValueLabel().getText() == "-", c.dash);
        // A fresh binding comes to the same answer as the changes did.
        soundEditor->updateFromSelection(list());
        EXPECT_EQ(pane().getFreqKnob().isEnabled(), c.enabled);
        EXPECT_EQ(pane().getFreqKnob().getValueLabel().getText() == "-", c.dash);
    }
}

TEST_F(LayerFilterPaneTest, AddedFilterOrEnvelopeChildRebindsAndOthersDoNot)
{
    // No filter children at all, so the type box has no code to read.
    makeEditor("L1*", false);
    EXPECT_EQ(pane().getTypeCombo().getText(), "...");
    EXPECT_EQ(enabledKnobs(), "1111"); // no type to read: the knobs stay as built

    // Appending the filter and mod-list children must rebind the page. Band stop (4) then gives
    // "1011", as in the capabilities table.
    addChildren(node("L1"), 4, 1);
    EXPECT_EQ(pane().getTypeCombo().getText(), "band stop");
    EXPECT_EQ(enabledKnobs(), "1011");

    // Another child leaves the bindings alone: a knob edited through its tree still shows.
    juce::ValueTree envelope(idEnvFilter);
    // Target 4 is the "f bw" item, whose id is 1004 in the target list shown in the envelope test.
    envelope.setProperty(idTarget, 4, nullptr);
    node("L1").appendChild(envelope, nullptr);
    EXPECT_EQ(pane().getEnvelopeSection().getTargetName(), "f bw"); // the section follows the new child
    EXPECT_EQ(pane().getTypeCombo().getText(), "band stop");
    // 1.0 is the top of the knob's normalized range. Gain above 39 proves the knob still writes
    // through the binding made when the filter was added.
    pane().getGainKnob().setValue(1.0, juce::sendNotificationSync);
    EXPECT_GT(static_cast<double>(filterOf("L1")["gain"]), 39.0);
}

TEST_F(LayerFilterPaneTest, LayoutAtItsBuiltSize)
{
    makeEditor("L1*");
    // A separate pane is built to check its own built size, apart from the editor's layout.
    LayerFilterPane alone(editor.get());
    // Preview 278 + 150 = 428 ends at the right edge, and the envelope runs from y 58 to 216 (58 +
    // 158).
    EXPECT_EQ(alone.getBounds(), juce::Rectangle<int>(0, 0, 428, 216));
    EXPECT_EQ(alone.getPreviewArea(), juce::Rectangle<int>(278, 0, 150, 56));
    EXPECT_EQ(alone.getEnvelopeArea(), juce::Rectangle<int>(0, 58, 428, 158));
    // Knob left edges step by 44 (88, 132, 176, 220) while each knob is 50 wide, so neighbours
    // overlap by 6 px.
    EXPECT_EQ(alone.getPolesKnob().getBounds(), juce::Rectangle<int>(176, 2, 50, 50));
    EXPECT_EQ(alone.getWidthKnob().getBounds(), juce::Rectangle<int>(220, 2, 50, 50));
    EXPECT_EQ(alone.getFreqKnob().getBounds(), juce::Rectangle<int>(88, 2, 50, 50));
    EXPECT_EQ(alone.getGainKnob().getBounds(), juce::Rectangle<int>(132, 2, 50, 50));
    EXPECT_EQ(alone.getPreview().getBounds(), alone.getPreviewArea());
    // The bound preview shows the selected layer's filter.
    ASSERT_EQ(pane().getPreview().getFilterTrees().getNumTrees(), 1);
    EXPECT_EQ(pane().getPreview().getFilterTrees().getTree(0), filterOf("L1"));
    const auto& tab = *soundEditor->getTab(2);
    // The tab box is at most 44 wide, inset 3 px at each side and 4 px top and bottom. For
    // example, a tab 100 × 24 gives x 59, width 38, height 16.
    const auto c = std::min(tab.getWidth(), 44);
    EXPECT_EQ(soundEditor->getFilterTypeCombo().getBounds(), juce::Rectangle<int>(tab.getWidth() - c + 3, 4, c - 6, tab.getHeight() - 8));
}

TEST_F(LayerFilterPaneTest, EnvelopeSectionEditsTheFilterEnvelopes)
{
    // L3 is not selected. Each layer gets a filter envelope with target 3 and a volume envelope
    // with no target, so the test can check that only filter envelopes of selected layers change.
    testing_support::fillList(list(), "L1*,L2*,L3");
    for (auto layer : list())
    {
        addChildren(layer, 1, 1);
        juce::ValueTree envelope(idEnvFilter);
        envelope.setProperty(idTarget, 3, nullptr);
        layer.appendChild(envelope, nullptr);
        layer.appendChild(juce::ValueTree(idEnvVol), nullptr);
    }
    // Keeps the list just built and adds no second filter child.
    makeEditor({}, false);
    auto& section = pane().getEnvelopeSection();
    // Matches the envelope area from the layout test.
    EXPECT_EQ(section.getBounds(), juce::Rectangle<int>(0, 58, 428, 158));

    auto& targets = section.getTargetCombo();
    juce::StringArray items;
    for (int i = 0; i < targets.getNumItems(); ++i)
        items.add(targets.getItemText(i) + "=" + juce::String(targets.getItemId(i)));
    // Item ids are 1000 plus the stored target, so the target 3 set above reads as "f frq" (1003).
    EXPECT_EQ(items.joinIntoString(","), "none=1000,f frq=1003,f gain=1005,f bw=1004");
    EXPECT_EQ(section.getTargetName(), "f frq");

    // Bound to the selected layers' filter envelopes only: a choice writes both and nothing else.
    closeTransaction();
    // Id 1005 writes target 5 into L1 and L2 only. L3 keeps 3, and the volume envelope gets no
    // target.
    targets.setSelectedId(1005, juce::sendNotificationSync);
    for (const auto* label : { "L1", "L2" })
        EXPECT_EQ(static_cast<int>(node(label).getChildWithName(idEnvFilter)[idTarget]), 5) << label;
    EXPECT_EQ(static_cast<int>(node("L3").getChildWithName(idEnvFilter)[idTarget]), 3);
    EXPECT_FALSE(node("L1").getChildWithName(idEnvVol).hasProperty(idTarget));
    closeTransaction();
    // Undo reverts the choice: L2 is back to 3 and the section's name follows.
    undoManager().undo();
    EXPECT_EQ(static_cast<int>(node("L2").getChildWithName(idEnvFilter)[idTarget]), 3);
    EXPECT_EQ(section.getTargetName(), "f frq");
}

/** The filter page in the sound editor for a look at it (written only when THUDRA3_PICTURES is set). */
TEST_F(LayerFilterPaneTest, Gallery)
{
    makeEditor("L1*,L2*");
    // Both layers use type 5, so the picture shows a single type rather than "...".
    filterOf("L1").setProperty(idType, 5, nullptr);
    filterOf("L2").setProperty(idType, 5, nullptr);
    // Painted at scale 2, so the image is twice the editor's width.
    const auto image = testing_support::paintToImage(*soundEditor, 2.0f);
    EXPECT_EQ(image.getWidth(), 2 * soundEditor->getWidth());
    testing_support::savePictureIfAsked(image, "sound-filter-page");
}
} // namespace
