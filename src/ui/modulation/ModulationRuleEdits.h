#pragma once

#include "frame/ranges/ParameterRange.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

/*  The edits and texts of a user modulation rule column, free of components: the rule value range
    of a target, the value conversion of a target change, the range filter's shown form and the
    names of MIDI controller sources. Message thread (they read and write data trees). */
namespace modulationrules
{
/** A stored source or target code as an int: NaN reads as 0 and values beyond the int range as the
    nearest limit (juce::var's own conversion of such a double is undefined). */
int readCode(const juce::var& value);

/** The rule value range ("min", "max") of the target's value class; null for the class without
    range (code 13). */
const plvq::ParameterRange* ruleValueRange(int targetCode);

/** "midi cc #n" for a controller source code 100 + n (n = 0..128), else the empty text. */
juce::String controllerSourceText(int sourceCode);

/** The range filter as stored and shown: read as a number list and written back ("8, 6, 0-4"
    becomes "0-4,6,8"); empty for no filter. */
juce::String normaliseRangeFilter(const juce::String& text);

/** The range filter as typed, stored in that form: as normaliseRangeFilter, with blanks around
    each comma-separated piece ignored, so that "8, 6, 0-4" keeps its 6 and 8. */
juce::String normaliseTypedRangeFilter(const juce::String& text);

/** Moves the rule's "min" and "max" from the range of its own current "target" to the range of
    newTarget, each keeping its normalised position limited to 0..1, written with the undo manager
    ("min" first). Nothing for an invalid rule, when both targets share one range, or when either
    class has no range. The "target" itself is left to the caller. */
void convertValuesForTarget(juce::ValueTree rule, int newTarget, juce::UndoManager* undoManager);

/** The distinct valid trees among trees, in order, each with its parent, taken before any of
    them is changed: the rules that a removal or a duplication acts on. */
struct RuleInList
{
    juce::ValueTree rule;
    juce::ValueTree parent;
};
std::vector<RuleInList> rulesWithParents(const juce::Array<juce::ValueTree>& trees);
} // namespace modulationrules
