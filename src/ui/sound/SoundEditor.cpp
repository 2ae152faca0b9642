#include "ui/sound/SoundEditor.h"

#include "frame/ColourKeys.h"
#include "frame/LibraryKeys.h"
#include "frame/ProductKeys.h"
#include "generator/layers/LayerList.h"
#include "ui/detector/RecordingTab.h"
#include "ui/layers/LayerListStructure.h"
#include "ui/layers/LevelsTab.h"
#include "ui/layers/SampleGroupPane.h"
#include "ui/modulation/EnvLFOPane.h"
#include "ui/modulation/ModulationTab.h"
#include "ui/sound/OscillatorTab.h"
#include "ui/sound/SamplePane.h"
#include "ui/toolkit/LookNFeel.h"
#include "ui/toolkit/PluginEditor.h"
#include "ui/toolkit/VectorIcons.h"

#include <algorithm>
#include <vector>

namespace
{
const char* const tabTexts[SoundEditor::numPages] = { "Waveform",   "Oscillator",      "Filter", "Custom Env",
                                                      "Modulation", "Levels & Output", "Sort",   "Record Samples" };

} // namespace

SoundEditor::SoundEditor(plvq::PluginEditor* editor) : plvq::PluginComponent(editor)
{
    for (int index = 0; index < numPages; ++index)
    {
        tabs[index] = std::make_unique<ThudraTabButton>(tabTexts[index]);
        tabs[index]->addListener(this);
        tabs[index]->orientation = 0;
        tabs[index]->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnRight);
        tabs[index]->setVisible(false);
        addChildComponent(*tabs[index]);
    }

    // The type box on the filter tab belongs to the filter page, which binds it with its own.
    filterTypeCombo = std::make_unique<LayerFilterPane::ComboBox>("filterTypeTab");
    for (const auto& [text, code] : { std::pair { "off", 0 }, { "lp", 1 }, { "hp", 3 }, { "bp", 2 }, { "bstp", 4 },
                                      { "peak", 5 }, { "lshf", 6 }, { "hshf", 7 }, { "cmb", 8 } })
        filterTypeCombo->addItem(text, code, {});
    filterTypeCombo->setTextWhenNothingSelected("Type");
    filterTypeCombo->setJustificationType(juce::Justification::centred);
    filterTypeCombo->setWantsKeyboardFocus(false);
    filterTypeCombo->setColour(juce::ComboBox::backgroundColourId, getSchemeColour(plvq::idBackgroundTopmost));
    filterTypeCombo->setColour(juce::ComboBox::textColourId, getSchemeColour(plvq::idButtonContent));
    filterTypeCombo->setColour(juce::PopupMenu::backgroundColourId, getSchemeColour(plvq::idPopupBackground));
    tabs[2]->addAndMakeVisible(*filterTypeCombo);

    closeButton = std::make_unique<plvq::IconButtonVT>("X", juce::DrawableButton::ImageOnButtonBackground);
    closeButton->setButtonText("X");
    closeButton->setTooltip("Deselect this sample and close the sample editor.");
    const auto icon = plvq::createCloseIcon(juce::Colours::black);
    closeButton->setImages(icon.get());
    closeButton->imageInset = 1.0f;
    closeButton->setColour(juce::TextButton::buttonColourId, getSchemeColour(plvq::idBackgroundMiddle));
    closeButton->setConnectedEdges(juce::Button::ConnectedOnLeft | juce::Button::ConnectedOnBottom);
    closeButton->addListener(this);
    addAndMakeVisible(*closeButton);

    setSize(444, 240);

    settingsTree = getPluginTree(plvq::idParams);
    settingsTree.addListener(this);
}

SoundEditor::~SoundEditor()
{
    settingsTree.removeListener(this);
    layerListTree.removeListener(this);
    if (pages[2] != nullptr)
        filterTypeCombo->removeListener(static_cast<LayerFilterPane*>(pages[2].get()));
    closeButton->removeListener(this);
    for (auto& tab : tabs)
        tab->removeListener(this);
}

juce::Component* SoundEditor::getPage(int index)
{
    return index >= 0 && index < numPages ? &ensurePage(index) : nullptr;
}

juce::Component& SoundEditor::ensurePage(int index)
{
    if (pages[index] != nullptr)
        return *pages[index];

    auto* editor = getPluginEditor();
    switch (index)
    {
        case 0: pages[index] = std::make_unique<SamplePane>(editor); break;
        case 1: pages[index] = std::make_unique<OscillatorTab>(editor); break;
        case 2: pages[index] = std::make_unique<LayerFilterPane>(editor); break;
        case 3: pages[index] = std::make_unique<EnvLFOPane>(editor); break;
        case 4: pages[index] = std::make_unique<ModulationTab>(editor); break;
        case levelsPage: pages[index] = std::make_unique<LevelsTab>(editor); break;
        case sortPage: pages[index] = std::make_unique<SampleGroupPane>(editor); break;
        default: pages[index] = std::make_unique<RecordingTab>(editor); break;
    }

    // Above the tabs and the pages of lower index, below the close button: the order in which
    // they would lie had they all been made at once.
    auto zOrder = numPages;
    for (int i = 0; i < index; ++i)
        zOrder += pages[i] != nullptr ? 1 : 0;
    pages[index]->setVisible(false);
    addChildComponent(*pages[index], zOrder);

    if (index == 2)
    {
        // The type box on the filter tab belongs to the filter page, which binds it with its own.
        auto& filterPage = static_cast<LayerFilterPane&>(*pages[2]);
        filterPage.tabTypeCombo = filterTypeCombo.get();
        filterTypeCombo->addListener(&filterPage);
    }
    return *pages[index];
}

ThudraTabButton* SoundEditor::getTab(int index) const
{
    return index >= 0 && index < numPages ? tabs[index].get() : nullptr;
}

int SoundEditor::measureTabText(const juce::String& text)
{
    const auto font = juce::Font(plvq::LookNFeel::embeddedTypefaceName, 14.0f, juce::Font::plain).withExtraKerningFactor(0.03f);
    return font.getStringWidth(text.toUpperCase());
}

juce::String SoundEditor::getCustomEnvelopeTabName() const
{
    const auto* envelopePage = static_cast<const EnvLFOPane*>(pages[3].get());
    const auto target = envelopePage != nullptr ? envelopePage->getSection().getTargetName() : juce::String();
    return target.isEmpty() || target == "..." ? juce::String("cust env") : target + " env";
}

void SoundEditor::updateFromSelection(const juce::ValueTree& layerList)
{
    layerListTree.removeListener(this);
    layerListTree = layerList;
    layerListTree.addListener(this);

    closeButton->setVisible(true);
    for (auto& tab : tabs)
        tab->setVisible(false);

    std::vector<juce::ValueTree> selected;
    plvq::collectLayers(layerListTree, selected, true);
    const auto samples = std::count_if(selected.begin(), selected.end(), [](const auto& l) { return l.hasType(idSample); });
    const auto synths = std::count_if(selected.begin(), selected.end(), [](const auto& l) { return l.hasType(idSynth1); });

    // The custom envelope page names its tab after its target and keeps the processor's envelope
    // time range while a layer is selected; with none, it is made when it is first needed.
    if (! selected.empty() || pages[3] != nullptr)
        static_cast<EnvLFOPane&>(ensurePage(3)).bindToLayers(plvq::collectLayersIntoMultiValueTree(layerListTree, true));

    // A page the selection does not offer lets go of the layers it showed: a page left bound to
    // deleted layers would follow every write into them when an undo brings them back, each write
    // costing as much as the whole old selection. Pages not made yet follow nothing.
    if (pages[0] != nullptr && (selected.empty() || synths > 0))
        static_cast<SamplePane&>(*pages[0]).bindToLayers({});

    std::vector<std::pair<ThudraTabButton*, TabWidth>> entries;
    if (selected.empty())
    {
        entries.push_back({ tabs[recordingPage].get(), {} });
        if (pages[1] != nullptr)
            static_cast<OscillatorTab&>(*pages[1]).bindToLayers({});
        if (pages[2] != nullptr)
            static_cast<LayerFilterPane&>(*pages[2]).bindToLayers({});
        if (pages[4] != nullptr)
            static_cast<ModulationTab&>(*pages[4]).bindToLayers({});
    }
    else
    {
        if (samples > 0 && synths == 0)
        {
            entries.push_back({ tabs[0].get(), {} });
            static_cast<SamplePane&>(ensurePage(0)).bindToLayers(layerListTree);
        }
        tabs[1]->setButtonText(synths == 0 ? "Vol Env" : "Osc/Vol Env");
        entries.push_back({ tabs[1].get(), {} });
        tabs[2]->setButtonText("FILTER");
        entries.push_back({ tabs[2].get(), { measureTabText("FILTER"), 36, filterTypeRoom } });
        static_cast<LayerFilterPane&>(ensurePage(2)).bindToLayers(plvq::collectLayersIntoMultiValueTree(layerListTree, true));
        entries.push_back({ tabs[3].get(), { measureTabText("PITCH ENV"), 0, 0 } });
        tabs[4]->setButtonText("Modulation");
        entries.push_back({ tabs[4].get(), {} });
        static_cast<ModulationTab&>(ensurePage(4)).bindToLayers(plvq::collectLayersIntoMultiValueTree(layerListTree, true));
        if (selected.size() >= 2)
            entries.push_back({ tabs[6].get(), {} });
        // While recording, its tab keeps a place of its own at the end of the row rather than
        // lying over the others.
        if (static_cast<int>(settingsTree.getProperty(idSoundEditTab, 0)) == recordingPage)
            entries.push_back({ tabs[recordingPage].get(), {} });

        auto envelope = selected.front().getChildWithName(plvq::idEnvMod);
        if (envelope.isValid())
            valueTreePropertyChanged(envelope, plvq::idTarget);
    }

    const auto rowHeight = std::min(getHeight(), tabRowHeight);
    std::vector<TabWidth> own;
    for (auto& [tab, width] : entries)
    {
        if (width.text == 0)
            width.text = measureTabText(tab->getButtonText());
        own.push_back(width);
    }
    const auto widths = layOutTabRow(own, getWidth() - std::min(getWidth(), closeButton->getWidth() + 1));
    int x = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        entries[i].first->setBounds(x, 1, widths[i], std::max(rowHeight - 2, 0));
        entries[i].first->setVisible(true);
        x += widths[i];
    }

    // The filter page's type box sits in the right part of its tab.
    const auto c = std::min(tabs[2]->getWidth(), filterTypeWidth);
    filterTypeCombo->setBounds(tabs[2]->getWidth() - c + 3, 4, std::max(c - 6, 0), std::max(tabs[2]->getHeight() - 8, 0));
    tabs[2]->textOffset = { -18.0f, 0.0f };
    tabs[2]->reservedRight = static_cast<float>(c);

    showPage(static_cast<int>(settingsTree.getProperty(idSoundEditTab, 0)));
}

void SoundEditor::shareCaptionScale()
{
    // Each caption fits its own room at its own size; a crowded row shows them all at the
    // smallest of those sizes, so that a short caption ("SORT", "FILTER" beside its type box) is
    // not drawn smaller, or larger, than its neighbours.
    float scale = 1.0f;
    for (auto& tab : tabs)
        if (tab->isVisible())
            scale = std::min(scale, tab->getCaptionFitScale());
    for (auto& tab : tabs)
    {
        if (tab->captionScale != scale)
        {
            tab->captionScale = scale;
            tab->repaint();
        }
    }
}

std::vector<int> SoundEditor::layOutTabRow(const std::vector<TabWidth>& tabs, int rowWidth)
{
    std::vector<int> widths(tabs.size(), 0);
    if (tabs.empty())
        return widths;

    int texts = 0;
    int added = 0;
    int children = 0;
    for (const auto& tab : tabs)
    {
        texts += tab.text;
        added += tab.added;
        children += tab.child;
    }
    // An equal share of a shortfall would crush the short captions ("SORT" in 19 px beside
    // "RECORD SAMPLES", "FILTER" under its type box); a shortfall is taken from every text in
    // proportion instead, around the children's room.
    // Every tab also keeps its own ends: the caption's margins and an unselected tab's inset.
    constexpr int ends = 7;
    const auto count = static_cast<int>(tabs.size());
    const auto room = std::max(rowWidth, 0);
    const auto tooNarrow = texts + added > room && texts > 0;
    const auto factor = tooNarrow ? std::max(0.0, static_cast<double>(room - children - ends * count) / texts) : 1.0;
    const auto extra = tooNarrow ? 0 : (room - texts - added) / count;

    int remaining = room;
    for (auto i = tabs.size() - 1; i >= 1; --i)
    {
        const auto own = tooNarrow ? static_cast<int>(tabs[i].text * factor) + tabs[i].child + ends
                                   : tabs[i].text + tabs[i].added;
        widths[i] = std::clamp(own + extra, 0, remaining);
        remaining -= widths[i];
    }
    widths[0] = remaining;
    return widths;
}

void SoundEditor::showPage(int page)
{
    if (page < 0 || page >= numPages)
        page = 0;

    std::vector<juce::ValueTree> selected;
    const auto count = plvq::collectLayers(layerListTree, selected, true);

    auto resolved = page;
    if (page != recordingPage && ! tabs[page]->isVisible())
    {
        if (count == 0)
            resolved = levelsPage;
        else if (count == 1)
            resolved = selected.front().hasType(idSample) ? 0 : 1;
        else
            resolved = tabs[0]->isVisible() ? 0 : 1;
    }

    if (currentPage == recordingPage && resolved != recordingPage)
    {
        auto eqParams = getPluginSubTree(plvq::idEq, plvq::idParams);
        if (eqParams.isValid())
            eqParams.setProperty(plvq::idListen, false, getUndoManager());
        if (settingsTree.isValid())
            settingsTree.setProperty(idRecInput, false, nullptr);
    }

    currentPage = resolved;
    const auto top = std::min(getHeight(), tabRowHeight);
    if (resolved == levelsPage)
        ensurePage(resolved).setBounds(getLocalBounds());
    else
        ensurePage(resolved).setBounds(0, top, getWidth(), getHeight() - top);

    if (resolved == levelsPage)
    {
        tabs[recordingPage]->setVisible(false);
        closeButton->setVisible(false);
    }
    else if (resolved == recordingPage)
    {
        tabs[recordingPage]->setVisible(true);
        closeButton->setVisible(true);
    }

    if (resolved == 1)
        static_cast<OscillatorTab&>(ensurePage(1)).bindToLayers(plvq::collectLayersIntoMultiValueTree(layerListTree, true));

    for (int i = 0; i < numPages; ++i)
    {
        if (pages[i] != nullptr)
            pages[i]->setVisible(i == resolved);
        tabs[i]->setToggleState(i == resolved, juce::dontSendNotification);
    }
    shareCaptionScale();
}

void SoundEditor::paint(juce::Graphics& g)
{
    g.fillAll(getSchemeColour(plvq::idBackgroundBottommost));
}

void SoundEditor::resized()
{
    closeButton->setBounds(getWidth() - 20, 1, 20, 22);
    if (layerListTree.hasType(idSList))
        updateFromSelection(layerListTree);
}

void SoundEditor::valueTreePropertyChanged(juce::ValueTree& tree, const juce::Identifier& property)
{
    if (tree.hasType(plvq::idEnvMod) && property == plvq::idTarget)
    {
        const auto name = getCustomEnvelopeTabName();
        if (tabs[3]->getButtonText() != name)
        {
            tabs[3]->setButtonText(name);
            shareCaptionScale();
        }
    }
    else if (tree == settingsTree && property == idSoundEditTab)
    {
        showPage(static_cast<int>(settingsTree.getProperty(idSoundEditTab, 0)));
    }
}

void SoundEditor::buttonClicked(juce::Button* button)
{
    auto* undo = getUndoManager();
    if (button == closeButton.get())
    {
        plvq::setSelectedRecursive(layerListTree, false, undo, {});
        if (settingsTree.isValid())
            settingsTree.setProperty(idSoundEditTab, levelsPage, undo);
        return;
    }
    for (int i = 0; i < numPages; ++i)
        if (button == tabs[i].get() && settingsTree.isValid())
            settingsTree.setProperty(idSoundEditTab, i, undo);
}
