#include "sound/TriggerSound.h"

#include "frame/ModulationRanges.h"
#include "sound/modulation/ModulationIds.h"
#include "sound/modulation/ModulationTargetValueClass.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace plvq
{
namespace
{
    ModulationEngine::Rule makeFixedRule (int source, int target, float min, float max)
    {
        ModulationEngine::Rule rule;
        rule.source = source;
        rule.target = target;
        rule.min = min;
        rule.max = max;
        return rule;
    }
} // namespace

//==============================================================================
TriggerSound::Settings::Settings() : userRules (new ModulationRuleList())
{
    namespace source = modulationsource;
    namespace target = modulationtarget;

    fixedRules[levelRule] = makeFixedRule (source::levelAbsolute, target::gain, -60.0f, 0.0f);
    fixedRules[pitchModRule] = makeFixedRule (source::levelRelative, target::pitch, 0.0f, 0.0f);
    fixedRules[pitchRandomRule] = makeFixedRule (source::randomEvent, target::pitch, 0.0f, 0.0f);
    fixedRules[filterModRule] = makeFixedRule (source::levelRelative, target::filterFrequency, 0.0f, 0.0f);
    fixedRules[filterRandomRule] = makeFixedRule (source::randomEvent, target::filterFrequency, 0.0f, 0.0f);
    fixedRules[filterEnvRule] = makeFixedRule (source::filterEnvelope, target::filterFrequency, 0.0f, 1.0f);
    fixedRules[modEnvRule] = makeFixedRule (source::modulationEnvelope, target::pitch, 0.0f, 1.0f);

    // As a new layer's "envmod" and "envfilter": a start point at level 0. A voice runs an envelope
    // with one point only when that level is not 0, so a plain sound keeps its pitch and filter.
    modEnvelope.segments[0].targetLevel = 0.0;
    filterEnvelope.segments[0].targetLevel = 0.0;
}

//==============================================================================
TriggerSound::SettingsHold::SettingsHold (Ptr soundToHold) noexcept : sound (std::move (soundToHold))
{
    if (sound != nullptr)
        settings = sound->acquireSettings();
}

TriggerSound::SettingsHold::SettingsHold (SettingsHold&& other) noexcept
    : sound (std::move (other.sound)), settings (std::exchange (other.settings, nullptr))
{
}

TriggerSound::SettingsHold& TriggerSound::SettingsHold::operator= (SettingsHold&& other) noexcept
{
    if (this != &other)
    {
        reset();
        sound = std::move (other.sound);
        settings = std::exchange (other.settings, nullptr);
    }
    return *this;
}

void TriggerSound::SettingsHold::reset() noexcept
{
    if (settings != nullptr)
        releaseSettings (std::exchange (settings, nullptr));

    sound = nullptr; // never the last reference while the pool or a RetiredSoundList holds the sound
}

bool TriggerSound::SettingsHold::refresh() noexcept
{
    if (sound == nullptr || settings == sound->current.load())
        return false;

    const auto* newer = sound->acquireSettings();
    releaseSettings (settings);
    settings = newer;
    return true;
}

//==============================================================================
TriggerSound::TriggerSound (int id) : TriggerSound (id, std::make_unique<Settings>())
{
}

TriggerSound::TriggerSound (int id, std::unique_ptr<Settings> initialSettings)
    : soundId (id), current (initialSettings.release())
{
    current.load()->countRules();
}

void TriggerSound::Settings::countRules() noexcept
{
    plainRuleCount = 0;
    unrangedRuleCount = 0;
    for (const auto& fixed : fixedRules)
        if (fixed.feedsTarget())
            ++plainRuleCount;
    if (userRules == nullptr)
        return;
    for (const auto& stored : *userRules)
    {
        if (! modulationtarget::isExpandingFamily (stored.target))
            ++plainRuleCount;
        else if (stored.range.empty())
            ++unrangedRuleCount;
        else
            plainRuleCount += std::min ((int) stored.range.size(), (int) modulationtarget::familySize);
    }
}

void TriggerSound::setListener (Listener* newListener)
{
    listener = newListener;
    if (listener != nullptr)
        listener->soundSettingsComing (getSettings());
}

TriggerSound::~TriggerSound()
{
    // Voices hold the sound while they hold its settings, so none is held here.
    delete current.load();
}

double TriggerSound::getStartPosition() const { return 0.0; }

bool TriggerSound::isStereo() const { return false; }

int TriggerSound::getLength() const { return 0; }

bool TriggerSound::isPlayable() const { return true; }

void TriggerSound::setUserRules (ModulationRuleList::Ptr rules)
{
    if (rules == nullptr)
        rules = new ModulationRuleList();

    edit ([&rules] (Settings& s) { s.userRules = std::move (rules); });
}

void TriggerSound::publish (std::unique_ptr<Settings> next)
{
    next->countRules();
    if (listener != nullptr)
        listener->soundSettingsComing (*next);
    retired.emplace_back (current.exchange (next.release()));
    settingsPublished (getSettings());
    freeUnusedSettings();
}

const TriggerSound::Settings* TriggerSound::acquireSettings() const noexcept
{
    // Announce the read before loading the pointer: a block that the message thread replaced
    // after this load is not freed while `acquiring` is above 0, and once it is back at 0 the
    // block's hold count already shows this voice (all of these are sequentially consistent).
    acquiring.fetch_add (1);
    const Settings* settings = current.load();
    settings->holds.count.fetch_add (1);
    acquiring.fetch_sub (1);
    return settings;
}

void TriggerSound::releaseSettings (const Settings* settings) noexcept
{
    settings->holds.count.fetch_sub (1);
}

void TriggerSound::freeUnusedSettings()
{
    if (acquiring.load() != 0)
        return; // a voice start may be about to hold one of them: try again at the next call

    retired.erase (std::remove_if (retired.begin(),
                                   retired.end(),
                                   [] (const std::unique_ptr<Settings>& block) { return block->holds.count.load() == 0; }),
                   retired.end());
}

void TriggerSound::setEnvelopeRuleAmount (ModulationEngine::Rule& rule, double amount, int polarity) noexcept
{
    auto a = std::isfinite (amount) ? (float) amount : 0.0f;

    if (const auto* range = envelopeAmountRanges[(size_t) modulationTargetValueClass (rule.target)])
    {
        const float limit = std::max (std::abs (range->start), std::abs (range->end));
        a = std::clamp (a, -limit, limit);
    }

    switch (polarity)
    {
        case 1:
            rule.min = 0.0f;
            rule.max = -a;
            break;
        case 2:
            rule.min = -a;
            rule.max = a;
            break;
        default:
            rule.min = 0.0f;
            rule.max = a;
            break;
    }
}

void TriggerSound::markRemoved (bool fadeOut) noexcept
{
    fadeOutOnRemoval.store (fadeOut);
    removed.store (true);
}
} // namespace plvq
