/*
 * Rewrites list numbering so that a reader counting by the list tables numbers items as the source
 * file showed them. Scan walks the RTF once, with a stack of group frames, and collects the list
 * table's levels, the overrides, the place the override table closes and each paragraph that names
 * an \ls, with the \listtext seen before it. VLRestartListsAsShown replays the reader's count over
 * those items; where an item's shown number differs, it adds a restarting override after the
 * existing ones and points that item's \ls at it. VLNumberOnAfterStartOverrides works on
 * document.xml and numbering.xml text. It moves the items after a start-overriding numbering onto
 * that numbering, until an item of a higher level ends it.
 */
#include "richtext/rtf/VLShownListNumbers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// Nfc is \levelnfc as ValueOf reads it, Start is \levelstartat, and NoRestart keeps the level's
// count when a level above it advances.
struct TLevel {
  int Nfc = 0;
  long Start = 1;
  bool NoRestart = false;
  // \leveltext's bytes: its length, then text and level placeholders.
  std::string Text;
};

// Id is matched against TOverride::ListId.
struct TList {
  long Id = 0;
  std::vector<TLevel> Levels;
};

struct TOverride {
  // ListId ties the override to a TList; Ls is the number paragraphs name with \ls.
  long ListId = 0, Ls = 0;
  // By level: whether it starts the level again, and from what.
  std::vector<std::pair<bool, long>> Starts;
};

// A paragraph of the text that names an override.
struct TItem {
  // Offsets into the scanned string: LsAt is just past the word (a minus sign included) and LsEnd
  // is past the digits, so the number can be replaced in place.
  size_t LsAt = 0, LsEnd = 0;  // the digits of its \ls
  long Ls = 0;
  int Level = 0;
  // True when a \listtext group closed after the last paragraph end and before this \ls; Shown
  // holds that group's text.
  bool HasShown = false;
  std::string Shown;
};

// Destinations whose paragraphs the reader does not number with the text.
bool SkippedDestination(const std::string& name) {
  static const std::set<std::string> names = {
      "stylesheet", "fonttbl", "colortbl", "info",    "pntext",  "pict",    "header",  "headerl",
      "headerr",    "headerf", "footer",   "footerl", "footerr", "footerf", "listpicture"};
  return names.count(name) > 0;
}

// Read from the right, a letter smaller than the largest seen so far is subtracted: "xiv" gives 5,
// then 5-1=4, then 4+10=14.
long RomanValue(const std::string& s) {
  long total = 0, prev = 0;
  for (auto it = s.rbegin(); it != s.rend(); ++it) {
    long v = 0;
    switch (std::tolower(static_cast<unsigned char>(*it))) {
      case 'i': v = 1; break;
      case 'v': v = 5; break;
      case 'x': v = 10; break;
      case 'l': v = 50; break;
      case 'c': v = 100; break;
      case 'd': v = 500; break;
      case 'm': v = 1000; break;
      default: return -1;
    }
    total += v < prev ? -v : v;
    prev = std::max(prev, v);
  }
  return total;
}

// The value of a number written in the level's numbering (\levelnfc), or
// -1 where it is none the reader counts in.
long ValueOf(const std::string& s, int nfc) {
  if (s.empty()) return -1;
  switch (nfc) {
    case 0:
    case 22:
      // Digits only, and at most nine of them, so the value always fits a 32-bit long.
      if (!std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }) ||
          s.size() > 9)
        return -1;
      return std::strtol(s.c_str(), nullptr, 10);
    case 1:
    case 2: return RomanValue(s);
    // Letters count in base 26 with no zero: "a"=1, "z"=26, "aa"=27. The guard stops n before it
    // can overflow.
    case 3:
    case 4: {
      long n = 0;
      for (char c : s) {
        if (!std::isalpha(static_cast<unsigned char>(c)) || n > 100000) return -1;
        n = n * 26 + (std::tolower(static_cast<unsigned char>(c)) - 'a' + 1);
      }
      return n;
    }
    default: return -1;
  }
}

// The number of level that text (an item's \listtext) shows, read by the
// level's \leveltext (blanks left out of both): each placeholder stands
// for letters and digits, the rest for itself; -1 where it does not read.
long ShownNumber(const std::string& text, const std::vector<TLevel>& levels, size_t level) {
  const TLevel& l = levels[level];
  if (l.Text.empty()) return -1;
  std::string shown;
  for (char c : text)
    if (c != '\t' && c != ' ') shown += c;
  // The first byte of \leveltext is its length, capped to the bytes actually read.
  const size_t length = std::min<size_t>(static_cast<unsigned char>(l.Text[0]), l.Text.size() - 1);
  size_t at = 0;
  std::string own;
  bool found = false;
  for (size_t i = 1; i <= length; ++i) {
    const unsigned char c = static_cast<unsigned char>(l.Text[i]);
    if (c == ' ') continue;
    // Bytes 9 and up stand for themselves and must match the shown text; bytes below 9 are
    // placeholders for the numbers of levels 0 to 8.
    if (c >= 9) {
      if (at >= shown.size() || shown[at] != static_cast<char>(c)) return -1;
      ++at;
      continue;
    }
    const size_t from = at;
    while (at < shown.size() && std::isalnum(static_cast<unsigned char>(shown[at]))) ++at;
    if (at == from) return -1;
    // Only the placeholder of the item's own level is kept. With "\'04\'00.\'01." at level 1, the
    // shown "2.3." gives own "3".
    if (c == level) own = shown.substr(from, at - from), found = true;
  }
  // The whole shown text has to be used up, or the number is not read.
  if (!found || at != shown.size()) return -1;
  return ValueOf(own, l.Nfc);
}

// The RTF read for what the numbering needs: its lists, its overrides, the
// place the overrides' table closes, and the text's numbered paragraphs.
struct TScan {
  std::vector<TList> Lists;
  std::vector<TOverride> Overrides;
  size_t OverridesEnd = std::string::npos;
  std::vector<TItem> Items;
  long MaxLs = 0;
};

TScan Scan(const std::string& rtf) {
  TScan s;
  struct TFrame {
    std::string Name;
    bool First = true, Star = false;
    bool Skip = false, ListTable = false, OverrideTable = false, ListText = false;
  };
  // Frame 0 holds text outside every group; its First is false, so no word names it.
  std::vector<TFrame> frames(1);
  frames[0].First = false;
  std::string pending;
  bool hasPending = false;
  // The numbered paragraph being read, while open.
  TItem item;
  bool open = false;
  int ilvl = 0;
  // The open item takes the \ilvl in effect when it closes, so an \ilvl written after its \ls
  // still counts.
  const auto finish = [&] {
    if (open) {
      item.Level = ilvl;
      s.Items.push_back(item);
      open = false;
    }
  };
  // Characters go to the pending \listtext or to the last level's \leveltext; anywhere else they
  // are dropped.
  const auto text = [&](char c) {
    const TFrame& f = frames.back();
    if (f.Skip) return;
    if (f.ListText) pending += c;
    else if (f.ListTable && f.Name == "leveltext" && !s.Lists.empty() && !s.Lists.back().Levels.empty())
      s.Lists.back().Levels.back().Text += c;
  };
  for (size_t i = 0; i < rtf.size();) {
    const char c = rtf[i];
    if (c == '{') {
      // A new group inherits its enclosing frame's Skip, ListTable, OverrideTable and ListText
      // flags, so nested groups stay inside their destination.
      TFrame f = frames.back();
      f.Name.clear();
      f.First = true;
      f.Star = false;
      frames.push_back(f);
      ++i;
      continue;
    }
    if (c == '}') {
      if (frames.size() > 1) {
        const TFrame& f = frames.back();
        // A complete \listtext group becomes the shown text for the next \ls.
        if (f.Name == "listtext" && !f.Skip) hasPending = true;
        // Only the first override table counts; added overrides are inserted just before its
        // closing brace.
        if (f.Name == "listoverridetable" && s.OverridesEnd == std::string::npos) s.OverridesEnd = i;
        frames.pop_back();
      }
      ++i;
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      text(c);
      ++i;
      continue;
    }
    if (i + 1 >= rtf.size()) break;
    const char n = rtf[i + 1];
    if (!std::isalpha(static_cast<unsigned char>(n))) {
      if (n == '\'' && i + 3 < rtf.size()) {
        // \'hh yields one byte from two hex digits, which is how \leveltext writes its length byte
        // and placeholders.
        text(static_cast<char>(std::strtol(rtf.substr(i + 2, 2).c_str(), nullptr, 16)));
        i += 4;
      } else {
        // \* marks the group only when nothing came before it in the group.
        if (n == '*' && frames.back().First) frames.back().Star = true;
        if (n == '\\' || n == '{' || n == '}') text(n);
        // A backslash before a line break ends a paragraph, just as \par does.
        if ((n == '\n' || n == '\r') && !frames.back().Skip && !frames.back().ListText) finish(), hasPending = false;
        i += 2;
      }
      continue;
    }
    size_t j = i + 1;
    while (j < rtf.size() && std::isalpha(static_cast<unsigned char>(rtf[j]))) ++j;
    const std::string word = rtf.substr(i + 1, j - i - 1);
    const size_t digits = j;
    if (j < rtf.size() && rtf[j] == '-') ++j;
    while (j < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[j]))) ++j;
    // A parameter needs at least one digit ("-" alone gives none). Without one the value is 1, so
    // a flag such as \levelnorestart reads as on.
    const bool hasValue = j > digits && std::isdigit(static_cast<unsigned char>(rtf[j - 1]));
    // RTF's numbers are 32-bit at most: past that, the counts stay in range.
    const long value =
        hasValue ? std::clamp(std::strtol(rtf.substr(digits, j - digits).c_str(), nullptr, 10), -1000000000L, 1000000000L)
                 : 1;
    const size_t end = j;
    if (j < rtf.size() && rtf[j] == ' ') ++j;
    i = j;
    // \binN is followed by N raw bytes, which are stepped over so they are not read as syntax.
    if (word == "bin" && hasValue && value > 0) {
      i = std::min(rtf.size(), i + static_cast<size_t>(value));
      continue;
    }
    TFrame& f = frames.back();
    // The first control word of a group names its destination.
    if (f.First) {
      f.First = false;
      f.Name = word;
      if (word == "listtable") f.ListTable = true;
      else if (word == "listoverridetable") f.OverrideTable = true;
      else if (word == "listtext") f.ListText = true, pending.clear(), hasPending = false;
      else if (SkippedDestination(word) || (f.Star && !f.ListTable && !f.OverrideTable)) f.Skip = true;
      if (f.ListTable && word == "list") s.Lists.emplace_back();
      if (f.ListTable && word == "listlevel" && !s.Lists.empty()) s.Lists.back().Levels.emplace_back();
      if (f.OverrideTable && word == "listoverride") s.Overrides.emplace_back();
      if (f.OverrideTable && word == "lfolevel" && !s.Overrides.empty()) s.Overrides.back().Starts.push_back({false, 1});
    }
    if (f.Skip) continue;
    if (f.ListText) {
      // \x01 is not a letter or digit and never appears in level text, so ShownNumber cannot read
      // this item.
      if (word == "u") pending += '\x01';  // no number the levels write
      continue;
    }
    if (f.ListTable) {
      if (s.Lists.empty()) continue;
      TList& list = s.Lists.back();
      if (f.Name == "list" && word == "listid") list.Id = value;
      if (f.Name == "listlevel" && !list.Levels.empty()) {
        TLevel& level = list.Levels.back();
        if (word == "levelnfc" || word == "levelnfcn") level.Nfc = static_cast<int>(value);
        if (word == "levelstartat") level.Start = value;
        if (word == "levelnorestart") level.NoRestart = value != 0;
      }
      continue;
    }
    if (f.OverrideTable) {
      if (s.Overrides.empty()) continue;
      TOverride& o = s.Overrides.back();
      if (f.Name == "listoverride" && word == "listid") o.ListId = value;
      if (f.Name == "listoverride" && word == "ls") o.Ls = value, s.MaxLs = std::max(s.MaxLs, value);
      if (f.Name == "lfolevel" && word == "levelstartat" && !o.Starts.empty()) o.Starts.back().second = value;
      if (f.Name == "lfolevel" && word == "listoverridestartat" && !o.Starts.empty()) o.Starts.back().first = true;
      continue;
    }
    // \pard ends the open item and sets the level back to 0 for the next one.
    if (word == "pard") {
      finish();
      ilvl = 0;
    } else if (word == "par" || word == "cell" || word == "nestcell" || word == "row" || word == "nestrow") {
      finish();
      hasPending = false;
    } else if (word == "ilvl") {
      ilvl = static_cast<int>(value);
    } else if (word == "ls" && hasValue) {
      finish();
      item.LsAt = digits;
      item.LsEnd = end;
      item.Ls = value;
      item.HasShown = hasPending;
      item.Shown = pending;
      hasPending = false;
      open = true;
    }
  }
  finish();
  return s;
}

}  // namespace

bool VLRestartListsAsShown(std::string& rtf) {
  const TScan s = Scan(rtf);
  if (s.Lists.empty() || s.Overrides.empty() || s.OverridesEnd == std::string::npos) return false;
  std::map<long, size_t> listOf, overrideOf;
  // With duplicate ids or \ls numbers, emplace keeps the first one.
  for (size_t i = 0; i < s.Lists.size(); ++i) listOf.emplace(s.Lists[i].Id, i);
  for (size_t i = 0; i < s.Overrides.size(); ++i) overrideOf.emplace(s.Overrides[i].Ls, i);
  // The reader's count: by list, the last number of each level; the
  // levels an override has started again.
  std::map<size_t, std::vector<std::optional<long>>> last;
  std::set<std::pair<size_t, size_t>> started;
  std::string added;
  std::vector<std::pair<const TItem*, long>> renamed;
  // New \ls numbers count up from the largest the table names, so they never clash with existing
  // ones.
  long ls = s.MaxLs;
  for (const TItem& item : s.Items) {
    const auto o = overrideOf.find(item.Ls);
    if (o == overrideOf.end()) continue;
    const TOverride& over = s.Overrides[o->second];
    const auto l = listOf.find(over.ListId);
    if (l == listOf.end() || s.Lists[l->second].Levels.empty()) continue;
    const std::vector<TLevel>& levels = s.Lists[l->second].Levels;
    // A level beyond the list's levels is clamped to its last one.
    const size_t level = static_cast<size_t>(std::clamp<int>(item.Level, 0, static_cast<int>(levels.size()) - 1));
    std::vector<std::optional<long>>& counts = last[l->second];
    counts.resize(levels.size());
    long expected = counts[level] ? *counts[level] + 1 : levels[level].Start;
    // An override's \listoverridestartat applies only the first time that override meets that
    // level.
    if (level < over.Starts.size() && over.Starts[level].first && started.insert({o->second, level}).second)
      expected = over.Starts[level].second;
    const long shown = item.HasShown ? ShownNumber(item.Shown, levels, level) : -1;
    long number = expected;
    // For example, three items count 1, 2, 3; then an item showing "1." expects 4, so it gets a
    // new override restarting at 1, and the count goes on from 1.
    if (shown >= 0 && shown != expected) {
      number = shown;
      added += "{\\listoverride\\listid" + std::to_string(over.ListId) + "\\listoverridecount" +
               std::to_string(level + 1);
      // Empty \lfolevel groups for the levels above, so the restarting one sits at index level.
      for (size_t k = 0; k < level; ++k) added += "{\\lfolevel}";
      added += "{\\lfolevel\\listoverridestartat\\levelstartat" + std::to_string(shown) + "}\\ls" +
               std::to_string(++ls) + "}";
      renamed.push_back({&item, ls});
    }
    counts[level] = number;
    // Deeper levels start again when this level advances, unless they are \levelnorestart.
    for (size_t k = level + 1; k < counts.size(); ++k)
      if (!levels[k].NoRestart) counts[k].reset();
  }
  if (renamed.empty()) return false;
  // From the end, so that each place is still where it was found.
  for (auto it = renamed.rbegin(); it != renamed.rend() && it->first->LsAt > s.OverridesEnd; ++it)
    rtf.replace(it->first->LsAt, it->first->LsEnd - it->first->LsAt, std::to_string(it->second));
  // The insertion comes after the replacements because it moves every position after OverridesEnd.
  // Items before that point are not rewritten, and the loop stops at the first of them.
  rtf.insert(s.OverridesEnd, added);
  return true;
}

namespace {

// The value of attribute w:val in the element that starts at from.
std::optional<long> ValueIn(const std::string& xml, size_t from) {
  // The attribute is taken only inside the element's own tag; the 7 skips past w:val=".
  const size_t end = xml.find('>', from);
  const size_t at = xml.find("w:val=\"", from);
  if (at == std::string::npos || at > end) return std::nullopt;
  return std::strtol(xml.c_str() + at + 7, nullptr, 10);
}

}  // namespace

bool VLNumberOnAfterStartOverrides(std::string& documentXml, const std::string& numberingXml) {
  // Each numbering's list (abstract numbering) and the first level it
  // starts again, if any.
  struct TNum {
    long Abstract = -1;
    std::optional<long> Restarts;
  };
  std::map<long, TNum> nums;
  for (size_t at = numberingXml.find("<w:num "); at != std::string::npos; at = numberingXml.find("<w:num ", at + 1)) {
    const size_t id = numberingXml.find("w:numId=\"", at);
    const size_t end = numberingXml.find("</w:num>", at);
    // The numId has to sit in the <w:num> opening tag itself.
    if (id == std::string::npos || end == std::string::npos || id > numberingXml.find('>', at)) continue;
    TNum num;
    const std::string body = numberingXml.substr(at, end - at);
    if (const size_t a = body.find("<w:abstractNumId"); a != std::string::npos) num.Abstract = ValueIn(body, a).value_or(-1);
    for (size_t o = body.find("<w:lvlOverride"); o != std::string::npos; o = body.find("<w:lvlOverride", o + 1)) {
      // One that overrides nothing closes itself.
      const size_t tagEnd = body.find('>', o);
      // A self-closing override holds no startOverride.
      if (tagEnd == std::string::npos || body[tagEnd - 1] == '/') continue;
      const size_t close = body.find("</w:lvlOverride>", o);
      const size_t start = body.find("<w:startOverride", o);
      const size_t level = body.find("w:ilvl=\"", o);
      if (start == std::string::npos || close == std::string::npos || start > close || level == std::string::npos)
        continue;
      const long l = std::strtol(body.c_str() + level + 8, nullptr, 10);
      // Restarts keeps the lowest level that any override starts again.
      if (!num.Restarts || l < *num.Restarts) num.Restarts = l;
    }
    nums[std::strtol(numberingXml.c_str() + id + 9, nullptr, 10)] = num;
  }
  // Of each list, the numbering that started a level again last, and that
  // level.
  std::map<long, std::pair<long, long>> current;
  std::vector<std::pair<size_t, long>> edits;  // a numId's value, and the value it takes
  for (size_t at = documentXml.find("<w:numPr>"); at != std::string::npos; at = documentXml.find("<w:numPr>", at + 1)) {
    const size_t end = documentXml.find("</w:numPr>", at);
    if (end == std::string::npos) break;
    const size_t ilvl = documentXml.find("<w:ilvl ", at), numId = documentXml.find("<w:numId ", at);
    if (numId == std::string::npos || numId > end) continue;
    const long level = ilvl != std::string::npos && ilvl < end ? ValueIn(documentXml, ilvl).value_or(0) : 0;
    const std::optional<long> id = ValueIn(documentXml, numId);
    const auto num = id ? nums.find(*id) : nums.end();
    if (num == nums.end() || num->second.Abstract < 0) continue;
    // A numbering that restarts a level becomes the current one for its abstract list.
    if (num->second.Restarts) {
      current[num->second.Abstract] = {*id, *num->second.Restarts};
      continue;
    }
    const auto on = current.find(num->second.Abstract);
    if (on == current.end()) continue;
    // An item above the restarted level ends the override's reach.
    if (level < on->second.second) {
      current.erase(on);
      continue;
    }
    // For example, numId 5 restarts abstract 1 at 7, so items after it under numId 2 (abstract 1,
    // at a level at or below the restarted one) get numId 5 and count 8, 9, and so on.
    edits.push_back({documentXml.find("w:val=\"", numId) + 7, on->second.first});
  }
  // Working from the end keeps each earlier position valid, because only text after it changes
  // length.
  for (auto it = edits.rbegin(); it != edits.rend(); ++it) {
    const size_t quote = documentXml.find('"', it->first);
    if (quote == std::string::npos) continue;
    documentXml.replace(it->first, quote - it->first, std::to_string(it->second));
  }
  return !edits.empty();
}
