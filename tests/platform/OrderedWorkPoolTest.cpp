// The worker pool of long runs: results come back in the order the work was given, on the
// giving thread, with no more pieces held than the bound, and a stopped run ends cleanly.
#include "platform/OrderedWorkPool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <set>
#include <thread>

using namespace lumora;

namespace {

class OrderedWorkPoolTest : public ::testing::TestWithParam<int>
{
};

// Pieces of uneven length (later ones often finish first) come back in order, each on the
// calling thread, and never more than twice the workers are held at once.
TEST_P(OrderedWorkPoolTest, HandsBackInOrderWithinTheBound)
{
    const int workers = GetParam();
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> delivered;
    int submitted = 0;
    int mostHeld = 0;
    std::mutex seenMutex;
    std::set<std::thread::id> ranOn;
    bool deliveredElsewhere = false;
    {
        OrderedWorkPool<int> pool(workers, [&](int &&v) {
            deliveredElsewhere = deliveredElsewhere || std::this_thread::get_id() != caller;
            delivered.push_back(v);
            return true;
        });
        EXPECT_EQ(pool.workers(), workers);
        std::mt19937 random(7);
        for (int i = 0; i < 300; ++i) {
            const int sleepUs = int(random() % 400);
            pool.submit([i, sleepUs, &seenMutex, &ranOn] {
                std::this_thread::sleep_for(std::chrono::microseconds(sleepUs));
                std::lock_guard lock(seenMutex);
                ranOn.insert(std::this_thread::get_id());
                return i;
            });
            ++submitted;
            mostHeld = std::max(mostHeld, submitted - int(delivered.size()));
        }
        EXPECT_TRUE(pool.finish());
    }
    ASSERT_EQ(delivered.size(), 300u);
    for (int i = 0; i < 300; ++i)
        EXPECT_EQ(delivered[size_t(i)], i);
    EXPECT_FALSE(deliveredElsewhere);
    EXPECT_LE(mostHeld, std::max(1, 2 * workers));
    if (workers == 0)
        EXPECT_EQ(ranOn, std::set<std::thread::id>{caller});
    else
        EXPECT_EQ(ranOn.count(caller), 0u);
}

// A deliverer that says stop ends the run: nothing after it is handed back, submit() does
// nothing more, and neither finish() nor the pool's end waits for work that was never started.
TEST_P(OrderedWorkPoolTest, StopsWhenTheDelivererSaysSo)
{
    const int workers = GetParam();
    std::vector<int> delivered;
    std::atomic<int> ran{0};
    {
        OrderedWorkPool<int> pool(workers, [&](int &&v) {
            delivered.push_back(v);
            return v < 10;
        });
        for (int i = 0; i < 200; ++i) {
            pool.submit([i, &ran] {
                ++ran;
                std::this_thread::sleep_for(std::chrono::microseconds(100));
                return i;
            });
        }
        EXPECT_FALSE(pool.finish());
        EXPECT_TRUE(pool.stopped());
    }
    ASSERT_EQ(delivered.size(), 11u);
    for (int i = 0; i <= 10; ++i)
        EXPECT_EQ(delivered[size_t(i)], i);
    // Only the pieces queued when the stop came were started: at most the bound past it.
    EXPECT_LE(ran.load(), 11 + std::max(1, 2 * workers));
}

// A pool given up before its results are taken drops the queued work and joins its threads.
TEST_P(OrderedWorkPoolTest, EndsWithWorkStillQueued)
{
    std::atomic<int> ran{0};
    int delivered = 0;
    {
        OrderedWorkPool<int> pool(GetParam(), [&](int &&) {
            ++delivered;
            return true;
        });
        for (int i = 0; i < 20; ++i)
            pool.submit([&ran] {
                ++ran;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                return 0;
            });
    }
    EXPECT_LE(ran.load(), 20);
    EXPECT_GE(ran.load(), delivered);
}

INSTANTIATE_TEST_SUITE_P(Workers, OrderedWorkPoolTest, ::testing::Values(0, 1, 2, 4));

// With two workers two pieces really run at the same time.
TEST(OrderedWorkPool, RunsPiecesSideBySide)
{
    std::atomic<int> running{0};
    std::atomic<int> most{0};
    OrderedWorkPool<int> pool(2, [](int &&) { return true; });
    for (int i = 0; i < 2; ++i)
        pool.submit([&] {
            const int now = ++running;
            most = std::max(most.load(), now);
            // Waits (boundedly) for the other piece to start.
            for (int k = 0; k < 2000 && running.load() < 2; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            most = std::max(most.load(), running.load());
            --running;
            return 0;
        });
    pool.finish();
    EXPECT_EQ(most.load(), 2);
}

} // namespace
