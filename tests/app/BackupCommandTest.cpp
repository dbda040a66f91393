// The Backup command from the main window: the backup folder is checked
// before the journals close, so that a refused backup leaves the open
// entries as they are, their undo history with them; a lock asked for while
// the files are copied comes as the copy ends, before its box.
#include "MainWindowJournalSupport.h"

#include "app/QYAutoSave.h"
#include "app/QYBackup.h"
#include "app/QYDatabase.h"
#include "richtext/editor/VLEditData.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <QTest>
#include <QTimer>

namespace {

namespace fs = std::filesystem;
using qytest::TMainJournalWorld;

TEST(BackupCommand, ARefusedBackupLeavesTheOpenEntriesAndTheirUndo) {
  const struct {
    const char* Name;
    const char* Folder;  // under the test's root; "" for the database folder
    const char* Shown;   // part of the one message
  } cases[] = {
      {"no such folder", "/missing", "does not exist"},
      {"a file, not a folder", "/plain-file", "it is a file, not a folder"},
      {"inside the database folder", "", "lies inside the database folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainJournalWorld w;
    qytest::WriteFileBytes((w.Root.str() + "/plain-file").c_str(), "x");
    ProfileSettings.BackupRestoreLocation = *c.Folder ? w.Root.str() + c.Folder : w.DataDir();
    TOpenJournal* journal = w.OpenWindow("Łódź notes", 0);
    TMainJournalWorld::TypeAtEnd(journal, "café, not saved yet");
    TVellumEdit* editor = TMainJournalWorld::Editor(journal);
    ASSERT_GT(editor->EditData()->UndoList->Count(), 0);

    TInteractionScript script;
    script.Answer(IDOK);
    w.Main->SetStatusText(spState, "modified");
    ActionBackupExecute(w.Main);
    // Nothing was backed up: the status says what it said before.
    EXPECT_EQ(w.Main->StatusText(spState), "modified");
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_NE(script.Shown[0].Text.find(c.Shown), String::npos) << script.Shown[0].Text;
    EXPECT_EQ(script.Unexpected, 0);
    // The same journal, entry and editor: never closed and opened again.
    EXPECT_TRUE(JournalsLoaded);
    ASSERT_EQ(CurrentJournal, journal);
    EXPECT_EQ(TMainJournalWorld::Editor(CurrentJournal), editor);
    EXPECT_NE(journal->Document->Text().find("café, not saved yet"), String::npos);
    EXPECT_TRUE(journal->Document->Modified);
    EXPECT_GT(editor->EditData()->UndoList->Count(), 0);
    editor->Undo();
    EXPECT_EQ(journal->Document->Text().find("café, not saved yet"), String::npos);
    journal->Document->Modified = false;
  }
}

// Ctrl+L pressed while a backup copies or a pack rebuilds the files: the
// window says at once that the lock waits, the work runs to its end, and the
// lock comes before the box that says how it went (the journals are not
// opened again in between); the box then stands over the cover.
TEST(BackupCommand, ALockAskedForDuringTheCopyComesAsItEndsBeforeItsBox) {
  const struct {
    const char* Name;
    std::function<void(TformQuilloryMain*)> Run;
    const char* Waiting;
    const char* Box;
  } cases[] = {
      {"backup", [](TformQuilloryMain* main) { ActionBackupExecute(main); }, "Locking when the backup has finished\u2026",
       "Backed up successfully"},
      {"pack", [](TformQuilloryMain* main) { PackAndReindexTables(main); }, "Locking when the pack has finished\u2026",
       "were packed"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainJournalWorld w;
    fs::create_directories(w.Root.str() + "/backups");
    ProfileSettings.BackupRestoreLocation = w.Root.str() + "/backups";
    TOpenJournal* journal = w.OpenWindow("Łódź notes", 0);
    TMainJournalWorld::TypeAtEnd(journal, "café, typed before the lock");
    // The key pressed once the work is under way, and what the window said.
    std::string said;
    bool pressed = false;
    QTimer press;
    press.setInterval(0);
    QObject::connect(&press, &QTimer::timeout, [&] {
      if (pressed || !TWorkBeforeLock::Running()) return;
      pressed = true;
      QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : WidgetOf(w.Main)->window();
      QTest::keyClick(to, Qt::Key_L, Qt::ControlModifier);
      said = w.Main->StatusText(spState);
    });
    press.start();
    std::string atBox = "no box";
    TInteractionScript script;
    script.Do([&](TInteraction& r) {
      atBox = std::string(r.Text.find(c.Box) != String::npos ? "its box" : "another box \"" + r.Text + "\"") +
              (JournalsLoaded ? " over the open journal" : "") + (ScreenMode == smCover ? " over the cover" : "");
      return IDOK;
    });
    c.Run(w.Main);
    press.stop();
    ASSERT_TRUE(pressed) << "the work never let the key through";
    EXPECT_EQ(said, c.Waiting);
    EXPECT_EQ(atBox, "its box over the cover");
    EXPECT_EQ(script.Unexpected, 0);
    EXPECT_FALSE(JournalsLoaded);
    EXPECT_EQ(ScreenMode, smCover);
    EXPECT_FALSE(LockWaiting());
    if (std::string(c.Name) == "backup") {
      EXPECT_TRUE(fs::exists(w.Root.str() + "/backups/Quillory.db")) << "the backup did not finish";
    }
  }
}

// The box that says the backup went well stands while the journals are
// still closed: they stay the user's. Left up past the lock's minutes, the
// idle lock comes over it, and its OK then opens nothing; answered at once,
// the journals open again as they were.
TEST(BackupCommand, TheIdleLockComesOverItsBoxAndItsOKThenOpensNothing) {
  const struct {
    const char* Name;
    bool IdleAtBox;
    bool OpenAfter;
  } cases[] = {
      {"OK at once", false, true},
      {"OK after the lock's minute", true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMainJournalWorld w;
    fs::create_directories(w.Root.str() + "/backups");
    ProfileSettings.BackupRestoreLocation = w.Root.str() + "/backups";
    ProfileSettings.AutoLockOn = true;
    ProfileSettings.AutoLockInterval = 1;
    ProfileSettings.AutoLockMinimize = false;
    TOpenJournal* journal = w.OpenWindow("Łódź notes", 0);
    TMainJournalWorld::TypeAtEnd(journal, "café, typed before the backup");
    LastActivityTime = Now();
    std::string atBox = "no box";
    TInteractionScript script;
    script.Do([&](TInteraction& r) {
      atBox = r.Text.find("Backed up successfully") != String::npos ? "its box" : "another box \"" + r.Text + "\"";
      if (c.IdleAtBox) {
        LastActivityTime = Now() - 1.05 / (24.0 * 60.0);
        AutomaticSaveTimerTimer(Now());
      }
      return IDOK;
    });
    ActionBackupExecute(w.Main);
    ProfileSettings.AutoLockOn = false;
    EXPECT_EQ(atBox, "its box");
    EXPECT_EQ(script.Unexpected, 0);
    EXPECT_TRUE(fs::exists(w.Root.str() + "/backups/Quillory.db")) << "the backup did not finish";
    EXPECT_EQ(JournalsLoaded, c.OpenAfter) << (c.OpenAfter ? "the journals stayed closed after the box"
                                                           : "the box's OK opened the journals without the password");
    EXPECT_EQ(ScreenMode == smCover, !c.OpenAfter);
    EXPECT_FALSE(LockWaiting());
  }
}

}  // namespace
