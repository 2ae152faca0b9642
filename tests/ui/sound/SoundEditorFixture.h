#pragma once

#include "frame/ProductKeys.h"
#include "ui/layers/LayerListFixture.h"
#include "ui/sound/SoundEditor.h"

#include <memory>

namespace testing_support
{
/** A layer list test with the sound editor in the bare editor. */
class SoundEditorFixture : public LayerListTest
{
protected:
    ~SoundEditorFixture() override { soundEditor.reset(); }

    /** Stores the page to show, makes the sound editor (width x 240) and binds it to the list's
        selected layers. */
    void showSoundEditor(int page, int width = 428)
    {
        params().setProperty(idSoundEditTab, page, nullptr);
        soundEditor = std::make_unique<SoundEditor>(editor.get());
        editor->addAndMakeVisible(*soundEditor);
        soundEditor->setBounds(0, 0, width, 240);
        soundEditor->updateFromSelection(list());
    }

    /** A choice box's items as "text=code", "," between; the boxes store item id - 1000 as code. */
    static juce::String itemCodes(const juce::ComboBox& box)
    {
        juce::StringArray items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.add(box.getItemText(i) + "=" + juce::String(box.getItemId(i) - 1000));
        return items.joinIntoString(",");
    }

    std::unique_ptr<SoundEditor> soundEditor;
};
} // namespace testing_support
