#include "frame/LocatedDataCollector.h"
#include "frame/SoundPlaybackEvent.h"

#include <gtest/gtest.h>

using plvq::SoundPlaybackEvent;

namespace
{
std::vector<int> idsOf (const plvq::LocatedDataCollector<SoundPlaybackEvent>& collector)
{
    std::vector<SoundPlaybackEvent> records;
    collector.collectRecent (records);
    std::vector<int> ids;
    for (const auto& r : records)
        ids.push_back (r.soundId);
    return ids;
}
} // namespace

TEST (LocatedDataCollector, PublishesTheRecordsOfTheLastTimeSpan)
{
    plvq::LocatedDataCollector<SoundPlaybackEvent> collector;
    collector.setCapacity (8);
    collector.setTimeSpan (1.0);
    EXPECT_TRUE (idsOf (collector).empty());
    EXPECT_FALSE (collector.hasNewData());

    for (int i = 0; i < 5; ++i)
        collector.add ({ 0.5 * i, i, 1.0f }); // 0, 0.5, 1.0, 1.5, 2.0 s
    EXPECT_TRUE (collector.hasNewData());
    collector.clearNewData();

    // At 2.0 s a record exactly 1.0 s old is still published, an older one is not.
    collector.advance (2.0);
    EXPECT_TRUE (collector.hasNewData());
    EXPECT_EQ (idsOf (collector), (std::vector<int> { 2, 3, 4 }));

    // A record later than the writer's current time waits for the next block.
    collector.add ({ 2.5, 5, 1.0f });
    EXPECT_EQ (idsOf (collector), (std::vector<int> { 2, 3, 4 }));

    // Round the ring (slots 6, 7, then 0): read in ring order from the first valid slot.
    collector.advance (2.5);
    for (int i = 6; i < 9; ++i)
        collector.add ({ 2.5 + 0.01 * i, i, 1.0f });
    collector.advance (3.0);
    EXPECT_EQ (idsOf (collector), (std::vector<int> { 4, 5, 6, 7, 8 }));

    // Every record expired.
    collector.clearNewData();
    collector.advance (10.0);
    EXPECT_TRUE (collector.hasNewData());
    EXPECT_TRUE (idsOf (collector).empty());
}
