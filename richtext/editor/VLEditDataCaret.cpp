// Caret movement by characters, words, lines, pages and paragraphs, and the
// selection that follows the caret while Shift is held.
#include "richtext/editor/VLEditData.h"
#include "richtext/model/VLUni.h"

#include <algorithm>

namespace {

// The caret moves by paragraphs while whole paragraphs are selected.
bool ParagraphSelection(TVLEditVLData& d) {
  // Returns true only when the style is in paragraph selection mode, a selection exists, and some
  // item after the first selected one, up to and including the last, starts a paragraph. A
  // selection that lies inside one paragraph gives false, and the caret then moves normally.
  TVLStyle* style = d.GetStyle();
  if (!style || style->SelectionMode != vlsmParagraph || !d.SelectionExists()) return false;
  Integer sn, so, en, eo;
  d.GetSelBounds(true, sn, so, en, eo);
  for (Integer i = sn + 1; i <= en; ++i)
    if (d.GetItem(i)->IsParaStart()) return true;
  return false;
}

}  // namespace

bool TVLEditVLData::IsCaretOnLastLine() const {
  // The caret is on the last line when the draw item of its line's last stop is the document's
  // last draw item. Empty stops give false.
  return !CharPositions.empty() && CharPositions.back().DrawItemNo == DrawItems.Count() - 1;
}

bool TVLEditVLData::MoveCaretLeft(bool selecting, bool wordMove) {
  // A true result here and elsewhere in these moves means the caret could not leave the document's
  // edge. A caret that cannot be made valid reports the same.
  if (!EnsureValidCaret()) return true;
  const TVLCharPos stop = *CaretStop();
  const TVLDrawLineInfo* di = DrawItems[stop.DrawItemNo];
  const Integer itemNo = di->ItemNo;
  // p is the 1-based index in the item's text of the character just left of the caret. For
  // example, a TextOffset of 1 and a stop Offset of 4 give a caret before the 4th character, and p
  // = 3.
  const Integer p = stop.Offset + di->TextOffset - 2;
  // While whole paragraphs are selected, Shift+Left extends the selection by a whole paragraph
  // instead of a character.
  if (selecting && ParagraphSelection(*this)) {
    MoveCaretToPrevParaStart();
    return false;
  }
  bool result = false;
  if (wordMove && GetItemStyle(itemNo) >= 0 && p > 0) {
    const AnsiString text = GetItemTextA(itemNo);
    const Byte opts = GetItemOptions(itemNo);
    Integer n = 1;
    // Counts back from p to the word's first character, stopping where a space is followed by a
    // non-space. For "ab cd" with the caret after 'd', p = 5. At i = 4, 'c' gives n = 2. At i = 3,
    // the space followed by 'c' stops the loop. Then want = 5 - 2 + 2 - 1 = 4, which is the stop
    // before 'c'.
    for (Integer i = p - 1; i >= 1; --i) {
      if (IsSpaceAt(text, i, opts) && !IsSpaceAt(text, i + 1, opts)) break;
      ++n;
    }
    // A stop stands for a character, which may take more than one unit
    // (a surrogate pair, the two bytes of a double-byte character): the
    // word's start is found by its offset.
    const Integer want = p - n + 2 - di->TextOffset;
    // Walks back over the stops of the same draw item until the stop at the word's start. If it is
    // not there, because the word began on an earlier line, the draw item is looked up from the
    // item offset p - n + 1.
    Integer k = CaretCharPos;
    while (k > 0 && CharPositions[static_cast<size_t>(k)].DrawItemNo == stop.DrawItemNo &&
           CharPositions[static_cast<size_t>(k)].Offset > want)
      --k;
    if (CharPositions[static_cast<size_t>(k)].DrawItemNo == stop.DrawItemNo &&
        CharPositions[static_cast<size_t>(k)].Offset == want) {
      CaretCharPos = k;
    } else {
      Integer d, o;
      Item2DrawItem(itemNo, p - n + 1, d, o);
      CaretDrawItemNo = d;
      SkipMarker(false, o);
      BuildCharPositions(o - 2);
    }
  } else if (CaretCharPos > 0) {
    // When the item to the left accepts the caret into itself, the move ends there without placing
    // the caret in this document.
    if (!selecting && !wordMove && GetItem(itemNo)->EnterItem(1, 0)) return false;
    --CaretCharPos;
  } else {
    // The line's first stop: to the end of the previous line.
    const Integer d = CharPositions.front().DrawItemNo;
    // The line is the document's first, or only a list marker precedes it, so there is nowhere to
    // go.
    if (d == 0 || (d == 1 && GetItemStyle(DrawItems[0]->ItemNo) == vlsListMarker)) return true;
    CaretDrawItemNo = d - 1;
    // Moving onto a first line that is led by a marker still moves the caret, but reports the
    // document's start.
    if (CaretDrawItemNo == 0 && GetItemStyle(DrawItems[0]->ItemNo) == vlsListMarker) result = true;
    // The caret lands after the last character of the previous line, passing backward over a
    // marker if there is one.
    Integer o = GetOffsAfterDrawItem(CaretDrawItemNo);
    SkipMarker(false, o);
    BuildCharPositions(o - 2);
  }
  PlaceCaret(true, false, false);
  return result;
}

bool TVLEditVLData::MoveCaretRight(bool selecting, bool wordMove) {
  if (!EnsureValidCaret()) return true;
  // While whole paragraphs are selected, Shift+Right extends to the end of the next paragraph.
  if (selecting && ParagraphSelection(*this)) {
    MoveCaretToNextParaEnd();
    return false;
  }
  const Integer lastStop = static_cast<Integer>(CharPositions.size()) - 1;
  // Moves the caret to the line that begins at the draw item after the current line's last one,
  // skipping forward over a marker.
  auto toNextDrawItem = [&] {
    CaretDrawItemNo = CharPositions.back().DrawItemNo + 1;
    Integer o = GetOffsBeforeDrawItem(CaretDrawItemNo);
    SkipMarker(true, o);
    BuildCharPositions(o - 2);
  };
  if (!wordMove) {
    if (CaretCharPos < lastStop) {
      // The item of the next stop may take the caret into itself. This is only tried when not
      // selecting.
      const Integer nextItem = DrawItems[CharPositions[static_cast<size_t>(CaretCharPos + 1)].DrawItemNo]->ItemNo;
      if (!selecting && GetItem(nextItem)->EnterItem(0, 0)) return false;
      ++CaretCharPos;
    } else {
      // The caret is already at the end of the document's last line.
      if (CharPositions.back().DrawItemNo >= DrawItems.Count() - 1) return true;
      toNextDrawItem();
    }
  } else {
    // A word move first steps one stop. Past the line's end it goes on to the next line, or it
    // steps back and reports the document's end.
    ++CaretCharPos;
    if (CaretCharPos > lastStop) {
      if (CharPositions.back().DrawItemNo >= DrawItems.Count() - 1) {
        --CaretCharPos;
        return true;
      }
      toNextDrawItem();
    }
    const TVLCharPos& stop = CharPositions[static_cast<size_t>(CaretCharPos)];
    const TVLDrawLineInfo* di = DrawItems[stop.DrawItemNo];
    const Integer itemNo = di->ItemNo;
    if (GetItemStyle(itemNo) >= 0) {
      const AnsiString text = GetItemTextA(itemNo);
      const Byte opts = GetItemOptions(itemNo);
      const Integer len = TextLength(text, opts);
      // p is the 1-based index of the character just right of the caret. The loop counts n
      // characters up to the last space before the next word. For "ab cd" with the stop before
      // 'b', p = 2. 'b' gives n = 1, then the space followed by 'c' stops the loop, so want = 2 +
      // 1 + 2 - 1 = 4, the stop before 'c'.
      const Integer p = stop.Offset + di->TextOffset - 1;
      Integer n = 0;
      for (Integer i = p; i < len; ++i) {
        if (IsSpaceAt(text, i, opts) && !IsSpaceAt(text, i + 1, opts)) break;
        ++n;
      }
      if (n > 0 || p <= len) {
        // The next word's start, by its offset (see MoveCaretLeft).
        const Integer want = p + n + 2 - di->TextOffset;
        const Integer last = static_cast<Integer>(CharPositions.size()) - 1;
        Integer target = CaretCharPos;
        while (target < last && CharPositions[static_cast<size_t>(target)].DrawItemNo == stop.DrawItemNo &&
               CharPositions[static_cast<size_t>(target)].Offset < want)
          ++target;
        // p beyond the text means the stepped stop is already at the item's end, so the caret
        // stays there.
        if (p > len) {
          // At the item's end already.
        } else if (CharPositions[static_cast<size_t>(target)].DrawItemNo == stop.DrawItemNo &&
                   CharPositions[static_cast<size_t>(target)].Offset == want) {
          CaretCharPos = target;
        } else {
          Integer d, o;
          // The word's start is off this line: it is looked up by item offset, clamped to just
          // after the item's last character.
          Item2DrawItem(itemNo, std::min(p + n + 1, len + 1), d, o);
          CaretDrawItemNo = d;
          SkipMarker(true, o);
          BuildCharPositions(o - 2);
        }
      }
    }
  }
  PlaceCaret(true, false, false);
  return false;
}

bool TVLEditVLData::MoveCaretUp(bool selecting, bool noEnter) {
  if (!EnsureValidCaret()) return true;
  // f is the first draw item of the caret's line.
  Integer f = CharPositions.front().DrawItemNo;
  auto atFirstLine = [&] {
    // On the first line, Shift+Up first takes the caret to the line's start. Otherwise the view
    // scrolls to the top.
    if (selecting && CaretCharPos != 0) {
      CaretCharPos = 0;
    } else {
      VScrollTo(0);
    }
  };
  if (f == 0 || (f == 1 && GetItemStyle(DrawItems[0]->ItemNo) == vlsListMarker)) {
    atFirstLine();
    return true;
  }
  if (selecting && ParagraphSelection(*this)) {
    MoveCaretToPrevParaStart();
    return false;
  }
  // x keeps the caret's horizontal position, so the caret lands under the same spot one line up.
  const Integer x = CaretStop()->X;
  Integer q = f - 1;
  // A marker heading the previous line is passed over to the draw item before it. A marker at the
  // very top counts as the first line.
  if (GetItemStyle(DrawItems[q]->ItemNo) == vlsListMarker) {
    if (q == 0) {
      atFirstLine();
      return true;
    }
    --q;
  }
  Integer d, o;
  // Probes one pixel below the top of the target line's draw item to find the draw item and offset
  // at x.
  FindDrawItemForSel(x, DrawItems[q]->Top + 1, d, o, false);
  if (d < 0) return true;
  CaretDrawItemNo = d;
  const TVLDrawLineInfo* di = DrawItems[d];
  // Only when x falls within the found draw item's width may its item take the caret in, at x
  // measured from the item's left edge.
  if (!selecting && !noEnter && di->Left <= x && x <= di->Left + di->Width &&
      GetItem(di->ItemNo)->EnterItem(3, x - di->Left))
    return false;
  SkipMarker(true, o);
  BuildCharPositions(o - 2);
  PlaceCaret(true, false, false);
  return false;
}

bool TVLEditVLData::MoveCaretDown(bool selecting, bool noEnter) {
  if (!EnsureValidCaret()) return true;
  if (IsCaretOnLastLine()) {
    // On the last line, Shift+Down first goes to the line's last stop. Otherwise the view scrolls
    // to the bottom.
    if (selecting && CaretCharPos != static_cast<Integer>(CharPositions.size()) - 1)
      CaretCharPos = static_cast<Integer>(CharPositions.size()) - 1;
    else {
      VScrollTo(DocumentHeight);
      // A last line taller than the view (a tall table) keeps the caret's
      // top in sight.
      ScrollToCaret();
    }
    return true;
  }
  if (selecting && ParagraphSelection(*this)) {
    MoveCaretToNextParaEnd();
    return false;
  }
  const Integer x = CaretStop()->X;
  // The probe line is the draw item right after the caret line's last one.
  const Integer probe = CharPositions.back().DrawItemNo + 1;
  Integer d, o;
  FindDrawItemForSel(x, DrawItems[probe]->Top + 1, d, o, false);
  if (d < 0) return true;
  CaretDrawItemNo = d;
  const TVLDrawLineInfo* di = DrawItems[d];
  if (!selecting && !noEnter && di->Left <= x && x <= di->Left + di->Width &&
      GetItem(di->ItemNo)->EnterItem(2, x - di->Left))
    return false;
  SkipMarker(true, o);
  BuildCharPositions(o - 2);
  PlaceCaret(true, false, false);
  return false;
}

bool TVLEditVLData::MoveCaretHome(bool atDocument) {
  // The result echoes atDocument even when the caret cannot be made valid.
  if (!EnsureValidCaret()) return atDocument;
  if (atDocument) {
    CaretDrawItemNo = 0;
    Integer o = GetOffsBeforeDrawItem(0);
    SkipMarker(true, o);
    BuildCharPositions(o - 2);
    CaretCharPos = 0;
  } else {
    CaretCharPos = 0;
    // Only the stop changes: the line's stops are already built, and the caret takes its first
    // one.
    CaretDrawItemNo = CharPositions.front().DrawItemNo;
  }
  PlaceCaret(true, false, false);
  return atDocument;
}

bool TVLEditVLData::MoveCaretEnd(bool atDocument) {
  if (!EnsureValidCaret()) return atDocument;
  if (atDocument) {
    CaretDrawItemNo = DrawItems.Count() - 1;
    BuildCharPositions(GetOffsAfterDrawItem(CaretDrawItemNo) - 2);
    CaretCharPos = static_cast<Integer>(CharPositions.size()) - 1;
  } else {
    // The caret takes the current line's last stop, with no rebuild.
    CaretCharPos = static_cast<Integer>(CharPositions.size()) - 1;
    CaretDrawItemNo = CharPositions.back().DrawItemNo;
  }
  PlaceCaret(true, false, false);
  return atDocument;
}

bool TVLEditVLData::MoveCaretPageUp() {
  if (!EnsureValidCaret()) return false;
  const Integer x = CaretStop()->X;
  const Integer h = GetHeight();
  // A window of no height still moves the probe (it would never end).
  const Integer step = std::max(h / 2, 1);
  // The first probe lies two thirds of a window above the current scroll position. Later probes
  // step half a window further up. With h = 600 and an offset of 1000, the probes are at y = 600
  // and y = 300, and the loop stops at y = 0.
  Integer y = GetVOffset() - h * 2 / 3;
  while (y > 0) {
    Integer n, o;
    FindDrawItemForSel(x, y, n, o, false);
    // Only a draw item above the caret's counts. Failing every probe, the caret goes to the
    // document's start.
    if (n >= 0 && n < CaretDrawItemNo) {
      CaretDrawItemNo = n;
      SkipMarker(true, o);
      BuildCharPositions(o - 2);
      PlaceCaret(true, false, false);
      return false;
    }
    y -= step;
  }
  MoveCaretHome(true);
  return false;
}

bool TVLEditVLData::MoveCaretPageDown() {
  if (!EnsureValidCaret()) return false;
  const Integer x = CaretStop()->X;
  const Integer h = GetHeight();
  const Integer step = std::max(h / 2, 1);
  Integer y = GetVOffset() + h * 2 / 3;
  while (y < DocumentHeight) {
    Integer n, o;
    FindDrawItemForSel(x, y, n, o, false);
    // n is -1 when nothing is hit, which never passes this test. When no probe finds a later draw
    // item, the caret goes to the document's end.
    if (n > CaretDrawItemNo) {
      CaretDrawItemNo = n;
      SkipMarker(true, o);
      BuildCharPositions(o - 2);
      // The caret is placed without its own scrolling, then the view scrolls to the top of the new
      // line.
      PlaceCaret(false, false, false);
      VScrollTo(DrawItems[CaretDrawItemNo]->Top);
      return false;
    }
    y += step;
  }
  MoveCaretEnd(true);
  return false;
}

void TVLEditVLData::MoveCaretToPrevParaStart() {
  auto paraStart = [&](Integer d) {
    // Walks back to the draw item where a paragraph-starting item begins. The condition on the
    // previous draw item's item skips continuation lines of a wrapped item.
    while (d > 0 && !(GetItem(DrawItems[d]->ItemNo)->IsParaStart() &&
                      DrawItems[d - 1]->ItemNo != DrawItems[d]->ItemNo))
      --d;
    return d;
  };
  Integer d = paraStart(CaretDrawItemNo);
  // A caret already at the first stop of its paragraph's first line goes to the previous
  // paragraph's start instead.
  if (d != 0 && d == CaretDrawItemNo && CaretCharPos == 0) d = paraStart(d - 1);
  CaretDrawItemNo = d;
  Integer o = GetOffsBeforeDrawItem(d);
  SkipMarker(true, o);
  BuildCharPositions(o - 2);
  PlaceCaret(true, false, false);
}

void TVLEditVLData::MoveCaretToNextParaEnd() {
  const Integer count = DrawItems.Count();
  auto paraEnd = [&](Integer d) {
    // Walks forward to the last draw item before the next paragraph-starting item.
    while (d + 1 < count && !(GetItem(DrawItems[d + 1]->ItemNo)->IsParaStart() &&
                              DrawItems[d + 1]->ItemNo != DrawItems[d]->ItemNo))
      ++d;
    return d;
  };
  Integer d = paraEnd(CaretDrawItemNo);
  // A caret already at the end of its paragraph's last line goes to the next paragraph's end
  // instead.
  if (d != count - 1 && d == CaretDrawItemNo && IsCaretAtLineEnd()) d = paraEnd(d + 1);
  CaretDrawItemNo = d;
  BuildCharPositions(GetOffsAfterDrawItem(d) - 2);
  PlaceCaret(true, false, false);
}

// ---------------------------------------------------------------------------
// Selection that follows the caret

void TVLEditVLData::StartSelectionAtCaret() {
  // Anchors an empty selection at the caret's stop, only when no selection exists yet.
  if (SelectionExists() || !CaretStop()) return;
  const TVLCharPos* stop = CaretStop();
  SelStartDrawItem = SelEndDrawItem = stop->DrawItemNo;
  SelStartOffs = SelEndOffs = stop->Offset;
}

void TVLEditVLData::ExtendSelectionToCaret() {
  const TVLCharPos* stop = CaretStop();
  if (!stop) return;
  // Without an anchor, the selection starts at the caret, so the first extension gives an empty
  // range.
  if (SelStartDrawItem < 0) {
    SelStartDrawItem = stop->DrawItemNo;
    SelStartOffs = stop->Offset;
  }
  SelEndDrawItem = stop->DrawItemNo;
  SelEndOffs = stop->Offset;
  CaretToSelectionEnd();
  DoSelect();
}

void TVLEditVLData::CaretToSelectionEnd() {
  if (SelEndDrawItem < 0) return;
  // A selection end on a marker draw item moves to the start of the draw item after it, so the
  // caret never rests on a marker.
  if (GetItemStyle(DrawItems[SelEndDrawItem]->ItemNo) == vlsListMarker &&
      SelEndDrawItem + 1 < DrawItems.Count()) {
    ++SelEndDrawItem;
    SelEndOffs = GetOffsBeforeDrawItem(SelEndDrawItem);
  }
  CaretDrawItemNo = SelEndDrawItem;
  BuildCharPositions(SelEndOffs - 2);
  PlaceCaret(true, false, false);
}

void TVLEditVLData::GetDrawItemSelBounds(bool normalize, Integer& startNo, Integer& startOffs, Integer& endNo,
                                         Integer& endOffs) const {
  TVellumVLData::GetDrawItemSelBounds(normalize, startNo, startOffs, endNo, endOffs);
  // When the base class reports no selection, the bounds collapse to the caret's stop. Callers
  // then always get a range when a valid caret exists.
  if (startNo >= 0) return;
  const TVLCharPos* stop = CaretStop();
  if (!stop || stop->DrawItemNo < 0 || stop->DrawItemNo >= DrawItems.Count()) return;
  startNo = endNo = stop->DrawItemNo;
  startOffs = endOffs = stop->Offset;
}

bool TVLEditVLData::IsCaretAtParaEnd() {
  const TVLCharPos* stop = CaretStop();
  if (!stop || !IsCaretAtLineEnd() || stop->DrawItemNo < 0 || stop->DrawItemNo >= DrawItems.Count()) return false;
  const TVLDrawLineInfo* di = DrawItems[stop->DrawItemNo];
  const Integer n = di->ItemNo;
  // The paragraph only ends here if no item follows, or if the next item starts a new paragraph.
  if (n + 1 < GetItemCount() && !GetItem(n + 1)->IsParaStart()) return false;
  // Text items compare the caret's 1-based character position against the item's end offset.
  // Non-text items use the stop's offset directly.
  const Integer pos = GetItemStyle(n) >= 0 ? di->TextOffset + stop->Offset - 1 : stop->Offset;
  return pos >= GetItemEndOffset(n);
}
