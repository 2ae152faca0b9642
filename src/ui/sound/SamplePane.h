#pragma once

#include "frame/MultiValueTree.h"
#include "ui/sound/SampleRangeEdits.h"
#include "ui/sound/SampleRangeGesture.h"
#include "ui/sound/SampleValueAxis.h"
#include "ui/sound/SampleWaveformDisplay.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/DragLabelVT.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/bound/MultiValueTreeWidgetAdapter.h"
#include "ui/toolkit/bound/vqKnobVT.h"
#include "ui/toolkit/widgets/GrabRangeSlider.h"
#include "ui/toolkit/widgets/LabelLeftEllipses.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <functional>
#include <map>
#include <memory>

/** The "Waveform" page of the sound editor: the selected sample layers' waveform with its start
    and end markers, fades and peak-value rulers, the visible-range slider, knobs for gain,
    transposition and pan, fields for start, end, length and fades (in ms or samples), the peak
    and rate readouts, the view, phase, normalise and unit buttons, and the file name with the
    file buttons and the actions button. Every edit writes all bound layers through the
    processor's undo manager; one gesture is one undo step.

    Construction and layout here, binding in SamplePaneBinding.cpp, user actions in
    SamplePaneActions.cpp, the file buttons' operations in SamplePaneFiles.cpp, the actions menu
    in SamplePaneMenu.cpp and its writes to disk in SamplePaneDisk.cpp.

    Message thread only; sizes in pixels. */
class SamplePane : public juce::Component,
                   public plvq::PluginComponent,
                   public MultiValueTree::Listener,
                   public juce::Slider::Listener,
                   public juce::Button::Listener
{
public:
    explicit SamplePane (plvq::PluginEditor* editor);
    ~SamplePane() override;

    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    /** Shows the view as it is now: it may have changed on another page while this one was hidden. */
    void visibilityChanged() override;

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void multiValueTreePropertyChanged (MultiValueTree& layers, juce::ValueTree& tree,
                                        const juce::Identifier& property) override;
    void multiValueTreeChildAdded (MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreeChildRemoved (MultiValueTree&, juce::ValueTree&, juce::ValueTree&) override {}
    void multiValueTreePropertyWillChange (MultiValueTree&, const juce::Identifier&) override {}

    void sliderValueChanged (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    /** A press on the page or on one of its position fields, or the pointer leaving one, ends the
        fields' gesture: the next drag or wheel step begins a new one (the page listens to the
        fields' mouse events). */
    void mouseDown (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;

    /** Binds the page to the selected sample layers of the layer list (every sample layer when no
        layer at all is selected). */
    void bindToLayers (const juce::ValueTree& layerListToBind);
    void updateInfoLabels();
    void updateVisibleRangeSlider();
    /** The time the layers cover in ms when all are aligned at their start markers: from the
        earliest sample beginning to the latest sample end; (0, 0) with no layer. */
    static juce::Range<double> getTimeExtent (const MultiValueTree& layers);

    /** The actions menu, the previous or next file of the folder, a replacement file chosen in a
        dialog (opened in the missing file's folder when a path is given): each runs its hook
        instead when one is set. */
    void actionsMenu();
    void loadNeighbourFile (bool next);
    void replaceSampleFile (const juce::String& missingPath);
    /** Puts file into the one selected layer in place of its audio, keeping its settings and
        "storloc" (one undo step); nothing unless exactly one layer is selected. */
    void applyNewSampleFile (const juce::File& file);
    /** The actions menu for the selection as it is now; items act on the selection at their time. */
    juce::PopupMenu createActionsMenu();
    /** Writes the selected layers' audio as WAV files after asking where (a save dialog for one
        layer, a folder for several) and whether to overwrite; moving also switches each written
        layer to its file. A layer is switched only when its file was written. */
    void storeSamplesOnDisk (bool moveToDisk);
    std::function<void()> onActionsMenu;
    std::function<void (bool next)> onLoadNeighbourFile;
    std::function<void (const juce::String& missingPath)> onReplaceSampleFile;

    /** Layout constants. */
    static constexpr int defaultWidth = 444;
    static constexpr int defaultHeight = 216;
    static constexpr int rulerWidth = 16;

    juce::AudioFormatManager audioFormats;
    juce::ValueTree layerList;
    MultiValueTree selectedLayers;
    juce::ValueTree globalParams;
    juce::ValueTree samplerParams;
    juce::ValueTree visibleRangeTree;
    /** The position fields' mapping between their slider positions and frames: 0 .. the length of
        the layer they show. The page's own, so that drawing another layer's overview cannot
        re-range it; declared before the fields, which keep a pointer to it. */
    plvq::ParameterRange positionFieldRange { juce::String(), 0.0f, 1.0f };

    std::unique_ptr<juce::Component> waveformArea;
    std::unique_ptr<SampleWaveformDisplay> waveformDisplay;
    std::unique_ptr<plvq::SampleValueAxis> upperValueAxis;
    std::unique_ptr<GrabRangeSlider> sampleTimeSlider;
    std::unique_ptr<plvq::SampleValueAxis> lowerValueAxis;
    std::unique_ptr<plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>> gainKnob;
    std::unique_ptr<plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>> transKnob;
    std::unique_ptr<plvq::MultiValueTreeWidgetAdapter<plvq::vqKnobVT>> panKnob;
    std::unique_ptr<LabelLeftEllipses> fileNameLabel;
    std::unique_ptr<juce::TextButton> normButton;
    std::unique_ptr<juce::TextButton> actionsButton;
    std::unique_ptr<plvq::IconButtonVT> previousFileButton;
    std::unique_ptr<plvq::IconButtonVT> nextFileButton;
    std::unique_ptr<plvq::IconButtonVT> replaceFileButton;
    std::unique_ptr<juce::TextButton> showStartButton;
    std::unique_ptr<juce::TextButton> showEndButton;
    std::unique_ptr<juce::TextButton> showRangeButton;
    std::unique_ptr<juce::TextButton> phaseInvertButton;
    std::unique_ptr<juce::TextButton> msUnitButton;
    std::unique_ptr<plvq::DragLabelVT> startField;
    std::unique_ptr<plvq::DragLabelVT> endField;
    std::unique_ptr<plvq::MultiValueTreeWidgetAdapter<plvq::DragLabelVT>> fadeInField;
    std::unique_ptr<plvq::MultiValueTreeWidgetAdapter<plvq::DragLabelVT>> fadeOutField;
    std::unique_ptr<plvq::DragLabelVT> lengthField;
    std::unique_ptr<juce::Label> peakCaption;
    std::unique_ptr<juce::Label> rateCaption;
    std::unique_ptr<juce::Label> peakValueLabel;
    std::unique_ptr<juce::Label> rateValueLabel;
    std::unique_ptr<juce::TextButton> smpUnitButton;
    std::unique_ptr<juce::Label> unitCaption;

    juce::Path controlPanelShape;

private:
    /** Shown position = stored frames x this (ms per frame, or 1 in samples). */
    float positionFactor = 1.0f;
    /** The thumbs as the page last set them or last wrote them (the slider starts at 0.25 ..
        0.75): the slider's asynchronous report of these is an echo, not a user's change. */
    double shownSliderMin = 0.25, shownSliderMax = 0.75;

    /** The layer whose active range the position fields show; a nudge steps through its length. */
    juce::ValueTree positionFieldsLayer;
    /** The position fields' slider positions as the page last set them or a step left them: where
        a gesture that the next drag or wheel step begins is measured from. */
    std::map<const juce::Slider*, double> positionFieldOrigins;
    /** A gesture on a position field: a drag from its press, or a run of wheel steps while the
        pointer stays on the field. Every step rebuilds the layers from the snapshot of the press,
        moved by the gesture's whole movement. */
    SampleRangeGesture positionGesture;
    double positionGestureOrigin = 0.0;   ///< the field's slider position when the gesture began
    int positionGestureMovementFrames = 0; ///< the movement its last step applied
    /** While the page applies a position field: the fields keep showing their layer, and the field
        being nudged keeps the position its gesture gave it. */
    bool applyingPositionField = false;
    const juce::Slider* nudgedField = nullptr;

    void updatePositionFields (const juce::ValueTree& activeRange);
    int positionFieldFrames (const juce::ValueTree& layer) const;
    void updatePhaseButton();
    void updateFileName();
    void applyUnitMode();
    void layOutRulers();
    void normalise();
    void showStart();
    void showEnd();
    void showRange();
    double longestActiveLengthMs();
    /** A drag or wheel step puts each bound layer's position at its position at the press plus the
        gesture's whole movement in frames, within its own length; a typed value sets each layer's
        position to it, within its own length. */
    void positionFieldChanged (juce::Slider* field);
    void positionFieldTyped (const juce::Slider* field, double frames);
    /** Rebuilds the layers of press with each one's position at the press mapped by target; a null
        target gives every layer its range at the press again. */
    void applyPositionField (const juce::Slider* field, const SampleRangeEdits::Snapshot& press,
                             const std::function<int (int framesAtPress)>& target);
    void cropSamples (bool anyExternal);
    void mixdownSamples (bool anyExternal);
    void moveSamplesToInternal();
    void removeSamples();
    void revealSamples();
    void exportToFile (const juce::File& target, bool moveToDisk);
    void exportToFolder (const juce::File& folder, bool moveToDisk);
    bool exportOneSample (juce::ValueTree layer, const juce::File& target, bool moveToDisk);
    void deferMessage (const juce::String& title, const juce::String& message);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SamplePane)
};
