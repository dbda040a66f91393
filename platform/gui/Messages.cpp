/*
 * Delivers messages to controls, either at once or later through the Qt event queue, and runs
 * callables from the event loop. SendMessage calls the target's WndProc directly and returns its
 * Result. PostMessage wraps the message in a TPostedMessageEvent for the target's message
 * receiver, which unpacks it in event(). Exceptions escaping dispatch go to a replaceable sink,
 * with a printout to stderr as the last resort. TTimer drives a private QTimer and restarts it
 * whenever its interval or enabled flag changes.
 */
#include "platform/gui/Messages.h"

#include "platform/gui/Controls.h"
#include "platform/gui/GuiPrivate.h"
#include "platform/gui/UrgentKey.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {
TDispatchExceptionSink& Sink() {
  // Built on first use, so the sink exists whatever order static objects in other files are
  // initialised in.
  static TDispatchExceptionSink sink;
  return sink;
}
}  // namespace

QEvent::Type TPostedMessageEvent::EventType() {
  // Registered once; every later call returns the same type, so posting and receiving agree.
  static const QEvent::Type type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

bool TMessageReceiver::event(QEvent* e) {
  if (e->type() != TPostedMessageEvent::EventType()) return QObject::event(e);
  auto* posted = static_cast<TPostedMessageEvent*>(e);
  TMessage msg = posted->Msg;
  // Data points into the event, which still owns it; the pointer is valid only while this handler
  // runs.
  msg.Data = posted->Data.get();
  RunControlHandler(FControl, [&] { FControl->WndProc(msg); });
  return true;
}

intptr_t SendMessage(TControl* target, Cardinal msg, intptr_t wParam, intptr_t lParam, TObject* data) {
  // A null target returns 0 and dispatches nothing.
  if (!target) return 0;
  TMessage m{msg, wParam, lParam, 0, data};
  target->WndProc(m);
  return m.Result;
}

bool PostMessage(TControl* target, Cardinal msg, intptr_t wParam, intptr_t lParam, std::unique_ptr<TObject> data) {
  // On false, data is destroyed here with its unique_ptr; on success the posted event owns it.
  if (!target || !target->MessageReceiver()) return false;
  QCoreApplication::postEvent(target->MessageReceiver(),
                              new TPostedMessageEvent(TMessage{msg, wParam, lParam, 0, nullptr}, std::move(data)));
  return true;
}

void CallFromEventLoop(std::function<void()> f, int delayMs) {
  if (!f || !QCoreApplication::instance()) return;
  QTimer::singleShot(delayMs, QCoreApplication::instance(), [f = std::move(f)] { GuardedCall(f); });
}

void SetDispatchExceptionSink(TDispatchExceptionSink sink) { Sink() = std::move(sink); }

void HandleDispatchException() {
  // Only meaningful inside a catch handler; called elsewhere there is no current exception and it
  // returns.
  std::exception_ptr e = std::current_exception();
  if (!e) return;
  if (Sink()) {
    try {
      Sink()(e);
      return;
    } catch (...) {
      // The handler itself failed: fall through to the last resort.
    }
  }
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& ex) {
    std::fprintf(stderr, "Unhandled exception: %s\n", ex.what());
  } catch (...) {
    std::fprintf(stderr, "Unhandled exception\n");
  }
}

// ---------------------------------------------------------------------------

struct TTimer::TImpl {
  QTimer Timer;
};

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {
  QObject::connect(&FImpl->Timer, &QTimer::timeout, [this] { GuardedCall([this] { Fire(); }); });
  UpdateTimer();
}

TTimer::~TTimer() { FImpl->Timer.stop(); }

void TTimer::SetInterval(Cardinal value) {
  if (value == FInterval) return;
  FInterval = value;
  UpdateTimer();
}

void TTimer::SetEnabled(bool value) {
  if (value == FEnabled) return;
  FEnabled = value;
  UpdateTimer();
}

void TTimer::UpdateTimer() {
  // Stopping first makes every change restart the countdown from the full interval; a zero
  // interval or a disabled timer stays stopped.
  FImpl->Timer.stop();
  if (FEnabled && FInterval > 0) FImpl->Timer.start(static_cast<int>(FInterval));
}

void TTimer::Fire() {
  if (OnTimer) OnTimer(this);
}
