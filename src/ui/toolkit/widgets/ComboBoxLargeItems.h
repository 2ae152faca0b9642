#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** The combo box of all panes: its list opens with items as tall as the box plus 2 pixels, in one
    column at least as wide as the box, with the current choice ticked and kept in view; it can be
    told to prefer opening upwards (for boxes at the bottom of a pane). An empty box opens a list
    that says so. The list is shown asynchronously; a box deleted while its list is open is not
    reached by the result.
    Message thread only. */
class ComboBoxLargeItems : public juce::ComboBox
{
public:
    explicit ComboBoxLargeItems(const juce::String& name = {});
    ~ComboBoxLargeItems() override;

    void showPopup() override;

    /** The list a click opens: the box's items with the selected one ticked or, when the box has
        none, its text for no choices as one item that cannot be chosen. */
    juce::PopupMenu createPopupMenu();

    /** Ticks every item with a non-zero id (sub-menus included) exactly when it is the selected
        one; a menu of separators only is left alone. */
    static void tickSelected(juce::PopupMenu& menu, int selectedId);
    /** The options the list opens with. */
    juce::PopupMenu::Options createPopupOptions();

    /** Off: the list opens where there is room, downwards first; on: it prefers to open upwards. */
    bool preferUpwards = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(ComboBoxLargeItems)
};
} // namespace plvq
