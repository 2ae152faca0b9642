/*
 * Tests the PDF snapshot writer against a scene holding one of each kind of drawing, checking the
 * written file with the poppler command-line tools when they are installed. The fixture gives
 * every test its own fresh temporary folder and deletes it afterwards, and FolderServices points
 * the Pictures folder at a chosen path inside it. The tests cover page size and rendering at two
 * GUI scales, the free-name rule for repeated snapshots and creating a missing Pictures folder.
 * They also cover failures, which must return an empty file, leave nothing behind and reset the
 * global pdfSnapshotContext to null.
 */
#include "ui/toolkit/PdfSnapshotContext.h"
#include "ui/toolkit/pdf/PdfSnapshot.h"

#include "ui/support/ScriptedUiServices.h"
#include "ui/toolkit/LookNFeelFixture.h"

#include <gtest/gtest.h>

namespace
{
using testing_support::LookNFeelTest;

/** A child painted through a transparency layer (its alpha is below 1); it records the snapshot
    context it sees while painting. */
class LayerChild : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        // Copies the global context while painting, so a test can check afterwards that drawing
        // ran inside one even though the global is back to null.
        seenContext = plvq::pdfSnapshotContext;
        // True here means the child was drawn into the vector PDF context rather than into a
        // bitmap.
        seenVector = g.isVectorDevice();
        g.fillAll(juce::Colours::blue);
    }

    juce::LowLevelGraphicsContext* seenContext = nullptr;
    bool seenVector = false;
};

/** A child that fills itself with one colour. */
class PlainChild : public juce::Component
{
public:
    explicit PlainChild(juce::Colour c) : colour(c) {}
    void paint(juce::Graphics& g) override { g.fillAll(colour); }
    juce::Colour colour;
};

/** One of each kind of drawing, in areas large enough to probe away from their edges. */
class Scene : public juce::Component
{
public:
    Scene()
    {
        // A 2 x 2 image with four distinct corner colours. Stretched to 96 px with low resampling,
        // each quadrant becomes a solid 48 px block that a probe can hit.
        picture = juce::Image(juce::Image::ARGB, 2, 2, true);
        picture.setPixelAt(0, 0, juce::Colours::red);
        picture.setPixelAt(1, 0, juce::Colours::lime);
        picture.setPixelAt(0, 1, juce::Colours::blue);
        picture.setPixelAt(1, 1, juce::Colours::yellow);
        // Half alpha makes this child paint through a transparency layer.
        child.setAlpha(0.5f);
        addAndMakeVisible(child);
        // An opaque child is cut out of the parent's clip; a transformed one draws through a transform.
        opaqueChild.setOpaque(true);
        addAndMakeVisible(opaqueChild);
        addAndMakeVisible(scaledChild);
        setSize(640, 270);
        child.setBounds(20, 220, 200, 40);
        opaqueChild.setBounds(440, 220, 40, 40);
        scaledChild.setBounds(0, 0, 15, 10);
        // The 15 x 10 child is scaled by 2 and moved to (500, 220), so it covers 500..530 by
        // 220..240.
        scaledChild.setTransform(juce::AffineTransform::scale(2.0f).translated(500.0f, 220.0f));
    }

    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xffe0e0e0));
        g.setColour(juce::Colours::red);
        g.fillRect(20, 20, 100, 80);
        g.setGradientFill(
            juce::ColourGradient(juce::Colours::blue, 140.0f, 0.0f, juce::Colours::lime, 340.0f, 0.0f, false));
        g.fillRect(140, 20, 200, 80);
        juce::Path ellipse;
        ellipse.addEllipse(380.0f, 20.0f, 100.0f, 80.0f);
        g.setColour(juce::Colours::darkorange);
        g.fillPath(ellipse);
        g.setColour(juce::Colours::black);
        g.strokePath(ellipse, juce::PathStrokeType(3.0f));
        g.setImageResamplingQuality(juce::Graphics::lowResamplingQuality);
        g.drawImage(picture, juce::Rectangle<float>(520.0f, 20.0f, 96.0f, 96.0f),
                    juce::RectanglePlacement::stretchToFit);
        g.setFont(juce::Font(40.0f, juce::Font::bold));
        g.drawText("Thudra3 snapshot", textArea, juce::Justification::centredLeft, false);
        // Only the 300..350 part of the purple rectangle survives the clip; x = 380 shows the
        // background.
        g.saveState();
        g.reduceClipRegion(300, 220, 50, 40);
        g.setColour(juce::Colours::purple);
        g.fillRect(300, 220, 100, 40);
        // Restoring the state ends the clip, so later drawing is not cut to this region.
        g.restoreState();
    }

    const juce::Rectangle<int> textArea { 20, 140, 460, 60 };
    juce::Image picture;
    LayerChild child;
    PlainChild opaqueChild { juce::Colours::green };
    PlainChild scaledChild { juce::Colours::cyan };
};

/** Services whose Pictures folder is the given one, returned as it is (not created). */
class FolderServices : public testing_support::ScriptedUiServices
{
public:
    explicit FolderServices(juce::File f) : folder(std::move(f)) {}
    // Returns the folder unchanged, so a test can name one that does not exist, cannot exist or is
    // empty.
    juce::File picturesFolder() override { return folder; }
    juce::File folder;
};

struct ToolResult
{
    bool ran = false;
    juce::String output;
};

// Runs a command and reads all of its output. ran is true only when the process started and exited
// with code 0; a start failure gives an empty result.
ToolResult runTool(const juce::StringArray& arguments)
{
    juce::ChildProcess process;
    if (! process.start(arguments))
        return {};
    auto output = process.readAllProcessOutput();
    // Waits at most 10 seconds before the exit code is read.
    process.waitForProcessToFinish(10000);
    return { process.getExitCode() == 0, output };
}

/** The value of a "Key: value" line of pdfinfo's output. */
juce::String infoField(const juce::String& output, const juce::String& key)
{
    // Returns the trimmed text after the first colon of the first line whose part before that
    // colon equals the key, or an empty string when no line matches.
    for (const auto& line : juce::StringArray::fromLines(output))
        if (line.upToFirstOccurrenceOf(":", false, false) == key)
            return line.fromFirstOccurrenceOf(":", false, false).trim();
    return {};
}

// Each tool must run with -v and exit 0; one missing tool makes the whole check fail.
bool havePoppler()
{
    for (const auto* tool : { "pdfinfo", "pdftoppm", "pdfimages", "pdffonts" })
        if (! runTool({ tool, "-v" }).ran)
            return false;
    return true;
}

class PdfSnapshotTest : public LookNFeelTest
{
protected:
    PdfSnapshotTest()
    {
        // A fresh child of the temp directory that does not yet exist, so tests never see each
        // other's files.
        folder = juce::File::getSpecialLocation(juce::File::tempDirectory).getNonexistentChildFile("pdfsnapshot", "");
        folder.createDirectory();
    }

    ~PdfSnapshotTest() override { folder.deleteRecursively(); }

    // Lists visible entries, both files and folders, sorted case-sensitively.
    static juce::StringArray namesIn(const juce::File& dir)
    {
        juce::StringArray names;
        for (const auto& entry : juce::RangedDirectoryIterator(dir, false, "*", juce::File::findFilesAndDirectories
                                                                                     | juce::File::ignoreHiddenFiles))
            names.add(entry.getFile().getFileName());
        names.sort(false);
        return names;
    }

    // Every child minus the visible ones leaves the number of hidden entries, so a leftover hidden
    // temporary file makes this nonzero.
    static int hiddenFilesIn(const juce::File& dir)
    {
        return dir.getNumberOfChildFiles(juce::File::findFilesAndDirectories) - namesIn(dir).size();
    }

    /** Dark pixels inside the area, for a coarse comparison of text. */
    static int darkPixels(const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;
        // Walks every pixel of the area; a brightness below 0.3 counts as ink.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt(x, y).getBrightness() < 0.3f ? 1 : 0;
        return count;
    }

    juce::File folder;
};

TEST_F(PdfSnapshotTest, OnePageOfTheUnscaledSizeMatchingTheImageRenderAtEveryGuiScale)
{
    // Without these tools nothing can be checked, so the test is skipped rather than failed.
    if (! havePoppler())
        GTEST_SKIP() << "pdfinfo/pdftoppm (poppler-utils) are not installed";

    for (const float guiScale : { 1.0f, 1.5f })
    {
        SCOPED_TRACE(guiScale);
        juce::Component wrapper;
        Scene scene;
        wrapper.addAndMakeVisible(scene);
        // The scene is scaled inside its wrapper like a GUI scale, yet the PDF page must still be
        // the unscaled 640 x 270.
        scene.setTransform(juce::AffineTransform::scale(guiScale));
        wrapper.setSize(juce::roundToInt(640 * guiScale), juce::roundToInt(270 * guiScale));
        // Each scale writes into its own Pictures folder, so the two files do not collide.
        FolderServices services(folder.getChildFile(juce::String(guiScale)));

        const auto pdf = plvq::writePdfSnapshot(scene, services);
        ASSERT_TRUE(pdf.existsAsFile());
        // Once writing is done the global context must be null again, though the layered child saw
        // a non-null one while painting.
        EXPECT_EQ(plvq::pdfSnapshotContext, nullptr);
        EXPECT_NE(scene.child.seenContext, nullptr);
        EXPECT_TRUE(scene.child.seenVector);

        const auto info = runTool({ "pdfinfo", pdf.getFullPathName() });
        ASSERT_TRUE(info.ran) << info.output;
        EXPECT_EQ(infoField(info.output, "Pages"), "1");
        EXPECT_EQ(infoField(info.output, "Page size"), "640 x 270 pts");

        // Vector drawing: the one picture is the only image, text is outlines (no fonts).
        const auto images = runTool({ "pdfimages", "-list", pdf.getFullPathName() });
        // pdfimages -list prints two header lines and one row per image, so 3 lines means the
        // picture is the only image.
        EXPECT_EQ(juce::StringArray::fromLines(images.output.trim()).size(), 3) << images.output;
        const auto fonts = runTool({ "pdffonts", pdf.getFullPathName() });
        // pdffonts prints only its two header lines when there are no fonts, so the text must have
        // been written as outlines.
        EXPECT_EQ(juce::StringArray::fromLines(fonts.output.trim()).size(), 2) << fonts.output;

        const auto rasterBase = pdf.getSiblingFile("raster");
        // At 72 dpi one PDF point becomes one pixel, so the raster lines up with the 640 x 270
        // component render.
        ASSERT_TRUE(runTool({ "pdftoppm", "-png", "-r", "72", "-singlefile", pdf.getFullPathName(),
                              rasterBase.getFullPathName() })
                        .ran);
        const auto raster = juce::ImageFileFormat::loadFrom(rasterBase.withFileExtension("png"));
        ASSERT_TRUE(raster.isValid());
        ASSERT_EQ(raster.getBounds(), juce::Rectangle<int>(0, 0, 640, 270));

        // The reference image renders the scene's local bounds at scale 1, whatever transform the
        // wrapper applies.
        const auto render = scene.createComponentSnapshot(scene.getLocalBounds(), true, 1.0f);
        // Background, rectangle, both ends and the middle of the gradient, the path, the four
        // image quadrants, the layered child, inside and outside the clip, the opaque child and beside
        // it, the scaled child.
        const juce::Point<int> probes[] = { { 5, 5 },     { 70, 60 },   { 150, 60 },  { 240, 60 },  { 330, 60 },
                                            { 430, 60 },  { 540, 40 },  { 596, 40 },  { 540, 96 },  { 596, 96 },
                                            { 120, 240 }, { 320, 240 }, { 380, 240 }, { 460, 240 }, { 430, 240 },
                                            { 515, 230 } };
        for (const auto p : probes)
        {
            const auto expected = render.getPixelAt(p.x, p.y);
            const auto actual = raster.getPixelAt(p.x, p.y);
            // Each channel may differ by up to 12 of 255, which absorbs small differences between
            // the two rasterisers.
            const auto near = [](int a, int b) { return std::abs(a - b) <= 12; };
            EXPECT_TRUE(near(expected.getRed(), actual.getRed()) && near(expected.getGreen(), actual.getGreen())
                        && near(expected.getBlue(), actual.getBlue()))
                << "at " << p.toString() << ": image " << expected.toDisplayString(false) << ", PDF "
                << actual.toDisplayString(false);
        }
        // Text is compared only by its amount of ink: at least 500 dark pixels in the render, and
        // the PDF within a fifth of that count.
        const int renderedInk = darkPixels(render, scene.textArea);
        const int pdfInk = darkPixels(raster, scene.textArea);
        EXPECT_GT(renderedInk, 500);
        EXPECT_NEAR(pdfInk, renderedInk, renderedInk / 5);
    }
}

TEST_F(PdfSnapshotTest, NamesCountOnFromTwoInBracketsAndNoTemporaryFileStays)
{
    struct Case
    {
        juce::StringArray existingFiles;
        juce::StringArray existingFolders;
        juce::String expected;
    };
    // The base name is used unless a file or folder takes it; then numbering starts at (2) and
    // takes the first free number. When only (2) exists, the base name itself is free.
    const Case cases[] = {
        { {}, {}, "Thudra3.pdf" },
        { { "Thudra3.pdf" }, {}, "Thudra3(2).pdf" },
        { { "Thudra3.pdf", "Thudra3(2).pdf" }, {}, "Thudra3(3).pdf" },
        { {}, { "Thudra3.pdf" }, "Thudra3(2).pdf" },
        { { "Thudra3(2).pdf" }, {}, "Thudra3.pdf" },
    };
    // One scene is reused, while each case gets its own Pictures folder.
    Scene scene;
    int index = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.expected);
        const auto pictures = folder.getChildFile("case" + juce::String(index++));
        pictures.createDirectory();
        for (const auto& name : c.existingFiles)
            pictures.getChildFile(name).replaceWithText("keep");
        for (const auto& name : c.existingFolders)
            pictures.getChildFile(name).createDirectory();
        FolderServices services(pictures);

        const auto written = plvq::writePdfSnapshot(scene, services);
        EXPECT_EQ(written, pictures.getChildFile(c.expected));
        // "%PDF" is the header every PDF file begins with.
        EXPECT_TRUE(written.loadFileAsString().startsWith("%PDF"));
        // Existing files must keep their contents, so a taken name is never overwritten.
        for (const auto& name : c.existingFiles)
            EXPECT_EQ(pictures.getChildFile(name).loadFileAsString(), "keep");
        // No hidden temporary file may remain after the write.
        EXPECT_EQ(hiddenFilesIn(pictures), 0);
    }

    // Snapshots in a row take the next free name each.
    FolderServices services(folder.getChildFile("row"));
    // Each write takes the first free name, so three writes into an empty folder give the base
    // name, then (2), then (3).
    for (const auto* name : { "Thudra3.pdf", "Thudra3(2).pdf", "Thudra3(3).pdf" })
        EXPECT_EQ(plvq::writePdfSnapshot(scene, services).getFileName(), name);
}

TEST_F(PdfSnapshotTest, MissingPicturesFolderIsCreated)
{
    Scene scene;
    // Neither home nor Pictures exists yet, so the writer has to create both levels.
    const auto pictures = folder.getChildFile("home").getChildFile("Pictures");
    FolderServices services(pictures);
    EXPECT_EQ(plvq::writePdfSnapshot(scene, services), pictures.getChildFile("Thudra3.pdf"));
    EXPECT_TRUE(pictures.getChildFile("Thudra3.pdf").existsAsFile());
}

TEST_F(PdfSnapshotTest, AFailureWritesNothingAndClearsTheContext)
{
    const auto blocker = folder.getChildFile("blocker");
    // A plain file named blocker makes any folder beneath it impossible to create.
    blocker.replaceWithText("a file where a folder should be");
    struct Case
    {
        const char* what;
        juce::File pictures;
        int width;
    };
    // An empty juce::File as Pictures, a Pictures path under a file and a zero-width component
    // must each fail with an empty File.
    const Case cases[] = {
        { "no Pictures folder", juce::File(), 640 },
        { "Pictures folder cannot be made", blocker.getChildFile("Pictures"), 640 },
        { "component without size", folder.getChildFile("empty"), 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Scene scene;
        scene.setSize(c.width, 270);
        FolderServices services(c.pictures);
        EXPECT_EQ(plvq::writePdfSnapshot(scene, services), juce::File());
        EXPECT_EQ(plvq::pdfSnapshotContext, nullptr);
    }
    // The failed attempts leave the blocking file intact and the empty folder without any entry.
    EXPECT_EQ(blocker.loadFileAsString(), "a file where a folder should be");
    EXPECT_EQ(folder.getChildFile("empty").getNumberOfChildFiles(juce::File::findFilesAndDirectories), 0);

    // A target whose folder is missing: refused after drawing, nothing left behind.
    Scene scene;
    // writePdfSnapshotTo takes the target path directly. Here the drawing happens first, then the
    // missing folder makes it fail, and it must not create that folder.
    EXPECT_FALSE(plvq::writePdfSnapshotTo(scene, folder.getChildFile("missing").getChildFile("Thudra3.pdf")));
    EXPECT_EQ(plvq::pdfSnapshotContext, nullptr);
    // The child saw a context, which shows that drawing ran before the write was refused.
    EXPECT_NE(scene.child.seenContext, nullptr);
    EXPECT_FALSE(folder.getChildFile("missing").exists());
}
} // namespace
