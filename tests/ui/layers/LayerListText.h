#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"

#include <juce_data_structures/juce_data_structures.h>

namespace testing_support
{
/** Layer lists written as text: entries separated by commas, a group as Name{...}, "*" after a name
    marks it selected, "#n" gives a layer the sound id n, names starting with "Y" are synth layers,
    names starting with "G" groups. "G1{L1*,L2},L3#4" is a group of L1 (selected) and L2, then L3
    with sound id 4. */
inline juce::ValueTree nodeFromText(juce::String text)
{
    text = text.trim();
    const bool selected = text.containsChar('*');
    const auto storage = text.fromFirstOccurrenceOf("#", false, false).getIntValue();
    const bool hasStorage = text.containsChar('#');
    const auto name = text.upToFirstOccurrenceOf("*", false, false).upToFirstOccurrenceOf("#", false, false);
    const auto type = name.startsWith("G") ? idSGroup : name.startsWith("Y") ? idSynth1 : idSample;
    juce::ValueTree node(type);
    node.setProperty(idLabel, name, nullptr);
    if (selected)
        node.setProperty(plvq::idSelected, true, nullptr);
    if (hasStorage)
        node.setProperty(idStorage, storage, nullptr);
    return node;
}

/** Replaces the children of list by the entries of the text (without undo). */
inline void fillList(juce::ValueTree list, const juce::String& text)
{
    list.removeAllChildren(nullptr);
    juce::ValueTree group;
    juce::String token;
    const auto flush = [&]
    {
        if (token.trim().isNotEmpty())
            (group.isValid() ? group : list).appendChild(nodeFromText(token), nullptr);
        token.clear();
    };
    for (const auto c : text)
    {
        if (c == '{')
        {
            group = nodeFromText(token);
            token.clear();
            list.appendChild(group, nullptr);
        }
        else if (c == '}')
        {
            flush();
            group = {};
        }
        else if (c == ',')
        {
            flush();
        }
        else
        {
            token << juce::String::charToString(c);
        }
    }
    flush();
}

/** The list as text in the same form ("*" for selected; sound ids not shown). */
inline juce::String listText(const juce::ValueTree& list)
{
    juce::StringArray entries;
    for (const auto& child : list)
    {
        auto entry = child.getProperty(idLabel).toString();
        if (static_cast<bool>(child.getProperty(plvq::idSelected, false)))
            entry << "*";
        if (child.hasType(idSGroup))
            entry << "{" << listText(child) << "}";
        entries.add(entry);
    }
    return entries.joinIntoString(",");
}

/** The node of the list (or of its groups) with that label. */
inline juce::ValueTree findByLabel(const juce::ValueTree& list, const juce::String& label)
{
    for (const auto& child : list)
    {
        if (child.getProperty(idLabel).toString() == label)
            return child;
        for (const auto& member : child)
            if (member.getProperty(idLabel).toString() == label)
                return member;
    }
    return {};
}
} // namespace testing_support
