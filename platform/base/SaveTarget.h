#pragma once
// What a save over an existing name replaces, and how: shared by every
// writer that puts a whole new file in place of an old one.
#include "platform/base/Types.h"

// Where a save over path writes: the file a symbolic link there leads to
// (the link stays), else path itself.
String SaveTargetOf(const String& path);
// The permission bits for a file that replaces target: target's own, so a
// private file stays private; those of any new file (umask) when there is
// none yet.
unsigned ReplacementMode(const String& target);
// The process's file creation mask.
unsigned ProcessUmask();

// Every file the process makes from now on is its owner's alone (0600, its
// folders 0700): the program's own and those the toolkit writes for it, as
// the file dialog's history of the folders and files the user chose. Called
// first thing, before another thread can make one.
void KeepNewFilesPrivate();
// While it lives, new files get the mask the program was started with:
// around starting a program for the user (the browser a link opens stays
// and saves the user's own files).
class TUserFileMask {
public:
  TUserFileMask();
  ~TUserFileMask();
  TUserFileMask(const TUserFileMask&) = delete;
  TUserFileMask& operator=(const TUserFileMask&) = delete;

private:
  int FKept = -1;
};
