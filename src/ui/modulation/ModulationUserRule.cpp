/*
 * Implements one column of the user modulation rule row, covering the rule at one index in every
 * selected layer's list through the MultiValueTree ruleTrees. Tree changes arrive in
 * multiValueTreePropertyChanged and are shown by showSource, showTarget and showRange; the first
 * two end in updateForTarget, which binds and enables the knobs. User edits run the other way: the
 * source combo, the range label and the target menu write through ruleTrees, whose will-change
 * callback has the parent row pad short lists first. Since those writes can rebuild and destroy
 * the column, menu callbacks go through SafePointers and duplicate and delete gather their trees
 * beforehand.
 */
#include "ui/modulation/ModulationUserRule.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "sound/modulation/ModulationIds.h"
#include "ui/modulation/ModulationRuleEdits.h"
#include "ui/modulation/ModulationTab.h"
#include "ui/modulation/ModulationUserRuleContent.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"
#include "ui/toolkit/widgets/PopupMenuCallback.h"

#include <cmath>

using namespace plvq;

namespace
{
// Shown in a combo or label when the selected layers disagree on that property.
const char* const mixedText = "...";

const char* const rangeTooltip =
    "Envelope modulations can be filtered by section/breakpoint index. Enter range filters like 0-4, 6, 8 to "
    "limit modulation to certain parts of an envelope.";
const char* const rangeFilterTooltip =
    "Envelope modulations can be filtered by section/breakpoint index. \nEnter range filters like 0-4, 6, 8 to "
    "limit modulation to certain parts of an envelope.\nIn the envelope editors these numbers can be showed "
    "using a button below the envelope graph.";
const char* const sourceTooltip =
    "The modulation source to use for this modulation rule. \n\n**none**: disable this rule\n**const**: use a "
    "fixed offset on the target\n**level abs**: the absolute event level normalized from a range of -60dB to "
    "0dB\n**level rel**: the relative level between the two trigger thresholds\n**random/event**: a random value "
    "that is generated once per event. It is the same for all rules on all layers.\n**random/layer**: a random "
    "number that is generated once per layer. It is the same for all rules on this layer.\n**random/param**: a "
    "random value generated separately for each modulated parameter.\n**midi pitch**: the incoming midi pitch "
    "normalized to a range of 4 octaves. Midi C3 is the center value.\n**midi pitchbend**: midi pitch wheel "
    "value.\n**midi CC#**: some common midi controllers.\n\n";

// Static caption factory; the caller adds the label to the component and sets its tooltip or
// editability itself.
std::unique_ptr<juce::Label> makeLabel(const juce::String& text, float fontHeight, juce::Justification justification)
{
    auto label = std::make_unique<juce::Label>("new label", text);
    juce::Font font(fontHeight, juce::Font::plain);
    font.setTypefaceStyle("Regular");
    label->setFont(font);
    label->setJustificationType(justification);
    label->setEditable(false, false, false);
    // The label hands these to its text editor while it is being edited.
    label->setColour(juce::Label::textWhenEditingColourId, juce::Colours::black);
    label->setColour(juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    return label;
}

// Starts as a rotary knob on a 0 to 1 range with no step and no text box; updateForTarget later
// attaches it to a rule property together with the target's range.
std::unique_ptr<ModulationUserRule::Knob> makeKnob(const char* tooltip)
{
    auto knob = std::make_unique<ModulationUserRule::Knob>(juce::String());
    knob->setTooltip(tooltip);
    knob->setRange(0.0, 1.0, 0.0);
    knob->setSliderStyle(juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle(juce::Slider::NoTextBox, false, 0, 0);
    return knob;
}

// Non-editable combo that refuses keyboard focus; its items are added elsewhere, and until then it
// shows the no-choices text.
std::unique_ptr<ComboBoxLargeItems> makeCombo()
{
    auto combo = std::make_unique<ComboBoxLargeItems>("new combo box");
    combo->setEditableText(false);
    combo->setJustificationType(juce::Justification::centredLeft);
    combo->setTextWhenNothingSelected("(empty)");
    combo->setTextWhenNoChoicesAvailable("(no choices)");
    combo->setWantsKeyboardFocus(false);
    return combo;
}

// Items made here carry itemID -1, which is below ModulationTab::itemIdOffset, so when one of them
// is picked only its own callback acts and applyTargetMenuResult ignores the result.
void addMenuItemWithCallback(juce::PopupMenu& menu, const juce::String& text, std::function<void()> action)
{
    juce::PopupMenu::Item item(text);
    item.itemID = -1;
    item.customCallback = new PopupMenuCallback(std::move(action));
    menu.addItem(std::move(item));
}

/** Where the knob's value arc starts: at 0 for a range from below 0 to above it, otherwise at its
    start; left alone when that value lies outside the range. */
void placeArcOrigin(vqKnob& knob, const ParameterRange& range)
{
    // Worked examples: a range of -24 to 24 spans zero, so the arc starts at the knob position of
    // 0; ranges of 0 to 1 or 20 to 20000 start at their start value. A range narrower than 0.0001
    // is never treated as spanning zero.
    const auto spansZero = range.start < 0.0f && range.end > 0.0f && std::abs(range.end - range.start) > 0.0001f;
    const auto origin = spansZero ? 0.0f : range.start;
    if (origin < std::min(range.start, range.end) || origin > std::max(range.start, range.end))
        return;
    // zeroPosition is normalised, so the origin goes through the range's own mapping; the repaint
    // shows the moved arc at once.
    knob.zeroPosition = range.convertTo0to1(origin);
    knob.repaint();
}
} // namespace

ModulationUserRule::ModulationUserRule(PluginEditor* editor) : PluginComponent(editor)
{
    // Until showTarget reads a target, the knobs use this default range; a null range set later
    // means the target has nothing to edit.
    valueRange = &rangeZeroToOne;

    titleLabel = makeLabel("target", 15.0f, juce::Justification::centredLeft);
    titleLabel->setTooltip("The target of this modulation rule.");
    maxKnob = makeKnob("The target value at maximum source value.");
    minKnob = makeKnob("The target value at minimum source value.");
    minCaption = makeLabel("min", 13.0f, juce::Justification::centred);
    sourceCombo = makeCombo();
    sourceCombo->setTooltip(sourceTooltip);
    sourceCombo->preferUpwards = true;
    targetList = makeCombo();
    rangeCaption = makeLabel("range", 13.0f, juce::Justification::centredRight);
    rangeCaption->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    rangeCaption->setTooltip(rangeTooltip);
    // This is the only child whose bounds are set here; resized never moves it.
    rangeCaption->setBounds(-4, 14, 40, 16);
    maxCaption = makeLabel("max", 13.0f, juce::Justification::centred);
    rangeFilterLabel = makeLabel("1-4", 13.0f, juce::Justification::centredLeft);
    // Editable on single and double click; focus loss keeps the typed text, which then reaches
    // labelTextChanged.
    rangeFilterLabel->setEditable(true, true, false);
    rangeFilterLabel->setColour(juce::Label::backgroundColourId, juce::Colours::transparentBlack);
    rangeFilterLabel->setTooltip(rangeFilterTooltip);
    sourceCaption = makeLabel("source", 13.0f, juce::Justification::centred);

    targetButton = std::make_unique<IconButtonVT>("new button", juce::DrawableButton::ImageOnButtonBackground);
    targetButton->setButtonText("M");
    targetButton->imageInset = 0.0f;
    targetButton->setTooltip(
        "Click to open a menu that allows to change the target or duplicate/delete this modulation rule.");

    // Every child is made visible in one loop; the listeners are registered only after all
    // children exist.
    for (juce::Component* child :
         std::initializer_list<juce::Component*> { titleLabel.get(), maxKnob.get(), minKnob.get(), minCaption.get(),
                                                   sourceCombo.get(), targetList.get(), rangeCaption.get(),
                                                   maxCaption.get(), rangeFilterLabel.get(), sourceCaption.get(),
                                                   targetButton.get() })
        addAndMakeVisible(child);

    sourceCombo->addListener(this);
    targetList->addListener(this);
    rangeFilterLabel->addListener(this);
    targetButton->addListener(this);

    // setSize triggers resized, which lays out every child except the range caption.
    // DrawableButton::setImages copies the icon, so the local drawable may go out of scope.
    setSize(columnWidth, columnHeight);
    applySchemeColours(this);
    const auto icon = createMenuIcon(juce::Colours::black, false);
    targetButton->setImages(icon.get());
}

ModulationUserRule::~ModulationUserRule()
{
    // Tree callbacks are stopped first, because showSource and the other display methods would
    // otherwise touch the children reset below.
    ruleTrees.removeListener(this);
    sourceCombo->removeListener(this);
    targetList->removeListener(this);
    rangeFilterLabel->removeListener(this);
    targetButton->removeListener(this);

    titleLabel.reset();
    maxKnob.reset();
    minKnob.reset();
    minCaption.reset();
    sourceCombo.reset();
    targetList.reset();
    rangeCaption.reset();
    maxCaption.reset();
    rangeFilterLabel.reset();
    sourceCaption.reset();
    targetButton.reset();
}

// Trees of layers that lack the rule are skipped; when none is present the result is an invalid
// tree.
juce::ValueTree ModulationUserRule::firstRule() const
{
    for (int i = 0; i < ruleTrees.getNumTrees(); ++i)
        if (auto tree = ruleTrees.getTree(i); tree.isValid())
            return tree;
    return {};
}

int ModulationUserRule::ruleIndex() const
{
    const auto rule = firstRule();
    // This is the index within the parent list, for example 2 for the third modrule, or -1 when no
    // selected layer has the rule.
    return rule.isValid() ? rule.getParent().indexOf(rule) : -1;
}

void ModulationUserRule::paint(juce::Graphics& g)
{
    g.setColour(getSchemeColour(idBackgroundTop));
    // Corners get a radius of 6; the 8 px square painted next is larger than that radius, so it
    // covers the whole top left rounding.
    g.fillRoundedRectangle(getLocalBounds().toFloat(), 6.0f);
    // The top left corner stays square.
    g.fillRect(0, 0, 8, 8);
}

void ModulationUserRule::resized()
{
    // At 120 x 110, the min knob sits at x 11 and the max knob at x 67, both 42 px wide around the
    // centre at 60. The source combo fills y 92 to 108, and its caption sits at y 78.
    const auto w = getWidth();
    const auto h = getHeight();
    titleLabel->setBounds(-3, 2, w, 15);
    maxKnob->setBounds(w / 2 + 7, 38, 42, 42);
    minKnob->setBounds(w / 2 - 49, 38, 42, 42);
    minCaption->setBounds(w / 2 - 49, 29, 42, 12);
    sourceCombo->setBounds(2, h - 18, w - 4, 16);
    // The target list sits 18 px above the column's top edge, outside its bounds, so it is clipped
    // away; showTarget copies its text into the title instead.
    targetList->setBounds(2, -18, w - 4, 16);
    maxCaption->setBounds(w / 2 + 7, 29, 42, 12);
    rangeFilterLabel->setBounds(28, 15, w - 33, 14);
    sourceCaption->setBounds(w / 2 - 21, h - 32, 42, 12);
    targetButton->setBounds(w - 18, 2, 16, 16);
}

void ModulationUserRule::multiValueTreePropertyChanged(MultiValueTree&, juce::ValueTree&, const juce::Identifier& property)
{
    // Each property goes to its own display method; source and target both end in updateForTarget,
    // and range does not.
    if (property == idSource)
        showSource();
    else if (property == idTarget)
        showTarget();
    else if (property == idRange)
        showRange();
}

void ModulationUserRule::showSource()
{
    // getProperty sets mixed when the rule trees disagree; in that case the placeholder text is
    // shown instead of an item.
    bool mixed = false;
    const auto value = ruleTrees.getProperty(idSource, mixed);
    if (mixed)
    {
        sourceCombo->setText(mixedText, juce::dontSendNotification);
    }
    else
    {
        // A source code maps to the item id code + itemIdOffset. dontSendNotification keeps this
        // display update from writing the value back.
        const auto code = modulationrules::readCode(value);
        sourceCombo->setSelectedId(code + ModulationTab::itemIdOffset, juce::dontSendNotification);
        // Any controller gets its number, also one that the "midi cc" submenu does not offer.
        if (const auto text = modulationrules::controllerSourceText(code); text.isNotEmpty())
            sourceCombo->setText(text, juce::sendNotificationAsync);
    }
    // This is read after any setText above, so it equals the id the async change notification will
    // find, and comboBoxChanged treats that echo as no user choice.
    shownSourceId = sourceCombo->getSelectedId();
    updateForTarget();
}

void ModulationUserRule::showTarget()
{
    bool mixed = false;
    const auto value = ruleTrees.getProperty(idTarget, mixed);
    if (mixed)
    {
        targetList->setText(mixedText, juce::dontSendNotification);
    }
    else
    {
        const auto code = modulationrules::readCode(value);
        // A code with no item in the list leaves the previous selection in place; the value range
        // still follows the code, and updateForTarget rebinds the knobs to it.
        if (targetList->indexOfItemId(code + ModulationTab::itemIdOffset) >= 0)
            targetList->setSelectedId(code + ModulationTab::itemIdOffset, juce::dontSendNotification);
        valueRange = modulationrules::ruleValueRange(code);
        updateForTarget();
    }
    // The title mirrors whatever the hidden list shows, including the mixed placeholder.
    titleLabel->setText(targetList->getText(), juce::dontSendNotification);
}

void ModulationUserRule::showRange()
{
    bool mixed = false;
    const auto value = ruleTrees.getProperty(idRange, mixed);
    if (mixed)
    {
        rangeFilterLabel->setText(mixedText, juce::dontSendNotification);
        return;
    }
    // Stored filters are normalised for display, and an empty filter is shown as "full".
    const auto text = modulationrules::normaliseRangeFilter(value.toString());
    rangeFilterLabel->setText(text.isEmpty() ? juce::String("full") : text, juce::dontSendNotification);
}

void ModulationUserRule::updateForTarget()
{
    bool targetMixed = false;
    bool sourceMixed = false;
    // Both reads report mixed separately; the code of a mixed value is used in no decision below.
    const auto target = modulationrules::readCode(ruleTrees.getProperty(idTarget, targetMixed));
    const auto source = modulationrules::readCode(ruleTrees.getProperty(idSource, sourceMixed));

    // A target class without range (code 13) leaves nothing to edit: the knobs are unbound, so
    // that they write nowhere, and stay disabled.
    const auto hasRange = valueRange != nullptr;
    // With mixed targets the knobs keep whatever binding they had before.
    if (! targetMixed)
    {
        auto* undoManager = getUndoManager();
        for (auto* knob : { minKnob.get(), maxKnob.get() })
        {
            // The min and max knobs bind to idMin and idMax of every rule tree, using the target's
            // range and the editor's undo manager.
            const auto& property = knob == minKnob.get() ? idMin : idMax;
            if (hasRange)
            {
                knob->attach(ruleTrees, property, valueRange, undoManager);
                placeArcOrigin(*knob, *valueRange);
            }
            else
            {
                knob->attach(MultiValueTree(), property, nullptr, nullptr);
            }
        }
    }

    const auto hasTarget = ! targetMixed && target != modulationtarget::none;
    // The knobs are enabled only for one real target that has a range, with a source that is
    // either mixed or not none; a none source therefore disables both knobs.
    const auto enabled = hasTarget && hasRange && (sourceMixed || source != modulationsource::none);
    minKnob->setEnabled(enabled);
    // A constant source uses only the min knob, as the offset, so max is disabled and captioned
    // with a dash; any other source, or a mixed one, restores min and max.
    if (! sourceMixed && source == modulationsource::constant)
    {
        minCaption->setText("offset", juce::dontSendNotification);
        maxKnob->setEnabled(false);
        maxCaption->setText("-", juce::dontSendNotification);
    }
    else
    {
        minCaption->setText("min", juce::dontSendNotification);
        maxKnob->setEnabled(enabled);
        maxCaption->setText("max", juce::dontSendNotification);
    }

    // The range filter applies only to targets of the expanding family, so its caption and label
    // are hidden for all other targets and for mixed ones.
    const auto envelopeTarget = ! targetMixed && modulationtarget::isExpandingFamily(target);
    rangeCaption->setVisible(envelopeTarget);
    rangeFilterLabel->setVisible(envelopeTarget);
}

void ModulationUserRule::comboBoxChanged(juce::ComboBox* combo)
{
    if (combo != sourceCombo.get())
        return;
    // Display updates and the row's refills notify asynchronously too; they find the item that the
    // column showed itself (or none) and must write nothing: a write would pad the lists of
    // layers that lack the rule without any user action.
    const auto id = sourceCombo->getSelectedId();
    // If showSource displayed item A, its async echo finds A and returns here. A user pick B
    // differs, so it becomes shownSourceId and B - itemIdOffset is written; that write triggers
    // the will-change padding and then showSource again.
    if (id == 0 || id == shownSourceId)
        return;
    shownSourceId = id;
    ruleTrees.setProperty(idSource, id - ModulationTab::itemIdOffset, getUndoManager());
}

void ModulationUserRule::labelTextChanged(juce::Label* label)
{
    if (label != rangeFilterLabel.get())
        return;
    // Typed text is normalised before it is stored, and the label is refreshed from the stored
    // form, so the label shows what was written.
    const auto text = modulationrules::normaliseTypedRangeFilter(rangeFilterLabel->getText());
    ruleTrees.setProperty(idRange, text, getUndoManager());
    showRange();
}

void ModulationUserRule::multiValueTreePropertyWillChange(MultiValueTree&, const juce::Identifier&)
{
    // Called before every write through ruleTrees. ensureRuleCount(ruleIndex() + 1) pads each
    // layer's list, so index 2 needs 3 rules. With no rule present, ruleIndex is -1 and the count
    // asked for is 0.
    if (auto* row = findParentComponentOfClass<ModulationUserRuleContent>())
        row->ensureRuleCount(ruleIndex() + 1);
}

juce::PopupMenu ModulationUserRule::createRuleMenu()
{
    bool mixed = false;
    const auto target = modulationrules::readCode(ruleTrees.getProperty(idTarget, mixed));
    juce::PopupMenu targets;
    // The submenu gets the current target, or -1 when the layers disagree.
    ModulationTab::fillTargetMenu(targets, targetButton.get(), mixed ? -1 : target);

    juce::PopupMenu menu;
    menu.addSubMenu("target", targets, true);
    // Menu actions run after the menu closes, when the column may already be gone; the SafePointer
    // turns them into no-ops then.
    const auto safe = juce::Component::SafePointer<ModulationUserRule>(this);
    addMenuItemWithCallback(menu, "duplicate rule", [safe] {
        if (safe != nullptr)
            safe->duplicateRule();
    });
    addMenuItemWithCallback(menu, "delete rule", [safe] {
        if (safe != nullptr)
            safe->deleteRule();
    });
    return menu;
}

void ModulationUserRule::buttonClicked(juce::Button* button)
{
    if (button != targetButton.get())
        return;
    const auto safe = juce::Component::SafePointer<ModulationUserRule>(this);
    createRuleMenu().showMenuAsync(juce::PopupMenu::Options().withTargetComponent(targetButton.get()),
                                   [safe](int result) {
                                       if (safe != nullptr)
                                           safe->applyTargetMenuResult(result);
                                   });
}

void ModulationUserRule::applyTargetMenuResult(int result)
{
    // Dismissing the menu, and picking one of the callback items, both give results below the
    // offset, so only target items get past this check.
    if (result < ModulationTab::itemIdOffset)
        return;
    const auto newTarget = result - ModulationTab::itemIdOffset;
    const auto index = ruleIndex();
    auto* undoManager = getUndoManager();

    // Padding rebuilds the row at once, which rebinds this column to the grown lists.
    const auto safe = juce::Component::SafePointer<ModulationUserRule>(this);
    if (auto* row = findParentComponentOfClass<ModulationUserRuleContent>())
    {
        if (row->ensureRuleCount(index + 1))
        {
            if (safe == nullptr)
                return;
            // The parents of the current trees are the layers' lists; taking the child at index in
            // each of them yields a binding that also covers the padded layers.
            const MultiValueTree parents(ruleTrees.getTrees(), MultiValueTree::Parents {});
            ruleTrees = MultiValueTree(parents.getTrees(), index);
        }
    }

    // Each tree from its own old target, so that every layer's knobs keep their places.
    for (int i = 0; i < ruleTrees.getNumTrees(); ++i)
        modulationrules::convertValuesForTarget(ruleTrees.getTree(i), newTarget, undoManager);
    // Setting the target last fires showTarget, which picks the new value range and rebinds the
    // knobs to the converted values.
    ruleTrees.setProperty(idTarget, newTarget, undoManager);
}

void ModulationUserRule::duplicateRule()
{
    // Each insertion rebuilds the row and rebinds this column: everything is collected first.
    auto* undoManager = getUndoManager();
    // rulesWithParents pairs each present rule with its list. The parent is copied into a local
    // handle because addChild needs a non-const tree, and the copy shares the same list.
    for (const auto& [rule, parent] : modulationrules::rulesWithParents(ruleTrees.getTrees()))
    {
        auto list = parent;
        const auto index = list.indexOf(rule);
        if (index >= 0)
            list.addChild(rule.createCopy(), index, undoManager);
    }
}

void ModulationUserRule::deleteRule()
{
    // The first removal may destroy this column (the row drops its last column when the longest
    // list shrinks): the rules and the undo manager are taken first and no member is touched after.
    auto* undoManager = getUndoManager();
    // The pairs are held in a local, so the loop keeps running over them even if the first removal
    // destroys this column and its ruleTrees.
    const auto rules = modulationrules::rulesWithParents(ruleTrees.getTrees());
    for (const auto& [rule, parent] : rules)
    {
        auto list = parent;
        list.removeChild(rule, undoManager);
    }
}
