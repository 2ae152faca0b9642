/*
 * Draws the equaliser graph and keeps it in step with the "eq" state tree. Listener callbacks
 * re-read the stored spans into the three axes and rebuild the band viewers, which recomputes
 * every band's response at frequencies spread over the current width; paint then only draws the
 * grid, the hint, the analyser spectra, each band's curve and their sum. Analyser data arrives as
 * a property change, is decoded and swapped in under analyzerLock, and paint reads it under the
 * same lock. A click opens a FilterChooser popup, whose choice comes back through filterChosen and
 * becomes a new band node added as an undoable step.
 */
#include "ui/detector/eq/EQDisplay.h"

#include "dsp/chain/FilterListUtilities.h"
#include "dsp/filters/FilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"
#include "frame/StandardRanges.h"
#include "ui/detector/eq/ResponseCurve.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/filters/FilterChooser.h"
#include "ui/toolkit/TextFit.h"

#include <cmath>

namespace
{
// Gain spans in dB picked by the stored "filtergainrange" index 0, 1 or 2; the gain axis then runs
// from minus to plus the chosen value.
constexpr float viewRanges[] = { 10.0f, 20.0f, 40.0f };
// The Q written into every response computation and into each new band, whatever Q the band
// stores.
constexpr float responseQ = 0.71f;
// An enabled band's stroke colour, and at reduced alpha its fill while selected; disabled bands
// are stroked in the lighter grey below.
const juce::Colour bandCurve { 0xff808080 };
const juce::Colour disabledBandCurve { 0xffd3d3d3 };
} // namespace

const juce::String EQDisplay::hintText = juce::String::fromUTF8("click to\ncreate a \xef\xac\x81lter band");

EQDisplay::EQDisplay(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    // The level and gain guides take true as their last argument and the frequency guide false;
    // resized later pins the level marker to the left edge, the gain marker to the right and the
    // frequency marker to the bottom.
    levelGuide = std::make_unique<GraphDisplayMouseGuide>(this, &levelAxis, true);
    gainGuide = std::make_unique<GraphDisplayMouseGuide>(this, &gainAxis, true);
    frequencyGuide = std::make_unique<GraphDisplayMouseGuide>(this, &frequencyAxis, false);

    backgroundColour = getSchemeColour(plvq::idDispBackground);
    gridColour = getSchemeColour(plvq::idDispRuler);
    invalidateGridCache();
    repaint();

    // Only "eq" gets a listener, and JUCE forwards changes anywhere below it. The child handles
    // are cached so that callbacks can tell which node changed by comparing against them.
    eqTree = getPluginTree(plvq::idEq);
    eqTree.addListener(this);
    paramsTree = eqTree.getChildWithName(plvq::idParams);
    filtersTree = eqTree.getChildWithName(plvq::idFilters);
    freqRangeTree = eqTree.getChildWithName(plvq::idFreqRange);
    gainRangeTree = eqTree.getChildWithName(plvq::idGainRange);

    // Changing the size from zero runs resized at once, before the button below exists, which is
    // why resized checks viewRangeButton for null.
    setSize(400, 200);

    viewRangeButton = std::make_unique<juce::TextButton>("20dB");
    viewRangeButton->setButtonText("20dB");
    addAndMakeVisible(*viewRangeButton);
    viewRangeButton->addListener(this);
    viewRangeButton->setColour(juce::TextButton::buttonColourId,
                               getSchemeColour(plvq::idBackgroundMiddle).withAlpha((juce::uint8) 0x99));
    viewRangeButton->setColour(juce::TextButton::textColourOnId, getSchemeColour(plvq::idDispRuler));
    viewRangeButton->setColour(juce::TextButton::textColourOffId, getSchemeColour(plvq::idDispRuler));
    // The menu opens on the press rather than on release.
    viewRangeButton->setTriggeredOnMouseDown(true);
    viewRangeButton->setBounds(getWidth() - 34, 2, 32, 16);

    // The axes are set before the viewers, because rebuildFilterViewers samples the frequency
    // axis's current span.
    updateFrequencyAxis();
    updateLevelAxis();
    updateViewRange();
    rebuildFilterViewers();
}

EQDisplay::~EQDisplay()
{
    // The chooser may outlive the display for a moment (it is a child of the editor): it must not
    // report a choice to a display that is gone.
    if (auto* popup = chooserPopup.getComponent())
    {
        if (auto* chooser = dynamic_cast<FilterChooser*>(popup->getContent()))
            chooser->listener = nullptr;
        popup->close();
    }
    viewRangeButton->removeListener(this);
    eqTree.removeListener(this);
}

juce::ValueTree EQDisplay::createFilterTree(int type, juce::UndoManager* undoManager, float freq, float gain,
                                            float bw, float q, float poles, float slope)
{
    return plvq::createFilterTree(type, undoManager, freq, gain, bw, q, poles, slope);
}

float EQDisplay::viewRangeDb(const juce::var& stored)
{
    // Any stored index is held to 0..2, so 5 gives 40 dB and -1 gives 10 dB.
    return viewRanges[juce::jlimit(0, 2, (int) stored)];
}

float EQDisplay::clampFrequency(double frequencyHz) const
{
    if (const auto* editor = getPluginEditor())
        return editor->getPluginProcessor().frequencyRange.clampValue(frequencyHz);
    // Without an editor the span is 10 Hz to 30 kHz. A NaN is caught first because jlimit's
    // comparisons all fail on NaN and would pass it through unchanged.
    return std::isnan(frequencyHz) ? 10.0f : (float) juce::jlimit(10.0, 30000.0, frequencyHz);
}

bool EQDisplay::isAnalyzerOn() const
{
    return (bool) paramsTree.getProperty(plvq::idAnalyzerPreEnabled, false)
           || (bool) paramsTree.getProperty(plvq::idAnalyzerPostEnabled, false);
}

bool EQDisplay::isShowingHint() const
{
    // One child or none means no band beyond the hidden master band the class comment describes,
    // so the hint shows.
    return filtersTree.getNumChildren() <= 1;
}

//==============================================================================
void EQDisplay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    if (viewRangeButton != nullptr)
        viewRangeButton->setBounds(w - 34, 2, 32, 16);
    for (auto* axis : { &gainAxis, &levelAxis })
    {
        // Both vertical axes run from the bottom edge up to the top, each end offset by half a
        // pixel.
        axis->startPosition = (float) h + 0.5f;
        axis->endPosition = 0.5f;
        axis->update();
    }
    frequencyAxis.startPosition = 0.0f;
    frequencyAxis.endPosition = (float) w;
    frequencyAxis.update();
    // Curves depend on the width (through the point count) and on the axes, so every resize
    // recomputes them.
    rebuildFilterViewers();

    if (levelGuide != nullptr)
    {
        // Only each marker's fixed coordinate is set here; the coordinate that follows the mouse
        // (y for level and gain, x for frequency) is kept.
        auto& level = *levelGuide->marker;
        level.setBounds(0, level.getY(), 20, 12);
        auto& gain = *gainGuide->marker;
        gain.setBounds(w - 20, gain.getY(), 20, 12);
        auto& frequency = *frequencyGuide->marker;
        frequency.setBounds(frequency.getX(), h - 13, 28, 13);
    }
}

void EQDisplay::buildGrid(juce::Graphics& g)
{
    addFrequencyGridLines(g);
    addLinearGridLines(g, gainAxis, tickRight, false);
    if (isAnalyzerOn())
        addLinearGridLines(g, levelAxis, tickLeft, false);
}

void EQDisplay::updateMouseGuides()
{
    for (auto* guide : { levelGuide.get(), gainGuide.get(), frequencyGuide.get() })
        guide->applyPendingChange();
}

//==============================================================================
void EQDisplay::updateFrequencyAxis()
{
    if (!freqRangeTree.isValid())
        return;
    // Stored ranges are outside input: held to the frequencies the equaliser knows.
    auto lo = clampFrequency((double) freqRangeTree.getProperty(plvq::idMin, 50.0));
    auto hi = clampFrequency((double) freqRangeTree.getProperty(plvq::idMax, 15000.0));
    // An empty, inverted or NaN span (the negated comparison is also true for NaN) becomes 0.01
    // wide above lo, so the axis never has zero or negative width: a stored 200..100 gives
    // 200..200.01.
    if (!(hi > lo))
        hi = lo + 0.01f;
    frequencyAxis.minValue = lo;
    frequencyAxis.maxValue = hi;
    frequencyAxis.update();
}

void EQDisplay::updateLevelAxis()
{
    if (!gainRangeTree.isValid())
        return;
    // Level spans are held to the view gain range before the same width check.
    auto lo = plvq::rangeViewGain.clampValue((double) gainRangeTree.getProperty(plvq::idMin, -80.0));
    auto hi = plvq::rangeViewGain.clampValue((double) gainRangeTree.getProperty(plvq::idMax, 0.0));
    if (!(hi > lo))
        hi = lo + 0.01f;
    levelAxis.minValue = lo;
    levelAxis.maxValue = hi;
    levelAxis.update();
}

void EQDisplay::updateViewRange()
{
    // The default index 1 gives 20 dB, matching the button's initial text.
    const auto r = viewRangeDb(paramsTree.getProperty(plvq::idFilterGainRange, 1));
    const auto text = juce::String((int) r) + "dB";
    // The text is set and repainted only when it differs, since this runs on every view range or
    // node change.
    if (viewRangeButton->getButtonText() != text)
    {
        viewRangeButton->setButtonText(text);
        viewRangeButton->repaint();
    }
    // The gain axis is symmetric about 0 dB.
    gainAxis.minValue = -r;
    gainAxis.maxValue = r;
    gainAxis.update();
}

// Reached after an axis has taken new bounds: curves must be rebuilt for the new mapping, and the
// cached grid lines redrawn.
void EQDisplay::axisChanged()
{
    rebuildFilterViewers();
    invalidateGridCache();
    repaint();
}

void EQDisplay::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType(plvq::idAnlzDataPre) || tree.hasType(plvq::idAnlzDataPost))
    {
        // Only the encoded "vd" property carries a spectrum; other properties of the analyser
        // nodes are ignored.
        if (property != plvq::idVd)
            return;
        // Decoding happens outside the lock; only the swap runs under it, so paint waits at most
        // for a swap, and the old points are freed after the lock is released.
        std::vector<AnalyzerPoint> points;
        analyzercurve::decode(tree.getProperty(plvq::idVd), points);
        {
            const juce::SpinLock::ScopedLockType lock(analyzerLock);
            (tree.hasType(plvq::idAnlzDataPre) ? preAnalyzerPoints : postAnalyzerPoints).swap(points);
        }
        repaint();
    }
    else if (tree == paramsTree)
    {
        if (property == plvq::idFilterGainRange)
        {
            // updateViewRange moves the gain axis first; axisChanged then rebuilds curves and grid
            // against it.
            updateViewRange();
            axisChanged();
        }
        else if (property == plvq::idAnalyzerPreEnabled || property == plvq::idAnalyzerPostEnabled)
        {
            // Switching an analyser adds or removes the level grid lines, so the cached grid must
            // be rebuilt.
            invalidateGridCache();
            repaint();
        }
        else
        {
            // Other parameters can change what paint draws.
            repaint();
        }
    }
    else if (tree == freqRangeTree)
    {
        updateFrequencyAxis();
        axisChanged();
    }
    else if (tree == gainRangeTree)
    {
        updateLevelAxis();
        axisChanged();
    }
    else if (tree.hasType(plvq::idFilter))
    {
        if (property == plvq::idSelected && (bool) tree.getProperty(property))
        {
            // Selecting a band deselects every other one. The deselections arrive here with false,
            // so they trigger no further deselection.
            plvq::FilterListUtilities(filtersTree).deselectAllExcept(tree, getUndoManager());
        }
        // Any band property change recomputes every band's curve, not only this band's.
        rebuildFilterViewers();
    }
}

void EQDisplay::valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child)
{
    if (parent == eqTree)
    {
        // A node of the equaliser replaced as a whole: take the new one.
        paramsTree = eqTree.getChildWithName(plvq::idParams);
        filtersTree = eqTree.getChildWithName(plvq::idFilters);
        freqRangeTree = eqTree.getChildWithName(plvq::idFreqRange);
        gainRangeTree = eqTree.getChildWithName(plvq::idGainRange);
        updateFrequencyAxis();
        updateLevelAxis();
        updateViewRange();
        axisChanged();
    }
    else if (child.hasType(plvq::idFilter))
    {
        rebuildFilterViewers();
    }
}

void EQDisplay::valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int)
{
    // Removal takes the same path as addition: re-read the cached nodes when a child of "eq"
    // changed, or rebuild the viewers when a band came or went.
    valueTreeChildAdded(parent, child);
}

//==============================================================================
void EQDisplay::rebuildFilterViewers()
{
    // Viewers are reused by position: only their number is adjusted, and each is then rebound to
    // the band at its index, so removing a middle band shifts every later band onto the previous
    // viewer.
    const auto n = filtersTree.getNumChildren();
    while (filterViewers.size() < n)
    {
        auto* view = filterViewers.add(new FilterViewer(*this));
        addAndMakeVisible(view);
    }
    while (filterViewers.size() > n)
    {
        removeChildComponent(filterViewers.getLast());
        filterViewers.removeLast();
    }

    // One frequency grid, spread over the axis with a point count set by the width, serves all
    // bands, so paint can add their curves point by point.
    const auto count = responsecurve::pointCount(getWidth());
    responsecurve::frequencies(responseFrequencies, count, frequencyAxis.minValue, frequencyAxis.maxValue);
    for (int i = 0; i < n; ++i)
    {
        auto* view = filterViewers[i];
        const auto band = filtersTree.getChild(i);
        view->setBounds(0, 0, getWidth(), getHeight());
        view->bind(band);
        view->setSelected((bool) band.getProperty(plvq::idSelected, false));
        computeResponse(*view, band, responseFrequencies);
        createResponsePath(view->responseDb, view->responsePath, *this);
        view->update();
        view->repaint();
    }
    // The viewers stay below the value range button.
    if (viewRangeButton != nullptr && getIndexOfChildComponent(viewRangeButton.get()) != getNumChildComponents() - 1)
        viewRangeButton->toFront(false);
}

void EQDisplay::computeResponse(FilterViewer& view, const juce::ValueTree& band, const std::vector<float>& frequencies)
{
    // responseDb is seeded with the frequencies and the same vector is passed to
    // getMagnitudeResponse below.
    view.responseDb = frequencies;
    auto* editor = getPluginEditor();
    auto* factory = editor != nullptr ? editor->getFilterFactory() : nullptr;
    if (factory == nullptr || factory->getNumPrototypes() == 0)
    {
        // With no factory or no prototypes the curve is empty, and paint draws an empty path.
        view.responseDb.clear();
        return;
    }
    // An out-of-range stored type is held to the prototype list: with 12 prototypes, type 15 uses
    // prototype 11 and -3 uses prototype 0.
    const auto type = juce::jlimit(0, factory->getNumPrototypes() - 1, (int) band.getProperty(plvq::idType, 0));
    auto filter = factory->getPrototype(type)->clone();
    filter->typeIndex = type;
    filter->prepare((double) editor->getSampleRate(), 1);

    const auto read = [&band](const juce::Identifier& id, double fallback) { return (double) band.getProperty(id, fallback); };
    // A parameter is written only when it differs, and then marks the filter dirty, so
    // coefficients are computed at most once, after all writes.
    const auto set = [&filter](double& parameter, double value)
    {
        if (parameter != value)
        {
            parameter = value;
            filter->dirty = true;
        }
    };
    set(filter->frequencyHz, read(plvq::idFreq, 1000.0));
    set(filter->gainDb, read(plvq::idGain, 0.0));
    set(filter->q, (double) responseQ);
    set(filter->bandwidthOctaves, read(plvq::idBw, 1.0));
    filter->setPoles(read(plvq::idPoles, 2.0));
    if (filter->dirty)
    {
        filter->dirty = false;
        filter->calcCoefficients();
    }
    filter->getMagnitudeResponse(view.responseDb);
}

//==============================================================================
void EQDisplay::paint(juce::Graphics& g)
{
    // Drawing order sets the stacking: grid, hint, spectra, band curves, sum, click dot.
    paintGrid(g);
    const auto w = getWidth();
    const auto h = getHeight();

    if (isShowingHint())
    {
        g.setColour(getSchemeColour(plvq::idDispHintText));
        g.setFont(juce::Font("NQBook", 13.0f, juce::Font::plain));
        // The box is a full height tall but starts half a height higher, which puts the text's
        // centre at 7/20 of the height: for h = 200 the box spans -30..170, centred at 70.
        plvq::TextFit::drawFittedText(g, *this, hintText, juce::Rectangle<int>(0, 7 * h / 20 - h / 2, w, h),
                                      juce::Justification::centred, 2, 0.0f);
    }

    if ((bool) paramsTree.getProperty(plvq::idAnalyzerPreEnabled, false))
    {
        // Each spectrum takes the lock on its own, so the lock is never held across both.
        const juce::SpinLock::ScopedLockType lock(analyzerLock);
        paintAnalyzerCurve(g, preAnalyzerPoints, getSchemeColour(plvq::idFftPre));
    }
    if ((bool) paramsTree.getProperty(plvq::idAnalyzerPostEnabled, false))
    {
        const juce::SpinLock::ScopedLockType lock(analyzerLock);
        paintAnalyzerCurve(g, postAnalyzerPoints, getSchemeColour(plvq::idFftPost));
    }

    bool anySelected = false;
    for (auto* view : filterViewers)
    {
        const bool enabled = (bool) view->band.getProperty(plvq::idEnabled, true);
        anySelected = anySelected || view->isSelected;
        if (view->isSelected && !view->responsePath.isEmpty())
        {
            // A selected band is filled at about half alpha, or about a quarter when disabled.
            g.setColour(bandCurve.withAlpha((juce::uint8) (enabled ? 0x7F : 0x3F)));
            g.fillPath(view->responsePath);
        }
        g.setColour(enabled ? bandCurve : disabledBandCurve);
        g.strokePath(view->responsePath, juce::PathStrokeType(1.0f));
    }

    if (!filterViewers.isEmpty())
    {
        // The sum is sized to the first viewer's curve and each curve adds only the points both
        // have; an empty first curve gives an empty sum.
        summedResponse.assign(filterViewers.getFirst()->responseDb.size(), 0.0f);
        for (auto* view : filterViewers)
        {
            // Disabled bands are drawn but left out of the sum.
            if (!(bool) view->band.getProperty(plvq::idEnabled, true))
                continue;
            const auto count = juce::jmin(summedResponse.size(), view->responseDb.size());
            juce::FloatVectorOperations::add(summedResponse.data(), view->responseDb.data(), (int) count);
        }
        juce::Path sum;
        createResponsePath(summedResponse, sum, *this);
        const auto colour = getSchemeColour(plvq::idFilterSum);
        // The sum is filled only while no band is selected, so a selected band's fill stands
        // alone.
        if (!anySelected && !sum.isEmpty())
        {
            g.setColour(colour.withAlpha((juce::uint8) 0x7F));
            g.fillPath(sum);
        }
        g.setColour(colour);
        g.strokePath(sum, juce::PathStrokeType(1.0f));
    }

    // While the chooser is open, a dot marks the click where the new band will go.
    if (chooserPopup != nullptr)
    {
        g.setColour(juce::Colours::black);
        g.fillEllipse(juce::Rectangle<float>(7.0f, 7.0f).withCentre(clickPosition));
    }
}

void EQDisplay::paintAnalyzerCurve(juce::Graphics& g, const std::vector<AnalyzerPoint>& points, juce::Colour colour)
{
    const auto count = (int) points.size();
    // Fewer than two points draw nothing.
    if (count < 2)
        return;
    // The scratch arrays only grow, so repeated paints stop allocating once they are large enough.
    if ((int) curveX.size() < count)
    {
        curveX.resize((size_t) count);
        curveY.resize((size_t) count);
    }
    for (int i = 0; i < count; ++i)
    {
        curveX[(size_t) i] = (float) points[(size_t) i].frequencyHz;
        // The level axis's linear mapping is applied by hand; frequencies are mapped in place by
        // the axis below, which handles its logarithmic scale.
        curveY[(size_t) i] = (points[(size_t) i].levelDb - levelAxis.origin) * levelAxis.pixelsPerUnit
                             + levelAxis.startPosition;
    }
    frequencyAxis.valuesToPositions(curveX.data(), curveX.data(), count);
    g.setColour(colour);
    juce::Path outline;
    analyzercurve::addOutline(outline, curveX.data(), curveY.data(), count);
    g.fillPath(outline);
}

//==============================================================================
void EQDisplay::mouseDown(const juce::MouseEvent& e)
{
    auto* editor = getPluginEditor();
    auto* undoManager = getUndoManager();
    // A click first drops any selection, and if deselectAllExcept returns true the click ends
    // there, so clicking the graph with a band selected only deselects it.
    if (plvq::FilterListUtilities(filtersTree).deselectAllExcept({}, undoManager))
        return;
    // A click while the chooser is open only asks it to close; the next click opens a new one.
    if (auto* popup = chooserPopup.getComponent())
    {
        popup->postCommandMessage(BorderlessPopup::closeCommand);
        return;
    }
    if (!e.mods.isLeftButtonDown() || editor == nullptr)
        return;
    auto* factory = editor->getFilterFactory();
    if (factory == nullptr)
        return;

    auto chooser = std::make_unique<FilterChooser>(*factory);
    chooser->setOpaque(false);
    chooser->listener = this;
    // Kept for filterChosen, which turns it into the band's frequency and gain, and for the dot
    // paint draws.
    clickPosition = { (float) e.x, (float) e.y };
    // The popup is a child of the editor, so the anchor is converted into the editor's
    // coordinates.
    const auto anchor = editor->getLocalArea(this, juce::Rectangle<int>(e.x, e.y, 1, 1));
    // Ownership of the chooser passes to the popup.
    chooserPopup = BorderlessPopup::show(chooser.release(), anchor, editor, this, false);
    repaint();
}

void EQDisplay::filterChosen(const int& prototypeIndex)
{
    auto* popup = chooserPopup.getComponent();
    // Ignored unless the chooser this display opened is still open.
    if (popup == nullptr)
        return;
    popup->postCommandMessage(BorderlessPopup::closeCommand);

    auto* editor = getPluginEditor();
    auto* factory = editor != nullptr ? editor->getFilterFactory() : nullptr;
    if (factory == nullptr || factory->getNumPrototypes() == 0 || !filtersTree.isValid())
        return;
    const auto type = juce::jlimit(0, factory->getNumPrototypes() - 1, prototypeIndex);
    const auto poles = factory->getPrototype(type)->getDefaultPoles();
    // The axes may span more than the equaliser knows (a stored range is outside input).
    const auto freq = clampFrequency(frequencyAxis.toValue(clickPosition.x));
    const auto gain = plvq::rangeFilterGain.clampValue(gainAxis.toValue(clickPosition.y));
    // bw 1 octave, slope 1 and the prototype's default poles; the node is built without an undo
    // manager and added as one undoable step.
    auto band = createFilterTree(type, nullptr, freq, gain, 1.0f, responseQ, poles, 1.0f);
    filtersTree.addChild(band, -1, editor->getUndoManager());
}

void EQDisplay::borderlessPopupClosed(BorderlessPopup* popup)
{
    if (popup == chooserPopup.getComponent())
    {
        // Clearing the pointer hides the dot and lets the next click open a new chooser.
        chooserPopup = nullptr;
        repaint();
    }
}

//==============================================================================
juce::PopupMenu EQDisplay::createViewRangeMenu() const
{
    const auto current = (int) paramsTree.getProperty(plvq::idFilterGainRange, 1);
    juce::PopupMenu menu;
    menu.addSectionHeader("Filter View Range");
    for (int i = 0; i < 3; ++i)
        menu.addItem(i + 1, juce::String((int) viewRanges[i]) + juce::String::fromUTF8("\xe2\x80\x89") + "dB", true,
                     current == i);
    return menu;
}

void EQDisplay::viewRangeChosen(int itemId)
{
    auto* editor = getPluginEditor();
    // A dismissed menu (0) or any id outside 1..3 changes nothing.
    if (itemId < 1 || itemId > 3 || editor == nullptr || !paramsTree.isValid())
        return;
    editor->getUndoManager()->beginNewTransaction("Filter view range change");
    // This property change comes back through valueTreePropertyChanged, which moves the gain axis
    // and updates the button text.
    paramsTree.setProperty(plvq::idFilterGainRange, itemId - 1, editor->getUndoManager());
}

void EQDisplay::buttonClicked(juce::Button* button)
{
    if (button != viewRangeButton.get())
        return;
    // The menu answers later and asynchronously; the SafePointer turns into null if the display
    // has been deleted by then.
    juce::Component::SafePointer<EQDisplay> self(this);
    createViewRangeMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(button),
                                        [self](int result)
                                        {
                                            if (self != nullptr)
                                                self->viewRangeChosen(result);
                                        });
}
