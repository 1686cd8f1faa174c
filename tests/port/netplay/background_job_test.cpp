// A background job: its result is polled without waiting, taken once, and a job still running is
// waited for when it is released.
#include "port/netplay/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(BackgroundJob, PolledWithoutWaitingAndTakenOnce) {
  std::atomic<bool> go{false};
  port::BackgroundJob<int> job;
  EXPECT_FALSE(job.Pending());
  ASSERT_TRUE(job.Start([&go] {
    while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 42;
  }));
  EXPECT_TRUE(job.Pending());
  int result = 0;
  EXPECT_FALSE(job.TakeIfReady(result));
  go = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!job.TakeIfReady(result) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(result, 42);
  EXPECT_FALSE(job.Pending());
  result = 0;
  EXPECT_FALSE(job.TakeIfReady(result));
  EXPECT_EQ(result, 0);
}

TEST(BackgroundJob, ReleaseWaitsForARunningTask) {
  std::atomic<bool> finished{false};
  port::BackgroundJob<bool> job;
  ASSERT_TRUE(job.Start([&finished] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    finished = true;
    return true;
  }));
  job.Release();
  EXPECT_TRUE(finished);
  EXPECT_FALSE(job.Pending());
}

}  // namespace
