/*
 * Reads, writes and deletes journal entries in the database, one row per journal and stored date,
 * holding the entry as a VLF or RTF blob plus the caret's item and offset. LoadEntry reads that
 * row into the journal's TEntryDocument, sets its damaged, unread and read-only state and its
 * captions, and puts back a caret place kept by KeepCaretPlace. SaveEntry writes the document back
 * by updating the row or inserting a new one. It refuses when the entry was not read, was damaged
 * and the user did not agree, was left by an interrupted save, or its journal row is gone.
 * DeleteEntry removes the row. All three share four lazily prepared statements, guard flags
 * against re-entry, LastSaveTime and the state word passed to OnEntryStateWord.
 */
#include "app/QYEntryStore.h"
#include "app/QYSpelling.h"

#include "app/QYAutoSave.h"
#include "app/QYDatabase.h"
#include "app/QYErrorDisplay.h"
#include "app/QYJournals.h"
#include "app/QYPassword.h"
#include "app/QYProfile.h"
#include "platform/base/Streams.h"
#include "platform/gui/Dialogs.h"
#include "richtext/rtf/VLRTFImport.h"
#include "richtext/table/VLTable.h"

#include <cmath>
#include <map>
#include <mutex>
#include <optional>

// Set before the statements are built and cleared only by FreeEntryStatements, so a statement
// whose preparation failed (its error already shown) is not built again.
bool EntryStatementsPrepared = false;
// Set by RefreshEntryOf to the journal whose row was inserted or deleted, just before
// OnEntryInserted or OnEntryDeleted runs.
TOpenJournal* TreeRefreshJournal = nullptr;
// The last state word shown, such as "retrieved" or "auto saved"; it is kept even when no
// OnEntryStateWord listener is set.
String EntryStateWord;
std::function<void(const String&)> OnEntryStateWord;
std::function<void(const TTreeRefreshEntry&)> OnEntryInserted;
std::function<void(const TTreeRefreshEntry&)> OnEntryDeleted;
std::function<void(TOpenJournal*)> OnEntryLoaded;
// Reset on every load, successful save and delete; 0 until the first load.
TDateTime LastSaveTime = 0;
// When set, SaveEntry reads the written VLF back into a scratch document and compares outlines
// before touching the database.
bool VerifySavesReadBack = false;

namespace {
// By journal and stored date. Item numbers, cells and the view only:
// nothing of the entry's text stays in memory while it is locked.
struct TKeptPlace {
  std::vector<TEntryDocument::TCaretStep> Caret;
  std::pair<Integer, Integer> View;
  bool CaretShown = false;
};
// The key is the journal ID and the stored date, so every entry of a kind-1 journal shares one
// key; a later KeepCaretPlace for the same key overwrites the earlier one.
std::map<std::pair<Integer, double>, TKeptPlace> KeptCarets;
}  // namespace

void KeepCaretPlaces() {
  for (TOpenJournal* j = FirstJournal; j; j = j->Next) KeepCaretPlace(j);
}

void KeepCaretPlace(TOpenJournal* j) {
  // Journals whose entry could not be read keep no place, because their document was cleared and
  // its caret says nothing about the stored entry.
  if (j && j->Document && !j->EntryUnread)
    KeptCarets[{j->JournalID, StoredEntryDate(j, j->EntryDate)}] = {j->Document->CaretPlace(), j->Document->ViewAt(),
                                                                 j->Document->ShowsCaret()};
}

void ForgetCaretPlaces() { KeptCarets.clear(); }

void RegisterDocumentFormats() {
  static std::once_flag once;
  // The RTF reader is registered once per process, however many times this is called.
  std::call_once(once, [] { VLRegisterRTFReader(); });
}

// ---------------------------------------------------------------------------

TEntryDocument::TEntryDocument() : Style(nullptr), Data(&Style) {
  Data.Options = TVLOptions{vloTagsArePChars};
  Data.VLFOptions = TVLFOptions{vlfoSavePicturesBody, vlfoSaveControlsBody, vlfoIgnoreUnknownPicFmt,
                                vlfoIgnoreUnknownCtrls, vlfoConvUnknownStylesToZero,
                                vlfoConvLargeImageIdxToZero, vlfoSaveBinary, vlfoSaveBack,
                                vlfoLoadBack, vlfoSaveTextStyles, vlfoSaveParaStyles,
                                vlfoSaveLayout, vlfoLoadLayout};
  // Adds the view-document state bit and keeps every other state bit as it was.
  Data.SetState(Data.GetState() | vlstViewDocument);
}

TEntryDocument::~TEntryDocument() = default;

void TEntryDocument::Clear() {
  Data.Clear();
  // A cleared document starts at item 0, offset 0, and that is what a save of it stores.
  CaretItemNo = 0;
  CaretOffset = 0;
}

bool TEntryDocument::LoadVLF(TStream& stream) {
  return Data.LoadVLFFromStream(stream, Color, nullptr, nullptr, &Layout);
}

// The reader returns 0 on success; any other code counts as a failed read.
bool TEntryDocument::LoadRTF(TStream& stream) { return Data.LoadRTFFromStream(stream) == 0; }

bool TEntryDocument::SaveVLF(TStream& stream) {
  return Data.SaveVLFToStream(stream, false, Color, nullptr, bsNoBitmap, &Layout);
}

void TEntryDocument::DeleteUnusedStyles() { Data.DeleteUnusedStyles(true, true, true); }

// Builds plain text by putting a line break before each item after the first that starts a
// paragraph; items with a negative style add no text, though the break before them is still added.
String TEntryDocument::Text() const {
  String out;
  for (Integer i = 0; i < Data.GetItemCount(); ++i) {
    if (i > 0 && Data.IsParaStart(i)) out += "\n";
    if (Data.GetItemStyle(i) < 0) continue;
    const AnsiString raw = Data.GetItemTextA(i);
    if (Data.GetItemOptions(i) & 8) {
      // Raw UTF-16LE: only the basic plane is needed for reading back.
      for (size_t k = 0; k + 1 < raw.size(); k += 2) {
        // Example: bytes 0xE9 0x00 give c = 0xE9, which the two-byte branch writes as 0xC3 0xA9.
        const unsigned c = static_cast<unsigned char>(raw[k]) | (static_cast<unsigned char>(raw[k + 1]) << 8);
        if (c < 0x80) {
          out += static_cast<char>(c);
        } else if (c < 0x800) {
          out += static_cast<char>(0xC0 | (c >> 6));
          out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
          // Example: c = 0x20AC is written as 0xE2 0x82 0xAC.
          out += static_cast<char>(0xE0 | (c >> 12));
          out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
          out += static_cast<char>(0x80 | (c & 0x3F));
        }
      }
    } else {
      out += raw;
    }
  }
  return out;
}

// Joins the item text with the shape of each table, recursing into its cells; a 2x1 table with
// cells "a" and "b" gives "[2x1|a|b]". Cells for which GetCell gives null add nothing.
String ContentOutline(TCustomVLData& d) {
  String out;
  for (Integer i = 0; i < d.GetItemCount(); ++i) {
    if (i > 0 && d.IsParaStart(i)) out += "\n";
    if (auto* t = dynamic_cast<TVLTableItemInfo*>(d.GetItem(i))) {
      out += "[" + std::to_string(t->RowCount()) + "x" + std::to_string(t->ColCount());
      for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c)
          if (TVLTableCellData* cell = t->GetCell(r, c)) out += "|" + ContentOutline(*cell->GetVLData());
      out += "]";
    } else if (d.GetItemStyle(i) >= 0) {
      out += d.GetItemTextA(i);
    }
  }
  return out;
}

// ---------------------------------------------------------------------------

namespace {

// Built by PrepareEntryStatements and reset by FreeEntryStatements.
std::unique_ptr<TQuery> SelectQuery, InsertQuery, UpdateQuery, DeleteQuery;
// LoadEntry, SaveEntry and DeleteEntry each return at once while their own flag is set, so a
// nested call from a callback or message box does nothing.
bool LoadingEntry = false, SavingEntry = false, DeletingEntry = false;

// Clears a busy flag however the operation ends.
struct TBusy {
  // The flag is set on construction and cleared in the destructor, so both a return and an
  // exception clear it.
  explicit TBusy(bool& flag) : Flag(flag) { Flag = true; }
  ~TBusy() { Flag = false; }
  bool& Flag;
};

// The saved journal's own values, not the current journal's: a window that
// closes saves its entry while another journal is current.
TTreeRefreshEntry RefreshEntryOf(TOpenJournal* j) {
  // A side effect the refresh callbacks rely on: the journal is recorded before the entry is
  // returned.
  TreeRefreshJournal = j;
  return {j->JournalID, j->JournalName, j->JournalKind, StoredEntryDate(j, j->EntryDate)};
}

void ShowStateWord(const String& word) {
  EntryStateWord = word;
  if (OnEntryStateWord) OnEntryStateWord(word);
}

// On failure the error is shown and the unprepared query is still returned, so callers never get
// null.
std::unique_ptr<TQuery> Prepared(const char* sql, const char* step) {
  auto q = std::make_unique<TQuery>();
  try {
    BindToDatabase(*q);
    q->SQL.Add(sql);
    q->Prepare();
  } catch (const std::exception& e) {
    ShowErrorDisplay(step, e);
  }
  return q;
}

void ClearDocument(TEntryDocument& doc) {
  CancelSpellCheck();  // a check must not go on in a replaced document
  doc.Clear();
  // Cleared so that the emptied document does not count as an edit to save.
  doc.Modified = false;
}

// The stored text as it is: a row of a new, inactive journal, so the user
// can still reach it and nothing in the table is overwritten.
bool KeepStoredEntryAside(TOpenJournal* j) {
  // Returns true when there is no row to keep. Otherwise it copies the row's blob and format into
  // a new inactive journal of the same kind, at the same date with caret 0,0. Any exception is
  // shown and returns false, and SaveEntry then refuses to save.
  try {
    TQuery read;
    BindToDatabase(read);
    read.SQL.Add("SELECT JournalText, Editor FROM QUILLORY WHERE JournalID = :bJournalID AND JournalDate = :bJournalDate");
    read.ParamByName("bJournalID").SetAsInteger(j->JournalID);
    read.ParamByName("bJournalDate").SetAsDate(StoredEntryDate(j, j->EntryDate));
    read.Open();
    if (read.Eof()) return true;
    const String blob = read.FieldByName("JournalText").AsString();
    const String editor = read.FieldByName("Editor").AsString();
    read.Close();
    Integer keptID = 0;
    if (!InsertJournal("Kept aside: " + j->JournalName, j->JournalKind, keptID)) return false;
    TQuery hide;
    BindToDatabase(hide);
    hide.SQL.Add("UPDATE Journals SET JournalActive = :bActive WHERE JournalID = :bJournalID");
    hide.ParamByName("bActive").SetAsBoolean(false);
    hide.ParamByName("bJournalID").SetAsInteger(keptID);
    hide.ExecSQL();
    TQuery keep;
    BindToDatabase(keep);
    keep.SQL.Add("INSERT INTO Quillory ( JournalID, JournalDate, JournalText, ItemNumber, ItemOffset, CreatedDate, ModifiedDate, Editor ) VALUES ( :bJournalID, :bJournalDate, :bJournalText, 0, 0, :bCreatedDate, :bModifiedDate, :bEditor )");
    keep.ParamByName("bJournalID").SetAsInteger(keptID);
    keep.ParamByName("bJournalDate").SetAsDate(StoredEntryDate(j, j->EntryDate));
    keep.ParamByName("bJournalText").SetAsBlob(blob, ftFmtMemo);
    keep.ParamByName("bCreatedDate").SetAsDateTime(Now());
    keep.ParamByName("bModifiedDate").SetAsDateTime(Now());
    keep.ParamByName("bEditor").SetAsString(editor);
    keep.ExecSQL();
    return true;
  } catch (const std::exception& e) {
    ShowErrorDisplay("Save Journal Text - Keep Damaged Entry", e);
    return false;
  }
}

// False only when the journal's row is known to be gone (deleted in Manage
// Journals): an entry inserted then would be stored where nothing reaches it.
bool JournalRowExists(Integer journalID) {
  try {
    TQuery q;
    BindToDatabase(q);
    q.SQL.Add("SELECT COUNT(*) FROM Journals WHERE JournalID = :bJournalID");
    q.ParamByName("bJournalID").SetAsInteger(journalID);
    q.Open();
    // An empty result counts as existing; only a count of 0 reports the journal as gone.
    return q.Eof() || q.Fields(0).AsInteger() > 0;
  } catch (const std::exception&) {
    // The insert reports what is wrong with the database.
    return true;
  }
}

}  // namespace

double StoredEntryDate(const TOpenJournal* journal, TDateTime date) {
  // Kind-1 entries all share TopicEntryDate; other kinds use the day part, e.g. 45000.75 is stored
  // as 45000.
  return journal->JournalKind == 1 ? TopicEntryDate : std::floor(date);
}

void PrepareEntryStatements() {
  if (EntryStatementsPrepared) return;
  EntryStatementsPrepared = true;
  SelectQuery = Prepared(
      "SELECT JournalText, ItemNumber, ItemOffset, Editor FROM QUILLORY WHERE JournalID = :bJournalID AND JournalDate = :bJournalDate",
      "Initialize Queries - Select");
  InsertQuery = Prepared(
      "INSERT INTO Quillory ( JournalID, JournalDate, JournalText, ItemNumber, ItemOffset, CreatedDate, ModifiedDate, Editor ) VALUES ( :bJournalID, :bJournalDate, :bJournalText, :bItemNumber, :bItemOffset, :bCreatedDate, :bModifiedDate, :bEditor );",
      "Initialize Queries - Insert");
  UpdateQuery = Prepared(
      "UPDATE Quillory SET JournalText = :bJournalText, ItemNumber = :bItemNumber, ItemOffset = :bItemOffset, ModifiedDate = :bModifiedDate, Editor = :bEditor WHERE JournalID = :bJournalID AND JournalDate = :bJournalDate; ",
      "Initialize Queries - Update");
  DeleteQuery = Prepared(
      "DELETE FROM Quillory WHERE JournalID = :bJournalID AND JournalDate = :bJournalDate;",
      "Initialize Queries - Delete");
}

void FreeEntryStatements() {
  SelectQuery.reset();
  InsertQuery.reset();
  UpdateQuery.reset();
  DeleteQuery.reset();
  EntryStatementsPrepared = false;
}

void LoadEntry(TOpenJournal* j, TDateTime date) {
  if (LoadingEntry) return;
  TBusy busy(LoadingEntry);
  if (!j) return;
  PrepareEntryStatements();
  TEntryDocument& doc = *j->Document;
  const double stored = StoredEntryDate(j, date);
  bool opened = false;
  try {
    // The one statement is reused for each load, so it is closed before its parameters are bound
    // again.
    SelectQuery->Close();
    SelectQuery->ParamByName("bJournalDate").SetAsDate(stored);
    SelectQuery->ParamByName("bJournalID").SetAsInteger(j->JournalID);
    SelectQuery->Open();
    SelectQuery->First();
    opened = true;
  } catch (const std::exception& e) {
    ShowErrorDisplay("Get Journal Text - Open", e);
  }
  // Reset before reading, so that the state of the previously shown day does not carry over.
  j->EntryDamaged = false;
  j->EntryUnread = false;
  j->SaveInterrupted = j->SaveInterruptedTold = false;
  String word;
  try {
    // Sends a failed open through the catch below, which marks the entry unread; that catch shows
    // no second error because opened is false.
    if (!opened) throw EDatabaseError("The entry could not be read");
    if (!SelectQuery->Eof()) {
      const String editor = SelectQuery->FieldByName("Editor").AsString();
      ClearDocument(doc);
      std::unique_ptr<TStream> blob =
          SelectQuery->CreateBlobStream(SelectQuery->FieldByName("JournalText"), bmRead);
      const bool rtf = editor == "RTF";
      // An entry read only in part opens as a damaged one too.
      const bool read = rtf ? doc.LoadRTF(*blob) : doc.LoadVLF(*blob) && !doc.LoadedInPart();
      // The caret comes only from VLF rows. RTF rows, and rows naming any other format (which are
      // read as VLF), keep 0,0 from ClearDocument.
      if (!rtf && editor == "VLF") {
        doc.CaretItemNo = SelectQuery->FieldByName("ItemNumber").AsInteger();
        doc.CaretOffset = SelectQuery->FieldByName("ItemOffset").AsInteger();
      }
      // Set even for a damaged read, so a later save updates that row instead of inserting a
      // second one.
      j->EntryStored = true;
      doc.Modified = false;
      LastSaveTime = Now();
      j->EntryDamaged = !read;
      word = read ? "retrieved" : "damaged entry";
    } else {
      ClearDocument(doc);
      j->EntryStored = false;
      // A blank day is loaded too: its save minutes count from now, or the
      // first tick after typing saves at once and shows minutes since 1899.
      LastSaveTime = Now();
      word = "blank slate";
    }
    SelectQuery->Close();
  } catch (const std::exception& e) {
    if (opened) ShowErrorDisplay("Get Journal Text", e);
    // Nothing is known about the row: the day must not pass for empty.
    ClearDocument(doc);
    j->EntryUnread = true;
    word = "not retrieved";
    try {
      SelectQuery->Close();
    } catch (...) {
    }
  }
  // Only kind-0 entries of an earlier day count as prior: today 45001.3 and date 45000.9 give
  // 45001 > 45000.
  const bool prior = j->JournalKind == 0 && std::floor(Date()) > std::floor(date);
  doc.ReadOnly = (ProfileSettings.ProtectPriorEntries && prior) || j->EntryDamaged || j->EntryUnread;
  j->EntryDate = date;
  const String dateText = FormatDateTime(FormatSettings.LongDateFormat, date);
  if (j->JournalKind == 0) {
    j->Caption = j->JournalName + " - " + dateText;
    j->KindPanel = "Daily Journal " + j->JournalName + " - " + dateText;
  } else {
    j->Caption = j->JournalName;
    j->KindPanel = "Topic Journal " + j->JournalName;
  }
  doc.StoreChanged();
  std::optional<std::pair<Integer, Integer>> view;
  bool caretShown = false;
  // A kept place is used only for a fully retrieved entry, but it is erased in every case, so that
  // it cannot reach a later load.
  if (const auto kept = KeptCarets.find({j->JournalID, stored}); kept != KeptCarets.end()) {
    if (word == "retrieved") {
      doc.PlaceCaretAt(kept->second.Caret);
      view = kept->second.View;
      caretShown = kept->second.CaretShown;
    }
    KeptCarets.erase(kept);
  }
  ShowStateWord(word);
  if (OnEntryLoaded) OnEntryLoaded(j);
  // (After the window has laid the entry out, which shows the caret.)
  if (view) doc.ShowViewAt(*view, caretShown);
  // Only the current journal's read-only display is updated here.
  if (j == CurrentJournal) UpdateReadOnlyState();
}

bool SaveEntry(TOpenJournal* j, int mode) {
  if (SavingEntry) return false;
  TBusy busy(SavingEntry);
  // Returns true when there is nothing to write, so that callers treat an unchanged entry as
  // saved.
  if (!j || !j->Document || !j->Document->Modified) {
    // Nothing was written: only the Save command says so.
    if (mode == smExplicit) ShowStateWord("nothing to save");
    return true;
  }
  TEntryDocument& doc = *j->Document;
  // Held until the function returns, on every path below.
  const std::shared_ptr<void> still = doc.HoldView();
  if (j->EntryUnread) {
    ShowStateWord("not saved");
    return false;
  }
  if (j->EntryDamaged) {
    // Only the user may replace a stored entry that could not be read.
    if (mode != smExplicit ||
        MessageBox("This entry could not be read completely.\r\nSave it over the stored entry? "
                   "The stored entry is kept aside in a journal of its own.",
                   "Damaged Entry", MB_YESNO | MB_ICONEXCLAMATION) != IDYES ||
        !KeepStoredEntryAside(j)) {
      ShowStateWord("not saved");
      return false;
    }
  }
  if (j->SaveInterrupted) {
    ShowStateWord("not saved");
    if (!j->SaveInterruptedTold) {
      j->SaveInterruptedTold = true;
      MessageBox("An error stopped the last save of this entry part way, so what its window shows may be "
                 "incomplete.\r\nIt was not saved: the entry stored before is kept.",
                 "Entry Not Saved", MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  PrepareEntryStatements();
  // Removes the unused styles from the document itself, not only from the written copy.
  doc.DeleteUnusedStyles();
  TMemoryStream text;
  bool written = false;
  try {
    written = doc.SaveVLF(text);
  } catch (...) {
    // The error goes on to end the program; the exit's own save must not
    // store what it left.
    j->SaveInterrupted = true;
    ShowStateWord("not saved");
    throw;
  }
  if (!written) {
    ShowStateWord("not saved");
    return false;
  }
  if (VerifySavesReadBack) {
    // After an error nobody caught, what is stored must read back as the
    // entry is shown; else the stored entry stays.
    TEntryDocument back;
    text.Seek(0, soBeginning);
    const bool read = back.LoadVLF(text) && !back.LoadedInPart();
    // The read-back copy is compared with what the window shows, including each table's shape and
    // cells.
    if (!read || ContentOutline(back.Data) != ContentOutline(doc.Shown())) {
      ShowStateWord("not saved");
      MessageBox("After an error, this entry did not read back as it is shown, so it was not saved: the entry "
                 "stored before is kept.",
                 "Entry Not Saved", MB_OK | MB_ICONEXCLAMATION);
      return false;
    }
  }
  const double stored = StoredEntryDate(j, j->EntryDate);
  bool inserted = false;
  auto fill = [&](TQuery& q, bool insert) {
    q.ParamByName("bJournalID").SetAsInteger(j->JournalID);
    q.ParamByName("bJournalDate").SetAsDate(stored);
    q.ParamByName("bItemNumber").SetAsInteger(doc.CaretItemNo);
    q.ParamByName("bItemOffset").SetAsInteger(doc.CaretOffset);
    q.ParamByName("bModifiedDate").SetAsDateTime(Now());
    if (insert) q.ParamByName("bCreatedDate").SetAsDateTime(Now());
    q.ParamByName("bEditor").SetAsString("VLF");
    q.ParamByName("bJournalText").SetAsBlob(text.Bytes(), ftFmtMemo);
  };
  if (j->EntryStored) {
    try {
      fill(*UpdateQuery, false);
      UpdateQuery->ExecSQL();
      // The row went away meanwhile: the text is not stored until inserted.
      if (UpdateQuery->RowsAffected() == 0) j->EntryStored = false;
    } catch (const std::exception& e) {
      ShowErrorDisplay("Save Journal Text - Update", e);
      ShowStateWord("not saved");
      return false;
    }
  }
  // Checked only when a row is to be inserted; an update that found its row needs no check.
  if (!j->EntryStored && !JournalRowExists(j->JournalID)) {
    ShowStateWord("not saved");
    // Automatic saves warn once per journal; an explicit Save warns every time.
    if (!j->JournalMissingTold || mode == smExplicit) {
      j->JournalMissingTold = true;
      MessageBox("The journal \"" + j->JournalName + "\" is no longer in the database, so this entry was not "
                 "saved.\r\nIts text stays in the window: copy it into another journal to keep it.",
                 "Save", MB_OK | MB_ICONEXCLAMATION);
    }
    return false;
  }
  if (!j->EntryStored) {
    try {
      fill(*InsertQuery, true);
      InsertQuery->ExecSQL();
      inserted = true;
    } catch (const std::exception& e) {
      ShowErrorDisplay("Save Journal Text - Insert", e);
      ShowStateWord("not saved");
      return false;
    }
  }
  j->EntryStored = true;
  j->EntryDamaged = false;
  doc.Modified = false;
  // A damaged or unread entry opened read-only becomes editable once saved. Read-only stays only
  // while prior entries are protected, so with protection off a saved entry is always editable.
  doc.ReadOnly = doc.ReadOnly && ProfileSettings.ProtectPriorEntries;
  doc.StoreChanged();
  LastSaveTime = Now();
  // The insert callback fires only when a new row was created, not on updates.
  if (inserted && OnEntryInserted) OnEntryInserted(RefreshEntryOf(j));
  ShowStateWord(mode == smExplicit ? "saved" : "auto saved");
  return true;
}

void DeleteEntry(TOpenJournal* j) {
  if (DeletingEntry) return;
  TBusy busy(DeletingEntry);
  if (!j) return;
  PrepareEntryStatements();
  try {
    DeleteQuery->ParamByName("bJournalID").SetAsInteger(j->JournalID);
    DeleteQuery->ParamByName("bJournalDate").SetAsDate(StoredEntryDate(j, j->EntryDate));
    DeleteQuery->ExecSQL();
  } catch (const std::exception& e) {
    // The row is still there, and so is the text in the editor.
    ShowErrorDisplay("Delete Journal Text", e);
    return;
  }
  // The callback runs while the document still holds the entry; only after it is the document
  // cleared.
  if (OnEntryDeleted) OnEntryDeleted(RefreshEntryOf(j));
  ClearDocument(*j->Document);
  LastSaveTime = Now();
  j->EntryStored = false;
  j->EntryDamaged = false;
  j->Document->StoreChanged();
  ShowStateWord("deleted");
}

void ActionSaveExecute() {
  if (!JournalsLoaded || !CurrentJournal) return;
  // Forcing Modified makes Save write even unchanged text, so "nothing to save" then appears only
  // when there is no document.
  CurrentJournal->Document->Modified = true;
  SaveEntry(CurrentJournal, smExplicit);
}

void ActionDeleteExecute() {
  // A read-only entry cannot be deleted; the command does nothing and shows no word.
  if (!JournalsLoaded || !CurrentJournal || CurrentJournal->Document->ReadOnly) return;
  TOpenJournal* j = CurrentJournal;
  if (!j->EntryStored && !j->Document->Modified) {
    ShowStateWord("nothing to delete");
    return;
  }
  if (ProfileSettings.ConfirmDelete &&
      MessageBox("Delete this entry? It cannot be undone.", "Confirm Delete",
                 MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2) != IDYES) {
    ShowStateWord("nothing to delete");
    return;
  }
  // Text that was never stored is cleared in the window only; no database row is touched.
  if (!j->EntryStored) {
    ClearDocument(*j->Document);
    j->Document->StoreChanged();
    ShowStateWord("cleared");
    return;
  }
  DeleteEntry(j);
}
