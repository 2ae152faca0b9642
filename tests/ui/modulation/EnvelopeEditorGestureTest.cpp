/*
 * Drives the envelope editor graph through simulated presses, drags, clicks, double clicks, key
 * presses and context-menu choices, then checks the resulting envelope trees, selection flags,
 * view range and undo history. Every test adds layers with the fixture's addLayer and binds
 * envelope trees with bind before acting, because the handles exist only after binding. When
 * several bound trees are alike, an edit is expected to reach each of them. When they differ, the
 * graph stays in its overview and edits change nothing. Table-driven tests add a fresh layer per
 * row and bind only that one, so no selection or edit carries from one row to the next.
 */
#include "ui/modulation/EnvelopeEditorFixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using juce::ModifierKeys;
using testing_support::EnvelopeEditorTest;
using testing_support::makeEnvelope;
using testing_support::MouseInput;
using testing_support::pointTimes;
using testing_support::pointValues;
using testing_support::stageOf;
using testing_support::UndoSnapshot;

using Values = std::vector<double>;
using Indices = std::vector<int>;

// Compares point times within 1e-3 ms, fine enough to tell the 0.1 ms gaps the push tests expect
// (49.9, 400.1) from a shared time. The count check is an ASSERT, so a wrong size stops before
// expected is indexed out of range.
void expectTimes(const juce::ValueTree& envelope, const Values& expected)
{
    const auto times = pointTimes(envelope);
    ASSERT_EQ(times.size(), expected.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], expected[i], 1e-3) << "point " << i;
}

// Both trees start alike, so dragging point 2 of the first tree from 200 to 50 ms is applied to
// both. Point 1 at 100 ms is pushed to 49.9 ms, a tenth of a millisecond before the dragged point,
// and one undo must revert the edits of both trees together.
TEST_F(EnvelopeEditorTest, DraggingAPointPushesItsNeighboursInEveryTreeAsOneUndoStep)
{
    auto first = addLayer(fourPoints());
    auto second = addLayer(fourPoints());
    bind({ first, second });
    // The snapshot is taken before the press, so oneUndoRestores compares against the state before
    // the whole gesture, not before its last step.
    UndoSnapshot undo(data, undoManager());
    dragHandle(graph->pointHandles[2], { pixelOf(120.0f, 0.5f), pixelOf(50.0f, 0.5f) });
    for (const auto& tree : { first, second })
    {
        expectTimes(tree, { 0, 49.9, 50, 300 });
        EXPECT_EQ(pointValues(tree), (Values { 0.0, 1.0, 0.5, 0.2 }));
    }
    EXPECT_EQ(selectedIn(first), (Indices { 2 }));
    EXPECT_TRUE(selectedIn(second).empty()); // the selection lives in the first tree
    EXPECT_TRUE(undo.oneUndoRestores());
}

// Each drag event is applied to the state captured at the press, not to the previous step, so
// points pushed by an earlier step return when the pointer comes back.
TEST_F(EnvelopeEditorTest, EveryDragStepStartsFromThePress)
{
    auto envelope = addLayer(fourPoints());
    bind({ envelope });
    // Point 1 pushes points 2 and 3 on the way out and leaves them where they were on the way back.
    dragHandle(graph->pointHandles[1], { pixelOf(350.0f, 1.0f), pixelOf(100.0f, 1.0f) });
    // fourPoints() has times 0, 100, 200, 300; the drag out to 350 ms and back to 100 ms ends
    // where it began, so no push survives.
    expectTimes(envelope, { 0, 100, 200, 300 });

    // The start point keeps time 0 and takes only the value, within 0..1.
    dragHandle(graph->pointHandles[0], { pixelOf(150.0f, 0.5f) });
    expectTimes(envelope, { 0, 100, 200, 300 });
    EXPECT_NEAR(pointValues(envelope)[0], 0.5, 1e-6);
    // 1.3 lies above the value range, so the start value is held at 1.
    dragHandle(graph->pointHandles[0], { pixelOf(0.0f, 1.3f) });
    EXPECT_EQ(pointValues(envelope)[0], 1.0);

    // A press on a selected point keeps the selection: both selected points move.
    graph->deselectAllPoints();
    select(envelope, { 2 });
    select(envelope, { 3 });
    // Pressing point 2 moves it from 200 to 250 ms, a shift of 50 ms that the also-selected point
    // 3 follows from 300 to 350.
    dragHandle(graph->pointHandles[2], { pixelOf(250.0f, 0.5f) });
    expectTimes(envelope, { 0, 100, 250, 350 });
    EXPECT_EQ(selectedIn(envelope), (Indices { 2, 3 }));
}

// The counter handlePlacements must rise by exactly one per drag event, and after each event every
// handle must match the places computed from the envelope itself.
TEST_F(EnvelopeEditorTest, ADragStepPlacesTheHandlesOnceWhereTheEnvelopeSays)
{
    // 200 points 5 ms apart: a step moves one of them and places the handles once, not once for
    // every value it writes.
    juce::ValueTree envelope(plvq::idEnvMod);
    juce::ValueTree stages(plvq::idStages);
    // Stage 0 has duration 0 and every later stage 5 ms, so point 100 starts at 500 ms; the sine
    // makes neighbouring values differ.
    for (int i = 0; i < 200; ++i)
        stages.appendChild(plvq::EnvelopeData::createStage(0.5 + 0.3 * std::sin(i * 0.2), i == 0 ? 0.0 : 5.0, 1.0 / 3,
                                                           1.0 / 3, 2.0 / 3, 2.0 / 3),
                           nullptr);
    envelope.appendChild(stages, nullptr);
    addLayer(envelope);
    bind({ envelope });

    auto* handle = graph->pointHandles[100];
    MouseInput mouse(*handle);
    // Mouse positions must be local to the handle, so graph coordinates are shifted by the
    // handle's top-left, read again on each call because the handle moves during the drag.
    const auto local = [handle](juce::Point<float> p) { return p - handle->getPosition().toFloat(); };
    mouse.press(local(handle->position));
    for (const auto target : { pixelOf(512.0f, 0.9f), pixelOf(530.0f, 0.2f), pixelOf(500.0f, 0.5f) })
    {
        // The difference of the counter across one drag event is the number of handle layouts that
        // event caused.
        const auto placementsBefore = graph->handlePlacements;
        mouse.drag(local(target));
        EXPECT_EQ(graph->handlePlacements - placementsBefore, 1);

        // The expected places come from envelopeHandlePlaces on the edited tree, so the handles
        // are checked against the envelope as this step left it.
        const auto places = plvq::envelopeHandlePlaces(plvq::EnvelopeData(envelope));
        for (int i = 0; i < 200; ++i)
        {
            const auto& place = places[static_cast<size_t>(i)];
            ASSERT_EQ(graph->pointHandles[i]->value, place.point) << "point " << i;
            EXPECT_EQ(graph->pointHandles[i]->position, pixelOf(place.point.x, place.point.y)) << "point " << i;
            // Point 0 has no section ending at it, so only its point handle is compared.
            if (i == 0)
                continue;
            ASSERT_EQ(graph->curveHandles1[i]->value, place.control1) << "section " << i;
            EXPECT_EQ(graph->curveHandles2[i]->position, pixelOf(place.control2.x, place.control2.y)) << "section " << i;
        }
    }
    // The release happens where the last drag left the handle, the 500 ms target, so the final
    // time is 500.
    mouse.release(local(handle->position));
    EXPECT_NEAR(pointTimes(envelope)[100], 500.0, 1e-3);
}

TEST_F(EnvelopeEditorTest, BoxHandleScalesAboutTheOppositeSide)
{
    // Times 0, 100, 300, 400 with values 0, 0.5, 0.5, 0; the selected points 1 and 2 share the
    // value 0.5, so the box has no height.
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 0.5, 100.0 }, { 0.5, 200.0 }, { 0.0, 100.0 } }));
    select(envelope, { 1, 2 });
    bind({ envelope });
    ASSERT_TRUE(graph->boxHandles[3]->isVisible());
    ASSERT_FALSE(graph->boxHandles[4]->isVisible()); // a box without height stretches in time only
    UndoSnapshot undo(data, undoManager());
    // The selected points span 80 px (100 .. 300 ms); the right side moves 40 px to the right.
    dragHandle(graph->boxHandles[3], { graph->boxHandles[3]->position + juce::Point<float>(40.0f, 0.0f) });
    // 40 px is 100 ms at the 0.4 px per ms given above, so the 200 ms span scales to 300 ms about
    // 100 ms and point 2 lands at 400. Point 3, unselected and already at 400, is pushed to 400.1.
    expectTimes(envelope, { 0, 100, 400, 400.1 });
    EXPECT_EQ(pointValues(envelope), (Values { 0.0, 0.5, 0.5, 0.0 }));
    EXPECT_TRUE(undo.oneUndoRestores());
}

TEST_F(EnvelopeEditorTest, CurveHandlesBendTheirSectionOnly)
{
    // Times 0, 100, 200 with values 0, 1, 1: section 1 rises and section 2 is flat.
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 100.0 }, { 1.0, 100.0 } }));
    select(envelope, { 1 });
    bind({ envelope });
    // A flat section: x only (the handle moves by whole pixels from a point a third of a pixel off).
    dragHandle(graph->curveHandles1[2], { pixelOf(150.0f, 0.3f) });
    // 150 ms lies half-way through section 2 (100 .. 200 ms), so C1x is about 0.5; the 0.01
    // tolerance covers the whole-pixel movement.
    EXPECT_NEAR(static_cast<double>(stageOf(envelope, 2).getProperty(plvq::idC1x)), 0.5, 0.01);
    EXPECT_NEAR(static_cast<double>(stageOf(envelope, 2).getProperty(plvq::idC1y)), 1.0 / 3, 1e-9);
    EXPECT_TRUE(selectedIn(envelope).empty()); // a press on a curve handle deselects the points
    // A rising section: above its end gives y = 1, beyond it x = 0.96.
    dragHandle(graph->curveHandles2[1], { pixelOf(180.0f, 1.0f) + juce::Point<float>(0.0f, -3.0f) });
    EXPECT_NEAR(static_cast<double>(stageOf(envelope, 1).getProperty(plvq::idC2x)), (double) 0.96f, 1e-9);
    EXPECT_EQ(static_cast<double>(stageOf(envelope, 1).getProperty(plvq::idC2y)), 1.0);
    // Neither curve-handle drag moved a point.
    expectTimes(envelope, { 0, 100, 200 });
}

// Each row gives the selection before, the clicked point, whether shift is held, and the selection
// expected after a click without movement.
TEST_F(EnvelopeEditorTest, ClicksOnPointsSelectAndShiftClicksToggle)
{
    const struct
    {
        Indices before;
        int clicked;
        bool shift;
        Indices after;
    } rows[] = { { { 1, 2 }, 1, false, { 1 } }, { { 1, 2 }, 1, true, { 2 } }, { { 1 }, 2, true, { 1, 2 } },
                 { {}, 3, false, { 3 } },        { { 3 }, 3, true, {} } };
    for (const auto& row : rows)
    {
        auto envelope = addLayer(fourPoints());
        for (const auto i : row.before)
            select(envelope, { i });
        bind({ envelope });
        // An empty path means press and release in place, a click, with shift as the gesture's
        // modifier when the row asks for it.
        dragHandle(graph->pointHandles[row.clicked], {}, row.shift ? ModifierKeys::shiftModifier : 0);
        EXPECT_EQ(selectedIn(envelope), row.after) << row.clicked << (row.shift ? " with shift" : "");
    }
}

// Rows: a pointer that moves no more than 2 px starts no band, and its press clears the selection.
// A band selects the points inside it and drops the others unless shift is held. A band started at
// the bottom edge selects by time alone.
TEST_F(EnvelopeEditorTest, RubberBandSelectsWithinItsSpan)
{
    const struct
    {
        const char* name;
        Indices before;
        juce::Point<float> from, to;
        bool shift;
        bool active;
        Indices after;
    } rows[] = {
        { "within 2 px", { 2 }, { 30, 30 }, { 32, 31 }, false, false, {} },
        { "a band", { 3 }, { 30, 0 }, { 100, 120 }, false, true, { 1, 2 } },
        { "time only from the bottom", {}, { 30, 200 }, { 100, 190 }, false, true, { 1, 2 } },
        { "shift adds", { 3 }, { 30, 0 }, { 60, 20 }, true, true, { 1, 3 } },
    };
    for (const auto& row : rows)
    {
        auto envelope = addLayer(fourPoints());
        for (const auto i : row.before)
            select(envelope, { i });
        bind({ envelope });
        MouseInput mouse(*graph);
        // With the mapping the selection-box tests show (x = 4 + 0.4 per ms, y = 204 - 200 per
        // unit of value), point 1 sits at (44, 4) and point 2 at (84, 104). The band from (30, 0)
        // to (100, 120) holds both, while the band at y 190 .. 200 holds neither yet still selects
        // them.
        mouse.press(row.from, row.shift ? ModifierKeys::shiftModifier : 0);
        mouse.drag(row.to);
        EXPECT_EQ(graph->rubberBandActive, row.active) << row.name;
        mouse.release(row.to);
        // Clears the global modifier state, so shift from this row cannot reach the next one.
        ModifierKeys::currentModifiers = {};
        // The band ends on release whether or not it became active.
        EXPECT_FALSE(graph->rubberBandActive);
        EXPECT_EQ(selectedIn(envelope), row.after) << row.name;
    }
}

// Each row presses one key on a fresh layer with points 0, 2, 3 selected and a view of 40 .. 1000
// ms, then checks whether the key was handled, the point count, the selection and the view's end.
TEST_F(EnvelopeEditorTest, KeysDeleteSelectAndFitTheView)
{
    const auto ctrl = ModifierKeys::commandModifier;
    const struct
    {
        const char* name;
        juce::KeyPress key;
        bool handled;
        int pointsAfter;
        Indices selectedAfter;
        double viewMaxAfter;
    } rows[] = {
        { "backspace", juce::KeyPress(juce::KeyPress::backspaceKey), true, 2, { 0 }, 1000 },
        { "delete", juce::KeyPress(juce::KeyPress::deleteKey), true, 2, { 0 }, 1000 },
        { "shift backspace", juce::KeyPress(juce::KeyPress::backspaceKey, ModifierKeys::shiftModifier, 0), false, 4,
          { 0, 2, 3 }, 1000 },
        { "ctrl a", juce::KeyPress('a', ctrl, 0), true, 4, { 0, 1, 2, 3 }, 1000 },
        { "ctrl shift a", juce::KeyPress('A', ctrl | ModifierKeys::shiftModifier, 0), false, 4, { 0, 2, 3 }, 1000 },
        { "r", juce::KeyPress('r'), true, 4, { 0, 2, 3 }, 330 },
        { "ctrl r", juce::KeyPress('r', ctrl, 0), false, 4, { 0, 2, 3 }, 1000 },
        { "x", juce::KeyPress('x'), false, 4, { 0, 2, 3 }, 1000 },
    };
    for (const auto& row : rows)
    {
        auto envelope = addLayer(fourPoints());
        select(envelope, { 0, 2, 3 });
        viewRange.setProperty(plvq::idMin, 40.0, nullptr).setProperty(plvq::idMax, 1000.0, nullptr);
        bind({ envelope });
        // Delete and backspace remove the selected points but not the start point, leaving two
        // points with point 0 still selected. r sets the view end to 330 ms, a tenth beyond the
        // last point at 300 ms. The variants marked unhandled leave everything as it was.
        EXPECT_EQ(graph->keyPressed(row.key), row.handled) << row.name;
        EXPECT_EQ((int) pointTimes(envelope).size(), row.pointsAfter) << row.name;
        EXPECT_EQ(selectedIn(envelope), row.selectedAfter) << row.name;
        EXPECT_NEAR(static_cast<double>(viewRange.getProperty(plvq::idMax)), row.viewMaxAfter, 1e-9) << row.name;
    }

    // R on an envelope of length 0 shows 0 .. 50 ms; in the overview the keys change nothing.
    auto single = addLayer(makeEnvelope(plvq::idEnvMod, 0.5, {}));
    bind({ single });
    EXPECT_TRUE(graph->keyPressed(juce::KeyPress('R')));
    EXPECT_EQ(viewRange.getProperty(plvq::idMin), juce::var(0));
    EXPECT_EQ(static_cast<double>(viewRange.getProperty(plvq::idMax)), 50.0);
    auto other = addLayer(fourPoints());
    select(other, { 1 });
    // The differing second envelope puts the graph in the overview, where delete still reports the
    // key handled but point 1 survives.
    bind({ other, single });
    EXPECT_TRUE(graph->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_EQ(pointTimes(other).size(), 4u);
}

TEST_F(EnvelopeEditorTest, DoubleClickInsertsAPointButNotLeftOfTimeZero)
{
    auto first = addLayer(fourPoints());
    auto second = addLayer(fourPoints());
    bind({ first, second });
    MouseInput mouse(*graph);

    UndoSnapshot undo(data, undoManager());
    // 150 ms lies between points 1 and 2 of both alike trees, so the new point becomes index 2 in
    // each, with the value under the pointer.
    mouse.doubleClick(pixelOf(150.0f, 0.75f));
    for (const auto& tree : { first, second })
    {
        expectTimes(tree, { 0, 100, 150, 200, 300 });
        EXPECT_NEAR(pointValues(tree)[2], 0.75, 1e-6);
    }
    EXPECT_TRUE(undo.oneUndoRestores());

    // In the left margin the time is negative: nothing is inserted, the start value stays.
    mouse.doubleClick({ 2.0f, 50.0f });
    expectTimes(first, { 0, 100, 200, 300 });
    EXPECT_EQ(pointValues(first)[0], 0.0);
}

// Rows give the pointer's x and the view before and after. Near the left edge the view moves 5 ms
// earlier unless it already starts at 0, near the right edge 5 ms later, and in the middle it
// stays.
TEST_F(EnvelopeEditorTest, DragsNearTheEdgesScrollTheView)
{
    const struct
    {
        int x;
        double min, max, minAfter, maxAfter;
    } rows[] = { { 10, 0, 100, 0, 100 }, { 10, 50, 150, 45, 145 }, { 403, 50, 150, 55, 155 }, { 200, 50, 150, 50, 150 } };
    auto envelope = addLayer(fourPoints());
    bind({ envelope });
    for (const auto& row : rows)
    {
        viewRange.setProperty(plvq::idMin, row.min, nullptr).setProperty(plvq::idMax, row.max, nullptr);
        graph->autoScrollTimeRange(row.x);
        EXPECT_NEAR(static_cast<double>(viewRange.getProperty(plvq::idMin)), row.minAfter, 1e-4) << row.x;
        EXPECT_NEAR(static_cast<double>(viewRange.getProperty(plvq::idMax)), row.maxAfter, 1e-4) << row.x;
    }
}

TEST_F(EnvelopeEditorTest, OverviewClickSelectsLayersLaterAndDoubleClickApplies)
{
    auto low = addLayer(makeEnvelope(plvq::idEnvMod, 0.2, { { 0.2, 100.0 } }));
    juce::ValueTree group(idSGroup);
    // The low layer is moved into a selected group and selected itself, so the later click on the
    // high curve must deselect both.
    group.setProperty(plvq::idSelected, true, nullptr);
    data.appendChild(group, nullptr);
    auto lowLayer = low.getParent();
    data.removeChild(lowLayer, nullptr);
    group.appendChild(lowLayer, nullptr);
    lowLayer.setProperty(plvq::idSelected, true, nullptr);
    auto high = addLayer(makeEnvelope(plvq::idEnvMod, 0.8, { { 0.8, 300.0 }, { 0.1, 100.0 } }));
    bind({ low, high });
    // The two envelopes differ, so the graph starts in the overview without handles.
    ASSERT_FALSE(graph->editable);
    MouseInput mouse(*graph);
    // Two pixels below the high curve's start value, close enough to count as on it.
    const auto onHigh = pixelOf(50.0f, 0.8f) + juce::Point<float>(0.0f, 2.0f);

    // A click away from every curve leaves the selection alone.
    graph->mouseMove(mouse.event({ 200.0f, 120.0f }, {}));
    mouse.click({ 200.0f, 120.0f });
    // The click away still queues one deferred task, which changes nothing when run.
    EXPECT_EQ(services->runDeferred(), 1);
    EXPECT_FALSE(high.getParent().hasProperty(plvq::idSelected));

    // A click on a curve selects its layer 300 ms later and deselects the others with their group.
    graph->mouseMove(mouse.event(onHigh, {}));
    EXPECT_EQ(graph->highlightedCurves, (std::vector<bool> { false, true }));
    mouse.click(onHigh);
    ASSERT_EQ(services->deferred.size(), 1u);
    // The layer selection waits 300 ms in the fake services' queue. The double click below shows
    // that a selection queued this way is not applied once a double click follows.
    EXPECT_EQ(services->deferred.front().milliseconds, 300);
    EXPECT_FALSE(high.getParent().hasProperty(plvq::idSelected));
    services->runDeferred();
    EXPECT_EQ(high.getParent().getProperty(plvq::idSelected), juce::var(true));
    EXPECT_EQ(lowLayer.getProperty(plvq::idSelected), juce::var(false));
    EXPECT_EQ(group.getProperty(plvq::idSelected), juce::var(false));

    // A double click applies the curve under the pointer and selects no layer.
    high.getParent().setProperty(plvq::idSelected, false, nullptr);
    UndoSnapshot undo(data, undoManager());
    // A single click, then a second press with click count 2, the double click and the release
    // reproduce the event order of a real double click.
    mouse.click(onHigh);
    mouse.press(onHigh, {}, ModifierKeys::leftButtonModifier, 2);
    graph->mouseDoubleClick(mouse.event(onHigh, ModifierKeys::leftButtonModifier, 2));
    graph->mouseUp(mouse.event(onHigh, ModifierKeys::leftButtonModifier, 2));
    ModifierKeys::currentModifiers = {};
    services->runDeferred();
    EXPECT_EQ(high.getParent().getProperty(plvq::idSelected), juce::var(false));
    // low takes high's stages (times 0, 300, 400), so the envelopes are alike and the graph
    // becomes editable with three point handles.
    expectTimes(low, { 0, 300, 400 });
    EXPECT_TRUE(plvq::envelopesAlike(low, high));
    EXPECT_TRUE(graph->editable);
    EXPECT_EQ(graph->pointHandles.size(), 3);
    EXPECT_TRUE(undo.oneUndoRestores());
}

TEST_F(EnvelopeEditorTest, DeferredClickAndMenuActionsDoNothingOnceTheGraphIsGone)
{
    auto first = addLayer(fourPoints());
    auto second = addLayer(makeEnvelope(plvq::idEnvMod, 0.5, {}));
    bind({ first, second });
    // The click queues a deferred layer selection, and the menu is built while only the first tree
    // is bound. Once the graph is destroyed, the queue runs no task and the menu items are still
    // found but leave the data unchanged.
    MouseInput(*graph).click({ 100.0f, 100.0f });
    bind({ first });
    select(first, { 3 });
    const auto menu = graph->createContextMenu();
    const auto before = data.toXmlString();
    graph.reset();
    EXPECT_EQ(services->runDeferred(), 0);
    EXPECT_TRUE(choose(menu, "add point right"));
    EXPECT_TRUE(choose(menu, "reset envelope"));
    EXPECT_EQ(data.toXmlString(), before);
}

// Each row gives the selected points of fourPoints() and the menu texts expected, joined by |,
// with disabled items marked in brackets.
TEST_F(EnvelopeEditorTest, MenuItemsFollowTheSelection)
{
    const struct
    {
        Indices selected;
        const char* texts;
    } rows[] = {
        { {},
          "add point|delete points|select all|deselect|straighten sections|reset envelope|presets|clear loop (disabled)" },
        { { 0 },
          "add point left (disabled)|add point right|delete point|straighten left curve handle (disabled)|"
          "straighten right curve handle|make tangents horizontal|reset envelope|presets|mark loop start|"
          "mark loop end (disabled)|clear loop (disabled)" },
        { { 3 },
          "add point left|add point right|delete point|straighten left curve handle|"
          "straighten right curve handle (disabled)|make tangents horizontal|reset envelope|presets|"
          "mark loop start (disabled)|mark loop end|clear loop (disabled)" },
        { { 1, 2 },
          "add points|delete points|select all|deselect|straighten sections|make tangents horizontal|reset envelope|"
          "presets|set loop to selection|clear loop (disabled)" },
    };
    for (const auto& row : rows)
    {
        auto envelope = addLayer(fourPoints());
        for (const auto i : row.selected)
            select(envelope, { i });
        bind({ envelope });
        EXPECT_EQ(textsOf(graph->createContextMenu()).joinIntoString("|"), row.texts);
    }

    // The overview offers reset and presets only; a volume envelope only the classic shapes.
    auto volume = addLayer(makeEnvelope(plvq::idEnvVol, 1.0, { { 0.0, 100.0 } }));
    auto other = addLayer(makeEnvelope(plvq::idEnvVol, 0.5, {}));
    bind({ volume, other });
    const auto menu = graph->createContextMenu();
    EXPECT_EQ(textsOf(menu).joinIntoString("|"), "reset envelopes|presets");
    // Each item with a submenu is checked; for volume envelopes the submenu must list the four
    // classic shapes.
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        if (it.getItem().subMenu != nullptr)
        {
            EXPECT_EQ(textsOf(*it.getItem().subMenu).joinIntoString("|"), "ar|ahr|adsr|ahdsr");
        }
    // Choosing adsr applies the shape to both bound volume envelopes, which become alike with five
    // points.
    EXPECT_TRUE(choose(menu, "adsr"));
    EXPECT_TRUE(plvq::envelopesAlike(volume, other));
    EXPECT_EQ(pointTimes(other).size(), 5u);
}

TEST_F(EnvelopeEditorTest, MenuActionsAddPointsAndKeepTheSelectionRight)
{
    const struct
    {
        Indices selected;
        const char* item;
        Values times;
        Indices selectedAfter;
    } rows[] = {
        { { 1, 2 }, "add points", { 0, 100, 150, 200, 300 }, { 1, 2, 3 } },
        { { 3 }, "add point right", { 0, 100, 200, 300, 340 }, { 3 } }, // 16 px right of the last point
        { { 2 }, "add point left", { 0, 100, 150, 200, 300 }, { 2 } }, // the new point takes the node and its flag
        { {}, "add point", { 0, 100, 200, 300, 340 }, {} },
        { { 1, 3 }, "add points", { 0, 100, 150, 200, 300, 340 }, { 2, 5 } },
    };
    for (const auto& row : rows)
    {
        auto envelope = addLayer(fourPoints());
        for (const auto i : row.selected)
            select(envelope, { i });
        bind({ envelope });
        UndoSnapshot undo(data, undoManager());
        // New points go between each selected point and the next, or 16 px past the last point,
        // which is 40 ms at 0.4 px per ms. The expected selection shows which points are flagged
        // afterwards, and one undo must take the whole action back.
        ASSERT_TRUE(choose(graph->createContextMenu(), row.item)) << row.item;
        expectTimes(envelope, row.times);
        EXPECT_EQ(selectedIn(envelope), row.selectedAfter) << row.item;
        EXPECT_TRUE(undo.oneUndoRestores()) << row.item;
    }
}

TEST_F(EnvelopeEditorTest, StaleMenuIndexDoesNothing)
{
    auto envelope = addLayer(fourPoints());
    select(envelope, { 3 });
    bind({ envelope });
    // The menu is built while point 3 is selected; removing stages 3 and 2 afterwards leaves the
    // menu pointing at a point that is gone.
    const auto menu = graph->createContextMenu();
    // An undo between opening the menu and choosing takes points 2 and 3 away.
    auto stages = envelope.getChildWithName(plvq::idStages);
    stages.removeChild(3, nullptr);
    stages.removeChild(2, nullptr);
    const auto before = envelope.toXmlString();
    for (const auto* item : { "add point right", "add point left", "straighten left curve handle", "mark loop end" })
        EXPECT_TRUE(choose(menu, item)) << item;
    EXPECT_EQ(envelope.toXmlString(), before);
}

TEST_F(EnvelopeEditorTest, LoopActionsAndPointDeletion)
{
    // Times 0, 100, 200, 300 with values 0, 0.8, 0.6, 0.5.
    auto envelope = addLayer(makeEnvelope(plvq::idEnvMod, 0.0, { { 0.8, 100.0 }, { 0.6, 100.0 }, { 0.5, 100.0 } }));
    bind({ envelope });
    select(envelope, { 1 });
    ASSERT_TRUE(choose(graph->createContextMenu(), "mark loop start"));
    EXPECT_EQ(plvq::EnvelopeData(envelope).getLoop(), std::make_pair(1, -1));
    graph->deselectAllPoints();
    select(envelope, { 3 });
    ASSERT_TRUE(choose(graph->createContextMenu(), "mark loop end"));
    EXPECT_EQ(plvq::EnvelopeData(envelope).getLoop(), std::make_pair(1, 3));
    EXPECT_NEAR(pointValues(envelope)[1], 0.65, 1e-9); // neither was pressed last: they meet half-way
    EXPECT_NEAR(pointValues(envelope)[3], 0.65, 1e-9);

    // A double click on point 2 deletes it and shifts the loop end; the start point stays.
    graph->handleDoubleClicked(graph->pointHandles[2], MouseInput(*graph).event({}, {}, 2));
    graph->handleDoubleClicked(graph->pointHandles[0], MouseInput(*graph).event({}, {}, 2));
    // The point at 200 ms is gone; the remaining points keep their times.
    expectTimes(envelope, { 0, 100, 300 });
    EXPECT_EQ(plvq::EnvelopeData(envelope).getLoop(), std::make_pair(1, 2));
    ASSERT_TRUE(choose(graph->createContextMenu(), "clear loop"));
    EXPECT_EQ(plvq::EnvelopeData(envelope).getLoop(), std::make_pair(-1, -1));
}
} // namespace
