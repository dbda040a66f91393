// Typing, Backspace and Enter.
#include "richtext/editor/VLEditData.h"
#include "richtext/view/VLHitTesting.h"
#include "richtext/model/VLUni.h"

#include <algorithm>

namespace {

// The option bits that place an item on its line: it continues the previous line, it has a page
// break before it, or it begins with a line break. An item's placement is carried over to a
// replacement item or to the item that follows it by copying just these bits.
constexpr Byte LineBits = vlioSameAsPrev | vlioPageBreakBefore | vlioBR;

}  // namespace

// ---------------------------------------------------------------------------
// Typing

void TVLEditVLData::KeyPressed(char key) {
  TVLStyle* style = GetStyle();
  // Nothing is typed when there is no style, when ActiveItem is set, or when the selection may not
  // be deleted. Each of these cases beeps.
  if (!style || ActiveItem || !CanDeleteSelection()) {
    Beep();
    return;
  }
  // The actual style combines the current text and paragraph styles. Its number is range-checked
  // before it indexes TextStyles.
  const Integer actual = GetActualStyleNo(CurTextStyleNo, CurParaStyleNo);
  AnsiString s(1, key);
  // For a Unicode style, the one keyboard byte becomes raw Unicode, at two bytes per character. If
  // the conversion yields nothing, the key is dropped silently, without a beep.
  if (actual >= 0 && actual < style->TextStyles->Count() && style->TextStyles->Items(actual)->Unicode) {
    AnsiString r;
    KeyboardAnsiToRawUnicode(s, r);
    if (r.empty()) return;
    s = r;
  }
  InsertTypedString(s);
}

void TVLEditVLData::InsertTypedText(const WideString& text, bool asTyping) {
  TVLStyle* style = GetStyle();
  if (!style || text.empty()) return;
  PrepareEmptyDocument();
  // StyleForText may choose another text style for this text. In that case the current style is
  // switched before the encoding is decided, so the conversion below follows the style the text
  // will really get.
  const Integer styleNo = StyleForText(CurTextStyleNo, text);
  if (styleNo != CurTextStyleNo) SetCurTextStyleNo(styleNo);
  const Integer actual = GetActualStyleNo(CurTextStyleNo, CurParaStyleNo);
  const AnsiString raw = WideStringToRawUnicode(text);
  // A Unicode style takes the raw Unicode bytes unchanged. Any other style takes them converted to
  // the code page of the actual style.
  if (actual >= 0 && actual < style->TextStyles->Count() && style->TextStyles->Items(actual)->Unicode)
    InsertTypedString(raw, asTyping);
  else
    InsertTypedString(RawUnicodeToAnsi(raw, GetStyleCodePage(actual)), asTyping);
}

void TVLEditVLData::InsertTypedString(const AnsiString& s, bool asTyping) {
  TVLStyle* style = GetStyle();
  if (!style || ActiveItem || !CanDeleteSelection()) {
    Beep();
    return;
  }
  if (s.empty()) return;
  PrepareEmptyDocument();
  if (!EnsureValidCaret()) return;
  const Integer actual = GetActualStyleNo(CurTextStyleNo, CurParaStyleNo);
  const bool unicode = actual >= 0 && actual < style->TextStyles->Count() && style->TextStyles->Items(actual)->Unicode;
  // The number of characters typed. Raw Unicode has two bytes per character, so a 4-byte string
  // gives l = 2. An 8-bit string has one byte per character.
  const Integer l = unicode ? static_cast<Integer>(s.size() / 2) : static_cast<Integer>(s.size());
  Integer d = CaretStop()->DrawItemNo;
  CaretDrawItemNo = d;
  Integer itemNo = DrawItems[d]->ItemNo;
  if (IsParaReadOnly(itemNo)) {
    Beep();
    return;
  }
  // k is zero-based within the draw item and shift is 1, so the insert position is TextOffset + k.
  // For example, TextOffset 5 and caret Offset 3 give k = 2 and pos = 7.
  Integer k = CaretStop()->Offset - 1;
  Integer shift = 1;
  bool typedPlace = false;
  // Where the last key left the caret, among spaces a soft break
  // swallows, not the next line's start where the caret shows.
  if (TypedItemNo >= 0 && TypedItemNo < GetItemCount() && GetItemStyle(TypedItemNo) >= 0 &&
      TypedOffs <= GetItemEndOffset(TypedItemNo) && Item2FirstDrawItem(TypedItemNo) >= 0) {
    itemNo = TypedItemNo;
    d = Item2FirstDrawItem(itemNo);
    // Here k is taken relative to the item's first draw item, so that pos below comes out as
    // TypedOffs again.
    k = TypedOffs - DrawItems[d]->TextOffset;
    typedPlace = true;
  }
  bool newItem = false;
  auto fits = [&](Integer i) {
    // The item's encoding must be the one the string is in.
    return GetItemStyle(i) >= 0 && GetItem(i)->IsUnicode() == unicode;
  };
  // The item under the caret cannot take the string if its style or its encoding differs. The
  // string may still go into the next item, but only when the caret is past this item's end and
  // that next item continues the same line in the right style and encoding. Otherwise a new item
  // is made.
  if (GetItem(itemNo)->StyleNo != CurTextStyleNo || !fits(itemNo)) {
    const bool isText = GetItemStyle(itemNo) >= 0;
    // For a non-text item, offset 1 means the caret is after it. For a text item, the caret is
    // after it when it is past the last character: length 4, TextOffset 1 and k 4 give 5 > 4.
    const bool afterEnd = (!isText && CaretStop()->Offset == 1) ||
                          (isText && DrawItems[d]->TextOffset + k > GetItemLength(itemNo));
    if (afterEnd && d + 1 < DrawItems.Count()) {
      const Integer next = DrawItems[d + 1]->ItemNo;
      if (next != itemNo && GetItem(next)->GetSameAsPrev() && GetItem(next)->StyleNo == CurTextStyleNo &&
          fits(next) && DrawItems[d + 1]->TextOffset == 1) {
        // The caret moves to the next item's start. With shift 2 and k 1, pos = 1 + 1 + 1 - 2 = 1.
        d = d + 1;
        itemNo = next;
        shift = 2;
        k = 1;
      } else {
        newItem = true;
      }
    } else {
      newItem = true;
    }
  }
  if (!newItem) {
    // A concate-protected item is never extended. A modify-protected item takes new text only as a
    // new item at one of its ends; typing inside it beeps.
    if (HasProtection(itemNo, vlprConcateProtect)) {
      newItem = true;
    } else if (HasProtection(itemNo, vlprModifyProtect)) {
      const Integer p = DrawItems[d]->TextOffset + k + 1 - shift;
      if (p <= GetItemStartOffset(itemNo) || p >= GetItemEndOffset(itemNo))
        newItem = true;
      else {
        Beep();
        return;
      }
    }
  }
  if (newItem) {
    BeginUndoSequence(vlutInsert, true);
    // A style changed since the last key: the new text still goes where
    // that key left off, not where the caret shows past the spaces.
    if (typedPlace && shift == 1)
      InsertTextItemAtCaret(s, CurTextStyleNo, true, false, itemNo, DrawItems[d]->TextOffset + k);
    else
      InsertTextItemAtCaret(s, CurTextStyleNo, true, false);
    NotifyChange(true);
    return;
  }
  // pos is where the string goes in the item's text. The reformat range is taken before the edit,
  // so it covers the line as it was.
  const Integer pos = DrawItems[d]->TextOffset + k + 1 - shift;
  const TVLReformatRange range = CaretLineRange();
  // A space splitting the word that held the document wide narrows it.
  const Integer w = WidthHeldBy(itemNo, itemNo);
  // A single typed character is edited in place. The stamp is bumped, the string is inserted at
  // pos, and ItemAction sees the new text before it is stored.
  if (l > 1 || !asTyping) {
    // An input method's commit or a dead-key sequence: one step of undo.
    BeginUndoSequence(vlutEnter, true);
    InsertSubstring(itemNo, pos, s);
  } else {
    UndoList->AddTyping(itemNo, pos, unicode);
    // This stamp is copied into TypedStamp below, which ties the remembered typing place to this
    // edit.
    ++EditStamp;
    AnsiString text = GetItemTextA(itemNo);
    TextInsert(s, text, pos, GetItemOptions(itemNo));
    ItemAction(vliaTextModifying, GetItem(itemNo), text, this);
    SetItemTextA(itemNo, text);
  }
  const Integer n = ParaMinWidth(itemNo);
  // A full reformat is needed when the paragraph's minimum width n now exceeds the document width
  // (for example 520 against 500). It is also needed when the item held the document wide and
  // WidthNeedsFull decides so for the old width w and the new width n.
  ReformatAfterEdit(range, 0, n > DocumentWidth || (w >= DocumentWidth && WidthNeedsFull(w, n)));
  // After the whole string, not after its first character.
  SetCaretToItemPos(itemNo, pos + l);
  // The caret may show somewhere other than right after the string. In that case the place is
  // remembered, so that the next key continues from there.
  if (GetCaretItemNo() != itemNo || GetCaretOffset() != pos + l) {
    TypedItemNo = itemNo;
    TypedOffs = pos + l;
    TypedCaretItem = GetCaretItemNo();
    TypedCaretOffs = GetCaretOffset();
    TypedStamp = EditStamp;
  }
  NotifyChange(true);
}

// ---------------------------------------------------------------------------
// Backspace

bool TVLEditVLData::MoveAnchoredCheckpoint(Integer itemNo, bool preferPrevious) {
  // An item that is not paragraph-anchored has nothing to move, so the function succeeds.
  if (!IsParagraphAnchored(itemNo)) return true;
  // An anchored checkpoint may not vanish with its item: it goes to a
  // neighbour in the same paragraph.
  if (!preferPrevious && itemNo + 1 < GetItemCount() && !GetItem(itemNo + 1)->IsParaStart() &&
      !IsParagraphAnchored(itemNo + 1)) {
    MoveCheckpoint(itemNo, itemNo + 1);
    return true;
  }
  if (!GetItem(itemNo)->IsParaStart() && itemNo > 0 && !IsParagraphAnchored(itemNo - 1)) {
    MoveCheckpoint(itemNo, itemNo - 1);
    return true;
  }
  return false;
}

void TVLEditVLData::DeleteItemBeforeCaret(Integer n) {
  // The checkpoint is moved before anything is deleted. If it cannot move, nothing is deleted.
  if (IsParaReadOnly(n) || IsItemDeleteProtected(n) || !MoveAnchoredCheckpoint(n, false)) {
    Beep();
    return;
  }
  // By default the caret goes to the end of the previous item. For n = 0 this gives item -1, which
  // is corrected after the deletion.
  Integer targetItem = n - 1, targetOffs = n > 0 ? GetItemEndOffset(n - 1) : 0;
  // The range covers the neighbours of n, clamped to the document: for n = 0 it starts at item 0.
  const TVLReformatRange range = ItemRange(std::max(n - 1, 0), std::min(n + 1, GetItemCount() - 1));
  TCustomVLItemInfo* item = GetItem(n);
  // These are read before DeleteItem, because afterwards index n holds the following item.
  const Byte bits = item->ItemOptions & LineBits;
  const bool fromNewLine = item->IsFromNewLine();
  bool full = false, f = false;
  Integer removed = 1;
  DeleteItem(n, full);
  // The follower continued the deleted item's line. If the deleted item began a line, the follower
  // takes its line bits and the caret goes to the follower's start. Otherwise the follower is
  // joined to the previous item, which removes a second item.
  if (n < GetItemCount() && GetItem(n)->GetSameAsPrev()) {
    if (fromNewLine || n == 0) {
      RestoreItemFlags(n, bits, vlumNewLine);
      targetItem = n;
      targetOffs = GetItemStartOffset(n);
    } else if (n > 0 && CanConcateItems(n - 1, GetItem(n - 1), GetItem(n), false)) {
      ConcateItems(n - 1);
      ++removed;
    }
  }
  full = full || f;
  if (targetItem < 0) {
    targetItem = 0;
    targetOffs = GetItemStartOffset(0);
  }
  // A negative delta tells the reformat how many items are gone.
  ReformatAfterEdit(range, -removed, full);
  SetCaretToItemPos(targetItem, targetOffs);
}

void TVLEditVLData::ReplaceWithEmptyItem(Integer n) {
  if (IsParaReadOnly(n) || IsItemDeleteProtected(n)) {
    Beep();
    return;
  }
  const TVLReformatRange range = ItemRange(n, n);
  TCustomVLItemInfo* old = GetItem(n);
  std::unique_ptr<TCustomVLItemInfo> item = CreateTextItem(CurTextStyleNo, CurParaStyleNo, false, false);
  // The empty item keeps the old item's line bits, so the line, the paragraph start and any page
  // break stay in place.
  item->ItemOptions = static_cast<Byte>((item->ItemOptions & ~LineBits) | (old->ItemOptions & LineBits));
  if (old->IsFromNewLine() && old->GetSameAsPrev() == false && !old->IsParaStart()) item->ParaNo = old->ParaNo;
  if (old->StyleNo >= 0) item->Tag = CopyTag(old->Tag);
  bool full = false, f = false;
  // The old item is deleted and the new one is inserted at the same index. Each step's flag is
  // gathered into full.
  DeleteItem(n, f);
  full = full || f;
  InsertItem(n, "", f, false, item.release());
  full = full || f;
  ReformatAfterEdit(range, 0, full);
  // The caret goes to offset 1 of the new empty item.
  SetCaretToItemPos(n, 1);
}

void TVLEditVLData::BackspaceAtParaStart(Integer n, const TVLReformatRange& range) {
  bool full = false, f = false;
  TCustomVLItemInfo* item = GetItem(n);
  // A page break before the paragraph goes first, alone.
  const Integer pbItem = n > 0 && GetItemStyle(n - 1) == vlsListMarker ? n - 1 : n;
  if (GetItem(pbItem)->GetPageBreakBefore()) {
    // Only the page break goes; no item is removed, so the delta is 0.
    SetPageBreak(n, false);
    ReformatAfterEdit(range, 0, false);
    SetCaretToItemPos(n, GetItemStartOffset(n));
    InvalidateHost();
    return;
  }
  if (n > 0 && GetItemStyle(n - 1) == vlsListMarker) {
    DeleteItemBeforeCaret(n - 1);
    return;
  }
  // The paragraph is one empty text item, so the item itself goes. A follower on its line takes
  // its line bits, and the caret goes to the end of the previous item.
  if (item->StyleNo >= 0 && GetItemLength(n) == 0) {
    if (IsItemDeleteProtected(n) || IsParaReadOnly(n) || IsParagraphAnchored(n)) {
      Beep();
      return;
    }
    const Byte bits = item->ItemOptions & LineBits;
    DeleteItem(n, f);
    full = full || f;
    if (n < GetItemCount() && GetItem(n)->GetSameAsPrev()) RestoreItemFlags(n, bits, vlumNewLine);
    ReformatAfterEdit(range, -1, full);
    SetCaretToItemPos(n - 1, GetItemEndOffset(n - 1), true);
    return;
  }
  TCustomVLItemInfo* prev = GetItem(n - 1);
  // The previous paragraph is a single empty text line, so it is deleted instead. The current item
  // then takes its place. It becomes a paragraph start unless the previous item was a line break,
  // and it continues the line when a marker stands before it.
  if (prev->StyleNo >= 0 && GetItemLength(n - 1) == 0 && (n - 1 == 0 || GetItem(n - 1)->IsFromNewLine())) {
    if (IsItemDeleteProtected(n - 1) || IsParaReadOnly(n - 1) || IsParaReadOnly(n) || ParaHasAnchoredItem(n - 1)) {
      Beep();
      return;
    }
    if (!prev->GetBR()) SetBR(n, false, f);
    if (n > 1 && GetItemStyle(n - 2) == vlsListMarker) SetSameAsPrev(n, true, f, -1);
    DeleteItem(n - 1, f);
    full = full || f;
    ReformatAfterEdit(range, -1, full);
    SetCaretToItemPos(n - 1, GetItemStartOffset(n - 1));
    return;
  }
  if (IsParaReadOnly(n) || IsParaReadOnly(n - 1) || HasProtection(n, vlprParaStartProtect) ||
      ParaHasAnchoredItem(n)) {
    Beep();
    return;
  }
  // The previous item's paragraph number is saved before concatenation. It is then given to every
  // item up to the end of the joined paragraph.
  const Integer paraNo = prev->ParaNo;
  if (CanConcateItems(n - 1, prev, item, true)) {
    // The caret lands just after the previous text. If the previous text is "abc", target is 4,
    // the first joined character.
    const Integer target = GetItemLength(n - 1) + 1;
    ConcateItems(n - 1);
    Integer end = n - 1;
    while (end + 1 < GetItemCount() && !GetItem(end + 1)->IsParaStart()) ++end;
    SetParaRange(n - 1, end, f, paraNo);
    // The two words that meet may make one wider than the document.
    full = full || f || ParaMinWidth(n - 1) > DocumentWidth;
    ReformatAfterEdit(range, -1, full);
    SetCaretToItemPos(n - 1, target, true);
    return;
  }
  // When the items cannot be concatenated, the item simply joins the previous line.
  SetSameAsPrev(n, true, f, -1);
  full = full || f || ParaMinWidth(n) > DocumentWidth;
  ReformatAfterEdit(range, 0, full);
  SetCaretToItemPos(n, GetItemStartOffset(n), true);
}

bool TVLEditVLData::KeepTableFromKey(Integer itemNo) {
  if (itemNo < 0 || itemNo >= GetItemCount() || GetItemStyle(itemNo) != vlsTable) return false;
  Integer s1, o1, s2, o2;
  GetSelBounds(true, s1, o1, s2, o2);
  // The table counts as selected when the selection runs from offset 0 to offset 1 of it, or spans
  // it entirely.
  const bool selected = SelectionExists() && (s1 < itemNo || (s1 == itemNo && o1 == 0)) &&
                        (s2 > itemNo || (s2 == itemNo && o2 == 1));
  const Integer d = Item2FirstDrawItem(itemNo);
  const TVLDrawLineInfo* di = d >= 0 ? DrawItems[d] : nullptr;
  // The table is visible when its draw item has a size and overlaps the view from VOffset to
  // VOffset + Height.
  const bool visible = di && di->Width > 0 && di->Height > 0 && di->Top < GetVOffset() + GetHeight() &&
                       di->Top + di->Height > GetVOffset();
  // The table is already selected and shown, so the key goes on and deletes it.
  if (selected && visible) return false;
  // Shown and selected first; the next key takes it.
  if (!selected) SetSelectionBounds(itemNo, 0, itemNo, 1);
  // The height shown is clamped to the view height, and to at least 1.
  if (di) VLShowRectangle(*this, di->Left, di->Top, di->Width, std::min(di->Height, std::max(GetHeight(), 1)));
  // A table wider than the view shows its left part: the caret after it
  // is brought back into sight.
  ScrollToCaret();
  Invalidate();
  return true;
}

void TVLEditVLData::BackspacePressed(bool ctrl, bool wholeCharacter, bool recursive) {
  if (!EnsureValidCaret()) return;
  const TVLCharPos stop = *CaretStop();
  const Integer d = stop.DrawItemNo;
  CaretDrawItemNo = d;
  const TVLDrawLineInfo* di = DrawItems[d];
  const Integer n = di->ItemNo;
  const bool isText = GetItemStyle(n) >= 0;
  Integer k = stop.Offset;
  // When called again from a wrapped line's start, and the next draw item is another item, the
  // caret is put at this item's end. TextOffset 1 and end offset 6 give k = 6, so pos = 6.
  if (recursive && d + 1 < DrawItems.Count() && DrawItems[d + 1]->ItemNo != n && isText)
    k = GetItemEndOffset(n) - di->TextOffset + 1;
  if (IsParaReadOnly(n)) {
    Beep();
    return;
  }
  // For text, pos is the caret's offset in the whole item: TextOffset 10 and Offset 3 give 12. For
  // a non-text item, 0 means before it and 1 means after it.
  const Integer pos = isText ? di->TextOffset + k - 1 : k;
  const bool atItemStart = isText ? pos <= 1 : k == 0;
  TCustomVLItemInfo* item = GetItem(n);
  if (CaretCharPos == 0 && atItemStart) {
    if (n == 0) return;
    TCustomVLItemInfo* prev = GetItem(n - 1);
    // In these cases the key only moves the caret left and deletes nothing.
    if (item->GetBoolValue(0) || (prev->GetBoolValue(0) && (!isText || GetItemLength(n) > 0))) {
      MoveCaretLeft(false, false);
      return;
    }
  }
  // With the caret after a table, the first Backspace selects and shows the table.
  if (!isText && k == 1 && KeepTableFromKey(n)) return;
  const TVLReformatRange range = CaretLineRange();
  if (CaretCharPos == 0 && atItemStart && item->GetSameAsPrev() && n > 0 &&
      GetItemStyle(n - 1) != vlsListMarker) {
    // The start of a wrapped line: the last character of the line above goes.
    CaretDrawItemNo = d - 1;
    BuildCharPositions(0);
    // The caret goes to the last character stop of the previous draw line.
    CaretCharPos = static_cast<Integer>(CharPositions.size()) - 1;
    BackspacePressed(ctrl, wholeCharacter, true);
    return;
  }
  // The undo sequence is opened before any branch that deletes.
  BeginUndoSequence(vlutDelete, true);
  if (CaretCharPos == 0 && atItemStart &&
      (item->IsFromNewLine() || (n > 0 && GetItemStyle(n - 1) == vlsListMarker))) {
    BackspaceAtParaStart(n, range);
    return;
  }
  Integer count = 1;
  // p is the character before the caret: pos 5 gives p 4.
  const Integer p = pos - 1;
  if (isText) {
    const AnsiString text = GetItemTextA(n);
    const Byte opts = GetItemOptions(n);
    // Ctrl counts characters back to the start of the word. For "ab cd" with the caret after d,
    // the scan stops at the space before c, count is 2, and "cd" goes.
    if (ctrl) {
      count = 1;
      Integer i = p - 1;
      for (; i >= 1; --i) {
        if (IsSpaceAt(text, i, opts) && !IsSpaceAt(text, i + 1, opts)) break;
        ++count;
      }
    } else {
      // Never half a character: a double-byte one of an 8-bit item is whole.
      const Cardinal cp = GetStyleCodePage(GetItemActualStyle(item));
      // count is the distance back to the previous character or code point start, and it is at
      // least 1.
      count = std::max(1, p + 1 - (wholeCharacter ? GetPrevCharOffset(text, opts, p + 1, cp)
                                                  : GetPrevCodePointOffset(text, opts, p + 1, cp)));
    }
    // This cap keeps the deletion from starting before the item's first character.
    count = std::min(count, p);
  }
  // The whole item goes when it is a non-text item before the caret, or when the deletion spans
  // the entire text. For "x" with the caret after it, p = 1, count = 1 and the length is 1.
  const bool wholeItem = (!isText && k == 1) || (isText && count == GetItemLength(n) && p == GetItemLength(n));
  if (wholeItem) {
    // An item sharing its line with others is deleted. An item alone on its line is replaced by an
    // empty one, so that the line stays.
    if (item->GetSameAsPrev() && !(n > 0 && GetItemStyle(n - 1) == vlsListMarker)) {
      DeleteItemBeforeCaret(n);
    } else if (n + 1 < GetItemCount() && GetItem(n + 1)->GetSameAsPrev()) {
      DeleteItemBeforeCaret(n);
    } else {
      ReplaceWithEmptyItem(n);
    }
    return;
  }
  // A non-text item with the caret before it has nothing to delete here.
  if (!isText || count <= 0) return;
  if (HasProtection(n, vlprModifyProtect)) {
    Beep();
    return;
  }
  // The width before the deletion, compared after it with the new width.
  const Integer w = ParaMinWidth(n);
  DeleteSubstring(n, p - count + 1, count);
  // The space between two words gone, the word they make may be wider than
  // the document: a full layout widens it to the word, as typing it would.
  const Integer now = ParaMinWidth(n);
  ReformatAfterEdit(range, 0, now > DocumentWidth || (DocumentWidth <= w && WidthNeedsFull(w, now)));
  // The caret goes where the removed span began.
  SetCaretToItemPos(n, p - count + 1);
}

// ---------------------------------------------------------------------------
// Enter

bool TVLEditVLData::EnterAtBoundary(bool lineBreak, Integer d, Integer n, bool atLineEnd) {
  TVLStyle* style = GetStyle();
  TCustomVLItemInfo* item = GetItem(n);
  if (HasProtection(n, vlprParaStartProtect)) {
    Beep();
    return false;
  }
  // At a paragraph's end, the current text style passes on to its NextStyleNo, if it has one.
  if (atLineEnd && item->StyleNo == CurTextStyleNo && CurTextStyleNo >= 0 &&
      CurTextStyleNo < style->TextStyles->Count() && style->TextStyles->Items(CurTextStyleNo)->NextStyleNo != -1)
    SetCurTextStyleNo(style->TextStyles->Items(CurTextStyleNo)->NextStyleNo);
  const bool nextHasBR = n + 1 < GetItemCount() && GetItem(n + 1)->GetBR();
  // The paragraph style changes only for a paragraph break, and only when the next item does not
  // begin with a line break. A read-only paragraph always hands on to its next style, or to style
  // 0.
  if (!lineBreak && !nextHasBR) {
    const Integer p = item->ParaNo;
    const Integer nextPara = p >= 0 && p < style->ParaStyles->Count() ? style->ParaStyles->Items(p)->NextParaNo : -1;
    if (IsParaReadOnly(n))
      SetCurParaStyleNo(nextPara == -1 ? 0 : nextPara);
    else if (atLineEnd && nextPara != -1)
      SetCurParaStyleNo(nextPara);
  }
  Integer styleNo = CurTextStyleNo;
  const Integer actual = GetActualStyleNo(styleNo, CurParaStyleNo);
  // New text may not be in a modify-protected style, so style 0 is used instead.
  if (actual >= 0 && actual < style->TextStyles->Count() &&
      style->TextStyles->Items(actual)->Protection.Contains(vlprModifyProtect))
    styleNo = 0;
  std::unique_ptr<TCustomVLItemInfo> ni = CreateTextItem(styleNo, CurParaStyleNo, false, false);
  // This is read before anything is inserted, while CharPositions still describe the caret's line.
  const bool singleStop = CharPositions.size() == 1;
  if (lineBreak) ni->ParaNo = item->ParaNo;
  if (item->StyleNo == styleNo) {
    ni->Tag = CopyTag(item->Tag);
    ni->Hint = item->Hint;
  }
  const TVLReformatRange range = CaretLineRange();
  bool full = false, f = false;
  Integer at, caretItem;
  // markerLine means the item sits on a list marker's line.
  const bool markerLine = n > 0 && GetItemStyle(n - 1) == vlsListMarker && item->GetSameAsPrev();
  Integer added = 1, marker = -1;
  if (atLineEnd) {
    at = n + 1;
    if (lineBreak) ni->ItemOptions |= vlioBR;
    // A new list paragraph gets a marker of its own.
    if (!lineBreak && ni->ParaNo == item->ParaNo && CopyListMarker(n, at, true, f)) {
      full = full || f;
      marker = at++;
      ni->ItemOptions |= vlioSameAsPrev;
      ++added;
    }
    caretItem = at;
    InsertItem(at, "", f, false, ni.release());
    full = full || f;
  } else if (markerLine) {
    // The marker's line gets the new empty item; the old text follows on a
    // line (or a list paragraph) of its own.
    at = n;
    // The new empty item follows the marker on its line, and the old item moves past it.
    ni->ItemOptions = static_cast<Byte>((ni->ItemOptions & ~LineBits) | vlioSameAsPrev);
    ni->ParaNo = item->ParaNo;
    InsertItem(at, "", f, false, ni.release());
    full = full || f;
    caretItem = at + 1;
    if (lineBreak) {
      SetBR(at + 1, true, f);
    } else if (CopyListMarker(at, at + 1, true, f)) {
      marker = at + 1;
      caretItem = at + 2;
      ++added;
    }
    full = full || f;
  } else {
    at = n;
    // The new item takes the line's place; the old first item moves down.
    const Byte bits = item->ItemOptions & LineBits;
    // The new item takes the line bits of the old item, so it starts the line and takes any page
    // break.
    ni->ItemOptions = static_cast<Byte>((ni->ItemOptions & ~LineBits) | bits);
    if (!lineBreak && !item->IsParaStart()) ni->ParaNo = item->ParaNo;
    InsertItem(at, "", f, false, ni.release());
    full = full || f;
    caretItem = at + 1;
    if (lineBreak && !singleStop) {
      SetBR(at + 1, true, f);
    } else {
      // The moved item no longer carries the page break, because the new item has taken it.
      SetPageBreak(at + 1, false);
      if (lineBreak) SetBR(at + 1, true, f);
    }
    full = full || f;
  }
  // added counts every item inserted, marker included.
  ReformatAfterEdit(range, added, full || ParaMinWidth(at) > DocumentWidth);
  // Numbering is updated after the reformat, from the new marker.
  if (marker >= 0) UpdateListNumbering(marker, marker);
  SetCaretToItemPos(caretItem, GetItemStartOffset(caretItem));
  return true;
}

bool TVLEditVLData::InsertEnter(bool lineBreak) {
  PrepareEmptyDocument();
  if (!EnsureValidCaret()) return false;
  const TVLCharPos stop = *CaretStop();
  const Integer d = stop.DrawItemNo;
  CaretDrawItemNo = d;
  const TVLDrawLineInfo* di = DrawItems[d];
  const Integer n = di->ItemNo;
  TVLStyle* style = GetStyle();
  TCustomVLItemInfo* item = GetItem(n);
  // A paragraph style with vlpaoDoNotWantReturns refuses Enter.
  if (style && item->ParaNo >= 0 && item->ParaNo < style->ParaStyles->Count() &&
      style->ParaStyles->Items(item->ParaNo)->Options.Contains(vlpaoDoNotWantReturns)) {
    Beep();
    return false;
  }
  BeginUndoSequence(vlutEnter, true);
  const bool isText = GetItemStyle(n) >= 0;
  const Integer pos = isText ? di->TextOffset + stop.Offset - 1 : stop.Offset;
  // atStart means the caret is at the item's start, and the item begins a paragraph or follows a
  // marker.
  const bool atStart = CaretCharPos == 0 && pos <= GetItemStartOffset(n) &&
                       (item->IsParaStart() || (n > 0 && GetItemStyle(n - 1) == vlsListMarker));
  const bool atEnd = IsCaretAtParaEnd();
  // When both hold, the end case is taken.
  if (atEnd) return EnterAtBoundary(lineBreak, d, n, true);
  if (atStart) return EnterAtBoundary(lineBreak, d, n, false);
  if (IsParaReadOnly(n)) {
    Beep();
    return false;
  }
  const TVLReformatRange range = CaretLineRange();
  // A break inside the word that held the document wide narrows it.
  const Integer w = WidthHeldBy(n, n);
  bool full = false, f = false;
  Integer delta = 0, caretItem;
  // breakBefore makes item i start a new line or a new paragraph. It fails when i is protected
  // against becoming a paragraph start.
  auto breakBefore = [&](Integer i) {
    if (HasProtection(i, vlprParaStartProtect)) return false;
    if (lineBreak) {
      SetBR(i, true, f);
    } else {
      SetSameAsPrev(i, false, f, -1);
    }
    full = full || f;
    return true;
  };
  Integer marker = -1;
  // Before item i, without a line break: a list paragraph's marker is
  // duplicated to start the new paragraph, and i continues it.
  auto markerBefore = [&](Integer i) {
    if (lineBreak || HasProtection(i, vlprParaStartProtect) || !CopyListMarker(i, i, true, f)) return false;
    full = full || f;
    marker = i;
    ++delta;
    return true;
  };
  // The caret sits between items, so item n or item n + 1 is broken off without any text being
  // split.
  if (pos <= GetItemStartOffset(n)) {
    if (markerBefore(n)) {
      caretItem = n + 1;
    } else if (!breakBefore(n)) {
      Beep();
      return false;
    } else {
      caretItem = n;
    }
  } else if (pos >= GetItemEndOffset(n)) {
    // Past the last item there is nothing to break off.
    if (n + 1 >= GetItemCount()) {
      Beep();
      return false;
    }
    if (markerBefore(n + 1)) {
      caretItem = n + 2;
    } else if (!breakBefore(n + 1)) {
      Beep();
      return false;
    } else {
      caretItem = n + 1;
    }
  } else {
    if (HasProtection(n, vlprParaStartProtect) || HasProtection(n, vlprModifyProtect)) {
      Beep();
      return false;
    }
    // The tail is the text from pos to the end: length 10 and pos 4 give 7 characters starting at
    // 4.
    const AnsiString tail = TextCopy(GetItemTextA(n), pos, GetItemLength(n) - pos + 1, GetItemOptions(n));
    std::unique_ptr<TCustomVLItemInfo> right = CopyTextItem(n);
    // The right part loses its line bits, so it starts a new paragraph. For a line break it
    // instead begins with one.
    right->ItemOptions = static_cast<Byte>((right->ItemOptions & ~LineBits) | (lineBreak ? vlioBR : 0));
    right->ParaNo = item->ParaNo;
    // Item n is then cut at pos.
    DeleteSubstring(n, pos, -1);
    caretItem = n + 1;
    if (!lineBreak && CopyListMarker(n, n + 1, true, f)) {
      full = full || f;
      marker = n + 1;
      right->ItemOptions |= vlioSameAsPrev;
      ++caretItem;
      ++delta;
    }
    InsertItem(caretItem, tail, f, false, right.release());
    full = full || f;
    ++delta;
  }
  // The item held the document wide, so the widths of the two parts decide whether a full layout
  // is needed.
  if (w >= DocumentWidth) full = full || WidthNeedsFull(w, CalculateMinItemsWidth(n, caretItem));
  ReformatAfterEdit(range, delta, full);
  if (marker >= 0) UpdateListNumbering(marker, marker);
  // The caret goes to the start of the item after the break.
  SetCaretToItemPos(caretItem, GetItemStartOffset(caretItem));
  return true;
}
