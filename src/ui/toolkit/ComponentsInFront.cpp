/*
 * Finds what JUCE paints over a component after its own paint, in drawing order: its children if
 * asked, then every later sibling of the component and of each ancestor up to the top. The widget
 * variant passes each of these through visitWidget, which keeps the visible ones and treats one
 * that covers the component's whole bounds as a layer, visiting its children instead.
 */
#include "ui/toolkit/ComponentsInFront.h"

namespace plvq
{
namespace
{
void visitWidget (const juce::Component& component, const juce::Component& front,
                  const std::function<void (const juce::Component&)>& visit)
{
    if (! front.isVisible())
        return;

    // The component's whole bounds in front's coordinates, so the two can be compared whatever
    // their parents.
    const auto whole = front.getLocalArea (&component, component.getLocalBounds().toFloat());

    // A front that does not contain all of them is a widget; one the same size or larger is a
    // layer.
    if (! front.getLocalBounds().toFloat().contains (whole))
    {
        visit (front);
        return;
    }

    for (auto* child : front.getChildren())
        visitWidget (component, *child, visit);
}
} // namespace

void forEachComponentInFront (const juce::Component& component, bool withChildren,
                              const std::function<void (const juce::Component&)>& visit)
{
    if (withChildren)
        for (auto* child : component.getChildren())
            visit (*child);

    for (auto* c = &component; c->getParentComponent() != nullptr; c = c->getParentComponent())
    {
        const auto* parent = c->getParentComponent();

        // Children later in a parent's order paint after c, so the search starts at c's index plus
        // one.
        for (auto i = parent->getIndexOfChildComponent (c) + 1; i < parent->getNumChildComponents(); ++i)
            visit (*parent->getChildComponent (i));
    }
}

void forEachWidgetInFront (const juce::Component& component, bool withChildren,
                           const std::function<void (const juce::Component&)>& visit)
{
    forEachComponentInFront (component, withChildren,
                             [&] (const juce::Component& front) { visitWidget (component, front, visit); });
}
} // namespace plvq
