#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/worker_thread.h"

namespace orvane::engine {
namespace {

class Thrower : public WorkerThread {
 protected:
  bool Run() override { throw std::runtime_error("boom"); }
};

// An exception escaping a worker thread is shown and ends the process with code 1000 (POSIX
// keeps its low 8 bits).
TEST(WorkerThreadDeathTest, EscapedExceptionEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Thrower t;
        t.Start();
        t.Join();
      },
      testing::ExitedWithCode(1000 & 0xFF), "Unhandled C\\+\\+ Exception in Win32 Thread: boom");
}

}  // namespace
}  // namespace orvane::engine
