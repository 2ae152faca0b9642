/*
 * Tests the free functions behind a table of layer levels: number texts, each cell's text and
 * whether it can be edited, committing typed values, sorting the selected layers, and the group
 * builder. The fixture fills a bare list from text and gives named layers a peak and a gain in dB.
 * expectEdit runs one edit as a single transaction on the list as it already stands, compares the
 * text, then checks that one undo brings the list back.
 */
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/layers/LayerListText.h"
#include "ui/layers/LayerTableActions.h"
#include "ui/layers/LayerTableEdits.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

using testing_support::fillList;
using testing_support::findByLabel;
using testing_support::listText;

namespace
{
// Every expected cell text has each space swapped for this character, which the cell texts put
// between number and unit.
const juce::String thin = juce::String::charToString(0x2009);

/** A bare "slist" with an undo manager of its own. */
class LayerTableTest : public ::testing::Test
{
protected:
    /** Fills the list, gives the named layers their peak and gain in dB. */
    void fill(const juce::String& text, const std::map<juce::String, std::pair<double, double>>& levels = {})
    {
        fillList(list, text);
        for (const auto& [label, level] : levels)
        {
            auto layer = findByLabel(list, label);
            // Only sample layers get a peak, so synth layers have none and their peak cells show
            // "-".
            if (layer.hasType(idSample))
                layer.setProperty(idMaxPeakGain, level.first, nullptr);
            layer.setProperty(plvq::idGain, level.second, nullptr);
        }
    }

    /** Runs the edit on the list as one transaction, checks the text, then one undo back. */
    void expectEdit(const juce::String& before, const std::function<void()>& edit, const juce::String& after)
    {
        // Unlike the structure fixture, nothing is filled here: callers fill first, and before
        // only labels the failure message.
        const auto start = listText(list);
        // Clearing the history and opening one transaction makes the single undo below revert
        // exactly this edit and nothing older.
        undo.clearUndoHistory();
        undo.beginNewTransaction();
        edit();
        EXPECT_EQ(listText(list), after) << "from " << before;
        undo.undo();
        EXPECT_EQ(listText(list), start) << "undo of the edit from " << before;
    }

    juce::ValueTree list { idSList };
    juce::UndoManager undo;
};

TEST_F(LayerTableTest, NumberTexts)
{
    // The values keep about three significant digits: 9.994 gives "9.99", 9.996 rounds up to
    // "10.0", and 99.96 gives "100". Magnitudes under 0.005 show "0" with no minus sign.
    const std::pair<float, const char*> cases[] = {
        { 0.0f, "0" },     { 0.004f, "0" },   { -0.004f, "0" },  { 5.0f, "5.00" },   { -5.0f, "-5.00" },
        { 9.994f, "9.99" }, { 9.996f, "10.0" }, { 99.94f, "99.9" }, { 99.96f, "100" }, { -12.34f, "-12.3" },
        { 236.0f, "236" },
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(plvq::formatLayerTableNumber(value), text) << value;
}

TEST_F(LayerTableTest, CellTextsAndEditableCells)
{
    // Peak plus gain is the sum: S1 is -12.34 + 5 = -7.34 dB and S2 is -200 + 30 = -170 dB. S2's
    // peak alone shows "-inf", and the synth Y1 has no peak, so both of its peak columns show "-".
    fill("S1,S2,Y1", { { "S1", { -12.34, 5.0 } }, { "S2", { -200.0, 30.0 } }, { "Y1", { 0.0, -6.0 } } });
    struct Case
    {
        const char* layer;
        int column;
        const char* shown;
        bool editable;
    };
    const Case cases[] = {
        { "S1", plvq::layerTableLabel, "S1", true },
        { "S1", plvq::layerTablePeak, "-12.3 dB", false },
        { "S1", plvq::layerTablePeakPlusGain, "-7.34 dB", true },
        { "S1", plvq::layerTableGain, "5.00 dB", true },
        { "S2", plvq::layerTablePeak, "-inf dB", false },
        { "S2", plvq::layerTablePeakPlusGain, "-170 dB", true },
        { "Y1", plvq::layerTablePeak, "-", false },
        { "Y1", plvq::layerTablePeakPlusGain, "-", false },
        { "Y1", plvq::layerTableGain, "-6.00 dB", true },
    };
    for (const auto& c : cases)
    {
        const auto layer = findByLabel(list, c.layer);
        EXPECT_EQ(plvq::layerTableCellText(layer, c.column).joined(), juce::String(c.shown).replace(" ", thin))
            << c.layer << " column " << c.column;
        EXPECT_EQ(plvq::isLayerTableCellEditable(layer, c.column), c.editable) << c.layer << " column " << c.column;
    }
    // At -200 - 10 = -210 dB the sum shows "-inf" again, while -170 still showed a number. value
    // is the number without its unit.
    auto silent = findByLabel(list, "S2");
    silent.setProperty(plvq::idGain, -10.0, nullptr);
    EXPECT_EQ(plvq::layerTableCellText(silent, plvq::layerTablePeakPlusGain).value, "-inf");
}

TEST_F(LayerTableTest, CommitsWriteClampedValues)
{
    struct Case
    {
        const char* layer; // "S": sample, "Y": synth
        double peakDb;
        int column;
        const char* typed;
        double gainDb; // expected afterwards; the layer starts at 3 dB
    };
    // Gain ends between -60 and 36 dB. A trailing "dB" is accepted, "loud" reads as 0, and empty
    // text or the read-only peak column leave 3. Typing a peak-plus-gain value sets gain to the
    // typed value minus the peak: 0 - (-20) = 20, and 90 - (-20) = 110 is clamped to 36. A synth
    // layer has no peak, so -12 goes straight to gain.
    const Case cases[] = {
        { "S", -20.0, plvq::layerTableGain, "-6 dB", -6.0 },
        { "S", -20.0, plvq::layerTableGain, "50", 36.0 },
        { "S", -20.0, plvq::layerTableGain, "-90", -60.0 },
        { "S", -20.0, plvq::layerTableGain, "loud", 0.0 },
        { "S", -20.0, plvq::layerTableGain, "", 3.0 },
        { "S", -20.0, plvq::layerTablePeak, "-6", 3.0 },
        { "S", -20.0, plvq::layerTablePeakPlusGain, "0", 20.0 },
        { "S", -20.0, plvq::layerTablePeakPlusGain, "90", 36.0 },
        { "S", -70.0, plvq::layerTablePeakPlusGain, "36", 36.0 },
        { "S", -200.0, plvq::layerTablePeakPlusGain, "36", 36.0 },
        { "S", 12.0, plvq::layerTablePeakPlusGain, "-60", -60.0 },
        { "Y", 0.0, plvq::layerTablePeakPlusGain, "-12", -12.0 },
    };
    for (const auto& c : cases)
    {
        // Each case builds a single layer named S1 or Y1, starting at 3 dB of gain.
        fill(juce::String(c.layer) + "1", { { juce::String(c.layer) + "1", { c.peakDb, 3.0 } } });
        const auto layer = list.getChild(0);
        plvq::commitLayerTableValue({ layer }, c.column, c.typed, &undo);
        EXPECT_DOUBLE_EQ(static_cast<double>(layer.getProperty(plvq::idGain)), c.gainDb)
            << c.layer << " peak " << c.peakDb << " column " << c.column << " typed '" << c.typed << "'";
    }

    fill("S1,G1{S2,Y1},S3");
    const std::vector<juce::ValueTree> all { findByLabel(list, "S1"), findByLabel(list, "S2"), findByLabel(list, "Y1") };
    // A label commit writes every given layer, including those inside G1, as one undoable step; S3
    // was not given and keeps its label.
    expectEdit("labels", [&] { plvq::commitLayerTableValue(all, plvq::layerTableLabel, "Kick", &undo); },
               "Kick,G1{Kick,Kick},S3");
}

TEST_F(LayerTableTest, SortsKeepSlotsAsOneStep)
{
    struct Case
    {
        const char* before;
        plvq::LayerSortKey key;
        const char* after;
    };
    const std::map<juce::String, std::pair<double, double>> levels {
        { "Pa", { -10.0, 0.0 } }, { "Pb", { 3.0, 0.0 } }, { "Pc", { -1.0, 0.0 } },
        { "Qa", { -10.0, 12.0 } }, { "Qb", { -3.0, 0.0 } }, { "Y1", { 0.0, 0.0 } },
    };
    using Key = plvq::LayerSortKey;
    // Selected layers swap among the slots they already hold, while unselected ones and groups
    // stay put. Labels sort by number and ignore case, so "Snare 1" comes before "snare 2" and
    // "Snare 10". Peak sorts loudest first: Qb (-3) comes before Qa (-10). By peak plus gain it is
    // Qa at 2 before Qb at -3. With one selected layer, reverse changes nothing.
    const Case cases[] = {
        { "Snare 10*,snare 2*,Snare 1*", Key::label, "Snare 1*,snare 2*,Snare 10*" },
        { "A3*,x,G1{A1*,y,A2*}", Key::label, "A1*,x,G1{A2*,y,A3*}" },
        { "Pa*,Pc,Pb*,Y1*", Key::peak, "Pb*,Pc,Y1*,Pa*" },
        { "Qb*,Qa*", Key::peak, "Qb*,Qa*" },
        { "Qb*,Qa*", Key::peakPlusGain, "Qa*,Qb*" },
        { "L1*,G1{L2*,L3},L4*", Key::reverse, "L4*,G1{L2*,L3},L1*" },
        { "L1*,L2,L3", Key::reverse, "L1*,L2,L3" },
    };
    for (const auto& c : cases)
    {
        fill(c.before, levels);
        // Every node that joins the list on the way is a real layer or group.
        struct Watch : juce::ValueTree::Listener
        {
            // An added child with no label would be a node other than a moved layer or group.
            // Children added back by the undo in expectEdit are counted too.
            void valueTreeChildAdded(juce::ValueTree&, juce::ValueTree& child) override
            {
                if (child.getProperty(idLabel).toString().isEmpty())
                    ++strangers;
            }
            int strangers = 0;
        } watch;
        list.addListener(&watch);
        expectEdit(c.before, [&] { plvq::sortSelectedLayers(list, c.key, &undo); }, c.after);
        list.removeListener(&watch);
        EXPECT_EQ(watch.strangers, 0) << c.before;
    }
}

TEST_F(LayerTableTest, GroupBuilderCounts)
{
    struct Case
    {
        int layers;
        int groups;
        std::vector<int> counts;
    };
    // Each count is layers / groups or one more. The leftover layers go to groups spread out from
    // the first: for 20 / 6 the base is 3 and the 2 extras land on the first and fourth groups.
    // Zero groups gives no counts.
    const Case cases[] = {
        { 10, 4, { 3, 2, 3, 2 } }, { 9, 4, { 3, 2, 2, 2 } }, { 7, 3, { 3, 2, 2 } },
        { 8, 4, { 2, 2, 2, 2 } },  { 12, 5, { 3, 2, 3, 2, 2 } }, { 20, 6, { 4, 3, 3, 4, 3, 3 } },
        { 5, 2, { 3, 2 } },        { 5, 0, {} },
    };
    for (const auto& c : cases)
        EXPECT_EQ(plvq::groupBuilderCounts(c.layers, c.groups), c.counts) << c.layers << " / " << c.groups;
}

TEST_F(LayerTableTest, GroupBuilderPlacesGroups)
{
    struct Case
    {
        const char* before;
        const char* entered;
        const char* after;
    };
    // Selected layers, taken in list order, go into new groups placed where the first of them
    // stood, and unselected entries follow. "1 group" reads as 1. A single selected layer forms no
    // group but still leaves G1 for that place. Zero, negative or non-numeric input, or nothing
    // selected, leave the list as it was.
    const Case cases[] = {
        { "a1*,x,a2*,a3*,y,a4*", "2", "Group*{a1*,a2*},Group*{a3*,a4*},x,y" },
        { "L1*,L2*,L3*,L4*,L5*,L6*,L7*,L8*,L9*,L10*", "4",
          "Group*{L1*,L2*,L3*},Group*{L4*,L5*},Group*{L6*,L7*,L8*},Group*{L9*,L10*}" },
        { "x,L1*,L2*,L3*,L4*,L5*", "4", "x,Group*{L1*,L2*,L3*},Group*{L4*,L5*}" },
        { "x,G1{L1*,L2*,L3},L4*", "1 group", "x,Group*{L1*,L2*,L4*},L3" },
        { "x,G1{L1*,L2,L3}", "4", "x,L1*,G1{L2,L3}" },
        { "x,L1,L2", "3", "x,L1,L2" },
        { "L1*,L2*,L3*,L4*", "0", "L1*,L2*,L3*,L4*" },
        { "L1*,L2*,L3*,L4*", "-3", "L1*,L2*,L3*,L4*" },
        { "L1*,L2*,L3*,L4*", "many", "L1*,L2*,L3*,L4*" },
    };
    for (const auto& c : cases)
    {
        fill(c.before);
        expectEdit(c.before, [&] { plvq::buildLayerGroups(list, c.entered, &undo); }, c.after);
    }
    fill("L1*,L2*,L3*,L4*");
    plvq::buildLayerGroups(list, "2", &undo);
    // Groups made by the builder get group mode 1.
    EXPECT_EQ(static_cast<int>(list.getChild(0).getProperty(idSGroupMode)), 1);
}
} // namespace
