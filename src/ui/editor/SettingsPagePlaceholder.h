#pragma once

#include "ui/toolkit/PluginComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class PluginEditor;
}

/** Stands in for the settings and information page until that page exists: the same size class
    of panel, shown by the main editor over its overlay, with a close button that removes the
    overlay and detaches the page (keeping its visible flag, as the real page does).
    Message thread only. */
class SettingsPagePlaceholder : public juce::Component, public plvq::PluginComponent
{
public:
    explicit SettingsPagePlaceholder(plvq::PluginEditor* editor);
    ~SettingsPagePlaceholder() override;

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    juce::TextButton closeButton { "close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SettingsPagePlaceholder)
};
