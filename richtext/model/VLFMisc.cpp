/*
 * Helpers for a line-oriented text document format, used in both directions. On the writing side
 * they turn bytes, UTF-16 text, pictures and memory streams into uppercase hex, keep text on one
 * line by replacing CR and LF, quote strings by doubling quotes, and write style references as
 * numbers or quoted names. The readers take a const char*& cursor and stop at NUL. On success they
 * move the cursor past their token and one following space, so calls can be chained across a line.
 * Binary blocks carry a 32-bit little-endian length before their bytes.
 */
#include "richtext/model/VLFMisc.h"

#include "platform/base/Streams.h"
#include "platform/gui/Graphics.h"
#include "richtext/model/VLStyle.h"

#include <climits>

namespace {

// Writing always uses uppercase digits, while HexDigit reads either case.
const char* const HexUpper = "0123456789ABCDEF";

// Gives 0..15 for a hex digit and -1 for anything else; every hex reader here stops or fails on
// -1.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Each byte becomes two digits, high nibble first, so the result is exactly twice as long as the
// input: byte 0x3A gives "3A".
AnsiString VLFStringToHex(const AnsiString& s) {
  AnsiString h;
  h.resize(s.size() * 2);
  for (size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    h[2 * i] = HexUpper[c >> 4];
    h[2 * i + 1] = HexUpper[c & 15];
  }
  return h;
}

// An odd length gives an empty result. A bad pair stops decoding and returns the bytes already
// decoded, so "41ZZ42" gives one byte.
AnsiString VLFHexToString(const AnsiString& h) {
  if (h.size() % 2) return {};
  AnsiString s;
  s.reserve(h.size() / 2);
  for (size_t i = 0; i < h.size(); i += 2) {
    int a = HexDigit(h[i]), b = HexDigit(h[i + 1]);
    if (a < 0 || b < 0) break;
    s += static_cast<char>(a * 16 + b);
  }
  return s;
}

// Strict form: false on odd length or on any bad digit, and s may then hold the bytes decoded
// before the failure.
bool VLFTryHexToString(const AnsiString& h, AnsiString& s) {
  s.clear();
  if (h.size() % 2) return false;
  s.reserve(h.size() / 2);
  for (size_t i = 0; i < h.size(); i += 2) {
    int a = HexDigit(h[i]), b = HexDigit(h[i + 1]);
    if (a < 0 || b < 0) return false;
    s += static_cast<char>(a * 16 + b);
  }
  return true;
}

// Each UTF-16 code unit becomes four digits, most significant first: U+00E9 gives "00E9".
AnsiString VLFWideToHex(const WideString& w) {
  AnsiString h;
  h.reserve(w.size() * 4);
  for (char16_t c : w)
    for (int shift : {12, 8, 4, 0}) h += HexUpper[(c >> shift) & 15];
  return h;
}

// The length must be a multiple of 4 or the result is empty; a bad group ends decoding and keeps
// only the units before it.
WideString VLFHexToWide(const AnsiString& h) {
  if (h.size() % 4) return {};
  WideString w;
  for (size_t i = 0; i < h.size(); i += 4) {
    int v = 0;
    for (size_t k = 0; k < 4; ++k) {
      int d = HexDigit(h[i + k]);
      if (d < 0) return w;
      v = v * 16 + d;
    }
    w += static_cast<char16_t>(v);
  }
  return w;
}

// CR becomes 0x01 and LF becomes 0x02. Bytes 0x01 and 0x02 already in the text are not escaped, so
// after decoding they come back as CR and LF; VLFEncodeOneLine escapes them.
AnsiString VLFEncodeLineBreaks(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r) {
    if (c == '\r')
      c = '\x01';
    else if (c == '\n')
      c = '\x02';
  }
  return r;
}

AnsiString VLFDecodeLineBreaks(const AnsiString& s) {
  AnsiString r = s;
  for (char& c : r) {
    if (c == '\x01')
      c = '\r';
    else if (c == '\x02')
      c = '\n';
  }
  return r;
}

namespace {
// Marks an escaped byte; the byte after it is '0', '1', '2' or the escape byte itself.
constexpr char OneLineEscape = '\x10';
}  // namespace

// Unlike VLFEncodeLineBreaks this can be reversed exactly. NUL, 0x01, 0x02 and the escape byte
// each become the escape plus one character, so the output holds no CR, LF or NUL; "a\x01b" grows
// by one byte.
AnsiString VLFEncodeOneLine(const AnsiString& s) {
  AnsiString r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '\r': r += '\x01'; break;
      case '\n': r += '\x02'; break;
      case '\0': r += {OneLineEscape, '0'}; break;
      case '\x01': r += {OneLineEscape, '1'}; break;
      case '\x02': r += {OneLineEscape, '2'}; break;
      case OneLineEscape: r += {OneLineEscape, OneLineEscape}; break;
      default: r += c; break;
    }
  }
  return r;
}

// Reverses VLFEncodeOneLine; an escape byte at the end or before any other character is kept as it
// is.
AnsiString VLFDecodeOneLine(const AnsiString& s) {
  AnsiString r;
  r.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == '\x01') {
      r += '\r';
    } else if (c == '\x02') {
      r += '\n';
    } else if (c == OneLineEscape && i + 1 < s.size() &&
               (s[i + 1] == '0' || s[i + 1] == '1' || s[i + 1] == '2' || s[i + 1] == OneLineEscape)) {
      const char e = s[++i];
      r += e == '0' ? '\0' : e == '1' ? '\x01' : e == '2' ? '\x02' : OneLineEscape;
    } else {
      r += c;  // an escape byte before anything else stands for itself
    }
  }
  return r;
}

// Wraps the text in quotes and doubles each inner quote: say "x" becomes "say ""x""", which
// VLFReadQuotedString reads back.
AnsiString VLFQuote(const AnsiString& s) {
  AnsiString r = "\"";
  for (char c : s) {
    if (c == '"') r += '"';
    r += c;
  }
  r += '"';
  return r;
}

// An empty string tag is written as a bare 0, which VLFReadTagToken reads back as no string; a
// non-empty one is quoted so that spaces survive.
AnsiString VLFSaveTag(bool tagsArePChars, Integer intTag, const AnsiString& strTag) {
  if (tagsArePChars) return strTag.empty() ? AnsiString("0") : VLFQuote(strTag);
  return std::to_string(intTag);
}

// ---------------------------------------------------------------------------

namespace {

// Consumes at most one space, the separator between tokens.
void SkipSpace(const char*& p) {
  if (*p == ' ') ++p;
}

}  // namespace

// Reads up to the next space or NUL; false when the word is empty, for example at end of line or
// at a second space.
bool VLFReadWord(const char*& p, AnsiString& s) {
  const char* start = p;
  while (*p && *p != ' ') ++p;
  s.assign(start, p);
  SkipSpace(p);
  return !s.empty();
}

// If the first character is neither '-' nor a digit, p is left unchanged. Any other character
// inside the number fails with p left at that character. Accumulation stops once it passes
// INT_MAX+1, so the int64 cannot overflow; INT_MAX+1 passes only with a minus, so "-2147483648"
// reads and "2147483648" fails.
bool VLFReadNumber(const char*& p, Integer& v) {
  const char* q = p;
  bool neg = false;
  if (*q == '-') {
    neg = true;
    ++q;
  } else if (*q < '0' || *q > '9') {
    return false;
  }
  int64_t value = 0;
  while (*q && *q != ' ') {
    if (*q < '0' || *q > '9') {
      p = q;
      return false;
    }
    value = value * 10 + (*q - '0');
    if (value > static_cast<int64_t>(INT_MAX) + 1) {
      p = q;
      return false;
    }
    ++q;
  }
  if (neg) value = -value;
  if (value > INT_MAX || value < INT_MIN) {
    p = q;
    return false;
  }
  v = static_cast<Integer>(value);
  p = q;
  SkipSpace(p);
  return true;
}

// Without an opening quote the rest of the line is taken, which always succeeds. Inside quotes a
// doubled quote is one quote, and a NUL before the closing quote gives false.
bool VLFReadQuotedString(const char*& p, AnsiString& s) {
  s.clear();
  if (*p != '"') {
    // Without a quote the rest of the line is the string.
    while (*p) s += *p++;
    return true;
  }
  ++p;
  for (;;) {
    if (!*p) return false;  // unterminated
    if (*p == '"') {
      if (p[1] == '"') {
        s += '"';
        p += 2;
        continue;
      }
      ++p;
      break;
    }
    s += *p++;
  }
  SkipSpace(p);
  return true;
}

// The first line, which must end in CR, LF or NUL and be non-empty, has to start with a number or
// quoted string followed by a number.
bool VLFStartsAsDocument(const AnsiString& head) {
  const size_t end = head.find_first_of(AnsiString("\r\n\0", 3));
  if (end == AnsiString::npos || end == 0) return false;
  const AnsiString line = head.substr(0, end);
  const char* p = line.c_str();
  Integer n = 0;
  AnsiString name;
  if (*p == '"' ? !VLFReadQuotedString(p, name) : !VLFReadNumber(p, n)) return false;
  return VLFReadNumber(p, n);
}

// With string tags the result is a quoted string, or a word where "0" means no tag. With integer
// tags the quoted or bare text must be a whole number and nothing else. Example: with integer
// tags, "12x" fails.
bool VLFReadTagToken(const char*& p, bool tagsArePChars, bool quotedAllowed, Integer& intTag,
                     AnsiString& strTag, bool& hasString) {
  intTag = 0;
  strTag.clear();
  hasString = false;
  if (quotedAllowed && *p == '"') {
    AnsiString s;
    if (!VLFReadQuotedString(p, s)) return false;
    if (tagsArePChars) {
      strTag = s;
      hasString = true;
      return true;
    }
    // A quoted tag read into integer tags converts like a word.
    const char* q = s.c_str();
    Integer v;
    // A non-zero *q means characters followed the number inside the quotes.
    if (!VLFReadNumber(q, v) || *q) return false;
    intTag = v;
    return true;
  }
  AnsiString w;
  if (!VLFReadWord(p, w)) return false;
  if (tagsArePChars) {
    if (w != "0") {
      strTag = w;
      hasString = true;
    }
    return true;
  }
  const char* q = w.c_str();
  Integer v;
  if (!VLFReadNumber(q, v) || *q) return false;
  intTag = v;
  return true;
}

// ---------------------------------------------------------------------------

void VLFWrite(TStream& stream, const AnsiString& s) {
  // Zero-length buffers are never passed to WriteBuffer.
  if (!s.empty()) stream.WriteBuffer(s.data(), static_cast<Int64>(s.size()));
}

// Lines always end in CR LF, whatever the platform.
void VLFWriteLine(TStream& stream, const AnsiString& s) {
  VLFWrite(stream, s);
  stream.WriteBuffer("\r\n", 2);
}

// Three forms: hex of the bytes with CR LF, raw bytes followed by two fixed bytes, or plain text
// with CR LF.
void VLFWriteTextLine(TStream& stream, const AnsiString& s, bool unicode, bool hexUnicode) {
  if (unicode && hexUnicode) {
    VLFWriteLine(stream, VLFStringToHex(s));
  } else if (unicode) {
    VLFWrite(stream, s);
    stream.WriteBuffer("\x29\x20", 2);
  } else {
    VLFWriteLine(stream, s);
  }
}

// The length prefix read back by VLFLoadPictureBinary.
void VLFWriteBinary(TStream& stream, const AnsiString& data) {
  stream.WriteInt32LE(static_cast<Integer>(data.size()));
  VLFWrite(stream, data);
}

AnsiString VLFStreamToHex(TMemoryStream& stream) { return VLFStringToHex(stream.Bytes()); }

// The stream is resized before decoding, so on a bad digit it keeps the new size with only the
// bytes before the failure filled.
bool VLFHexToStream(const AnsiString& h, TMemoryStream& stream) {
  if (h.size() % 2) return false;
  stream.SetSize(static_cast<Int64>(h.size() / 2));
  char* m = stream.Memory();
  for (size_t i = 0; i < h.size(); i += 2) {
    int a = HexDigit(h[i]), b = HexDigit(h[i + 1]);
    if (a < 0 || b < 0) return false;
    m[i / 2] = static_cast<char>(a * 16 + b);
  }
  return true;
}

// ---------------------------------------------------------------------------

AnsiString VLFSaveTextStyleRef(TVLStyle* style, bool useStyleNames, Integer styleNo) {
  // A name is written only when names are wanted and the number is a valid style; otherwise the
  // number is written as it is.
  if (useStyleNames && style && styleNo >= 0 && styleNo < style->TextStyles->Count())
    return VLFQuote(style->TextStyles->Items(styleNo)->StyleName);
  return std::to_string(styleNo);
}

AnsiString VLFSaveParaStyleRef(TVLStyle* style, bool useStyleNames, Integer paraNo) {
  if (useStyleNames && style && paraNo >= 0 && paraNo < style->ParaStyles->Count())
    return VLFQuote(style->ParaStyles->Items(paraNo)->StyleName);
  return std::to_string(paraNo);
}

namespace {

// A quoted name is found by linear scan, the first match wins, and an unknown name gives style 0
// while still returning true.
bool ReadStyleRef(TCustomVLInfos* infos, const char*& p, Integer& no) {
  if (*p != '"') return VLFReadNumber(p, no);
  AnsiString name;
  if (!VLFReadQuotedString(p, name)) return false;
  no = 0;
  for (Integer i = 0; infos && i < infos->Count(); ++i)
    if (infos->GetInfo(i)->StyleName == name) {
      no = i;
      break;
    }
  return true;
}

// Same as ReadStyleRef, but names are looked up through the cached index.
bool ReadIndexedStyleRef(TCustomVLInfos* infos, const char*& p, Integer& no, TVLFStyleNameIndex& index) {
  if (*p != '"') return VLFReadNumber(p, no);
  AnsiString name;
  if (!VLFReadQuotedString(p, name)) return false;
  no = index.Find(infos, name);
  return true;
}

}  // namespace

// The map is rebuilt when a different list or a changed count is seen. try_emplace keeps the first
// index of a duplicated name, matching the linear scan. A null list or an unknown name gives 0.
Integer TVLFStyleNameIndex::Find(TCustomVLInfos* infos, const AnsiString& name) {
  if (!infos) return 0;
  if (infos != FInfos || infos->Count() != FCount) {
    FInfos = infos;
    FCount = infos->Count();
    FNumbers.clear();
    FNumbers.reserve(static_cast<size_t>(FCount));
    for (Integer i = 0; i < FCount; ++i) FNumbers.try_emplace(infos->GetInfo(i)->StyleName, i);
  }
  auto it = FNumbers.find(name);
  return it == FNumbers.end() ? 0 : it->second;
}

bool VLFReadTextStyleRef(TVLStyle* style, const char*& p, Integer& no) {
  return ReadStyleRef(style ? style->TextStyles.get() : nullptr, p, no);
}

bool VLFReadParaStyleRef(TVLStyle* style, const char*& p, Integer& no) {
  return ReadStyleRef(style ? style->ParaStyles.get() : nullptr, p, no);
}

bool VLFReadTextStyleRef(TVLStyle* style, const char*& p, Integer& no, TVLFStyleNameIndex& index) {
  return ReadIndexedStyleRef(style ? style->TextStyles.get() : nullptr, p, no, index);
}

bool VLFReadParaStyleRef(TVLStyle* style, const char*& p, Integer& no, TVLFStyleNameIndex& index) {
  return ReadIndexedStyleRef(style ? style->ParaStyles.get() : nullptr, p, no, index);
}

AnsiString VLFSavePictureHex(const TGraphic& graphic) { return VLFStringToHex(graphic.SaveToBytes()); }

void VLFSavePictureBinary(TStream& stream, const TGraphic& graphic) {
  VLFWriteBinary(stream, graphic.SaveToBytes());
}

// The graphic is left untouched when the hex is odd-length or contains a bad digit.
bool VLFLoadPictureHex(const AnsiString& h, TGraphic& graphic) {
  AnsiString bytes;
  if (!VLFTryHexToString(h, bytes)) return false;
  graphic.LoadFromBytes(bytes);
  return true;
}

void VLFLoadPictureRaw(const AnsiString& s, TGraphic& graphic) { graphic.LoadFromBytes(s); }

// Reads the 32-bit length written by VLFWriteBinary; a negative length throws before any bytes are
// read.
void VLFLoadPictureBinary(TStream& stream, TGraphic& graphic) {
  Integer n = stream.ReadInt32LE();
  if (n < 0) throw EReadError("Stream read error");
  graphic.LoadFromBytes(stream.ReadBytes(n));
}
