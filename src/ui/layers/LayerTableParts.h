#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/*  The small parts of the layer table (the "Sort" page): the table that reports clicks below its
    rows, its header whose titles select a column, and the popup that holds a cell's editor.
    Message thread only. */

class SampleGroupPane;

/** Told about a click on the table where it has no row. */
class CustomTableListBoxListener
{
public:
    virtual ~CustomTableListBoxListener() = default;
    virtual void tableListBoxEmptyAreaClicked() = 0;
};

/** A table list box that tells its listener about clicks outside its rows (below the last one),
    wherever inside the table they land; clicks on the header are left to the header. */
class CustomTableListBox : public juce::TableListBox
{
public:
    CustomTableListBox(juce::TableListBoxModel* tableModel);
    ~CustomTableListBox() override;

    void setEmptyAreaListener(CustomTableListBoxListener* newListener) noexcept { listener = newListener; }
    /** A press at that position of the table (its own coordinates). */
    void pressedAt(juce::Point<int> position);

private:
    /** Sees presses on the table and on every component inside it. */
    struct PressWatch : juce::MouseListener
    {
        explicit PressWatch(CustomTableListBox& t) : table(t) {}
        void mouseDown(const juce::MouseEvent& event) override
        {
            table.pressedAt(event.getEventRelativeTo(&table).getPosition());
        }
        CustomTableListBox& table;
    };

    CustomTableListBoxListener* listener = nullptr;
    PressWatch pressWatch { *this };
};

/** The table's header: a click on a title selects that column (or clears it when it is the
    selected one) and never sorts. */
class SampleGroupPaneHeader : public juce::TableHeaderComponent, public juce::SettableTooltipClient
{
public:
    explicit SampleGroupPaneHeader(SampleGroupPane& owner) : pane(owner) {}

    void columnClicked(int columnId, const juce::ModifierKeys& mods) override;

private:
    SampleGroupPane& pane;
};

/** The bare component that holds a cell's editor while it is open: modal, it swallows every key
    so none reaches the editor window, and reports Shift+Return and clicks outside itself. */
class SGPPopup : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void popupInputAttemptWhenModal(SGPPopup*) {}
        virtual void popupShiftReturnPressed(SGPPopup*) {}
    };

    Listener* listener = nullptr;

    bool keyPressed(const juce::KeyPress& key) override;
    bool canModalEventBeSentToComponent(const juce::Component* target) override;
    void inputAttemptWhenModal() override;
};
