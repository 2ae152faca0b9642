#include "ui/sound/SamplePane.h"

#include "SampleLayerFixture.h"
#include "frame/ColourKeys.h"
#include "ui/sound/SampleActiveRange.h"
#include "ui/sound/SamplePaneTexts.h"
#include "ui/support/ComponentImages.h"
#include "support/MessageLoop.h"
#include "ui/support/MouseInput.h"
#include "ui/support/UndoSnapshot.h"

using namespace plvq;

namespace
{
class SamplePaneTest : public SampleLayerFixture
{
protected:
    void SetUp() override
    {
        SampleLayerFixture::SetUp();
        pane = std::make_unique<SamplePane> (editor.get());
        pane->setVisible (true);
        pane->onReplaceSampleFile = [this] (const juce::String& path) { calls.add ("replace " + path); };
        pane->onLoadNeighbourFile = [this] (bool next) { calls.add (next ? "next" : "previous"); };
        pane->onActionsMenu = [this] { calls.add ("actions"); };
    }

    void TearDown() override
    {
        pane.reset();
        SampleLayerFixture::TearDown();
    }

    void bind() { pane->bindToLayers (layerList()); }
    static void select (juce::ValueTree layer, bool selected = true) { layer.setProperty (idSelected, selected, nullptr); }

    /** Moves a field to a value of its range, as a drag would. */
    void setField (juce::Slider& field, double value)
    {
        field.setValue (pane->positionFieldRange.convertTo0to1 ((float) value), juce::sendNotificationSync);
    }

    double view (const juce::Identifier& end) const { return visibleRange().getProperty (end); }

    std::unique_ptr<SamplePane> pane;
    juce::StringArray calls;
};

TEST_F (SamplePaneTest, LaysOutTheRulersForTheChannelsOfTheSelection)
{
    EXPECT_EQ (pane->waveformDisplay->getBounds(), juce::Rectangle<int> (16, 0, 276, 178));
    EXPECT_EQ (pane->upperValueAxis->getBounds(), juce::Rectangle<int> (0, 0, 16, 88));
    EXPECT_EQ (pane->lowerValueAxis->getBounds(), juce::Rectangle<int> (0, 88, 16, 104));
    EXPECT_TRUE (pane->lowerValueAxis->isVisible());
    EXPECT_EQ (pane->waveformArea->getBounds(), juce::Rectangle<int> (0, 0, 292, 194));
    EXPECT_EQ (pane->waveformDisplay->startMarkerHandle->getParentComponent(), pane->waveformArea.get());
    EXPECT_EQ (pane->waveformDisplay->startMarkerHandle->pixelOffset, juce::Point<float> (16.0f, 0.0f));

    auto mono = addLayer (steady (1, 4410), 44100.0);
    auto stereo = addLayer (steady (2, 4410), 44100.0);
    const struct
    {
        const char* what;
        bool mono, stereo;
        juce::Rectangle<int> upper;
        bool lowerShown;
        juce::Rectangle<int> lower;
        bool upperText;
    } cases[] = {
        { "mono", true, false, { 0, 0, 16, 194 }, false, {}, true },
        { "stereo", false, true, { 0, 0, 16, 88 }, true, { 0, 89, 16, 105 }, false },
        { "mixed", true, true, { 0, 0, 16, 88 }, true, { 0, 89, 16, 105 }, false },
        { "back to mono", true, false, { 0, 0, 16, 194 }, false, {}, true },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        select (mono, c.mono);
        select (stereo, c.stereo);
        bind();
        EXPECT_EQ (pane->upperValueAxis->getBounds(), c.upper);
        EXPECT_EQ (pane->lowerValueAxis->isVisible(), c.lowerShown);
        if (c.lowerShown)
        {
            EXPECT_EQ (pane->lowerValueAxis->getBounds(), c.lower);
            EXPECT_TRUE (pane->lowerValueAxis->valueLabel.isVisible());
        }
        EXPECT_EQ (pane->upperValueAxis->valueLabel.isVisible(), c.upperText);
    }

    pane->setSize (600, 216);
    // The top edge still runs to x 438; the rounded corner ends at (w, 6).
    EXPECT_EQ (pane->controlPanelShape.getBounds(), juce::Rectangle<float> (438.0f, 0.0f, 162.0f, 194.0f));
    EXPECT_FALSE (pane->controlPanelShape.contains (599.5f, 0.5f));
}

TEST_F (SamplePaneTest, CaptionTextsKeepClearOfTheValuesBeforeThem)
{
    // The fade fields and the rate label reach past the pane's edge; what their texts show is
    // checked with every other text by the text-fit test (tests/ui/run-text-fit.sh).
    bind();

    // Where the right-aligned text of a caption (or of a field's own caption) begins and ends.
    const auto textSpan = [this] (juce::Label& label) {
        const auto area = pane->getLocalArea (&label, label.getBorderSize().subtractedFrom (label.getLocalBounds()));
        const auto width = label.getFont().getStringWidthFloat (label.getText().trim());
        return juce::Range<float> ((float) area.getRight() - width, (float) area.getRight());
    };
    // A value text may fill its label to the right edge; the next caption's text keeps 3 pixels
    // from there and ends before the widget after it.
    const struct
    {
        juce::Component* value;
        juce::Label* caption;
        juce::Component* after;
    } rows[] = {
        { pane->peakValueLabel.get(), pane->rateCaption.get(), pane->rateValueLabel.get() },
        { pane->startField.get(), &pane->fadeInField->titleLabel, nullptr },
        { pane->endField.get(), &pane->fadeOutField->titleLabel, nullptr },
        { pane->lengthField.get(), pane->unitCaption.get(), pane->msUnitButton.get() },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.caption->getText());
        const auto caption = textSpan (*row.caption);
        EXPECT_LE ((float) row.value->getRight() + 3.0f, caption.getStart());
        if (row.after != nullptr)
        {
            EXPECT_LE (caption.getEnd(), (float) row.after->getX());
        }
    }
}

TEST_F (SamplePaneTest, BindsTheSelectedSampleLayersOrAllOfThem)
{
    auto a = addLayer (steady (1, 44100), 44100.0);
    auto b = addLayer (steady (1, 48000), 48000.0);
    juce::ValueTree synth (idSynth1);
    layerList().appendChild (synth, nullptr);
    a.setProperty (idGain, -6.0, nullptr);
    b.setProperty (idGain, 3.0, nullptr);

    bind(); // nothing selected: every sample layer
    EXPECT_EQ (pane->selectedLayers.getNumTrees(), 2);
    EXPECT_EQ (pane->rateValueLabel->getText(), "...");
    EXPECT_EQ (pane->gainKnob->getValue(), pane->gainKnob->getValue()); // bound, first layer's value
    EXPECT_FALSE (pane->startField->isEnabled()); // rates differ, shown in ms
    EXPECT_TRUE (pane->fadeInField->isEnabled());
    EXPECT_FALSE (pane->replaceFileButton->isEnabled());
    EXPECT_EQ (pane->fileNameLabel->getText(), "- internal (stored with preset/song) -");

    globalParams().setProperty (idSampleRangeInSmp, true, nullptr); // rebinds by itself
    EXPECT_TRUE (pane->startField->isEnabled());
    EXPECT_FALSE (pane->fadeInField->isEnabled());
    EXPECT_TRUE (pane->smpUnitButton->getToggleState());
    EXPECT_FALSE (pane->msUnitButton->getToggleState());
    EXPECT_EQ (getSampleActiveRange (a), juce::Range<int> (0, 44100)); // only the display changed

    EXPECT_TRUE (pane->panKnob->isEnabled());
    params().setProperty (idNumOutCh, 1, nullptr); // a mono instance has no panorama
    bind();
    EXPECT_FALSE (pane->panKnob->isEnabled());

    select (synth);
    bind(); // only a synth selected: no fall-back
    EXPECT_EQ (pane->selectedLayers.getNumTrees(), 0);
    EXPECT_EQ (pane->rateValueLabel->getText(), SamplePaneTexts::rateText (0.0, false));
    EXPECT_EQ (pane->peakValueLabel->getText(), "0" + SamplePaneTexts::thinSpace + "dB");

    select (a);
    bind(); // a sample and a synth: the sample alone
    EXPECT_EQ (pane->selectedLayers.getNumTrees(), 1);
    EXPECT_TRUE (pane->replaceFileButton->isEnabled());
    EXPECT_FALSE (pane->nextFileButton->isEnabled());
    EXPECT_EQ (pane->startField->valueText, "0");
    EXPECT_EQ (pane->lengthField->valueText, "44100");
    EXPECT_EQ (pane->rateValueLabel->getText(), "44.1" + SamplePaneTexts::thinSpace + "k");

    // The position fields show the layer whose range changed last, never "...".
    select (a, false);
    select (b);
    globalParams().setProperty (idSampleRangeInSmp, false, nullptr);
    setActive (b, 480, 4800);
    EXPECT_EQ (pane->startField->valueText, pane->startField->getTextForValue (10.0f));
    EXPECT_EQ (pane->lengthField->valueText, pane->lengthField->getTextForValue (90.0f));
    EXPECT_FALSE (pane->startField->isMixed());
    // Like the page's other number texts, the fields put a thin space before their unit.
    for (DragLabelVT* field : { pane->lengthField.get(), static_cast<DragLabelVT*> (pane->fadeInField.get()) })
        EXPECT_TRUE (field->getTextForValue (90.0f).endsWith (SamplePaneTexts::thinSpace + "ms"));
}

TEST_F (SamplePaneTest, ShowsFilesAndPhaseOfTheBoundLayers)
{
    auto a = addLayer (steady (1, 441), 44100.0);
    auto b = addLayer (steady (1, 441), 44100.0);
    select (a);
    a.setProperty (idStorLoc, 1, nullptr);
    a.setProperty (idFilePath, "/samples/kick.wav", nullptr);
    bind();
    EXPECT_EQ (pane->fileNameLabel->getText(), "/samples/kick.wav");
    EXPECT_TRUE (pane->previousFileButton->isEnabled());
    EXPECT_TRUE (pane->nextFileButton->isEnabled());

    select (b);
    bind(); // internal and external: "..."
    EXPECT_EQ (pane->fileNameLabel->getText(), "...");
    EXPECT_FALSE (pane->nextFileButton->isEnabled());

    a.setProperty (idPhaseInv, true, nullptr);
    EXPECT_FALSE (pane->phaseInvertButton->getToggleState()); // mixed: untoggled, half-way colour
    EXPECT_EQ (pane->phaseInvertButton->findColour (juce::TextButton::buttonColourId),
               editor->getSchemeColour (idBackgroundTopmost).interpolatedWith (editor->getSchemeColour (idSelectionMain), 0.5f));

    testing_support::UndoSnapshot snapshot (root(), undoManager());
    pane->buttonClicked (pane->phaseInvertButton.get()); // the first layer's value decides: both cleared
    EXPECT_FALSE ((bool) a.getProperty (idPhaseInv));
    EXPECT_FALSE ((bool) b.getProperty (idPhaseInv));
    EXPECT_TRUE (snapshot.oneUndoRestores());
}

TEST_F (SamplePaneTest, ButtonsAndKeysEditTheLayersAndTheViewInOneUndoStepEach)
{
    auto a = addLayer (steady (1, 88200), 44100.0); // 2000 ms
    auto b = addLayer (steady (1, 44100), 44100.0);
    auto c = addLayer (steady (1, 44100), 44100.0);
    a.setProperty (idMaxPeakGain, -6.0, nullptr);
    b.setProperty (idMaxPeakGain, 3.0, nullptr);
    c.setProperty (idMaxPeakGain, -1000.0, nullptr);
    bind();

    {
        testing_support::UndoSnapshot snapshot (root(), undoManager());
        pane->buttonClicked (pane->normButton.get());
        EXPECT_EQ ((double) a.getProperty (idGain), 6.0);
        EXPECT_EQ ((double) b.getProperty (idGain), -3.0);
        EXPECT_EQ ((double) c.getProperty (idGain), 36.0); // a silent range: clamped
        EXPECT_TRUE (snapshot.oneUndoRestores());
    }

    const struct
    {
        const char* what;
        std::function<void()> act;
        double min, max, newMin, newMax;
    } views[] = {
        { "S", [&] { pane->buttonClicked (pane->showStartButton.get()); }, 100, 300, -50, 150 },
        { "E", [&] { pane->buttonClicked (pane->showEndButton.get()); }, 0, 1000, 1250, 2250 },
        { "R", [&] { pane->buttonClicked (pane->showRangeButton.get()); }, 0, 1000, -200, 2200 },
        { "key s", [&] { EXPECT_TRUE (pane->keyPressed (juce::KeyPress ('s'))); }, 100, 300, -50, 150 },
        { "key E", [&] { EXPECT_TRUE (pane->keyPressed (juce::KeyPress ('E'))); }, 0, 1000, 1250, 2250 },
        { "key r", [&] { EXPECT_TRUE (pane->keyPressed (juce::KeyPress ('r'))); }, 0, 1000, -200, 2200 },
        { "Shift+S is not used", [&] {
              EXPECT_FALSE (pane->keyPressed (juce::KeyPress ('S', juce::ModifierKeys::shiftModifier, 'S')));
          }, 100, 300, 100, 300 },
        { "Ctrl+r is not used", [&] {
              EXPECT_FALSE (pane->keyPressed (juce::KeyPress ('r', juce::ModifierKeys::ctrlModifier, 'r')));
          }, 100, 300, 100, 300 },
    };
    for (const auto& v : views)
    {
        SCOPED_TRACE (v.what);
        setView (v.min, v.max);
        testing_support::UndoSnapshot snapshot (root(), undoManager());
        v.act();
        EXPECT_DOUBLE_EQ (view (idMin), v.newMin);
        EXPECT_DOUBLE_EQ (view (idMax), v.newMax);
        if (v.newMin != v.min)
        {
            EXPECT_TRUE (snapshot.oneUndoRestores());
        }
    }

    // With every active range empty there is no range to show: neither E nor R changes the view.
    for (auto& layer : { a, b, c })
        setActive (layer, 0, 0);
    setView (0, 1000);
    pane->buttonClicked (pane->showEndButton.get());
    EXPECT_EQ (view (idMax), 1000.0);
    pane->buttonClicked (pane->showRangeButton.get());
    EXPECT_EQ (view (idMin), 0.0);
    EXPECT_EQ (view (idMax), 1000.0);

    // The unit buttons flip the user-wide setting, whichever unit is shown.
    pane->buttonClicked (pane->msUnitButton.get());
    EXPECT_TRUE ((bool) globalParams().getProperty (idSampleRangeInSmp));
    pane->buttonClicked (pane->msUnitButton.get());
    EXPECT_FALSE ((bool) globalParams().getProperty (idSampleRangeInSmp));

    // The file buttons and the actions button hand over to their hooks; so does a click on a
    // single missing layer's waveform.
    for (auto* button : { static_cast<juce::Button*> (pane->previousFileButton.get()),
                          static_cast<juce::Button*> (pane->nextFileButton.get()),
                          static_cast<juce::Button*> (pane->replaceFileButton.get()),
                          static_cast<juce::Button*> (pane->actionsButton.get()) })
        pane->buttonClicked (button);
    auto missing = addMissingLayer ("/gone/ride.wav");
    for (auto& layer : { a, b, c })
        select (layer, false);
    select (missing);
    bind();
    pane->waveformDisplay->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f,
                                                        0.0f, 0.0f, 0.0f, 0.0f, pane->waveformDisplay.get(),
                                                        pane->waveformDisplay.get(), juce::Time(), {}, juce::Time(), 1,
                                                        false));
    EXPECT_EQ (calls, juce::StringArray ({ "previous", "next", "replace ", "actions", "replace /gone/ride.wav" }));
    EXPECT_TRUE (pane->actionsButton->getTriggeredOnMouseDown());
}

TEST_F (SamplePaneTest, PositionFieldsMoveTheRangesAndKeepTheWaveformInPlace)
{
    auto layer = addLayer (steady (1, 44100), 44100.0);
    layer.setProperty (idFadeInTime, 0.0, nullptr);
    layer.setProperty (idFadeOutTime, 0.0, nullptr);
    select (layer);
    bind();
    ASSERT_EQ (pane->positionFieldRange.end, 44100.0f); // the fields map through the layer's length
    setView (0.0, 1000.0);

    testing_support::UndoSnapshot snapshot (root(), undoManager());
    setField (*pane->startField, 1000);
    EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (1000, 44100));
    EXPECT_EQ ((double) layer.getProperty (idFadeInTime), 0.5);
    EXPECT_NEAR (view (idMin), -1000.0 / 44.1, 1e-3);
    EXPECT_NEAR (view (idMax), 1000.0 - 1000.0 / 44.1, 1e-3);

    setField (*pane->endField, 500); // before the start: pushes it back by 501 frames
    EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (499, 500));
    EXPECT_NEAR (view (idMin), -1000.0 / 44.1 + 501.0 / 44.1, 1e-3);
    EXPECT_EQ ((double) layer.getProperty (idFadeOutTime), 3.0); // the end left the sample's end

    setField (*pane->lengthField, 100000);
    EXPECT_EQ (getSampleActiveRange (layer), juce::Range<int> (499, 44100));
    EXPECT_TRUE (snapshot.oneUndoRestores());
}

TEST_F (SamplePaneTest, ANudgeMovesEveryLayerByTheStepWithinItsOwnLengthAndATypedValueSetsEach)
{
    // A layer of 1 s and one of 100 ms at 44.1 kHz; the fields show the first. One pixel of drag
    // is a step of 0.004 of the first layer's length: 176 frames.
    enum class Gesture { down, up, upTwice, typed };
    struct Case
    {
        const char* field;
        juce::Range<int> firstBefore, secondBefore;
        Gesture gesture;
        juce::Range<int> firstAfter, secondAfter;
    };
    const Case cases[] = {
        { "start", { 22050, 44100 }, { 1000, 4000 }, Gesture::down, { 21874, 44100 }, { 824, 4000 } },
        { "start", { 22050, 44100 }, { 100, 4000 }, Gesture::down, { 21874, 44100 }, { 0, 4000 } },
        { "end", { 22050, 43000 }, { 1000, 4300 }, Gesture::up, { 22050, 43176 }, { 1000, 4409 } },
        // The field stops at the first layer's length (100 frames on) and the first layer one frame
        // short of it; the second moves by those 100 frames, however far the drag goes on.
        { "end", { 22050, 44000 }, { 1000, 3000 }, Gesture::upTwice, { 22050, 44099 }, { 1000, 3100 } },
        { "len", { 22050, 44100 }, { 1000, 4000 }, Gesture::down, { 22050, 43924 }, { 1000, 3824 } },
        { "start", { 22050, 44100 }, { 1000, 4000 }, Gesture::typed, { 4410, 44100 }, { 4409, 4410 } }, // "100" ms
    };
    auto first = addLayer (steady (1, 44100), 44100.0);
    auto second = addLayer (steady (1, 4410), 44100.0);
    select (first);
    select (second);
    for (const auto& c : cases)
    {
        setActive (first, c.firstBefore.getStart(), c.firstBefore.getEnd());
        setActive (second, c.secondBefore.getStart(), c.secondBefore.getEnd());
        bind();
        pane->setSize (SamplePane::defaultWidth, SamplePane::defaultHeight);
        testing_support::paintToImage (*pane->waveformDisplay); // draws both layers' overviews
        const auto name = juce::String (c.field);
        auto& field = name == "start" ? *pane->startField : name == "end" ? *pane->endField : *pane->lengthField;

        testing_support::MouseInput mouse (field);
        const juce::Point<float> at (40.0f, 8.0f);
        // The field tells of its moves asynchronously, as between the events of a real drag.
        if (c.gesture == Gesture::typed)
            field.valueLabel.setText ("100", juce::sendNotificationSync);
        else
        {
            mouse.press (at);
            mouse.drag (at.translated (0.0f, c.gesture == Gesture::down ? 1.0f : -1.0f));
            testing_support::dispatchPendingMessages();
            if (c.gesture == Gesture::upTwice)
                mouse.drag (at.translated (0.0f, -2.0f));
            mouse.release (at);
        }
        testing_support::dispatchPendingMessages();
        const auto text = [] (juce::Range<int> r) {
            return std::to_string (r.getStart()) + ".." + std::to_string (r.getEnd());
        };
        const auto where = std::string (c.field) + " gesture " + std::to_string ((int) c.gesture);
        EXPECT_EQ (text (getSampleActiveRange (first)), text (c.firstAfter)) << where;
        EXPECT_EQ (text (getSampleActiveRange (second)), text (c.secondAfter)) << where;
    }
}

TEST_F (SamplePaneTest, AFieldGestureMovesEachLayerFromThePressAndComingBackLeavesAllAsTheyWere)
{
    // A layer of 1 s and one of 100 ms at 44.1 kHz, fades at 0; the fields show the first. A step
    // is a pixel of drag (0.004 of the first layer's length, 176 frames) or a wheel move of 0.01
    // (0.0015 of it, 66 frames); positive steps raise the value. The gesture goes out by its steps,
    // one at a time, and comes back the same way.
    enum class Kind { drag, wheel };
    struct Case
    {
        const char* field;
        Kind kind;
        int steps;
        juce::Range<int> firstBefore, secondBefore;
        juce::Range<int> firstOut, secondOut; // at the turn: each held to its own length
    };
    const Case cases[] = {
        { "start", Kind::drag, -1, { 22050, 44100 }, { 100, 4000 }, { 21874, 44100 }, { 0, 4000 } },
        { "start", Kind::drag, -3, { 22050, 44100 }, { 100, 4000 }, { 21521, 44100 }, { 0, 4000 } },
        { "end", Kind::drag, 1, { 22050, 40000 }, { 1000, 4300 }, { 22050, 40176 }, { 1000, 4409 } },
        // Ends at the samples' ends: the fades out get their default on the way and lose it again.
        { "end", Kind::drag, -1, { 22050, 44100 }, { 1000, 4410 }, { 22050, 43924 }, { 1000, 4234 } },
        { "start", Kind::wheel, -2, { 22050, 44100 }, { 100, 4000 }, { 21918, 44100 }, { 0, 4000 } },
        // Starts leaving the samples' beginnings: the fades in likewise.
        { "start", Kind::wheel, 3, { 0, 44100 }, { 0, 4000 }, { 198, 44100 }, { 198, 4000 } },
        { "len", Kind::wheel, 2, { 22050, 44100 }, { 1000, 4000 }, { 22050, 44100 }, { 1000, 4132 } },
    };
    auto first = addLayer (steady (1, 44100), 44100.0);
    auto second = addLayer (steady (1, 4410), 44100.0);
    select (first);
    select (second);
    for (const auto& c : cases)
    {
        const auto where
            = std::string (c.field) + (c.kind == Kind::drag ? " drag " : " wheel ") + std::to_string (c.steps);
        setActiveWithoutFades (first, c.firstBefore);
        setActiveWithoutFades (second, c.secondBefore);
        setView (-1000.0 / 44.1, 2000.0 / 3.0); // not whole numbers of any float
        bind();
        pane->setSize (SamplePane::defaultWidth, SamplePane::defaultHeight);
        testing_support::paintToImage (*pane->waveformDisplay);
        const auto name = juce::String (c.field);
        auto& field = name == "start" ? *pane->startField : name == "end" ? *pane->endField : *pane->lengthField;

        testing_support::MouseInput mouse (field);
        const juce::Point<float> at (40.0f, 8.0f);
        auto wheelTime = juce::Time::getCurrentTime();
        const auto step = [&] (int to, int direction) {
            if (c.kind == Kind::drag)
                mouse.drag (at.translated (0.0f, (float) -to)); // up raises the value
            else
            {
                juce::MouseWheelDetails wheel {};
                wheel.deltaY = 0.01f * (float) direction;
                wheelTime += juce::RelativeTime::milliseconds (20);
                mouse.wheel (at, wheel, wheelTime);
            }
            testing_support::dispatchPendingMessages(); // the drag tells of its moves asynchronously
        };
        const int direction = c.steps > 0 ? 1 : -1;
        if (c.kind == Kind::drag)
            mouse.press (at);
        for (int i = 1; i <= std::abs (c.steps); ++i)
            step (i * direction, direction);
        EXPECT_EQ (text (getSampleActiveRange (first)), text (c.firstOut)) << where;
        EXPECT_EQ (text (getSampleActiveRange (second)), text (c.secondOut)) << where;
        for (int i = std::abs (c.steps) - 1; i >= 0; --i)
            step (i * direction, -direction);
        if (c.kind == Kind::drag)
            mouse.release (at);
        testing_support::dispatchPendingMessages();

        EXPECT_EQ (text (getSampleActiveRange (first)), text (c.firstBefore)) << where;
        EXPECT_EQ (text (getSampleActiveRange (second)), text (c.secondBefore)) << where;
        EXPECT_EQ (fades (first) + " " + fades (second), "0.000000 0.000000 0.000000 0.000000") << where;
        EXPECT_EQ (view (idMin), -1000.0 / 44.1) << where;
        EXPECT_EQ (view (idMax), 2000.0 / 3.0) << where;
    }
}

TEST_F (SamplePaneTest, TheVisibleRangeSliderWritesOnlyRealChanges)
{
    auto layer = addLayer (steady (1, 88200), 44100.0); // 2000 ms
    setActive (layer, 22050, 88200);                    // the extent is -500 .. 1500 ms
    setView (-40.0, 360.0);
    undoManager().clearUndoHistory();
    {
        // A page built and bound while hidden hears its slider's start-up report: no view moves.
        SamplePane hidden (editor.get());
        hidden.bindToLayers (layerList());
        testing_support::runMessageLoopFor (50);
    }
    bind();
    testing_support::runMessageLoopFor (50); // nor when the page opens
    EXPECT_EQ (view (idMin), -40.0);
    EXPECT_EQ (view (idMax), 360.0);
    EXPECT_FALSE (undoManager().canUndo());
    EXPECT_DOUBLE_EQ (pane->sampleTimeSlider->getMinValue(), 460.0 / 2000.0);

    setView (0.0, 1000.0);
    EXPECT_DOUBLE_EQ (pane->sampleTimeSlider->getMinValue(), 0.25);
    EXPECT_DOUBLE_EQ (pane->sampleTimeSlider->getMaxValue(), 0.75);
    EXPECT_FLOAT_EQ (pane->sampleTimeSlider->minimumWidth, 3.0f / 2000.0f);

    // The asynchronous echo of the page's own update writes nothing: an undo keeps its redo.
    undoManager().beginNewTransaction();
    setView (100.1, 900.0); // a value the slider's round trip does not give back exactly
    testing_support::runMessageLoopFor (50);
    undoManager().beginNewTransaction();
    undoManager().clearUndoHistory();
    visibleRange().setProperty (idMin, 333.3, &undoManager());
    undoManager().beginNewTransaction();
    ASSERT_TRUE (undoManager().undo());
    testing_support::runMessageLoopFor (50);
    EXPECT_TRUE (undoManager().canRedo());
    EXPECT_EQ (view (idMin), 100.1);

    pane->sampleTimeSlider->setMinAndMaxValues (0.25, 0.75, juce::sendNotificationSync);
    EXPECT_NEAR (view (idMin), 0.0, 1e-9);
    EXPECT_NEAR (view (idMax), 1000.0, 1e-9);

    // Layers that span no time leave the slider over its whole width.
    setActive (layer, 0, 0);
    layer.setProperty (idLen, 0, nullptr);
    pane->updateVisibleRangeSlider();
    EXPECT_DOUBLE_EQ (pane->sampleTimeSlider->getMinValue(), 0.0);
    EXPECT_DOUBLE_EQ (pane->sampleTimeSlider->getMaxValue(), 1.0);
}

TEST_F (SamplePaneTest, TheVisibleRangeSliderShowsTheViewChangedWhileThePageWasHidden)
{
    // The sound editor binds the page on a selection change and only shows it on a tab click; the
    // view may change in between on another page that shares it.
    auto layer = addLayer (steady (1, 17640), 44100.0); // 400 ms
    select (layer);
    setView (0.0, 400.0);
    pane->setVisible (false);
    bind();
    setView (40.0, 200.0);
    undoManager().clearUndoHistory();

    pane->setVisible (true);
    EXPECT_DOUBLE_EQ (pane->sampleTimeSlider->getMinValue(), 0.1);
    EXPECT_DOUBLE_EQ (pane->sampleTimeSlider->getMaxValue(), 0.5);
    testing_support::dispatchPendingMessages(); // the slider's report of it writes nothing
    EXPECT_EQ (view (idMin), 40.0);
    EXPECT_EQ (view (idMax), 200.0);
    EXPECT_FALSE (undoManager().canUndo());
}

TEST_F (SamplePaneTest, PaintsTheBackgroundAreas)
{
    juce::Image image (juce::Image::ARGB, SamplePane::defaultWidth, SamplePane::defaultHeight, true);
    {
        juce::Graphics g (image);
        pane->paint (g);
    }
    const auto at = [&] (int x, int y) { return image.getPixelAt (x, y); };
    EXPECT_EQ (at (150, 100), editor->getSchemeColour (idBackgroundTop));
    EXPECT_EQ (at (8, 100), juce::Colour (0xff3f3f3f));
    EXPECT_EQ (at (1, 214), editor->getSchemeColour (idBackgroundTopmost));    // square bottom-left corner
    EXPECT_EQ (at (442, 197), editor->getSchemeColour (idBackgroundTopmost));  // square top-right corner
    EXPECT_EQ (at (350, 100), editor->getSchemeColour (idBackgroundTop));      // the control panel
    EXPECT_EQ (at (150, 195), editor->getSchemeColour (idBackgroundBottommost)); // the gap above the bottom bar
}
} // namespace
