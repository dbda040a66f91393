// Whole texts and text files at the caret: the first piece goes through the
// insert-at-caret placement, further pieces are added to the item list
// directly and recorded as one block, then the block's ends are joined.
#include "richtext/editor/VLEditData.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLUni.h"
#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"

#include <algorithm>

// Copies the list marker that starts itemNo's paragraph to insertAt, so a new paragraph becomes a
// list item too. It returns false when the paragraph has no marker or the copy is not a marker
// item. Reset, delete protection and the join, line-break and page-break options are cleared, so
// the copy starts a fresh paragraph and the caller decides about page breaks.
bool TVLEditVLData::CopyListMarker(Integer itemNo, Integer insertAt, bool withUndo, bool& fullReformat) {
  const Integer start = GetParaStartItem(itemNo);
  if (start < 0 || GetItemStyle(start) != vlsListMarker) return false;
  std::unique_ptr<TCustomVLItemInfo> copy = DuplicateItem(*GetItem(start), this, false);
  auto* m = dynamic_cast<TVLMarkerItemInfo*>(copy.get());
  if (!m) return false;
  m->Reset = false;
  m->DeleteProtect = false;
  m->ItemOptions &= static_cast<Byte>(~(vlioSameAsPrev | vlioBR | vlioPageBreakBefore));
  // With undo, the copy goes through InsertItem. Without undo, it is put straight into Items and
  // the caller must record the insertion.
  if (withUndo) {
    InsertItem(insertAt, "", fullReformat, false, copy.release());
    return true;
  }
  AnsiString text;
  TCustomVLItemInfo* raw = copy.release();
  // Inserting may fill text, which becomes the item's string in Items.
  raw->Inserting(this, text, false);
  Items->InsertObject(insertAt, text, raw);
  raw->Inserted(this, insertAt);
  // Registers the new marker so list numbering can see it.
  AddMarkerToList(insertAt);
  return true;
}

// The first piece goes through InsertItemAtCaret, which places it at the caret. The others go in
// directly after it, and FinishTextInsertion records them as one block. An empty list inserts
// nothing and returns true. A refused caret insertion beeps and returns false.
bool TVLEditVLData::InsertPieces(const std::vector<TTextPiece>& pieces, Integer styleNo, bool inheritTag,
                                 bool caretAtStart) {
  if (pieces.empty()) return true;
  auto first = CreateTextItem(styleNo, CurParaStyleNo, false, false);
  TCustomVLItemInfo* firstItem = first.get();
  AnsiString t = pieces[0].Text;
  if (!InsertItemAtCaret(t, first.release(), false, inheritTag)) {
    Beep();
    return false;
  }
  // The first item's index is looked up after insertion, because InsertItemAtCaret decides where
  // the item lands.
  const Integer f = ItemNoOfObject(firstItem);
  const Integer paraStart = GetParaStartItem(f);
  // When the first piece lands in a list paragraph, each following Para piece gets its own copied
  // marker. Line pieces only break the line inside the current paragraph.
  const bool marker = paraStart >= 0 && GetItemStyle(paraStart) == vlsListMarker;
  // The range is taken before more items exist; the count of items added is passed separately as
  // the delta.
  const TVLReformatRange range = ItemRange(f, f);
  Integer last = f, added = 0;
  bool full = false;
  for (size_t k = 1; k < pieces.size(); ++k) {
    const TTextPiece& p = pieces[k];
    bool sameAsPrev = false, br = false;
    if (p.Kind == TTextPiece::Line) {
      br = true;
    } else if (marker) {
      bool fr = false;
      // Example: with f=5 and a Para piece in a list, the marker goes to 6 and the text to 7. That
      // leaves last=7 and added=2.
      if (CopyListMarker(f, last + 1, false, fr)) {
        ++last;
        ++added;
        if (p.PageBreak) GetItem(last)->ItemOptions |= vlioPageBreakBefore;
        sameAsPrev = true;
      }
    }
    auto item = CreateTextItem(styleNo, CurParaStyleNo, sameAsPrev, br);
    if (p.PageBreak && !sameAsPrev) item->ItemOptions |= vlioPageBreakBefore;
    AnsiString text = p.Text;
    TCustomVLItemInfo* raw = item.release();
    raw->Inserting(this, text, false);
    Items->InsertObject(last + 1, text, raw);
    raw->Inserted(this, last + 1);
    ++last;
    ++added;
  }
  FinishTextInsertion(f, last, caretAtStart, full, range, added);
  return true;
}

// Records the directly added items, joins the block's ends to their neighbours, reformats, and
// puts the caret at the block's start or end.
void TVLEditVLData::FinishTextInsertion(Integer first, Integer last, bool caretAtStart, bool fullReformat,
                                        const TVLReformatRange& range, Integer delta) {
  UpdateCPItemNumbers();
  // The first item was already recorded by InsertItemAtCaret, so only the items after it are
  // recorded. For first=5 and last=7, this records 2 items starting at 6.
  AddInsertItemsRecord(first + 1, last - first);
  // An offset of 1 is the item's start; length+1 is just past its last character.
  Integer offs = caretAtStart ? 1 : GetItemLength(last) + 1;
  // The tail is joined first, so joining it leaves the index of first unchanged.
  if (last + 1 < GetItemCount() && CanConcateItems(last, GetItem(last), GetItem(last + 1), false)) {
    ConcateItems(last);
    --delta;
  }
  if (first > 0 && CanConcateItems(first - 1, GetItem(first - 1), GetItem(first), false)) {
    // When first merges into the previous item, a caret inside the merged item moves by the
    // previous item's length. For example, a previous length of 4 turns an offset of 1 into 5.
    if (caretAtStart || first == last) offs += GetItemLength(first - 1);
    ConcateItems(first - 1);
    --first;
    --last;
    --delta;
  }
  // The joins may have shortened the list, so both ends are kept inside it.
  first = std::clamp(first, 0, GetItemCount() - 1);
  last = std::clamp(last, first, GetItemCount() - 1);
  // A block wider than the document cannot be laid out by a partial reformat.
  if (CalculateMinItemsWidth(first, last) > DocumentWidth) fullReformat = true;
  ReformatAfterEdit(range, delta, fullReformat);
  const Integer target = caretAtStart ? first : last;
  Integer d, o;
  // Keeps offs within the target item's offsets before mapping it to a draw item and an offset in
  // it.
  Item2DrawItem(target, std::clamp(offs, GetItemStartOffset(target), GetItemEndOffset(target)), d, o);
  if (d >= 0) {
    CaretDrawItemNo = d;
    BuildCharPositions(o - 2);
  }
  PlaceCaret(true, true, false);
  // After a partial reformat, the list numbering of the block's paragraph is updated here.
  if (!fullReformat) {
    const Integer ps = GetParaStartItem(first);
    if (ps >= 0 && GetItemStyle(ps) == vlsListMarker) UpdateListNumbering(first, last);
  }
  NotifyChange(true);
}

// Picks a text style for the text, starting from the current text style.
Integer TVLEditVLData::TextStyleForInsertion(const WideString& text) {
  return StyleForText(CurTextStyleNo, text);
}

// Splits 8-bit text at line endings into paragraph pieces, expands tabs, and converts each piece
// to raw Unicode when the actual style is a Unicode one. Empty text only repaints the host.
void TVLEditVLData::InsertTextA(const AnsiString& text, bool inheritTag, bool caretAtStart) {
  if (text.empty()) {
    InvalidateHost();
    return;
  }
  TVLStyle* style = GetStyle();
  // Tabs expand to 8 spaces when there is no style.
  const Integer spaces = style ? style->SpacesInTab : 8;
  const Integer styleNo = CurTextStyleNo;
  const Integer actual = GetActualStyleNo(styleNo, CurParaStyleNo);
  const bool unicode = style && actual >= 0 && actual < style->TextStyles->Count() &&
                       style->TextStyles->Items(actual)->Unicode;
  std::vector<TTextPiece> pieces;
  size_t i = 0;
  TTextPiece cur;
  auto flush = [&] {
    AnsiString line = ::ReplaceTabs(cur.Text, spaces);
    cur.Text = unicode ? AnsiToRawUnicode(line, GetStyleCodePage(actual)) : line;
    pieces.push_back(cur);
    cur = TTextPiece();
    cur.Kind = TTextPiece::Para;
  };
  // Any line ending: CR LF, LF CR, CR or LF.
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      flush();
      const char partner = c == '\r' ? '\n' : '\r';
      // Each pair counts as one ending. "a\r\nb" and "a\n\rb" each give two pieces, while "a\n\nb"
      // gives three with an empty middle one.
      if (i + 1 < text.size() && text[i + 1] == partner) ++i;
    } else {
      cur.Text += c;
    }
    ++i;
  }
  // The last flush always runs, so "a\n" gives the pieces "a" and "", and the caret ends in a new
  // empty paragraph.
  flush();
  InsertPieces(pieces, styleNo, inheritTag, caretAtStart);
}

// The text is raw UTF-16 bytes, so an odd byte count throws. The style is chosen from the decoded
// text.
void TVLEditVLData::InsertRawUnicodeText(const AnsiString& text, bool caretAtStart) {
  if (text.empty()) {
    InvalidateHost();
    return;
  }
  if (text.size() % 2 != 0) throw EVellumError(errVLUnicode);
  const WideString w = RawUnicodeToWideString(text);
  TVLStyle* style = GetStyle();
  const Integer spaces = style ? style->SpacesInTab : 8;
  const Integer styleNo = TextStyleForInsertion(w);
  const Integer actual = GetActualStyleNo(styleNo, CurParaStyleNo);
  const bool unicode = style && actual >= 0 && actual < style->TextStyles->Count() &&
                       style->TextStyles->Items(actual)->Unicode;
  std::vector<TTextPiece> pieces;
  TTextPiece cur;
  WideString piece;
  // The kind of the next piece comes from the separator before it. An empty
  // piece after a page break is skipped; the break goes to the next one.
  auto flush = [&](TTextPiece::TKind next) {
    // Example: in "a\f\r\nb", the form feed flushes "a" and sets the break. The empty piece ended
    // by CR LF is dropped, so "b" starts the new page.
    const bool carry = cur.PageBreak && piece.empty() && !pieces.empty();
    if (!carry) {
      const AnsiString raw = ReplaceTabsW(WideStringToRawUnicode(piece), spaces);
      // A Unicode style keeps the raw bytes; any other style gets text in its code page.
      cur.Text = unicode ? raw : RawUnicodeToAnsi(raw, GetStyleCodePage(actual));
      pieces.push_back(cur);
    }
    piece.clear();
    const TTextPiece::TKind kind = carry ? TTextPiece::Para : next;
    cur = TTextPiece();
    cur.Kind = kind;
    cur.PageBreak = carry;
  };
  for (size_t i = 0; i < w.size(); ++i) {
    const char16_t c = w[i];
    switch (c) {
      // U+2029 starts a paragraph; U+2028, vertical tab and NUL only break the line.
      case 0x2029:
        flush(TTextPiece::Para);
        break;
      case 0x2028:
      case 0x000B:
      case 0x0000:
        flush(TTextPiece::Line);
        break;
      case u'\r':
      case u'\n': {
        const char16_t partner = c == u'\r' ? u'\n' : u'\r';
        if (i + 1 < w.size() && w[i + 1] == partner) ++i;
        flush(TTextPiece::Para);
        break;
      }
      case 0x000C:
        // A form feed flushes only a non-empty piece; the break belongs to the piece that follows.
        if (!piece.empty()) flush(TTextPiece::Para);
        cur.PageBreak = true;
        cur.Kind = TTextPiece::Para;
        break;
      default:
        piece += c;
    }
  }
  flush(TTextPiece::Para);
  InsertPieces(pieces, styleNo, false, caretAtStart);
}

// Reads the whole file. A read failure returns false before any undo step is begun.
bool TVLEditVLData::InsertTextFromFile(const String& fileName, bool caretAtStart) {
  AnsiString bytes;
  try {
    TMemoryStream s;
    s.LoadFromFile(fileName);
    bytes = s.Bytes();
  } catch (const Exception&) {
    return false;
  }
  // Begins the insert's undo sequence before any item changes.
  BeginUndoSequence(vlutInsert, true);
  for (char& c : bytes)
    if (c == '\0') c = ' ';
  // A well-formed UTF-8 file is the locale's text; any other is 8-bit text
  // of the style's code page.
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  // A file with no byte at or above 0x80 takes the 8-bit path, which reads the same either way.
  const bool utf8 = std::any_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) != 0; }) &&
                    IsUtf8(bytes);
  // Form feeds: the following line starts after a page break.
  TVLStyle* style = GetStyle();
  const Integer spaces = style ? style->SpacesInTab : 8;
  // UTF-8 text the style's code page cannot hold goes in the style's
  // Unicode twin, as typed text does: not as question marks.
  const Integer styleNo = utf8 ? StyleForText(CurTextStyleNo, Utf8ToWide(bytes)) : CurTextStyleNo;
  const Integer actual = GetActualStyleNo(styleNo, CurParaStyleNo);
  const bool unicode = style && actual >= 0 && actual < style->TextStyles->Count() &&
                       style->TextStyles->Items(actual)->Unicode;
  std::vector<TTextPiece> pieces;
  TTextPiece cur;
  // Set by a form feed and consumed by the next flush, which puts the break on that piece.
  bool pendingBreak = false;
  auto flush = [&] {
    const AnsiString line = ::ReplaceTabs(cur.Text, spaces);
    if (utf8)
      cur.Text = unicode ? WideStringToRawUnicode(Utf8ToWide(line)) : Utf8ToAnsi(line, GetStyleCodePage(actual));
    else
      cur.Text = unicode ? AnsiToRawUnicode(line, GetStyleCodePage(actual)) : line;
    cur.PageBreak = pendingBreak;
    pendingBreak = false;
    pieces.push_back(cur);
    cur = TTextPiece();
    cur.Kind = TTextPiece::Para;
  };
  for (size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      flush();
      const char partner = c == '\r' ? '\n' : '\r';
      if (i + 1 < bytes.size() && bytes[i + 1] == partner) ++i;
    } else if (c == '\f') {
      // For "a\fb" this gives "a", then "b" with a break; for "a\n\fb" it gives the same two
      // pieces.
      if (!cur.Text.empty()) flush();
      pendingBreak = true;
    } else {
      cur.Text += c;
    }
  }
  // An empty tail is dropped unless a break is pending, so a file ending in a newline adds no
  // empty paragraph.
  if (!cur.Text.empty() || pendingBreak) flush();
  return InsertPieces(pieces, styleNo, false, caretAtStart);
}

// Strips a FF FE mark, or strips FE FF and swaps each byte pair. A file with no mark is taken as
// is. Odd sizes and load failures caught as Exception return false.
bool TVLEditVLData::InsertUnicodeTextFromFile(const String& fileName, bool caretAtStart) {
  try {
    TMemoryStream s;
    s.LoadFromFile(fileName);
    AnsiString bytes = s.Bytes();
    if (bytes.size() % 2 != 0) throw EVellumError(errVLUnicode);
    bool swap = false;
    if (bytes.size() >= 2) {
      const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
      if (b0 == 0xFF && b1 == 0xFE) {
        bytes.erase(0, 2);
      } else if (b0 == 0xFE && b1 == 0xFF) {
        bytes.erase(0, 2);
        swap = true;
      }
    }
    if (swap)
      for (size_t i = 0; i + 1 < bytes.size(); i += 2) std::swap(bytes[i], bytes[i + 1]);
    // The undo sequence begins only after the file has been read and checked.
    BeginUndoSequence(vlutInsert, true);
    InsertRawUnicodeText(bytes, caretAtStart);
    return true;
  } catch (const Exception&) {
    return false;
  }
}
