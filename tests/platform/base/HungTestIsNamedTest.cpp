// A test that waits for what never comes (no CPU spent) is named, and its
// program ended, once the test programs' watchdog bound has passed: not
// left to CTest's timeout of the whole program, which names nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Run only by the test below, in a program of its own.
TEST(HungTestWatchdog, DISABLED_WaitsForWhatNeverComes) {
  ::sleep(20);
}

TEST(HungTestWatchdog, NamesTheTestAndEndsItsProgram) {
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  // This program again, the waiting test alone, under a bound of a second.
  const std::string bound = "QY_TEST_WATCHDOG_SECONDS=1";
  std::vector<std::string> env{bound};
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("QY_TEST_WATCHDOG_SECONDS=", 0) != 0 && std::string(*e).rfind("GTEST_", 0) != 0)
      env.push_back(*e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const char* argv[] = {"/proc/self/exe", "--gtest_filter=HungTestWatchdog.DISABLED_WaitsForWhatNeverComes",
                        "--gtest_also_run_disabled_tests", nullptr};
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::dup2(out[1], 1);
    ::dup2(out[1], 2);
    ::execve("/proc/self/exe", const_cast<char**>(argv), envp.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string said;
  char buffer[4096];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) said.append(buffer, static_cast<size_t>(n));
  ::close(out[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 127) << said;
  EXPECT_NE(said.find("HungTestWatchdog.DISABLED_WaitsForWhatNeverComes did not end within 1 s"), std::string::npos)
      << said;
}

}  // namespace
