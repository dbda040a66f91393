#pragma once
// The program's heap keeps memory it freed for the next allocation instead
// of handing it back to the system at once. Printing allocates and frees a
// page's drawing and its compression buffers page after page, and layout
// its measures: memory handed back and asked for again costs a page fault
// for every page of it (on a virtual machine a third of a print's time).

// From the program's start: freed memory up to 64 MB stays with the heap,
// and blocks under 32 MB come from it rather than from mappings of their own.
void KeepFreedMemoryForReuse();

// Hands the free pages the heap keeps back to the system, wherever they lie
// in it (after the journals are unloaded: the next work is far off, and
// what they held is not left in the process). Pages handed back read as
// zeros when they are used again.
void GiveFreedMemoryBack();
