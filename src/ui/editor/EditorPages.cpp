/*
 * Each maker builds its page with the slot's function when one is set, and otherwise with the
 * default page class; the caller owns the result.
 */
#include "ui/editor/EditorPages.h"

#include "ui/detector/DetectorPane.h"
#include "ui/editor/GlobalSettingsPane.h"
#include "ui/layers/GeneratorPane.h"

std::unique_ptr<DetectorPane> EditorPages::makeDetector(plvq::PluginEditor* editor) const
{
    return detector ? detector(editor) : std::make_unique<DetectorPane>(editor);
}

std::unique_ptr<GeneratorPane> EditorPages::makeGenerator(plvq::PluginEditor* editor) const
{
    return generator ? generator(editor) : std::make_unique<GeneratorPane>(editor);
}

std::unique_ptr<juce::Component> EditorPages::makeSettings(plvq::PluginEditor* editor) const
{
    return settings ? settings(editor) : std::make_unique<GlobalSettingsPane>(editor);
}
