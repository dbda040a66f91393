// Lock and hide of an open, protected journal through the main window: a lock
// takes the entry and the password from memory and only the password brings
// them back; a hide keeps both.
#include "DatabaseTestSupport.h"
#include "JournalTestSupport.h"
#include "WindowSeamSupport.h"

#include "actions/VLActionsFind.h"
#include "app/QYActivity.h"
#include "app/QYAutoSave.h"
#include "app/QYEditor.h"
#include "app/QYJournalManager.h"
#include "app/QYJournals.h"
#include "app/QYMain.h"
#include "app/QYPassword.h"
#include "app/QYStartup.h"
#include "platform/db/DBPassword.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ProgressWindow.h"
#include "platform/gui/StdCtrls.h"
#include "platform/gui/TextMeasure.h"
#include "spell/scCustomDictionary.h"
#include "spellvl/VLSpellChecker.h"

#include <QImage>

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>

namespace {

const String kPassword = "Lock;Key-9";
const String kEntry = "Under lock and key";

class LockTest : public testing::Test {
protected:
  void SetUp() override {
    SetMainWindowDatabaseFolders(World.Folders);
    {
      TInteractionScript script;
      script.Answer(IDOK);
      Main = Application->CreateForm<TformQuilloryMain>();
    }
    Password = std::make_unique<TPasswordDlg>(nullptr);
    ProfileSettings.DatabaseVersion = CurrentDatabaseVersion;
    ProfileSettings.ProtectPriorEntries = false;
    ProfileSettings.AutoLockMinimize = false;
    ProfileSettings.AutoHideMinimize = false;
    RegisterDocumentFormats();
    RegisterJournalHooks();
    // A journal with today's entry, then protected.
    Integer id = 0;
    ASSERT_TRUE(InsertJournal("Diary", 0, id));
    TOpenJournal* j = FindOrOpenJournal(id);
    qytest::TJournalWorld::Type(j, kEntry);
    ASSERT_TRUE(SaveEntry(j, smExplicit));
    JournalsLoaded = true;
    UnloadJournals();
    RestructureTablePassword("", kPassword, "QUILLORY");
    QuillorySession().RemoveAllPasswords();
  }
  void TearDown() override {
    JournalsLoaded = true;
    UnloadJournals();
    Password.reset();
    delete Main;
    Application->MainForm = nullptr;
    Application->OnException = nullptr;
    SetMainWindowDatabaseFolders(std::nullopt);
    AppHooks() = {};
    QuillorySession().RemoveAllPasswords();
  }
  // Presses Open and answers the password dialog with each text in turn
  // (a mismatch box follows every wrong one); cancels after the last.
  void Open(const std::vector<String>& typed, bool cancelAtEnd) {
    TInteractionScript script;
    for (size_t i = 0; i < typed.size(); ++i) {
      script.Do([text = typed[i]](TInteraction& r) {
        auto* dlg = static_cast<TPasswordDlg*>(r.Form);
        dlg->FormShow(dlg);
        dlg->ePassword->SetText(text);
        dlg->OKBtn->Click();
        return static_cast<int>(dlg->ModalResult);
      });
      if (i + 1 < typed.size() || cancelAtEnd) script.Answer(IDOK);
    }
    if (cancelAtEnd) script.Answer(mrCancel);
    Main->pbOpenQuilloryClick(nullptr);
  }
  static String ShownEntry() { return CurrentJournal ? CurrentJournal->Document->Text() : String(); }

  qytest::TDatabaseWorld World;
  TformQuilloryMain* Main = nullptr;
  std::unique_ptr<TPasswordDlg> Password;
};

// Open from the cover, the journal having no password.
void OpenWithoutPassword(qytest::TDiaryWindow& w) {
  {
    TInteractionScript script;
    for (int i = 0; i < 4; ++i) script.Answer(IDOK);
    w.Main->pbOpenQuilloryClick(nullptr);
    ASSERT_TRUE(w.Settle());
  }
  ASSERT_EQ(ScreenMode, smOpen);
  ASSERT_TRUE(w.ShowActive());
}

TEST_F(LockTest, LockForgetsEntryAndPasswordAndOnlyThePasswordBringsThemBack) {
  Open({kPassword}, false);
  ASSERT_EQ(ScreenMode, smOpen);
  EXPECT_EQ(ShownEntry(), kEntry);

  struct Step {
    const char* what;
    std::function<void()> act;
    bool open;
  };
  const Step steps[] = {
      {"lock", [this] { Main->ActionLock->Execute(); }, false},
      // A second start of the program restores the window, not the journal.
      {"restore", [] { RestoreRunningInstance(); }, false},
      {"cancelled dialog", [this] { Open({}, true); }, false},
      {"wrong password", [this] { Open({"lock;key-9"}, true); }, false},
      {"right password", [this] { Open({kPassword}, false); }, true},
      // A hide keeps the journal loaded and the password known.
      {"hide", [this] { Main->ActionHide->Execute(); }, false},
      {"open after hide", [this] { Open({}, false); }, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.act();
    EXPECT_EQ(ScreenMode, s.open ? smOpen : smCover);
    EXPECT_TRUE(Main->pCoverBitmap->GetVisible() != s.open);
    const bool hidden = String(s.what) == "hide";
    const bool known = s.open || hidden;
    EXPECT_EQ(JournalsLoaded, known);
    EXPECT_EQ(ShownEntry(), known ? kEntry : String());
    EXPECT_EQ(QuillorySession().HasPassword(kPassword), known);
    EXPECT_EQ(JournalPassword, known ? kPassword : String());
    EXPECT_EQ(Password->ePassword->GetText(), "");
    if (!known) {
      // Nothing keyed stays open: the file cannot be read without the password.
      TQuery q;
      BindToDatabase(q);
      q.SQL.Add("SELECT count(*) FROM Quillory");
      EXPECT_THROW(q.Open(), EDBPasswordError);
    }
  }
}

// What the session kept of the journal's words outside its entries is
// emptied by the lock: the spelling session's words, the shaped texts
// measured (keyed by their characters).
TEST_F(LockTest, LockEmptiesWhatTheSessionKeptOfTheWords) {
  Open({kPassword}, false);
  ASSERT_EQ(ScreenMode, smOpen);
  const struct {
    const char* Name;
    std::function<void()> Fill;
    std::function<size_t()> Held;
  } holders[] = {
      {"the words ignored throughout",
       [this] { Main->VLSpellChecker->InternalDictionary().AddWord("zzyzxq"); },
       [this] { return static_cast<size_t>(Main->VLSpellChecker->InternalDictionary().EntryCount()); }},
      {"the shaped texts",
       [] {
         QImage image(400, 40, QImage::Format_RGB32);
         TCanvas canvas(&image);
         canvas.Font.SetName("DejaVu Sans");
         canvas.Font.SetSize(12);
         canvas.TextWidthW(u"\u05D0\u05D1\u05D2 \u05E9\u05D0\u05D1");
       },
       [] { return TextMeasureCacheSize(); }},
  };
  for (const auto& h : holders) {
    h.Fill();
    EXPECT_GT(h.Held(), 0u) << h.Name;
  }
  Main->ActionLock->Execute();
  ASSERT_EQ(ScreenMode, smCover);
  for (const auto& h : holders) EXPECT_EQ(h.Held(), 0u) << h.Name;
}

// A password longer than 15 characters is kept whole by the change box and
// the password box alike: once set and the journal locked, it opens the
// journal and all of it but its last letter does not. One of 15, as earlier
// builds set, opens the journal it protects as before. One written as the
// database's raw key ("x'" and 64 hex digits) is a password too, derived
// and kept to its case: the same digits after "X'" or in capitals open
// nothing.
TEST_F(LockTest, APasswordOfAnyLengthOpensTheJournalItWasSetFor) {
  Open({kPassword}, false);
  ASSERT_EQ(ScreenMode, smOpen);
  TChangePasswordDlg change(nullptr);
  String current = kPassword;
  const String digits = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
  const String capitals = "0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF";
  const struct {
    String Fresh;
    std::vector<String> Near;  // open nothing
  } cases[] = {
      {"Fifteen-chars!!", {"Fifteen-chars!"}},
      {"Sixteen-chars!!!", {"Sixteen-chars!!"}},
      {"forty characters: a sentence to remember", {"forty characters: a sentence to remembe"}},
      {"x'" + digits + "'", {"X'" + digits + "'", "x'" + capitals + "'", "x'" + digits}},
  };
  for (const auto& c : cases) {
    const String fresh = c.Fresh;
    SCOPED_TRACE(fresh);
    {
      TInteractionScript script;
      script.Do([&](TInteraction& r) {
        auto* dlg = static_cast<TChangePasswordDlg*>(r.Form);
        dlg->FormShow(dlg);
        dlg->eExistingPassword->SetText(current);
        dlg->eNewPassword->SetText(fresh);
        dlg->eRepeatNewPassword->SetText(fresh);
        dlg->OKBtn->Click();
        return static_cast<int>(dlg->ModalResult);
      });
      script.Answer(IDOK);  // the confirmation
      ASSERT_TRUE(ChangePassword());
      EXPECT_EQ(script.Shown.back().Text, PasswordChangedText);
    }
    current = fresh;
    Main->ActionLock->Execute();
    ASSERT_EQ(ScreenMode, smCover);
    for (const String& near : c.Near) {
      SCOPED_TRACE(near);
      Open({near}, true);
      EXPECT_EQ(ScreenMode, smCover) << "the journal opened with another password";
      EXPECT_FALSE(JournalsLoaded);
      if (JournalsLoaded) Main->ActionLock->Execute();
    }
    Open({fresh}, false);
    ASSERT_EQ(ScreenMode, smOpen);
    EXPECT_EQ(ShownEntry(), kEntry);
    EXPECT_EQ(JournalPassword, fresh);
  }
}

// Exiting with an entry that cannot be saved asks first; "No" keeps the
// program open with what was typed.
TEST_F(LockTest, ExitWithAnEntryThatCannotBeSavedAsksFirst) {
  Open({kPassword}, false);
  ASSERT_EQ(ScreenMode, smOpen);
  qytest::TJournalWorld::Type(CurrentJournal, " and more");
  World.Exec("CREATE TRIGGER Injected BEFORE UPDATE ON QUILLORY"
             " WHEN (SELECT count(*) FROM Journals WHERE JournalName = 'Fail') > 0"
             " BEGIN SELECT RAISE(ABORT, 'injected'); END");
  World.Exec("INSERT INTO Journals (JournalID, JournalName) VALUES (999, 'Fail')");
  {
    TInteractionScript script;
    script.Answer(IDOK).Answer(IDNO);  // the database error, then "exit anyway?"
    Main->ActionExit->Execute();
    ASSERT_EQ(script.Shown.size(), 2u);
    EXPECT_EQ(script.Shown[1].Caption, "Entry Not Saved");
  }
  EXPECT_FALSE(Main->Closing);
  EXPECT_TRUE(JournalsLoaded);
  ASSERT_NE(CurrentJournal, nullptr);
  EXPECT_TRUE(CurrentJournal->Document->Modified);
  EXPECT_NE(ShownEntry().find("and more"), String::npos);
  World.Exec("DELETE FROM Journals WHERE JournalID = 999");
}

// Text of the entry copied by Ctrl+C before a lock is not offered after it,
// whatever the route into the lock: the program gives up the clipboard and
// the primary selection it holds (their copies of the text wiped), so that
// no program can paste the entry while the journal is locked.
// The titles of the program's windows other than the main one that are
// on the screen: its top-level windows and the forms of its registry (a
// child window inside the main one too).
std::vector<std::string> OtherWindowsShown(TformQuilloryMain* main) {
  std::vector<std::string> shown;
  QWidget* own = WidgetOf(main)->window();
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != own && w->isVisible()) shown.push_back(w->windowTitle().toStdString() + " (" + w->metaObject()->className() + ")");
  for (int i = 0; i < Screen->FormCount(); ++i)
    // (The entries' own windows are the journal, under the cover.)
    if (TCustomForm* f = Screen->Forms(i); f != main && !dynamic_cast<TformQuilloryEditor*>(f) && f->GetVisible() &&
                                           WidgetOf(f)->isVisible() && WidgetOf(f)->window() == own)
      shown.push_back(f->GetCaption() + " (inside the main window)");
  return shown;
}

// Alt+O as the window system hands it over; the button's key clicks it a
// moment later, and what the click set going has settled.
bool AltO(qytest::TDiaryWindow& w) {
  if (!w.WindowKey(Qt::Key_O, Qt::AltModifier)) return false;
  auto* open = qobject_cast<QAbstractButton*>(WidgetOf(w.Main->pbOpenQuillory));
  if (!open || !qytest::TWindowSeam::WaitFor([open] { return !open->isDown(); }, 30000)) return false;
  return w.Settle();
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string out;
  for (const std::string& p : parts) out += (out.empty() ? "" : ", ") + p;
  return out.empty() ? "none" : out;
}

TEST(LockClipboard, EveryRouteIntoLockGivesUpTheEntryCopied) {
  qytest::TDiaryWindow w;
  ProfileSettings.AutoHideMinimize = ProfileSettings.AutoLockMinimize = false;
  const String line = "A line for nobody else to read";
  ASSERT_TRUE(w.Type(line));
  auto clickOn = [&](TControl* control) {
    QWidget* widget = control ? WidgetOf(control) : nullptr;
    if (!widget || !widget->isVisible()) return false;
    QTest::mouseClick(widget, Qt::LeftButton);
    return w.Settle();
  };
  const struct {
    const char* Name;
    std::function<bool()> Lock;
  } routes[] = {
      {"Ctrl+L", [&] { return w.WindowKey(Qt::Key_L, Qt::ControlModifier); }},
      {"File > Lock", [&] { return w.Menu("ActionLock"); }},
      {"the tool button", [&] { return clickOn(dynamic_cast<TControl*>(w.Main->FindComponent("tbActionLock"))); }},
      {"the cover's Lock button",
       [&] {
         w.Main->ActionHide->Execute();
         return w.Settle() && clickOn(w.Main->pbLockQuillory);
       }},
      {"the idle minutes",
       [&] {
         ProfileSettings.AutoLockOn = true;
         AutomaticSaveTimerTimer(LastActivityTime + (ProfileSettings.AutoLockInterval + 1) / 1440.0);
         ProfileSettings.AutoLockOn = false;
         return w.Settle();
       }},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.Name);
    // The line selected and copied by its key.
    w.J = CurrentJournal;
    ASSERT_NE(w.J, nullptr);
    w.J->EditorWindow->FocusEditor();
    w.Edit()->SelectAll();
    ASSERT_TRUE(w.Key(Qt::Key_C, Qt::ControlModifier));
    ASSERT_NE(Clipboard().GetAsText().find(line), String::npos) << "Ctrl+C copied \"" << Clipboard().GetAsText() << "\"";
    ASSERT_TRUE(Clipboard().Owned());
    {
      TInteractionScript script;
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      ASSERT_TRUE(route.Lock());
    }
    ASSERT_EQ(ScreenMode, smCover);
    ASSERT_FALSE(JournalsLoaded) << "no lock";
    EXPECT_EQ(Clipboard().GetAsText().find("nobody"), String::npos)
        << "the line copied before Lock is still on the clipboard: \"" << Clipboard().GetAsText() << "\"";
    EXPECT_FALSE(Clipboard().Owned()) << "the program still offers a clipboard after Lock";
    EXPECT_FALSE(PrimarySelection().Owned()) << "the program still offers the primary selection after Lock";
    ASSERT_NO_FATAL_FAILURE(OpenWithoutPassword(w));
  }
}

// A lock asked for while the program is busy, by its key or by the idle
// minutes, is never dropped: what can stop at once (a box, a dialog, a
// task's progress window, a report being built) stops as its Cancel would
// and the lock comes as soon as it has; work that cannot be broken off (a
// backup's copy) says that the lock waits and ends first, the journal open
// meanwhile. Whichever window had the keyboard, the cover takes it.
TEST(LockWhileBusy, ALockAskedForDuringAnyWorkOrDialogComes) {
  qytest::TDiaryWindow w;
  ProfileSettings.AutoHideMinimize = ProfileSettings.AutoLockMinimize = false;
  const bool lockOn = ProfileSettings.AutoLockOn;
  ASSERT_TRUE(w.Type("A line of the day"));
  std::unique_ptr<TActivityDisplayWindow> activity(ActivityDisplayWindow ? nullptr : new TActivityDisplayWindow(nullptr));
  const struct {
    const char* Name;
    std::function<void()> Ask;
  } routes[] = {
      {"Ctrl+L",
       [] {
         QWidget* to = QApplication::activeModalWidget();
         if (!to) to = QApplication::focusWidget();
         if (!to) to = QApplication::activeWindow();
         ASSERT_NE(to, nullptr);
         QTest::keyClick(to, Qt::Key_L, Qt::ControlModifier);
       }},
      {"the idle minutes",
       [] {
         ProfileSettings.AutoLockOn = true;
         AutomaticSaveTimerTimer(LastActivityTime + (ProfileSettings.AutoLockInterval + 1) / 1440.0);
       }},
      // Hide's cover takes every window of the program away with it, a box
      // too: its Lock, clicked as the window system gives it, locks at once.
      {"Ctrl+H, then a click on the cover's Lock",
       [&w] {
         QWidget* to = QApplication::activeModalWidget();
         if (!to) to = QApplication::focusWidget();
         if (!to) to = QApplication::activeWindow();
         ASSERT_NE(to, nullptr);
         QTest::keyClick(to, Qt::Key_H, Qt::ControlModifier);
         if (ScreenMode != smCover) {
           // A modal window up takes no Ctrl+H: the journal stays as it is,
           // and the lock's own key follows.
           QTest::keyClick(to, Qt::Key_L, Qt::ControlModifier);
           return;
         }
         ASSERT_EQ(OtherWindowsShown(w.Main), std::vector<std::string>()) << "over the hidden journal's cover";
         QWidget* lock = WidgetOf(w.Main->pbLockQuillory);
         ASSERT_TRUE(lock && lock->isVisible());
         QTest::mouseClick(lock, Qt::LeftButton);
       }},
      // Clicks as the window system gives them: a fence standing drops all
      // but these.
      {"a click on the Lock tool button",
       [&w] {
         QWidget* button = WidgetOf(dynamic_cast<TControl*>(w.Main->FindComponent("tbActionLock")));
         ASSERT_TRUE(button && button->isVisible());
         QTest::mouseClick(button, Qt::LeftButton);
       }},
      {"a click on File, then on Lock",
       [&w] {
         auto* bar = WidgetOf(w.Main)->window()->findChild<QMenuBar*>();
         ASSERT_NE(bar, nullptr);
         TMenuItem* item = nullptr;
         TMenuItem* bar0 = w.Main->MainMenu->Items();
         for (int m = 0; m < bar0->Count() && !item; ++m)
           for (int k = 0; k < bar0->Items(m)->Count(); ++k)
             if (bar0->Items(m)->Items(k)->GetAction() == w.Main->ActionLock) item = bar0->Items(m)->Items(k);
         ASSERT_TRUE(item && item->Parent());
         QMenu* file = item->Parent()->SubMenu();
         QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file->menuAction()).center());
         ASSERT_TRUE(qytest::TWindowSeam::WaitFor([file] { return file->isVisible(); }, 10000)) << "File did not open";
         QTest::mouseClick(file, Qt::LeftButton, {}, file->actionGeometry(item->Handle()).center());
       }},
  };
  // Each runs what keeps the program busy, asks for the lock from inside it
  // and says what it saw there.
  const struct {
    const char* Name;
    std::function<std::string(const std::function<void()>& ask)> Run;
    const char* Saw;
    // A modal window blocks the main one: a click there meets the window
    // system's blocking, which only the program itself meets.
    bool Modal = false;
  } busy[] = {
      {"a box (Confirm Delete)",
       [](const std::function<void()>& ask) {
         QTimer::singleShot(0, qApp, ask);
         const int answer = MessageBox("Delete this entry?", "Confirm Delete", MB_YESNO | MB_ICONQUESTION);
         return std::string(answer == IDNO ? "No" : "another answer") + (JournalsLoaded ? ", open" : ", locked");
       },
       "No, open", true},
      {"a dialog (Preferences)",
       [](const std::function<void()>& ask) {
         std::unique_ptr<TForm> dialog(new TForm(nullptr));
         dialog->SetCaption("Quillory Preferences");
         QTimer::singleShot(0, qApp, ask);
         const TModalResult result = dialog->ShowModal();
         return std::string(result == mrCancel ? "Cancel" : "another result") + (JournalsLoaded ? ", open" : ", locked");
       },
       "Cancel, open", true},
      // A box a dialog's button shows (a name not filled in) has the dialog
      // for its parent: the box goes, then the dialog, as Cancel would.
      {"a box over a dialog (Add Journal's name not filled in)",
       [](const std::function<void()>& ask) {
         std::unique_ptr<TForm> dialog(new TForm(nullptr));
         dialog->SetCaption("Add Journal");
         std::string box = "no box";
         QObject scope;
         QTimer::singleShot(0, &scope, [&box, &ask, &scope] {
           QElapsedTimer asked;
           asked.start();
           QTimer::singleShot(0, qApp, ask);
           // (Were the box to stay, this ends it and the test goes on.)
           QTimer::singleShot(15000, &scope, [] {
             for (QWidget* top : QApplication::topLevelWidgets())
               if (auto* b = qobject_cast<QMessageBox*>(top); b && b->isVisible()) b->reject();
           });
           ShowMessage("Journal Name Not Filled In");
           box = asked.elapsed() < 10000 ? "the box gone" : "the box still up 10 s after the lock was asked for";
         });
         const TModalResult result = dialog->ShowModal();
         return box + ", " + (result == mrCancel ? "Cancel" : "another result") + (JournalsLoaded ? ", open" : ", locked");
       },
       "the box gone, Cancel, open", true},
      {"a task's progress window (Insert > File)",
       [](const std::function<void()>& ask) {
         TProgressWindow progress("Quillory", "Inserting the document\u2026", 0);
         QTimer::singleShot(0, qApp, ask);
         QElapsedTimer t;
         t.start();
         while (progress.Pump() && t.elapsed() < 60000) {
         }
         return std::string(progress.Cancelled() ? "cancelled" : "not cancelled") + (JournalsLoaded ? ", open" : ", locked");
       },
       "cancelled, open", true},
      {"a report being built",
       [](const std::function<void()>& ask) {
         bool stopped = false;
         const TStoppedByLock stop([&stopped] { stopped = true; });
         QTimer::singleShot(0, qApp, ask);
         qytest::TWindowSeam::WaitFor([&stopped] { return stopped; }, 10000);
         Application->ProcessMessages();
         return std::string(stopped ? "stopped" : "not stopped") + (JournalsLoaded ? ", open" : ", locked");
       },
       "stopped, open"},
      {"a backup's copy",
       [&w](const std::function<void()>& ask) {
         std::string saw;
         {
           const TWorkBeforeLock work("backup");
           QTimer::singleShot(0, qApp, ask);
           qytest::TWindowSeam::WaitFor([] { return LockWaiting(); }, 10000);
           saw = std::string(w.Main->StatusText(spState)) + (JournalsLoaded ? ", open" : ", locked");
         }
         saw += LockIfWaiting() ? "; locked as it ended" : "; not locked as it ended";
         return saw;
       },
       "Locking when the backup has finished\u2026, open; locked as it ended"},
      {"the Replace window and its Search Complete box",
       [&w](const std::function<void()>& ask) {
         auto* replace = dynamic_cast<TvlActionReplace*>(w.Main->FindComponent("vlActionReplace"));
         if (!replace) return std::string("no Replace command");
         if (!CurrentJournal || !CurrentJournal->EditorWindow) return std::string("no entry");
         CurrentJournal->EditorWindow->FocusEditor();
         replace->Update();
         replace->Execute();
         TvlaReplaceDialog* dialog = replace->ReplaceDialog();
         if (!dialog) return std::string("no Replace window");
         dialog->FindText = "zqxjv";
         dialog->ReplaceText = "never";
         QTimer::singleShot(0, qApp, ask);
         // The word is nowhere: the box says the search is complete.
         dialog->PressFindNext();
         return std::string("searched");
       },
       "searched"},
      {"the activity window active",
       [&w](const std::function<void()>& ask) {
         if (!ActivityDisplayWindow->GetVisible()) ActivityDisplayWindow->ToggleBeside(w.Main);
         qytest::TWindowSeam::Activate(WidgetOf(ActivityDisplayWindow)->window());
         ask();
         return std::string("asked");
       },
       "asked"},
  };
  for (const auto& route : routes)
    for (const auto& b : busy) {
      if (b.Modal && std::string(route.Name).starts_with("a click")) continue;
      SCOPED_TRACE(std::string(b.Name) + ", " + route.Name);
      ASSERT_EQ(ScreenMode, smOpen);
      ASSERT_TRUE(JournalsLoaded);
      EXPECT_EQ(b.Run(route.Ask), b.Saw);
      ProfileSettings.AutoLockOn = lockOn;
      EXPECT_TRUE(qytest::TWindowSeam::WaitFor([] { return !JournalsLoaded && ScreenMode == smCover; }, 30000))
          << "no lock came";
      EXPECT_FALSE(LockWaiting());
      EXPECT_FALSE(Application->ModalShowing());
      // (Without a window manager a window gone hands the activation to
      // none, and a menu closed stays the active window.)
      QWidget* active = QApplication::activeWindow();
      EXPECT_TRUE(!active || !active->isVisible() || active == WidgetOf(w.Main)->window())
          << "the window \"" << active->windowTitle().toStdString() << "\" (" << active->metaObject()->className()
          << ") keeps the keyboard over the cover";
      const std::vector<std::string> left = OtherWindowsShown(w.Main);
      EXPECT_TRUE(left.empty()) << "over the cover: " << Joined(left);
      if (ActivityDisplayWindow->GetVisible()) ActivityDisplayWindow->SetVisible(false);
      ASSERT_NO_FATAL_FAILURE(OpenWithoutPassword(w));
    }
}

// Manage Journals holds the journals closed, yet the journal is the user's:
// every route locks while it is up, and a lock that came due while it was
// up comes as it closes, however it closes. Then the cover is up with no
// other window, and only the password opens the journal again.
TEST(LockWhileManaging, EveryRouteLocksAndClosingNeverShowsTheJournalWithoutThePassword) {
  const String password = "Manage;Lock-4";
  qytest::TDiaryWindow w([&] {
    RestructureTablePassword("", password, "QUILLORY");
    QuillorySession().AddPassword(password);
    JournalPassword = password;
  });
  const auto box = std::make_unique<TPasswordDlg>(nullptr);
  ProfileSettings.AutoHideMinimize = ProfileSettings.AutoLockMinimize = false;
  ProfileSettings.AutoHideOn = false;
  ProfileSettings.AutoLockInterval = 1;
  ProfileSettings.BackupReminder = ProfileSettings.PasswordChangeReminder = false;
  const bool paused = TimerPaused;
  TimerPaused = false;
  ASSERT_TRUE(w.Type("Names of journals and a day's line"));
  auto idle = [] { LastActivityTime = Now() - 1.05 / (24.0 * 60.0); };
  auto lockOn = [](bool on) { ProfileSettings.AutoLockOn = on; };
  const struct {
    const char* Name;
    std::function<bool(TformJournalManager*)> Lock;
  } routes[] = {
      {"Ctrl+L", [&](TformJournalManager*) { return w.WindowKey(Qt::Key_L, Qt::ControlModifier); }},
      {"File > Lock", [&](TformJournalManager*) { return w.Menu("ActionLock"); }},
      {"the tool button",
       [&](TformJournalManager*) {
         for (int i = 0; i < w.Main->tbStandard->ControlCount(); ++i)
           if (auto* b = dynamic_cast<TToolButton*>(w.Main->tbStandard->Controls(i));
               b && b->GetAction() == w.Main->ActionLock) {
             b->GetAction()->Update();
             b->Click();
             return w.Settle();
           }
         return false;
       }},
      {"the idle minutes",
       [&](TformJournalManager*) {
         lockOn(true);
         idle();
         AutomaticSaveTimer->Fire();
         lockOn(false);
         return w.Settle();
       }},
      {"Escape once the idle minutes are up",
       [&](TformJournalManager*) {
         lockOn(true);
         idle();
         const bool settled = w.WindowKey(Qt::Key_Escape);
         lockOn(false);
         return settled;
       }},
      {"OK once the idle minutes are up",
       [&](TformJournalManager* m) {
         lockOn(true);
         idle();
         m->pbOk->Click();
         lockOn(false);
         return w.Settle();
       }},
      {"the close box once the idle minutes are up",
       [&](TformJournalManager* m) {
         lockOn(true);
         idle();
         m->Close();
         lockOn(false);
         return w.Settle();
       }},
  };
  for (const auto& route : routes) {
    SCOPED_TRACE(route.Name);
    ASSERT_TRUE(JournalsLoaded);
    TformJournalManager* m = nullptr;
    {
      TInteractionScript script;
      m = ActionJournalManagerExecute(w.Main);
      ASSERT_NE(m, nullptr);
      ASSERT_TRUE(w.Settle());
    }
    const QPointer<QWidget> window = WidgetOf(m);
    {
      TInteractionScript script;
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      ASSERT_TRUE(route.Lock(m));
      EXPECT_TRUE(qytest::TWindowSeam::WaitFor([] { return !LockWaiting(); }, 30000));
    }
    EXPECT_EQ(ScreenMode, smCover) << "no cover";
    EXPECT_FALSE(JournalsLoaded) << "the journals opened without the password";
    EXPECT_FALSE(window && window->isVisible()) << "Manage Journals stays up over the cover";
    EXPECT_TRUE(JournalPassword.empty()) << "the password stays after the lock";
    // Open asks for the password; cancelled, the cover stays.
    {
      TInteractionScript script;
      script.Answer(mrCancel);
      ASSERT_TRUE(AltO(w));
      EXPECT_EQ(script.Shown.size(), 1u) << "Alt+O did not ask for the password";
    }
    EXPECT_FALSE(JournalsLoaded) << "the journal opened without the password";
    {
      TInteractionScript script;
      script.Do([&](TInteraction& r) { return qytest::AnswerPasswordDialog(r, password); });
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      ASSERT_TRUE(AltO(w));
    }
    ASSERT_TRUE(qytest::TWindowSeam::WaitFor([] { return JournalsLoaded && ScreenMode == smOpen; }, 30000))
        << "the password did not open the journal";
  }
  TimerPaused = paused;
}

// Boxes and dialogs answered as a script answers them, but the find and
// replace windows shown for real: they stay up beside the entry.
class TRealFindWindows : public TInteractionScript {
public:
  explicit TRealFindWindows(TInteractionHook* real) : FReal(real) {}
  int Run(TInteraction& r) override {
    if (r.Kind == TInteractionKind::FindDialog || r.Kind == TInteractionKind::ReplaceDialog) return FReal->Run(r);
    return TInteractionScript::Run(r);
  }

private:
  TInteractionHook* FReal;
};

// Every command of the main window's action list run, and any window it
// opens left up (a box it shows answered as its Cancel would), then a lock
// by a route drawn from a seeded list: the cover comes with no other window
// of the program on the screen or holding the keyboard, and Alt+O reaches
// the cover's Open. Each round's windows and result are printed: the
// program's own list of what a lock does over each command.
TEST(LockOverEveryWindow, EveryCommandsWindowsGoAtTheLockAndAltOReachesTheCover) {
  // Left out: what ends the session or leaves the test's world.
  const char* const leftOut[] = {
      "ActionExit",                // ends the program
      "ActionRestore",             // puts another database in place of this one
      "ActionBackup",              // writes where the settings point, outside the test's folders
      "ActionGotoBrixaneWebSite",  // starts a web browser
  };
  qytest::TDiaryWindow w;
  ProfileSettings.AutoHideMinimize = ProfileSettings.AutoLockMinimize = false;
  ProfileSettings.AutoHideOn = ProfileSettings.AutoLockOn = false;
  ProfileSettings.AutoLockInterval = 1;
  ProfileSettings.BackupReminder = ProfileSettings.PasswordChangeReminder = false;
  const bool paused = TimerPaused;
  TimerPaused = false;
  ASSERT_TRUE(w.Type("A day's line for every window"));
  const char* env = std::getenv("QY_LOCK_SWEEP_SEED");
  const unsigned seed = env ? static_cast<unsigned>(std::strtoul(env, nullptr, 10)) : static_cast<unsigned>(std::time(nullptr));
  std::printf("lock sweep seed %u (QY_LOCK_SWEEP_SEED=%u repeats the routes)\n", seed, seed);
  auto clickLockButton = [&] {
    for (int i = 0; i < w.Main->tbStandard->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TToolButton*>(w.Main->tbStandard->Controls(i)); b && b->GetAction() == w.Main->ActionLock) {
        b->GetAction()->Update();
        b->Click();
        return w.Settle();
      }
    return false;
  };
  struct TRoute {
    const char* Name;
    std::function<bool()> Lock;
  };
  std::vector<TRoute> routes = {
      {"Ctrl+L", [&] { return w.WindowKey(Qt::Key_L, Qt::ControlModifier); }},
      {"File > Lock", [&] { return w.Menu("ActionLock"); }},
      {"the tool button", clickLockButton},
      // (Auto Lock stays on till the round's lock has come: a tick inside
      // work that holds the journals closed finds nothing open to lock,
      // and the next one locks.)
      {"the idle minutes",
       [&] {
         ProfileSettings.AutoLockOn = true;
         LastActivityTime = Now() - 1.05 / (24.0 * 60.0);
         AutomaticSaveTimer->Fire();
         return w.Settle();
       }},
  };
  // Hide's cover too: nothing of the program stays over it, and its Lock,
  // clicked as the window system gives a click, locks at once.
  std::vector<std::string> overHidden;
  std::string hideNote;
  auto hideThenCoverLock = [&](const std::function<bool()>& hide) {
    if (!hide()) return false;
    if (ScreenMode != smCover) {
      // (A modal window up: neither the key nor the idle tick hides there.)
      hideNote = ", no hide there, then Ctrl+L";
      return w.WindowKey(Qt::Key_L, Qt::ControlModifier);
    }
    overHidden = OtherWindowsShown(w.Main);
    QWidget* lock = WidgetOf(w.Main->pbLockQuillory);
    if (!lock || !lock->isVisible()) return false;
    QTest::mouseClick(lock, Qt::LeftButton);
    return w.Settle();
  };
  routes.push_back({"Ctrl+H, then the cover's Lock",
                    [&] { return hideThenCoverLock([&] { return w.WindowKey(Qt::Key_H, Qt::ControlModifier); }); }});
  routes.push_back({"the idle hide, then the cover's Lock", [&] {
                      return hideThenCoverLock([&] {
                        ProfileSettings.AutoHideOn = true;
                        ProfileSettings.AutoHideInterval = 1;
                        LastActivityTime = Now() - 1.05 / (24.0 * 60.0);
                        AutomaticSaveTimer->Fire();
                        ProfileSettings.AutoHideOn = false;
                        return w.Settle();
                      });
                    }});
  TInteractionHook* real = &InteractionHook();
  std::vector<TBasicAction*> actions;
  for (int i = 0; i < w.Main->ComponentCount(); ++i)
    if (auto* list = dynamic_cast<TActionList*>(w.Main->Components(i)))
      for (int k = 0; k < list->ActionCount(); ++k)
        if (std::none_of(std::begin(leftOut), std::end(leftOut),
                         [&](const char* n) { return list->Actions(k)->GetName() == n; }))
          actions.push_back(list->Actions(k));
  ASSERT_GT(actions.size(), 50u);
  std::srand(seed);
  for (size_t n = 0; n < actions.size(); ++n) {
    TBasicAction* action = actions[n];
    const auto& route = routes[static_cast<size_t>(std::rand()) % routes.size()];
    overHidden.clear();
    hideNote.clear();
    const std::string name = action->GetName();
    SCOPED_TRACE(name + ", then " + route.Name);
    ASSERT_TRUE(JournalsLoaded);
    ASSERT_EQ(ScreenMode, smOpen);
    if (CurrentJournal && CurrentJournal->EditorWindow) CurrentJournal->EditorWindow->FocusEditor();
    QElapsedTimer clock;
    clock.start();
    std::string ran = "disabled";
    std::vector<std::string> before;
    bool covered = false, reached = false, during = false;
    std::vector<std::string> after;
    {
      TRealFindWindows script(real);
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      // A command that works on in a loop of its own (a spelling check with
      // its window up) hears the lock there, a moment after it began.
      bool returned = false;
      QTimer inside;
      inside.setSingleShot(true);
      inside.setInterval(static_cast<int>(std::rand() % 300));
      QObject::connect(&inside, &QTimer::timeout, [&] {
        if (returned) return;
        during = true;
        before = OtherWindowsShown(w.Main);
        route.Lock();
      });
      action->Update();
      auto* contained = dynamic_cast<TCustomAction*>(action);
      if (!contained || contained->GetEnabled()) {
        inside.start();
        action->Execute();
        ran = "ran";
      }
      returned = true;
      inside.stop();
      ASSERT_TRUE(w.Settle());
      const size_t boxes = script.Shown.size();
      if (!during) {
        before = OtherWindowsShown(w.Main);
        // (A command that locked or hid already: the lock locks what is left.)
        if (JournalsLoaded || ScreenMode == smOpen) {
          ASSERT_TRUE(route.Lock());
        }
      }
      if (boxes > 0) ran += ", " + std::to_string(boxes) + " box(es) answered";
      if (during) ran += ", locked while it worked";
      covered = qytest::TWindowSeam::WaitFor([] { return !JournalsLoaded && ScreenMode == smCover && !LockWaiting(); }, 30000);
      ProfileSettings.AutoLockOn = false;
      after = OtherWindowsShown(w.Main);
    }
    const qint64 lockMs = clock.elapsed();
    QWidget* active = QApplication::activeWindow();
    const bool keyboard = !active || active == WidgetOf(w.Main)->window();
    EXPECT_TRUE(covered) << "no lock";
    EXPECT_TRUE(after.empty()) << "over the cover: " << Joined(after);
    EXPECT_TRUE(overHidden.empty()) << "over the hidden journal's cover: " << Joined(overHidden);
    EXPECT_TRUE(keyboard) << "the window \"" << active->windowTitle().toStdString() << "\" keeps the keyboard over the cover";
    {
      TInteractionScript script;
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      if (!active) qytest::TWindowSeam::Activate(WidgetOf(w.Main)->window());
      ASSERT_TRUE(AltO(w));
      reached = qytest::TWindowSeam::WaitFor([] { return JournalsLoaded && ScreenMode == smOpen; }, 30000);
    }
    EXPECT_TRUE(reached) << "Alt+O did not reach the cover's Open";
    std::printf("lock sweep: %s (%s); open: %s; lock by %s: %s in %lld ms; left over the cover: %s; %s; Alt+O %s\n",
                name.c_str(), ran.c_str(), Joined(before).c_str(), (route.Name + hideNote).c_str(), covered ? "cover" : "NO LOCK",
                static_cast<long long>(lockMs), Joined(after).c_str(),
                keyboard ? "the cover has the keyboard" : "ANOTHER WINDOW HAS THE KEYBOARD",
                reached ? "opened" : "DID NOT REACH OPEN");
    std::fflush(stdout);
    if (!reached) {
      // The next round needs the journal open.
      TInteractionScript script;
      for (int i = 0; i < 4; ++i) script.Answer(IDOK);
      w.Main->pbOpenQuilloryClick(nullptr);
      ASSERT_TRUE(w.Settle());
      ASSERT_TRUE(JournalsLoaded);
    }
    ASSERT_TRUE(w.ShowActive());
  }
  TimerPaused = paused;
}

}  // namespace
