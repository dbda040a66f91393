/*
 * Maps a Win32-style control API onto Qt widgets. Translation tables and small global helpers turn
 * Qt key codes, modifiers, style hints and mouse grabs into virtual keys, shift states, system
 * metrics and capture calls. Each TControl wraps a QWidget tagged with a property pointing back to
 * it, and an event filter routes that widget's events through DeliverControlEvent into the
 * control's QtEvent. Handler depth and a pending context-menu event are counted, so a deletion
 * asked for with ReleaseWhenIdle is queued only once no handler of the control is running.
 * TWinControl adds keyboard, focus, tab order and an alTop/alBottom/alLeft/alRight/alClient layout
 * pass over its child list.
 */
#include "platform/gui/Controls.h"

#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Forms.h"
#include "platform/gui/GuiPrivate.h"
#include "platform/gui/Menus.h"
#include "platform/gui/QtText.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyle>
#include <QStyleHints>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <algorithm>
#include <map>
#include <optional>

// ---------------------------------------------------------------------------
// Keys

namespace {

// Several Qt keys can share one virtual key (Tab and Backtab, Return and Enter, a punctuation key
// and its shifted symbol), so the pairs map many-to-one.
struct TKeyPair {
  int Qt;
  Word Vk;
};

// Order matters for the reverse lookup, which returns the first pair whose Vk matches: VK_TAB
// gives Qt::Key_Tab, not Key_Backtab, and VK_OEM_1 gives Key_Semicolon, not Key_Colon.
const TKeyPair kKeys[] = {
    {Qt::Key_Backspace, VK_BACK},     {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Clear, VK_CLEAR},        {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},
    {Qt::Key_Shift, VK_SHIFT},        {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},        {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},        {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},            {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},              {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Select, VK_SELECT},      {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Insert, VK_INSERT},
    {Qt::Key_Delete, VK_DELETE},      {Qt::Key_Help, VK_HELP},       {Qt::Key_Meta, VK_LWIN},
    {Qt::Key_Menu, VK_APPS},          {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_Semicolon, VK_OEM_1},    {Qt::Key_Colon, VK_OEM_1},     {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},     {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},    {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2},     {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},    {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},    {Qt::Key_Backslash, VK_OEM_5}, {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},
};

// Shifted digits on a US layout arrive as their symbols; the key is the digit.
const std::pair<int, char> kShiftedDigits[] = {{Qt::Key_Exclam, '1'},   {Qt::Key_At, '2'},
                                               {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
                                               {Qt::Key_Percent, '5'},  {Qt::Key_AsciiCircum, '6'},
                                               {Qt::Key_Ampersand, '7'}, {Qt::Key_Asterisk, '8'},
                                               {Qt::Key_ParenLeft, '9'}, {Qt::Key_ParenRight, '0'}};

}  // namespace

// Letters, digits and F1 to F24 are computed by offset, e.g. Qt::Key_F3 gives VK_F1 + 2 and
// Qt::Key_C gives 'C'. Other keys are looked up in the table, then among the shifted digits, so
// Qt::Key_Exclam gives '1'. An unknown key gives 0, which the key handlers treat as no key.
Word VirtualKeyFromQtKey(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return static_cast<Word>('A' + (qtKey - Qt::Key_A));
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<Word>('0' + (qtKey - Qt::Key_0));
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<Word>(VK_F1 + (qtKey - Qt::Key_F1));
  for (auto& k : kKeys)
    if (k.Qt == qtKey) return k.Vk;
  for (auto& [q, d] : kShiftedDigits)
    if (q == qtKey) return static_cast<Word>(d);
  return 0;
}

// Inverse of VirtualKeyFromQtKey for letters, digits, the 24 function keys and the table. Shifted
// digits are not reversed: '1' always gives Qt::Key_1. Anything else gives 0.
int QtKeyFromVirtualKey(Word key) {
  if (key >= 'A' && key <= 'Z') return Qt::Key_A + (key - 'A');
  if (key >= '0' && key <= '9') return Qt::Key_0 + (key - '0');
  if (key >= VK_F1 && key <= VK_F1 + 23) return Qt::Key_F1 + (key - VK_F1);
  for (auto& k : kKeys)
    if (k.Vk == key) return k.Qt;
  return 0;
}

// The keypad's operators are keys of their own, not shifted digits.
Word VirtualKeyOfEvent(const QKeyEvent* ke) {
  // With the keypad modifier, the operator keys get their own virtual keys. Without this,
  // Key_Asterisk would fall through to the shifted-digit table and become '8', and Key_Plus would
  // become VK_OEM_PLUS.
  if (ke->modifiers() & Qt::KeypadModifier) {
    switch (ke->key()) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Slash: return VK_DIVIDE;
      default: break;
    }
  }
  return VirtualKeyFromQtKey(ke->key());
}

// Only Shift, Control and Alt, and the left, right and middle buttons, are carried over; Meta and
// any other buttons are dropped.
TShiftState ShiftFromQt(Qt::KeyboardModifiers mods, Qt::MouseButtons buttons) {
  TShiftState s;
  if (mods & Qt::ShiftModifier) s.Include(ssShift);
  if (mods & Qt::ControlModifier) s.Include(ssCtrl);
  if (mods & Qt::AltModifier) s.Include(ssAlt);
  if (buttons & Qt::LeftButton) s.Include(ssLeft);
  if (buttons & Qt::RightButton) s.Include(ssRight);
  if (buttons & Qt::MiddleButton) s.Include(ssMiddle);
  return s;
}

// Reads the modifiers and buttons as they are now, not as they were in the event being handled.
TShiftState KeyboardShiftState() {
  return ShiftFromQt(QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

// Emulates the platform call: bit 0x8000 means held, bit 1 means a lock key is toggled on. NumLock
// and CapsLock report only the toggle, never the held bit. Every other key always reads 0.
int16_t GetKeyState(int virtualKey) {
  auto held = [](bool down) { return static_cast<int16_t>(down ? 0x8000 : 0); };
  Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
  switch (virtualKey) {
    case VK_SHIFT: return held(mods & Qt::ShiftModifier);
    case VK_CONTROL: return held(mods & Qt::ControlModifier);
    case VK_MENU: return held(mods & Qt::AltModifier);
    case VK_LBUTTON: return held(QGuiApplication::mouseButtons() & Qt::LeftButton);
    case VK_RBUTTON: return held(QGuiApplication::mouseButtons() & Qt::RightButton);
    case VK_NUMLOCK:
    case VK_CAPITAL: return LockKeyToggled(virtualKey) ? 1 : 0;
    default: return 0;
  }
}

namespace {
// Holds the timestamp of the last input event seen by TControl::QtEvent, which GetMessageTime
// returns; it stays 0 until the first such event.
Cardinal& LastMessageTime() {
  static Cardinal time = 0;
  return time;
}
}  // namespace

// All four scroll-bar dimensions answer with the style's single scroll-bar extent, and both drag
// thresholds with the start-drag distance. Any index not listed returns 0.
int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return QApplication::style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    case SM_CXDRAG:
    case SM_CYDRAG: return QGuiApplication::styleHints()->startDragDistance();
    case SM_CYBORDER: return 1;
    default: return 0;
  }
}

// Only SPI_GETWHEELSCROLLLINES is answered. It writes an unsigned through value; any other action,
// or a null value, returns false and writes nothing.
bool SystemParametersInfo(unsigned action, unsigned, void* value, unsigned) {
  if (action != SPI_GETWHEELSCROLLLINES || !value) return false;
  *static_cast<unsigned*>(value) = static_cast<unsigned>(QGuiApplication::styleHints()->wheelScrollLines());
  return true;
}

Cardinal GetDoubleClickTime() {
  return static_cast<Cardinal>(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

// The Qt input-event timestamp, in milliseconds, as stored by QtEvent.
Cardinal GetMessageTime() { return LastMessageTime(); }

bool GetCursorPos(TPoint& point) {
  const QPoint p = QCursor::pos();
  point = TPoint(p.x(), p.y());
  return true;
}

// Returns the control that held the mouse before. A null control, or one without a widget, grabs
// nothing but still returns the previous holder.
TControl* SetCapture(TControl* control) {
  TControl* previous = GetCapture();
  if (QWidget* w = WidgetOf(control)) w->grabMouse();
  return previous;
}

// Returns true whether or not any widget held the mouse.
bool ReleaseCapture() {
  if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
  return true;
}

// FromWidget walks up the parents, so a grabbing inner widget maps to the nearest enclosing
// control.
TControl* GetCapture() { return TControl::FromWidget(QWidget::mouseGrabber()); }

// Either axis reaching the threshold counts: with a distance of 10, a move from (0,0) to (12,3) is
// a drag.
bool DragDetect(TPoint pressedAt, TPoint now) {
  const int limit = QGuiApplication::styleHints()->startDragDistance();
  return std::abs(now.X - pressedAt.X) >= limit || std::abs(now.Y - pressedAt.Y) >= limit;
}

// Splits at the first '|': "Save|Saves the file" gives "Save" here and "Saves the file" from
// GetLongHint. Without a bar, both return the whole hint.
String GetShortHint(const String& hint) {
  size_t bar = hint.find('|');
  return bar == String::npos ? hint : hint.substr(0, bar);
}

String GetLongHint(const String& hint) {
  size_t bar = hint.find('|');
  return bar == String::npos ? hint : hint.substr(bar + 1);
}

// ---------------------------------------------------------------------------
// The filter that hands a control's widget events to the control.

class TControlFilter : public QObject {
public:
  explicit TControlFilter(TControl* control) : FControl(control) {}
  // Acts only on the control's own widget; events for any other watched object pass through. The
  // return value tells Qt whether the control consumed the event.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (watched != WidgetOf(FControl)) return false;
    return DeliverControlEvent(FControl, e);
  }

private:
  // The filter does not own this pointer; the control owns the filter through its TImpl.
  TControl* FControl;
};

struct TControl::TImpl {
  // A QPointer reads null once Qt destroys the widget, so code that checks Widget() sees the loss.
  QPointer<QWidget> Widget;
  std::unique_ptr<TControlFilter> Filter;
  // Its lifetime is what every QPointer "alive" check in this file watches, and the destructor
  // resets it first.
  std::unique_ptr<TMessageReceiver> Receiver;
  // One handler per message number; SetMessageHandler replaces any earlier one, and WndProc skips
  // an empty function.
  std::map<Cardinal, std::function<void(TMessage&)>> Handlers;
  // Handlers of the control on the stack, and a deletion waiting for none.
  int HandlerDepth = 0;
  // Set once by ReleaseWhenIdle and never cleared, so later calls return early.
  bool ReleasePending = false;
  // The mouse captured by TakeOverMousePress, till the release.
  bool PressCaptured = false;
  // Where the double click being handled was pressed (client coordinates).
  std::optional<TPoint> DblClickAt;
  // A right press reached the control's widget (or a child of it): the
  // toolkit keeps that widget to send it the press's context menu event
  // once the press's handlers are over, so the control must outlive that.
  bool ContextMenuDue = false;
};

namespace {

// Deleted from the application object once the event loop runs: never
// from inside the toolkit's delivery to the control.
void QueueRelease(TControl* control) {
  // The queued call runs on qApp, so it still runs after the control is gone; the guard on the
  // receiver then makes it do nothing. If the control is inside a handler again when it runs, it
  // skips the delete and relies on that handler's exit (RunControlHandler or endWait) to queue it
  // anew.
  const QPointer<QObject> alive(control->MessageReceiver());
  QMetaObject::invokeMethod(
      qApp,
      [control, alive] {
        // Entered again meanwhile: leaving that handler queues it anew.
        if (alive && !control->InHandler()) delete control;
      },
      Qt::QueuedConnection);
}

}  // namespace

// Wraps a handler in the depth count. Only after it returns, and only if the control survived,
// does the count drop; reaching 0 with a release pending queues the delete. If the handler deleted
// the control, FImpl is gone and is not touched.
void RunControlHandler(TControl* control, const std::function<void()>& handler) {
  // The handler may delete the control (its receiver goes first).
  const QPointer<QObject> alive(control->MessageReceiver());
  ++control->FImpl->HandlerDepth;
  GuardedCall(handler);
  if (!alive) return;
  if (--control->FImpl->HandlerDepth == 0 && control->FImpl->ReleasePending) QueueRelease(control);
}

// Set only while DblClick runs for a left double click; it returns false at any other time.
bool TControl::DblClickPoint(TPoint& point) const {
  if (!FImpl->DblClickAt) return false;
  point = *FImpl->DblClickAt;
  return true;
}

// A context menu event still awaited also counts, so a queued deletion waits past it.
bool TControl::InHandler() const { return FImpl->HandlerDepth > 0 || FImpl->ContextMenuDue; }

// Before the control's QtEvent sees an event, this tracks spontaneous right presses: the first
// sets ContextMenuDue so the control outlives the context menu event Qt will send. That event, or
// a queued fallback on the next loop pass, ends the wait. endWait then queues a pending release,
// but only when no handler is on the stack; otherwise the outermost RunControlHandler queues it.
bool DeliverControlEvent(TControl* control, QEvent* e) {
  // The wait over: a release asked for meanwhile can come now.
  auto endWait = [](TControl* c) {
    TControl::TImpl& impl = *c->FImpl;
    if (!impl.ContextMenuDue) return;
    impl.ContextMenuDue = false;
    if (impl.HandlerDepth == 0 && impl.ReleasePending) QueueRelease(c);
  };
  TControl::TImpl& impl = *control->FImpl;
  if (e->type() == QEvent::ContextMenu) {
    endWait(control);
  } else if (e->type() == QEvent::MouseButtonPress && e->spontaneous() &&
             static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && !impl.ContextMenuDue) {
    // Only the widget the window system's press went to gets that event
    // (the parents the press goes on to do not).
    impl.ContextMenuDue = true;
    // No context menu event comes when the press lies outside the window's
    // own widget: the wait ends once the event loop runs again.
    const QPointer<QObject> alive(control->MessageReceiver());
    // The fallback covers presses that never produce a context menu event; the receiver guard
    // skips it if the control is already gone.
    QMetaObject::invokeMethod(
        qApp,
        [control, alive, endWait] {
          if (alive) endWait(control);
        },
        Qt::QueuedConnection);
  }
  // One pointer: the handler is held without an allocation, which could
  // fail under memory exhaustion where nothing may raise (inside the
  // toolkit, a window being destroyed).
  struct {
    // The handler's lambda captures only a pointer to this stack struct, and the result comes back
    // through Consumed.
    TControl* Control;
    QEvent* Event;
    bool Consumed = false;
  } call{control, e};
  // QtEvent's verdict becomes Consumed. If the handler deleted the control, Consumed stays false,
  // so the widget's own processing still goes ahead.
  RunControlHandler(control, [to = &call] { to->Consumed = to->Control->QtEvent(to->Event); });
  return call.Consumed;
}

// Deletion is always asynchronous. Called outside any handler, it queues now; inside one, the
// handler's exit or the end of a context-menu wait queues it. Repeated calls do nothing more.
void TControl::ReleaseWhenIdle() {
  if (FImpl->ReleasePending) return;
  FImpl->ReleasePending = true;
  if (FImpl->HandlerDepth == 0) QueueRelease(this);
}

namespace {
// The name of the widget property holding the owning control's pointer; SetWidget writes it and
// FromWidget reads it.
const char* const kControlProperty = "qy_control";
}

// The receiver must exist before any event can arrive. A font change pushes the new font and text
// colour to the widget.
TControl::TControl(TComponent* AOwner) : TComponent(AOwner), FImpl(std::make_unique<TImpl>()) {
  FImpl->Receiver = std::make_unique<TMessageReceiver>(this);
  Font.OnChange = [this](TObject*) { FontChanged(); };
}

// The receiver goes first, so queued lambdas and alive checks see the control as gone. The filter
// and property are detached before the widget is deleted, so events during the widget's
// destruction are not routed here and FromWidget no longer finds this control.
TControl::~TControl() {
  FImpl->Receiver.reset();  // drops messages still queued for us
  if (FParent) FParent->RemoveControl(this);
  if (FImpl->Widget) {
    FImpl->Widget->removeEventFilter(FImpl->Filter.get());
    FImpl->Widget->setProperty(kControlProperty, QVariant());
    delete FImpl->Widget.data();
  }
}

// Marks the left button as pressed and grabs the mouse, so the release comes here even off the
// widget. It does nothing for a missing or hidden widget. The grab ends on a left release, or on a
// move without the left button.
void TControl::TakeOverMousePress() {
  QWidget* w = Widget();
  if (!w || !w->isVisible()) return;
  FPressed = true;
  FImpl->PressCaptured = true;
  w->grabMouse();
}

// Sends a left release at the current cursor position synchronously, so the normal release path
// runs: MouseUp, maybe Click, and the end of the press capture. It does nothing unless a press is
// under way.
void TControl::EndMousePress() {
  QWidget* w = Widget();
  if (!w || !FPressed) return;
  const QPointF global = QCursor::pos();
  QMouseEvent release(QEvent::MouseButtonRelease, w->mapFromGlobal(global), global, Qt::LeftButton, Qt::NoButton,
                      QGuiApplication::keyboardModifiers());
  QCoreApplication::sendEvent(w, &release);
}

// Releases the grab only if this widget still holds it; a grab since taken by another widget is
// left alone.
void TControl::EndPressCapture() {
  if (!FImpl->PressCaptured) return;
  FImpl->PressCaptured = false;
  if (QWidget::mouseGrabber() == Widget()) Widget()->releaseMouse();
}

QWidget* TControl::Widget() const { return FImpl->Widget.data(); }
QWidget* WidgetOf(const TControl* control) { return control ? control->Widget() : nullptr; }
TPoint ClientOriginOf(const TControl* control) { return control ? control->ClientOrigin() : TPoint(); }
QObject* TControl::MessageReceiver() const { return FImpl->Receiver.get(); }
// Geometry, parenting and stacking go through GeometryWidget, while painting, focus and events use
// Widget.
QWidget* TControl::GeometryWidget() const { return Widget(); }

// The first ancestor carrying the property wins, so an inner widget of a composite control maps to
// that control; null if none does.
TControl* TControl::FromWidget(QWidget* widget) {
  for (QWidget* w = widget; w; w = w->parentWidget()) {
    QVariant v = w->property(kControlProperty);
    if (v.isValid()) return static_cast<TControl*>(v.value<void*>());
  }
  return nullptr;
}

// One filter is created and reused if the widget is replaced. Hover is turned on so Enter and
// Leave arrive. If bounds were set before, they are pushed to the widget; if not, they are taken
// from it.
void TControl::SetWidget(QWidget* widget) {
  FImpl->Widget = widget;
  if (!widget) return;
  widget->setProperty(kControlProperty, QVariant::fromValue<void*>(this));
  if (!FImpl->Filter) FImpl->Filter = std::make_unique<TControlFilter>(this);
  widget->installEventFilter(FImpl->Filter.get());
  widget->setAttribute(Qt::WA_Hover, true);
  if (FBounds.Width() > 0 || FBounds.Height() > 0)
    widget->setGeometry(FBounds.Left, FBounds.Top, FBounds.Width(), FBounds.Height());
  else
    FBounds = Bounds(widget->x(), widget->y(), widget->width(), widget->height());
}

// The bounds are read before leaving the old parent and then placed at the new parent's client
// origin. Visibility is applied again only under a parent, since Qt hides a widget when it changes
// parent. InsertControl runs last, so alignment sees the widget already placed.
void TControl::SetParent(TWinControl* AParent) {
  if (AParent == FParent) return;
  TRect bounds = BoundsRect();
  if (FParent) FParent->RemoveControl(this);
  FParent = AParent;
  if (QWidget* w = GeometryWidget()) {
    const TPoint o = ClientOriginOf(AParent);
    w->setParent(AParent ? AParent->ClientWidget() : nullptr);
    w->setGeometry(bounds.Left + o.X, bounds.Top + o.Y, bounds.Width(), bounds.Height());
    if (AParent) w->setVisible(FVisible);
  }
  if (FParent) FParent->InsertControl(this);
}

// A window's x() and y() include the frame the window manager draws, while
// SetBounds places the inside of it; reading the inside too keeps a saved
// position from creeping by the frame on every restore.
Integer TControl::GetLeft() const {
  // Positions are relative to the parent's client area: the parent's client origin is subtracted
  // from the widget position. Without a widget, the stored bounds answer.
  QWidget* w = GeometryWidget();
  return w ? w->geometry().x() - ClientOriginOf(FParent).X : FBounds.Left;
}
Integer TControl::GetTop() const {
  QWidget* w = GeometryWidget();
  return w ? w->geometry().y() - ClientOriginOf(FParent).Y : FBounds.Top;
}
Integer TControl::GetWidth() const {
  QWidget* w = GeometryWidget();
  return w ? w->width() : FBounds.Width();
}
Integer TControl::GetHeight() const {
  QWidget* w = GeometryWidget();
  return w ? w->height() : FBounds.Height();
}

// Negative sizes are clamped to 0, and FBounds holds parent-client coordinates. With a client
// origin of (0,20), SetBounds(5,5,100,-3) puts the widget at (5,25) sized 100x0. A windowed
// control then lays out its own children. The parent is told unless it is in its own align pass,
// so a child placed by that pass does not restart it.
void TControl::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  AWidth = std::max(0, AWidth);
  AHeight = std::max(0, AHeight);
  FBounds = Bounds(ALeft, ATop, AWidth, AHeight);
  const TPoint o = ClientOriginOf(FParent);
  if (QWidget* w = GeometryWidget()) w->setGeometry(ALeft + o.X, ATop + o.Y, AWidth, AHeight);
  if (auto* self = dynamic_cast<TWinControl*>(this)) self->AlignControls();
  if (FParent && !FParent->FAligning) FParent->ChildBoundsChanged(this);
}

// Only aligned children make the parent lay out again; free-placed ones change nothing.
void TWinControl::ChildBoundsChanged(TControl* Control) {
  if (Control->GetAlign() != alNone) AlignControls();
}

// Always starts at (0,0) and has the widget's full size, or the stored size when there is no
// widget.
TRect TControl::GetClientRect() const {
  QWidget* w = Widget();
  return w ? Rect(0, 0, w->width(), w->height()) : Rect(0, 0, FBounds.Width(), FBounds.Height());
}

// Keeps the non-client margin: width 120 with client width 100, set to 200, gives width 220.
void TControl::SetClientWidth(Integer v) { SetWidth(GetWidth() - ClientWidth() + v); }
void TControl::SetClientHeight(Integer v) { SetHeight(GetHeight() - ClientHeight() + v); }

// Widget-local coordinates include the client origin, so it is added before mapping. Without a
// widget, the point comes back unchanged.
TPoint TControl::ClientToScreen(TPoint p) const {
  QWidget* w = Widget();
  if (!w) return p;
  const TPoint o = ClientOrigin();
  QPoint g = w->mapToGlobal(QPoint(p.X + o.X, p.Y + o.Y));
  return {g.x(), g.y()};
}

TPoint TControl::ScreenToClient(TPoint p) const {
  QWidget* w = Widget();
  if (!w) return p;
  const TPoint o = ClientOrigin();
  QPoint l = w->mapFromGlobal(QPoint(p.X, p.Y));
  return {l.x() - o.X, l.y() - o.Y};
}

// A change re-runs the parent's layout. A control without a parent just stores the value.
void TControl::SetAlign(TAlign value) {
  if (value == FAlign) return;
  FAlign = value;
  if (FParent) FParent->AlignControls();
}

// VisibleChanging runs before the state changes. A widget with neither a control parent nor a Qt
// parent is only ever hidden here, never shown. The parent is told, and it lays out again for
// aligned children.
void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  VisibleChanging();
  FVisible = value;
  if (QWidget* w = GeometryWidget())
    if (FParent || !value || w->parentWidget()) w->setVisible(value);
  if (FParent) FParent->ChildVisibleChanged(this);
  if (FParent && FAlign != alNone) FParent->AlignControls();
}

// Every control up the parent chain must be marked visible, and the widget must really be shown.
bool TControl::Showing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  QWidget* w = Widget();
  return w && w->isVisible();
}

void TControl::SetEnabled(bool value) {
  FEnabled = value;
  if (QWidget* w = Widget()) w->setEnabled(value);
}

void TControl::SetColor(TColor value) {
  FColor = value;
  ApplyColor();
}

// clDefault and clNone turn off background fill, so the style's background shows through. Any
// other colour sets Window, Base and Button in every colour group and turns fill on.
void TControl::ApplyColor() {
  QWidget* w = Widget();
  if (!w) return;
  if (FColor == clDefault || FColor == clNone) {
    w->setAutoFillBackground(false);
    return;
  }
  const QColor c = QColorOf(FColor);
  QPalette pal = w->palette();
  pal.setColor(QPalette::Window, c);
  pal.setColor(QPalette::Base, c);
  pal.setColor(QPalette::Button, c);
  w->setPalette(pal);
  w->setAutoFillBackground(true);
}

// Sets the font and the text colour for the Active and Inactive groups only; the Disabled group is
// left alone.
void TControl::FontChanged() {
  QWidget* w = Widget();
  if (!w) return;
  w->setFont(Font.QtFont());
  const QColor c = QColorOf(Font.GetColor());
  QPalette pal = w->palette();
  // The font's colour is the text of an enabled control: a disabled one keeps
  // the style's dimmed text, so that it looks unavailable.
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      pal.setColor(group, role, c);
  w->setPalette(pal);
}

// The text lives only in FText; no widget is touched here.
String TControl::GetText() const { return FText; }
void TControl::SetText(const String& value) { FText = value; }

// The tooltip shows the short part; the long part goes to the application hint when the mouse
// enters.
void TControl::SetHint(const String& value) {
  FHint = value;
  if (QWidget* w = Widget()) w->setToolTip(ToQ(GetShortHint(value)));
}

void TControl::SetMouseTransparent(bool value) {
  if (QWidget* w = Widget()) w->setAttribute(Qt::WA_TransparentForMouseEvents, value);
}

// crDefault removes the widget's own cursor, so the parent widget's cursor shows.
void TControl::SetCursor(TCursor value) {
  FCursor = value;
  QWidget* w = Widget();
  if (!w) return;
  if (value == crDefault)
    w->unsetCursor();
  else
    w->setCursor(CursorOf(value));
}

// Free notification makes the menu's deletion reach Notification, which clears the pointer.
void TControl::SetPopupMenu(TPopupMenu* menu) {
  if (FPopupMenu == menu) return;
  if (FPopupMenu) FPopupMenu->RemoveFreeNotification(this);
  FPopupMenu = menu;
  if (menu) menu->FreeNotification(this);
}

void TControl::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FPopupMenu) FPopupMenu = nullptr;
}

// Invalidate schedules a paint; Update and Repaint both paint at once.
void TControl::Invalidate() {
  if (QWidget* w = Widget()) w->update();
}
void TControl::Update() {
  if (QWidget* w = Widget()) w->repaint();
}
void TControl::Repaint() {
  if (QWidget* w = Widget()) w->repaint();
}
void TControl::BringToFront() {
  if (QWidget* w = GeometryWidget()) w->raise();
}
void TControl::SendToBack() {
  if (QWidget* w = GeometryWidget()) w->lower();
}

// Messages without a registered handler are dropped.
void TControl::WndProc(TMessage& Message) {
  auto it = FImpl->Handlers.find(Message.Msg);
  if (it != FImpl->Handlers.end() && it->second) it->second(Message);
}

void TControl::SetMessageHandler(Cardinal msg, std::function<void(TMessage&)> handler) {
  FImpl->Handlers[msg] = std::move(handler);
}

// Goes through SendMessage, so it reaches WndProc and any registered handler.
intptr_t TControl::Perform(Cardinal msg, intptr_t wParam, intptr_t lParam) {
  return SendMessage(this, msg, wParam, lParam);
}

void TControl::Click() {
  TAskingWindow asking(Widget());
  if (OnClick) OnClick(this);
}

void TControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseDown) OnMouseDown(this, Button, Shift, X, Y);
}
void TControl::MouseMove(TShiftState Shift, int X, int Y) {
  if (OnMouseMove) OnMouseMove(this, Shift, X, Y);
}
void TControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnMouseUp) OnMouseUp(this, Button, Shift, X, Y);
}
void TControl::DoContextPopup(TPoint MousePos, bool& Handled) {
  if (OnContextPopup) OnContextPopup(this, MousePos, Handled);
}

void TControl::DblClick() {
  if (OnDblClick) OnDblClick(this);
}
bool TControl::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  bool handled = false;
  if (OnMouseWheel) OnMouseWheel(this, Shift, WheelDelta, MousePos, handled);
  return handled;
}
void TControl::Resize() {
  if (OnResize) OnResize(this);
}

namespace {
// Only the three main buttons map; for any other, QtEvent ignores the press or release.
bool ButtonOf(Qt::MouseButton b, TMouseButton& out) {
  switch (b) {
    case Qt::LeftButton: out = mbLeft; return true;
    case Qt::RightButton: out = mbRight; return true;
    case Qt::MiddleButton: out = mbMiddle; return true;
    default: return false;
  }
}
}  // namespace

// Translates widget events into the virtual mouse, wheel, resize, context and hover callbacks. It
// returns true only when a wheel or context-menu handler takes the event; mouse events always go
// on to the widget.
bool TControl::QtEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // Records the input time for GetMessageTime before any callback runs.
      LastMessageTime() = static_cast<Cardinal>(static_cast<QInputEvent*>(event)->timestamp());
      break;
    default: break;
  }
  // Subtracted from widget-local positions to get client coordinates.
  const QPoint origin(ClientOrigin().X, ClientOrigin().Y);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
      auto* me = static_cast<QMouseEvent*>(event);
      TMouseButton button;
      if (!ButtonOf(me->button(), button)) return false;
      TShiftState shift = ShiftFromQt(me->modifiers(), me->buttons());
      const QPoint p = me->position().toPoint() - origin;
      // A double click reaches MouseDown with ssDouble, after DblClick. The TAt guard resets
      // DblClickAt when DblClick returns or throws.
      if (event->type() == QEvent::MouseButtonDblClick) {
        shift.Include(ssDouble);
        if (button == mbLeft) {
          // Handled late (a busy machine), the pointer may be elsewhere by
          // now: the click's own place is the one that counts.
          struct TAt {
            std::optional<TPoint>& At;
            ~TAt() { At.reset(); }
          } at{FImpl->DblClickAt};
          at.At = TPoint(p.x(), p.y());
          DblClick();
        }
      }
      // Only a left press counts as pressed for click and capture handling.
      FPressed = button == mbLeft;
      MouseDown(button, shift, p.x(), p.y());
      return false;
    }
    case QEvent::MouseButtonRelease: {
      auto* me = static_cast<QMouseEvent*>(event);
      TMouseButton button;
      if (!ButtonOf(me->button(), button)) return false;
      const QPoint p = me->position().toPoint() - origin;
      // Click fires only on a left release after a left press, when FClickOnMouseUp is set and the
      // release lands inside the widget. p + origin restores widget coordinates, so a press
      // dragged off the widget and released there gives no click.
      bool wasPressed = FPressed && button == mbLeft;
      FPressed = false;
      if (button == mbLeft) EndPressCapture();
      MouseUp(button, ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y());
      if (wasPressed && FClickOnMouseUp && Widget() && Widget()->rect().contains(p + origin)) Click();
      return false;
    }
    case QEvent::MouseMove: {
      auto* me = static_cast<QMouseEvent*>(event);
      // A move without the button: its release went elsewhere (a dialog
      // that came up meanwhile), and the mouse is everyone's again.
      if (!(me->buttons() & Qt::LeftButton) && FImpl->PressCaptured) {
        FPressed = false;
        EndPressCapture();
      }
      const QPoint p = me->position().toPoint() - origin;
      MouseMove(ShiftFromQt(me->modifiers(), me->buttons()), p.x(), p.y());
      return false;
    }
    case QEvent::Wheel: {
      auto* we = static_cast<QWheelEvent*>(event);
      // Touchpads send fractions of a notch: hand on whole notches only.
      FWheelAccum += we->angleDelta().y();
      bool handled = false;
      while (FWheelAccum >= 120 || FWheelAccum <= -120) {
        int delta = FWheelAccum > 0 ? 120 : -120;
        FWheelAccum -= delta;
        QPoint g = we->globalPosition().toPoint();
        handled = DoMouseWheel(ShiftFromQt(we->modifiers(), we->buttons()), delta, {g.x(), g.y()}) || handled;
      }
      return handled;
    }
    case QEvent::Resize: Resize(); return false;
    case QEvent::ContextMenu: {
      auto* ce = static_cast<QContextMenuEvent*>(event);
      // From the keyboard the position is (-1, -1), as callers expect.
      TPoint pos = ce->reason() == QContextMenuEvent::Keyboard ? TPoint(-1, -1)
                                                                : TPoint(ce->x() - origin.x(), ce->y() - origin.y());
      bool handled = false;
      DoContextPopup(pos, handled);
      if (handled) return true;
      // Shown only if OnContextPopup left it unhandled and the menu pops up on its own; the event
      // is then consumed.
      if (FPopupMenu && FPopupMenu->AutoPopup) {
        FPopupMenu->PopupComponent = this;
        FPopupMenu->Popup(ce->globalPos().x(), ce->globalPos().y());
        return true;
      }
      return false;
    }
    case QEvent::Enter:
      if (OnMouseEnter) OnMouseEnter(this);
      // The long part of the hint goes to the application, while the tooltip shows the short part.
      if (Application && !FHint.empty()) Application->SetHint(GetLongHint(FHint));
      return false;
    case QEvent::Leave:
      if (OnMouseLeave) OnMouseLeave(this);
      // Sent through Perform, so a handler registered for CM_MOUSELEAVE runs after OnMouseLeave.
      Perform(CM_MOUSELEAVE);
      return false;
    default: return false;
  }
}

// ---------------------------------------------------------------------------

TWinControl::TWinControl(TComponent* AOwner) : TControl(AOwner) { FClickOnMouseUp = false; }

// Children are detached first, so their own destructors do not call RemoveControl on this control.
TWinControl::~TWinControl() {
  for (TControl* c : FControls) c->FParent = nullptr;
  FControls.clear();
}

QWidget* TWinControl::ClientWidget() const { return Widget(); }
QWidget* ClientWidgetOf(const TWinControl* control) { return control ? control->ClientWidget() : nullptr; }

// A windowed child without a tab order goes last: with two windowed siblings already present it
// gets 2. ChildInserted and the layout pass run afterwards.
void TWinControl::InsertControl(TControl* control) {
  FControls.push_back(control);
  if (auto* win = dynamic_cast<TWinControl*>(control); win && win->FTabOrder < 0) {
    int count = 0;
    for (TControl* c : FControls)
      if (c != control && dynamic_cast<TWinControl*>(c)) ++count;
    win->FTabOrder = count;
  }
  ChildInserted(control);
  if (control->GetAlign() != alNone) AlignControls();
}

// Every copy of the pointer is removed. While this control is being destroyed, the hooks and
// layout are skipped.
void TWinControl::RemoveControl(TControl* control) {
  FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
  if (Destroying()) return;
  ChildRemoved(control);
  if (control->GetAlign() != alNone) AlignControls();
}

// Re-applies each child's stored bounds at the current client origin, with no alignment.
void TWinControl::PlaceChildren() {
  const TPoint o = ClientOrigin();
  for (TControl* c : FControls)
    if (QWidget* gw = c->GeometryWidget())
      gw->setGeometry(c->FBounds.Left + o.X, c->FBounds.Top + o.Y, c->FBounds.Width(), c->FBounds.Height());
}

// True for the control itself as well as for any descendant.
bool TWinControl::ContainsControl(const TControl* control) const {
  for (const TControl* c = control; c; c = c->GetParent())
    if (c == this) return true;
  return false;
}

TRect TWinControl::AlignRect() const { return GetClientRect(); }

// Only the call that brings the lock to 0 lays out again; with no lock held it does nothing.
void TWinControl::EnableAlign() {
  if (FAlignLock > 0 && --FAlignLock == 0) AlignControls();
}

// Skipped while the lock is held or a pass is already running. Kinds go in a fixed order, each
// shrinking the free rectangle r. In a 300x200 client, a 30-high alTop, a 50-wide alLeft and an
// alClient end at (0,0,300,30), (0,30,50,170) and (50,30,250,170). Whatever remains goes to
// AlignedRemainder.
void TWinControl::AlignControls() {
  if (FAlignLock > 0 || FAligning) return;
  FAligning = true;
  TRect r = AlignRect();
  const TPoint o = ClientOrigin();
  // Writes FBounds directly, not through SetBounds, so no ChildBoundsChanged fires. A windowed
  // child's own children are laid out at once.
  auto place = [o](TControl* c, int l, int t, int w, int h) {
    c->FBounds = Bounds(l, t, std::max(0, w), std::max(0, h));
    if (QWidget* gw = c->GeometryWidget()) gw->setGeometry(l + o.X, t + o.Y, std::max(0, w), std::max(0, h));
    if (auto* win = dynamic_cast<TWinControl*>(c)) win->AlignControls();
  };
  for (TAlign kind : {alTop, alBottom, alLeft, alRight, alClient}) {
    std::vector<TControl*> list;
    for (TControl* c : FControls)
      if (c->GetAlign() == kind && c->GetVisible()) list.push_back(c);
    // Those nearer the edge they align to come first.
    std::stable_sort(list.begin(), list.end(), [kind](TControl* a, TControl* b) {
      switch (kind) {
        case alTop: return a->GetTop() < b->GetTop();
        case alBottom: return a->GetTop() + a->GetHeight() > b->GetTop() + b->GetHeight();
        case alLeft: return a->GetLeft() < b->GetLeft();
        case alRight: return a->GetLeft() + a->GetWidth() > b->GetLeft() + b->GetWidth();
        // alClient children keep their list order and all get the same remaining rectangle.
        default: return false;
      }
    });
    for (TControl* c : list) {
      switch (kind) {
        case alTop:
          place(c, r.Left, r.Top, r.Width(), c->GetHeight());
          r.Top += c->GetHeight();
          break;
        case alBottom:
          place(c, r.Left, r.Bottom - c->GetHeight(), r.Width(), c->GetHeight());
          r.Bottom -= c->GetHeight();
          break;
        case alLeft:
          place(c, r.Left, r.Top, c->GetWidth(), r.Height());
          r.Left += c->GetWidth();
          break;
        case alRight:
          place(c, r.Right - c->GetWidth(), r.Top, c->GetWidth(), r.Height());
          r.Right -= c->GetWidth();
          break;
        case alClient: place(c, r.Left, r.Top, r.Width(), r.Height()); break;
        default: break;
      }
    }
  }
  // The rectangle left after all aligned children.
  AlignedRemainder(r);
  FAligning = false;
}

// The focus moves inside the window only: a control never brings its window
// to the front nor takes the keyboard from the program the user works in
// (a timer's hide, a resize). In a window that is not active it is the
// control that has the keyboard once the user activates the window.
void TWinControl::SetFocus() {
  // The call runs inside RunControlHandler, so a release asked for during the focus change waits
  // until setFocus returns.
  QWidget* w = Widget();
  if (!w) return;
  // The focus leaving another control runs its handlers, which may close
  // this one: it stays on the stack, as in a handler of its own, till the
  // toolkit is done with it.
  RunControlHandler(this, [w] { w->setFocus(Qt::OtherFocusReason); });
}

// True when the focus widget is this widget, this widget's focus proxy, or a widget whose proxy is
// this one.
bool TWinControl::Focused() const {
  QWidget* w = Widget();
  if (!w) return false;
  QWidget* f = QApplication::focusWidget();
  return f && (f == w || f == w->focusProxy() || (f->focusProxy() == w));
}

// Every control up the chain must be visible and enabled.
bool TWinControl::CanFocus() const {
  for (const TControl* c = this; c; c = c->GetParent())
    if (!c->GetVisible() || !c->GetEnabled()) return false;
  return Widget() != nullptr;
}

// Siblings are sorted by their current order, this control is inserted at the clamped value, and
// all are renumbered 0..n-1. With siblings at 0, 1 and 2, a value of 1 moves the old 1 and 2 to 2
// and 3. A value of 99 with three siblings gives 3, and -5 gives 0. Qt's tab chain follows for
// neighbours that both have widgets.
void TWinControl::SetTabOrder(int value) {
  FTabOrder = value;
  if (!FParent) return;
  std::vector<TWinControl*> siblings;
  for (TControl* c : FParent->FControls)
    if (auto* w = dynamic_cast<TWinControl*>(c); w && w != this) siblings.push_back(w);
  std::stable_sort(siblings.begin(), siblings.end(),
                   [](TWinControl* a, TWinControl* b) { return a->FTabOrder < b->FTabOrder; });
  size_t at = static_cast<size_t>(std::clamp(value, 0, static_cast<int>(siblings.size())));
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(at), this);
  for (size_t i = 0; i < siblings.size(); ++i) siblings[i]->FTabOrder = static_cast<int>(i);
  for (size_t i = 1; i < siblings.size(); ++i)
    if (siblings[i - 1]->Widget() && siblings[i]->Widget())
      QWidget::setTabOrder(siblings[i - 1]->Widget(), siblings[i]->Widget());
}

// True when a handler zeroed the key, meaning it was swallowed.
bool TWinControl::DoKeyDown(Word& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
  return Key == 0;
}
bool TWinControl::DoKeyUp(Word& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
  return Key == 0;
}
bool TWinControl::DoKeyPress(char16_t& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
  return Key == 0;
}
void TWinControl::DoEnter() {
  if (OnEnter) OnEnter(this);
}
void TWinControl::DoExit() {
  if (OnExit) OnExit(this);
}

// Keys a focused child did not take travel up to its parents; only the
// focused control sees them, as on the platform the design knew.
bool TWinControl::KeyFromFocusedChild() const {
  // True when the focus sits in a descendant widget that belongs to another control, so keys Qt
  // passes up from it are ignored here. Inner widgets of this same control still count as its own.
  QWidget* w = Widget();
  QWidget* f = QApplication::focusWidget();
  return w && f && f != w && w->isAncestorOf(f) && TControl::FromWidget(f) != this;
}

// Adds keyboard, focus and layout handling before falling back to TControl::QtEvent.
bool TWinControl::QtEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress: {
      // FReinjecting lets the replaced press below pass through to the widget unhandled.
      if (FReinjecting || KeyFromFocusedChild()) return false;
      auto* ke = static_cast<QKeyEvent*>(event);
      Word key = VirtualKeyOfEvent(ke);
      TShiftState shift = ShiftFromQt(ke->modifiers(), Qt::NoButton);
      QString text = ke->text();
      // FKeyText holds the event's text only while DoKeyDown runs.
      FKeyText = text.toStdU16String();
      const bool down = key != 0 && DoKeyDown(key, shift);
      FKeyText.clear();
      if (down) return true;
      // Character handling applies only to text typed without Control or Alt.
      if (text.isEmpty() || (ke->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return false;
      QString typed;
      bool changed = false;
      // Each character goes through DoKeyPress: zeroed ones are dropped and altered ones replaced.
      // If a handler turns "a" into 'A', the widget gets "A"; if all are dropped, nothing is sent
      // but the press is still consumed.
      for (QChar ch : text) {
        // Control characters (Backspace, Return, Escape, Tab) arrive too.
        char16_t c = ch.unicode();
        bool swallowed = DoKeyPress(c);
        if (swallowed) {
          changed = true;
          continue;
        }
        if (c != ch.unicode()) changed = true;
        typed += QChar(c);
      }
      // Untouched text lets the widget handle the original event.
      if (!changed) return false;
      if (!typed.isEmpty() && Widget()) {
        // Sent synchronously, so FReinjecting is set only for this one delivery.
        QKeyEvent replaced(QEvent::KeyPress, ke->key(), ke->modifiers(), typed, ke->isAutoRepeat());
        FReinjecting = true;
        QCoreApplication::sendEvent(Widget(), &replaced);
        FReinjecting = false;
      }
      return true;
    }
    // Accepting ShortcutOverride makes Qt deliver the key as a normal press instead of firing a
    // shortcut.
    case QEvent::ShortcutOverride: {
      if (KeyFromFocusedChild()) return false;
      auto* ke = static_cast<QKeyEvent*>(event);
      const Word key = VirtualKeyOfEvent(ke);
      if (key != 0 && WantsShortcutKey(key, ShiftFromQt(ke->modifiers(), Qt::NoButton))) {
        ke->accept();
        return true;
      }
      return false;
    }
    case QEvent::KeyRelease: {
      if (FReinjecting || KeyFromFocusedChild()) return false;
      auto* ke = static_cast<QKeyEvent*>(event);
      Word key = VirtualKeyOfEvent(ke);
      // A release is consumed only when OnKeyUp zeroes the key.
      return key != 0 && DoKeyUp(key, ShiftFromQt(ke->modifiers(), Qt::NoButton));
    }
    case QEvent::FocusIn: DoEnter(); return false;
    case QEvent::FocusOut: DoExit(); return false;
    // Children are laid out before OnResize runs, so the handler sees them placed.
    case QEvent::Resize:
      AlignControls();
      return TControl::QtEvent(event);
    default: return TControl::QtEvent(event);
  }
}

// Returns the topmost ancestor if it is a form, otherwise null; a null control gives null.
TCustomForm* GetParentForm(const TControl* control) {
  const TControl* c = control;
  while (c && c->GetParent()) c = c->GetParent();
  return dynamic_cast<TCustomForm*>(const_cast<TControl*>(c));
}
