#pragma once

#include "frame/ranges/ParameterRange.h"
#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/widgets/DragLabel.h"

#include <functional>

namespace plvq
{
/** The drag field bound to one numeric property of a node through a parameter range, as the
    bound knob, with what a text field adds: the value text carries the unit (except "off"), may
    be cut to its integer part, and shows the stored value times a display factor (typed values
    are read in display units, then held to the range, which is in stored units). An empty
    property makes it a plain value field that writes nothing. A tree change always sets the
    position (no tolerance). On an invalid node it shows " - ".

    Message thread only. */
class DragLabelVT : public DragLabel, public juce::Slider::Listener, public PluginComponent
{
public:
    explicit DragLabelVT(const juce::String& name);
    ~DragLabelVT() override;

    /** Binds (or rebinds) the field; the range must not be null. popupName, when not empty, is the
        popup editor's title instead of labelText. */
    void attach(const juce::ValueTree& tree, const juce::Identifier& property, const ParameterRange* range,
                const juce::String& labelText, juce::UndoManager* undoManager, int titleWidth,
                const juce::String& popupName);

    /** Shows the value text cut at the first "." from now on. */
    void setIntegerOnly(bool shouldBeIntegerOnly);
    /** A new unit text, and the factor between stored values and the shown ones. */
    void setUnitAndDisplayFactor(const juce::String& unit, float factor);
    /** What stands between the number and the unit: a blank unless set (the sample page's fields
        put a thin space, U+2009, as its other number texts do). */
    void setUnitSeparator(const juce::String& separator);

    /** The range's text, cut when integer-only, with the separator and the unit unless it is "off"
        or the unit is empty. */
    juce::String getTextForValue(float value) const;

    void labelTextChanged(juce::Label* label) override;
    void sliderValueChanged(juce::Slider* slider) override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;

    static constexpr const char* unboundText = " - ";

    /** When set, a plain field (empty property) hands each typed value to this, in stored units
        and not held to the range, instead of moving to it: an owner that applies the field to
        several items can hold the value to each item's own bounds. */
    std::function<void(double value)> onValueTyped;

protected:
    juce::ValueTree boundTree;
    juce::Identifier property;
    const ParameterRange* parameterRange = nullptr;
    bool integerOnly = false;
    float displayFactor = 1.0f;
    juce::String unitSeparator { " " };
    juce::UndoManager* undoManager = nullptr;

private:
    void showAgain();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(DragLabelVT)
};
} // namespace plvq
