#pragma once
// The keyboard focus inside a window without activating that window.
#include "platform/gui/Controls.h"

#include <functional>

// Makes the control its window's focus without activating the window:
// another window (a find or spelling dialog) keeps the keyboard, and the
// control gets it when its window is active again (at once when it is).
void SetWindowFocus(TWinControl* control);
// The control is its window's focus, whether that window is active or not.
bool HoldsWindowFocus(const TWinControl* control);

// Runs focus at once and, while a pop-up (a combo box's list) is still up,
// again once the last pop-up is gone: closing a pop-up gives the keyboard
// back to the control it came from, after what its choice did with it.
void FocusAfterPopups(std::function<void()> focus);
