#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/*  What JUCE draws after a component's own paint, and so over it: the widgets that a text of the
    fit report or a graph's grid label must keep clear of. Message thread only. */
namespace plvq
{
/** Calls visit with every component drawn after component's own paint, in drawing order: its
    children (when withChildren), then the later siblings of the component and of each ancestor. */
void forEachComponentInFront (const juce::Component& component, bool withChildren,
                              const std::function<void (const juce::Component&)>& visit);

/** The visible ones of forEachComponentInFront, except that one spanning the whole of component is
    a layer of it (a band's view drawing its response curve over a graph): a curve may cross
    anything, so the layer is passed over for its visible children, found the same way (its
    handles). */
void forEachWidgetInFront (const juce::Component& component, bool withChildren,
                           const std::function<void (const juce::Component&)>& visit);
} // namespace plvq
