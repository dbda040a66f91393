// The watch of named pipes the tests use: a reader waiting in its open for
// a writer is let go and counted; a reader that opens without waiting (to
// look at what the file is) and holds the pipe a moment is no wait, however
// long the moment lasts on a busy machine.
#include "support/FifoWatch.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

TEST(PipeReaderWait, OnlyAReaderWaitingForAWriterCounts) {
  const struct {
    const char* What;
    int Flags;
    std::chrono::milliseconds Held;
    int Waits;
  } cases[] = {
      {"looked at without waiting", O_RDONLY | O_NONBLOCK, std::chrono::milliseconds(100), 0},
      {"opened to be read", O_RDONLY, std::chrono::milliseconds(0), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    qytest::TempDir dir;
    const std::filesystem::path pipe = dir / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    qytest::TFifoWatch watch({pipe});
    bool opened = false;
    std::thread reader([&] {
      const int fd = ::open(pipe.c_str(), c.Flags | O_CLOEXEC);
      opened = fd >= 0;
      std::this_thread::sleep_for(c.Held);
      if (fd >= 0) ::close(fd);
    });
    reader.join();
    EXPECT_TRUE(opened);
    EXPECT_EQ(watch.Waited(), c.Waits);
  }
}

}  // namespace
