// A program killed while an outside program it started runs: what that
// program started goes with it.
#include "platform/os/LimitedProcess.h"
#include "support/ChildProcess.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <thread>
#include <sys/wait.h>

namespace {

// Whether the process still runs (a zombie waiting for its reaper has ended).
bool Runs(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

TEST(LimitedProcess, TheProgramsHelpersEndWhenTheProgramIsKilled) {
  qytest::TempDir dir;
  const std::string helper = QCoreApplication::applicationDirPath().toStdString() + "/os_limited_program_helper";
  const std::string ready = (dir / "helper.pid").string();
  const int status = qytest::RunChildSignalledWhenReady({helper, dir.str()}, ready, SIGKILL, 60000);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  pid_t started = 0;
  std::ifstream(ready) >> started;
  ASSERT_GT(started, 0);
  // Ends at once; the bound only keeps a failing run from hanging.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (Runs(started) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const bool outlived = Runs(started);
  if (outlived) ::kill(started, SIGKILL);
  EXPECT_FALSE(outlived) << "the converter's helper outlived the killed program";
}

// A program given its standard input through a pipe (a converter given
// the entry): it reads all of it, part of it or none, and each ends as it
// would with a file.
TEST(LimitedProcess, StandardInputIsFedThroughAPipe) {
  std::string input(3 << 20, '\0');
  std::mt19937 random(7);
  for (char& c : input) c = static_cast<char>('a' + random() % 26);
  const struct {
    const char* Name;
    std::vector<String> Args;
    bool Given;
    size_t Out;  // bytes it writes back
  } cases[] = {
      {"all of it read", {"/bin/cat"}, true, input.size()},
      {"ten bytes read", {"/usr/bin/head", "-c", "10"}, true, 10},
      {"nothing read", {"/bin/true"}, true, 0},
      {"no input given", {"/bin/cat"}, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    qytest::TempDir dir;
    const String out = dir.str() + "/out";
    TProcessLimits limits;
    limits.TimeMs = 10 * 60 * 1000;
    const TProcessResult r =
        RunLimitedProgram(c.Args, {"PATH=/usr/bin:/bin"}, dir.str(), out, limits, {}, c.Given ? &input : nullptr);
    EXPECT_EQ(r.End, TProcessEnd::Finished);
    EXPECT_EQ(r.ExitCode, 0);
    std::ifstream f(out, std::ios::binary);
    const std::string back((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_EQ(back.size(), c.Out);
    EXPECT_TRUE(back == input.substr(0, c.Out));
  }
}

}  // namespace
