#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace testing_support
{
/** Sets JUCE's current modifier state (keys and mouse buttons), as the X event handling would,
    and restores the previous state when it goes. */
class ScopedModifiers
{
public:
    explicit ScopedModifiers(juce::ModifierKeys modifiers)
        : saved(juce::ModifierKeys::currentModifiers)
    {
        juce::ModifierKeys::currentModifiers = modifiers;
    }

    ~ScopedModifiers() { juce::ModifierKeys::currentModifiers = saved; }

private:
    juce::ModifierKeys saved;
};

/** Mouse events for one component, built from the desktop's main mouse source, and the calls a
    gesture makes on it. Positions are in the component's own coordinates. Buttons held during a
    gesture are in JUCE's current modifier state as well, as they would be in a real session. */
class MouseInput
{
public:
    explicit MouseInput(juce::Component& target) : component(target) {}

    juce::MouseEvent event(juce::Point<float> position,
                           juce::ModifierKeys modifiers,
                           int clicks = 1,
                           bool dragged = false) const
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                                juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                &component, now, downPosition, now, clicks, dragged);
    }

    /** A button press at the position; keys are the keyboard modifiers held with it. */
    void press(juce::Point<float> position,
               juce::ModifierKeys keys = {},
               juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier,
               int clicks = 1)
    {
        downPosition = position;
        held = keys.withFlags(button);
        juce::ModifierKeys::currentModifiers = held;
        component.mouseDown(event(position, held, clicks));
    }

    void drag(juce::Point<float> position) { component.mouseDrag(event(position, held, 1, true)); }

    /** Releases the button held since press; the event still carries it, as JUCE's do. */
    void release(juce::Point<float> position)
    {
        const auto wasHeld = held;
        held = held.withoutMouseButtons();
        juce::ModifierKeys::currentModifiers = held;
        component.mouseUp(event(position, wasHeld, 1, position != downPosition));
    }

    void click(juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        press(position, keys);
        release(position);
    }

    void doubleClick(juce::Point<float> position, juce::ModifierKeys keys = {})
    {
        click(position, keys);
        press(position, keys, juce::ModifierKeys::leftButtonModifier, 2);
        component.mouseDoubleClick(event(position, held, 2));
        release(position);
    }

    void wheel(juce::Point<float> position, float deltaY, juce::ModifierKeys keys = {})
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        component.mouseWheelMove(event(position, keys, 0), details);
    }

    /** A wheel move with its own time stamp (two moves within one millisecond would otherwise
        carry the same one) and full details. */
    void wheel(juce::Point<float> position, const juce::MouseWheelDetails& details, juce::Time time,
               juce::ModifierKeys keys = {})
    {
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), position, keys,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component,
                                 &component, time, position, time, 0, false);
        component.mouseWheelMove(e, details);
    }

private:
    juce::Component& component;
    juce::Point<float> downPosition;
    juce::ModifierKeys held;
};
} // namespace testing_support
