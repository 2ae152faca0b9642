/*
 * Tests the recording tab and the helpers behind its base-label field. The label helpers are pure
 * functions: presetNamePart takes the last path part of a preset name, edit turns typed text into
 * what the field shows and what is stored, and shownFor picks the field text from a stored label
 * and the preset name. The fixture tests build the tab into the layer-list fixture's editor. They
 * check its layout and painting, the label's undo behaviour, the record and listen buttons, the
 * knobs, and a full recording run through the processor that appends sample layers to the list.
 */
#include "frame/ColourKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "ui/detector/RecordingLabel.h"
#include "ui/detector/RecordingTab.h"
#include "ui/layers/LayerListFixture.h"
#include "ui/layers/SampleGroupPane.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/MouseInput.h"

#include <cmath>

namespace
{
TEST(RecordingLabel, PresetNamePartAndEdits)
{
    const struct
    {
        const char* presetName;
        const char* part;
    } parts[] = { { "Drums/Rock Kit", "Rock Kit" }, { "Drums\\Rock Kit", "Rock Kit" }, { "a/b\\c", "c" },
                  { "a\\b/c", "c" },                { "Init", "Init" },                  { "Kits/", "" },
                  { "", "" } };
    // Slash and backslash both separate parts, whichever comes last; a trailing separator leaves
    // an empty part, and an empty name gives empty text.
    for (const auto& p : parts)
        EXPECT_EQ(recordinglabel::presetNamePart(p.presetName), p.part) << p.presetName;

    const struct
    {
        juce::String typed;
        const char* shown;
        const char* stored;
    } edits[] = {
        { "Snare", "Snare", "Snare" },
        { "Kick#1?", "Kick1", "Kick1" },
        { "a\"b@c,d;e:f<g>h*i^j|k", "abcdefghijk", "abcdefghijk" },
        { "Rock Kit", "Rock Kit", "" }, // the preset's own name: the layers are named after the preset
        { "rock kit", "rock kit", "rock kit" },
        { "Drums/Rock Kit", "Drums/Rock Kit", "Drums/Rock Kit" },
        { "", "", "" },
        { "   ", "   ", "" }, // a blank base would give layers named " 1", " 2"
        { "??", "", "" },
        { juce::String::repeatedString("x", 1100), nullptr, nullptr }, // cut to the path length limit
    };
    // Characters such as #, ?, quotes, @, commas and the like are removed from both texts, while
    // slashes and spaces stay. Text equal to the preset's last part, compared case-sensitively, is
    // stored as empty, and so is text of spaces alone, which still shows as typed.
    for (const auto& e : edits)
    {
        SCOPED_TRACE(e.typed.substring(0, 20));
        const auto edit = recordinglabel::edit(e.typed, "Drums/Rock Kit");
        if (e.shown == nullptr)
        {
            // The 1100 x's are cut to 1024, and since the result is not the preset's part, the
            // stored text equals the shown one.
            EXPECT_EQ(edit.shown, juce::String::repeatedString("x", 1024));
            EXPECT_EQ(edit.stored, edit.shown);
            continue;
        }
        EXPECT_EQ(edit.shown, e.shown);
        EXPECT_EQ(edit.stored, e.stored);
    }

    // An empty stored label shows the preset's last part in its place.
    EXPECT_EQ(recordinglabel::shownFor("Snare", "Drums/Rock Kit"), "Snare");
    EXPECT_EQ(recordinglabel::shownFor("", "Drums/Rock Kit"), "Rock Kit");
}

class RecordingTabTest : public testing_support::LayerListTest
{
protected:
    // The tab and the table are destroyed before the base fixture is torn down.
    ~RecordingTabTest() override
    {
        tab.reset();
        table.reset();
    }

    void makeTab()
    {
        // Deleting the old tab first keeps a single tab in the editor when a test makes it again.
        tab.reset();
        tab = std::make_unique<RecordingTab>(editor.get());
        editor->addAndMakeVisible(*tab);
    }

    /** Types into the base-label field as the user would: opens its editor, replaces the text and
        leaves the field. */
    void type(const juce::String& text)
    {
        tab->labelField->showEditor();
        auto* textEditor = tab->labelField->getCurrentTextEditor();
        ASSERT_NE(textEditor, nullptr);
        // The text is set without a change message and then committed by hiding the editor with
        // false, which keeps the edited text, as the user leaving the field would.
        textEditor->setText(text, false);
        tab->labelField->hideEditor(false);
    }

    juce::String field() const { return tab->labelField->getText(); }
    juce::String storedLabel() const { return params().getProperty(idRecLabel).toString(); }
    juce::ValueTree eqParams() const { return root().getChildWithName(plvq::idEq).getChildWithName(plvq::idParams); }

    void clickRecord()
    {
        testing_support::MouseInput mouse(*tab->recordButton);
        // Clicking the centre goes through the button's own mouse handling.
        mouse.click(tab->recordButton->getLocalBounds().getCentre().toFloat());
    }

    std::unique_ptr<RecordingTab> tab;
    std::unique_ptr<SampleGroupPane> table;
};

TEST_F(RecordingTabTest, ChildrenAreLaidOutInTheirPlacesAndPainted)
{
    makeTab();
    using R = juce::Rectangle<int>;
    // The tab is not positioned, so only its size is compared.
    EXPECT_EQ(tab->getBounds().withZeroOrigin(), R(0, 0, 428, 216));
    const struct
    {
        juce::Component* child;
        R bounds;
    } places[] = { { tab->triggerPane.get(), R(0, 0, 326, 196) },    { tab->holdTimeKnob.get(), R(328, 4, 50, 50) },
                   { tab->hysteresisKnob.get(), R(378, 4, 50, 50) },  { tab->prerollKnob.get(), R(328, 62, 50, 50) },
                   { tab->postrollKnob.get(), R(378, 62, 50, 50) },   { tab->countKnob.get(), R(348, 120, 60, 50) },
                   { tab->recordButton.get(), R(336, 176, 84, 32) },  { tab->labelCaption.get(), R(0, 198, 60, 18) },
                   { tab->labelField.get(), R(60, 198, 266, 18) },    { tab->listenButton.get(), R(16, 2, 18, 18) } };
    for (const auto& p : places)
        EXPECT_EQ(p.child->getBounds(), p.bounds) << p.child->getName();
    // Being the last child puts the listen switch in front of the trigger pane it overlaps at 16,
    // 2.
    EXPECT_EQ(tab->getChildren().getLast(), tab->listenButton.get()) << "the listen switch lies over the trigger pane";

    auto& pane = *tab->triggerPane;
    EXPECT_EQ(pane.getDisplay().getDisplayMode(), TriggerDisplay::recordingMode);
    EXPECT_FALSE(pane.getMatchButton().isVisible());
    EXPECT_EQ(tab->countKnob->getName(), "max count");
    EXPECT_TRUE(tab->labelField->isEditableOnSingleClick() && tab->labelField->isEditableOnDoubleClick());
    // Losing focus keeps typed text, so leaving the field by clicking elsewhere commits it.
    EXPECT_FALSE(tab->labelField->doesLossOfFocusDiscardChanges());

    const auto image = testing_support::paintToImage(*tab);
    testing_support::savePictureIfAsked(image, "recording-tab");
    const auto top = editor->getSchemeColour(plvq::idBackgroundTop);
    EXPECT_EQ(image.getPixelAt(340, 58), top) << "the right panel between the knob rows";
    // A default Colour is transparent black, so the column at x 327, between the trigger pane and
    // the knobs starting at 328, is left unpainted.
    EXPECT_EQ(image.getPixelAt(327, 100), juce::Colour()) << "the gap left of the panel is not painted";
    EXPECT_EQ(image.getPixelAt(2, 200), top) << "behind the caption";
    EXPECT_EQ(image.getPixelAt(320, 207), editor->getSchemeColour(plvq::idDispBackground)) << "the field";
    EXPECT_EQ(image.getPixelAt(427, 215).getAlpha(), 0) << "the panel's lower right corner is rounded";
    EXPECT_EQ(image.getPixelAt(425, 100), top);
}

TEST_F(RecordingTabTest, BaseLabelFollowsTheStoredTextOrThePresetName)
{
    params().setProperty(plvq::idProgName, "Drums/Rock Kit", nullptr);
    params().setProperty(idRecLabel, "", nullptr);
    makeTab();
    // With an empty stored label the field shows the last part of the preset name.
    EXPECT_EQ(field(), "Rock Kit");
    undoManager().clearUndoHistory();

    // One typed label is one undo step; undoing it brings back the preset's name.
    type("Snare");
    EXPECT_EQ(storedLabel(), "Snare");
    EXPECT_EQ(field(), "Snare");
    // Closing the transaction makes the typed label a finished undo step.
    closeTransaction();
    EXPECT_TRUE(undoManager().canUndo());
    undoManager().undo();
    // Undo restores the empty stored text, and the field falls back to the preset's part.
    EXPECT_EQ(storedLabel(), "");
    EXPECT_EQ(field(), "Rock Kit");
    // Typing recorded exactly one step.
    EXPECT_FALSE(undoManager().canUndo());

    // Typing the preset's name or clearing the field stores the empty text.
    for (const juce::String text : { "Rock Kit", "" })
    {
        SCOPED_TRACE(text);
        // Written without undo and read back at once, with no message loop run, so the field
        // follows tree changes synchronously.
        params().setProperty(idRecLabel, "Snare", nullptr);
        EXPECT_EQ(field(), "Snare");
        type(text);
        // Both the preset's own part and the empty text store the empty label, and the field shows
        // the part.
        EXPECT_EQ(storedLabel(), "");
        EXPECT_EQ(field(), "Rock Kit");
    }

    // Clearing a field that already stands for the preset writes nothing and still names it.
    undoManager().clearUndoHistory();
    // The field already shows the preset's part over an empty stored label, so clearing it writes
    // nothing.
    type("");
    EXPECT_EQ(field(), "Rock Kit");
    closeTransaction();
    EXPECT_FALSE(undoManager().canUndo());

    type("Kick#1?");
    // # and ? are removed before storing, and the field shows the cleaned text.
    EXPECT_EQ(storedLabel(), "Kick1");
    EXPECT_EQ(field(), "Kick1");

    // A new preset name alone leaves the field; a stored text from elsewhere (a state) shows.
    params().setProperty(idRecLabel, "", nullptr);
    params().setProperty(plvq::idProgName, "Other", nullptr);
    // A change of preset name alone does not refresh the field.
    EXPECT_EQ(field(), "Rock Kit");
    params().setProperty(idRecLabel, "Toms", nullptr);
    EXPECT_EQ(field(), "Toms");
    // Other nodes' "reclabel" is not the tab's.
    juce::ValueTree stray(plvq::idParams);
    root().getChildWithName(idSampler).appendChild(stray, nullptr);
    stray.setProperty(idRecLabel, "Stray", nullptr);
    // A params node under the sampler with the same property does not reach the field.
    EXPECT_EQ(field(), "Toms");
}

TEST_F(RecordingTabTest, RecordButtonSwitchesRecordingWithoutUndo)
{
    params().setProperty(idRecInput, true, nullptr);
    makeTab();
    // A tab opened while the flag is set shows the stop state at once.
    EXPECT_EQ(tab->recordButton->getButtonText(), "stop") << "opening the page while recording";
    EXPECT_TRUE(tab->recordButton->getToggleState());

    params().setProperty(idRecInput, false, nullptr); // the processor ends recording
    // The button follows a flag written from outside.
    EXPECT_EQ(tab->recordButton->getButtonText(), "record");
    EXPECT_FALSE(tab->recordButton->getToggleState());

    undoManager().clearUndoHistory();
    clickRecord();
    EXPECT_TRUE(static_cast<bool>(params().getProperty(idRecInput)));
    EXPECT_EQ(tab->recordButton->getButtonText(), "stop");
    clickRecord();
    EXPECT_FALSE(static_cast<bool>(params().getProperty(idRecInput)));
    EXPECT_EQ(tab->recordButton->getButtonText(), "record");
    closeTransaction();
    // Two clicks turned recording on and off without leaving any undo step.
    EXPECT_FALSE(undoManager().canUndo());

    // The listen switch is an undo step of its own.
    testing_support::MouseInput mouse(*tab->listenButton);
    // Clicking the listen switch writes the eq params' listen flag as an undoable action.
    mouse.click({ 9.0f, 9.0f });
    EXPECT_TRUE(static_cast<bool>(eqParams().getProperty(plvq::idListen)));
    closeTransaction();
    undoManager().undo();
    EXPECT_FALSE(static_cast<bool>(eqParams().getProperty(plvq::idListen)));
}

TEST_F(RecordingTabTest, KnobsEditTheirSettings)
{
    makeTab();
    // Hold time and hysteresis live in the trigger node's params, the recording settings in the
    // fixture's params.
    auto trigParams = root().getChildWithName(idTrig).getChildWithName(plvq::idParams);
    const struct
    {
        plvq::vqKnobVT* knob;
        juce::ValueTree node;
        const juce::Identifier& property;
        double value;
    } cases[] = { { tab->prerollKnob.get(), params(), idRecPreroll, 125.0 },
                  { tab->postrollKnob.get(), params(), idRecPostroll, 1000.0 },
                  { tab->countKnob.get(), params(), idRecCountLim, 32.0 },
                  { tab->holdTimeKnob.get(), trigParams, idHoldTime, 100.0 },
                  { tab->hysteresisKnob.get(), trigParams, idHysteresis, 12.0 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.property.toString());
        auto node = c.node;
        node.setProperty(c.property, c.value, nullptr);
        const auto position = c.knob->getValue();
        // The stored values lie inside each knob's range, so the knob sits strictly between its
        // ends and turning it to 1 must raise the value.
        EXPECT_GT(position, 0.0);
        EXPECT_LT(position, 1.0);

        // Turning the knob to the top writes the range's end with an undo step.
        undoManager().clearUndoHistory();
        // The synchronous notification writes the tree before the next line reads it.
        c.knob->setValue(1.0, juce::sendNotificationSync);
        EXPECT_GT(static_cast<double>(node.getProperty(c.property)), c.value);
        closeTransaction();
        undoManager().undo();
        // Undo brings back exactly the stored value.
        EXPECT_DOUBLE_EQ(static_cast<double>(node.getProperty(c.property)), c.value);
    }
}

/** Hits of seeded noise with a 30 ms decay, 1 s apart from 0.5 s, at 48 kHz in stereo. */
juce::AudioBuffer<float> drumHits(int numHits)
{
    constexpr int rate = 48000;
    // A fixed seed makes the noise, and so the detection, the same on every run.
    juce::Random random(20261214);
    // One second per hit plus one more; for three hits that is 4 s, 192000 frames.
    juce::AudioBuffer<float> track(2, rate * (numHits + 1));
    track.clear();
    // Each hit is rate / 5 samples, 0.2 s, of noise scaled by 0.8 and decaying with a time
    // constant of 0.03 s, 1440 samples; each channel gets its own random values. The third hit
    // starts at 24000 + 96000 and ends by frame 129600.
    for (int hit = 0; hit < numHits; ++hit)
        for (int i = 0; i < rate / 5; ++i)
            for (int channel = 0; channel < 2; ++channel)
                track.setSample(channel, rate / 2 + hit * rate + i,
                                0.8f * std::exp(-static_cast<float>(i) / (0.03f * rate)) * (random.nextFloat() * 2.0f - 1.0f));
    return track;
}

TEST_F(RecordingTabTest, RecordedLayersArriveAtTheEndUnselectedAndReachTheTableWhenSelected)
{
    testing_support::fillList(list(), "G1{Kick,Snare*},Tom");
    const auto before = text();
    // Short preroll and postroll and a count limit of 2 mean recording should end after the second
    // of the three hits.
    params().setProperty(idRecPreroll, 50.0, nullptr);
    params().setProperty(idRecPostroll, 100.0, nullptr);
    params().setProperty(idRecCountLim, 2, nullptr);
    // The processor is prepared for 48 kHz and 480-sample blocks, matching the track and the loop
    // below.
    processor->prepareToPlay(48000.0, 480);
    makeTab();
    table = std::make_unique<SampleGroupPane>(editor.get());
    editor->addAndMakeVisible(*table);
    ASSERT_EQ(table->getRowLayers().size(), 1u);

    clickRecord();
    ASSERT_TRUE(static_cast<bool>(params().getProperty(idRecInput)));

    const auto track = drumHits(3);
    juce::AudioBuffer<float> block(2, 480);
    juce::MidiBuffer midi;
    // The 192000-frame track gives 400 blocks; GUI data is pulled every tenth block, every 4800
    // samples or 0.1 s.
    for (int start = 0, index = 0; start + 480 <= track.getNumSamples(); start += 480, ++index)
    {
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom(channel, 0, track, channel, start, 480);
        processor->processBlock(block, midi);
        if (index % 10 == 9)
            processor->updateGuiData();
    }

    EXPECT_FALSE(static_cast<bool>(params().getProperty(idRecInput))) << "a count of two ends recording";
    EXPECT_EQ(tab->recordButton->getButtonText(), "record");
    EXPECT_FALSE(tab->recordButton->getToggleState());

    ASSERT_EQ(list().getNumChildren(), 4);
    // The new layers follow the old text, each named with the base label and a running number.
    EXPECT_EQ(text(), before + ",Init 1,Init 2") << "appended at the end, the selection untouched";
    std::vector<juce::ValueTree> recorded { list().getChild(2), list().getChild(3) };
    for (const auto& layer : recorded)
    {
        EXPECT_TRUE(layer.hasType(idSample));
        EXPECT_FALSE(static_cast<bool>(layer.getProperty(plvq::idSelected, false)));
        EXPECT_TRUE(layer.getProperty(idData).isBinaryData());
    }
    // Recorded layers arrive unselected and so are not in the table, which keeps its one row.
    ASSERT_EQ(table->getRowLayers().size(), 1u) << "unselected layers are not the table's";

    for (auto layer : recorded)
        layer.setProperty(plvq::idSelected, true, nullptr);
    const auto& rows = table->getRowLayers();
    // Selecting the recorded layers adds them to the table after the existing row, in list order.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1], recorded[0]);
    EXPECT_EQ(rows[2], recorded[1]);
    EXPECT_EQ(table->getTable().getNumRows(), 3);
}
} // namespace
