/*
 * Tests several small widgets by painting them or feeding them events directly. It covers the GUI
 * blocker's fill, the vertical label's direction and disabled alpha, and the axis ruler's ticks,
 * zones and value label, drawn in a colour scheme written for the test. It also covers the
 * popup-menu callback and the mouse detour, which passes a child's events to a target in the
 * target's coordinates. inkOf sums up a painted image as the bounds of its non-transparent pixels
 * and the strongest alpha among them.
 */
#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/widgets/AxisRulerSlider.h"
#include "ui/toolkit/widgets/GUIBlocker.h"
#include "ui/toolkit/widgets/MouseListenerDetour.h"
#include "ui/toolkit/widgets/PopupMenuCallback.h"
#include "ui/toolkit/widgets/VerticalLabel.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

namespace
{
using testing_support::paintToImage;

/** The bounds of the pixels with any alpha, and the largest alpha among them. */
std::pair<juce::Rectangle<int>, int> inkOf(const juce::Image& image)
{
    juce::Rectangle<int> box;
    int maxAlpha = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto a = image.getPixelAt(x, y).getAlpha(); a > 0)
            {
                // The first inked pixel starts the box, and each later one widens it by union.
                box = box.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1) : box.getUnion({ x, y, 1, 1 });
                maxAlpha = std::max(maxAlpha, (int) a);
            }
    return { box, maxAlpha };
}

TEST(GUIBlocker, FillsWithAQuarterOpaqueBlack)
{
    GUIBlocker blocker;
    blocker.setSize(20, 10);
    const auto image = paintToImage(blocker);
    // A middle pixel and the far corner carry the same colour, so the fill covers the whole 20 x
    // 10.
    EXPECT_EQ(image.getPixelAt(3, 3).getARGB(), 0x3f000000u);
    EXPECT_EQ(image.getPixelAt(19, 9).getARGB(), 0x3f000000u);
}

TEST(VerticalLabel, RunsTopToBottomAndHalvesItsAlphaWhenDisabled)
{
    juce::Component parent;
    parent.setSize(40, 200);
    // A run of wide letters in a large bold font gives enough ink to compare its height with its
    // width.
    plvq::VerticalLabel label({}, "WWWWWW");
    label.setFont(juce::Font(24.0f, juce::Font::bold));
    label.setColour(juce::Label::textColourId, juce::Colours::black);
    label.setBounds(0, 0, 40, 200);
    parent.addAndMakeVisible(label);

    const auto [box, alpha] = inkOf(paintToImage(label));
    // Ink more than twice as tall as it is wide shows that the text runs along the 200 px height.
    EXPECT_GT(box.getHeight(), 2 * box.getWidth());
    EXPECT_EQ(alpha, 255);

    // Disabling the parent disables the label too, and its strongest alpha drops to about half of
    // 255.
    parent.setEnabled(false);
    EXPECT_NEAR(inkOf(paintToImage(label)).second, 128, 2);
}

class AxisRulerSliderTest : public testing_support::ProcessorTest
{
protected:
    static constexpr juce::uint32 dispBackground = 0xff203040;
    static constexpr juce::uint32 dispRuler = 0xffe0c000;
    static constexpr juce::uint32 backgroundTop = 0xff40a0a0;
    static constexpr juce::uint32 textMain = 0xff102030;

    AxisRulerSliderTest()
    {
        // The scheme is written and selected before the editor is built, so the ruler paints in
        // these colours.
        testing_support::writeScheme("Ruler", { { plvq::idDispBackground, dispBackground },
                                                { plvq::idDispRuler, dispRuler },
                                                { plvq::idBackgroundTop, backgroundTop },
                                                { plvq::idTextMain, textMain } });
        globalParams().setProperty(plvq::idGuiColorScheme, "Ruler", nullptr);
        editor = std::make_unique<testing_support::BareEditor>(*processor);
        editor->addAndMakeVisible(ruler);
        ruler.setBounds(10, 20, 40, 200);
    }

    // Takes the ruler out of the editor before the members are destroyed.
    ~AxisRulerSliderTest() override { editor->removeChildComponent(&ruler); }

    std::unique_ptr<testing_support::BareEditor> editor;
    AxisRulerSlider ruler;
};

TEST_F(AxisRulerSliderTest, DrawsBackgroundEdgeTicksAndZones)
{
    auto image = paintToImage(ruler);
    EXPECT_EQ(image.getPixelAt(35, 100).getARGB(), dispBackground); // no axis: no ticks
    EXPECT_NE(image.getPixelAt(39, 100).getARGB(), dispBackground); // the right edge line (half a pixel inside)

    // The axis maps −1..1 onto 200..0 px, so the value 0 lies at y 100.
    plvq::DisplayAxisLinear axis(-1.0f, 1.0f, 200.0f, 0.0f);
    ruler.axis = &axis;
    image = paintToImage(ruler);
    // The major tick at 0 (y = 100) reaches 10 px in from the right edge; a minor one only 3.
    EXPECT_NE(image.getPixelAt(32, 100).getARGB(), dispBackground);
    EXPECT_EQ(image.getPixelAt(32, 110).getARGB(), dispBackground);
    EXPECT_NE(image.getPixelAt(38, 110).getARGB(), dispBackground);
    // With an axis, the ruler splits its 200 px height into a 20 px zone at each end and 160 px
    // between them.
    EXPECT_EQ(ruler.bottomZone, juce::Rectangle<float>(0, 180, 40, 20));
    EXPECT_EQ(ruler.middleZone, juce::Rectangle<float>(0, 20, 40, 160));
    EXPECT_EQ(ruler.topZone, juce::Rectangle<float>(0, 0, 40, 20));

    // Ticks follow the reference display: a display 30 px higher than the ruler moves them up.
    juce::Component reference;
    reference.setBounds(60, -10, 100, 200);
    ruler.referenceComponent = &reference;
    image = paintToImage(ruler);
    // The tick for 0 moves up by 30 px, from y 100 to y 70.
    EXPECT_NE(image.getPixelAt(32, 70).getARGB(), dispBackground);

    ruler.valueLabel.setVisible(true);
    image = paintToImage(ruler);
    // The shown value label lies across the bottom 16 px, on the top background colour, and uses
    // the main text colour.
    EXPECT_EQ(ruler.valueLabel.getBounds(), juce::Rectangle<int>(0, 184, 40, 16));
    EXPECT_EQ(image.getPixelAt(2, 186).getARGB(), backgroundTop);
    EXPECT_EQ(ruler.valueLabel.findColour(juce::Label::textColourId).getARGB(), textMain);
}

TEST(PopupMenuCallback, RunsItsFunctionOnceAndReportsNoItem)
{
    int runs = 0;
    juce::PopupMenu menu;
    juce::PopupMenu::Item item("Run");
    item.itemID = 7;
    // JUCE holds customCallback by a reference-counted pointer, so the menu item owns the callback
    // created here.
    item.customCallback = new plvq::PopupMenuCallback([&runs] { ++runs; });
    menu.addItem(item);

    juce::PopupMenu::MenuItemIterator it(menu);
    ASSERT_TRUE(it.next());
    // Triggering the item runs the function once and returns false, so the menu reports no chosen
    // item.
    EXPECT_FALSE(it.getItem().customCallback->menuItemTriggered());
    EXPECT_EQ(runs, 1);
}

TEST(MouseListenerDetour, HandsEventsToTheTargetInItsCoordinates)
{
    struct Recorder : juce::Component
    {
        void mouseDown(const juce::MouseEvent& e) override { events.add("down " + e.position.toString()); }
        void mouseDrag(const juce::MouseEvent& e) override { events.add("drag " + e.position.toString()); }
        void mouseUp(const juce::MouseEvent& e) override { events.add("up " + e.position.toString()); }
        void mouseMove(const juce::MouseEvent& e) override { events.add("move " + e.position.toString()); }
        void mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& w) override
        {
            events.add("wheel " + juce::String(w.deltaY));
        }
        void mouseEnter(const juce::MouseEvent&) override { events.add("enter"); }
        juce::StringArray events;
    };
    Recorder row;
    row.setBounds(10, 10, 100, 20);
    juce::Label label;
    label.setBounds(5, 4, 40, 12);
    row.addAndMakeVisible(label);
    plvq::MouseListenerDetour detour(&row);

    testing_support::MouseInput mouse(label);
    // Events are made relative to the label. The label sits at (5, 4) in the row, so (1, 1)
    // reaches the row as (6, 5).
    const auto at = [&mouse](float x, float y) { return mouse.event({ x, y }, {}); };
    detour.mouseMove(at(1, 1));
    detour.mouseDown(at(1, 1));
    detour.mouseDrag(at(3, 2));
    detour.mouseUp(at(3, 2));
    detour.mouseEnter(at(1, 1));
    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.25f;
    detour.mouseWheelMove(at(1, 1), wheel);
    // The enter event does not appear in the record: only move, down, drag, up and wheel reach the
    // target.
    EXPECT_EQ(row.events.joinIntoString(", "), "move 6, 5, down 6, 5, drag 8, 6, up 8, 6, wheel 0.25");

    {
        // The target is destroyed when this block ends, before the next event is sent.
        auto gone = std::make_unique<Recorder>();
        detour.setTarget(gone.get());
    }
    detour.mouseDown(at(1, 1)); // the target has gone: nothing happens
}
} // namespace
