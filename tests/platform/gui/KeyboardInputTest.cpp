#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/InputFence.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/UrgentKey.h"

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

String ShiftText(TShiftState s) {
  String t;
  if (s.Contains(ssShift)) t += "S";
  if (s.Contains(ssCtrl)) t += "C";
  if (s.Contains(ssAlt)) t += "A";
  if (s.Contains(ssLeft)) t += "L";
  return t;
}

// What OnKeyDown, OnKeyUp and OnKeyPress of an edit see for one toolkit key
// press and release.
struct TKeyProbe {
  TForm Form{nullptr};
  TEdit Edit{&Form};
  std::vector<Word> Downs, Ups;
  std::vector<String> DownShifts;
  std::vector<char16_t> Presses;

  TKeyProbe() {
    Edit.SetParent(&Form);
    Edit.OnKeyDown = [this](TObject*, Word& key, TShiftState shift) {
      Downs.push_back(key);
      DownShifts.push_back(ShiftText(shift));
    };
    Edit.OnKeyUp = [this](TObject*, Word& key, TShiftState) { Ups.push_back(key); };
    Edit.OnKeyPress = [this](TObject*, char16_t& key) { Presses.push_back(key); };
  }

  void Type(int qtKey, Qt::KeyboardModifiers mods, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, qtKey, mods, text);
    QCoreApplication::sendEvent(WidgetOf(&Edit), &down);
    QKeyEvent up(QEvent::KeyRelease, qtKey, mods, text);
    QCoreApplication::sendEvent(WidgetOf(&Edit), &up);
  }
};

TEST(KeyboardInput, ToolkitKeyEventsReachHandlersAsVirtualKeysAndShiftStates) {
  struct Case {
    int QtKey;
    Qt::KeyboardModifiers Mods;
    const char* Text;
    Word Vk;
    const char* Shift;
  };
  const Case cases[] = {
      {Qt::Key_A, Qt::NoModifier, "a", 'A', ""},
      {Qt::Key_A, Qt::ShiftModifier, "A", 'A', "S"},
      {Qt::Key_S, Qt::ControlModifier, "\x13", 'S', "C"},
      {Qt::Key_F4, Qt::AltModifier, "", VK_F4, "A"},
      {Qt::Key_F12, Qt::ControlModifier | Qt::ShiftModifier, "", VK_F12, "SC"},
      {Qt::Key_F13, Qt::NoModifier, "", static_cast<Word>(VK_F12 + 1), ""},
      {Qt::Key_Return, Qt::NoModifier, "\r", VK_RETURN, ""},
      {Qt::Key_Enter, Qt::KeypadModifier, "\r", VK_RETURN, ""},
      {Qt::Key_Backtab, Qt::ShiftModifier, "", VK_TAB, "S"},
      {Qt::Key_Escape, Qt::NoModifier, "\x1b", VK_ESCAPE, ""},
      {Qt::Key_Delete, Qt::ControlModifier, "", VK_DELETE, "C"},
      {Qt::Key_PageDown, Qt::NoModifier, "", VK_NEXT, ""},
      {Qt::Key_Home, Qt::ShiftModifier, "", VK_HOME, "S"},
      // Shifted symbols report the key they sit on.
      {Qt::Key_Exclam, Qt::ShiftModifier, "!", '1', "S"},
      {Qt::Key_ParenRight, Qt::ShiftModifier, ")", '0', "S"},
      {Qt::Key_Colon, Qt::ShiftModifier, ":", VK_OEM_1, "S"},
      {Qt::Key_Underscore, Qt::ShiftModifier, "_", VK_OEM_MINUS, "S"},
      {Qt::Key_Equal, Qt::NoModifier, "=", VK_OEM_PLUS, ""},
      {Qt::Key_QuoteDbl, Qt::ShiftModifier, "\"", VK_OEM_7, "S"},
      {Qt::Key_Bar, Qt::ShiftModifier, "|", VK_OEM_5, "S"},
      // The numeric keypad's operators are keys of their own, not the
      // shifted digits or the main block's symbols.
      {Qt::Key_Asterisk, Qt::KeypadModifier, "*", VK_MULTIPLY, ""},
      {Qt::Key_Plus, Qt::KeypadModifier, "+", VK_ADD, ""},
      {Qt::Key_Minus, Qt::KeypadModifier, "-", VK_SUBTRACT, ""},
      {Qt::Key_Slash, Qt::KeypadModifier, "/", VK_DIVIDE, ""},
  };
  for (const Case& c : cases) {
    TKeyProbe probe;
    probe.Type(c.QtKey, c.Mods, QString::fromLatin1(c.Text));
    ASSERT_EQ(probe.Downs.size(), 1u) << c.QtKey;
    EXPECT_EQ(probe.Downs[0], c.Vk) << std::hex << c.QtKey;
    EXPECT_EQ(probe.DownShifts[0], c.Shift) << std::hex << c.QtKey;
    EXPECT_EQ(probe.Ups, std::vector<Word>{c.Vk}) << std::hex << c.QtKey;
  }
}

TEST(KeyboardInput, KeysWithoutAVirtualKeyAndCharactersUnderCtrlSkipTheKeyPhases) {
  TKeyProbe probe;
  probe.Type(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xE9)));
  EXPECT_TRUE(probe.Downs.empty());
  EXPECT_EQ(probe.Presses, std::vector<char16_t>{u'\xe9'});
  probe.Presses.clear();
  probe.Type(Qt::Key_C, Qt::ControlModifier, "\x03");  // the command, not a character
  EXPECT_EQ(probe.Downs, std::vector<Word>{'C'});
  EXPECT_TRUE(probe.Presses.empty());
  // A handler that zeroes the key swallows it: no character follows.
  probe.Edit.OnKeyDown = [](TObject*, Word& key, TShiftState) { key = 0; };
  probe.Type(Qt::Key_X, Qt::NoModifier, "x");
  EXPECT_TRUE(probe.Presses.empty());
  EXPECT_EQ(probe.Edit.GetText(), "\xC3\xA9");  // only the character typed first
}

TEST(KeyboardInput, VirtualKeysMapToToolkitKeysAndBack) {
  // Every virtual key the toolkit knows comes back from its toolkit key.
  int known = 0;
  for (int vk = 1; vk < 0xFF; ++vk) {
    const int qt = QtKeyFromVirtualKey(static_cast<Word>(vk));
    if (qt == 0) continue;
    ++known;
    EXPECT_EQ(VirtualKeyFromQtKey(qt), vk) << std::hex << vk;
  }
  EXPECT_GE(known, 26 + 10 + 24 + 30);
  // The unshifted key of each punctuation key is the one named.
  struct Case {
    Word Vk;
    int Qt;
  };
  for (const Case& c : {Case{VK_OEM_1, Qt::Key_Semicolon}, Case{VK_OEM_PLUS, Qt::Key_Equal},
                        Case{VK_OEM_COMMA, Qt::Key_Comma}, Case{VK_OEM_MINUS, Qt::Key_Minus},
                        Case{VK_OEM_PERIOD, Qt::Key_Period}, Case{VK_OEM_2, Qt::Key_Slash},
                        Case{VK_OEM_3, Qt::Key_QuoteLeft}, Case{VK_OEM_4, Qt::Key_BracketLeft},
                        Case{VK_OEM_5, Qt::Key_Backslash}, Case{VK_OEM_6, Qt::Key_BracketRight},
                        Case{VK_OEM_7, Qt::Key_Apostrophe}, Case{VK_TAB, Qt::Key_Tab},
                        Case{VK_RETURN, Qt::Key_Return}, Case{VK_F1 + 23, Qt::Key_F24}}) {
    EXPECT_EQ(QtKeyFromVirtualKey(c.Vk), c.Qt) << std::hex << c.Vk;
  }
  EXPECT_EQ(VirtualKeyFromQtKey(Qt::Key_F25), 0);
  EXPECT_EQ(QtKeyFromVirtualKey(0), 0);
}

TEST(KeyboardInput, EveryNamedShortCutSurvivesTextWithEveryModifierSet) {
  const TShortCut modSets[] = {0, scShift, scCtrl, scAlt, scShift | scCtrl, scShift | scAlt, scCtrl | scAlt,
                               scShift | scCtrl | scAlt};
  int named = 0;
  for (Word key = 1; key < 0xFF; ++key) {
    const String plain = ShortCutToText(key);
    if (plain.empty()) continue;
    ++named;
    for (TShortCut mods : modSets) {
      const TShortCut sc = static_cast<TShortCut>(key | mods);
      const String text = ShortCutToText(sc);
      EXPECT_EQ(TextToShortCut(text), sc) << text;
      Word k = 0;
      TShiftState s;
      ShortCutToKey(sc, k, s);
      EXPECT_EQ(ShortCut(k, s), sc) << text;
    }
  }
  EXPECT_GE(named, 26 + 10 + 12 + 15 + 8);
  struct Case {
    const char* Text;
    TShortCut Sc;
  };
  for (const Case& c : {Case{"Ctrl+-", static_cast<TShortCut>(scCtrl | VK_OEM_MINUS)},
                        Case{"Ctrl+=", static_cast<TShortCut>(scCtrl | VK_OEM_PLUS)},
                        Case{"alt+shift+f4", static_cast<TShortCut>(scAlt | scShift | VK_F4)},
                        Case{"Ctrl+", 0}, Case{"Shift+", 0}, Case{"", 0}, Case{"F13", 0}, Case{"Ctrl+SS", 0}}) {
    EXPECT_EQ(TextToShortCut(c.Text), c.Sc) << c.Text;
  }
  EXPECT_EQ(ShortCut(0x1234, {ssCtrl}), 0);  // not a key
}

TEST(KeyboardInput, MenuShortCutsFireOnTheKeysTheirTextNames) {
  // The toolkit matches what the key produces; the shortcut must name the
  // key the text shows, unshifted.
  struct Case {
    TShortCut Sc;
    QKeySequence Expected;
  };
  const Case cases[] = {
      {static_cast<TShortCut>(scCtrl | VK_OEM_PLUS), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
      {static_cast<TShortCut>(scCtrl | VK_OEM_MINUS), QKeySequence(Qt::CTRL | Qt::Key_Minus)},
      {static_cast<TShortCut>(scCtrl | VK_OEM_4), QKeySequence(Qt::CTRL | Qt::Key_BracketLeft)},
      {static_cast<TShortCut>(scShift | scCtrl | 'Z'), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
      {static_cast<TShortCut>(scAlt | VK_F4), QKeySequence(Qt::ALT | Qt::Key_F4)},
      {VK_DELETE, QKeySequence(Qt::Key_Delete)},
      {scNone, QKeySequence()},
  };
  TForm form(nullptr);
  TMainMenu menu(&form);
  for (const Case& c : cases) {
    auto* item = new TMenuItem(nullptr);
    menu.Items()->Add(item);
    item->SetCaption("x");
    item->SetShortCut(c.Sc);
    EXPECT_EQ(item->Handle()->shortcut(), c.Expected) << ShortCutToText(c.Sc);
  }
}

}  // namespace

// The window system's clock: the system's monotonic milliseconds.
unsigned long WindowSystemNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<unsigned long>(now.tv_sec * 1000 + now.tv_nsec / 1000000) & 0xffffffffUL;
}

// A key's press and release as the window system gives them at `time`
// (0: no time), sent now or posted to wait in the queue.
void GiveKey(QWidget* to, int key, const QString& text, unsigned long time, bool queued = false) {
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    auto* e = new QKeyEvent(type, key, Qt::NoModifier, text);
    e->setTimestamp(time);
    if (queued) {
      QCoreApplication::postEvent(to, e);
    } else {
      QCoreApplication::sendEvent(to, e);
      delete e;
    }
  }
}

// Input the user gave before what it acts on was shown: what comes while a
// fence stands and what the window system gave before it fell goes
// nowhere, however late it is handed over; what it gave after the fall
// passes, at any rhythm, also a steady run of typing that began before;
// keys the program sends itself (no time) pass.
TEST(KeyboardInput, AFenceDropsTheKeysGivenBeforeItFellAndNoneAfter) {
  constexpr int Untimed = 0, OtherClock = 1 << 20;
  struct TStep {
    char Kind;  // 't' typed now, 'q' queued, 'F' fence up, 'f' fence down, 'o' a shortcut's override
    char Key;
    // The window system's time: ms before the case began when negative,
    // ms after the last fence fell when positive.
    int At;
  };
  struct TCase {
    const char* Name;
    std::vector<TStep> Steps;
    const char* Reached;
    int OverridesTaken;
  };
  const TCase cases[] = {
      {"typed before the fence, then after it fell", {{'t', 'a', -300}, {'F', 0, 0}, {'f', 0, 0}, {'t', 'b', 1}}, "ab", 0},
      {"queued while it stands", {{'F', 0, 0}, {'q', 'a', -200}, {'q', 'b', -170}, {'f', 0, 0}, {'t', 'c', 1}}, "c", 0},
      {"typed while it stands", {{'F', 0, 0}, {'t', 'a', -300}, {'t', 'b', -10}, {'f', 0, 0}, {'t', 'c', 2}}, "c", 0},
      {"given before it fell, handed over after",
       {{'F', 0, 0}, {'f', 0, 0}, {'t', 'a', -100}, {'t', 'b', -50}, {'t', 'c', 1}, {'t', 'd', 5}}, "cd", 0},
      {"a steady burst through it, 120 ms a key",
       {{'t', 'a', -360}, {'t', 'b', -240}, {'F', 0, 0}, {'q', 'c', -120}, {'f', 0, 0}, {'t', 'd', 1},
        {'t', 'e', 121}, {'t', 'f', 241}, {'t', 'g', 361}},
       "abdefg", 0},
      {"a quick burst after it fell, 30 ms a key", {{'F', 0, 0}, {'f', 0, 0}, {'t', 'a', 1}, {'t', 'b', 31},
                                                   {'t', 'c', 61}, {'t', 'd', 91}}, "abcd", 0},
      {"a shortcut given before it fell",
       {{'t', 'a', -30}, {'F', 0, 0}, {'f', 0, 0}, {'o', 'b', -20}, {'t', 'c', 1}}, "ac", 1},
      {"nested fences drop when the outer one falls",
       {{'F', 0, 0}, {'F', 0, 0}, {'f', 0, 0}, {'q', 'a', -100}, {'f', 0, 0}, {'t', 'b', 1}, {'t', 'c', 500}}, "bc", 0},
      {"keys the program sends itself",
       {{'F', 0, 0}, {'t', 'a', Untimed}, {'f', 0, 0}, {'t', 'b', Untimed}, {'t', 'c', Untimed}}, "abc", 0},
      {"keys timed by another clock", {{'t', 'a', -30}, {'F', 0, 0}, {'f', 0, 0}, {'t', 'b', OtherClock},
                                       {'t', 'c', OtherClock}}, "abc", 0},
  };
  // The clock read after the last fence fell (another test's, at first).
  unsigned long fellAfter = WindowSystemNow();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The case's times before it began come after the last case's fall.
    while (WindowSystemNow() < fellAfter + 400)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const unsigned long began = WindowSystemNow();
    TKeyProbe probe;
    std::vector<std::unique_ptr<TInputFence>> fences;
    int overrides = 0;
    for (const TStep& s : c.Steps) {
      if (s.Kind == 'F') {
        fences.push_back(std::make_unique<TInputFence>());
        continue;
      }
      if (s.Kind == 'f') {
        fences.pop_back();
        fellAfter = WindowSystemNow();
        continue;
      }
      const unsigned long time = s.At == Untimed      ? 0
                                 : s.At == OtherClock ? 1000 + s.Key
                                 : s.At < 0           ? began + s.At
                                                      : fellAfter + s.At;
      const int key = Qt::Key_A + (s.Key - 'a');
      const QString text(QChar(s.Key));
      if (s.Kind == 'o') {
        QKeyEvent o(QEvent::ShortcutOverride, key, Qt::NoModifier, text);
        o.setTimestamp(time);
        o.ignore();
        QCoreApplication::sendEvent(WidgetOf(&probe.Edit), &o);
        overrides += o.isAccepted();
      }
      GiveKey(WidgetOf(&probe.Edit), key, text, time, s.Kind == 'q');
    }
    QCoreApplication::processEvents();
    const std::string reached(probe.Presses.begin(), probe.Presses.end());
    EXPECT_EQ(reached, c.Reached);
    // A press dropped takes its release along.
    EXPECT_EQ(probe.Ups.size(), probe.Downs.size());
    EXPECT_EQ(overrides, c.OverridesTaken);
  }
}

// A modal window shown inside a fence (the password box, shown again
// after a mismatch; the welcome box of a first start) takes the keys given
// once it is up, not those given before it showed; and after the fence
// fell the keys given from then on reach the window below.
TEST(KeyboardInput, AModalWindowShownInsideAFenceTakesTheKeysGivenOnceItIsUp) {
  TKeyProbe below;
  unsigned long fellAfter = 0;
  {
    const unsigned long before = WindowSystemNow();
    TInputFence fence;
    TForm box(nullptr);
    TEdit edit(&box);
    edit.SetParent(&box);
    // Typed before the box showed, still queued when it comes.
    GiveKey(WidgetOf(&edit), Qt::Key_X, "x", before, true);
    unsigned long closed = 0;
    TInteractionScript script;
    for (int showing = 1; showing <= 2; ++showing)
      script.Do([&, showing](TInteraction&) {
        const unsigned long up = WindowSystemNow();
        QCoreApplication::processEvents();
        QWidget* w = WidgetOf(&edit);
        if (showing == 1) {
          GiveKey(w, Qt::Key_Y, "y", before);
          GiveKey(w, Qt::Key_A, "a", up + 1);
          GiveKey(w, Qt::Key_B, "b", up + 31);
        } else {
          // Given after the box closed, before it showed again.
          GiveKey(w, Qt::Key_Z, "z", closed);
          GiveKey(w, Qt::Key_C, "c", up + 1);
        }
        return static_cast<int>(mrOk);
      });
    EXPECT_EQ(box.ShowModal(), mrOk);
    closed = WindowSystemNow();
    EXPECT_EQ(box.ShowModal(), mrOk);
    EXPECT_EQ(edit.GetText(), "abc") << "the box took keys given before it showed, or not those given once it was up";
    // Queued for the window below while the box was up: given before the fall.
    GiveKey(WidgetOf(&below.Edit), Qt::Key_W, "w", WindowSystemNow(), true);
  }
  fellAfter = WindowSystemNow();
  GiveKey(WidgetOf(&below.Edit), Qt::Key_D, "d", fellAfter + 1);
  QCoreApplication::processEvents();
  EXPECT_EQ(below.Edit.GetText(), "d");

  // A message box (the welcome box shows while the journal opens): Escape
  // given before it showed would answer No; Enter given once it is up
  // answers Yes, its default.
  while (WindowSystemNow() < fellAfter + 400) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  struct THook {
    TInteractionHook* Previous = SetInteractionHook(nullptr);
    ~THook() { SetInteractionHook(Previous); }
  } real;
  std::string told;
  QTimer timer;
  timer.setInterval(10);
  const unsigned long before = WindowSystemNow();
  QObject::connect(&timer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    timer.stop();
    const unsigned long up = WindowSystemNow();
    GiveKey(box, Qt::Key_Escape, "\x1b", before);
    if (!box->isVisible()) {
      told = "Escape given before the box showed answered it";
      return;
    }
    GiveKey(box, Qt::Key_Return, "\r", up + 1);
    if (box->isVisible()) {
      told = "the box did not take Enter given once it was up";
      box->reject();
    }
  });
  timer.start();
  int answer = 0;
  {
    TInputFence fence;
    answer = MessageBox("Create your first journal now?", "Welcome", MB_YESNO | MB_ICONQUESTION);
  }
  EXPECT_EQ(told, "");
  EXPECT_EQ(answer, IDYES);
}

namespace {
// The urgent key set for a test and ended after it.
struct TUrgentLock {
  int Runs = 0;
  TUrgentLock() { SetUrgentShortCut(scCtrl | 'L', [this] { ++Runs; }); }
  ~TUrgentLock() { SetUrgentShortCut(scNone, nullptr); }
};
}  // namespace

// The lock's key is heard whenever it was given: while a fence stands,
// queued inside one and handed over after it fell (dropped as every key
// given then, it still runs), and while work is shown by a window that does
// not take the keyboard (a key watch stands), whichever window has it then.
// Given after the fence fell it reaches the window as any key does. Never
// twice, and never as a key of the window.
TEST(KeyboardInput, TheUrgentKeyIsHeardWhenItWasGivenHoweverLateItIsHandedOver) {
  struct TCase {
    const char* Name;
    bool Fence;       // a fence stands when the key is given
    bool Late;        // handed over only after the fence fell
    bool Watch;       // a key watch stands
    bool AfterFall;   // stamped after the fence fell
    int Runs;
    size_t WindowDowns;
  };
  const TCase cases[] = {
      {"typed while a fence stands", true, false, false, false, 1, 0},
      {"stamped inside a fence, handed over after it fell", true, true, false, false, 1, 0},
      {"given after the fence fell", false, false, false, true, 0, 1},
      {"while work is shown by a window without the keyboard", false, false, true, true, 1, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TUrgentLock urgent;
    TKeyProbe probe;
    QWidget* to = WidgetOf(&probe.Edit);
    auto give = [&](unsigned long time) {
      for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(type, Qt::Key_L, Qt::ControlModifier, QString(QChar(0x0c)));
        e.setTimestamp(time);
        QCoreApplication::sendEvent(to, &e);
      }
    };
    {
      std::unique_ptr<TKeyWatch> watch(c.Watch ? new TKeyWatch(VK_ESCAPE, [] {}) : nullptr);
      unsigned long inside = 0;
      {
        const TInputFence fence;
        inside = WindowSystemNow();
        if (c.Fence && !c.Late) give(inside);
      }
      if (c.Late) give(inside);
      if (c.AfterFall) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        give(WindowSystemNow());
      }
      QCoreApplication::processEvents();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(urgent.Runs, c.Runs) << "the lock's key ran what it asks for " << urgent.Runs << " times";
    EXPECT_EQ(probe.Downs.size(), c.WindowDowns) << "the window saw the lock's key " << probe.Downs.size() << " times";
  }
}

// While a fence stands, a click on a control or menu item that asks for
// the lock reaches it (the menus open on the way); every other click goes
// nowhere, whether on a button or on another item of the same menu.
TEST(KeyboardInput, AClickThatAsksForTheLockPassesAFenceAndNoOtherClick) {
  TForm form(nullptr);
  form.SetBounds(0, 0, 400, 300);
  TButton lockButton(&form), otherButton(&form);
  lockButton.SetParent(&form);
  otherButton.SetParent(&form);
  lockButton.SetBounds(10, 10, 100, 30);
  otherButton.SetBounds(10, 60, 100, 30);
  TPopupMenu menu(&form);
  auto* lockItem = new TMenuItem(nullptr);
  lockItem->SetCaption("Lock");
  auto* otherItem = new TMenuItem(nullptr);
  otherItem->SetCaption("Other");
  menu.Items()->Add(otherItem);
  menu.Items()->Add(lockItem);
  ClickRunsUrgentKey(&lockButton);
  ClickRunsUrgentKey(lockItem);
  std::string clicked;
  lockButton.OnClick = [&](TObject*) { clicked += "button:lock "; };
  otherButton.OnClick = [&](TObject*) { clicked += "button:other "; };
  lockItem->OnClick = [&](TObject*) { clicked += "item:lock "; };
  otherItem->OnClick = [&](TObject*) { clicked += "item:other "; };
  form.Show();
  QCoreApplication::processEvents();
  QMenu* popup = menu.Items()->SubMenu();
  ASSERT_NE(popup, nullptr);
  auto clickAll = [&] {
    QTest::mouseClick(WidgetOf(&otherButton), Qt::LeftButton);
    QTest::mouseClick(WidgetOf(&lockButton), Qt::LeftButton);
    for (TMenuItem* item : {otherItem, lockItem}) {
      popup->popup(QPoint(0, 0));
      QCoreApplication::processEvents();
      QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(item->Handle()).center());
      QCoreApplication::processEvents();
      popup->hide();
    }
  };
  clickAll();
  ASSERT_EQ(clicked, "button:other button:lock item:other item:lock ") << "the clicks miss their controls";
  clicked.clear();
  {
    const TInputFence fence;
    clickAll();
  }
  EXPECT_EQ(clicked, "button:lock item:lock ");
}

namespace {
// A key press or release as the X server hands it to the program, through
// the filters that see the server's events before the toolkit does.
bool GiveServerKey(bool press, uint8_t code, uint32_t time, uint32_t window, uint16_t state) {
  uint8_t event[32] = {};
  event[0] = press ? 2 : 3;
  event[1] = code;
  std::memcpy(event + 4, &time, sizeof time);
  std::memcpy(event + 12, &window, sizeof window);
  std::memcpy(event + 28, &state, sizeof state);
  event[30] = 1;  // same screen
  QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance();
  qintptr result = 0;
  return d && d->filterNativeEvent(QByteArrayLiteral("xcb_generic_event_t"), event, &result);
}
}  // namespace

// The lock's key as the X server gives it to a window of the program: a
// held key's repeats lock once, but a press whose release never came (the
// window that had the keyboard went between the two, and the window
// manager's took the release) does not make the next press of that key a
// repeat: taken as one, the next Ctrl+L did nothing, and a letter of the
// password typed later was lost.
TEST(KeyboardInput, WindowSystemLockKeyIsHeardAgainAfterAReleaseThatWentElsewhere) {
  if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs X11";
  TUrgentLock urgent;
  TForm form(nullptr);
  form.SetBounds(0, 0, 200, 100);
  form.Show();
  QCoreApplication::processEvents();
  const auto window = static_cast<uint32_t>(WidgetOf(&form)->winId());
  constexpr uint16_t control = 0x4;
  uint32_t now = static_cast<uint32_t>(WindowSystemNow());
  // The key that is L on this server's map: the one whose press locks.
  uint8_t l = 0;
  for (int code = 8; code < 256 && !l; ++code)
    if (GiveServerKey(true, static_cast<uint8_t>(code), now, window, control)) l = static_cast<uint8_t>(code);
  ASSERT_NE(l, 0) << "no key of the server's map gave the lock";
  ASSERT_TRUE(GiveServerKey(false, l, now + 50, window, control));
  QCoreApplication::processEvents();
  ASSERT_EQ(urgent.Runs, 1);

  struct TStep {
    const char* Name;
    bool Press;
    uint32_t After;  // ms after the step before
    bool Taken;      // kept from the toolkit
    int Runs;        // the lock's runs so far
  };
  const TStep steps[] = {
      {"pressed", true, 1000, true, 2},
      {"held: the first repeat", true, 600, true, 2},
      {"held: a repeat", true, 40, true, 2},
      {"released", false, 30, true, 2},
      {"pressed again", true, 300, true, 3},
      {"its release gone to another window; pressed 3 s later", true, 3000, true, 4},
      {"its release gone elsewhere again; pressed 1.6 s later", true, 1600, true, 5},
      {"released at last", false, 100, true, 5},
      {"a release never pressed here", false, 100, false, 5},
  };
  for (const TStep& s : steps) {
    SCOPED_TRACE(s.Name);
    now += s.After;
    EXPECT_EQ(GiveServerKey(s.Press, l, now, window, control), s.Taken);
    QCoreApplication::processEvents();
    EXPECT_EQ(urgent.Runs, s.Runs);
  }
}
