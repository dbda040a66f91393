// Sets the program's heap and ends: what the setting itself asks of the
// heap, for the test of the program's start to compare with.
#include "platform/base/Heap.h"

int main() {
  KeepFreedMemoryForReuse();
  return 0;
}
