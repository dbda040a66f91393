#pragma once
// Input the user gave before what it acts on was shown goes nowhere.

class QEvent;

// While a fence stands, the keys, mouse buttons and wheel turns the window
// system delivers are dropped; when the outermost one falls, so are those
// it has queued by then, and the rest of a burst of typing that ran
// through the fence (key presses, or a click and the keys after it, less
// than TypingPauseMs apart), up to the first pause. A modal window shown inside a fence (a password box, a
// message) takes the input given once it is up, less such a burst.
class TInputFence {
public:
  TInputFence();
  ~TInputFence();
  TInputFence(const TInputFence&) = delete;
  TInputFence& operator=(const TInputFence&) = delete;
};

constexpr int TypingPauseMs = 400;

// For the key press being handled: milliseconds since the key press before
// it, or -1 where the window system gave no times (keys the program sends
// itself).
int KeyGap();

// The application's event filter asks first: true drops the event.
bool FencedInput(QEvent* e);
