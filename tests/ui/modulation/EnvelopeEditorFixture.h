#pragma once

#include "frame/ColourKeys.h"
#include "support/MessageLoop.h"
#include "ui/modulation/EnvelopeEditor.h"
#include "ui/modulation/EnvelopeTrees.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/MenuItems.h"
#include "ui/support/MouseInput.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/UndoSnapshot.h"

#include <memory>

namespace testing_support
{
/** An envelope graph of 408 x 208 px inside a bare editor with scripted services and a scheme of
    distinct opaque colours: its time axis puts 0..1000 ms on pixels 4..404 (0.4 px per ms), its
    value axis 0..1 on pixels 204..4. Layers live under a root of their own beside the view-range
    node; every edit passes the processor's undo manager. */
class EnvelopeEditorTest : public ProcessorTest
{
protected:
    static constexpr juce::uint32 background = 0xff202020;
    static constexpr juce::uint32 ruler = 0xffc0c0c0;
    static constexpr juce::uint32 signal = 0xff20e020;
    static constexpr juce::uint32 hint = 0xffe0e020;
    static constexpr juce::uint32 handleColour = 0xff2060ff;
    static constexpr juce::uint32 dragRect = 0xff804080;
    static constexpr juce::uint32 dragRectFrame = 0xffff8000;

    EnvelopeEditorTest()
    {
        writeScheme("Envelopes", { { plvq::idDispBackground, background },
                                   { plvq::idDispRuler, ruler },
                                   { plvq::idDispSignal, signal },
                                   { plvq::idDispHintText, hint },
                                   { plvq::idHandle, handleColour },
                                   { plvq::idDisplayDragRect, dragRect },
                                   { plvq::idDisplayDragRectFrame, dragRectFrame } });
        globalParams().setProperty(plvq::idGuiColorScheme, "Envelopes", nullptr);
        editor = std::make_unique<BareEditor>(*processor);
        auto owned = std::make_unique<ScriptedUiServices>();
        services = owned.get();
        editor->setUiServices(std::move(owned));
        graph = std::make_unique<EnvelopeEditor>(editor.get());
        editor->addAndMakeVisible(*graph);
        graph->setBounds(0, 0, 408, 208);
        viewRange.setProperty(plvq::idMin, 0.0, nullptr).setProperty(plvq::idMax, 1000.0, nullptr);
        data.appendChild(viewRange, nullptr);
    }

    ~EnvelopeEditorTest() override
    {
        juce::ModifierKeys::currentModifiers = {};
        graph.reset();
        editor.reset();
        runMessageLoopFor(5);
    }

    /** Adds a layer of the type holding the envelope under the root and returns the envelope. */
    juce::ValueTree addLayer(juce::ValueTree envelope, const juce::Identifier& type = idSynth1)
    {
        data.appendChild(makeLayer(type, envelope), nullptr);
        return envelope;
    }

    /** Binds the graph to the envelopes (and references), then starts a fresh undo history. */
    void bind(std::initializer_list<juce::ValueTree> envelopes, std::initializer_list<juce::ValueTree> references = {})
    {
        MultiValueTree trees;
        for (const auto& e : envelopes)
            trees.addTree(e);
        MultiValueTree referenceTrees;
        for (const auto& r : references)
            referenceTrees.addTree(r);
        graph->setEnvelopeTrees(trees, referenceTrees, viewRange);
        undoManager().clearUndoHistory();
    }

    /** Points at 0, 100, 200 and 300 ms with the values 0, 1, 0.5 and 0.2. */
    static juce::ValueTree fourPoints()
    {
        return makeEnvelope(plvq::idEnvMod, 0.0, { { 1.0, 100.0 }, { 0.5, 100.0 }, { 0.2, 100.0 } });
    }

    static void select(const juce::ValueTree& envelope, std::initializer_list<int> indices)
    {
        for (const auto i : indices)
            stageOf(envelope, i).setProperty(plvq::idSelected, true, nullptr);
    }

    static std::vector<int> selectedIn(const juce::ValueTree& envelope)
    {
        std::vector<int> indices;
        for (int i = 0; i < envelope.getChildWithName(plvq::idStages).getNumChildren(); ++i)
            if (plvq::EnvelopeData(envelope).isStageSelected(i))
                indices.push_back(i);
        return indices;
    }

    /** Presses a handle at its point, drags it through the positions (graph pixels) and releases
        it, with the keys held; the events are made relative to the handle where it then stands. */
    void dragHandle(plvq::GraphDragHandle* handle, std::initializer_list<juce::Point<float>> through,
                    juce::ModifierKeys keys = {},
                    juce::ModifierKeys::Flags button = juce::ModifierKeys::leftButtonModifier)
    {
        MouseInput mouse(*handle);
        const auto local = [handle](juce::Point<float> p) { return p - handle->getPosition().toFloat(); };
        auto last = handle->position;
        mouse.press(local(last), keys, button);
        for (const auto p : through)
            mouse.drag(local(last = p));
        if (through.size() == 0)
        {
            mouse.release(local(last));
        }
        else
        {
            // The handle moved with the pointer, so only the event can tell that it was dragged.
            juce::ModifierKeys::currentModifiers = keys;
            handle->mouseUp(mouse.event(local(last), keys.withFlags(button), 1, true));
        }
        juce::ModifierKeys::currentModifiers = {};
    }

    /** The graph pixel of (ms, value). */
    juce::Point<float> pixelOf(float ms, float value) const
    {
        return { graph->timeAxis.toPosition(ms), graph->valueAxis.toPosition(value) };
    }

    /** The visible texts of a menu (items and submenus), in order. */
    static juce::StringArray textsOf(const juce::PopupMenu& menu)
    {
        juce::StringArray texts;
        for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
        {
            const auto& item = it.getItem();
            if (!item.isSeparator && !item.isSectionHeader)
                texts.add(item.text + (item.isEnabled ? "" : " (disabled)"));
        }
        return texts;
    }

    /** Runs the action of the item with the text, as choosing it would; false when there is none. */
    static bool choose(const juce::PopupMenu& menu, const juce::String& text)
    {
        const auto* item = findMenuItem(menu, text);
        return item != nullptr && item->customCallback != nullptr && !item->customCallback->menuItemTriggered();
    }

    juce::ValueTree data { "data" };
    juce::ValueTree viewRange { plvq::idVisRange };
    std::unique_ptr<BareEditor> editor;
    ScriptedUiServices* services = nullptr;
    std::unique_ptr<EnvelopeEditor> graph;
};
} // namespace testing_support
