/*
 * Checks that ctrl-s writes a one-page PDF of the editor at its unscaled size of 640 by 270
 * points, whatever the GUI scale. The PDF is inspected with the poppler command-line tools, and a
 * rasterised copy is compared with a direct paint of the editor. The test is skipped where pdfinfo
 * cannot be run.
 */
#include "ui/editor/MainEditorFixture.h"
#include "ui/support/ComponentImages.h"

namespace
{
using testing_support::MainEditorTest;

// Sets ran to false when the process cannot start, and otherwise to true only on exit code 0;
// output is read in full before waiting for the exit.
juce::String runTool(const juce::StringArray& arguments, bool& ran)
{
    juce::ChildProcess process;
    ran = process.start(arguments);
    if (! ran)
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish(10000);
    ran = process.getExitCode() == 0;
    return output;
}

TEST_F(MainEditorTest, CtrlSWritesOnePageOfTheUnscaledEditorMatchingItsImageAtEveryScale)
{
    bool ran = false;
    runTool({ "pdfinfo", "-v" }, ran);
    if (! ran)
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";

    eqParams().setProperty(plvq::idVisible, true, nullptr);
    const auto pictures = services->picturesFolder();
    pictures.deleteRecursively();
    ASSERT_TRUE(services->picturesFolder().isDirectory());
    // The second snapshot is expected to take the "(2)" name because the first file is still in
    // the folder.
    const juce::StringArray names { "Thudra3.pdf", "Thudra3(2).pdf" };
    for (int i = 0; i < 2; ++i)
    {
        // The first pass runs at 150 % and the second at 100 %; both must produce the same 640 by
        // 270 page.
        const int percent = i == 0 ? 150 : 100;
        SCOPED_TRACE(percent);
        globalParams().setProperty(plvq::idGuiScale, percent, nullptr);
        ASSERT_TRUE(editor().keyPressed(juce::KeyPress('s', juce::ModifierKeys::ctrlModifier, 0)));
        const auto pdf = pictures.getChildFile(names[i]);
        ASSERT_TRUE(pdf.existsAsFile());

        const auto info = runTool({ "pdfinfo", pdf.getFullPathName() }, ran);
        ASSERT_TRUE(ran);
        EXPECT_TRUE(info.contains("Pages:           1")) << info;
        EXPECT_TRUE(info.contains("Page size:       640 x 270 pts")) << info;

        const auto rasterBase = pdf.getSiblingFile("raster");
        // At 72 dpi one point is one pixel, so the raster should measure exactly 640 by 270.
        runTool({ "pdftoppm", "-png", "-r", "72", "-singlefile", pdf.getFullPathName(), rasterBase.getFullPathName() },
                ran);
        ASSERT_TRUE(ran);
        const auto raster = juce::ImageFileFormat::loadFrom(rasterBase.withFileExtension("png"));
        rasterBase.withFileExtension("png").deleteFile();
        ASSERT_EQ(raster.getBounds(), juce::Rectangle<int>(0, 0, 640, 270));
        const auto render = testing_support::paintToImage(editor());
        int far = 0;
        // The probe grid steps by 8 from 2, giving 34 rows by 80 columns, or 2720 probes. A probe
        // counts as far when its red, green and blue differences sum to more than 60.
        for (int y = 2; y < 270; y += 8)
            for (int x = 2; x < 640; x += 8)
            {
                const auto a = render.getPixelAt(x, y), b = raster.getPixelAt(x, y);
                far += std::abs(a.getRed() - b.getRed()) + std::abs(a.getGreen() - b.getGreen())
                               + std::abs(a.getBlue() - b.getBlue()) > 60
                           ? 1
                           : 0;
            }
        EXPECT_LT(far, 135) << "of about 2700 probes (5 %), the PDF differs from the image at many";
    }
    // Only the two PDFs remain, because each raster PNG is deleted right after loading.
    EXPECT_EQ(pictures.getNumberOfChildFiles(juce::File::findFiles), 2) << "no temporary file left";
}
} // namespace
