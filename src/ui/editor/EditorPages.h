#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class DetectorPane;
class GeneratorPane;

namespace plvq
{
class PluginEditor;
}

/** The makers of the main editor's pages, one per page slot. The editor builds its pages through
    them, and a rebuilt editor (a new colour scheme) takes the same makers; tests and the render
    tool may put their own in a slot. An empty maker stands for the standard page.
    Message thread only. */
struct EditorPages
{
    std::function<std::unique_ptr<DetectorPane>(plvq::PluginEditor*)> detector;
    std::function<std::unique_ptr<GeneratorPane>(plvq::PluginEditor*)> generator;
    /** The settings and information page; its close button calls the editor's hideModalOverlay
        and detaches the page. */
    std::function<std::unique_ptr<juce::Component>(plvq::PluginEditor*)> settings;

    std::unique_ptr<DetectorPane> makeDetector(plvq::PluginEditor* editor) const;
    std::unique_ptr<GeneratorPane> makeGenerator(plvq::PluginEditor* editor) const;
    std::unique_ptr<juce::Component> makeSettings(plvq::PluginEditor* editor) const;
};
