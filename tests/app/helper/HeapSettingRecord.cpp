// Loaded ahead of a program (LD_PRELOAD): each heap parameter the program
// sets is written, "<parameter> <value>" a line, to the file that
// QY_HEAP_SETTING_RECORD names, and then set.
#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

extern "C" int mallopt(int param, int value) {
  using TMallopt = int (*)(int, int);
  static const auto real = reinterpret_cast<TMallopt>(::dlsym(RTLD_NEXT, "mallopt"));
  if (const char* path = std::getenv("QY_HEAP_SETTING_RECORD")) {
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) {
      char line[48];
      const int n = std::snprintf(line, sizeof line, "%d %d\n", param, value);
      (void)!::write(fd, line, static_cast<size_t>(n));
      ::close(fd);
    }
  }
  return real ? real(param, value) : 0;
}
