// The main window's keys, pressed as a user would: the date keys, the cover's
// Open, the editing commands' usual keys; no two keys of the window (menu
// letters included) name the same thing. And the find and replace windows
// over it, keys handed over as the window system does: Enter in a find
// field is Find Next, also in a window opened again after a button had the
// keyboard; an option's key takes effect before the Enter typed right after
// it; the search goes to the entry shown, up or down from its caret; F3
// searches as the window was last set, however it closed. And typing on the
// cover and on through Open, keys timed as the window system times them.
#include "WindowSeamSupport.h"

#include "actions/VLActionsFind.h"
#include "app/QYAutoSave.h"
#include "app/QYCover.h"
#include "app/QYPassword.h"
#include "platform/db/DBPassword.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Menus.h"
#include "richtext/model/VLStyle.h"
#include "spell/scConfigDialogs.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Puts back the hook run as each entry is loaded, which a test wraps.
struct TLoadedBack {
  std::function<void(TOpenJournal*)> Hook = OnEntryLoaded;
  ~TLoadedBack() { OnEntryLoaded = Hook; }
};

using qytest::TMainJournalWorld;

class MainWindowKeysTest : public testing::Test {
protected:
  QWidget* Window() const { return WidgetOf(World.Main)->window(); }

  void ShowActive() {
    World.Main->Show();
    Window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Window(), 60000));
  }

  // One key press and release where the focus is, as the keyboard sends it.
  void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Window();
    QTest::keyClick(target, key, mods);
    Application->ProcessMessages();
  }

  // An entry of two lines in a window with the focus in its text.
  TOpenJournal* OpenTyped() {
    TOpenJournal* j = World.OpenWindow("Diary", 0);
    TMainJournalWorld::Editor(j)->InsertText("first line\r\nsecond line");
    ShowActive();
    j->EditorWindow->FocusEditor();
    Application->ProcessMessages();
    return j;
  }

  bool FirstWordHas(TOpenJournal* j, TFontStyle style) {
    TVellumEdit* e = TMainJournalWorld::Editor(j);
    return j->EditorWindow->QuilloryStyle->TextStyles->Items(e->VLData()->GetItemStyle(0))->Style.Contains(style);
  }

  TMainJournalWorld World;
};

TEST_F(MainWindowKeysTest, DateKeysMoveTheEntryEvenWithTheMenusLetters) {
  TOpenJournal* j = OpenTyped();
  const double today = std::floor(Date());
  const struct {
    Qt::Key Key;
    double Day;  // relative to today, after the key
  } steps[] = {{Qt::Key_P, -1}, {Qt::Key_P, -2}, {Qt::Key_T, 0}, {Qt::Key_N, 1}, {Qt::Key_T, 0}};
  for (const auto& s : steps) {
    SCOPED_TRACE(QKeySequence(s.Key | Qt::AltModifier).toString().toStdString());
    Press(s.Key, Qt::AltModifier);
    EXPECT_EQ(std::floor(j->EntryDate), today + s.Day);
  }
}

// With nothing selected style keys set the style of what is typed next;
// letting Ctrl go between them loses neither.
TEST_F(MainWindowKeysTest, AStyleKeyWithNothingSelectedStylesWhatIsTypedNext) {
  TOpenJournal* j = OpenTyped();
  TVellumEdit* e = TMainJournalWorld::Editor(j);
  const int last = e->ItemCount() - 1;
  e->SetCaret(last, e->GetItemEndOffset(last));
  Application->ProcessMessages();
  Press(Qt::Key_B, Qt::ControlModifier);
  Press(Qt::Key_I, Qt::ControlModifier);
  QTest::keyClicks(QApplication::focusWidget(), "xy");
  Application->ProcessMessages();
  const int end = e->ItemCount() - 1;
  ASSERT_EQ(e->GetItemTextUtf8(end), "xy");
  const auto& typed = j->EditorWindow->QuilloryStyle->TextStyles->Items(e->VLData()->GetItemStyle(end))->Style;
  EXPECT_TRUE(typed.Contains(fsBold));
  EXPECT_TRUE(typed.Contains(fsItalic));
}

// "dear ", a style change (Ctrl+B, Ctrl+I, Ctrl+U, or a size typed in the
// toolbar's size box with Enter), "diary" and " more" typed at the end of a
// wrapped line (Up to the paragraph's first line, End), in the entry's text
// and in a cell one to three tables deep: the words go in, in order, where
// the caret stood, not the styled ones past the spaces a soft break swallows.
TEST(WrappedLineStyleKeys, WordsAroundAStyleChangeGoInInOrderAtAWrappedLinesEnd) {
  const struct {
    const char* Name;
    std::function<bool(qytest::TDiaryWindow&)> Change;
  } changes[] = {
      {"Ctrl+B", [](qytest::TDiaryWindow& w) { return w.WindowKey(Qt::Key_B, Qt::ControlModifier); }},
      {"Ctrl+I", [](qytest::TDiaryWindow& w) { return w.WindowKey(Qt::Key_I, Qt::ControlModifier); }},
      {"Ctrl+U", [](qytest::TDiaryWindow& w) { return w.WindowKey(Qt::Key_U, Qt::ControlModifier); }},
      {"the toolbar's size box",
       [](qytest::TDiaryWindow& w) {
         w.Main->tbFontSize->SetFocus();
         EXPECT_TRUE(w.Settle() && w.Main->tbFontSize->Focused());
         w.Main->tbFontSize->SetText("16");
         EXPECT_TRUE(w.Key(Qt::Key_Return));
         EXPECT_TRUE(w.Innermost()->Focused());
         return !testing::Test::HasFailure();
       }},
  };
  // (Long words: the lines end with room for "dear" before the space.)
  const std::string words = "Inner precious words notwithstanding incomprehensibilities, counterrevolutionaries";
  int cases = 0;
  for (size_t depth = 0; depth <= 3; ++depth)
    for (const auto& change : changes) {
      SCOPED_TRACE(std::to_string(depth) + " deep, " + change.Name);
      qytest::TDiaryWindow w;
      for (size_t i = 0; i < depth; ++i) ASSERT_TRUE(w.InsertTable(2, 2));
      ASSERT_TRUE(w.Type(words + " " + words + " " + words + " " + words));
      TCustomVellumEdit* e = w.Innermost();
      TVLEditVLData& d = *e->EditData();
      // The paragraph is the editor's last; its text and the caret's place in it.
      Integer first = d.GetItemCount() - 1;
      while (first > 0 && !d.GetItem(first)->IsParaStart()) --first;
      auto text = [&] {
        std::string t;
        for (Integer i = first; i < d.GetItemCount(); ++i) t += e->GetItemTextUtf8(i);
        return t;
      };
      auto caretAt = [&] {
        size_t at = 0;
        for (Integer i = first; i < d.GetCaretItemNo(); ++i) at += e->GetItemTextUtf8(i).size();
        return at + static_cast<size_t>(d.GetCaretOffset() - 1);
      };
      // The paragraph's lines, and the one the caret is on.
      auto lineStarts = [&] {
        std::vector<Integer> starts;
        for (Integer n = 0; n < d.DrawItems.Count(); ++n)
          if (d.DrawItems[n]->ItemNo >= first && (n == 0 || d.DrawItems[n]->StartsNewLine)) starts.push_back(n);
        return starts;
      };
      // Each line's end in turn (all but the last), the words typed there
      // and undone.
      const std::string original = text();
      for (int line = 0;; ++line) {
        SCOPED_TRACE("line " + std::to_string(line + 1));
        const std::vector<Integer> starts = lineStarts();
        ASSERT_GE(starts.size(), 3u) << "the paragraph wraps";
        if (line + 1 >= static_cast<int>(starts.size())) break;
        const int on = static_cast<int>(std::upper_bound(starts.begin(), starts.end(), d.CaretDrawItemNo) -
                                        starts.begin()) - 1;
        ASSERT_TRUE(on >= line ? w.Keys(Qt::Key_Up, on - line) : w.Keys(Qt::Key_Down, line - on));
        ASSERT_TRUE(w.Key(Qt::Key_End));
        ASSERT_EQ(w.Innermost(), e);
        std::string expected = text();
        const size_t at = caretAt();
        ASSERT_LT(at, expected.size()) << "the caret at a wrapped line's end";
        expected.insert(at, "dear diary more");
        ASSERT_TRUE(w.Type("dear "));
        ASSERT_TRUE(change.Change(w));
        ASSERT_EQ(w.Innermost(), e);
        ASSERT_TRUE(w.Type("diary"));
        ASSERT_TRUE(w.Type(" more"));
        ASSERT_EQ(text(), expected) << "typed at " << at;
        for (int i = 0; i < 40 && text() != original; ++i) ASSERT_TRUE(w.WindowKey(Qt::Key_Z, Qt::ControlModifier));
        ASSERT_EQ(text(), original);
        ++cases;
      }
    }
  EXPECT_GE(cases, 4 * 4 * 2);
}

// Alt+O on the cover clicks its Open button a moment later, as the mouse
// would. A Space or a click on the button before that click comes opens the
// journal at once; the click of Alt+O, come while the entries are read
// again, opens nothing more: the entry locked comes back once, in one
// window, with its selection.
TEST_F(MainWindowKeysTest, TheCoversOpenButtonAnswersAltO) {
  ProfileSettings.AutoHideMinimize = ProfileSettings.AutoLockMinimize = false;
  TOpenJournal* j = World.OpenWindow("Diary", 0);
  TMainJournalWorld::Editor(j)->InsertText("Precious paragraph one.\r\nPrecious paragraph two.");
  ShowActive();
  int clicks = 0;
  World.Main->pbOpenQuillory->OnClick = [&](TObject* sender) {
    ++clicks;
    World.Main->pbOpenQuilloryClick(sender);
  };
  // Reading the entries takes until Alt+O's click has come.
  int awaited = 0;
  const TLoadedBack loaded;
  OnEntryLoaded = [&](TOpenJournal* journal) {
    loaded.Hook(journal);
    if (awaited > 0) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return clicks >= awaited; }, 60000)) << "no click of Alt+O";
    }
  };
  for (const std::string then : {"nothing", "Space", "a click"}) {
    SCOPED_TRACE("Alt+O, then " + then);
    j = CurrentJournal;
    ASSERT_NE(j, nullptr);
    j->EditorWindow->FocusEditor();
    TMainJournalWorld::Editor(j)->SelectAll();
    Application->ProcessMessages();
    const String selected = TMainJournalWorld::Editor(j)->GetSelText();
    ASSERT_NE(selected, "");
    TInteractionScript script;
    for (int i = 0; i < 8; ++i) script.Answer(IDOK);
    World.Main->ActionLockExecute(World.Main);
    Application->ProcessMessages();
    ASSERT_EQ(ScreenMode, smCover);
    clicks = 0;
    Press(Qt::Key_O, Qt::AltModifier);
    QWidget* open = WidgetOf(World.Main->pbOpenQuillory);
    if (then != "nothing") {
      ASSERT_EQ(clicks, 0) << "Alt+O clicked at once";
      awaited = 2;
      if (then == "Space")
        QTest::keyClick(open, Qt::Key_Space);
      else
        QTest::mouseClick(open, Qt::LeftButton);
      awaited = 0;
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return ScreenMode == smOpen && clicks == (then == "nothing" ? 1 : 2); }, 60000))
        << "the Open button's click";
    int shown = 0;
    for (TOpenJournal* o = FirstJournal; o; o = o->Next) ++shown;
    EXPECT_EQ(shown, 1) << "the journal opened more than once";
    ASSERT_NE(CurrentJournal, nullptr);
    EXPECT_EQ(TMainJournalWorld::Editor(CurrentJournal)->GetSelText(), selected)
        << "Open gave back no selection";
  }
}

TEST_F(MainWindowKeysTest, EditingCommandsHaveTheDesktopsKeys) {
  TOpenJournal* j = OpenTyped();
  TVellumEdit* e = TMainJournalWorld::Editor(j);
  const struct {
    Qt::Key Key;
    TFontStyle Style;
  } styles[] = {{Qt::Key_B, fsBold}, {Qt::Key_I, fsItalic}, {Qt::Key_U, fsUnderline}};
  for (const auto& s : styles) {
    SCOPED_TRACE(static_cast<int>(s.Style));
    e->SetSelectionBounds(0, 1, 0, 6);
    Press(s.Key, Qt::ControlModifier);
    EXPECT_TRUE(FirstWordHas(j, s.Style));
    Press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(FirstWordHas(j, s.Style));
    // Both redo keys bring it back.
    Press(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(FirstWordHas(j, s.Style));
    Press(Qt::Key_Z, Qt::ControlModifier);
    Press(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(FirstWordHas(j, s.Style));
    Press(Qt::Key_Z, Qt::ControlModifier);
  }

  auto* find = dynamic_cast<TvlActionFind*>(World.Main->FindComponent("vlActionFind"));
  ASSERT_NE(find, nullptr);
  e->SetCaret(0, e->GetItemStartOffset(0));
  Press(Qt::Key_F, Qt::ControlModifier);
  ASSERT_NE(find->FindDialog(), nullptr);
  EXPECT_TRUE(find->FindDialog()->Visible());
  find->FindDialog()->FindText = "line";
  find->FindDialog()->Options |= frDown;
  find->FindDialog()->CloseDialog();
  j->EditorWindow->FocusEditor();
  Application->ProcessMessages();
  // F3 finds the next one each time.
  Press(Qt::Key_F3);
  EXPECT_EQ(e->CurItemNo(), 0);
  EXPECT_EQ(e->GetSelText(), "line");
  Press(Qt::Key_F3);
  EXPECT_EQ(e->CurItemNo(), 1);
  EXPECT_EQ(e->GetSelText(), "line");
}

TEST_F(MainWindowKeysTest, EveryCommandShowsItsKeyInItsMenu) {
  const struct {
    const char* Action;
    const char* Key;
  } cases[] = {{"vlActionFontBold", "Ctrl+B"}, {"vlActionFontItalic", "Ctrl+I"},
               {"vlActionFontUnderline", "Ctrl+U"}, {"vlActionUndo", "Ctrl+Z"},
               {"vlActionRedo", "Ctrl+Y"},      {"vlActionFind", "Ctrl+F"},
               {"vlActionFindNext", "F3"},      {"ActionDateToday", "Alt+T"},
               {"ActionSave", "Ctrl+S"}};
  std::map<String, QAction*> shown;
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    for (QAction* a : menu->actions()) {
      if (a->menu()) walk(a->menu());
      else if (!a->isSeparator()) shown[a->text().toStdString()] = a;
      // A line between groups is drawn as a line, with no text beside it.
      if (a->isSeparator()) {
        EXPECT_TRUE(a->text().isEmpty()) << a->text().toStdString();
      }
    }
  };
  for (QAction* top : Window()->findChild<QMenuBar*>()->actions())
    if (top->menu()) walk(top->menu());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Action);
    auto* a = dynamic_cast<TCustomAction*>(World.Main->FindComponent(c.Action));
    ASSERT_NE(a, nullptr);
    auto it = shown.find(a->Handle()->text().toStdString());
    ASSERT_NE(it, shown.end()) << "not in a menu";
    EXPECT_EQ(it->second->shortcut().toString().toStdString(), c.Key);
  }
}

// Each command of the Tools menu has a letter of its own, and the spelling
// set-up opens by the menu's key and its own.
TEST_F(MainWindowKeysTest, TheSpellingSetUpOpensFromTheToolsMenuByKeys) {
  World.UseBuiltDictionaries();
  ShowActive();
  QMenu* tools = nullptr;
  for (QAction* top : Window()->findChild<QMenuBar*>()->actions())
    if (top->menu() && QKeySequence::mnemonic(top->text()) == QKeySequence(Qt::ALT | Qt::Key_S)) tools = top->menu();
  ASSERT_NE(tools, nullptr) << "no menu answers Alt+S";
  for (QAction* a : tools->actions()) {
    if (a->isSeparator()) continue;
    EXPECT_FALSE(QKeySequence::mnemonic(a->text()).isEmpty()) << a->text().toStdString() << " has no letter";
  }
  bool opened = false;
  TInteractionScript script;
  script.Do([&](TInteraction& r) {
    opened = dynamic_cast<TSpellCheckConfigDialog*>(r.Form) != nullptr;
    return static_cast<int>(mrCancel);
  });
  Press(Qt::Key_S, Qt::AltModifier);
  ASSERT_EQ(QApplication::activePopupWidget(), tools);
  const QString setup = World.Main->ActionSpellSetup->Handle()->text();
  const int amp = setup.indexOf('&');
  ASSERT_GE(amp, 0) << "\"" << setup.toStdString() << "\" has no letter";
  QTest::keyClick(tools, QKeySequence::fromString(setup.mid(amp + 1, 1))[0].key());
  Application->ProcessMessages();
  if (QApplication::activePopupWidget()) QApplication::activePopupWidget()->close();
  EXPECT_TRUE(opened) << "the spelling options did not open";
}

TEST_F(MainWindowKeysTest, NoTwoKeysOfTheWindowClash) {
  // Every key the window answers, with who answers it.
  std::map<QKeySequence, std::set<std::string>> owners;
  auto add = [&](const QKeySequence& key, const std::string& who) {
    if (!key.isEmpty()) owners[key].insert(who);
  };
  QWidget* w = Window();
  std::set<QAction*> actions;
  for (QAction* a : w->findChildren<QAction*>()) actions.insert(a);
  for (QAction* a : w->actions()) actions.insert(a);
  for (QWidget* child : w->findChildren<QWidget*>())
    for (QAction* a : child->actions()) actions.insert(a);
  for (QAction* a : actions)
    if (!a->menu())
      for (const QKeySequence& key : a->shortcuts()) add(key, "command " + a->text().toStdString());
  auto* bar = w->findChild<QMenuBar*>();
  ASSERT_NE(bar, nullptr);
  for (QAction* top : bar->actions()) add(QKeySequence::mnemonic(top->text()), "menu " + top->text().toStdString());
  for (auto* b : w->findChildren<QAbstractButton*>())
    add(QKeySequence::mnemonic(b->text()), "button " + b->text().toStdString());
  for (auto* l : w->findChildren<QLabel*>())
    if (l->buddy()) add(QKeySequence::mnemonic(l->text()), "label " + l->text().toStdString());
  EXPECT_GT(owners.size(), 20u);
  for (const auto& [key, who] : owners) {
    std::string names;
    for (const std::string& n : who) names += " [" + n + "]";
    EXPECT_EQ(who.size(), 1u) << key.toString().toStdString() << ":" << names;
  }

  // Within each menu the letters differ too.
  std::function<void(QMenu*)> walk = [&](QMenu* menu) {
    std::map<QKeySequence, std::string> letters;
    for (QAction* a : menu->actions()) {
      if (a->menu()) walk(a->menu());
      const QKeySequence key = QKeySequence::mnemonic(a->text());
      if (key.isEmpty()) continue;
      auto [it, added] = letters.emplace(key, a->text().toStdString());
      EXPECT_TRUE(added) << menu->title().toStdString() << ": " << it->second << " and " << a->text().toStdString();
    }
  };
  for (QAction* top : bar->actions())
    if (top->menu()) walk(top->menu());
}


struct TFindWindow : qytest::TDiaryWindow {
  TFindDialog* Dialog(const char* command) const {
    if (auto* f = dynamic_cast<TvlActionFind*>(Main->FindComponent(command))) return f->FindDialog();
    if (auto* r = dynamic_cast<TvlActionReplace*>(Main->FindComponent(command))) return r->ReplaceDialog();
    return nullptr;
  }
  // A command that shows a find window run by its key or its menu item:
  // the window itself is shown, not answered by the test's script.
  bool Showing(const std::function<bool()>& run) {
    TInteractionHook* answers = SetInteractionHook(nullptr);
    const bool done = run();
    SetInteractionHook(answers);
    return done;
  }
  bool Open(const char* command) { return Showing([&] { return Menu(command); }); }
  // The window up with the keyboard in it (under a window manager the
  // activation comes a moment later).
  TFindDialog* Up(const char* command) {
    TFindDialog* d = Dialog(command);
    if (!d || !d->FWindow->Dialog || !WaitFor([&] { return QApplication::activeWindow() == d->FWindow->Dialog; }))
      return nullptr;
    return d;
  }
  QPushButton* Button(TFindDialog* d, const char* caption) const {
    for (QPushButton* b : d->FWindow->Dialog->findChildren<QPushButton*>())
      if (b->text() == caption) return b;
    return nullptr;
  }
  // Keys typed in one burst, as a quick hand or a script sends them: the
  // window system hands them over before anything they set going has run.
  bool Burst(std::initializer_list<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys) {
    QWidget* active = QApplication::activeWindow();
    if (!active || !active->windowHandle()) return false;
    for (const auto& [key, mods] : keys) qytest::WindowKeyClick(active->windowHandle(), key, mods);
    return Settle();
  }
  std::string Selected() const { return WideToUtf8(Innermost()->GetSelTextW()); }
};

// A window closed after the mouse pressed one of its buttons (which takes
// the keyboard), opened again: the find text typed anew and Enter, in the
// find or the replace field, is Find Next, and so is the next Enter: nothing
// is replaced, no box is shown, the window stays.
TEST(FindWindowKeys, EnterIsFindNextInAWindowOpenedAgain) {
  enum TClose { byTheButton, byEscape, byCancel };
  struct Case {
    const char* name;
    const char* command;
    const char* clicked;  // with the mouse, before the window closes
    TClose close;
  };
  const Case cases[] = {
      {"Replace All, then Escape", "vlActionReplace", "Replace &All", byEscape},
      {"Replace All, then Cancel", "vlActionReplace", "Replace &All", byCancel},
      {"Replace, then Escape", "vlActionReplace", "&Replace", byEscape},
      {"Cancel of the find window", "vlActionFind", "Cancel", byTheButton},
      {"Cancel of the replace window", "vlActionReplace", "Cancel", byTheButton},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFindWindow w;
    ASSERT_TRUE(w.Type("one two one two"));
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    const bool replace = std::string(c.command) == "vlActionReplace";
    TInteractionScript script;
    script.Answer(IDOK);  // Replace All's summary
    ASSERT_TRUE(w.Open(c.command));
    TFindDialog* d = w.Up(c.command);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(w.Type("one"));
    if (replace) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_Tab));
      ASSERT_TRUE(w.Type("1"));
    }
    QPushButton* clicked = w.Button(d, c.clicked);
    ASSERT_NE(clicked, nullptr);
    QTest::mouseClick(clicked, Qt::LeftButton);
    ASSERT_TRUE(w.Settle());
    if (c.close == byEscape) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_Escape));
    } else if (c.close == byCancel) {
      QTest::mouseClick(w.Button(d, "Cancel"), Qt::LeftButton);
    }
    ASSERT_TRUE(w.WaitFor([&] { return !d->Visible(); }));
    ASSERT_TRUE(w.Activate(w.Window()));
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    const std::string before = w.Shown();
    const size_t boxes = script.Shown.size();

    ASSERT_TRUE(w.Open(c.command));
    ASSERT_EQ(w.Up(c.command), d);
    ASSERT_TRUE(w.Type("two"));
    if (replace) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_Tab));
      ASSERT_TRUE(w.Type("2"));
    }
    for (int enter = 1; enter <= 2; ++enter) {
      SCOPED_TRACE("Enter " + std::to_string(enter));
      ASSERT_TRUE(w.WindowKey(Qt::Key_Return));
      EXPECT_EQ(w.Shown(), before) << "Enter replaced";
      EXPECT_EQ(script.Shown.size(), boxes) << "Enter showed " << script.Shown.back().Text;
      EXPECT_EQ(w.Selected(), "two");
      if (!d->Visible()) {
        ADD_FAILURE() << "Enter closed the window";
        break;
      }
    }
    d->CloseDialog();
  }
}

// Find with Up, Down or Match case chosen by its key and Enter typed right
// after it, and Replace All (which goes down), one after another in one
// run (the find window reused, its choices kept): in the
// entry shown, that of the journal opened first, then of a second journal
// opened after the find window had searched the first.
TEST(FindWindowKeys, UpAndDownSearchTheShownEntryFromItsCaret) {
  struct Case {
    const char* name;
    bool secondJournal;
    Qt::Key caretTo;    // Ctrl with Home or End
    Qt::Key option;  // Alt with U (up), D (down) or C (match case); Key_unknown: Replace All
    const char* find;
    const char* selected;
    const char* box;    // shown by the next Enter, or by Replace All
    const char* after;  // the entry after Replace All
  };
  const Case cases[] = {
      {"Up from the end", false, Qt::Key_End, Qt::Key_U, "two", "two", "Search string 'two' not found.", nullptr},
      {"Down from the start", false, Qt::Key_Home, Qt::Key_D, "two", "two", "Search string 'two' not found.",
       nullptr},
      {"Up from the start", false, Qt::Key_Home, Qt::Key_U, "two", "", "Search string 'two' not found.", nullptr},
      {"Down from the end", false, Qt::Key_End, Qt::Key_D, "two", "", "Search string 'two' not found.", nullptr},
      {"Match case, down from the start", false, Qt::Key_Home, Qt::Key_C, "TWO", "",
       "Search string 'TWO' not found.", nullptr},
      {"Replace All from the end", false, Qt::Key_End, Qt::Key_unknown, "two", "", "0 strings replaced.",
       "one two|three four five"},
      {"Up in a second journal", true, Qt::Key_End, Qt::Key_U, "two", "two", "Search string 'two' not found.",
       nullptr},
      {"Down in a second journal", true, Qt::Key_Home, Qt::Key_D, "two", "two", "Search string 'two' not found.",
       nullptr},
      {"Replace All in a second journal", true, Qt::Key_Home, Qt::Key_unknown, "two", "", "1 string replaced.",
       "one 2|three four five"},
  };
  TFindWindow w;
  TInteractionScript script;
  for (int i = 0; i < 20; ++i) script.Answer(IDOK);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.secondJournal && w.J->JournalName != "Travel") {
      // The first journal searched, then a second one opened.
      ASSERT_TRUE(w.Key(Qt::Key_A, Qt::ControlModifier));
      ASSERT_TRUE(w.Type("two in the first"));
      ASSERT_TRUE(w.Showing([&] { return w.WindowKey(Qt::Key_F, Qt::ControlModifier); }));
      ASSERT_NE(w.Up("vlActionFind"), nullptr);
      ASSERT_TRUE(w.Type("first"));
      ASSERT_TRUE(w.WindowKey(Qt::Key_Return));
      ASSERT_TRUE(w.WindowKey(Qt::Key_Escape));
      ASSERT_TRUE(w.Activate(w.Window()));
      w.J = w.OpenWindow("Travel", 0);
      w.J->EditorWindow->FocusEditor();
      ASSERT_TRUE(w.Settle());
    }
    // The entry typed anew over what the last case left.
    ASSERT_TRUE(w.Key(Qt::Key_A, Qt::ControlModifier));
    ASSERT_TRUE(w.Type("one two"));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    ASSERT_TRUE(w.Type("three four five"));
    ASSERT_TRUE(w.Key(c.caretTo, Qt::ControlModifier));
    const size_t boxes = script.Shown.size();
    const bool replace = c.option == Qt::Key_unknown;
    const char* command = replace ? "vlActionReplace" : "vlActionFind";
    // Find by its key, Replace from the Edit menu (it has no key).
    ASSERT_TRUE(replace ? w.Open(command) : w.Showing([&] { return w.WindowKey(Qt::Key_F, Qt::ControlModifier); }));
    TFindDialog* d = w.Up(command);
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(w.Type(c.find));
    if (replace) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_Tab));
      ASSERT_TRUE(w.Type("2"));
      ASSERT_TRUE(w.WindowKey(Qt::Key_A, Qt::AltModifier));
      ASSERT_TRUE(w.WaitFor([&] { return script.Shown.size() > boxes; }));
      EXPECT_EQ(w.Shown(), c.after);
    } else {
      ASSERT_TRUE(w.Burst({{c.option, Qt::AltModifier}, {Qt::Key_Return, Qt::NoModifier}}));
      EXPECT_EQ(w.Selected(), c.selected);
      if (*c.selected) {
        EXPECT_EQ(script.Shown.size(), boxes) << script.Shown.back().Text;
        ASSERT_TRUE(w.WindowKey(Qt::Key_Return));  // nothing further that way
      }
    }
    if (script.Shown.size() > boxes)
      EXPECT_EQ(script.Shown[boxes].Text, c.box);
    else
      ADD_FAILURE() << "no box; expected " << c.box;
    ASSERT_TRUE(w.Activate(d->FWindow->Dialog));
    ASSERT_TRUE(w.WindowKey(Qt::Key_Escape));
    ASSERT_TRUE(w.Activate(w.Window()));
  }
}

// F3 searches as the find window was last set, whether or not a search ran
// since, whichever way the window closed (Escape, Cancel, its frame's close).
TEST(FindWindowKeys, FindNextSearchesAsTheWindowWasLastSet) {
  enum TSearch { noSearch, byEnter, byButton };
  enum TClose { byEscape, byCancel, byClosing };
  using TKeys = std::initializer_list<Qt::Key>;  // each with Alt: U, D, C (case), W (whole word)
  struct Case {
    const char* name;
    const char* find;
    TKeys before;  // options set before the search
    TSearch search;
    TKeys after;  // and after it
    TClose close;
    Qt::Key caretTo;  // with Ctrl, before F3
    const char* found;  // the selection F3 leaves: item:offset:text
  };
  const Case cases[] = {
      {"Down, Enter, Escape", "After", {Qt::Key_D}, byEnter, {}, byEscape, Qt::Key_Home, "0:1:After"},
      {"Up, Find Next, Cancel", "after", {Qt::Key_U}, byButton, {}, byCancel, Qt::Key_End, "1:11:after"},
      {"Down set after an Up search, Escape", "after", {Qt::Key_U}, byEnter, {Qt::Key_D}, byEscape, Qt::Key_Home,
       "0:1:After"},
      {"Up set after a Down search, closed", "after", {}, byButton, {Qt::Key_U}, byClosing, Qt::Key_End,
       "1:11:after"},
      {"Match case set after the search, Escape", "after", {}, byEnter, {Qt::Key_C}, byEscape, Qt::Key_Home,
       "1:1:after"},
      {"Whole word, no search, Escape", "two", {Qt::Key_W}, noSearch, {}, byEscape, Qt::Key_Home, "1:7:two"},
      {"Up, whole word, match case, no search, closed", "After", {Qt::Key_U, Qt::Key_C, Qt::Key_W}, noSearch, {},
       byClosing, Qt::Key_End, "0:1:After"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TFindWindow w;
    TInteractionScript script;
    for (int i = 0; i < 4; ++i) script.Answer(IDOK);
    ASSERT_TRUE(w.Type("After twofold"));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    ASSERT_TRUE(w.Type("after two after"));
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    ASSERT_TRUE(w.Showing([&] { return w.WindowKey(Qt::Key_F, Qt::ControlModifier); }));
    TFindDialog* d = w.Up("vlActionFind");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(w.Type(c.find));
    for (Qt::Key k : c.before) ASSERT_TRUE(w.WindowKey(k, Qt::AltModifier));
    if (c.search == byEnter) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_Return));
    } else if (c.search == byButton) {
      QTest::mouseClick(w.Button(d, "&Find Next"), Qt::LeftButton);
    }
    ASSERT_TRUE(w.Settle());
    for (Qt::Key k : c.after) ASSERT_TRUE(w.WindowKey(k, Qt::AltModifier));
    if (c.close == byEscape) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_Escape));
    } else if (c.close == byCancel) {
      QTest::mouseClick(w.Button(d, "Cancel"), Qt::LeftButton);
    } else {
      d->FWindow->Dialog->close();
    }
    ASSERT_TRUE(w.WaitFor([&] { return !d->Visible(); }));
    ASSERT_TRUE(w.Activate(w.Window()));
    const size_t boxes = script.Shown.size();
    ASSERT_TRUE(w.WindowKey(c.caretTo, Qt::ControlModifier));
    ASSERT_TRUE(w.WindowKey(Qt::Key_F3));
    Integer s1 = -1, o1 = -1, s2 = -1, o2 = -1;
    w.Innermost()->GetSelectionBounds(s1, o1, s2, o2, true);
    EXPECT_EQ(std::to_string(s1) + ":" + std::to_string(o1) + ":" + w.Selected(), c.found);
    if (script.Shown.size() > boxes) {
      const std::string told = script.Shown.back().Text;
      ADD_FAILURE() << "F3 showed " << (told.empty() ? "the find window" : told);
    }
    d->CloseDialog();
  }
}

}  // namespace

// Keys as the window system gives them, with its times: each press and
// release sent where the focus is when it comes (or to a given widget). A
// key timed before now and sent now is one given earlier and handed over
// late, as keys typed while the program is busy are.
class TTimedKeys {
public:
  // The window system's clock, the system's monotonic one.
  static unsigned long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<unsigned long>(now.tv_sec * 1000 + now.tv_nsec / 1000000) & 0xffffffffUL;
  }
  // The keys from here on timed from `ago` ms before now, or from a time.
  void From(int ago) { FTime = Now() - static_cast<unsigned long>(ago); }
  void At(unsigned long time) { FTime = time; }
  void Key(Qt::Key key, const QString& text, int after, QWidget* to = nullptr,
           Qt::KeyboardModifiers mods = Qt::NoModifier) {
    FTime += static_cast<unsigned long>(after);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QWidget* target = to ? to : qytest::TWindowSeam::KeyTarget();
      if (!target) return;
      QKeyEvent e(type, key, mods, text);
      e.setTimestamp(FTime);
      QApplication::sendEvent(target, &e);
    }
    Application->ProcessMessages();
  }
  void Type(const std::string& text, int apart, QWidget* to = nullptr) {
    for (char c : text) Key(KeyOf(c), QString(QChar(c)), apart, to);
  }
  static Qt::Key KeyOf(char c) {
    if (c == ' ') return Qt::Key_Space;
    if (c >= 'a' && c <= 'z') return static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
    return static_cast<Qt::Key>(Qt::Key_A + (c - 'A'));
  }

private:
  unsigned long FTime = 0;
};

namespace {

// Typing on the cover as someone typing without looking does it: words,
// Spaces and Enters (Shift+Enter and Ctrl+Enter too) with pauses of up to
// three seconds before and after them, letters 30 ms to 2 s apart, a
// Backspace now and then.
struct TStroke {
  Qt::Key Key;
  QString Text;
  int After;  // ms after the stroke before
  Qt::KeyboardModifiers Mods = Qt::NoModifier;
};
std::vector<TStroke> CoverTyping(std::mt19937& r) {
  const char* words[] = {"Dear", "diary", "today", "was", "fine", "we", "walked", "home", "late"};
  auto within = [&r](int lo, int hi) { return lo + static_cast<int>(r() % static_cast<unsigned>(hi - lo + 1)); };
  std::vector<TStroke> strokes;
  if (r() % 6 == 0) strokes.push_back({Qt::Key_Backspace, "\b", 0});
  const int count = within(2, 5);
  int pause = 0;
  for (int w = 0; w < count; ++w) {
    if (w > 0) {
      const unsigned kind = r() % 6;
      const Qt::KeyboardModifiers mods =
          kind == 4 ? Qt::ShiftModifier : kind == 5 ? Qt::ControlModifier : Qt::NoModifier;
      const bool enter = kind >= 3;
      strokes.push_back({enter ? Qt::Key_Return : Qt::Key_Space, enter ? "\r" : " ", within(0, 3000), mods});
      pause = within(0, 3000);
    }
    for (const char* c = words[r() % std::size(words)]; *c; ++c) {
      strokes.push_back({TTimedKeys::KeyOf(*c), QString(QChar(*c)), pause ? pause : r() % 8 ? within(30, 250) : within(1000, 2000)});
      pause = 0;
      if (r() % 10 == 0) strokes.push_back({Qt::Key_Backspace, "\b", within(30, 600)});
    }
  }
  return strokes;
}

enum class TIn { CtrlH, CtrlL, MenuHide, MenuLock, ToolButton, IdleHide, IdleLock };
enum class TOut { Space, Enter, ShiftEnter, CtrlEnter, AltO, Click };
// The keys that also type: the Open they press begins a sentence.
bool Typing(TOut out) { return out != TOut::AltO && out != TOut::Click; }
const char* Name(TIn in) {
  const char* names[] = {"Ctrl+H", "Ctrl+L", "File > Hide", "File > Lock", "the Lock tool button", "the idle hide",
                         "the idle lock"};
  return names[static_cast<int>(in)];
}
const char* Name(TOut out) {
  const char* names[] = {"Space", "Enter", "Shift+Enter", "Ctrl+Enter", "Alt+O", "a click on Open"};
  return names[static_cast<int>(out)];
}

// The journal window with an entry of 120 paragraphs, driven through the
// cover and back by every route.
struct TCoverWindow : qytest::TDiaryWindow {
  explicit TCoverWindow(const std::function<void()>& beforeOpen = {}, int paragraphs = 120)
      : TDiaryWindow(beforeOpen) {
    ProfileSettings.AutoHideMinimize = ProfileSettings.AutoLockMinimize = false;
    std::string text;
    for (int i = 1; i <= paragraphs; ++i)
      text += (i > 1 ? "\r\n" : "") + std::string("Precious paragraph ") + std::to_string(i) + ".";
    if (!text.empty()) Edit()->InsertText(text);
    Settle();
  }
  // The idle routes run the timer: the tests after these find it as it was.
  ~TCoverWindow() {
    ProfileSettings.AutoHideOn = ProfileSettings.AutoLockOn = false;
    TimerPaused = TimerWasPaused;
  }
  const bool TimerWasPaused = TimerPaused;
  TVellumEdit* Shown() const { return Editor(CurrentJournal); }

  bool Into(TIn in) {
    TInteractionScript script;
    for (int i = 0; i < 4; ++i) script.Answer(IDOK);
    switch (in) {
      case TIn::CtrlH: return WindowKey(Qt::Key_H, Qt::ControlModifier);
      case TIn::CtrlL: return WindowKey(Qt::Key_L, Qt::ControlModifier);
      case TIn::MenuHide: return Menu("ActionHide");
      case TIn::MenuLock: return Menu("ActionLock");
      case TIn::ToolButton:
        for (int i = 0; i < Main->tbStandard->ControlCount(); ++i)
          if (auto* b = dynamic_cast<TToolButton*>(Main->tbStandard->Controls(i));
              b && b->GetAction() == Main->ActionLock) {
            b->GetAction()->Update();
            b->Click();
            return Settle();
          }
        return false;
      case TIn::IdleHide:
      case TIn::IdleLock: {
        ProfileSettings.AutoHideOn = in == TIn::IdleHide;
        ProfileSettings.AutoLockOn = in == TIn::IdleLock;
        ProfileSettings.AutoHideInterval = ProfileSettings.AutoLockInterval = 1;
        TimerPaused = false;
        LastActivityTime = Now() - 1.05 / (24.0 * 60.0);  // idle a minute and more
        AutomaticSaveTimer->Fire();
        ProfileSettings.AutoHideOn = ProfileSettings.AutoLockOn = false;
        return Settle();
      }
    }
    return false;
  }
  // Space and Enter are keys given with their times; Alt+O as the window
  // system hands it over; a click on the button.
  bool Out(TOut out, TTimedKeys& keys, int pause) {
    switch (out) {
      case TOut::Space: keys.Key(Qt::Key_Space, " ", pause); break;
      case TOut::Enter: keys.Key(Qt::Key_Return, "\r", pause); break;
      case TOut::ShiftEnter: keys.Key(Qt::Key_Return, "\r", pause, nullptr, Qt::ShiftModifier); break;
      case TOut::CtrlEnter: keys.Key(Qt::Key_Return, "\r", pause, nullptr, Qt::ControlModifier); break;
      case TOut::AltO: {
        if (!WindowKey(Qt::Key_O, Qt::AltModifier)) return false;
        // (The button's key clicks it a moment later.)
        auto* open = qobject_cast<QAbstractButton*>(WidgetOf(Main->pbOpenQuillory));
        if (!open || !WaitFor([open] { return ScreenMode == smOpen || !open->isDown(); })) return false;
        break;
      }
      case TOut::Click: QTest::mouseClick(WidgetOf(Main->pbOpenQuillory), Qt::LeftButton); break;
    }
    return ScreenMode == smOpen && Settle();
  }
};

// The entry as it was left, for comparing after Open.
struct TLeft {
  std::string Text;
  Integer CaretItem = -1, CaretOffset = -1;
  Integer From = -1, FromOffs = -1, To = -1, ToOffs = -1;
  Integer View = -1;
  static TLeft Of(TVellumEdit* e) {
    TLeft l;
    l.Text = qytest::DocumentText(*e->VLData());
    l.CaretItem = e->CurItemNo();
    l.CaretOffset = e->OffsetInCurItem();
    if (e->SelectionExists()) e->GetSelectionBounds(l.From, l.FromOffs, l.To, l.ToOffs, false);
    l.View = e->EditData()->GetVOffset();
    return l;
  }
};

// A paragraph's text with `typed` put in for the characters from `from` to
// `to` (the editor's offsets, which start at 1).
std::string Typed(std::string paragraph, Integer from, Integer to, const std::string& typed) {
  const auto a = static_cast<size_t>(std::min(from, to) - 1), b = static_cast<size_t>(std::max(from, to) - 1);
  return paragraph.replace(a, b - a, typed);
}

}  // namespace

// Letters typed on the cover, its Space and Enter among them (with Shift
// or Ctrl too) whatever the pauses around them, change no entry and press
// no button; keys given before the opened entry is shown with the caret in
// it change nothing, and those given after it reach it, at any rhythm.
// Whatever the route into the cover and out of it: nothing typed on the
// cover and Open clicked or pressed by Alt+O, the entry comes back with its
// selection; something typed, or a sentence begun by the Space or Enter
// that pressed Open and typed on after a pause, with its caret and view,
// nothing selected for the next key to replace. The entry stored, read
// again after it all, is the entry shown.
TEST(CoverKeys, TypingOnTheCoverPressesNoButtonAndOpenGivesBackTheSelectionOnlyWhenNothingWasTyped) {
  TCoverWindow w;
  TTimedKeys keys;
  struct TRound {
    TIn In;
    bool TypedOnCover;
    TOut Out;
  };
  std::vector<TRound> rounds;
  for (TIn in : {TIn::CtrlH, TIn::CtrlL, TIn::MenuHide, TIn::MenuLock, TIn::ToolButton, TIn::IdleHide, TIn::IdleLock}) {
    for (TOut out : {TOut::Space, TOut::Enter, TOut::ShiftEnter, TOut::CtrlEnter, TOut::AltO, TOut::Click})
      rounds.push_back({in, false, out});
    for (TOut out : {TOut::AltO, TOut::Click}) rounds.push_back({in, true, out});
  }
  int paragraph = 0;
  for (const TRound& round : rounds) {
    const unsigned seed = static_cast<unsigned>(paragraph) * 7919u + 17u;
    SCOPED_TRACE(std::string(Name(round.In)) + (round.TypedOnCover ? ", typed on the cover" : ", nothing typed") +
                 ", opened by " + Name(round.Out) + " (rhythm " + std::to_string(seed) + ")");
    std::mt19937 r(seed);
    ASSERT_TRUE(w.Activate(w.Window()));
    TVellumEdit* e = w.Shown();
    CurrentJournal->EditorWindow->FocusEditor();
    // Part of a paragraph selected, forwards or backwards.
    const Integer item = 10 + (paragraph++ % 100);
    if (paragraph % 2)
      e->SetSelectionBounds(item, 10, item, 19);
    else
      e->SetSelectionBounds(item, 19, item, 10);
    e->EditData()->ScrollToCaret();
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(WideToUtf8(e->GetSelTextW()), "paragraph");
    const TLeft left = TLeft::Of(e);

    ASSERT_TRUE(w.Into(round.In));
    ASSERT_EQ(ScreenMode, smCover);
    // A click on the cover, then the typing with its pauses: the cover stays.
    QTest::mouseClick(WidgetOf(w.Main->pCoverBitmap), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    ASSERT_TRUE(w.Settle());
    std::vector<TStroke> strokes;
    if (round.TypedOnCover) strokes = CoverTyping(r);
    const int outPause = static_cast<int>(r() % 3001);
    // (Timed from now on: all of it after the last open's fall.)
    keys.From(0);
    for (const TStroke& s : strokes) {
      keys.Key(s.Key, s.Text, s.After, nullptr, s.Mods);
      if (ScreenMode != smCover) break;
    }
    ASSERT_EQ(ScreenMode, smCover) << "a Space or Enter typed on the cover opened the journal";
    const bool selection = !round.TypedOnCover && !Typing(round.Out);
    const unsigned long beforeOut = TTimedKeys::Now();
    {
      TInteractionScript script;
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      ASSERT_TRUE(w.Out(round.Out, keys, outPause)) << "the cover's button did not open";
    }
    e = w.Shown();
    const TLeft back = TLeft::Of(e);
    EXPECT_EQ(back.Text, left.Text) << "keys given before the entry showed changed it";
    EXPECT_FALSE(CurrentJournal->Document->Modified);
    EXPECT_EQ(back.View, left.View) << "the view did not come back";
    EXPECT_EQ(std::make_pair(back.CaretItem, back.CaretOffset), std::make_pair(left.CaretItem, left.CaretOffset))
        << "the caret did not come back";
    if (!selection) {
      EXPECT_FALSE(e->SelectionExists()) << "Open gave back the selection that keys typed next would replace";
    } else {
      EXPECT_EQ(std::make_tuple(back.From, back.FromOffs, back.To, back.ToOffs),
                std::make_tuple(left.From, left.FromOffs, left.To, left.ToOffs))
          << "the selection did not come back";
    }
    // Given before the entry showed, handed over after it: nothing changes.
    const std::string before = e->GetItemTextUtf8(item);
    TTimedKeys late;
    late.At(beforeOut - 100);
    late.Type("xyz", 30);
    EXPECT_EQ(qytest::DocumentText(*e->VLData()), left.Text) << "keys given before the entry showed reached it";
    // Typed on at a steady 120 ms a key once the entry shows (the sentence
    // a key began, after 0.6 s): every key lands.
    const std::string more = Typing(round.Out) ? "dear diary" : "ok";
    keys.From(0);
    keys.Key(TTimedKeys::KeyOf(more[0]), QString(QChar(more[0])), Typing(round.Out) ? 600 : 120);
    keys.Type(more.substr(1), 120);
    const std::string expected =
        selection ? Typed(before, 10, 19, more) : Typed(before, left.CaretOffset, left.CaretOffset, more);
    EXPECT_EQ(e->GetItemTextUtf8(item), expected) << "the keys given once the entry showed did not all land";
  }
  // Stored and read again: all 120 paragraphs, each round's letters in.
  const std::string shown = qytest::DocumentText(*w.Shown()->VLData());
  ASSERT_TRUE(SaveEntry(CurrentJournal, smExplicit));
  UnloadJournals();
  LoadJournals();
  ASSERT_TRUE(w.Settle());
  ASSERT_NE(CurrentJournal, nullptr);
  EXPECT_EQ(qytest::DocumentText(*w.Shown()->VLData()), shown) << "the entry stored is not the entry shown";
  EXPECT_EQ(w.Shown()->ItemCount(), 120);
}

namespace {
// A session's passwords and the journal's password forgotten at the end.
struct TPasswordGone {
  ~TPasswordGone() {
    QuillorySession().RemoveAllPasswords();
    WipeString(JournalPassword);
  }
};
}  // namespace

// With a password, after Ctrl+L: the password box, shown while the journal
// opens, takes the keys given once it is up and not one given before it
// showed; keys given after Enter in it, before the entry shows, change
// nothing; those given once the entry shows land at a steady 120 ms a key.
// The selection comes back only when nothing was typed on the cover.
TEST(CoverKeys, ThePasswordBoxTakesTheKeysGivenOnceItIsUpAndTheEntryThoseGivenOnceItShows) {
  const std::string password = "quietriver";
  TPasswordGone gone;
  TCoverWindow w([&] {
    RestructureTablePassword("", password, "QUILLORY");
    QuillorySession().AddPassword(password);
    JournalPassword = password;
  });
  const auto box = std::make_unique<TPasswordDlg>(nullptr);
  TTimedKeys keys;
  const std::pair<bool, TOut> rounds[] = {
      {false, TOut::Space}, {false, TOut::AltO}, {true, TOut::AltO}, {true, TOut::Click}, {false, TOut::Click}};
  int paragraph = 0;
  for (const auto& [typed, out] : rounds) {
    SCOPED_TRACE(std::string(typed ? "typed on the cover" : "nothing typed") + ", opened by " + Name(out));
    ASSERT_TRUE(w.Activate(w.Window()));
    TVellumEdit* e = w.Shown();
    CurrentJournal->EditorWindow->FocusEditor();
    const Integer item = 30 + 5 * paragraph++;
    e->SetSelectionBounds(item, 10, item, 19);
    e->EditData()->ScrollToCaret();
    ASSERT_TRUE(w.Settle());
    const TLeft left = TLeft::Of(e);
    ASSERT_TRUE(w.Into(TIn::CtrlL));
    ASSERT_EQ(ScreenMode, smCover);
    if (typed) {
      keys.From(0);
      keys.Type("hello", 200);
      keys.Key(Qt::Key_Space, " ", 2500);
      keys.Type("world", 1500);
      ASSERT_EQ(ScreenMode, smCover) << "a Space typed on the cover opened the journal";
    }
    keys.From(0);
    const unsigned long beforeOpen = TTimedKeys::Now();
    unsigned long afterEnter = 0;
    std::string took;
    TInteractionScript script;
    script.Do([&](TInteraction& r) {
      auto* dlg = dynamic_cast<TPasswordDlg*>(r.Form);
      if (!dlg) return static_cast<int>(mrCancel);
      dlg->FormShow(dlg);
      QWidget* field = WidgetOf(dlg->ePassword);
      // Given before the box showed, handed over now.
      TTimedKeys early;
      early.At(beforeOpen);
      early.Key(Qt::Key_Q, "q", 0, field);
      // Typed once it is up, Enter at once after.
      keys.From(0);
      keys.Type(password, 30, field);
      took = dlg->ePassword->GetText();
      keys.Key(Qt::Key_Return, "\r", 30, field);
      afterEnter = TTimedKeys::Now();
      return static_cast<int>(dlg->ModalResult);
    });
    // A wrong password: its box, then the password box again, cancelled.
    script.Answer(IDOK).Answer(mrCancel);
    for (int i = 0; i < 3; ++i) script.Answer(IDOK);
    w.Out(out, keys, 0);
    ASSERT_EQ(ScreenMode, smOpen) << "the password box took \"" << took << "\", not the password typed once it was up";
    e = w.Shown();
    const TLeft back = TLeft::Of(e);
    EXPECT_EQ(back.Text, left.Text) << "keys given before the entry showed changed it";
    EXPECT_EQ(back.View, left.View) << "the view did not come back";
    EXPECT_EQ(std::make_pair(back.CaretItem, back.CaretOffset), std::make_pair(left.CaretItem, left.CaretOffset))
        << "the caret did not come back";
    EXPECT_EQ(e->SelectionExists(), !typed) << (typed ? "Open gave back the selection after typing on the cover"
                                                      : "Open did not give back the selection");
    // Typed on after Enter in the box, before the entry showed, handed over
    // after it: nothing changes.
    const std::string before = e->GetItemTextUtf8(item);
    TTimedKeys late;
    late.At(afterEnter - 90);
    late.Type("abc", 30);
    EXPECT_EQ(qytest::DocumentText(*e->VLData()), left.Text) << "keys given before the entry showed reached it";
    keys.From(0);
    keys.Type("steady", 120);
    EXPECT_EQ(e->GetItemTextUtf8(item),
              typed ? Typed(before, left.CaretOffset, left.CaretOffset, "steady") : Typed(before, 10, 19, "steady"))
        << "the keys given once the entry showed did not all land";
  }
}

// While Open reads the locked journal's long entry again and lays it out
// (after the password's Enter too), the cover stays over the whole window
// saying that the journal is opening, and so does the title: no window of
// an entry shows before its text is in, looking ready while keys are
// dropped. Once the entry shows, both go. A password box cancelled leaves
// the cover as it was.
TEST(CoverKeys, WhileOpenReadsTheEntryTheCoverStaysOverTheWindowSayingSo) {
  const std::string password = "quietriver";
  TPasswordGone gone;
  for (bool withPassword : {false, true}) {
    SCOPED_TRACE(withPassword ? "with a password" : "without a password");
    TCoverWindow w(
        [&] {
          if (!withPassword) return;
          RestructureTablePassword("", password, "QUILLORY");
          QuillorySession().AddPassword(password);
          JournalPassword = password;
        },
        2000);
    const auto box = std::make_unique<TPasswordDlg>(nullptr);
    QWidget* window = w.Window();
    QWidget* cover = WidgetOf(w.Main->pCoverBitmap);
    // What the screen shows over the middle of the entry's window.
    auto covered = [&] {
      QWidget* edit = WidgetOf(CurrentJournal->EditorWindow->QuilloryText);
      const QPoint middle = edit->mapTo(window, edit->rect().center());
      QWidget* at = window->childAt(middle);
      return at && (at == cover || cover->isAncestorOf(at));
    };
    int loads = 0;
    const TLoadedBack loaded;
    OnEntryLoaded = [&](TOpenJournal* journal) {
      loaded.Hook(journal);
      ++loads;
      EXPECT_TRUE(covered()) << "the entry's window showed before the entry was read and laid out";
      EXPECT_EQ(w.Main->GetCaption(), OpeningCaption);
      EXPECT_NE(CurrentCoverTexts().Status, "") << "the cover did not say the journal is opening";
    };
    for (bool cancel : {true, false}) {
      if (cancel && !withPassword) continue;
      SCOPED_TRACE(cancel ? "the password box cancelled" : "opened");
      ASSERT_TRUE(w.Activate(window));
      if (ScreenMode != smCover) {
        ASSERT_TRUE(w.Into(TIn::CtrlL));
      }
      ASSERT_EQ(ScreenMode, smCover);
      loads = 0;
      TInteractionScript script;
      script.Do([&](TInteraction& r) {
        EXPECT_EQ(w.Main->GetCaption(), OpeningCaption) << "the password box showed with no word of the opening";
        return cancel ? static_cast<int>(mrCancel) : qytest::AnswerPasswordDialog(r, password);
      });
      for (int i = 0; i < 3; ++i) script.Answer(IDOK);
      TTimedKeys keys;
      keys.From(0);
      w.Out(TOut::AltO, keys, 0);
      if (cancel) {
        EXPECT_EQ(ScreenMode, smCover);
        EXPECT_TRUE(cover->isVisible());
        EXPECT_EQ(w.Main->GetCaption(), MainCaption);
        EXPECT_EQ(CurrentCoverTexts().Status, "");
        EXPECT_TRUE(w.Main->pbOpenQuillory->Focused()) << "the cover's Open lost the keyboard";
        continue;
      }
      ASSERT_EQ(ScreenMode, smOpen) << script.Shown.size() << " boxes shown, the last: "
                                    << (script.Shown.empty() ? "" : script.Shown.back().Text);
      EXPECT_EQ(loads, 1);
      EXPECT_FALSE(cover->isVisible()) << "the cover stayed once the entry showed";
      EXPECT_FALSE(covered());
      EXPECT_EQ(w.Main->GetCaption(), MainCaption);
      EXPECT_EQ(CurrentCoverTexts().Status, "");
      EXPECT_EQ(w.Shown()->ItemCount(), 2000);
    }
  }
}

// On a new line, a table in a table; in the inner one's first cell "inner
// words" with "words" selected, or that cell selected whole.
bool SelectTwoTablesDeep(TCoverWindow& w, bool cell) {
  if (!w.Key(Qt::Key_Return) || !w.InsertTable(2, 2) || !w.InsertTable(2, 2) || !w.Type("inner words")) return false;
  for (int i = 0; i < 5; ++i)
    if (!w.Key(Qt::Key_Left, Qt::ShiftModifier)) return false;
  const std::string selected = WideToUtf8(w.Innermost()->GetSelTextW());
  if (selected != "words") {
    ADD_FAILURE() << "selected \"" << selected << "\" for \"words\"";
    return false;
  }
  return !cell || w.Menu("vlActionTableSelectCell");
}

// The caret in a cell two tables deep, a word of it selected, or that cell
// selected whole: after keys typed on the cover, or opened by Enter, Open
// (after a hide or a lock) puts the caret back where the selection left it
// (in that cell; by the inner table when cells were selected), with
// nothing selected; with nothing typed and Alt+O, the selection comes back.
TEST(CoverKeys, InACellTwoTablesDeepTypingOnTheCoverLeavesTheCaretWithoutTheSelection) {
  const std::pair<bool, TOut> ways[] = {{false, TOut::AltO}, {false, TOut::Enter}, {true, TOut::Click}};
  for (TIn in : {TIn::CtrlH, TIn::CtrlL}) {
    for (bool cell : {false, true}) {
      for (const auto& [typedOnCover, out] : ways) {
        // Caret only: typed on the cover, or a sentence begun by Enter.
        const bool typed = typedOnCover || Typing(out);
        SCOPED_TRACE(std::string(Name(in)) + (cell ? ", the cell selected" : ", a word selected") +
                     (typedOnCover ? ", typed on the cover" : ", nothing typed") + ", opened by " + Name(out));
        TCoverWindow w({}, 0);
        ASSERT_TRUE(w.Type("above"));
        ASSERT_TRUE(SelectTwoTablesDeep(w, cell));
        const auto left = CurrentJournal->Document->CaretPlace();
        ASSERT_EQ(left.size(), cell ? 2u : 3u) << "the selection is not two tables deep";
        ASSERT_EQ(left.back().CellsSelected, cell);
        const std::string text = qytest::DocumentText(*w.Shown()->VLData());
        ASSERT_TRUE(w.Into(in));
        ASSERT_EQ(ScreenMode, smCover);
        TTimedKeys keys;
        keys.From(0);
        if (typedOnCover) {
          keys.Type("hello", 100);
          keys.Key(Qt::Key_Return, "\r", 2000);
          ASSERT_EQ(ScreenMode, smCover) << "Enter typed on the cover opened the journal";
        }
        ASSERT_TRUE(w.Out(out, keys, 1500));
        EXPECT_EQ(qytest::DocumentText(*w.Shown()->VLData()), text);
        const auto back = CurrentJournal->Document->CaretPlace();
        ASSERT_EQ(back.size(), left.size()) << "the caret did not go back into the cell";
        for (size_t i = 0; i < back.size(); ++i) {
          SCOPED_TRACE("step " + std::to_string(i));
          const bool last = i + 1 == back.size();
          // (Cells selected give no caret in a cell: the caret stands by
          // their table.)
          EXPECT_EQ(std::make_tuple(back[i].ItemNo, back[i].Offset, back[i].Row, back[i].Col),
                    last && cell && typed ? std::make_tuple(left[i].ItemNo, left[i].Offset, -1, -1)
                                          : std::make_tuple(left[i].ItemNo, left[i].Offset, left[i].Row, left[i].Col));
          if (last) {
            EXPECT_EQ(back[i].CellsSelected, cell && !typed) << "the cells selected";
            EXPECT_EQ(back[i].FromItemNo, typed ? -1 : left[i].FromItemNo) << "the text selected";
          }
        }
        if (cell) continue;
        TCustomVellumEdit* inner = w.Shown()->GetInnermostEditor();
        EXPECT_EQ(WideToUtf8(inner->GetSelTextW()), typed ? "" : "words");
        keys.From(0);
        keys.Type("ok", 120);
        EXPECT_EQ(qytest::DocumentText(*inner->VLData()), typed ? "inner okwords" : "inner ok");
      }
    }
  }
}

// Whichever day Open lands on, with whatever was remembered for it: the
// day locked, or today, read again with the selection its load gives back
// when another day was shown at the lock (a word, a word in a cell two
// tables deep, that cell selected). A key that opens the journal (Space or
// Enter, with Shift, Ctrl, Alt or Super, the keypad's Enter) gives back no
// selection: the words typed on go in at the caret and replace nothing.
// Alt+O and a click on Open give the selection back.
// Hidden, not locked, the journal stays as it was: when another day is
// shown while the cover is up (its load gives back the selection it was
// left with), a key that opens gives back no selection there either; what
// the cover remembered belongs to the day it came over.
TEST(CoverKeys, AfterHideAKeyThatOpensGivesBackNoSelectionOfAnotherDayShownMeanwhile) {
  const std::pair<TIn, Qt::Key> cases[] = {{TIn::CtrlH, Qt::Key_Space}, {TIn::CtrlH, Qt::Key_Return},
                                           {TIn::IdleHide, Qt::Key_Space}, {TIn::MenuHide, Qt::Key_Return}};
  for (const auto& [in, key] : cases) {
    SCOPED_TRACE(std::string(Name(in)) + (key == Qt::Key_Space ? ", Space" : ", Enter"));
    TCoverWindow w({}, 0);
    ASSERT_TRUE(w.Type("alpha beta gamma"));
    ASSERT_TRUE(w.Menu("ActionDateNext"));
    const double next = std::floor(CurrentJournal->EntryDate);
    ASSERT_TRUE(w.Type("another day here"));
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(w.Key(Qt::Key_Left, Qt::ShiftModifier));
    ASSERT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), "here");
    const auto left = CurrentJournal->Document->CaretPlace().back();
    ASSERT_TRUE(w.Menu("ActionDatePrevious"));
    ASSERT_TRUE(w.Into(in));
    ASSERT_EQ(ScreenMode, smCover);
    // The next day shown under the cover, with the selection it was left with.
    w.Main->ActionDateNextExecute(nullptr);
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(std::floor(CurrentJournal->EntryDate), next);
    ASSERT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), "here") << "the day came back without its selection";
    TTimedKeys keys;
    keys.From(0);
    {
      TInteractionScript script;
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      keys.Key(key, key == Qt::Key_Space ? " " : "\r", 0);
    }
    ASSERT_EQ(ScreenMode, smOpen) << "the key did not open the journal";
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(std::floor(CurrentJournal->EntryDate), next);
    const auto back = CurrentJournal->Document->CaretPlace();
    EXPECT_FALSE(back.back().FromItemNo >= 0 || back.back().CellsSelected)
        << "Open gave back the selection \"" << WideToUtf8(w.Innermost()->GetSelTextW())
        << "\" that the keys typed next would replace";
    // The caret stays where that day's selection left it, not where the
    // day the cover came over had it.
    EXPECT_EQ(std::make_pair(back.back().ItemNo, back.back().Offset), std::make_pair(left.ItemNo, left.Offset));
  }
}

TEST(CoverKeys, AKeyThatOpensGivesBackNoSelectionOnWhicheverDayOpenLands) {
  struct TOpenKey {
    const char* Name;
    Qt::Key Key;
    const char* Text;
    Qt::KeyboardModifiers Mods;
  };
  const TOpenKey openKeys[] = {{"Space", Qt::Key_Space, " ", Qt::NoModifier},
                               {"Shift+Space", Qt::Key_Space, " ", Qt::ShiftModifier},
                               {"Ctrl+Space", Qt::Key_Space, " ", Qt::ControlModifier},
                               {"Alt+Space", Qt::Key_Space, " ", Qt::AltModifier},
                               {"Super+Space", Qt::Key_Space, " ", Qt::MetaModifier},
                               {"Enter", Qt::Key_Return, "\r", Qt::NoModifier},
                               {"Shift+Enter", Qt::Key_Return, "\r", Qt::ShiftModifier},
                               {"Ctrl+Enter", Qt::Key_Return, "\r", Qt::ControlModifier},
                               {"Alt+Enter", Qt::Key_Return, "\r", Qt::AltModifier},
                               {"Super+Enter", Qt::Key_Return, "\r", Qt::MetaModifier},
                               {"the keypad's Enter", Qt::Key_Enter, "\r", Qt::KeypadModifier},
                               {"Alt and the keypad's Enter", Qt::Key_Enter, "\r", Qt::AltModifier | Qt::KeypadModifier},
                               {"Alt+O", Qt::Key_O, "", Qt::AltModifier},
                               {"a click on Open", Qt::Key_unknown, "", Qt::NoModifier}};
  enum class TKept { Word, CellWord, Cell };
  const char* keptNames[] = {"a word selected", "a word selected two tables deep", "a cell selected two tables deep"};
  // The day shown at the lock; Open lands on today.
  const std::pair<int, const char*> days[] = {{0, "locked on today"}, {1, "locked on the next day"},
                                              {-1, "locked on the day before"}};
  int round = 0;
  for (const TOpenKey& k : openKeys) {
    for (const auto& [day, dayName] : days) {
      const TKept kept = static_cast<TKept>(round++ % 3);
      const bool command = k.Key == Qt::Key_O || k.Key == Qt::Key_unknown;
      SCOPED_TRACE(std::string(k.Name) + ", " + dayName + ", " + keptNames[static_cast<int>(kept)]);
      TCoverWindow w({}, 0);
      ASSERT_TRUE(w.Type("alpha beta gamma"));
      if (kept == TKept::Word) {
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.Key(Qt::Key_Left));
        for (int i = 0; i < 5; ++i) ASSERT_TRUE(w.Key(Qt::Key_Left, Qt::ShiftModifier));
        ASSERT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), "beta ");
      } else {
        ASSERT_TRUE(SelectTwoTablesDeep(w, kept == TKept::Cell));
      }
      const auto selected = CurrentJournal->Document->CaretPlace();
      ASSERT_TRUE(selected.back().FromItemNo >= 0 || selected.back().CellsSelected);
      const std::string today = qytest::DocumentText(*w.Shown()->VLData());
      if (day != 0) {
        ASSERT_TRUE(w.Menu(day > 0 ? "ActionDateNext" : "ActionDatePrevious"));
        ASSERT_TRUE(w.Type("another day"));
      }
      ASSERT_TRUE(w.Into(TIn::CtrlL));
      ASSERT_EQ(ScreenMode, smCover);
      TTimedKeys keys;
      keys.From(0);
      if (k.Key == Qt::Key_O) {
        ASSERT_TRUE(w.Out(TOut::AltO, keys, 0));
      } else if (k.Key == Qt::Key_unknown) {
        ASSERT_TRUE(w.Out(TOut::Click, keys, 0));
      } else {
        TInteractionScript script;
        for (int i = 0; i < 4; ++i) script.Answer(IDOK);
        keys.Key(k.Key, k.Text, 0, nullptr, k.Mods);
        ASSERT_EQ(ScreenMode, smOpen) << k.Name << " did not open the journal";
        ASSERT_TRUE(w.Settle());
      }
      ASSERT_EQ(std::floor(CurrentJournal->EntryDate), std::floor(Date())) << "Open landed on another day";
      ASSERT_EQ(qytest::DocumentText(*w.Shown()->VLData()), today);
      const auto back = CurrentJournal->Document->CaretPlace();
      ASSERT_EQ(back.size(), selected.size()) << "the caret did not go back where it was";
      if (command) {
        EXPECT_TRUE(back.back().FromItemNo >= 0 || back.back().CellsSelected) << "the selection did not come back";
        continue;
      }
      EXPECT_FALSE(back.back().FromItemNo >= 0 || back.back().CellsSelected)
          << "Open gave back a selection that the keys typed next would replace";
      // Typed on after a pause: every word kept, the new ones in at the caret.
      keys.From(0);
      keys.Key(TTimedKeys::KeyOf('d'), "d", 600);
      keys.Type("ear diary", 120);
      std::string now = qytest::DocumentText(*w.Shown()->VLData());
      const size_t at = now.find("dear diary");
      ASSERT_NE(at, std::string::npos) << "the words typed did not land: " << now;
      now.erase(at, 10);
      // (By the table of a cell selected, they begin a line of their own.)
      if (kept == TKept::Cell && at > 0 && now[at - 1] == '|') now.erase(at - 1, 1);
      EXPECT_EQ(now, today) << "the words typed replaced a selection";
    }
  }
}
