// SingleInstanceTest.cpp -- a second monitor finds the first and asks it to come forward.
#include <morvel/SingleInstance.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

using morvel::SingleInstance;

TEST(SingleInstance, SecondInstanceAsksTheFirstToRaiseItsWindow)
{
    testkit::TempRoot root;
    EXPECT_FALSE(SingleInstance::AskFirstToRaise()); // nobody listens yet

    std::mutex lock;
    std::condition_variable raised;
    int raises = 0;
    {
        SingleInstance first;
        ASSERT_TRUE(first.Acquire());
        ASSERT_TRUE(first.Listen([&] {
            std::lock_guard guard(lock);
            ++raises;
            raised.notify_all();
        }));
        SingleInstance second;
        EXPECT_FALSE(second.Acquire());
        ASSERT_TRUE(SingleInstance::AskFirstToRaise());
        std::unique_lock wait(lock);
        EXPECT_TRUE(raised.wait_for(wait, std::chrono::seconds(20), [&] { return raises == 1; }));
    }
    // The first is gone: the next start is a first one again.
    SingleInstance next;
    EXPECT_TRUE(next.Acquire());
    EXPECT_FALSE(SingleInstance::AskFirstToRaise());
}
