// A benchmark program's heap behaves as the program's does (its main sets
// it first thing): measured otherwise, both sides would pay for page faults
// the program does not have.
#include "platform/base/Heap.h"

namespace {
const bool kHeapAsTheProgram = (KeepFreedMemoryForReuse(), true);
}  // namespace
