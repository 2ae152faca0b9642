// The source and target lists of the modulation editors: the one place where the stored source and
// target codes meet the texts the user picks them by.

#include "ui/modulation/ModulationTab.h"

#include "frame/ProductKeys.h"
#include "sound/modulation/ModulationIds.h"
#include "ui/sound/SoundEditor.h"

using namespace plvq;

namespace
{
// One menu item: the text shown and the stored code it stands for. The item id is derived from the
// code, so two entries with the same code in one menu would share an id.
struct MenuEntry
{
    const char* text; // UTF-8; a leading "\xef\xac\x81" is the ligature U+FB01
    int code;
};

// The arrays are shown in their declared order, and fillSourceCombo places the two user sources
// right after this group.
const MenuEntry levelSources[] = {
    { "none", modulationsource::none },
    { "const", modulationsource::constant },
    { "level abs", modulationsource::levelAbsolute },
    { "level rel", modulationsource::levelRelative },
};

const MenuEntry randomSources[] = {
    { "random/event", modulationsource::randomEvent },
    { "random/layer", modulationsource::randomLayer },
    { "random/param", modulationsource::randomParameter },
};

const MenuEntry midiSources[] = {
    { "midi pitch", modulationsource::midiPitch },
    { "midi pitchbend", modulationsource::midiPitchBend },
};

// The filter items start with the ligature U+FB01 in place of "fi", except "filt bw".
const MenuEntry soundTargets[] = {
    { "gain", modulationtarget::gain },
    { "pitch", modulationtarget::pitch },
    { "panorama", modulationtarget::panorama },
};

// These texts pass through fromUTF8 in addTargets, so their multibyte prefix shows as one
// character rather than as separate bytes.
const MenuEntry filterTargets[] = {
    { "\xef\xac\x81lt freq", modulationtarget::filterFrequency },
    { "\xef\xac\x81lt gain", modulationtarget::filterGain },
    { "filt bw", modulationtarget::filterBandwidth },
};

const MenuEntry envelopeTargets[] = {
    { "vol env speed", modulationtarget::volumeEnvelopeSpeed },
    { "vol env offset", modulationtarget::volumeEnvelopeLevel },
    { "\xef\xac\x81lt env speed", modulationtarget::filterEnvelopeSpeed },
    { "\xef\xac\x81lt env offset", modulationtarget::filterEnvelopeLevel },
};

// Offsetting keeps code 0 away from id 0, which juce::ComboBox reserves for "no item selected".
// For example, code 5 becomes id 1005.
int itemId(int code)
{
    return code + ModulationTab::itemIdOffset;
}

// Walks the half-open range from begin up to end, adding one combo item per entry with no
// separators.
void addSources(juce::ComboBox& combo, const MenuEntry* begin, const MenuEntry* end)
{
    for (auto* entry = begin; entry != end; ++entry)
        combo.addItem(juce::String::fromUTF8(entry->text), itemId(entry->code));
}

// Every entry is enabled, and only an entry whose code equals currentTarget is ticked.
void addTargets(juce::PopupMenu& menu, const MenuEntry* begin, const MenuEntry* end, int currentTarget)
{
    for (auto* entry = begin; entry != end; ++entry)
        menu.addItem(itemId(entry->code), juce::String::fromUTF8(entry->text), true, entry->code == currentTarget);
}

/** The custom envelope page's tab text, as the layer editor above context names it. */
juce::String customEnvelopeName(const juce::Component* context)
{
    // Without a context, or with no SoundEditor among its parents, the fixed default name is used.
    if (context != nullptr)
        if (const auto* soundEditor = context->findParentComponentOfClass<SoundEditor>())
            return soundEditor->getCustomEnvelopeTabName();
    return "mod env";
}
} // namespace

void ModulationTab::fillSourceCombo(juce::ComboBox& combo, const juce::ValueTree& settings)
{
    // Clearing first lets a refill run again without adding the same ids twice.
    combo.clear();

    addSources(combo, std::begin(levelSources), std::end(levelSources));
    // The user names are read when the combo is filled, so a later rename shows only after the
    // next fill.
    combo.addItem("(user) " + settings.getProperty(idMod1Name).toString(), itemId(modulationsource::userKnobA));
    combo.addItem("(user) " + settings.getProperty(idMod2Name).toString(), itemId(modulationsource::userKnobB));
    combo.addSeparator();
    addSources(combo, std::begin(randomSources), std::end(randomSources));
    combo.addSeparator();
    addSources(combo, std::begin(midiSources), std::end(midiSources));

    // Each offered controller n becomes item "#n", with the id of midiController(n) plus the
    // offset.
    juce::PopupMenu controllers;
    for (const int controller : offeredControllers)
        controllers.addItem(itemId(modulationsource::midiController(controller)), "#" + juce::String(controller));
    // The final true enables the submenu.
    combo.getRootMenu()->addSubMenu("midi cc", controllers, true);
}

void ModulationTab::fillTargetMenu(juce::PopupMenu& menu, juce::Component* context, int currentTarget)
{
    // The targets are appended and nothing is cleared, so items the caller added earlier stay at
    // the top.
    addTargets(menu, std::begin(soundTargets), std::end(soundTargets), currentTarget);
    menu.addSeparator();
    addTargets(menu, std::begin(filterTargets), std::end(filterTargets), currentTarget);
    menu.addSeparator();
    addTargets(menu, std::begin(envelopeTargets), std::end(envelopeTargets), currentTarget);

    // Looked up each time: the custom envelope's name follows its target.
    const auto name = customEnvelopeName(context);
    // No tick flag is passed here, so these two items stay unticked even when currentTarget
    // matches.
    menu.addItem(itemId(modulationtarget::modulationEnvelopeSpeed), name + " speed");
    menu.addItem(itemId(modulationtarget::modulationEnvelopeLevel), name + " offset");
}
