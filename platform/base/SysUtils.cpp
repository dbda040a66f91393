/*
 * Parses and formats integers, booleans and floats, compares and reshapes text, handles files and
 * paths, and provides a printf-like Format. Conversions without explicit settings read the global
 * FormatSettings; Format and the float writers go from a number to a TDecimal digit string, round
 * it there, and lay it out as fixed, exponent or general text. CopyDescriptor reports a failed
 * write to the innermost TFileWriteWatch on the calling thread; each watch registers itself on
 * construction and unregisters on destruction, so watches nest like a stack. KeepNewFilesPrivate
 * saves the starting umask in UserMask, and TUserFileMask uses that saved mask only after
 * KeepNewFilesPrivate has run.
 */
#include "platform/base/SysUtils.h"
#include "platform/base/SaveTarget.h"
#include "platform/base/Wipe.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <cxxabi.h>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <typeinfo>

namespace fs = std::filesystem;

// Read by TryStrToFloat for its decimal separator, and by FloatToStr, FloatToStrF and the Format
// overloads that take no settings.
TFormatSettings FormatSettings;

// Gets the compiler's type name from typeid, demangles it when it can, and otherwise keeps the
// mangled form.
String TObject::ClassName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  // __cxa_demangle returns malloc'ed memory, so std::free is the deleter; a failed demangle gives
  // null and a nonzero status.
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
  String name = status == 0 && demangled ? String(demangled.get()) : String(mangled);
  // Class names carry no namespace ("TFontInfo", not "ns::TFontInfo").
  int depth = 0;
  size_t start = 0;
  // Template depth is tracked so that a "::" inside template arguments does not move the start:
  // "ns::TList<ns::TItem>" becomes "TList<ns::TItem>".
  for (size_t i = 0; i + 1 < name.size(); ++i) {
    if (name[i] == '<') ++depth;
    if (name[i] == '>') --depth;
    if (depth == 0 && name[i] == ':' && name[i + 1] == ':') start = i + 2;
  }
  return name.substr(start);
}

// Throws EAbort with the text "Operation aborted".
void Abort() { throw EAbort("Operation aborted"); }

// A zero divisor gives -1 instead of a division fault. The product is formed in 64 bits, so a*b
// cannot overflow before the division.
Integer MulDiv(Integer a, Integer b, Integer c) {
  if (c == 0) return -1;
  const int64_t num = static_cast<int64_t>(a) * b;
  const int64_t den = c;
  // C++ division truncates toward zero, so q is rounded toward zero and r carries the sign of num.
  // MulDiv(5,1,2): q=2, r=1, 2*1 >= 2 gives 3. MulDiv(-5,1,2): q=-2, r=-1, the signs differ, so
  // -3.
  const int64_t q = num / den;
  const int64_t r = num % den;
  // Round half away from zero, as the platform's MulDiv does.
  if (2 * std::llabs(r) >= std::llabs(den)) {
    return static_cast<Integer>((num < 0) != (den < 0) ? q - 1 : q + 1);
  }
  return static_cast<Integer>(q);
}

// ---------------------------------------------------------------------------
// Integers

namespace {

// Gives -1 for any character that is not a hex digit; callers use this to reject the whole string.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Parses into a 64-bit value. Hexadecimal wraps at `bits` (so "$FFFFFFFF" is
// -1 as a 32-bit Integer); decimal must fit the signed range of `bits`.
bool ParseInteger(const String& s, int bits, Int64& out) {
  // Only blanks and tabs are skipped, and only before the sign, so " 12" parses while "12 " and "-
  // 12" do not.
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  bool neg = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
    neg = s[i] == '-';
    ++i;
  }
  bool hex = false;
  if (i < s.size() && s[i] == '$') {
    hex = true;
    ++i;
  } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  // A sign or prefix with nothing after it ("-", "$", "0x") is not a number.
  if (i >= s.size()) return false;
  uint64_t v = 0;
  if (hex) {
    // 8 significant hex digits for 32 bits and 16 for 64 bits; a ninth digit fails instead of
    // wrapping silently.
    const size_t maxDigits = static_cast<size_t>(bits / 4);
    size_t n = 0;
    for (; i < s.size(); ++i) {
      const int d = HexDigit(s[i]);
      if (d < 0) return false;
      // Leading zeros are skipped before counting, so "$00000000FF" still fits in 32 bits.
      if (v == 0 && d == 0) continue;  // leading zeros do not count
      if (++n > maxDigits) return false;
      v = (v << 4) | static_cast<uint64_t>(d);
    }
    Int64 r;
    if (bits == 32) {
      // The low 32 bits are reinterpreted as signed: "$FFFFFFFF" gives 0xFFFFFFFF, which becomes
      // -1.
      r = static_cast<int32_t>(static_cast<uint32_t>(v));
    } else {
      r = static_cast<Int64>(v);
    }
    out = neg ? static_cast<Int64>(0 - static_cast<uint64_t>(r)) : r;
    if (bits == 32) out = static_cast<int32_t>(out);
    return true;
  }
  // A negative number may reach one more than a positive one: "-2147483648" fits in 32 bits,
  // "2147483648" does not.
  const uint64_t limit = bits == 32 ? (neg ? 2147483648ull : 2147483647ull)
                                    : (neg ? 9223372036854775808ull : 9223372036854775807ull);
  // Any character that is not a digit fails, including trailing blanks.
  for (; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const uint64_t d = static_cast<uint64_t>(s[i] - '0');
    // v*10+d <= limit exactly when v <= (limit-d)/10. With limit 2147483647, v=214748364 and d=8,
    // the bound is 214748363, so the value is rejected before it can overflow.
    if (v > (limit - d) / 10) return false;
    v = v * 10 + d;
  }
  // For a magnitude of 2^63, the unsigned negation gives the bit pattern of the lowest Int64.
  out = neg ? static_cast<Int64>(0 - v) : static_cast<Int64>(v);
  return true;
}

}  // namespace

String IntToStr(Int64 value) { return std::to_string(value); }

// The value is written as its 64-bit two's complement, and digits is a minimum width only.
// IntToHex(255, 4) gives "00FF", and IntToHex(-1, 2) gives sixteen F's. Padding stops at 64
// characters.
String IntToHex(Int64 value, int digits) {
  static const char kHex[] = "0123456789ABCDEF";
  uint64_t v = static_cast<uint64_t>(value);
  String r;
  do {
    r.push_back(kHex[v & 15]);
    v >>= 4;
  } while (v != 0);
  digits = std::min(digits, 64);
  while (static_cast<int>(r.size()) < digits) r.push_back('0');
  std::reverse(r.begin(), r.end());
  return r;
}

// Hex input wraps to 32 bits; decimal input must fit the signed 32-bit range.
bool TryStrToInt(const String& s, Integer& value) {
  Int64 v;
  if (!ParseInteger(s, 32, v)) return false;
  value = static_cast<Integer>(v);
  return true;
}

bool TryStrToInt64(const String& s, Int64& value) { return ParseInteger(s, 64, value); }

Integer StrToInt(const String& s) {
  Integer v;
  if (!TryStrToInt(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

Int64 StrToInt64(const String& s) {
  Int64 v;
  if (!TryStrToInt64(s, v)) throw EConvertError("'" + s + "' is not a valid integer value");
  return v;
}

Integer StrToIntDef(const String& s, Integer def) {
  Integer v;
  return TryStrToInt(s, v) ? v : def;
}

Int64 StrToInt64Def(const String& s, Int64 def) {
  Int64 v;
  return TryStrToInt64(s, v) ? v : def;
}

// "True" and "False" are matched in any case. Otherwise any number TryStrToFloat accepts works,
// and nonzero means true: "-1" and "0.5" give true, "0.0" gives false.
bool TryStrToBool(const String& s, bool& value) {
  if (SameText(s, "True")) {
    value = true;
    return true;
  }
  if (SameText(s, "False")) {
    value = false;
    return true;
  }
  double d;
  if (TryStrToFloat(s, d)) {
    value = d != 0;
    return true;
  }
  return false;
}

bool StrToBool(const String& s) {
  bool b;
  if (!TryStrToBool(s, b)) throw EConvertError("'" + s + "' is not a valid boolean value");
  return b;
}

bool StrToBoolDef(const String& s, bool def) {
  bool b;
  return TryStrToBool(s, b) ? b : def;
}

// Without the word forms, true is "-1".
String BoolToStr(bool b, bool useBoolStrs) {
  if (useBoolStrs) return b ? "True" : "False";
  return b ? "-1" : "0";
}

// ---------------------------------------------------------------------------
// Floats

bool TryStrToFloat(const String& s, double& value) {
  // Trims first, then converts the configured decimal separator to '.' for strtod. A '.' is
  // accepted only when it is the separator itself; any other character fails at once.
  const String t = Trim(s);
  if (t.empty()) return false;
  String c;
  c.reserve(t.size());
  bool digit = false;
  for (size_t i = 0; i < t.size(); ++i) {
    char ch = t[i];
    if (ch == FormatSettings.DecimalSeparator) {
      c.push_back('.');
    } else if ((ch >= '0' && ch <= '9')) {
      digit = true;
      c.push_back(ch);
    } else if (ch == '+' || ch == '-' || ch == 'e' || ch == 'E') {
      c.push_back(ch);
    } else {
      return false;  // no "inf", "nan", hex floats or separators
    }
  }
  // Input made only of signs and 'e' has no digit and fails.
  if (!digit) return false;
  char* end = nullptr;
  const double d = std::strtod(c.c_str(), &end);
  // strtod must consume everything, so "1e" or "1-2" fails. A value that overflows to infinity
  // also fails.
  if (end != c.c_str() + c.size() || !std::isfinite(d)) return false;
  value = d;
  return true;
}

double StrToFloat(const String& s) {
  double d;
  if (!TryStrToFloat(s, d)) throw EConvertError("'" + s + "' is not a valid floating point value");
  return d;
}

double StrToFloatDef(const String& s, double def) {
  double d;
  return TryStrToFloat(s, d) ? d : def;
}

namespace {

// A value as decimal digits: 0.d1d2d3... * 10^Exponent.
struct TDecimal {
  // Example: 123.45 has Digits "12345" and Exponent 3, and 0.012 has Digits "12" and Exponent -1.
  bool Negative = false;
  String Digits;  // no leading or trailing zeros; empty for zero
  int Exponent = 0;
};

// Each leading zero removed lowers Exponent by one, so the value is unchanged. An all-zero result
// resets Exponent, so zero has a single form.
void StripDigits(TDecimal& d) {
  size_t lead = 0;
  while (lead < d.Digits.size() && d.Digits[lead] == '0') ++lead;
  d.Digits.erase(0, lead);
  d.Exponent -= static_cast<int>(lead);
  while (!d.Digits.empty() && d.Digits.back() == '0') d.Digits.pop_back();
  if (d.Digits.empty()) d.Exponent = 0;
}

// Rounded to `precision` significant digits and, when decimals >= 0, to no
// more than `decimals` digits after the point. Halves round away from zero on
// the decimal digits, as the class library does (2.25 to one decimal is 2.3).
TDecimal FloatToDecimal(double v, int precision, int decimals) {
  // Zero, infinity and NaN come back as the empty zero decimal; callers handle NaN and infinity
  // before calling.
  TDecimal d;
  d.Negative = std::signbit(v) && v != 0;
  const double a = std::fabs(v);
  if (a == 0 || !std::isfinite(a)) return d;
  precision = std::clamp(precision, 1, 17);
  char buf[64];
  // One digit, the point and 16 more give 17 significant digits. The printed exponent plus one
  // matches the 0.ddd form.
  std::snprintf(buf, sizeof buf, "%.16e", a);  // 17 significant digits
  const char* e = std::strchr(buf, 'e');
  d.Exponent = std::atoi(e + 1) + 1;
  String digits;
  for (const char* p = buf; p < e; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  int n = precision;
  // n is the number of digits kept. For 123.456 with one decimal, n = min(precision, 3+1) = 4; the
  // fifth digit is '5', so the digits become "1235", which is 123.5.
  if (decimals >= 0) n = static_cast<int>(std::min<Int64>(n, static_cast<Int64>(d.Exponent) + decimals));
  // Below half a unit of the last decimal the value becomes zero. For 0.0004 with two decimals,
  // the Exponent is -3, n is -1, and the result is zero without a sign.
  if (n < 0) {
    d.Negative = false;
    return TDecimal{};
  }
  if (n < static_cast<int>(digits.size())) {
    const bool up = digits[static_cast<size_t>(n)] >= '5';
    digits.resize(static_cast<size_t>(n));
    if (up) {
      int k = n - 1;
      while (k >= 0 && digits[static_cast<size_t>(k)] == '9') digits[static_cast<size_t>(k--)] = '0';
      if (k >= 0) {
        ++digits[static_cast<size_t>(k)];
      } else {
        digits.insert(digits.begin(), '1');
        ++d.Exponent;
      }
    }
  }
  d.Digits = digits;
  StripDigits(d);
  // A value that rounds to zero loses its sign, so "-0" is never written.
  if (d.Digits.empty()) d.Negative = false;
  return d;
}

// A separator goes before each digit that has a multiple of three digits after it: "1234567"
// becomes "1,234,567". A separator of 0 turns grouping off.
String GroupThousands(const String& intPart, char sep) {
  String r;
  const int n = static_cast<int>(intPart.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0 && sep != 0) r.push_back(sep);
    r.push_back(intPart[static_cast<size_t>(i)]);
  }
  return r;
}

// The mantissa has one digit before the separator and is padded with zeros to minMantissaDigits.
// The exponent is Exponent-1, padded to expDigits. 1234.5 at precision 4, with a forced sign and 3
// exponent digits, gives "1.235E+003".
String ExponentText(const TDecimal& d, int minMantissaDigits, bool forceSign, int expDigits,
                    const TFormatSettings& fs) {
  String r;
  if (d.Negative) r.push_back('-');
  String digits = d.Digits.empty() ? String("0") : d.Digits;
  while (static_cast<int>(digits.size()) < minMantissaDigits) digits.push_back('0');
  r.push_back(digits[0]);
  if (digits.size() > 1) {
    r.push_back(fs.DecimalSeparator);
    r.append(digits, 1, String::npos);
  }
  const int exp = d.Digits.empty() ? 0 : d.Exponent - 1;
  r.push_back('E');
  if (exp < 0) {
    r.push_back('-');
  } else if (forceSign) {
    r.push_back('+');
  }
  String e = std::to_string(std::abs(exp));
  while (static_cast<int>(e.size()) < expDigits) e.insert(e.begin(), '0');
  return r + e;
}

// The integer part is the first Exponent digits, padded with zeros. Fraction digit k reads
// Digits[Exponent+k], and a position before the first digit reads '0'. Digits "12" at Exponent -1
// with 3 decimals gives "0.012".
String FixedText(const TDecimal& d, int decimals, bool thousands, const TFormatSettings& fs,
                 bool withSign) {
  String intPart, frac;
  if (d.Exponent > 0) {
    intPart = d.Digits.substr(0, static_cast<size_t>(std::min<int>(d.Exponent, static_cast<int>(d.Digits.size()))));
    while (static_cast<int>(intPart.size()) < d.Exponent) intPart.push_back('0');
  } else {
    intPart = "0";
  }
  for (int k = 0; k < decimals; ++k) {
    const int idx = d.Exponent + k;  // digit index within Digits
    frac.push_back(idx >= 0 && idx < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<size_t>(idx)] : '0');
  }
  String r;
  if (withSign && d.Negative) r.push_back('-');
  r += thousands ? GroupThousands(intPart, fs.ThousandSeparator) : intPart;
  if (decimals > 0) {
    r.push_back(fs.DecimalSeparator);
    r += frac;
  }
  return r;
}

// Exponent form is used when the integer part has more digits than the precision, or the value is
// below 0.0001. 0.0001 has Exponent -3 and prints "0.0001"; 0.00001 has Exponent -4 and prints
// "1E-5" with digits 0.
String GeneralText(double value, int precision, int digits, const TFormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (precision <= 0 || precision > 17) precision = 15;
  const TDecimal d = FloatToDecimal(value, precision, -1);
  if (d.Digits.empty()) return "0";
  if (d.Exponent > precision || d.Exponent < -3) return ExponentText(d, 0, false, digits, fs);
  // Decimals are the digits that fall after the point: 123.45 has 5-3 = 2.
  const int decimals = std::max(0, static_cast<int>(d.Digits.size()) - d.Exponent);
  return FixedText(d, decimals, false, fs, true);
}

// A precision outside 1..17 becomes 15, and digits is clamped to 0..40.
String FloatToStrFS(double value, TFloatFormat format, int precision, int digits,
                    const TFormatSettings& fs) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
  if (precision <= 0 || precision > 17) precision = 15;
  digits = std::clamp(digits, 0, 40);
  switch (format) {
    case ffGeneral:
      return GeneralText(value, precision, digits, fs);
    case ffExponent: {
      const TDecimal d = FloatToDecimal(value, precision, -1);
      return ExponentText(d, precision, true, digits, fs);
    }
    case ffFixed:
    case ffNumber:
    case ffCurrency: {
      const TDecimal d = FloatToDecimal(value, precision, digits);
      // Fixed formats fall back to general form when the integer part has more digits than the
      // precision. For 1e20 at precision 15, the Exponent is 21, giving "1E20".
      if (d.Exponent > precision) return GeneralText(value, precision, 0, fs);
      if (format == ffCurrency) {
        const String body = FixedText(d, digits, true, fs, false);
        // A negative amount is shown in parentheses without a minus sign; the currency string
        // comes before the digits either way.
        return d.Negative ? "(" + fs.CurrencyString + body + ")" : fs.CurrencyString + body;
      }
      return FixedText(d, digits, format == ffNumber, fs, true);
    }
  }
  return GeneralText(value, precision, digits, fs);
}

}  // namespace

// Uses 15 significant digits and the shortest exponent: 1e-5 gives "1E-5".
String FloatToStr(double value) { return GeneralText(value, 15, 0, FormatSettings); }

String FloatToStrF(double value, TFloatFormat format, int precision, int digits) {
  return FloatToStrFS(value, format, precision, digits, FormatSettings);
}

// ---------------------------------------------------------------------------
// Text

String TrimLeft(const String& s) {
  size_t i = 0;
  while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
  return s.substr(i);
}

String TrimRight(const String& s) {
  size_t n = s.size();
  while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
  return s.substr(0, n);
}

String Trim(const String& s) { return TrimLeft(TrimRight(s)); }

// Only ASCII letters change; UTF-8 bytes pass through unchanged. LowerCase works the same way.
String UpperCase(const String& s) {
  String r = s;
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return r;
}

String LowerCase(const String& s) {
  String r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return r;
}

// Compares bytes as unsigned after upper-casing ASCII letters, so '_' sorts after every letter and
// non-ASCII bytes sort last. When one string is a prefix of the other, the shorter comes first.
int CompareText(const String& a, const String& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'a' && x <= 'z') x = static_cast<unsigned char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<unsigned char>(y - 32);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareStr(const String& a, const String& b) {
  const int c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// The length test gives a quick answer; CompareText alone would reach the same result.
bool SameText(const String& a, const String& b) {
  return a.size() == b.size() && CompareText(a, b) == 0;
}

namespace {

// Decodes one UTF-8 sequence. A byte that does not start a valid sequence
// stands for itself (as 0xDC00 + byte), so 8-bit text still compares apart.
char32_t NextCodePoint(const String& s, size_t& i) {
  // The number of continuation bytes comes from the lead byte: 110xxxxx gives 1, 1110xxxx gives 2,
  // 11110xxx gives 3. Mapping each stray byte to 0xDC80..0xDCFF keeps different bytes unequal.
  const unsigned char c = static_cast<unsigned char>(s[i]);
  const int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
  if (n == 0) {
    ++i;
    return c;
  }
  // A sequence that runs past the end is taken as a single stray byte.
  if (n < 0 || i + static_cast<size_t>(n) >= s.size()) {
    ++i;
    return 0xDC00 + c;
  }
  // The mask keeps the lead byte's payload bits (5, 4 or 3). "é" (C3 A9) gives (0x03 << 6) | 0x29
  // = 0xE9.
  char32_t cp = c & (0x3F >> n);
  for (int k = 1; k <= n; ++k) {
    const unsigned char t = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
    if ((t & 0xC0) != 0x80) {
      ++i;
      return 0xDC00 + c;
    }
    cp = (cp << 6) | (t & 0x3F);
  }
  i += static_cast<size_t>(n) + 1;
  return cp;
}

// Created once on first use. With "C.UTF-8", towlower_l folds all of Unicode; the "C" fallback
// folds only ASCII.
locale_t Utf8Locale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

}  // namespace

namespace {

// The base letter of a Latin letter with a diacritic (lower case), so that
// names sort as a reader expects: "Eagle" < "Éclair" < "Fig".
char32_t BaseLetter(char32_t c) {
  // Expects a code point that is already lower-cased, and looks it up by its offset from the start
  // of each block. 0xD7 and 0xF7 are skipped and keep their own values.
  static const char kLatin1[] =  // U+00C0..U+00FF
      "aaaaaaaceeeeiiii"
      "dnooooo*ouuuuyts"
      "aaaaaaaceeeeiiii"
      "dnooooo/ouuuuyty";
  static const char kExtendedA[] =  // U+0100..U+017F
      "aaaaaaccccccccdd"
      "ddeeeeeeeeeegggg"
      "gggghhhhiiiiiiii"
      "iiiijjkkklllllll"
      "lllnnnnnnnnnoooo"
      "oooorrrrrrssssss"
      "ssttttttuuuuuuuu"
      "uuuuwwyyyzzzzzzs";
  if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) return static_cast<char32_t>(kLatin1[c - 0xC0]);
  if (c >= 0x100 && c <= 0x17F) return static_cast<char32_t>(kExtendedA[c - 0x100]);
  return c;
}

// Compares folded code point values, not a locale collation. The string with characters left over
// is the greater one.
int CompareFolded(const String& a, const String& b, bool baseLetters) {
  size_t i = 0, j = 0;
  const locale_t loc = Utf8Locale();
  while (i < a.size() && j < b.size()) {
    char32_t x = static_cast<char32_t>(towlower_l(static_cast<wint_t>(NextCodePoint(a, i)), loc));
    char32_t y = static_cast<char32_t>(towlower_l(static_cast<wint_t>(NextCodePoint(b, j)), loc));
    if (baseLetters) {
      x = BaseLetter(x);
      y = BaseLetter(y);
    }
    if (x != y) return x < y ? -1 : 1;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

}  // namespace

// "Eagle" and "Éclair" differ in the first pass ('a' < 'c'). "resume" and "résumé" tie there, and
// the second pass puts 'e' (0x65) before 'é' (0xE9). "ÉCLAIR" and "éclair" are equal in both
// passes.
int AnsiCompareText(const String& a, const String& b) {
  // Letters first by their base letter, then accents decide; case never does.
  const int primary = CompareFolded(a, b, true);
  return primary != 0 ? primary : CompareFolded(a, b, false);
}

// "Éclair" matches "éclair" but not "eclair", because the second pass keeps accents.
bool AnsiSameText(const String& a, const String& b) { return AnsiCompareText(a, b) == 0; }

namespace {
// The length of the line break at S[I], 0 when there is none.
size_t LineBreakAt(const String& S, size_t I) {
  const char c = S[I];
  if (c == '\r' || c == '\n' || c == '\v' || c == '\f') return 1;
  if (c == '\xE2' && I + 2 < S.size() && S[I + 1] == '\x80' && (S[I + 2] == '\xA8' || S[I + 2] == '\xA9'))
    return 3;
  return 0;
}
}  // namespace

bool HasLineBreak(const String& S) {
  for (size_t i = 0; i < S.size(); ++i)
    if (LineBreakAt(S, i)) return true;
  return false;
}

// A run of breaks, together with the blanks around it, becomes one space. Text is returned
// unchanged when it has no break. Trace "a \r\n  b\n": after 'a' and ' ', CR and LF set broken,
// the two blanks are skipped, and 'b' trims "a " to "a" and adds a space. The final LF is trimmed
// away, leaving "a b".
String OneLine(const String& S) {
  if (!HasLineBreak(S)) return S;
  auto trim = [](String& t) {
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t')) t.pop_back();
  };
  String out;
  bool broken = false;
  for (size_t i = 0; i < S.size();) {
    if (const size_t n = LineBreakAt(S, i)) {
      broken = true;
      i += n;
      continue;
    }
    const char c = S[i++];
    if (broken) {
      if (c == ' ' || c == '\t') continue;
      trim(out);
      // A break before any other text adds no leading space.
      if (!out.empty()) out += ' ';
      broken = false;
    }
    out += c;
  }
  if (broken) trim(out);
  return out;
}

// Ignoring case upper-cases ASCII letters only, which keeps the length the same, so positions
// found in hay are valid in s. Matches do not overlap and are found left to right: replacing "aa"
// in "aaa" gives "ba". An empty pattern returns s unchanged, since find would match it at every
// position.
String StringReplace(const String& s, const String& oldPattern, const String& newPattern,
                     int flags) {
  if (oldPattern.empty()) return s;
  const bool ignoreCase = (flags & rfIgnoreCase) != 0;
  const String hay = ignoreCase ? UpperCase(s) : s;
  const String needle = ignoreCase ? UpperCase(oldPattern) : oldPattern;
  String r;
  size_t pos = 0;
  while (true) {
    const size_t f = hay.find(needle, pos);
    if (f == String::npos) break;
    r.append(s, pos, f - pos);
    r += newPattern;
    pos = f + needle.size();
    if (!(flags & rfReplaceAll)) break;
  }
  r.append(s, pos, String::npos);
  return r;
}

// "it's" gives "'it''s'".
String QuotedStr(const String& s) { return "'" + StringReplace(s, "'", "''", rfReplaceAll) + "'"; }

// ---------------------------------------------------------------------------
// Files

bool FileExists(const String& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::u8path(path), ec);
}

bool DirectoryExists(const String& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::u8path(path), ec);
}

// Trailing delimiters are removed first. The result comes from checking the directory again
// afterwards, so a folder made meanwhile by someone else still counts as success.
bool ForceDirectories(const String& path) {
  if (path.empty()) return false;
  std::error_code ec;
  const fs::path p = fs::u8path(ExcludeTrailingPathDelimiter(path));
  if (fs::is_directory(p, ec)) return true;
  fs::create_directories(p, ec);
  return fs::is_directory(p, ec);
}

bool CreateDir(const String& path) {
  std::error_code ec;
  return !path.empty() && fs::create_directory(fs::u8path(path), ec);
}

// Works only on directories, and fs::remove removes only empty ones.
bool RemoveDir(const String& path) {
  std::error_code ec;
  const fs::path p = fs::u8path(path);
  return fs::is_directory(p, ec) && fs::remove(p, ec);
}

// Refuses anything that is a directory, including a link that points to one.
bool DeleteFile(const String& path) {
  std::error_code ec;
  const fs::path p = fs::u8path(path);
  return !fs::is_directory(p, ec) && fs::remove(p, ec);
}

// A target that exists, whether file or folder, gives false.
bool RenameFile(const String& oldName, const String& newName) {
  std::error_code ec;
  // Refuses to replace an existing target, like the platform call.
  if (fs::exists(fs::u8path(newName), ec)) return false;
  fs::rename(fs::u8path(oldName), fs::u8path(newName), ec);
  return !ec;
}

// Copies in 64 KiB blocks until end of file, and retries calls interrupted by a signal. A short
// write continues from where it stopped. A write error is reported to the thread's innermost
// TFileWriteWatch under outName; a read error or a write of zero bytes just returns false.
bool CopyDescriptor(int in, int out, const String& outName) {
  // A copy of a document in clear passes through: not left on the stack.
  TWipedBytes<65536> wiped;
  char* const buffer = wiped.Bytes;
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof wiped.Bytes);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes read is end of file, which is success; a negative count is a read error.
    if (n <= 0) return n == 0;
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(out, buffer + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        if (w < 0) TFileWriteWatch::Note(outName, errno);
        return false;
      }
      done += w;
    }
  }
}

// Writes to a hidden temporary file in the target's folder, then renames it over the target, so
// readers see either the old target or the whole copy. With failIfExists false, an existing target
// is replaced.
bool CopyFile(const String& source, const String& target, bool failIfExists) {
  std::error_code ec;
  const fs::path src = fs::u8path(source);
  const fs::path dst = fs::u8path(target);
  if (!fs::is_regular_file(src, ec)) return false;
  if (failIfExists && fs::exists(dst, ec)) return false;
  // Copying a file onto itself succeeds with nothing written.
  if (fs::exists(dst, ec) && fs::equivalent(src, dst, ec)) return true;
  const int in = ::open(src.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (in < 0 || ::fstat(in, &st) != 0) {
    if (in >= 0) ::close(in);
    return false;
  }
  // Each thread seeds its own generator once to make temporary names.
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  fs::path tmp;
  int out = -1;
  // Up to 100 names are tried. O_EXCL never reuses an existing file, and any error other than
  // "exists" stops at once. Target "/d/doc.txt" gives names like "/d/.doc.txt.tmp123456789".
  for (int attempt = 0; attempt < 100 && out < 0; ++attempt) {
    tmp = dst.parent_path() / ("." + dst.filename().string() + ".tmp" + std::to_string(rng() % 1000000000));
    // The owner's alone until it has the source's permissions, given before
    // its first byte: a copy of a private file is never readable by others.
    out = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (out < 0 && errno != EEXIST) break;
  }
  // The copy gets the source's permission bits, without setuid, setgid or sticky.
  bool ok = out >= 0 && ::fchmod(out, st.st_mode & 0777) == 0;
  ok = ok && CopyDescriptor(in, out, tmp.string());
  ::close(in);
  // Flushed to disk before the rename makes it the target.
  ok = ok && ::fsync(out) == 0;
  // A failed close counts as failure, since it can report a write error delayed until then.
  if (out >= 0 && ::close(out) != 0) ok = false;
  if (ok) {
    fs::rename(tmp, dst, ec);
    ok = !ec;
  }
  // Any failure after the temporary file was made removes it, so the target is left as it was.
  if (!ok && out >= 0) fs::remove(tmp, ec);
  return ok;
}

// A missing file is not read-only. An existing file counts as read-only when this process may not
// write it.
bool FileIsReadOnly(const String& path) {
  return FileExists(path) && ::access(path.c_str(), W_OK) != 0;
}

// Turns an errno value into a reason that names the folder, made absolute when possible. Error
// numbers not listed here give only the system's own message.
String FileWriteReason(const String& path, int error) {
  std::error_code ec;
  fs::path folder = fs::absolute(fs::u8path(path), ec).parent_path();
  if (ec) folder = fs::u8path(path).parent_path();
  const String where = folder.string();
  const String system = std::strerror(error);
  switch (error) {
    case ENOENT: {
      // The nearest missing folder is the one to name.
      fs::path missing = folder;
      // Climbs while the parent is missing too, so the outermost missing folder is named. For
      // "/a/b/c/f" where only "/a" exists, that is "/a/b".
      while (missing.has_parent_path() && missing.parent_path() != missing &&
             !fs::exists(missing.parent_path(), ec))
        missing = missing.parent_path();
      return "the folder " + missing.string() + " does not exist (" + system + ")";
    }
    case ENOTDIR: return "a part of the folder " + where + " is a file, not a folder (" + system + ")";
    case EACCES:
    case EPERM: return "there is no permission to write in the folder " + where + " (" + system + ")";
    case EROFS: return "the folder " + where + " lies on a read-only file system (" + system + ")";
    case ENOSPC:
    case EDQUOT: return "the disk holding " + where + " is full (" + system + ")";
    case EISDIR: return "a folder has that name (" + system + ")";
    case ENAMETOOLONG: return "the name is too long (" + system + ")";
    default: return system;
  }
}

// Probes the folder by making a scratch file and writing and flushing one block. The returned
// reason covers a target that is a folder, a scratch file that cannot be made, or a full disk or
// quota. An empty result means none of these was found. The scratch file is always removed.
String FileWriteProblem(const String& path) {
  std::error_code ec;
  const fs::path target = fs::u8path(path);
  if (fs::is_directory(target, ec)) return FileWriteReason(path, EISDIR);
  fs::path folder = fs::absolute(target, ec).parent_path();
  if (ec) folder = target.parent_path();
  std::string trial = (folder / ".qy-write-XXXXXX").string();
  const int fd = ::mkstemp(trial.data());
  if (fd < 0) return FileWriteReason(path, errno);
  // An empty file fits on a full disk; a block of content does not (the
  // file system tells only when it is written out).
  static const char block[4096] = {};
  int error = 0;
  if (::write(fd, block, sizeof block) != static_cast<ssize_t>(sizeof block) || ::fsync(fd) != 0) error = errno;
  ::close(fd);
  ::unlink(trial.c_str());
  return error == ENOSPC || error == EDQUOT ? FileWriteReason(path, error) : String();
}

// A symbolic link is resolved to the file it points to, so saving replaces that file rather than
// the link. weakly_canonical also resolves a link whose target does not exist yet. A path that is
// not a link, or whose resolution fails, is returned as it is.
String SaveTargetOf(const String& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::error_code ec;
  const fs::path real = fs::weakly_canonical(fs::absolute(fs::u8path(path), ec), ec);
  return ec ? path : real.string();
}

// An existing regular file keeps its permission bits. Otherwise the mode is what a new file would
// get: with umask 022, that is 0644.
unsigned ReplacementMode(const String& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 0777;
  return 0666 & ~ProcessUmask();
}

// Reads the "Umask:" line from /proc/self/status. If that line cannot be read, it briefly sets the
// mask to 077 and puts the old one back.
unsigned ProcessUmask() {
  // Read where the system tells it: setting it to learn it would leave every
  // file another thread makes meanwhile open to all.
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned mask = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "Umask: %o", &mask) == 1;
    std::fclose(f);
    if (found) return mask & 0777;
  }
  const mode_t mask = ::umask(077);
  ::umask(mask);
  return mask & 0777;
}

namespace {
// The mask the program was started with, once KeepNewFilesPrivate set ours.
std::atomic<int> UserMask{-1};
}  // namespace

// From now on, new files are created for their owner only. The mask the process started with is
// saved on the first call only, so a later call does not save 077.
void KeepNewFilesPrivate() {
  const mode_t user = ::umask(077);
  int unset = -1;
  UserMask.compare_exchange_strong(unset, static_cast<int>(user & 0777));
}

// Puts back the saved starting mask while this object lives, for files that should get the user's
// usual permissions. It does nothing if KeepNewFilesPrivate has not run.
TUserFileMask::TUserFileMask() {
  if (const int user = UserMask.load(); user >= 0) FKept = static_cast<int>(::umask(static_cast<mode_t>(user)));
}

TUserFileMask::~TUserFileMask() {
  if (FKept >= 0) ::umask(static_cast<mode_t>(FKept));
}

// Example: "The file /d/x could not be written: the disk holding /d is full (...)."
String FileNotWrittenText(const String& path, const String& reason) {
  return "The file " + path + " could not be written: " + reason + ".";
}

namespace {
// The innermost watch on this thread. Each watch links to the one around it, so they must be
// destroyed in reverse order of creation.
thread_local TFileWriteWatch* CurrentWriteWatch = nullptr;
}  // namespace

TFileWriteWatch::TFileWriteWatch() : FOuter(CurrentWriteWatch) { CurrentWriteWatch = this; }

TFileWriteWatch::~TFileWriteWatch() { CurrentWriteWatch = FOuter; }

// Only the first nonzero error reaches the innermost watch; later errors, a zero error, or no
// watch at all change nothing.
void TFileWriteWatch::Note(const String& path, int error) {
  TFileWriteWatch* w = CurrentWriteWatch;
  if (!w || w->FError != 0 || error == 0) return;
  w->FError = error;
  w->FPath = path;
}

// Gives -1 for a missing path or a folder, since file_size reports an error for both.
Int64 FileSizeOf(const String& path) {
  std::error_code ec;
  const auto n = fs::file_size(fs::u8path(path), ec);
  return ec ? -1 : static_cast<Int64>(n);
}

// The trailing delimiter is kept: "/a/b.txt" gives "/a/".
String ExtractFilePath(const String& path) {
  const size_t p = path.rfind(PathDelim);
  return p == String::npos ? String() : path.substr(0, p + 1);
}

// The delimiter is dropped ("/a/b.txt" gives "/a"), except for a file at the root, which gives
// "/".
String ExtractFileDir(const String& path) {
  const size_t p = path.rfind(PathDelim);
  if (p == String::npos) return String();
  if (p == 0) return "/";
  return path.substr(0, p);
}

String ExtractFileName(const String& path) {
  const size_t p = path.rfind(PathDelim);
  return p == String::npos ? path : path.substr(p + 1);
}

// The dot must be in the last path component, and it is included: "a.tar.gz" gives ".gz", "/a.b/c"
// gives "", and "/home/.profile" gives ".profile".
String ExtractFileExt(const String& path) {
  const size_t d = path.rfind('.');
  const size_t p = path.rfind(PathDelim);
  if (d == String::npos || (p != String::npos && d < p)) return String();
  return path.substr(d);
}

// ext should include its dot. A name with no extension has ext appended.
String ChangeFileExt(const String& path, const String& ext) {
  const size_t d = path.rfind('.');
  const size_t p = path.rfind(PathDelim);
  if (d == String::npos || (p != String::npos && d < p)) return path + ext;
  return path.substr(0, d) + ext;
}

String IncludeTrailingPathDelimiter(const String& path) {
  if (!path.empty() && path.back() == PathDelim) return path;
  return path + PathDelim;
}

// At least one character is kept, so "/" stays the root.
String ExcludeTrailingPathDelimiter(const String& path) {
  String r = path;
  while (r.size() > 1 && r.back() == PathDelim) r.pop_back();
  return r;
}

// ---------------------------------------------------------------------------
// Format

namespace {

constexpr int kMaxWidth = 1 << 16;  // hostile widths do not allocate gigabytes

// Counts every byte that is not a UTF-8 continuation byte, so padding counts characters rather
// than bytes.
size_t Utf8Length(const String& s) {
  size_t n = 0;
  for (unsigned char c : s)
    if ((c & 0xC0) != 0x80) ++n;
  return n;
}

// Cuts just before the lead byte of character chars+1, so a multi-byte character is never split:
// "héllo" with 2 gives "hé".
String Utf8Prefix(const String& s, size_t chars) {
  size_t n = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (n == chars) return s.substr(0, i);
      ++n;
    }
  }
  return s;
}

// IntToHex with width 1 adds no padding; zeros are then added up to minDigits.
String HexText(uint64_t v, int minDigits) {
  String r = IntToHex(static_cast<Int64>(v), 1);
  while (static_cast<int>(r.size()) < minDigits) r.insert(r.begin(), '0');
  return r;
}

// Zeros go between the sign and the digits: -5 at precision 3 gives "-005".
String ZeroPadded(const String& digits, bool negative, int prec) {
  String d = digits;
  while (static_cast<int>(d.size()) < prec) d.insert(d.begin(), '0');
  return negative ? "-" + d : d;
}

}  // namespace

// Both short forms use the global FormatSettings.
String Format(const String& fmt, std::initializer_list<TVarRec> args) {
  return Format(fmt, std::vector<TVarRec>(args), FormatSettings);
}

String Format(const String& fmt, const std::vector<TVarRec>& args) {
  return Format(fmt, args, FormatSettings);
}

// Copies literal text, turns "%%" into '%' and keeps a lone '%' at the end. A specifier is
// [index:][-][width][.precision]type. A specifier that is malformed, has no argument, or does not
// match its argument's kind is copied as written and uses no argument.
String Format(const String& fmt, const std::vector<TVarRec>& args, const TFormatSettings& fs) {
  String out;
  out.reserve(fmt.size() + 16);
  size_t argIndex = 0;
  size_t i = 0;
  const size_t n = fmt.size();
  while (i < n) {
    const size_t pct = fmt.find('%', i);
    if (pct == String::npos) {
      out.append(fmt, i, String::npos);
      break;
    }
    out.append(fmt, i, pct - i);
    i = pct + 1;
    if (i >= n) {
      out.push_back('%');
      break;
    }
    if (fmt[i] == '%') {
      out.push_back('%');
      ++i;
      continue;
    }
    const size_t start = pct;
    bool ok = true;
    // A number or "*" (taken from the argument list); -1 when absent.
    auto readNumber = [&](int& value) {
      value = -1;
      if (i < n && fmt[i] == '*') {
        ++i;
        if (argIndex < args.size() && args[argIndex].Kind == TVarRec::vkInteger) {
          value = static_cast<int>(std::clamp<Int64>(args[argIndex].I, 0, kMaxWidth));
          ++argIndex;
        } else {
          ok = false;
        }
        return;
      }
      if (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
        Int64 v = 0;
        while (i < n && fmt[i] >= '0' && fmt[i] <= '9') {
          v = std::min<Int64>(v * 10 + (fmt[i] - '0'), 1 << 30);
          ++i;
        }
        value = static_cast<int>(v);
      }
    };
    int number = -1;
    readNumber(number);
    // A number followed by ':' sets the argument position for this specifier and the ones after
    // it: "%1:s %0:s" with "a","b" gives "b a".
    if (ok && i < n && fmt[i] == ':') {
      ++i;
      if (number < 0) {
        ok = false;
      } else {
        argIndex = static_cast<size_t>(number);
      }
      number = -1;
    }
    bool left = false;
    int width = number;
    // The first number serves as the width when no ':' follows, so "%5d" and "%-5d" both reach a
    // width of 5; only the second is left-aligned.
    if (ok && width < 0) {
      if (i < n && fmt[i] == '-') {
        left = true;
        ++i;
      }
      readNumber(width);
    }
    int prec = -1;
    if (ok && i < n && fmt[i] == '.') {
      ++i;
      readNumber(prec);
      // A '.' with no number after it means precision 0.
      if (prec < 0) prec = 0;
    }
    // A malformed specifier is copied and scanning goes on after it; a specifier cut off at the
    // end of the string is copied and ends the output.
    if (!ok || i >= n) {
      // Malformed or cut short: the rest of the specifier is plain text.
      i = std::min(n, i);
      out.append(fmt, start, i - start);
      if (!ok) continue;
      break;
    }
    width = std::min(width, kMaxWidth);
    prec = std::min(prec, kMaxWidth);
    // Type letters are matched in either case.
    const char type = static_cast<char>(std::tolower(static_cast<unsigned char>(fmt[i])));
    ++i;
    const TVarRec* arg = argIndex < args.size() ? &args[argIndex] : nullptr;
    String text;
    // With no argument left, the specifier stays as written: "%d" with no arguments gives "%d".
    bool done = arg != nullptr;
    if (arg) {
      const bool isInt = arg->Kind == TVarRec::vkInteger || arg->Kind == TVarRec::vkUnsigned ||
                         arg->Kind == TVarRec::vkBoolean;
      const bool isNum = isInt || arg->Kind == TVarRec::vkFloat;
      switch (type) {
        case 'd':
          if (!isInt) {
            done = false;
          } else if (arg->Kind == TVarRec::vkUnsigned) {
            text = ZeroPadded(std::to_string(arg->U), false, prec);
          } else {
            // The magnitude is taken in unsigned arithmetic, so the lowest Int64 prints correctly.
            const uint64_t mag = arg->I < 0 ? 0 - static_cast<uint64_t>(arg->I)
                                            : static_cast<uint64_t>(arg->I);
            text = ZeroPadded(std::to_string(mag), arg->I < 0, prec);
          }
          break;
        case 'u':
          if (!isInt) {
            done = false;
          } else {
            uint64_t v = arg->Kind == TVarRec::vkUnsigned ? arg->U : static_cast<uint64_t>(arg->I);
            // A negative value within the 32-bit range is shown as a 32-bit unsigned number, so -1
            // gives "4294967295"; lower values use 64 bits. 'x' does the same, giving "FFFFFFFF"
            // for -1.
            if (arg->Kind != TVarRec::vkUnsigned && arg->I < 0 && arg->I >= INT32_MIN)
              v = static_cast<uint32_t>(arg->I);
            text = ZeroPadded(std::to_string(v), false, prec);
          }
          break;
        case 'x':
          if (!isInt && arg->Kind != TVarRec::vkPointer) {
            done = false;
          } else {
            uint64_t v = arg->Kind == TVarRec::vkUnsigned || arg->Kind == TVarRec::vkPointer
                             ? arg->U
                             : static_cast<uint64_t>(arg->I);
            if (arg->Kind == TVarRec::vkInteger && arg->I < 0 && arg->I >= INT32_MIN)
              v = static_cast<uint32_t>(arg->I);
            text = HexText(v, prec);
          }
          break;
        case 'p':
          if (arg->Kind != TVarRec::vkPointer) {
            done = false;
          } else {
            // A pointer is always shown as 16 hex digits.
            text = HexText(arg->U, 16);
          }
          break;
        case 'e':
        case 'f':
        case 'g':
        case 'n':
        case 'm': {
          if (!isNum) {
            done = false;
            break;
          }
          const double v = arg->Kind == TVarRec::vkFloat      ? arg->F
                           : arg->Kind == TVarRec::vkUnsigned ? static_cast<double>(arg->U)
                                                              : static_cast<double>(arg->I);
          // Without a precision, 'e' and 'g' use 15 significant digits, 'f' and 'n' use 2
          // decimals, and 'm' uses CurrencyDecimals. "%e" of 1234.5 gives "1.23450000000000E+003".
          const int p = std::min(prec, 400);
          if (type == 'e') text = FloatToStrFS(v, ffExponent, p < 0 ? 15 : std::max(p, 1), 3, fs);
          if (type == 'f') text = FloatToStrFS(v, ffFixed, 17, p < 0 ? 2 : p, fs);
          if (type == 'g') text = FloatToStrFS(v, ffGeneral, p < 0 ? 15 : std::max(p, 1), 3, fs);
          if (type == 'n') text = FloatToStrFS(v, ffNumber, 17, p < 0 ? 2 : p, fs);
          if (type == 'm')
            text = FloatToStrFS(v, ffCurrency, 17, p < 0 ? fs.CurrencyDecimals : p, fs);
          break;
        }
        case 's':
          switch (arg->Kind) {
            case TVarRec::vkString:
            case TVarRec::vkChar:
              text = arg->S;
              break;
            case TVarRec::vkInteger:
              text = std::to_string(arg->I);
              break;
            case TVarRec::vkUnsigned:
              text = std::to_string(arg->U);
              break;
            case TVarRec::vkBoolean:
              text = arg->I ? "True" : "False";
              break;
            case TVarRec::vkFloat:
              text = GeneralText(arg->F, 15, 0, fs);
              break;
            case TVarRec::vkPointer:
              done = false;
              break;
          }
          // For strings, precision is the maximum number of characters kept.
          if (done && prec >= 0) text = Utf8Prefix(text, static_cast<size_t>(prec));
          break;
        default:
          done = false;
          break;
      }
    }
    if (!done) {
      out.append(fmt, start, i - start);
      continue;
    }
    // The argument position moves on only after a successful conversion.
    ++argIndex;
    const size_t len = Utf8Length(text);
    // Shorter text is padded with spaces to the width, on the left unless '-' was given. Longer
    // text is never cut.
    if (width > 0 && len < static_cast<size_t>(width)) {
      const String pad(static_cast<size_t>(width) - len, ' ');
      text = left ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}
