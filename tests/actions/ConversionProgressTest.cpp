// Insert File and Save a Copy through a converter that hangs: the window
// goes on (its timers and repaints run), a progress window offers Cancel,
// which stops the converter at once and says nothing; a converter stopped
// at the time limit is said to have timed out, and one that failed is told
// as it failed. A converter description file that cannot be used is named
// once.
#include "actions/VLActionsFile.h"
#include "actions/VLActionsInsert.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/SysPaths.h"
#include "support/KeySeam.h"
#include "support/TestSupport.h"

#include "EditorBench.h"
#include "FileDialogSupport.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>

namespace fs = std::filesystem;

namespace {

// Runs Command (Insert File or Save a Copy of a "hang" file) and, when
// Cancel, presses the progress window's Cancel as soon as it shows.
struct TRun {
  bool SawProgress = false;
  int Ticks = 0;
  std::vector<String> Messages;
  String Text;
  bool Copied = false;
};

TRun RunConverter(bool exportCopy, bool cancel, const fs::path& dir) {
  TRun run;
  TEditorBench b;
  TEditorBench::Fill(b.Edit, "Caf\xC3\xA9 entry");
  b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0));
  TvlAction* action = nullptr;
  if (exportCopy) {
    auto* e = new TvlActionExport(b.Form);
    e->Filter = {ffeOfficeConverters};
    action = e;
  } else {
    auto* i = new TvlActionInsertFile(b.Form);
    i->Filter = {ffiOfficeConverters};
    action = i;
  }
  action->SetControl(b.Edit);
  const std::string name = (dir / (exportCopy ? "copy.hang" : "in.hang")).string();
  qytest::WriteFileBytes(dir / "in.hang", "{\\rtf1 never}");
  QTimer timer;
  timer.setInterval(20);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++run.Ticks;
    QProgressDialog* p = ShownProgress();
    if (!p) return;
    run.SawProgress = true;
    if (!cancel) return;
    if (auto* button = p->findChild<QPushButton*>()) button->click();
  });
  timer.start();
  TInteractionScript script;
  ChooseFile(script, name);
  script.Answer(IDOK);  // a message, if one comes
  action->Update();
  EXPECT_TRUE(action->Execute());
  for (size_t i = 1; i < script.Shown.size(); ++i) run.Messages.push_back(script.Shown[i].Text);
  run.Text = TEditorBench::Text(b.Edit);
  run.Copied = fs::exists(dir / "copy.hang");
  std::error_code ec;
  fs::remove(dir / "copy.hang", ec);
  return run;
}

TRun RunHanging(bool exportCopy, bool cancel, const fs::path& dir) {
  TRun run = RunConverter(exportCopy, cancel, dir);
  EXPECT_EQ(run.Text, "Caf\xC3\xA9 entry");
  EXPECT_FALSE(run.Copied);
  return run;
}

TEST(ConversionProgress, AHangingConverterCanBeCancelledOrTimesOutWhileTheWindowGoesOn) {
  qytest::TempDir dir;
  for (const bool exportCopy : {false, true}) {
    SCOPED_TRACE(exportCopy ? "Save a Copy" : "Insert File");
    {
      // Only Cancel can stop it before it ends (and then with a message
      // that it wrote nothing).
      TConvertersIni description(
          "[Limits]\nTime=3600\n"
          "[Hang]\nExtensions=hang\nImport=sleep 600\nExport=sleep 600\n");
      std::optional<TRun> run;
      {
        qytest::TCallWatchdog watchdog("the conversion cancelled from its progress window");
        run = RunHanging(exportCopy, true, dir.path());
      }
      const TRun& cancelled = *run;
      EXPECT_TRUE(cancelled.SawProgress);
      EXPECT_TRUE(cancelled.Messages.empty());
    }
    {
      TConvertersIni description(
          "[Limits]\nTime=3\n"
          "[Hang]\nExtensions=hang\nImport=sleep 60\nExport=sleep 60\n");
      const TRun timedOut = RunHanging(exportCopy, false, dir.path());
      EXPECT_TRUE(timedOut.SawProgress);
      // The window's timers ran all along the three seconds (about 150
      // ticks; a loaded machine runs fewer).
      EXPECT_GT(timedOut.Ticks, 10);
      ASSERT_EQ(timedOut.Messages.size(), 1u);
      EXPECT_NE(timedOut.Messages[0].find("did not finish within 3 seconds"), String::npos) << timedOut.Messages[0];
    }
  }
}

// How a converter failed is told as it was on both routes: a signal at its
// memory limit with the limit, the description file in full and the
// document; another signal, an exit status, the converter's own words and
// a program that cannot be started (named) as what they are (not as the
// disk's fault or a damaged file), and memory only where the limit ended it.
TEST(ConversionProgress, AConverterFailureIsToldAsWhatItWas) {
  qytest::TempDir dir;
  const std::string crash =
      "python3 " + (qytest::SourceDir() / "tests/support/data/take-memory-then-signal.py").string();
  struct TCase {
    const char* Name;
    std::string Commands;
    bool AtLimit;
    std::vector<std::string> Says;
  } cases[] = {
      {"a signal at the limit", "Memory=512\n[C]\nImport=" + crash + " SIGSEGV\nExport=" + crash + " SIGSEGV\n", true,
       {"ended by signal 11 (Segmentation fault) at its memory limit of 512 MiB"}},
      {"SIGKILL at the limit", "Memory=512\n[C]\nImport=" + crash + " SIGKILL\nExport=" + crash + " SIGKILL\n", true,
       {"ended by signal 9 (Killed) at its memory limit of 512 MiB"}},
      // Its program alone is larger than the limit: the start ends it.
      {"pandoc under a tiny limit",
       "Memory=64\n[C]\nImport=pandoc -f markdown -t rtf -s %1\nExport=pandoc -f rtf -t markdown %2 -o %1\n", true,
       {"ended by signal 11 (Segmentation fault) at its memory limit of 64 MiB"}},
      {"a signal", "[C]\nImport=sh -c \"kill -SEGV $$\"\nExport=sh -c \"kill -SEGV $$\"\n", false,
       {"ended by signal 11 (Segmentation fault) while "}},
      {"an exit status",
       "[C]\nImport=sh -c \"echo 'no such option' >&2; exit 63\"\n"
       "Export=sh -c \"echo 'no such option' >&2; exit 63\"\n",
       false, {"failed (exit status 63) while ", "It said: \"no such option\"."}},
      {"a library it could not map",
       "[C]\nImport=sh -c \"echo 'error while loading shared libraries: libx.so: failed to map segment from shared "
       "object' >&2; exit 127\"\nExport=sh -c \"echo 'failed to map segment from shared object' >&2; exit 127\"\n",
       false, {"failed (exit status 127) while ", "failed to map segment from shared object\"."}},
      // Not the file's fault: it was never read.
      {"a program that cannot be started",
       "[C]\nImport=quillory-no-such-converter %1\nExport=quillory-no-such-converter %2 %1\n", false,
       {"The converter program \"quillory-no-such-converter\" could not be started while "}},
      {"out of memory in a run that went well",
       "[C]\nImport=sh -c \"echo 'out of memory' >&2; cat $0\" %1\n"
       "Export=sh -c \"echo 'out of memory' >&2; cp $0 $1\" %2 %1\n",
       false, {}},
  };
  const bool pandoc = !FindProgramInPath("pandoc").empty();
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    if (!pandoc && std::string(c.Name).find("pandoc") != std::string::npos) continue;
    for (const bool exportCopy : {false, true}) {
      SCOPED_TRACE(exportCopy ? "Save a Copy" : "Insert File");
      TConvertersIni description("[Limits]\n" + c.Commands + "Extensions=hang\n");
      const TRun run = RunConverter(exportCopy, false, dir.path());
      const std::string document = (dir / (exportCopy ? "copy.hang" : "in.hang")).string();
      if (c.Says.empty()) {
        EXPECT_TRUE(run.Messages.empty()) << run.Messages[0];
        EXPECT_EQ(run.Copied, exportCopy);
        EXPECT_EQ(run.Text.find("never") != String::npos, !exportCopy) << run.Text;
        continue;
      }
      EXPECT_FALSE(run.Copied);
      ASSERT_EQ(run.Messages.size(), 1u);
      const String& told = run.Messages[0];
      for (const std::string& says : c.Says) EXPECT_NE(told.find(says), String::npos) << told;
      EXPECT_NE(told.find(document), String::npos) << told;
      EXPECT_EQ(told.find("memory limit") != String::npos, c.AtLimit) << told;
      EXPECT_EQ(told.find(description.Path.string()) != String::npos, c.AtLimit) << told;
      EXPECT_EQ(told.find("out of memory"), String::npos) << told;
      EXPECT_EQ(told.find("disk"), String::npos) << told;
      EXPECT_EQ(told.find("damaged"), String::npos) << told;
    }
  }
}

TEST(ConversionProgress, AnUnusableDescriptionFileIsNamedOnce) {
  qytest::TempDir dir;
  TConvertersIni description("");
  fs::remove(description.Path);
  fs::create_directories(description.Path);  // a folder in its place
  std::vector<size_t> shown;
  for (int time = 0; time < 2; ++time) {
    TEditorBench b;
    auto* action = new TvlActionInsertFile(b.Form);
    action->SetControl(b.Edit);
    TInteractionScript script;
    if (time == 0) script.Answer(IDOK);
    script.Answer(mrCancel);  // the file dialog
    action->Update();
    EXPECT_TRUE(action->Execute());
    EXPECT_EQ(script.Unexpected, 0);
    shown.push_back(script.Shown.size());
    if (time == 0) {
      ASSERT_EQ(script.Shown.size(), 2u);
      EXPECT_NE(script.Shown[0].Text.find(description.Path.string()), String::npos) << script.Shown[0].Text;
      EXPECT_NE(script.Shown[0].Text.find("it is a folder"), String::npos) << script.Shown[0].Text;
    }
  }
  EXPECT_EQ(shown, (std::vector<size_t>{2, 1}));
}

}  // namespace
