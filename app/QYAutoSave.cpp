#include "app/QYAutoSave.h"
#include "app/QYSpelling.h"

#include "app/QYDatabase.h"
#include "app/QYEntryStore.h"
#include "app/QYEntryTree.h"
#include "app/QYGlobalFind.h"
#include "app/QYJournals.h"
#include "app/QYMain.h"
#include "app/QYPassword.h"
#include "app/QYProfile.h"
#include "platform/db/DBPassword.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Forms.h"
#include "platform/gui/InputFence.h"
#include "platform/gui/ProgressWindow.h"
#include "platform/gui/TextMeasure.h"
#include "platform/gui/UrgentKey.h"
#include "platform/gui/Messages.h"
#include "platform/gui/ModalWatch.h"
#include "platform/gui/Mouse.h"
#include "richtext/view/VLTextMeasurer.h"

#include <algorithm>

#include <cmath>

bool TimerPaused = false;

TAutoTimerWindows& AutoTimerWindows() {
  static TAutoTimerWindows w;
  return w;
}

void PauseTimer() { TimerPaused = true; }

void ResumeTimer() {
  TimerPaused = false;
  // A pause that outlasted the lock's minutes ends in the lock, not in
  // activity that would put it off again.
  LockIfDue(true);
  LastActivityTime = Now();
}

namespace {
int HeldClosed = 0;
}  // namespace

TJournalsHeldClosed::TJournalsHeldClosed() { ++HeldClosed; }
TJournalsHeldClosed::~TJournalsHeldClosed() { --HeldClosed; }

bool JournalInUse() { return (JournalsLoaded && CurrentJournal) || HeldClosed > 0; }

bool LockDue(TDateTime now) {
  const TProfileSettings& s = ProfileSettings;
  return s.AutoLockOn && (JournalInUse() || TWorkBeforeLock::Running()) && !LockWaiting() &&
         WholeMinutes(LastActivityTime, now) >= s.AutoLockInterval;
}

namespace {
TPoint LastPointer(-1, -1);
}  // namespace

void PointerActivity() {
  // A window appearing under a resting pointer (the cover) sends a move
  // too: only a pointer that moved is the user's.
  TPoint& last = LastPointer;
  const TPoint at = GetCursorPos();
  if (at.X == last.X && at.Y == last.Y) return;
  const bool first = last.X == -1 && last.Y == -1;
  last = at;
  if (first) return;
  LockIfDue(true);
  LastActivityTime = Now();
}

int WholeMinutes(TDateTime from, TDateTime to) {
  return static_cast<int>(std::trunc((to - from) * 60.0 * 24.0));
}

namespace {

bool OpenScreen() {
  const auto& w = AutoTimerWindows();
  return w.OpenScreen ? w.OpenScreen() : JournalsLoaded;
}

void Panel(int panel, const String& text) {
  if (AutoTimerWindows().StatusPanel) AutoTimerWindows().StatusPanel(panel, text);
}

}  // namespace

void ShowCover(bool automatic, bool minimize) {
  auto& w = AutoTimerWindows();
  // Where the pointer rests now is where the cover appears under it: the
  // moves that appearing sends are not the user's, or the lock would come
  // its minutes after the hide instead of after the last activity.
  if (LastPointer.X != -1 || LastPointer.Y != -1) LastPointer = GetCursorPos();
  if (automatic && w.CloseFind) w.CloseFind();
  // No window of the program stays over the cover or keeps the keyboard
  // there, hidden or locked (help, find and replace with their words, a box
  // one showed, Manage Journals): the cover's Open and Lock act at once.
  if (w.CloseOthers) w.CloseOthers(!JournalsLoaded);
  if (w.SwitchToCover) w.SwitchToCover();
  if (minimize && w.Minimize) w.Minimize();
}

namespace {

// An overdue step shows 0: it runs on this tick or, failing, on the next.
String Countdown(const char* what, int left) { return String(what) + IntToStr(std::max(0, left)) + " m  "; }

// The automatic save waits while a dialog is up (the entry may be in the
// middle of a change it makes), while the find window reads the entries,
// and while the button pressed in the entry is held: the save closes and
// reopens the cell editors, and a drag begun in one (a border's, cells')
// would go on with editors that never had its press.
bool SaveHeldBack() {
  return (Application && Application->ModalShowing()) || (fGlobalFind && fGlobalFind->GetVisible()) ||
         (CurrentJournal && CurrentJournal->Document && CurrentJournal->Document->PressHeld());
}

// When a held press first kept a save that was due from running (0: none
// does now).
TDateTime PressHeldSaveSince = 0;

// A save due now waits for a held press no longer than the save's own
// interval: a button held on and on (or one the program never hears let
// go) would otherwise keep what was typed before it out of the store, to
// be lost with the program.
bool DueSaveHeldBack(TDateTime now) {
  if ((Application && Application->ModalShowing()) || (fGlobalFind && fGlobalFind->GetVisible())) return true;
  if (!CurrentJournal || !CurrentJournal->Document || !CurrentJournal->Document->PressHeld()) {
    PressHeldSaveSince = 0;
    return false;
  }
  if (PressHeldSaveSince == 0) PressHeldSaveSince = now;
  return WholeMinutes(PressHeldSaveSince, now) < ProfileSettings.AutoSaveInterval;
}

}  // namespace

String WidestCountdownText() {
  return Countdown("save:", 999) + Countdown("hide:", 999) + Countdown("lock:", 999);
}

void HideJournal(bool automatic) {
  SaveEntry(CurrentJournal, smAuto);
  if (automatic) Panel(2, "autohide");
  ShowCover(automatic, ProfileSettings.AutoHideMinimize);
}

bool ReadyToLock(bool automatic) {
  if (SaveJournalsBeforeClosing()) return true;
  // The timer tries again on its next tick.
  if (!automatic)
    MessageBox("An entry could not be saved, so Quillory was not locked.\r\nClosing it now would lose what "
               "was typed.",
               "Lock", MB_OK | MB_ICONEXCLAMATION);
  return false;
}

namespace {

int Locks = 0;

struct TLockWait {
  bool Waiting = false;
  // An automatic lock unless one of the requests was the user's.
  bool Automatic = true;
  // The work that holds it back, innermost last.
  std::vector<const char*> Work;
  std::vector<std::shared_ptr<const std::function<void()>>> Stoppers;
  // A try is queued.
  bool Queued = false;
};

TLockWait& Wait() {
  static TLockWait wait;
  return wait;
}

// Whatever can stop stops as its Cancel would.
void StopForLock() {
  for (const auto& stop : std::vector(Wait().Stoppers)) GuardedCall(*stop);
  if (TProgressWindow::AnyRunning()) TProgressWindow::CancelAll();
  if (Application && Application->ModalShowing()) CancelModalWindows();
}

// (Input held back by a fence means work whose end waits for nothing:
// Open reading the journal.)
bool HeldBack() {
  const TLockWait& w = Wait();
  return !w.Work.empty() || !w.Stoppers.empty() || TProgressWindow::AnyRunning() ||
         (Application && Application->ModalShowing()) || InputFenceStands();
}

void TryWaitingLock();

// Tried again from the event loop, once what held it back may have ended
// (a window closed as Cancel would closes as its loop runs on; one that
// refuses to close is asked again now and then).
void TryWaitingLockLater() {
  TLockWait& w = Wait();
  if (!w.Waiting || w.Queued) return;
  w.Queued = true;
  auto again = [] {
    Wait().Queued = false;
    TryWaitingLock();
  };
  if (TProgressWindow::AnyRunning()) TProgressWindow::WhenNoneRunning(again);
  else CallFromEventLoop(again, HeldBack() ? 100 : 0);
}

bool LockNow() {
  TLockWait& w = Wait();
  const bool automatic = w.Automatic;
  w.Waiting = false;
  w.Automatic = true;
  return LockJournal(automatic);
}

void TryWaitingLock() {
  TLockWait& w = Wait();
  if (!w.Waiting) return;
  if (!w.Work.empty()) {
    Panel(2, LockWaitingText());
    return;
  }
  if (HeldBack()) {
    // A box or dialog shown meanwhile goes too: the journal stays covered
    // by nothing but the lock.
    StopForLock();
    TryWaitingLockLater();
    return;
  }
  LockNow();
}

}  // namespace

bool RequestLock(bool automatic) {
  TLockWait& w = Wait();
  // Nothing is open to lock (the cover of a locked journal).
  if (!JournalsLoaded && w.Work.empty() && !OpenScreen()) return false;
  w.Waiting = true;
  if (!automatic) w.Automatic = false;
  if (!HeldBack()) return LockNow();
  StopForLock();
  if (!w.Work.empty()) Panel(2, LockWaitingText());
  TryWaitingLockLater();
  return false;
}

bool LockWaiting() { return Wait().Waiting; }

void LockIfDue(bool later) {
  if (!LockDue(Now())) return;
  if (!later) {
    RequestLock(true);
    return;
  }
  // Asked for now, it comes from the event loop, once the window that
  // closed has gone.
  Wait().Waiting = true;
  TryWaitingLockLater();
}

bool LockIfWaiting() {
  const TLockWait& w = Wait();
  if (!w.Waiting || !w.Work.empty()) return false;
  return LockNow();
}

int LocksDone() { return Locks; }

String LockWaitingText() {
  const TLockWait& w = Wait();
  if (!w.Waiting || w.Work.empty()) return String();
  return String("Locking when the ") + w.Work.front() + " has finished\u2026";
}

TWorkBeforeLock::TWorkBeforeLock(const char* noun) : FFence(std::make_unique<TInputFence>()) {
  Wait().Work.push_back(noun);
}

TWorkBeforeLock::~TWorkBeforeLock() {
  // The keys given meanwhile and not yet taken in are heard while the
  // fence still stands: the lock key among them is not lost.
  if (Wait().Work.size() == 1 && Application) GuardedCall([] { Application->ProcessMessages(); });
  Wait().Work.pop_back();
  FFence.reset();
  if (Wait().Work.empty() && Wait().Waiting) TryWaitingLockLater();
}

bool TWorkBeforeLock::Running() { return !Wait().Work.empty(); }

TStoppedByLock::TStoppedByLock(std::function<void()> stop) {
  Wait().Stoppers.push_back(std::make_shared<const std::function<void()>>(std::move(stop)));
}

TStoppedByLock::~TStoppedByLock() {
  // Scoped: they end in the reverse order they began.
  auto& stoppers = Wait().Stoppers;
  if (!stoppers.empty()) stoppers.pop_back();
  if (stoppers.empty() && Wait().Waiting) TryWaitingLockLater();
}

void WipeSessionCopies() {
  // What the window system carried last (a paste, a copy another program
  // read) stays in the connection's buffers until more of its size passes.
  WipeWindowSystemQueues();
  // The words a spelling check ignored, changed or accepted stay with the
  // checker for the rest of the run.
  ForgetSpellingSession();
  // Text that needed shaping (Japanese, Hebrew, marks) is kept by its
  // characters with its measures.
  ClearTextMeasureCache();
}

bool LockJournal(bool automatic) {
  // Inside a search's step (a box it showed let the key or the timer
  // through) the lock comes as soon as the step has returned.
  if (PostponedBySearchStep([automatic] {
        if (JournalsLoaded) LockJournal(automatic);
      }))
    return false;
  if (!ReadyToLock(automatic)) return false;
  ++Locks;
  // A search must not go on into a locked journal, nor keep what it read.
  StopGlobalFind();
  CancelSpellCheck();
  // The password brings each entry back with its caret and view as they were.
  KeepCaretPlaces();
  KeepLockedPlaces();
  UnloadJournals();
  // The tree reads no more without the password; it goes on at the next open.
  StopEntryTreeThreads();
  // The text measured last stays in the measuring's scratch until the next
  // measure: a selection's or a copy's may not have been wiped with its
  // entry.
  TVLExtentsCache::WipeScratch();
  // The password goes from memory: the next open asks for it again.
  QuillorySession().RemoveAllPasswords();
  WipeString(JournalPassword);
  // A selection in an entry or in the find window's box is offered to
  // other programs as the primary selection, and what was copied as the
  // clipboard: each keeps a copy of it, offered to any program that asks.
  PrimarySelection().GiveUp();
  Clipboard().GiveUp();
  WipeSessionCopies();
  if (automatic) Panel(2, "autolock");
  ShowCover(automatic, ProfileSettings.AutoLockMinimize);
  return true;
}

String CountdownText(TDateTime now) {
  const TProfileSettings& s = ProfileSettings;
  String text;
  // Shown only while there is something to save (a save that failed).
  if (s.AutoSaveOn && OpenScreen() && CurrentJournal && CurrentJournal->Document->Modified && !SaveHeldBack())
    text += Countdown("save:", s.AutoSaveInterval - WholeMinutes(LastSaveTime, now));
  const int idle = WholeMinutes(LastActivityTime, now);
  if (s.AutoHideOn && OpenScreen() && CurrentJournal) text += Countdown("hide:", s.AutoHideInterval - idle);
  if (s.AutoLockOn && JournalInUse()) text += Countdown("lock:", s.AutoLockInterval - idle);
  return text;
}

String AutomaticSaveTimerTimer(TDateTime now) {
  const TProfileSettings& s = ProfileSettings;
  // A modal dialog pauses the rest of the timer, as the commands' own
  // pauses do; not the lock, which comes over every dialog and every long
  // piece of work (each ended or waited for as the lock's key would).
  if (TimerPaused || (Application && Application->ModalShowing())) {
    if (LockDue(now)) RequestLock(true);
    return String();
  }
  if (s.AutoSaveOn && OpenScreen() && CurrentJournal && CurrentJournal->Document->Modified &&
      WholeMinutes(LastSaveTime, now) >= s.AutoSaveInterval && !DueSaveHeldBack(now)) {
    // A press held past the save's interval ends here, where the pointer
    // is: the save closes the cell editors its gesture runs in.
    if (CurrentJournal->Document->PressHeld()) CurrentJournal->Document->EndPress();
    SaveEntry(CurrentJournal, smAuto);
    // The next due save may wait for the press its own interval again.
    PressHeldSaveSince = 0;
  }
  // The countdowns as they stand before a hide or lock of this tick.
  const String text = CountdownText(now);
  const int idle = WholeMinutes(LastActivityTime, now);
  if (s.AutoHideOn && OpenScreen() && CurrentJournal && idle >= s.AutoHideInterval) HideJournal(true);
  if (s.AutoLockOn && JournalInUse() && idle >= s.AutoLockInterval) RequestLock(true);
  Panel(3, text);
  return text;
}

TTimer* AutomaticSaveTimer = nullptr;

namespace {

// Unties the window's hooks when the window (its owner) goes.
class TAutomaticSaveTimer : public TTimer {
public:
  using TTimer::TTimer;
  ~TAutomaticSaveTimer() override {
    AutoTimerWindows() = TAutoTimerWindows();
    OnEntryStateWord = nullptr;
    WatchModalChanges(nullptr);
    if (Application) Application->OnUserInput = nullptr;
    if (AutomaticSaveTimer == this) AutomaticSaveTimer = nullptr;
  }
};

}  // namespace

TTimer* StartAutomaticSaveTimer(TformQuilloryMain* main) {
  auto& w = AutoTimerWindows();
  w.OpenScreen = [] { return ScreenMode == smOpen; };
  w.SwitchToCover = [main] {
    main->SetScreenMode(smCover);
    // The cover has the keyboard, not a window of the program beside it
    // (the activity window), nor none after a task's window that had it
    // went: Alt+O must reach it. Another program keeps the keyboard it has.
    main->TakeProgramKeyboard();
    // The window manager may hand the keyboard on after this (the task's
    // window it had gone): asked again while no window of the program has
    // it.
    for (int ms : {300, 1000, 3000})
      CallFromEventLoop(
          [] {
            if (ScreenMode == smCover && AutoTimerWindows().TakeKeyboard) AutoTimerWindows().TakeKeyboard();
          },
          ms);
  };
  w.TakeKeyboard = [main] { main->TakeProgramKeyboard(false); };
  w.Minimize = [] { Application->Minimize(); };
  w.CloseFind = nullptr;
  w.CloseOthers = [main](bool journalsToo) { CloseWindowsBut(main, journalsToo); };
  w.StatusPanel = [main](int panel, const String& text) { main->SetStatusText(panel, text); };
  OnEntryStateWord = [main](const String& word) { main->SetStatusText(spState, word); };
  // A dialog the user works in is activity for as long as it is up: its
  // opening and its closing restart the idle time (the tick neither saves
  // nor hides while it is up, and would otherwise hide at once after it;
  // the lock comes over it after the idle minutes). A lock that waits for
  // a dialog comes as it closes.
  WatchModalChanges([] {
    LockIfDue(true);
    LastActivityTime = Now();
    if (LockWaiting()) TryWaitingLockLater();
  });
  // Any key the program takes is activity, a shortcut (Alt+N, Alt+P)
  // too, and so is a click or the wheel, whichever control takes it.
  // Input that comes after the lock's minutes (before the tick saw them)
  // finds the lock due: it comes, and the key that closes a window shows
  // nothing without the password.
  Application->OnUserInput = [](TObject*) {
    LockIfDue(true);
    LastActivityTime = Now();
  };
  auto* timer = new TAutomaticSaveTimer(main);
  timer->SetInterval(8000);
  timer->OnTimer = [](TObject*) { AutomaticSaveTimerTimer(Now()); };
  AutomaticSaveTimer = timer;
  return timer;
}
