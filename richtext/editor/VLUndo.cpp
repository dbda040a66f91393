/*
 * Keeps the editor's undo and redo history as a list of groups, each with a caption, an undo type,
 * a caret position and records that are replayed last-first. BeginGroup opens a group and AddInfo
 * fills the newest one. Typing is kept as a group holding one typing record, which AddTyping or
 * AddRedoTyping extends in place. Replaying a group first opens the matching group on the other
 * list; PerformUndo then undoes each record, lays out again only the affected range and returns
 * the caret, and PopGroup drops the group once it is spent. Records reach their list and document
 * through a weak anchor, so a record that outlives its list finds none.
 */
#include "richtext/editor/VLUndo.h"

#include "richtext/editor/VLEditData.h"
#include "richtext/editor/VLUndoRecords.h"

#include <algorithm>

// Null once the list's anchor is gone, so a record kept after its list reports no owner rather
// than a stale one.
TVLUndoList* TVLUndoInfo::GetOwnerList() const {
  const std::shared_ptr<TVLUndoList* const> anchor = FOwnerList.lock();
  return anchor ? *anchor : nullptr;
}

TCustomVLData* TVLUndoInfo::GetOwnerVLData() const {
  TVLUndoList* list = GetOwnerList();
  return list ? list->GetOwner() : nullptr;
}

void TVLUndoInfo::SetOwnerList(TVLUndoList* list) {
  if (list)
    FOwnerList = list->Anchor();
  else
    FOwnerList.reset();
}

// ---------------------------------------------------------------------------
// Groups

void TVLUndoInfos::SetOwnerList(TVLUndoList* list) {
  for (auto& r : FRecords) r->SetOwnerList(list);
}

// Tells PopGroup whether one replay used the group up, looking only at the first record: a typing
// record is spent at count zero, a composite one when its inner list is missing or empty.
bool TVLUndoInfos::IsEmpty() const {
  if (FRecords.empty()) return true;
  const TVLUndoInfo* first = FRecords.front().get();
  if (first->TypingCount() >= 0) return first->TypingCount() == 0;
  if (auto* c = dynamic_cast<const TVLCompositeUndo*>(first)) return !c->UndoList || c->UndoList->Count() == 0;
  // Any other group is replayed whole.
  return true;
}

// Splits the group: the records from index on move, in order, to a new group with the same type
// and caret. With 5 records, index 3 moves records 3 and 4; an index outside 0..Count() is
// clamped.
std::unique_ptr<TVLUndoInfos> TVLUndoInfos::TakeFrom(Integer index) {
  auto tail = std::make_unique<TVLUndoInfos>();
  tail->UndoType = UndoType;
  tail->CaretItemNo = CaretItemNo;
  tail->CaretOffs = CaretOffs;
  const size_t from = static_cast<size_t>(std::clamp(index, 0, Count()));
  for (size_t i = from; i < FRecords.size(); ++i) tail->Add(std::move(FRecords[i]));
  FRecords.resize(from);
  return tail;
}

void TVLUndoInfos::NoteCaretCell(Integer itemNo, const TVLStoreSubVLData& cell, Integer caretItemNo,
                                 Integer caretOffs) {
  // Only the first cell noted counts; a negative item, or a cell that will not duplicate, notes
  // nothing.
  if (CaretCell || itemNo < 0) return;
  CaretCell = cell.Duplicate();
  if (!CaretCell) return;
  CellItemNo = itemNo;
  CellCaretItemNo = caretItemNo;
  CellCaretOffs = caretOffs;
}

void TVLUndoInfos::CopyCaretCellTo(TVLUndoInfos& other) const {
  // The caret cell goes before the inner cells, since NoteInnerCell ignores cells while no caret
  // cell is set.
  if (!CaretCell || other.CaretCell) return;
  other.NoteCaretCell(CellItemNo, *CaretCell, CellCaretItemNo, CellCaretOffs);
  for (const auto& [itemNo, cell] : InnerCells) other.NoteInnerCell(itemNo, *cell);
}

void TVLUndoInfos::NoteInnerCell(Integer itemNo, const TVLStoreSubVLData& cell) {
  // Inner cells are appended in order, each opened inside the one before, which is the order
  // PerformUndo walks them.
  if (CaretCell && itemNo >= 0)
    if (auto c = cell.Duplicate()) InnerCells.emplace_back(itemNo, std::move(c));
}

void TVLUndoInfos::Undo(TVLEditVLData* data) {
  // When the matching redo group opens it gets the caret cell too, so replaying it returns the
  // caret into the same cell.
  if (data->BeginRedoSequence(UndoType, Caption))
    if (TVLUndoInfos* redo = data->RedoList->LastGroup()) CopyCaretCellTo(*redo);
  PerformUndo(data, true);
}

void TVLUndoInfos::Redo(TVLEditVLData* data) {
  // The same for a redo, into the newest undo group.
  if (data->BeginNamedUndoSequence(UndoType, Caption, true))
    if (TVLUndoInfos* undo = data->UndoList->LastGroup()) CopyCaretCellTo(*undo);
  PerformUndo(data, true);
}

void TVLUndoInfos::PerformUndo(TVLEditVLData* data, bool reformat) {
  if (FRecords.empty()) return;
  const bool hadSelection = data->SelectionExists(false, false);
  data->Deselect(nullptr, true);
  bool requiresReformat = false, finalUpdate = false;
  // Starts inverted, first past last, so that when no record reports a range the swap below makes
  // it the whole document.
  Integer first = data->GetItemCount() - 1, last = 0, added = 0;
  for (auto it = FRecords.rbegin(); it != FRecords.rend(); ++it) {
    TVLUndoInfo* r = it->get();
    requiresReformat = requiresReformat || r->RequiresReformat();
    finalUpdate = finalUpdate || r->RequiresFinalUpdate();
    Integer s = first, e = last;
    const bool hadRange = [&] {
      // -2 marks a record that reports no range; such records add only their reformat flags.
      Integer s0 = -2, e0 = -2;
      r->GetAffectedRange(s0, e0, data);
      if (s0 == -2) return false;
      s = s0;
      e = e0;
      return true;
    }();
    if (!hadRange) continue;
    // The end grows by the items the record adds and by those added by records replayed before it:
    // if the later record reports (5, 5) and adds 2, and the earlier one reports (3, 4), the range
    // becomes 3..7.
    if (added > 0) e += added;
    const Integer n = r->ItemsAdded();
    if (n > 0) e += n;
    added += n;
    first = std::min(first, s);
    last = std::max(last, e);
  }
  if (last < first) std::swap(first, last);
  first = std::max(first, 0);
  last = std::max(last, first);
  // When items were removed, the end is pushed so the range after the change does not end before
  // it starts: first = 3, last = 3 and added = -2 give last = 5.
  if (last + added < first) last = first - added;

  // The old layout's draw items of the range, before anything changes.
  TVLReformatRange range;
  const Integer oldCount = data->GetItemCount();
  // Taken before any record runs, because afterwards the old draw items no longer match the items;
  // both ends are clamped to the old item count.
  if (data->DrawItems.Count() > 0 && oldCount > 0) {
    const Integer fi = std::min(first, oldCount - 1);
    // Items of the old document that the range reaches.
    const Integer li = std::clamp(last, fi, oldCount - 1);
    range = data->ItemRange(fi, li);
  }

  bool full = false;
  Integer depth = 0;
  bool saved = false;
  for (auto it = FRecords.rbegin(); it != FRecords.rend(); ++it) {
    TVLUndoInfo* r = it->get();
    // Once a full reformat is called for it stays, and it is asked for only when some record needs
    // reformatting at all.
    if (depth == 0) full = requiresReformat && (full || r->FullReformatBeforeUndo(data));
    // Records between a pair of terminators do not decide the reformat.
    if (auto* t = dynamic_cast<TVLUndoModifyItemTerminator*>(r)) {
      if (!t->Flag) {
        // Records come last-first, so a terminator without Flag opens a pair; its
        // SavedFullReformat is carried into the terminator that closes the pair.
        if (depth == 0) saved = t->SavedFullReformat;
        ++depth;
      } else if (depth > 0 && --depth == 0) {
        t->SavedFullReformat = saved;
      }
    }
    r->Undo(data);
    if (depth == 0) full = requiresReformat && (full || r->FullReformatAfterUndo(data));
  }
  // Only the range taken above is laid out again unless full is set; added tells the layout how
  // many items the range gained.
  if (reformat && requiresReformat) data->ReformatAfterEdit(range, added, full);
  if (!data->ActiveItem && data->GetItemCount() > 0) {
    // The saved caret is clamped into the document as it is now: with 10 items, a CaretItemNo of
    // 12 puts the caret in item 9, within that item's offsets.
    Integer item = std::clamp(CaretItemNo, 0, data->GetItemCount() - 1);
    Integer offs = std::clamp(CaretOffs, data->GetItemStartOffset(item), data->GetItemEndOffset(item));
    if (data->DrawItems.Count() > 0) data->SetCaretToItemPos(item, offs);
  } else if (data->ActiveItem && data->DrawItems.Count() > 0) {
    // The hidden caret stays beside the item that keeps the keys (a table
    // with cells selected), on the lines as they are now: stops kept from
    // before would name the line of another item, and Enter would land
    // there.
    if (const Integer active = data->ItemNoOfObject(data->ActiveItem); active >= 0)
      data->SetCaretToItemPos(active, data->GetItemEndOffset(active));
  }
  // A partial reformat invalidated the lines it changed; the rest of the
  // window changes only when something else did.
  if (!(reformat && requiresReformat) || full || hadSelection || finalUpdate) data->InvalidateHost();
  // A record that needs a final update gets the whole document laid out once more after everything
  // else.
  if (finalUpdate) data->Reformat();
  // Laid out again: the caret goes back into the cell the action was given
  // in, not beside the item that holds it.
  if (reformat && CaretCell && CellItemNo < data->GetItemCount() && data->DrawItems.Count() > 0) {
    // Down the cells noted, each opened in the one before.
    TCustomVLData* doc = data;
    Integer itemNo = CellItemNo;
    const TVLStoreSubVLData* cell = CaretCell.get();
    // Stops when an item refuses the caret, when the innermost cell is reached (only it gets the
    // caret item), or when a cell has no document or too few items.
    for (size_t i = 0;; ++i) {
      const bool last = i == InnerCells.size();
      TCustomVLItemInfo* item = doc->GetItem(itemNo);
      if (!item->ReturnCaretTo(cell, last ? CellCaretItemNo : -1, CellCaretOffs) || last) break;
      doc = item->GetSubVLDataOf(cell);
      itemNo = InnerCells[i].first;
      cell = InnerCells[i].second.get();
      if (!doc || itemNo >= doc->GetItemCount()) break;
    }
  }
}

// ---------------------------------------------------------------------------
// Lists

bool TVLUndoList::BeginGroup(Byte undoType, const String& caption, Integer caretItemNo,
                             Integer caretOffs) {
  // A limit of 0 keeps no history; a negative one keeps all of it, since TrimToLimit then does
  // nothing.
  if (Limit == 0) return false;
  // In group mode records join the open group, unless it is a lone typing group, which takes no
  // other records.
  if (GroupModeCounter >= 1 && !FGroups.empty()) {
    TVLUndoInfos* g = FGroups.back().get();
    if (!(g->Count() == 1 && g->Get(0)->Action == vlumTyping)) return true;
  }
  TrimToLimit();
  // One more group is dropped when the list is full, so the count is at most Limit after the push:
  // Limit 3 with 3 groups leaves 2, then 3.
  if (Limit > 0 && Count() >= Limit) FGroups.erase(FGroups.begin());
  String cap = caption;
  auto g = std::make_unique<TVLUndoInfos>();
  // A group that never got records gives way to the new one, which keeps its caret, caption and
  // caret cell.
  if (!FGroups.empty() && FGroups.back()->Count() == 0) {
    caretItemNo = FGroups.back()->CaretItemNo;
    caretOffs = FGroups.back()->CaretOffs;
    cap = FGroups.back()->Caption;
    FGroups.back()->CopyCaretCellTo(*g);
    FGroups.pop_back();
  }
  g->UndoType = undoType;
  g->Caption = cap;
  g->CaretItemNo = caretItemNo;
  g->CaretOffs = caretOffs;
  FGroups.push_back(std::move(g));
  return true;
}

void TVLUndoList::TrimToLimit() {
  if (Limit < 0) return;
  while (Count() > Limit) FGroups.erase(FGroups.begin());
}

void TVLUndoList::AddInfo(std::unique_ptr<TVLUndoInfo> record) {
  // A typing group holds only its one typing record; AddTyping extends that record instead.
  if (FGroups.empty()) throw EVellumError("Can't modify empty undo list");
  TVLUndoInfos* g = FGroups.back().get();
  if (g->Count() == 1 && g->Get(0)->Action == vlumTyping)
    throw EVellumError("Incorrect adding into undo list");
  record->SetOwnerList(this);
  g->Add(std::move(record));
}

void TVLUndoList::AddGroup(std::unique_ptr<TVLUndoInfos> group) {
  // Appended whole, without the limit check that BeginGroup makes.
  group->SetOwnerList(this);
  FGroups.push_back(std::move(group));
}

void TVLUndoList::AddTyping(Integer itemNo, Integer offs, bool unicode) {
  if (Limit == 0) return;
  // An empty group left open is dropped first, so the previous typing group can be extended.
  if (!FGroups.empty() && FGroups.back()->Count() == 0) FGroups.pop_back();
  if (TVLUndoInfos* g = LastGroup()) {
    if (auto* t = dynamic_cast<TVLUndoTypingInfo*>(g->Get(0));
        t && t->ItemNo == itemNo && t->Offset + t->Length == offs) {
      // A character typed right after the record's run extends it: Offset 4, Length 3 and offs 7
      // make Length 4.
      ++t->Length;
      ++g->CaretOffs;
      return;
    }
  }
  // A typing group stands alone even in group mode.
  const Integer mode = GroupModeCounter;
  // Group mode is off only for the BeginGroup call, so the typing opens a group of its own; the
  // counter is then restored.
  GroupModeCounter = 0;
  BeginGroup(vlutTyping, String(), itemNo, offs);
  GroupModeCounter = mode;
  auto t = std::make_unique<TVLUndoTypingInfo>();
  t->Action = vlumTyping;
  t->ItemNo = itemNo;
  t->Offset = offs;
  t->Length = 1;
  t->Unicode = unicode;
  AddInfo(std::move(t));
}

void TVLUndoList::AddRedoTyping(const AnsiString& text, Integer itemNo, Integer offs) {
  if (!FGroups.empty() && FGroups.back()->Count() == 0) FGroups.pop_back();
  // Text of more than one byte marks the record as Unicode.
  const bool unicode = text.size() > 1;
  if (TVLUndoInfos* g = LastGroup()) {
    if (auto* t = dynamic_cast<TVLRedoTypingInfo*>(g->Get(0));
        t && t->ItemNo == itemNo && t->Offset - t->CharCount() == offs) {
      // Undone typing arrives last-first, so a character just before the run extends it: Offset 10
      // with 2 characters takes offs 8, and the group's caret steps back one.
      t->Text += text;
      --g->CaretOffs;
      return;
    }
  }
  const Integer mode = GroupModeCounter;
  GroupModeCounter = 0;
  const bool opened = BeginGroup(vlutTyping, String(), itemNo, offs);
  GroupModeCounter = mode;
  // BeginGroup refuses only at a limit of 0; nothing is recorded then.
  if (!opened) return;
  auto t = std::make_unique<TVLRedoTypingInfo>();
  t->Action = vlumTyping;
  t->ItemNo = itemNo;
  t->Offset = offs;
  t->Text = text;
  t->Unicode = unicode;
  AddInfo(std::move(t));
}

Byte TVLUndoList::GetLastGroupType() const { return FGroups.empty() ? vlutNone : FGroups.back()->UndoType; }

void TVLUndoList::RemoveEmptyLastGroup() {
  // In group mode an empty last group may be the one still being filled, so it stays.
  if (GroupModeCounter > 0) return;
  if (!FGroups.empty() && FGroups.back()->Count() == 0) FGroups.pop_back();
}

void TVLUndoList::Undo(TVLEditVLData* data) {
  // The group is held by pointer because replaying it may add groups after it, and PopGroup
  // searches for it.
  if (FGroups.empty()) throw EVellumError("Undo buffer is empty");
  TVLUndoInfos* g = FGroups.back().get();
  g->Undo(data);
  PopGroup(g);
}

void TVLUndoList::Redo(TVLEditVLData* data) {
  if (FGroups.empty()) throw EVellumError("Undo buffer is empty");
  TVLUndoInfos* g = FGroups.back().get();
  g->Redo(data);
  PopGroup(g);
}

void TVLUndoList::PopLastGroup() {
  if (!FGroups.empty()) PopGroup(FGroups.back().get());
}

void TVLUndoList::PopGroup(TVLUndoInfos* g) {
  // The group replayed, even when the replay added one after it (a cell
  // editor that closed on the way handed its history over).
  auto at = std::find_if(FGroups.rbegin(), FGroups.rend(), [g](const auto& p) { return p.get() == g; });
  if (at == FGroups.rend()) return;
  // A group that is not spent stays for the next replay; a typing undo group's caret moves back
  // one, and any other group's moves forward one.
  if (!g->IsEmpty()) {
    // A typing group loses one character per replay and stays.
    if (dynamic_cast<TVLUndoTypingInfo*>(g->Get(0)))
      --g->CaretOffs;
    else
      ++g->CaretOffs;
    return;
  }
  // std::next(at).base() is the forward iterator to the same group.
  FGroups.erase(std::next(at).base());
}
