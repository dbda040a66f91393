/*
 * Parses RTF from a stream, reading it through a buffer with one character of pushback and keeping
 * a stack of saved states for nested groups. Control words are looked up with FindRTFKeyword and
 * turned into characters, destination changes, property changes or special actions. Body text
 * gathers in an 8-bit buffer and a UTF-16 buffer, which are handed to OnNewText or
 * OnNewUnicodeText at breaks and formatting changes. Other destinations fill the font, colour,
 * style, list and override tables, pictures, objects, field instructions and numbering records;
 * EndDestination finishes each one when its group closes. Table starts and ends are derived from
 * paragraph nesting, and OnUpdateMarker runs before breaks and table events. A nonzero result ends
 * parsing.
 */
#include "richtext/rtf/VLRTFReader.h"

#include "platform/base/CodePages.h"
#include "platform/gui/SymbolEncoding.h"
#include "platform/gui/Graphics.h"
#include "richtext/rtf/VLRTFPictures.h"
#include "richtext/table/VLTable.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <sys/stat.h>

namespace {
// The stream is read in chunks of this many bytes.
constexpr size_t BufferSize = 4096;
// Keyword letters beyond this many are dropped. Such a keyword is then dispatched as unknown,
// because ReadControlWord looks up only names shorter than this.
constexpr size_t MaxKeyword = 64;
// Deeper table nesting than this is taken as this deep: no deeper than a
// saved document can hold.
constexpr Integer MaxTableNesting = VLTableMaxNesting;

bool IsHex(Byte c) { return std::isxdigit(c) != 0; }
// Expects a byte that IsHex accepted; anything that is not a digit or a lowercase letter is read
// as an uppercase hex letter.
Integer HexValue(Byte c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

// Strips every byte up to and including the space, control bytes among them, from both ends.
AnsiString TrimBlanks(const AnsiString& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<Byte>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<Byte>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

AnsiString UpperAscii(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<Byte>(c)));
  return r;
}

// Characters beyond the cap are dropped without notice, so names and texts never grow past their
// limit.
void AppendCapped(AnsiString& s, char c, size_t cap) {
  if (s.size() < cap) s.push_back(c);
}
}  // namespace

TVLRTFReader::TVLRTFReader(TComponent* owner) : TComponent(owner) {}

TVLRTFReader::~TVLRTFReader() = default;

// The index is a position in FontList, not an RTF font number; an index out of range gives null.
const TVLRTFFont* TVLRTFReader::GetFont(Integer index) const {
  if (index < 0 || index >= static_cast<Integer>(FontList.size())) return nullptr;
  return &FontList[static_cast<size_t>(index)];
}

// Maps the font's charset to a code page and falls back to the document's code page when the
// charset maps to none.
Cardinal TVLRTFReader::FontCodePage(const TVLRTFFont& font) const {
  const Cardinal cp = CharsetToCodePage(font.Charset);
  // A Mac font in a Mac document of another script than Roman (Mac
  // Japanese) is in the document's code page.
  if (cp == CP_MACCP && FCodePage > 10000 && FCodePage < 10100) return FCodePage;
  // A Japanese font of a Mac Japanese document holds the Mac's form of
  // Shift-JIS: ASCII below 0x80 and the Mac's own single bytes above.
  if (cp == 932 && ResolveCodePage(FCodePage) == 10001) return FCodePage;
  return cp ? cp : FCodePage;
}

// Returns every table, buffer, counter and mode to its starting value, so a reader can be used
// again for another stream.
void TVLRTFReader::Clear() {
  StyleSheet.clear();
  ClearFontList();
  ColorList.clear();
  ListTable.clear();
  ListOverrideTable.clear();
  FStack.clear();
  RTFState.Reset();
  FText.clear();
  FTextW.clear();
  FPosition = rtf_ts_NewPara;
  FPushedBack = false;
  FPicture.reset();
  FObject.reset();
  FNumbering.reset();
  FCodePage = DefCodePage;
  FUnicodeSkip = 1;
  FSkipCount = 0;
  FDepth = 0;
  FListTableDepth = FOverrideTableDepth = 0;
  FListTableReads = 0;
  FTableLevel = 0;
  FForceFlush = false;
  FShapePictureInserted = false;
  FObjectInserted = false;
  FStar = false;
  FBinCount = 0;
  FLastParam = 0;
  FHexValue = FHexDigits = 0;
  FHexByte = 0;
  FHexHigh = false;
}

// Returns 8 when the file cannot be opened; otherwise it returns the result of reading the stream.
Byte TVLRTFReader::ReadFromFile(const String& fileName) {
  std::unique_ptr<TFileStream> stream;
  try {
    stream = std::make_unique<TFileStream>(fileName, fmOpenRead | fmShareCompat);
  } catch (...) {
    return 8;
  }
  return ReadFromStream(*stream);
}

// Returns the result of Parse, or 9 when anything throws, including a read past the end of the
// stream. The stream pointer and buffer are released on every path.
Byte TVLRTFReader::ReadFromStream(TStream& stream) {
  Byte result = 9;
  try {
    Clear();
    FStream = &stream;
    FStreamSize = stream.GetSize();
    FBuffer.assign(BufferSize, 0);
    FBufPos = FBufLen = 0;
    // The byte-order mark some writers put before "{\rtf" is no text.
    if (!AtEnd()) {
      // NextChar fills the buffer. Resetting FBufPos afterwards gives back the character it took,
      // so parsing starts at byte 0, or at byte 3 past a byte-order mark.
      NextChar();
      FBufPos = FBufLen >= 3 && FBuffer[0] == '\xEF' && FBuffer[1] == '\xBB' && FBuffer[2] == '\xBF' ? 3 : 0;
    }
    result = Parse();
  } catch (...) {
    result = 9;
  }
  FStream = nullptr;
  FBuffer.clear();
  FBuffer.shrink_to_fit();
  return result;
}

// ---------------------------------------------------------------------------
// Input

bool TVLRTFReader::AtEnd() const {
  // Pushed-back or buffered bytes mean input remains. Otherwise the stream position is compared
  // with the size taken when reading began.
  if (FPushedBack || FBufPos < FBufLen) return false;
  return FStream->GetPosition() >= FStreamSize;
}

// Returns the pushed-back character first, then buffered bytes, refilling the buffer when it runs
// out. Reading past the end throws, so callers check AtEnd first.
int TVLRTFReader::NextChar() {
  if (FPushedBack) {
    FPushedBack = false;
    return FLastChar;
  }
  if (FBufPos >= FBufLen) {
    const Int64 remaining = FStreamSize - FStream->GetPosition();
    const Int64 want = std::min<Int64>(static_cast<Int64>(BufferSize), remaining);
    if (want <= 0) throw std::runtime_error("read past the end");
    FStream->ReadBuffer(FBuffer.data(), want);
    FBufLen = static_cast<size_t>(want);
    FBufPos = 0;
  }
  FLastChar = static_cast<Byte>(FBuffer[FBufPos++]);
  return FLastChar;
}

// Runs the main loop byte by byte until the outermost group closes or input ends, dispatching
// braces, control words and text. Hex and binary modes take bytes away from the normal path. After
// the loop it completes the last marker, closes open tables and flushes the remaining text.
Byte TVLRTFReader::Parse() {
  Byte r = 0;
  while (!AtEnd()) {
    const Byte c = static_cast<Byte>(NextChar());
    if (FDepth < 0) return 1;
    // Binary data goes to PutChar unparsed until FBinCount bytes have been taken.
    if (RTFState.ParseMode == rtf_pm_Binary) {
      if ((r = PutChar(c)) != 0) return r;
      if (--FBinCount <= 0) RTFState.ParseMode = rtf_pm_Normal;
      continue;
    }
    switch (c) {
      case '{':
        // A pending count of fallback characters to skip never crosses a brace.
        FSkipCount = 0;
        if ((r = PushGroup()) != 0) return r;
        break;
      case '}':
        FSkipCount = 0;
        if ((r = PopGroup()) != 0) return r;
        // Once the outermost group closes, any bytes after it are ignored.
        if (FDepth == 0) goto done;
        break;
      case '\\':
        if ((r = ReadControlWord()) != 0) return r;
        break;
      // Line ends in the source are layout only and never become text.
      case 13:
      case 10:
        break;
      default:
        // Hex mode collects two digits into one byte, "4F" giving 0x4F, then returns to normal
        // mode. The byte is passed as escaped, so a ';' written this way stays part of a name. A
        // byte that is not a hex digit gives result 4.
        if (RTFState.ParseMode == rtf_pm_Hex) {
          if (!IsHex(c)) return 4;
          FHexValue = FHexValue * 16 + HexValue(c);
          if (++FHexDigits == 2) {
            const Byte b = static_cast<Byte>(FHexValue);
            FHexValue = FHexDigits = 0;
            RTFState.ParseMode = rtf_pm_Normal;
            if (FSkipCount > 0)
              --FSkipCount;
            else if ((r = PutChar(b, true)) != 0)
              return r;
          }
        } else if (RTFState.ParseMode == rtf_pm_Normal) {
          // Characters counted in FSkipCount are the fallback after a Unicode character and are
          // dropped.
          if (FSkipCount > 0)
            --FSkipCount;
          else if ((r = PutChar(c)) != 0)
            return r;
        } else {
          // Any other parse mode here gives result 6.
          return 6;
        }
    }
  }
done:
  DoUpdateMarker();
  // Tables still open at the end are closed one nesting level at a time.
  while (FTableLevel > 0) {
    --FTableLevel;
    DoTableEvent(vlf_tbl_TableEnd);
  }
  // The empty entry after the colour table's last ";" only.
  if (ColorList.size() > 1 && ColorList.back() == rtf_clAuto) ColorList.pop_back();
  if (FDepth < 0) return 1;
  // Groups still open at the end give result 3.
  if (FDepth > 0) return 3;
  if (!FText.empty() || !FTextW.empty()) return AddTextChar(0, true, true);
  return 0;
}

// Reads one control word after a backslash: its letters, an optional signed number and its
// delimiter. A non-letter after the backslash is a one-character control symbol with no parameter.
Byte TVLRTFReader::ReadControlWord() {
  if (AtEnd()) return 7;
  int c = NextChar();
  if (!std::isalpha(c)) {
    const char k[2] = {static_cast<char>(c), 0};
    return DispatchKeyword(FindRTFKeyword(std::string_view(k, 1)), 0, false);
  }
  char keyword[MaxKeyword];
  size_t len = 0;
  bool ended = false;
  while (true) {
    // Letters beyond MaxKeyword are read but not kept.
    if (len < MaxKeyword) keyword[len++] = static_cast<char>(c);
    if (AtEnd()) {
      ended = true;
      break;
    }
    c = NextChar();
    if (!std::isalpha(c)) break;
  }
  bool hasParam = false;
  Integer value = 0;
  if (!ended) {
    bool negative = false;
    if (c == '-') {
      negative = true;
      if (AtEnd()) {
        ended = true;
      } else {
        c = NextChar();
      }
    }
    if (!ended && std::isdigit(c)) {
      hasParam = true;
      // A number beyond 32 bits is taken as the nearest one within: one
      // word out of range does not cost the whole file.
      Int64 v = 0;
      while (true) {
        // The value is capped at 2^31 while digits are read, so it never overflows. A negative
        // value can reach the lowest 32-bit integer; a positive one is then capped at the highest,
        // so "\fs99999999999" gives 2147483647.
        v = std::min<Int64>(v * 10 + (c - '0'), 2147483648LL);
        if (AtEnd()) {
          ended = true;
          break;
        }
        c = NextChar();
        if (!std::isdigit(c)) break;
      }
      if (negative) v = -v;
      value = static_cast<Integer>(std::min<Int64>(v, 2147483647LL));
      // The last parameter seen is kept for a later binary run, which takes its byte count from
      // it.
      FLastParam = value;
    }
    // A space after a control word belongs to it and is consumed. Any other delimiter is pushed
    // back to be parsed next.
    if (!ended && c != ' ') FPushedBack = true;
  }
  // A control word that falls within a fallback skip counts as one skipped character and is not
  // acted on.
  if (FSkipCount > 0) {
    --FSkipCount;
    return 0;
  }
  const TVLRTFsymbol* sym = len < MaxKeyword ? FindRTFKeyword(std::string_view(keyword, len)) : nullptr;
  return DispatchKeyword(sym, value, hasParam);
}

// Carries out a looked-up keyword. An unknown keyword is ignored, except right after the star
// marker, where it turns the whole group into a skipped destination.
Byte TVLRTFReader::DispatchKeyword(const TVLRTFsymbol* sym, Integer value, bool hasParam) {
  if (!sym) {
    if (FStar) RTFState.Destination = rtf_ds_Skip;
    FStar = false;
    return 0;
  }
  FStar = false;
  switch (sym->Kind) {
    case rtf_kw_Char:
      // Characters from 0x80 up go through PutSymbolChar, so that double-byte code pages do not
      // join them with the next byte.
      return sym->Id >= 0x80 ? PutSymbolChar(static_cast<Byte>(sym->Id)) : PutChar(static_cast<Byte>(sym->Id));
    case rtf_kw_WideChar:
      // In body text with a Unicode consumer, the keyword's UTF-16 value (the low 16 bits of
      // DefaultValue) is used; otherwise its 8-bit Id.
      if (RTFState.Destination == rtf_ds_Normal && OnNewUnicodeText)
        return PutUnicodeChar(static_cast<char16_t>(sym->DefaultValue & 0xFFFF));
      return PutChar(static_cast<Byte>(sym->Id));
    case rtf_kw_Destination:
      return ChangeDestination(sym->Id, 0);
    case rtf_kw_Property: {
      // A keyword without a number, or one that forces its default, takes DefaultValue. A bare
      // toggle such as "\b" therefore differs from "\b0".
      const Integer v = sym->ForceDefault || !hasParam ? sym->DefaultValue : value;
      // In body text, a character-format change flushes the text gathered so far, so that text
      // keeps the formatting it was read with.
      if (RTFState.Destination == rtf_ds_Normal && sym->Affects == rtf_af_Char) {
        const Byte r = FlushPending(true, false);
        if (r) return r;
      }
      return ChangeProperty(sym->Id, v);
    }
    case rtf_kw_Special:
      return DoSpecial(sym->Id);
  }
  // A keyword kind not handled above gives result 5.
  return 5;
}

// Carries out special keywords: binary run, hex byte and the star marker. In a skipped destination
// only the binary run still acts, so binary data in ignored groups is not parsed as RTF.
Byte TVLRTFReader::DoSpecial(Integer id) {
  if (RTFState.Destination == rtf_ds_Skip && id != 0) return 0;
  switch (id) {
    case 0:
      RTFState.ParseMode = rtf_pm_Binary;
      FBinCount = FLastParam;
      return 0;
    case 1:
      RTFState.ParseMode = rtf_pm_Hex;
      FHexValue = FHexDigits = 0;
      return 0;
    case 2:
      FStar = true;
      return 0;
  }
  return 5;
}

// ---------------------------------------------------------------------------
// Groups

Byte TVLRTFReader::PushGroup() {
  if (FDepth >= Limits.MaxDepth) return 2;
  try {
    auto saved = std::make_unique<TVLRTFReaderState>();
    saved->AssignGroup(RTFState);
    FStack.push_back(std::move(saved));
  } catch (...) {
    return 2;
  }
  // Hex or binary mode never carries into a new group.
  RTFState.ParseMode = rtf_pm_Normal;
  ++FDepth;
  // Each group in the style sheet is a new style entry; once the entry limit is reached, further
  // entries are skipped.
  if (RTFState.Destination == rtf_ds_StyleSheet) {
    if (static_cast<Integer>(StyleSheet.size()) < Limits.MaxTableEntries) {
      StyleSheet.push_back(std::make_unique<TVLRTFStyleSheetEntry>());
      RTFState.Destination = rtf_ds_StyleEntry;
    } else {
      RTFState.Destination = rtf_ds_Skip;
    }
  }
  return 0;
}

// Leaves a group: finishes whatever it was reading, then restores the saved state. An extra
// closing brace gives result 1.
Byte TVLRTFReader::PopGroup() {
  if (FStack.empty()) return 1;
  // Closing the outermost group completes the last list marker.
  if (FStack.size() == 1) DoUpdateMarker();
  TVLRTFReaderState& saved = *FStack.back();
  const TVLRTFDestination closing = RTFState.Destination;
  // A closing style entry takes the paragraph and character properties gathered inside it.
  if (closing == rtf_ds_StyleEntry && saved.Destination == rtf_ds_StyleSheet && !StyleSheet.empty()) {
    StyleSheet.back()->ParaProps.Assign(RTFState.ParaProps);
    StyleSheet.back()->CharProps.Assign(RTFState.CharProps);
  }
  Byte r = 0;
  // Text read under the group's formatting is handed on before that formatting is undone.
  if (closing == rtf_ds_Normal && (r = AddTextChar(0, false, false)) != 0) return r;
  // A destination ends only when the parent group had a different one. In "{\fonttbl{\f0 A;}{\f1
  // B;}}" the inner groups close without ending the font table; only the outer brace ends it.
  if (closing != saved.Destination && (r = EndDestination(closing)) != 0) return r;
  // Closing the group of a header or footer reports its end.
  if (RTFState.HFType != saved.HFType && (RTFState.HFType == 1 || RTFState.HFType == 2) && OnHeaderFooter)
    OnHeaderFooter(this, static_cast<TVLRTFHeaderFooterType>(RTFState.HFType), false);
  RTFState.AssignGroup(saved);
  // The numbering record gathered in the group becomes the paragraph's marker once the numbering
  // group itself has closed.
  if (closing == rtf_ds_Numbering && RTFState.Destination != rtf_ds_Numbering && FNumbering) {
    RTFState.ParaProps.GetMarker() = *FNumbering;
    FNumbering.reset();
  }
  FStack.pop_back();
  // The depth marks of the list and override tables are cleared when the group that opened them
  // closes, so a later table is read again.
  if (FListTableDepth == FDepth + 1) FListTableDepth = 0;
  if (FOverrideTableDepth == FDepth + 1) FOverrideTableDepth = 0;
  --FDepth;
  return 0;
}

// ---------------------------------------------------------------------------
// Text

Byte TVLRTFReader::PutChar(Byte c, bool escaped) {
  if (RTFState.Destination != rtf_ds_Normal) return PutDestChar(c, escaped);
  const bool br = c == 10 || c == 13;
  if (br && OnUpdateMarker) DoUpdateMarker();
  const Byte r = AddTextChar(c, true, true);
  if (br && OnUpdateMarker) DoUpdateMarker();
  return r;
}

// In a double-byte code page the byte of a non-breaking space or a bullet
// would start a character of two and take the next character's first byte
// with it: the character goes in itself.
Byte TVLRTFReader::PutSymbolChar(Byte c) {
  // Outside body text the byte is stored as is.
  if (RTFState.Destination != rtf_ds_Normal) return PutChar(c);
  // (Text in a font the table lacks is read in the document's code page.)
  const TVLRTFFont* f = GetFont(RTFState.CharProps.FontIndex);
  const Cardinal cp = f ? FontCodePage(*f) : FCodePage;
  if (!IsDBCSCodePage(cp)) return PutChar(c);
  // Only 0xA0 keeps its own meaning; every other byte sent here is taken as a bullet.
  const char16_t u = c == 0xA0 ? u'\u00A0' : u'\u2022';
  if (OnNewUnicodeText) return PutUnicodeChar(u);
  // Without Unicode text: the code page's own character, else what stands
  // for it.
  bool lossless = true;
  const AnsiString bytes = WideToAnsi(WideString(1, u), cp, lossless);
  // When the code page lacks the character, a space or '?' is put in its place.
  if (!lossless) return PutChar(c == 0xA0 ? ' ' : '?');
  for (char b : bytes)
    if (const Byte r = PutChar(static_cast<Byte>(b))) return r;
  return 0;
}

// Adds one UTF-16 unit to the body text after any table starts or ends it needs. It is dropped
// when nobody takes Unicode text.
Byte TVLRTFReader::PutUnicodeChar(char16_t u) {
  if (RTFState.Destination != rtf_ds_Normal) return PutDestUnicode(u);
  SyncTableLevel(true);
  if (!OnNewUnicodeText) return 0;
  // Pending 8-bit text is handed on first, so the order of text across the two buffers is kept.
  if (!FText.empty()) {
    const Byte r = AddTextChar(0, false, false);
    if (r) return r;
  }
  // A \u in a symbol font names the character shown (as this reader's own
  // writer and other programs write it) or, in the private-use range, the
  // font's code: Symbol text keeps its codes, so "\u174" (a registered mark)
  // is its code 0xD2; Wingdings text the characters.
  char32_t c = u;
  if (const TVLRTFFont* f = GetFont(RTFState.CharProps.FontIndex)) c = SymbolFontUnicodeToText(f->Name.c_str(), u);
  // Characters above U+FFFF become a surrogate pair: U+1F600 gives D83D then DE00. A result of 0
  // adds nothing.
  if (c >= 0x10000) {
    FTextW.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
    FTextW.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
  } else if (c != 0) {
    FTextW.push_back(static_cast<char16_t>(c));
  }
  return 0;
}

// Hands on pending text without a break, optionally bringing the table level up to date first.
Byte TVLRTFReader::FlushPending(bool synchronise, bool allowClose) {
  return AddTextChar(0, allowClose, synchronise);
}

// Adds one byte of body text, or ends a run. Byte 0 flushes without a break, 10 ends a paragraph
// and 13 ends a line; any other byte is appended to FText after pending UTF-16 text is handed on.
Byte TVLRTFReader::AddTextChar(Byte c, bool allowClose, bool synchronise) {
  if (synchronise) SyncTableLevel(allowClose);
  if (c != 0 && c != 10 && c != 13) {
    if (!FTextW.empty()) {
      const Byte r = AddTextChar(0, false, false);
      if (r) return r;
    }
    FText.push_back(static_cast<char>(c));
    return 0;
  }
  const TVLRTFPosition kind = c == 10 ? rtf_ts_NewPara : c == 13 ? rtf_ts_NewLine : rtf_ts_ContinuePara;
  const bool had = FForceFlush || !FText.empty() || !FTextW.empty();
  const Byte r = FlushText(kind);
  // A break becomes the position of the next text handed on. A plain flush moves on to
  // ContinuePara only when it emitted something.
  if (kind != rtf_ts_ContinuePara)
    FPosition = kind;
  else if (had)
    FPosition = rtf_ts_ContinuePara;
  return r;
}

// Hands the pending text to the event handler with FPosition and clears both buffers. With nothing
// pending it still emits at a break while a new paragraph or line is open. Two paragraph breaks in
// a row therefore hand on an empty text for the empty paragraph.
Byte TVLRTFReader::FlushText(TVLRTFPosition breakKind) {
  if (!FForceFlush && FText.empty() && FTextW.empty()) {
    if (FPosition == rtf_ts_ContinuePara || breakKind == rtf_ts_ContinuePara) return 0;
  }
  FForceFlush = false;
  // Paragraph shading is folded before the paragraph's properties are seen by the handler.
  RTFState.ParaProps.FoldShading();
  Byte result = 0;
  try {
    // When the UTF-16 buffer is empty, 8-bit text goes to OnNewText even if a Unicode handler is
    // set.
    if (OnNewUnicodeText && !FTextW.empty())
      OnNewUnicodeText(this, FTextW, FPosition);
    else if (OnNewText)
      OnNewText(this, FText, FPosition);
  } catch (...) {
    // A handler that throws gives result 11, and the buffers are still cleared.
    result = 11;
  }
  FText.clear();
  FTextW.clear();
  return result;
}

// Brings FTableLevel to the paragraph's table nesting, clamped to 0..MaxTableNesting, with one
// event per level: going from 0 to 2 sends two table starts. Tables close only when the caller
// allows it and the paragraph does not set NoOverlap.
void TVLRTFReader::SyncTableLevel(bool allowClose) {
  const TVLRTFParaProperties& p = RTFState.ParaProps;
  const Integer wanted = p.InTable ? std::clamp(p.NestingLevel, 0, MaxTableNesting) : 0;
  while (FTableLevel < wanted) {
    ++FTableLevel;
    DoTableEvent(vlf_tbl_TableStart);
  }
  if (allowClose && !p.NoOverlap) {
    while (FTableLevel > wanted) {
      --FTableLevel;
      DoTableEvent(vlf_tbl_TableEnd);
    }
  }
}

// The list marker is completed before each table event, so it gets the properties of the paragraph
// it belongs to.
void TVLRTFReader::DoTableEvent(TVLRTFTableEventKind kind) {
  DoUpdateMarker();
  if (OnTable) OnTable(this, kind);
}

// Fills the marker's font, size and colour from the current character properties unless the
// numbering record gave them. Bold, italic and strike-out are also taken from the text, while
// underline stays the marker's own. Then OnUpdateMarker runs.
void TVLRTFReader::DoUpdateMarker() {
  if (!OnUpdateMarker) return;
  TVLRTFParaProperties& p = RTFState.ParaProps;
  if (p.Marker) {
    TVLRTFMarkerProperties& m = *p.Marker;
    const TVLRTFCharProperties& ch = RTFState.CharProps;
    if (!(m.Explicit & rtf_mx_Font)) m.FontIndex = ch.FontIndex;
    if (!(m.Explicit & rtf_mx_Size)) m.Size = ch.Size;
    if (!(m.Explicit & rtf_mx_Color)) m.Color = ch.Color;
    m.Style = static_cast<Byte>((m.Style & rtf_fs_Underline) |
                                (ch.Style & (rtf_fs_Bold | rtf_fs_Italic | rtf_fs_StrikeOut)));
  }
  OnUpdateMarker(this);
}

// ---------------------------------------------------------------------------
// Code pages

WideString TVLRTFReader::AnsiToUnicode(const AnsiString& s) const { return AnsiToWide(s, FCodePage); }

AnsiString TVLRTFReader::UnicodeToAnsi(const WideString& s) const { return WideToAnsi(s, FCodePage); }

AnsiString TVLRTFReader::UnicodeToAnsi(const WideString& s, bool& lossless) const {
  return WideToAnsi(s, FCodePage, lossless);
}

// ---------------------------------------------------------------------------
// Properties

void TVLRTFReader::ClearFontList() {
  FontList.clear();
  FFontIndexByNumber.clear();
  FFontsIndexed = 0;
  FFontDropped = false;
}

// True only when the font table holds a font with this RTF number.
bool TVLRTFReader::FontDeclared(Integer number) const {
  return FontByNumber(number, -1) >= 0;
}

// Looks up a font position by RTF number through an index built lazily, extending it as FontList
// grows and rebuilding it if the list has shrunk. With duplicate numbers the first font keeps the
// number. Returns none when the number is absent.
Integer TVLRTFReader::FontByNumber(Integer number, Integer none) const {
  if (FFontsIndexed > FontList.size()) {
    FFontIndexByNumber.clear();
    FFontsIndexed = 0;
  }
  for (; FFontsIndexed < FontList.size(); ++FFontsIndexed)
    FFontIndexByNumber.emplace(FontList[FFontsIndexed].Number, static_cast<Integer>(FFontsIndexed));
  const auto found = FFontIndexByNumber.find(number);
  return found == FFontIndexByNumber.end() ? none : found->second;
}

// An absent number falls back to the default font's position, and to 0 when that is absent as
// well, so the result is never negative.
Integer TVLRTFReader::FontByNumber(Integer number) const {
  if (const Integer i = FontByNumber(number, -1); i >= 0) return i;
  if (number == RTFState.DefFontNo) return 0;
  return std::max<Integer>(FontByNumber(RTFState.DefFontNo, -1), 0);
}

bool TVLRTFReader::ColorByIndex(Integer index, TColor& color) const {
  if (index < 0 || index >= static_cast<Integer>(ColorList.size())) return false;
  color = ColorList[static_cast<size_t>(index)];
  return true;
}

// Returns the border side that the latest border keywords address: the row's, the pending cell's,
// or by default the paragraph's.
TVLRTFBorderSide& TVLRTFReader::CurrentBorderSide() {
  switch (RTFState.BorderTarget) {
    case 1: {
      TVLRTFRowProperties& row = RTFState.GetRowProperties();
      return row.Border.GetSide(row.CurBorderSide);
    }
    case 2: {
      TVLRTFCellProperties& cell = RTFState.GetRowProperties().PendingCell();
      return cell.Border.GetSide(cell.CurBorderSide);
    }
    default:
      return RTFState.ParaProps.GetBorder().GetSide(RTFState.ParaProps.CurBorderSide);
  }
}

// Resets one group of properties by keyword id; an id not listed gives result 5.
Byte TVLRTFReader::ResetProperties(Integer id) {
  switch (id) {
    case 36:
      RTFState.ParaProps.Reset();
      return 0;
    case 37:
      // The default font is resolved from its number only on first use.
      if (RTFState.DefFontIndex < 0) RTFState.DefFontIndex = FontByNumber(RTFState.DefFontNo);
      RTFState.CharProps.Reset(RTFState.DefLanguage, RTFState.DefFontIndex);
      return 0;
    case 38:
      RTFState.SectProps.Reset();
      return 0;
    case 123:
      RTFState.GetRowProperties().Reset();
      return 0;
  }
  return 5;
}

// Applies a property keyword to the current state. Destinations that own a record are handed to
// ChangeDestinationProperty, and anything in a skipped destination is ignored.
Byte TVLRTFReader::ChangeProperty(Integer id, Integer value) {
  const TVLRTFDestination dest = RTFState.Destination;
  if (dest == rtf_ds_Skip) return 0;
  if (id == 52) {
    if (dest != rtf_ds_Normal) return PutDestUnicode(static_cast<char16_t>(value & 0xFFFF));
    if (!OnNewUnicodeText) return 0;
    // In body text the next FUnicodeSkip characters are the fallback for the Unicode character and
    // are skipped. Without a Unicode consumer no skip is set, so the fallback is read as text.
    FSkipCount = FUnicodeSkip;
    return PutUnicodeChar(static_cast<char16_t>(value & 0xFFFF));
  }
  if (id == 53) {
    // The fallback length is kept within 0..64.
    FUnicodeSkip = std::clamp(value, 0, 64);
    return 0;
  }
  switch (dest) {
    case rtf_ds_ColorTable: case rtf_ds_StyleEntry: case rtf_ds_Picture: case rtf_ds_Object:
    case rtf_ds_Numbering: case rtf_ds_SectionNumbering: case rtf_ds_List: case rtf_ds_ListLevel:
    case rtf_ds_Override: case rtf_ds_OverrideLevel:
      return ChangeDestinationProperty(id, value);
    default:
      break;
  }
  TVLRTFCharProperties& ch = RTFState.CharProps;
  TVLRTFParaProperties& pa = RTFState.ParaProps;
  TVLRTFSectionProperties& se = RTFState.SectProps;
  TVLRTFDocProperties& doc = RTFState.DocProps;
  TColor color;
  auto setBit = [](Byte& set, Byte bit, bool on) { set = static_cast<Byte>(on ? set | bit : set & ~bit); };
  switch (id) {
    case 0: setBit(ch.Style, rtf_fs_Bold, value != 0); break;
    case 1: setBit(ch.Style, rtf_fs_Italic, value != 0); break;
    case 2: setBit(ch.Style, rtf_fs_Underline, value != 0); break;
    case 3: setBit(ch.Style, rtf_fs_StrikeOut, value != 0); break;
    case 4: ch.HScale = value; break;
    case 5: ch.CharSpacing = value; break;
    case 6: ch.VPosition = value; break;
    case 7: ch.AllCaps = value != 0; break;
    case 8: ch.Size = RTFHalf(value); break;
    case 9: if (ColorByIndex(value, color)) ch.Color = color; break;
    case 10:
      // An automatic background colour means no background.
      if (ColorByIndex(value, color)) ch.BackColor = color == rtf_clAuto ? rtf_clNone : color;
      break;
    case 11:
      if (ConvertHighlight == rtf_hl_FixedColors)
        ch.BackColor = RTFHighlightColor(value);
      else if (ConvertHighlight == rtf_hl_ColorTable && ColorByIndex(value, color))
        ch.BackColor = color == rtf_clAuto ? rtf_clNone : color;
      break;
    case 12: ch.Language = value; break;
    case 13: RTFState.DefLanguage = value; break;
    case 14: pa.LineSpacing = value; break;
    case 15: pa.LineSpacingMulti = value; break;
    case 16: pa.LeftIndent = value; break;
    case 17: pa.RightIndent = value; break;
    case 18: pa.FirstIndent = value; break;
    case 19: se.Columns = value; break;
    case 20: se.PageNumberX = value; break;
    case 21: se.PageNumberY = value; break;
    case 22: se.HeaderY = value; break;
    case 23: se.FooterY = value; break;
    case 24: doc.PaperWidth = value; break;
    case 25: doc.PaperHeight = value; break;
    case 26: doc.LeftMargin = value; break;
    case 27: doc.RightMargin = value; break;
    case 28: doc.TopMargin = value; break;
    case 29: doc.BottomMargin = value; break;
    case 30: doc.PageNumberStart = value; break;
    case 31: se.SectionBreak = value; break;
    case 32: se.PageNumberFormat = value; break;
    case 33: doc.FacingPages = value != 0; break;
    case 34: doc.Landscape = value != 0; break;
    case 35: pa.Alignment = value; break;
    case 36: case 37: case 38: return ResetProperties(id);
    case 39:
      if (dest == rtf_ds_Normal) {
        // The font number is mapped through FontByNumber, so an absent number falls back to the
        // default font.
        ch.FontIndex = FontByNumber(value);
      } else if (dest == rtf_ds_FontTable) {
        // In the font table each font number opens a new entry. Past Limits.MaxFonts the font is
        // dropped, and FFontDropped keeps its name, family and charset from landing on the
        // previous entry.
        FFontDropped = static_cast<Integer>(FontList.size()) >= Limits.MaxFonts;
        if (!FFontDropped) {
          TVLRTFFont f;
          f.Number = value;
          FontList.push_back(f);
        }
      } else if (dest == rtf_ds_StyleSheet && !StyleSheet.empty()) {
        StyleSheet.back()->CharProps.FontIndex = FontByNumber(value);
      }
      break;
    case 40: if (dest == rtf_ds_Normal) RTFState.DefFontNo = value; break;
    case 41: pa.SpaceBefore = value; break;
    case 42: pa.SpaceAfter = value; break;
    case 43: {
      TVLRTFBorderSide& s = CurrentBorderSide();
      // Only the first style given to a border side is kept.
      if (s.Style == 0) s.Style = value;
      break;
    }
    case 44: RTFState.BorderTarget = 0; pa.CurBorderSide = value & 3; break;
    case 45: CurrentBorderSide().Width = value; break;
    case 46: if (ColorByIndex(value, color)) CurrentBorderSide().Color = color; break;
    case 47: pa.GetBorder().GetSide(pa.CurBorderSide).Space = value; break;
    case 48: if (ColorByIndex(value, color)) pa.BackColor = color; break;
    case 49: if (ColorByIndex(value, color)) pa.ShadingColor = color; break;
    case 50: pa.Shading = value; break;
    case 51: FCodePage = static_cast<Cardinal>(value); break;
    case 54:
      if (OnRequiredPageBreak) {
        const Byte r = FlushPending(true, true);
        if (r) return r;
        OnRequiredPageBreak(this);
      }
      break;
    case 58:
    case 164: {
      const bool on = value != 0;
      bool& flag = id == 58 ? ch.Hidden : ch.Deleted;
      // Text is handed on whenever the flag changes, so hidden or deleted text forms runs of its
      // own. Switching the flag on also emits an empty run, which moves the position past a
      // paragraph start before the flag is set.
      if (on != flag) {
        if (on) FForceFlush = true;
        const Byte r = FlushPending(false, false);
        if (r) return r;
      }
      flag = on;
      break;
    }
    case 62:
      if (dest == rtf_ds_FontTable && !FontList.empty() && !FFontDropped) FontList.back().Family = static_cast<Byte>(value);
      break;
    case 63:
      // A charset that is no byte is unknown (the default charset: the
      // document's code page), not the charset its low byte names.
      if (dest == rtf_ds_FontTable && !FontList.empty() && !FFontDropped)
        FontList.back().Charset = value >= 0 && value <= 255 ? static_cast<Byte>(value) : Byte{1};
      break;
    case 100: return ChangeDestination(rtf_dc_SectNumbering, value);
    case 115: {
      pa.ListOverrideIndex = -1;
      // Looks the override up by its number; an unknown number leaves the paragraph with no
      // override.
      for (size_t i = 0; i < ListOverrideTable.size(); ++i)
        if (ListOverrideTable[i]->Number == value) {
          pa.ListOverrideIndex = static_cast<Integer>(i);
          break;
        }
      break;
    }
    case 117: pa.ListLevel = value; break;
    case 119: {
      TVLRTFRowProperties& row = RTFState.GetRowProperties();
      // Each cell boundary opens a record for the next cell. At the row's end the one opened after
      // the last boundary holds no cell and is removed.
      if (row.LastCellPending) {
        if (!row.Cells.empty()) row.Cells.pop_back();
        row.LastCellPending = false;
      }
      if (row.CellsNeedShading) {
        // Cell shading is blended into the background once, at the row's end.
        for (auto& c : row.Cells)
          if (c->Shading != 0) {
            c->BackColor = RTFBlendShading(c->BackColor, c->ShadingColor, c->Shading);
            c->Shading = 0;
          }
        row.CellsNeedShading = false;
      }
      SyncTableLevel(true);
      DoTableEvent(vlf_tbl_RowEnd);
      break;
    }
    case 120: {
      SyncTableLevel(true);
      const Byte r = FlushPending(true, true);
      // After a cell end, the next text starts a new paragraph, even when the flush failed.
      FPosition = rtf_ts_NewPara;
      if (r) return r;
      DoTableEvent(vlf_tbl_CellEnd);
      break;
    }
    case 121: pa.InTable = true; break;
    // A nesting level above 0 also puts the paragraph in a table.
    case 122: pa.NestingLevel = value; if (value > 0) pa.InTable = true; break;
    case 123: return ResetProperties(123);
    case 158: pa.NoOverlap = true; break;
    default:
      if (id >= 124 && id <= 162) {
        TVLRTFRowProperties& row = RTFState.GetRowProperties();
        TVLRTFCellProperties& cell = row.PendingCell();
        switch (id) {
          case 124: row.Alignment = value; row.AlignmentGiven = true; break;
          case 125: row.Gap = value; break;
          case 126: row.Left = value; break;
          case 127: row.Height = value; break;
          case 128: row.Heading = true; break;
          case 129: row.Padding[0] = value; break;
          case 130: row.Padding[2] = value; break;
          case 131: row.Padding[1] = value; break;
          case 132: row.Padding[3] = value; break;
          case 133: row.PaddingTwips[0] = value == 3; break;
          case 134: row.PaddingTwips[2] = value == 3; break;
          case 135: row.PaddingTwips[1] = value == 3; break;
          case 136: row.PaddingTwips[3] = value == 3; break;
          case 137: row.Spacing[0] = value; break;
          case 138: row.Spacing[2] = value; break;
          case 139: row.Spacing[1] = value; break;
          case 140: row.Spacing[3] = value; break;
          case 141: row.SpacingTwips[0] = value == 3; break;
          case 142: row.SpacingTwips[2] = value == 3; break;
          case 143: row.SpacingTwips[1] = value == 3; break;
          case 144: row.SpacingTwips[3] = value == 3; break;
          // A width that arrives while the unit is percent is stored negated. Since unit 2 negates
          // an earlier width, both orders give a negative percent width.
          case 145: row.Width = row.WidthIsPercent ? -value : value; break;
          case 146:
            // Unit 2 marks percent, 3 keeps the value as given, and any other unit clears it.
            if (value == 2) {
              row.WidthIsPercent = true;
              row.Width = -std::abs(row.Width);
            } else if (value != 3) {
              row.Width = 0;
            }
            break;
          case 147: cell.VMerge = value; break;
          case 148: cell.HMerge = value; break;
          case 149: cell.Width = cell.WidthIsPercent ? -value : value; break;
          case 150:
            if (value == 2) {
              cell.WidthIsPercent = true;
              cell.Width = -std::abs(cell.Width);
            } else if (value != 3) {
              cell.Width = 0;
            }
            break;
          case 151:
            if (ColorByIndex(value, color)) cell.BackColor = color == rtf_clAuto ? rtf_clNone : color;
            break;
          case 152: if (ColorByIndex(value, color)) cell.ShadingColor = color; break;
          case 153: cell.Shading = value; break;
          case 154: cell.VAlign = value; break;
          case 155:
            cell.RightBoundary = value;
            // Boundaries beyond Limits.MaxCells still set the boundary, but no new cell record is
            // opened.
            if (row.CellCount() < Limits.MaxCells) {
              row.Cells.push_back(std::make_unique<TVLRTFCellProperties>());
            }
            row.LastCellPending = true;
            break;
          case 156: RTFState.BorderTarget = 1; row.CurBorderSide = value & 3; break;
          case 157: RTFState.BorderTarget = 2; cell.CurBorderSide = value & 3; break;
          case 160: cell.Width = value; row.HasOwnSizes = true; break;
          case 161: cell.Height = value; row.HasOwnSizes = true; break;
          case 162: row.Width = value; row.HasOwnSizes = true; break;
          default: break;
        }
      }
      break;
  }
  return 0;
}

// Applies a property to the record of the current destination; properties that do not apply to it
// are ignored.
Byte TVLRTFReader::ChangeDestinationProperty(Integer id, Integer value) {
  TColor color;
  auto setBit = [](Byte& set, Byte bit, bool on) { set = static_cast<Byte>(on ? set | bit : set & ~bit); };
  switch (RTFState.Destination) {
    case rtf_ds_ColorTable:
      // Red, green and blue go into bytes 0, 1 and 2 of the current entry, so "\green128" ORs in
      // 0x8000. The automatic entry becomes 0 before its first channel is set.
      if ((id == 59 || id == 60 || id == 61) && !ColorList.empty()) {
        TColor& c = ColorList.back();
        if (c == rtf_clAuto) c = 0;
        const int shift = (id - 59) * 8;
        c = static_cast<TColor>(static_cast<Cardinal>(c) | (static_cast<Cardinal>(value & 0xFF) << shift));
      }
      return 0;
    case rtf_ds_StyleEntry: {
      if (StyleSheet.empty()) return 0;
      TVLRTFStyleSheetEntry& e = *StyleSheet.back();
      // Style references are resolved among the entries read so far, so a style defined later in
      // the table is not found.
      auto byNumber = [this](Integer n) -> TVLRTFStyleSheetEntry* {
        for (auto& s : StyleSheet)
          if (s->Number == n) return s.get();
        return nullptr;
      };
      switch (id) {
        case 64: return ChangeDestination(rtf_dc_ParaStyle, value);
        case 65: return ChangeDestination(rtf_dc_CharStyle, value);
        case 66: return ChangeDestination(rtf_dc_SectStyle, value);
        case 67: e.BasedOn = byNumber(value); break;
        case 68: e.Next = byNumber(value); break;
        case 69: e.Additive = true; break;
        case 70: e.Hidden = true; break;
        default: break;
      }
      return 0;
    }
    case rtf_ds_Picture: {
      if (!FPicture) return 0;
      TVLRTFPicture& p = *FPicture;
      switch (id) {
        case 71: p.PicW = value; break;
        case 72: p.PicH = value; break;
        case 73: p.ScaleX = value; break;
        case 74: p.ScaleY = value; break;
        case 75: p.GoalW = value; break;
        case 76: p.GoalH = value; break;
        case 77: p.WidthBytes = value; break;
        case 78: p.BitsPerPixel = value; break;
        case 79: p.Planes = value; break;
        case 80: p.Kind = static_cast<Byte>(value); break;
        // A mapping mode outside 2..8 is taken as 1.
        case 81: p.Kind = 5; p.MappingMode = value >= 2 && value <= 8 ? value : 1; break;
        case 82: p.IsBitmap = true; break;
        default: break;
      }
      return 0;
    }
    case rtf_ds_Object:
      if (FObject) {
        if (id == 83) FObject->Kind = static_cast<Byte>(value);
        if (id == 84) FObject->Width = value;
        if (id == 85) FObject->Height = value;
      }
      return 0;
    case rtf_ds_Numbering:
    case rtf_ds_SectionNumbering: {
      TVLRTFMarkerProperties* target = nullptr;
      // The section numbering record exists only for levels 1..11; otherwise nothing is set.
      if (RTFState.Destination == rtf_ds_Numbering)
        target = FNumbering.get();
      else if (FSectionLevel >= 1 && FSectionLevel <= 11)
        target = &RTFState.SectProps.GetLevel(FSectionLevel);
      if (!target) return 0;
      TVLRTFMarkerProperties& m = *target;
      switch (id) {
        case 86:
          // Naming a section level copies that level's settings into the record, unless the record
          // is that level itself. Font, size and colour the record gave itself win, and only empty
          // texts are filled.
          if (!RTFState.SectProps.Levels.empty() && value >= 1 && value <= 11 &&
              target != RTFState.SectProps.Levels[static_cast<size_t>(value - 1)].get()) {
            const TVLRTFMarkerProperties& l = *RTFState.SectProps.Levels[static_cast<size_t>(value - 1)];
            m.Type = l.Type;
            m.Alignment = l.Alignment;
            m.Indent = l.Indent;
            m.Space = l.Space;
            m.Start = l.Start;
            m.Style = l.Style;
            m.Hanging = m.Hanging || l.Hanging;
            // The record's own font, size and colour win over the level's.
            if (!(m.Explicit & rtf_mx_Font) && (l.Explicit & rtf_mx_Font)) m.FontIndex = l.FontIndex;
            if (!(m.Explicit & rtf_mx_Size) && (l.Explicit & rtf_mx_Size)) m.Size = l.Size;
            if (!(m.Explicit & rtf_mx_Color) && (l.Explicit & rtf_mx_Color)) m.Color = l.Color;
            m.Explicit = static_cast<Byte>(m.Explicit | l.Explicit);
            if (m.TextBefore.empty()) m.TextBefore = l.TextBefore;
            if (m.TextAfter.empty()) m.TextAfter = l.TextAfter;
          }
          m.Level = value;
          break;
        case 87: m.Hanging = true; break;
        case 88: m.Type = static_cast<Byte>(value); break;
        case 89: setBit(m.Style, rtf_fs_Bold, value != 0); break;
        case 90: setBit(m.Style, rtf_fs_Italic, value != 0); break;
        case 91: setBit(m.Style, rtf_fs_Underline, value != 0); break;
        case 92: setBit(m.Style, rtf_fs_StrikeOut, value != 0); break;
        case 93:
          if (ColorByIndex(value, color)) {
            m.Color = color;
            m.Explicit |= rtf_mx_Color;
          }
          break;
        case 94: m.FontIndex = FontByNumber(value); m.Explicit |= rtf_mx_Font; break;
        case 95: m.Size = RTFHalf(value); m.Explicit |= rtf_mx_Size; break;
        case 96: m.Indent = value; break;
        case 97: m.Space = value; break;
        case 98: m.Alignment = static_cast<Byte>(value); break;
        case 99: m.Start = value; break;
        default: break;
      }
      return 0;
    }
    case rtf_ds_List:
      if (!ListTable.empty()) {
        if (id == 101) ListTable.back()->ListId = value;
        if (id == 103) ListTable.back()->Simple = value != 0;
        if (id == 102) {
          ListTable.back()->TemplateId = value;
          ListTable.back()->TemplateGiven = true;
        }
      }
      return 0;
    case rtf_ds_ListLevel: {
      if (ListTable.empty() || ListTable.back()->Levels.empty()) return 0;
      TVLRTFListLevel97& l = *ListTable.back()->Levels.back();
      switch (id) {
        case 106:
          // 255: no number (office suites mark outline levels of headings so).
          l.Type = value == 1 ? 5 : value == 2 ? 4 : value == 3 ? 3 : value == 4 ? 2 : value == 23 ? 6
                 : value == 255 ? 7 : 1;
          break;
        case 107:
          // Values 1 and 2 are swapped to the reader's alignment order; any other value leaves the
          // alignment unchanged.
          if (value == 0) l.Alignment = 0;
          if (value == 1) l.Alignment = 2;
          if (value == 2) l.Alignment = 1;
          break;
        case 108: l.Old = value != 0; break;
        case 112: l.Legal = value != 0; break;
        case 113: l.NoRestart = value != 0; break;
        case 109: l.Indent = value; break;
        case 110: l.Space = value; break;
        case 111: l.Follow = value; break;
        case 118: l.Tab = value; break;
        case 105: l.Start = value; break;
        case 0: setBit(l.Style, rtf_fs_Bold, value != 0); break;
        case 1: setBit(l.Style, rtf_fs_Italic, value != 0); break;
        case 2: setBit(l.Style, rtf_fs_Underline, value != 0); break;
        case 3: setBit(l.Style, rtf_fs_StrikeOut, value != 0); break;
        case 8: l.Size = RTFHalf(value); l.SizeGiven = true; break;
        case 9: if (ColorByIndex(value, color)) l.Color = color; break;
        case 16: l.LeftIndent = value; break;
        case 18: l.FirstIndent = value; break;
        case 39:
          l.FontIndex = FontByNumber(value);
          // A number absent from the font table still gets the default font's position, and is
          // flagged so LevelValues can use the associated font instead.
          l.FontUndeclared = !FontDeclared(value);
          break;
        case 163:
          // An associated font counts only when it is declared.
          if (FontDeclared(value)) l.AssociatedFontIndex = FontByNumber(value);
          break;
        default: break;
      }
      return 0;
    }
    case rtf_ds_Override:
      if (!ListOverrideTable.empty()) {
        TVLRTFListOverride97& o = *ListOverrideTable.back();
        if (id == 101) {
          o.ListIndex = -1;
          // The list id is resolved against the lists read so far; an unknown id gives -1.
          for (size_t i = 0; i < ListTable.size(); ++i)
            if (ListTable[i]->ListId == value) {
              o.ListIndex = static_cast<Integer>(i);
              break;
            }
        }
        if (id == 114) o.Count = value;
        if (id == 115) o.Number = value;
      }
      return 0;
    case rtf_ds_OverrideLevel:
      if (!ListOverrideTable.empty() && !ListOverrideTable.back()->Levels.empty()) {
        TVLRTFListOverrideLevel97& l = *ListOverrideTable.back()->Levels.back();
        if (id == 105) l.Start = value;
        if (id == 116) l.StartAtGiven = true;
      }
      return 0;
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------
// Destinations

Byte TVLRTFReader::ChangeDestination(Integer code, Integer value) {
  TVLRTFReaderState& st = RTFState;
  if (st.Destination == rtf_ds_Skip) return 0;
  auto skip = [&st] { st.Destination = rtf_ds_Skip; };
  const auto tableFull = [this](size_t n) { return static_cast<Integer>(n) >= Limits.MaxTableEntries; };
  switch (code) {
    case rtf_dc_ShapePicture: st.Destination = rtf_ds_ShapePicture; break;
    case rtf_dc_NonShapePicture:
      // Once a shape picture has been inserted, the alternative picture group is skipped.
      if (FShapePictureInserted) skip(); else st.Destination = rtf_ds_Normal;
      break;
    case rtf_dc_Picture:
      // A picture that opens while another is still being read gives result 10.
      if (FPicture) return 10;
      // Without OnNewPicture no record is made, so the picture's data is read and dropped.
      if (OnNewPicture) {
        FPicture = std::make_unique<TVLRTFPicture>();
        FPicture->InShapePicture = st.Destination == rtf_ds_ShapePicture;
      }
      st.Destination = rtf_ds_Picture;
      FHexByte = 0;
      FHexHigh = false;
      break;
    case rtf_dc_Skip: skip(); break;
    case rtf_dc_FontTable: ClearFontList(); st.Destination = rtf_ds_FontTable; break;
    case rtf_dc_StyleSheet: StyleSheet.clear(); st.Destination = rtf_ds_StyleSheet; break;
    case rtf_dc_ColorTable:
      ColorList.clear();
      // Index 0 of the colour table is the automatic colour, entered before any ';'.
      ColorList.push_back(rtf_clAuto);
      st.Destination = rtf_ds_ColorTable;
      break;
    case rtf_dc_ParaStyle: case rtf_dc_CharStyle: case rtf_dc_SectStyle:
      if (!StyleSheet.empty()) {
        StyleSheet.back()->Number = value;
        StyleSheet.back()->Kind = code == rtf_dc_ParaStyle ? 1 : code == rtf_dc_CharStyle ? 0 : 2;
      }
      st.Destination = rtf_ds_StyleEntry;
      break;
    case rtf_dc_Field: {
      // Text before the field is handed on before the field begins.
      const Byte r = FlushPending(true, true);
      if (r) return r;
      st.Destination = rtf_ds_Field;
      break;
    }
    case rtf_dc_FieldInst:
      if (st.Destination == rtf_ds_Field) {
        st.FieldInstruction.clear();
        st.FieldPictureInserted = false;
        st.Destination = rtf_ds_FieldInstruction;
      }
      break;
    case rtf_dc_FieldResult: case rtf_dc_NestTableProps: st.Destination = rtf_ds_Normal; break;
    case rtf_dc_Header: case rtf_dc_Footer:
      st.HFType = code == rtf_dc_Header ? 1 : 2;
      // Without a handler, headers and footers are skipped whole.
      if (!OnHeaderFooter)
        skip();
      else
        OnHeaderFooter(this, static_cast<TVLRTFHeaderFooterType>(st.HFType), true);
      break;
    case rtf_dc_TextAfter: case rtf_dc_TextBefore:
      if (st.Destination == rtf_ds_Numbering)
        st.Destination = code == rtf_dc_TextAfter ? rtf_ds_NumberTextAfter : rtf_ds_NumberTextBefore;
      else
        skip();
      break;
    case rtf_dc_Numbering:
      st.Destination = rtf_ds_Numbering;
      FNumbering = std::make_unique<TVLRTFMarkerProperties>();
      break;
    case rtf_dc_SectNumbering:
      // Levels other than 1..11 have no record to fill.
      if (value < 1 || value > 11) {
        skip();
        break;
      }
      FSectionLevel = value;
      st.Destination = rtf_ds_SectionNumbering;
      break;
    case rtf_dc_ListTable:
      // A list table inside the one being read would wipe the list its
      // groups are filling: it is skipped.
      if (FListTableDepth > 0) {
        skip();
        break;
      }
      ListTable.clear();
      ++FListTableReads;
      FListTableDepth = FDepth + 1;
      st.Destination = rtf_ds_ListTable;
      break;
    case rtf_dc_List:
      if (st.Destination == rtf_ds_ListTable && !tableFull(ListTable.size())) {
        ListTable.push_back(std::make_unique<TVLRTFList97>());
        st.Destination = rtf_ds_List;
      } else {
        skip();
      }
      break;
    case rtf_dc_ListName:
      if (st.Destination == rtf_ds_List) st.Destination = rtf_ds_ListName;
      break;
    case rtf_dc_ListLevel:
      if (st.Destination == rtf_ds_List && !ListTable.empty() &&
          static_cast<Integer>(ListTable.back()->Levels.size()) < Limits.MaxLevels) {
        ListTable.back()->Levels.push_back(std::make_unique<TVLRTFListLevel97>());
        st.Destination = rtf_ds_ListLevel;
      } else {
        skip();
      }
      break;
    case rtf_dc_LevelText: case rtf_dc_LevelNumbers:
      if (st.Destination == rtf_ds_ListLevel)
        st.Destination = code == rtf_dc_LevelText ? rtf_ds_LevelText : rtf_ds_LevelNumbers;
      else
        skip();
      break;
    case rtf_dc_OverrideTable:
      if (FOverrideTableDepth > 0) {
        skip();
        break;
      }
      ListOverrideTable.clear();
      FOverrideTableDepth = FDepth + 1;
      st.Destination = rtf_ds_OverrideTable;
      break;
    case rtf_dc_Override:
      if (st.Destination == rtf_ds_OverrideTable && !tableFull(ListOverrideTable.size())) {
        ListOverrideTable.push_back(std::make_unique<TVLRTFListOverride97>());
        st.Destination = rtf_ds_Override;
      } else {
        skip();
      }
      break;
    case rtf_dc_OverrideLevel:
      if (st.Destination == rtf_ds_Override && !ListOverrideTable.empty() &&
          static_cast<Integer>(ListOverrideTable.back()->Levels.size()) < Limits.MaxLevels) {
        ListOverrideTable.back()->Levels.push_back(std::make_unique<TVLRTFListOverrideLevel97>());
        st.Destination = rtf_ds_OverrideLevel;
      } else {
        skip();
      }
      break;
    // Without OnNewObject, the object group is read as body text, so its result shows.
    case rtf_dc_Object:
      if (OnNewObject) {
        FObject = std::make_unique<TVLRTFObject>();
        st.Destination = rtf_ds_Object;
      } else {
        st.Destination = rtf_ds_Normal;
      }
      break;
    case rtf_dc_ObjectData:
      if (st.Destination == rtf_ds_Object) {
        FObjectInserted = false;
        FHexByte = 0;
        FHexHigh = false;
        st.Destination = rtf_ds_ObjectData;
      } else {
        skip();
      }
      break;
    case rtf_dc_Result:
      // The object's result is skipped once the object itself has been inserted.
      if (FObjectInserted) skip(); else st.Destination = rtf_ds_Normal;
      break;
    default:
      skip();
  }
  return 0;
}

// Stores one byte of picture or object data. A binary byte is stored directly. Hex text is taken
// two digits per byte with spaces and tabs ignored, so "4F" gives 0x4F. Passing the limit or
// meeting a non-hex byte marks the data corrupt, after which every further byte is ignored.
Byte TVLRTFReader::PutHexOrBinary(TMemoryStream& data, Int64 limit, bool& corrupt, Byte c) {
  if (corrupt) return 0;
  if (RTFState.ParseMode == rtf_pm_Binary) {
    if (data.GetSize() >= limit) {
      corrupt = true;
      return 0;
    }
    data.WriteByte(c);
    return 0;
  }
  if (c == ' ' || c == '\t') return 0;
  if (!IsHex(c)) {
    // A damaged picture loses itself, not the rest of the document.
    corrupt = true;
    return 0;
  }
  FHexByte = static_cast<Byte>((FHexByte << 4) | HexValue(c));
  FHexHigh = !FHexHigh;
  if (!FHexHigh) {
    if (data.GetSize() >= limit) {
      corrupt = true;
      return 0;
    }
    data.WriteByte(FHexByte);
    FHexByte = 0;
  }
  return 0;
}

// Stores a byte in the record of the current destination; a destination without a record drops it.
Byte TVLRTFReader::PutDestChar(Byte c, bool escaped) {
  switch (RTFState.Destination) {
    case rtf_ds_FontTable:
      // An unescaped ';' ends a font name and is not part of it.
      if ((c != ';' || escaped) && !FontList.empty() && !FFontDropped) AppendCapped(FontList.back().Name, static_cast<char>(c), Limits.MaxName);
      break;
    case rtf_ds_ColorTable:
      if (c == ';' && static_cast<Integer>(ColorList.size()) < Limits.MaxTableEntries)
        ColorList.push_back(rtf_clAuto);
      break;
    case rtf_ds_StyleEntry:
      if ((c != ';' || escaped) && !StyleSheet.empty()) AppendCapped(StyleSheet.back()->Name, static_cast<char>(c), Limits.MaxName);
      break;
    case rtf_ds_Picture:
      if (FPicture) return PutHexOrBinary(FPicture->Data, Limits.MaxPictureBytes, FPicture->Corrupt, c);
      break;
    case rtf_ds_ObjectData:
      if (FObject) return PutHexOrBinary(FObject->Data, Limits.MaxPictureBytes, FObject->Corrupt, c);
      break;
    case rtf_ds_FieldInstruction:
      AppendCapped(RTFState.FieldInstruction, static_cast<char>(c), Limits.MaxFieldInstruction);
      break;
    case rtf_ds_NumberTextAfter:
      if (FNumbering) AppendCapped(FNumbering->TextAfter, static_cast<char>(c), Limits.MaxName);
      break;
    case rtf_ds_NumberTextBefore:
      if (FNumbering) AppendCapped(FNumbering->TextBefore, static_cast<char>(c), Limits.MaxName);
      break;
    case rtf_ds_ListName:
      if (!ListTable.empty()) AppendCapped(ListTable.back()->Name, static_cast<char>(c), Limits.MaxName);
      break;
    case rtf_ds_LevelText:
      if (!ListTable.empty() && !ListTable.back()->Levels.empty()) {
        TVLRTFListLevel97& l = *ListTable.back()->Levels.back();
        // Once the level has Unicode text, each 8-bit byte is added to it as well, so both texts
        // stay unit for unit.
        if (l.LevelText.size() < Limits.MaxLevelText) {
          l.LevelText.push_back(static_cast<char>(c));
          if (!l.LevelTextW.empty()) l.LevelTextW += AnsiToUnicode(AnsiString(1, static_cast<char>(c)));
        }
      }
      break;
    case rtf_ds_LevelNumbers:
      if (!ListTable.empty() && !ListTable.back()->Levels.empty())
        AppendCapped(ListTable.back()->Levels.back()->LevelNumbers, static_cast<char>(c), Limits.MaxLevelText);
      break;
    default:
      break;
  }
  return 0;
}

// Stores a Unicode character in a destination. In most destinations it is converted to the
// document's code page and fed through PutChar, and its fallback is skipped. With a fallback
// length of 0 the character is dropped and the fallback is read instead.
Byte TVLRTFReader::PutDestUnicode(char16_t u) {
  auto asBytes = [this](char16_t unit) -> Byte {
    if (FUnicodeSkip < 1) return 0;
    FSkipCount = FUnicodeSkip;
    const AnsiString s = UnicodeToAnsi(WideString(1, unit));
    for (char ch : s) {
      const Byte r = PutChar(static_cast<Byte>(ch));
      if (r) return r;
    }
    return 0;
  };
  switch (RTFState.Destination) {
    case rtf_ds_NumberTextAfter:
    case rtf_ds_NumberTextBefore: {
      const TVLRTFFont* f = FNumbering ? GetFont(FNumbering->FontIndex) : nullptr;
      // Numbering text in the Symbol font keeps private-use codes U+F000..U+F0FF as their low
      // byte.
      if (f && UpperAscii(f->Name) == "SYMBOL" && u >= 0xF000 && u <= 0xF0FF) {
        FSkipCount = FUnicodeSkip;
        return PutChar(static_cast<Byte>(u & 0xFF));
      }
      return asBytes(u);
    }
    case rtf_ds_LevelText: {
      FSkipCount = FUnicodeSkip;
      if (ListTable.empty() || ListTable.back()->Levels.empty()) return 0;
      TVLRTFListLevel97& l = *ListTable.back()->Levels.back();
      if (l.LevelText.size() >= Limits.MaxLevelText) return 0;
      // The 8-bit level text is converted to wide on the first Unicode character.
      if (l.LevelTextW.empty()) l.LevelTextW = AnsiToUnicode(l.LevelText);
      // An empty 8-bit level text converts to nothing; keep the units aligned.
      if (l.LevelTextW.size() < l.LevelText.size()) l.LevelTextW.resize(l.LevelText.size(), u'?');
      l.LevelTextW.push_back(u);
      AnsiString b = UnicodeToAnsi(WideString(1, u));
      // The 8-bit text gets the first byte of the character's code-page form, or '?', so that the
      // length byte still counts both texts alike.
      l.LevelText += b.empty() ? AnsiString("?") : b.substr(0, 1);
      return 0;
    }
    default:
      return asBytes(u);
  }
}

// Returns the first argument after the field name: the first word after a space that does not
// start with a backslash. A quoted argument ends at a space after its closing quote, and the
// quotes are removed. In `INCLUDEPICTURE "a b.png" \d` the argument is "a b.png". nextPos gets the
// 1-based position after its end, or len + 1 when there is none.
AnsiString TVLRTFReader::ParseFieldArgument(const AnsiString& s, Integer& nextPos) {
  const Integer len = static_cast<Integer>(s.size());
  // 1-based positions as the field syntax is usually described.
  auto at = [&s](Integer i) { return s[static_cast<size_t>(i - 1)]; };
  Integer start = 0;
  for (Integer i = 2; i <= len; ++i)
    if (at(i - 1) == ' ' && at(i) != ' ' && at(i) != '\\') {
      start = i;
      break;
    }
  if (start == 0) {
    nextPos = len + 1;
    return AnsiString();
  }
  Integer end = len + 1;
  if (at(start) == '"') {
    for (Integer i = start + 2; i <= len; ++i)
      if (at(i) == ' ' && at(i - 1) == '"' && i - 1 != start) {
        end = i;
        break;
      }
  } else {
    for (Integer i = start; i <= len; ++i)
      if (at(i) == ' ') {
        end = i;
        break;
      }
  }
  AnsiString arg = s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(end - start));
  if (arg.size() >= 2 && arg.front() == '"' && arg.back() == '"') arg = arg.substr(1, arg.size() - 2);
  else if (!arg.empty() && arg.front() == '"') arg = arg.substr(1);
  nextPos = end + 1;
  return arg;
}

// Loads a picture named by a relative path under BasePath, when the policy allows it. Absolute
// paths, ".." parts and a BasePath that is not absolute are refused. Both paths are resolved, and
// the result must be a regular file inside the base folder, no larger than MaxFileSize. Any
// failure gives null.
std::unique_ptr<TGraphic> TVLRTFReader::LoadLinkedPicture(const String& name) {
  namespace fs = std::filesystem;
  if (!LinkPolicy.LinkedPictures || BasePath.empty() || name.empty()) return nullptr;
  String rel = name;
  std::replace(rel.begin(), rel.end(), '\\', '/');
  const fs::path relPath(rel);
  if (relPath.is_absolute() || rel.front() == '/') return nullptr;
  for (const auto& part : relPath)
    if (part == "..") return nullptr;
  // Only a local folder (a web address as base names no file here).
  if (!fs::path(BasePath).is_absolute()) return nullptr;
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(BasePath), ec);
  if (ec) return nullptr;
  const fs::path full = fs::weakly_canonical(base / relPath, ec);
  if (ec) return nullptr;
  // No symbolic link may lead out of the base folder.
  const String b = base.string(), f = full.string();
  // The base must be followed by a separator, so that "/base2/x" does not count as lying inside
  // "/base".
  if (f.size() <= b.size() || f.compare(0, b.size(), b) != 0 || (f[b.size()] != '/' && b.back() != '/'))
    return nullptr;
  struct stat st {};
  if (::stat(f.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > LinkPolicy.MaxFileSize) return nullptr;
  try {
    TPicture picture;
    picture.LoadFromFile(f);
    if (!picture.GetGraphic()) return nullptr;
    // The graphic is copied into a new one of the same kind, because the loaded one belongs to the
    // local TPicture.
    std::unique_ptr<TGraphic> g = CreateGraphicLike(*picture.GetGraphic());
    if (g) g->Assign(picture.GetGraphic());
    return g;
  } catch (...) {
    return nullptr;
  }
}

// Inserts the picture named by an INCLUDEPICTURE or IMPORT field. OnImportPicture is tried first,
// then a linked file. On success the field is marked, so that EndPicture drops the picture
// embedded as the field's result. Errors leave the field as it is.
void TVLRTFReader::IncludePictureField() {
  if (!OnNewPicture) return;
  AnsiString s = TrimBlanks(RTFState.FieldInstruction);
  if (!s.empty() && s.front() == '\\') s.erase(0, 1);
  const AnsiString u = UpperAscii(s);
  if (u.compare(0, 14, "INCLUDEPICTURE") != 0 && u.compare(0, 6, "IMPORT") != 0) return;
  Integer next = 0;
  String name = ParseFieldArgument(s, next);
  // Doubled backslashes in the name become single ones.
  for (size_t p; (p = name.find("\\\\")) != String::npos;) name.erase(p, 1);
  if (name.empty()) return;
  // A leading separator is dropped when the base already ends in one, so the two are not doubled.
  if (!BasePath.empty() && (BasePath.back() == '/' || BasePath.back() == '\\') &&
      (name.front() == '/' || name.front() == '\\'))
    name.erase(0, 1);
  try {
    std::unique_ptr<TGraphic> graphic;
    if (OnImportPicture) OnImportPicture(this, BasePath + name, graphic);
    if (!graphic) graphic = LoadLinkedPicture(name);
    if (!graphic) return;
    RTFState.ParaProps.FoldShading();
    bool inserted = false;
    OnNewPicture(this, nullptr, graphic, FPosition, inserted);
    FPosition = rtf_ts_ContinuePara;
    RTFState.FieldPictureInserted = true;
  } catch (...) {
  }
}

// Turns a "SYMBOL code \f "font" \s size" field into one character of that font and size. From
// `SYMBOL 183 \f "Symbol" \s 10` it takes code 183, font Symbol and size 10. Any part missing or
// malformed leaves the field to its result text and returns 0.
Byte TVLRTFReader::SymbolField() {
  const AnsiString s = TrimBlanks(RTFState.FieldInstruction);
  if (UpperAscii(s).compare(0, 6, "SYMBOL") != 0 || s.size() < 8) return 0;
  const AnsiString rest = s.substr(7);
  const size_t sp = rest.find(' ');
  if (sp == AnsiString::npos) return 0;
  const size_t f = rest.find("\\f");
  if (f == AnsiString::npos || f + 3 >= rest.size() || rest[f + 3] != '"') return 0;
  const size_t q = rest.find('"', f + 4);
  if (q == AnsiString::npos) return 0;
  const AnsiString fontName = rest.substr(f + 4, q - f - 4);
  const size_t z = rest.find("\\s");
  if (z == AnsiString::npos) return 0;
  AnsiString sizeText = z + 3 < rest.size() ? rest.substr(z + 3) : AnsiString();
  sizeText = sizeText.substr(0, sizeText.find(' '));
  // A malformed code or size leaves the field to its result text.
  Integer code = 0, size = 0;
  try {
    size_t used = 0;
    code = std::stoi(rest.substr(0, sp), &used, 10);
    if (used != sp) return 0;
    size = std::stoi(sizeText, &used, 10);
    if (used != sizeText.size()) return 0;
  } catch (...) {
    return 0;
  }
  TVLRTFCharProperties& ch = RTFState.CharProps;
  const Integer oldSize = ch.Size;
  ch.SymbolFontName = fontName;
  ch.Size = size;
  // The character is handed on by itself, then the size and symbol font are restored for the text
  // that follows.
  Byte r = AddTextChar(static_cast<Byte>(code), false, false);
  if (!r) r = AddTextChar(0, false, false);
  ch.Size = oldSize;
  ch.SymbolFontName.clear();
  return r;
}

// Hands the finished picture to OnNewPicture after flushing the text before it. A picture already
// inserted by an INCLUDEPICTURE field is dropped. Corrupt data gives no graphic, but the picture
// is still reported.
Byte TVLRTFReader::EndPicture() {
  Byte r = FlushPending(true, false);
  if (r) return r;
  std::unique_ptr<TVLRTFPicture> picture = std::move(FPicture);
  if (RTFState.FieldPictureInserted) return 0;
  // Without a record, result 10 is returned when a handler is set; without a handler the picture
  // was never wanted.
  if (!picture) return OnNewPicture ? 10 : 0;
  std::unique_ptr<TGraphic> graphic = picture->Corrupt ? nullptr : RTFDecodePicture(*picture, PixelsPerInch);
  if (picture->GoalW != 0 && picture->GoalH != 0) {
    // Goal sizes in twips become pixels at 1440 twips per inch: a GoalW of 2880 at 96 pixels per
    // inch gives 192.
    picture->PixelWidth = RTFRound(static_cast<double>(picture->GoalW) * PixelsPerInch / 1440.0);
    picture->PixelHeight = RTFRound(static_cast<double>(picture->GoalH) * PixelsPerInch / 1440.0);
  }
  RTFState.ParaProps.FoldShading();
  picture->Data.SetPosition(0);
  bool inserted = false;
  try {
    OnNewPicture(this, picture.get(), graphic, FPosition, inserted);
  } catch (...) {
    r = 11;
  }
  // Remembers whether a shape picture went in, so that its alternative picture group is skipped.
  if (picture->InShapePicture) FShapePictureInserted = inserted;
  FPosition = rtf_ts_ContinuePara;
  return r;
}

// Finishes a destination as its group closes.
Byte TVLRTFReader::EndDestination(TVLRTFDestination destination) {
  switch (destination) {
    case rtf_ds_FontTable: {
      static const struct {
        Byte Charset;
        const char* Suffix;
      } suffixes[] = {{204, "cyr"}, {238, "ce"}, {161, "greek"}, {162, "tur"}, {186, "baltic"}};
      // A font whose charset matches a table entry loses that entry's suffix at the end of its
      // name, so "Arial Cyr" of charset 204 becomes "Arial".
      for (TVLRTFFont& f : FontList)
        for (const auto& sfx : suffixes) {
          if (f.Charset != sfx.Charset) continue;
          const AnsiString tail = AnsiString(" ") + sfx.Suffix;
          if (f.Name.size() > tail.size() - 1 &&
              f.Name.size() >= tail.size() &&
              AnsiLowerCase(f.Name.substr(f.Name.size() - tail.size())) == tail)
            f.Name.erase(f.Name.size() - tail.size());
        }
      return 0;
    }
    case rtf_ds_Picture:
      return EndPicture();
    case rtf_ds_Object:
      FObject.reset();
      return 0;
    case rtf_ds_ObjectData: {
      const Byte r = FlushPending(true, false);
      if (r) return r;
      if (OnNewObject && FObject) {
        RTFState.ParaProps.FoldShading();
        FObject->Data.SetPosition(0);
        bool inserted = false;
        try {
          // A handler that throws gives result 11.
          OnNewObject(this, FObject.get(), FPosition, inserted);
        } catch (...) {
          return 11;
        }
        FObjectInserted = inserted;
        FPosition = rtf_ts_ContinuePara;
      }
      return 0;
    }
    case rtf_ds_Field:
      RTFState.FieldInstruction.clear();
      RTFState.FieldPictureInserted = false;
      return 0;
    case rtf_ds_FieldInstruction:
      // Runs both field handlers on the instruction; each acts only on its own field name.
      IncludePictureField();
      return SymbolField();
    case rtf_ds_LevelText:
      if (!ListTable.empty() && !ListTable.back()->Levels.empty()) {
        TVLRTFListLevel97& l = *ListTable.back()->Levels.back();
        if (!l.LevelText.empty())
          l.LevelText.resize(std::min(l.LevelText.size(), static_cast<size_t>(static_cast<Byte>(l.LevelText[0])) + 1));
        if (!l.LevelTextW.empty())
          l.LevelTextW.resize(std::min(l.LevelTextW.size(), static_cast<size_t>(l.LevelTextW[0]) + 1));
      }
      return 0;
    case rtf_ds_LevelNumbers:
      if (!ListTable.empty() && !ListTable.back()->Levels.empty()) {
        AnsiString& n = ListTable.back()->Levels.back()->LevelNumbers;
        // The level numbers are cut to their length byte in the same way.
        if (!n.empty()) n.resize(std::min(n.size(), static_cast<size_t>(static_cast<Byte>(n[0])) + 1));
      }
      return 0;
    default:
      return 0;
  }
}
