/*
 * Maps key presses to the main editor's commands, and a threshold to a test-hit gain, without
 * holding any state.
 */
#include "ui/editor/EditorKeyCommands.h"

#include <cctype>
#include <cmath>

namespace editorKeys
{
bool isLetter(const juce::KeyPress& key, char lowerCaseLetter)
{
    const int code = key.getKeyCode();
    if (code == lowerCaseLetter)
        return true;
    // Codes are checked against 0..255 before std::tolower, whose argument must fit an unsigned
    // char.
    return code >= 0 && code <= 255 && std::tolower(code) == lowerCaseLetter;
}

Command commandBeforePage(const juce::KeyPress& key)
{
    // Masks off mouse-button flags so a held mouse button does not stop a match.
    const int flags = key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
    constexpr int shift = juce::ModifierKeys::shiftModifier;

    if (flags == ctrl && isLetter(key, 's'))
        return Command::pdfSnapshot;
    if (flags == ctrl && isLetter(key, 'z'))
        return Command::undo;
    // Flags compare for equality, so Shift-Ctrl-Z never matches the plain Ctrl-Z undo above.
    if (flags == (shift | ctrl) && isLetter(key, 'z'))
        return Command::redo;
    if (flags == ctrl && isLetter(key, 'y'))
        return Command::redo;
    return Command::none;
}

bool isTestHitKey(const juce::KeyPress& key)
{
    const int flags = key.getModifiers().getRawFlags() & juce::ModifierKeys::allKeyboardModifiers;
    return flags == 0 && isLetter(key, 'a');
}

float testHitGain(const juce::var& thresholdMaxDb)
{
    float db = static_cast<float>(static_cast<double>(thresholdMaxDb));
    if (! std::isfinite(db))
        db = 0.0f;
    // Outside input from a state: kept where the gain stays a finite number.
    db = juce::jlimit(-300.0f, 300.0f, db);
    return std::pow(10.0f, db / 20.0f);
}
} // namespace editorKeys
