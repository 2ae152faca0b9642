#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "support/MessageLoop.h"
#include "ui/detector/DetectorPane.h"
#include "ui/editor/Thudra3GUI.h"
#include "ui/layers/GeneratorPane.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"
#include "ui/toolkit/ScalablePluginEditor.h"

#include <memory>

namespace testing_support
{
/** A generator page that takes the keys it is told to take and counts what it was offered. */
class KeyTakingGeneratorPane : public GeneratorPane
{
public:
    using GeneratorPane::GeneratorPane;

    bool keyPressed(const juce::KeyPress& key) override
    {
        ++offered;
        return takes.contains(key.getKeyCode());
    }

    void syncSounds() override
    {
        ++poolPasses;
        GeneratorPane::syncSounds();
    }

    juce::Array<int> takes;
    int offered = 0;
    int poolPasses = 0;
};

/** A detector page that counts its mouse-guide ticks. */
class CountingDetectorPane : public DetectorPane
{
public:
    using DetectorPane::DetectorPane;
    void updateMouseGuides() override { ++guideTicks; }
    int guideTicks = 0;
};

/** The main editor inside its scaling wrapper, on a real processor, with scripted platform
    services; the generator page counts keys and pool passes. */
class MainEditorTest : public ProcessorTest
{
protected:
    MainEditorTest() { makeEditor(); }
    ~MainEditorTest() override { wrapper.reset(); }

    void makeEditor()
    {
        wrapper.reset();
        EditorPages pages;
        pages.generator = [](plvq::PluginEditor* owner) { return std::make_unique<KeyTakingGeneratorPane>(owner); };
        pages.detector = [](plvq::PluginEditor* owner) { return std::make_unique<CountingDetectorPane>(owner); };
        wrapper = std::make_unique<plvq::ScalablePluginEditor>(*processor,
                                                               std::make_unique<Thudra3GUI>(*processor, pages));
        useScriptedServices();
    }

    void useScriptedServices()
    {
        auto scripted = std::make_unique<ScriptedUiServices>();
        services = scripted.get();
        editor().setUiServices(std::move(scripted));
    }

    Thudra3GUI& editor() const { return *dynamic_cast<Thudra3GUI*>(wrapper->getInnerEditor()); }
    KeyTakingGeneratorPane& generatorPage() const
    {
        return dynamic_cast<KeyTakingGeneratorPane&>(editor().getGeneratorPane());
    }

    juce::ValueTree eqParams() const { return root().getChildWithName(plvq::idEq).getChildWithName(plvq::idParams); }
    juce::ValueTree layerList() const { return root().getChildWithName(idSampler).getChildWithName(idSList); }

    /** A layer of the list (or of a group in it) with the selection given. */
    static juce::ValueTree addLayer(juce::ValueTree parent, bool selected)
    {
        juce::ValueTree layer { idSample };
        layer.setProperty(plvq::idSelected, selected, nullptr);
        parent.appendChild(layer, nullptr);
        return layer;
    }

    /** Clicks the button as JUCE does (a posted click message), then dispatches it. */
    static void click(juce::Button& button)
    {
        button.triggerClick();
        runMessageLoopFor(30);
    }

    std::unique_ptr<plvq::ScalablePluginEditor> wrapper;
    ScriptedUiServices* services = nullptr;
};
} // namespace testing_support
