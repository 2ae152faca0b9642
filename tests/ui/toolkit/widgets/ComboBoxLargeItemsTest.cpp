/*
 * Tests two widgets. ComboBoxLargeItems is checked for the popup options it builds and for its
 * static tickSelected, which leaves a tick only on the selected id, even inside nested submenus.
 * The options checked are item height, minimum width, column count, the selected item kept in
 * view, the target, and the preferred direction. ThudraTabButton is placed in a widget fixture's
 * editor and checked for its inset shape and caption height. It is also checked for its painted
 * colours and corners, and for where its caption ink lands when the tab is narrow, offset or
 * turned.
 */
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"
#include "ui/toolkit/widgets/ThudraTabButton.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

namespace
{
using testing_support::near;

TEST(ComboBoxLargeItems, ListHasBoxHighItemsInOneColumnAtLeastAsWideAsTheBox)
{
    plvq::ComboBoxLargeItems box("grid");
    box.setBounds(0, 0, 110, 24);
    // addItemList numbers the items from 1000, so id 1001 selects "1/8", the item the popup must
    // keep visible.
    box.addItemList({ "1/4", "1/8", "1/16" }, 1000);
    box.setSelectedId(1001, juce::dontSendNotification);
    for (const bool upwards : { false, true })
    {
        box.preferUpwards = upwards;
        // Only preferUpwards differs between the two passes, so every other option must come out
        // the same either way.
        const auto options = box.createPopupOptions();
        EXPECT_EQ(options.getStandardItemHeight(), 26);
        // The minimum width equals the 110 px width of the box.
        EXPECT_EQ(options.getMinimumWidth(), 110);
        EXPECT_EQ(options.getMaximumNumColumns(), 1);
        EXPECT_EQ(options.getItemThatMustBeVisible(), 1001);
        EXPECT_EQ(options.getTargetComponent(), &box);
        EXPECT_EQ(options.getPreferredPopupDirection(),
                  upwards ? juce::PopupMenu::Options::PopupDirection::upwards
                          : juce::PopupMenu::Options::PopupDirection::downwards);
    }
}

TEST(ComboBoxLargeItems, TicksTheSelectedItemIncludingSubMenus)
{
    juce::PopupMenu sub;
    sub.addItem(3, "three", true, true);
    sub.addItem(4, "four");
    juce::PopupMenu menu;
    menu.addItem(1, "one", true, true);
    menu.addSeparator();
    menu.addSubMenu("more", sub);
    // The menu starts with 1 and 3 ticked. Ticking 4 must clear both, including 3 inside the
    // submenu, and set the tick on 4 there.
    plvq::ComboBoxLargeItems::tickSelected(menu, 4);
    juce::Array<int> ticked;
    // Passing true makes the iterator walk into submenus, so ticks inside "more" are counted too.
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().isTicked)
            ticked.add(it.getItem().itemID);
    EXPECT_EQ(ticked, juce::Array<int>({ 4 }));

    juce::PopupMenu separators;
    separators.addSeparator();
    plvq::ComboBoxLargeItems::tickSelected(separators, 4); // nothing to tick, nothing breaks
}

class ThudraTabButtonTest : public testing_support::WidgetTest
{
protected:
    // Each test starts with a 100 x 30 tab at orientation 0; the turned cases switch to 1 and to
    // tall bounds themselves.
    ThudraTabButtonTest()
    {
        editor->addAndMakeVisible(tab);
        tab.setBounds(0, 0, 100, 30);
        tab.orientation = 0;
    }

    ThudraTabButton tab { "detector" };
};

TEST_F(ThudraTabButtonTest, ShapeShrinksUnlessSelected)
{
    // Unselected, the shape is inset 1.5 px on every side: 100 − 3 = 97 wide and 30 − 3 = 27 high.
    // Selected, it fills the bounds.
    EXPECT_EQ(tab.getShapeBounds(), juce::Rectangle<float>(1.5f, 1.5f, 97.0f, 27.0f));
    tab.setToggleState(true, juce::dontSendNotification);
    EXPECT_EQ(tab.getShapeBounds(), juce::Rectangle<float>(0, 0, 100, 30));
    EXPECT_FLOAT_EQ(tab.getCaptionHeight(), 17.5f);
    tab.orientation = 1;
    // Turning the tab and swapping its bounds to 30 x 100 leaves the caption height at 17.5.
    tab.setBounds(0, 0, 30, 100);
    EXPECT_FLOAT_EQ(tab.getCaptionHeight(), 17.5f);
}

TEST_F(ThudraTabButtonTest, PaintsSchemeColoursWithSquareCornersAlongConnectedEdges)
{
    auto image = testing_support::paintToImage(tab);
    // Pixel (6, 4) lies inside the inset shape and shows the scheme's middle background.
    EXPECT_EQ(image.getPixelAt(6, 4), juce::Colour(backgroundMiddle));
    EXPECT_EQ(image.getPixelAt(0, 15).getAlpha(), 0); // the inset leaves the edge free
    EXPECT_LT(image.getPixelAt(2, 2).getAlpha(), 64);  // rounded corner

    // Connected on the right, the right-hand corners are drawn square, so the corner pixels at x
    // 99 are filled. The tolerance of 4 allows for edge blending.
    tab.setConnectedEdges(juce::Button::ConnectedOnRight);
    tab.setToggleState(true, juce::dontSendNotification);
    image = testing_support::paintToImage(tab);
    EXPECT_TRUE(near(image.getPixelAt(99, 0), juce::Colour(backgroundTop), 4)); // square on the right
    EXPECT_TRUE(near(image.getPixelAt(99, 29), juce::Colour(backgroundTop), 4));
    EXPECT_LT(image.getPixelAt(0, 0).getAlpha(), 64); // still rounded on the left

    // The caption is drawn in the text colour, in capitals, centred.
    int textPixels = 0;
    // Counts pixels close to the text colour in the middle band (x 20..79, y 5..24); more than 40
    // shows a caption is drawn there.
    for (int x = 20; x < 80; ++x)
        for (int y = 5; y < 25; ++y)
            textPixels += near(image.getPixelAt(x, y), juce::Colour(textMain), 40) ? 1 : 0;
    EXPECT_GT(textPixels, 40);
}

TEST_F(ThudraTabButtonTest, NarrowCaptionStaysInsideItsRoom)
{
    struct Case
    {
        int width;
        float reservedRight, offset;
        const char* caption;
    };
    // A caption wider than its tab, and the filter tab's caption left of its type box.
    for (const auto& c : { Case { 70, 0.0f, 0.0f, "Record Samples" }, Case { 90, 44.0f, -18.0f, "Filter" } })
    {
        SCOPED_TRACE(c.caption);
        tab.setButtonText(c.caption);
        tab.setBounds(0, 0, c.width, 24);
        tab.reservedRight = c.reservedRight;
        tab.textOffset = { c.offset, 0.0f };
        tab.setToggleState(true, juce::dontSendNotification);
        const auto image = testing_support::paintToImage(tab);
        // left starts past the right edge and right starts at −1, so the assertion below catches a
        // caption that drew no ink.
        int left = c.width, right = -1;
        for (int x = 0; x < c.width; ++x)
            for (int y = 0; y < 24; ++y)
                if (near(image.getPixelAt(x, y), juce::Colour(textMain), 60))
                    left = std::min(left, x), right = std::max(right, x);
        ASSERT_GE(right, 0);
        EXPECT_GE(left, 3);
        // The ink must keep 3 px clear of the left edge and end before the reserved room. For the
        // filter case that means before 90 − 44 = 46.
        EXPECT_LT(right, c.width - static_cast<int>(c.reservedRight));
    }
}

TEST_F(ThudraTabButtonTest, TurnedCaptionReadsDownwards)
{
    tab.orientation = 1;
    tab.setBounds(0, 0, 30, 100);
    tab.setToggleState(true, juce::dontSendNotification);
    const auto image = testing_support::paintToImage(tab);
    int top = 100, bottom = 0, left = 30, right = 0;
    for (int x = 0; x < 30; ++x)
        for (int y = 0; y < 100; ++y)
            if (near(image.getPixelAt(x, y), juce::Colour(textMain), 60))
            {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    // A turned caption's ink spans more height than width, and its middle lies within 6 px of y
    // 50, the centre of the 100 px tall tab.
    EXPECT_GT(bottom - top, right - left); // runs along the height
    EXPECT_NEAR((top + bottom) / 2, 50, 6);
}
} // namespace
