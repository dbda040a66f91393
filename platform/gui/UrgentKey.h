#pragma once
// Keys the program hears however busy it is, and ways to end what keeps it
// busy: the lock must come over every dialog and every long piece of work.
#include "platform/base/Types.h"

#include <functional>
#include <vector>

class TComponent;
class TCustomForm;

// A key that must be heard however the program is busy (the lock): a press
// of it over a modal window, a task's progress window, or while input is
// fenced off runs Run instead of reaching any window. Elsewhere it reaches
// the windows as any key does. 0 (or an empty Run) ends it.
void SetUrgentShortCut(Word ShortCut, std::function<void()> Run);

// A control or menu item that asks for what the urgent key runs (the
// lock's buttons and menu item): a click on it is heard while input is held
// back (the menus open then, their other items taking nothing) and over a
// modal window that blocks its own, as the key is.
void ClickRunsUrgentKey(TComponent* Control);

// Keys a form takes for itself, even the urgent one (a dialog whose Ctrl+L
// turns a side on and off).
void FormKeepsShortCuts(TCustomForm* Form, std::vector<Word> ShortCuts);

// Closes every modal window as its Cancel (or the window manager's close
// box) would: a form's ModalResult becomes mrCancel, a message box gives
// its cancel-like answer, a dialog is rejected. Their loops end once the
// event loop runs again.
void CancelModalWindows();

// Closes every window of the program but keep's (the main window), taken
// from the form registry and the toolkit's top-level windows, so that none
// stays over the cover or keeps the keyboard: a form closes as its close
// box would, a dialog or box as its Cancel would, any other window (the
// help window, a menu) closes; one that refuses hides all the same. The
// forms inside keep's window close too unless inside is false (the
// journal's own windows, hidden under the cover, stay).
void CloseWindowsBut(TCustomForm* keep, bool inside = true);

// Runs f from the event loop, after the current handler returns and at
// least delayMs later (through GuardedCall); dropped when no application runs.
void CallFromEventLoop(std::function<void()> f, int delayMs = 0);

// While one stands, a press of its key anywhere in the program (a window
// that does not take the keyboard shows the work: Escape stops it) runs Run
// and goes no further; not over a modal window, which keeps its own keys.
// The innermost watch of a key hears it.
class TKeyWatch {
public:
  TKeyWatch(Word ShortCut, std::function<void()> Run);
  ~TKeyWatch();
  TKeyWatch(const TKeyWatch&) = delete;
  TKeyWatch& operator=(const TKeyWatch&) = delete;
};

// What the innermost watch of ShortCut runs; empty when none stands.
std::function<void()> WatchedKey(Word ShortCut);
