/*
 * Checks FilterViewer, the per-band part of EQDisplay, through drags, wheel events and clicks on
 * its handles, reading results back from the band tree. The fixture narrows the frequency range to
 * 100..1600 Hz over 400 px so pixel distances convert to round octave counts, and viewOf maps a
 * band to its viewer by the band's index in the filter list. drag() measures each event against
 * the component's current position, because handles move under the mouse as the band changes.
 */
#include "frame/StandardRanges.h"
#include "ui/detector/EqTestFixture.h"
#include "ui/detector/eq/EQDisplay.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

#include <cmath>

namespace
{
using testing_support::near;

/** A display 400 px wide over 100..1600 Hz (100 px per octave) and +-20 dB. */
class FilterViewerTest : public testing_support::EqTest
{
protected:
    void SetUp() override
    {
        // Written before the display is built so the axis starts with four octaves over 400 px.
        auto range = eq().getChildWithName(plvq::idFreqRange);
        range.setProperty(plvq::idMin, 100.0, nullptr);
        range.setProperty(plvq::idMax, 1600.0, nullptr);
        display = std::make_unique<EQDisplay>(editor.get());
        editor->addAndMakeVisible(*display);
        display->setBounds(0, 0, 400, 174);
        // Stops the test unless the mapping is exactly 100 px per octave, which every expected
        // value below relies on.
        ASSERT_FLOAT_EQ(display->frequencyAxis.pixelsPerOctave, 100.0f);
    }

    void TearDown() override { display.reset(); }

    FilterViewer& viewOf(const juce::ValueTree& band)
    {
        // Viewers follow the filter list's order, master at index 0.
        return *display->filterViewers[filters().indexOf(band)];
    }

    /** A drag of the component by (dx, dy) pixels in the given number of equal steps, the keys
        held from the press on; positions follow the component as it moves. */
    static void drag(juce::Component& c, juce::Point<float> by, int steps = 1, juce::ModifierKeys keys = {})
    {
        testing_support::MouseInput mouse(c);
        // Start is the centre in parent coordinates; every event subtracts the component's
        // position at that moment, so the mouse follows a fixed path in the parent while the
        // handle moves under it.
        const auto parentStart = c.getBounds().getCentre().toFloat();
        mouse.press(parentStart - c.getPosition().toFloat(), keys);
        for (int i = 1; i <= steps; ++i)
            mouse.drag(parentStart + by * ((float) i / (float) steps) - c.getPosition().toFloat());
        mouse.release(parentStart + by - c.getPosition().toFloat());
    }

    static double get(const juce::ValueTree& band, const juce::Identifier& id) { return band.getProperty(id); }

    std::unique_ptr<EQDisplay> display;
};

TEST_F(FilterViewerTest, SelectionCreatesTheHandlesOfTheType)
{
    // Per type: whether selection adds bandwidth handles and a pole knob, whether the knob uses
    // the even-only pole range, and in which axes the main handle drags.
    const struct
    {
        int type;
        const char* name;
        bool bandwidth, knob, evenPoles, xDrag, yDrag;
    } types[] = { { 3, "peak", true, true, true, true, true },     { 4, "band stop", true, true, true, true, false },
                  { 1, "high pass", false, true, false, true, true }, { 2, "low pass", false, true, false, true, true },
                  { 5, "band pass", true, true, true, true, true },  { 0, "master gain", false, false, false, false, true } };
    for (const auto& t : types)
    {
        SCOPED_TRACE(t.name);
        auto band = addBand(t.type, 400.0f, 8.0f, 2.0f);
        auto& view = viewOf(band);
        EXPECT_EQ(view.mainHandle->xDraggable, t.xDrag);
        EXPECT_EQ(view.mainHandle->yDraggable, t.yDrag);
        // A handle that cannot move vertically sits at 0 dB whatever gain is stored.
        EXPECT_FLOAT_EQ(view.mainHandle->value.y, t.yDrag ? 8.0f : 0.0f);
        if (t.type == 0)
        {
            // The master handle is held 5 px in from the right edge at 400.
            EXPECT_NEAR(view.mainHandle->clampedPosition.x, 395.0f, 0.01f);
        }

        band.setProperty(plvq::idSelected, true, nullptr);
        EXPECT_TRUE(view.isSelected);
        // Handles exist only while selected; a wrong set stops the case.
        ASSERT_EQ(view.lowerBandwidthHandle != nullptr, t.bandwidth);
        ASSERT_EQ(view.upperBandwidthHandle != nullptr, t.bandwidth);
        ASSERT_EQ(view.poleHandle != nullptr, t.knob);
        if (t.bandwidth)
        {
            // Bandwidth 2 puts the handles one octave either side of 400 Hz, and the upper one at
            // half the gain, 4 dB.
            EXPECT_FLOAT_EQ(view.lowerBandwidthHandle->value.x, 200.0f);
            EXPECT_FLOAT_EQ(view.upperBandwidthHandle->value.x, 800.0f);
            EXPECT_FLOAT_EQ(view.upperBandwidthHandle->value.y, 4.0f);
            EXPECT_FALSE(view.lowerBandwidthHandle->yDraggable);
            // The lower handle sits behind the main handle in child order.
            EXPECT_LT(view.getIndexOfChildComponent(view.lowerBandwidthHandle.get()),
                      view.getIndexOfChildComponent(view.mainHandle.get()));
        }
        if (t.knob)
        {
            EXPECT_EQ(view.poleRange == &plvq::rangeFilterPolesEven, t.evenPoles);
            // The knob shares the main handle's centre and shows 2 poles normalised by the type's
            // pole range.
            EXPECT_EQ(view.poleHandle->getBounds().getCentre(), view.mainHandle->getBounds().getCentre());
            EXPECT_FLOAT_EQ(view.poleHandle->value, view.poleRange->convertTo0to1(2.0f));
        }
        band.setProperty(plvq::idSelected, false, nullptr);
        EXPECT_EQ(view.lowerBandwidthHandle, nullptr);
        EXPECT_EQ(view.poleHandle, nullptr);
        // Deselecting removes every extra handle, leaving only the main handle.
        EXPECT_EQ(view.getNumChildComponents(), 1);
        filters().removeChild(band, nullptr);
    }
}

TEST_F(FilterViewerTest, MainHandleDragsAreClampedAndOneUndoStep)
{
    // The upper frequency clamp is the processor's own frequency range end.
    const auto end = processor->frequencyRange.end;
    // Far drags clamp at the frequency range ends and +-40 dB; 100 px is one octave, so 400 Hz
    // becomes 800 Hz or 200 Hz, and 87 px up at 4.35 px per dB adds 20 dB to 8.
    const struct
    {
        const char* what;
        int type;
        juce::Point<float> by;
        double freq, gain;
    } cases[] = { { "far right and up", 3, { 5000.0f, -2000.0f }, end, 40.0 },
                  { "far left and down", 3, { -5000.0f, 2000.0f }, 10.0, -40.0 },
                  { "one octave right, 4.35 px per dB up", 1, { 100.0f, -87.0f }, 800.0, 28.0 },
                  { "band stop: sideways only", 4, { -100.0f, -100.0f }, 200.0, 0.0 },
                  { "master gain: no frequency is written", 0, { -100.0f, -87.0f }, 400.0, 28.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto band = addBand(c.type, 400.0f, 8.0f);
        // Cleared so the snapshot sees only this drag's transaction.
        undoManager().clearUndoHistory();
        testing_support::UndoSnapshot snapshot(root(), undoManager());
        // Four move events must still end as one undo step.
        drag(*viewOf(band).mainHandle, c.by, 4);
        EXPECT_NEAR(get(band, plvq::idFreq), c.freq, c.freq * 1e-4);
        EXPECT_NEAR(get(band, plvq::idGain), c.gain, 0.01);
        EXPECT_TRUE((bool) band.getProperty(plvq::idSelected)) << "a press selects the band";
        EXPECT_TRUE(snapshot.oneUndoRestores());
        filters().removeChild(band, nullptr);
    }
}

TEST_F(FilterViewerTest, ShiftDragWidensByTheMovementWhateverTheSteps)
{
    // Shift-drags add 0.02 per pixel, right and up counting as wider: (30, -20) is 50 px, so +1.0,
    // and 2000 px runs into the ceiling 8, so +7. The step count makes no difference.
    const struct
    {
        juce::Point<float> by;
        int steps;
        double added;
    } cases[] = { { { 10.0f, 0.0f }, 1, 0.2 },  { { 10.0f, 0.0f }, 10, 0.2 }, { { 0.0f, -10.0f }, 10, 0.2 },
                  { { -10.0f, 0.0f }, 5, -0.2 }, { { 30.0f, -20.0f }, 7, 1.0 }, { { 2000.0f, 0.0f }, 50, 7.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(juce::String(c.by.x) + "," + juce::String(c.by.y) + " in " + juce::String(c.steps));
        auto band = addBand(3, 400.0f, 8.0f, 1.0f);
        drag(*viewOf(band).mainHandle, c.by, c.steps, juce::ModifierKeys::shiftModifier);
        EXPECT_NEAR(get(band, plvq::idBw), 1.0 + c.added, 1e-3);
        // Frequency and gain stay exactly as written while shift is held.
        EXPECT_EQ(get(band, plvq::idFreq), (double) 400.0f);
        EXPECT_EQ(get(band, plvq::idGain), (double) 8.0f);
        filters().removeChild(band, nullptr);
    }
}

TEST_F(FilterViewerTest, BandwidthHandlesSwapWhenOneCrossesTheMainHandle)
{
    auto band = addBand(3, 400.0f, 8.0f, 2.0f);
    band.setProperty(plvq::idSelected, true, nullptr);
    auto& view = viewOf(band);
    auto* dragged = view.upperBandwidthHandle.get();
    // The upper handle starts at 800 Hz, three octaves above 100 Hz, so at x 300.
    EXPECT_NEAR(dragged->clampedPosition.x, 300.0f, 0.01f);

    drag(*dragged, { -50.0f, 0.0f }); // to 565.7 Hz: half an octave above
    EXPECT_NEAR(get(band, plvq::idBw), 1.0, 1e-3);
    // Still above the centre, so no swap.
    EXPECT_EQ(view.upperBandwidthHandle.get(), dragged);

    drag(*dragged, { -100.0f, 0.0f }); // to 282.8 Hz: half an octave below, now the lower handle
    EXPECT_NEAR(get(band, plvq::idBw), 1.0, 1e-3);
    // Having crossed the main handle, the same component is now the lower handle, and the other
    // one is mirrored to 565.7 Hz.
    EXPECT_EQ(view.lowerBandwidthHandle.get(), dragged);
    EXPECT_NEAR(view.upperBandwidthHandle->value.x, 565.7f, 0.5f);

    drag(*view.upperBandwidthHandle, { -50.0f, 0.0f }); // onto the main handle
    // Zero distance from the centre stores the bottom of the bandwidth range.
    EXPECT_EQ(get(band, plvq::idBw), (double) plvq::rangeFilterBandwidth.start);
}

TEST_F(FilterViewerTest, WheelChangesBandwidthPolesAndStoresOnlyCountsTheRangeAllows)
{
    // A wheel delta of 50/256, the small step the cases call a Linux notch.
    const float linuxNotch = 50.0f / 256.0f;
    // Peak bandwidth moves 1.5 per full notch and a twentieth of that with ctrl; poles step by the
    // type's range, so one small notch leaves 2 while four add up to 4, and two take a high pass
    // from 4 to 5.
    const struct
    {
        const char* what;
        int type;
        bool onKnob, ctrl;
        float deltaY;
        int notches;
        const juce::Identifier* property;
        double from, expected;
    } cases[] = {
        { "peak bandwidth", 3, false, false, 1.0f, 1, &plvq::idBw, 1.0, 2.5 },
        { "peak bandwidth, fine", 3, false, true, 1.0f, 1, &plvq::idBw, 1.0, 1.075 },
        { "peak bandwidth, clamped", 3, false, false, 10.0f, 1, &plvq::idBw, 1.0, 8.0 },
        { "peak poles: even only", 3, true, false, 1.0f, 1, &plvq::idPoles, 2.0, 4.0 },
        { "peak poles, one Linux notch", 3, true, false, linuxNotch, 1, &plvq::idPoles, 2.0, 2.0 },
        { "peak poles, four Linux notches", 3, true, false, linuxNotch, 4, &plvq::idPoles, 2.0, 4.0 },
        { "peak poles, down", 3, true, false, -linuxNotch, 4, &plvq::idPoles, 4.0, 2.0 },
        { "high pass poles, two Linux notches", 1, true, false, linuxNotch, 2, &plvq::idPoles, 4.0, 5.0 },
        { "high pass main handle: poles", 1, false, false, 1.0f, 1, &plvq::idPoles, 4.0, 6.0 },
        { "high pass poles, clamped", 1, true, false, 20.0f, 1, &plvq::idPoles, 4.0, 16.0 },
        { "high pass poles, at the bottom", 1, true, false, -1.0f, 3, &plvq::idPoles, 1.0, 1.0 },
    };
    auto time = juce::Time::getCurrentTime();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Poles start at the case's from value only in pole cases; bandwidth cases start at 2
        // poles.
        auto band = addBand(c.type, 400.0f, 8.0f, 1.0f, (float) (c.property == &plvq::idPoles ? c.from : 2.0));
        band.setProperty(plvq::idSelected, true, nullptr);
        auto& view = viewOf(band);
        // Wheel on the knob sets poles; on a high pass's main handle it sets poles too, as that
        // type has no bandwidth handles.
        juce::Component& target = c.onKnob ? static_cast<juce::Component&>(*view.poleHandle)
                                           : static_cast<juce::Component&>(*view.mainHandle);
        testing_support::MouseInput mouse(target);
        juce::MouseWheelDetails wheel {};
        wheel.deltaY = c.deltaY;
        for (int i = 0; i < c.notches; ++i)
        {
            time += juce::RelativeTime::milliseconds(20);
            mouse.wheel({ 5.0f, 5.0f }, wheel, time,
                        c.ctrl ? juce::ModifierKeys(juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys());
        }
        EXPECT_NEAR(get(band, *c.property), c.expected, 1e-4);
        filters().removeChild(band, nullptr);
    }
}

TEST_F(FilterViewerTest, PoleKnobSpansTheRangeOver150Pixels)
{
    // The knob covers 1..16 poles over 150 px, right and up both counting, so (75, 75) cancels
    // out; with ctrl 150 px is worth one pole, and a peak starting at 1 is stored as 2.
    const struct
    {
        int type;
        juce::Point<float> by;
        juce::ModifierKeys keys;
        double expected;
    } cases[] = { { 1, { 150.0f, 0.0f }, {}, 16.0 },
                  { 1, { 0.0f, -150.0f }, {}, 16.0 },
                  { 1, { 75.0f, 75.0f }, {}, 1.0 },
                  { 1, { 150.0f, 0.0f }, juce::ModifierKeys::ctrlModifier, 2.0 },
                  { 1, { 500.0f, 0.0f }, {}, 16.0 },
                  { 3, { 10.0f, 0.0f }, {}, 2.0 } };
    for (const auto& c : cases)
    {
        auto band = addBand(c.type, 400.0f, 8.0f, 1.0f, 1.0f);
        band.setProperty(plvq::idSelected, true, nullptr);
        auto& knob = *viewOf(band).poleHandle;
        // Six steps with the modifiers held from the press.
        drag(knob, c.by, 6, c.keys);
        EXPECT_EQ(get(band, plvq::idPoles), c.expected) << c.by.x << "," << c.by.y;
        filters().removeChild(band, nullptr);
    }
}

TEST_F(FilterViewerTest, CtrlPressTogglesEnabledWithoutSelecting)
{
    // The other band is selected to show a ctrl click here leaves the selection alone.
    auto band = addBand(3, 400.0f, 8.0f);
    auto other = addBand(3, 1000.0f, 8.0f);
    other.setProperty(plvq::idSelected, true, nullptr);
    auto& view = viewOf(band);
    const auto enabledColour = view.mainHandle->colour;

    testing_support::MouseInput mouse(*view.mainHandle);
    // Ctrl click turns the band off and neither selects it nor clears the other's selection.
    mouse.click({ 7.0f, 7.0f }, juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE((bool) band.getProperty(plvq::idEnabled));
    EXPECT_FALSE(band.hasProperty(plvq::idSelected));
    EXPECT_TRUE((bool) other.getProperty(plvq::idSelected));
    EXPECT_NE(view.mainHandle->colour, enabledColour);
    // The disabled colour is exactly handleColours' main colour for the handle colour with enabled
    // false.
    EXPECT_EQ(view.mainHandle->colour, bandhandles::handleColours(juce::Colour(handle), false).main);

    // The selected band's fill follows its own switch.
    auto& selected = viewOf(other);
    // Ctrl click on a bandwidth handle toggles its band too.
    testing_support::MouseInput(*selected.upperBandwidthHandle).click({ 6.0f, 50.0f }, juce::ModifierKeys::ctrlModifier);
    EXPECT_FALSE((bool) other.getProperty(plvq::idEnabled));
    const auto image = testing_support::paintToImage(*display);
    const auto x = (int) display->frequencyAxis.toPosition(1150.0f);
    // At 1150 Hz, below the selected band's curve, the fill uses the disabled bandwidth colour.
    EXPECT_TRUE(near(image.getPixelAt(x, 150), juce::Colour(bandwidthFillDisabled), 30));

    // A second ctrl click turns the band back on and restores the original colour.
    mouse.click({ 7.0f, 7.0f }, juce::ModifierKeys::ctrlModifier);
    EXPECT_TRUE((bool) band.getProperty(plvq::idEnabled));
    EXPECT_EQ(view.mainHandle->colour, enabledColour);
}
} // namespace
