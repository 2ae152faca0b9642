#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The main editor's key table as plain functions, so that it is tested without an editor.
    Modifiers compare for equality (Ctrl alone means no other modifier is held); JUCE's command
    modifier is Ctrl on Linux. Any thread (no state). */
namespace editorKeys
{
enum class Command
{
    pdfSnapshot, ///< Ctrl-S
    undo,        ///< Ctrl-Z
    redo,        ///< Shift-Ctrl-Z, Ctrl-Y
    testHit,     ///< plain A, after the generator page had its turn
    none
};

/** A letter key: the lower-case letter's code, or any code up to 255 whose lower case is it. */
bool isLetter(const juce::KeyPress& key, char lowerCaseLetter);

/** The editor's own command for the key, before the generator page is asked (snapshot, undo,
    redo), or none. */
Command commandBeforePage(const juce::KeyPress& key);

/** True for the test-hit key (plain A). */
bool isTestHitKey(const juce::KeyPress& key);

/** The test hit's linear gain for the detector's upper threshold in dB ("trig" "params"
    "thresholdmax"): 10^(dB / 20) in single precision; a missing or non-numeric value, and one
    that is not finite, stand for 0 dB (gain 1). */
float testHitGain(const juce::var& thresholdMaxDb);
} // namespace editorKeys
