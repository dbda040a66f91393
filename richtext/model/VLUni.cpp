/*
 * Helpers for the model's text, held either as 8-bit text or as raw Unicode: 16-bit units packed
 * two bytes each, low byte first, inside an AnsiString, with the item's options byte telling which
 * form is meant. The positional helpers take 1-based character indexes and scale them by two for
 * raw Unicode. Other groups escape text for HTML, guess a text file's encoding from its first
 * bytes, convert between code pages and step over whole characters (surrogate pairs, combining
 * marks, double-byte lead bytes). Line breaking looks up each character's class in a sorted range
 * table and each pair of classes in a pair table. FindLineBreak walks back from the first unit
 * that does not fit, with a TVLBreakContext giving the characters past the piece's ends; only the
 * constant tables are shared.
 */
#include "richtext/model/VLUni.h"

#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Clamps a 1-based (index, count) pair to the n characters of a text, the
// way the platform's Copy does; answers 0-based start and length.
void ClampRange(Integer n, Integer index, Integer count, Integer& start, Integer& len) {
  // An index below 1 counts as 1, and a start past the end is clamped to n, so the length is never
  // negative. For example n = 5, index 4, count 10 gives start 3 and length min(10, 2) = 2.
  if (index < 1) index = 1;
  start = index - 1;
  if (start > n) start = n;
  if (count < 0) count = 0;
  len = std::min<Int64>(count, n - start);
}

}  // namespace

// ---------------------------------------------------------------------------
void CheckUnicodeByteLength(size_t length) {
  // Raw Unicode keeps two bytes per unit, so an odd byte count cannot be whole units and throws
  // EVellumError with errVLUnicode.
  if (length % 2 != 0) throw EVellumError(errVLUnicode);
}

// Counts bytes for 8-bit text and 16-bit units for raw Unicode, so a surrogate pair counts as two;
// odd raw Unicode throws.
Integer TextLength(const AnsiString& s, Byte itemOptions) {
  if (!IsUnicodeOptions(itemOptions)) return static_cast<Integer>(s.size());
  CheckUnicodeByteLength(s.size());
  return static_cast<Integer>(s.size() / 2);
}

// Same clamping as ClampRange, scaled to bytes. For raw Unicode of 4 units (8 bytes), start 3 and
// count 5 give from 2 and len 2, so substr(4, 4); start 9 gives an empty string.
AnsiString TextCopy(const AnsiString& s, Integer start, Integer count, Byte itemOptions) {
  Integer n = TextLength(s, itemOptions);
  Integer from, len;
  ClampRange(n, start, count, from, len);
  if (len <= 0) return AnsiString();
  if (IsUnicodeOptions(itemOptions)) return s.substr(size_t(from) * 2, size_t(len) * 2);
  return s.substr(size_t(from), size_t(len));
}

// Unlike TextCopy, an index outside 1..n or a count of zero or less leaves s untouched instead of
// being clamped; only an overlong count is trimmed to the end.
void TextDelete(AnsiString& s, Integer index, Integer count, Byte itemOptions) {
  Integer n = TextLength(s, itemOptions);
  if (index < 1 || index > n || count <= 0) return;
  Integer from, len;
  ClampRange(n, index, count, from, len);
  if (IsUnicodeOptions(itemOptions))
    s.erase(size_t(from) * 2, size_t(len) * 2);
  else
    s.erase(size_t(from), size_t(len));
}

// The index is clamped to 1..n+1, so n+1 or more appends and 0 or less prepends. Only raw Unicode
// checks that sub has an even byte count; it throws before s is changed.
void TextInsert(const AnsiString& sub, AnsiString& s, Integer index, Byte itemOptions) {
  Integer n = TextLength(s, itemOptions);
  if (IsUnicodeOptions(itemOptions)) CheckUnicodeByteLength(sub.size());
  if (index < 1) index = 1;
  if (index > n + 1) index = n + 1;
  size_t at = size_t(index - 1) * (IsUnicodeOptions(itemOptions) ? 2 : 1);
  s.insert(at, sub);
}

// A raw Unicode space is the byte ' ' followed by a zero byte; an index outside 1..n answers false
// instead of reading out of range.
bool IsSpaceAt(const AnsiString& s, Integer index, Byte itemOptions) {
  Integer n = TextLength(s, itemOptions);
  if (index < 1 || index > n) return false;
  if (IsUnicodeOptions(itemOptions)) {
    size_t i = size_t(index - 1) * 2;
    return s[i] == ' ' && s[i + 1] == 0;
  }
  return s[size_t(index - 1)] == ' ';
}

// Writes each unit low byte first, the layout every raw Unicode helper here reads back.
void WideStringToRawUnicode(const WideString& w, AnsiString& s) {
  s.resize(w.size() * 2);
  for (size_t i = 0; i < w.size(); ++i) {
    s[2 * i] = static_cast<char>(w[i] & 0xFF);
    s[2 * i + 1] = static_cast<char>(w[i] >> 8);
  }
}

// Value-returning form of the overload above.
AnsiString WideStringToRawUnicode(const WideString& w) {
  AnsiString s;
  WideStringToRawUnicode(w, s);
  return s;
}

// Inverse of WideStringToRawUnicode; odd input throws before anything is decoded. For example the
// bytes 0x41 0x00 give u'A'.
WideString RawUnicodeToWideString(const AnsiString& s) {
  CheckUnicodeByteLength(s.size());
  WideString w(s.size() / 2, u'\0');
  for (size_t i = 0; i < w.size(); ++i)
    w[i] = static_cast<char16_t>(static_cast<Byte>(s[2 * i]) |
                                 (static_cast<Byte>(s[2 * i + 1]) << 8));
  return w;
}

// Swaps the two bytes of each of count units in place, so 0x0041 becomes 0x4100; a count of 0 or
// less changes nothing.
void SwapByteOrder(char16_t* buffer, Integer count) {
  for (Integer i = 0; i < count; ++i)
    buffer[i] = static_cast<char16_t>((buffer[i] >> 8) | ((buffer[i] & 0xFF) << 8));
}

// Looks only at the first count units, so p need not be zero-terminated; null p, a count of 0 or
// no match give nullptr.
const char16_t* StrScanW(const char16_t* p, char16_t ch, Integer count) {
  if (!p) return nullptr;
  for (Integer i = 0; i < count; ++i)
    if (p[i] == ch) return p + i;
  return nullptr;
}

// An empty oldText would match everywhere and is skipped. When newText does not contain oldText,
// each search restarts at 0 so that matches formed by joining the replacement with its neighbours
// are replaced too; otherwise the search resumes past the inserted text, so it is not found again
// inside newText.
void ReplaceAll(AnsiString& s, const AnsiString& oldText, const AnsiString& newText) {
  if (oldText.empty()) return;
  const bool restart = newText.find(oldText) == AnsiString::npos;
  size_t from = 0;
  for (;;) {
    size_t at = s.find(oldText, restart ? 0 : from);
    if (at == AnsiString::npos) return;
    s.replace(at, oldText.size(), newText);
    from = at + newText.size();
  }
}

// ---------------------------------------------------------------------------
Word CharsetToLanguage(Byte charset) {
  // Maps a character set byte to a fixed language word; any value not listed gives 1024.
  switch (charset) {
    case 0: return 1033;
    case 128: return 1041;
    case 129: return 1042;
    case 130: return 2066;
    case 134: return 2052;
    case 136: return 1028;
    case 161: return 1032;
    case 162: return 1055;
    case 163: return 1066;
    case 177: return 1037;
    case 204: return 1049;
    case 222: return 1054;
    default: return 1024;
  }
}

// ---------------------------------------------------------------------------
void CharToHTML(char ch, bool& prevSpace, bool specialCode, AnsiString& r, bool isLast) {
  // Special code is copied as the byte itself without escaping, and it ends any run of spaces.
  if (specialCode) {
    r = AnsiString(1, ch);
    prevSpace = false;
    return;
  }
  switch (ch) {
    case '&': r = "&amp;"; break;
    case '<': r = "&lt;"; break;
    case '>': r = "&gt;"; break;
    // The first space of a run stays a plain space so the line can wrap there; later spaces and a
    // space at the very end become &nbsp;, which HTML does not collapse. For example "a  b" gives
    // "a &nbsp;b".
    case ' ':
      if (!prevSpace && !isLast) {
        r = " ";
        prevSpace = true;
        return;
      }
      r = "&nbsp;";
      break;
    default: r = AnsiString(1, ch); break;
  }
  // Every case but the kept plain space ends the run of spaces.
  prevSpace = false;
}

// Decodes the raw Unicode first, so odd input throws before r is cleared.
void RawUnicodeToHTML(const AnsiString& s, bool nbspIfEmpty, bool specialCode, AnsiString& r) {
  WideString w = RawUnicodeToWideString(s);
  r.clear();
  // Starting as if a space came before makes a leading space &nbsp;, which HTML would otherwise
  // drop.
  bool prevSpace = true;
  AnsiString piece;
  for (size_t i = 0; i < w.size(); ++i) {
    char16_t u = w[i];
    // ASCII goes through CharToHTML with isLast set for the final unit; any unit of 128 or more
    // becomes a decimal reference, for example 0x00E9 gives "&#233;", and each surrogate unit gets
    // its own reference.
    if (u < 128) {
      CharToHTML(static_cast<char>(u), prevSpace, specialCode, piece, i + 1 == w.size());
      r += piece;
    } else {
      r += "&#" + IntToStr(u) + ";";
      prevSpace = false;
    }
  }
  // Lets a caller keep an empty cell or paragraph visible in HTML.
  if (nbspIfEmpty && r.empty()) r = "&nbsp;";
}

// ---------------------------------------------------------------------------
Integer GuessTextFileEncoding(const String& fileName) {
  // A named pipe or device is never opened to wait on it.
  const int fd = OpenRegularFile(fileName, O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened gives 4, the same as a failed fstat or a short read below.
  if (fd < 0) return 4;
  struct stat st {};
  const off_t size = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  // Reads at most 502 bytes; a failed fstat (size -1) gives an empty buffer, so nothing is read
  // before returning 4.
  std::string buf(static_cast<size_t>(std::clamp<off_t>(size, 0, 502)), '\0');
  const size_t got = ReadUpTo(fd, buf.data(), buf.size());
  ::close(fd);
  // Order matters: an empty file gives 3 and an odd size gives 0 before the read is checked, since
  // those need only the size.
  if (size < 0) return 4;
  if (size == 0) return 3;
  if (size % 2 != 0) return 0;
  // Fewer bytes than the size promised gives 4, so the two-byte read below stays within the bytes
  // read.
  if (got < buf.size()) return 4;
  // Here the size is even and nonzero, so at least two bytes were read; they are combined low byte
  // first.
  const Word mark = static_cast<Word>(static_cast<unsigned char>(buf[0]) | (static_cast<unsigned char>(buf[1]) << 8));
  // The byte order mark 0xFEFF read either way round gives 1.
  if (mark == 0xFEFF || mark == 0xFFFE) return 1;
  buf.erase(0, 2);
  // Without a mark, a zero byte anywhere in the rest of the read bytes gives 1 as well, and text
  // with no zero bytes gives 2.
  return buf.find('\0') != std::string::npos ? 1 : 2;
}

// ---------------------------------------------------------------------------
// Line breaking.
namespace {

// One closed range of 16-bit characters and its line-break class; the table is sorted by First for
// the binary search.
struct TLBRange {
  char16_t First, Last;
  TVLLineBreakClass Class;
};

// Ranges of the line-breaking property for the 16-bit characters, sorted;
// characters outside them are alphabetic.
constexpr TLBRange LBRanges[] = {
    {0x0000, 0x0008, lbCM}, {0x0009, 0x0009, lbBA}, {0x000A, 0x000D, lbBA},
    {0x000E, 0x001F, lbCM}, {0x0021, 0x0021, lbEX}, {0x0022, 0x0022, lbQU},
    {0x0024, 0x0024, lbPR}, {0x0025, 0x0025, lbPO}, {0x0027, 0x0027, lbQU},
    {0x0028, 0x0028, lbOP}, {0x0029, 0x0029, lbCP}, {0x002B, 0x002B, lbPR},
    {0x002C, 0x002C, lbIS}, {0x002D, 0x002D, lbHY}, {0x002E, 0x002E, lbIS},
    {0x002F, 0x002F, lbSY}, {0x0030, 0x0039, lbNU}, {0x003A, 0x003B, lbIS},
    {0x003F, 0x003F, lbEX}, {0x005B, 0x005B, lbOP}, {0x005C, 0x005C, lbPR},
    {0x005D, 0x005D, lbCP}, {0x007B, 0x007B, lbOP}, {0x007C, 0x007C, lbBA},
    {0x007D, 0x007D, lbCL}, {0x007F, 0x009F, lbCM}, {0x00A0, 0x00A0, lbGL},
    {0x00A1, 0x00A1, lbOP}, {0x00A2, 0x00A2, lbPO}, {0x00A3, 0x00A5, lbPR},
    {0x00AB, 0x00AB, lbQU}, {0x00AD, 0x00AD, lbBA}, {0x00B0, 0x00B0, lbPO},
    {0x00B1, 0x00B1, lbPR}, {0x00B4, 0x00B4, lbBB}, {0x00BB, 0x00BB, lbQU},
    {0x00BF, 0x00BF, lbOP}, {0x02C8, 0x02C8, lbBB}, {0x02CC, 0x02CC, lbBB},
    {0x0300, 0x036F, lbCM}, {0x0483, 0x0489, lbCM}, {0x0591, 0x05BD, lbCM},
    {0x05BE, 0x05BE, lbBA}, {0x05BF, 0x05BF, lbCM}, {0x05C1, 0x05C2, lbCM},
    {0x05C4, 0x05C5, lbCM}, {0x05C7, 0x05C7, lbCM}, {0x060C, 0x060C, lbIS},
    {0x061F, 0x061F, lbEX}, {0x064B, 0x065F, lbCM}, {0x0660, 0x0669, lbNU},
    {0x066A, 0x066A, lbPO}, {0x066B, 0x066C, lbNU}, {0x0670, 0x0670, lbCM},
    {0x06D6, 0x06E4, lbCM}, {0x06E7, 0x06E8, lbCM}, {0x06EA, 0x06ED, lbCM},
    {0x06F0, 0x06F9, lbNU}, {0x0901, 0x0903, lbCM}, {0x093C, 0x094D, lbCM},
    {0x0964, 0x0965, lbBA}, {0x0966, 0x096F, lbNU}, {0x0E31, 0x0E31, lbCM},
    {0x0E34, 0x0E3A, lbCM}, {0x0E3F, 0x0E3F, lbPR}, {0x0E47, 0x0E4E, lbCM},
    {0x0E50, 0x0E59, lbNU}, {0x0E5A, 0x0E5B, lbBA}, {0x1100, 0x115F, lbID},
    {0x1680, 0x1680, lbBA}, {0x17D4, 0x17D5, lbBA}, {0x1806, 0x1806, lbBB},
    {0x2000, 0x2006, lbBA}, {0x2007, 0x2007, lbGL}, {0x2008, 0x200A, lbBA},
    {0x200B, 0x200B, lbZW}, {0x200C, 0x200F, lbCM}, {0x2010, 0x2010, lbBA},
    {0x2011, 0x2011, lbGL}, {0x2012, 0x2013, lbBA}, {0x2014, 0x2014, lbB2},
    {0x2018, 0x2019, lbQU}, {0x201A, 0x201A, lbOP}, {0x201B, 0x201D, lbQU},
    {0x201E, 0x201E, lbOP}, {0x201F, 0x201F, lbQU}, {0x2024, 0x2026, lbIN},
    {0x2027, 0x2027, lbBA}, {0x202F, 0x202F, lbGL}, {0x2030, 0x2037, lbPO},
    {0x2039, 0x203A, lbQU}, {0x203C, 0x203C, lbNS}, {0x2044, 0x2044, lbIS},
    {0x2045, 0x2045, lbOP}, {0x2046, 0x2046, lbCL}, {0x207D, 0x207D, lbOP},
    {0x207E, 0x207E, lbCL}, {0x208D, 0x208D, lbOP}, {0x208E, 0x208E, lbCL},
    {0x20A0, 0x20CF, lbPR}, {0x20D0, 0x20FF, lbCM}, {0x2103, 0x2103, lbPO},
    {0x2109, 0x2109, lbPO}, {0x2116, 0x2116, lbPR}, {0x2212, 0x2213, lbPR},
    {0x2329, 0x2329, lbOP}, {0x232A, 0x232A, lbCL}, {0x2768, 0x2768, lbOP},
    {0x2769, 0x2769, lbCL}, {0x276A, 0x276A, lbOP}, {0x276B, 0x276B, lbCL},
    {0x276C, 0x276C, lbOP}, {0x276D, 0x276D, lbCL}, {0x276E, 0x276E, lbOP},
    {0x276F, 0x276F, lbCL}, {0x2770, 0x2770, lbOP}, {0x2771, 0x2771, lbCL},
    {0x2772, 0x2772, lbOP}, {0x2773, 0x2773, lbCL}, {0x2774, 0x2774, lbOP},
    {0x2775, 0x2775, lbCL}, {0x2E80, 0x2FFF, lbID}, {0x3000, 0x3000, lbBA},
    {0x3001, 0x3002, lbCL}, {0x3003, 0x3004, lbID}, {0x3005, 0x3005, lbNS},
    {0x3006, 0x3007, lbID}, {0x3008, 0x3008, lbOP},
    {0x3009, 0x3009, lbCL}, {0x300A, 0x300A, lbOP}, {0x300B, 0x300B, lbCL},
    {0x300C, 0x300C, lbOP}, {0x300D, 0x300D, lbCL}, {0x300E, 0x300E, lbOP},
    {0x300F, 0x300F, lbCL}, {0x3010, 0x3010, lbOP}, {0x3011, 0x3011, lbCL},
    {0x3012, 0x3013, lbID}, {0x3014, 0x3014, lbOP}, {0x3015, 0x3015, lbCL},
    {0x3016, 0x3016, lbOP}, {0x3017, 0x3017, lbCL}, {0x3018, 0x3018, lbOP},
    {0x3019, 0x3019, lbCL}, {0x301A, 0x301A, lbOP}, {0x301B, 0x301B, lbCL},
    {0x301C, 0x301C, lbNS}, {0x301D, 0x301D, lbOP}, {0x301E, 0x301F, lbCL},
    {0x3020, 0x3029, lbID}, {0x302A, 0x302F, lbCM}, {0x3030, 0x303F, lbID},
    {0x3041, 0x3041, lbNS}, {0x3042, 0x3042, lbID}, {0x3043, 0x3043, lbNS},
    {0x3044, 0x3044, lbID}, {0x3045, 0x3045, lbNS}, {0x3046, 0x3046, lbID},
    {0x3047, 0x3047, lbNS}, {0x3048, 0x3048, lbID}, {0x3049, 0x3049, lbNS},
    {0x304A, 0x3062, lbID}, {0x3063, 0x3063, lbNS}, {0x3064, 0x3082, lbID},
    {0x3083, 0x3083, lbNS}, {0x3084, 0x3084, lbID}, {0x3085, 0x3085, lbNS},
    {0x3086, 0x3086, lbID}, {0x3087, 0x3087, lbNS}, {0x3088, 0x308D, lbID},
    {0x308E, 0x308E, lbNS}, {0x308F, 0x3094, lbID}, {0x3099, 0x309A, lbCM},
    {0x309B, 0x309E, lbNS}, {0x30A0, 0x30A0, lbNS}, {0x30A1, 0x30FA, lbID},
    {0x30FB, 0x30FB, lbNS}, {0x30FC, 0x30FC, lbNS}, {0x30FD, 0x30FE, lbNS},
    {0x30FF, 0x9FFF, lbID}, {0xA000, 0xA4CF, lbID}, {0xAC00, 0xD7A3, lbID},
    {0xF900, 0xFAFF, lbID}, {0xFB1E, 0xFB1E, lbCM}, {0xFD3E, 0xFD3E, lbOP},
    {0xFD3F, 0xFD3F, lbCL}, {0xFE00, 0xFE0F, lbCM}, {0xFE20, 0xFE2F, lbCM},
    {0xFE30, 0xFE34, lbID}, {0xFE35, 0xFE35, lbOP}, {0xFE36, 0xFE36, lbCL},
    {0xFE50, 0xFE50, lbCL}, {0xFE52, 0xFE52, lbCL}, {0xFE54, 0xFE55, lbNS},
    {0xFE56, 0xFE57, lbEX}, {0xFE59, 0xFE59, lbOP}, {0xFE5A, 0xFE5A, lbCL},
    {0xFEFF, 0xFEFF, lbGL}, {0xFF01, 0xFF01, lbEX}, {0xFF04, 0xFF04, lbPR},
    {0xFF05, 0xFF05, lbPO}, {0xFF08, 0xFF08, lbOP}, {0xFF09, 0xFF09, lbCL},
    {0xFF0C, 0xFF0C, lbCL}, {0xFF0E, 0xFF0E, lbCL}, {0xFF1A, 0xFF1B, lbNS},
    {0xFF1F, 0xFF1F, lbEX}, {0xFF3B, 0xFF3B, lbOP}, {0xFF3D, 0xFF3D, lbCL},
    {0xFF5B, 0xFF5B, lbOP}, {0xFF5D, 0xFF5D, lbCL}, {0xFF61, 0xFF61, lbCL},
    {0xFF62, 0xFF62, lbOP}, {0xFF63, 0xFF64, lbCL}, {0xFF65, 0xFF65, lbNS},
    {0xFF66, 0xFFDC, lbID}, {0xFFE0, 0xFFE0, lbPO}, {0xFFE1, 0xFFE1, lbPR},
    {0xFFE5, 0xFFE6, lbPR},
};

// Rows: the class before; columns: the class after (in the enumeration's
// order). 0 break, 1 break only when a space follows, 2 no break. A full
// stop or comma before a letter holds to it, as in "text.Łódź"; so do a
// closing parenthesis or bracket and a percent sign ("(paren)thesis",
// "50%off") and the letter before an opening one ("word(s)").
constexpr Byte LBPairs[21][21] = {
    {2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2},  // OP
    {0, 2, 1, 1, 2, 2, 2, 2, 1, 1, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // CL
    {2, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2},  // QU
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2},  // GL
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // NS
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // EX
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // SY
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // IS
    {1, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 1, 1, 1, 1, 0, 0, 2, 1, 2},  // PR
    {1, 2, 1, 1, 1, 2, 2, 2, 0, 0, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // PO
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // NU
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // AL
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // ID
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // IN
    {0, 2, 1, 0, 1, 2, 2, 2, 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // HY
    {0, 2, 1, 0, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // BA
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 1, 2},  // BB
    {0, 2, 1, 1, 1, 2, 2, 2, 0, 0, 0, 0, 0, 1, 1, 1, 0, 2, 2, 1, 2},  // B2
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0},  // ZW
    {1, 2, 1, 1, 1, 2, 2, 2, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // CM
    {0, 2, 1, 1, 2, 2, 2, 2, 1, 1, 1, 1, 0, 1, 1, 1, 0, 0, 2, 1, 2},  // CP
};

// The classes of the ASCII characters, looked up without a search: the
// breaker and the least width ask for every character.
constexpr auto AsciiClasses = [] {
  // Built at compile time from LBRanges; a character in no range keeps lbAL, and if ranges
  // overlapped the last one would win.
  std::array<TVLLineBreakClass, 128> a{};
  for (char16_t c = 0; c < 128; ++c) {
    a[c] = lbAL;
    for (const TLBRange& r : LBRanges)
      if (c >= r.First && c <= r.Last) a[c] = r.Class;
  }
  return a;
}();

}  // namespace

// ASCII takes the precomputed table; other characters are binary-searched in LBRanges.
TVLLineBreakClass GetLineBreakClass(char16_t ch) {
  if (ch < 128) return AsciiClasses[ch];
  // upper_bound finds the first range starting past ch, so the range before it is the only one
  // that can hold ch. For ch = 0x3001 it stops at {0x3003, ...}, and the range before, {0x3001,
  // 0x3002}, gives lbCL.
  auto it = std::upper_bound(std::begin(LBRanges), std::end(LBRanges), ch,
                             [](char16_t c, const TLBRange& r) { return c < r.First; });
  if (it != std::begin(LBRanges)) {
    --it;
    if (ch >= it->First && ch <= it->Last) return it->Class;
  }
  // A character in a gap between ranges, such as 0x00A6 after {0x00A3, 0x00A5}, is alphabetic.
  return lbAL;
}

namespace {

// A piece of text with what lies around it: the characters on either side
// of a place, looked up past the piece's ends in the context.
struct TAround {
  // The piece's units; At and Prev index into it directly, so indexes must stay below Length.
  const char16_t* P;
  // Count of units in P; indexes at or past it are looked up in the context.
  Integer Length;
  // Held by reference, so the context must outlive the TAround.
  const TVLBreakContext& C;
  // The character at i (-1: the one before the piece, Length: the one after).
  char16_t At(Integer i) const { return i < 0 ? C.Before : i < Length ? P[i] : C.After; }
  // The character right before p[i] (0 at the line's start, ' ' a space).
  char16_t Prev(Integer i) const {
    // Before the piece there are two characters of context, so at -1 the one before is BeforePrev.
    if (i < 0) return C.BeforePrev;
    // Backs up to the first unit of the character before i, so the second unit of a double-byte
    // character is never answered for it.
    const Integer k = i > 0 ? CharStart(P, i - 1, C.TrailUnits) : -1;
    // When no lead unit is found before i, the piece gives no answer and the context's Before
    // stands in, or a space if one separates them.
    if (k >= 0 && !IsTrailByteUnit(P[k], C.TrailUnits)) return P[k];
    return C.SpacedBefore ? u' ' : C.Before;
  }
  // The character right after p[i] (0 at the end, ' ' a space).
  char16_t Next(Integer i) const {
    // Past the end, the character after At(Length) is AfterNext.
    if (i >= Length) return C.AfterNext;
    // Skips the trail units of the character at i so that the next whole character is answered.
    Integer k = i + 1;
    while (k < Length && IsTrailByteUnit(P[k], C.TrailUnits)) ++k;
    if (k < Length) return P[k];
    // Running off the end falls back on the context's After, or a space when SpacedAfter says one
    // lies between.
    return C.SpacedAfter ? u' ' : C.After;
  }
};

// Whether the line may break between p[j] and p[at] (the first character
// that is not a space after it), of the classes before and after.
bool BreaksBefore(const TAround& a, Integer j, Integer at, TVLLineBreakClass before, TVLLineBreakClass after,
                  bool spaced) {
  // The pair table decides first; only a break it allows can be withdrawn by the quotation rules.
  if (!MayBreakBetween(before, after, spaced)) return false;
  // Without a space, or after a zero-width space, the table's answer stands.
  if (!spaced || before == lbZW) return true;
  // Across a space, a closing quotation mark that ends a phrase stays with the text before it, and
  // an opening one that starts a phrase stays with the text after it, as with spaced quotation
  // marks around a phrase.
  return !ClosesPhrase(a.At(at), a.Next(at)) && !OpensPhrase(a.Prev(j), a.At(j));
}

}  // namespace

// Only the four final quotation marks tested here can close a phrase.
bool ClosesPhrase(char16_t quote, char16_t next) {
  if (quote != 0x00BB && quote != 0x2019 && quote != 0x201D && quote != 0x203A) return false;
  // A mark at the end or before a space closes a phrase; so does one before closing or sentence
  // punctuation, glue or a zero-width space.
  if (next == 0 || next == u' ') return true;
  switch (GetLineBreakClass(next)) {
    case lbCL: case lbCP: case lbEX: case lbIS: case lbSY: case lbQU: case lbGL: case lbZW: return true;
    default: return false;
  }
}

bool OpensPhrase(char16_t prev, char16_t quote) {
  // The initial quotation marks.
  if (quote != 0x00AB && quote != 0x2018 && quote != 0x201B && quote != 0x201C && quote != 0x201F && quote != 0x2039)
    return false;
  // A mark at the start or after a space opens a phrase, and so does one after an opener, another
  // quotation mark, glue or a zero-width space.
  if (prev == 0 || prev == u' ') return true;
  switch (GetLineBreakClass(prev)) {
    case lbOP: case lbQU: case lbGL: case lbZW: return true;
    default: return false;
  }
}

// pos lies in a run of spaces; after finds the first unit past the run and before the last
// non-space before it.
bool MayBreakAtSpace(const char16_t* p, Integer pos, Integer length, const TVLBreakContext& around) {
  Integer after = pos;
  while (after < length && p[after] == u' ') ++after;
  Integer before = pos - 1;
  while (before >= 0 && p[before] == u' ') --before;
  // Moves before to the first unit of its character, so At(before) reads a lead unit.
  if (before > 0) before = CharStart(p, before, around.TrailUnits);
  // Spaces that end the line hang; spaces it starts with end a word before
  // it.
  if ((after >= length && !around.After) || (before < 0 && !around.Before)) return true;
  const TAround a{p, length, around};
  // Asks the rules with spaced set, since spaces always lie between before and after here.
  return BreaksBefore(a, before, after, GetLineBreakClass(a.At(before)), GetLineBreakClass(a.At(after)), true);
}

namespace {

// OR-ing 0x20 folds capitals to small letters, and the subtraction wraps anything below 'a' to a
// large unsigned value, so one comparison tests the range. For example '@' gives 0x60 - 0x61 =
// 0xFFFF, which fails.
bool IsAsciiLetter(char16_t c) { return static_cast<char16_t>((c | 0x20) - u'a') < 26; }

// The rules in full, out of the common path's way.
[[gnu::noinline]] bool MayBreakBeforeAny(const char16_t* p, Integer length, const TVLBreakContext& around) {
  // Skips the piece's leading spaces; at is the first character that is not a space, or length.
  Integer at = 0;
  while (at < length && p[at] == u' ') ++at;
  // A piece of only spaces with nothing after it may break.
  if (at >= length && !around.After) return true;
  // The break counts as spaced if the context has a space before the piece or the piece starts
  // with spaces.
  const bool spaced = around.SpacedBefore || at > 0;
  // Only the class of the character before the piece is needed; it comes from the context alone.
  const TVLLineBreakClass before = GetLineBreakClass(around.Before);
  // A letter after spaces, the common case: a break but after an opening
  // bracket or quotation mark.
  if (spaced && at < length && (p[at] | 0x20) >= u'a' && (p[at] | 0x20) <= u'z')
    return before != lbOP && !OpensPhrase(around.BeforePrev, around.Before);
  const TAround a{p, length, around};
  // j = -1 makes Prev and At read BeforePrev and Before from the context.
  return BreaksBefore(a, -1, at, before, GetLineBreakClass(a.At(at)), spaced);
}

}  // namespace

bool MayBreakBefore(const char16_t* p, Integer length, const TVLBreakContext& around) {
  // With no character before the piece (Before is 0), a break is always allowed.
  if (!around.Before) return true;
  // A letter after a letter, the common case: a break only at a space
  // between them (a letter opens no phrase).
  if (IsAsciiLetter(around.Before) && length > 0) {
    // For example "ab" right after 'x' gives false, and after "x " gives true.
    if (IsAsciiLetter(p[0])) return around.SpacedBefore;
    // A single leading space between letters is a break, with no lookup.
    if (p[0] == u' ' && length > 1 && IsAsciiLetter(p[1])) return true;
  }
  // Every other case goes through the full rules.
  return MayBreakBeforeAny(p, length, around);
}

const char16_t* FindLineBreak(const char16_t* p, Integer pos, Integer length, const TVLBreakContext& around) {
  // Null text or a position outside 0..length-1 gives no break.
  if (!p || pos < 0 || pos >= length) return nullptr;
  // A character that does not fit is counted from its first unit.
  const bool trail = around.TrailUnits;
  // Moves pos back to the first unit of its character, so a double-byte character is never split.
  pos = CharStart(p, pos, trail);
  // A space that does not fit is a break only where the rules allow one
  // before what follows it ("revoir ?"): else the break is an earlier one.
  Integer at = pos;
  if (p[pos] == u' ') {
    // The space itself is returned when the break may fall there; otherwise at skips the run and
    // the search goes on before it.
    if (MayBreakAtSpace(p, pos, length, around)) return p + pos;
    while (at < length && p[at] == u' ') ++at;
  }
  const TAround a{p, length, around};
  // after is the class of the character that would start the next line.
  TVLLineBreakClass after = GetLineBreakClass(a.At(at));
  Integer j = pos - 1;
  // Walks back one unit at a time; the loop ends at a break or runs out as j reaches -1.
  for (; j >= 0; --j) {
    // The second unit of a double-byte character goes with the first.
    if (p[j] == u' ' || IsTrailByteUnit(p[j], trail)) continue;
    // A letter right before a letter, most of a text, holds to it; a space
    // between letters breaks: no look-up.
    if (IsAsciiLetter(p[j])) {
      if (p[j + 1] != u' ') {
        // Letter before letter stays joined without a table lookup; after is left as lbAL, which
        // still holds for this letter.
        if (after == lbAL) {
          at = j;
          continue;
        }
      } else if (at < length && IsAsciiLetter(p[at])) {
        break;  // a space between letters
      }
    }
    const TVLLineBreakClass before = GetLineBreakClass(p[j]);
    Integer end = j + 1;  // past the character's units
    while (end < pos && IsTrailByteUnit(p[end], trail)) ++end;
    // end steps past the trail units of the character at j, so spaced tells whether a space
    // follows that character. For "hello world" with pos at 'r', the loop holds "wo" together and
    // breaks at 'o' of "hello" before the space.
    if (BreaksBefore(a, j, at, before, after, p[end] == u' ')) break;
    // No break here, so this character becomes the one after for the next step back.
    after = before;
    at = j;
  }
  // No break anywhere before pos in the piece.
  if (j < 0) return nullptr;
  while (j + 1 <= pos - 1 && (p[j + 1] == u' ' || IsTrailByteUnit(p[j + 1], trail))) ++j;
  return p + j;
}

bool MayBreakBetween(TVLLineBreakClass before, TVLLineBreakClass after, bool spaced) {
  // Rows and columns are the class values, so both classes must be below 21.
  const Byte action = LBPairs[before][after];
  // 0 always breaks and 1 only across a space. For example a full stop (lbIS) before a letter
  // gives 1, so "text.Next" holds together and "text. Next" may break.
  return action == 0 || (action == 1 && spaced);
}

bool IsLineBreakBetween(char16_t before, char16_t after) {
  // A space on either side is always a break; otherwise the pair table is asked as if no space lay
  // between.
  if (before == u' ' || after == u' ') return true;
  return MayBreakBetween(GetLineBreakClass(before), GetLineBreakClass(after), false);
}

// ---------------------------------------------------------------------------
// Code-page conversions.
void AnsiToRawUnicode(Cardinal codePage, const AnsiString& s, AnsiString& r) {
  // Empty input clears r without checking the code page.
  if (s.empty()) {
    r.clear();
    return;
  }
  // An unknown code page converts as the system one; a byte without a
  // character gives "?".
  if (!IsValidCodePage(codePage)) codePage = CP_ACP;
  // The result is always raw Unicode, never 8-bit text.
  r = WideToRawUnicode(AnsiToWide(s, codePage));
}

// Same conversion, with the text first and the code page second.
AnsiString AnsiToRawUnicode(const AnsiString& s, Cardinal codePage) {
  AnsiString r;
  AnsiToRawUnicode(codePage, s, r);
  return r;
}

void RawUnicodeToAnsi(Cardinal codePage, const AnsiString& s, AnsiString& r) {
  if (s.empty()) {
    r.clear();
    return;
  }
  // Odd raw Unicode throws before the code page is checked, and r is then left as it was.
  CheckUnicodeByteLength(s.size());
  if (!IsValidCodePage(codePage)) codePage = CP_ACP;
  // Unlike AnsiToRawUnicode, the decoding here is done in this file.
  r = WideToAnsi(RawUnicodeToWideString(s), codePage);
}

// Same conversion, with the text first and the code page second.
AnsiString RawUnicodeToAnsi(const AnsiString& s, Cardinal codePage) {
  AnsiString r;
  RawUnicodeToAnsi(codePage, s, r);
  return r;
}

// The keyboard's code page is taken as the system's ANSI code page from GetACP.
Cardinal GetKeyboardCodePage() { return GetACP(); }

void KeyboardAnsiToRawUnicode(const AnsiString& s, AnsiString& r) {
  // Keyboard input is converted with the system code page, through the same fallback as any other
  // 8-bit text.
  AnsiToRawUnicode(GetKeyboardCodePage(), s, r);
}

WideString VLTextToWide(const AnsiString& s, Byte itemOptions, Cardinal codePage) {
  // Raw Unicode ignores codePage; only 8-bit text needs it.
  if (IsUnicodeOptions(itemOptions)) return RawUnicodeToWideString(s);
  if (!IsValidCodePage(codePage)) codePage = CP_ACP;
  return AnsiToWide(s, codePage);
}

// Raw Unicode is decoded, uppercased and packed again, so odd input throws; 8-bit text is
// uppercased in its code page.
AnsiString VLUpperCase(const AnsiString& s, Byte itemOptions, Cardinal codePage) {
  if (IsUnicodeOptions(itemOptions))
    return WideStringToRawUnicode(WideUpperCase(RawUnicodeToWideString(s)));
  if (!IsValidCodePage(codePage)) codePage = CP_ACP;
  return AnsiUpperCase(s, codePage);
}

// ---------------------------------------------------------------------------
// Character steps.
namespace {

// One closed range of combining marks; the table is sorted by First so IsCombiningMark can
// binary-search it.
struct TCharRange {
  char16_t First, Last;
};

// Combining marks (nonspacing, enclosing and spacing marks) of the 16-bit range.
constexpr TCharRange CombiningRanges[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x06E7, 0x06E8}, {0x06EA, 0x06ED}, {0x0711, 0x0711},
    {0x0730, 0x074A}, {0x07A6, 0x07B0}, {0x0900, 0x0903}, {0x093A, 0x093C}, {0x093E, 0x094F},
    {0x0951, 0x0957}, {0x0962, 0x0963}, {0x0981, 0x0983}, {0x09BC, 0x09BC}, {0x09BE, 0x09CD},
    {0x0A01, 0x0A03}, {0x0A3C, 0x0A51}, {0x0A81, 0x0A83}, {0x0ABC, 0x0ACD}, {0x0B01, 0x0B03},
    {0x0B3C, 0x0B57}, {0x0BBE, 0x0BCD}, {0x0C00, 0x0C04}, {0x0C3E, 0x0C56}, {0x0CBC, 0x0CD6},
    {0x0D00, 0x0D03}, {0x0D3E, 0x0D4D}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},
    {0x0EB1, 0x0EB1}, {0x0EB4, 0x0EBC}, {0x0EC8, 0x0ECD}, {0x0F18, 0x0F19}, {0x0F35, 0x0F39},
    {0x0F71, 0x0F84}, {0x102B, 0x103E}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200C, 0x200D},
    {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A}, {0xFB1E, 0xFB1E}, {0xFE00, 0xFE0F},
    {0xFE20, 0xFE2F},
};

// High surrogates lie in 0xD800..0xDBFF and start a pair.
bool IsHighSurrogate(char16_t ch) { return ch >= 0xD800 && ch <= 0xDBFF; }
// Low surrogates lie in 0xDC00..0xDFFF and end a pair.
bool IsLowSurrogate(char16_t ch) { return ch >= 0xDC00 && ch <= 0xDFFF; }

}  // namespace

Integer FirstCharUnits(const char16_t* p, Integer n, bool trail) {
  // n of 0 or less gives 0 units.
  if (n <= 0) return 0;
  // A surrogate pair is one character of two units; a lone surrogate counts as one. For example
  // {0xD83D, 0xDE00, 'a'} with n = 3 gives 2.
  Integer k = n > 1 && IsHighSurrogate(p[0]) && IsLowSurrogate(p[1]) ? 2 : 1;
  while (k < n && IsTrailByteUnit(p[k], trail)) ++k;
  return k;
}

bool IsCombiningMark(char16_t ch) {
  // Same search as GetLineBreakClass: only the last range starting at or below ch can hold it.
  auto it = std::upper_bound(std::begin(CombiningRanges), std::end(CombiningRanges), ch,
                             [](char16_t c, const TCharRange& r) { return c < r.First; });
  return it != std::begin(CombiningRanges) && ch <= (it - 1)->Last;
}

namespace {

// The 0-based index of the byte that starts the character byte i belongs
// to, in 8-bit text of a double-byte code page: lead bytes are told only
// by reading from the start.
size_t DoubleByteCharStart(const AnsiString& text, size_t i, Cardinal codePage) {
  // The walk is linear in i, since a byte can only be told as a lead or trail byte from the start.
  size_t at = 0;
  while (at < i) {
    // A lead byte that is the text's last byte counts as a single byte.
    const size_t n = at + 1 < text.size() && IsDBCSLeadByte(static_cast<Byte>(text[at]), codePage) ? 2 : 1;
    // Stops when the next character would cover byte i. For example, for lead, trail, 'a' and i =
    // 1 the walk stops at 0, and for i = 2 it steps to 2.
    if (at + n > i) break;
    at += n;
  }
  return at;
}

bool HasDoubleBytes(Byte itemOptions, Cardinal codePage) {
  // Only 8-bit text in a double-byte code page needs lead-byte walking; code page 0 never does.
  return !IsUnicodeOptions(itemOptions) && codePage != 0 && IsDBCSCodePage(codePage);
}

Integer EightBitNext(const AnsiString& text, Integer offset, Cardinal codePage) {
  const Integer n = static_cast<Integer>(text.size());
  // Offsets are 1-based bytes; one outside 1..n just steps by one.
  if (offset < 1 || offset > n) return offset + 1;
  const size_t at = static_cast<size_t>(offset - 1);
  const size_t start = DoubleByteCharStart(text, at, codePage);
  const size_t len = start + 1 < text.size() && IsDBCSLeadByte(static_cast<Byte>(text[start]), codePage) ? 2 : 1;
  // The offset past the whole character holding the byte. For example, in lead, trail, 'a', offset
  // 2 gives 3.
  return static_cast<Integer>(start + len) + 1;
}

Integer EightBitPrev(const AnsiString& text, Integer offset, Cardinal codePage) {
  const Integer n = static_cast<Integer>(text.size());
  // Offsets outside 2..n+1 just step back by one, so 1 gives 0.
  if (offset <= 1 || offset > n + 1) return offset - 1;
  // Finds the character holding the byte before offset. For example, in lead, trail, 'a', offset 3
  // looks at byte 1 and gives 1.
  return static_cast<Integer>(DoubleByteCharStart(text, static_cast<size_t>(offset - 2), codePage)) + 1;
}

}  // namespace

Integer GetNextCharOffset(const AnsiString& text, Byte itemOptions, Integer offset, Cardinal codePage) {
  if (HasDoubleBytes(itemOptions, codePage)) return EightBitNext(text, offset, codePage);
  if (!IsUnicodeOptions(itemOptions)) return offset + 1;
  // Decodes the whole text on each call, so odd raw Unicode throws and each step costs the text's
  // length.
  WideString w = RawUnicodeToWideString(text);
  const Integer n = static_cast<Integer>(w.size());
  Integer i = offset - 1;  // 0-based index of the character at offset
  // Offsets outside 1..n step by one unit without any decoding rules.
  if (i < 0 || i >= n) return offset + 1;
  ++i;
  // A high surrogate followed by a low one is stepped over as one.
  if (IsHighSurrogate(w[size_t(i - 1)]) && i < n && IsLowSurrogate(w[size_t(i)])) ++i;
  while (i < n && IsCombiningMark(w[size_t(i)])) ++i;
  // Combining marks after the base character go with it. For example 'e', U+0301, 'x' at offset 1
  // gives 3.
  return i + 1;
}

Integer GetPrevCharOffset(const AnsiString& text, Byte itemOptions, Integer offset, Cardinal codePage) {
  if (HasDoubleBytes(itemOptions, codePage)) return EightBitPrev(text, offset, codePage);
  if (!IsUnicodeOptions(itemOptions)) return offset - 1;
  WideString w = RawUnicodeToWideString(text);
  const Integer n = static_cast<Integer>(w.size());
  Integer i = offset - 1;  // the character before offset is at i - 1
  // Offset 1 or less, or past n+1, steps back by one.
  if (i <= 0 || i > n) return offset - 1;
  --i;
  while (i > 0 && IsCombiningMark(w[size_t(i)])) --i;
  // After the marks, a low surrogate preceded by a high one takes the pair back together.
  if (i > 0 && IsLowSurrogate(w[size_t(i)]) && IsHighSurrogate(w[size_t(i - 1)])) --i;
  return i + 1;
}

Integer GetPrevCodePointOffset(const AnsiString& text, Byte itemOptions, Integer offset, Cardinal codePage) {
  if (HasDoubleBytes(itemOptions, codePage)) return EightBitPrev(text, offset, codePage);
  if (!IsUnicodeOptions(itemOptions)) return offset - 1;
  // Reads the bytes directly instead of decoding, so each step back costs the same whatever the
  // text's length.
  const Integer n = static_cast<Integer>(text.size() / 2);
  if (offset <= 1 || offset > n + 1) return offset - 1;
  const auto unit = [&](Integer k) {
    return static_cast<char16_t>(static_cast<Byte>(text[size_t(2 * k)]) |
                                 (static_cast<Byte>(text[size_t(2 * k + 1)]) << 8));
  };
  const Integer i = offset - 2;  // the unit before offset
  // Steps back two units only over a whole pair; for units {0xD83D, 0xDE00}, offset 3 gives 1.
  // Combining marks are not skipped here.
  return i > 0 && IsLowSurrogate(unit(i)) && IsHighSurrogate(unit(i - 1)) ? offset - 2 : offset - 1;
}

bool IsDelimiterA(char ch, const AnsiString& delimiters) {
  // Each byte of delimiters is one delimiter character; the order does not matter.
  return delimiters.find(ch) != AnsiString::npos;
}

bool IsDelimiterW(char16_t ch, const AnsiString& delimiters) {
  // Only units below 256 can match, compared by their low byte; any other unit is never a
  // delimiter.
  return ch < 256 && IsDelimiterA(static_cast<char>(ch), delimiters);
}

bool IsDelimiterAt(const AnsiString& text, Integer index, Byte itemOptions,
                   const AnsiString& delimiters) {
  // An index outside 1..length is never a delimiter; odd raw Unicode still throws in TextLength.
  if (index < 1 || index > TextLength(text, itemOptions)) return false;
  if (IsUnicodeOptions(itemOptions)) {
    size_t i = size_t(index - 1) * 2;
    // The unit is read low byte first, as everywhere in raw Unicode.
    char16_t ch = static_cast<char16_t>(static_cast<Byte>(text[i]) |
                                        (static_cast<Byte>(text[i + 1]) << 8));
    return IsDelimiterW(ch, delimiters);
  }
  return IsDelimiterA(text[size_t(index - 1)], delimiters);
}
