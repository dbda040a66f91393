#pragma once
// Input the user gave before what it acts on was shown goes nowhere.

class QEvent;
class QObject;

// While a fence stands, the keys, mouse buttons and wheel turns the window
// system delivers are dropped; when the outermost one falls, so is what the
// window system gave before that moment (told by its times), however late
// it is handed over, and nothing given after it, whatever the rhythm of the
// typing. A modal window shown inside a fence (a password box, a message)
// takes the input given once it is up and drops what was given before.
// Releases go with their dropped presses; input without the window
// system's times (what the program sends itself) is not held back by time.
class TInputFence {
public:
  TInputFence();
  ~TInputFence();
  TInputFence(const TInputFence&) = delete;
  TInputFence& operator=(const TInputFence&) = delete;
};

// The application's event filter asks first: true drops the event.
bool FencedInput(QObject* watched, QEvent* e);

// Whether a fence stands now and holds input back from the window that
// would take it (no modal window shown inside the fence has it).
bool InputFenceStands();


class QWidget;
// Whether a click on w asks for what the urgent key runs (ClickRunsUrgentKey).
bool UrgentClickAt(QWidget* w);
// Whether a key watch (UrgentKey.h) stands: work is shown by a window that
// does not take the keyboard.
bool KeyWatchStands();
