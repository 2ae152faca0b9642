/*
 * Takes the message-manager lock only where it is needed, so a constructor on the message thread,
 * or one run before any message manager exists, never blocks.
 */
#include "frame/MessageThreadLock.h"

namespace plvq
{
MessageThreadLock::MessageThreadLock() : lock(acquireIfNeeded()) {}

MessageThreadLock::~MessageThreadLock() = default;

std::unique_ptr<juce::MessageManagerLock> MessageThreadLock::acquireIfNeeded()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr
        || juce::MessageManager::existsAndIsLockedByCurrentThread())
        return {};

    return std::make_unique<juce::MessageManagerLock>();
}
} // namespace plvq
