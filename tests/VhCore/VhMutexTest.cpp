/*
 * Checks that VhMutexLock holds a mutex for the length of its scope, that the holding thread may
 * lock it again, and that null is accepted.
 */
#include "VhMutex.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

TEST(VhMutex, HolderMayLockAgain)
{
    VhMutex* mutex = VhCreateMutex();
    ASSERT_NE(mutex, nullptr);
    {
        // Both locks must be undone at the end of this scope, or the join below would wait
        // forever.
        VhMutexLock outer(mutex);
        VhMutexLock inner(mutex);
    }
    // Released by both locks: another thread gets it.
    std::thread other([mutex] { VhMutexLock lock(mutex); });
    other.join();
    VhCloseHandle(mutex);
}

TEST(VhMutex, SerialisesThreads)
{
    VhMutex* mutex = VhCreateMutex();
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&]
            {
                for (int i = 0; i < 20000; ++i)
                {
                    VhMutexLock lock(mutex);
                    // The counter is read, the thread yields, and then it is written. Without the
                    // lock, another thread's additions in between would be lost and the sum would
                    // fall short of 4 * 20000.
                    const long seen = counter;
                    std::this_thread::yield();
                    if (i % 1000 == 0) std::this_thread::yield();
                    counter = seen + 1;
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(counter, 80000);
    VhCloseHandle(mutex);
}

TEST(VhMutex, NullLocksNothing)
{
    // A null mutex makes the lock do nothing, so code with an optional mutex needs no branch.
    VhMutexLock lock(nullptr);
    VhCloseHandle(nullptr);
}
