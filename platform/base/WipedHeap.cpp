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
#include <cerrno>
#include <cstddef>
#include <cstring>

#include <malloc.h>

extern "C" {
void* __libc_malloc(size_t size);
void __libc_free(void* block);
void* __libc_realloc(void* block, size_t size);

namespace {
// The heap's own mark of a block mapped on its own (glibc's chunk header,
// the size word before the block: bit 1). Such a block goes back to the
// system whole, and realloc moves its pages rather than copying them.
bool MappedOnItsOwn(void* block) { return (static_cast<const size_t*>(block)[-1] & 2) != 0; }
}  // namespace

void free(void* block) {
  if (!block) return;
  if (!MappedOnItsOwn(block)) explicit_bzero(block, malloc_usable_size(block));
  __libc_free(block);
}

void* realloc(void* block, size_t size) {
  if (!block) return __libc_malloc(size);
  if (size == 0) {
    free(block);
    return nullptr;
  }
  if (MappedOnItsOwn(block)) return __libc_realloc(block, size);
  const size_t held = malloc_usable_size(block);
  if (size <= held) {
    // Smaller in place: the part the heap takes back is wiped first.
    explicit_bzero(static_cast<char*>(block) + size, held - size);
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
