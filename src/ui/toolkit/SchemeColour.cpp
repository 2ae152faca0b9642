#include "ui/toolkit/SchemeColour.h"

namespace plvq
{
juce::Colour getSchemeColour (juce::Component* component, const juce::Identifier& key)
{
    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        if (auto* source = dynamic_cast<SchemeColourSource*> (c))
            return source->schemeColour (key);

    return {};
}
} // namespace plvq
