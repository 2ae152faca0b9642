/*
 * Tests how the sound editor turns the layer list's selection and the stored page into a row of
 * tabs, one shown page and a close button. Each case fills the fixture's list from a text such as
 * "L1*,G1{L2*,L3}", where a star marks a selected layer, and then builds the editor, which reads
 * the stored page once when it is shown. Layout cases recompute the expected tab widths from the
 * caption font. Behaviour cases check that page changes clear the recording switches, that clicks
 * write the page property, and that pages stop following layers once those layers are deselected.
 */
#include "ui/modulation/ModulationTab.h"
#include "ui/sound/OscillatorTab.h"
#include "ui/sound/SamplePane.h"
#include "ui/sound/SoundEditorFixture.h"
#include "ui/toolkit/LookNFeel.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace
{
class SoundEditorTest : public testing_support::SoundEditorFixture
{
protected:
    // The list is filled first because showSoundEditor binds the new editor to whatever the list
    // selects at that moment.
    void makeEditor(const juce::String& listText, int tab)
    {
        testing_support::fillList(list(), listText);
        showSoundEditor(tab);
    }

    /** The visible tabs from the left, by text. */
    juce::String visibleTabs() const
    {
        // Only tabs that are visible and wider than 0 count, so a tab squeezed to nothing drops
        // out of the text just as a hidden one does.
        std::vector<std::pair<int, juce::String>> shown;
        for (int i = 0; i < SoundEditor::numPages; ++i)
            if (auto* tab = soundEditor->getTab(i); tab->isVisible() && tab->getWidth() > 0)
                shown.push_back({ tab->getX(), tab->getButtonText() });
        // Pairs sort by x first, so the text follows the on-screen order from the left and not the
        // page index.
        std::sort(shown.begin(), shown.end());
        juce::StringArray texts;
        for (const auto& [x, text] : shown)
            texts.add(text);
        // With no tab shown the result is the empty string, as in the cases with no selected
        // layer.
        return texts.joinIntoString("|");
    }
};

TEST_F(SoundEditorTest, TabsAndPagesFollowTheSelection)
{
    // One case gives a list text, the page stored before the editor is built, the expected tab row
    // and the page expected to be shown.
    struct Case
    {
        const char* list;
        int requested;
        const char* tabs;
        int shown;
    };
    // Traced cases: with nothing selected, a request for 3 or 5 shows page 5 with no tabs, but
    // page 7 stays with its lone "Record Samples" tab. Selected sample layers turn 5 or 6 into 0,
    // a selected "Y" layer turns 0 into 1, and page 6 survives only when two layers are selected
    // and the "Sort" tab is in the row.
    const Case cases[] = {
        { "L1,L2", 5, "", 5 },
        { "L1,L2", 3, "", 5 },
        { "L1,L2", 7, "Record Samples", 7 },
        { "L1*,L2", 5, "Waveform|Vol Env|FILTER|Custom Env|Modulation", 0 },
        { "L1*,L2", 6, "Waveform|Vol Env|FILTER|Custom Env|Modulation", 0 },
        { "Y1*,L2", 0, "Osc/Vol Env|FILTER|Custom Env|Modulation", 1 },
        { "L1*,G1{L2*,L3}", 6, "Waveform|Vol Env|FILTER|Custom Env|Modulation|Sort", 6 },
        { "L1*,Y2*", 0, "Osc/Vol Env|FILTER|Custom Env|Modulation|Sort", 1 },
        { "L1*,L2", 7, "Waveform|Vol Env|FILTER|Custom Env|Modulation|Record Samples", 7 },
        // A stored page outside 0..7 reads as 0, then falls back as page 0 would.
        { "L1*", 42, "Waveform|Vol Env|FILTER|Custom Env|Modulation", 0 },
        { "Y1*", -3, "Osc/Vol Env|FILTER|Custom Env|Modulation", 1 },
        { "L1,L2", 8, "", 5 },
    };
    for (const auto& c : cases)
    {
        // Each case writes its own stored page, so a case never inherits the previous case's page.
        makeEditor(c.list, c.requested);
        EXPECT_EQ(visibleTabs(), c.tabs) << c.list << " page " << c.requested;
        EXPECT_EQ(soundEditor->getCurrentPage(), c.shown) << c.list << " page " << c.requested;
        auto* page = soundEditor->getPage(c.shown);
        EXPECT_TRUE(page->isVisible());
        // Page 5 fills the whole editor; every other page sits under the 24 px tab strip, leaving
        // 240 - 24 = 216 px of the 428 x 240 editor.
        EXPECT_EQ(page->getBounds(), c.shown == 5 ? soundEditor->getLocalBounds() : juce::Rectangle<int>(0, 24, 428, 216));
        // The close button shows on every page except 5, the page that fills the editor.
        EXPECT_EQ(soundEditor->getCloseButton().isVisible(), c.shown != 5);
        // The editor is dropped so that the next case builds a fresh one from its own stored page.
        soundEditor.reset();
    }
}

TEST_F(SoundEditorTest, TabRowSharesTheWidthUpToTheCloseButton)
{
    // With no selection the "Record Samples" tab is alone and spans 428 - 21 = 407 px; the close
    // button's 20 px start at 408, which leaves a 1 px gap.
    makeEditor("L1,L2", 7);
    EXPECT_EQ(soundEditor->getTab(7)->getBounds(), juce::Rectangle<int>(0, 1, 428 - 21, 22));
    EXPECT_EQ(soundEditor->getCloseButton().getBounds(), juce::Rectangle<int>(428 - 20, 1, 20, 22));

    // With two sample layers the row holds pages 0 to 4 and 6, each starting where the previous
    // one ends, and the last one ends at 407.
    makeEditor("L1*,L2*", 0);
    int right = 0;
    for (const int i : { 0, 1, 2, 3, 4, 6 })
    {
        const auto bounds = soundEditor->getTab(i)->getBounds();
        EXPECT_EQ(bounds.getX(), right) << i;
        right = bounds.getRight();
    }
    EXPECT_EQ(right, 428 - 21);

    // At 60 px only 39 px remain for six tabs, so the test asks only that no tab width turns
    // negative.
    soundEditor->setSize(60, 240); // narrow: tabs shrink, no size below 0
    for (int i = 0; i < SoundEditor::numPages; ++i)
        EXPECT_GE(soundEditor->getTab(i)->getWidth(), 0);
}

TEST_F(SoundEditorTest, TabWidthsShareTheLeftoverEquallyAndTheFirstTabTakesTheRest)
{
    // The measure copies the caption font: the embedded typeface at 14 px, plain, kerning 0.03,
    // upper case.
    const auto measure = [](const juce::String& text)
    {
        const juce::Font font(plvq::LookNFeel::embeddedTypefaceName, 14.0f, juce::Font::plain);
        return font.withExtraKerningFactor(0.03f).getStringWidth(text.toUpperCase());
    };
    struct Case
    {
        const char* list;
        int width;
        std::vector<int> pages; // the row from the left
    };
    const Case cases[] = {
        { "L1*", 428, { 0, 1, 2, 3, 4 } },
        { "L1*,L2*", 428, { 0, 1, 2, 3, 4, 6 } },
        { "Y1*,L2*", 428, { 1, 2, 3, 4, 6 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.list) + " at " + juce::String(c.width));
        makeEditor(c.list, 0);
        soundEditor->setSize(c.width, 240);

        // Each tab's own width: its text, but "FILTER" + 36 for the filter tab (its type box sits in
        // it) and the width of "PITCH ENV" for the custom envelope tab, whatever it reads.
        std::vector<int> own;
        // The filter tab also makes room for its type box. The custom envelope tab is always sized
        // for "PITCH ENV", so its width does not change when its caption does.
        for (const auto page : c.pages)
            own.push_back(page == 2 ? measure("FILTER") + 36
                                    : page == 3 ? measure("PITCH ENV") : measure(soundEditor->getTab(page)->getButtonText()));
        // The row is the editor width less the 21 px kept for the close button and its gap.
        const auto row = c.width - 21;
        // The integer division drops the remainder. For example, own widths totalling 300 in 407
        // px over five tabs give an extra of 107 / 5 = 21, and the 2 px left over go to the first
        // tab.
        const auto extra = (row - std::accumulate(own.begin(), own.end(), 0)) / static_cast<int>(own.size());
        auto remaining = row;
        // The walk runs from the right edge. Each tab takes its own width plus the extra, capped
        // at what is left, and sits flush against its right neighbour; page index 0 is left for
        // the end.
        for (auto i = c.pages.size() - 1; i >= 1; --i)
        {
            const auto a = std::min(own[i] + extra, remaining);
            EXPECT_EQ(soundEditor->getTab(c.pages[i])->getBounds(), juce::Rectangle<int>(remaining - a, 1, a, 22)) << i;
            remaining -= a;
        }
        // The first tab runs from x 0 to whatever the others left, so it absorbs the rounding.
        EXPECT_EQ(soundEditor->getTab(c.pages[0])->getBounds(), juce::Rectangle<int>(0, 1, remaining, 22));
        soundEditor.reset();
    }
}

TEST(SoundEditorTabRow, ARowTooNarrowShrinksEveryTextByOneFactorAroundTheChildren)
{
    using Tab = SoundEditor::TabWidth;
    struct Case
    {
        const char* name;
        std::vector<Tab> tabs;
        int row;
        std::vector<int> widths;
    };
    // Room to spare, traced: own widths are 40, 60 + 36 = 96 and 100, totalling 236. The 24 px
    // left over give 8 each, so the result is 48, 104, 108. In the tight cases the third value,
    // 46, is reserved for the child instead of the second. With 20 px, 20 - 46 - 14 is below zero,
    // so the texts get nothing and the second tab keeps the 20 px. A negative row gives all zeros.
    const Case cases[] = {
        { "room to spare: an equal share each", { { 40, 0, 0 }, { 60, 36, 46 }, { 100, 0, 0 } }, 260, { 48, 104, 108 } },
        { "exactly enough", { { 40, 0, 0 }, { 60, 36, 46 } }, 136, { 40, 96 } },
        // 200 - 46 - 3 * 7 = 133 for texts of 200: each text at 0.665 (39, 66), plus its 7 px of
        // ends and the type box; the first tab takes the rest.
        { "too narrow", { { 40, 0, 0 }, { 60, 36, 46 }, { 100, 0, 0 } }, 200, { 35, 92, 73 } },
        { "nothing left for the texts", { { 40, 0, 0 }, { 60, 36, 46 } }, 20, { 0, 20 } },
        { "no room at all", { { 40, 0, 0 }, { 60, 36, 46 } }, -5, { 0, 0 } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(SoundEditor::layOutTabRow(c.tabs, c.row), c.widths) << c.name;
}

TEST_F(SoundEditorTest, EveryCaptionOfACrowdedRowGetsTheSameShareOfItsText)
{
    // Two sample layers and the recording page: seven tabs in 407 px.
    makeEditor("L1*,L2*", 7);
    // The measure returns a float so that the shares below are real fractions and not whole
    // pixels.
    const auto measure = [](const juce::String& text)
    {
        const juce::Font font(plvq::LookNFeel::embeddedTypefaceName, 14.0f, juce::Font::plain);
        return (float) font.withExtraKerningFactor(0.03f).getStringWidth(text.toUpperCase());
    };
    juce::Range<float> shares;
    // Pages 1, 2, 3, 4, 6 and 7 are the seven-tab row without page 0.
    for (const auto page : { 1, 2, 3, 4, 6, 7 }) // the first tab takes what the rounding leaves
    {
        auto* tab = soundEditor->getTab(page);
        const auto child = page == 2 ? (float) SoundEditor::filterTypeRoom : 0.0f;
        // The share is the fraction of its full text width that a caption keeps, after the child's
        // room and the 7 px of ends are removed from the tab width.
        const auto share = ((float) tab->getWidth() - child - 7.0f) / measure(page == 3 ? "PITCH ENV" : tab->getButtonText());
        // The first tab measured seeds the range, and each later share widens it.
        shares = page == 1 ? juce::Range<float>(share, share) : shares.getUnionWith(share);
    }
    // All shares must agree within 0.05, which is one scale factor up to rounding.
    EXPECT_LT(shares.getLength(), 0.05f) << shares.getStart() << ".." << shares.getEnd();
}

TEST_F(SoundEditorTest, EveryCaptionOfACrowdedRowIsDrawnAtOneSize)
{
    // Two sample layers and the recording page: no caption has its full size, and neither the
    // short "SORT" nor "FILTER" beside its type box may come out at a size of its own.
    makeEditor("L1*,L2*", 7);
    // Painting at four times the size makes a one-pixel difference in caption size show as several
    // device pixels.
    constexpr float scale = 4.0f;
    std::map<juce::String, int> capHeights; // device pixels of the caption's ink, top to bottom
    for (int page = 0; page < SoundEditor::numPages; ++page)
    {
        auto* tab = soundEditor->getTab(page);
        if (!tab->isVisible() || tab->getWidth() <= 0)
            continue;
        // The tab alone, without the filter tab's type box.
        juce::Image image(juce::Image::ARGB, (int) scale * tab->getWidth(), (int) scale * tab->getHeight(), true);
        {
            juce::Graphics g(image);
            g.addTransform(juce::AffineTransform::scale(scale));
            tab->paint(g);
        }
        // The 12 device px margin is 3 logical px, which keeps the tab's outline out of the scan.
        const auto edge = (int) (3 * scale); // inside the tab's shape, away from its outline
        // The background is sampled at mid-width on the margin row, above where the caption is
        // drawn.
        const auto background = image.getPixelAt(image.getWidth() / 2, edge).getBrightness(); // above the caption
        // If no pixel differs from the background, the entry becomes 0 - height, a negative number
        // that widens the spread and fails the check.
        int top = image.getHeight(), bottom = -1;
        for (int y = edge; y < image.getHeight() - edge; ++y)
            for (int x = edge; x < image.getWidth() - edge; ++x)
                if (std::abs(image.getPixelAt(x, y).getBrightness() - background) > 0.25f)
                {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        // Entries are keyed by the upper-case caption, so two tabs with the same caption would
        // share one entry.
        capHeights[tab->getButtonText().toUpperCase()] = bottom - top + 1;
    }
    // Seven entries prove that seven distinct captions were found and measured.
    ASSERT_EQ(capHeights.size(), 7u);
    const auto [lowest, highest] = std::minmax_element(
        capHeights.begin(), capHeights.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    // At scale 4, a spread of 2 device px is half a logical pixel.
    EXPECT_LE(highest->second - lowest->second, 2) << lowest->first << " " << lowest->second << " px, "
                                                   << highest->first << " " << highest->second << " px";
}

TEST_F(SoundEditorTest, FilterTabHoldsTheTypeBoxOfTheFilterCodes)
{
    makeEditor("L1*", 2);
    auto& combo = soundEditor->getFilterTypeCombo();
    // The type box is a child of the filter tab itself and not of the editor.
    EXPECT_EQ(combo.getParentComponent(), soundEditor->getTab(2));
    // Items appear in list order, which is not code order: "hp" is code 3 and comes before "bp",
    // which is code 2.
    EXPECT_EQ(itemCodes(combo), "off=0,lp=1,hp=3,bp=2,bstp=4,peak=5,lshf=6,hshf=7,cmb=8");
    EXPECT_EQ(combo.getTextWhenNothingSelected(), "Type");
    // The box takes the rightmost 44 px of the tab, or the whole tab if it is narrower. For a 100
    // px tab it sits at x 59, 38 px wide, 4 px below the tab's top and 14 px tall.
    const auto c = std::min(soundEditor->getTab(2)->getWidth(), 44);
    EXPECT_EQ(combo.getBounds(), juce::Rectangle<int>(soundEditor->getTab(2)->getWidth() - c + 3, 4, c - 6, 22 - 8));
}

TEST_F(SoundEditorTest, LeavingTheRecordingPageStopsListeningAndRecording)
{
    // Page 7 is the recording page; the case starts on it with both switches turned on.
    makeEditor("L1*,L2", 7);
    auto eqParams = root().getChildWithName(plvq::idEq).getChildWithName(plvq::idParams);
    eqParams.setProperty(plvq::idListen, true, nullptr);
    params().setProperty(idRecInput, true, nullptr);
    closeTransaction();

    // Writing the stored page is enough to move the editor off page 7, and the move clears both
    // switches.
    params().setProperty(idSoundEditTab, 1, nullptr);
    EXPECT_EQ(soundEditor->getCurrentPage(), 1);
    EXPECT_FALSE(static_cast<bool>(eqParams.getProperty(plvq::idListen)));
    EXPECT_FALSE(static_cast<bool>(params().getProperty(idRecInput)));
    closeTransaction();
    undoManager().undo(); // brings back "listen", never the recorder's switch
    // The test requires undo to restore "listen" while the input recording switch stays off.
    EXPECT_TRUE(static_cast<bool>(eqParams.getProperty(plvq::idListen)));
    EXPECT_FALSE(static_cast<bool>(params().getProperty(idRecInput)));

    // Between other pages nothing is touched.
    params().setProperty(idRecInput, true, nullptr);
    // A move from page 1 to page 0 does not involve page 7, so the recording switch stays on.
    params().setProperty(idSoundEditTab, 0, nullptr);
    EXPECT_TRUE(static_cast<bool>(params().getProperty(idRecInput)));
}

TEST_F(SoundEditorTest, TabClicksAndTheCloseButton)
{
    makeEditor("G1*{L1*,L2*},L3*", 0);
    closeTransaction();
    // A button's click is delivered through the message queue, so the loop has to run before the
    // property can be read.
    soundEditor->getTab(2)->triggerClick();
    testing_support::runMessageLoopFor(20);
    EXPECT_EQ(static_cast<int>(params().getProperty(idSoundEditTab)), 2);
    EXPECT_EQ(soundEditor->getCurrentPage(), 2);

    soundEditor->getCloseButton().triggerClick();
    testing_support::runMessageLoopFor(20);
    // The close button deselects every layer, including the group.
    EXPECT_EQ(text(), "G1{L1,L2},L3");
    EXPECT_EQ(static_cast<int>(params().getProperty(idSoundEditTab)), 5);
    // The editor is refreshed from the now empty selection so that it shows page 5 and hides the
    // close button.
    soundEditor->updateFromSelection(list());
    EXPECT_EQ(soundEditor->getCurrentPage(), 5);
    EXPECT_FALSE(soundEditor->getCloseButton().isVisible());
}
TEST_F(SoundEditorTest, PagesLetGoOfLayersTheSelectionNoLongerOffersThem)
{
    // A page left bound to layers that were deleted (or deselected) would follow every write into
    // them, and an undo bringing thousands back writes into each one.
    using Knob = plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>;
    struct Case
    {
        const char* list;
        int page;
        // Each case reaches its knob through a cast to the page's own type.
        std::function<Knob&(SoundEditor&)> knob;
        // The watched node is either the layer itself or one of its named children.
        std::function<juce::ValueTree(const juce::ValueTree&)> node;
        juce::Identifier property;
        double first, second; ///< two values other than the default
    };
    const auto layerItself = [](const juce::ValueTree& layer) { return layer; };
    const Case cases[] = {
        { "L1*", 0, [](SoundEditor& e) -> Knob& { return *dynamic_cast<SamplePane&>(*e.getPage(0)).gainKnob; },
          layerItself, plvq::idGain, -3.0, -9.0 },
        { "Y1*", 1, [](SoundEditor& e) -> Knob& { return dynamic_cast<OscillatorTab&>(*e.getPage(1)).getGainKnob(); },
          layerItself, plvq::idGain, -3.0, -9.0 },
        { "Y1*", 2, [](SoundEditor& e) -> Knob& { return dynamic_cast<LayerFilterPane&>(*e.getPage(2)).getFreqKnob(); },
          [](const juce::ValueTree& layer) { return layer.getChildWithName(plvq::idFilter); }, plvq::idFreq, 500.0, 2000.0 },
        { "Y1*", 4, [](SoundEditor& e) -> Knob& { return dynamic_cast<ModulationTab&>(*e.getPage(4)).getLevelKnob(); },
          [](const juce::ValueTree& layer) { return layer.getChildWithName(idModList); }, idLevelMod, 20.0, 60.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        testing_support::fillList(list(), c.list);
        processor->getSamplePool().syncSounds(false);
        auto layer = list().getChild(0);
        auto node = c.node(layer);
        // Without the node, the writes below would change nothing, and the case would pass for the
        // wrong reason.
        ASSERT_TRUE(node.isValid());
        showSoundEditor(c.page);
        auto& knob = c.knob(*soundEditor);

        // The first write must move the knob, which proves the page is bound before the
        // deselection is tested.
        const auto shownBefore = knob.getValue();
        node.setProperty(c.property, c.first, nullptr);
        EXPECT_NE(knob.getValue(), shownBefore) << "while selected the page follows the layer";

        // The layer is deselected in the tree and the editor is then told, just as a change of
        // selection would reach it.
        layer.setProperty(plvq::idSelected, false, nullptr);
        soundEditor->updateFromSelection(list());
        const auto shownUnbound = knob.getValue();
        node.setProperty(c.property, c.second, nullptr);
        // After the deselection the knob keeps the value it had when unbound, whatever is written
        // into the layer.
        EXPECT_EQ(knob.getValue(), shownUnbound) << "deselected, the layer is no longer followed";
        soundEditor.reset();
    }
}
} // namespace
