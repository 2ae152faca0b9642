/*
 * Tests how ModulationDataController turns the idModRule children of a modlist ValueTree into
 * ModulationRuleList snapshots and hands each new snapshot to a publish callback. The fixture
 * builds a modlist with two rules. makeController builds a controller over it whose callback
 * stores the last list and counts publishes, then calls readRules once. Later tests edit the tree
 * and check three things: a fresh list is published while the old one stays as it was, unrelated
 * edits publish nothing, and the static readRule clamps raw values to the range of each target.
 * The last test uses a controller without a callback to check addRule together with undo.
 */
#include "sound/modulation/ModulationDataController.h"
#include "sound/modulation/ModulationEngine.h"

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <gtest/gtest.h>

#include <limits>

using namespace plvq;

namespace
{
// Sets range only when one is given, because a void var stands for a rule without the property,
// and tests compare both cases.
juce::ValueTree makeRule(const juce::var& source, const juce::var& target, const juce::var& min, const juce::var& max,
                         const juce::var& range = {})
{
    juce::ValueTree rule(idModRule);
    rule.setProperty(idSource, source, nullptr);
    rule.setProperty(idTarget, target, nullptr);
    rule.setProperty(idMin, min, nullptr);
    rule.setProperty(idMax, max, nullptr);
    if (!range.isVoid())
        rule.setProperty(idRange, range, nullptr);
    return rule;
}

/** A layer's "modlist" and the sound's side of the hand-over: the list last published. */
class ModulationDataControllerTest : public ::testing::Test
{
protected:
    ModulationDataControllerTest()
    {
        // idLevelMod sits on the modlist itself rather than on a rule, so edits to it later show
        // that the list's own settings publish nothing.
        modlist.setProperty(idLevelMod, 100.0, nullptr);
        modlist.appendChild(makeRule(1, 1, -6.0, 0.0), nullptr);
        // The range text "0-2,5" reads back as the indices 0, 1, 2 and 5.
        modlist.appendChild(makeRule(4, 300, 0.5, 2.0, "0-2,5"), nullptr);
    }

    std::unique_ptr<ModulationDataController> makeController()
    {
        // The callback replaces published and counts each call, so tests detect a publish by
        // comparing numPublished before and after an edit.
        auto controller = std::make_unique<ModulationDataController>(
            modlist, published, [this](ModulationRuleList::Ptr list) {
                published = std::move(list);
                ++numPublished;
            });
        // Reading once here means each test starts from one published list.
        controller->readRules();
        return controller;
    }

    juce::ValueTree modlist { idModList };
    ModulationRuleList::Ptr published;
    int numPublished = 0;
};
} // namespace

TEST_F(ModulationDataControllerTest, ReadsEveryRuleInOrder)
{
    auto controller = makeController();
    ASSERT_NE(published, nullptr);
    ASSERT_EQ(published->size(), 2);
    // Min -6 and max 0 lie inside the gain range, so they come back unchanged.
    EXPECT_EQ((*published)[0], (ModulationRuleData { 1, 1, -6.0f, 0.0f, {} }));
    EXPECT_EQ((*published)[1], (ModulationRuleData { 4, 300, 0.5f, 2.0f, { 0, 1, 2, 5 } }));
    // getRules hands out the same list the callback received.
    EXPECT_EQ(controller->getRules(), published);

    // An emptied modlist publishes an empty list, not a null one.
    modlist.removeAllChildren(nullptr);
    controller->readRules();
    EXPECT_TRUE(published->isEmpty());
}

TEST_F(ModulationDataControllerTest, MendsValuesTheTablesDoNotCover)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row pairs a raw node with the record readRule should give; the label is streamed on
    // failure. Worked rows: a NaN source reads 0 and a target of 1e20 saturates at the int
    // maximum; speed targets clamp 0 and -2 up to 0.125; target 13 keeps -3e10 and turns 1e300
    // into the float maximum; "150,3,99,2000" keeps only 3 and 99; "6-4, 1,1" expands the reversed
    // span, drops the duplicate and sorts, giving 1, 4, 5, 6.
    const struct
    {
        const char* what;
        juce::ValueTree node;
        ModulationRuleData expected;
    } cases[] = {
        { "missing properties", juce::ValueTree(idModRule), { 0, 0, 0.0f, 0.0f, {} } },
        { "NaN and infinite values read 0", makeRule(1, 2, nan, inf), { 1, 2, 0.0f, 0.0f, {} } },
        { "text that is no number", makeRule("abc", "7x", "abc", "0.5"), { 0, 7, 0.0f, 0.5f, {} } },
        { "NaN and huge ids", makeRule(nan, 1.0e20, 0.0, 0.0), { 0, std::numeric_limits<int>::max(), 0, 0, {} } },
        { "gain beyond +-60 dB", makeRule(1, 1, -100.0, 75.0), { 1, 1, -60.0f, 60.0f, {} } },
        { "pitch beyond +-48 st", makeRule(1, 2, -100.0, 5.0), { 1, 2, -48.0f, 5.0f, {} } },
        { "non-positive speed factors", makeRule(1, 200, 0.0, -2.0), { 1, 200, 0.125f, 0.125f, {} } },
        { "speed factor above 8", makeRule(1, 101, 0.25, 100.0), { 1, 101, 0.25f, 8.0f, {} } },
        { "level offsets", makeRule(1, 600, -300.0, 50.0, "1"), { 1, 600, -100.0f, 50.0f, { 1 } } },
        { "panorama", makeRule(1, 9, -101.0, 100.0), { 1, 9, -100.0f, 100.0f, {} } },
        { "unknown target: -1..1", makeRule(1, 77, -3.0, 0.5), { 1, 77, -1.0f, 0.5f, {} } },
        { "target 13 has no range", makeRule(1, 13, -3.0e10, 1.0e300), { 1, 13, -3.0e10f, 3.4028235e38f, {} } },
        { "ranges drop indices no section has", makeRule(1, 400, 0.0, 1.0, "150,3,99,2000"), { 1, 400, 0, 1, { 3, 99 } } },
        { "range as a number", makeRule(1, 400, 0.0, 1.0, 4), { 1, 400, 0, 1, { 4 } } },
        { "empty range text", makeRule(1, 400, 0.0, 1.0, ""), { 1, 400, 0, 1, {} } },
        { "range runs both ways", makeRule(1, 400, 0.0, 1.0, "6-4, 1,1"), { 1, 400, 0, 1, { 1, 4, 5, 6 } } },
    };

    // readRule is static, so no controller or callback is involved here.
    for (const auto& c : cases)
        EXPECT_EQ(ModulationDataController::readRule(c.node), c.expected) << c.what;
}

TEST_F(ModulationDataControllerTest, PropertyEditsPublishANewListAndLeaveTheOldOneAlone)
{
    auto controller = makeController();
    // Holding the first list lets the test check that a later publish leaves it as it was.
    const ModulationRuleList::Ptr before = published;

    // A single property edit publishes at once, without a call to readRules.
    modlist.getChild(1).setProperty(idMax, 4.0, nullptr);
    ASSERT_NE(published, before);
    EXPECT_EQ((*published)[1].max, 4.0f);
    // The rule that was not edited compares equal in the old and the new list.
    EXPECT_EQ((*published)[0], (*before)[0]);
    EXPECT_EQ((*before)[1].max, 2.0f) << "a published list never changes";

    // A new target moves min and max into its own range: gain -6 dB as a speed factor is 0.125.
    modlist.getChild(0).setProperty(idTarget, 100, nullptr);
    // Max 0 sits below the speed floor as well, so both ends land on 0.125.
    EXPECT_EQ((*published)[0], (ModulationRuleData { 1, 100, 0.125f, 0.125f, {} }));

    // Setting a range and then removing it are both published; without the property the range is
    // empty.
    modlist.getChild(1).setProperty(idRange, "7", nullptr);
    EXPECT_EQ((*published)[1].range, std::vector<int> { 7 });
    modlist.getChild(1).removeProperty(idRange, nullptr);
    EXPECT_TRUE((*published)[1].range.empty());
}

TEST_F(ModulationDataControllerTest, IgnoresChangesThatAreNotRuleProperties)
{
    auto controller = makeController();
    // Publishes made by makeController are left out of the count, so only publishes caused by the
    // edits below are measured.
    const int countAfterRead = numPublished;

    modlist.setProperty(idLevelMod, 50.0, nullptr);                       // the modlist's own settings
    modlist.getChild(0).setProperty(idSelected, true, nullptr);           // not a rule property
    modlist.getChild(0).setProperty(idMin, -6.0, nullptr);                // unchanged value
    modlist.getChild(0).appendChild(juce::ValueTree(idModRule), nullptr); // a grandchild...
    modlist.getChild(0).getChild(0).setProperty(idMin, 3.0, nullptr);     // ...is no rule
    EXPECT_EQ(numPublished, countAfterRead);

    // A child without a record (added after the last read) waits for the next readRules.
    modlist.appendChild(makeRule(1, 1, 0.0, 0.0), nullptr);
    // The third child had no record at the last read, so this edit is not published.
    modlist.getChild(2).setProperty(idMin, 3.0, nullptr);
    EXPECT_EQ(numPublished, countAfterRead);
    controller->readRules();
    // readRules picks up the new child together with the min set on it before.
    EXPECT_EQ(published->size(), 3);
    EXPECT_EQ((*published)[2].min, 3.0f);
}

TEST_F(ModulationDataControllerTest, WithoutAListTheControllerOnlyAddsRules)
{
    juce::UndoManager undo;
    // Without a callback, getRules stays null even after readRules.
    ModulationDataController controller(modlist);
    controller.readRules();
    EXPECT_EQ(controller.getRules(), nullptr);

    undo.beginNewTransaction();
    // Passing the undo manager puts the append into the transaction begun above, so undo removes
    // it again.
    controller.addRule(&undo);
    ASSERT_EQ(modlist.getNumChildren(), 3);

    const auto added = modlist.getChild(2);
    EXPECT_EQ(added.getType(), idModRule);
    // The new node carries exactly four properties: ints for the ids, doubles for min and max, and
    // no range.
    EXPECT_TRUE(added[idSource].isInt());
    EXPECT_TRUE(added[idTarget].isInt());
    EXPECT_TRUE(added[idMin].isDouble());
    EXPECT_TRUE(added[idMax].isDouble());
    EXPECT_FALSE(added.hasProperty(idRange));
    EXPECT_EQ(added.getNumProperties(), 4);

    // The new rule reads back as all zeros, and the engine refuses it until it has a source.
    const auto record = ModulationDataController::readRule(added);
    EXPECT_EQ(record, (ModulationRuleData { 0, 0, 0.0f, 0.0f, {} }));
    ModulationEngine engine;
    // Target 0 is registered, so only the source can be the reason for the refusal.
    ModulationEngine::Target none(0);
    engine.addTarget(&none);
    EXPECT_FALSE(engine.addRule(record.source, record.target, record.min, record.max));

    undo.undo();
    EXPECT_EQ(modlist.getNumChildren(), 2);

    // addRule on a controller over an invalid tree with no undo manager must simply return; the
    // test has no assertion and passes when the call returns.
    ModulationDataController invalid { juce::ValueTree() };
    invalid.addRule(nullptr);
}
