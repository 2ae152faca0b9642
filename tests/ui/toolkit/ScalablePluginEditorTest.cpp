/*
 * Tests ScalablePluginEditor, which wraps a product editor. The wrapper sizes itself to the inner
 * editor's size times the guiScale percentage and gives the inner editor a matching scale
 * transform. The tests cover the factor at opening, including invalid settings that fall back to
 * 100 %, resizing only when the factor in use changes, one re-assertion of the size after a delay,
 * composition with the host's own scale factor, and immediate or deferred replacement of the inner
 * editor. FixedEditor supplies an inner editor of a known size and can report its own deletion
 * through a flag.
 */
#include "support/MessageLoop.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include <cmath>
#include <limits>

namespace
{
/** A product editor of a fixed unscaled size. */
class FixedEditor : public juce::AudioProcessorEditor
{
public:
    // The flag, when given, must outlive the editor; the destructor sets it so a test can see that
    // a replacement disposed of the old editor.
    FixedEditor(juce::AudioProcessor& owner, int width, int height, bool* deletedFlag = nullptr)
        : juce::AudioProcessorEditor(owner), deleted(deletedFlag)
    {
        setSize(width, height);
    }

    ~FixedEditor() override
    {
        if (deleted != nullptr)
            *deleted = true;
    }

private:
    bool* deleted;
};

class ScalablePluginEditorTest : public testing_support::ProcessorTest
{
protected:
    // Each wrapper owns a fresh FixedEditor, 900 × 600 unless told otherwise.
    std::unique_ptr<plvq::ScalablePluginEditor> makeWrapper(int width = 900, int height = 600, bool* deleted = nullptr)
    {
        return std::make_unique<plvq::ScalablePluginEditor>(
            *processor, std::make_unique<FixedEditor>(*processor, width, height, deleted));
    }

    void setGuiScale(const juce::var& value) { globalParams().setProperty(plvq::idGuiScale, value, nullptr); }

    /** The x scale of a uniform scale transform. */
    static float scaleOf(const juce::AffineTransform& t) { return t.mat00; }

    // The inner editor's own transform, apart from any transform the host puts on the wrapper.
    static float innerScale(const plvq::ScalablePluginEditor& wrapper)
    {
        return scaleOf(wrapper.getInnerEditor()->getTransform());
    }
};

TEST_F(ScalablePluginEditorTest, SizeAndTransformAtOpeningFollowTheSetting)
{
    const struct
    {
        juce::var guiScale;
        int width, height;
        int expectedWidth, expectedHeight;
    } cases[] = {
        { 100.0, 900, 600, 900, 600 },
        { 150.0, 900, 600, 1350, 900 },
        { 150.0, 901, 601, 1352, 902 }, // half pixels go up
        { 25.0, 900, 600, 225, 150 },
        { 800.0, 900, 600, 7200, 4800 },
        { 1000.0, 900, 600, 900, 600 }, // outside 0.25..8: 100 %
        { 10.0, 900, 600, 900, 600 },
        { 24.9, 900, 600, 900, 600 },
        { 0.0, 900, 600, 900, 600 },    // 0 would have left the editor 0 x 0
        { "abc", 900, 600, 900, 600 },  // reads as 0
        { {}, 900, 600, 900, 600 },     // missing
        { std::numeric_limits<double>::quiet_NaN(), 900, 600, 900, 600 },
        { std::numeric_limits<double>::infinity(), 900, 600, 900, 600 },
    };
    for (const auto& c : cases)
    {
        // A void var stands for a missing property, so the property is removed rather than set.
        if (c.guiScale.isVoid())
            globalParams().removeProperty(plvq::idGuiScale, nullptr);
        else
            setGuiScale(c.guiScale);
        const auto wrapper = makeWrapper(c.width, c.height);
        SCOPED_TRACE(c.guiScale.toString());
        EXPECT_EQ(wrapper->getWidth(), c.expectedWidth);
        EXPECT_EQ(wrapper->getHeight(), c.expectedHeight);
        // The inner scale is the wrapper's width over the inner width. In the rounded case that is
        // 1352 / 901, not exactly 1.5, because 901 × 1.5 = 1351.5 rounds up.
        EXPECT_FLOAT_EQ(innerScale(*wrapper), static_cast<float>(c.expectedWidth) / static_cast<float>(c.width));
        // The inner editor keeps its unscaled bounds at the origin; only its transform grows.
        EXPECT_EQ(wrapper->getInnerEditor()->getBounds(), juce::Rectangle<int>(0, 0, c.width, c.height));
    }
}

TEST_F(ScalablePluginEditorTest, ChangesApplyOnlyWhenTheFactorInUseChanges)
{
    setGuiScale(100.0);
    const auto wrapper = makeWrapper();
    setGuiScale(150.0);
    EXPECT_EQ(wrapper->getBounds().getWidth(), 1350);
    EXPECT_FLOAT_EQ(innerScale(*wrapper), 1.5f);

    // The factor in use goes from 150 to the fallback of 100, which is a change, so the wrapper
    // resizes to 900.
    setGuiScale(1000.0); // 100 %
    EXPECT_EQ(wrapper->getWidth(), 900);
    wrapper->setSize(500, 400); // the host resizes; 100 is the factor in use already
    setGuiScale(100.0);
    EXPECT_EQ(wrapper->getWidth(), 500);
    // The host's size is kept, and the inner transform becomes 500 / 900.
    EXPECT_FLOAT_EQ(innerScale(*wrapper), 500.0f / 900.0f); // follows the width only

    setGuiScale(200.0);
    // 200 is a new factor, so the full size is applied again over the host's size.
    EXPECT_EQ(wrapper->getBounds(), juce::Rectangle<int>(0, 0, 1800, 1200));
}

TEST_F(ScalablePluginEditorTest, SizeIsReassertedOnceAfterOpening)
{
    setGuiScale(150.0);
    // Other timers of this process keep JUCE's timer thread turning, and a new timer's first call
    // then comes early by however long ago its last round was: the delay still holds in full.
    const auto opened = juce::Time::getMillisecondCounter();
    const auto wrapper = makeWrapper();
    wrapper->setSize(300, 200); // the host meddles while the window opens
    // Waits up to 2 s for the wrapper to restore 1350 wide, then checks that at least the
    // re-assert delay passed since opening.
    ASSERT_TRUE(testing_support::runMessageLoopUntil([&] { return wrapper->getWidth() == 1350; }, 2000));
    EXPECT_GE(juce::Time::getMillisecondCounter() - opened,
              static_cast<juce::uint32>(plvq::ScalablePluginEditor::reassertDelayMs));
    EXPECT_EQ(wrapper->getHeight(), 900);

    // A second meddling after the re-assert stays, because the size is re-asserted only once.
    wrapper->setSize(300, 200);
    testing_support::runMessageLoopFor(250);
    EXPECT_EQ(wrapper->getWidth(), 300);
}

TEST_F(ScalablePluginEditorTest, ComposesWithTheHostsOwnScale)
{
    for (const float host : { 1.0f, 1.5f, 2.0f })
    {
        SCOPED_TRACE(host);
        setGuiScale(150.0);
        juce::Component hostWindow;
        plvq::ScalablePluginEditor wrapper(*processor, std::make_unique<testing_support::BareEditor>(*processor));
        hostWindow.addAndMakeVisible(wrapper);
        wrapper.setScaleFactor(host);
        testing_support::runMessageLoopFor(150); // past the re-assert

        EXPECT_EQ(wrapper.getWidth(), 960); // 640 x 270 at 150 %
        EXPECT_EQ(wrapper.getHeight(), 405);
        EXPECT_FLOAT_EQ(scaleOf(wrapper.getTransform()), host);
        EXPECT_FLOAT_EQ(innerScale(wrapper), 1.5f);
        // The host factor sits on the wrapper's transform and 1.5 on the inner editor's. The inner
        // corner at 640 × 270 therefore lands at 960 × host, 405 × host in the host window.
        const auto corner = hostWindow.getLocalPoint(wrapper.getInnerEditor(), juce::Point<float>(640.0f, 270.0f));
        EXPECT_NEAR(corner.x, 960.0f * host, 0.01f);
        EXPECT_NEAR(corner.y, 405.0f * host, 0.01f);

        setGuiScale(200.0); // a later change keeps the host's transform
        const auto after = hostWindow.getLocalPoint(wrapper.getInnerEditor(), juce::Point<float>(640.0f, 270.0f));
        EXPECT_NEAR(after.x, 1280.0f * host, 0.01f);
        hostWindow.removeChildComponent(&wrapper);
    }
}

TEST_F(ScalablePluginEditorTest, ReplacedEditorTakesThePlaceAndTheScale)
{
    setGuiScale(200.0);
    bool oldDeleted = false;
    const auto wrapper = makeWrapper(900, 600, &oldDeleted);
    // Immediate replacement deletes the old editor within the call. The new one becomes the only
    // child and takes the current factor: 900 × 2 = 1800.
    wrapper->replaceInnerEditor(std::make_unique<FixedEditor>(*processor, 900, 600));
    EXPECT_TRUE(oldDeleted);
    ASSERT_EQ(wrapper->getNumChildComponents(), 1);
    EXPECT_EQ(wrapper->getChildComponent(0), wrapper->getInnerEditor());
    EXPECT_FLOAT_EQ(innerScale(*wrapper), 2.0f);
    EXPECT_EQ(wrapper->getWidth(), 1800);
}
TEST_F(ScalablePluginEditorTest, DeferredReplacementHappensOnceAndNotAfterTheWrapperIsGone)
{
    bool firstDeleted = false;
    auto wrapper = makeWrapper(900, 600, &firstDeleted);
    int made = 0;
    const auto factory = [&] { ++made; return std::make_unique<FixedEditor>(*processor, 900, 600); };
    // Two requests before the message loop runs result in a single replacement: the factory runs
    // once.
    wrapper->replaceInnerEditorSoon(factory);
    wrapper->replaceInnerEditorSoon(factory);
    EXPECT_FALSE(firstDeleted); // never inside the call: the caller may be the editor itself
    testing_support::runMessageLoopFor(50);
    EXPECT_EQ(made, 1);
    EXPECT_TRUE(firstDeleted);

    // The wrapper is destroyed while a replacement is pending, and the factory is never called.
    wrapper->replaceInnerEditorSoon(factory);
    wrapper.reset();
    testing_support::runMessageLoopFor(50);
    EXPECT_EQ(made, 1);
}
} // namespace
