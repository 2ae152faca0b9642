#include "ui/toolkit/widgets/ComboBoxLargeItems.h"

namespace plvq
{
ComboBoxLargeItems::ComboBoxLargeItems(const juce::String& name) : juce::ComboBox(name) {}

ComboBoxLargeItems::~ComboBoxLargeItems() = default;

void ComboBoxLargeItems::tickSelected(juce::PopupMenu& menu, int selectedId)
{
    bool hasItems = false;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        hasItems = hasItems || ! it.getItem().isSeparator;
    if (! hasItems)
        return;
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
    {
        auto& item = it.getItem();
        if (item.itemID != 0)
            item.isTicked = item.itemID == selectedId;
    }
}

juce::PopupMenu::Options ComboBoxLargeItems::createPopupOptions()
{
    return juce::PopupMenu::Options()
        .withTargetComponent(this)
        .withTargetScreenArea(getScreenBounds())
        .withItemThatMustBeVisible(getSelectedId())
        .withMinimumWidth(getWidth())
        .withMaximumNumColumns(1)
        .withStandardItemHeight(getHeight() + 2)
        .withPreferredPopupDirection(preferUpwards ? juce::PopupMenu::Options::PopupDirection::upwards
                                                   : juce::PopupMenu::Options::PopupDirection::downwards);
}

void ComboBoxLargeItems::showPopup()
{
    auto* menu = getRootMenu();
    menu->setLookAndFeel(&getLookAndFeel());
    tickSelected(*menu, getSelectedId());
    juce::Component::SafePointer<ComboBoxLargeItems> box(this);
    menu->showMenuAsync(createPopupOptions(), [box](int result)
    {
        if (box == nullptr)
            return;
        box->hidePopup(); // clears the active mark, dismisses the menus, repaints
        if (result != 0)
            box->setSelectedId(result, juce::sendNotificationAsync);
    });
}
} // namespace plvq
