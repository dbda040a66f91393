#include "richtext/view/VLSearch.h"

#include "platform/base/CodePages.h"
#include "richtext/model/VLItem.h"
#include "richtext/model/VLUni.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

// An item's text as characters. Offs is empty where unit k stands at the
// item's offset k + 1; else (8-bit text of a double-byte code page) it
// holds each unit's offset, and one more for the text's end, so that a
// match selects whole characters.
struct TItemText {
  WideString Text;
  std::vector<Integer> Offs;
};

TItemText ItemTextW(TCustomVLData& data, Integer itemNo) {
  TItemText r;
  TCustomVLItemInfo* item = data.GetItem(itemNo);
  const AnsiString raw = data.GetItemTextA(itemNo);
  if (item->IsUnicode()) {
    r.Text = RawUnicodeToWideString(raw);
    return r;
  }
  const Cardinal cp = data.GetStyleCodePage(data.GetItemActualStyle(item));
  r.Text = RawUnicodeToWideString(AnsiToRawUnicode(raw, cp));
  if (r.Text.size() == raw.size()) return r;
  // A unit a character when the whole text converts so; else each
  // character converted on its own.
  std::vector<size_t> starts;
  for (size_t i = 0; i < raw.size();) {
    starts.push_back(i);
    i += i + 1 < raw.size() && IsDBCSLeadByte(static_cast<Byte>(raw[i]), cp) ? 2 : 1;
  }
  const bool oneUnitEach = r.Text.size() == starts.size();
  WideString text;
  text.reserve(starts.size());
  for (size_t k = 0; k < starts.size(); ++k) {
    const size_t end = k + 1 < starts.size() ? starts[k + 1] : raw.size();
    const WideString one =
        oneUnitEach ? r.Text.substr(k, 1) : RawUnicodeToWideString(AnsiToRawUnicode(raw.substr(starts[k], end - starts[k]), cp));
    for (char16_t c : one) {
      text += c;
      r.Offs.push_back(static_cast<Integer>(starts[k]) + 1);
    }
  }
  r.Offs.push_back(static_cast<Integer>(raw.size()) + 1);
  r.Text = std::move(text);
  return r;
}

void GetSearchStart(TVLControlData& data, bool down, Integer& itemNo, Integer& offs) {
  if (data.SelectionExists(true, false)) {
    data.DrawItem2Item(data.SelEndDrawItem, data.SelEndOffs, itemNo, offs);
  } else if (down) {
    itemNo = std::max(0, data.GetFirstItemVisible());
    offs = data.GetItemStartOffset(itemNo);
  } else {
    itemNo = std::max(0, data.GetLastItemVisible());
    offs = data.GetItemEndOffset(itemNo) + 1;
  }
  if (itemNo < 0) itemNo = 0;
}

// Selects from one item position to another, shows where it starts and
// tells the host.
void SelectAndShow(TVLControlData& data, Integer fromItem, Integer from, Integer toItem, Integer to) {
  data.StoreSelBounds(fromItem, from, toItem, to);
  if (data.SelStartDrawItem >= 0) {
    const TVLDrawLineInfo* d = data.DrawItems[data.SelStartDrawItem];
    VLShowRectangle(data, d->Left, d->Top, d->Width, d->Height);
  }
  data.Invalidate();
  data.SelectionChanged();
  data.DoSelect();
}

void SelectFound(TVLControlData& data, const TVLTextMatch& m, bool backward) {
  Integer d, o, d2, o2;
  data.Item2DrawItem(m.StartItem, m.StartOffs, d, o);
  data.Item2DrawItem(m.EndItem, m.EndOffs, d2, o2);
  if (d >= 0 && d == d2) {
    // Within one line: the data selects it (an editor moves its caret too).
    const TVLDrawLineInfo* di = data.DrawItems[d];
    VLShowRectangle(data, di->Left, di->Top, di->Width, di->Height);
    data.SelectInItem(d, o, o2 - o, backward);
    return;
  }
  if (backward)
    SelectAndShow(data, m.EndItem, m.EndOffs, m.StartItem, m.StartOffs);
  else
    SelectAndShow(data, m.StartItem, m.StartOffs, m.EndItem, m.EndOffs);
}

}  // namespace

WideString VLFoldCase(const WideString& text) {
  WideString out = text;
  for (char16_t& c : out) {
    if (c < 0x80) {
      if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
      continue;
    }
    const WideString up = WideUpperCase(WideString(1, c));
    if (up.size() == 1) c = up[0];
  }
  return out;
}

namespace {

// The index of the first acceptable occurrence of pattern in text at or
// after from (a whole word judged by the characters around it in text),
// npos when none; occurrences overlapping a rejected one are passed over.
size_t FindAcceptable(const WideString& text, const WideString& pattern, bool wholeWord, const AnsiString& delimiters,
                      size_t from) {
  while (true) {
    const size_t p = text.find(pattern, from);
    if (p == WideString::npos || !wholeWord) return p;
    const size_t end = p + pattern.size();
    const bool left = p == 0 || IsDelimiterW(text[p - 1], delimiters);
    const bool right = end >= text.size() || IsDelimiterW(text[end], delimiters);
    if (left && right) return p;
    from = end;
  }
}

}  // namespace

Integer VLFindWord(const WideString& text, const WideString& pattern, bool wholeWord, const AnsiString& delimiters) {
  if (pattern.empty()) return 0;
  const size_t p = FindAcceptable(text, pattern, wholeWord, delimiters, 0);
  return p == WideString::npos ? 0 : static_cast<Integer>(p + 1);
}

Integer VLFindWordBackward(const WideString& text, const WideString& pattern, bool wholeWord,
                           const AnsiString& delimiters) {
  Integer last = 0, base = 0;
  WideString rest = text;
  while (true) {
    const Integer p = VLFindWord(rest, pattern, wholeWord, delimiters);
    if (p == 0) return last;
    last = base + p;
    const size_t skip = static_cast<size_t>(p - 1) + pattern.size();
    base += static_cast<Integer>(skip);
    rest = rest.substr(skip);
  }
}

bool VLSearchText(TVLControlData& data, bool down, bool matchCase, const WideString& text, bool wholeWord) {
  if (text.empty() || data.GetItemCount() == 0) return false;
  Integer itemNo, offs;
  GetSearchStart(data, down, itemNo, offs);
  return VLSearchTextFrom(data, down, matchCase, text, wholeWord, itemNo, offs);
}

namespace {

// The text of an item and of up to `reach` characters of the text items
// beside it in the same line, with where each piece comes from.
struct TItemContext {
  struct TPiece {
    Integer ItemNo, FirstOffs, From, Length;
    // The item offsets of its units and of its end, where not FirstOffs on.
    std::vector<Integer> Offs;
  };
  WideString Text;
  std::vector<TPiece> Pieces;
  size_t ItemFrom = 0, ItemLength = 0;
  // The item's own unit offsets (see TItemText).
  std::vector<Integer> ItemOffs;

  TItemContext(TCustomVLData& data, Integer itemNo, size_t reach) {
    // Item i goes on the line of text item i - 1.
    const auto joined = [&](Integer i) { return !data.IsFromNewLine(i) && data.GetItemStyle(i - 1) >= 0; };
    // Item, its text, the first unit taken.
    std::vector<std::tuple<Integer, TItemText, size_t>> before;
    for (Integer i = itemNo, need = static_cast<Integer>(reach); need > 0 && i > 0 && joined(i); --i) {
      TItemText t = ItemTextW(data, i - 1);
      const Integer size = static_cast<Integer>(t.Text.size());
      const Integer cut = std::max(0, size - need);
      need -= size - cut;
      before.emplace_back(i - 1, std::move(t), static_cast<size_t>(cut));
    }
    for (auto it = before.rbegin(); it != before.rend(); ++it)
      Append(std::get<0>(*it), std::get<1>(*it), std::get<2>(*it), std::get<1>(*it).Text.size() - std::get<2>(*it));
    ItemFrom = Text.size();
    TItemText own = ItemTextW(data, itemNo);
    ItemLength = own.Text.size();
    Append(itemNo, own, 0, own.Text.size());
    ItemOffs = std::move(own.Offs);
    for (Integer i = itemNo + 1, need = static_cast<Integer>(reach);
         need > 0 && i < data.GetItemCount() && data.GetItemStyle(i) >= 0 && joined(i); ++i) {
      const TItemText t = ItemTextW(data, i);
      const size_t count = std::min(t.Text.size(), static_cast<size_t>(need));
      need -= static_cast<Integer>(count);
      Append(i, t, 0, count);
    }
  }
  void Append(Integer itemNo, const TItemText& t, size_t from, size_t count) {
    if (count == 0) return;
    TPiece piece{itemNo, static_cast<Integer>(from) + 1, static_cast<Integer>(Text.size()), static_cast<Integer>(count), {}};
    if (!t.Offs.empty())
      piece.Offs.assign(t.Offs.begin() + static_cast<std::ptrdiff_t>(from),
                        t.Offs.begin() + static_cast<std::ptrdiff_t>(from + count + 1));
    Pieces.push_back(std::move(piece));
    Text.append(t.Text, from, count);
  }
  // The index in the item's own text of the unit at item offset offs (or
  // the first after it).
  size_t ItemIndexOf(Integer offs) const {
    if (ItemOffs.empty()) return static_cast<size_t>(std::max(0, offs - 1));
    return static_cast<size_t>(std::lower_bound(ItemOffs.begin(), ItemOffs.end(), offs) - ItemOffs.begin());
  }
  // The item position of the character at index p (end: just after the
  // character before p).
  void Position(size_t p, bool end, Integer& itemNo, Integer& offs) const {
    const auto at = static_cast<Integer>(p);
    for (const TPiece& piece : Pieces)
      if (end ? at > piece.From && at <= piece.From + piece.Length : at >= piece.From && at < piece.From + piece.Length) {
        itemNo = piece.ItemNo;
        const Integer k = at - piece.From;
        offs = piece.Offs.empty() ? piece.FirstOffs + k : piece.Offs[static_cast<size_t>(k)];
        return;
      }
  }
};

}  // namespace

bool VLFindInItem(TCustomVLData& data, Integer itemNo, Integer offs, bool down, const WideString& pattern,
                  bool matchCase, bool wholeWord, const AnsiString& delimiters, TVLTextMatch& match) {
  if (pattern.empty()) return false;
  TItemContext c(data, itemNo, pattern.size());
  if (!matchCase) c.Text = VLFoldCase(c.Text);
  const WideString& w = c.Text;
  const size_t itemEnd = c.ItemFrom + c.ItemLength;
  const size_t limit = offs < 0 ? (down ? c.ItemFrom : itemEnd)
                                : std::min(itemEnd, c.ItemFrom + c.ItemIndexOf(offs));
  // Occurrences never overlap a found or rejected one.
  size_t found = WideString::npos;
  for (size_t from = down ? limit : 0;;) {
    const size_t p = FindAcceptable(w, pattern, wholeWord, delimiters, from);
    if (p == WideString::npos) break;
    const size_t end = p + pattern.size();
    if (down ? p >= itemEnd : end > limit) break;
    if (down || end > c.ItemFrom) {
      found = p;
      if (down) break;
    }
    from = end;
  }
  if (found == WideString::npos) return false;
  c.Position(found, false, match.StartItem, match.StartOffs);
  c.Position(found + pattern.size(), true, match.EndItem, match.EndOffs);
  return true;
}

bool VLSearchTextFrom(TVLControlData& data, bool down, bool matchCase, const WideString& text, bool wholeWord,
                      Integer itemNo, Integer offs) {
  if (text.empty() || data.GetItemCount() == 0) return false;
  itemNo = std::clamp(itemNo, 0, data.GetItemCount() - 1);
  const WideString pattern = matchCase ? text : VLFoldCase(text);
  const AnsiString delims = data.GetDelimiters();
  auto searchIn = [&](Integer no, bool whole) {
    TVLTextMatch m;
    if (!VLFindInItem(data, no, whole ? -1 : offs, down, pattern, matchCase, wholeWord, delims, m)) return false;
    SelectFound(data, m, !down);
    return true;
  };
  // Items with documents of their own (table cells) are searched inside;
  // the item selected by an earlier match there goes on where it stopped.
  const String utf8 = WideToUtf8(text);
  const Integer options = (matchCase ? 1 : 0) | (down ? 2 : 0) | (wholeWord ? 4 : 0);
  auto searchInside = [&](Integer no, bool resume) {
    TCustomVLItemInfo* item = data.GetItem(no);
    std::unique_ptr<TVLStoreSubVLData> probe;
    if (!item->GetSubVLData(probe, 0)) return false;
    if (!resume) item->ClearSearchResult();
    if (!item->SearchText(utf8, options)) return false;
    SelectAndShow(data, no, 0, no, 1);
    // The document with the match becomes the item's chosen one (a table in
    // an editor shows the match in the cell's editor).
    std::unique_ptr<TVLStoreSubVLData> chosen;
    if (item->GetSubVLData(chosen, down ? 3 : 2) && chosen) item->ChooseSubVLData(chosen.get());
    return true;
  };
  auto visit = [&](Integer no) { return data.GetItemStyle(no) >= 0 ? searchIn(no, true) : searchInside(no, false); };
  if (data.GetItemStyle(itemNo) >= 0) {
    if (searchIn(itemNo, false)) return true;
  } else {
    // Only an item selected whole (by its last match, or by a search going
    // on past its cell editor) goes on where it stopped. With the caret on
    // it (Ctrl+Home beside selected cells) it is searched whole: the place
    // it remembers is stale, from a cell editor closed since.
    Integer s1, o1, s2, o2;
    data.GetSelBounds(true, s1, o1, s2, o2);
    const bool selectedWhole = data.SelectionExists(false, false) && s1 == itemNo && s2 == itemNo && o1 == 0 && o2 == 1;
    if (searchInside(itemNo, selectedWhole)) return true;
  }
  if (down) {
    for (Integer i = itemNo + 1; i < data.GetItemCount(); ++i)
      if (visit(i)) return true;
  } else {
    for (Integer i = itemNo - 1; i >= 0; --i)
      if (visit(i)) return true;
  }
  return false;
}
