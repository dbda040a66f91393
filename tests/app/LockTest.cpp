// Lock and hide of an open, protected journal through the main window: a lock
// takes the entry and the password from memory and only the password brings
// them back; a hide keeps both.
#include "DatabaseTestSupport.h"
#include "JournalTestSupport.h"
#include "WindowSeamSupport.h"

#include "app/QYActivity.h"
#include "app/QYAutoSave.h"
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
#include "platform/gui/TextMeasure.h"
#include "spell/scCustomDictionary.h"
#include "spellvl/VLSpellChecker.h"

#include <QImage>

#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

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
      if (ActivityDisplayWindow->GetVisible()) ActivityDisplayWindow->SetVisible(false);
      ASSERT_NO_FATAL_FAILURE(OpenWithoutPassword(w));
    }
}

}  // namespace
