#pragma once

#include "dsp/filters/ThudraFilterFactory.h"
#include "frame/ColourKeys.h"
#include "frame/FilterTree.h"
#include "frame/LibraryKeys.h"
#include "support/MessageLoop.h"
#include "ui/support/ComponentImages.h"
#include "ui/support/EditorTestSupport.h"
#include "ui/support/MouseInput.h"
#include "ui/support/ScriptedUiServices.h"
#include "ui/support/UiTestFixture.h"
#include "ui/support/UndoSnapshot.h"

#include <memory>

namespace testing_support
{
/** The bare editor with the product's filter factory, as the main editor gives it to its panes. */
class FactoryEditor : public BareEditor
{
public:
    using BareEditor::BareEditor;
    plvq::FilterFactory* getFilterFactory() override { return &factory; }

    plvq::ThudraFilterFactory factory;
};

/** An editor with the filter factory, scripted services and a scheme of distinct opaque colours
    for the equaliser's keys; helpers for the "eq" node and its bands. The band list starts as the
    default state leaves it: the master gain band alone. */
class EqTest : public ProcessorTest
{
protected:
    static constexpr juce::uint32 dispBackground = 0xff102040;
    static constexpr juce::uint32 hintText = 0xffe0e060;
    static constexpr juce::uint32 fftPre = 0xff20d020;
    static constexpr juce::uint32 fftPost = 0xffd02020;
    static constexpr juce::uint32 filterSum = 0xff2080ff;
    static constexpr juce::uint32 handle = 0xff404040;
    static constexpr juce::uint32 bandwidthFill = 0xff806020;
    static constexpr juce::uint32 bandwidthFillDisabled = 0xff205050;
    static constexpr juce::uint32 backgroundTop = 0xff303030;
    static constexpr juce::uint32 textMain = 0xffc0c0c0;

    EqTest()
    {
        writeScheme("Eq", { { plvq::idDispBackground, dispBackground },
                            { plvq::idDispHintText, hintText },
                            { plvq::idFftPre, fftPre },
                            { plvq::idFftPost, fftPost },
                            { plvq::idFilterSum, filterSum },
                            { plvq::idHandle, handle },
                            { plvq::idBandwidthFill, bandwidthFill },
                            { plvq::idBandwithFillDisabled, bandwidthFillDisabled },
                            { plvq::idBackgroundTop, backgroundTop },
                            { plvq::idTextMain, textMain } });
        globalParams().setProperty(plvq::idGuiColorScheme, "Eq", nullptr);
        editor = std::make_unique<FactoryEditor>(*processor);
        auto owned = std::make_unique<ScriptedUiServices>();
        services = owned.get();
        editor->setUiServices(std::move(owned));
        undoManager().clearUndoHistory();
    }

    ~EqTest() override
    {
        editor.reset();
        runMessageLoopFor(5); // lets the modal manager delete popups closed on the way
    }

    juce::ValueTree eq() const { return root().getChildWithName(plvq::idEq); }
    juce::ValueTree eqParams() const { return eq().getChildWithName(plvq::idParams); }
    juce::ValueTree filters() const { return eq().getChildWithName(plvq::idFilters); }

    /** Appends a band of the type without undo; returns it. */
    juce::ValueTree addBand(int type, float freq = 1000.0f, float gain = 6.0f, float bw = 1.0f, float poles = 2.0f)
    {
        auto band = plvq::createFilterTree(type, nullptr, freq, gain, bw, 0.71f, poles, 1.0f);
        filters().appendChild(band, nullptr);
        return band;
    }

    std::unique_ptr<FactoryEditor> editor;
    ScriptedUiServices* services = nullptr;
};
} // namespace testing_support
