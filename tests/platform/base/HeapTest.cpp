// Memory the program frees comes back for the next allocations without
// page faults: printing frees and asks again for as much on every page.
#include "platform/base/Heap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <vector>

namespace {

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(Heap, FreedMemoryComesBackWithoutPageFaults) {
  KeepFreedMemoryForReuse();
  // Blocks under and over the heap's own first limits, 32 MB in all, written
  // and freed, again and again.
  struct TCase {
    const char* What;
    size_t Size, Count;
  } cases[] = {{"blocks of 60 KB", 60 << 10, 512}, {"blocks of 1 MB", 1 << 20, 24}, {"blocks of 8 MB", 8 << 20, 3}};
  for (const TCase& c : cases) {
    const auto cycle = [&] {
      std::vector<char*> blocks;
      for (size_t k = 0; k < c.Count; ++k) {
        blocks.push_back(static_cast<char*>(std::malloc(c.Size)));
        std::memset(blocks.back(), 1, c.Size);
      }
      for (char* b : blocks) std::free(b);
    };
    cycle();
    const long before = MinorFaults();
    for (int k = 0; k < 4; ++k) cycle();
    // Each cycle writes thousands of pages: faults on them again would
    // count that many.
    const size_t pages = c.Size * c.Count / 4096;
    EXPECT_LT(MinorFaults() - before, static_cast<long>(pages / 10)) << c.What << ", " << pages << " pages a cycle";
  }
}

}  // namespace
