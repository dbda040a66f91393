#include "platform/base/Heap.h"

#include <malloc.h>

void KeepFreedMemoryForReuse() {
  // (Set, these no longer follow the sizes freed, as glibc's defaults do.)
  ::mallopt(M_TRIM_THRESHOLD, 64 << 20);
  ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
}

void GiveFreedMemoryBack() { ::malloc_trim(0); }
