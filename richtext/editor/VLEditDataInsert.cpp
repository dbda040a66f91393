// Putting one item at the caret, deleting the selection and the Delete key.
#include "richtext/editor/VLEditData.h"
#include "richtext/view/VLHitTesting.h"
#include "richtext/model/VLUni.h"

#include <algorithm>

namespace {

// These are the option bits that say how an item starts relative to the one before it: continuing
// the line, after a page break, or after a line break.
constexpr Byte LineBits = vlioSameAsPrev | vlioPageBreakBefore | vlioBR;

}  // namespace

// ---------------------------------------------------------------------------
// Item tests

bool TVLEditVLData::IsParagraphAnchored(Integer itemNo) {
  TVLCPInfo* cp = GetItem(itemNo)->Checkpoint;
  // An item counts as anchored when its checkpoint exists and is persistent.
  return cp && cp->Persistent;
}

bool TVLEditVLData::ParaHasAnchoredItem(Integer itemNo) {
  // Scans from the paragraph's first item up to, but not including, the next paragraph-starting
  // item.
  const Integer start = GetParaStartItem(itemNo);
  for (Integer i = start; i < GetItemCount(); ++i) {
    if (i > start && GetItem(i)->IsParaStart()) break;
    if (IsParagraphAnchored(i)) return true;
  }
  return false;
}

bool TVLEditVLData::IsParaReadOnly(Integer itemNo) {
  TVLStyle* style = GetStyle();
  // A missing style or an item number out of range gives false, not a refusal.
  if (!style || itemNo < 0 || itemNo >= GetItemCount()) return false;
  const Integer p = GetItem(itemNo)->ParaNo;
  return p >= 0 && p < style->ParaStyles->Count() && style->ParaStyles->Items(p)->Options.Contains(vlpaoReadOnly);
}

bool TVLEditVLData::HasProtection(Integer itemNo, TVLProtectOption option) {
  TVLStyle* style = GetStyle();
  // Non-text items never carry text protection here.
  if (!style || GetItemStyle(itemNo) < 0) return false;
  const Integer s = GetItemActualStyle(GetItem(itemNo));
  return s >= 0 && s < style->TextStyles->Count() && style->TextStyles->Items(s)->Protection.Contains(option);
}

bool TVLEditVLData::IsItemDeleteProtected(Integer itemNo) {
  if (GetItemStyle(itemNo) >= 0) return HasProtection(itemNo, vlprDeleteProtect);
  // Non-text items are protected only when they are TVLNonTextItemInfo with DeleteProtect set. Any
  // other kind gives false.
  auto* nt = dynamic_cast<TVLNonTextItemInfo*>(GetItem(itemNo));
  return nt && nt->DeleteProtect;
}

std::unique_ptr<TCustomVLItemInfo> TVLEditVLData::CreateTextItem(Integer styleNo, Integer paraNo,
                                                                 bool sameAsPrev, bool br) {
  std::unique_ptr<TCustomVLItemInfo> item = VLTextItemClass.Create(this);
  item->StyleNo = styleNo;
  item->ParaNo = paraNo;
  item->ItemOptions = static_cast<Byte>((sameAsPrev ? vlioSameAsPrev : 0) | (br ? vlioBR : 0));
  TVLStyle* style = GetStyle();
  const Integer actual = GetActualStyleNo(styleNo, paraNo);
  // The Unicode option follows the text style that is actually in effect for this style and
  // paragraph, checked against the style table's range.
  if (style && actual >= 0 && actual < style->TextStyles->Count() && style->TextStyles->Items(actual)->Unicode)
    item->ItemOptions |= vlioUnicode;
  return item;
}

std::unique_ptr<TCustomVLItemInfo> TVLEditVLData::CopyTextItem(Integer itemNo) {
  std::unique_ptr<TCustomVLItemInfo> item = DuplicateItem(*GetItem(itemNo), this, false);
  // Keeps only the continuation and Unicode bits. The caller sets the line bits of the copy
  // itself.
  item->ItemOptions &= vlioSameAsPrev | vlioUnicode;
  return item;
}

// ---------------------------------------------------------------------------
// Inserting

bool TVLEditVLData::InsertTextItemAtCaret(const AnsiString& text, Integer styleNo, bool inheritTag,
                                          bool caretBefore, Integer placeItem, Integer placeOffs) {
  // Copied because InsertItemAtCaret takes the text by non-const reference.
  AnsiString t = text;
  // Ownership of the new item passes to InsertItemAtCaret, which wraps it again at once.
  return InsertItemAtCaret(t, CreateTextItem(styleNo, CurParaStyleNo, false, false).release(), caretBefore,
                           inheritTag, placeItem, placeOffs);
}

bool TVLEditVLData::InsertItemAtCaret(AnsiString& text, TCustomVLItemInfo* itemIn, bool caretBefore,
                                      bool inheritTag, Integer placeItem, Integer placeOffs) {
  // From here the item is owned locally, so every early return frees it.
  std::unique_ptr<TCustomVLItemInfo> item(itemIn);
  const bool isBreak = item->StyleNo == vlsBreak;
  const bool anchored = item->Checkpoint && item->Checkpoint->Persistent;
  // What GetBoolValue(0) reports is treated throughout as a full-line item, one that stands in a
  // paragraph of its own.
  const bool fullLine = item->GetBoolValue(0);
  const bool marker = item->StyleNo == vlsListMarker;
  if (!isBreak && !anchored) item->ParaNo = CurParaStyleNo;
  // Insertion is refused while an embedded item is being edited.
  if (ActiveItem) {
    Beep();
    return false;
  }
  PrepareEmptyDocument();
  if (!EnsureValidCaret()) {
    Beep();
    return false;
  }
  const TVLCharPos stop = *CaretStop();
  const TVLDrawLineInfo* di = DrawItems[stop.DrawItemNo];
  const bool placed = placeItem >= 0 && placeItem < GetItemCount();
  // A valid placeItem overrides the caret's item, and placeOffs then replaces the caret offset.
  const Integer n = placed ? placeItem : di->ItemNo;
  TCustomVLItemInfo* cur = GetItem(n);
  // Inline items continue the current line in the current item's paragraph. Full-line, anchored
  // and marker items start a line in the current paragraph style, and breaks keep their own
  // ParaNo.
  if (!fullLine && !anchored && !marker) {
    item->ItemOptions = static_cast<Byte>((item->ItemOptions & ~LineBits) | vlioSameAsPrev);
    item->ParaNo = cur->ParaNo;
  } else {
    item->ItemOptions &= static_cast<Byte>(~LineBits);
    if (!isBreak) item->ParaNo = CurParaStyleNo;
  }
  TVLStyle* style = GetStyle();
  // Nothing goes into a read-only paragraph.
  if (style && item->ParaNo >= 0 && item->ParaNo < style->ParaStyles->Count() &&
      style->ParaStyles->Items(item->ParaNo)->Options.Contains(vlpaoReadOnly)) {
    Beep();
    return false;
  }
  // The current tag is copied onto an untagged item of the current text style.
  if (inheritTag && item->StyleNo >= 0 && item->Tag == TVLTag() && item->StyleNo == CurTextStyleNo)
    item->Tag = CopyTag(CurTag);
  const bool curText = cur->StyleNo >= 0;
  // pos is the 1-based character offset for text. For a non-text item it is the stop's offset, 0
  // meaning before the item.
  const Integer pos = placed ? placeOffs : curText ? di->TextOffset + stop.Offset - 1 : stop.Offset;
  const Integer len = curText ? GetItemLength(n) : 0;
  // The reformat range is taken before any change, from the caret's line.
  const TVLReformatRange range = CaretLineRange();
  // delta is the net change in item count passed to the reformat. at is where the new item goes.
  Integer delta = 1, at = n;
  bool full = false, f = false;
  // The item that the new one goes before and that must continue its line.
  bool joinFollower = false;
  auto takeLineBits = [&](TCustomVLItemInfo* from) {
    // The new item takes over how the item it displaces starts its line. A break item always gets
    // paragraph 0.
    item->ItemOptions = static_cast<Byte>((item->ItemOptions & ~LineBits) | (from->ItemOptions & (vlioBR | vlioPageBreakBefore)));
    item->ParaNo = isBreak ? 0 : from->ParaNo;
  };
  // A full-line item at the start of a list paragraph goes before the
  // paragraph: it would leave the marker with nothing of its own paragraph
  // after it, which a cell closing or a reading makes up for with an item
  // the undo history does not know of.
  const bool listStart = n > 0 && GetItemStyle(n - 1) == vlsListMarker && (curText ? len == 0 || pos <= 1 : pos == 0);
  if (fullLine && !marker && listStart) {
    at = n - 1;
    takeLineBits(GetItem(n - 1));
  } else if (!curText) {
    // A marker is not put beside a non-text item, yet the call returns true.
    if (marker) return true;
    if (pos == 0) {
      at = n;
      // Inserted before an item that starts a line, the new item takes that start, and the old
      // item must continue after it unless the new one is full-line.
      if (cur->IsFromNewLine()) {
        takeLineBits(cur);
        joinFollower = !fullLine;
      }
    } else {
      at = n + 1;
      // After a full-line item, the new item starts its own paragraph.
      if (cur->GetBoolValue(0)) item->ItemOptions &= static_cast<Byte>(~LineBits);
    }
  } else if (len == 0) {
    if (IsParaReadOnly(n)) {
      Beep();
      return false;
    }
    // The new item takes the empty item's place.
    item->ItemOptions = static_cast<Byte>((item->ItemOptions & ~LineBits) | (cur->ItemOptions & LineBits));
    if (!isBreak) item->ParaNo = cur->ItemOptions & vlioSameAsPrev ? cur->ParaNo : CurParaStyleNo;
    DeleteItem(n, f);
    full = full || f;
    delta = 0;
    at = n;
    // A marker into an empty list paragraph takes the place of the
    // paragraph's own: a paragraph has one number.
    if (marker && n > 0 && GetItemStyle(n - 1) == vlsListMarker) {
      TCustomVLItemInfo* own = GetItem(n - 1);
      item->ItemOptions = static_cast<Byte>((item->ItemOptions & ~LineBits) | (own->ItemOptions & LineBits));
      DeleteItem(n - 1, f);
      full = full || f;
      // The empty item and the old marker go and one item comes in, so delta is -1.
      delta = -1;
      at = n - 1;
    }
  } else {
    if (marker) return true;
    // Text inserted into tagged text of its own style carries the tag on.
    if (inheritTag && item->StyleNo >= 0 && item->Tag == TVLTag() && item->StyleNo == cur->StyleNo)
      item->Tag = CopyTag(cur->Tag);
    // pos 1 is before the text, and len + 1 is after it. Anything between splits the item.
    if (pos <= 1) {
      at = n;
      if (cur->IsFromNewLine()) {
        takeLineBits(cur);
        joinFollower = !fullLine;
      }
    } else if (pos >= len + 1) {
      at = n + 1;
    } else {
      if (HasProtection(n, vlprModifyProtect)) {
        Beep();
        return false;
      }
      // For "hello" with pos = 3, the tail "llo" (3 characters from offset 3) goes into a copy
      // placed after n, and "he" stays in n. The new item then goes between them, so two items are
      // added.
      const AnsiString tail = TextCopy(GetItemTextA(n), pos, len - pos + 1, GetItemOptions(n));
      std::unique_ptr<TCustomVLItemInfo> right = CopyTextItem(n);
      right->ItemOptions = static_cast<Byte>((right->ItemOptions & ~LineBits) | vlioSameAsPrev);
      right->ParaNo = cur->ParaNo;
      DeleteSubstring(n, pos, -1);
      InsertItem(n + 1, tail, f, false, right.release());
      full = full || f;
      at = n + 1;
      delta = 2;
    }
  }
  // A full-line item stands in a paragraph of its own.
  if (fullLine) item->ItemOptions &= static_cast<Byte>(~(vlioSameAsPrev | vlioBR));
  TCustomVLItemInfo* raw = item.release();
  InsertItem(at, text, f, false, raw);
  full = full || f;
  if (at + 1 < GetItemCount()) {
    if (joinFollower) {
      // The displaced item continues the new item's line.
      SetSameAsPrev(at + 1, true, f, -1);
      full = full || f;
    } else if (fullLine && !GetItem(at + 1)->IsParaStart()) {
      // The item following a full-line item is made to start a paragraph, without a line break.
      SetSameAsPrev(at + 1, false, f, -1);
      SetBR(at + 1, false, f);
    }
  }
  // A paragraph whose minimum width exceeds the document's needs a full reformat.
  full = full || ParaMinWidth(at) > DocumentWidth;
  ReformatAfterEdit(range, delta, full);
  if (caretBefore)
    SetCaretToItemPos(at, GetItemStartOffset(at));
  else
    SetCaretToItemPos(at, GetItemEndOffset(at));
  return true;
}

// ---------------------------------------------------------------------------
// Deleting the selection

bool TVLEditVLData::CanDeleteSelection() {
  // An empty selection has nothing to refuse.
  if (!SelectionExists()) return true;
  Integer s, so, e, eo;
  GetSelBounds(true, s, so, e, eo);
  if (IsParaReadOnly(CurParaStyleNo >= 0 ? GetCaretItemNo() : s) && CurParaStyleNo >= 0) {
    TVLStyle* style = GetStyle();
    if (style && CurParaStyleNo < style->ParaStyles->Count() &&
        style->ParaStyles->Items(CurParaStyleNo)->Options.Contains(vlpaoReadOnly))
      return false;
  }
  // Items strictly inside the selection go whole, so each must be deletable and outside read-only
  // paragraphs.
  for (Integer i = s + 1; i < e; ++i)
    if (IsItemDeleteProtected(i) || IsParaReadOnly(i)) return false;
  auto judge = [&](Integer i, Integer from, Integer to) {
    // An empty part is always allowed. A whole text item needs no delete protection, a partial one
    // needs no modify protection, and a non-text item goes by its own delete protection.
    if (from >= to) return true;
    const bool whole = from <= GetItemStartOffset(i) && to >= GetItemEndOffset(i);
    if (GetItemStyle(i) >= 0) {
      if (whole) return !HasProtection(i, vlprDeleteProtect);
      return !HasProtection(i, vlprModifyProtect);
    }
    return !IsItemDeleteProtected(i);
  };
  if (s == e) {
    if (!judge(s, so, eo)) return false;
    if (IsParaReadOnly(s)) return false;
  } else {
    if (!judge(s, so, GetItemEndOffset(s)) || !judge(e, GetItemStartOffset(e), eo)) return false;
    // The first item may sit in a read-only paragraph only when the selection starts at that
    // paragraph's start.
    if (IsParaReadOnly(s) && !(GetItem(s)->IsParaStart() && so <= GetItemStartOffset(s))) return false;
    // The last item may sit in a read-only paragraph only when the selection ends at that
    // paragraph's end.
    if (IsParaReadOnly(e) &&
        !(eo >= GetItemEndOffset(e) && (e + 1 >= GetItemCount() || GetItem(e + 1)->IsParaStart())))
      return false;
    // Joining would take away a paragraph start that holds an anchored checkpoint.
    for (Integer i = s + 1; i <= e; ++i)
      if (GetItem(i)->IsParaStart() && IsParagraphAnchored(i)) return false;
  }
  return true;
}

void TVLEditVLData::DeleteRange(Integer s, Integer so, Integer e, Integer eo, Integer& caretItem,
                                Integer& caretOffs, Integer& removed, bool& full) {
  bool f = false;
  bool joinFlag = false, joinNext = false;
  // An item ends its line when it is the document's last, or when the next item starts a line.
  auto endsLine = [&](Integer i) { return i + 1 >= GetItemCount() || GetItem(i + 1)->IsFromNewLine(); };
  // joinFlag records that the deleted part ended a line, so an empty placeholder may be needed.
  // joinNext records that what is left of the end item must continue after s.
  if (s == e) {
    joinFlag = endsLine(s);
  } else {
    // The end item is handled first, so the indices from s through e - 1 stay valid while it
    // changes.
    if (eo >= GetItemEndOffset(e)) {
      joinFlag = endsLine(e);
      DeleteItem(e, f);
      full = full || f;
      ++removed;
    } else {
      // A partial end keeps its text from eo on. Non-text items are left whole.
      if (GetItemStyle(e) >= 0 && eo > 1) DeleteSubstring(e, 1, eo - 1);
      joinNext = true;
      joinFlag = false;
    }
    if (e - 1 >= s + 1) {
      // For s = 2 and e = 5 with item 5 whole, removed becomes 1, then 1 + (5 - 1 - 2) = 3.
      DeleteItems(s + 1, e - 1, f);
      full = full || f;
      removed += e - 1 - s;
    }
    // The rest of s, from so to its end, goes with the selection.
    eo = GetItemEndOffset(s);
  }
  // Item s from so to eo.
  const bool isText = GetItemStyle(s) >= 0;
  // A non-text item counts as whole only when the range covers it, that is so < eo.
  const bool whole = so <= GetItemStartOffset(s) && eo >= GetItemEndOffset(s) && (isText || so < eo);
  if (!whole) {
    if (isText && eo > so) DeleteSubstring(s, so, eo - so);
    caretItem = s;
    caretOffs = so;
    // When s is full-line and the selection spanned items, the next item cannot continue its line.
    // It is made to start a paragraph, and the caret moves to it.
    if (s != e && s + 1 < GetItemCount() && GetItem(s)->GetBoolValue(0)) {
      // Nothing goes on after a table: what is left of the end's paragraph
      // starts one, also when its start went with the selection (the end
      // in a later item, after a line break, or at the end of an item that
      // went whole).
      const bool goesOn = !GetItem(s + 1)->IsParaStart();
      if (goesOn) {
        SetSameAsPrev(s + 1, false, f, -1);
        full = full || f;
        SetBR(s + 1, false, f);
        full = true;
      }
      if (joinNext || goesOn) {
        caretItem = s + 1;
        caretOffs = GetItemStartOffset(s + 1);
      }
    } else if (joinNext && s + 1 < GetItemCount()) {
      // What is left of the end item continues on the line of s.
      SetSameAsPrev(s + 1, true, f, -1);
      full = full || f;
    }
    return;
  }
  TCustomVLItemInfo* item = GetItem(s);
  const bool afterMarker = s > 0 && GetItemStyle(s - 1) == vlsListMarker;
  // A whole item that continued a line leaves that line with the item before it, so no placeholder
  // is needed, except right after a marker.
  if (joinFlag && item->GetSameAsPrev() && !afterMarker) joinFlag = false;
  // Nothing goes on after a marker from a table the selection ended at:
  // the list paragraph keeps an empty text of its own for what is typed.
  if (afterMarker && joinNext && s + 1 < GetItemCount() && GetItem(s + 1)->GetBoolValue(0)) joinFlag = true;
  const Byte bits = item->ItemOptions & LineBits;
  const Integer paraNo = item->ParaNo;
  const bool fromNewLine = item->IsFromNewLine();
  DeleteItem(s, f);
  full = full || f;
  ++removed;
  // The placeholder replaces s, so it is not counted as removed. The caret goes to offset 1, the
  // start of its empty text.
  if (joinFlag) {
    // The paragraph stays, empty, in the current text style.
    std::unique_ptr<TCustomVLItemInfo> empty = CreateTextItem(CurTextStyleNo, paraNo, false, false);
    empty->ItemOptions = static_cast<Byte>((empty->ItemOptions & ~LineBits) | bits);
    InsertItem(s, "", f, false, empty.release());
    full = full || f;
    --removed;
    caretItem = s;
    caretOffs = 1;
  } else if (fromNewLine && s < GetItemCount()) {
    TCustomVLItemInfo* next = GetItem(s);
    // The item now at s takes the deleted item's line start when it had been continuing the line,
    // or when it is the leftover of the end item. Its paragraph then takes s's paragraph style.
    if (!next->IsFromNewLine() || joinNext) {
      RestoreItemFlags(s, bits, vlumNewLine);
      Integer end = s;
      while (end + 1 < GetItemCount() && !GetItem(end + 1)->IsParaStart()) ++end;
      SetParaRange(s, end, f, paraNo);
      full = full || f;
    }
    caretItem = s;
    caretOffs = GetItemStartOffset(s);
  } else {
    // Otherwise the caret goes to the end of the previous item, and a leftover end item continues
    // its line.
    caretItem = std::max(s - 1, 0);
    caretOffs = s > 0 ? GetItemEndOffset(s - 1) : GetItemStartOffset(0);
    if (joinNext && s > 0 && s < GetItemCount()) {
      SetSameAsPrev(s, true, f, -1);
      full = full || f;
    }
  }
}

bool TVLEditVLData::DeleteSelection() {
  if (!SelectionExists()) {
    // Without a selection, an embedded item in edit may delete its own partial selection.
    if (ActiveItem) {
      if (ActiveItem->CanDeletePartiallySelected()) {
        ActiveItem->DeletePartiallySelected();
        return true;
      }
      Beep();
      return false;
    }
    return true;
  }
  if (!CanDeleteSelection()) {
    Beep();
    return false;
  }
  // A drop caret of a drag over this document: inside the selection the
  // deletion is refused; after it, it keeps its place in the text.
  Integer dropTail = -1;
  if (DragDropCaret && DragDropCaret->VLData == this && DragDropCaret->ItemNo >= 0 &&
      DragDropCaret->ItemNo < GetItemCount()) {
    Integer s, so, e, eo;
    GetSelBounds(true, s, so, e, eo);
    const Integer di = DragDropCaret->ItemNo, dof = DragDropCaret->ItemOffs;
    const bool afterStart = di > s || (di == s && dof > so);
    const bool beforeEnd = di < e || (di == e && dof < eo);
    if (afterStart && beforeEnd) {
      Beep();
      return false;
    }
    // The drop caret's distance from the document's end is measured before the edit. A deletion
    // before it leaves that distance unchanged.
    if (!beforeEnd) dropTail = UnitsToEnd(di, dof);
  }
  // The undo sequence opens before any change.
  BeginUndoSequence(vlutDelete, true);
  Integer ds, dso, de, deo;
  GetDrawItemSelBounds(true, ds, dso, de, deo);
  TVLReformatRange range;
  // The reformat range comes from the draw-item bounds, taken before the selection is cleared.
  ExpandReformatRange(ds, de, range.First, range.Last);
  Integer s, so, e, eo;
  GetSelBounds(true, s, so, e, eo);
  Deselect(nullptr, true);
  // A multi-item selection that starts at the start of a continuing item starts instead at the end
  // of the previous item.
  if (so <= GetItemStartOffset(s) && s > 0 && GetItem(s)->GetSameAsPrev() && s < e) {
    --s;
    so = GetItemEndOffset(s);
  }
  // A bound on a marker: the start keeps the marker with its paragraph;
  // the end takes it only when the selection passed it.
  AdjustBoundOffMarker(s, so, true);
  AdjustBoundOffMarker(e, eo, false);
  // Marker adjustment can cross the bounds, in which case the range collapses to its start.
  if (e < s || (e == s && eo < so)) {
    e = s;
    eo = so;
  }
  Integer caretItem = s, caretOffs = so, removed = 0;
  bool full = false;
  // The word or table that held the document wide may go with the text.
  const Integer w = WidthHeldBy(s, e);
  DeleteRange(s, so, e, eo, caretItem, caretOffs, removed, full);
  if (caretItem + 1 < GetItemCount() && caretItem >= 0 &&
      CanConcateItems(caretItem, GetItem(caretItem), GetItem(caretItem + 1), false)) {
    const bool emptyFirst = GetItemLength(caretItem) == 0;
    ConcateItems(caretItem);
    if (emptyFirst && GetItemTextA(caretItem).empty() == false && caretOffs > 1) caretOffs = 1;
    ++removed;
  }
  caretItem = std::clamp(caretItem, 0, GetItemCount() - 1);
  // A full reformat is considered only when the deleted text held the document's width.
  if (w >= DocumentWidth) full = full || WidthNeedsFull(w, CalculateMinItemsWidth(caretItem, caretItem));
  ReformatAfterEdit(range, -removed, full);
  SetCaretToItemPos(caretItem, caretOffs);
  // A merged paragraph carries the first paragraph's style throughout.
  const Integer paraNo = GetItem(caretItem)->ParaNo;
  Integer first = GetParaStartItem(caretItem), last = caretItem;
  while (last + 1 < GetItemCount() && !GetItem(last + 1)->IsParaStart()) ++last;
  bool differs = false;
  for (Integer i = first; i <= last; ++i) differs = differs || GetItem(i)->ParaNo != paraNo;
  if (differs) {
    const TVLReformatRange r2 = ItemRange(first, last);
    bool f = false;
    SetParaRange(first, last, f, paraNo);
    const Integer offs = GetCaretOffset();
    ReformatAfterEdit(r2, 0, f);
    SetCaretToItemPos(caretItem, offs);
  }
  if (dropTail >= 0) {
    Integer item, offs;
    // The drop caret is put back at the same distance from the end that was measured before the
    // deletion.
    PositionFromEnd(dropTail, item, offs);
    VLSetDragDropCaret(*this, GetCanvas(), item, offs, *DragDropCaret);
  }
  DoSelect();
  return true;
}

void TVLEditVLData::AdjustBoundOffMarker(Integer& itemNo, Integer& offs, bool preferNext) {
  // Bounds that are not on a marker are left as they are.
  if (itemNo < 0 || itemNo >= GetItemCount() || GetItemStyle(itemNo) != vlsListMarker) return;
  const bool afterMarker = offs >= GetItemEndOffset(itemNo);
  // Moves to the next item's start when the bound is after the marker, when preferNext is set, or
  // when the marker is first. Otherwise it moves to the previous item's end. A lone first marker
  // stays.
  if ((afterMarker || preferNext || itemNo == 0) && itemNo + 1 < GetItemCount()) {
    ++itemNo;
    offs = GetItemStartOffset(itemNo);
  } else if (itemNo > 0) {
    --itemNo;
    offs = GetItemEndOffset(itemNo);
  }
}

// Positions after an edit keep their distance from the document's end: a
// character of text or a non-text item is one unit.
Integer TVLEditVLData::UnitsToEnd(Integer itemNo, Integer offs) {
  // For a caret at offset 2 in "abc" (offsets 1 to 4), followed by one non-text item (0 to 1),
  // units = 2 + 1 = 3.
  Integer units = GetItemEndOffset(itemNo) - offs;
  for (Integer i = itemNo + 1; i < GetItemCount(); ++i)
    units += GetItemEndOffset(i) - GetItemStartOffset(i);
  return units;
}

void TVLEditVLData::PositionFromEnd(Integer units, Integer& itemNo, Integer& offs) {
  for (Integer i = GetItemCount() - 1; i >= 0; --i) {
    const Integer size = GetItemEndOffset(i) - GetItemStartOffset(i);
    // Going back from the last item, the first item whose size covers what is left holds the
    // position. With 3 units over ["abc", image], the image takes 1, then "abc" gives offset
    // max(1, 4 - 2) = 2.
    if (units <= size || i == 0) {
      itemNo = i;
      offs = std::max(GetItemStartOffset(i), GetItemEndOffset(i) - units);
      return;
    }
    units -= size;
  }
  // This is reached only for an empty item list.
  itemNo = 0;
  offs = 0;
}

// ---------------------------------------------------------------------------
// The Delete key

void TVLEditVLData::DeleteKey(bool continuing) {
  if (!EnsureValidCaret()) return;
  const TVLCharPos stop = *CaretStop();
  const TVLDrawLineInfo* di = DrawItems[stop.DrawItemNo];
  const Integer n = di->ItemNo;
  if (IsParaReadOnly(n)) {
    Beep();
    return;
  }
  const bool isText = GetItemStyle(n) >= 0;
  // pos is the 1-based character position for text, and the stop's offset for a non-text item.
  const Integer pos = isText ? di->TextOffset + stop.Offset - 1 : stop.Offset;
  const bool atItemEnd = pos >= GetItemEndOffset(n);
  const bool atLineEnd = IsCaretAtLineEnd();
  const Integer count = GetItemCount();
  if (atLineEnd && atItemEnd) {
    if (n + 1 >= count) {
      // At the document's end, an empty last text item that is not the only item is removed by a
      // Backspace from it.
      if (isText && GetItemLength(n) == 0 && n > 0) BackspacePressed(false, true, false);
      return;
    }
    TCustomVLItemInfo* next = GetItem(n + 1);
    // A full-line item on either side is not joined. The caret just steps right.
    if (GetItem(n)->GetBoolValue(0) || (next->GetBoolValue(0) && (!isText || GetItemLength(n) > 0))) {
      MoveCaretRight(false, false);
      return;
    }
    if (next->GetSameAsPrev()) {
      // A line wrapped inside a paragraph: go on at the next line.
      CaretDrawItemNo = stop.DrawItemNo + 1;
      SetCaretToDrawItemStart();
      DeleteKey(true);
      return;
    }
    // The end of a paragraph: the next one joins it.
    if (IsParaReadOnly(n + 1) || HasProtection(n + 1, vlprParaStartProtect) || ParaHasAnchoredItem(n + 1)) {
      Beep();
      return;
    }
    BeginUndoSequence(vlutDelete, true);
    Integer nextEnd = n + 1;
    while (nextEnd + 1 < count && !GetItem(nextEnd + 1)->IsParaStart()) ++nextEnd;
    // The reformat covers this paragraph through the end of the next.
    const TVLReformatRange range = ItemRange(GetParaStartItem(n), nextEnd);
    bool full = false, f = false;
    Integer removed = 0, caretItem = n, caretOffs = pos;
    if (GetItemStyle(n + 1) == vlsListMarker && !IsItemDeleteProtected(n + 1) && n + 2 < count &&
        GetItem(n + 2)->GetSameAsPrev()) {
      // A list paragraph joins without its marker: what followed the marker
      // goes on in this paragraph (with this one's marker, if any), and an
      // empty item left before it goes.
      const Integer paraNo = GetItem(n)->ParaNo;
      // The marker always goes, so the layout is fully redone.
      DeleteItem(n + 1, f);
      full = true;
      removed = 1;
      if (isText && GetItemLength(n) == 0 && !IsItemDeleteProtected(n)) {
        const Byte bits = GetItem(n)->ItemOptions & LineBits;
        DeleteItem(n, f);
        removed = 2;
        // An empty current item goes too, and the item after it takes over its line start.
        RestoreItemFlags(n, bits, vlumNewLine);
        caretOffs = GetItemStartOffset(n);
      }
      Integer end = n;
      while (end + 1 < GetItemCount() && !GetItem(end + 1)->IsParaStart()) ++end;
      // The rest of the joined paragraph takes the current item's paragraph style.
      SetParaRange(n, end, f, paraNo);
      ReformatAfterEdit(range, -removed, full);
      SetCaretToItemPos(caretItem, caretOffs, true);
      return;
    }
    // An empty current item is deleted, and the next item takes its line bits and its place.
    if (isText && GetItemLength(n) == 0 && !IsItemDeleteProtected(n)) {
      const Byte bits = GetItem(n)->ItemOptions & LineBits;
      DeleteItem(n, f);
      full = full || f;
      removed = 1;
      RestoreItemFlags(n, bits, vlumNewLine);
      caretItem = n;
      caretOffs = GetItemStartOffset(n);
    } else if (GetItemStyle(n + 1) >= 0 && GetItemLength(n + 1) == 0 &&
               (n + 2 >= count || GetItem(n + 2)->IsParaStart()) && !IsItemDeleteProtected(n + 1)) {
      DeleteItem(n + 1, f);
      full = full || f;
      removed = 1;
    } else if (CanConcateItems(n, GetItem(n), next, true)) {
      const Integer paraNo = GetItem(n)->ParaNo;
      ConcateItems(n);
      removed = 1;
      Integer end = n;
      while (end + 1 < GetItemCount() && !GetItem(end + 1)->IsParaStart()) ++end;
      SetParaRange(n, end, f, paraNo);
      full = full || f;
    } else {
      // Otherwise the next item simply continues this line.
      SetSameAsPrev(n + 1, true, f, -1);
      full = full || f;
    }
    // The paragraphs joined, their words that meet may make one wider than
    // the document: a full layout widens it, as typing that word does.
    full = full || ParaMinWidth(caretItem) > DocumentWidth;
    ReformatAfterEdit(range, -removed, full);
    SetCaretToItemPos(caretItem, caretOffs, true);
    return;
  }
  if (atLineEnd) {
    const Integer nextD = stop.DrawItemNo + 1;
    if (nextD >= DrawItems.Count()) return;
    const TVLDrawLineInfo* nd = DrawItems[nextD];
    // gap is set when the next line belongs to another item or starts after the end of this line's
    // text, leaving characters drawn on neither line. A Backspace from the next line's start
    // removes them.
    const bool gap = nd->ItemNo != n || nd->TextOffset > di->TextOffset + di->Length;
    CaretDrawItemNo = nextD;
    SetCaretToDrawItemStart();
    if (gap)
      BackspacePressed(false, true, false);
    else
      DeleteKey(true);
    return;
  }
  // In the middle of a line, Delete steps one stop right and deletes backward, removing the
  // character that followed the caret.
  ++CaretCharPos;
  BackspacePressed(false, true, false);
}
