#pragma once

#include "ui/sound/LayerFilterPane.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/widgets/ThudraTabButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>
#include <memory>

/** The layer editor beside the layer list: a row of page tabs with a close button at its right end
    over one page at a time, chosen by "params" "soundedittab". The tabs offered follow the selected
    layers ("selected" sample and synth layers of "sampler" / "slist"); with nothing selected the
    levels page (5) fills the editor, and the recording page (7) can always be shown.

    Pages, by index: 0 "Waveform", 1 "Oscillator", 2 "Filter", 3 "Custom Env", 4 "Modulation",
    5 "Levels & Output" (never in the tab row), 6 "Sort" (two or more layers), 7 "Record Samples".
    Leaving page 7 turns off the detector's "listen" (an undo step) and the recorder's "recinput"
    (without undo: undoing would arm the recorder again, which the record button and the processor
    never do either).

    A page is made when it is first shown, or bound while a layer is selected: an editor opened
    with no selection makes the levels page alone.

    Message thread only; pixels, 444 x 240 at construction. */
class SoundEditor : public juce::Component, public plvq::PluginComponent, public juce::Button::Listener
{
public:
    explicit SoundEditor(plvq::PluginEditor* editor);
    ~SoundEditor() override;

    /** Takes the layer list (listening to it), rebuilds the tab row for its selected layers and
        shows the page of "soundedittab". May be called any number of times. */
    void updateFromSelection(const juce::ValueTree& layerList);
    /** Shows the page, or the fallback the selection calls for when its tab is not offered
        (values outside 0..7 count as 0). */
    void showPage(int page);
    /** The custom envelope tab's text: its target's name and " env", or "cust env". */
    juce::String getCustomEnvelopeTabName() const;

    void paint(juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked(juce::Button* button) override;

    int getCurrentPage() const noexcept { return currentPage; }
    /** The page of that index, made now if it was not made yet; null outside 0..7. */
    juce::Component* getPage(int index);
    ThudraTabButton* getTab(int index) const;
    plvq::IconButtonVT& getCloseButton() noexcept { return *closeButton; }
    /** The filter type box on the filter tab, bound by the filter page. */
    LayerFilterPane::ComboBox& getFilterTypeCombo() noexcept { return *filterTypeCombo; }
    /** The key presses of the layer editor: it consumes none. */
    bool keyPressed(const juce::KeyPress&) override { return false; }

    static constexpr int numPages = 8;
    static constexpr int levelsPage = 5;
    static constexpr int sortPage = 6;
    static constexpr int recordingPage = 7;
    static constexpr int tabRowHeight = 24;

    /** One tab of the row: the measured width of its text, what the row adds to it, and the room
        a child of the tab covers (the filter tab's type box). */
    struct TabWidth
    {
        int text = 0;
        int added = 0;
        int child = 0;
    };
    /** The widths of the row's tabs, from the left, in rowWidth px. With room to spare each tab
        gets text + added plus an equal share of what is left; in a row too narrow for that, each
        tab keeps its child's room and every text part shrinks by the same factor, so that every
        caption can be drawn whole at one size beside the child. The first tab takes what the
        rounding leaves. */
    static std::vector<int> layOutTabRow(const std::vector<TabWidth>& tabs, int rowWidth);

    /** The part of the filter tab its type box takes, and that with the caption's margin. */
    static constexpr int filterTypeWidth = 44;
    static constexpr int filterTypeRoom = filterTypeWidth + 2;

private:
    /** The width of a tab text as the tab row measures it. */
    static int measureTabText(const juce::String& text);
    /** Gives every tab of the row the caption size the most crowded one needs. */
    void shareCaptionScale();
    /** The page of that index (0..7), made and added hidden on first use. */
    juce::Component& ensurePage(int index);

    int currentPage = 0;
    juce::ValueTree layerListTree;
    juce::ValueTree settingsTree;
    std::unique_ptr<juce::Component> pages[numPages];
    std::unique_ptr<ThudraTabButton> tabs[numPages];
    std::unique_ptr<LayerFilterPane::ComboBox> filterTypeCombo;
    std::unique_ptr<plvq::IconButtonVT> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SoundEditor)
};
