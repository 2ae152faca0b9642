#pragma once

#include "frame/MultiValueTree.h"
#include "sound/envelope/EnvelopeData.h"
#include "ui/modulation/EnvelopeDragStep.h"
#include "ui/modulation/EnvelopeOperations.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/graph/DisplayAxisLinear.h"
#include "ui/toolkit/graph/GraphDisplay.h"
#include "ui/toolkit/graph/GraphDragHandle.h"
#include "ui/toolkit/graph/GraphHandleListener.h"

#include <array>
#include <vector>

/** The breakpoint envelope graph of the envelope section: one envelope ("envvol", "envmod" or
    "envfilter") of the selected layers, points joined by cubic sections, edited through drag
    handles, the mouse, the keyboard and a context menu.

    Bound to several envelope trees at once: when they are alike (equal but for their view ranges,
    "pitchtrack" and point selection) every edit goes to all of them and the selection lives in the
    first; when they differ the graph is a read-only overview of all of them (multi-envelope mode)
    in which a click selects layers and a double click copies one envelope onto the others.

    Only the first tree drives the handles; the graph listens to it and to the view-range node.
    Any change in any bound tree (an undo, a preset, an edit from another page) decides the mode
    again once the change is complete, so the graph never edits trees that no longer match.
    Handles are pooled: a rebuild creates or deletes only the difference. A point or box drag
    rebuilds every step from the snapshot taken at the press. The implementation is split by
    concern: binding and handles (EnvelopeEditor.cpp), drawing, pointer and keys, dragging, the menu
    and its actions.

    Times in ms, values 0..1, pixels in the graph's own coordinates. Message thread only. */
class EnvelopeEditor : public GraphDisplay,
                       public plvq::PluginComponent,
                       public plvq::GraphHandleListener,
                       public MultiValueTree::Listener,
                       private juce::AsyncUpdater
{
public:
    explicit EnvelopeEditor(plvq::PluginEditor* editor);
    ~EnvelopeEditor() override;

    //==============================================================================
    // Binding and handles

    /** Binds the envelope trees (at least one; an empty list shows only the grid), the reference
        envelopes drawn behind them and the view-range node ("min", "max" in ms), and decides the
        mode. Passing the editor's own lists evaluates them again. */
    void setEnvelopeTrees(const MultiValueTree& envelopes, const MultiValueTree& references,
                          const juce::ValueTree& viewRange);
    /** Creates, deletes and places the handles from the first tree and its selection. */
    void updateHandles();

    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded(juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved(juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeChildOrderChanged(juce::ValueTree& parent, int oldIndex, int newIndex) override;

    void multiValueTreePropertyChanged(MultiValueTree& source, juce::ValueTree& node,
                                       const juce::Identifier& property) override;
    void multiValueTreeChildAdded(MultiValueTree& source, juce::ValueTree& parent, juce::ValueTree& child) override;
    void multiValueTreeChildRemoved(MultiValueTree& source, juce::ValueTree& parent, juce::ValueTree& child) override;
    bool wantsChangesWhileMixed() override { return true; }

    //==============================================================================
    // Drawing

    void paint(juce::Graphics& g) override;
    /** The value ruler at the right edge and the time ruler along the bottom. */
    void buildGrid(juce::Graphics& g) override;
    /** The envelope as a path on the time axis and the given value axis. */
    juce::Path createEnvelopePath(const plvq::EnvelopeData& envelope, bool closed, const plvq::DisplayAxis& axis) const;

    //==============================================================================
    // Pointer and keys

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseDoubleClick(const juce::MouseEvent& e) override;
    bool keyPressed(const juce::KeyPress& key) override;

    void handleDragStarted(plvq::GraphDragHandle* handle) override;
    void handleMoved(plvq::GraphDragHandle* handle, juce::Point<float>& proposedValue) override;
    void handleDragEnded(plvq::GraphDragHandle* handle, const juce::MouseEvent& e) override;
    void handleDoubleClicked(plvq::GraphDragHandle* handle, const juce::MouseEvent& e) override;
    void handleRightClicked(plvq::GraphDragHandle* handle, const juce::MouseEvent& e) override;
    void handleMouseEnter(plvq::GraphDragHandle* handle, const juce::MouseEvent& e) override;
    void handleMouseExit(plvq::GraphDragHandle* handle, const juce::MouseEvent& e) override;
    void handleMouseMove(plvq::GraphDragHandle* handle, const juce::MouseEvent& e) override;

    /** The deferred single click of multi-envelope mode: selects the layers under the pointer,
        unless another release came since clickTime or the click was not a single one. */
    void selectClickedLayers(double clickTime, int numberOfClicks);
    /** Shows the curve handles near the pointer and those of the section under it. */
    void updateCurveHandleVisibility(juce::Point<float> pointer);
    /** Shifts the view range by 5 % when x is within 16 px of an edge (never below 0). */
    void autoScrollTimeRange(int x);

    //==============================================================================
    // Dragging

    /** Pinned ends and the loop's common value, in every tree; nothing in multi-envelope mode. */
    void applyConstraints();

    //==============================================================================
    // Menu and point operations

    /** Builds the menu for the current selection and shows it at target, or at area (graph
        coordinates) without one. */
    void contextMenu(juce::Component* target, juce::Rectangle<int> area);
    /** The menu for the current selection; each item runs its action and reports no id. */
    juce::PopupMenu createContextMenu();

    void deletePoint(int index);
    /** A new point half-way to the next one, or 16 px right of the last one, in every tree. */
    void insertPointAfter(int index);
    void addPointLeft(int index);
    void addPointRight(int index);
    void addPoints();
    void deleteSelectedPoints();
    void selectAllPoints();
    void deselectAllPoints();
    void clearLoop();
    void setLoopToSelection();
    void markLoopStart(int index);
    void markLoopEnd(int index);
    void makeTangentsHorizontal();
    void straightenSections();
    void straightenLeftCurveHandle(int index);
    void straightenRightCurveHandle(int index);
    void resetEnvelopes();
    void applyPreset(plvq::EnvelopePreset preset);

    //==============================================================================
    plvq::DisplayAxisLinear timeAxis;
    bool editable = true;
    bool showNumbers = false;
    bool showReference = true;
    bool bipolar = false;
    bool pinEnds = false;
    double maxViewTime = 1000.0;
    juce::Point<float> dragStartPosition;
    juce::Point<float> rubberBandStart;
    juce::Point<float> rubberBandEnd;
    double lastClickTime = -1.0;
    int pressedPointIndex = -1;
    bool rubberBandActive = false;
    bool rubberBandTimeOnly = false;
    plvq::DisplayAxisLinear valueAxis;
    plvq::DisplayAxisLinear referenceAxis;
    MultiValueTree envelopeTrees;
    MultiValueTree referenceTrees;
    juce::ValueTree viewRangeTree;
    plvq::EnvelopeData envelopeData { juce::ValueTree() };
    juce::ValueTree dragSnapshot;
    plvq::EnvelopeDragStep dragStep;
    std::vector<bool> highlightedCurves;
    juce::Rectangle<float> dragStartBounds;
    juce::Rectangle<float> selectionRect;
    std::unique_ptr<plvq::GraphDragHandle> selectionBox;
    juce::OwnedArray<plvq::GraphDragHandle> boxHandles;
    juce::OwnedArray<plvq::GraphDragHandle> pointHandles;
    juce::OwnedArray<plvq::GraphDragHandle> curveHandles1;
    juce::OwnedArray<plvq::GraphDragHandle> curveHandles2;

    /** True while one step of a drag writes its points: the step places the handles once, after
        its writes. */
    bool holdingHandleUpdates = false;
    /** The axes (range and end positions, time then value) the handles were last placed on. */
    std::array<float, 8> handleAxes {};
    /** How often the handles were placed (updateHandles) since construction. */
    int handlePlacements = 0;

    /** Pixels from the bottom within which a rubber band selects by time only. */
    static constexpr int timeOnlyBandPixels = 16;
    /** Pixels from either side within which a drag scrolls the view. */
    static constexpr int autoScrollEdgePixels = 16;
    /** Delay of the single-click layer selection in multi-envelope mode. */
    static constexpr int layerClickDelayMs = 300;

private:
    /** Decides the mode again; binds anew when it changed, else repaints the overview. */
    void handleAsyncUpdate() override;
    plvq::EnvelopeTrees trees() const { return envelopeTrees.getTrees(); }
    int numPoints() const { return envelopeData.getNumStages(); }
    void setValueAxisDirection();
    void setTimeRangeFromView();
    void updateViewLimit();
    void placeSelectionBox();
    plvq::GraphDragHandle* createHandle(int shape, bool withSchemeColour);
    void dragPoints(plvq::GraphDragHandle* handle, juce::Point<float> proposedValue, int boxHandle);
    void dragCurveHandle(int section, bool firstControl, juce::Point<float> proposedValue);
    void selectOnlyPoint(int index);
    bool isSelected(int index) const { return envelopeData.isStageSelected(index); }
    void paintReference(juce::Graphics& g);
    void paintSampleReference(juce::Graphics& g, const juce::ValueTree& layer);
    void paintMultiEnvelopes(juce::Graphics& g);
    void paintEditable(juce::Graphics& g);
    void paintNumbers(juce::Graphics& g);
    void paintHint(juce::Graphics& g, const juce::String& text, juce::Rectangle<int> box);
    /** The two value axes of multi-envelope mode: value 0 at the bottom, or at the top. */
    plvq::DisplayAxisLinear multiEnvelopeAxis(bool zeroAtTop) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(EnvelopeEditor)
};
