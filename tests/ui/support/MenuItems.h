#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace testing_support
{
/** The first item of the menu with exactly this text, its sub-menus searched in order; null when
    there is none. Valid while the menu lives. */
inline const juce::PopupMenu::Item* findMenuItem(const juce::PopupMenu& menu, const juce::String& text)
{
    for (juce::PopupMenu::MenuItemIterator it(menu, true); it.next();)
        if (it.getItem().text == text)
            return &it.getItem();
    return nullptr;
}

/** Runs the action of the menu's item with this text, as choosing it would; the test fails when
    there is no such item or it has no action. */
inline void chooseMenuItem(const juce::PopupMenu& menu, const juce::String& text)
{
    const auto* item = findMenuItem(menu, text);
    ASSERT_NE(item, nullptr) << "no item " << text;
    ASSERT_NE(item->customCallback, nullptr) << "no action for " << text;
    item->customCallback->menuItemTriggered();
}
} // namespace testing_support
