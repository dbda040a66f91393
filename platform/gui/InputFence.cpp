#include "platform/gui/InputFence.h"
#include "platform/gui/UrgentKey.h"

#include <QApplication>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

#include "platform/gui/Controls.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"

namespace {
constexpr const char* kUrgentClick = "qyUrgentClick";

bool Urgent(const QObject* o) { return o && o->property(kUrgentClick).toBool(); }

// A click that asks for the lock (on its button or its menu item), or one
// that only opens or closes a menu on the way to that item: the menus'
// other items still take nothing.
bool ClickTowardsLock(QObject* watched, QEvent* e) {
  if (!watched || !watched->isWidgetType() || e->type() == QEvent::Wheel) return false;
  auto* w = static_cast<QWidget*>(watched);
  if (qobject_cast<QMenuBar*>(w)) return true;
  if (auto* menu = qobject_cast<QMenu*>(w)) {
    const QPoint at = static_cast<QMouseEvent*>(e)->position().toPoint();
    QAction* item = menu->rect().contains(at) ? menu->actionAt(at) : nullptr;
    return !item || item->isSeparator() || Urgent(item);
  }
  for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (Urgent(w)) return true;
  return false;
}

struct TFenceState {
  int Fences = 0;
  // The modal window up when the outermost fence went up: the fence holds
  // input back from it too.
  QPointer<QWidget> ModalAtFence;
  // The modal windows shown inside the fence, each with the time it showed.
  std::vector<std::pair<QPointer<QWidget>, unsigned long>> Modals;
  // The window system's time when the outermost fence fell last.
  bool Fell = false;
  unsigned long FellAt = 0;
  // Keys and mouse buttons whose press was dropped: their releases go too.
  std::vector<int> DroppedKeys;
  Qt::MouseButtons DroppedButtons;
};

// The window system times its input by this clock (an X server or a
// compositor on this machine: milliseconds, 32 bits): input timed by
// another (a server elsewhere, a test's counter) cannot be told given
// before or after.
unsigned long NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<unsigned long>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000) & 0xffffffffUL;
}
bool OnOurClock(unsigned long t) {
  const unsigned long now = NowMs();
  return (now > t ? now - t : t - now) < 60UL * 1000;
}
// t came no later than `at` (times of 32 bits, which go round).
bool NoLaterThan(unsigned long t, unsigned long at) { return ((at - t) & 0xffffffffUL) < 0x80000000UL; }

TFenceState& State() {
  static TFenceState state;
  return state;
}

// The modal window shown inside the fence that has the input now, if any.
QWidget* ModalInside(const TFenceState& f) {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != f.ModalAtFence ? modal : nullptr;
}

// Whether input the window system gave at t (timed: it has a time on our
// clock) is held back.
bool HeldBack(bool timed, unsigned long t) {
  TFenceState& f = State();
  if (f.Fences > 0) {
    QWidget* modal = ModalInside(f);
    if (!modal) return true;
    if (!timed) return false;
    for (const auto& [shown, at] : f.Modals)
      if (shown == modal) return NoLaterThan(t, at);
    return false;
  }
  return timed && f.Fell && NoLaterThan(t, f.FellAt);
}
}  // namespace

TInputFence::TInputFence() {
  TFenceState& f = State();
  if (f.Fences++ == 0) {
    f.ModalAtFence = QApplication::activeModalWidget();
    f.Modals.clear();
  }
}

TInputFence::~TInputFence() {
  TFenceState& f = State();
  if (f.Fences == 1) {
    // What the window system has queued by now was given before the fence
    // fell: it is taken in and dropped, and so is anything it timed before
    // this moment that comes later.
    if (QGuiApplication::instance()) GuardedCall([] { QGuiApplication::sync(); });
    f.Fell = true;
    f.FellAt = NowMs();
    f.Modals.clear();
  }
  --f.Fences;
}

bool InputFenceStands() {
  const TFenceState& f = State();
  return f.Fences > 0 && !ModalInside(f);
}

bool FencedInput(QObject* watched, QEvent* e) {
  TFenceState& f = State();
  const QEvent::Type type = e->type();
  switch (type) {
    case QEvent::Show:
      // A modal window shown inside the fence takes the input given from now on.
      if (f.Fences > 0 && watched && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (w->isWindow() && w->isModal() && w != f.ModalAtFence) {
          std::erase_if(f.Modals, [w](const auto& m) { return !m.first || m.first == w; });
          f.Modals.emplace_back(w, NowMs());
        }
      }
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::Wheel: {
      // Only what the window system gave: the program's own events pass.
      if (!e->spontaneous()) return false;
      const unsigned long t = static_cast<QInputEvent*>(e)->timestamp();
      const bool timed = t != 0 && OnOurClock(t);
      if (type == QEvent::MouseButtonRelease) {
        const Qt::MouseButton button = static_cast<QMouseEvent*>(e)->button();
        if (f.DroppedButtons & button) {
          f.DroppedButtons &= ~button;
          return true;
        }
        return f.Fences > 0 && !ModalInside(f) && !ClickTowardsLock(watched, e);
      }
      // The lock is asked for by a click as by its key.
      if (!HeldBack(timed, t) || ClickTowardsLock(watched, e)) return false;
      if (type != QEvent::Wheel) f.DroppedButtons |= static_cast<QMouseEvent*>(e)->button();
      return true;
    }
    default:
      return false;
  }
  auto* ke = static_cast<QKeyEvent*>(e);
  const unsigned long t = ke->timestamp();
  if (t == 0 || !OnOurClock(t)) return false;
  const auto dropped = std::find(f.DroppedKeys.begin(), f.DroppedKeys.end(), ke->key());
  if (type == QEvent::KeyRelease) {
    if (dropped == f.DroppedKeys.end()) return f.Fences > 0 && !ModalInside(f);
    f.DroppedKeys.erase(dropped);
    return true;
  }
  // (The override the shortcuts ask for and the press after it, passed up
  // to each parent in turn, share their time and so their answer.)
  if (!HeldBack(true, t)) return false;
  if (dropped == f.DroppedKeys.end()) f.DroppedKeys.push_back(ke->key());
  // An override taken keeps the key from every shortcut.
  if (type == QEvent::ShortcutOverride) e->accept();
  return true;
}

bool UrgentClickAt(QWidget* w) {
  for (; w; w = w->isWindow() ? nullptr : w->parentWidget())
    if (Urgent(w)) return true;
  return false;
}

void ClickRunsUrgentKey(TComponent* Control) {
  if (auto* item = dynamic_cast<TMenuItem*>(Control)) {
    item->Handle()->setProperty(kUrgentClick, true);
  } else if (auto* control = dynamic_cast<TControl*>(Control)) {
    if (QWidget* w = WidgetOf(control)) w->setProperty(kUrgentClick, true);
  }
}

namespace {
struct TWatchedKey {
  const TKeyWatch* Watch;
  Word Key;
  std::shared_ptr<std::function<void()>> Run;
};
std::vector<TWatchedKey>& KeyWatches() {
  static std::vector<TWatchedKey> watches;
  return watches;
}
}  // namespace

TKeyWatch::TKeyWatch(Word ShortCut, std::function<void()> Run) {
  KeyWatches().push_back({this, ShortCut, std::make_shared<std::function<void()>>(std::move(Run))});
}

TKeyWatch::~TKeyWatch() {
  std::erase_if(KeyWatches(), [this](const TWatchedKey& w) { return w.Watch == this; });
}

bool KeyWatchStands() { return !KeyWatches().empty(); }

std::function<void()> WatchedKey(Word ShortCut) {
  const auto& watches = KeyWatches();
  for (auto it = watches.rbegin(); it != watches.rend(); ++it)
    if (it->Key == ShortCut) return *it->Run;
  return nullptr;
}
