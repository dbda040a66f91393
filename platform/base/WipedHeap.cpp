// Every block the program's heap takes back is wiped first. An entry's
// text, a password typed, a page printed pass through blocks that the
// toolkit, the database layer and their threads free in their own time;
// the heap keeps freed memory for reuse (platform/base/Heap.h), so without
// this a locked journal's text would lie in the process until overwritten,
// for a core file or a reader of /proc/PID/mem to find.
//
// glibc's allocator stays in charge: free and realloc are interposed around
// its own entries (a program's definitions of them take the place of the C
// library's for every library it loads). Linked into the program and the
// benchmarks only, never into a library: a sanitizer's allocator would
// clash with it.
#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_realloc(void* block, size_t size);

namespace {
// glibc's chunk header: the size word before the block, its low bits
// flags. Bit 1 marks a block mapped on its own, which goes back to the
// system whole (realloc moves its pages rather than copying them).
size_t HeaderOf(const void* block) { return static_cast<const size_t*>(block)[-1]; }
bool MappedOnItsOwn(const void* block) { return (HeaderOf(block) & 2) != 0; }
// What malloc_usable_size answers for a block of the heap: its chunk less
// the size word (the next chunk's first word is the block's while in use).
size_t UsableSize(const void* block) { return (HeaderOf(block) & ~size_t{7}) - sizeof(size_t); }

void Clear(void* at, size_t size) {
  std::memset(at, 0, size);
  // The stores stay: the compiler may not drop them as dead.
  asm volatile("" : : "r"(at) : "memory");
}

uintptr_t PageSize() {
  static const uintptr_t size = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

// A large block is often mostly untouched (a buffer reserved big, a
// compressor's tables): its pages that were never written hold nothing,
// and writing zeros there would only bring them in, a page fault each.
// Resident pages are cleared; the others are dropped, which also takes
// what was swapped out of them.
void Wipe(void* at, size_t size) {
  const uintptr_t Page = PageSize();
  char* const start = static_cast<char*>(at);
  char* const end = start + size;
  char* first = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(start) + Page - 1) & ~(Page - 1));
  char* const last = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(end) & ~(Page - 1));
  if (last <= first || static_cast<size_t>(last - first) < 16 * Page) {
    Clear(start, size);
    return;
  }
  Clear(start, static_cast<size_t>(first - start));
  Clear(last, static_cast<size_t>(end - last));
  unsigned char resident[1024];
  while (first < last) {
    const size_t pages = std::min<size_t>(sizeof resident, static_cast<size_t>(last - first) / Page);
    if (::mincore(first, pages * Page, resident) != 0) {
      Clear(first, pages * Page);
    } else {
      for (size_t p = 0; p < pages;) {
        size_t q = p + 1;
        const bool in = resident[p] & 1;
        while (q < pages && (resident[q] & 1) == in) ++q;
        char* run = first + p * Page;
        const size_t bytes = (q - p) * Page;
        if (in || ::madvise(run, bytes, MADV_DONTNEED) != 0) Clear(run, bytes);
        p = q;
      }
    }
    first += pages * Page;
  }
}
}  // namespace

void free(void* block) {
  if (!block) return;
  if (!MappedOnItsOwn(block)) Wipe(block, UsableSize(block));
  __libc_free(block);
}

void* realloc(void* block, size_t size) {
  if (!block) return __libc_malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  if (MappedOnItsOwn(block)) return __libc_realloc(block, size);
  const size_t held = UsableSize(block);
  if (size <= held) {
    // Smaller in place: the part the heap takes back is wiped first.
    Wipe(static_cast<char*>(block) + size, held - size);
    return __libc_realloc(block, size);
  }
  // Larger: the heap would move it and free the old block unwiped.
  void* moved = __libc_malloc(size);
  if (!moved) return nullptr;
  std::memcpy(moved, block, held);
  free(block);
  return moved;
}

void* reallocarray(void* block, size_t count, size_t size) {
  size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, bytes);
}
}
