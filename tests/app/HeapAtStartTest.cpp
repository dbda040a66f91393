// The program's own start sets its heap to keep freed memory for reuse (a
// start without it pays a page fault for every page a print draws), before
// the toolkit starts: a start the toolkit aborts has set it already.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// What the program asked of the heap, run with the recording library loaded
// ahead of it and the variables given.
std::string HeapSettingsOf(const std::string& program, const std::vector<std::string>& variables,
                           const qytest::TempDir& dir) {
  const std::string record = (dir / (std::to_string(::getpid()) + "-" + std::to_string(std::rand()))).string();
  // Made before the fork: the child only executes.
  std::vector<std::string> env = variables;
  env.push_back(std::string("LD_PRELOAD=") + QY_HEAP_SETTING_RECORD);
  env.push_back("QY_HEAP_SETTING_RECORD=" + record);
  for (char** e = environ; *e; ++e)
    if (std::string name(*e, std::string(*e).find('=')); name != "LD_PRELOAD" && name != "QT_QPA_PLATFORM")
      env.push_back(*e);
  std::vector<char*> envp, argv{const_cast<char*>(program.c_str()), nullptr};
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::chdir(dir.str().c_str()) != 0) ::_exit(3);
    ::execve(program.c_str(), argv.data(), envp.data());
    ::_exit(4);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) >= 3 && WEXITSTATUS(status) <= 4)
      << program << " did not start";
  return qytest::ReadFileBytes(record);
}

TEST(HeapAtStart, TheProgramSetsItsHeapBeforeTheToolkitStarts) {
  qytest::TempDir dir;
  const std::string setting = HeapSettingsOf(QY_HEAP_SETTING_ONLY, {}, dir);
  ASSERT_NE(setting, "") << "the heap setting asks nothing of the heap, or the record is not kept";
  const std::string program = std::string(QY_BIN_DIR) + "/quillory";
  EXPECT_EQ(HeapSettingsOf(program, {"QT_QPA_PLATFORM=no-such-platform"}, dir), setting);
}

}  // namespace
