#pragma once

#include "ui/toolkit/PluginComponent.h"
#include "ui/toolkit/bound/IconButtonVT.h"
#include "ui/toolkit/widgets/LabelLeftEllipses.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace plvq
{
class PluginEditor;
}

/** The preset bar in the main editor's header: the current preset's name ("params" "progname"),
    renamed in place with undo; previous and next, which load the neighbouring preset file of the
    same folder; the preset menu; and the description ("params" "presetdesc"), shown as the
    description button's tooltip and edited in a call-out box. The bar keeps no preset state of
    its own: stepping posts "loadprogram" for the processor.

    Message thread only; pixels (280 x 20 by default, laid out for any width). */
class PresetSection : public juce::Component,
                      public plvq::PluginComponent,
                      public juce::Button::Listener,
                      public juce::Label::Listener
{
public:
    static constexpr int defaultWidth = 280;
    static constexpr int defaultHeight = 20;
    // Bounds: x, y, width, height; the right-hand buttons and the name's width follow the width.
    static constexpr int backgroundX = 44;
    static constexpr float backgroundCorner = 4.0f;
    static constexpr int nameX = 60;
    static constexpr int nameRightGap = 56; // name width = width - nameX - nameRightGap
    static constexpr int previousFromRight = 53;
    static constexpr int nextFromRight = 37;
    static constexpr int menuFromRight = 21;

    explicit PresetSection(plvq::PluginEditor* editor);
    ~PresetSection() override;

    /** Loads the next (true) or previous preset file of the current preset's folder. */
    void stepPresetFile(bool next);
    /** Opens the description editor pointing at the anchor. */
    void showDescriptionEditor(juce::Button* anchor);

    void paint(juce::Graphics& g) override;
    void resized() override;
    void valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property) override;
    void buttonClicked(juce::Button* button) override;
    void labelTextChanged(juce::Label*) override {}

    juce::Button& getPreviousButton() noexcept { return *previousButton; }
    juce::Button& getNextButton() noexcept { return *nextButton; }
    juce::Button& getMenuButton() noexcept { return *menuButton; }
    juce::Button& getDescriptionButton() noexcept { return *descriptionButton; }
    LabelLeftEllipses& getNameLabel() noexcept { return *nameLabel; }

private:
    juce::ValueTree paramsTree;
    std::unique_ptr<plvq::IconButtonVT> nextButton;
    std::unique_ptr<juce::TextButton> descriptionButton;
    std::unique_ptr<juce::Label> infoLabel;
    std::unique_ptr<plvq::IconButtonVT> menuButton;
    std::unique_ptr<LabelLeftEllipses> nameLabel;
    std::unique_ptr<plvq::IconButtonVT> previousButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(PresetSection)
};
