#include "ui/toolkit/services/EscapeClosesWindow.h"

#include <algorithm>

namespace plvq
{
EscapeClosesWindow::EscapeClosesWindow(juce::Component& windowToClose) : window(&windowToClose)
{
    listenTo(windowToClose);
}

EscapeClosesWindow::~EscapeClosesWindow()
{
    for (auto& component : listened)
    {
        if (component != nullptr)
        {
            component->removeKeyListener(this);
            component->removeComponentListener(this);
        }
    }
}

void EscapeClosesWindow::listenTo(juce::Component& component)
{
    const auto known = std::any_of(listened.begin(), listened.end(),
                                   [&component](const auto& c) { return c.getComponent() == &component; });
    if (! known)
    {
        component.addKeyListener(this);
        component.addComponentListener(this);
        listened.emplace_back(&component);
    }

    // Components come and go while the window is open (the list's rows, the folder box's text
    // box while the path is typed): each change of children is looked at again.
    for (auto* child : component.getChildren())
        listenTo(*child);
}

bool EscapeClosesWindow::keyPressed(const juce::KeyPress& key, juce::Component* origin)
{
    if (! key.isKeyCode(juce::KeyPress::escapeKey) || window == nullptr || ! window->isShowing())
        return false;
    // A component moved out of the window since is none of its business.
    if (origin != window.getComponent() && ! window->isParentOf(origin))
        return false;

    window->setVisible(false);
    return true;
}

void EscapeClosesWindow::componentChildrenChanged(juce::Component& component)
{
    listenTo(component);
}

void EscapeClosesWindow::componentBeingDeleted(juce::Component& component)
{
    listened.erase(std::remove_if(listened.begin(), listened.end(),
                                  [&component](const auto& c) { return c == nullptr || c.getComponent() == &component; }),
                   listened.end());
}
} // namespace plvq
