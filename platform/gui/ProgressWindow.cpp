#include "platform/gui/ProgressWindow.h"

#include "platform/gui/GuiPrivate.h"
#include "platform/gui/QtText.h"

#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <utility>
#include <vector>
#include <climits>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QWindow>

namespace {

// The tasks running now and their windows, innermost last, and what waits
// for them all to end.
std::vector<TProgressWindow*> GRunning;
std::vector<QPointer<QProgressDialog>> GDialogs;
std::vector<std::function<void()>> GWhenNone;

}  // namespace

struct TProgressWindow::TImpl {
  QPointer<QProgressDialog> Dialog;
  QElapsedTimer Started;
  int ShowAfterMs = 0;
};

TProgressWindow::TProgressWindow(const String& Caption, const String& Text, int ShowAfterMs)
    : FImpl(std::make_unique<TImpl>()) {
  QWidget* parent = QApplication::activeModalWidget();
  if (!parent) parent = QApplication::activeWindow();
  auto* dialog = new QProgressDialog(ToQ(Text), QObject::tr("Cancel"), 0, 0, parent);
  dialog->setObjectName("conversionProgress");
  dialog->setWindowTitle(ToQ(Caption));
  // Nothing else may be worked on meanwhile: the task acts on the window
  // it started from when it ends.
  dialog->setWindowModality(Qt::ApplicationModal);
  dialog->setAutoClose(false);
  dialog->setAutoReset(false);
  // Typing meant for the window it stands over does not press Cancel: the
  // button takes no keyboard focus (a space would press it) and is no
  // default one (nor would Return). Escape and a click still cancel.
  if (auto* button = dialog->findChild<QPushButton*>()) {
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setDefault(false);
  }
  // Shown by Pump, not by the dialog's own timer.
  dialog->setMinimumDuration(INT_MAX);
  dialog->hide();
  QObject::connect(dialog, &QProgressDialog::canceled, dialog, [this] { FCancelled = true; });
  // Escape rejects the dialog, which the toolkit does not count as its
  // Cancel: it would only hide the window until the next Pump.
  QObject::connect(dialog, &QDialog::rejected, dialog, [this] { FCancelled = true; });
  FImpl->Dialog = dialog;
  FImpl->ShowAfterMs = ShowAfterMs;
  FImpl->Started.start();
  GRunning.push_back(this);
  GDialogs.emplace_back(dialog);
}

TProgressWindow::~TProgressWindow() {
  delete FImpl->Dialog.data();
  GRunning.erase(std::remove(GRunning.begin(), GRunning.end(), this), GRunning.end());
  std::erase_if(GDialogs, [](const QPointer<QProgressDialog>& d) { return !d; });
  if (!GRunning.empty() || GWhenNone.empty()) return;
  // From the event loop, once the task that owned the window has returned.
  for (auto& then : std::exchange(GWhenNone, {})) QTimer::singleShot(0, qApp, std::move(then));
}

bool TProgressWindow::AnyRunning() { return !GRunning.empty(); }

bool EscapeToTaskWindow(QWindow* given) {
  QPointer<QProgressDialog> task = GDialogs.empty() ? nullptr : GDialogs.back();
  if (!task || QApplication::activePopupWidget() || task->windowHandle() == given) return false;
  // A box the task shows keeps its own keys.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && modal != task) return false;
  // Rejected, as Escape in it rejects it (shown or not yet), once the
  // window system's events are handed over.
  QTimer::singleShot(0, qApp, [task] {
    if (task) task->reject();
  });
  return true;
}

void TProgressWindow::CancelAll() {
  for (TProgressWindow* w : GRunning) w->FCancelled = true;
}

void TProgressWindow::WhenNoneRunning(std::function<void()> Then) {
  if (GRunning.empty()) Then();
  else GWhenNone.push_back(std::move(Then));
}

void TProgressWindow::SetProgress(double Done) {
  QProgressDialog* dialog = FImpl->Dialog;
  if (!dialog) return;
  if (dialog->maximum() != 1000) dialog->setRange(0, 1000);
  dialog->setValue(static_cast<int>(std::clamp(Done, 0.0, 1.0) * 1000));
}

void TProgressWindow::EndCancel() {
  QProgressDialog* dialog = FImpl->Dialog;
  if (!dialog) return;
  if (auto* button = dialog->findChild<QPushButton*>()) {
    button->setEnabled(false);
    if (dialog->isVisible()) button->repaint();
  }
}

bool TProgressWindow::Shown() const { return FImpl->Dialog && FImpl->Dialog->isVisible(); }

bool TProgressWindow::Pump() {
  QProgressDialog* dialog = FImpl->Dialog;
  if (dialog && !dialog->isVisible() && !FCancelled && FImpl->Started.elapsed() >= FImpl->ShowAfterMs) {
    dialog->show();
    // The keys go to it (Escape is its Cancel), not to the window it
    // stands over.
    dialog->raise();
    dialog->activateWindow();
  }
  // Until the window is up, the user's input waits: it would reach the
  // window the task works on.
  QApplication::processEvents(Shown() ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents, 10);
  return !FCancelled;
}
