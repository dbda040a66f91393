// The real program run by a benchmark in a process of its own: the
// benchmark program starts itself again with "--child" and the child runs
// the program's main loop on private folders (home, documents, runtime),
// its boxes answered as a user making and opening a protected journal.
#pragma once

#include "app/QYAddJournal.h"
#include "app/QYDatabase.h"
#include "app/QYEntryStore.h"
#include "app/QYMain.h"
#include "app/QYPassword.h"
#include "app/QYProfile.h"
#include "app/QYStartup.h"
#include "platform/db/DBPassword.h"
#include "platform/db/DBTables.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QTimer>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline const char* const kBenchPassword = "caf\xC3\xA9-\xC5\x81\xC3\xB3" "d\xC5\xBA-bench";

// The environment of a user whose home and runtime folders lie under root.
inline void UsePrivateFolders(const std::filesystem::path& root) {
  namespace fs = std::filesystem;
  for (const char* sub : {"home", "docs", "run"}) fs::create_directories(root / sub);
  fs::permissions(root / "run", fs::perms::owner_all, fs::perm_options::replace);
  const fs::path home = root / "home";
  ::setenv("HOME", home.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (home / ".config").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (home / ".local/share").c_str(), 1);
  ::setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (home / ".cache").c_str(), 1);
  ::setenv("XDG_DOCUMENTS_DIR", (root / "docs").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
}

// Boxes answered as a user making a first journal would; the password
// dialog gets the password.
class TBenchAnsweringHook : public TInteractionHook {
public:
  int Run(TInteraction& r) override {
    if (auto* dlg = dynamic_cast<TdlgAddJournal*>(r.Form)) {
      dlg->eJournalName->SetText("Caf\xC3\xA9 Diary");
      return mrOk;
    }
    if (auto* dlg = dynamic_cast<TPasswordDlg*>(r.Form)) {
      dlg->ePassword->SetText(kBenchPassword);
      dlg->OKBtn->Click();
      return static_cast<int>(dlg->ModalResult);
    }
    if (r.Caption == "Welcome to Quillory") return IDYES;
    if (r.Caption == "Quillory Start-Up") return IDNO;
    return r.Kind == TInteractionKind::MessageBox ? IDOK : static_cast<int>(mrOk);
  }
};

// Runs the program on root as a start of it does; step runs once its main
// window shows (the cover of a start), and ends the program when it is done.
inline int RunBenchProgram(const std::filesystem::path& root, const std::function<void(TformQuilloryMain*)>& step) {
  UsePrivateFolders(root);
  int one = 1;
  char name[] = "bench";
  char* args[] = {name, nullptr};
  QApplication toolkit(one, args);
  TDatabaseFolders folders = SystemDatabaseFolders();
  folders.ProgramDir = QY_BIN_DIR;
  folders.DocumentsDir = (root / "docs").string();
  CompleteDatabaseFolders(folders);
  SetMainWindowDatabaseFolders(folders);
  TBenchAnsweringHook hook;
  SetInteractionHook(&hook);
  std::function<void()> wait = [&] {
    TformQuilloryMain* m = formQuilloryMain;
    if (!m || !m->Showing()) {
      QTimer::singleShot(20, wait);
      return;
    }
    ProfileSettings.AutoSaveOn = false;
    step(m);
  };
  QTimer::singleShot(50, wait);
  const int code = QuilloryMain(one, args);
  SetInteractionHook(nullptr);
  return code;
}

// Stores entries (VLF) on the given days of the journal, in one transaction.
inline void StoreBenchEntries(Integer journalID, const std::vector<std::pair<Integer, String>>& days) {
  TDatabase db;
  db.SessionName = SessionName;
  db.AliasName = AliasName;
  db.StartTransaction();
  TQuery q;
  BindToDatabase(q);
  q.SQL.Add("INSERT INTO Quillory ( JournalID, JournalDate, JournalText, ItemNumber, ItemOffset, Editor ) "
            "VALUES ( :bJournalID, :bJournalDate, :bJournalText, 0, 0, 'VLF' )");
  q.Prepare();
  for (const auto& [day, blob] : days) {
    q.ParamByName("bJournalID").SetAsInteger(journalID);
    q.ParamByName("bJournalDate").SetAsDate(day);
    q.ParamByName("bJournalText").SetAsBlob(blob, ftFmtMemo);
    q.ExecSQL();
  }
  db.Commit();
}

// The journal's password set to the benchmark's, as Change Password does.
inline void ProtectBenchJournal() {
  dlgChangePassword->eExistingPassword->SetText("");
  dlgChangePassword->eNewPassword->SetText(kBenchPassword);
  dlgChangePassword->eRepeatNewPassword->SetText(kBenchPassword);
  TInteractionScript script;
  script.Do([](TInteraction&) { return static_cast<int>(mrOk); });
  script.Answer(IDOK);
  ChangePassword();
}

// This program started again with "--child" and args; true when it ended
// well.
inline bool RunBenchChild(const std::vector<std::string>& args) {
  static const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::vector<char*> argv{const_cast<char*>(self.c_str()), const_cast<char*>("--child")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(self.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
