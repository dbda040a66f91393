#include "platform/os/LimitedProcess.h"

#include "platform/os/SysPaths.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// This process's own peak resident size (VmHWM), in bytes; 0 when unknown.
uint64_t OwnPeakResident() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::strtoull(line.c_str() + 6, nullptr, 10) * 1024;
  return 0;
}

// The end of what a program wrote to its standard error: passed on to ours
// as it comes, its last bytes kept to tell how the program failed.
class TErrorTail {
public:
  static constexpr size_t kKept = 4096;
  explicit TErrorTail(int fd) : FFd(fd) {
    if (FFd >= 0) fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) | O_NONBLOCK);
  }
  ~TErrorTail() {
    if (FFd >= 0) close(FFd);
  }
  TErrorTail(const TErrorTail&) = delete;
  TErrorTail& operator=(const TErrorTail&) = delete;
  // Takes what is there without waiting, a pipe's worth at most (a program
  // that writes without end cannot hold the caller here).
  void Take() {
    char buffer[4096];
    for (int reads = 0; reads < 16; ++reads) {
      const ssize_t n = FFd < 0 ? 0 : read(FFd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      PassOn(buffer, static_cast<size_t>(n));
      FText.append(buffer, static_cast<size_t>(n));
      if (FText.size() > 2 * kKept) FText.erase(0, FText.size() - kKept);
    }
  }
  // The last line it wrote, blanks around it trimmed; at most 300 bytes
  // of its end.
  String LastLine() const {
    size_t end = FText.size();
    while (end > 0 && std::isspace(static_cast<unsigned char>(FText[end - 1]))) --end;
    const size_t nl = FText.find_last_of('\n', end == 0 ? 0 : end - 1);
    size_t begin = nl == std::string::npos || end == 0 ? 0 : nl + 1;
    while (begin < end && std::isspace(static_cast<unsigned char>(FText[begin]))) ++begin;
    if (end - begin > 300) begin = end - 300;
    return FText.substr(begin, end - begin);
  }

private:
  // A standard error whose reader is gone must not end this program: the
  // signal of the failed write is taken here.
  static void PassOn(const char* data, size_t size) {
    sigset_t pipeSignal, kept;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigset_t pending;
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &kept);
    if (write(STDERR_FILENO, data, size) < 0 && errno == EPIPE && !wasPending) {
      const timespec now{0, 0};
      sigtimedwait(&pipeSignal, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
  }

  int FFd;
  std::string FText;
};

// What the program reads on its standard input, fed through a pipe as it
// takes it: the text never lies in a file. A program that stops reading
// (it ended, or needs no more) ends the feed; its failed write must not
// end this program.
class TInputFeed {
public:
  TInputFeed(int fd, const std::string* input) : FFd(fd), FInput(input) {
    if (FFd >= 0) fcntl(FFd, F_SETFL, fcntl(FFd, F_GETFL) | O_NONBLOCK);
  }
  ~TInputFeed() { End(); }
  TInputFeed(const TInputFeed&) = delete;
  TInputFeed& operator=(const TInputFeed&) = delete;
  // Writes what the pipe takes without waiting; at the end closes it, which
  // the program reads as the input's end.
  void Give() {
    if (FFd < 0) return;
    sigset_t pipeSignal, kept, pending;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &kept);
    while (FAt < FInput->size()) {
      const ssize_t n = write(FFd, FInput->data() + FAt, FInput->size() - FAt);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EPIPE) {
        if (!wasPending) {
          const timespec now{0, 0};
          sigtimedwait(&pipeSignal, nullptr, &now);
        }
        FAt = FInput->size();
        break;
      }
      if (n <= 0) break;
      FAt += static_cast<size_t>(n);
    }
    pthread_sigmask(SIG_SETMASK, &kept, nullptr);
    if (FAt >= FInput->size()) End();
  }
  // The descriptor to wait on for room, or -1 once all is given.
  int Waiting() const { return FFd; }
  void End() {
    if (FFd >= 0) close(FFd);
    FFd = -1;
  }

private:
  int FFd;
  const std::string* FInput;
  size_t FAt = 0;
};

// The address space the program's own image takes once loaded (the span
// of an ELF file's loadable segments), in bytes; 0 when not known (a script,
// another format). A limit below it ends the program in its start, by a
// signal, before it runs a line.
uint64_t ImageBytes(const String& program) {
  const int fd = open(program.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return 0;
  unsigned char header[64];
  uint64_t low = UINT64_MAX, high = 0;
  const auto read64 = [](const unsigned char* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | p[i];
    return v;
  };
  // 64-bit little-endian ELF: the program headers' table, PT_LOAD entries.
  if (pread(fd, header, sizeof header, 0) == sizeof header && std::memcmp(header, "\x7f" "ELF", 4) == 0 &&
      header[4] == 2 && header[5] == 1) {
    const uint64_t table = read64(header + 32);
    const unsigned entrySize = header[54] | header[55] << 8, entries = header[56] | header[57] << 8;
    unsigned char entry[56];
    for (unsigned i = 0; entrySize >= sizeof entry && i < entries; ++i) {
      if (pread(fd, entry, sizeof entry, static_cast<off_t>(table + uint64_t(i) * entrySize)) != sizeof entry) break;
      if ((entry[0] | entry[1] << 8 | entry[2] << 16 | uint32_t(entry[3]) << 24) != 1) continue;
      const uint64_t address = read64(entry + 16), size = read64(entry + 40);
      low = std::min(low, address);
      high = std::max(high, address + size);
    }
  }
  close(fd);
  return high > low ? high - low : 0;
}

off_t SizeOf(int fd) {
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 ? st.st_size : 0;
}

}  // namespace

TProcessResult RunLimitedProgram(const std::vector<String>& Args, const std::vector<String>& Environment,
                                 const String& WorkFolder, const String& StdoutFile, const TProcessLimits& Limits,
                                 const std::function<bool()>& KeepWaiting, const std::string* Input) {
  TProcessResult result;
  if (Args.empty()) return result;
  // Everything the child needs is made before the fork: after it only calls
  // that are safe in a copy of a threaded process may run.
  const String program = Args[0].find('/') != String::npos ? Args[0] : FindProgramInPath(Args[0]);
  if (program.empty()) return result;
  std::vector<char*> argv;
  for (const String& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const String& e : Environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const int out = StdoutFile.empty() ? open("/dev/null", O_WRONLY | O_CLOEXEC)
                                     : open(StdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  int feed[2] = {-1, -1};
  if (Input && pipe2(feed, O_CLOEXEC) != 0) feed[0] = feed[1] = -1;
  const int in = Input ? feed[0] : open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (out < 0 || in < 0) {
    if (out >= 0) close(out);
    if (in >= 0) close(in);
    if (feed[1] >= 0) close(feed[1]);
    return result;
  }
  // Ours alone: closed in the guard, so that the program sees the input end.
  TInputFeed input(feed[1], Input);
  // The write end stays with us alone: when this program ends, killed or
  // not, the guard sees the pipe close and ends the group.
  int alive[2];
  if (pipe2(alive, O_CLOEXEC) != 0) {
    close(out);
    close(in);
    return result;
  }
  int errors[2];
  if (pipe2(errors, O_CLOEXEC) != 0) {
    close(out);
    close(in);
    close(alive[0]);
    close(alive[1]);
    return result;
  }
  // A byte in it: the program was never run (an exit status of 127 alone
  // may be the program's own).
  int notRun[2];
  if (pipe2(notRun, O_CLOEXEC | O_NONBLOCK) != 0) {
    close(out);
    close(in);
    close(alive[0]);
    close(alive[1]);
    close(errors[0]);
    close(errors[1]);
    return result;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // The guard: leads the group, runs the program as its child and hands
    // its end on as its own; the group goes when our end of the pipe
    // closes. (A parent-death signal would reach the program alone, not
    // the helpers it starts, and only at the death of the forking thread.)
    setpgid(0, 0);
    close(alive[1]);
    close(errors[0]);
    if (feed[1] >= 0) close(feed[1]);
    umask(077);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const pid_t child = fork();
    if (child == 0) {
      // A file past the bound stops the program instead of filling the disk.
      signal(SIGXFSZ, SIG_DFL);
      signal(SIGPIPE, SIG_DFL);
      if (Limits.MemoryBytes) {
        const rlimit as{Limits.MemoryBytes, Limits.MemoryBytes};
        setrlimit(RLIMIT_AS, &as);
      }
      if (Limits.FileBytes) {
        const rlimit fsize{Limits.FileBytes, Limits.FileBytes};
        setrlimit(RLIMIT_FSIZE, &fsize);
      }
      const auto notRunning = [&notRun] {
        const char failed = 1;
        if (write(notRun[1], &failed, 1) < 0) _exit(127);
        _exit(127);
      };
      if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(errors[1], STDERR_FILENO) < 0)
        notRunning();
      if (notRun[1] != 3 && dup3(notRun[1], 3, O_CLOEXEC) < 0) notRunning();
      notRun[1] = 3;
      close_range(4, ~0U, 0);
      if (!WorkFolder.empty() && chdir(WorkFolder.c_str()) != 0) notRunning();
      execve(program.c_str(), argv.data(), envp.data());
      notRunning();
    }
    if (child < 0) {
      const char failed = 1;
      if (write(notRun[1], &failed, 1) < 0) _exit(127);
      _exit(127);
    }
    close(notRun[0]);
    close(notRun[1]);
    close(in);
    close(out);
    close(errors[1]);
    pollfd owner{alive[0], POLLIN, 0};
    for (;;) {
      int status = 0;
      if (waitpid(child, &status, WNOHANG) == child) {
        if (WIFEXITED(status)) _exit(WEXITSTATUS(status));
        // Ended by a signal: so is the guard, for the waiting side to see.
        const int sig = WTERMSIG(status);
        signal(sig, SIG_DFL);
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        kill(getpid(), sig);
        _exit(128 + sig);
      }
      if (poll(&owner, 1, 50) > 0) kill(0, SIGKILL);
    }
  }
  close(alive[0]);
  close(in);
  close(errors[1]);
  close(notRun[1]);
  TErrorTail errorTail(errors[0]);
  if (pid < 0) {
    close(out);
    close(alive[1]);
    close(notRun[0]);
    return result;
  }
  // Also set here: a kill of the group must not miss a child that has not
  // run its first line yet.
  setpgid(pid, pid);
  const int watch = StdoutFile.empty() ? -1 : open(StdoutFile.c_str(), O_RDONLY | O_CLOEXEC);
  close(out);
  const auto start = std::chrono::steady_clock::now();
  const auto deadline = start + std::chrono::milliseconds(Limits.TimeMs);
  int status = 0;
  rusage usage{};
  for (;;) {
    const pid_t w = wait4(pid, &status, WNOHANG, &usage);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      result.End = TProcessEnd::TimedOut;
    } else if (KeepWaiting && !KeepWaiting()) {
      result.End = TProcessEnd::Cancelled;
    } else if (Limits.FileBytes && static_cast<uint64_t>(SizeOf(watch)) >= Limits.FileBytes) {
      result.End = TProcessEnd::FileLimit;
    }
    errorTail.Take();
    if (result.End != TProcessEnd::NotStarted) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
      if (watch >= 0) close(watch);
      close(alive[1]);
      close(notRun[0]);
      return result;
    }
    // Waits for room in the input pipe, or as long without it.
    input.Give();
    pollfd room{input.Waiting(), POLLOUT, 0};
    if (room.fd >= 0) poll(&room, 1, KeepWaiting ? 20 : 5);
    else usleep(KeepWaiting ? 20000 : 5000);
  }
  // What the group's other processes still do goes with it.
  kill(-pid, SIGKILL);
  errorTail.Take();
  close(alive[1]);
  const bool fileFull = Limits.FileBytes && static_cast<uint64_t>(SizeOf(watch)) >= Limits.FileBytes;
  if (watch >= 0) close(watch);
  char failed = 0;
  const bool ran = read(notRun[0], &failed, 1) != 1;
  close(notRun[0]);
  result.Said = errorTail.LastLine();
  if (WIFSIGNALED(status)) {
    result.Signal = WTERMSIG(status);
    result.End = TProcessEnd::Killed;
  } else if (WIFEXITED(status)) {
    result.ExitCode = WEXITSTATUS(status);
    result.End = ran ? TProcessEnd::Finished : TProcessEnd::NotStarted;
  }
  if (result.Signal == SIGXFSZ || (result.ExitCode != 0 && fileFull)) result.End = TProcessEnd::FileLimit;
  // A program refused memory crashes, aborts or fails in its own way; only
  // a signal that ended it at the limit is told as the limit's: one whose
  // resident memory had come near the limit, or whose own image took most
  // of it (the start cannot map it: the system ends it by a signal). Address
  // space reserved says nothing (a runtime may reserve most of the limit at
  // start and use little of it). The resident peak is the guard's and its
  // children's; the guard began as a copy of this process and counts its
  // pages, so a peak no higher than our own may be ours, not the program's.
  // A failure with an exit status is told by that status and the program's
  // own words, whatever they say.
  const uint64_t peak = static_cast<uint64_t>(usage.ru_maxrss) * 1024;
  if (result.End == TProcessEnd::Killed && Limits.MemoryBytes &&
      ((peak >= Limits.MemoryBytes / 4 * 3 && peak > OwnPeakResident()) ||
       ImageBytes(program) >= Limits.MemoryBytes / 4 * 3))
    result.End = TProcessEnd::MemoryLimit;
  return result;
}
