// A background job: its result is polled without waiting, taken once, and a job still running is
// waited for when it is released.
#include "port/netplay/background_job.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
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

// A task that holds nothing of its caller is let go: Abandon returns while it still runs, and it
// ends on its own later.
TEST(BackgroundJob, AbandonDoesNotWaitForARunningTask) {
  struct Gate {
    std::atomic<bool> open{false}, finished{false};
  };
  const auto gate = std::make_shared<Gate>();
  {
    port::BackgroundJob<int> job;
    ASSERT_TRUE(job.Start([gate] {
      while (!gate->open) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      gate->finished = true;
      return 1;
    }));
    job.Abandon();
    EXPECT_FALSE(job.Pending());
  }
  EXPECT_FALSE(gate->finished) << "neither Abandon nor the end of the job waited";
  gate->open = true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!gate->finished && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(gate->finished);
}

}  // namespace
