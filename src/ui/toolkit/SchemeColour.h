#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plvq
{
/** What answers scheme colours for the components inside it: the editor base (from its own colour
    scheme) and the pane mixin (through its editor). Components that are neither keep no colours of
    their own and are answered by the nearest of their ancestors that is one. Message thread. */
class SchemeColourSource
{
public:
    virtual ~SchemeColourSource() = default;

    /** The colour for the key; transparent black when the key is not in the scheme or there is no
        scheme to ask yet. */
    virtual juce::Colour schemeColour (const juce::Identifier& key) = 0;
};

/** The first of the component and its ancestors that is a SchemeColourSource; null for a null
    component or one outside any source (in a window of JUCE's own). Message thread. */
SchemeColourSource* findSchemeColourSource (juce::Component* component);

/** The scheme colour for the key as seen from the component: findSchemeColourSource answers.
    Transparent black for a null component or one outside any source. Message thread. */
juce::Colour getSchemeColour (juce::Component* component, const juce::Identifier& key);
} // namespace plvq
