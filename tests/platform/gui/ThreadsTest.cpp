#include "platform/base/SysUtils.h"
#include "platform/gui/Threads.h"
#include "support/KeySeam.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <memory>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

class TFnThread : public TThread {
public:
  explicit TFnThread(std::function<void(TFnThread&)> body) : TThread(true), FBody(std::move(body)) {}
  // The body is ours: the thread ends before it goes.
  ~TFnThread() override {
    Terminate();
    WaitFor();
  }
  using TThread::Synchronize;
  using TThread::Queue;

protected:
  void Execute() override { FBody(*this); }

private:
  std::function<void(TFnThread&)> FBody;
};

TEST(ThreadTest, SynchronizedCallRunsOnTheGuiThreadAndTheWorkerWaits) {
  QThread* gui = QThread::currentThread();
  std::vector<String> log;
  bool onGui = false;
  TFnThread worker([&](TFnThread& t) {
    t.Synchronize([&] {
      onGui = QThread::currentThread() == gui;
      log.push_back("sync");
    });
    log.push_back("after sync");  // only once the GUI ran the call
    t.ReturnValue = 7;
  });
  int terminated = 0;
  worker.OnTerminate = [&](TObject*) {
    EXPECT_EQ(QThread::currentThread(), gui);
    ++terminated;
  };
  worker.Start();
  EXPECT_EQ(worker.WaitFor(), 7);
  QCoreApplication::processEvents();
  EXPECT_TRUE(onGui);
  EXPECT_EQ(log, (std::vector<String>{"sync", "after sync"}));
  EXPECT_EQ(terminated, 1);
}

TEST(ThreadTest, TerminatingAWorkerBlockedInSynchronizeDoesNotDeadlock) {
  std::atomic<int> calls{0};
  auto worker = std::make_unique<TFnThread>([&](TFnThread& t) {
    while (!t.Terminated()) t.Synchronize([&] { ++calls; });
  });
  worker->Start();
  // The GUI thread is busy elsewhere (not pumping events) while the worker
  // waits in Synchronize; then it ends the worker and waits for it.
  while (calls == 0) TThread::CheckSynchronize();
  QThread::msleep(20);
  {
    qytest::TCallWatchdog watchdog("ending a worker blocked in Synchronize");
    worker->Terminate();
    worker->WaitFor();
  }
  EXPECT_TRUE(worker->Finished());
  // Destroying a worker blocked in Synchronize ends it the same way.
  std::atomic<int> waits{0};
  auto second = std::make_unique<TFnThread>([&](TFnThread& th) {
    while (!th.Terminated()) {
      ++waits;
      th.Synchronize([] {});
    }
  });
  second->Start();
  while (waits == 0) QThread::msleep(1);
  QThread::msleep(20);
  {
    qytest::TCallWatchdog watchdog("destroying a worker blocked in Synchronize");
    second.reset();
  }
  EXPECT_EQ(waits, 1);  // nothing pumped its call: it was still waiting
}

// An event let through inside a worker's synchronized call (a box it
// shows, a key it processes) that must wait for the worker: the wait would
// never end there, so it raises; put off with WhenNoneSynchronized it runs
// once the call has returned, from the event loop, and its wait ends. A
// call inside another (a second worker's, let through) counts as one more
// level, and what waits runs only once both have returned.
TEST(ThreadTest, AWaitFromInsideTheWorkersOwnCallWaitsUntilTheCallHasReturned) {
  for (const bool nested : {false, true}) {
    SCOPED_TRACE(nested ? "inside a second worker's call" : "one call");
    std::vector<std::string> log;
    std::atomic<bool> stop{false};
    std::unique_ptr<TFnThread> worker, other;
    bool raised = false, ended = false;
    int depthInside = 0;
    auto inside = [&] {
      depthInside = TThread::SynchronizedDepth();
      EXPECT_TRUE(worker->InSynchronizedCall());
      stop = true;
      try {
        worker->WaitFor();
      } catch (const Exception&) {
        raised = true;
      }
      TThread::WhenNoneSynchronized([&] {
        log.push_back("put off");
        EXPECT_EQ(TThread::SynchronizedDepth(), 0);
        EXPECT_FALSE(worker->InSynchronizedCall());
        worker->WaitFor();
        ended = worker->Finished();
      });
      log.push_back("call returns");
    };
    worker = std::make_unique<TFnThread>([&](TFnThread& t) {
      t.Synchronize([&] {
        if (!nested) return inside();
        // The second worker's call runs while this one's is on the stack.
        other = std::make_unique<TFnThread>([&](TFnThread& o) { o.Synchronize(inside); });
        other->Start();
        while (!stop) TThread::CheckSynchronize();
        log.push_back("outer call returns");
      });
      while (!stop) QThread::msleep(1);
    });
    worker->Start();
    {
      qytest::TCallWatchdog watchdog("a wait from inside the worker's own call");
      QElapsedTimer t;
      t.start();
      while (!ended && t.elapsed() < 60000) {
        QCoreApplication::processEvents();
        TThread::CheckSynchronize();
      }
    }
    EXPECT_TRUE(raised) << "the wait from inside the call did not raise";
    EXPECT_EQ(depthInside, nested ? 2 : 1);
    EXPECT_TRUE(ended) << "the wait put off never ran or never ended";
    const std::vector<std::string> expected =
        nested ? std::vector<std::string>{"call returns", "outer call returns", "put off"}
               : std::vector<std::string>{"call returns", "put off"};
    EXPECT_EQ(log, expected);
    if (other) other->WaitFor();
  }
}

TEST(ThreadTest, ExceptionsOfTheSynchronizedCallReachTheWorker) {
  String caught;
  TFnThread worker([&](TFnThread& t) {
    try {
      t.Synchronize([] { throw EConvertError("bad"); });
    } catch (const EConvertError& e) {
      caught = e.Message;
    }
    throw EAbort("ended");
  });
  worker.Start();
  worker.WaitFor();
  EXPECT_EQ(caught, "bad");
  ASSERT_TRUE(worker.FatalException);
  EXPECT_THROW(std::rethrow_exception(worker.FatalException), EAbort);
}

TEST(ThreadTest, QueuedCallsRunInOrderWithoutBlockingAndFreeOnTerminate) {
  std::vector<int> order;
  std::atomic<bool> queuedAll{false};
  bool freed = false;
  struct TFlagThread : TFnThread {
    using TFnThread::TFnThread;
    bool* Freed = nullptr;
    ~TFlagThread() override { *Freed = true; }
  };
  auto* worker = new TFlagThread([&](TFnThread& t) {
    for (int i = 0; i < 5; ++i) t.Queue([&order, i] { order.push_back(i); });
    queuedAll = true;
  });
  worker->Freed = &freed;
  worker->FreeOnTerminate = true;
  worker->Start();
  QElapsedTimer t;
  t.start();
  // (A minute at most: far more than a loaded machine needs.)
  while (!freed && t.elapsed() < 60000) {
    QCoreApplication::processEvents();
    QThread::msleep(1);
  }
  EXPECT_TRUE(queuedAll);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(freed) << "the worker was not freed on terminating";
}

}  // namespace
