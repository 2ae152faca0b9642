/*
 * Checks SampleValueAxis two ways. zoomText turns a zoom factor into its whole-number label. A
 * fixture-backed test binds the axis to the sampler's shared zoom property. It checks the fixed
 * menu of factors and that choosing one writes the property with no undo step. A dismissed menu
 * changes nothing, and the value label shows the zoom text only while zoomTextShown is set.
 */
#include "ui/sound/SampleValueAxis.h"

#include "SampleLayerFixture.h"

#include <limits>

using namespace plvq;

namespace
{
TEST (SampleValueAxis, ZoomTextIsTheWholeFactor)
{
    // The fractional part is cut off, so 1.5 reads 1x. NaN reads 0x, and a huge factor is held at
    // 1000000x.
    const std::pair<juce::var, const char*> cases[] = {
        { 1.0, "1x" }, { 1.5, "1x" }, { 2.0, "2x" }, { 8.0, "8x" }, { 4, "4x" },
        { std::numeric_limits<double>::quiet_NaN(), "0x" }, { 1.0e300, "1000000x" },
    };
    for (const auto& [zoom, text] : cases)
        EXPECT_EQ (SampleValueAxis::zoomText (zoom), text) << zoom.toString();
}

class SampleValueAxisTest : public SampleLayerFixture
{
};

TEST_F (SampleValueAxisTest, TheZoomMenuSetsTheSharedZoomWithoutUndo)
{
    SampleValueAxis axis;
    // Without this binding, applyZoomMenuResult would write to the axis's own Value and
    // samplerParams would never change.
    axis.zoomValue.referTo (samplerParams().getPropertyAsValue (idWvZoom, nullptr));

    juce::StringArray items;
    juce::Array<int> ids;
    const auto menu = SampleValueAxis::createZoomMenu();
    for (juce::PopupMenu::MenuItemIterator i (menu); i.next();)
    {
        items.add (i.getItem().text);
        ids.add (i.getItem().itemID);
    }
    EXPECT_EQ (items, juce::StringArray ({ "Waveform Zoom", "1x", "2x", "4x", "8x" }));
    // Each id equals its zoom factor. The heading's id 0 is also what a dismissed menu returns, so
    // 0 must be ignored.
    EXPECT_EQ (ids, juce::Array<int> ({ 0, 1, 2, 4, 8 }));

    // Cleared first so the canUndo check below sees only the zoom writes.
    undoManager().clearUndoHistory();
    axis.applyZoomMenuResult (4);
    EXPECT_EQ ((double) samplerParams().getProperty (idWvZoom), 4.0);
    axis.applyZoomMenuResult (0); // dismissed
    EXPECT_EQ ((double) samplerParams().getProperty (idWvZoom), 4.0);
    EXPECT_FALSE (undoManager().canUndo());

    // Called directly because juce::Value listener callbacks are asynchronous and no message loop
    // runs here.
    axis.valueChanged (axis.zoomValue);
    EXPECT_TRUE (axis.valueLabel.isVisible());
    EXPECT_EQ (axis.valueLabel.getText(), "4x");
    axis.zoomTextShown = false;
    axis.valueChanged (axis.zoomValue);
    EXPECT_FALSE (axis.valueLabel.isVisible());
    EXPECT_EQ (axis.valueLabel.getText(), "");
}
} // namespace
