// Layout: items into lines of draw items, the document's width and height.
#include "platform/base/SysUtils.h"
#include "platform/base/Wipe.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLUni.h"
#include "richtext/view/VLFormattedDataState.h"

#include <algorithm>
#include <span>

namespace {

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

TParaInfo* ParaOf(TVLStyle* style, TCustomVLItemInfo* item) { return style->ParaStyles->Items(item->ParaNo); }

// The last place before p[n] where the line may break (after that unit) in
// a text of length units with what lies around it, -1 when none. Spaces the
// text starts with end a word before it, unless the rules keep it with what
// precedes them.
Integer UnicodeBreakBefore(const char16_t* p, Integer n, Integer length, const TVLBreakContext& around) {
  const char16_t* r = FindLineBreak(p, n, length, around);
  if (r && r < p + n) return static_cast<Integer>(r - p);
  Integer k = 0;
  while (k < n && p[k] == u' ') ++k;
  if (k > 0 && !MayBreakAtSpace(p, 0, length, around)) return -1;
  return k - 1;
}

// Whether a line may break between p[i - 1] and p[i] in a text of length
// units: at spaces as the breaker decides there.
bool BreaksBetween(const char16_t* p, Integer i, Integer length, const TVLBreakContext& around) {
  if (p[i] == u' ') return MayBreakAtSpace(p, i, length, around);
  if (p[i - 1] == u' ') return MayBreakAtSpace(p, i - 1, length, around);
  // Never inside a double-byte character; after one, as after its character.
  const bool trail = around.TrailUnits;
  if (IsTrailByteUnit(p[i], trail)) return false;
  return IsLineBreakBetween(p[CharStart(p, i - 1, trail)], p[i]);
}

// The last character of a text that is not a space (its index, -1 when
// none), the character before that (0: none) and whether spaces follow it.
struct TLastChar {
  Integer At = -1;
  char16_t Prev = 0;
  bool Spaced = false;
};
TLastChar LastChar(std::u16string_view t, Integer end, bool trail) {
  TLastChar r;
  Integer j = end - 1;
  while (j >= 0 && t[static_cast<size_t>(j)] == u' ') --j;
  r.Spaced = j < end - 1;
  if (j < 0) return r;
  r.At = CharStart(t.data(), j, trail);
  if (r.At > 0) r.Prev = t[static_cast<size_t>(CharStart(t.data(), r.At - 1, trail))];
  return r;
}

bool IsAsciiLetter(char16_t c) { return static_cast<char16_t>((c | 0x20) - u'a') < 26; }

// MayBreakBefore with its common case answered here: a word of letters
// after a letter, right after it or after one space.
bool BreaksBeforeText(const char16_t* p, Integer n, const TVLBreakContext& around) {
  if (!around.Before) return true;
  if (n > 1 && IsAsciiLetter(around.Before)) {
    if (IsAsciiLetter(p[0])) return around.SpacedBefore;
    if (p[0] == u' ' && IsAsciiLetter(p[1])) return true;
  }
  return MayBreakBefore(p, n, around);
}

// UnicodeBreakBefore in the common case, asking nothing of the context: a
// word of letters that does not fit after a single space between letters
// breaks at that space (-1: not that case).
Integer SpaceBetweenLettersBefore(const char16_t* p, Integer n) {
  if (!IsAsciiLetter(p[n])) return -1;
  Integer s = n - 1;
  while (s > 0 && IsAsciiLetter(p[s])) --s;
  return s > 0 && p[s] == u' ' && IsAsciiLetter(p[s - 1]) ? s : -1;
}

bool NoWrap(const TVLFormatState& st, TParaInfo* para) { return !st.WrapsAll && para->Options.Contains(vlpaoNoWrap); }

}  // namespace

// ---------------------------------------------------------------------------
// The driver.

void TCustomVLFormattedData::Format(bool onlyResized, bool force, bool noScroll, Integer depth,
                                    TCanvas* canvas, bool onlyTail, bool itemFlag) {
  if (SkipFormat) {
    SkipFormat = false;
    return;
  }
  if (depth > 1 || !GetStyle() || (FState & vlstDoNotFormat)) return;
  if (!canvas) canvas = GetCanvas();
  // The whole document laid out at its owner's request: items that keep
  // their layout between runs (tables) measure everything again.
  if (depth == 0 && itemFlag && !onlyResized)
    for (Integer i = 0; i < GetItemCount(); ++i) GetItem(i)->LayoutAnew();
  if (depth == 0) FState |= vlstDoNotFormat;
  ResetMeasuring();
  TVLMeasuringRun run(*this);

  // What the resize mode and the tail mode restore afterwards.
  Integer selSI = -1, selSO = -1, selEI = -1, selEO = -1;
  TCustomVLItemInfo* topItem = nullptr;
  Integer topDelta = 0, topOffs = 0;
  const Integer savedVOffset = GetVOffset();
  if (depth == 0 && onlyResized) {
    GetSelBounds(false, selSI, selSO, selEI, selEO);
    if (!noScroll && DrawItems.Count() > 0) {
      const TResizeAnchor& a = FResizeAnchor;
      if (a.Shown == savedVOffset && a.ItemCount == GetItemCount() && a.ItemNo >= 0 && a.ItemNo < GetItemCount() &&
          GetItem(a.ItemNo) == a.Item) {
        topItem = GetItem(a.ItemNo);
        topOffs = a.Offs;
        topDelta = a.Delta;
      } else {
        const Integer n = std::min(FindDrawItemAtY(savedVOffset, 1), DrawItems.Count() - 1);
        topItem = GetItem(DrawItems[n]->ItemNo);
        topOffs = DrawItems[n]->TextOffset;
        topDelta = savedVOffset - DrawItems[n]->Top;
      }
    }
  }
  FResizeAnchor.Shown = -1;
  bool anchored = false;

  TVLFormatState st;
  st.Canvas = canvas;
  st.Style = GetStyle();
  st.Flags = GetLayoutFlags();
  st.ItemFlag = itemFlag;
  st.SharedItems = ShareItems();
  st.WrapsAll = KeepsItsWidth();
  bool laidOut = false;
  try {
    GetResolutionInfo(canvas, st.Res);
    st.Res.ScaledLeftMargin = st.Res.ToDeviceX(GetLeftMargin());
    st.Res.ScaledRightMargin = st.Res.ToDeviceX(GetRightMargin());
    Integer paraStart = 0;
    const Integer minDocWidth =
        KeepsItsWidth() ? 0
                        : MinItemsWidth(0, GetItemCount() - 1, canvas, st.Res.IsScreen() ? nullptr : &st.Res, paraStart);
    const Integer viewWidth = ViewTextWidth(st.Res);
    const Integer newDocWidth = std::max(viewWidth, minDocWidth);
    Integer newTextWidth;
    if (!GetOptions().Contains(vloClientTextWidth)) {
      const Integer maxText = st.Res.ToDeviceX(GetMaxTextWidth());
      newTextWidth = GetMaxTextWidth() > 0 && maxText < newDocWidth ? maxText : newDocWidth;
    } else {
      newTextWidth = viewWidth;
    }
    if (!onlyResized || force || newDocWidth != DocumentWidth || newTextWidth != TextWidth) {
      DocumentWidth = newDocWidth;
      TextWidth = newTextWidth;
      laidOut = true;
      RunFormat(st, onlyTail);
    }
    // An item laid out wider than its minimum said (a table whose cells
    // changed since it was measured) widens the document to it, as far as
    // the view scrolls.
    const bool out = SticksOut(0, DrawItems.Count() - 1);
    if (out) DocumentWidth = LinesRight(0, DrawItems.Count() - 1) - GetLeftMargin();
    // Whether the lines stand at other widths is found when a table asks
    // (-2), not at every layout.
    if (laidOut) FSteady = {!onlyTail && !out ? -2 : -1, -1, DocumentWidth, minDocWidth, GetItemCount(), DrawItems.Count()};
    // Report the size; a scroll bar that appears or vanishes changes the
    // visible width, and the layout runs once more for it.
    const Integer oldW = GetWidth(), oldH = GetHeight();
    SkipFormat = true;
    SetDocumentSize(GetLeftMargin() + DocumentWidth + GetRightMargin(), DocumentHeight, true);
    SkipFormat = false;
    if (GetWidth() != oldW || GetHeight() != oldH) {
      FState &= ~vlstDoNotFormat;
      Format(onlyResized, force, false, depth + 1, canvas, false, itemFlag);
      if (depth == 0) FState |= vlstDoNotFormat;
    }
    if (depth == 0) {
      if (onlyResized && !noScroll) {
        Integer y = 0;
        const Integer itemNo = topItem ? GetItemNo(topItem) : -1;
        Integer n = Item2FirstDrawItem(itemNo);
        if (n >= 0) {
          // The piece of the item that starts where the kept line started.
          while (n + 1 < DrawItems.Count() && DrawItems[n + 1]->ItemNo == itemNo &&
                 DrawItems[n + 1]->TextOffset <= topOffs)
            ++n;
          y = DrawItems[n]->Top + topDelta;
          FResizeAnchor = {topItem, itemNo, GetItemCount(), topOffs, topDelta, -1};
          anchored = true;
        }
        VScrollTo(std::max(y, 0));
      }
      AdjustChildrenCoords();
      if (onlyTail) VScrollTo(GetOptions().Contains(vloScrollToEnd) ? DocumentHeight : savedVOffset);
      if (onlyResized) StoreSelBounds(selSI, selSO, selEI, selEO);
      else if (SelStartDrawItem >= DrawItems.Count() || SelEndDrawItem >= DrawItems.Count())
        Deselect(nullptr, false);
      if (anchored) FResizeAnchor.Shown = GetVOffset();
    }
  } catch (...) {
    SkipFormat = false;
    // The run that was laying out when it failed (the innermost) tells what
    // was finished: only those items count as laid out; the others lose
    // their draw items and say so.
    if (laidOut && !FLayoutFailed) {
      FLayoutFailed = true;
      const Integer last = st.LastFinished;
      Integer keep = DrawItems.Count();
      while (keep > 0 && DrawItems[keep - 1]->ItemNo > last) --keep;
      DrawItems.RemoveRange(keep, DrawItems.Count() - 1);
      if (!st.SharedItems)
        for (Integer i = last + 1; i < GetItemCount(); ++i) GetItem(i)->DrawItemNo = -1;
      LastFormattedItem = last;
    }
    if (depth == 0) {
      FLayoutFailed = false;
      FState &= ~vlstDoNotFormat;
      AfterFormat(0, GetItemCount() - 1, false);
    }
    throw;
  }
  if (depth == 0) {
    FState &= ~vlstDoNotFormat;
    LastFormattedItem = GetItemCount() - 1;
    AfterFormat(0, GetItemCount() - 1, false);
  }
}

void TCustomVLFormattedData::NoteSteady(const TVLFormatState& st, Integer minDocWidth) {
  FSteady.From = -1;
  const Integer n = GetItemCount(), count = DrawItems.Count();
  TVLStyle* style = GetStyle();
  // Only a nested document (a cell) is laid out again at another width
  // with its items unchanged.
  if (KeepsItsWidth() || n == 0 || count == 0 || !style || !GetParentData()) return;
  for (Integer i = 0; i < n; ++i) {
    TCustomVLItemInfo* item = GetItem(i);
    const Integer styleNo = GetItemActualStyle(item);
    // Text alone; links are listed with their places, and other alignments
    // and right to left place the text by the line's width.
    if (styleNo < 0 || style->TextStyles->Items(styleNo)->Jump || ParaOf(style, item)->Alignment != vlaLeft ||
        VLGetParaBiDiMode(style, item->ParaNo, GetBiDiMode()) != vlbdUnspecified)
      return;
  }
  // A wrapped line keeps its break while the breaker, given more room for
  // its last piece, would still end it where it ends: the breaker fits
  // characters first and then picks its break among them, so each count of
  // characters that could fit is tried, as it decides, up to the first that
  // ends the line elsewhere. The least room over the lines that this needs,
  // as the text width, bounds the widths the lines stand at.
  const bool swallow = (GetLayoutFlags() & vllfSwallowSpaces) != 0;
  Integer slack = INT32_MAX;
  Integer lineStart = 0;
  for (Integer i = 1; i < count; ++i) {
    const TVLDrawLineInfo* q = DrawItems[i];
    if (!q->StartsNewLine) continue;
    const TVLDrawLineInfo* start = DrawItems[lineStart];
    lineStart = i;
    TCustomVLItemInfo* next = GetItem(q->ItemNo);
    if (!next->GetSameAsPrev() && q->TextOffset == 1) continue;  // a paragraph or a line break
    const TVLDrawLineInfo* p = DrawItems[i - 1];
    const TVLMeasuredText& text = MeasureItemText(st.Canvas, p->ItemNo);
    const Integer len = static_cast<Integer>(text.Extents.size());
    const Integer pos = p->TextOffset - 1;
    if (pos < 0 || pos + p->Length > len || static_cast<Integer>(text.Text.size()) != len) return;
    // The line's right end as NewLine set it.
    Integer left = 0, right = 0, paraStart = -1;
    TCustomVLItemInfo* first = GetItem(start->ItemNo);
    GetLineIndents(start->ItemNo, !first->GetSameAsPrev() && start->TextOffset == 1, paraStart, right, left);
    const Integer lineRight =
        st.Res.ToDeviceX(left) + st.Res.ScaledLeftMargin + TextWidth - st.Res.ToDeviceX(left + right);
    // What one more character than fits needs.
    const auto excess = [&](std::span<const Integer> e, Integer from, Integer x, Integer& fits, Integer& result) {
      const Integer base = from > 0 ? e[static_cast<size_t>(from - 1)] : 0;
      const int64_t limit = static_cast<int64_t>(base) + std::max(lineRight - x, 0);
      const auto end = std::upper_bound(e.begin() + from, e.end(), limit, [](int64_t v, Integer w) { return v < w; });
      // Everything fitted and the line broke for what follows (a word
      // going on in the next item): not bounded here.
      if (end == e.end()) return false;
      fits = static_cast<Integer>(end - e.begin()) - from;
      result = x + *end - base - lineRight;
      return true;
    };
    // Where the breaker ends a piece of the text c[0, remaining) placed
    // with f of its characters fitting: remaining when it takes the rest,
    // -1 when the piece goes to the next line (mustTake: it starts the line).
    const auto pieceEnd = [&](const char16_t* c, Integer remaining, const TVLBreakContext& around, bool mustTake,
                              bool nextContinues, Integer f) -> Integer {
      if (swallow) {
        Integer e = f;
        while (e < remaining && c[e] == u' ') ++e;
        // The rest hangs past the line's end, unless the rules keep what
        // follows with the line's last word.
        if (e == remaining && (e == f || MayBreakAtSpace(c, f, remaining, around))) return remaining;
      }
      if (f == 0) {
        if (!mustTake) return -1;
        f = FirstCharUnits(c, remaining, around.TrailUnits);
      }
      Integer brk = -1;
      if (swallow && c[f] == u' ' && (remaining - f > 1 || nextContinues) && MayBreakAtSpace(c, f, remaining, around))
        brk = f;
      else
        brk = UnicodeBreakBefore(c, f, remaining, around);
      // None: a word that starts the line is split where it is full, any
      // other goes to the next line.
      if (brk < 0) return mustTake ? f : -1;
      if (!swallow || (brk == 0 && (mustTake || remaining == 1)) || c[brk] != u' ') return brk + 1;
      return brk;
    };
    // The least count of characters past fits (which gives what the line
    // has now) at which the piece ends elsewhere; counts past the next 256
    // characters are not tried, the bound staying below them.
    const auto nextChange = [](Integer fits, Integer remaining, auto&& same) {
      Integer f = fits + 1;
      const Integer last = std::min(remaining, fits + 256);
      while (f < last && same(f)) ++f;
      return f;
    };
    const auto continues = [&](Integer itemNo) { return itemNo + 1 < n && !IsFromNewLine(itemNo + 1); };
    // Spaces that end the piece's text and that the rules keep with what
    // follows them ("revoir " and "?" in the next item): the layout decides
    // there by more than the piece, and the lines are laid out again.
    if (len <= pos) return;
    const TVLBreakContext around = BreakContext(st.Canvas, p->ItemNo, text.Text, pos, len);
    if (around.After && text.Text.back() == u' ' && !MayBreakAtSpace(text.Text.data() + pos, len - 1 - pos, len - pos, around))
      return;
    if (pos + p->Length < len) {
      // The line broke inside the piece's text (spaces at the break go with
      // it).
      const Integer remaining = len - pos;
      const char16_t* c = text.Text.data() + pos;
      const bool mustTake = p == start, nextContinues = continues(p->ItemNo);
      const auto end = [&](Integer f) { return pieceEnd(c, remaining, around, mustTake, nextContinues, f); };
      Integer fits = 0, room = 0;
      const Integer base = pos > 0 ? text.Extents[static_cast<size_t>(pos - 1)] : 0;
      if (!excess(text.Extents, pos, p->Left, fits, room)) {
        // All of it fitted and the line broke before a word that goes on in
        // the next items: it stands until that word fits too.
        TVLBreakContext end;
        ContextBefore(st.Canvas, p->ItemNo, text.Text, len, end);
        const Integer glued = GluedAfter(st.Canvas, p->ItemNo, end, INT32_MAX, nullptr);
        if (glued == 0) return;
        slack = std::min(slack, p->Left + text.Extents[static_cast<size_t>(len - 1)] - base + glued - lineRight);
      } else {
        if (end(fits) != p->Length) return;
        const Integer f = nextChange(fits, remaining, [&](Integer k) { return end(k) == p->Length; });
        slack = std::min(slack, p->Left + text.Extents[static_cast<size_t>(pos + f - 1)] - base - lineRight);
      }
    }
    if (q->ItemNo != p->ItemNo) {
      // The next item's text, which did not fit after the piece.
      if (q->ItemNo != p->ItemNo + 1) return;
      const TVLMeasuredText& after = MeasureItemText(st.Canvas, q->ItemNo);
      const Integer remaining = static_cast<Integer>(after.Extents.size());
      const Integer x = p->Left + p->Width;
      Integer fits = 0, room = 0;
      if (remaining == 0 || !excess(after.Extents, 0, x, fits, room)) return;
      // Placed after a whole piece where the line may break, it stays on
      // the line from the count of characters that gives it a break; else
      // one more character may.
      const char16_t* c = after.Text.data();
      const bool whole = static_cast<Integer>(after.Text.size()) == remaining;
      const TVLBreakContext nextAround =
          whole ? BreakContext(st.Canvas, q->ItemNo, after.Text, 0, remaining)
                : TVLBreakContext{.TrailUnits = after.TrailUnits};
      const bool clean = pos + p->Length == len && whole && MayBreakBefore(c, remaining, nextAround);
      const bool nextContinues = continues(q->ItemNo);
      const auto end = [&](Integer f) { return pieceEnd(c, remaining, nextAround, false, nextContinues, f); };
      if (clean && end(fits) < 0) {
        const Integer f = nextChange(fits, remaining, [&](Integer k) { return end(k) < 0; });
        room = x + after.Extents[static_cast<size_t>(f - 1)] - lineRight;
      }
      slack = std::min(slack, room);
    } else if (q->TextOffset < p->TextOffset + p->Length) {
      return;
    }
  }
  if (slack <= 0) return;
  FSteady = {TextWidth, slack == INT32_MAX ? INT32_MAX : TextWidth + slack, DocumentWidth, minDocWidth, n, count};
}

bool TCustomVLFormattedData::KeepLinesAtWidth(TCanvas* canvas) {
  if (FSteady.From == -1 || SkipFormat || (FState & vlstDoNotFormat) || !GetStyle() ||
      FSteady.Items != GetItemCount() || FSteady.Draws != DrawItems.Count())
    return false;
  if (!canvas) canvas = GetCanvas();
  TVLResolutionInfo res;
  GetResolutionInfo(canvas, res);
  if (FSteady.From == -2) {
    // The lines as the last layout left them, measured as it measured.
    TVLFormatState st;
    st.Canvas = canvas;
    st.Res = res;
    st.Res.ScaledLeftMargin = st.Res.ToDeviceX(GetLeftMargin());
    st.Res.ScaledRightMargin = st.Res.ToDeviceX(GetRightMargin());
    ResetMeasuring();
    TVLMeasuringRun run(*this);
    NoteSteady(st, FSteady.MinWidth);
    if (FSteady.From < 0) return false;
  }
  // The widths as Format sets them.
  const Integer viewWidth = ViewTextWidth(res);
  const Integer docWidth = std::max(viewWidth, FSteady.MinWidth);
  Integer textWidth = viewWidth;
  if (!GetOptions().Contains(vloClientTextWidth)) {
    const Integer maxText = res.ToDeviceX(GetMaxTextWidth());
    textWidth = GetMaxTextWidth() > 0 && maxText < docWidth ? maxText : docWidth;
  }
  if (textWidth < FSteady.From || textWidth >= FSteady.To || docWidth < FSteady.DocFrom) return false;
  DocumentWidth = docWidth;
  TextWidth = textWidth;
  FResizeAnchor.Shown = -1;
  const Integer oldW = GetWidth(), oldH = GetHeight();
  SkipFormat = true;
  SetDocumentSize(GetLeftMargin() + DocumentWidth + GetRightMargin(), DocumentHeight, true);
  SkipFormat = false;
  // A scroll bar that came or went changes the width: laid out whole.
  if (GetWidth() != oldW || GetHeight() != oldH) {
    Format(false, true, false, 0, canvas, false, false);
    return true;
  }
  if (SelStartDrawItem >= DrawItems.Count() || SelEndDrawItem >= DrawItems.Count()) Deselect(nullptr, false);
  AfterFormat(0, GetItemCount() - 1, false);
  return true;
}

void TCustomVLFormattedData::RunFormat(TVLFormatState& st, bool onlyTail) {
  Integer first = 0;
  if (!onlyTail) {
    ClearDrawLines();
    st.Baseline = GetTopMargin();
  } else {
    first = LastFormattedItem + 1;
    st.Baseline = DocumentHeight - GetBottomMargin();
    if (LastFormattedItem >= 0 && LastFormattedItem < GetItemCount())
      st.Baseline -= st.Res.ToDeviceY(ParaOf(st.Style, GetItem(LastFormattedItem))->SpaceAfter);
    st.LastFinished = LastFormattedItem;
  }
  st.InsertAt = DrawItems.Count();
  const Integer firstNew = st.InsertAt;
  if (first < GetItemCount()) {
    st.ParaStartItem = GetParaStartItem(first);
    FormatItems(st, first, GetItemCount() - 1);
  }
  if (!(FState & vlstOpenEndedLastLine)) FinishLine(st, true);
  else FinishLine(st, false);
  DigestDrawItems(firstNew - 1, DrawItems.Count() - 1);
  Integer h = VLCheckedAdd(GetBottomMargin(), st.Baseline);
  h = VLCheckedAdd(h, st.LineDescent + st.PendingSpace);
  if (GetItemCount() > 0)
    h = VLCheckedAdd(h, st.Res.ToDeviceY(ParaOf(st.Style, GetItem(GetItemCount() - 1))->SpaceAfter));
  DocumentHeight = h;
  AdjustVScrollStep();
  for (auto& j : Jumps) {
    // An area of a nested document lies at that document's draw item.
    TCustomVLFormattedData* owner = j->VLData ? j->VLData : this;
    if (j->DrawItemNo < 0 || j->DrawItemNo >= owner->DrawItems.Count()) continue;
    Integer ox = 0, oy = 0;
    owner->GetOrigin(ox, oy);
    j->Left = owner->DrawItems[j->DrawItemNo]->Left + ox;
    j->Top = owner->DrawItems[j->DrawItemNo]->Top + oy;
  }
}

void TCustomVLFormattedData::FormatItems(TVLFormatState& st, Integer first, Integer last) {
  for (Integer i = first; i <= last; ++i) {
    // A layout is never stopped half way: the answer is the caller's to keep.
    if (OnWork && (i - first) % 4096 == 4095) OnWork(i - first, last - first + 1);
    TCustomVLItemInfo* item = i == st.NextNo ? st.Next : GetItem(i);
    st.Item = item;
    st.ItemNo = i;
    st.Para = nullptr;
    if (item->IsParaStart() || i == 0) st.ParaStartItem = i;
    FormatOneItem(st, i);
    st.LastFinished = i;
  }
}

void TCustomVLFormattedData::FormatOneItem(TVLFormatState& st, Integer itemNo) {
  TCustomVLItemInfo* item = itemNo == st.ItemNo ? st.Item : GetItem(itemNo);
  const Integer styleNo = GetItemActualStyle(item);
  if (styleNo < 0) {
    if (!dynamic_cast<TVLRectItemInfo*>(item)) FormatFullLineItem(st, itemNo);
    else FormatRectItem(st, itemNo);
    return;
  }
  // The display text and its extents, measured once for the item.
  const TVLMeasuredText& measured =
      itemNo == st.NextNo && st.NextText ? *st.NextText : MeasureItemText(st.Canvas, itemNo);
  st.Para = ParaOf(st.Style, item);
  SelectTextStyle(st, styleNo, itemNo);
  st.TextItemNo = itemNo;
  st.Text = measured.Text;
  st.TrailUnits = measured.TrailUnits;
  st.Ext = measured.Extents;
  const Integer len = static_cast<Integer>(st.Text.size());
  if (st.Para->Alignment != vlaJustify || len == 0) {
    FormatTextPiece(st, itemNo, 0, len);
    return;
  }
  // Justified paragraphs: every word (with the space before it) is a piece;
  // words the rules keep together across a space ("revoir ?") are one.
  const TVLBreakContext around = BreakContext(st.Canvas, itemNo, st.Text, 0, len);
  Integer start = 0;
  while (start < len) {
    Integer end = start;
    if (st.Char(end) == u' ') ++end;
    while (end < len && st.Char(end) != u' ') ++end;
    while (end < len && !MayBreakAtSpace(st.Text.data(), end, len, around)) {
      while (end < len && st.Char(end) == u' ') ++end;
      while (end < len && st.Char(end) != u' ') ++end;
    }
    FormatTextPiece(st, itemNo, start, end - start);
    start = end;
  }
}

void TCustomVLFormattedData::SelectTextStyle(TVLFormatState& st, Integer styleNo, Integer itemNo) {
  if (styleNo == st.CurTextStyle) return;
  const TVLBiDiMode bidi = VLGetItemBiDiMode(*Items, st.Style, itemNo, GetBiDiMode());
  st.TM = TextStyleMetrics(st.Canvas, styleNo, bidi);
  const TFontInfo* fi = st.Style->TextStyles->Items(styleNo);
  st.VShiftPx = MulDiv(st.TM.tmHeight, fi->VShift, 100);
  st.ExternalLeading = (st.Flags & vllfExternalLeading) ? st.TM.tmExternalLeading : 0;
  st.CurTextStyle = styleNo;
}

void TCustomVLFormattedData::InsertDrawItem(TVLFormatState& st, std::unique_ptr<TVLDrawLineInfo> d) {
  VLCheckedAdd(d->Top, d->Height);
  VLCheckedAdd(d->Left, d->Width);
  if (d->StartsNewLine) st.LineStart = st.InsertAt;
  DrawItems.Insert(st.InsertAt, std::move(d));
  ++st.InsertAt;
}

void TCustomVLFormattedData::RaiseBaseline(TVLFormatState& st, Integer ascent) {
  if (ascent <= st.LineAscent) return;
  const Integer delta = ascent - st.LineAscent;
  if (st.LineStart >= 0)
    for (Integer i = st.LineStart; i < st.InsertAt; ++i)
      DrawItems[i]->Top = VLCheckedAdd(DrawItems[i]->Top, delta);
  st.Baseline = VLCheckedAdd(st.Baseline, delta);
  st.LineAscent = ascent;
}

Integer TCustomVLFormattedData::ParaSpaceAfter(TVLFormatState& st, Integer itemNo) {
  return st.Res.ToDeviceY(ParaOf(st.Style, GetItem(itemNo))->SpaceAfter);
}

Integer TCustomVLFormattedData::ParaSpaceBefore(TVLFormatState& st, Integer itemNo) {
  return st.Res.ToDeviceY(ParaOf(st.Style, GetItem(itemNo))->SpaceBefore);
}

// A paragraph's last line loses the space it ends with.
void TCustomVLFormattedData::TrimLastSpace(TVLFormatState& st) {
  if (!st.SpaceConsumed && st.InsertAt > st.TrimFloor) {
    const Integer last = st.InsertAt - 1;
    TVLDrawLineInfo* d = DrawItems[last];
    const Integer lastStyle = GetItemStyle(d->ItemNo);
    const bool afterMarker = last > 0 && GetItemStyle(DrawItems[last - 1]->ItemNo) == vlsListMarker;
    if (lastStyle >= 0 && d->Length > 0 && !d->StartsNewLine && !afterMarker) {
      WideString text = GetDisplayText(d->ItemNo);
      const TWipeTextOnExit<char16_t> wipe(text, IsSensitive());
      const size_t endPos = static_cast<size_t>(d->TextOffset + d->Length - 2);
      // A space alone in a run of its own (typed at the paragraph's end in
      // another style) keeps its piece: with none the caret could not stand
      // after it, and the next key would go before it.
      const bool ownRun = d->Length == 1 && DrawItems[last - 1]->ItemNo != d->ItemNo;
      if (endPos < text.size() && text[endPos] == u' ' && !ownRun) {
        if (d->Length == 1) {
          DrawItems.Delete(last);
          --st.InsertAt;
        } else {
          --d->Length;
          // Measured again in its own style.
          UseTextStyle(st.Canvas, lastStyle, VLGetItemBiDiMode(*Items, st.Style, d->ItemNo, GetBiDiMode()));
          std::vector<Integer> e;
          MeasureDisplayText(st.Canvas, text.substr(static_cast<size_t>(d->TextOffset - 1),
                                                     static_cast<size_t>(d->Length)),
                             HoldsTrailUnits(GetItem(d->ItemNo)), e);
          d->Width = e.empty() ? 0 : e.back();
        }
        st.SpaceConsumed = true;
      }
    }
  }
}

void TCustomVLFormattedData::NewLine(TVLFormatState& st, Integer itemNo, bool trim) {
  if (trim) TrimLastSpace(st);
  FinishLine(st, st.NewParaPending);
  Integer left = 0, right = 0;
  GetLineIndents(itemNo, st.NewParaPending, st.ParaStartItem, right, left);
  const bool current = itemNo == st.ItemNo && st.Para;
  TCustomVLItemInfo* item = current ? st.Item : GetItem(itemNo);
  if (st.NewParaPending && !item->GetBR()) {
    if (itemNo > 0) st.LineDescent = VLCheckedAdd(st.LineDescent, ParaSpaceAfter(st, itemNo - 1));
    st.LineDescent = VLCheckedAdd(st.LineDescent, ParaSpaceBefore(st, itemNo));
  }
  const bool noWrap = NoWrap(st, current ? st.Para : ParaOf(st.Style, item));
  st.SplitsWord = false;
  st.LineWidth = (noWrap ? DocumentWidth : TextWidth) - st.Res.ToDeviceX(left + right);
  st.LeftEdge = st.Res.ToDeviceX(left) + st.Res.ScaledLeftMargin;
}

void TCustomVLFormattedData::FormatTextPiece(TVLFormatState& st, Integer itemNo, Integer offs,
                                             Integer len) {
  TCustomVLItemInfo* item = itemNo == st.ItemNo ? st.Item : GetItem(itemNo);
  const Integer styleNo = GetItemActualStyle(item);
  const TFontInfo* fi = st.Style->TextStyles->Items(styleNo);
  const bool jump = fi->Jump;
  if (!item->GetSameAsPrev() && offs == 0) st.NewParaPending = true;
  SelectTextStyle(st, styleNo, itemNo);
  const Integer ascent = st.TM.tmAscent + st.ExternalLeading + st.VShiftPx;
  const Integer descent = st.TM.tmDescent - st.VShiftPx;
  const bool swallow = (st.Flags & vllfSwallowSpaces) != 0;
  const bool noWrap = NoWrap(st, itemNo == st.ItemNo && st.Para ? st.Para : ParaOf(st.Style, item));
  // A list's marker is a word of its own: the text after it goes to the
  // next line when its first word does not fit beside it (a narrow cell).
  // Only a word no line could hold is split beside the marker, where that
  // line is full. Asked only when the item's start does not fit there; it
  // captures nothing, so the common case builds no closure.
  const auto splitsBesideMarker = [](TCustomVLFormattedData& d, TVLFormatState& st, Integer itemNo) {
    if (itemNo == 0 || d.GetItemStyle(itemNo - 1) != vlsListMarker) return false;
    Integer left = 0, right = 0, paraStart = st.ParaStartItem;
    d.GetLineIndents(itemNo, false, paraStart, right, left);
    const Integer line = d.TextWidth - st.Res.ToDeviceX(left + right);
    const Integer len = static_cast<Integer>(st.Text.size());
    Integer end = 1;
    while (end < len && !BreaksBetween(st.Text.data(), end, len, {.TrailUnits = st.TrailUnits})) ++end;
    Integer word = st.Width(0, end);
    if (end == len && word <= line) word = VLCheckedAdd(word, d.GluedWidth(st, itemNo, line - word));
    return word > line;
  };

  auto place = [&](Integer from, Integer count, bool lineStart) {
    auto d = std::make_unique<TVLDrawLineInfo>();
    d->ItemNo = itemNo;
    d->TextOffset = from + 1;
    d->Length = count;
    d->Width = count > 0 ? st.Width(from, count) : 0;
    d->Height = st.TM.tmHeight;
    if (lineStart) {
      d->StartsNewLine = true;
      st.Baseline = VLCheckedAdd(st.Baseline, st.PendingSpace);
      d->Top = VLCheckedAdd(st.Baseline, st.LineDescent);
      st.LineAscent = ascent;
      st.Baseline = VLCheckedAdd(d->Top, ascent);
      st.LineDescent = descent;
    } else {
      RaiseBaseline(st, ascent);
      d->Top = st.Baseline - ascent;
      st.LineDescent = std::max(st.LineDescent, descent);
    }
    d->Left = VLCheckedAdd(st.LeftEdge, st.X);
    const Integer width = d->Width, n = st.InsertAt;
    // The item's first piece: it starts after a space swallowed at a line
    // break when the item begins with one.
    if (!st.SharedItems && (from == 0 || n == 0 || DrawItems[n - 1]->ItemNo != itemNo)) item->DrawItemNo = n;
    if ((st.Flags & vllfCollectJumps) && jump && count > 0) {
      auto j = std::make_unique<TVLJumpInfo>();
      j->Width = width;
      j->Height = d->Height;
      // Pieces of one item share its id; NextJumpNo grows once the item's
      // first piece is placed.
      j->JumpID = offs == 0 ? NextJumpNo : NextJumpNo - 1;
      j->DrawItemNo = n;
      j->Cursor = fi->JumpCursor;
      j->VLData = this;
      Jumps.push_back(std::move(j));
    }
    InsertDrawItem(st, std::move(d));
    st.X = VLCheckedAdd(st.X, width);
    st.NewParaPending = false;
  };

  if (len == 0) {
    const bool lineStart = !item->GetSameAsPrev() || st.NoLineYet;
    if (lineStart) {
      NewLine(st, itemNo, false);
      st.X = 0;
    }
    place(offs, 0, lineStart);
    if (jump) item->JumpID = -3;
    return;
  }

  Integer pos = offs;
  Integer remaining = len;
  bool lineStart = (!item->GetSameAsPrev() && offs == 0) || st.NoLineYet;
  while (remaining > 0) {
    if (lineStart) {
      NewLine(st, itemNo, st.NewParaPending);
      st.X = 0;
      // The spaces a wrapped line would start with stay at the break, however
      // the text is cut into items around it.
      if (swallow && !st.NewParaPending)
        while (remaining > 1 && st.Char(pos) == u' ') {
          ++pos;
          --remaining;
          st.SpaceConsumed = true;
        }
    }
    const Integer room = std::max(st.LineWidth - st.X, 0);
    Integer fit = FitText(st, pos, remaining, room, noWrap);
    // A line takes at least one character; a word wider than the line is
    // split where the line is full.
    const bool fitsWhole = fit == remaining;
    const bool mustTake = lineStart;
    bool mayForce =
        mustTake || st.SplitsWord || (!fitsWhole && fit > 0 && pos == 0 && splitsBesideMarker(*this, st, itemNo));
    // Only spaces that end the item do not fit: they may hang past the
    // line's end.
    bool spacesLeft = false;
    if (swallow && !fitsWhole) {
      Integer e = fit;
      while (e < remaining && st.Char(pos + e) == u' ') ++e;
      spacesLeft = e == remaining;
    }
    // What lies around the piece, for the breaker: asked once per line.
    TVLBreakContext around;
    bool aroundKnown = false;
    const auto context = [&]() -> const TVLBreakContext& {
      if (!aroundKnown) around = BreakContext(st.Canvas, itemNo, st.Text, pos, pos + remaining);
      aroundKnown = true;
      return around;
    };
    // The item's end fits, but a word that goes on in the next item ("didn"
    // and "’t", or "revoir" and " ?") may not: the line breaks where it would
    // if the text were one item, before that word, not inside it.
    if ((fitsWhole || spacesLeft) && !noWrap && pos + remaining == static_cast<Integer>(st.Text.size()) &&
        itemNo + 1 < GetItemCount()) {
      // (Negative where spaces hang: what holds to them does not fit.)
      const Integer free = room - st.Width(pos, remaining);
      const Integer glued = GluedWidth(st, itemNo, free);
      if (glued > 0 && glued > free) {
        const Integer brk = LastBreak(st, itemNo, pos, remaining);
        mayForce = mayForce || (brk < 0 && pos == 0 && splitsBesideMarker(*this, st, itemNo));
        spacesLeft = false;
        if (brk >= 0) fit = brk + 1;
        else if (!mayForce) fit = 0;
        else st.SplitsWord = true;
      }
    }
    // Spaces that end the item and do not fit hang past the line's end: a
    // wrapped line never starts with them.
    if (spacesLeft && fit < remaining && MayBreakAtSpace(st.Text.data() + pos, fit, remaining, context()))
      fit = remaining;
    if (fit == 0) {
      if (mustTake) {
        fit = FirstCharUnits(st.Text.data() + pos, remaining, st.TrailUnits);
      } else {
        // The space the line breaks at goes with the break, as inside an item.
        if (swallow && remaining > 1 && st.Char(pos) == u' ') {
          ++pos;
          --remaining;
          st.SpaceConsumed = true;
        }
        st.NewParaPending = false;
        lineStart = true;
        continue;
      }
    }
    Integer pieceLen = fit;
    Integer consumed = fit;
    bool swallowed = false;
    if (fit < remaining) {
      const char16_t* p = st.Text.data() + pos;
      Integer brk = -1;
      // A space right after what fits is the latest break, unless the rules
      // keep what follows it with the line's last word: the line takes
      // everything before it.
      // (A space between letters is one: no context needed.)
      const bool betweenLetters =
          fit > 0 && fit + 1 < remaining && IsAsciiLetter(p[fit - 1]) && IsAsciiLetter(p[fit + 1]);
      if (swallow && p[fit] == u' ' && (betweenLetters || MayBreakAtSpace(p, fit, remaining, context()))) {
        const bool nextContinues = itemNo + 1 < GetItemCount() && !IsFromNewLine(itemNo + 1);
        if (remaining - fit > 1 || nextContinues) {
          brk = fit;
          ++fit;
        }
      }
      if (brk < 0) brk = SpaceBetweenLettersBefore(p, fit);
      if (brk < 0) brk = UnicodeBreakBefore(p, fit, remaining, context());
      if (brk < 0) {
        if (!mayForce) {
          st.NewParaPending = false;
          lineStart = true;
          continue;
        }
        pieceLen = consumed = fit;
      } else if (!swallow || (brk == 0 && (lineStart || remaining == 1)) || p[brk] != u' ') {
        pieceLen = consumed = brk + 1;
      } else {
        pieceLen = brk;
        consumed = brk + 1;
        swallowed = true;
        // More spaces at the break stay with it (the item keeps a piece).
        while (consumed < remaining && p[consumed] == u' ' && (pieceLen > 0 || consumed + 1 < remaining)) ++consumed;
      }
    }
    if (pieceLen > 0 || !swallowed) place(pos, pieceLen, lineStart);
    else st.NewParaPending = false;
    st.SpaceConsumed = swallowed;
    pos += consumed;
    remaining -= consumed;
    lineStart = true;
  }
  if (jump && offs == 0) {
    item->JumpID = NextJumpNo;
    ++NextJumpNo;
  }
}

// The width of the text after the item that the line may not be broken
// from: the rest of a word that goes on in the following items, or what the
// rules keep with the item's last word across spaces ("revoir" and " ?").
// Measuring stops once it passes limit.
Integer TCustomVLFormattedData::GluedWidth(TVLFormatState& st, Integer itemNo, Integer limit) {
  if (st.Text.empty()) return 0;
  TVLBreakContext end;
  const Integer size = static_cast<Integer>(st.Text.size());
  // A text that ends with a character that is not a space: both of its own.
  if (size > 1 && st.Text[size - 1] != u' ' && !IsTrailByteUnit(st.Text[size - 1], st.TrailUnits) &&
      !IsTrailByteUnit(st.Text[size - 2], st.TrailUnits)) {
    end.Before = st.Text[size - 1];
    end.BeforePrev = st.Text[size - 2];
  } else {
    ContextBefore(st.Canvas, itemNo, st.Text, size, end);
  }
  return GluedAfter(st.Canvas, itemNo, end, limit, &st);
}

Integer TCustomVLFormattedData::GluedAfter(TCanvas* canvas, Integer itemNo, const TVLBreakContext& end, Integer limit,
                                           TVLFormatState* st) {
  if (!end.Before) return 0;
  // What lies before the next item: its Before and SpacedBefore.
  TVLBreakContext around = end;
  Integer glued = 0, spaces = 0;
  for (Integer next = itemNo + 1, count = GetItemCount(); next < count; ++next) {
    TCustomVLItemInfo* item = GetItem(next);
    if (st && next == itemNo + 1) {
      st->Next = item;
      st->NextNo = next;
      st->NextText = nullptr;
    }
    if (item->IsFromNewLine() || GetItemActualStyle(item) < 0) break;
    // The measured texts stay where they are for the run: the current
    // item's text and extents remain valid.
    const TVLMeasuredText& m = MeasureItemText(canvas, next);
    if (st && next == itemNo + 1) st->NextText = &m;
    if (m.Text.empty()) continue;
    around.TrailUnits = m.TrailUnits;
    const char16_t* t = m.Text.data();
    const Integer size = static_cast<Integer>(m.Text.size());
    Integer lead = 0;
    while (lead < size && t[lead] == u' ') ++lead;
    if (lead == size) {
      // Spaces alone count only if what follows them holds on.
      spaces = VLCheckedAdd(spaces, m.Extents.back());
      around.SpacedBefore = true;
      continue;
    }
    // Nothing sticks after a break: the common case costs one look.
    if (BreaksBeforeText(t, size, around)) break;
    glued = VLCheckedAdd(glued, spaces);
    ContextAfter(canvas, next, m.Text, size, around);
    Integer i = lead + 1;
    while (i < size && !BreaksBetween(t, i, size, around)) ++i;
    if (i < size) return VLCheckedAdd(glued, m.Extents[static_cast<size_t>(i - 1)]);
    // All of it holds on: spaces it ends with count if what follows does.
    Integer last = size - 1;
    while (t[last] == u' ') --last;
    glued = VLCheckedAdd(glued, m.Extents[static_cast<size_t>(last)]);
    spaces = m.Extents.back() - m.Extents[static_cast<size_t>(last)];
    const TLastChar lc = LastChar(m.Text, size, m.TrailUnits);
    around.BeforePrev = lc.At > 0 ? lc.Prev : around.Before;
    around.Before = t[lc.At];
    around.SpacedBefore = lc.Spaced;
    if (glued > limit) break;
  }
  return glued;
}

// The last place in [from, from + count) of the current text after which
// the line may break (relative to from), -1 when there is none.
Integer TCustomVLFormattedData::LastBreak(TVLFormatState& st, Integer itemNo, Integer from, Integer count) {
  const char16_t* p = st.Text.data() + from;
  const TVLBreakContext around = BreakContext(st.Canvas, itemNo, st.Text, from, from + count);
  if (count < 2) return p[0] == u' ' && MayBreakAtSpace(p, 0, count, around) ? 0 : -1;
  return UnicodeBreakBefore(p, count - 1, count, around);
}

void TCustomVLFormattedData::ContextBefore(TCanvas* canvas, Integer itemNo, std::u16string_view text, Integer from,
                                           TVLBreakContext& c) {
  c.Before = c.BeforePrev = 0;
  c.SpacedBefore = false;
  // Items of spaces alone are looked through, a few of them: past those the
  // line counts as starting there.
  for (Integer item = itemNo, hops = 0;; ++hops) {
    Integer j = from - 1;
    while (j >= 0 && text[static_cast<size_t>(j)] == u' ') --j;
    if (j < from - 1) c.SpacedBefore = true;
    if (j >= 0) {
      // (Characters of two units by their first.)
      const bool trail = HoldsTrailUnits(GetItem(item));
      j = CharStart(text.data(), j, trail);
      c.Before = text[static_cast<size_t>(j)];
      if (j > 0) {
        c.BeforePrev = text[static_cast<size_t>(CharStart(text.data(), j - 1, trail))];
      } else if (item > 0 && !GetItem(item)->IsFromNewLine() && GetItemActualStyle(GetItem(item - 1)) >= 0) {
        const TVLMeasuredText& m = MeasureItemText(canvas, item - 1);
        const std::u16string_view t = m.Text;
        c.BeforePrev =
            t.empty() ? 0 : t[static_cast<size_t>(CharStart(t.data(), static_cast<Integer>(t.size()) - 1, m.TrailUnits))];
      }
      return;
    }
    if (hops == 8 || item == 0 || GetItem(item)->IsFromNewLine() || GetItemActualStyle(GetItem(item - 1)) < 0) return;
    --item;
    text = MeasureItemText(canvas, item).Text;
    from = static_cast<Integer>(text.size());
  }
}

void TCustomVLFormattedData::ContextAfter(TCanvas* canvas, Integer itemNo, std::u16string_view text, Integer to,
                                          TVLBreakContext& c) {
  c.After = c.AfterNext = 0;
  c.SpacedAfter = false;
  const Integer count = GetItemCount();
  for (Integer item = itemNo, hops = 0;; ++hops) {
    const Integer size = static_cast<Integer>(text.size());
    Integer j = to;
    while (j < size && text[static_cast<size_t>(j)] == u' ') ++j;
    if (j > to) c.SpacedAfter = true;
    if (j < size) {
      c.After = text[static_cast<size_t>(j)];
      Integer k = j + 1;
      const bool trail = HoldsTrailUnits(GetItem(item));
      while (k < size && IsTrailByteUnit(text[static_cast<size_t>(k)], trail)) ++k;
      if (k < size) {
        c.AfterNext = text[static_cast<size_t>(k)];
      } else if (item + 1 < count && !GetItem(item + 1)->IsFromNewLine() &&
                 GetItemActualStyle(GetItem(item + 1)) >= 0) {
        const std::u16string_view t = MeasureItemText(canvas, item + 1).Text;
        c.AfterNext = t.empty() ? 0 : t.front();
      }
      return;
    }
    if (hops == 8 || item + 1 >= count || GetItem(item + 1)->IsFromNewLine() ||
        GetItemActualStyle(GetItem(item + 1)) < 0)
      return;
    ++item;
    text = MeasureItemText(canvas, item).Text;
    to = 0;
  }
}

Integer TCustomVLFormattedData::FitText(TVLFormatState& st, Integer from, Integer count, Integer room,
                                        bool noWrap) {
  if (noWrap) return count;
  const Integer total = st.Width(from, count);
  if (total > 0 && total <= room) return count;
  const std::span<const Integer> e = st.Ext;
  const Integer base = from > 0 ? e[static_cast<size_t>(from - 1)] : 0;
  const int64_t limit = static_cast<int64_t>(base) + room;
  auto first = e.begin() + from, last = e.begin() + from + count;
  Integer fit = static_cast<Integer>(
      std::upper_bound(first, last, limit, [](int64_t v, Integer x) { return v < x; }) - first);
  // Never between the halves of a surrogate pair, nor the bytes of a
  // double-byte character.
  if (fit > 0 && fit < count && IsLowSurrogate(st.Char(from + fit)) && IsHighSurrogate(st.Char(from + fit - 1)))
    --fit;
  while (fit > 0 && fit < count && IsTrailByteUnit(st.Char(from + fit), st.TrailUnits)) --fit;
  return fit;
}

void TCustomVLFormattedData::FormatFullLineItem(TVLFormatState& st, Integer itemNo) {
  TCustomVLItemInfo* item = GetItem(itemNo);
  st.NewParaPending = true;
  FinishLine(st, true);
  if (itemNo > 0) st.LineDescent = VLCheckedAdd(st.LineDescent, ParaSpaceAfter(st, itemNo - 1));
  st.LineDescent = VLCheckedAdd(st.LineDescent, ParaSpaceBefore(st, itemNo));
  auto d = std::make_unique<TVLDrawLineInfo>();
  d->ItemNo = itemNo;
  d->TextOffset = 0;
  d->StartsNewLine = true;
  if (GetItemStyle(itemNo) == vlsBreak) {
    st.LineDescent = VLCheckedAdd(st.LineDescent, st.Res.ToDeviceY(st.Style->ParaStyles->Items(0)->SpaceBefore));
    const Integer h = st.Res.ToDeviceY(5);
    d->Left = st.Res.ScaledLeftMargin;
    d->Width = TextWidth;
    d->Height = 2 * h + 1;
    d->Top = VLCheckedAdd(st.Baseline, st.LineDescent);
    st.Baseline = VLCheckedAdd(d->Top, h + 1);
    st.LineAscent = st.LineDescent = h;
  } else {
    TParaInfo* para = ParaOf(st.Style, item);
    st.LineWidth = TextWidth - st.Res.ToDeviceX(para->LeftIndent + para->RightIndent);
    st.LeftEdge = st.Res.ToDeviceX(para->LeftIndent) + st.Res.ScaledLeftMargin;
    Integer r1 = 0, offset = 0;
    // A printed copy shares the items, which measure themselves in screen
    // pixels: they get the width in those and their size is scaled below.
    const bool printing = st.SharedItems && !st.Res.IsScreen();
    if (printing)
      item->CalcSizeForPaper(MulDiv(st.LineWidth, st.Res.Sad.ppixScreen, st.Res.Sad.ppixDevice),
                             ScreenLineWidth(itemNo), r1, offset);
    else
      item->CalcSizeForDocWidth(st.LineWidth, r1, offset);
    if (printing) offset = st.Res.ToDeviceX(offset);
    if (st.SharedItems) {
      // Items that may be split over pages keep their own printing record.
      d = item->CreateDrawLineInfo(st.Res.Sad);
      d->ItemNo = itemNo;
      d->TextOffset = 0;
      d->StartsNewLine = true;
    }
    CanvasFontChanged();
    if (item->GetBoolValue(4)) st.CurTextStyle = -1;
    auto* nt = dynamic_cast<TVLNonTextItemInfo*>(item);
    d->Width = nt ? st.Res.ToDeviceX(nt->GetWidth()) : 0;
    d->Height = nt ? st.Res.ToDeviceY(nt->GetHeight()) : 0;
    // Items that lay themselves out again for the paper (tables) do it now,
    // no wider than the line (also on a canvas of the screen's resolution).
    if (st.SharedItems) d->LayOutForPrinting(this, st.Canvas, std::max<Integer>(1, st.LineWidth - offset));
    Integer left = st.LeftEdge + offset;
    // One wider than the line starts at its left: the view scrolls no
    // further left than the document's edge.
    const Integer free = std::max<Integer>(st.LineWidth - d->Width, 0);
    if (para->Alignment == vlaRight) left += free;
    else if (para->Alignment == vlaCenter) left += free / 2;
    d->Left = left;
    d->Top = VLCheckedAdd(st.Baseline, st.LineDescent);
    st.Baseline = VLCheckedAdd(d->Top, d->Height);
    st.LineAscent = d->Height;
    st.LineDescent = 0;
  }
  st.NoLineYet = false;
  st.PendingSpace = 0;
  if (!st.SharedItems) item->DrawItemNo = st.InsertAt;
  const Integer left = d->Left, top = d->Top;
  InsertDrawItem(st, std::move(d));
  // Items with documents of their own register their hypertext areas.
  if (st.Flags & vllfCollectJumps) item->BuildJumps(left, top, NextJumpNo, &Jumps);
  st.X = 0;
}

void TCustomVLFormattedData::FormatRectItem(TVLFormatState& st, Integer itemNo) {
  auto* item = static_cast<TVLRectItemInfo*>(GetItem(itemNo));
  if (!item->GetSameAsPrev()) st.NewParaPending = true;
  TParaInfo* para = ParaOf(st.Style, item);
  const Integer sizeWidth =
      TextWidth - st.Res.ToDeviceX(para->LeftIndent + para->RightIndent + para->FirstIndent);
  const bool rtl = ParaBiDi(itemNo) == vlbdRightToLeft;
  const TVLItemSize size = Measurer->MeasureRectItem(st.Canvas, *item, *this, MeasuringSad(st.Res), sizeWidth, rtl);
  CanvasFontChanged();
  if (item->GetBoolValue(4)) st.CurTextStyle = -1;
  // On paper a picture may be split over pages; it keeps its own printing
  // record, which does that.
  std::unique_ptr<TVLDrawLineInfo> d =
      st.SharedItems ? item->CreateDrawLineInfo(st.Res.Sad) : std::make_unique<TVLDrawLineInfo>();
  Integer width = size.Width, height = size.Height, descent = size.Descent;
  // Paper cuts nothing: a picture wider than the room its line leaves it
  // is printed narrowed to that, its height in proportion (one split over
  // pages keeps its size).
  const bool narrows = st.WrapsAll && item->GetGraphic() && !dynamic_cast<TVLMultiImagePrintInfo*>(d.get());
  const auto fitTo = [&](Integer room) {
    // A line left no room (an indent past a narrow cell's width) still
    // narrows it, to a sliver of its own: kept at its size it would widen
    // the column past what its words need.
    room = std::max(room, std::min(width, st.Res.ToDeviceX(16)));
    if (!narrows || width <= room) return;
    height = std::max<Integer>(1, MulDiv(height, room, width));
    descent = MulDiv(descent, room, width);
    width = room;
  };
  const auto shift = [&] {
    return item->VShiftAbs ? st.Res.ToDeviceY(item->VShift) : MulDiv(height, item->VShift, 100);
  };
  const auto ascentPart = [&] { return item->VAlign == vlvaMiddle ? height / 2 : height - descent; };
  const bool afterMarker = itemNo > 0 && GetItemStyle(itemNo - 1) == vlsListMarker;
  const bool noWrap = NoWrap(st, para);
  d->ItemNo = itemNo;
  d->TextOffset = 0;
  if (!st.NoLineYet && ((item->GetSameAsPrev() && (st.X + width <= st.LineWidth || noWrap)) || afterMarker)) {
    fitTo(st.LineWidth - st.X);
    RaiseBaseline(st, shift() + ascentPart());
    d->Top = st.Baseline - ascentPart() - shift();
    st.LineDescent = std::max(st.LineDescent, height - ascentPart() - shift());
  } else {
    if (item->GetSameAsPrev()) st.NewParaPending = false;
    NewLine(st, itemNo, item->GetSameAsPrev());
    fitTo(st.LineWidth);
    d->StartsNewLine = true;
    st.X = 0;
    st.Baseline = VLCheckedAdd(st.Baseline, st.PendingSpace);
    d->Top = VLCheckedAdd(st.Baseline, st.LineDescent);
    st.LineAscent = ascentPart() + shift();
    st.Baseline = VLCheckedAdd(d->Top, st.LineAscent);
    st.LineDescent = height - st.LineAscent;
  }
  d->Width = width;
  d->Height = height;
  d->Left = VLCheckedAdd(st.LeftEdge, st.X);
  st.X = VLCheckedAdd(st.X, width);
  const Integer n = st.InsertAt;
  if (!st.SharedItems) item->DrawItemNo = n;
  if ((st.Flags & vllfCollectJumps) && item->GetBoolValueEx(1, st.Style)) {
    auto j = std::make_unique<TVLJumpInfo>();
    j->Width = width;
    j->Height = height;
    j->JumpID = NextJumpNo;
    j->DrawItemNo = n;
    j->Cursor = item->GetHypertextCursor(st.Style);
    j->VLData = this;
    Jumps.push_back(std::move(j));
    item->JumpID = NextJumpNo;
    ++NextJumpNo;
  }
  InsertDrawItem(st, std::move(d));
  st.NewParaPending = false;
}

TVLBiDiMode TCustomVLFormattedData::ParaBiDi(Integer itemNo) {
  return VLGetParaBiDiMode(GetStyle(), GetItem(itemNo)->ParaNo, GetBiDiMode());
}

// ---------------------------------------------------------------------------
// Minimum widths.

TCustomVLFormattedData::TWordWidths TCustomVLFormattedData::TextWordWidths(const TVLMeasuredText& m,
                                                                           const TVLBreakContext& aroundText) {
  TVLBreakContext around = aroundText;
  const bool trail = around.TrailUnits = m.TrailUnits;
  const std::span<const Integer> e = m.Extents;
  TWordWidths r;
  if (e.empty()) return r;
  r.Whole = e.back();
  const Integer n = static_cast<Integer>(m.Text.size());
  const char16_t* p = m.Text.data();
  const auto width = [&](Integer from, Integer to) {
    return to > from ? e[static_cast<size_t>(to - 1)] - (from > 0 ? e[static_cast<size_t>(from - 1)] : 0) : 0;
  };
  // The words are what lies between the places the breaker may break at:
  // spaces, and where the line-breaking classes allow it. The spaces a word
  // ends with hang past the line and count nothing.
  r.JoinsBefore = !BreaksBeforeText(p, n, around);
  Integer wordStart = 0, wordEnd = 0;  // wordEnd: after the word's last character that is not a space
  bool first = true;
  const auto endWord = [&] {
    const Integer w = width(wordStart, wordEnd);
    r.Widest = std::max(r.Widest, w);
    if (first) r.Lead = w;
    first = false;
  };
  const auto isLetter = IsAsciiLetter;
  // The character after p[i] (' ' a space, 0 nothing).
  const auto nextChar = [&](Integer i) -> char16_t {
    Integer k = i + 1;
    while (k < n && IsTrailByteUnit(p[k], trail)) ++k;
    return k < n ? p[k] : around.SpacedAfter ? u' ' : around.After;
  };
  // Words of letters parted by spaces, most of a text, break at those spaces
  // alone: measured in one pass, the classes asked only once a character of
  // another kind turns up (the text then measured again from its start).
  bool plain = true;
  {
    const char16_t* const end = p + n;
    // The letters the text ends with: before them a character that is not
    // one stops every run of letters, unbounded.
    const char16_t* tail = end;
    while (tail > p && isLetter(tail[-1])) --tail;
    Integer base = 0;  // the extent before wordStart
    for (const char16_t* q = p; q < end;) {
      const char16_t* j = q;
      if (q >= tail) j = end;
      else
        while (isLetter(*j)) ++j;
      if (j < end && *j != u' ') {
        plain = false;
        break;
      }
      const char16_t* k = j;
      while (k < end && *k == u' ') ++k;
      if (j > q) wordEnd = static_cast<Integer>(j - p);
      if (k == end) break;
      // Spaces the text starts with end a word before it, unless the rules
      // keep it with what precedes them.
      if (j > q || !r.JoinsBefore) {
        const Integer w = wordEnd > wordStart ? e[static_cast<size_t>(wordEnd - 1)] - base : 0;
        r.Widest = std::max(r.Widest, w);
        if (first) r.Lead = w;
        first = false;
        wordStart = static_cast<Integer>(k - p);
        base = e[static_cast<size_t>(wordStart - 1)];
        r.Spaced = true;
      }
      q = k;
    }
  }
  if (!plain) {
    r.Widest = r.Lead = 0;
    r.Spaced = false;
    first = true;
    wordStart = wordEnd = 0;
  }
  TVLLineBreakClass before = lbAL;
  // The last character that is not a space opens a phrase: no break after it.
  bool opens = false;
  if (!plain && around.Before) {
    before = GetLineBreakClass(around.Before);
    opens = OpensPhrase(around.BeforePrev, around.Before);
  }
  for (Integer i = 0; i < n && !plain; ++i) {
    const char16_t c = p[i];
    if (c == u' ') continue;
    // The second unit of a double-byte character: part of the first.
    if (IsTrailByteUnit(c, trail)) {
      wordEnd = i + 1;
      continue;
    }
    const bool spaced = i > 0 && p[i - 1] == u' ';
    // A letter after a letter, most of a text, breaks only at a space; after
    // spaces a letter starts a word unless an opening bracket or quotation
    // mark holds it: no look-up.
    const bool letter = isLetter(c);
    const TVLLineBreakClass after = letter ? lbAL : GetLineBreakClass(c);
    // A closing quotation mark that ends its phrase keeps to the word
    // before it, spaces or not (the breaker's rule).
    const bool breaks =
        letter && spaced           ? before != lbOP && !opens
        : letter && before == lbAL ? false
                                   : MayBreakBetween(before, after, spaced) &&
                                         !(spaced && before != lbZW && (ClosesPhrase(c, nextChar(i)) || opens));
    // Spaces the text starts with end a word before it, unless the rules
    // keep it with what precedes them.
    if (i > 0 && (wordEnd == 0 ? !r.JoinsBefore : breaks)) {
      endWord();
      wordStart = i;
      r.Spaced = true;
    }
    // The letters after a letter hold to it: passed at once.
    if (letter) {
      while (i + 1 < n && isLetter(p[i + 1])) ++i;
      opens = false;
    } else {
      opens = OpensPhrase(i > 0 ? p[CharStart(p, i - 1, trail)] : around.SpacedBefore ? u' ' : around.Before, c);
    }
    wordEnd = i + 1;
    before = after;
  }
  // Spaces the text ends with hang, unless the rules keep what follows them
  // with the last word: then they are part of it.
  const bool trailing = p[n - 1] == u' ';
  if (trailing && (wordEnd == 0 ? !r.JoinsBefore : MayBreakAtSpace(p, wordEnd, n, around))) {
    endWord();
    r.Spaced = true;
  } else {
    const Integer w = width(wordStart, n);
    r.Widest = std::max(r.Widest, trailing ? width(wordStart, wordEnd) : w);
    if (first) r.Lead = w;
    r.Trail = w;
  }
  return r;
}

Integer TCustomVLFormattedData::CalculateParaMinWidthEx(Integer itemNo, Integer& paraStartItem,
                                                       TCanvas* canvas, const TVLResolutionInfo* res) {
  ResetMeasuring();
  return ParaMinWidth(itemNo, paraStartItem, canvas, res);
}

Integer TCustomVLFormattedData::ParaMinWidth(Integer itemNo, Integer& paraStartItem, TCanvas* canvas,
                                            const TVLResolutionInfo* res) {
  if (!canvas) canvas = GetCanvas();
  TVLStyle* style = GetStyle();
  if (!style || GetItemCount() == 0) return 0;
  Integer first = VLGetLineBreakStartItem(*Items, itemNo);
  Integer last = first;
  while (last + 1 < GetItemCount() && GetItem(last + 1)->GetSameAsPrev()) ++last;
  if (GetItem(first)->IsParaStart() || first == 0) paraStartItem = first;
  else paraStartItem = VLGetParaStartItem(*Items, first);
  auto scaleX = [res](Integer v) { return res ? res->ToDeviceX(v) : v; };
  // Paper wraps every paragraph and narrows a picture to its line, as
  // Format lays them out there.
  const bool paper = KeepsItsWidth();
  const TVLScreenAndDevice* sad = res ? MeasuringSad(*res) : nullptr;
  const Integer indents = scaleX(GetHorzIndents(first, paraStartItem));
  const bool noWrap = !paper && style->ParaStyles->Items(GetItem(first)->ParaNo)->Options.Contains(vlpaoNoWrap);
  const bool rtl = ParaBiDi(first) == vlbdRightToLeft;
  Integer total = 0, best = 0, markerWidth = 0;
  // A word made of runs of several styles (no space between them) breaks
  // only where its line cannot hold it whole, on screen as on paper: the
  // width of the word going on from the items before.
  Integer running = 0;
  // What precedes each item on the line, carried from item to item as
  // ContextBefore finds it (past a few items of spaces alone, nothing).
  TVLBreakContext before;
  char16_t prevLast = 0;
  int spaceItems = 0;
  for (Integer i = first; i <= last; ++i) {
    TCustomVLItemInfo* item = GetItem(i);
    const Integer st = GetItemActualStyle(item);
    Integer w;
    if (st >= 0) {
      TVLBreakContext around;
      const TVLMeasuredText& measured = MeasureItemText(canvas, i);
      const std::u16string_view text = measured.Text;
      const Integer size = static_cast<Integer>(text.size());
      // The text's last character (by its first unit).
      const char16_t last = size > 0 ? text[static_cast<size_t>(CharStart(text.data(), size - 1, measured.TrailUnits))] : 0;
      if (!noWrap) {
        if (i > first && spaceItems < 8) around = before;
        // What follows counts only for spaces or a closing quotation mark
        // the text ends with.
        if (size > 0 && (last == u' ' || (last >= 0x80 && ClosesPhrase(last, 0))))
          ContextAfter(canvas, i, text, size, around);
      }
      const TWordWidths words = TextWordWidths(measured, around);
      // What precedes the next item.
      const TLastChar lc = LastChar(text, size, measured.TrailUnits);
      if (lc.At >= 0) {
        before.Before = text[static_cast<size_t>(lc.At)];
        before.BeforePrev = lc.At > 0 ? lc.Prev : prevLast;
        before.SpacedBefore = lc.Spaced;
        spaceItems = 0;
      } else {
        before.SpacedBefore = before.SpacedBefore || size > 0;
        ++spaceItems;
      }
      prevLast = last;
      w = noWrap ? words.Whole : words.Widest;
      if (!noWrap) {
        // A word goes on from the item before unless the breaker may break
        // between them.
        const bool glued = i > first && !item->GetBR() && running > 0 && words.JoinsBefore;
        const Integer joined = (glued ? running : 0) + words.Lead;
        w = std::max(w, joined);
        running = words.Spaced ? words.Trail : joined;
      }
    } else if (auto* rect = dynamic_cast<TVLRectItemInfo*>(item); rect && paper && rect->GetGraphic()) {
      w = 0;
    } else if (rect) {
      const TVLItemSize size = Measurer->MeasureRectItem(canvas, *rect, *this, sad, 0, rtl);
      CanvasFontChanged();
      w = noWrap ? size.Width : size.MinWidth;
    } else {
      w = item->GetMinWidth(paper && res ? &res->Sad : sad, canvas, this);
      CanvasFontChanged();
    }
    if (noWrap) {
      total += w;
      continue;
    }
    if (i > first && GetItemStyle(i - 1) == vlsListMarker) w += markerWidth;
    if (st < 0) {
      running = 0;
      before = {};
      prevLast = 0;
      spaceItems = 0;
    }
    if (st == vlsListMarker) {
      markerWidth = w;
      // On paper the first line's text after a marker starts at the list's
      // indent, which the indents count already: the marker adds only what
      // reaches past it (counted twice, a list's column asked for room
      // that broke its neighbours' words).
      // The marker alone, with no text after it, ends where the text would
      // start: it too asks only what reaches past the indents.
      if (auto* marker = dynamic_cast<TVLMarkerItemInfo*>(item); paper && marker)
        if (const TVLListLevel* level = marker->GetLevelInfo(style)) {
          markerWidth = std::max<Integer>(
              0, w - scaleX(level->LeftIndent + std::max<Integer>(level->FirstIndent, 0) - level->MarkerIndent));
          w = markerWidth;
        }
    }
    best = std::max(best, w);
  }
  return (noWrap ? total : best) + indents;
}

Integer TCustomVLFormattedData::ViewTextWidth(const TVLResolutionInfo& res) {
  return std::max(GetWidth() - res.ToDeviceX(GetLeftMargin()) - res.ToDeviceX(GetRightMargin()),
                  res.ToDeviceX(GetMinTextWidth()));
}

Integer TCustomVLFormattedData::LoneLineWidth(Integer itemNo) {
  // As Format sizes the document, with this paragraph its only content.
  Integer paraStart = 0;
  const Integer window = GetWidth() - GetLeftMargin() - GetRightMargin();
  Integer text =
      std::max({window, CalculateParaMinWidthEx(itemNo, paraStart, GetCanvas(), nullptr), GetMinTextWidth()});
  if (GetOptions().Contains(vloClientTextWidth)) text = std::max(window, GetMinTextWidth());
  else if (GetMaxTextWidth() > 0 && GetMaxTextWidth() < text) text = GetMaxTextWidth();
  const TParaInfo* para = ParaOf(GetStyle(), GetItem(itemNo));
  return text - para->LeftIndent - para->RightIndent;
}

Integer TCustomVLFormattedData::CalculateMinItemsWidthEx(Integer first, Integer last, TCanvas* canvas,
                                                        const TVLResolutionInfo* res,
                                                        Integer& paraStartItem) {
  ResetMeasuring();
  return MinItemsWidth(first, last, canvas, res, paraStartItem);
}

Integer TCustomVLFormattedData::MinItemsWidth(Integer first, Integer last, TCanvas* canvas,
                                             const TVLResolutionInfo* res, Integer& paraStartItem) {
  if (GetItemCount() == 0) return 0;
  if (!canvas) canvas = GetCanvas();
  first = VLGetLineBreakStartItem(*Items, std::max(first, 0));
  last = std::min(last, GetItemCount() - 1);
  Integer best = 0;
  for (Integer i = first; i <= last; ++i) {
    if (i != first && GetItem(i)->GetSameAsPrev()) continue;
    best = std::max(best, ParaMinWidth(i, paraStartItem, canvas, res));
  }
  return best;
}

Integer TCustomVLFormattedData::CalculateMinDocWidth(TCanvas* canvas, const TVLResolutionInfo* res) {
  if (res && res->Sad.ppixDevice == res->Sad.ppixScreen && res->Sad.ppiyDevice == res->Sad.ppiyScreen)
    res = nullptr;
  Integer paraStart = 0;
  return CalculateMinItemsWidthEx(0, GetItemCount() - 1, canvas, res, paraStart);
}

Integer TCustomVLFormattedData::CalculateParaMinWidth(Integer itemNo) {
  Integer paraStart = 0;
  return CalculateParaMinWidthEx(itemNo, paraStart, GetCanvas(), nullptr);
}

Integer TCustomVLFormattedData::CalculateMinItemsWidth(Integer first, Integer last) {
  Integer paraStart = 0;
  return CalculateMinItemsWidthEx(first, last, GetCanvas(), nullptr, paraStart);
}
