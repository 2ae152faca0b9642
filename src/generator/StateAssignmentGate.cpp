/*
 * Compare-and-swap from assignDone to open; any other state stays unchanged.
 */
#include "generator/StateAssignmentGate.h"

namespace plvq
{
void StateAssignmentGate::rebuildDone() noexcept
{
    int expected = assignDone;
    state.compare_exchange_strong (expected, open, std::memory_order_acq_rel, std::memory_order_acquire);
}
} // namespace plvq
