// thudra3-render: draws the editor headless into a PNG (and its PDF snapshot into a PDF), for a
// given state or preset, page, layer selection and scale, or one component of it by name. The
// gallery script (scripts/render-gallery.sh) runs it over a list of cases; --cases runs such a
// list in one process. --report-fit lists every text of the editor's own that did not show whole
// while drawing (plvq::TextFit).
//
// The processor writes its data folder when it starts, so the tool runs in a private home folder
// of its own (removed at the end) unless --home names one: the pictures show the built-in
// defaults, never the user's settings. With --cases every case gets a new private home: the
// user-wide settings ("globalparams", mirrored into the settings file that every processor of the
// process shares) would otherwise carry one case's --scale or --set into the next.

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "processor/Thudra3AudioProcessor.h"
#include "ui/layers/SampleGroupPane.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/modulation/EnvLFOPane.h"
#include "ui/modulation/ModulationTab.h"
#include "ui/sound/OscillatorTab.h"
#include "ui/sound/SamplePane.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/toolkit/ScalablePluginEditor.h"
#include "ui/toolkit/TextFit.h"
#include "ui/toolkit/pdf/PdfSnapshot.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>
#include <map>

namespace juce
{
// JUCE's Linux message queue step; runDispatchLoopUntil needs modal loops, which are off.
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
const char* usage =
    "usage: thudra3-render [options] --out FILE.png\n"
    "  --state FILE        restore a saved state (binary or XML) first\n"
    "  --preset FILE       load a preset file first\n"
    "  --page NAME         detector, generator or settings (default: what the state says)\n"
    "  --select LIST       select the layers at these positions of the list (0,2,...)\n"
    "  --set NODE:KEY=VAL  set a property first: NODE is a path of node types below the root\n"
    "                      (params, eq/params, globalparams, ...); VAL a number, true/false or text\n"
    "  --scale PERCENT     the editor's \"guiscale\" (default 100)\n"
    "  --component NAME    draw only the first component of that name (e.g. PresetSection)\n"
    "  --pane NAME         draw one pane on its own, bound to the state's layers: sample, sort,\n"
    "                      oscillator, customenv, modulation\n"
    "  --out FILE.png      the picture\n"
    "  --pdf FILE.pdf      also write the PDF snapshot there\n"
    "  --home FOLDER       use this home folder (default: a private one, removed afterwards)\n"
    "  --report-fit        list the editor's own texts that were cut, squeezed, wrapped, clipped,\n"
    "                      hidden under a widget, crossed by a tick or drawn with a character the\n"
    "                      embedded faces lack, one line each\n"
    "  --cases FILE        render every case of FILE (lines \"name  options\", as in\n"
    "                      scripts/gallery-cases.txt) into name.png, in one process; each case\n"
    "                      starts from the settings a process of its own would have\n";

using Options = std::map<juce::String, juce::StringArray>;

/** The options of a command line or a cases line; false (with a message) on a malformed one. */
bool parseOptions(const juce::StringArray& words, Options& options)
{
    for (int i = 0; i < words.size(); ++i)
    {
        if (words[i] == "--report-fit")
        {
            options[words[i]].add("on");
            continue;
        }
        if (! words[i].startsWith("--") || i + 1 >= words.size())
        {
            std::fprintf(stderr, "thudra3-render: bad argument %s\n%s", words[i].toRawUTF8(), usage);
            return false;
        }
        options[words[i]].add(words[i + 1]);
        ++i;
    }
    return true;
}

void pumpMessages(int milliseconds)
{
    const auto start = juce::Time::getMillisecondCounter();
    while (static_cast<int>(juce::Time::getMillisecondCounter() - start) < milliseconds)
        if (! juce::dispatchNextMessageOnSystemQueue(true))
            juce::Thread::sleep(1);
}

juce::var parseValue(const juce::String& text)
{
    if (text == "true" || text == "false")
        return text == "true";
    if (text.containsOnly("-+.0123456789eE") && text.containsAnyOf("0123456789"))
        return text.containsAnyOf(".eE") ? juce::var(text.getDoubleValue()) : juce::var(text.getIntValue());
    return text;
}

/** NODE:KEY=VALUE on the processor's tree; false when the node is missing or the form is wrong. */
bool setProperty(Thudra3AudioProcessor& processor, const juce::String& assignment)
{
    const auto path = assignment.upToFirstOccurrenceOf(":", false, false);
    const auto rest = assignment.fromFirstOccurrenceOf(":", false, false);
    const auto key = rest.upToFirstOccurrenceOf("=", false, false);
    if (path.isEmpty() || key.isEmpty() || ! rest.contains("="))
        return false;
    auto node = processor.stateTree;
    for (const auto& type : juce::StringArray::fromTokens(path, "/", ""))
        node = node.getChildWithName(juce::Identifier(type));
    if (! node.isValid())
        return false;
    node.setProperty(juce::Identifier(key), parseValue(rest.fromFirstOccurrenceOf("=", false, false)), nullptr);
    return true;
}

juce::Component* findByName(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getName() == name)
            return child;
        if (auto* found = findByName(*child, name))
            return found;
    }
    return nullptr;
}

int fail(const juce::String& message)
{
    std::fprintf(stderr, "thudra3-render: %s\n", message.toRawUTF8());
    return 1;
}

/** An empty home folder of the tool's own, named in HOME while it lives and removed afterwards, so
    that a processor made meanwhile starts from the data folder and user-wide settings of a first
    start. Made and destroyed with no processor alive: the last one writes the settings file. */
class PrivateHome
{
public:
    PrivateHome()
    {
        char pattern[] = "/tmp/thudra3-render-XXXXXX";
        if (mkdtemp(pattern) != nullptr)
        {
            folder = juce::File(pattern);
            setenv("HOME", pattern, 1);
        }
    }

    ~PrivateHome()
    {
        if (folder != juce::File())
            folder.deleteRecursively();
    }

    bool wasMade() const { return folder != juce::File(); }

private:
    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE(PrivateHome)
};

int render(const Options& options)
{
    auto option = [&options](const char* name) -> juce::String
    {
        const auto found = options.find(name);
        return found != options.end() ? found->second[found->second.size() - 1] : juce::String();
    };
    const juce::File out = juce::File::getCurrentWorkingDirectory().getChildFile(option("--out"));
    if (option("--out").isEmpty())
        return fail("--out is missing\n" + juce::String(usage));

    auto processor = std::make_unique<Thudra3AudioProcessor>();
    pumpMessages(20);

    if (const auto state = option("--state"); state.isNotEmpty())
    {
        juce::MemoryBlock bytes;
        if (! juce::File::getCurrentWorkingDirectory().getChildFile(state).loadFileAsData(bytes))
            return fail("cannot read the state " + state);
        if (auto result = processor->restoreStateInformation(bytes.getData(), bytes.getSize()); result.failed())
            return fail("the state is refused: " + result.getErrorMessage());
    }
    if (const auto preset = option("--preset"); preset.isNotEmpty())
        processor->loadPresetFile(juce::File::getCurrentWorkingDirectory().getChildFile(preset));

    if (const auto found = options.find("--set"); found != options.end())
        for (const auto& assignment : found->second)
            if (! setProperty(*processor, assignment))
                return fail("cannot set " + assignment);

    const auto page = option("--page");
    auto eqParams = processor->stateTree.getChildWithName(plvq::idEq).getChildWithName(plvq::idParams);
    if (page == "detector" || page == "generator")
        eqParams.setProperty(plvq::idVisible, page == "detector", nullptr);
    else if (page.isNotEmpty() && page != "settings")
        return fail("unknown page " + page);

    if (const auto select = option("--select"); select.isNotEmpty())
    {
        const auto list = processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList);
        std::vector<juce::ValueTree> layers;
        plvq::collectLayers(list, layers, false);
        for (const auto& index : juce::StringArray::fromTokens(select, ",", ""))
        {
            const int i = index.getIntValue();
            if (i < 0 || i >= static_cast<int>(layers.size()))
                return fail("no layer at position " + index);
            layers[static_cast<size_t>(i)].setProperty(plvq::idSelected, true, nullptr);
        }
    }

    if (const auto scale = option("--scale"); scale.isNotEmpty())
        processor->globalParamsTree.setProperty(plvq::idGuiScale, scale.getDoubleValue(), nullptr);

    const auto reportFit = options.count("--report-fit") != 0;
    if (reportFit)
        plvq::TextFit::startRecording();

    auto wrapper = std::make_unique<plvq::ScalablePluginEditor>(*processor,
                                                                std::make_unique<Thudra3GUI>(*processor));
    auto& editor = *dynamic_cast<Thudra3GUI*>(wrapper->getInnerEditor());
    if (page == "settings")
        editor.showSettingsPage();
    pumpMessages(150);

    juce::Component* target = wrapper.get();
    float scale = 1.0f;
    std::unique_ptr<SamplePane> samplePane;
    std::unique_ptr<SampleGroupPane> sortPane;
    std::unique_ptr<OscillatorTab> oscillatorPane;
    std::unique_ptr<EnvLFOPane> customEnvelopePane;
    std::unique_ptr<ModulationTab> modulationPane;
    if (const auto pane = option("--pane"); pane.isNotEmpty())
    {
        if (pane == "sort")
        {
            sortPane = std::make_unique<SampleGroupPane>(&editor);
            editor.addAndMakeVisible(*sortPane);
            target = sortPane.get();
        }
        else if (pane == "sample")
        {
            samplePane = std::make_unique<SamplePane>(&editor);
            editor.addAndMakeVisible(*samplePane);
            samplePane->bindToLayers(processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList));
            target = samplePane.get();
        }
        else if (pane == "oscillator")
        {
            oscillatorPane = std::make_unique<OscillatorTab>(&editor);
            editor.addAndMakeVisible(*oscillatorPane);
            const auto list = processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList);
            oscillatorPane->bindToLayers(plvq::collectLayersIntoMultiValueTree(list, true));
            target = oscillatorPane.get();
        }
        else if (pane == "customenv")
        {
            customEnvelopePane = std::make_unique<EnvLFOPane>(&editor);
            editor.addAndMakeVisible(*customEnvelopePane);
            const auto list = processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList);
            customEnvelopePane->bindToLayers(plvq::collectLayersIntoMultiValueTree(list, true));
            target = customEnvelopePane.get();
        }
        else if (pane == "modulation")
        {
            modulationPane = std::make_unique<ModulationTab>(&editor);
            editor.addAndMakeVisible(*modulationPane);
            const auto list = processor->stateTree.getChildWithName(idSampler).getChildWithName(idSList);
            modulationPane->bindToLayers(plvq::collectLayersIntoMultiValueTree(list, true));
            target = modulationPane.get();
        }
        else
        {
            return fail("unknown pane " + pane);
        }
        pumpMessages(50);
        scale = wrapper->getGuiScaleFactor();
    }
    else if (const auto name = option("--component"); name.isNotEmpty())
    {
        target = findByName(editor, name);
        if (target == nullptr)
            return fail("no component named " + name);
        scale = wrapper->getGuiScaleFactor();
    }

    const auto image = target->createComponentSnapshot(target->getLocalBounds(), true, scale);
    out.deleteFile();
    juce::FileOutputStream stream(out);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream(image, stream))
        return fail("cannot write " + out.getFullPathName());
    stream.flush();

    if (const auto pdf = option("--pdf"); pdf.isNotEmpty())
        if (! plvq::writePdfSnapshotTo(editor, juce::File::getCurrentWorkingDirectory().getChildFile(pdf)))
            return fail("cannot write the PDF " + pdf);

    if (reportFit)
        for (const auto& note : plvq::TextFit::stopRecording())
            std::printf("%s%s\n", option("--case-name").isEmpty() ? "" : (option("--case-name") + ": ").toRawUTF8(),
                        plvq::TextFit::describe(note).toRawUTF8());

    samplePane.reset();
    sortPane.reset();
    oscillatorPane.reset();
    wrapper.reset();
    processor.reset();
    return 0;
}

/** Every case of the file, each with the shared options added; the first failure's code. Each case
    draws what a process of its own would: in a home of its own unless --home names one (then the
    cases share it, as processes run one after another would). */
int renderCases(const juce::File& file, const Options& shared)
{
    juce::StringArray lines;
    file.readLines(lines);
    if (lines.isEmpty())
        return fail("cannot read the cases " + file.getFullPathName());
    int result = 0;
    for (const auto& line : lines)
    {
        const auto words = juce::StringArray::fromTokens(line, " \t", "");
        auto cleaned = words;
        cleaned.removeEmptyStrings();
        if (cleaned.isEmpty() || cleaned[0].startsWith("#"))
            continue;
        Options options = shared;
        options.erase("--cases");
        if (! parseOptions(juce::StringArray(cleaned.begin() + 1, cleaned.size() - 1), options))
            return 1;
        options["--out"] = juce::StringArray(cleaned[0] + ".png");
        options["--case-name"] = juce::StringArray(cleaned[0]);
        std::unique_ptr<PrivateHome> home;
        if (const auto named = options.find("--home"); named != options.end())
        {
            setenv("HOME", named->second[named->second.size() - 1].toRawUTF8(), 1);
        }
        else
        {
            home = std::make_unique<PrivateHome>();
            if (! home->wasMade())
                return fail("cannot make a private home folder");
        }
        if (const auto code = render(options); code != 0 && result == 0)
            result = code;
    }
    return result;
}
} // namespace

int main(int argc, char** argv)
{
    juce::StringArray words;
    for (int i = 1; i < argc; ++i)
    {
        words.add(juce::String::fromUTF8(argv[i]));
        if (words[i - 1] == "--help" || words[i - 1] == "-h")
        {
            std::printf("%s", usage);
            return 0;
        }
    }
    Options options;
    if (! parseOptions(words, options))
        return 1;

    const bool runsCases = options.count("--cases") != 0;
    std::unique_ptr<PrivateHome> privateHome;
    if (const auto home = options.find("--home"); home != options.end())
    {
        setenv("HOME", home->second[0].toRawUTF8(), 1);
    }
    else if (! runsCases)
    {
        privateHome = std::make_unique<PrivateHome>();
        if (! privateHome->wasMade())
            return fail("cannot make a private home folder");
    }
    for (const char* xdg : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" })
        unsetenv(xdg);
    // Everything is drawn into images: name no X server, or JUCE would connect to ":0.0" when DISPLAY
    // is unset and the tool would depend on (and die with) a server it never uses.
    setenv("DISPLAY", ":headless", 1);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI gui;
        if (runsCases)
            result = renderCases(juce::File::getCurrentWorkingDirectory().getChildFile(options["--cases"][0]),
                                 options);
        else
            result = render(options);
    }
    privateHome.reset();
    return result;
}
