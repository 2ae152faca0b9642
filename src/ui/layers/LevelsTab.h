#pragma once

#include "frame/ranges/ParameterRange.h"
#include "ui/detector/TriggerPane.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/RadioButtonsEnumHelperVT.h"
#include "ui/toolkit/bound/vqKnobVT.h"
#include "ui/toolkit/widgets/ComboBoxLargeItems.h"
#include "ui/toolkit/widgets/VerticalLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The layer editor's "Levels & Output" page, shown while no layer is selected: the settings of
    the whole instance rather than of a layer. On its left the trigger pane in its levels mode
    (the groups' dynamic levels and crossfade areas over the input); on its right a column of three
    panels: "PLAYBACK" (crossfade, voice limit, dynamics, tuning), "MOD" (the two user knobs with
    their editable names) and "OUTPUT" (volume, the dry knob and the sum/blend switch).

    The dry knob follows "params" "dryWetMode": in sum mode (0) it is "dry lev" on "leveldry" (dB),
    in any other mode "out mix" on "drywet" (%). Each change of the mode binds it anew, so the old
    property no longer moves it. The crossfade knob is enabled only while the layer list has more
    than one top-level entry. Every control writes through the processor's undo manager.

    Message thread only. Pixels; 428 x 240 at construction, any size after. */
class LevelsTab : public juce::Component,
                  public plvq::PluginComponent,
                  public juce::ComboBox::Listener,
                  public juce::Label::Listener
{
public:
    explicit LevelsTab(plvq::PluginEditor* editor);
    ~LevelsTab() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    /** Acts on "params" "dryWetMode" (the dry knob) and "sampler"/"params" "poly" (the voice-limit
        box); ignores everything else. */
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    /** A choice in the voice-limit box writes "poly" with an undo step. */
    void comboBoxChanged(juce::ComboBox* box) override;
    void labelTextChanged(juce::Label*) override {}

    /** What the dry knob shows and edits in one output mode. */
    struct DryKnobMode
    {
        const char* caption;
        const char* tooltip;
        const juce::Identifier* property;
        const plvq::ParameterRange* range;
        float zeroValue; ///< the value the knob's arc grows from
    };
    /** The dry knob's mode for a stored "dryWetMode": 0 sum, anything else blend. */
    static DryKnobMode dryKnobModeFor(const juce::var& storedMode);

    /** The voice-limit item (1 "gate" .. 10 "inf") that shows a stored "poly": "poly" + 1 for 0 to
        8 ("gate" also for what the engine reads as 0: none, unreadable, negative), the "inf" item
        for 17; 0 (no item) for every other value. Any stored form is read safely (texts, doubles
        far outside the int range). */
    static int voiceLimitItemFor(const juce::var& storedPoly);
    /** What the box reads when no item is selected: the limit the engine plays, "9" to "16", or
        "inf" for 17 and above. */
    static juce::String voiceLimitTextFor(const juce::var& storedPoly);
    /** The "poly" an item stands for: its id - 1, "inf" being 17; 0 for ids of 0 or less. */
    static int polyForVoiceLimitItem(int itemId);

    static constexpr int initialWidth = 428;
    static constexpr int initialHeight = 240;
    static constexpr int columnWidth = 112; ///< the right column, at any page size
    static constexpr int infItemId = 10;    ///< the voice-limit box's "inf" item, its last
    static constexpr int infinitePoly = 17; ///< the stored "poly" of the "inf" item

    // The children, in the order of construction.
    TriggerPane triggerPane;
    plvq::vqKnobVT volumeKnob { "volume" };
    plvq::vqKnobVT dryKnob { juce::String() };
    juce::TextButton sumButton { "sum" };
    plvq::vqKnobVT crossfadeKnob { "xfade" };
    juce::TextButton blendButton { "blend" };
    plvq::ComboBoxLargeItems voiceLimitBox;
    juce::Label voiceLimitCaption { "poly", "poly" };
    plvq::vqKnobVT tuningKnob { "tuning" };
    plvq::vqKnobVT dynamicsKnob { "dynamics" };
    plvq::vqKnobVT secondUserKnob { juce::String() };
    plvq::vqKnobVT firstUserKnob { juce::String() };
    juce::Label firstUserName { "mod1name", "a" };
    juce::Label secondUserName { "mod2name", "b" };
    plvq::VerticalLabel modCaption { "MOD", "MOD" };
    plvq::VerticalLabel outputCaption { "OUTPUT", "OUTPUT" };
    plvq::VerticalLabel playbackCaption { "PLAYBACK", "PLAYBACK" };

private:
    void setUpUserName(juce::Label& label, const juce::Identifier& property);
    /** Binds the dry knob for the stored output mode. */
    void updateDryKnob();
    /** Shows the stored "poly" in the voice-limit box, without a change message. */
    void updateVoiceLimit();
    void updateCrossfadeEnablement();

    juce::ValueTree samplerParams;
    juce::ValueTree layerList;
    juce::ValueTree params;
    juce::Path bottomPanel;
    // Declared after the buttons it drives, so that it unregisters from them before they go.
    plvq::RadioButtonsEnumHelperVT modeButtons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(LevelsTab)
};
