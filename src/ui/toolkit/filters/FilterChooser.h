#pragma once

#include "ui/toolkit/filters/FilterChooserEntry.h"
#include "ui/toolkit/filters/FilterChooserListener.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
class FilterFactory;
}

/** The content of the "ADD FILTER BAND" popup: one row per filter type the factory offers, each
    with its response at default settings. The row under the mouse is highlighted; releasing the
    mouse over a row tells the listener the row's prototype index; a release anywhere else chooses
    nothing and leaves the popup open. The chooser listens to the mouse everywhere (a global
    listener, removed by the destructor) and always uses the desktop's current mouse position.

    It sets the factory's prototypes to their defaults to draw them: pass the editor's own
    factory, never one the audio thread uses. Message thread. */
class FilterChooser : public juce::Component
{
public:
    explicit FilterChooser(plvq::FilterFactory& factory);
    ~FilterChooser() override;

    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override {}

    /** The entry whose bounds contain the point (chooser coordinates), or null. */
    FilterChooserEntry* entryAt(juce::Point<int> point) const;
    /** Highlights the entry at the point and no other. */
    void highlightAt(juce::Point<int> point);
    /** Reports the entry at the point to the listener; nothing when there is none. */
    void chooseAt(juce::Point<int> point);

    static const juce::String title;

    juce::OwnedArray<FilterChooserEntry> entries;
    FilterChooserListener* listener = nullptr;

private:
    juce::Point<int> mouseNow() const;

    juce::Time lastRelease; // one release reaches the chooser at most once, even by two roads

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(FilterChooser)
};
