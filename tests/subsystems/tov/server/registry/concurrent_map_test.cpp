// The sharded map behind the connection registries: replaced and removed values, whole-map
// views across shards, and consistency under concurrent inserts and removes.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "subsystems/tov/server/registry/concurrent_map.h"

namespace vantrel::tov {
namespace {

// Exercises the map first from one thread and then from eight at once. Inserting and removing hand
// the old value back as an optional, and the tests lean on that: an empty result from an insert
// means the key was new, and a filled one from a remove means this call took the entry out. The
// concurrent test counts those two outcomes and balances them against what is left in the map once
// the threads have been joined.
TEST(ConcurrentMap, InsertHandsBackTheReplacedValue) {
    // A move-only value type shows that inserting and replacing do not copy values.
    ConcurrentMap<std::string, std::unique_ptr<int>> map;
    EXPECT_FALSE(map.insert("a", std::make_unique<int>(1)));
    const auto replaced = map.insert("a", std::make_unique<int>(2));
    // There are two layers here: the optional says whether the key was present, and the pointer
    // inside it must also still own its value.
    ASSERT_TRUE(replaced && *replaced);
    EXPECT_EQ(**replaced, 1);
    EXPECT_EQ(map.size(), 1u);
    int seen = 0;
    // The callback sees the value in place, which is how a value that cannot be copied is read.
    // The result tells whether the key was found; for a missing key the callback is not run, so
    // `seen` stays 2 below.
    EXPECT_TRUE(map.with("a", [&](const std::unique_ptr<int>& v) { seen = *v; }));
    EXPECT_EQ(seen, 2);
    EXPECT_FALSE(map.with("b", [&](const std::unique_ptr<int>&) { seen = -1; }));
    EXPECT_EQ(seen, 2);
}

TEST(ConcurrentMap, RemoveHandsBackTheValueOnce) {
    ConcurrentMap<int, std::string> map;
    map.insert(7, "seven");
    EXPECT_EQ(map.remove(8), std::nullopt);
    EXPECT_EQ(map.remove(7), "seven");
    EXPECT_EQ(map.remove(7), std::nullopt);
    EXPECT_FALSE(map.contains(7));
    EXPECT_EQ(map.get(7), std::nullopt);
    EXPECT_EQ(map.size(), 0u);
}

TEST(ConcurrentMap, SizeKeysAndClearSpanEveryShard) {
    ConcurrentMap<int, int> map;
    constexpr int kCount = 500;  // far more keys than shards
    for (int i = 0; i < kCount; ++i) map.insert(i, i * 10);
    EXPECT_EQ(map.size(), static_cast<std::size_t>(kCount));
    auto keys = map.keys();
    // The test assumes no order for the keys, so they are sorted before the comparison.
    std::sort(keys.begin(), keys.end());
    std::vector<int> expected(kCount);
    for (int i = 0; i < kCount; ++i) expected[i] = i;
    EXPECT_EQ(keys, expected);
    EXPECT_EQ(map.get(123), 1230);

    map.clear();
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(map.keys().empty());
    EXPECT_FALSE(map.contains(123));
    // Still usable after clearing.
    map.insert(1, 1);
    EXPECT_EQ(map.keys(), std::vector<int>{1});
}

TEST(ConcurrentMap, ClearDestroysTheValues) {
    auto probe = std::make_shared<int>(0);
    ConcurrentMap<int, std::shared_ptr<int>> map;
    for (int i = 0; i < 40; ++i) map.insert(i, probe);
    // The 40 copies in the map plus `probe` itself make 41 owners; after clearing, only `probe` is
    // left.
    EXPECT_EQ(probe.use_count(), 41);
    map.clear();
    EXPECT_EQ(probe.use_count(), 1);
}

// Eight threads insert and remove their own keys and fight over a few shared ones. Every
// fresh insert of a shared key must be matched by exactly one successful remove, or by
// the key still being there at the end; nothing may be lost or counted twice.
TEST(ConcurrentMap, StaysConsistentUnderConcurrentInsertsAndRemoves) {
    constexpr int kThreads = 8;
    constexpr int kOwn = 2000;
    constexpr int kShared = 8;
    constexpr int kRounds = 4000;
    // Own keys run from 0 to 15999, that is 8 times 2000, so the shared ones starting at 1,000,000
    // cannot collide with them.
    constexpr std::uint64_t kSharedBase = 1'000'000;

    ConcurrentMap<std::uint64_t, std::uint64_t> map;
    std::atomic<long> fresh_inserts{0}, removed{0};
    // Holds the threads until the last one has arrived, so that their loops overlap instead of
    // running one after another.
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            start.arrive_and_wait();
            long my_fresh = 0, my_removed = 0;
            for (int i = 0; i < kOwn; ++i) {
                // Gives each thread a range of its own: thread 3 at step 5 uses key 6005.
                const std::uint64_t key = static_cast<std::uint64_t>(t) * kOwn + i;
                if (map.insert(key, key + 1)) ADD_FAILURE() << "own key " << key << " was already there";
                const std::uint64_t shared = kSharedBase + static_cast<std::uint64_t>(i % kShared);
                if (!map.insert(shared, static_cast<std::uint64_t>(t))) ++my_fresh;
                // The order of the conditions matters: the removal runs only for odd `i`, which
                // leaves the even own keys in the map for the final check.
                if (i % 2 == 1 && map.remove(key) != key + 1) ADD_FAILURE() << "own key " << key << " lost";
                // The thread number shifts the key, so most threads remove a shared key other than
                // the one they just inserted: thread 1 at step 0 inserts offset 0 and removes
                // offset 1.
                if (map.remove(kSharedBase + static_cast<std::uint64_t>((i + t) % kShared))) ++my_removed;
            }
            // These results are not compared, since other threads may still be changing the map;
            // the calls only have to run alongside those changes.
            for (int i = 0; i < kRounds; ++i) {
                (void)map.size();
                if (i % 100 == 0) (void)map.keys();
            }
            fresh_inserts += my_fresh;
            removed += my_removed;
        });
    }
    for (auto& th : threads) th.join();

    long shared_left = 0;
    for (int k = 0; k < kShared; ++k) shared_left += map.contains(kSharedBase + k) ? 1 : 0;
    // The sums are exact only because the threads have been joined. Replacing a present shared key
    // counts on neither side, as it changes nothing about how many entries exist.
    EXPECT_EQ(fresh_inserts.load(), removed.load() + shared_left);

    // Half of the own keys remain, 8 times 2000 divided by 2, which is 8000.
    const std::size_t own_left = kThreads * kOwn / 2;
    EXPECT_EQ(map.size(), own_left + static_cast<std::size_t>(shared_left));
    EXPECT_EQ(map.keys().size(), map.size());
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kOwn; ++i) {
            const std::uint64_t key = static_cast<std::uint64_t>(t) * kOwn + i;
            if (i % 2 == 0)
                ASSERT_EQ(map.get(key), key + 1) << key;
            else
                ASSERT_FALSE(map.contains(key)) << key;
        }
}

}  // namespace
}  // namespace vantrel::tov
