// Global find through stored entries: each hit shown selected in its
// journal's window, the options, damaged entries, responsiveness, cancel
// and a lock while a search waits at a hit.
#include "FindReportSupport.h"

#include "app/QYAutoSave.h"
#include "platform/base/DateTime.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QMetaObject>
#include <QTimer>
#include "app/QYEntryStore.h"
#include "richtext/table/VLTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <set>
#include <thread>

using namespace qytest;

namespace {

String SelectedText(TOpenJournal* j) { return j->EditorWindow->QuilloryText->GetSelText(); }

struct THitSeen {
  Integer JournalID;
  double Date;
  String Selected;
  bool operator==(const THitSeen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const THitSeen& h) {
  return os << h.JournalID << "@" << FormatDateTime("yyyy-mm-dd", h.Date) << " '" << h.Selected << "'";
}

// A journal "Diary" in its window, shown and active, the editor focused
// to be typed into; null when it did not open.
TOpenJournal* OpenDiaryToType(TFindReportWorld& w) {
  w.Journal("Diary");
  TOpenJournal* j = w.OpenWindow("Diary", 0);
  if (!j || !j->EditorWindow) return nullptr;
  w.ShowActive();
  j->EditorWindow->FocusEditor();
  return w.Settle() ? j : nullptr;
}

// Every hit of a search, as the journal windows showed them.
std::vector<THitSeen> AllHits(TFindReportWorld& w) {
  std::vector<THitSeen> hits;
  // The window counts the hits of every search it ran.
  int seen = w.Find->HitsShown;
  while (w.NextHit(seen)) {
    TOpenJournal* j = CurrentJournal;
    hits.push_back({j->JournalID, std::floor(j->EntryDate), SelectedText(j)});
    if (hits.size() > 50) break;
    w.Find->pbFind->Click();
  }
  return hits;
}

TEST(GlobalFindTest, ThreeHitsAmongTwentyYearsOfEntriesOneAfterAnother) {
  TFindReportWorld w;
  const Integer id = w.Journal("Diary");
  w.Journal("Other");
  const Integer first = static_cast<Integer>(EncodeDate(2001, 1, 1));
  std::vector<TFindReportWorld::TRow> rows;
  const String plain = TFindReportWorld::EntryVLF({"We walked along the river and talked about nothing much."});
  const std::vector<Integer> hitDays = {first + 17, first + 3650, first + 7299};
  for (Integer d = first; d < first + 7300; ++d) {
    const bool hit = std::find(hitDays.begin(), hitDays.end(), d) != hitDays.end();
    rows.push_back({id, static_cast<double>(d),
                    hit ? TFindReportWorld::EntryVLF({"A day like others.", "Packing boxes for the move today."})
                        : plain});
  }
  w.Store(rows);
  w.StartFind("move");
  const std::vector<THitSeen> hits = AllHits(w);
  std::vector<THitSeen> expected;
  for (Integer d : hitDays) expected.push_back({id, static_cast<double>(d), "move"});
  EXPECT_EQ(hits, expected);
  EXPECT_EQ(w.FindStatus(), "find done");
  EXPECT_EQ(w.Find->pbFind->GetCaption(), "&Find");
  EXPECT_EQ(w.LogLines().back(), "Global Find Thread Exited");
}

TEST(GlobalFindTest, OptionsNarrowTheHitsAsTheEditorDoes) {
  TFindReportWorld w;
  const Integer a = w.Journal("Alpha");
  const Integer b = w.Journal("Beta");
  const double d1 = EncodeDate(2010, 5, 1), d2 = EncodeDate(2010, 5, 2), d3 = EncodeDate(2010, 5, 3),
               d4 = EncodeDate(2010, 5, 4), d5 = EncodeDate(2010, 5, 5);
  w.Store({{a, d1, TFindReportWorld::EntryVLF({"Move, move and MOVE.", "Removed nothing."})},
           {b, d2, TFindReportWorld::EntryVLF({"Café in Zürich, 東京 next; naïve plans."})},
           {a, d3, TFindReportWorld::EntryVLF({"movement is not a move"})},
           {b, d4, TFindReportWorld::CyrillicEntryVLF("Завтра переезд в Москву")},
           // A bold first letter, and a word bold from its middle on.
           {a, d5, TFindReportWorld::RunsEntryVLF({"K", "eyword and key", "word"})}});
  struct TCase {
    const char* Name;
    const char* Text;
    bool MatchCase, WholeWord, Backward;
    std::vector<THitSeen> Expected;
  };
  const std::vector<TCase> cases = {
      {"any case, any part of a word", "move", false, false, false,
       {{a, d1, "Move"}, {a, d1, "move"}, {a, d1, "MOVE"}, {a, d1, "move"}, {a, d3, "move"}, {a, d3, "move"}}},
      {"match case", "move", true, false, false,
       {{a, d1, "move"}, {a, d1, "move"}, {a, d3, "move"}, {a, d3, "move"}}},
      {"whole words", "move", false, true, false, {{a, d1, "Move"}, {a, d1, "move"}, {a, d1, "MOVE"}, {a, d3, "move"}}},
      {"whole words, backward", "move", false, true, true,
       {{a, d3, "move"}, {a, d1, "MOVE"}, {a, d1, "move"}, {a, d1, "Move"}}},
      {"unicode text", "東京", false, false, false, {{b, d2, "東京"}}},
      {"unicode without case", "ZÜRICH", false, false, false, {{b, d2, "Zürich"}}},
      {"unicode with case", "ZÜRICH", true, false, false, {}},
      {"8-bit text in its own code page", "ПЕРЕЕЗД", false, true, false, {{b, d4, "переезд"}}},
      {"a style change inside a word", "keyword", false, true, false, {{a, d5, "Keyword"}, {a, d5, "keyword"}}},
      {"a style change inside a word, backward", "Keyword", true, true, true, {{a, d5, "Keyword"}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    w.StartFind(c.Text, c.MatchCase, c.WholeWord, c.Backward);
    EXPECT_EQ(AllHits(w), c.Expected);
    EXPECT_EQ(w.FindStatus(), c.Expected.empty() ? String(c.Text) + " not found" : String("find done"));
  }
}

TEST(GlobalFindTest, DamagedEntriesAreSkippedWithALogLine) {
  TFindReportWorld w;
  const Integer a = w.Journal("Alpha");
  const double d1 = EncodeDate(2011, 2, 1), d2 = EncodeDate(2011, 2, 2), d3 = EncodeDate(2011, 2, 3);
  String damaged = TFindReportWorld::EntryVLF({"the move was damaged"});
  damaged.resize(damaged.size() / 2);
  w.Store({{a, d1, "\x01\x02 not a document at all"}, {a, d2, damaged}, {a, d3, TFindReportWorld::EntryVLF({"the move"})}});
  w.StartFind("move");
  EXPECT_EQ(AllHits(w), (std::vector<THitSeen>{{a, d3, "move"}}));
  const std::vector<String> log = w.LogLines();
  for (double d : {d1, d2})
    EXPECT_NE(std::find(log.begin(), log.end(), "entry of " + DateToStr(d) + " could not be read"), log.end())
        << DateToStr(d);
  EXPECT_EQ(w.FindStatus(), "find done");
}

// A topic journal's entries have no day: their hits name the journal only
// (the stored marker date read as a day in the year 29279); a daily
// journal's hits keep their day.
TEST(GlobalFindTest, TopicEntryHitsShowNoDate) {
  TFindReportWorld w;
  const Integer topics = w.Journal("Idées & Plans", 1);
  const Integer daily = w.Journal("Łódź diary", 0);
  const double day = EncodeDate(2012, 6, 7);
  w.Store({{topics, TopicEntryDate, TFindReportWorld::EntryVLF({"the café move"})},
           {daily, day, TFindReportWorld::EntryVLF({"another move"})}});
  w.StartFind("move");
  std::vector<String> statuses;
  int seen = w.Find->HitsShown;
  while (w.NextHit(seen) && statuses.size() < 5) {
    statuses.push_back(w.FindStatus());
    w.Find->pbFind->Click();
  }
  std::sort(statuses.begin(), statuses.end());
  EXPECT_EQ(statuses, (std::vector<String>{"found:Idées & Plans", "found:Łódź diary " + DateToStr(day)}));
}

TEST(GlobalFindTest, NoJournalSelectedEndsWithAnError) {
  TFindReportWorld w;
  w.Journal("Alpha");
  JournalsLoaded = true;
  ActionGlobalFindExecute();
  for (int i = 0; i < w.Selection->lbJournals->Items().Count(); ++i) w.Selection->lbJournals->SetSelected(i, false);
  w.Find->SetRecordSelection(true);
  w.Find->leTextToFind->SetText("x");
  w.Find->pbFind->Click();
  EXPECT_EQ(w.FindStatus(), "find error, canceled");
  EXPECT_FALSE(w.Find->FindRunning);
}

// An entry whose table holds the word in several cells, one of them in a
// table nested two deep, and in the text after it: each Find Next shows
// the next hit, in reading order, in the cell that holds it (the journal's
// window opens the cells the search reached), not the table's first hit
// again.
TEST(GlobalFindTest, EachHitInsideATableIsShownInItsCellInReadingOrder) {
  TFindReportWorld w;
  TOpenJournal* j = OpenDiaryToType(w);
  ASSERT_TRUE(j);
  ASSERT_TRUE(w.Type("before"));
  ASSERT_TRUE(w.Key(Qt::Key_Return));
  ASSERT_TRUE(w.Type("after move z"));
  ASSERT_TRUE(w.Key(Qt::Key_Home));
  ASSERT_TRUE(w.InsertTable(2, 2));
  ASSERT_TRUE(w.Type("move a"));
  ASSERT_TRUE(w.Key(Qt::Key_Tab));
  ASSERT_TRUE(w.Type("x move b"));
  ASSERT_TRUE(w.Key(Qt::Key_Tab));
  ASSERT_TRUE(w.InsertTable(1, 2));
  ASSERT_TRUE(w.Type("move c"));
  ASSERT_TRUE(w.Key(Qt::Key_Tab));
  ASSERT_TRUE(w.Type("y move d"));
  ASSERT_TRUE(w.Menu("ActionSave"));
  ASSERT_FALSE(j->Document->Modified);
  w.StartFind("move");
  std::vector<std::string> hits;
  int seen = w.Find->HitsShown;
  while (w.NextHit(seen) && hits.size() < 10) {
    TCustomVellumEdit* inner = CurrentJournal->EditorWindow->QuilloryText->GetInnermostEditor();
    hits.push_back(WideToUtf8(inner->GetSelTextW()) + " in \"" + DocumentText(*inner->VLData()) + "\"");
    w.Find->pbFind->Click();
  }
  EXPECT_EQ(hits, (std::vector<std::string>{"move in \"move a\"", "move in \"x move b\"", "move in \"move c\"",
                                            "move in \"y move d\"", "move in \"before|[move a/x move b/[move c/y move d]/]|after move z\""}));
}

// A hit in the entry the window shows, stored as it is shown (the find
// saved it as it began): the entry is not read again, the hit is selected
// in it, and what was typed before the find can still be undone. A cell
// selected in a table of the entry as the find began is so no more: the
// hit alone is selected, the caret at its end.
TEST(GlobalFindTest, AHitInTheEntryShownKeepsItsUndoHistory) {
  for (const bool cell : {false, true}) {
    SCOPED_TRACE(cell ? "a cell selected" : "the caret after the text");
    TFindReportWorld w;
    TOpenJournal* j = OpenDiaryToType(w);
    ASSERT_TRUE(j);
    ASSERT_TRUE(w.Type("we move on"));
    TVellumEdit* e = j->EditorWindow->QuilloryText;
    if (cell) {
      ASSERT_TRUE(w.Key(Qt::Key_Return));
      ASSERT_TRUE(w.InsertTable(1, 2));
      ASSERT_TRUE(w.Menu("vlActionTableSelectCell"));
      auto* t = dynamic_cast<TVLTableItemInfo*>(e->EditData()->ActiveItem.Get());
      ASSERT_TRUE(t && t->CellsSelected()) << "no cell selected";
    }
    w.StartFind("move");
    int seen = w.Find->HitsShown;
    ASSERT_TRUE(w.NextHit(seen));
    ASSERT_EQ(CurrentJournal, j);
    EXPECT_EQ(SelectedText(j), "move");
    auto* t = dynamic_cast<TVLTableItemInfo*>(e->EditData()->ActiveItem.Get());
    EXPECT_FALSE(t && t->CellsSelected()) << "a cell stays selected beside the hit";
    EXPECT_EQ(std::make_pair(e->CurItemNo(), e->OffsetInCurItem()), std::make_pair(0, 8)) << "the caret is not at the hit";
    EXPECT_NE(e->GetUndoType(), vlutNone) << "the entry was read again";
    for (int i = 0; i < 20 && e->GetUndoType() != vlutNone; ++i) e->Undo();
    EXPECT_EQ(DocumentText(*e->VLData()), "") << "the typing was not undone";
    w.Find->Close();
  }
}

// Entries enough for a search to run a while, none holding the text.
void StoreMany(TFindReportWorld& w, int count) {
  const Integer id = w.Journal("Many");
  const Integer first = static_cast<Integer>(EncodeDate(2000, 1, 1));
  std::vector<TFindReportWorld::TRow> rows;
  const String text = TFindReportWorld::EntryVLF(
      {"Nothing to see here, only words that repeat and repeat to fill an ordinary page of a journal."});
  for (int i = 0; i < count; ++i) rows.push_back({id, static_cast<double>(first + i), text});
  w.Store(rows);
}

// How quickly the GUI answers meanwhile is measured in bench/ (it depends on
// the machine's load); here only what no load can bring about: events are
// answered while the search runs, and Close stops the worker long before the
// rows are read.
TEST(GlobalFindTest, TheGuiAnswersWhileTheWorkerRunsAndCancelStopsIt) {
  TFindReportWorld w;
  const int rows = 7300;
  StoreMany(w, rows);
  // Slowed to run for many seconds: only a worker that heeds the cancel
  // stops before it has read them all.
  auto read = std::make_shared<std::atomic<int>>(0);
  w.Find->OnRowRead = [read] {
    ++*read;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  };
  w.StartFind("absent-word");
  // Events posted from another thread while it searches; the state outlives
  // events still queued.
  struct TProbe {
    std::atomic<bool> Stop{false};
    std::atomic<int> Pending{0};
    int Answered = 0;  // GUI thread only
  };
  auto probe = std::make_shared<TProbe>();
  std::thread poster([probe] {
    while (!probe->Stop) {
      ++probe->Pending;
      QMetaObject::invokeMethod(
          QCoreApplication::instance(),
          [probe] {
            ++probe->Answered;
            --probe->Pending;
          },
          Qt::QueuedConnection);
      while (probe->Pending > 0 && !probe->Stop) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  TFindReportWorld::PumpUntil([&] { return probe->Answered >= 10 || !w.Find->FindRunning; });
  const bool running = w.Find->FindRunning;
  const int answered = probe->Answered;
  w.Find->Close();
  const int readAtClose = *read;
  probe->Stop = true;
  poster.join();
  ASSERT_TRUE(running) << "the search ended (" << w.FindStatus() << ") after " << answered << " events";
  EXPECT_GE(answered, 10);
  EXPECT_FALSE(w.Find->FindRunning);
  // Nothing more is read once Close has returned, and far from all was.
  for (int i = 0; i < 20; ++i) Application->ProcessMessages();
  EXPECT_EQ(*read, readAtClose);
  EXPECT_LT(readAtClose, rows / 2);
}

// A lock ends a search that waits at a hit, and forgets the words searched
// for (they tell what the entries hold) at a hit and after a search that
// ended, by the command and by the idle minutes alike: the box, the status
// (which names the words a search did not find) and the window's note of
// them are empty.
TEST(GlobalFindTest, ALockEndsTheSearchAndForgetsItsWords) {
  const struct {
    const char* Name;
    const char* Words;
    bool Idle;
  } cases[] = {{"at a hit, by the command", "move", false},
               {"at a hit, idle", "move", true},
               {"not found, by the command", "zebrafinch", false},
               {"not found, idle", "zebrafinch", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFindReportWorld w;
    const Integer a = w.Journal("Alpha");
    w.Store({{a, EncodeDate(2012, 1, 1), TFindReportWorld::EntryVLF({"move one"})},
             {a, EncodeDate(2012, 1, 2), TFindReportWorld::EntryVLF({"move two"})}});
    // A journal open, which the idle minutes lock.
    ASSERT_NE(w.OpenWindow("Beta", 0), nullptr);
    w.StartFind(c.Words);
    int seen = 0;
    const bool hit = w.NextHit(seen);
    ASSERT_EQ(hit, String(c.Words) == "move");
    if (hit) {
      ASSERT_TRUE(w.Find->FindRunning);
    } else {
      ASSERT_TRUE(TFindReportWorld::PumpUntil([&] { return w.FindStatus().find(c.Words) != String::npos; }))
          << w.FindStatus();
    }
    ASSERT_EQ(w.Find->leTextToFind->GetText(), c.Words);
    TInteractionScript script;
    for (int i = 0; i < 5; ++i) script.Answer(IDOK);
    if (c.Idle) {
      ProfileSettings.AutoLockOn = true;
      AutomaticSaveTimerTimer(LastActivityTime + (ProfileSettings.AutoLockInterval + 1) / 1440.0);
      ProfileSettings.AutoLockOn = false;
    } else {
      w.Main->ActionLockExecute(w.Main);
    }
    ASSERT_FALSE(JournalsLoaded) << "no lock";
    EXPECT_FALSE(w.Find->FindRunning);
    EXPECT_FALSE(w.Find->GetVisible());
    EXPECT_EQ(w.Find->HitsShown, hit ? 1 : 0);
    EXPECT_EQ(w.Find->leTextToFind->GetText(), "") << "the search box keeps the words searched for after Lock";
    EXPECT_EQ(w.FindStatus(), "") << "the search status keeps \"" << w.FindStatus() << "\" after Lock";
    EXPECT_EQ(w.Find->FindText, "") << "the search window keeps the words searched for after Lock";
    // Nothing further arrives once the thread is gone.
    for (int i = 0; i < 20; ++i) Application->ProcessMessages();
    EXPECT_EQ(w.Find->HitsShown, hit ? 1 : 0);
    EXPECT_EQ(w.Find->leTextToFind->GetText(), "");
    EXPECT_EQ(w.FindStatus(), "");
  }
}


TEST(GlobalFindTest, TheWindowMovesOffTheHitItShows) {
  TFindReportWorld w;
  const Integer a = w.Journal("Alpha");
  w.Store({{a, EncodeDate(2012, 1, 1), TFindReportWorld::EntryVLF({"move one"})}});
  w.Main->SetBounds(0, 0, 900, 700);
  w.Main->Show();
  w.StartFind("move");
  int seen = 0;
  ASSERT_TRUE(w.NextHit(seen));
  TVellumEdit* e = CurrentJournal->EditorWindow->QuilloryText;
  const TRect hit = e->GetSelectionRect();
  // Put over the hit, as a window manager may place it, then shown again.
  w.Find->SetBounds(hit.Left, hit.Top - 10, w.Find->GetWidth(), w.Find->GetHeight());
  w.Find->KeepClearOf(hit);
  const TRect me = w.Find->BoundsRect();
  EXPECT_FALSE(me.Left < hit.Right && hit.Left < me.Right && me.Top < hit.Bottom && hit.Top < me.Bottom);
  // The window belongs to the main window; it is not above every window.
  EXPECT_NE(w.Find->GetFormStyle(), fsStayOnTop);
  w.Find->Close();
}

// Ctrl+Shift+F, the text, Enter, and Enter again at each hit, as the user
// goes from hit to hit by the keyboard: each Enter is Find Next, never a
// paragraph break in the entry where the hit is selected (in the text and
// in a table cell), and the saved entry is as it was typed.
TEST(GlobalFindTest, EnterAtAHitIsFindNextByTheKeyboard) {
  TFindReportWorld w;
  // A hit in a journal whose window is not open yet: it opens for the hit.
  const Integer other = w.Journal("Other river notes");
  w.Store({{other, EncodeDate(2015, 3, 4), TFindReportWorld::EntryVLF({"Down by the river, naïve."})}});
  TOpenJournal* j = w.OpenWindow("Łódź diary", 0);
  ASSERT_TRUE(w.ShowActive());
  j->EditorWindow->FocusEditor();
  ASSERT_TRUE(w.Settle());
  ASSERT_TRUE(w.Type("The river café"));
  ASSERT_TRUE(w.Key(Qt::Key_Return));
  ASSERT_TRUE(w.InsertTable(1, 2));
  ASSERT_TRUE(w.Type("river bank"));
  const std::string typed = "The river café|[river bank/]";
  TVellumEdit* e = TFindReportWorld::Editor(j);
  ASSERT_EQ(DocumentText(*e->VLData()), typed);

  ASSERT_TRUE(w.Key(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
  ASSERT_TRUE(w.Find->GetVisible());
  QWidget* findWindow = WidgetOf(w.Find.get())->window();
  ASSERT_TRUE(TFindReportWorld::WaitFor([&] { return QApplication::activeWindow() == findWindow; }));
  ASSERT_TRUE(w.Type("river"));
  ASSERT_EQ(w.Find->leTextToFind->GetText(), "river");
  int seen = w.Find->HitsShown;
  ASSERT_TRUE(w.Key(Qt::Key_Return));  // Find
  std::vector<String> hits;
  while (w.NextHit(seen) && hits.size() < 5) {
    hits.push_back(CurrentJournal->EditorWindow->QuilloryText->GetInnermostEditor()->GetSelText());
    // As long as a window manager may take to hand the activation round.
    EXPECT_TRUE(TFindReportWorld::WaitFor([&] { return QApplication::activeWindow() == findWindow; }))
        << "the journal took the keyboard at hit " << hits.size();
    ASSERT_TRUE(w.Key(Qt::Key_Return));  // Find Next
    EXPECT_EQ(DocumentText(*e->VLData()), typed) << "after Enter at hit " << hits.size();
  }
  EXPECT_EQ(hits, (std::vector<String>{"river", "river", "river"}));
  TOpenJournal* opened = FindOrOpenJournal(other);
  ASSERT_NE(opened, nullptr);
  EXPECT_EQ(opened->Document->Text(), "Down by the river, naïve.");
  EXPECT_EQ(w.FindStatus(), "find done");
  w.Find->Close();
  SaveEntry(j, smAuto);
  const String blob = w.StoredBlob(j->JournalID, std::floor(j->EntryDate));
  TEntryDocument stored;
  TMemoryStream stream;
  stream.Write(blob.data(), static_cast<Int64>(blob.size()));
  stream.Seek(0, soBeginning);
  ASSERT_TRUE(stored.LoadVLF(stream));
  EXPECT_EQ(DocumentText(stored.Data), typed);
}

}  // namespace

namespace {

// The ways out of a search a user has while it runs.
enum class TWayOut { Escape, Done, CloseBox, CtrlL, LockButton, IdleLock, Exit, DateChange };

struct TWayOutCase {
  TWayOut Way;
  const char* Name;
};

const TWayOutCase kWaysOut[] = {
    {TWayOut::Escape, "Escape"},        {TWayOut::Done, "Done"},
    {TWayOut::CloseBox, "the close box"}, {TWayOut::CtrlL, "Ctrl+L in the search window"},
    {TWayOut::LockButton, "the Lock button"}, {TWayOut::IdleLock, "the idle lock"},
    {TWayOut::Exit, "Exit"},            {TWayOut::DateChange, "Date Next"},
};

void GiveWayOut(TFindReportWorld& w, TWayOut way) {
  QWidget* box = WidgetOf(w.Find->leTextToFind);
  switch (way) {
    case TWayOut::Escape: QTest::keyClick(box, Qt::Key_Escape); break;
    case TWayOut::Done: w.Find->pbDone->Click(); break;
    case TWayOut::CloseBox: {
      QCloseEvent close;
      QApplication::sendEvent(WidgetOf(w.Find.get())->window(), &close);
      break;
    }
    case TWayOut::CtrlL: QTest::keyClick(box, Qt::Key_L, Qt::ControlModifier); break;
    case TWayOut::LockButton: w.Main->pbLockQuillory->Click(); break;
    case TWayOut::IdleLock:
      ProfileSettings.AutoLockOn = true;
      AutomaticSaveTimerTimer(LastActivityTime + (ProfileSettings.AutoLockInterval + 1) / 1440.0);
      ProfileSettings.AutoLockOn = false;
      break;
    case TWayOut::Exit: w.Main->RunExitSequence(); break;
    case TWayOut::DateChange: w.Main->ActionDateNextExecute(w.Main); break;
  }
}

}  // namespace

// Two days of the journal Alpha to search, and the journal Beta open (the
// idle minutes lock it) in the main window, which is up: its keys are the
// ones the search window passes on.
struct TTwoDays {
  Integer Journal;
  double Day1, Day2;
};
bool StoreTwoDaysBesideAnOpenJournal(TFindReportWorld& w, TTwoDays& days) {
  days = {w.Journal("Alpha"), EncodeDate(2012, 1, 1), EncodeDate(2012, 1, 2)};
  w.Store({{days.Journal, days.Day1, TFindReportWorld::EntryVLF({"a wet umbrella"})},
           {days.Journal, days.Day2, TFindReportWorld::EntryVLF({"a dry day"})}});
  if (!w.OpenWindow("Beta", 0)) return false;
  w.Main->Show();
  return true;
}
void ExpectTwoDaysUnchanged(TFindReportWorld& w, const TTwoDays& days) {
  EXPECT_EQ(w.StoredText(days.Journal, days.Day1), "a wet umbrella");
  EXPECT_EQ(w.StoredText(days.Journal, days.Day2), "a dry day");
}

// Every way out of a search, given from inside each step the worker has
// the window thread run for it (as an event or box such a step lets
// through would deliver it) and while the worker reads between steps: the
// press returns, the search ends (or, for a date change, runs on to its
// end), a lock covers the journal and forgets the words, the exit closes
// the journals, a closed window searches again, and no entry changes.
TEST(GlobalFindTest, EveryWayOutFromInsideEveryStepOfASearchEndsIt) {
  const char* moments[] = {"start", "screen", "load", "search", "show", "finish", "reading"};
  for (const TWayOutCase& c : kWaysOut)
    for (const char* moment : moments) {
      const std::string name = std::string(c.Name) + " at the step \"" + moment + "\"";
      SCOPED_TRACE(name);
      TFindReportWorld w;
      TTwoDays days{};
      ASSERT_TRUE(StoreTwoDaysBesideAnOpenJournal(w, days));
      bool pressed = false;
      auto press = [&] {
        pressed = true;
        const TCallWatchdog watchdog(name);
        GiveWayOut(w, c.Way);
      };
      const std::string at = moment;
      w.Find->OnFindStep = [&](const char* step) {
        if (!pressed && at == step) press();
      };
      // The worker held after reading its first entry, until the press (or
      // the cancel it brings) lets it go.
      std::atomic<bool> held{false}, go{false};
      if (at == "reading")
        w.Find->OnRowRead = [&] {
          if (go) return;
          held = true;
          while (!go && !w.Find->FindCancel) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
      w.StartFind("umbrella");
      int seen = 0;
      for (int guard = 0; guard < 20; ++guard) {
        ASSERT_TRUE(TFindReportWorld::PumpUntil([&] {
          return !w.Find->FindRunning || w.Find->HitsShown > seen || (held && !pressed);
        })) << "the search neither ends nor shows a hit";
        if (held && !pressed) {
          press();
          go = true;
          continue;
        }
        if (!w.Find->FindRunning) break;
        seen = w.Find->HitsShown;
        w.Find->pbFind->Click();  // Find Next
      }
      ASSERT_TRUE(pressed) << "the search never came to that step";
      ASSERT_TRUE(TFindReportWorld::PumpUntil([&] { return !w.Find->FindRunning; })) << "the search goes on";
      for (int i = 0; i < 20; ++i) Application->ProcessMessages();
      EXPECT_FALSE(w.Find->FindRunning);
      switch (c.Way) {
        case TWayOut::CtrlL:
        case TWayOut::LockButton:
        case TWayOut::IdleLock:
          EXPECT_FALSE(JournalsLoaded) << "no lock";
          EXPECT_EQ(ScreenMode, smCover) << "the journal stays on the screen";
          EXPECT_FALSE(w.Find->GetVisible());
          EXPECT_EQ(w.Find->FindText, "");
          break;
        case TWayOut::Exit:
          EXPECT_TRUE(w.Main->Closing);
          EXPECT_EQ(FirstJournal, nullptr) << "the journals stay open after Exit";
          EXPECT_FALSE(w.Find->GetVisible());
          break;
        case TWayOut::Escape:
        case TWayOut::Done:
        case TWayOut::CloseBox: {
          EXPECT_FALSE(w.Find->GetVisible()) << "the search window stays up";
          EXPECT_TRUE(JournalsLoaded);
          // The window searches again as new.
          w.Find->OnFindStep = nullptr;
          w.Find->OnRowRead = nullptr;
          w.StartFind("umbrella");
          int again = w.Find->HitsShown;
          EXPECT_TRUE(w.NextHit(again)) << "a new search after it finds nothing: " << w.FindStatus();
          w.Find->Close();
          break;
        }
        case TWayOut::DateChange:
          EXPECT_TRUE(JournalsLoaded);
          EXPECT_EQ(w.FindStatus(), "find done");
          w.Find->Close();
          break;
      }
      EXPECT_FALSE(w.Find->FindRunning);
      ExpectTwoDaysUnchanged(w, days);
      w.Find->OnFindStep = nullptr;
      w.Find->OnRowRead = nullptr;
    }
}

namespace {

// What reached the find window of the key, timer and close posted to it at
// each step's start: by the step it was posted in, and how many of those
// came while a step ran.
struct TPostedToFind : QObject {
  QWidget* Window = nullptr;
  QWidget* Box = nullptr;
  int Posted = 0, Delivered = 0;
  std::map<std::string, std::vector<std::string>> InStep;
  std::string Step;  // the step running, "" between steps
  void Note(const char* what) {
    ++Delivered;
    if (!Step.empty()) InStep[Step].push_back(what);
  }
  // Each is taken here, so that none ends the search it is meant to leave
  // alone.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (o == Box && e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Q) {
      Note("the key");
      return true;
    }
    if (o == Window && e->type() == QEvent::Close && !e->spontaneous()) {
      Note("the close");
      return true;
    }
    return false;
  }
  void PostAll() {
    Posted += 3;
    QCoreApplication::postEvent(Box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q"));
    auto* timer = new QTimer(qApp);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, timer, [this, timer] {
      Note("the timer");
      timer->deleteLater();
    });
    timer->start();
    QCoreApplication::postEvent(Window, new QCloseEvent);
  }
};

}  // namespace

// No step of a search lets an event through: a key, a timer and a close
// posted to the find window as each step begins reach it only once the
// step has returned (what they bring may wait for the worker, which waits
// for the step), and the search finds its hits as if none had been posted.
TEST(GlobalFindTest, NoStepOfASearchLetsAKeyATimerOrACloseThrough) {
  TFindReportWorld w;
  const Integer a = w.Journal("Alpha");
  const double day1 = EncodeDate(2012, 1, 1), day2 = EncodeDate(2012, 1, 2), day3 = EncodeDate(2012, 1, 3);
  w.Store({{a, day1, TFindReportWorld::EntryVLF({"a wet umbrella"})},
           {a, day2, TFindReportWorld::EntryVLF({"a dry day"})},
           {a, day3, TFindReportWorld::EntryVLF({"an umbrella again"})}});
  ASSERT_NE(w.OpenWindow("Beta", 0), nullptr);
  w.Main->Show();
  ActionGlobalFindExecute();
  TPostedToFind posted;
  posted.Window = WidgetOf(w.Find.get())->window();
  posted.Box = WidgetOf(w.Find->leTextToFind);
  qApp->installEventFilter(&posted);
  std::set<std::string> steps;
  w.Find->OnFindStep = [&](const char* step) {
    steps.insert(step);
    posted.Step = step;
    posted.PostAll();
  };
  w.Find->OnFindStepDone = [&](const char* step) {
    posted.Step.clear();
    std::string through;
    for (const std::string& what : posted.InStep[step]) through += (through.empty() ? "" : ", ") + what;
    EXPECT_EQ(through, "") << "the step \"" << step << "\" let events through";
  };
  w.StartFind("umbrella");
  std::vector<THitSeen> hits;
  int seen = w.Find->HitsShown;
  while (w.NextHit(seen) && hits.size() < 5) {
    hits.push_back({CurrentJournal->JournalID, std::floor(CurrentJournal->EntryDate), SelectedText(CurrentJournal)});
    w.Find->pbFind->Click();
  }
  EXPECT_TRUE(TFindReportWorld::PumpUntil([&] { return posted.Delivered == posted.Posted; }))
      << posted.Delivered << " of " << posted.Posted << " posted reached the window";
  w.Find->OnFindStep = nullptr;
  w.Find->OnFindStepDone = nullptr;
  qApp->removeEventFilter(&posted);
  EXPECT_EQ(steps, (std::set<std::string>{"start", "screen", "load", "search", "show", "finish"}));
  EXPECT_EQ(hits, (std::vector<THitSeen>{{a, day1, "umbrella"}, {a, day3, "umbrella"}}));
  EXPECT_EQ(w.FindStatus(), "find done");
  EXPECT_TRUE(w.Find->GetVisible());
  EXPECT_EQ(w.Find->leTextToFind->GetText(), "umbrella");
  w.Find->Close();
}

// A lock or the exit delivered by the modal loop of a box shown in the
// middle of a step (as a box of the step would let them through): the
// step finishes against the journal it started with, still open, and the
// lock or the exit comes once it has returned; the search ends and no
// entry changes.
TEST(GlobalFindTest, ALockOrExitFromABoxInsideAStepComesAfterTheStep) {
  const TWayOutCase ways[] = {{TWayOut::CtrlL, "Ctrl+L in the search window"},
                              {TWayOut::LockButton, "the Lock button"},
                              {TWayOut::IdleLock, "the idle lock"},
                              {TWayOut::Exit, "Exit"}};
  for (const TWayOutCase& c : ways)
    for (const char* moment : {"load", "search", "show"}) {
      const std::string name = std::string(c.Name) + " from a box in the step \"" + moment + "\"";
      SCOPED_TRACE(name);
      TFindReportWorld w;
      TTwoDays days{};
      ASSERT_TRUE(StoreTwoDaysBesideAnOpenJournal(w, days));
      const bool lock = c.Way != TWayOut::Exit;
      // The box: its loop runs until the press it was given has come.
      bool given = false, delivered = false;
      TInteractionScript script;
      script.Do([&](TInteraction&) {
        const TCallWatchdog watchdog(name);
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] {
          delivered = true;
          GiveWayOut(w, c.Way);
          loop.quit();
        });
        loop.exec();
        return IDOK;
      });
      struct TAtStart {
        TOpenJournal *First = nullptr, *Current = nullptr;
      } atStart;
      bool inStep = false, finished = false;
      const std::string at = moment;
      w.Find->OnFindStep = [&](const char* step) {
        if (given || at != step) return;
        given = inStep = true;
        atStart = {FirstJournal, CurrentJournal};
        MessageBox("A box in the middle of a step.", "Find", MB_OK);
      };
      w.Find->OnFindStepDone = [&](const char* step) {
        if (!inStep || at != step) return;
        inStep = false;
        finished = true;
        EXPECT_TRUE(delivered) << "the box's loop never gave the press";
        EXPECT_TRUE(JournalsLoaded) << "the journals were closed under the step";
        EXPECT_FALSE(w.Main->Closing) << "the exit began under the step";
        EXPECT_EQ(FirstJournal, atStart.First) << "the journals changed under the step";
        EXPECT_EQ(CurrentJournal, atStart.Current) << "the journal shown changed under the step";
        EXPECT_EQ(ScreenMode, smOpen) << "the journal was covered under the step";
      };
      w.StartFind("umbrella");
      int seen = 0;
      for (int guard = 0; guard < 20 && !given; ++guard) {
        ASSERT_TRUE(TFindReportWorld::PumpUntil([&] { return given || !w.Find->FindRunning || w.Find->HitsShown > seen; }));
        if (given || !w.Find->FindRunning) break;
        seen = w.Find->HitsShown;
        w.Find->pbFind->Click();
      }
      ASSERT_TRUE(given) << "the search never came to that step";
      ASSERT_TRUE(TFindReportWorld::PumpUntil([&] { return !w.Find->FindRunning; })) << "the search goes on";
      for (int i = 0; i < 20; ++i) Application->ProcessMessages();
      EXPECT_TRUE(finished) << "the step did not return";
      if (lock) {
        EXPECT_FALSE(JournalsLoaded) << "no lock after the step";
        EXPECT_EQ(ScreenMode, smCover) << "the journal stays on the screen";
        EXPECT_EQ(w.Find->FindText, "");
      } else {
        EXPECT_TRUE(w.Main->Closing) << "no exit after the step";
        EXPECT_EQ(FirstJournal, nullptr) << "the journals stay open after Exit";
      }
      EXPECT_FALSE(w.Find->GetVisible());
      ExpectTwoDaysUnchanged(w, days);
      EXPECT_EQ(script.Unexpected, 0);
      w.Find->OnFindStep = nullptr;
      w.Find->OnFindStepDone = nullptr;
    }
}
