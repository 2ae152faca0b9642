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

juce::PopupMenu ComboBoxLargeItems::createPopupMenu()
{
    auto menu = *getRootMenu();
    // JUCE opens no window for a menu without items and never calls back, so the box would go on
    // believing its list is open and ignore every later click.
    if (menu.getNumItems() == 0)
        menu.addItem(1, getTextWhenNoChoicesAvailable(), false, false);
    else
        tickSelected(menu, getSelectedId());
    return menu;
}

void ComboBoxLargeItems::showPopup()
{
    auto menu = createPopupMenu();
    menu.setLookAndFeel(&getLookAndFeel());
    juce::Component::SafePointer<ComboBoxLargeItems> box(this);
    menu.showMenuAsync(createPopupOptions(), [box](int result)
    {
        if (box == nullptr)
            return;
        box->hidePopup(); // clears the active mark, dismisses the menus, repaints
        if (result != 0)
            box->setSelectedId(result, juce::sendNotificationAsync);
    });
}
} // namespace plvq
