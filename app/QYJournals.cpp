/*
 * Keeps the journals open in this session as a doubly linked list and moves them between that list
 * and the Journals table. LoadJournals reads the active rows into the list through AddOpenJournal,
 * and each new node becomes CurrentJournal and loads today's entry. UnloadJournals saves every
 * window's geometry first, then saves and unlinks each journal through RemoveOpenJournal. The
 * OnJournal callbacks let other code follow each node as it is added, removed or about to have its
 * geometry stored. The remaining functions count journals, pick new IDs, insert rows and check
 * names against the table.
 */
#include "app/QYJournals.h"

#include "app/QYDatabase.h"
#include "app/QYDatabaseVersion.h"
#include "app/QYEntryTree.h"
#include "app/QYErrorDisplay.h"
#include "app/QYGlobalFind.h"
#include "app/QYProfile.h"
#include "app/QYStartup.h"
#include "platform/base/Heap.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"

#include <algorithm>
#include <cmath>

// FirstJournal starts the Next chain and LastJournal ends it; both are null together when nothing
// is open.
TOpenJournal* FirstJournal = nullptr;
TOpenJournal* LastJournal = nullptr;
TOpenJournal* CurrentJournal = nullptr;
// True only while AddOpenJournal runs, including its OnJournalAdded callback.
bool CreatingJournal = false;
bool JournalsLoaded = false;
// Set by UnloadJournals and cleared by LoadJournals; while it is set, FindOrOpenJournal opens
// nothing.
bool JournalsHeldClosed = false;
// Name and ID pairs with no ID twice; emptied on unload.
std::vector<std::pair<String, Integer>> SelectJournalLines;
// Bumped on every load and every journal added, so others can tell the list changed.
int JournalListChanges = 0;
std::function<void(TOpenJournal*)> OnJournalAdded;
std::function<void(TOpenJournal*)> OnJournalRemoving;
std::function<void(TOpenJournal*)> OnJournalGeometry;

namespace {

const char* const JournalColumns =
    "SELECT JournalID, JournalName, WindowTop, WindowLeft, WindowHeight, WindowWidth, WindowState, "
    "WindowOrder, ActiveWindow, JournalType FROM Journals ";

// A null column reads as 0, so a row with no stored width or height opens without saved geometry.
Integer IntOrZero(TQuery& q, const char* field) {
  TField& f = q.FieldByName(field);
  return f.IsNull() ? 0 : f.AsInteger();
}

// One row of the journals query: its record, window and today's entry.
TOpenJournal* OpenRow(TQuery& q) {
  // "T" makes a topic journal (kind 1); any other type text makes kind 0.
  const Byte kind = q.FieldByName("JournalType").AsString() == "T" ? 1 : 0;
  TOpenJournal* j = AddOpenJournal(q.FieldByName("JournalName").AsString(), IntOrZero(q, "JournalID"),
                                   IntOrZero(q, "WindowTop"), IntOrZero(q, "WindowLeft"),
                                   IntOrZero(q, "WindowWidth"), IntOrZero(q, "WindowHeight"),
                                   IntOrZero(q, "WindowState"), kind);
  // Runs after AddOpenJournal has made j current.
  LoadEntry(j, Date());
  return j;
}

void ProcessPending() {
  if (Application) Application->ProcessMessages();
}

}  // namespace

// Appends the journal at the tail and makes it current; the geometry is taken only when positions
// are saved and both sizes are at least 1, so NewJournal's zeros leave the defaults.
TOpenJournal* AddOpenJournal(const String& name, Integer journalID, Integer top, Integer left,
                             Integer width, Integer height, Integer windowState, Byte kind) {
  CreatingJournal = true;
  auto* j = new TOpenJournal;
  j->Document = std::make_unique<TEntryDocument>();
  j->JournalID = journalID;
  j->JournalName = name;
  j->JournalKind = kind;
  // A topic journal has one fixed entry date; a daily one starts at today's midnight.
  j->EntryDate = kind == 1 ? TopicEntryDate : std::floor(Date());
  j->Caption = name;
  j->Document->Clear();
  if (ProfileSettings.SaveWindowPositions && width >= 1 && height >= 1) {
    j->WindowTop = top;
    j->WindowLeft = left;
    j->WindowWidth = width;
    j->WindowHeight = height;
    j->WindowState = windowState;
    j->Maximized = false;
  }
  if (std::none_of(SelectJournalLines.begin(), SelectJournalLines.end(),
                   [&](const auto& l) { return l.second == journalID; }))
    SelectJournalLines.emplace_back(name, journalID);
  j->Prev = LastJournal;
  if (LastJournal) LastJournal->Next = j;
  else FirstJournal = j;
  LastJournal = j;
  CurrentJournal = j;
  // The node is already linked here, so a throwing callback leaves it in the list but still resets
  // the flag.
  try {
    if (OnJournalAdded) OnJournalAdded(j);
  } catch (...) {
    CreatingJournal = false;
    throw;
  }
  CreatingJournal = false;
  return j;
}

void LoadJournals() {
  JournalsHeldClosed = false;
  // The held-closed flag is cleared even when the journals are already loaded.
  if (JournalsLoaded) return;
  UpgradeDatabase();
  PrepareEntryStatements();
  try {
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add(String(JournalColumns) + "WHERE ( JournalActive = True ) ORDER BY ActiveWindow");
    q.Open();
    int count = 0;
    while (!q.Eof()) {
      OpenRow(q);
      // The row that reaches the limit is opened before the message: with a limit of 10, the tenth
      // opens and the eleventh never does.
      if (++count >= MaxOpenJournals) {
        MessageBox("Max Number of Active Journals open at one time (" + IntToStr(MaxOpenJournals) +
                       ") Reached",
                   "Max Journals", MB_OK | MB_ICONINFORMATION);
        break;
      }
      q.Next();
      // Lets the window answer between rows.
      ProcessPending();
    }
    q.Close();
  } catch (const std::exception& e) {
    // A failed query still ends with the journals marked loaded, holding whatever rows were
    // opened.
    ShowErrorDisplay("Load Journals", e);
  }
  // Manage Journals and a restore end by loading them again.
  ++JournalListChanges;
  JournalsLoaded = true;
  ForgetCaretPlaces();
}

void SaveWindowGeometry(TOpenJournal* j) {
  if (!j) return;
  try {
    TQuery q;
    BindToDatabase(q);
    // Errors are shown, not thrown, so an unload continues past a failing row.
    q.SQL.Add("UPDATE Journals SET WindowTop = :bWinTop, WindowLeft = :bWinLeft, WindowHeight = :bWinHeight, WindowWidth = :bWinWidth, WindowState = :bWinState, ActiveWindow = :bActiveWindow WHERE JournalID = :bJournalID; ");
    q.ParamByName("bWinTop").SetAsInteger(j->WindowTop);
    q.ParamByName("bWinLeft").SetAsInteger(j->WindowLeft);
    q.ParamByName("bWinHeight").SetAsInteger(j->WindowHeight);
    q.ParamByName("bWinWidth").SetAsInteger(j->WindowWidth);
    q.ParamByName("bWinState").SetAsInteger(j->WindowState);
    q.ParamByName("bActiveWindow").SetAsBoolean(j->WasActiveWindow);
    q.ParamByName("bJournalID").SetAsInteger(j->JournalID);
    q.ExecSQL();
  } catch (const std::exception& e) {
    ShowErrorDisplay("Save Journal Position", e);
  }
}

void CloseJournal(TOpenJournal* j) {
  if (!j) return;
  SaveEntry(j, smAuto);
  RemoveOpenJournal(j);
}

void UnloadJournals() {
  if (!JournalsLoaded) return;
  JournalsHeldClosed = true;
  // All geometry is stored before any journal is removed, while CurrentJournal still names the
  // active one; the callback runs before j's fields are written.
  for (TOpenJournal* j = FirstJournal; j; j = j->Next) {
    j->WasActiveWindow = j == CurrentJournal;
    if (OnJournalGeometry) OnJournalGeometry(j);
    SaveWindowGeometry(j);
  }
  // Every journal is saved and closed, whatever happens to one of them.
  while (FirstJournal) {
    TOpenJournal* j = FirstJournal;
    try {
      SaveEntry(j, smAuto);
    } catch (const std::exception& e) {
      ShowErrorDisplay("Problem Saving Current Entry", e);
    }
    RemoveOpenJournal(j);
  }
  SelectJournalLines.clear();
  FreeEntryStatements();
  JournalsLoaded = false;
  // What the entries took goes back to the system, and the text they held
  // with it.
  GiveFreedMemoryBack();
}

bool SaveJournalsBeforeClosing() {
  bool all = true;
  for (TOpenJournal* j = FirstJournal; j; j = j->Next) {
    // An entry that could not be read holds nothing typed: closing loses nothing.
    if (!j->Document || !j->Document->Modified || j->EntryUnread) continue;
    try {
      if (!SaveEntry(j, smAuto)) all = false;
    } catch (const std::exception& e) {
      ShowErrorDisplay("Problem Saving Current Entry", e);
      all = false;
    }
  }
  return all;
}

void RemoveOpenJournal(TOpenJournal* j) {
  if (!j) return;
  // Called while j is still linked and whole.
  if (OnJournalRemoving) OnJournalRemoving(j);
  if (j == FirstJournal) FirstJournal = j->Next;
  if (j == LastJournal) LastJournal = j->Prev;
  if (j->Prev) j->Prev->Next = j->Next;
  if (j->Next) j->Next->Prev = j->Prev;
  if (TreeRefreshJournal == j) TreeRefreshJournal = nullptr;
  delete j;
  if (!FirstJournal) JournalsLoaded = false;
  // Cleared whichever journal was removed; the caller must choose a new current journal.
  CurrentJournal = nullptr;
}

int JournalCount() {
  try {
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add("SELECT COUNT(*) AS JournalCount FROM Journals");
    q.Open();
    // No row and a failing query both answer 0.
    const int n = q.Eof() ? 0 : q.Fields(0).AsInteger();
    q.Close();
    return n;
  } catch (const std::exception& e) {
    ShowErrorDisplay("Count Journals", e);
    return 0;
  }
}

Integer NextJournalID() {
  Integer best = 0;
  // The highest ID in either table: with 4 in Journals and 7 in Quillory the next is 8, so an ID
  // found only in entry rows is not given again. A failing query counts as 0.
  const std::pair<const char*, const char*> steps[] = {
      {"SELECT MAX(JournalID) AS MaxJournalID FROM Journals;", "Add Journal - Select A"},
      {"SELECT MAX(JournalID) AS MaxJournalID FROM Quillory;", "Add Journal - Select B"}};
  for (const auto& [sql, step] : steps) {
    try {
      TQuery q;
      BindToDatabase(q);
      q.SQL.Add(sql);
      q.Open();
      if (!q.Eof() && !q.Fields(0).IsNull()) best = std::max(best, q.Fields(0).AsInteger());
    } catch (const std::exception& e) {
      ShowErrorDisplay(step, e);
    }
  }
  return best + 1;
}

bool InsertJournal(const String& name, Byte kind, Integer& journalID) {
  // journalID is set even when the insert then fails.
  journalID = NextJournalID();
  try {
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add("INSERT INTO Journals ( JournalID, JournalName, JournalActive, JournalType ) Values (:bJournalID, :bJournalName, :bJournalActive, :bJournalType );");
    q.ParamByName("bJournalID").SetAsInteger(journalID);
    q.ParamByName("bJournalName").SetAsString(name);
    q.ParamByName("bJournalActive").SetAsBoolean(true);
    q.ParamByName("bJournalType").SetAsString(kind == 1 ? "T" : "D");
    q.ExecSQL();
    return true;
  } catch (const std::exception& e) {
    ShowErrorDisplay("Add Journal - Insert", e);
    return false;
  }
}

int OpenJournalCount() {
  int n = 0;
  for (TOpenJournal* j = FirstJournal; j; j = j->Next) ++n;
  return n;
}

TOpenJournal* FindOrOpenJournal(Integer journalID) {
  if (JournalsHeldClosed) return nullptr;
  // Looks in the list, then opens the row from the table, then looks once more; null when the ID
  // has no row.
  for (int pass = 0; pass < 2; ++pass) {
    for (TOpenJournal* j = FirstJournal; j; j = j->Next)
      if (j->JournalID == journalID) return j;
    if (pass == 0) OpenJournalByID(journalID);
  }
  return nullptr;
}

void OpenJournalByID(Integer journalID) {
  try {
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add(String(JournalColumns) + "WHERE ( JournalID = :bJournalID )");
    q.ParamByName("bJournalID").SetAsInteger(journalID);
    q.Open();
    // Only the first row is opened.
    if (!q.Eof()) OpenRow(q);
    q.Close();
  } catch (const std::exception& e) {
    ShowErrorDisplay("Open A Journal " + IntToStr(journalID), e);
  }
}

void NewJournal(const String& name, Byte kind, bool confirmed) {
  SaveEntry(CurrentJournal, smAuto);
  Integer id = 0;
  // Nothing is added unless the user confirmed and the row was inserted.
  if (confirmed && InsertJournal(name, kind, id)) {
    ++JournalListChanges;
    AddOpenJournal(name, id, 0, 0, 0, 0, 0, kind);
  }
  // Loads today's entry into whatever journal is now current: the new one, or the old one when
  // nothing was added.
  if (CurrentJournal) LoadEntry(CurrentJournal, Date());
}

void RegisterJournalHooks() {
  TAppHooks& h = AppHooks();
  h.SaveCurrentEntry = [](int mode) { SaveEntry(CurrentJournal, mode); };
  h.UnloadJournals = [] {
    // A search reads the files that backup, restore, pack and a password
    // change close after this.
    StopGlobalFind();
    UnloadJournals();
  };
  h.LoadJournals = [] {
    LoadJournals();
    StartEntryTreeLoad();
  };
  h.JournalsLoaded = [] { return JournalsLoaded; };
}

// Answers an empty string when the name is acceptable, otherwise the message to show.
String JournalNameProblem(const String& name, Integer exceptID) {
  const String trimmed = Trim(name);
  if (trimmed.empty()) return "A journal needs a name.";
  // Characters, not bytes: "Łódź" is four.
  const auto length = std::count_if(trimmed.begin(), trimmed.end(),
                                    [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  if (length > MaxJournalNameLength)
    return "A journal name can be at most " + IntToStr(MaxJournalNameLength) + " characters long; this one has " +
           IntToStr(static_cast<int>(length)) + ".";
  try {
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add("SELECT JournalID, JournalName FROM Journals");
    q.Open();
    for (; !q.Eof(); q.Next())
      if (q.Fields(0).AsInteger() != exceptID && AnsiSameText(Trim(q.Fields(1).AsString()), trimmed))
        return "There is a journal named \"" + trimmed + "\" already. Choose another name.";
  } catch (const std::exception& e) {
    // When the table cannot be read, the error is shown and the name is accepted.
    ShowErrorDisplay("Journal Names", e);
  }
  return String();
}
