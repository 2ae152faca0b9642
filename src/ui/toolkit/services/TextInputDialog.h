#pragma once

#include "ui/toolkit/services/UiServices.h"

namespace plvq
{
/** A small dialog that asks for one line of text, or for two (optionally labelled) lines: a
    title, a prompt, the fields, OK and Cancel. It is a component inside the editor, modal to it
    while shown (it enters JUCE's modal state but runs no modal loop). Return in a field or OK
    accepts; Escape or Cancel cancels. The callback runs once; the dialog then hides itself and
    tells its owner, who deletes it later.

    Message thread only. Sizes in unscaled editor pixels. */
class TextInputDialog : public juce::Component
{
public:
    // Layout: the one-field form is 360 wide, the labelled two-field form 450; the content
    // sits below a title strip.
    static constexpr int titleHeight = 24;
    static constexpr int narrowWidth = 360;
    static constexpr int wideWidth = 450;
    static constexpr int oneFieldHeight = 158;
    static constexpr int twoFieldHeight = 188;
    static constexpr int margin = 20;
    static constexpr int labelledFieldX = 100;
    static constexpr int labelWidth = 70;
    static constexpr int labelHeight = 20;
    static constexpr int fieldHeight = 23;
    static constexpr int buttonWidth = 80;
    static constexpr int buttonHeight = 25;
    static constexpr int buttonBottomGap = 16;
    static constexpr int okRightOffset = 100;     // from the right edge to the button's left
    static constexpr int cancelRightOffset = 190;
    // Tops below the title strip.
    static constexpr int promptY = 7;
    static constexpr int promptWidth = 323;
    static constexpr int promptHeight = 48;
    static constexpr int field1Y = 75;
    static constexpr int field2Y = 110;
    static constexpr int label1Y = 80;
    static constexpr int label2Y = 115;

    TextInputDialog(const UiServices::TextInputRequest& request, UiServices::TextInputCallback done);
    ~TextInputDialog() override;

    /** Called once the dialog has finished, before the result's callback runs. */
    std::function<void(TextInputDialog&)> onFinished;

    void accept();
    void cancel();
    bool isFinished() const { return finished; }

    juce::TextEditor& getField(int index) { return index == 0 ? field1 : field2; }
    juce::Button& getOkButton() { return okButton; }
    juce::Button& getCancelButton() { return cancelButton; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    bool keyPressed(const juce::KeyPress& key) override;

private:
    void finish(bool cancelled);
    bool hasLabels() const { return request.twoFields && request.label1.isNotEmpty(); }

    UiServices::TextInputRequest request;
    UiServices::TextInputCallback callback;
    bool finished = false;

    juce::Label promptLabel;
    juce::Label label1;
    juce::Label label2;
    juce::TextEditor field1;
    juce::TextEditor field2;
    juce::TextButton okButton { "OK" };
    juce::TextButton cancelButton { "Cancel" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(TextInputDialog)
};
} // namespace plvq
