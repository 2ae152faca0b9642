/*
 * Draws light yellow with a one-pixel dark line at the bottom, and places the text and a 70 px
 * button inside a 5 px margin.
 */
#include "ui/standalone/StandaloneNoticeBar.h"

namespace plvq
{
namespace
{
constexpr int marginPx = 5;
constexpr int buttonWidthPx = 70;
} // namespace

StandaloneNoticeBar::StandaloneNoticeBar()
{
    setOpaque(true);
    notice.setColour(juce::Label::textColourId, juce::Colours::black);
    // The button calls onSettings when one is set; otherwise a click does nothing.
    settingsButton.onClick = [this]
    {
        if (onSettings)
            onSettings();
    };
    addAndMakeVisible(notice);
    addAndMakeVisible(settingsButton);
}

void StandaloneNoticeBar::setText(const juce::String& text)
{
    notice.setText(text, juce::dontSendNotification);
}

void StandaloneNoticeBar::paint(juce::Graphics& g)
{
    auto area = getLocalBounds();
    g.setColour(juce::Colours::darkgoldenrod);
    g.fillRect(area.removeFromBottom(1));
    g.setColour(juce::Colours::lightgoldenrodyellow);
    g.fillRect(area);
}

void StandaloneNoticeBar::resized()
{
    // Example: at the bar's 30 px height, the margin leaves a 20 px row; the button takes its
    // right 70 px.
    auto area = getLocalBounds().reduced(marginPx);
    settingsButton.setBounds(area.removeFromRight(buttonWidthPx));
    notice.setBounds(area);
}
} // namespace plvq
