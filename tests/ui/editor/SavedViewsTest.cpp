// Every view the editor makes comes back from a saved state exactly as it was: the time view that
// the waveform and envelope pages share, a layer's own view and an envelope's own view, whichever
// button, slider, scroll or action made it. A shared view that no page could have made becomes
// the view a new instance shows.

#include "frame/LibraryKeys.h"
#include "frame/MultiValueTree.h"
#include "frame/ProductKeys.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/modulation/EnvEditorSection.h"
#include "ui/sound/SamplePane.h"
#include "ui/support/InternalSampleLayer.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include <functional>
#include <memory>
#include <vector>

using namespace plvq;

namespace
{
/** A processor with one selected internal sample layer of 1 s at 44.1 kHz, the main editor, and
    beside it the waveform page and a volume envelope section, both bound to the selection. */
struct Rig
{
    Rig()
    {
        wrapper = std::make_unique<ScalablePluginEditor>(processor, std::make_unique<Thudra3GUI>(processor));
        editor().setUiServices(std::make_unique<testing_support::ScriptedUiServices>());
        layer = addSample(44100, 44100.0);
        layer.setProperty(idSelected, true, nullptr);

        pane = std::make_unique<SamplePane>(&editor());
        section = std::make_unique<EnvEditorSection>(&editor());
        section->setBounds(0, 0, 428, 216);
        bind();
    }

    Thudra3GUI& editor() const { return *dynamic_cast<Thudra3GUI*>(wrapper->getInnerEditor()); }
    juce::ValueTree sampler() const { return processor.stateTree.getChildWithName(idSampler); }
    juce::ValueTree layerList() const { return sampler().getChildWithName(idSList); }
    juce::ValueTree view() const { return sampler().getChildWithName(idParams).getChildWithName(idVisRange); }

    /** An internal sample layer of silence, appended and loaded as the editor's additions are. */
    juce::ValueTree addSample(int frames, double rate)
    {
        juce::AudioBuffer<float> audio(1, frames);
        audio.clear();
        return testing_support::appendInternalSample(processor, audio, rate);
    }

    void bind()
    {
        pane->bindToLayers(layerList());
        section->bindToEnvelopes(MultiValueTree({ layer }, idEnvVol), MultiValueTree());
    }

    void setActive(int start, int end)
    {
        layer.getChildWithName(idActRange).setProperty(idMin, start, nullptr).setProperty(idMax, end, nullptr);
    }

    void setView(const juce::var& min, const juce::var& max)
    {
        view().setProperty(idMin, min, nullptr).setProperty(idMax, max, nullptr);
    }

    void click(juce::Button& button) { pane->buttonClicked(&button); }

    Thudra3AudioProcessor processor;
    std::unique_ptr<ScalablePluginEditor> wrapper;
    std::unique_ptr<SamplePane> pane;
    std::unique_ptr<EnvEditorSection> section;
    juce::ValueTree layer;
};

/** One "visrange" node: where it lies (types and child indices), whether it is the shared view
    of "sampler" "params", and its ends. */
struct View
{
    juce::String where;
    bool shared;
    double min;
    double max;

    bool operator==(const View& other) const { return where == other.where && min == other.min && max == other.max; }
};

std::ostream& operator<<(std::ostream& out, const View& v)
{
    return out << v.where << " " << juce::String(v.min, 17) << " .. " << juce::String(v.max, 17);
}

void collectViews(const juce::ValueTree& node, const juce::String& where, std::vector<View>& views)
{
    for (int i = 0; i < node.getNumChildren(); ++i)
    {
        const auto child = node.getChild(i);
        const auto path = where + "/" + child.getType().toString() + juce::String(i);
        if (child.hasType(idVisRange))
        {
            const bool shared = node.hasType(idParams) && node.getParent().hasType(idSampler);
            views.push_back({ path, shared, static_cast<double>(child[idMin]), static_cast<double>(child[idMax]) });
        }
        collectViews(child, path, views);
    }
}

std::vector<View> viewsOf(const juce::ValueTree& root)
{
    std::vector<View> views;
    collectViews(root, {}, views);
    return views;
}

/** A file of silence. */
juce::File writeWav(const juce::File& file, int frames, double rate)
{
    juce::WavAudioFormat format;
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(new juce::FileOutputStream(file), rate, 1, 16, {}, 0));
    juce::AudioBuffer<float> audio(1, frames);
    audio.clear();
    writer->writeFromAudioSampleBuffer(audio, 0, frames);
    return file;
}

using SavedViews = testing_support::ProcessorTest;

TEST_F(SavedViews, EveryViewTheEditorMakesComesBackExactlyFromASavedState)
{
    const auto folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("views", "");
    folder.createDirectory();

    const struct
    {
        const char* what;
        std::function<void(Rig&)> act;
        bool refused; // the shared view comes back as a new instance's view
    } rows[] = {
        // The waveform page's buttons on the 1 s sample, from the view 0 .. 1000 ms.
        { "S", [](Rig& r) { r.click(*r.pane->showStartButton); }, false },
        { "E", [](Rig& r) { r.click(*r.pane->showEndButton); }, false },
        { "R", [](Rig& r) { r.click(*r.pane->showRangeButton); }, false },
        { "R, then E", [](Rig& r) { r.click(*r.pane->showRangeButton); r.click(*r.pane->showEndButton); }, false },
        { "R, then the start dragged to the end, the view following it",
          [](Rig& r)
          {
              r.click(*r.pane->showRangeButton);
              juce::Point<float> by { 1000.0f, 1.0f };
              r.pane->waveformDisplay->handleMoved(r.pane->waveformDisplay->startMarkerHandle.get(), by);
          },
          false },
        { "the waveform page's slider at both ends, the start half way",
          [](Rig& r)
          {
              r.setActive(22050, 44100);
              r.bind();
              r.pane->sampleTimeSlider->setMinAndMaxValues(0.0, 1.0, juce::sendNotificationSync);
          },
          false },
        // The envelope pages' slider and graph.
        { "E, then the envelope slider's lower end at the start",
          [](Rig& r)
          {
              r.click(*r.pane->showEndButton);
              r.section->getViewRangeSlider().setMinValue(0.0, juce::sendNotificationSync);
          },
          false },
        { "the envelope graph scrolled at its right edge",
          [](Rig& r)
          {
              auto& graph = r.section->getEnvelopeEditor();
              for (int i = 0; i < 40; ++i)
                  graph.autoScrollTimeRange(graph.getWidth() - 1);
          },
          false },
        { "the envelope graph's R key",
          [](Rig& r) { EXPECT_TRUE(r.section->getEnvelopeEditor().keyPressed(juce::KeyPress('r'))); }, false },
        // A dropped file one frame over a second fits the view to its length (in single precision).
        { "a dropped file fitted",
          [&folder](Rig& r)
          {
              r.processor.globalParamsTree.setProperty(idSelectSamplesOnLoad, true, nullptr);
              const auto file = writeWav(folder.getChildFile("long.wav"), 44101, 44100.0);
              r.editor().addSampleFiles({ file.getFullPathName() }, r.layerList(), -1);
              r.processor.globalParamsTree.setProperty(idSelectSamplesOnLoad, false, nullptr);
          },
          false },
        // The layers' own views and their envelopes' views.
        { "a layer's own view over its whole sample at 22 kHz", [](Rig& r) { r.addSample(22001, 22000.0); }, false },
        { "a portable preset's layer views",
          [](Rig& r)
          {
              r.setActive(11025, 44100);
              r.processor.makePresetPortable();
          },
          false },
        { "a crop",
          [](Rig& r)
          {
              r.setActive(11025, 44100);
              EXPECT_TRUE(r.processor.cropInternalSample(static_cast<int>(r.layer[idStorage])));
          },
          false },
        { "an envelope's view completed from a 2 s active range",
          [](Rig& r)
          {
              auto added = r.addSample(88200, 44100.0);
              auto envelope = added.getChildWithName(idEnvMod);
              envelope.removeChild(envelope.getChildWithName(idVisRange), nullptr);
              r.processor.getSamplePool().ensureLayerProperties(added);
          },
          false },
        // Shared views that no page makes.
        { "ends beyond any view", [](Rig& r) { r.setView(1.0e308, 1.0e308); }, true },
        { "one end beyond any view", [](Rig& r) { r.setView(-1.0e308, 500.0); }, true },
        { "an end beyond any view, as a preset file's text", [](Rig& r) { r.setView(0.0, "1e308"); }, true },
        { "the ends the wrong way round", [](Rig& r) { r.setView(600.0, 400.0); }, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        juce::MemoryBlock state;
        std::vector<View> saved;
        {
            Rig rig;
            const auto before = viewsOf(rig.processor.stateTree);
            row.act(rig);
            saved = viewsOf(rig.processor.stateTree);
            ASSERT_NE(saved, before) << "the row makes a view";
            rig.processor.getStateInformation(state);
        }

        Thudra3AudioProcessor reloaded;
        reloaded.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
        auto expected = saved;
        for (auto& view : expected)
            if (row.refused && view.shared)
                view = { view.where, true, 0.0, 1000.0 };
        const auto restored = viewsOf(reloaded.stateTree);
        ASSERT_EQ(restored.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(restored[i], expected[i]);
    }
    folder.deleteRecursively();
}
} // namespace
