/*
 * Walks up from a component through its parents to the first SchemeColourSource and asks it for
 * the colour; with none found, the answer is a default transparent black colour.
 */
#include "ui/toolkit/SchemeColour.h"

namespace plvq
{
SchemeColourSource* findSchemeColourSource (juce::Component* component)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<SchemeColourSource*> (c))
            return source;

    return nullptr;
}

juce::Colour getSchemeColour (juce::Component* component, const juce::Identifier& key)
{
    if (auto* source = findSchemeColourSource (component))
        return source->schemeColour (key);

    return {};
}
} // namespace plvq
