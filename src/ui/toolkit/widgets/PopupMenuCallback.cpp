/*
 * Runs the stored function, if any, when its item is chosen, and returns false so the menu reports
 * 0.
 */
#include "ui/toolkit/widgets/PopupMenuCallback.h"

namespace plvq
{
PopupMenuCallback::PopupMenuCallback(std::function<void()> functionToRun) : action(std::move(functionToRun)) {}

PopupMenuCallback::~PopupMenuCallback() = default;

bool PopupMenuCallback::menuItemTriggered()
{
    if (action)
        action();
    return false;
}
} // namespace plvq
