#pragma once

#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "ui/layers/LayerListFixture.h"
#include "ui/modulation/ModulationTab.h"
#include "ui/modulation/ModulationUserRuleContent.h"
#include "ui/sound/SoundEditor.h"

#include <initializer_list>
#include <memory>

namespace testing_support
{
/** A sound editor showing the modulation page over synth layers "Y1", "Y2", ... whose "modlist"
    nodes hold the given numbers of default rules (a negative number: no "modlist" at all, which
    lasts only until the sound generator completes the layer, unless the page is made unsettled). */
class ModulationPageTest : public LayerListTest
{
protected:
    ~ModulationPageTest() override { soundEditor.reset(); }

    void makePage(std::initializer_list<int> ruleCounts, bool settleFirst = true)
    {
        juce::String text;
        int index = 1;
        for (auto count : ruleCounts)
        {
            juce::ignoreUnused(count);
            text << (text.isEmpty() ? "" : ",") << "Y" << index++ << "*";
        }
        fillList(list(), text);
        index = 0;
        for (auto count : ruleCounts)
        {
            auto layer = list().getChild(index++);
            if (count >= 0)
                layer.appendChild(makeModList(count), nullptr);
        }
        params().setProperty(idSoundEditTab, 4, nullptr);
        soundEditor = std::make_unique<SoundEditor>(editor.get());
        editor->addAndMakeVisible(*soundEditor);
        soundEditor->setBounds(0, 0, 444, 240);
        soundEditor->updateFromSelection(list());
        // The sound generator completes new layers (missing nodes and properties) a moment later.
        if (settleFirst)
            runMessageLoopFor(30);
    }

    /** A "modlist" in octave mode with count default rules. */
    static juce::ValueTree makeModList(int count)
    {
        juce::ValueTree modList(idModList);
        modList.setProperty(idFilterModMode, 1, nullptr);
        modList.setProperty(idFiltModMin, 0.0, nullptr);
        modList.setProperty(idFiltModMax, 0.0, nullptr);
        modList.setProperty(idPitchModSource, 4, nullptr);
        modList.setProperty(idFilterModSource, 4, nullptr);
        for (int i = 0; i < count; ++i)
        {
            juce::ValueTree rule(idModRule);
            rule.setProperty(idSource, 0, nullptr);
            rule.setProperty(plvq::idTarget, 0, nullptr);
            rule.setProperty(plvq::idMin, 0.0, nullptr);
            rule.setProperty(plvq::idMax, 0.0, nullptr);
            modList.appendChild(rule, nullptr);
        }
        return modList;
    }

    ModulationTab& page() const { return *static_cast<ModulationTab*>(soundEditor->getPage(4)); }
    ModulationUserRuleContent& row() const { return page().getRuleContent(); }
    juce::ValueTree modList(int layer) const { return list().getChild(layer).getChildWithName(idModList); }
    juce::ValueTree rule(int layer, int index) const { return modList(layer).getChild(index); }

    std::unique_ptr<SoundEditor> soundEditor;
};
} // namespace testing_support
