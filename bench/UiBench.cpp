// Figures for the editor: construction of the main editor in its scaling wrapper with the default
// state and its first full paint (the first editor of a process also makes the shared
// look-and-feel and reads the embedded typefaces: reported apart, with a second editor opened next
// to it, before the benchmarks run; --font-folder=DIR points JUCE's font list at DIR, as
// JUCE_FONT_PATH does, to show that figure does not depend on the fonts a system has), an editor
// reopened after the last one closed, a full repaint at 200 %, and one editor timer tick with the
// detector page shown (the processor's display data published, the tick, and a repaint of the
// page area), and the same tick for the trigger pane alone, fed at 30 Hz; and the preset menu
// over a folder that would take a whole-disk walk without its limits. Budgets: construction
// and first paint 100 ms, a full paint at 200 % 16 ms, a tick 2 ms. Figures go into issue notes,
// never into tests.
//
// --desktop-first makes JUCE's desktop before the first editor and reports it apart: the first
// component that needs it makes it, in any JUCE program, and JUCE 7.0.5 on Linux then runs
// /usr/bin/gsettings and waits for its answer wherever the display gives no theme name through
// XSETTINGS (no display, a bare X server, a window manager without a settings daemon). The fork
// also makes every page the process writes afterwards fault once.
//
// Run: ./build/bench/bench_ui [--font-folder=DIR] [--desktop-first] [benchmark options]
// Headless (no display needed). The processor writes its Init preset into the data folder: the
// program runs with HOME and the XDG folders pointed at a temporary folder that it removes at
// the end.

#include "BenchMain.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "processor/Thudra3AudioProcessor.h"
#include "sound/envelope/EnvelopeData.h"
#include "ui/detector/DetectorPane.h"
#include "ui/detector/TriggerPane.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/editor/presets/PresetGUIManager.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/modulation/EnvEditorSection.h"
#include "ui/modulation/EnvelopeEditor.h"
#include "ui/modulation/ModulationTab.h"
#include "ui/sound/OscillatorTab.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include "sound/sample/SampleWavEncoding.h"

#include <benchmark/benchmark.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <utility>

#include <sys/resource.h>

namespace juce
{
// JUCE's Linux message queue step: the benchmarks run the messages an edit leaves themselves.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
std::unique_ptr<plvq::ScalablePluginEditor> openEditor(Thudra3AudioProcessor& processor)
{
    return std::make_unique<plvq::ScalablePluginEditor>(processor, std::make_unique<Thudra3GUI>(processor));
}

/** Paints the whole wrapper into an image of its own (scaled) size, as a window would. */
void paintAll(juce::Component& component)
{
    juce::Image image(juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g(image);
    component.paintEntireComponent(g, false);
    benchmark::DoNotOptimize(image.getPixelAt(1, 1));
}

void constructionAndFirstPaint(benchmark::State& state)
{
    Thudra3AudioProcessor processor;
    // Keeps the shared look-and-feel alive between iterations, as a second editor in a host would.
    auto keeper = openEditor(processor);
    for (auto _ : state)
    {
        auto editor = openEditor(processor);
        paintAll(*editor);
    }
}
BENCHMARK(constructionAndFirstPaint)->Unit(benchmark::kMillisecond);

/** An editor opened again after the last one was closed, as when a user closes the plug-in's
    window and opens it later: the shared look-and-feel goes with the last editor and comes back
    with the next. */
void reopenedEditor(benchmark::State& state)
{
    Thudra3AudioProcessor processor;
    for (auto _ : state)
    {
        auto editor = openEditor(processor);
        paintAll(*editor);
    }
}
BENCHMARK(reopenedEditor)->Unit(benchmark::kMillisecond);

void fullPaint(benchmark::State& state)
{
    Thudra3AudioProcessor processor;
    processor.globalParamsTree.setProperty(plvq::idGuiScale, static_cast<int>(state.range(0)), nullptr);
    auto editor = openEditor(processor);
    for (auto _ : state)
        paintAll(*editor);
}
BENCHMARK(fullPaint)->ArgName("percent")->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

void timerTickOnTheDetectorPage(benchmark::State& state)
{
    Thudra3AudioProcessor processor;
    processor.stateTree.getChildWithName(plvq::idEq).getChildWithName(plvq::idParams)
        .setProperty(plvq::idVisible, true, nullptr);
    processor.prepareToPlay(48000.0, 512);
    auto editor = openEditor(processor);
    auto& inner = *dynamic_cast<Thudra3GUI*>(editor->getInnerEditor());
    juce::AudioBuffer<float> block(2, 512);
    juce::MidiBuffer midi;
    juce::Image image(juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
    for (auto _ : state)
    {
        state.PauseTiming();
        for (int i = 0; i < 4; ++i)
        {
            block.clear();
            block.setSample(0, 0, 0.9f);
            processor.processBlock(block, midi);
        }
        state.ResumeTiming();

        processor.updateGuiData();
        inner.timerCallback();
        juce::Graphics g(image);
        g.reduceClipRegion(inner.getDetectorPane().getBounds());
        editor->paintEntireComponent(g, false);
    }
    processor.releaseResources();
}
BENCHMARK(timerTickOnTheDetectorPage)->Unit(benchmark::kMicrosecond);

/** One editor timer tick with the trigger display fed at 30 Hz, as on the detector page: a
    thirtieth of a second of drums (a hit every quarter second, not timed), the processor's timer
    publishing the display data (the display decodes both blobs), and a repaint of the trigger
    pane. Budget 2 ms. */
void triggerPaneTickAt30Hz(benchmark::State& state)
{
    Thudra3AudioProcessor processor;
    processor.prepareToPlay(48000.0, 1600);
    plvq::PluginEditor editor(processor);
    editor.setSize(640, 270);
    TriggerPane pane(&editor);
    pane.setDisplayMode(TriggerDisplay::detectorMode);
    pane.setBounds(0, 0, 332, 240);
    editor.addAndMakeVisible(pane);
    juce::AudioBuffer<float> block(2, 1600);
    juce::MidiBuffer midi;
    juce::Image image(juce::Image::ARGB, pane.getWidth(), pane.getHeight(), true);
    int sample = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        block.clear();
        for (int i = 0; i < block.getNumSamples(); ++i, ++sample)
        {
            const auto sinceHit = sample % 12000;
            const auto v = 0.8f * std::exp(-static_cast<float>(sinceHit) / 960.0f)
                           * std::sin(static_cast<float>(sinceHit) * 0.0236f);
            block.setSample(0, i, v);
            block.setSample(1, i, v);
        }
        processor.processBlock(block, midi);
        state.ResumeTiming();

        processor.updateGuiData();
        juce::Graphics g(image);
        pane.paintEntireComponent(g, false);
    }
    processor.releaseResources();
}
BENCHMARK(triggerPaneTickAt30Hz)->Unit(benchmark::kMicrosecond);

/** The calling thread's processor time in milliseconds: steadier than the clock on a busy machine. */
double threadCpuMs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1.0e6;
}

/** Page faults of the process so far: a first editor touches code and heap pages no one touched
    before, and on a virtual machine each fault costs microseconds of processor time. */
long pageFaults()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

struct OneEditorFigures
{
    double clockMs = 0.0;
    double cpuMs = 0.0;
    double constructionCpuMs = 0.0;
    long faults = 0;
};

/** Opens one editor into `editor` and paints it whole, once, measured: milliseconds of the clock
    and of the thread's processor time (the construction's share apart), and the page faults.
    Not inlined, so that an instruction profiler can collect this call alone
    (valgrind --tool=callgrind --collect-atstart=no --toggle-collect='*openAndPaintOnce*'). */
__attribute__((noinline)) OneEditorFigures openAndPaintOnce(Thudra3AudioProcessor& processor,
                                                          std::unique_ptr<plvq::ScalablePluginEditor>& editor)
{
    OneEditorFigures figures;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto startCpu = threadCpuMs();
    const auto startFaults = pageFaults();
    editor = openEditor(processor);
    figures.constructionCpuMs = threadCpuMs() - startCpu;
    paintAll(*editor);
    figures.clockMs = juce::Time::getMillisecondCounterHiRes() - start;
    figures.cpuMs = threadCpuMs() - startCpu;
    figures.faults = pageFaults() - startFaults;
    return figures;
}

void printFigures(const char* what, const OneEditorFigures& figures)
{
    std::printf("%s, construction and first paint: %.1f ms (%.1f ms of processor time, %.1f ms of it construction; "
                "%ld page faults)\n",
                what, figures.clockMs, figures.cpuMs, figures.constructionCpuMs, figures.faults);
}

/** The first editor of the process, then a second one while the first is open (as a second
    instance's editor in a host), each once. */
void firstAndSecondEditor()
{
    Thudra3AudioProcessor processor;
    std::unique_ptr<plvq::ScalablePluginEditor> first, second;
    const auto firstFigures = openAndPaintOnce(processor, first);
    const auto secondFigures = openAndPaintOnce(processor, second);
    printFigures("first editor of the process", firstFigures);
    printFigures("second editor, the first one open", secondFigures);
}

/** The generator page over a list of 500 synth layers (no files to read), in an editor base. */
struct LayerListOf500
{
    LayerListOf500()
    {
        list = processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
        list.removeAllChildren(nullptr);
        for (int i = 0; i < 500; ++i)
        {
            juce::ValueTree layer(idSynth1);
            layer.setProperty(idLabel, "Synth " + juce::String(i), nullptr);
            list.appendChild(layer, nullptr);
        }
        editor.setSize(640, 270);
        page = std::make_unique<GeneratorPane>(&editor);
        editor.addAndMakeVisible(*page);
        page->setBounds(28, 28, 610, 240);
    }

    ~LayerListOf500() { page.reset(); }

    /** The work a change leaves for the message loop: the layer editor's rebind and the list's
        layout and paint. */
    void finish()
    {
        page->rebindNow();
        page->getLayerList().getTreeView().resized();
        juce::Graphics g(image);
        page->paintEntireComponent(g, false);
    }

    /** Back to no selection and no undo history between timed runs. */
    void deselectAll()
    {
        page->getLayerList().deselectAll();
        finish();
        processor.undoManager->clearUndoHistory();
    }

    Thudra3AudioProcessor processor;
    plvq::PluginEditor editor { processor };
    std::unique_ptr<GeneratorPane> page;
    juce::ValueTree list;
    juce::Image image { juce::Image::ARGB, 610, 240, true };
};

/** A structure change in a list of 500 layers: one layer moved from the end to the front (a
    removal and an insertion), then the rebind, layout and paint. Budget 50 ms. */
void layerListStructureChange(benchmark::State& state)
{
    LayerListOf500 fixture;
    auto* undo = fixture.processor.undoManager.get();
    for (auto _ : state)
    {
        auto layer = fixture.list.getChild(499);
        fixture.list.removeChild(layer, undo);
        fixture.list.addChild(layer, 0, undo);
        fixture.finish();
    }
}
BENCHMARK(layerListStructureChange)->Unit(benchmark::kMillisecond);

/** Grouping all 500 layers of the list into one group (ungrouped again between runs, not timed).
    Budget 50 ms. */
void layerListGroupAll(benchmark::State& state)
{
    LayerListOf500 fixture;
    auto* undo = fixture.processor.undoManager.get();
    plvq::setSelectedRecursive(fixture.list, true, undo, {});
    for (auto _ : state)
    {
        plvq::groupSelectedLayers(fixture.list, 1, undo);
        fixture.finish();
        state.PauseTiming();
        plvq::groupSelectedLayers(fixture.list, -1, undo);
        fixture.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(layerListGroupAll)->Unit(benchmark::kMillisecond);

/** Selecting all 500 layers (deselected again between runs, not timed). Budget 50 ms. */
void layerListSelectAll(benchmark::State& state)
{
    LayerListOf500 fixture;
    for (auto _ : state)
    {
        fixture.page->getLayerList().selectAll();
        fixture.finish();
        state.PauseTiming();
        fixture.deselectAll();
        state.ResumeTiming();
    }
}
BENCHMARK(layerListSelectAll)->Unit(benchmark::kMillisecond);

/** Selecting all 500 layers one "selected" change at a time with the sound editor rebound after
    every change, as if each change came in a message-loop turn of its own. Every rebind binds each
    page to all layers selected so far, so the whole costs the square of the count: the generator
    page makes the rebinds asked for within one turn once (layerListSelectAll is the product's
    select-all), and this figure shows what that saves. */
void layerListSelectAllRebindingEachChange(benchmark::State& state)
{
    LayerListOf500 fixture;
    auto* undo = fixture.processor.undoManager.get();
    for (auto _ : state)
    {
        for (auto layer : fixture.list)
        {
            layer.setProperty(plvq::idSelected, true, undo);
            fixture.page->rebindNow();
        }
        fixture.finish();
        state.PauseTiming();
        fixture.deselectAll();
        state.ResumeTiming();
    }
}
BENCHMARK(layerListSelectAllRebindingEachChange)->Unit(benchmark::kMillisecond);

/** One rebind of the sound editor with all 500 layers selected: what each change costs when the
    changes come one message-loop turn apart. */
void soundEditorRebindOver500SelectedLayers(benchmark::State& state)
{
    LayerListOf500 fixture;
    fixture.page->getLayerList().selectAll();
    fixture.finish();
    for (auto _ : state)
        fixture.page->getSoundEditor().updateFromSelection(fixture.list);
}
BENCHMARK(soundEditorRebindOver500SelectedLayers)->Unit(benchmark::kMillisecond);

/** The whole editor over a list of sample layers that name one short file (so they share one
    decoded copy), all selected, with the generator page showing and the detector page made. */
struct EditorOverSampleLayers
{
    explicit EditorOverSampleLayers(int layerCount)
    {
        const auto file = juce::File::getSpecialLocation(juce::File::tempDirectory)
                              .getNonexistentChildFile("thudra3-bench-hit", ".wav");
        juce::AudioBuffer<float> audio(1, 4800);
        for (int i = 0; i < audio.getNumSamples(); ++i)
            audio.setSample(0, i, 0.5f * std::exp(-static_cast<float>(i) / 600.0f) * std::sin(static_cast<float>(i) * 0.05f));
        writeWavFile(file, 48000.0, audio, 24);
        samplePath = file;

        list = processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
        list.removeAllChildren(nullptr);
        for (int i = 0; i < layerCount; ++i)
        {
            juce::ValueTree layer(idSample);
            layer.setProperty(idLabel, "Hit " + juce::String(i), nullptr);
            layer.setProperty(plvq::idFilePath, file.getFullPathName(), nullptr);
            layer.setProperty(idStorLoc, 1, nullptr);
            layer.setProperty(plvq::idSelected, true, nullptr);
            list.appendChild(layer, nullptr);
        }
        processor.getSamplePool().syncSounds(false);
        editor = openEditor(processor);
        inner = dynamic_cast<Thudra3GUI*>(editor->getInnerEditor());
        // As once the user has looked at the detector page: its trigger display, hidden, follows
        // the list's structure.
        inner->getDetectorPane();
        finish();
        processor.undoManager->clearUndoHistory();
    }

    ~EditorOverSampleLayers()
    {
        editor.reset();
        samplePath.deleteFile();
    }

    /** What the message loop does after an edit: deferred rebinds and rebuilds, then a paint. */
    void finish()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        juce::Graphics g(image);
        editor->paintEntireComponent(g, false);
    }

    void press(const juce::KeyPress& key) { inner->keyPressed(key); }

    Thudra3AudioProcessor processor;
    std::unique_ptr<plvq::ScalablePluginEditor> editor;
    Thudra3GUI* inner = nullptr;
    juce::ValueTree list;
    juce::File samplePath;
    juce::Image image { juce::Image::ARGB, 640, 270, true };
};

/** Undo of deleting every layer of the list (select all, Delete, Ctrl-Z), with the work it leaves
    for the message loop and a paint; redone between runs, not timed. Budgets: 500 layers 100 ms,
    5,000 layers 1 s. */
void undoDeletingAllLayers(benchmark::State& state)
{
    EditorOverSampleLayers fixture(static_cast<int>(state.range(0)));
    const juce::KeyPress undoKey('z', juce::ModifierKeys::commandModifier, 0);
    const juce::KeyPress redoKey('z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0);
    fixture.press(juce::KeyPress(juce::KeyPress::deleteKey));
    fixture.finish();
    for (auto _ : state)
    {
        fixture.press(undoKey);
        fixture.finish();
        state.PauseTiming();
        if (fixture.list.getNumChildren() != state.range(0))
            state.SkipWithError("the undo did not bring the layers back");
        fixture.press(redoKey);
        fixture.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(undoDeletingAllLayers)->ArgName("layers")->Arg(100)->Arg(500)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond);

/** Grouping every layer of the list into one group in the whole editor (the layer list's rows and
    the trigger display's level bands follow), with the work it leaves for the message loop and a
    paint; ungrouped again between runs, not timed. Budget 15 ms at 500 layers. */
void groupAllLayersInTheEditor(benchmark::State& state)
{
    EditorOverSampleLayers fixture(static_cast<int>(state.range(0)));
    auto* undo = fixture.processor.undoManager.get();
    for (auto _ : state)
    {
        plvq::groupSelectedLayers(fixture.list, 1, undo);
        fixture.finish();
        state.PauseTiming();
        if (fixture.list.getNumChildren() != 1)
            state.SkipWithError("the layers were not grouped");
        plvq::groupSelectedLayers(fixture.list, -1, undo);
        fixture.finish();
        state.ResumeTiming();
    }
}
BENCHMARK(groupAllLayersInTheEditor)->ArgName("layers")->Arg(500)->Unit(benchmark::kMillisecond);

/** The whole editor over one synth layer whose volume envelope has pointCount points 1 ms apart,
    its oscillator page (with the envelope graph) showing 0..1000 ms. */
struct EditorOverLongEnvelope
{
    explicit EditorOverLongEnvelope(int pointCount)
    {
        auto list = processor.stateTree.getChildWithName(idSampler).getChildWithName(idSList);
        list.removeAllChildren(nullptr);
        juce::ValueTree layer(idSynth1);
        layer.setProperty(plvq::idSelected, true, nullptr);
        list.appendChild(layer, nullptr);
        processor.getSamplePool().syncSounds(false);
        auto stages = layer.getChildWithName(plvq::idEnvVol).getChildWithName(plvq::idStages);
        stages.removeAllChildren(nullptr);
        for (int i = 0; i < pointCount; ++i)
        {
            const auto value = 0.5 + 0.4 * std::sin(static_cast<double>(i) * 0.1);
            stages.appendChild(plvq::EnvelopeData::createStage(value, i == 0 ? 0.0 : 1.0, 1.0 / 3, 1.0 / 3, 2.0 / 3, 2.0 / 3),
                               nullptr);
        }
        auto params = processor.stateTree.getChildWithName(idSampler).getChildWithName(plvq::idParams);
        params.setProperty(idSoundEditTab, 1, nullptr);
        auto view = params.getChildWithName(plvq::idVisRange);
        view.setProperty(plvq::idMin, 0.0, nullptr);
        view.setProperty(plvq::idMax, 1000.0, nullptr);

        editor = openEditor(processor);
        auto* inner = dynamic_cast<Thudra3GUI*>(editor->getInnerEditor());
        finish();
        auto* page = dynamic_cast<OscillatorTab*>(inner->getGeneratorPane().getSoundEditor().getPage(1));
        graph = &page->getVolumeEnvelope().getEnvelopeEditor();
        finish();
    }

    void finish()
    {
        while (juce::dispatchNextMessageOnSystemQueue(true))
        {
        }
        if (graph != nullptr)
        {
            juce::Graphics g(image);
            graph->paintEntireComponent(g, false);
        }
    }

    juce::MouseEvent event(plvq::GraphDragHandle& handle, juce::Point<float> inGraph, bool dragged) const
    {
        const auto now = juce::Time::getCurrentTime();
        const auto local = inGraph - handle.getPosition().toFloat();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), local,
                                juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &handle, &handle, now,
                                local, now, 1, dragged);
    }

    Thudra3AudioProcessor processor;
    std::unique_ptr<plvq::ScalablePluginEditor> editor;
    EnvelopeEditor* graph = nullptr;
    juce::Image image { juce::Image::ARGB, 420, 220, true };
};

/** One step of dragging one point of a long volume envelope (the point at 500 ms, moved a few
    pixels to and fro), with the work it leaves for the message loop and a repaint of the graph.
    Budget 16 ms at 10,000 points. */
void envelopePointDragStep(benchmark::State& state)
{
    EditorOverLongEnvelope fixture(static_cast<int>(state.range(0)));
    auto& handle = *fixture.graph->pointHandles[500];
    const auto start = handle.position;
    handle.mouseDown(fixture.event(handle, start, false));
    fixture.finish();
    int step = 0;
    for (auto _ : state)
    {
        const juce::Point<float> offset { static_cast<float>(step % 2 == 0 ? 3 : -2), static_cast<float>(step % 2 == 0 ? -4 : 3) };
        ++step;
        handle.mouseDrag(fixture.event(handle, handle.position + offset, true));
        fixture.finish();
    }
    handle.mouseUp(fixture.event(handle, handle.position, true));
}
BENCHMARK(envelopePointDragStep)->ArgName("points")->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);

/** An edit made on every selected layer at once and its undo: the modulation page's filter bounds
    switched to Hz over all layers of the kit, which stay selected, then Ctrl-Z, which restores the
    layers one write at a time while the page stays bound to all of them; each with the work it
    leaves for the message loop and a paint. */
void filterModeEditAndUndoOverAllLayers(benchmark::State& state)
{
    EditorOverSampleLayers fixture(static_cast<int>(state.range(0)));
    auto params = fixture.processor.stateTree.getChildWithName(idSampler).getChildWithName(plvq::idParams);
    params.setProperty(idSoundEditTab, 4, nullptr);
    fixture.finish();
    auto& page = *dynamic_cast<ModulationTab*>(fixture.inner->getGeneratorPane().getSoundEditor().getPage(4));
    const juce::KeyPress undoKey('z', juce::ModifierKeys::commandModifier, 0);
    for (auto _ : state)
    {
        page.getHzButton().triggerClick();
        fixture.finish();
        fixture.processor.undoManager->beginNewTransaction();
        fixture.press(undoKey);
        fixture.finish();
    }
}
BENCHMARK(filterModeEditAndUndoOverAllLayers)->ArgName("layers")->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond);

//==============================================================================
/** The preset menu over a preset folder that holds everything a careless user could put there:
    a link to "/", 10,000 presets in one folder, 20,000 files that are no presets, and a tree of
    400 folders seven levels deep. Budget: 100 ms an opening. */
void presetMenuOverAnyFolder(benchmark::State& state)
{
    const auto presets = plvq::PluginProcessor::getDataSubfolder("Presets").getChildFile("Hostile");
    presets.deleteRecursively();
    presets.createDirectory();
    juce::File("/").createSymbolicLink(presets.getChildFile("Root"), true);
    for (int i = 0; i < 20000; ++i)
        presets.getChildFile("Notes").getChildFile("note " + juce::String(i) + ".txt").create();
    for (int i = 0; i < 10000; ++i)
        presets.getChildFile("Kits").getChildFile("Kit " + juce::String(i) + ".thd3preset").create();
    for (int i = 0; i < 400; ++i)
        presets.getChildFile("Deep " + juce::String(i % 20) + "/a/b/c/d/e/f/" + juce::String(i)).createDirectory();

    Thudra3AudioProcessor processor;
    plvq::PresetGUIManager manager(processor.stateTree, {}, "thd3preset", false, presets,
                                   plvq::idLoadProgram.toString(), plvq::idExportProgram.toString());
    juce::Component anchor;
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.buildPresetMenu(&anchor, "Init", {}).getNumItems());
    state.counters["listed"] = static_cast<double>(manager.getItemFiles().size());
    presets.deleteRecursively();
}
BENCHMARK(presetMenuOverAnyFolder)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    const PrivateBenchHome home;
    if (! home.isValid())
        return 1;

    // Before JUCE starts: JUCE reads the variable when it first lists the system's fonts.
    const std::string fontFolderOption = "--font-folder=";
    bool desktopFirst = false;
    for (int i = 1; i < argc;)
    {
        const std::string argument = argv[i];
        if (argument.rfind(fontFolderOption, 0) == 0)
            setenv("JUCE_FONT_PATH", argv[i] + fontFolderOption.size(), 1);
        else if (argument == "--desktop-first")
            desktopFirst = true;
        else
        {
            ++i;
            continue;
        }
        for (int j = i; j + 1 < argc; ++j)
            argv[j] = argv[j + 1];
        --argc;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    if (desktopFirst)
    {
        const auto start = juce::Time::getMillisecondCounterHiRes();
        const auto startCpu = threadCpuMs();
        const auto startFaults = pageFaults();
        juce::Desktop::getInstance();
        std::printf("JUCE's desktop, made apart: %.1f ms (%.1f ms of processor time; %ld page faults)\n",
                    juce::Time::getMillisecondCounterHiRes() - start, threadCpuMs() - startCpu,
                    pageFaults() - startFaults);
    }
    firstAndSecondEditor();
    return runSelectedBenchmarks(argc, argv);
}
