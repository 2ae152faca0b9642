#pragma once

#include <juce_graphics/juce_graphics.h>

/** The main editor's pixel bounds in unscaled editor coordinates (x, y, width, height); those
    that depend on the editor's width w or height h are functions of them. */
namespace mainEditorLayout
{
constexpr int width = 640;
constexpr int height = 270;
constexpr int headerHeight = 26;

inline juce::Rectangle<int> settingsButton() { return { 0, 0, 170, 26 }; }
inline juce::Rectangle<int> generatorTab(int h) { return { 2, h - 117, 24, 115 }; }
inline juce::Rectangle<int> detectorTab() { return { 2, 28, 24, 123 }; }
inline juce::Rectangle<int> listenButton() { return { -22, 131, 20, 18 }; }
inline juce::Rectangle<int> titleLabel() { return { 66, 0, 108, 26 }; }
inline juce::Rectangle<int> settingsIcon() { return { 4, 3, 20, 20 }; }
inline juce::Rectangle<int> makerLabel() { return { 15, 4, 64, 16 }; }
inline juce::Rectangle<int> presetSection() { return { 137, 3, 276, 20 }; }
inline juce::Rectangle<int> detectionLockButton() { return { 5, 31, 18, 18 }; }
inline juce::Rectangle<int> pages(int h) { return { 28, 28, 610, h - 30 }; }
inline juce::Rectangle<int> detectorPresetButton() { return { 5, 130, 18, 18 }; }
inline juce::Rectangle<int> undoButton(int w) { return { w - 222, 3, 20, 20 }; }
inline juce::Rectangle<int> redoButton(int w) { return { w - 202, 3, 20, 20 }; }
inline juce::Rectangle<int> bypassButton(int w) { return { w - 24, 3, 20, 20 }; }
} // namespace mainEditorLayout
