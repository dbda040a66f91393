#include "platform/gui/Threads.h"

#include "platform/base/SysUtils.h"
#include "platform/gui/Messages.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>
#include <chrono>
#include <deque>
#include <vector>

namespace {

struct TRequest {
  std::function<void()> Method;
  // The thread that waits (null for a queued call).
  TThread* Owner = nullptr;
  bool Waiting = false;
  bool Done = false;
  std::exception_ptr Error;
};

struct TSyncQueue {
  std::mutex Mutex;
  std::condition_variable Changed;
  std::deque<std::shared_ptr<TRequest>> Requests;
};

TSyncQueue& SyncQueue() {
  static TSyncQueue queue;
  return queue;
}

// The synchronized calls the GUI thread runs now, and what waits for the
// outermost to return. GUI thread only.
int GSyncDepth = 0;
std::vector<std::function<void()>>& AfterSynchronized() {
  static std::vector<std::function<void()>> then;
  return then;
}

// Run from the event loop, never from inside a wait for a thread (whose
// caller goes on afterwards with what they might change); a call that let
// events through ends first.
void RunAfterSynchronized() {
  while (GSyncDepth == 0 && !AfterSynchronized().empty()) {
    std::vector<std::function<void()>> then;
    then.swap(AfterSynchronized());
    for (auto& f : then) GuardedCall([&] { f(); });
  }
}

void PostAfterSynchronized() {
  if (GSyncDepth > 0 || AfterSynchronized().empty()) return;
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { RunAfterSynchronized(); }, Qt::QueuedConnection);
}

void WakeGui() {
  if (QCoreApplication* app = QCoreApplication::instance())
    QMetaObject::invokeMethod(app, [] { TThread::CheckSynchronize(); }, Qt::QueuedConnection);
}

void Push(const std::shared_ptr<TRequest>& r) {
  {
    std::lock_guard<std::mutex> lock(SyncQueue().Mutex);
    SyncQueue().Requests.push_back(r);
  }
  SyncQueue().Changed.notify_all();
  WakeGui();
}

}  // namespace

bool TThread::IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

bool TThread::CheckSynchronize() {
  if (!IsGuiThread()) return false;
  bool any = false;
  for (;;) {
    std::shared_ptr<TRequest> r;
    {
      std::lock_guard<std::mutex> lock(SyncQueue().Mutex);
      if (SyncQueue().Requests.empty()) break;
      r = SyncQueue().Requests.front();
      SyncQueue().Requests.pop_front();
    }
    any = true;
    if (r->Waiting) {
      // The owner cannot go meanwhile: its thread waits for this call, and
      // a wait for that thread from here raises instead.
      ++GSyncDepth;
      if (r->Owner) ++r->Owner->FSyncRunning;
      try {
        r->Method();
      } catch (...) {
        r->Error = std::current_exception();
      }
      if (r->Owner) --r->Owner->FSyncRunning;
      --GSyncDepth;
    } else {
      GuardedCall([&] { r->Method(); });
    }
    {
      std::lock_guard<std::mutex> lock(SyncQueue().Mutex);
      r->Done = true;
    }
    SyncQueue().Changed.notify_all();
    if (r->Waiting) PostAfterSynchronized();
  }
  return any;
}

int TThread::SynchronizedDepth() { return GSyncDepth; }

void TThread::WhenNoneSynchronized(std::function<void()> then) {
  if (!then) return;
  if (GSyncDepth == 0) {
    then();
    return;
  }
  AfterSynchronized().push_back(std::move(then));
}

TThread::TThread(bool createSuspended) : FAlive(std::make_shared<std::atomic<bool>>(true)) {
  if (!createSuspended) Start();
}

TThread::~TThread() {
  *FAlive = false;
  if (FStarted && !FFinished) {
    Terminate();
    WaitFor();
  }
  if (FThread.joinable()) {
    if (FThread.get_id() == std::this_thread::get_id())
      FThread.detach();  // deleted by its own OnTerminate chain on this thread
    else
      FThread.join();
  }
}

void TThread::Start() {
  if (FStarted.exchange(true)) return;
  FThread = std::thread([this] { Run(); });
}

void TThread::Terminate() { FTerminated = true; }

void TThread::Run() {
  try {
    Execute();
  } catch (...) {
    FatalException = std::current_exception();
  }
  // OnTerminate (and a FreeOnTerminate delete) run on the GUI thread.
  auto alive = FAlive;
  auto r = std::make_shared<TRequest>();
  r->Method = [this, alive] {
    if (*alive) DeliverTerminate();
  };
  {
    std::lock_guard<std::mutex> lock(SyncQueue().Mutex);
    FFinished = true;
    SyncQueue().Requests.push_back(r);
  }
  SyncQueue().Changed.notify_all();
  WakeGui();
}

void TThread::DeliverTerminate() {
  if (OnTerminate) OnTerminate(this);
  if (FreeOnTerminate) {
    if (FThread.joinable()) FThread.join();
    delete this;
  }
}

int TThread::WaitFor() {
  if (!FStarted) return ReturnValue;
  if (FThread.get_id() == std::this_thread::get_id()) return ReturnValue;
  if (IsGuiThread()) {
    if (FSyncRunning > 0)
      throw Exception("A worker cannot be waited for from inside its own call on the window thread.");
    // Never block while the worker may be waiting for us: keep running its
    // calls until it has ended.
    for (;;) {
      CheckSynchronize();
      std::unique_lock<std::mutex> lock(SyncQueue().Mutex);
      if (FFinished) break;
      SyncQueue().Changed.wait_for(lock, std::chrono::milliseconds(20),
                                   [this] { return FFinished.load() || !SyncQueue().Requests.empty(); });
    }
  } else {
    std::unique_lock<std::mutex> lock(SyncQueue().Mutex);
    SyncQueue().Changed.wait(lock, [this] { return FFinished.load(); });
  }
  if (FThread.joinable()) FThread.join();
  return ReturnValue;
}

void TThread::Synchronize(const std::function<void()>& method) { Synchronize(this, method); }

void TThread::Synchronize(TThread* thread, const std::function<void()>& method) {
  if (IsGuiThread() || !QCoreApplication::instance()) {
    method();
    return;
  }
  auto r = std::make_shared<TRequest>();
  r->Method = method;
  r->Owner = thread;
  r->Waiting = true;
  Push(r);
  {
    std::unique_lock<std::mutex> lock(SyncQueue().Mutex);
    SyncQueue().Changed.wait(lock, [&] { return r->Done; });
  }
  if (r->Error) std::rethrow_exception(r->Error);
}

void TThread::Queue(std::function<void()> method) { Queue(this, std::move(method)); }

void TThread::Queue(TThread*, std::function<void()> method) {
  auto r = std::make_shared<TRequest>();
  r->Method = std::move(method);
  Push(r);
}

void Sleep(Cardinal milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
