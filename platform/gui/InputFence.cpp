#include "platform/gui/InputFence.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <vector>

#include "platform/gui/Messages.h"

namespace {
struct TFenceState {
  int Fences = 0;
  // A burst of typing that ran through the last fence is still dropped.
  bool DroppingBurst = false;
  QPointer<QWidget> ModalAtFence;
  QPointer<QWidget> ModalSeen;
  // The window system's times of the last key or button press (0: none
  // yet) and of the key press decided last, and the gap before it.
  unsigned long LastKeyTime = 0;
  unsigned long DecidedKeyTime = 0;
  bool DecidedDrop = false;
  int Gap = -1;
  // Keys whose press was dropped: their releases go too.
  std::vector<int> DroppedKeys;
};

// Times further back than this are a clock that went round, not old keys.
constexpr unsigned long ClockJumpMs = 3600UL * 1000;

// The window system times its input by this clock (an X server or a
// compositor on this machine: milliseconds, 32 bits): keys timed by
// another (a server elsewhere, a test's counter) tell no pauses.
unsigned long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned long>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000) & 0xffffffffUL;
}
bool OnOurClock(unsigned long t) {
  const unsigned long now = NowMs();
  return (now > t ? now - t : t - now) < 60UL * 1000;
}

TFenceState& State() {
  static TFenceState state;
  return state;
}
}  // namespace

TInputFence::TInputFence() {
  TFenceState& f = State();
  if (f.Fences++ == 0) f.ModalAtFence = f.ModalSeen = QApplication::activeModalWidget();
}

TInputFence::~TInputFence() {
  TFenceState& f = State();
  if (f.Fences == 1 && QGuiApplication::instance()) {
    // What the window system has queued by now was given before the fence
    // fell: it is taken in and dropped.
    GuardedCall([] { QGuiApplication::sync(); });
    f.DroppingBurst = true;
  }
  --f.Fences;
}

int KeyGap() { return State().Gap; }

bool FencedInput(QEvent* e) {
  TFenceState& f = State();
  const QEvent::Type type = e->type();
  bool fenced = f.Fences > 0;
  if (fenced) {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != f.ModalAtFence) {
      if (modal != f.ModalSeen) {
        f.ModalSeen = modal;
        f.DroppingBurst = true;
      }
      fenced = false;
    }
  }
  switch (type) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      // A click is part of a run of input as a key is: letters typed at
      // once after the click that opens are typed before the entry shows.
      const unsigned long t = static_cast<QInputEvent*>(e)->timestamp();
      if (t != 0 && e->spontaneous() && OnOurClock(t) && (t > f.LastKeyTime || t + ClockJumpMs < f.LastKeyTime))
        f.LastKeyTime = t;
      return fenced && e->spontaneous();
    }
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel:
      // Only what the window system gave: the program's own events pass.
      return fenced && e->spontaneous();
    default:
      return false;
  }
  auto* ke = static_cast<QKeyEvent*>(e);
  const unsigned long t = ke->timestamp();
  if (t == 0 || !OnOurClock(t)) {
    if (type != QEvent::KeyRelease) f.Gap = -1;
    return false;
  }
  const auto dropped = std::find(f.DroppedKeys.begin(), f.DroppedKeys.end(), ke->key());
  if (type == QEvent::KeyRelease) {
    if (dropped == f.DroppedKeys.end()) return fenced;
    f.DroppedKeys.erase(dropped);
    return true;
  }
  // The override the shortcuts ask for and the press after it (passed up
  // to each parent in turn) share their time: decided once.
  if (t != f.DecidedKeyTime) {
    if (f.LastKeyTime == 0 || t + ClockJumpMs < f.LastKeyTime) {
      // The first key, or the window system's clock went round.
      f.Gap = -1;
      f.LastKeyTime = t;
    } else if (t <= f.LastKeyTime) {
      // Given before the last one, handed over late: part of what came before.
      f.Gap = 0;
    } else {
      f.Gap = static_cast<int>(std::min<unsigned long>(t - f.LastKeyTime, 1UL << 30));
      f.LastKeyTime = t;
    }
    f.DecidedKeyTime = t;
    if (f.DroppingBurst && (f.Gap < 0 || f.Gap >= TypingPauseMs)) f.DroppingBurst = false;
    f.DecidedDrop = fenced || f.DroppingBurst;
  }
  if (!f.DecidedDrop) return false;
  if (dropped == f.DroppedKeys.end()) f.DroppedKeys.push_back(ke->key());
  // An override taken keeps the key from every shortcut.
  if (type == QEvent::ShortcutOverride) e->accept();
  return true;
}
