#pragma once
// The main window's one timer: automatic save after the save minutes, hide
// and lock after idle minutes, and their countdowns for the status bar.
#include "platform/base/DateTime.h"
#include "platform/base/SysUtils.h"

#include <functional>
#include <memory>

extern bool TimerPaused;
extern TDateTime LastActivityTime;
// Moment of the last load, save or delete of an entry.
extern TDateTime LastSaveTime;

void PauseTimer();
// Ends every pause and counts as activity.
void ResumeTimer();
// The pointer over a window: activity when it moved since the last call.
void PointerActivity();

// What hiding and locking do to the windows; the main window fills them.
struct TAutoTimerWindows {
  std::function<bool()> OpenScreen;            // the open screen is shown
  std::function<void()> SwitchToCover;         // screen mode 0
  std::function<void()> Minimize;              // the application
  std::function<void()> CloseFind;             // the global-find window, when visible
  // Every other window of the program; the journal's own windows inside the
  // main one too when they are closed (at the lock, not at a hide).
  std::function<void(bool journalsToo)> CloseOthers;
  std::function<void()> TakeKeyboard;          // to the cover, when no window of the program has it
  std::function<void(int panel, const String& text)> StatusPanel;
};
TAutoTimerWindows& AutoTimerWindows();

// One tick at the given moment. Returns the countdown text (panel 3); a
// paused timer changes nothing and answers an empty text.
String AutomaticSaveTimerTimer(TDateTime now);
// The countdown text at the given moment; nothing is saved, hidden or
// locked (changed settings are shown without waiting for a tick).
String CountdownText(TDateTime now);
// The countdown text at its widest (all three parts, three-digit minutes,
// the save part overdue), for sizing the panel that shows it.
String WidestCountdownText();
// The hide and lock commands (automatic ones also set the state word and
// close the find window). Every route into a lock (key, menu, buttons, idle
// time) runs LockJournal; false when an entry could not be saved and the
// journals stay open.
void HideJournal(bool automatic);
// The cover over the journal, every other window of the program closed
// (hidden or locked alike), then minimized if asked.
void ShowCover(bool automatic, bool minimize);
bool LockJournal(bool automatic);

// A lock asked for by any route (key, menu, button, idle time). With
// nothing at work it comes at once (true). Otherwise it is never dropped:
// what can stop at once (a dialog, a box, a task's progress window, a
// report) stops as its Cancel would and the lock comes as soon as it has;
// work that must not be broken off (TWorkBeforeLock) ends first, the
// window saying so meanwhile, and the lock comes the moment it ends.
bool RequestLock(bool automatic);
// A lock was asked for and has not come yet.
bool LockWaiting();
// The journal is the user's: a journal open, or the journals held closed
// (TJournalsHeldClosed) by what opens them again as it ends.
bool JournalInUse();
// While one stands the journals are held closed by a window or command
// that opens them again as it ends (Manage Journals up to its closing, a
// backup up to its box's OK): the idle time counts toward the lock.
class TJournalsHeldClosed {
public:
  TJournalsHeldClosed();
  ~TJournalsHeldClosed();
  TJournalsHeldClosed(const TJournalsHeldClosed&) = delete;
  TJournalsHeldClosed& operator=(const TJournalsHeldClosed&) = delete;
};
// The automatic lock's minutes have passed at `now` with the journal in use
// and no lock asked for yet.
bool LockDue(TDateTime now);
// Where a window's closing or the end of a pause would count as activity:
// a lock that came due meanwhile is asked for first (from the event loop
// when `later`), so no window closing shows the journal without the
// password.
void LockIfDue(bool later = false);
// Where work that held a lock back has just ended: the lock comes now,
// before anything the work shows next; true when it locked.
bool LockIfWaiting();
// Locks done so far: work that closed the journals tells by it whether it
// may open them again.
int LocksDone();
// What the window says while a lock waits for work ("" when none does).
String LockWaitingText();

// Work a lock must not break into (a backup's copy, a pack, a restore, a
// password change). Input given meanwhile goes nowhere, but the lock key
// is heard. Its noun names it in the window's word.
class TInputFence;
class TWorkBeforeLock {
public:
  explicit TWorkBeforeLock(const char* noun);
  ~TWorkBeforeLock();
  TWorkBeforeLock(const TWorkBeforeLock&) = delete;
  TWorkBeforeLock& operator=(const TWorkBeforeLock&) = delete;
  // Whether any such work runs now.
  static bool Running();

private:
  std::unique_ptr<TInputFence> FFence;
};

// Work a lock stops as its Cancel would (a report being built): Stop runs
// when a lock is asked for, and the lock comes once the work has ended.
class TStoppedByLock {
public:
  explicit TStoppedByLock(std::function<void()> stop);
  ~TStoppedByLock();
  TStoppedByLock(const TStoppedByLock&) = delete;
  TStoppedByLock& operator=(const TStoppedByLock&) = delete;
};

// Wipes the copies of entries' text the session left outside the entries
// (what a paste, a copy, a search or a conversion passed through); part of
// the lock.
void WipeSessionCopies();
// Saves every entry for a lock; when one cannot be saved the journal stays
// open (the lock would drop it) and, for the command, the user is told.
bool ReadyToLock(bool automatic);

// Whole minutes between two moments, truncated toward zero.
int WholeMinutes(TDateTime from, TDateTime to);

class TformQuilloryMain;
class TTimer;
// The main window's timer (every 8 seconds), with hide, lock and the status
// bar tied to the window; owned by the window. nullptr while there is none.
TTimer* StartAutomaticSaveTimer(TformQuilloryMain* main);
extern TTimer* AutomaticSaveTimer;
