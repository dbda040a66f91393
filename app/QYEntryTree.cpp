/*
 * Keeps a tree view of journal entries under three roots: entries by date, entries by journal, and
 * topic journals. A full load runs on a worker thread that hands rows back in passes through
 * BeginPass, AddRows and FinishLoad. A single added entry runs on a worker whose rows FinishAdd
 * places in sorted order. A removal is done at once on the calling thread. Requests wait in a
 * queue and RunPending starts one at a time, held back by FRunning and the shared EntryTreeBusy
 * flag; Finish hands the worker to FRetired and starts the next request. Stop cancels the worker
 * through a shared token and puts the current request back at the front of the queue.
 */
#include "app/QYEntryTree.h"

#include "app/QYDatabase.h"
#include "app/QYErrorDisplay.h"
#include "app/QYJournals.h"
#include "app/QYMain.h"
#include "app/QYTreeThreads.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ExtCtrls.h"

#include <cmath>

// The position of each text is its index in FRoots. EnsureRoots finds existing roots only by
// matching these texts, so changing one means an existing tree's roots are no longer found.
const char* const EntryTreeRootTexts[3] = {"Journal Entries By Date", "Journal Entries By Journal",
                                           "Topic Journals"};
// Set while a request runs and while the tree's change handler runs. RunPending starts nothing
// while it is set.
std::atomic<bool> EntryTreeBusy{false};
std::atomic<bool> EntryTreeLoaded{false};
TEntryTree* EntryTree = nullptr;
// Called with the journal ID and the stored date of a clicked entry leaf. It can be replaced, and
// tEntryTreeChange skips it when it is empty.
std::function<void(Integer, TDateTime)> OnEntryTreeOpenEntry = OpenEntryFromTree;

namespace {

// Both arrays are indexed by pass: 0 is the date pass, 1 the journal pass.
const char* const PassErrorTexts[2] = {"Load Entry Tree By Date", "Load Entry Tree By Journal"};
const char* const PassProgressTexts[2] = {"By Date ", "By Journal "};

// Nodes without data, such as a null node, give 0.
Integer NumberOf(TTreeNode* node) {
  const TEntryNodeData* d = EntryNodeData(node);
  return d ? d->Number : 0;
}

TEntryNodeDataRecord* RecordOf(TTreeNode* node) {
  const TEntryNodeData* d = EntryNodeData(node);
  return d ? d->Record.get() : nullptr;
}

// Compares whole days only, so 45000.2 and 45000.75 match. A null record never matches.
bool SameEntry(const TEntryNodeDataRecord* r, Integer journalID, TDateTime date) {
  return r && r->JournalID == journalID && std::floor(r->JournalDate) == std::floor(date);
}

// A new child placed before the first sibling whose key is above it (cmp
// answers the sign of sibling's key minus the new key), so siblings with
// equal keys stay in the order they came.
template <typename Cmp>
TTreeNode* PlaceChild(TTreeNodes& items, TTreeNode* parent, const String& text, TEntryNodeData data, Cmp cmp) {
  // A linear scan that needs the siblings already in ascending order. With keys 3, 5, 5, 8 and a
  // new key of 5, the comparisons give -1, 0, 0 and then 1, so the new node goes before 8 and
  // after both 5s.
  const int n = parent->Count();
  for (int i = 0; i < n; ++i) {
    TTreeNode* sibling = parent->Item(i);
    if (cmp(sibling) > 0) return items.InsertObject(sibling, text, std::move(data));
  }
  return items.AddChildObject(parent, text, std::move(data));
}

int CompareNumber(Integer a, Integer b) { return a < b ? -1 : a > b ? 1 : 0; }

// The child of that number, made in its place when there is none. Once a
// level is new, the levels below are new too and need no search.
TTreeNode* DateLevel(TTreeNodes& items, TTreeNode* parent, TEntryNodeKind kind, Integer number,
                     const String& text, bool& made) {
  // The search stops at the first larger number because the children are kept in ascending order.
  // With years 2021 and 2023 and a number of 2022, it breaks at 2023 and PlaceChild puts the new
  // year before it.
  if (!made) {
    const int n = parent->Count();
    for (int i = 0; i < n; ++i) {
      TTreeNode* c = parent->Item(i);
      if (NumberOf(c) == number) return c;
      if (NumberOf(c) > number) break;
    }
  }
  TEntryNodeData data{kind, number, nullptr};
  TTreeNode* node = made ? items.AddChildObject(parent, text, std::move(data))
                         : PlaceChild(items, parent, text, std::move(data),
                                      [&](TTreeNode* c) { return CompareNumber(NumberOf(c), number); });
  // Reached only when a node was created, since a match has already returned. Every deeper
  // DateLevel call then appends without searching.
  made = true;
  return node;
}

// Checks direct children only. This stops a repeated add (Stop puts an add back in the queue) from
// making a second leaf.
bool HasLeafOf(TTreeNode* parent, const TEntryNodeDataRecord& r) {
  for (int i = 0; i < parent->Count(); ++i)
    if (SameEntry(RecordOf(parent->Item(i)), r.JournalID, r.JournalDate)) return true;
  return false;
}

// Removes a level node once its last child is gone. A null node is ignored.
void DeleteIfEmpty(TTreeNode* node) {
  if (node && !node->HasChildren()) node->Delete();
}

}  // namespace

// ---------------------------------------------------------------------------

TEntryTreeRow MakeEntryTreeRow(const String& journalName, Integer journalID, const String& journalType,
                               TDateTime journalDate, Integer cursorPosition, const TFormatSettings& settings) {
  // The record is shared: the leaf nodes of both sides point to the same one.
  TEntryTreeRow row;
  row.Record = std::make_shared<TEntryNodeDataRecord>(
      TEntryNodeDataRecord{journalName, journalID, journalDate, cursorPosition});
  // Only the type "T" makes a topic row. A topic row keeps the default year, month, day and empty
  // texts, because it is placed by name, not by date.
  row.Topic = journalType == "T";
  if (!row.Topic) {
    Word month = 0, day = 0;
    DecodeDate(journalDate, row.Year, month, day);
    row.Month = month;
    row.Day = day;
    row.YearText = FormatDateTime("yyyy", journalDate, settings);
    row.MonthText = FormatDateTime("mmm", journalDate, settings);
    row.DayText = FormatDateTime("ddd, dd", journalDate, settings);
  }
  return row;
}

String EntryTreeProgressText(const String& pass, int row, int rowCount) {
  // Row 50 of 200 gives 25.0, so "By Date " becomes "By Date 25.0% c=50". A row count of 0 shows
  // 0% instead of dividing by zero.
  const double percent = rowCount > 0 ? static_cast<double>(row) / rowCount * 100.0 : 0.0;
  return pass + FloatToStrF(percent, ffNumber, 5, 1) + "% c=" + IntToStr(row);
}

const TEntryNodeData* EntryNodeData(TTreeNode* node) { return node ? node->DataAs<TEntryNodeData>() : nullptr; }

// A topic journal's node under the journal root holds a record and has no children, so it counts
// as a leaf. Year, month and day level nodes have no record.
bool IsEntryLeaf(TTreeNode* node) { return node && !node->HasChildren() && RecordOf(node); }

// ---------------------------------------------------------------------------

TEntryTree::TEntryTree(TComponent* owner, TTreeView* tree, TPanel* panel)
    : TComponent(owner), FTree(tree), FPanel(panel) {
  // Owned by this component and placed in the panel. It stays hidden until a load pass begins.
  FProgressBar = new TProgressBar(this);
  FProgressBar->SetName("ProgressBarForEntryTreeLoad");
  FProgressBar->SetParent(panel);
  FProgressBar->SetOrientation(pbVertical);
  FProgressBar->SetVisible(false);
  // Never closing until AttachEntryTree points this at the main window.
  IsClosing = [] { return false; };
}

TEntryTree::~TEntryTree() {
  // A false token tells a running worker not to hand anything more over.
  if (FToken) *FToken = false;
  FQueue.clear();
  // Their own destructors end them; what they hand over now is dropped.
  FWorker.reset();
  FRetired.clear();
  // Only a running request set the shared flag on this tree's behalf.
  if (FRunning) EntryTreeBusy = false;
  if (EntryTree == this) EntryTree = nullptr;
}

TTreeNode* TEntryTree::Root(int which) const { return FRoots[which]; }

void TEntryTree::RequestLoad() {
  // A load is queued at most once. Once the tree is loaded, no load is queued until
  // ReloadEntryTree clears the flag.
  if (!EntryTreeLoaded && !FLoadQueued) {
    FLoadQueued = true;
    FQueue.push_back({rkLoad, {}});
  }
  // Also what waited while the tree was stopped.
  RunPending();
}

void TEntryTree::RequestAdd(const TTreeRefreshEntry& entry) { Enqueue({rkAdd, entry}); }

void TEntryTree::RequestRemove(const TTreeRefreshEntry& entry) { Enqueue({rkRemove, entry}); }

void TEntryTree::Enqueue(TRequest request) {
  FQueue.push_back(std::move(request));
  RunPending();
}

// Loops because a removal finishes at once, so the next request can run. A load or an add starts a
// worker and sets FRunning, which ends the loop. A load found already done just falls through to
// the next request.
void TEntryTree::RunPending() {
  RetireWorkers();
  // Nothing new starts once exit has begun.
  while (!FRunning && !EntryTreeBusy && !FQueue.empty() && !IsClosing()) {
    TRequest r = std::move(FQueue.front());
    FQueue.pop_front();
    // A removal is never recorded, because it finishes before anything could stop it. FCurrent is
    // what Stop puts back in the queue.
    if (r.Kind != rkRemove) FCurrent = r;
    switch (r.Kind) {
      case rkLoad:
        FLoadQueued = false;
        if (EntryTreeLoaded) break;
        FRunning = true;
        EntryTreeBusy = true;
        HideEntryTree();
        // Whatever an earlier update put there is read again.
        FTree->Items().Clear();
        for (int i = 0; i < 3; ++i)
          FRoots[i] = FTree->Items().AddObject(nullptr, EntryTreeRootTexts[i], TEntryNodeData{});
        // Each worker gets a new token. Stop and the destructor set it to false, so a worker whose
        // token is false knows it has been cancelled.
        FToken = std::make_shared<bool>(true);
        FWorker = std::make_unique<ThreadLoadEntryTree>(this, FToken);
        break;
      case rkAdd:
        FRunning = true;
        EntryTreeBusy = true;
        ShowProgressText("Adding Entry...");
        HideEntryTree();
        // An add keeps the existing nodes. EnsureRoots only points FRoots at them again, or
        // creates the roots if the tree is empty.
        EnsureRoots();
        FToken = std::make_shared<bool>(true);
        FWorker = std::make_unique<ThreadRefreshEntryTreeAdd>(this, FToken, r.Entry);
        break;
      case rkRemove:
        // FRunning stays false, but the busy flag set for the duration keeps the change handler
        // from acting while nodes are being deleted.
        EntryTreeBusy = true;
        ShowProgressText("Deleting Entry From List...");
        HideEntryTree();
        RemoveEntry(r.Entry);
        ShowProgressText("");
        EntryTreeBusy = false;
        ShowEntryTree();
        break;
    }
  }
}

void TEntryTree::RetireWorkers() {
  // Frees only the threads that have ended, so a worker that is still unwinding is never destroyed
  // here.
  std::erase_if(FRetired, [](const std::unique_ptr<TThread>& t) { return t->Finished(); });
}

// Called by FinishLoad and FinishAdd. FRunning is cleared only after the tree is shown again, just
// before the next request is started.
void TEntryTree::Finish() {
  // The worker handed over its last step; it is deleted once it has ended.
  if (FWorker) FRetired.push_back(std::move(FWorker));
  FToken.reset();
  ShowProgressText("");
  EntryTreeBusy = false;
  ShowEntryTree();
  FRunning = false;
  RunPending();
}

void TEntryTree::Stop() {
  // The token is cleared before the worker is destroyed, so anything it hands over while ending is
  // ignored.
  if (FToken) *FToken = false;
  std::unique_ptr<TThread> worker = std::move(FWorker);
  worker.reset();
  FRetired.clear();
  FToken.reset();
  // With nothing running there is nothing to put back, and the busy flag is left as it was.
  if (!FRunning) return;
  FRunning = false;
  // Asked again when the tree runs next: a load from the start, an add
  // once more (an entry already there is not added twice).
  if (FCurrent.Kind == rkLoad) FLoadQueued = true;
  FQueue.push_front(FCurrent);
  FProgressBar->SetVisible(false);
  ShowProgressText("");
  ShowEntryTree();
  EntryTreeBusy = false;
}

void TEntryTree::HideEntryTree() {
  FTree->SetEnabled(false);
  FTree->SetVisible(false);
}

void TEntryTree::ShowEntryTree() {
  FTree->SetEnabled(true);
  FTree->SetVisible(true);
}

void TEntryTree::ShowProgressText(const String& text) {
  FPanel->SetCaption(text);
  FPanel->Repaint();
}

void TEntryTree::EnsureRoots() {
  TTreeNodes& items = FTree->Items();
  if (!items.GetFirstNode()) {
    for (int i = 0; i < 3; ++i) FRoots[i] = items.AddObject(nullptr, EntryTreeRootTexts[i], TEntryNodeData{});
    return;
  }
  // A root text not found among the top-level nodes leaves that root null. PlaceEntry and
  // RemoveEntry then skip that side of the tree.
  for (int i = 0; i < 3; ++i) {
    FRoots[i] = nullptr;
    for (TTreeNode* n = items.GetFirstNode(); n && !FRoots[i]; n = n->GetNextSibling())
      if (n->GetText() == EntryTreeRootTexts[i]) FRoots[i] = n;
  }
}

// ---------------------------------------------------------------------------
// The full load.

void TEntryTree::BeginPass(int, int rowCount) {
  // Resets the last year, month, day and journal seen, so the first row of a pass always starts
  // new nodes.
  FPass = TPassState();
  LastActivityTime = Now();
  // The bar takes the middle third of the panel's height. A panel 300 pixels high gives a bar at
  // top 100, 100 pixels tall.
  const int third = FPanel->GetHeight() / 3;
  FProgressBar->SetBounds(3, third, 16, third);
  FProgressBar->SetMax(rowCount);
  FProgressBar->SetPosition(0);
  FProgressBar->SetVisible(true);
}

void TEntryTree::AddRows(int pass, const std::vector<TEntryTreeRow>& rows, int lastRowNo, int rowCount) {
  for (const TEntryTreeRow& row : rows) {
    // Exit was chosen: the tree is shown with what it has.
    if (IsClosing()) {
      // The rows not yet added are dropped, and the worker is asked to end.
      if (FWorker) FWorker->Terminate();
      return;
    }
    if (pass == 0)
      AddDateRow(row);
    else
      AddJournalRow(row);
  }
  // lastRowNo counts the rows handed over so far, across all batches, so the bar and the
  // percentage move by batch.
  LastActivityTime = Now();
  ShowProgressText(EntryTreeProgressText(PassProgressTexts[pass], lastRowNo, rowCount));
  FProgressBar->SetPosition(lastRowNo);
}

// Relies on the rows arriving in date order. A change in the year, month or day text starts a new
// node; otherwise the row goes under the last one. Entries of several journals on one day share
// one day node.
void TEntryTree::AddDateRow(const TEntryTreeRow& row) {
  TTreeNodes& items = FTree->Items();
  const String& name = row.Record->JournalName;
  if (row.Topic) {
    items.AddChildObject(FRoots[rtTopics], name, TEntryNodeData{enkEntry, 0, row.Record});
    return;
  }
  TPassState& p = FPass;
  const bool newYear = !p.Year || row.YearText != p.LastYear;
  if (newYear) p.Year = items.AddChildObject(FRoots[rtByDate], row.YearText, TEntryNodeData{enkYear, row.Year, nullptr});
  const bool newMonth = newYear || row.MonthText != p.LastMonth;
  if (newMonth) p.Month = items.AddChildObject(p.Year, row.MonthText, TEntryNodeData{enkMonth, row.Month, nullptr});
  if (newMonth || row.DayText != p.LastDay)
    p.Day = items.AddChildObject(p.Month, row.DayText, TEntryNodeData{enkDay, row.Day, nullptr});
  items.AddChildObject(p.Day, name, TEntryNodeData{enkEntry, row.Day, row.Record});
  // An entry dated today opens the whole path down to its day.
  if (std::floor(row.Record->JournalDate) == std::floor(Date())) {
    FRoots[rtByDate]->Expand(false);
    p.Year->Expand(false);
    p.Month->Expand(false);
    p.Day->Expand(false);
  }
  p.LastYear = row.YearText;
  p.LastMonth = row.MonthText;
  p.LastDay = row.DayText;
}

// Relies on the rows arriving by journal name, then by date. A new name starts a journal node and
// clears the last texts, so that journal's first dated row makes a year. A topic journal's node
// holds the record itself and gets no children.
void TEntryTree::AddJournalRow(const TEntryTreeRow& row) {
  TTreeNodes& items = FTree->Items();
  TPassState& p = FPass;
  const String& name = row.Record->JournalName;
  if (!p.Journal || name != p.LastJournal) {
    TEntryNodeData data = row.Topic ? TEntryNodeData{enkJournal, 0, row.Record}
                                    : TEntryNodeData{enkJournal, row.Year, nullptr};
    p.Journal = items.AddChildObject(FRoots[rtByJournal], name, std::move(data));
    p.LastJournal = name;
    p.LastYear.clear();
    p.LastMonth.clear();
    p.LastDay.clear();
    p.Year = p.Month = nullptr;
  }
  if (row.Topic) return;
  const bool newYear = !p.Year || row.YearText != p.LastYear;
  if (newYear) p.Year = items.AddChildObject(p.Journal, row.YearText, TEntryNodeData{enkYear, row.Year, nullptr});
  const bool newMonth = newYear || row.MonthText != p.LastMonth;
  if (newMonth) p.Month = items.AddChildObject(p.Year, row.MonthText, TEntryNodeData{enkMonth, row.Month, nullptr});
  // Under a journal, the day node is itself the leaf holding the record. A second row with the
  // same day text under the same month adds no node.
  if (newMonth || row.DayText != p.LastDay)
    items.AddChildObject(p.Month, row.DayText, TEntryNodeData{enkEntry, row.Day, row.Record});
  p.LastYear = row.YearText;
  p.LastMonth = row.MonthText;
  p.LastDay = row.DayText;
}

void TEntryTree::ShowPassError(int pass, const String& message, const String& className) {
  ShowErrorDisplay(PassErrorTexts[pass], message, className);
}

void TEntryTree::FinishLoad() {
  // Set before Finish, so a load still waiting in the queue is skipped by RunPending.
  EntryTreeLoaded = true;
  FProgressBar->SetVisible(false);
  Finish();
}

// ---------------------------------------------------------------------------
// An entry added or removed.

void TEntryTree::FinishAdd(const std::vector<TEntryTreeRow>& rows) {
  // Runs on the tree's thread with the rows the add worker read.
  for (const TEntryTreeRow& row : rows) PlaceEntry(row);
  Finish();
}

void TEntryTree::PlaceEntry(const TEntryTreeRow& row) {
  TTreeNodes& items = FTree->Items();
  const TEntryNodeDataRecord& r = *row.Record;
  // Gives the sign of the sibling's text minus the new name, as PlaceChild expects, so the
  // siblings stay sorted by name.
  auto byName = [&](TTreeNode* c) { return c->GetText().compare(r.JournalName); };

  // Date side.
  if (row.Topic) {
    if (TTreeNode* topics = FRoots[rtTopics]; topics && !HasLeafOf(topics, r))
      PlaceChild(items, topics, r.JournalName, TEntryNodeData{enkEntry, 0, row.Record}, byName);
  } else if (TTreeNode* byDate = FRoots[rtByDate]) {
    bool made = false;
    TTreeNode* year = DateLevel(items, byDate, enkYear, row.Year, row.YearText, made);
    TTreeNode* month = DateLevel(items, year, enkMonth, row.Month, row.MonthText, made);
    TTreeNode* day = DateLevel(items, month, enkDay, row.Day, row.DayText, made);
    if (!HasLeafOf(day, r))
      PlaceChild(items, day, r.JournalName, TEntryNodeData{enkEntry, row.Day, row.Record}, byName);
  }

  // Journal side.
  TTreeNode* byJournal = FRoots[rtByJournal];
  if (!byJournal) return;
  TTreeNode* journal = nullptr;
  for (int i = 0; i < byJournal->Count(); ++i) {
    TTreeNode* c = byJournal->Item(i);
    // The children are sorted by name, so the scan stops at the first name not below the new one.
    // Only an equal name is reused.
    if (c->GetText().compare(r.JournalName) >= 0) {
      if (c->GetText() == r.JournalName) journal = c;
      break;
    }
  }
  if (row.Topic) {
    // A node with this name that holds another record (another journal with the same name) does
    // not stop a new node being added after it.
    if (journal && SameEntry(RecordOf(journal), r.JournalID, r.JournalDate)) return;
    PlaceChild(items, byJournal, r.JournalName, TEntryNodeData{enkJournal, 0, row.Record}, byName);
    return;
  }
  bool made = false;
  // A new journal node has no children, so the levels below it are appended without searching.
  if (!journal) {
    journal = PlaceChild(items, byJournal, r.JournalName, TEntryNodeData{enkJournal, 0, nullptr}, byName);
    made = true;
  }
  TTreeNode* year = DateLevel(items, journal, enkYear, row.Year, row.YearText, made);
  TTreeNode* month = DateLevel(items, year, enkMonth, row.Month, row.MonthText, made);
  if (HasLeafOf(month, r)) return;
  TEntryNodeData leaf{enkEntry, row.Day, row.Record};
  // Day leaves are ordered by day number. In a month that was just made, the leaf is simply
  // appended.
  if (made)
    items.AddChildObject(month, row.DayText, std::move(leaf));
  else
    PlaceChild(items, month, row.DayText, std::move(leaf),
               [&](TTreeNode* c) { return CompareNumber(NumberOf(c), row.Day); });
}

void TEntryTree::RemoveEntry(const TTreeRefreshEntry& e) {
  // An empty tree, such as one cleared by ReloadEntryTree, is left empty.
  if (!FTree->Items().GetFirstNode()) return;
  EnsureRoots();
  const bool topic = e.JournalKind == 1;
  // A topic entry is matched by its journal ID and the topic date.
  const TDateTime date = topic ? TopicEntryDate : e.EntryDate;

  // Date side: the walks go backwards so deleting keeps the indexes valid.
  if (!topic && FRoots[rtByDate]) {
    TTreeNode* byDate = FRoots[rtByDate];
    // Every day under every year is checked, because the path is not looked up by date. Exit stops
    // the walk part-way.
    for (int y = byDate->Count() - 1; y >= 0 && !IsClosing(); --y) {
      TTreeNode* year = byDate->Item(y);
      for (int m = year->Count() - 1; m >= 0 && !IsClosing(); --m) {
        TTreeNode* month = year->Item(m);
        for (int d = month->Count() - 1; d >= 0 && !IsClosing(); --d) {
          TTreeNode* day = month->Item(d);
          for (int l = day->Count() - 1; l >= 0; --l)
            if (SameEntry(RecordOf(day->Item(l)), e.JournalID, date)) day->Item(l)->Delete();
          DeleteIfEmpty(day);
        }
        DeleteIfEmpty(month);
      }
      DeleteIfEmpty(year);
    }
  }
  if (topic && FRoots[rtTopics]) {
    TTreeNode* topics = FRoots[rtTopics];
    for (int l = topics->Count() - 1; l >= 0 && !IsClosing(); --l)
      if (SameEntry(RecordOf(topics->Item(l)), e.JournalID, date)) topics->Item(l)->Delete();
  }

  // Journal side: journals that share a name share a node, so a leaf goes
  // only when its record is this journal's.
  TTreeNode* byJournal = FRoots[rtByJournal];
  if (!byJournal || IsClosing()) return;
  TTreeNode* journal = nullptr;
  for (int i = 0; i < byJournal->Count() && !journal; ++i)
    if (byJournal->Item(i)->GetText() == e.JournalName) journal = byJournal->Item(i);
  if (!journal) return;
  if (topic) {
    // A topic journal's node goes only when it has no children and holds this journal's record.
    if (!journal->HasChildren() && SameEntry(RecordOf(journal), e.JournalID, date)) journal->Delete();
    return;
  }
  Integer year = 0;
  Word month = 0, day = 0;
  // The year and month numbers select the matching level nodes, whose Number was set from the same
  // decoded date.
  DecodeDate(date, year, month, day);
  for (int y = journal->Count() - 1; y >= 0; --y) {
    TTreeNode* yn = journal->Item(y);
    if (NumberOf(yn) != year) continue;
    for (int m = yn->Count() - 1; m >= 0; --m) {
      TTreeNode* mn = yn->Item(m);
      if (NumberOf(mn) != month) continue;
      for (int l = mn->Count() - 1; l >= 0; --l)
        if (SameEntry(RecordOf(mn->Item(l)), e.JournalID, date)) mn->Item(l)->Delete();
      DeleteIfEmpty(mn);
    }
    DeleteIfEmpty(yn);
  }
  // A dated journal's node has no record and goes once its last year is gone.
  if (!journal->HasChildren() && !RecordOf(journal)) journal->Delete();
}

// ---------------------------------------------------------------------------

void AttachEntryTree(TformQuilloryMain* main) {
  // The main window owns the tree as its component.
  auto* tree = new TEntryTree(main, main->tEntryTree, main->pEntryTree);
  tree->IsClosing = [main] { return main->Closing; };
  main->tEntryTree->OnChange = [](TObject*, TTreeNode* node) { tEntryTreeChange(node); };
  UseEntryTree(tree);
}

void UseEntryTree(TEntryTree* tree) {
  EntryTree = tree;
  // When the database is taken for exclusive use, the workers are stopped first. Their requests
  // are put back and run again when the tree runs next.
  OnDatabaseExclusiveUse = StopEntryTreeThreads;
  OnEntryInserted = [](const TTreeRefreshEntry& e) {
    // The tree may be gone by then, since its destructor clears EntryTree.
    if (EntryTree) EntryTree->RequestAdd(e);
  };
  OnEntryDeleted = [](const TTreeRefreshEntry& e) {
    if (EntryTree) EntryTree->RequestRemove(e);
  };
}

void StartEntryTreeLoad() {
  if (EntryTree) EntryTree->RequestLoad();
}

void ReloadEntryTree() {
  EntryTreeLoaded = false;
  if (!EntryTree) return;
  // Stop puts any running request back in the queue, so the next StartEntryTreeLoad queues a load
  // behind it.
  EntryTree->Stop();
  // Until the load runs nothing stale can be clicked.
  EntryTree->Tree()->Items().Clear();
}

void StopEntryTreeThreads() {
  if (EntryTree) EntryTree->Stop();
}

void OpenEntryFromTree(Integer journalID, TDateTime date) {
  TOpenJournal* j = FindOrOpenJournal(journalID);
  if (j) ShowJournalEntry(j, date);
}

void tEntryTreeChange(TTreeNode* node) {
  LastActivityTime = Now();
  // Guards against this handler running again inside itself, and stops RunPending starting a
  // worker while an entry is saved and opened.
  if (EntryTreeBusy) return;
  EntryTreeBusy = true;
  try {
    // Saves the entry being left before another opens. A first save calls OnEntryInserted, which
    // queues an add that cannot start yet because the tree is busy.
    SaveEntry(CurrentJournal, smAuto);
    // The node may go while the entry opens: take what it says first.
    if (IsEntryLeaf(node)) {
      const TEntryNodeDataRecord r = *RecordOf(node);
      if (OnEntryTreeOpenEntry) OnEntryTreeOpenEntry(r.JournalID, r.JournalDate);
    }
  } catch (const std::exception&) {
    // Any standard exception from the save or the open is shown only as status text, and the
    // handler carries on.
    if (formQuilloryMain) formQuilloryMain->SetStatusText(spState, "tree pointer dead end");
  }
  if (EntryTree && EntryTree->Tree()->CanFocus()) EntryTree->Tree()->SetFocus();
  EntryTreeBusy = false;
  // A first save just made waited for the handler.
  if (EntryTree) EntryTree->RunPending();
}
