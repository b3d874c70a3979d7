// The ring that the parallel deletion queues its actions in: the order
// kept across the ring's end and through its growth, and a place taken
// off handed out again with what it held.
#include <gtest/gtest.h>

#include <deque>
#include <string>

#include "disposal/ring_queue.h"

namespace {

TEST(RingQueueTest, KeepsItsOrderAcrossTheEndAndWhileGrowing)
{
    // Pushes outrun pops, so the ring grows while its front is part way
    // round, again and again.
    RingQueue<int> ring(4);
    std::deque<int> model;
    // One in and out first: the front is then never at the ring's start
    // when it grows.
    ring.PushBack() = -1;
    ring.PopFront();
    int next = 0;
    for (int round = 0; round < 200; ++round) {
        for (int i = 0; i < 3; ++i) {
            ring.PushBack() = next;
            model.push_back(next++);
        }
        for (int i = 0; i < 2 && !model.empty(); ++i) {
            ASSERT_EQ(ring.Front(), model.front());
            ring.PopFront();
            model.pop_front();
        }
        ASSERT_EQ(ring.Size(), model.size());
        for (std::size_t i = 0; i < model.size(); ++i) ASSERT_EQ(ring[i], model[i]) << "round " << round;
    }
    while (!model.empty()) {
        ASSERT_EQ(ring.Front(), model.front());
        ring.PopFront();
        model.pop_front();
    }
    EXPECT_TRUE(ring.Empty());
}

TEST(RingQueueTest, APlaceTakenOffIsHandedOutAgainWithItsRoom)
{
    RingQueue<std::string> ring(1);
    std::string& first = ring.PushBack();
    first.assign(1000, 'p');
    const char* room = first.data();
    ring.PopFront();
    std::string& again = ring.PushBack();
    EXPECT_EQ(again.data(), room);
    again = "short";  // what the next holder writes goes into that room
    EXPECT_EQ(again.data(), room);
    EXPECT_EQ(ring.Front(), "short");
}

}  // namespace
