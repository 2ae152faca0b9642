#include "ui/toolkit/services/FittedAlertWindow.h"

#include <vector>

namespace plvq
{
namespace
{
// JUCE's own alert layout (juce_AlertWindow.cpp): the space an icon takes left of the text, the
// gap round the text, and the gap between the text and the buttons.
constexpr int iconWidth = 80;
constexpr int edgeGap = 10;
constexpr int gapAboveButtons = 20;
// Below this the box could not show a line of text beside the icon and its buttons.
constexpr int minimumWidthPx = 240;
constexpr int minimumHeightPx = 100;
} // namespace

/** The title and message as the alert lays them out; it scrolls inside the text view. It takes
    the mouse so that the wheel over it reaches the view (a viewport takes no mouse itself). */
class FittedAlertWindow::Text : public juce::Component
{
public:
    void paint(juce::Graphics& g) override { layout.draw(g, getLocalBounds().toFloat()); }

    juce::TextLayout layout;
};

FittedAlertWindow::FittedAlertWindow(const juce::String& title, const juce::String& messageText,
                                     juce::MessageBoxIconType icon, juce::Component& ownerToFit)
    : juce::AlertWindow(title, messageText, icon, &ownerToFit),
      owner(ownerToFit),
      message(messageText),
      text(std::make_unique<Text>())
{
    textView.setViewedComponent(text.get(), false);
    textView.setScrollBarsShown(true, false);
    addChildComponent(textView);
}

FittedAlertWindow::~FittedAlertWindow()
{
    textView.setViewedComponent(nullptr, false);
}

void FittedAlertWindow::fitToOwner()
{
    // The owner's size in the box's units: JUCE draws the box magnified by the owner's scale.
    const auto scale = getDesktopScaleFactor() / juce::Desktop::getInstance().getGlobalScaleFactor();
    const auto ownerSize = (owner.getScreenBounds().toFloat() / scale).toNearestInt();

    // An owner not laid out yet (or too small for any box) leaves JUCE's own layout.
    if (ownerSize.getWidth() - 2 * marginPx < minimumWidthPx || ownerSize.getHeight() - 2 * marginPx < minimumHeightPx)
        return;

    fitted = true;
    auto& lf = getLookAndFeel();
    const auto iconSpace = getAlertType() == juce::MessageBoxIconType::NoIcon ? 0 : iconWidth;

    std::vector<juce::Button*> buttonsShown;
    int buttonHeight = 0;
    for (auto* child : getChildren())
    {
        if (auto* button = dynamic_cast<juce::TextButton*>(child))
        {
            buttonsShown.push_back(button);
            buttonHeight = juce::jmax(buttonHeight, button->getHeight());
        }
    }
    const auto belowText = buttonsShown.empty() ? edgeGap : gapAboveButtons + buttonHeight + edgeGap;

    // JUCE's width when that fits, else the owner's less the margins; the text wraps within it,
    // clear of the scroll bar it may need.
    const auto width = juce::jmin(getWidth(), ownerSize.getWidth() - 2 * marginPx);
    const auto viewWidth = width - iconSpace - 2 * edgeGap;
    const auto lineWidth = (float) (viewWidth - textView.getScrollBarThickness() - edgeGap);

    juce::AttributedString lines;
    lines.append(getName(), lf.getAlertWindowTitleFont());
    if (message.isNotEmpty())
    {
        const auto font = lf.getAlertWindowMessageFont();
        lines.append("\n\n" + breakLongWords(message, font, lineWidth), font);
    }
    lines.setColour(findColour(textColourId));
    lines.setJustification(iconSpace == 0 ? juce::Justification::centredTop : juce::Justification::topLeft);
    text->layout.createLayout(lines, lineWidth);
    const auto textHeight = (int) std::ceil(text->layout.getHeight());

    const auto height = juce::jmin(edgeGap + textHeight + belowText, ownerSize.getHeight() - 2 * marginPx);
    const auto shift = (width - getWidth()) / 2;
    centreAroundComponent(&owner, width, height);

    textArea = { edgeGap, edgeGap, width - 2 * edgeGap, height - edgeGap };
    text->setSize(viewWidth - textView.getScrollBarThickness(), textHeight);
    textView.getVerticalScrollBar().setColour(juce::ScrollBar::thumbColourId,
                                              findColour(textColourId).withAlpha(0.35f));
    textView.setBounds(edgeGap + iconSpace, edgeGap, viewWidth, juce::jmax(0, height - edgeGap - belowText));
    textView.setVisible(true);

    // The buttons keep their order and spacing, moved to the new width's centre and to the bottom.
    for (auto* button : buttonsShown)
        button->setTopLeftPosition(button->getX() + shift, height - edgeGap - button->getHeight());

    repaint();
}

const juce::TextLayout& FittedAlertWindow::getTextLayout() const
{
    return text->layout;
}

juce::String FittedAlertWindow::breakLongWords(const juce::String& source, const juce::Font& font, float maxWidth)
{
    juce::String result;
    juce::String word;
    const auto endWord = [&]
    {
        while (word.length() > 1 && font.getStringWidthFloat(word) > maxWidth)
        {
            int fitting = 1;
            while (fitting < word.length() && font.getStringWidthFloat(word.substring(0, fitting + 1)) <= maxWidth)
                ++fitting;
            const auto slash = word.substring(0, fitting).lastIndexOfChar('/');
            const auto cut = slash > 0 ? slash + 1 : fitting;
            result << word.substring(0, cut) << "\n";
            word = word.substring(cut);
        }
        result << word;
        word.clear();
    };

    for (const auto c : source)
    {
        if (c == ' ' || c == '\n')
        {
            endWord();
            result << juce::String::charToString(c);
        }
        else
        {
            word << juce::String::charToString(c);
        }
    }
    endWord();
    return result;
}

void FittedAlertWindow::paint(juce::Graphics& g)
{
    if (! fitted)
    {
        juce::AlertWindow::paint(g);
        return;
    }

    // The box and its icon; the text is drawn by the text view.
    juce::TextLayout noText;
    getLookAndFeel().drawAlertBox(g, *this, textArea, noText);
}

void FittedAlertWindow::lookAndFeelChanged()
{
    // JUCE lays the box out again by its own rule; this one follows it.
    juce::AlertWindow::lookAndFeelChanged();
    if (fitted)
        fitToOwner();
}
} // namespace plvq
