// Memory over a working day's steps: switching between a long entry and a
// short one, printing the long one to a PDF and previewing it, locking and
// opening again, and a search through the journal. The same rounds twice
// take no more memory the second time, Lock leaves what the entries took
// given back, and few copies of an entry's text stay in the process after
// Lock (the program's heap settings in force, as in the program).
#include "FindReportSupport.h"
#include "support/SecretMemory.h"

#include "app/QYAutoSave.h"
#include "app/QYEntryStore.h"
#include "app/QYGlobalFind.h"
#include "app/QYJournalReport.h"
#include "platform/base/Heap.h"
#include "platform/base/Wipe.h"
#include "platform/db/DBPassword.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Printers.h"
#include "richtext/view/VLPrint.h"

#include <QWidget>
#include <gtest/gtest.h>

#include <malloc.h>

#include <cmath>
#include <random>

using namespace qytest;

namespace {

// Bytes the heap has handed out and not had back.
size_t InUse() {
  const struct mallinfo2 m = ::mallinfo2();
  return m.uordblks + m.hblkhd;
}

// A long entry as a writer's is: paragraphs of short runs, every other one
// italic, a bold heading every tenth; secret, when given, is a paragraph of
// its own in the middle. Every copy of the secret made here is wiped.
String LongEntryVLF(size_t bytes, const TSecretText* secret) {
  static const char* const words[] = {"garden", "morning", "letter", "quiet", "river",  "walked", "remember",
                                      "the",    "and",     "of",     "under", "window", "summer", "caf\xC3\xA9"};
  TEntryDocument doc;
  for (int k = 0; k < 3; ++k) {
    TFontInfo* f = k == 0 ? doc.Style.TextStyles->Items(0) : doc.Style.TextStyles->Add();
    f->Unicode = true;
    if (k == 1) f->Style = TFontStyles{fsItalic};
    if (k == 2) f->Style = TFontStyles{fsBold};
  }
  std::mt19937 rng(11);
  size_t made = 0;
  bool secretPlaced = secret == nullptr;
  for (int p = 0; made < bytes; ++p) {
    if (!secretPlaced && made >= bytes / 2) {
      std::u16string w;
      secret->Into(w);
      AnsiString raw = WideStringToRawUnicode(w);
      doc.Data.AddUnicodeTextItemTag(raw, 0, 0, TVLTag());
      WipeText(w);
      WipeString(raw);
      secretPlaced = true;
    }
    const int runs = p % 10 == 0 ? 1 : 12;
    for (int r = 0; r < runs; ++r) {
      String text;
      for (int i = 0; i < (runs == 1 ? 4 : 6); ++i) text += String(words[rng() % 14]) + " ";
      made += text.size();
      doc.Data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(text)), runs == 1 ? 2 : r % 2, r == 0 ? 0 : -1,
                                     TVLTag());
    }
  }
  TMemoryStream s;
  doc.SaveVLF(s);
  String blob(s.Memory(), static_cast<size_t>(s.GetSize()));
  WipeBytes(s.Memory(), static_cast<size_t>(s.GetSize()));
  WipeDocument(doc.Data);
  return blob;
}

// The program's heap for one test: set as the program's main sets it, then
// back to the library's first limits.
struct TProgramHeap {
  TProgramHeap() { KeepFreedMemoryForReuse(); }
  ~TProgramHeap() {
    ::mallopt(M_TRIM_THRESHOLD, 128 << 10);
    ::mallopt(M_MMAP_THRESHOLD, 128 << 10);
  }
};

class WorkingDayMemoryTest : public ::testing::Test {
protected:
  WorkingDayMemoryTest() {
    ProfileSettings.ConfirmPrint = false;
    ProfileSettings.AutoLockMinimize = ProfileSettings.AutoHideMinimize = false;
    ProfileSettings.BackupReminder = ProfileSettings.PasswordChangeReminder = false;
    Pdf.OutputFileName = (Dir.path() / "day.pdf").string();
    W.Preview->VLPrint1->PrinterOverride = &Pdf;
    Journal = W.Journal("Diary");
  }
  ~WorkingDayMemoryTest() override { W.Preview->VLPrint1->PrinterOverride = nullptr; }

  // The long entry on Long, a short one the day after.
  void Store(const TSecretText* secret, size_t longBytes = 400 << 10) {
    String blob = LongEntryVLF(longBytes, secret);
    W.Store({{Journal, Long, blob}, {Journal, Long + 1, TFindReportWorld::EntryVLF({"A short day."})}});
    WipeString(blob);
  }

  // The cover's Open, the long day shown.
  void Open() {
    TInteractionScript script;
    for (int i = 0; i < 4; ++i) script.Answer(IDOK);
    W.Main->pbOpenQuilloryClick(nullptr);
    ASSERT_TRUE(JournalsLoaded);
    ASSERT_NE(CurrentJournal, nullptr);
    LoadEntry(CurrentJournal, Long);
  }

  // Alt+N and Alt+P between the days, prints of the long day to a PDF and
  // its preview, a search for a piece of secret when given, then Lock.
  void Round(int trips = 2, int prints = 1, const TSecretText* secret = nullptr, bool idle = false) {
    Open();
    ASSERT_FALSE(HasFatalFailure());
    for (int k = 0; k < trips; ++k) {
      W.Main->ActionDateNext->Execute();
      W.Main->ActionDatePrevious->Execute();
    }
    ASSERT_EQ(std::floor(CurrentJournal->EntryDate), Long);
    // The entry as the user sees it: the editor keeps a picture of it.
    ClientWidgetOf(CurrentJournal->EditorWindow->QuilloryText)->grab();
    for (int k = 0; k < prints; ++k) {
      BuildJournalReport(roPrint, rsCurrentEntry, rlPagePerDay);
      ASSERT_EQ(ReportEntriesPlaced, 1);
    }
    {
      TInteractionScript script;
      script.Do([](TInteraction&) { return static_cast<int>(mrOk); });
      BuildJournalReport(roPreview, rsCurrentEntry, rlPagePerDay);
      EXPECT_EQ(script.Unexpected, 0);
    }
    if (secret) {
      std::u16string w;
      secret->Into(w);
      String piece = WideToUtf8(w.substr(20, 12));
      WipeText(w);
      W.StartFind(piece);
      WipeString(piece);
      int seen = 0;
      EXPECT_TRUE(W.NextHit(seen));
    }
    if (idle) {
      // The lock of the idle minutes, the find window still up.
      ProfileSettings.AutoLockOn = true;
      AutomaticSaveTimerTimer(LastActivityTime + (ProfileSettings.AutoLockInterval + 1) / 1440.0);
      ProfileSettings.AutoLockOn = false;
      // As Ctrl+L does: the search ended and its window gone.
      ASSERT_NE(fGlobalFind, nullptr);
      EXPECT_FALSE(fGlobalFind->FindRunning);
      EXPECT_FALSE(fGlobalFind->GetVisible());
    } else {
      W.Main->ActionLock->Execute();
    }
    ASSERT_FALSE(JournalsLoaded);
    Application->ProcessMessages();
  }

  double Long = EncodeDate(2024, 3, 4);
  TempDir Dir;
  TPrinter Pdf;
  TFindReportWorld W;
  Integer Journal = 0;
};

TEST_F(WorkingDayMemoryTest, TheSameRoundsTwiceTakeNoMoreTheSecondTime) {
  Store(nullptr);
  const size_t before = InUse();
  // The first round brings in what stays for good (fonts, the windows' own
  // caches); the next ones must not add the entries they showed.
  std::vector<size_t> after;
  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Round();
    ASSERT_FALSE(HasFatalFailure());
    after.push_back(InUse());
  }
  const auto mb = [](size_t n) { return std::to_string(n / 1024.0 / 1024.0) + " MB"; };
  std::string figures = "before " + mb(before);
  for (size_t a : after) figures += ", after Lock " + mb(a);
  // A round measures the long entry in the editor, the report's editor and
  // the printed pages: about 3 MB each time it were kept.
  EXPECT_LT(after.back(), after[0] + (512u << 10)) << figures;
  // Nor does the first keep the entry it showed, the room of its lines or
  // the editor's picture of it (2 MB; fonts and the windows' own caches
  // take about 1.2 MB).
  EXPECT_LT(after[0], before + (3u << 19)) << figures;
}

TEST_F(WorkingDayMemoryTest, FewCopiesOfAnEntrysTextStayAfterLock) {
  const TProgramHeap heap;
  struct TDay {
    const char* What;
    size_t Bytes;
    int Rounds, Trips, Prints;
    bool Find;
    bool Idle = false;  // locked by the idle minutes, not by the command
  } days[] = {
      {"rounds of switching, a print and a preview", 400 << 10, 2, 2, 1, false},
      {"five round trips and three prints of a long entry", 1 << 20, 1, 5, 3, false},
      {"a search that found the entry", 400 << 10, 1, 2, 1, true},
      {"a search that found the entry, then the idle minutes' lock", 400 << 10, 2, 2, 1, true, true},
  };
  for (const TDay& d : days) {
    SCOPED_TRACE(d.What);
    Long += 7;
    const TSecretText secret(80, Latin1Letters);
    Store(&secret, d.Bytes);
    std::vector<size_t> copies;
    for (int round = 0; round < d.Rounds; ++round) {
      Round(d.Trips, d.Prints, d.Find ? &secret : nullptr, d.Idle);
      ASSERT_FALSE(HasFatalFailure());
      copies.push_back(CountSecretCopies(secret));
    }
    // What stays is the database layer's copy of the stored row, and a
    // freed block or two the heap has not handed back; an editor, a layout
    // or a search that kept the entry adds three or more.
    for (size_t k = 0; k < copies.size(); ++k) EXPECT_LE(copies[k], 4u) << "copies after the Lock of round " << k + 1;
  }
}

}  // namespace
