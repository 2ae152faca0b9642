#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plvq
{
/** The action of one popup-menu item: runs its function when the item is chosen and reports no
    item id, so that the menu's own result handling sees 0. Message thread. */
class PopupMenuCallback : public juce::PopupMenu::CustomCallback
{
public:
    explicit PopupMenuCallback(std::function<void()> functionToRun);
    ~PopupMenuCallback() override;

    bool menuItemTriggered() override;

private:
    std::function<void()> action;
};
} // namespace plvq
