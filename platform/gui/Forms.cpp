#include "platform/gui/Forms.h"

#include <QClipboard>

#include "platform/gui/ActnList.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/GuiPrivate.h"
#include "platform/gui/InputFence.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/ProgressWindow.h"
#include "platform/gui/UrgentKey.h"
#include "platform/gui/QtText.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/WindowFocus.h"
#include "platform/os/HelpViewer.h"

#include <QAbstractEventDispatcher>
#include <QAbstractItemView>
#include <QAbstractNativeEventFilter>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QStyle>
#include <QTextEdit>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QKeySequence>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPolygon>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <optional>

namespace {

// The Qt application the program makes when there is none: exceptions that
// escape any event handler stop here and go to the application's handler.
class TQtApplication : public QApplication {
public:
  TQtApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* e) override {
    try {
      return QApplication::notify(receiver, e);
    } catch (...) {
      HandleDispatchException();
      return false;
    }
  }
};

const char* const kFormProperty = "qy_form";

TCustomForm* FormOfWindow(QWidget* w) {
  for (; w; w = w->parentWidget()) {
    QVariant v = w->property(kFormProperty);
    if (v.isValid()) return static_cast<TCustomForm*>(v.value<void*>());
  }
  return nullptr;
}

template <typename T>
T* FindControl(TWinControl* root, const std::function<bool(T*)>& pred) {
  for (int i = 0; i < root->ControlCount(); ++i) {
    TControl* c = root->Controls(i);
    if (auto* t = dynamic_cast<T*>(c); t && pred(t)) return t;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (T* found = FindControl<T>(w, pred)) return found;
  }
  return nullptr;
}

TModalResult RunModalForm(TInteraction& r) { return r.Form ? r.Form->RunModalLoop() : mrCancel; }

QPointer<QWidget>& LastWorkFocus();

}  // namespace

// Passes the window frame's events to its form.
class TFormFrameFilter : public QObject {
public:
  explicit TFormFrameFilter(TCustomForm* form) : FForm(form) {}
  bool eventFilter(QObject*, QEvent* e) override {
    bool consumed = false;
    GuardedCall([&] { consumed = FForm->FrameEvent(e); });
    return consumed;
  }

private:
  TCustomForm* FForm;
};

namespace {

// A window shown for a while (a progress window) gives the keyboard back to
// where it was once hidden, as a closed dialog does: no window manager does
// it for a window without an owner, and the keys typed next would reach no
// window. Asked anew even when the toolkit still counts the old window
// active, since the window manager may handle the hidden one's activation
// after this. A window the user went to meanwhile keeps the keyboard.
void GiveKeyboardBack(QWidget* hidden, QWidget* back) {
  if (!back || !back->isVisible() || back->window() == hidden) return;
  QWidget* now = QApplication::activeWindow();
  if (now && now != hidden && now != back->window()) return;
  back->window()->activateWindow();
  GiveFocusBack(back);
}

}  // namespace

struct TCustomForm::TFormImpl {
  QPointer<QWidget> Frame;
  QPointer<QMdiSubWindow> Sub;
  QPointer<QMdiArea> Area;
  std::unique_ptr<TFormFrameFilter> FrameFilter;
  TWinControl* ActiveControl = nullptr;
  bool ModalClosed = false;
  bool ReleasePending = false;
  // The owner window's frame and form (the form is read only while the
  // frame lives).
  QPointer<QWidget> OwnerFrame;
  TCustomForm* OwnerWindow = nullptr;
  // The widget that had the keyboard when Show brought this window up.
  QPointer<QWidget> KeyboardFrom;
  // A placement waiting for the window's own frame, and the timer that
  // looks for it.
  std::vector<std::function<void(const TRect&)>> PlaceByFrame;
  QPointer<QTimer> FrameWait;
  int FrameWaitTicks = 0;
};

// ---------------------------------------------------------------------------

TCustomForm::TCustomForm(TComponent* AOwner) : TCustomControl(AOwner), FForm(std::make_unique<TFormImpl>()) {
  if (Application) Application->Initialize();
  FClickOnMouseUp = false;
  FVisible = false;
  TabStop = false;
  auto* frame = new QWidget(nullptr, Qt::Window);
  frame->setProperty(kFormProperty, QVariant::fromValue<void*>(this));
  // The frame holds the menu bar and the client area; we place both, so
  // sizes are right before the window is ever shown.
  Widget()->setParent(frame);
  Widget()->setFocusPolicy(Qt::NoFocus);
  FForm->Frame = frame;
  FForm->FrameFilter = std::make_unique<TFormFrameFilter>(this);
  frame->installEventFilter(FForm->FrameFilter.get());
  frame->resize(320, 240);
  FBounds = Bounds(0, 0, 320, 240);
  // The client area takes the frame's size now, not the toolkit's default:
  // forms set their client size and place controls before the first show.
  LayoutFrame();
  ApplyWindowFlags();
}

namespace {
// Children of a frame are maximised together: when the maximised one goes,
// the one that becomes active takes the whole area rather than falling back
// to its small normal size.
void KeepMaximised(QMdiArea* area, bool wasMaximised) {
  if (!area || !wasMaximised) return;
  QMdiSubWindow* next = area->currentSubWindow();
  if (next && next->isVisible() && !next->isMaximized() && !next->isMinimized()) next->showMaximized();
}
}  // namespace

TCustomForm::~TCustomForm() {
  GuardedCall([this] {
    if (OnDestroy) OnDestroy(this);
  });
  if (Application && Application->MainForm == this) Application->MainForm = nullptr;
  if (FForm->Sub) {
    QMdiSubWindow* sub = FForm->Sub;
    if (QMdiArea* area = sub->mdiArea(); area && area->currentSubWindow() == sub) {
      // Closing a child activates the one below it.
      const bool maximised = sub->isVisible() && sub->isMaximized();
      auto list = area->subWindowList(QMdiArea::StackingOrder);
      for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (*it != sub && (*it)->isVisible()) {
          area->setActiveSubWindow(*it);
          break;
        }
      KeepMaximised(area, maximised);
    }
    sub->removeEventFilter(FForm->FrameFilter.get());
    delete sub;
  }
  if (FForm->Frame) {
    FForm->Frame->removeEventFilter(FForm->FrameFilter.get());
    delete FForm->Frame.data();
  }
}

QWidget* TCustomForm::ClientWidget() const { return Widget(); }
QWidget* TCustomForm::WindowWidget() const {
  if (FForm->Sub) return FForm->Sub.data();
  return FForm->Frame.data();
}

QWidget* WindowWidgetOf(const TCustomForm* form) { return form ? form->WindowWidget() : nullptr; }
QWidget* TCustomForm::GeometryWidget() const { return WindowWidget(); }

void TCustomForm::DoCreate() {
  if (OnCreate) OnCreate(this);
}

String TCustomForm::GetText() const { return FText; }

void TCustomForm::SetText(const String& value) {
  FText = value;
  if (FForm->Frame) FForm->Frame->setWindowTitle(ToQ(value));
  if (FForm->Sub) FForm->Sub->setWindowTitle(ToQ(value));
}

void TCustomForm::SetBorderStyle(TFormBorderStyle value) {
  FBorderStyle = value;
  ApplyWindowFlags();
}

void TCustomForm::SetTakesKeyboard(bool value) {
  FTakesKeyboard = value;
  ApplyWindowFlags();
}

void TCustomForm::SetMinimumSize(Integer width, Integer height) {
  if (QWidget* w = WindowWidget()) w->setMinimumSize(width, height);
}

void TCustomForm::ApplyWindowFlags() {
  QWidget* frame = FForm->Frame;
  if (!frame || FFormStyle == fsMDIChild) return;
  bool wasVisible = frame->isVisible();
  Qt::WindowFlags flags = Qt::Window;
  switch (FBorderStyle) {
    case bsNone: flags |= Qt::FramelessWindowHint; break;
    case bsDialog: flags = Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint; break;
    case bsToolWindow:
    case bsSizeToolWin: flags = Qt::Tool; break;
    default: break;
  }
  if (FFormStyle == fsStayOnTop) flags |= Qt::WindowStaysOnTopHint;
  // Not even asked for the keyboard: a window manager would give it one
  // as it comes up and not hand it back once it goes.
  if (!FTakesKeyboard) flags |= Qt::WindowDoesNotAcceptFocus;
  frame->setWindowFlags(flags);
  frame->setAttribute(Qt::WA_ShowWithoutActivating, !FTakesKeyboard);
  if (wasVisible) frame->show();
}

void TCustomForm::SetFormStyle(TFormStyle value) {
  if (value == FFormStyle) return;
  if (FFormStyle == fsMDIChild || FFormStyle == fsMDIForm)
    throw EInvalidOperation("Cannot change the style of an MDI window");
  FFormStyle = value;
  if (value == fsMDIForm) {
    auto* area = new QMdiArea(Widget());
    area->setProperty(kFormProperty, QVariant::fromValue<void*>(this));
    FForm->Area = area;
    QObject::connect(area, &QMdiArea::subWindowActivated, area,
                     [this](QMdiSubWindow*) { GuardedCall([this] { MDIActivated(); }); });
    area->show();
    AlignControls();
  } else if (value == fsMDIChild) {
    BecomeMDIChild();
  } else {
    ApplyWindowFlags();
  }
}

void TCustomForm::BecomeMDIChild() {
  TCustomForm* frameForm = Application ? Application->MainForm : nullptr;
  if (!frameForm || frameForm == this || !frameForm->FForm->Area) {
    FFormStyle = fsNormal;
    throw EInvalidOperation("Cannot create form. No MDI forms are currently active");
  }
  TRect bounds = BoundsRect();
  QMdiSubWindow* sub = frameForm->FForm->Area->addSubWindow(FForm->Frame);
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  sub->setProperty(kFormProperty, QVariant::fromValue<void*>(this));
  sub->installEventFilter(FForm->FrameFilter.get());
  // The mouse on the form stays the form's: passed on to the sub-window, a
  // press no control took would work its title bar (hidden when maximised)
  // by where the pointer last hovered there, opening its system menu.
  FForm->Frame->setAttribute(Qt::WA_NoMousePropagation);
  sub->setWindowTitle(ToQ(FText));
  FForm->Sub = sub;
  sub->setGeometry(bounds.Left, bounds.Top, std::max(bounds.Width(), 100), std::max(bounds.Height(), 60));
  // MDI children show as soon as they exist.
  SetVisible(true);
}

void TCustomForm::MDIActivated() {
  QMdiArea* area = FForm->Area;
  if (!area) return;
  TCustomForm* now = ActiveMDIChild();
  for (QMdiSubWindow* s : area->subWindowList()) {
    TCustomForm* f = FormOfWindow(s);
    if (f && f != now && f->FActive) f->Deactivate();
  }
  if (now && !now->FActive) now->Activate();
}

void TCustomForm::AlignedRemainder(const TRect& Rect) {
  if (FForm->Area) FForm->Area->setGeometry(Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
}

TWindowState TCustomForm::GetWindowState() const {
  QWidget* w = WindowWidget();
  if (!w || !w->isVisible()) return FWindowState;
  Qt::WindowStates s = w->windowState();
  if (s & Qt::WindowMinimized) return wsMinimized;
  if (s & Qt::WindowMaximized) return wsMaximized;
  return wsNormal;
}

void TCustomForm::SetWindowState(TWindowState value) {
  FWindowState = value;
  QWidget* w = WindowWidget();
  if (!w || !w->isVisible()) return;
  switch (value) {
    case wsMinimized: w->showMinimized(); break;
    case wsMaximized: w->showMaximized(); break;
    default: w->showNormal(); break;
  }
}

TWinControl* TCustomForm::GetActiveControl() const {
  if (TControl* c = TControl::FromWidget(QApplication::focusWidget()))
    if (auto* w = dynamic_cast<TWinControl*>(c); w && GetParentForm(w) == this && w != this) return w;
  return FForm->ActiveControl;
}

void TCustomForm::SetActiveControl(TWinControl* control) {
  FForm->ActiveControl = control;
  if (control && Showing() && control->CanFocus()) control->SetFocus();
}

void TCustomForm::SetMenu(TMainMenu* menu) {
  if (FMenu && FMenu != menu && FMenu->MenuBar()->parentWidget() == FForm->Frame) {
    FMenu->MenuBar()->hide();
    FMenu->MenuBar()->setParent(nullptr);
  }
  FMenu = menu;
  if (!FForm->Frame) return;
  if (menu) {
    menu->MenuBar()->setParent(FForm->Frame);
    menu->MenuBar()->show();
  }
  LayoutFrame();
}

void TCustomForm::LayoutFrame() {
  QWidget* frame = FForm->Frame;
  QWidget* host = Widget();
  if (!frame || !host) return;
  int top = 0;
  if (FMenu && FMenu->MenuBar()->parentWidget() == frame) {
    top = FMenu->MenuBar()->sizeHint().height();
    FMenu->MenuBar()->setGeometry(0, 0, frame->width(), top);
  }
  host->setGeometry(0, top, frame->width(), std::max(0, frame->height() - top));
  AlignControls();
}

void TCustomForm::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  FBounds = Bounds(ALeft, ATop, AWidth, AHeight);
  if (QWidget* w = GeometryWidget()) w->setGeometry(ALeft, ATop, AWidth, AHeight);
  if (FForm->Sub && FForm->Frame) {
    // The sub-window's own frame takes some room.
    QRect inner = FForm->Sub->contentsRect();
    FForm->Frame->resize(inner.width(), inner.height());
  }
  LayoutFrame();
}

TRect TCustomForm::GetFrameMargins() const {
  QWidget* w = WindowWidget();
  if (!w || !w->isWindow()) return TRect();
  const QRect inner = w->geometry(), outer = w->frameGeometry();
  return Rect(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
              outer.bottom() - inner.bottom());
}

namespace {
TRect MarginsOf(QWidget* w) {
  if (!w || !w->isWindow() || !w->isVisible()) return TRect();
  const QRect inner = w->geometry(), outer = w->frameGeometry();
  return Rect(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
              outer.bottom() - inner.bottom());
}
}  // namespace

void TCustomForm::PlaceByFrame(std::function<void(const TRect& Margins)> Place) {
  QWidget* w = WindowWidget();
  if (!Place) return;
  if (!w || !w->isWindow()) return Place(TRect());
  const TRect own = w->isVisible() ? GetFrameMargins() : TRect();
  if (own != TRect()) return Place(own);
  // Not framed yet: the frame of a window the same window manager drew
  // stands in for it meanwhile.
  TRect guess;
  for (QWidget* other : {FForm->OwnerFrame ? FForm->OwnerFrame->window() : nullptr,
                         Application && Application->MainForm ? Application->MainForm->WindowWidget() : nullptr,
                         QApplication::activeWindow()})
    if (guess == TRect() && other != w) guess = MarginsOf(other);
  Place(guess);
  FForm->PlaceByFrame.push_back(std::move(Place));
  FForm->FrameWaitTicks = 0;
  if (FForm->FrameWait) return;
  // The window manager frames a window soon after it is mapped, with no
  // event of the toolkit's own to say so; without one (offscreen) the wait
  // ends after a few seconds.
  auto* timer = new QTimer(w);
  FForm->FrameWait = timer;
  timer->setInterval(15);
  QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
    QWidget* win = WindowWidget();
    const TRect m = win && win->isVisible() ? GetFrameMargins() : TRect();
    const bool done = m != TRect() || ++FForm->FrameWaitTicks > 300;
    if (!done) return;
    timer->stop();
    timer->deleteLater();
    auto places = std::move(FForm->PlaceByFrame);
    FForm->PlaceByFrame.clear();
    if (m != TRect())
      for (auto& place : places) GuardedCall([&] { place(m); });
  });
  timer->start();
}

void TCustomForm::SetIcon(const TIcon& icon) {
  QIcon qi(QPixmap::fromImage(icon.ToImage()));
  if (FForm->Frame) FForm->Frame->setWindowIcon(qi);
  if (FForm->Sub) FForm->Sub->setWindowIcon(qi);
}

int CaptionFitWidth(const String& caption) {
  if (caption.empty()) return 0;
  QFont font = QApplication::font();
  // Window managers commonly draw titles bold and a little larger.
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.1);
  const int text = QFontMetrics(font).horizontalAdvance(ToQ(caption));
  const int bar = QApplication::style() ? QApplication::style()->pixelMetric(QStyle::PM_TitleBarHeight) : 24;
  // The icon and up to four buttons, each about as wide as the bar is high,
  // and room for decorations wider than ours.
  return text * 6 / 5 + 6 * std::max(bar, 24) + 32;
}

void TCustomForm::PlaceOnFirstShow() {
  QWidget* w = WindowWidget();
  if (!w || FFormStyle == fsMDIChild) return;
  auto centreOn = [&](const QRect& r) {
    w->move(r.x() + (r.width() - w->width()) / 2, r.y() + (r.height() - w->height()) / 2);
  };
  TCustomForm* over = nullptr;
  switch (Position) {
    case poScreenCenter:
    case poDesktopCenter:
      if (QScreen* s = QGuiApplication::primaryScreen()) centreOn(s->availableGeometry());
      break;
    case poOwnerFormCenter: over = OwnerForm(Owner()); [[fallthrough]];
    case poMainFormCenter:
      if (!over && Application) over = Application->MainForm;
      if (over && over != this && over->WindowWidget() && over->WindowWidget()->isVisible())
        centreOn(over->WindowWidget()->frameGeometry());
      else if (QScreen* s = QGuiApplication::primaryScreen())
        centreOn(s->availableGeometry());
      break;
    default: break;
  }
}

void TCustomForm::SetOwnerWindow() {
  QWidget* w = WindowWidget();
  if (!w || !w->isWindow() || FFormStyle == fsMDIChild || (Application && Application->MainForm == this)) return;
  w->winId();
  QWindow* self = w->windowHandle();
  if (!self) return;
  // A window that is shown, is not this one and does not already sit above
  // it (which would make a loop).
  auto usable = [self](QWindow* o) -> QWindow* {
    if (!o || !o->isVisible()) return nullptr;
    for (QWindow* p = o; p; p = p->transientParent())
      if (p == self) return nullptr;
    return o;
  };
  auto of = [](QWidget* widget) { return widget ? widget->window()->windowHandle() : nullptr; };
  QWindow* owner = PopupParent ? usable(of(WindowWidgetOf(PopupParent))) : nullptr;
  if (!owner) owner = usable(QGuiApplication::modalWindow());
  if (!owner) owner = usable(of(QApplication::activeWindow()));
  if (!owner && Application && Application->MainForm) owner = usable(of(WindowWidgetOf(Application->MainForm)));
  self->setTransientParent(owner);
}

bool TApplication::ModalShowing() const { return QApplication::activeModalWidget() != nullptr; }

QWindow* TCustomForm::OwnerWindow() const {
  QWidget* w = WindowWidget();
  return w && w->windowHandle() ? w->windowHandle()->transientParent() : nullptr;
}

void TCustomForm::SetVisible(bool value) {
  QWidget* w = WindowWidget();
  if (value == FVisible && (!w || w->isVisible() == value)) return;
  FVisible = value;
  if (!w) return;
  if (value) {
    // A title cut to "Change Passwor..." reads like a fault.
    if (FFormStyle != fsMDIChild && FBorderStyle != bsNone && w->isWindow()) {
      const int fit = CaptionFitWidth(GetText());
      if (w->width() < fit) SetWidth(fit);
    }
    if (!FShownOnce) {
      FShownOnce = true;
      PlaceOnFirstShow();
    }
    SetOwnerWindow();
    DoShow();
    if (FForm->OwnerFrame && w->isWindow()) {
      QWidget* owner = FForm->OwnerFrame->window();
      owner->winId();
      w->winId();
      if (w->windowHandle() && owner->windowHandle())
        w->windowHandle()->setTransientParent(owner->windowHandle());
    }
    switch (FWindowState) {
      case wsMinimized: w->showMinimized(); break;
      case wsMaximized: w->showMaximized(); break;
      default: w->show(); break;
    }
    AlignControls();
  } else {
    if (FFormStyle == fsMDIChild && FForm->Sub) {
      const bool maximised = FForm->Sub->isMaximized();
      QMdiArea* area = FForm->Sub->mdiArea();
      w->hide();
      // A hidden child may stay the area's current one: the one below it
      // takes over.
      if (area && (!area->currentSubWindow() || area->currentSubWindow() == FForm->Sub)) {
        auto list = area->subWindowList(QMdiArea::StackingOrder);
        for (auto it = list.rbegin(); it != list.rend(); ++it)
          if (*it != FForm->Sub && (*it)->isVisible()) {
            area->setActiveSubWindow(*it);
            break;
          }
      }
      KeepMaximised(area, maximised);
    } else {
      w->hide();
      GiveKeyboardBack(w, FForm->KeyboardFrom);
    }
    if (FActive) Deactivate();
    DoHide();
  }
}

void TCustomForm::SetOwnerWindow(TCustomForm* Owner) {
  if (Owner == this) Owner = nullptr;
  FForm->OwnerWindow = Owner;
  FForm->OwnerFrame = Owner ? Owner->WindowWidget() : nullptr;
}

TCustomForm* TCustomForm::GetOwnerWindow() const {
  return FForm->OwnerFrame ? FForm->OwnerWindow : nullptr;
}

bool TCustomForm::WindowOwnedBy(const TCustomForm* Owner) const {
  QWidget* w = WindowWidget();
  QWidget* o = Owner ? Owner->WindowWidget() : nullptr;
  if (!w || !o || !w->windowHandle() || !o->window()->windowHandle()) return false;
  return w->windowHandle()->transientParent() == o->window()->windowHandle();
}

TCustomForm* OwnerForm(TComponent* AComponent) {
  for (TComponent* c = AComponent; c; c = c->Owner())
    if (auto* f = dynamic_cast<TCustomForm*>(c)) return f;
  return nullptr;
}

bool OpenMenuOfAccessKey(TCustomForm* Form, Word Key) {
  QWidget* w = WindowWidgetOf(Form);
  QMenuBar* bar = w ? w->window()->findChild<QMenuBar*>() : nullptr;
  if (!bar || !bar->isVisible()) return false;
  for (QAction* a : bar->actions()) {
    const QKeySequence key = QKeySequence::mnemonic(a->text());
    if (key.isEmpty() || key[0].key() != static_cast<Qt::Key>(Key) || !a->isVisible() || !a->isEnabled()) continue;
    bar->setActiveAction(a);
    return true;
  }
  return false;
}

void TCustomForm::Show() {
  QWidget* before = QApplication::focusWidget();
  SetVisible(true);
  BringToFront();
  // A modal form gives the keyboard back itself.
  FForm->KeyboardFrom = !FModal && !FForm->Sub && before && before->window() != WindowWidget() ? before : nullptr;
}

void TCustomForm::Hide() { SetVisible(false); }

void TCustomForm::BringToFront() {
  QWidget* w = WindowWidget();
  if (!w || !w->isVisible()) return;
  w->raise();
  if (FForm->Sub) {
    if (QMdiArea* area = FForm->Sub->mdiArea()) area->setActiveSubWindow(FForm->Sub);
    return;
  }
  if (!FTakesKeyboard) return;
  w->activateWindow();
  // Without a window manager activation would never arrive.
  if (QGuiApplication::platformName() == "offscreen") QApplication::setActiveWindow(w);
}

namespace {

// The window the window system's keyboard focus is in (0: none, 1: the one
// under the pointer); nothing where no X server can be asked.
std::optional<uint32_t> WindowSystemFocus() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return std::nullopt;
  struct TCookie {
    unsigned int Sequence;
  };
  using TGetInputFocus = TCookie (*)(void*);
  using TGetInputFocusReply = uint8_t* (*)(void*, TCookie, void**);
  static void* const lib = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
  static const auto ask = reinterpret_cast<TGetInputFocus>(lib ? ::dlsym(lib, "xcb_get_input_focus") : nullptr);
  static const auto answer =
      reinterpret_cast<TGetInputFocusReply>(lib ? ::dlsym(lib, "xcb_get_input_focus_reply") : nullptr);
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  void* c = x11 ? static_cast<void*>(x11->connection()) : nullptr;
  if (!ask || !answer || !c) return std::nullopt;
  uint8_t* r = answer(c, ask(c), nullptr);
  if (!r) return std::nullopt;
  uint32_t focus = 0;
  std::memcpy(&focus, r + 8, sizeof focus);
  std::free(r);
  return focus;
}

}  // namespace

void TCustomForm::TakeProgramKeyboard(bool FromOwnWindows) {
  QWidget* w = WindowWidget();
  if (!w || !w->isVisible() || FForm->Sub) return;
  QWidget* active = QApplication::activeWindow();
  if (!FromOwnWindows && (active || QApplication::activeModalWidget())) return;
  const std::optional<uint32_t> focus = WindowSystemFocus();
  if (focus && *focus == w->winId()) {
    // The toolkit drops the activation of a window a modal one blocks: the
    // window system sends no other while the keyboard stays there.
    if (active != w) QApplication::setActiveWindow(w);
    return;
  }
  if (active == w) return;
  // The program's windows are its widgets' (a bare window of the window
  // system may stand for another program's).
  bool ours = active != nullptr || (focus && *focus <= 1);
  for (QWidget* top : QApplication::topLevelWidgets())
    if (QWindow* window = top->windowHandle(); focus && window && window->handle() && window->winId() == *focus)
      ours = true;
  if (ours) BringToFront();
}

void TCustomForm::DoShow() {
  if (OnShow) OnShow(this);
}
void TCustomForm::DoHide() {
  if (OnHide) OnHide(this);
}
void TCustomForm::Activate() {
  FActive = true;
  if (FForm->ActiveControl && FForm->ActiveControl->CanFocus() && !FForm->ActiveControl->Focused())
    FForm->ActiveControl->SetFocus();
  if (OnActivate) OnActivate(this);
}
void TCustomForm::Deactivate() {
  FActive = false;
  if (OnDeactivate) OnDeactivate(this);
}
void TCustomForm::DoClose(TCloseAction& Action) {
  if (OnClose) OnClose(this, Action);
}

bool TCustomForm::CloseQuery() {
  bool canClose = true;
  // An MDI frame asks its children first.
  for (int i = 0; i < MDIChildCount() && canClose; ++i) canClose = MDIChildren(i)->CloseQuery();
  if (canClose && OnCloseQuery) OnCloseQuery(this, canClose);
  return canClose;
}

void TCustomForm::Close() {
  if (FClosing) return;
  if (FModal) {
    ModalResult = mrCancel;
    return;
  }
  if (!CloseQuery()) return;
  TCloseAction action = FFormStyle == fsMDIChild ? caMinimize : caHide;
  FClosing = true;
  try {
    DoClose(action);
  } catch (...) {
    FClosing = false;
    throw;
  }
  FClosing = false;
  bool isMain = Application && Application->MainForm == this;
  if (action == caNone) return;
  if (isMain) {
    Hide();
    Application->Terminate();
    return;
  }
  switch (action) {
    case caHide: Hide(); break;
    case caMinimize: SetWindowState(wsMinimized); break;
    case caFree:
      Hide();
      Release();
      break;
    default: break;
  }
}

void TCustomForm::Release() {
  if (FForm->ReleasePending) return;
  FForm->ReleasePending = true;
  PostMessage(this, CM_RELEASE);
}

void TCustomForm::WndProc(TMessage& Message) {
  if (Message.Msg == CM_RELEASE) {
    // Deleted from the application object, not from inside our own receiver.
    QPointer<QObject> alive(MessageReceiver());
    QMetaObject::invokeMethod(
        qApp, [this, alive] {
          if (alive) delete this;
        },
        Qt::QueuedConnection);
    return;
  }
  TCustomControl::WndProc(Message);
}

TModalResult TCustomForm::ShowModal() {
  if (FVisible || FModal) throw EInvalidOperation("Cannot make a visible window modal");
  QWidget* w = WindowWidget();
  TFocusBack focusBack;
  FModal = true;
  ModalResult = mrNone;
  FForm->ModalClosed = false;
  if (w) w->setWindowModality(Qt::ApplicationModal);
  try {
    Show();
    TInteraction r;
    r.Kind = TInteractionKind::ShowModal;
    r.Caption = GetText();
    r.Form = this;
    int result = RunInteraction(r);
    if (ModalResult == mrNone) ModalResult = result != mrNone ? result : mrCancel;
    if (!FForm->ModalClosed) {
      TCloseAction action = caHide;
      DoClose(action);
    }
  } catch (...) {
    FModal = false;
    if (w) w->setWindowModality(Qt::NonModal);
    Hide();
    throw;
  }
  FModal = false;
  Hide();
  if (w) w->setWindowModality(Qt::NonModal);
  return ModalResult;
}

TModalResult TCustomForm::RunModalLoop() {
  QWidget* w = WindowWidget();
  for (;;) {
    while (ModalResult == mrNone && w && w->isVisible() && !(Application && Application->Terminated()))
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (ModalResult == mrNone) ModalResult = mrCancel;
    if (CloseQuery()) {
      TCloseAction action = caHide;
      DoClose(action);
      if (action != caNone) break;
    }
    ModalResult = mrNone;
    if (!w || !w->isVisible()) w->show();
  }
  FForm->ModalClosed = true;
  return ModalResult;
}

bool TCustomForm::DoKeyDown(Word& Key, TShiftState Shift) { return TCustomControl::DoKeyDown(Key, Shift); }

namespace {
bool MainFormShortCut(QEvent* event) {
  // A key no control of a secondary window took: the main window's command
  // for it, as from the main window itself (never while a modal window is up).
  if (event->type() != QEvent::KeyPress || !Application || !Application->MainForm ||
      !Application->MainForm->GetVisible() || QApplication::activeModalWidget())
    return false;
  auto* ke = static_cast<QKeyEvent*>(event);
  const Word key = VirtualKeyOfEvent(ke);
  return key != 0 && Application->MainForm->IsShortCut(key, ShiftFromQt(ke->modifiers(), Qt::NoButton));
}
}  // namespace

bool TCustomForm::QtEvent(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    bool plain = (ke->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter || ke->key() == Qt::Key_Escape)) {
      bool escape = ke->key() == Qt::Key_Escape;
      TButton* button = FindControl<TButton>(this, [escape](TButton* b) {
        return (escape ? b->Cancel : b->Default) && b->CanFocus();
      });
      if (button) {
        button->Click();
        return true;
      }
    }
  }
  if (TCustomControl::QtEvent(event)) return true;
  return !FModal && FFormStyle != fsMDIChild && Application && Application->MainForm != this &&
         MainFormShortCut(event);
}


namespace {
// The action lists a component owns, and those of the components it owns.
void CollectActionLists(TComponent* owner, std::vector<TActionList*>& lists) {
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    TComponent* c = owner->Components(i);
    if (auto* list = dynamic_cast<TActionList*>(c)) lists.push_back(list);
    else if (!dynamic_cast<TCustomForm*>(c)) CollectActionLists(c, lists);
  }
}
}  // namespace

bool TCustomForm::IsShortCut(Word Key, TShiftState Shift) {
  const TShortCut sc = ShortCut(Key, Shift);
  if (sc == scNone) return false;
  std::vector<TActionList*> lists;
  CollectActionLists(this, lists);
  for (TActionList* list : lists)
    for (int i = 0; i < list->ActionCount(); ++i) {
      auto* a = dynamic_cast<TCustomAction*>(list->Actions(i));
      if (!a) continue;
      const auto& more = a->GetSecondaryShortCuts();
      if (a->GetShortCut() != sc && std::find(more.begin(), more.end(), sc) == more.end()) continue;
      // The key belongs to this command; it runs when it is enabled now.
      return a->Execute();
    }
  return false;
}

bool TCustomForm::FrameEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::Close: {
      if (FModal) {
        ModalResult = mrCancel;
        event->ignore();
        return true;
      }
      if (FClosing) return false;
      event->ignore();
      Close();
      return true;
    }
    case QEvent::WindowActivate:
      // The window system's word that it is active may come after it was
      // hidden again.
      if (QWidget* w = WindowWidget(); w && !w->isVisible() && FForm->KeyboardFrom) {
        GiveKeyboardBack(w, FForm->KeyboardFrom);
        return false;
      }
      if (FFormStyle != fsMDIChild && !FActive) Activate();
      if (Application && Application->OnActivate) Application->OnActivate(Application);
      return false;
    case QEvent::WindowDeactivate:
      if (FFormStyle != fsMDIChild && FActive) Deactivate();
      return false;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // No control of the window has the keyboard (it has none that takes
      // it): the form takes the keys itself.
      if (FFormStyle == fsMDIChild) return false;
      if (QWidget* w = WindowWidget(); !w || w->focusWidget()) return false;
      return QtEvent(event);
    case QEvent::WindowStateChange: {
      QWidget* w = WindowWidget();
      if (w) {
        Qt::WindowStates s = w->windowState();
        FWindowState = (s & Qt::WindowMinimized) ? wsMinimized : (s & Qt::WindowMaximized) ? wsMaximized : wsNormal;
      }
      return false;
    }
    case QEvent::Resize:
      LayoutFrame();
      return false;
    default: return false;
  }
}

int TCustomForm::MDIChildCount() const {
  if (!FForm->Area) return 0;
  int n = 0;
  for (QMdiSubWindow* s : FForm->Area->subWindowList())
    if (FormOfWindow(s)) ++n;
  return n;
}

TCustomForm* TCustomForm::MDIChildren(int index) const {
  if (!FForm->Area) throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  auto list = FForm->Area->subWindowList(QMdiArea::StackingOrder);
  std::vector<TCustomForm*> forms;
  // The topmost first, as the design counts them.
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if (TCustomForm* f = FormOfWindow(*it)) forms.push_back(f);
  if (FForm->Area->currentSubWindow()) {
    TCustomForm* cur = FormOfWindow(FForm->Area->currentSubWindow());
    auto pos = std::find(forms.begin(), forms.end(), cur);
    if (pos != forms.end()) std::rotate(forms.begin(), pos, pos + 1);
  }
  if (index < 0 || index >= static_cast<int>(forms.size()))
    throw EListError("List index out of bounds (" + std::to_string(index) + ")");
  return forms[static_cast<size_t>(index)];
}

TCustomForm* TCustomForm::ActiveMDIChild() const {
  if (!FForm->Area) return nullptr;
  QMdiSubWindow* cur = FForm->Area->currentSubWindow();
  return cur && cur->isVisible() ? FormOfWindow(cur) : nullptr;
}

void TCustomForm::Cascade() {
  if (FForm->Area) FForm->Area->cascadeSubWindows();
}
void TCustomForm::Tile() {
  if (FForm->Area) FForm->Area->tileSubWindows();
}
void TCustomForm::ArrangeIcons() {
  if (FForm->Area) FForm->Area->tileSubWindows();
}
void TCustomForm::Next() {
  if (FForm->Area) FForm->Area->activateNextSubWindow();
}
void TCustomForm::Previous() {
  if (FForm->Area) FForm->Area->activatePreviousSubWindow();
}

// ---------------------------------------------------------------------------
// Application

namespace {
// The window system may hand the keyboard to one of our windows while a
// pop-up menu is open (a window manager on a busy machine answers late);
// the toolkit ignores that change, so that once the menu closes no window,
// or one no longer there, counts as active although another has the
// keyboard. The active window follows the keyboard again then.
void TakeUpTheFocusWindow() {
  if (QApplication::activePopupWidget()) return;
  QWindow* focus = QGuiApplication::focusWindow();
  if (!focus || !focus->isActive()) return;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->windowHandle() != focus || !top->isVisible()) continue;
    if (QApplication::activeWindow() != top) QApplication::setActiveWindow(top);
    return;
  }
}

std::vector<std::function<void()>>& FocusesAfterPopups() {
  static std::vector<std::function<void()>> pending;
  return pending;
}

void RunFocusesAfterPopups() {
  if (QApplication::activePopupWidget()) return;
  auto pending = std::move(FocusesAfterPopups());
  FocusesAfterPopups().clear();
  for (auto& focus : pending) GuardedCall([&] { focus(); });
}

struct TUrgentKey {
  TShortCut Key = scNone;
  std::function<void()> Run;
  // Keys whose press went to Run: their releases go nowhere either.
  std::vector<int> Taken;
};
TUrgentKey& Urgent() {
  static TUrgentKey urgent;
  return urgent;
}

// Whether the program is in a state where no window would hear the key: a
// modal window (which keeps the main window's commands from it), a task's
// progress window, fenced input, or work shown by a window that does not
// take the keyboard (a key watch stands), which a window manager may hand
// the keyboard all the same.
bool KeyHeardNowhere() {
  return QApplication::activeModalWidget() != nullptr || TProgressWindow::AnyRunning() || InputFenceStands() ||
         KeyWatchStands();
}

constexpr const char* kOwnShortCuts = "qyOwnShortCuts";

// A modal form that uses the key itself keeps it.
bool KeptByModalForm(TShortCut sc) {
  QWidget* modal = QApplication::activeModalWidget();
  return modal && modal->property(kOwnShortCuts).toList().contains(QVariant(static_cast<int>(sc)));
}

bool UrgentKeyTaken(QEvent* e) {
  TUrgentKey& u = Urgent();
  const QEvent::Type type = e->type();
  if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride) return false;
  auto* ke = static_cast<QKeyEvent*>(e);
  if (type == QEvent::KeyRelease) {
    const auto taken = std::find(u.Taken.begin(), u.Taken.end(), ke->key());
    if (taken == u.Taken.end()) return false;
    if (!ke->isAutoRepeat()) u.Taken.erase(taken);
    return true;
  }
  const Word key = VirtualKeyOfEvent(ke);
  if (key == 0) return false;
  const TShortCut sc = ShortCut(key, ShiftFromQt(ke->modifiers(), Qt::NoButton));
  // (A modal window keeps its own keys: Escape closes a box, not the work.)
  std::function<void()> run = QApplication::activeModalWidget() ? nullptr : WatchedKey(sc);
  if (!run) {
    if (u.Key == scNone || !u.Run || sc != u.Key || !KeyHeardNowhere() || KeptByModalForm(u.Key)) return false;
    run = u.Run;
  }
  // (The override asked first only keeps the key from the toolkit's own
  // shortcuts; the press runs it.)
  if (type == QEvent::ShortcutOverride) {
    e->accept();
    return true;
  }
  if (std::find(u.Taken.begin(), u.Taken.end(), ke->key()) == u.Taken.end()) u.Taken.push_back(ke->key());
  if (!ke->isAutoRepeat()) GuardedCall(run);
  return true;
}

// The urgent key given while input was held back and handed over after:
// dropped as every key given then, it still runs.
void RunDroppedUrgentKey(QEvent* e) {
  const TUrgentKey& u = Urgent();
  if (e->type() != QEvent::KeyPress || u.Key == scNone || !u.Run) return;
  auto* ke = static_cast<QKeyEvent*>(e);
  const Word key = VirtualKeyOfEvent(ke);
  if (key != 0 && !ke->isAutoRepeat() && ShortCut(key, ShiftFromQt(ke->modifiers(), Qt::NoButton)) == u.Key)
    GuardedCall(u.Run);
}

// Alt with a letter is an access key, never text: one that no control of
// the window shows goes past the box the keyboard is in to the window
// (its commands), as it would from a button, rather than typing its letter
// (or choosing by it in a list).
bool AltLetterToTextBox(QObject* watched, QEvent* e) {
  if (e->type() != QEvent::KeyPress) return false;
  auto* ke = static_cast<QKeyEvent*>(e);
  const Qt::KeyboardModifiers mods = ke->modifiers() & (Qt::AltModifier | Qt::ControlModifier | Qt::MetaModifier);
  if (mods != Qt::AltModifier || ke->text().isEmpty() || !ke->text().front().isPrint()) return false;
  return qobject_cast<QLineEdit*>(watched) || qobject_cast<QAbstractSpinBox*>(watched) ||
         qobject_cast<QComboBox*>(watched) || qobject_cast<QTextEdit*>(watched) ||
         qobject_cast<QPlainTextEdit*>(watched) || qobject_cast<QAbstractItemView*>(watched);
}

// What the window system gives for a window a modal one blocks (a key
// queued for the main window while a task's window came up) the toolkit
// drops before any event filter sees it, also when the window was blocked
// only by the time the toolkit handed the input over (work that reads the
// window system's events but hands input over later). So the urgent key
// and a click on a control that asks for it are heard here, as the X server
// hands them over, and go no further: nothing runs them twice. A window
// that keeps the key for itself (FormKeepsShortCuts) gets it when it has the
// keyboard. So is Escape given as a task's window comes up: it stops the
// task as it does in that window.
class TBlockedInputFilter : public QAbstractNativeEventFilter {
public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t" || !message) return false;
    const auto* raw = static_cast<const uint8_t*>(message);
    uint8_t kind = raw[0] & 0x7f;
    if (kind == kMappingNotify) {
      FKeySyms.clear();
      return false;
    }
    TXEvent e{};
    if (kind == kGenericEvent) {
      // The pointer's buttons come through the input extension.
      uint16_t type = 0;
      std::memcpy(&type, raw + 8, sizeof type);
      if ((type != kButtonPress && type != kButtonRelease) || raw[1] != InputExtension()) return false;
      kind = static_cast<uint8_t>(type);
      uint32_t detail = 0;
      int32_t x = 0, y = 0;
      std::memcpy(&e.Time, raw + 12, sizeof e.Time);
      std::memcpy(&detail, raw + 16, sizeof detail);
      std::memcpy(&e.Event, raw + 24, sizeof e.Event);
      std::memcpy(&x, raw + 44, sizeof x);
      std::memcpy(&y, raw + 48, sizeof y);
      e.Detail = static_cast<uint8_t>(detail);
      e.EventX = static_cast<int16_t>(x / 65536);
      e.EventY = static_cast<int16_t>(y / 65536);
    } else if (kind == kKeyPress || kind == kKeyRelease || kind == kButtonPress || kind == kButtonRelease) {
      std::memcpy(&e, raw, sizeof e);
    } else {
      return false;
    }
    std::vector<TTaken>& taken = kind == kKeyPress || kind == kKeyRelease ? FTakenKeys : FTakenButtons;
    const auto was = std::find_if(taken.begin(), taken.end(), [&](const TTaken& t) { return t.Code == e.Detail; });
    if (kind == kKeyRelease || kind == kButtonRelease) {
      if (was == taken.end()) return false;
      taken.erase(was);
      return true;
    }
    // A key held down repeats: taken once, its repeats go with it. A press
    // of the pointer comes once for each device that reports it, at one
    // time, and so does its release: each one taken goes. A release may
    // never come here (the window that had the keyboard went between press
    // and release, and a window of the window manager's got it): a press
    // later than a repeat or a second report could come is a new one.
    // Taken as a repeat, the next press of that key was lost: a letter of
    // the password, the next Ctrl+L.
    if (was != taken.end()) {
      const uint32_t since = e.Time - was->Time;
      if (kind == kKeyPress && since < kKeyRepeatGapMs) {
        was->Time = e.Time;
        return true;
      }
      if (kind == kButtonPress && since < kSecondReportGapMs) {
        taken.push_back({e.Detail, e.Time});
        return true;
      }
      std::erase_if(taken, [&](const TTaken& t) { return t.Code == e.Detail; });
    }
    QWindow* window = OurWindow(e.Event);
    if (!window) return false;
    bool take = false;
    GuardedCall([&] { take = kind == kKeyPress ? TakeKey(e, window) : TakeClick(e, window); });
    if (take) taken.push_back({e.Detail, e.Time});
    return take;
  }

private:
  // The head of an X key or button event (the same for both).
  struct TXEvent {
    uint8_t ResponseType, Detail;
    uint16_t Sequence;
    uint32_t Time, Root, Event, Child;
    int16_t RootX, RootY, EventX, EventY;
    uint16_t State;
  };
  static constexpr uint8_t kKeyPress = 2, kKeyRelease = 3, kButtonPress = 4, kButtonRelease = 5, kMappingNotify = 34,
                           kGenericEvent = 35;

  struct TCookie {
    unsigned int Sequence;
  };
  static void* Xcb() {
    static void* const lib = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    return lib;
  }
  static void* Connection() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? static_cast<void*>(x11->connection()) : nullptr;
  }

  // The input extension's number on this server (asked once).
  int InputExtension() {
    if (FInputExtension == -2) {
      FInputExtension = -1;
      using TQuery = TCookie (*)(void*, uint16_t, const char*);
      using TQueryReply = uint8_t* (*)(void*, TCookie, void**);
      const auto query = reinterpret_cast<TQuery>(Xcb() ? ::dlsym(Xcb(), "xcb_query_extension") : nullptr);
      const auto reply = reinterpret_cast<TQueryReply>(Xcb() ? ::dlsym(Xcb(), "xcb_query_extension_reply") : nullptr);
      void* c = Connection();
      if (query && reply && c) {
        static const char name[] = "XInputExtension";
        if (uint8_t* r = reply(c, query(c, sizeof name - 1, name), nullptr)) {
          if (r[8]) FInputExtension = r[9];
          std::free(r);
        }
      }
    }
    return FInputExtension;
  }

  static QWindow* OurWindow(uint32_t id) {
    for (QWindow* w : QGuiApplication::allWindows())
      if (w->handle() && w->winId() == id) return w;
    return nullptr;
  }

  // As the toolkit tells a blocked window: by the modal window shown last.
  static bool Blocked(QWindow* w) {
    QWindow* modal = QGuiApplication::modalWindow();
    if (!modal || QApplication::activePopupWidget()) return false;
    const Qt::WindowType kind = w->type();
    if (kind == Qt::Popup || kind == Qt::ToolTip || kind == Qt::SplashScreen) return false;
    if (w == modal || modal->isAncestorOf(w, QWindow::IncludeTransients)) return false;
    return modal->modality() == Qt::ApplicationModal || w->isAncestorOf(modal, QWindow::IncludeTransients);
  }

  static Qt::KeyboardModifiers Modifiers(uint16_t state) {
    Qt::KeyboardModifiers m;
    if (state & 0x1) m |= Qt::ShiftModifier;
    if (state & 0x4) m |= Qt::ControlModifier;
    if (state & 0x8) m |= Qt::AltModifier;
    return m;
  }

  static QWidget* TopOf(QWindow* window) {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (top->windowHandle() == window) return top;
    return nullptr;
  }

  bool TakeKey(const TXEvent& e, QWindow* window) {
    const int qtKey = QtKeyOfKeySym(KeySym(e.Detail));
    const Word key = qtKey ? VirtualKeyFromQtKey(qtKey) : 0;
    if (key == 0) return false;
    const TShortCut sc = ShortCut(key, ShiftFromQt(Modifiers(e.State), Qt::NoButton));
    const TUrgentKey& u = Urgent();
    if (u.Key != scNone && u.Run && sc == u.Key) {
      QWidget* top = TopOf(window);
      if (!Blocked(window) && top && top->property(kOwnShortCuts).toList().contains(QVariant(static_cast<int>(sc))))
        return false;
      CallFromEventLoop(u.Run);
      return true;
    }
    // (The toolkit drops it for a blocked window, and would give it to the
    // work's window below before the task's shows.)
    if (sc == VK_ESCAPE) return EscapeToTaskWindow(window);
    return false;
  }

  static bool TakeClick(const TXEvent& e, QWindow* window) {
    const TUrgentKey& u = Urgent();
    QWidget* top = TopOf(window);
    if (e.Detail != 1 || u.Key == scNone || !u.Run || !top) return false;
    const QPointF at = QPointF(e.EventX, e.EventY) / window->devicePixelRatio();
    QWidget* hit = top->childAt(at.toPoint());
    if (!hit || !hit->isEnabled() || !UrgentClickAt(hit)) return false;
    CallFromEventLoop(u.Run);
    return true;
  }

  // The key's symbol without modifiers, from the server's keyboard map
  // (read once, again when the map changes).
  uint32_t KeySym(uint8_t code) {
    if (FKeySyms.empty()) ReadKeyboardMap();
    const size_t at = (static_cast<size_t>(code) - FFirstCode) * FPerCode;
    return code >= FFirstCode && FPerCode > 0 && at < FKeySyms.size() ? FKeySyms[at] : 0;
  }

  void ReadKeyboardMap() {
    using TGetSetup = const uint8_t* (*)(void*);
    using TGetMapping = TCookie (*)(void*, uint8_t, uint8_t);
    using TGetMappingReply = uint8_t* (*)(void*, TCookie, void**);
    void* lib = Xcb();
    if (!lib) return;
    const auto setup = reinterpret_cast<TGetSetup>(::dlsym(lib, "xcb_get_setup"));
    const auto mapping = reinterpret_cast<TGetMapping>(::dlsym(lib, "xcb_get_keyboard_mapping"));
    const auto reply = reinterpret_cast<TGetMappingReply>(::dlsym(lib, "xcb_get_keyboard_mapping_reply"));
    void* c = Connection();
    if (!setup || !mapping || !reply || !c) return;
    // The connection's setup holds the lowest and highest key codes.
    const uint8_t* s = setup(c);
    if (!s) return;
    const uint8_t first = s[34], last = s[35];
    if (last < first) return;
    uint8_t* r = reply(c, mapping(c, first, static_cast<uint8_t>(last - first + 1)), nullptr);
    if (!r) return;
    uint32_t words = 0;
    std::memcpy(&words, r + 4, sizeof words);
    FKeySyms.resize(words);
    std::memcpy(FKeySyms.data(), r + 32, words * sizeof(uint32_t));
    FPerCode = r[1];
    FFirstCode = first;
    std::free(r);
  }

  static int QtKeyOfKeySym(uint32_t sym) {
    if (sym >= 0x20 && sym <= 0x7e) return (sym >= 'a' && sym <= 'z') ? static_cast<int>(sym - 'a' + 'A') : static_cast<int>(sym);
    if (sym >= 0xffbe && sym <= 0xffd5) return Qt::Key_F1 + static_cast<int>(sym - 0xffbe);
    switch (sym) {
      case 0xff1b: return Qt::Key_Escape;
      case 0xff0d: return Qt::Key_Return;
      case 0xff09: return Qt::Key_Tab;
      case 0xff08: return Qt::Key_Backspace;
      case 0xffff: return Qt::Key_Delete;
      case 0xff63: return Qt::Key_Insert;
      case 0xff50: return Qt::Key_Home;
      case 0xff57: return Qt::Key_End;
      case 0xff55: return Qt::Key_PageUp;
      case 0xff56: return Qt::Key_PageDown;
      case 0xff51: return Qt::Key_Left;
      case 0xff52: return Qt::Key_Up;
      case 0xff53: return Qt::Key_Right;
      case 0xff54: return Qt::Key_Down;
      default: return 0;
    }
  }

  std::vector<uint32_t> FKeySyms;
  uint8_t FFirstCode = 0, FPerCode = 0;
  int FInputExtension = -2;
  // Presses taken here (the key or button, the time of its last press or
  // repeat): their releases (and a held key's repeats) go too.
  struct TTaken {
    uint8_t Code;
    uint32_t Time;
  };
  std::vector<TTaken> FTakenKeys, FTakenButtons;
  // A held key repeats more often than this (the first repeat comes after
  // half a second or so); the reports of one click share their time.
  static constexpr uint32_t kKeyRepeatGapMs = 1500, kSecondReportGapMs = 100;
};

// Key preview: the form sees keys before the focused control.
class TKeyPreviewFilter : public QObject {
public:
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (UrgentKeyTaken(e)) return true;
    if (FencedInput(watched, e)) {
      RunDroppedUrgentKey(e);
      return true;
    }
    if (e->type() == QEvent::Hide && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->windowType() == Qt::Popup)
      QTimer::singleShot(0, qApp, [] {
        TakeUpTheFocusWindow();
        RunFocusesAfterPopups();
      });
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::Shortcut:
      case QEvent::MouseButtonPress:
      case QEvent::Wheel:
        if (Application && Application->OnUserInput) GuardedCall([] { Application->OnUserInput(Application); });
        break;
      default:
        break;
    }
    // User input and window changes may change what the actions show.
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::Shortcut:
      case QEvent::WindowActivate:
      case QEvent::InputMethod:
        if (Application) Application->InvalidateActions();
        break;
      default:
        break;
    }
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::KeyRelease) return false;
    bool consumed = false;
    if (watched == QApplication::focusWidget())
      GuardedCall([&] { consumed = Preview(static_cast<QWidget*>(watched), static_cast<QKeyEvent*>(e)); });
    if (consumed) return true;
    if (AltLetterToTextBox(watched, e)) {
      e->ignore();
      return true;
    }
    return false;
  }
  static bool Preview(QWidget* w, QKeyEvent* ke);
};
}  // namespace

void FocusAfterPopups(std::function<void()> focus) {
  focus();
  if (QApplication::activePopupWidget()) FocusesAfterPopups().push_back(std::move(focus));
}

struct TApplication::TAppImpl {
  std::unique_ptr<QApplication> OwnApp;
  std::unique_ptr<TKeyPreviewFilter> Preview;
  std::unique_ptr<TBlockedInputFilter> Blocked;
  QMetaObject::Connection IdleConnection;
  bool Hooked = false;
};

// TApplication is a friend of TCustomForm, so the preview runs through it.
bool TApplication::PreviewKey(TCustomForm* form, QKeyEvent* ke) {
    Word key = VirtualKeyOfEvent(ke);
    TShiftState shift = ShiftFromQt(ke->modifiers(), Qt::NoButton);
    if (ke->type() == QEvent::KeyRelease) return key != 0 && form->DoKeyUp(key, shift);
    if (key != 0 && form->DoKeyDown(key, shift)) return true;
    if (!ke->text().isEmpty() && !(ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      for (QChar ch : ke->text()) {
        char16_t c = ch.unicode();
        if (form->DoKeyPress(c)) return true;
      }
    }
    return false;
}

bool TKeyPreviewFilter::Preview(QWidget* w, QKeyEvent* ke) {
  TControl* control = TControl::FromWidget(w);
  if (!control) return false;
  TCustomForm* form = GetParentForm(control);
  if (!form || !form->KeyPreview || control == form) return false;
  return TApplication::PreviewKey(form, ke);
}

namespace {
TApplication gApplication;
TScreen gScreen;
}  // namespace

TApplication* Application = &gApplication;
TScreen* Screen = &gScreen;

TApplication::TApplication() : TComponent(nullptr), FApp(std::make_unique<TAppImpl>()) {
  RegisterInteractionRunner(TInteractionKind::ShowModal, &RunModalForm);
  SetDispatchExceptionSink([](std::exception_ptr e) { Application->HandleException(e); });
}

TApplication::~TApplication() {
  SetDispatchExceptionSink(nullptr);
  // Widgets cannot outlive the Qt application: when it is gone already the
  // forms are left to the process's end.
  // The same holds for a Qt application we made ourselves: this object is a
  // global, destroyed after Qt's own globals, so that application and the
  // forms still open are left to the end of the process (Run has already
  // destroyed the forms of a normal run).
  if (!QCoreApplication::instance() || FApp->OwnApp) {
    while (ComponentCount() > 0) RemoveComponent(Components(ComponentCount() - 1));
    (void)FApp->OwnApp.release();
  } else {
    DestroyComponents();
  }
}

void TApplication::Initialize() {
  if (!QCoreApplication::instance()) {
    static int argc = 1;
    static char name[] = "quillory";
    static char* argv[] = {name, nullptr};
    FApp->OwnApp = std::make_unique<TQtApplication>(argc, argv);
  }
  if (FApp->Hooked) return;
  FApp->Hooked = true;
  FApp->Preview = std::make_unique<TKeyPreviewFilter>();
  qApp->installEventFilter(FApp->Preview.get());
  if (QGuiApplication::platformName() == QLatin1String("xcb")) {
    FApp->Blocked = std::make_unique<TBlockedInputFilter>();
    qApp->installNativeEventFilter(FApp->Blocked.get());
  }
  LastWorkFocus();  // watch the focus from the start
  if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
    FApp->IdleConnection = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, qApp, [this] {
      GuardedCall([this] { LoopIdle(); });
    });
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [this] { InvalidateActions(); });
    if (QClipboard* clip = QGuiApplication::clipboard())
      QObject::connect(clip, &QClipboard::dataChanged, qApp, [this] { InvalidateActions(); });
  }
}

void TApplication::SetTitle(const String& value) {
  FTitle = value;
  if (QCoreApplication::instance()) QGuiApplication::setApplicationDisplayName(ToQ(value));
}

void TApplication::Run() {
  Initialize();
  FRunning = true;
  if (MainForm && ShowMainForm) MainForm->Show();
  if (!FTerminated) QApplication::exec();
  FRunning = false;
  // Forms go while the Qt application still exists.
  DestroyComponents();
}

void TApplication::Terminate() {
  FTerminated = true;
  if (FRunning) QCoreApplication::exit(0);
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(QEventLoop::AllEvents); }

void SetUrgentShortCut(Word ShortCut, std::function<void()> Run) {
  Urgent().Key = ShortCut;
  Urgent().Run = std::move(Run);
}

void FormKeepsShortCuts(TCustomForm* Form, std::vector<Word> ShortCuts) {
  QWidget* w = Form ? WindowWidgetOf(Form) : nullptr;
  if (!w) return;
  QVariantList keys;
  for (Word sc : ShortCuts) keys << QVariant(static_cast<int>(sc));
  w->setProperty(kOwnShortCuts, keys);
}

void CancelModalWindows() {
  // Innermost first: a box over a dialog goes before the dialog.
  std::vector<QPointer<QWidget>> modals;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isModal()) modals.emplace_back(w);
  if (QWidget* active = QApplication::activeModalWidget()) {
    std::erase(modals, QPointer<QWidget>(active));
    modals.insert(modals.begin(), active);
  }
  for (const QPointer<QWidget>& w : modals) {
    if (!w) continue;
    // A form's own window only: a box shown over a form's dialog has that
    // dialog for its parent, and setting the dialog's result left the box
    // up, its loop over the dialog's, with the lock asked again and again.
    TCustomForm* form = w->property(kFormProperty).isValid() ? FormOfWindow(w) : nullptr;
    if (form && form->Modal()) {
      if (form->ModalResult == mrNone) form->ModalResult = mrCancel;
      continue;
    }
    if (auto* dialog = qobject_cast<QDialog*>(w.data())) GuardedCall([dialog] { dialog->reject(); });
  }
  // A form's loop waits for the next event to see its result.
  QTimer::singleShot(0, qApp, [] {});
}

void CloseWindowsBut(TCustomForm* keep, bool inside) {
  QWidget* kept = keep && WindowWidgetOf(keep) ? WindowWidgetOf(keep)->window() : nullptr;
  auto closed = [](QWidget* w) {
    if (w && w->isVisible()) w->hide();
  };
  // The forms by the registry, a child window inside the kept one too, each
  // as its close box would close it (its own ending runs).
  std::vector<std::pair<TCustomForm*, QPointer<QWidget>>> forms;
  for (QWidget* w : QApplication::allWidgets())
    if (w->property(kFormProperty).isValid() && !qobject_cast<QMdiSubWindow*>(w) && !qobject_cast<QMdiArea*>(w))
      if (TCustomForm* form = FormOfWindow(w); form && form != keep && w != kept && w->isVisible() &&
                                               (inside || w->window() != kept))
        forms.emplace_back(form, w);
  for (auto& [form, w] : forms) {
    if (!w || !w->isVisible()) continue;
    GuardedCall([form = form] { form->Close(); });
    // One that refuses to close, or minimizes, goes from the screen all the
    // same.
    if (w && w->isVisible()) {
      if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget())) closed(sub);
      closed(w);
    }
  }
  // Then every other window the toolkit has up: a dialog or box closes as
  // its Cancel would, an open menu closes, any other window (the help
  // window) hides.
  std::vector<QPointer<QWidget>> windows;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != kept && w->isVisible()) windows.emplace_back(w);
  for (const QPointer<QWidget>& w : windows) {
    if (!w || !w->isVisible()) continue;
    if (auto* dialog = qobject_cast<QDialog*>(w.data())) GuardedCall([dialog] { dialog->reject(); });
    else GuardedCall([w] { w->close(); });
    if (w) closed(w);
  }
}

void TApplication::ProcessMessagesExcludingInput() {
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TApplication::HandleException(TObject* Sender) {
  (void)Sender;
  HandleException(std::current_exception());
}

void TApplication::HandleException(std::exception_ptr e) {
  if (!e) return;
  try {
    std::rethrow_exception(e);
  } catch (const EAbort&) {
    // The silent exception.
  } catch (const Exception& ex) {
    if (OnException)
      OnException(this, ex);
    else
      ShowException(ex);
  } catch (const std::exception& ex) {
    Exception wrapped(ex.what());
    if (OnException)
      OnException(this, wrapped);
    else
      ShowException(wrapped);
  } catch (...) {
    Exception wrapped("Unknown error");
    if (OnException)
      OnException(this, wrapped);
    else
      ShowException(wrapped);
  }
}

void TApplication::ShowException(const Exception& E) {
  String msg = E.Message;
  if (!msg.empty() && msg.back() != '.') msg += '.';
  ::MessageBox(msg, FTitle.empty() ? "Error" : FTitle, MB_OK | MB_ICONERROR);
}

int TApplication::MessageBox(const String& text, const String& caption, int flags) {
  return ::MessageBox(text, caption, flags);
}

void TApplication::Minimize() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (FormOfWindow(w) && w->isVisible()) w->showMinimized();
  if (OnMinimize) OnMinimize(this);
}

void TApplication::Restore() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (FormOfWindow(w) && w->isVisible() && (w->windowState() & Qt::WindowMinimized))
      w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
  if (MainForm && MainForm->WindowWidget() && MainForm->GetVisible()) MainForm->BringToFront();
  if (OnRestore) OnRestore(this);
}

void TApplication::BringToFront() {
  if (MainForm) MainForm->BringToFront();
}

void TApplication::SetHint(const String& value) {
  if (value == FHint) return;
  FHint = value;
  if (OnHint) OnHint(this);
}

void TApplication::ActivateHint(TPoint CursorPos) {
  const QPoint at(CursorPos.X, CursorPos.Y);
  TControl* control = TControl::FromWidget(QApplication::widgetAt(at));
  const String text = control ? GetShortHint(control->GetHint()) : String();
  if (!ShowHint || !control || !control->ShowHint || text.empty()) {
    QToolTip::hideText();
    return;
  }
  QToolTip::showText(at, ToQ(text), WidgetOf(control));
}

void TApplication::CancelHint() { QToolTip::hideText(); }

namespace {
// A window made straight from the toolkit (help, the find and replace
// window) is a window of the program like the others: a key none of its
// controls took is the main window's command (Lock, Hide, ...).
class TMainWindowKeys : public QObject {
public:
  explicit TMainWindowKeys(QObject* window) : QObject(window) { setObjectName(QStringLiteral("MainWindowKeys")); }
  bool eventFilter(QObject* watched, QEvent* event) override { return watched == parent() && MainFormShortCut(event); }
};
}  // namespace

void TakeMainWindowKeys(QWidget* window) {
  if (window && !window->findChild<QObject*>(QStringLiteral("MainWindowKeys"), Qt::FindDirectChildrenOnly))
    window->installEventFilter(new TMainWindowKeys(window));
}

namespace {
bool HelpShown(bool shown) {
  TakeMainWindowKeys(THelpViewer::Instance().Window());
  return shown;
}
}  // namespace

bool TApplication::HelpContext(int context) { return HelpShown(THelpViewer::Instance().ShowContext(context)); }
bool TApplication::HelpKeyword(const String& keyword) {
  return HelpShown(THelpViewer::Instance().ShowKeyword(keyword));
}
bool TApplication::HelpCommand(int command, intptr_t data) {
  // HELP_CONTEXT (1) and HELP_FINDER/HELP_CONTENTS (11/3) are the ones used.
  if (command == 1) return HelpContext(static_cast<int>(data));
  return HelpShown(THelpViewer::Instance().ShowPage(THelpViewer::Instance().PageForKeyword("Contents")));
}

void TApplication::LoopIdle() {
  if (FActionsDirty) {
    Idle();
    return;
  }
  if (FInIdle || !OnIdle) return;
  FInIdle = true;
  try {
    bool done = true;
    OnIdle(this, done);
  } catch (...) {
    FInIdle = false;
    throw;
  }
  FInIdle = false;
}

void TApplication::Idle() {
  if (FInIdle) return;
  FInIdle = true;
  try {
    bool done = true;
    if (OnIdle) OnIdle(this, done);
    FActionsDirty = false;
    for (size_t i = 0; i < FActionLists.size(); ++i) FActionLists[i]->UpdateActions();
  } catch (...) {
    FInIdle = false;
    throw;
  }
  FInIdle = false;
}

void TApplication::RegisterActionList(TActionList* list) {
  FActionLists.push_back(list);
  FActionsDirty = true;
}

void TApplication::UnregisterActionList(TActionList* list) {
  FActionLists.erase(std::remove(FActionLists.begin(), FActionLists.end(), list), FActionLists.end());
}

// ---------------------------------------------------------------------------
// Screen

TScreen::TScreen() : TComponent(nullptr) {}
TScreen::~TScreen() = default;

Integer TScreen::Width() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 0;
}

Integer TScreen::Height() const {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry().height() : 0;
}

TRect TScreen::WorkAreaRect() const {
  QScreen* s = QGuiApplication::primaryScreen();
  if (!s) return {};
  QRect r = s->availableGeometry();
  return Bounds(r.x(), r.y(), r.width(), r.height());
}

TStrings& TScreen::Fonts() {
  if (!FFonts) {
    FFonts = std::make_unique<TStringList>();
    // A family installed by several foundries comes as "Name [foundry]"
    // once for each: the user picks the family, listed once.
    QStringList families;
    for (const QString& f : QFontDatabase::families()) {
      if (QFontDatabase::isPrivateFamily(f)) continue;
      QString name = f;
      if (const qsizetype b = name.lastIndexOf(QLatin1String(" [")); b > 0 && name.endsWith(u']')) name.truncate(b);
      families.push_back(name);
    }
    std::sort(families.begin(), families.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    families.erase(std::unique(families.begin(), families.end(),
                               [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
                   families.end());
    for (const QString& f : families) FFonts->Add(FromQ(f));
  }
  return *FFonts;
}

void TScreen::SetCursor(TCursor value) {
  if (value == FCursor) return;
  FCursor = value;
  // A program without a GUI application (a command-line check, a
  // benchmark) has no cursor: asking for one would abort it.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
  while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
  if (value != crDefault) QGuiApplication::setOverrideCursor(CursorOf(value));
}

TCustomForm* TScreen::ActiveForm() const {
  if (QWidget* w = QApplication::activeWindow()) return FormOfWindow(w);
  return nullptr;
}

namespace {
bool IsMenuWidget(const QWidget* w) { return qobject_cast<const QMenu*>(w) || qobject_cast<const QMenuBar*>(w); }

// The last control with the keyboard focus that was not a menu: a menu bar
// opened from the keyboard and an open menu take the focus while they are
// up, yet their commands are for the control that had it before.
QPointer<QWidget>& LastWorkFocus() {
  static QPointer<QWidget> last;
  static bool watching = false;
  if (!watching && qApp) {
    watching = true;
    if (QWidget* now = QApplication::focusWidget(); now && !IsMenuWidget(now)) last = now;
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget* now) {
      if (now && !IsMenuWidget(now)) last = now;
    });
  }
  return last;
}
}  // namespace

TWinControl* TScreen::ActiveControl() const {
  QPointer<QWidget>& last = LastWorkFocus();
  QWidget* focus = QApplication::focusWidget();
  if (IsMenuWidget(focus) || (!focus && QApplication::activePopupWidget()))
    focus = last && last->isVisible() ? last.data() : nullptr;
  return dynamic_cast<TWinControl*>(TControl::FromWidget(focus));
}

int TScreen::FormCount() const {
  int n = 0;
  for (QWidget* w : QApplication::allWidgets())
    if (w->property(kFormProperty).isValid() && !qobject_cast<QMdiSubWindow*>(w) && !qobject_cast<QMdiArea*>(w)) ++n;
  return n;
}

TCustomForm* TScreen::Forms(int index) const {
  int n = 0;
  for (QWidget* w : QApplication::allWidgets())
    if (w->property(kFormProperty).isValid() && !qobject_cast<QMdiSubWindow*>(w) && !qobject_cast<QMdiArea*>(w))
      if (n++ == index) return FormOfWindow(w);
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

TWaitCursor::TWaitCursor() : FSaved(Screen->GetCursor()) { Screen->SetCursor(crHourGlass); }
TWaitCursor::~TWaitCursor() { Screen->SetCursor(FSaved); }

void BusyNotice(bool begins) {
  if (!Screen || !qApp || QThread::currentThread() != qApp->thread()) return;
  static int depth = 0;
  static std::unique_ptr<TWaitCursor> wait;
  if (begins) {
    if (depth++ == 0) wait = std::make_unique<TWaitCursor>();
  } else if (depth > 0 && --depth == 0) {
    wait.reset();
  }
}

void TCustomForm::SetWindowRegion(const std::vector<TPoint>& polygon) {
  FWindowRegion = polygon;
  QWidget* w = WindowWidget();
  if (!w) return;
  if (polygon.empty()) {
    w->clearMask();
    return;
  }
  QPolygon poly;
  poly.reserve(static_cast<int>(polygon.size()));
  for (const TPoint& p : polygon) poly << QPoint(p.X, p.Y);
  w->setMask(QRegion(poly, Qt::WindingFill));
}
