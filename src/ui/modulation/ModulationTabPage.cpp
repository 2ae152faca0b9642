// The modulation page's children, drawing and layout.

#include "ui/modulation/ModulationTab.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/modulation/ModulationUserRuleContent.h"
#include "ui/toolkit/widgets/PaneControls.h"

using namespace plvq;

namespace
{
/** The source lines shared by both source tooltips. */
const char* const sourceHelp =
    "**none**: disable this rule\n"
    "**const**: use a fixed offset on the target\n"
    "**level abs**: the absolute event level normalized from a range of -60dB to 0dB\n"
    "**level rel**: the relative level between the two trigger thresholds\n"
    "**random/event**: a random value that is generated once per event. It is the same for all rules on all layers.\n"
    "**random/layer**: a random number that is generated once per layer. It is the same for all rules on this layer.\n"
    "**random/param**: a random value generated separately for each modulated parameter.\n"
    "**midi pitch**: the incoming midi pitch normalized to a range of 4 octaves. Midi C3 is the center value.\n"
    "**midi pitchbend**: midi pitch wheel value.\n"
    "**midi CC#**: some common midi controllers.";

juce::Path lineFrom(float x1, float y1, float x2, float y2)
{
    juce::Path path;
    path.startNewSubPath(x1, y1);
    path.lineTo(x2, y2);
    return path;
}
} // namespace

ModulationTab::ModulationTab(PluginEditor* editor) : PluginComponent(editor)
{
    // The rule row is created first so that the viewport set up further down can show it; the tab
    // keeps ownership of it through this pointer.
    ruleContent = std::make_unique<ModulationUserRuleContent>(editor);

    // Each helper builds one child, gives it its fixed constructor bounds and registers this tab
    // as its listener where that kind of child needs one; the knob helper leaves the rest of its
    // setup to PaneControls::makeKnob.
    const auto makeKnob = [this](const juce::String& name, const juce::String& tooltip, juce::Rectangle<int> bounds) {
        auto knob = PaneControls::makeKnob<Knob>(*this, name, tooltip);
        knob->setBounds(bounds);
        return knob;
    };
    const auto makeButton = [this](const juce::String& name, const juce::String& text, juce::Rectangle<int> bounds) {
        auto button = std::make_unique<juce::TextButton>(name, juce::String());
        button->setButtonText(text);
        button->setBounds(bounds);
        button->addListener(this);
        addAndMakeVisible(*button);
        return button;
    };
    // Labels are static captions: a 15-point regular face, centred left, and not editable by
    // single or double click.
    const auto makeLabel = [this](const juce::String& text, juce::Rectangle<int> bounds) {
        auto label = std::make_unique<juce::Label>("new label", text);
        juce::Font font(15.0f, juce::Font::plain);
        font.setTypefaceStyle("Regular");
        label->setFont(font);
        label->setJustificationType(juce::Justification::centredLeft);
        label->setEditable(false, false, false);
        label->setBounds(bounds);
        addAndMakeVisible(*label);
        return label;
    };
    // Combos get their items later from fillSourceCombo; emptyText is handed to setUpChoiceBox,
    // and the combos refuse keyboard focus.
    const auto makeCombo = [this](const juce::String& emptyText, juce::Rectangle<int> bounds) {
        auto combo = std::make_unique<ComboBoxLargeItems>("new combo box");
        PaneControls::setUpChoiceBox(*this, *combo, {}, emptyText);
        combo->addListener(this);
        combo->setWantsKeyboardFocus(false);
        combo->setBounds(bounds);
        return combo;
    };

    levelKnob = makeKnob({}, "The amount of sample playback level modulation. 100% means the samples play back with "
                             "the dynamics-ratios the detected peaks have.",
                         { 10, 33, 50, 43 });
    levelCurveButton = makeButton("levelCurveButton", "cv", { 44, 42, 20, 20 });
    levelLabel = makeLabel("level", { -3, 2, 50, 15 });
    pitchCurveButton = makeButton("new button", "cv", { 117, 48, 20, 20 });
    pitchLabel = makeLabel("pitch", { 71, 2, 71, 15 });
    pitchMaxKnob = makeKnob("max", "The pitch modulation maximum setting in half steps.", { 130, 30, 42, 51 });
    pitchMinKnob = makeKnob("min", "The pitch modulation minimum setting in half steps.", { 82, 30, 42, 51 });
    pitchRandomKnob = makeKnob("random", "The amount of random pitch modulation added to each trigger event in half "
                                         "steps.",
                               { 182, 30, 50, 51 });
    filterCurveButton = makeButton("new button", "cv", { 307, 48, 20, 20 });
    filterLabel = makeLabel(juce::String(juce::CharPointer_UTF8("\xef\xac\x81lter freq")), { 237, 2, 89, 15 });
    filterMaxKnob = makeKnob("max", "The filter modulation maximum setting.", { 320, 30, 42, 51 });
    filterMinKnob = makeKnob("min", "The filter modulation minimum setting.", { 272, 30, 42, 51 });
    filterRandomKnob = makeKnob("random", "The amount of random filter cutoff modulation added to each trigger event "
                                          "in octaves.",
                                { 376, 30, 50, 51 });
    // hz and oct sit stacked at x 244 with connected edges, so they form one two-part switch; each
    // toggles its own state when clicked.
    hzButton = makeButton("new button", "hz", { 244, 41, 22, 14 });
    hzButton->setTooltip("Filter absolute modulation mode. Define the modulation target frequencies in hertz here. "
                         "This will disable the filter cutoff setting in the filter tab.");
    hzButton->setConnectedEdges(juce::Button::ConnectedOnBottom);
    hzButton->setClickingTogglesState(true);
    octButton = makeButton("new button", "oct", { 244, 55, 22, 14 });
    octButton->setTooltip("Filter relative cutoff modulation mode. Define the amount of filter modulation in octaves.");
    octButton->setConnectedEdges(juce::Button::ConnectedOnTop);
    octButton->setClickingTogglesState(true);
    // Both source combos share the same help text; pitch passes "Level rel" and filter passes
    // "Level abs" as the empty text to setUpChoiceBox.
    pitchSourceCombo = makeCombo("Level rel", { 118, 2, 110, 16 });
    pitchSourceCombo->setTooltip(juce::String("The modulation source to use for pitch modulation.\n\n") + sourceHelp
                                 + "\n\n");
    filterSourceCombo = makeCombo("Level abs", { 314, 2, 110, 16 });
    filterSourceCombo->setTooltip(juce::String("The modulation source to use for filter freq modulation.\n\n")
                                  + sourceHelp);

    // Only the horizontal scroll bar is shown, 12 px thick. The viewport does not own the row
    // (false), so ruleContent must outlive it. The viewport is anchored to the bottom: in the 216
    // px tall tab it starts at y = 216 - viewportHeight.
    ruleViewport = std::make_unique<ViewportHorizontalWheelTimer>("new viewport");
    ruleViewport->setScrollBarsShown(false, true, false, false);
    ruleViewport->setScrollBarThickness(12);
    ruleViewport->setViewedComponent(ruleContent.get(), false);
    ruleViewport->setBounds(0, 216 - viewportHeight, 428, viewportHeight);
    addAndMakeVisible(*ruleViewport);

    // Separator lines at x 70 and 236 mark off the level, pitch and filter sections; the arrow
    // paths are 8 px long at y 10 and only get their heads in paint.
    pitchSeparatorPath = lineFrom(70.0f, 8.0f, 70.0f, 84.0f);
    filterSeparatorPath = lineFrom(236.0f, 8.0f, 236.0f, 84.0f);
    pitchArrowPath = lineFrom(106.0f, 10.0f, 114.0f, 10.0f);
    filterArrowPath = lineFrom(302.0f, 10.0f, 310.0f, 10.0f);

    // Sizing after all children exist means the resized() call this triggers finds every pointer
    // set.
    setSize(428, 216);

    // Both source combos are filled from the same sampler parameter subtree; scheme colours come
    // last so they reach every child made above.
    const auto settings = getPluginSubTree(idSampler, idParams);
    fillSourceCombo(*filterSourceCombo, settings);
    fillSourceCombo(*pitchSourceCombo, settings);
    applySchemeColours(this);
}

ModulationTab::~ModulationTab()
{
    // Listeners are removed before any child is reset, so no tree, button or combo callback can
    // reach a tab whose children are already gone.
    layers.removeListener(this);
    modLists.removeListener(this);
    for (auto* button : { hzButton.get(), octButton.get(), levelCurveButton.get(), pitchCurveButton.get(),
                          filterCurveButton.get() })
        button->removeListener(this);
    pitchSourceCombo->removeListener(this);
    filterSourceCombo->removeListener(this);

    // Children in the order they were made; the viewport lets go of the row, which goes after it.
    levelKnob.reset();
    levelCurveButton.reset();
    levelLabel.reset();
    pitchCurveButton.reset();
    pitchLabel.reset();
    pitchMaxKnob.reset();
    pitchMinKnob.reset();
    pitchRandomKnob.reset();
    filterCurveButton.reset();
    filterLabel.reset();
    filterMaxKnob.reset();
    filterMinKnob.reset();
    filterRandomKnob.reset();
    hzButton.reset();
    octButton.reset();
    pitchSourceCombo.reset();
    filterSourceCombo.reset();
    ruleViewport.reset();
    ruleContent.reset();
}

void ModulationTab::paint(juce::Graphics& g)
{
    // The whole area gets the bottommost colour, and a band of topBandHeight at the top gets the
    // top colour. The separators are then stroked in the bottommost colour, so they read as gaps
    // cut into that band.
    g.fillAll(getSchemeColour(idBackgroundBottommost));
    g.setColour(getSchemeColour(idBackgroundTop));
    g.fillRect(0, 0, getWidth(), topBandHeight);

    g.setColour(getSchemeColour(idBackgroundBottommost));
    const juce::PathStrokeType separator(1.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    g.strokePath(pitchSeparatorPath, separator);
    g.strokePath(filterSeparatorPath, separator);

    // Arrows pointing left, from each source box to its section's name.
    g.setColour(getSchemeColour(idTextMain));
    // createStrokeWithArrowheads puts a 6 by 4 head at the path's start and none at its end.
    // Because the paths run from x 106 to 114 and from 302 to 310, the head sits at the left end.
    // The stroke outline is filled rather than stroked.
    const juce::PathStrokeType arrowLine(0.75f);
    for (const auto* path : { &pitchArrowPath, &filterArrowPath })
    {
        juce::Path arrow;
        arrowLine.createStrokeWithArrowheads(arrow, *path, 6.0f, 4.0f, 0.0f, 0.0f);
        g.fillPath(arrow);
    }
}

void ModulationTab::resized()
{
    // Five children are placed here and the rest keep their constructor bounds. hz and oct stay
    // 184 px from the right edge, which at the 428 px width gives x 244, as in the constructor.
    // The viewport stays full-width and bottom-anchored.
    levelKnob->setBounds(10, 33, 50, 43);
    levelCurveButton->setBounds(44, 42, 20, 20);
    hzButton->setBounds(getWidth() - 184, 41, 22, 14);
    octButton->setBounds(getWidth() - 184, 55, 22, 14);
    ruleViewport->setBounds(0, getHeight() - viewportHeight, getWidth(), viewportHeight);
}
