/*
 * Drives a live EQDisplay inside the EqTest editor fixture and checks it against the shared value
 * tree. Clicks open a FilterChooser whose pick appends a band, selection and enable flags drive
 * the viewers and the painted fill, stored ranges set the axes, and the analyser blobs the
 * processor publishes become curve points. Tests act through simulated mouse input or direct tree
 * writes, then read results back from the tree, the undo manager, display members or a painted
 * image. The band list starts with the master band alone, so one added band makes two children.
 * Chooser closing completes on the message loop, so those checks wait through runMessageLoopUntil.
 */
#include "ui/detector/EqTestFixture.h"
#include "ui/detector/eq/EQDisplay.h"
#include "ui/toolkit/filters/FilterChooser.h"
#include "ui/toolkit/widgets/WidgetFixture.h"

#include <cmath>
#include <algorithm>
#include <cstring>

namespace
{
using testing_support::near;

class EQDisplayTest : public testing_support::EqTest
{
protected:
    void SetUp() override
    {
        display = std::make_unique<EQDisplay>(editor.get());
        editor->addAndMakeVisible(*display);
        // 210 x 174 at x 10 is the size EQPane gives the display while an analyser is on.
        display->setBounds(10, 0, 210, 174);
    }

    void TearDown() override { display.reset(); }

    /** Opens the chooser by a click at the point and picks the entry of the prototype index. */
    void clickAndChoose(juce::Point<float> at, int prototypeIndex)
    {
        // The click both opens the chooser and fixes the point the new band takes; the pick then
        // goes through the chooser's own hit handling at the entry's centre.
        testing_support::MouseInput(*display).click(at);
        auto* popup = display->getChooserPopup();
        ASSERT_NE(popup, nullptr);
        auto* chooser = dynamic_cast<FilterChooser*>(popup->getContent());
        ASSERT_NE(chooser, nullptr);
        // An index no entry carries chooses nothing, which callers see as an unchanged band count.
        for (auto* entry : chooser->entries)
            if (entry->prototypeIndex == prototypeIndex)
                chooser->chooseAt(entry->getBounds().getCentre());
    }

    bool chooserClosesSoon()
    {
        // Waits up to 1000 ms of message-loop time, since the popup goes away only after the loop
        // runs.
        return testing_support::runMessageLoopUntil([this] { return display->getChooserPopup() == nullptr; }, 1000);
    }

    std::unique_ptr<EQDisplay> display;
};

TEST_F(EQDisplayTest, ChoosingATypeAppendsItsBandAtTheClickAndOneUndoRemovesIt)
{
    // Each chooser index with the pole count a new band of that type starts with.
    const struct
    {
        int type;
        const char* name;
        double poles;
    } types[] = { { 3, "Peak", 2.0 }, { 4, "Band stop", 4.0 }, { 1, "High pass", 4.0 }, { 2, "Low pass", 4.0 },
                  { 5, "Band pass", 2.0 } };
    const juce::Point<float> at { 60.0f, 40.0f };
    for (const auto& t : types)
    {
        SCOPED_TRACE(t.name);
        // A snapshot per type, before the click, so oneUndoRestores proves the add is a single
        // undo step and the viewer count falls back to the master's one.
        testing_support::UndoSnapshot snapshot(filters(), undoManager());
        clickAndChoose(at, t.type);
        EXPECT_TRUE(chooserClosesSoon());
        ASSERT_EQ(filters().getNumChildren(), 2);
        const auto band = filters().getChild(1);
        EXPECT_EQ((int) band.getProperty(plvq::idType), t.type);
        EXPECT_TRUE((bool) band.getProperty(plvq::idEnabled));
        // Frequency and gain are the axis values under the click point, compared as float after
        // the tree stores them as double.
        EXPECT_FLOAT_EQ((float) (double) band.getProperty(plvq::idFreq), display->frequencyAxis.toValue(at.x));
        EXPECT_FLOAT_EQ((float) (double) band.getProperty(plvq::idGain), display->gainAxis.toValue(at.y));
        EXPECT_EQ((double) band.getProperty(plvq::idBw), 1.0);
        // Q is written from the float 0.71f, so it compares equal to that float widened, not to
        // the double 0.71.
        EXPECT_EQ((double) band.getProperty(plvq::idQ), (double) 0.71f);
        EXPECT_EQ((double) band.getProperty(plvq::idPoles), t.poles);
        EXPECT_EQ((double) band.getProperty(plvq::idSlope), 1.0);
        // A freshly added band has no selection property at all.
        EXPECT_FALSE(band.hasProperty(plvq::idSelected));
        EXPECT_EQ(display->filterViewers.size(), 2);
        EXPECT_TRUE(snapshot.oneUndoRestores());
        EXPECT_EQ(display->filterViewers.size(), 1);
    }
}

TEST_F(EQDisplayTest, AClickWithABandSelectedOnlyDeselectsAndASecondClickClosesTheChooser)
{
    auto band = addBand(3);
    band.setProperty(plvq::idSelected, true, nullptr);
    testing_support::MouseInput mouse(*display);
    {
        // With a band selected the first click only clears the selection, as one undoable step,
        // and opens no chooser.
        testing_support::UndoSnapshot snapshot(filters(), undoManager());
        mouse.click({ 100.0f, 100.0f });
        EXPECT_FALSE((bool) band.getProperty(plvq::idSelected));
        EXPECT_EQ(display->getChooserPopup(), nullptr);
        EXPECT_TRUE(snapshot.oneUndoRestores());
    }
    // Cleared without undo so the clicks below start with nothing selected.
    band.setProperty(plvq::idSelected, false, nullptr);

    // Pressed and released separately so the right-button modifier is held on the press.
    mouse.press({ 100.0f, 100.0f }, {}, juce::ModifierKeys::rightButtonModifier);
    mouse.release({ 100.0f, 100.0f });
    EXPECT_EQ(display->getChooserPopup(), nullptr) << "a right click opens nothing";

    mouse.click({ 100.0f, 100.0f });
    ASSERT_NE(display->getChooserPopup(), nullptr);
    EXPECT_EQ(display->getChooserPopup()->getContent()->getBounds().getWidth(), 115);
    // A click outside the open chooser dismisses it.
    mouse.click({ 20.0f, 20.0f });
    EXPECT_TRUE(chooserClosesSoon());
    display->filterChosen(3); // no chooser open: nothing
    // Two children: the master and the band added at the start; neither the outside click nor
    // filterChosen without a chooser added one.
    EXPECT_EQ(filters().getNumChildren(), 2);
}

TEST_F(EQDisplayTest, ViewRangesGiveTheirAxisTextAndNamedTransaction)
{
    // Stored index to expected half-range and button text; 7 and -3 show out-of-range indices held
    // to the nearest end, 40 dB and 10 dB.
    const struct
    {
        int stored;
        float range;
        const char* text;
    } cases[] = { { 0, 10.0f, "10dB" }, { 1, 20.0f, "20dB" }, { 2, 40.0f, "40dB" }, { 7, 40.0f, "40dB" },
                  { -3, 10.0f, "10dB" } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored);
        eqParams().setProperty(plvq::idFilterGainRange, c.stored, nullptr);
        // The gain axis is symmetric about 0 dB.
        EXPECT_EQ(display->gainAxis.minValue, -c.range);
        EXPECT_EQ(display->gainAxis.maxValue, c.range);
        EXPECT_EQ(display->getViewRangeButton().getButtonText(), c.text);

        const auto menu = display->createViewRangeMenu();
        juce::StringArray ticked;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
            if (it.getItem().isTicked)
                ticked.add(it.getItem().text);
        // Only valid indices have a ticked entry to compare; the menu text carries a UTF-8
        // separator sequence before "dB" that the button text lacks.
        if (c.stored >= 0 && c.stored <= 2)
        {
            EXPECT_EQ(ticked.joinIntoString(","), juce::String(c.text).replace("dB", juce::String::fromUTF8("\xe2\x80\x89") + "dB"));
        }
    }

    // Index 1 with an empty history, so each viewRangeChosen call below is judged by canUndo
    // alone.
    eqParams().setProperty(plvq::idFilterGainRange, 1, nullptr);
    undoManager().clearUndoHistory();
    // Menu results are offset by one: 0 means no item was picked and result n stores index n - 1,
    // so 2 is index 1 and 3 is index 2.
    display->viewRangeChosen(0); // dismissing the menu
    EXPECT_FALSE(undoManager().canUndo());
    display->viewRangeChosen(2); // the current range again: the tree records no equal write
    EXPECT_EQ((int) eqParams().getProperty(plvq::idFilterGainRange), 1);
    EXPECT_FALSE(undoManager().canUndo());
    display->viewRangeChosen(3);
    EXPECT_EQ((int) eqParams().getProperty(plvq::idFilterGainRange), 2);
    // A real change is a named transaction that one undo takes back.
    EXPECT_EQ(undoManager().getUndoDescription(), "Filter view range change");
    EXPECT_EQ(display->getViewRangeButton().getButtonText(), "40dB");
    undoManager().undo();
    EXPECT_EQ((int) eqParams().getProperty(plvq::idFilterGainRange), 1);
}

TEST_F(EQDisplayTest, SummedResponseCoversOnlyEnabledBandsAndTheHintOnlyTheMasterBand)
{
    // The hint shows while only the master band exists.
    EXPECT_TRUE(display->isShowingHint());
    auto peak = addBand(3, 1000.0f, 12.0f);
    auto low = addBand(2, 4000.0f, 0.0f);
    EXPECT_FALSE(display->isShowingHint());
    ASSERT_EQ(display->filterViewers.size(), 3);

    // Rebuilds the expected sum from every enabled viewer's responseDb, master included, sized
    // from the first viewer's array.
    const auto sumOfEnabled = [this]
    {
        std::vector<float> sum(display->filterViewers[0]->responseDb.size(), 0.0f);
        for (auto* view : display->filterViewers)
            if ((bool) view->band.getProperty(plvq::idEnabled))
                for (size_t i = 0; i < sum.size(); ++i)
                    sum[i] += view->responseDb[i];
        return sum;
    };
    for (bool lowEnabled : { true, false })
    {
        // Turning the low pass off must drop its response from the sum; the check samples every
        // 17th point.
        low.setProperty(plvq::idEnabled, lowEnabled, nullptr);
        testing_support::paintToImage(*display);
        const auto expected = sumOfEnabled();
        ASSERT_EQ(display->getSummedResponse().size(), expected.size());
        ASSERT_FALSE(expected.empty());
        for (size_t i = 0; i < expected.size(); i += 17)
            EXPECT_FLOAT_EQ(display->getSummedResponse()[i], expected[i]) << i;
    }
    // The peak alone: +12 dB at its centre.
    const auto& f = display->frequencyAxis;
    // Response points are 1.03 px apart, the step responsecurve::buildPath uses, so the pixel of
    // 1000 Hz divided by 1.03 gives its index.
    const auto centre = (size_t) std::lround(f.toPosition(1000.0f) / 1.03f);
    EXPECT_NEAR(display->getSummedResponse()[centre], 12.0f, 0.5f);

    // Removing both added bands leaves the master alone, which brings the hint back.
    filters().removeChild(peak, nullptr);
    filters().removeChild(low, nullptr);
    EXPECT_TRUE(display->isShowingHint());
    const auto image = testing_support::paintToImage(*display);
    bool hintDrawn = false;
    // Scans a block in the middle of the display for any pixel within 40 of the hint text colour.
    for (int y = 40; y < 90 && !hintDrawn; ++y)
        for (int x = 40; x < 170 && !hintDrawn; ++x)
            hintDrawn = near(image.getPixelAt(x, y), juce::Colour(hintText), 40);
    EXPECT_TRUE(hintDrawn);
}

TEST_F(EQDisplayTest, SelectingABandDeselectsTheOtherAndMovesTheFillToIt)
{
    auto a = addBand(3, 500.0f, 12.0f);
    auto b = addBand(3, 4000.0f, 12.0f);
    // Reads the painted image at a frequency's x and the y of +3 dB, a point inside the area of
    // either 12 dB peak.
    const auto fillAt = [this](float freq)
    {
        const auto image = testing_support::paintToImage(*display);
        const auto x = (int) display->frequencyAxis.toPosition(freq);
        const auto y = (int) display->gainAxis.toPosition(3.0f); // inside the curve's area above 0 dB
        return image.getPixelAt(x, y);
    };
    const auto background = juce::Colour(dispBackground);
    // 560 Hz is close to band a at 500 Hz.
    EXPECT_FALSE(near(fillAt(560.0f), background)) << "the summed curve is filled while nothing is selected";

    // Written through the undo manager; the display keeps only one band selected at a time.
    a.setProperty(plvq::idSelected, true, &undoManager());
    EXPECT_TRUE(display->filterViewers[1]->isSelected);
    b.setProperty(plvq::idSelected, true, &undoManager());
    EXPECT_FALSE((bool) a.getProperty(plvq::idSelected));
    EXPECT_FALSE(display->filterViewers[1]->isSelected);
    EXPECT_TRUE(display->filterViewers[2]->isSelected);
    // The selected band's own fill is grey at half alpha; the other band's area stays open.
    EXPECT_TRUE(near(fillAt(560.0f), background, 4));
    // 3600 Hz lies under band b's peak at 4000 Hz, where its fill shows.
    EXPECT_FALSE(near(fillAt(3600.0f), background, 4));
}

/** A "vd" block of the processor's own spectrum records, with extra bytes at the end. */
juce::var spectrumBlob(std::initializer_list<std::pair<double, float>> points, int extraBytes = 0)
{
    // Records go back to back as raw struct bytes; the padding bytes give a length that is not a
    // whole number of records.
    juce::MemoryBlock block;
    for (const auto& [hz, db] : points)
    {
        SpectrumPoint p;
        p.frequencyHz = hz;
        p.levelDb = db;
        block.append(&p, sizeof(p));
    }
    for (int i = 0; i < extraBytes; ++i)
        block.append("x", 1);
    return block;
}

TEST_F(EQDisplayTest, AnalyserCurvesAreDrawnFromPublishedSpectrumPoints)
{
    // Post and pre analyser data live in separate child nodes, each with its blob in idVd.
    auto post = eq().getChildWithName(plvq::idAnlzDataPost);
    auto pre = eq().getChildWithName(plvq::idAnlzDataPre);
    // Each blob with the point count the display should parse: the 15 trailing bytes add no
    // record, and an empty block or a non-binary var gives none.
    const struct
    {
        const char* what;
        juce::var vd;
        size_t points;
    } blobs[] = { { "three records", spectrumBlob({ { 100.0, -20.0f }, { 1000.0, -20.0f }, { 5000.0, -20.0f } }), 3 },
                  { "trailing bytes", spectrumBlob({ { 100.0, -20.0f }, { 200.0, -30.0f } }, 15), 2 },
                  { "empty block", juce::MemoryBlock(), 0 },
                  { "not a block", juce::var("text"), 0 } };
    for (const auto& b : blobs)
    {
        post.setProperty(plvq::idVd, b.vd, nullptr);
        EXPECT_EQ(display->getPostAnalyzerPoints().size(), b.points) << b.what;
    }

    // Post at -10 dB and pre at -70 dB across the range make two flat lines told apart by height.
    post.setProperty(plvq::idVd, spectrumBlob({ { 60.0, -10.0f }, { 12000.0, -10.0f } }), nullptr);
    pre.setProperty(plvq::idVd, spectrumBlob({ { 60.0, -70.0f }, { 12000.0, -70.0f } }), nullptr);
    // 350 Hz lies between the lines' end points, so both curves cross this column.
    const auto x = (int) display->frequencyAxis.toPosition(350.0f);
    struct Switches
    {
        bool pre, post;
    };
    for (const auto s : { Switches { false, true }, Switches { true, false }, Switches { true, true } })
    {
        eqParams().setProperty(plvq::idAnalyzerPreEnabled, s.pre, nullptr);
        eqParams().setProperty(plvq::idAnalyzerPostEnabled, s.post, nullptr);
        // Painted at scale 2, so display coordinates are doubled before a pixel is read.
        const auto image = testing_support::paintToImage(*display, 2.0f);
        const auto probe = [&](float db)
        {
            const auto y = display->levelAxis.toPosition(db);
            return image.getPixelAt(2 * x, (int) std::floor(2.0f * y));
        };
        // Each curve's colour shows at its level exactly when its switch is on.
        EXPECT_EQ(near(probe(-10.0f), juce::Colour(fftPost), 60), s.post) << s.pre << s.post;
        EXPECT_EQ(near(probe(-70.0f), juce::Colour(fftPre), 60), s.pre) << s.pre << s.post;
    }
}

TEST_F(EQDisplayTest, LevelGridComesWithTheAnalysersAndRangesFollowTheTree)
{
    // Counts grid labels in the left 20 px, taken as the level scale's labels.
    const auto levelLines = [this]
    {
        testing_support::paintToImage(*display);
        int count = 0;
        for (const auto& label : display->getGridLabels())
            count += label.x < 20.0f ? 1 : 0;
        return count;
    };
    // With both analysers off no level labels are drawn.
    eqParams().setProperty(plvq::idAnalyzerPreEnabled, false, nullptr);
    eqParams().setProperty(plvq::idAnalyzerPostEnabled, false, nullptr);
    EXPECT_EQ(levelLines(), 0);
    eqParams().setProperty(plvq::idAnalyzerPostEnabled, true, nullptr);
    EXPECT_GT(levelLines(), 0);

    auto range = eq().getChildWithName(plvq::idFreqRange);
    // A maximum below the minimum keeps the minimum and lifts the maximum to 1000.01, so the axis
    // keeps a positive span.
    range.setProperty(plvq::idMin, 1000.0, nullptr);
    range.setProperty(plvq::idMax, 500.0, nullptr);
    EXPECT_FLOAT_EQ(display->frequencyAxis.minValue, 1000.0f);
    EXPECT_FLOAT_EQ(display->frequencyAxis.maxValue, 1000.01f);
    range.setProperty(plvq::idMin, std::nan(""), nullptr); // outside input: held to the frequency range
    EXPECT_TRUE(std::isfinite(display->frequencyAxis.minValue));

    auto levels = eq().getChildWithName(plvq::idGainRange);
    // The level axis takes min and max as stored, with no symmetry.
    levels.setProperty(plvq::idMin, -60.0, nullptr);
    levels.setProperty(plvq::idMax, -10.0, nullptr);
    EXPECT_EQ(display->levelAxis.minValue, -60.0f);
    EXPECT_EQ(display->levelAxis.maxValue, -10.0f);
}

TEST_F(EQDisplayTest, MouseGuidesMoveOnlyWhenTheTickAppliesThem)
{
    // The markers belong to the guides; the raw pointers stay valid because the display lives for
    // the whole test.
    auto* level = display->levelGuide->marker.get();
    auto* frequency = display->frequencyGuide->marker.get();
    EXPECT_FALSE(level->isVisible());
    display->updateMouseGuides();
    EXPECT_FALSE(level->isVisible()) << "hidden until the mouse first enters";

    testing_support::MouseInput mouse(*display);
    // Entering and moving only mark the guides pending; nothing moves until updateMouseGuides
    // runs.
    display->levelGuide->mouseEnter(mouse.event({ 50.0f, 60.0f }, {}));
    display->frequencyGuide->mouseEnter(mouse.event({ 50.0f, 60.0f }, {}));
    display->levelGuide->mouseMove(mouse.event({ 50.0f, 60.0f }, {}));
    display->frequencyGuide->mouseMove(mouse.event({ 50.0f, 60.0f }, {}));
    EXPECT_FALSE(level->isVisible());
    EXPECT_TRUE(display->levelGuide->pending);

    // Applying the pending position shows both markers at the axis values under (50, 60), the
    // level marker pinned to x 0 and the frequency marker to 13 px above the bottom edge.
    display->updateMouseGuides();
    EXPECT_FALSE(display->levelGuide->pending);
    EXPECT_TRUE(level->isVisible());
    EXPECT_TRUE(frequency->isVisible());
    EXPECT_FLOAT_EQ(level->value.y, display->levelAxis.toValue(60.0f));
    EXPECT_FLOAT_EQ(frequency->value.x, display->frequencyAxis.toValue(50.0f));
    EXPECT_EQ(level->getX(), 0);
    EXPECT_EQ(frequency->getY(), display->getHeight() - 13);
}
} // namespace

namespace
{
TEST_F(EQDisplayTest, AChooserLeftOpenReachesNoDisplayThatIsGone)
{
    // Opens the chooser, then destroys the display while it is still open.
    testing_support::MouseInput(*display).click({ 60.0f, 40.0f });
    auto* popup = display->getChooserPopup();
    ASSERT_NE(popup, nullptr);
    // SafePointer tracks whether the content is deleted with the display; the raw chooser pointer
    // is used only while the content still exists.
    juce::Component::SafePointer<juce::Component> content(popup->getContent());
    auto* chooser = dynamic_cast<FilterChooser*>(content.getComponent());
    ASSERT_NE(chooser, nullptr);
    display.reset();
    if (content != nullptr)
        chooser->chooseAt(chooser->entries.getFirst()->getBounds().getCentre());
    EXPECT_TRUE(testing_support::runMessageLoopUntil([&] { return content == nullptr; }, 1000));
    // Only the master band remains.
    EXPECT_EQ(filters().getNumChildren(), 1);
}
} // namespace

namespace
{
TEST_F(EQDisplayTest, ReadsTheSpectraTheProcessorPublishes)
{
    eqParams().setProperty(plvq::idVisible, true, nullptr);
    eqParams().setProperty(plvq::idAnalyzerPreEnabled, true, nullptr);
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add(juce::AudioChannelSet::stereo());
    layout.outputBuses.add(juce::AudioChannelSet::stereo());
    // The test stops if the stereo-in, stereo-out layout is refused, before prepareToPlay.
    ASSERT_TRUE(processor->setBusesLayout(layout));
    processor->prepareToPlay(48000.0, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> block(2, 512);
    // 94 blocks of 512 samples, just over one second, of a 0.5-amplitude 1 kHz sine at 48 kHz,
    // identical on both channels.
    for (int start = 0; start < 48000; start += 512)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto v = 0.5f * (float) std::sin(2.0 * juce::MathConstants<double>::pi * 1000.0 * (start + i) / 48000.0);
            block.setSample(0, i, v);
            block.setSample(1, i, v);
        }
        processor->processBlock(block, midi);
    }
    // Publishes the analysis into the pre and post nodes' idVd blobs, which the display reads.
    processor->updateGuiData();

    // The same checks run for each node against the points the display parsed from it.
    for (const auto& [node, points] : { std::pair { plvq::idAnlzDataPre, &display->getPreAnalyzerPoints() },
                                        std::pair { plvq::idAnlzDataPost, &display->getPostAnalyzerPoints() } })
    {
        SCOPED_TRACE(node.toString());
        const auto* blob = eq().getChildWithName(node).getProperty(plvq::idVd).getBinaryData();
        ASSERT_NE(blob, nullptr);
        ASSERT_GT(points->size(), 10u);
        // The blob is the display's point array byte for byte: size is count times
        // sizeof(AnalyzerPoint) and memcmp finds no difference.
        ASSERT_EQ(blob->getSize(), points->size() * sizeof(AnalyzerPoint));
        EXPECT_EQ(std::memcmp(blob->getData(), points->data(), blob->getSize()), 0);
        const auto loudest = std::max_element(points->begin(), points->end(),
                                              [](const auto& a, const auto& b) { return a.levelDb < b.levelDb; });
        // The loudest point lies within 100 Hz of the tone.
        EXPECT_NEAR(loudest->frequencyHz, 1000.0, 100.0);
    }
    const auto image = testing_support::paintToImage(*display, 2.0f);
    // x of 1000 Hz at paint scale 2; the search covers 6 px either side in the top third, looking
    // for either analyser colour within 60.
    const auto x = 2.0f * display->frequencyAxis.toPosition(1000.0f);
    bool curveNearTheTone = false;
    for (int y = 0; y < image.getHeight() / 3 && !curveNearTheTone; ++y)
        for (int dx = -6; dx <= 6 && !curveNearTheTone; ++dx)
            curveNearTheTone = near(image.getPixelAt((int) x + dx, y), juce::Colour(fftPre), 60)
                               || near(image.getPixelAt((int) x + dx, y), juce::Colour(fftPost), 60);
    EXPECT_TRUE(curveNearTheTone) << "the tone's peak reaches the upper third of the level axis";
    processor->releaseResources();
}
} // namespace
