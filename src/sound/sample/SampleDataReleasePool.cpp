#include "sound/sample/SampleDataReleasePool.h"

#include <algorithm>

namespace plvq
{
void SampleDataReleasePool::retire (SampleData::Ptr data)
{
    // Held twice, the data would never come down to the pool's single reference.
    if (data != nullptr && std::find (retired.begin(), retired.end(), data) == retired.end())
        retired.push_back (std::move (data));
}

int SampleDataReleasePool::freeUnused()
{
    const auto before = retired.size();
    retired.erase (std::remove_if (retired.begin(), retired.end(),
                                   [] (const SampleData::Ptr& data) { return data->getReferenceCount() == 1; }),
                   retired.end());
    return (int) (before - retired.size());
}
} // namespace plvq
