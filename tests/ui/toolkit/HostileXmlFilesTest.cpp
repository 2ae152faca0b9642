// The two XML files every instance reads when it starts, the settings file and the colour scheme
// the editor opens with, made hostile: deeply nested, or with a document type that names
// /dev/zero or a FIFO. Each once took the whole process down or hung it; now the instance starts
// within a second with the default settings or the built-in colours.

#include "frame/ColourKeys.h"
#include "frame/GlobalSettings.h"
#include "frame/LibraryKeys.h"
#include "processor/Thudra3AudioProcessor.h"
#include "support/TestFifo.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/toolkit/ColourScheme.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

namespace
{
using plvq::GlobalSettings;
using plvq::PluginProcessor;

enum class Which
{
    settingsFile,
    colourScheme
};

enum class Content
{
    nesting,
    typeNamingDevZero,
    typeNamingFifo
};

/** The file as a damaged disk or a hostile sender would make it, with the entry each file holds
    (an unknown entity in it makes JUCE's parser load the external document type). */
juce::String hostileText(Which which, Content content, const juce::File& fifo)
{
    const bool settings = which == Which::settingsFile;
    const juce::String root = settings ? "PROPERTIES" : "colorscheme";
    const juce::String declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

    // Never closed, as a damaged file would be: the parser recurses on every opening tag.
    if (content == Content::nesting)
        return declaration + "<" + root + ">" + (settings ? "<VALUE name=\"guiscale\">" : "")
               + juce::String::repeatedString("<a>", settings ? 150000 : 100000);

    const auto external = content == Content::typeNamingDevZero ? juce::String("/dev/zero") : fifo.getFullPathName();
    const juce::String entry = settings ? "<VALUE name=\"guiscale\" val=\"&x;\"/>"
                                        : "<color id=\"&x;\" r=\"1\" g=\"2\" b=\"3\" a=\"255\"/>";
    return declaration + "<!DOCTYPE " + root + " SYSTEM \"" + external + "\">\n<" + root + ">" + entry + "</" + root
           + ">";
}

juce::File fileOf(Which which)
{
    return which == Which::settingsFile ? GlobalSettings::getSettingsFile()
                                        : PluginProcessor::getDataSubfolder("ColorSchemes").getChildFile("Bright.xml");
}

double threadSeconds()
{
    timespec now {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1.0e-9 * static_cast<double>(now.tv_nsec);
}

/** One block of loud input through the processor; false when any output sample is not finite. */
bool playsABlock(Thudra3AudioProcessor& processor)
{
    processor.prepareToPlay(48000.0, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    for (int i = 0; i < 256; ++i)
        for (int channel = 0; channel < 2; ++channel)
            buffer.setSample(channel, i, i % 64 == 0 ? 0.9f : 0.0f);
    juce::MidiBuffer midi;
    processor.processBlock(buffer, midi);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 256; ++i)
            if (! std::isfinite(buffer.getSample(channel, i)))
                return false;
    return true;
}

class HostileXmlFiles : public ::testing::Test
{
protected:
    HostileXmlFiles() { wipe(); }
    ~HostileXmlFiles() override { wipe(); }

    static void wipe()
    {
        PluginProcessor::getDataFolder().deleteRecursively();
        GlobalSettings::takeNotice();
    }
};

TEST_F(HostileXmlFiles, TheInstanceStartsWithinASecondWithDefaultsOrBuiltInColours)
{
    const struct
    {
        Which which;
        Content content;
        const char* what;
    } cases[] = {
        { Which::settingsFile, Content::nesting, "settings file, 150,000 nested elements" },
        { Which::settingsFile, Content::typeNamingDevZero, "settings file, document type naming /dev/zero" },
        { Which::settingsFile, Content::typeNamingFifo, "settings file, document type naming a FIFO" },
        { Which::colourScheme, Content::nesting, "colour scheme, 100,000 nested elements" },
        { Which::colourScheme, Content::typeNamingDevZero, "colour scheme, document type naming /dev/zero" },
        { Which::colourScheme, Content::typeNamingFifo, "colour scheme, document type naming a FIFO" },
    };

    // The first editor of a process loads its fonts; the time below is the hostile file's alone.
    {
        Thudra3AudioProcessor processor;
        plvq::ScalablePluginEditor wrapper(processor, std::make_unique<Thudra3GUI>(processor));
        testing_support::paintToImage(wrapper);
    }

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        wipe();
        const auto file = fileOf(c.which);
        ASSERT_TRUE(file.getParentDirectory().createDirectory());
        const TestFifo fifo(PluginProcessor::getDataFolder().getChildFile("pipe"));
        ASSERT_TRUE(fifo.isCreated());
        const auto text = hostileText(c.which, c.content, fifo.getFile());
        ASSERT_TRUE(file.replaceWithData(text.toRawUTF8(), text.getNumBytesAsUTF8()));

        {
            // Opening is where the files are read. Its time is the thread's own processor time,
            // which a busy machine does not stretch: a runaway read (/dev/zero) shows there, a
            // blocked one (the FIFO) in the FIFO's guard, and a crash ends the run.
            const auto started = threadSeconds();
            Thudra3AudioProcessor processor;
            auto inner = std::make_unique<Thudra3GUI>(processor);
            EXPECT_LT(threadSeconds() - started, 1.0);

            EXPECT_TRUE(playsABlock(processor));
            plvq::ScalablePluginEditor wrapper(processor, std::move(inner));
            auto& editor = *dynamic_cast<Thudra3GUI*>(wrapper.getInnerEditor());
            auto scripted = std::make_unique<testing_support::ScriptedUiServices>();
            auto& services = *scripted;
            editor.setUiServices(std::move(scripted));
            editor.showSettingsNotice();
            EXPECT_FALSE(testing_support::paintToImage(wrapper).isNull());

            for (const auto* key : plvq::colourKeys)
                EXPECT_EQ(editor.getSchemeColour(*key), plvq::ColourScheme::getBuiltInColour(key->toString()))
                    << key->toString();
            EXPECT_EQ(processor.globalParamsTree.getProperty(plvq::idGuiScale).toString(), "100.0");

            if (c.which == Which::settingsFile)
            {
                // Said once, where the user sees it, naming where the damaged file went.
                const auto keptAs = plvq::SettingsFile::setAsideFileFor(file);
                ASSERT_EQ(services.messages.size(), 1u);
                EXPECT_EQ(services.messages.front().request.title, GlobalSettings::noticeTitle);
                EXPECT_TRUE(services.messages.front().request.message.contains(keptAs.getFullPathName()));
                EXPECT_EQ(keptAs.loadFileAsString(), text);
                editor.showSettingsNotice();
                EXPECT_EQ(services.messages.size(), 1u);
            }
            else
            {
                EXPECT_TRUE(services.messages.empty());
                EXPECT_EQ(file.loadFileAsString(), text) << "a scheme file is only read";
            }
        }
        EXPECT_FALSE(fifo.wasOpened());

        // The last instance saved a new settings file in the damaged one's place.
        if (c.which == Which::settingsFile)
        {
            EXPECT_TRUE(GlobalSettings::getSettingsFile().loadFileAsString().contains("guiscale"));
        }
    }
}
} // namespace
