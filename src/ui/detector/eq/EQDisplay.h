#pragma once

#include "ui/detector/eq/AnalyzerCurve.h"
#include "ui/detector/eq/FilterViewer.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/filters/FilterChooserListener.h"
#include "ui/toolkit/graph/FreqDisplay.h"
#include "ui/toolkit/graph/GraphDisplayMouseGuide.h"
#include "ui/toolkit/popups/BorderlessPopup.h"
#include "ui/toolkit/popups/BorderlessPopupListener.h"

#include <memory>
#include <vector>

/** The graph of the input equaliser on the detector page. Over a logarithmic frequency axis it
    shows the detector signal's spectrum before and after the input filter chain (published by the
    processor in "eq"/"anlzdatapre" and "anlzdatapost"), the response of every band, the summed
    response of the enabled bands and, while only the hidden master band exists, a hint. A click on
    the empty graph opens the filter chooser and adds a band of the chosen type at the clicked
    frequency and gain; the bands are edited through their handles (FilterViewer). The button in
    the top right corner chooses the gain span (10, 20 or 40 dB).

    Band responses are computed only when the views are rebuilt (a band, the band list, a range,
    the view range or the size changed), never while painting. The display listens to "eq" and so
    hears every change below it. Message thread only; frequencies in Hz, gains and levels in dB. */
class EQDisplay : public FreqDisplay,
                  public plvq::PluginComponent,
                  public FilterChooserListener,
                  public BorderlessPopupListener,
                  public juce::Button::Listener
{
public:
    explicit EQDisplay(plvq::PluginEditor* editor);
    ~EQDisplay() override;

    void mouseDown(const juce::MouseEvent& e) override;
    void paint(juce::Graphics& g) override;
    void resized() override;
    /** Frequency lines, gain lines at the right edge and, while an analyser is on, level lines at
        the left edge. */
    void buildGrid(juce::Graphics& g) override;

    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void filterChosen(const int& prototypeIndex) override;
    void borderlessPopupClosed(BorderlessPopup* popup) override;
    void buttonClicked(juce::Button* button) override;

    /** A new band node: plvq::createFilterTree, the routine the default state uses too. */
    static juce::ValueTree createFilterTree(int type, juce::UndoManager* undoManager, float freq, float gain, float bw,
                                            float q, float poles, float slope);

    /** Brings the band views in line with "filters" and recomputes every band's response. */
    void rebuildFilterViewers();
    /** Draws one spectrum in the colour. */
    void paintAnalyzerCurve(juce::Graphics& g, const std::vector<AnalyzerPoint>& points, juce::Colour colour);
    /** Applies what the three mouse guides recorded since the last call: called on every tick of
        the editor timer while the detector page shows. */
    void updateMouseGuides();

    /** The view range menu: "Filter View Range" with 10, 20 and 40 dB, the current one ticked. */
    juce::PopupMenu createViewRangeMenu() const;
    /** A view range menu result: an item id of 1 or more stores id - 1 as its own undo step. */
    void viewRangeChosen(int itemId);

    /** The view range in dB for a stored "filtergainrange" (clamped to 0..2). */
    static float viewRangeDb(const juce::var& stored);
    /** The summed response of the enabled bands, as painted. */
    const std::vector<float>& getSummedResponse() const noexcept { return summedResponse; }
    const std::vector<AnalyzerPoint>& getPreAnalyzerPoints() const noexcept { return preAnalyzerPoints; }
    const std::vector<AnalyzerPoint>& getPostAnalyzerPoints() const noexcept { return postAnalyzerPoints; }
    BorderlessPopup* getChooserPopup() const noexcept { return chooserPopup.getComponent(); }
    juce::TextButton& getViewRangeButton() noexcept { return *viewRangeButton; }
    bool isShowingHint() const;

    static const juce::String hintText;

    juce::Component::SafePointer<BorderlessPopup> chooserPopup;
    juce::Point<float> clickPosition;
    juce::OwnedArray<FilterViewer> filterViewers;
    std::vector<float> summedResponse;
    std::unique_ptr<GraphDisplayMouseGuide> levelGuide;
    std::unique_ptr<GraphDisplayMouseGuide> gainGuide;
    std::unique_ptr<GraphDisplayMouseGuide> frequencyGuide;

private:
    bool isAnalyzerOn() const;
    /** Held to the processor's frequency range (10 Hz .. its current end). */
    float clampFrequency(double frequencyHz) const;
    void computeResponse(FilterViewer& view, const juce::ValueTree& band, const std::vector<float>& frequencies);
    void updateFrequencyAxis();
    void updateLevelAxis();
    void updateViewRange();
    void axisChanged();

    juce::ValueTree eqTree;
    juce::ValueTree paramsTree;
    juce::ValueTree filtersTree;
    juce::ValueTree freqRangeTree;
    juce::ValueTree gainRangeTree;
    juce::SpinLock analyzerLock;
    std::vector<AnalyzerPoint> preAnalyzerPoints;
    std::vector<AnalyzerPoint> postAnalyzerPoints;
    std::vector<float> curveX;
    std::vector<float> curveY;
    std::vector<float> responseFrequencies;
    std::unique_ptr<juce::TextButton> viewRangeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EQDisplay)
};
