#include "TestSupport.h"

#include <QApplication>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <unistd.h>

namespace qytest {

namespace {
std::filesystem::path MakeUniqueDir(const std::filesystem::path& parent, const std::string& prefix) {
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    auto p = parent / (prefix + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::error_code ec;
    if (std::filesystem::create_directory(p, ec)) return p;
  }
  throw std::runtime_error("cannot create a temporary folder");
}
}  // namespace

TempDir::TempDir() : FPath(MakeUniqueDir(std::filesystem::temp_directory_path(), "qytest-")) {}

TempDir::~TempDir() {
  std::error_code ec;
  std::filesystem::remove_all(FPath, ec);
}

std::filesystem::path SourceDir() {
  if (const char* s = std::getenv("QY_SOURCE_DIR")) return s;
#ifdef QY_DEFAULT_SOURCE_DIR
  return QY_DEFAULT_SOURCE_DIR;
#else
  return std::filesystem::current_path();
#endif
}

std::string ReadFileBytes(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void WriteFileBytes(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string LinksToFiles(const std::string& Folder, const std::string& Ext) {
  // Removed by the process that made it only: a forked child that exits
  // leaves it to its parent.
  struct TLinks {
    std::filesystem::path Path = MakeUniqueDir(std::filesystem::temp_directory_path(), "qytest-links-");
    pid_t Owner = ::getpid();
    ~TLinks() {
      std::error_code ec;
      if (::getpid() == Owner) std::filesystem::remove_all(Path, ec);
    }
  };
  static std::map<std::string, TLinks> made;
  const auto [at, added] = made.try_emplace(Folder + '\n' + Ext);
  if (added)
    for (const auto& f : std::filesystem::directory_iterator(Folder))
      if (f.path().extension() == Ext) std::filesystem::create_symlink(f.path(), at->second.Path / f.path().filename());
  return at->second.Path.string();
}

}  // namespace qytest

namespace {

// Ends the program, naming the test, when one test runs longer than the
// bound: a test that waits for what never comes (no CPU spent) would
// otherwise stay silent until CTest's timeout of the whole program, and be
// named by nobody. QY_TEST_WATCHDOG_SECONDS sets the bound (CTest's runs
// set it far above any test's time on a busy machine); unset or 0, no
// watchdog: a long run of many seeds by hand goes on as long as it needs.
class TTestWatchdog : public ::testing::EmptyTestEventListener {
public:
  explicit TTestWatchdog(std::chrono::seconds bound) : FBound(bound), FThread([this] { Watch(); }) {}
  ~TTestWatchdog() override {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FStopping = true;
    }
    FChanged.notify_one();
    FThread.join();
  }
  TTestWatchdog(const TTestWatchdog&) = delete;
  TTestWatchdog& operator=(const TTestWatchdog&) = delete;

  void OnTestStart(const ::testing::TestInfo& test) override {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      FTest = std::string(test.test_suite_name()) + "." + test.name();
      FDeadline = std::chrono::steady_clock::now() + FBound;
      FRunning = true;
    }
    FChanged.notify_one();
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::lock_guard<std::mutex> lock(FMutex);
    FRunning = false;
  }

private:
  void Watch() {
    std::unique_lock<std::mutex> lock(FMutex);
    while (!FStopping) {
      if (!FRunning) {
        FChanged.wait(lock);
        continue;
      }
      const auto deadline = FDeadline;
      if (FChanged.wait_until(lock, deadline) == std::cv_status::timeout && FRunning && !FStopping &&
          FDeadline == deadline) {
        std::fprintf(stderr, "\n%s did not end within %lld s: the test watchdog ends the program\n", FTest.c_str(),
                     static_cast<long long>(FBound.count()));
        std::fflush(stderr);
        std::fflush(stdout);
        std::_Exit(kHungExitCode);
      }
    }
  }

  static constexpr int kHungExitCode = 125;
  const std::chrono::seconds FBound;
  std::mutex FMutex;
  std::condition_variable FChanged;
  std::string FTest;
  std::chrono::steady_clock::time_point FDeadline;
  bool FRunning = false;
  bool FStopping = false;
  std::thread FThread;
};

std::chrono::seconds WatchdogBound() {
  const char* set = std::getenv("QY_TEST_WATCHDOG_SECONDS");
  return std::chrono::seconds(set ? std::atoll(set) : 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Tests never need a display; a Qt program with neither aborts.
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // Each test program works in a home and configuration folder of its own, so
  // nothing a test writes reaches the user's files.
  static qytest::TempDir home;
  // A runtime folder must be private, or Qt warns on every use.
  std::filesystem::permissions(home.path(), std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace);
  ::setenv("HOME", home.str().c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home.path() / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home.path() / ".local/share").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (home.path() / ".local/state").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home.path() / ".cache").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (home.path() / "Documents").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", home.str().c_str(), 1);
  ::unsetenv("QT_SCALE_FACTOR");
  ::unsetenv("QT_FONT_DPI");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (const std::chrono::seconds bound = WatchdogBound(); bound.count() > 0)
    ::testing::UnitTest::GetInstance()->listeners().Append(new TTestWatchdog(bound));
  return RUN_ALL_TESTS();
}
