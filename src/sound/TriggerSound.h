#pragma once

#include "sound/envelope/Envelope.h"
#include "sound/modulation/ModulationEngine.h"
#include "sound/modulation/ModulationRuleList.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace plvq
{
/** The playable sound of one layer, every setting already in the unit the render loops use
    (linear gain, frequency ratio, pan -1..+1, run-time envelopes and rule records). Reference
    counted: held by its pool slot, by the generator's group records and by every voice playing it.

    What a voice reads lives in one immutable Settings block. An edit (message thread) copies the
    current block, changes the copy and swaps it in with one atomic store; voices keep reading the
    block they hold. A voice start takes a hold on the current block (SettingsHold, lock-free and
    allocation-free) and gives it back when the voice ends; the message thread frees a replaced
    block only once no hold is left and no voice start is in the middle of taking one, so the
    audio thread never sees a block change or vanish, and never frees one.

    The sound itself must also get its last release on the message thread: whoever drops a sound
    that voices may still hold passes it to a RetiredSoundList instead.

    Threads: construction, edits, freeUnusedSettings and destruction on the message thread; the
    virtual queries, the removal flags and SettingsHold on any thread.
*/
class TriggerSound : public juce::ReferenceCountedObject
{
public:
    using Ptr = juce::ReferenceCountedObjectPtr<TriggerSound>;

    /** Indices of the seven fixed rules: the layer's level, pitch and filter modulation settings
        and the two envelope rules. */
    enum FixedRule
    {
        levelRule,        ///< level abs (1) -> gain (1), -60 .. 0 dB
        pitchModRule,     ///< level rel (4) by default -> pitch (2)
        pitchRandomRule,  ///< random per event (10) -> pitch (2)
        filterModRule,    ///< level rel (4) by default -> filter frequency (3)
        filterRandomRule, ///< random per event (10) -> filter frequency (3)
        filterEnvRule,    ///< filter envelope (3) -> "envfilter" "target", filter frequency by default
        modEnvRule,       ///< modulation envelope (2) -> "envmod" "target", pitch by default
        numFixedRules
    };

    /** Everything a voice reads of the sound, immutable once published. Derived sounds extend it. */
    struct Settings
    {
        Settings();
        Settings (const Settings&) = default;
        Settings& operator= (const Settings&) = delete;
        virtual ~Settings() = default;

        /** A copy of the same dynamic type, for the next edit. */
        virtual std::unique_ptr<Settings> clone() const { return std::make_unique<Settings> (*this); }

        /** Only source, target, min and max are used; the voice start takes a rule whose min or
            max is not 0. */
        std::array<ModulationEngine::Rule, numFixedRules> fixedRules;
        Envelope volumeEnvelope; ///< from "envvol"
        Envelope modEnvelope;    ///< from "envmod"; feeds source 2
        Envelope filterEnvelope; ///< from "envfilter"; feeds source 3
        ModulationRuleList::Ptr userRules; ///< the layer's stored rules; never null
        float pitchRatio = 1.0f; ///< 2^(half steps / 12); sample layers only
        float gain = 1.0f;       ///< linear amplitude factor
        float pan = 0.0f;        ///< -1 full left .. +1 full right
        int filterType = 0; ///< 0 none, 1 low pass, 2 band pass, 3 high pass, 4 band stop, 5 peak, 6 low shelf, 7 high shelf, 8 comb
        double filterGain = 0.0;         ///< dB
        double filterFrequency = 1000.0; ///< Hz
        double filterBandwidth = 1.0;    ///< octaves
        double filterPoles = 4.0;

        /** The rules a voice start loads, counted when the block is published, for the room a
            voice needs to play it: the fixed rules that feed a target and the stored rules on one
            target or a range of points (plain), and the stored rules without a range, which expand
            over every envelope record of their family that the voice holds (unranged). */
        int plainRuleCount = 0;
        int unrangedRuleCount = 0;

        /** Sets the two counts from the rules. */
        void countRules() noexcept;

    private:
        friend class TriggerSound;

        /** Voices holding this block. A copy starts with no holds. */
        struct HoldCount
        {
            HoldCount() = default;
            HoldCount (const HoldCount&) noexcept {}
            HoldCount& operator= (const HoldCount&) = delete;
            std::atomic<int> count { 0 };
        };
        mutable HoldCount holds;
    };

    /** A voice's hold on the settings block that was current when it was taken, and on the sound.
        Taking, refreshing and dropping a hold never allocates, locks or frees. */
    class SettingsHold
    {
    public:
        SettingsHold() = default;
        /** Holds sound and its current settings; an empty hold for a null sound. */
        explicit SettingsHold (Ptr sound) noexcept;
        ~SettingsHold() { reset(); }

        SettingsHold (SettingsHold&& other) noexcept;
        SettingsHold& operator= (SettingsHold&& other) noexcept;
        SettingsHold (const SettingsHold&) = delete;
        SettingsHold& operator= (const SettingsHold&) = delete;

        /** Gives back the settings and the sound. */
        void reset() noexcept;

        /** Moves to the sound's current settings when an edit replaced them; true when it moved.
            A voice that calls this once per block lets edits of gain, filter and sample fields
            reach it while it plays (its envelope copies and rules stay as they were built). */
        bool refresh() noexcept;

        const Settings* get() const noexcept { return settings; }
        const Settings* operator->() const noexcept { return settings; }
        explicit operator bool() const noexcept { return settings != nullptr; }
        TriggerSound* getSound() const noexcept { return sound.get(); }

        /** The settings as a derived sound's block, or nullptr for another kind of sound. */
        template <typename SettingsType>
        const SettingsType* getAs() const noexcept
        {
            return dynamic_cast<const SettingsType*> (settings);
        }

    private:
        Ptr sound;
        const Settings* settings = nullptr;
    };

    /** Told of every settings block before it is published (so that what voices need to play
        it can be made first), and of the current one when it starts listening. Message thread. */
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void soundSettingsComing (const Settings&) {}
    };

    /** Sets the one listener (null for none) and tells it of the current settings. Message thread. */
    void setListener (Listener* newListener);

    /** A sound with the settings after construction. */
    explicit TriggerSound (int soundId);
    ~TriggerSound() override;

    /** Play position at which a voice starts, in samples of the sound's own audio. */
    virtual double getStartPosition() const;
    virtual bool isStereo() const;
    /** Length in samples of the sound's own audio (0 for the base). */
    virtual int getLength() const;
    /** Only playable sounds start voices. */
    virtual bool isPlayable() const;

    /** The current settings. Message thread (the only writer): a reference stays valid until the
        next edit. */
    const Settings& getSettings() const noexcept { return *current.load(); }

    /** The current settings as a derived block, or nullptr. Message thread. */
    template <typename SettingsType>
    const SettingsType* getSettingsAs() const noexcept
    {
        return dynamic_cast<const SettingsType*> (&getSettings());
    }

    /** Builds the next settings block: a copy of the current one given to change (as
        SettingsType&), then published. Returns false, changing nothing, when the sound's
        settings are not a SettingsType. Message thread; allocates. */
    template <typename SettingsType = Settings, typename Change>
    bool edit (Change&& change)
    {
        auto next = getSettings().clone();
        auto* typed = dynamic_cast<SettingsType*> (next.get());
        if (typed == nullptr)
            return false;

        change (*typed);
        publish (std::move (next));
        return true;
    }

    /** Swaps in a new stored rule list (null counts as empty); the publish function for a
        ModulationDataController over the layer's "modlist". */
    void setUserRules (ModulationRuleList::Ptr rules);

    /** Frees the replaced settings blocks that no voice holds any more. Called after every edit;
        the owner also calls it from a timer so that blocks held by long voices go soon after. */
    void freeUnusedSettings();

    /** Replaced blocks still waiting for their voices. */
    int getNumRetiredSettings() const noexcept { return (int) retired.size(); }

    /** Sets min and max of an envelope rule from the envelope's amount "modfactn" (in the target's
        stored unit) and polarity "pol": 1 negative gives 0 .. -a, 2 both gives -a .. a, anything
        else positive gives 0 .. a. An amount that is not a finite number counts as 0; a larger
        one than the envelope amount range of the rule's target allows is limited to it. */
    static void setEnvelopeRuleAmount (ModulationEngine::Rule& rule, double amount, int polarity) noexcept;

    /** Marks the sound as gone from the pool: voices still playing it fade out within 50 ms, or
        play to their end when fadeOut is false. Message thread. */
    void markRemoved (bool fadeOut) noexcept;

    /** The pool slot index, equal to the layer's "storage". */
    const int soundId;

    /** Read by the render loops of voices playing the sound. */
    std::atomic<bool> removed { false };
    std::atomic<bool> fadeOutOnRemoval { true };

protected:
    /** For derived sounds: starts with their own kind of settings block. */
    TriggerSound (int soundId, std::unique_ptr<Settings> initialSettings);

    /** Called on the message thread after a block was swapped in, for derived sounds that keep
        lock-free copies of a few fields for their queries. */
    virtual void settingsPublished (const Settings&) {}

    /** Derived constructors call this once their own members exist. */
    void announceInitialSettings() { settingsPublished (getSettings()); }

private:
    void publish (std::unique_ptr<Settings> next);
    const Settings* acquireSettings() const noexcept;
    static void releaseSettings (const Settings* settings) noexcept;

    std::atomic<Settings*> current;
    mutable std::atomic<int> acquiring { 0 }; ///< voice starts between reading current and holding it
    std::vector<std::unique_ptr<Settings>> retired;
    Listener* listener = nullptr;

    JUCE_DECLARE_NON_COPYABLE (TriggerSound)
};
} // namespace plvq
