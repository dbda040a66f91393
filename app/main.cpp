// Quillory: the program's entry.
//
// The toolkit's application object lives in this frame, so it is gone before
// the program's static objects are torn down, and it sees the real command
// line (-platform and the like).
#include "app/QYStartup.h"
#include "platform/base/CoreDumps.h"
#include "platform/base/Heap.h"
#include "platform/base/SaveTarget.h"

#include <QApplication>

int main(int argc, char** argv) {
  // Before anything can crash: a start the toolkit aborts writes no core
  // either.
  KeepOutOfCoreDumps();
  KeepFreedMemoryForReuse();
  // The toolkit writes files of its own for the program (the file dialog's
  // history names the folders and files the user chose): as private as
  // the program's.
  KeepNewFilesPrivate();
  QApplication toolkit(argc, argv);
  // The launcher entry's name: desktops match the windows to it.
  QGuiApplication::setDesktopFileName("io.github.quillory.Quillory");
  return QuilloryMain(argc, argv);
}
