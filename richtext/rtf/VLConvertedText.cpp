#include "richtext/rtf/VLConvertedText.h"
#include "richtext/rtf/VLRTFImport.h"
#include "richtext/rtf/VLZipEntry.h"

#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"
#include "platform/gui/SymbolEncoding.h"
#include "richtext/model/VLData.h"
#include "richtext/model/VLMarkerText.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLStyle.h"
#include "richtext/model/VLUni.h"
#include "richtext/table/VLTable.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string_view>

namespace {

// A document's text this large is not compared (its XML is read whole).
constexpr size_t kMaxContentBytes = size_t(256) << 20;

void AppendUtf8(unsigned long code, String& out) {
  if (code == 0 || code > 0x10FFFF) return;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

// Office suites write a symbol font's codes in the private-use range
// (U+F020 a blank) where the entry, and a reader that keeps the font, has
// the characters they show: on both sides such a code counts as the
// Symbol font's character, the font such text nearly always is in.
unsigned long SymbolTwinOf(const String& text, size_t i) {
  if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xEF) return 0;
  const unsigned char b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
  if (b1 < 0x80 || b1 > 0x83 || (b2 & 0xC0) != 0x80) return 0;
  return SymbolCodeToUnicode(((b1 & 0x03u) << 6) | (b2 & 0x3Fu));
}

void SplitWords(const String& text, std::vector<String>& words) {
  String word;
  const auto flush = [&] {
    if (!word.empty()) words.push_back(word);
    word.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const unsigned long twin = SymbolTwinOf(text, i);
    if (twin) {
      i += 2;
      if (twin == ' ' || twin == 0xA0) flush();
      else AppendUtf8(twin, word);
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xA0) {
      // A no-break space parts words as a blank does: a reader may write either.
      flush();
      ++i;
    } else if (c <= ' ') {
      flush();
    } else {
      word += static_cast<char>(c);
    }
  }
  flush();
}

// The character data of an XML text with its references resolved.
void AppendCharacters(const std::string& xml, size_t from, size_t to, String& out) {
  for (size_t i = from; i < to; ++i) {
    if (xml[i] != '&') {
      out += xml[i];
      continue;
    }
    const size_t semi = xml.find(';', i);
    if (semi == std::string::npos || semi >= to) {
      out += xml[i];
      continue;
    }
    const std::string name = xml.substr(i + 1, semi - i - 1);
    if (name == "amp") out += '&';
    else if (name == "lt") out += '<';
    else if (name == "gt") out += '>';
    else if (name == "quot") out += '"';
    else if (name == "apos") out += '\'';
    else if (name.size() > 1 && name[0] == '#')
      AppendUtf8(name[1] == 'x' ? std::strtoul(name.c_str() + 2, nullptr, 16)
                                : std::strtoul(name.c_str() + 1, nullptr, 10),
                 out);
    i = semi;
  }
}

// The elements whose text is not the document's own: comments, deleted
// text of tracked changes, a note's number, a picture's title and
// description.
bool NotOwnText(const std::string& name) {
  return name == "office:annotation" || name == "text:tracked-changes" || name == "text:note-citation" ||
         name == "svg:title" || name == "svg:desc";
}

// The words as the entry shows them: a line break parts words as a new
// paragraph does, and text in a symbol font is the characters it shows,
// not its codes.
void AddWords(TCustomVLData& data, String& text) {
  TVLStyle* style = data.GetStyle();
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    TCustomVLItemInfo* item = data.GetItem(i);
    if (i == 0 || !item->GetSameAsPrev()) text += ' ';
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(item)) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) {
            text += ' ';
            AddWords(*cell, text);
          }
      text += ' ';
      continue;
    }
    if (item->StyleNo < 0) {
      text += ' ';
      continue;
    }
    const Integer styleNo = data.GetItemActualStyle(item);
    const String font = style && styleNo < style->TextStyles->Count() ? style->TextStyles->Items(styleNo)->FontName
                                                                      : String();
    const Cardinal codePage = data.GetStyleCodePage(styleNo);
    const AnsiString& raw = data.GetItemTextA(i);
    text += WideToUtf8(SymbolCodeFontOf(font.c_str()) != TSymbolCodeFont::None
                           ? VLSymbolFontText(raw, item->IsUnicode(), font, codePage)
                           : VLTextToWide(raw, item->ItemOptions, codePage));
  }
}

// The value of attribute in the tag xml[from, to), or "" without it.
std::string AttributeOf(const std::string& xml, size_t from, size_t to, const std::string& attribute) {
  // Searched within the tag alone: a search on to the end of a large file
  // for each tag would take time in the square of its size.
  const std::string_view tag(xml.data() + from, to - from);
  const std::string key = " " + attribute + "=";
  const size_t at = tag.find(key);
  if (at == std::string_view::npos || at + key.size() + 1 >= tag.size()) return std::string();
  const char quote = tag[at + key.size()];
  const size_t end = tag.find(quote, at + key.size() + 1);
  if (end == std::string_view::npos) return std::string();
  return std::string(tag.substr(at + key.size() + 1, end - at - key.size() - 1));
}

// The list styles of an OpenDocument part, up to end: the levels of each,
// each with its numbers' form ("i.", a bullet), and the numbered levels
// that show the levels above them too (text:display-levels), with their
// form ("1.1.").
void ReadListStyles(const std::string& xml, size_t end, std::map<std::string, std::map<int, std::string>>& levels,
                    std::map<std::string, std::map<int, std::string>>& namedAbove) {
  std::string style;
  for (size_t open = xml.find('<'); open != std::string::npos && open < end; open = xml.find('<', open + 1)) {
    // An attribute's value may hold '>' (a number's suffix).
    size_t close = open + 1;
    for (char quote = 0; close < xml.size() && (quote || xml[close] != '>'); ++close)
      if (xml[close] == '"' || xml[close] == '\'') quote = quote == xml[close] ? 0 : quote ? quote : xml[close];
    if (close >= xml.size()) break;
    const bool ending = xml[open + 1] == '/';
    const size_t nameAt = open + (ending ? 2 : 1);
    const size_t nameEnd = std::min(xml.find_first_of(" \t\r\n/>", nameAt), close);
    const std::string name = xml.substr(nameAt, nameEnd - nameAt);
    if (name == "text:list-style") {
      style = ending ? std::string() : AttributeOf(xml, open, close, "style:name");
      continue;
    }
    if (ending || style.empty() || name.rfind("text:list-level-style-", 0) != 0) continue;
    const int level = std::atoi(AttributeOf(xml, open, close, "text:level").c_str());
    const std::string suffix = AttributeOf(xml, open, close, "style:num-suffix");
    const bool number = name == "text:list-level-style-number";
    levels[style][level] = number ? AttributeOf(xml, open, close, "style:num-format") + suffix : name;
    const int shown = std::atoi(AttributeOf(xml, open, close, "text:display-levels").c_str());
    if (number && shown > 1 && level > 1) {
      std::string form = AttributeOf(xml, open, close, "style:num-prefix");
      for (int k = 0; k < std::min(shown, level); ++k) form += k ? ".1" : "1";
      namedAbove[style][level] = form + suffix;
    } else {
      namedAbove[style].erase(level);
    }
  }
}

}  // namespace

bool VLOpenDocumentText(const String& fileName, TVLFileText& text) {
  text = TVLFileText();
  std::string xml;
  if (!VLReadZipEntry(fileName, "content.xml", xml, kMaxContentBytes)) return false;
  const size_t body = xml.find("<office:body");
  if (body == std::string::npos) return false;
  String all;
  // Inside a paragraph or heading; inside text that is not the document's.
  int inParagraph = 0, skipped = 0, tables = 0;
  // The levels each list style of the file has, each with its numbers'
  // form ("i.", a bullet), and the style of each list open in the text (a
  // nested list without one takes its parent's).
  std::map<std::string, std::map<int, std::string>> listLevels;
  // Of those levels, the numbered ones that show the levels above them too
  // (text:display-levels), each with its form.
  std::map<std::string, std::map<int, std::string>> namedAbove;
  // The list styles: those of the document's styles (a Word document read
  // by the office suite names its lists' styles there), then its own,
  // before the text.
  std::string styles;
  if (VLReadZipEntry(fileName, "styles.xml", styles, kMaxContentBytes))
    ReadListStyles(styles, styles.size(), listLevels, namedAbove);
  ReadListStyles(xml, body, listLevels, namedAbove);
  std::vector<std::string> lists;
  // The lists outside tables by their names, and the last one's style.
  std::map<std::string, int> listIds;
  std::string lastStyle;
  // The items of the first level of the last of those lists so far.
  int items = 0;
  size_t at = 0;
  while (at < xml.size()) {
    const size_t open = xml.find('<', at);
    const size_t stop = open == std::string::npos ? xml.size() : open;
    if (inParagraph > 0 && skipped == 0 && at > body) AppendCharacters(xml, at, stop, all);
    if (open == std::string::npos) break;
    if (xml.compare(open, 4, "<!--") == 0) {
      const size_t end = xml.find("-->", open);
      at = end == std::string::npos ? xml.size() : end + 3;
      continue;
    }
    // An attribute's value may hold '>'.
    size_t close = open + 1;
    for (char quote = 0; close < xml.size() && (quote || xml[close] != '>'); ++close)
      if (xml[close] == '"' || xml[close] == '\'') quote = quote == xml[close] ? 0 : quote ? quote : xml[close];
    if (close >= xml.size()) return false;
    at = close + 1;
    if (xml[open + 1] == '?' || xml[open + 1] == '!') continue;
    const bool ending = xml[open + 1] == '/', empty = xml[close - 1] == '/';
    const size_t nameAt = open + (ending ? 2 : 1);
    const size_t nameEnd = std::min(xml.find_first_of(" \t\r\n/>", nameAt), close);
    const std::string name = xml.substr(nameAt, nameEnd - nameAt);
    if (open < body) continue;
    if (name == "text:list" && ending && !lists.empty()) lists.pop_back();
    if (name == "text:list" && !ending && !empty) {
      std::string style = AttributeOf(xml, open, close, "text:style-name");
      if (lists.empty() && tables == 0) {
        // The office suite goes on from the list a list names only where
        // the file has that list (it names lists of other files too), and
        // from the list just before only where that has the same style.
        const std::string named = AttributeOf(xml, open, close, "text:continue-list");
        const auto found = listIds.find(named);
        int from = -1;
        if (!named.empty()) from = found == listIds.end() ? -1 : found->second;
        else if (AttributeOf(xml, open, close, "text:continue-numbering") == "true" && style == lastStyle)
          from = static_cast<int>(text.ListsGoingOn.size()) - 1;
        const std::string id = AttributeOf(xml, open, close, "xml:id");
        if (!id.empty()) listIds[id] = static_cast<int>(text.ListsGoingOn.size());
        text.ListsGoingOn.push_back(from);
        text.ListStarts.emplace_back();
        items = 0;
        lastStyle = style;
      }
      if (style.empty() && !lists.empty()) style = lists.back();
      lists.push_back(style);
      // A level the style lacks is numbered "1.", where the style's
      // deepest level above it may have other numbers.
      const auto levels = listLevels.find(style);
      const int depth = static_cast<int>(lists.size());
      if (levels != listLevels.end() && levels->second.count(depth) == 0) {
        const auto above = levels->second.lower_bound(depth);
        if (above != levels->second.begin() && std::prev(above)->second != "1.") text.ListsBeyondTheirLevels = true;
      }
    }
    if (name == "text:list-item" && !ending && !lists.empty() && text.LevelsNamedAbove.empty()) {
      const auto style = namedAbove.find(lists.back());
      if (style != namedAbove.end()) {
        const auto form = style->second.find(static_cast<int>(lists.size()));
        if (form != style->second.end()) text.LevelsNamedAbove = form->second;
      }
    }
    if (name == "text:list-item" && !ending && !lists.empty()) {
      const std::string start = AttributeOf(xml, open, close, "text:start-value");
      const bool top = lists.size() == 1 && tables == 0 && !text.ListStarts.empty();
      if (!start.empty() && top) text.ListStarts.back().push_back({items, std::atoi(start.c_str())});
      else if (!start.empty()) text.StartsWithinLists = true;
      if (top) ++items;
    }
    const bool paragraph = name == "text:p" || name == "text:h";
    // Paragraphs, blanks, tabs and line breaks part words; the runs of a
    // paragraph (spans, links) do not.
    if (paragraph || name == "text:s" || name == "text:tab" || name == "text:line-break") all += ' ';
    if (ending) {
      if (NotOwnText(name) && skipped > 0) --skipped;
      if (paragraph && inParagraph > 0) --inParagraph;
      if (name == "table:table" && tables > 0) --tables;
      continue;
    }
    if (empty) continue;
    if (NotOwnText(name)) ++skipped;
    if (paragraph) ++inParagraph;
    if (name == "table:table" && ++tables > 1) text.NestedTables = true;
    if (name == "table:table-row" && tables > 0) {
      const int repeated = std::atoi(AttributeOf(xml, open, close, "table:number-rows-repeated").c_str());
      const size_t rows = repeated > 1 ? static_cast<size_t>(repeated) : 1;
      text.Rows.All += rows;
      if (tables == 1) text.Rows.Outer += rows;
    }
  }
  SplitWords(all, text.Words);
  return true;
}

namespace {

// A Word document's: the levels of its numbering whose text names more
// than their own level ("%1.%2."), and the first a paragraph uses.
String WordLevelsNamedAbove(const String& fileName) {
  std::string numbering, document;
  if (!VLReadZipEntry(fileName, "word/numbering.xml", numbering, kMaxContentBytes) ||
      !VLReadZipEntry(fileName, "word/document.xml", document, kMaxContentBytes))
    return String();
  // The value of attribute in the first element named tag from at, before end.
  const auto value = [](const std::string& xml, const std::string& tag, size_t at, size_t end) {
    const size_t t = xml.find("<" + tag, at);
    if (t == std::string::npos || t >= end) return std::string();
    const size_t close = xml.find('>', t);
    return close == std::string::npos ? std::string() : AttributeOf(xml, t, close, "w:val");
  };
  std::map<std::pair<std::string, int>, std::string> forms;  // (abstract list, level) -> form
  std::map<std::string, std::string> abstractOf;             // list -> abstract list
  for (size_t at = numbering.find("<w:abstractNum "); at != std::string::npos;
       at = numbering.find("<w:abstractNum ", at + 1)) {
    const size_t tagEnd = numbering.find('>', at), end = numbering.find("</w:abstractNum>", at);
    if (tagEnd == std::string::npos || end == std::string::npos) break;
    const std::string id = AttributeOf(numbering, at, tagEnd, "w:abstractNumId");
    for (size_t lvl = numbering.find("<w:lvl ", at); lvl != std::string::npos && lvl < end;
         lvl = numbering.find("<w:lvl ", lvl + 1)) {
      const size_t lvlTagEnd = numbering.find('>', lvl);
      const size_t lvlEnd = std::min(end, numbering.find("</w:lvl>", lvl));
      const int level = std::atoi(AttributeOf(numbering, lvl, lvlTagEnd, "w:ilvl").c_str());
      const std::string text = value(numbering, "w:lvlText ", lvl, lvlEnd);
      if (std::count(text.begin(), text.end(), '%') < 2) continue;
      std::string form;
      for (size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '%' && k + 1 < text.size() && text[k + 1] >= '1' && text[k + 1] <= '9') {
          form += '1';
          ++k;
        } else {
          form += text[k];
        }
      }
      forms[{id, level}] = form;
    }
  }
  if (forms.empty()) return String();
  for (size_t at = numbering.find("<w:num "); at != std::string::npos; at = numbering.find("<w:num ", at + 1)) {
    const size_t tagEnd = numbering.find('>', at), end = numbering.find("</w:num>", at);
    if (tagEnd == std::string::npos || end == std::string::npos) break;
    abstractOf[AttributeOf(numbering, at, tagEnd, "w:numId")] = value(numbering, "w:abstractNumId ", at, end);
  }
  for (size_t at = document.find("<w:numPr>"); at != std::string::npos; at = document.find("<w:numPr>", at + 1)) {
    const size_t end = document.find("</w:numPr>", at);
    if (end == std::string::npos) break;
    const std::string level = value(document, "w:ilvl ", at, end), list = value(document, "w:numId ", at, end);
    const auto abstract = abstractOf.find(list);
    if (abstract == abstractOf.end()) continue;
    const auto form = forms.find({abstract->second, std::atoi(level.c_str())});
    if (form != forms.end()) return form->second;
  }
  return String();
}

// A page's (our web page's and book's): the first marker an item's style
// draws ("list-style-type: '2.1.\A0'") that holds more than one number.
String PageLevelsNamedAbove(const std::string& page) {
  const std::string key = "list-style-type:";
  for (size_t at = page.find(key); at != std::string::npos; at = page.find(key, at + 1)) {
    size_t k = at + key.size();
    while (k < page.size() && page[k] == ' ') ++k;
    std::string quote = "'";
    if (page.compare(k, 5, "&#39;") == 0) quote = "&#39;";
    else if (k >= page.size() || page[k] != '\'') continue;
    const size_t from = k + quote.size(), end = page.find(quote, from);
    if (end == std::string::npos || end - from > 64) continue;
    std::string marker;
    for (size_t i = from; i < end; ++i) {
      if (page[i] != '\\') {
        marker += page[i];
        continue;
      }
      // A CSS escape: a hex code (the no-break space after the marker),
      // ended by a blank, or the character after the backslash.
      size_t h = i + 1;
      while (h < end && h < i + 7 && std::isxdigit(static_cast<unsigned char>(page[h]))) ++h;
      if (h == i + 1) {
        if (h < end) marker += page[h];
        i = h;
      } else {
        marker += ' ';
        i = h < end && page[h] == ' ' ? h : h - 1;
      }
    }
    int numbers = 0;
    for (size_t i = 0; i < marker.size(); ++i)
      if (std::isalnum(static_cast<unsigned char>(marker[i])) &&
          (i == 0 || !std::isalnum(static_cast<unsigned char>(marker[i - 1]))))
        ++numbers;
    if (numbers < 2) continue;
    while (!marker.empty() && marker.back() == ' ') marker.pop_back();
    return marker;
  }
  return String();
}

}  // namespace

String VLLevelsNamedAbove(const String& fileName, const String& reader) {
  if (reader == "docx") return WordLevelsNamedAbove(fileName);
  std::string page;
  if (reader == "epub") {
    // The converter's book: its chapters, in order.
    char name[32];
    for (int n = 1; n < 1000; ++n) {
      std::snprintf(name, sizeof name, "EPUB/text/ch%03d.xhtml", n);
      if (!VLReadZipEntry(fileName, name, page, kMaxContentBytes)) break;
      const String form = PageLevelsNamedAbove(page);
      if (!form.empty()) return form;
    }
    return String();
  }
  if (reader != "html") return String();
  std::error_code ec;
  const auto size = std::filesystem::file_size(fileName, ec);
  if (ec) return String();
  std::ifstream file(fileName, std::ios::binary);
  page.resize(std::min<size_t>(size, kMaxContentBytes));
  file.read(page.data(), static_cast<std::streamsize>(page.size()));
  page.resize(static_cast<size_t>(std::max<std::streamsize>(file.gcount(), 0)));
  return PageLevelsNamedAbove(page);
}

bool VLBlanksJoinedOnRead(const String& fileName, bool openDocument) {
  std::string xml;
  if (openDocument) {
    // A counted blank element with a blank beside it: the reader drops that
    // blank.
    if (!VLReadZipEntry(fileName, "content.xml", xml, kMaxContentBytes)) return false;
    for (size_t at = xml.find("<text:s"); at != std::string::npos; at = xml.find("<text:s", at + 1)) {
      const char next = at + 7 < xml.size() ? xml[at + 7] : '\0';
      if (next != '/' && next != ' ' && next != '>') continue;
      const size_t end = xml.find('>', at);
      if ((at > 0 && xml[at - 1] == ' ') || (end != std::string::npos && end + 1 < xml.size() && xml[end + 1] == ' '))
        return true;
    }
    return false;
  }
  if (!VLReadZipEntry(fileName, "word/document.xml", xml, kMaxContentBytes)) return false;
  // The text of the paragraph read so far: a blank that starts or ends it,
  // or one after a blank, is what the reader would drop.
  bool started = false, blank = false;
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    const size_t end = xml.find('>', at);
    if (end == std::string::npos) break;
    const std::string_view tag(xml.data() + at, end - at);
    const bool paragraph = tag == "<w:p" || tag.rfind("<w:p ", 0) == 0;
    if ((paragraph || tag == "</w:p") && blank) return true;
    if (paragraph) started = blank = false;
    const bool text = tag == "<w:t" || tag.rfind("<w:t ", 0) == 0;
    if (!text || tag.back() == '/') continue;
    const size_t close = xml.find("</w:t>", end);
    if (close == std::string::npos) break;
    for (size_t i = end + 1; i < close; ++i) {
      if (xml[i] == ' ' && (blank || !started)) return true;
      blank = xml[i] == ' ';
      started = true;
    }
    at = close;
  }
  return false;
}

std::vector<String> VLLevelRestartTexts(const String& fileName, bool openDocument) {
  std::string xml;
  std::vector<String> texts;
  if (!VLReadZipEntry(fileName, openDocument ? "content.xml" : "word/document.xml", xml, kMaxContentBytes))
    return texts;
  if (openDocument) {
    // Of each open list item, how many lists it holds.
    std::vector<int> items;
    std::vector<bool> isItem;
    for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
      const size_t end = xml.find('>', at);
      if (end == std::string::npos) break;
      const bool ending = xml[at + 1] == '/', empty = xml[end - 1] == '/';
      const size_t nameAt = at + (ending ? 2 : 1);
      const std::string name = xml.substr(nameAt, std::min(xml.find_first_of(" \t\r\n/>", nameAt), end) - nameAt);
      if ((name != "text:list" && name != "text:list-item") || empty) continue;
      if (ending) {
        if (!isItem.empty()) isItem.pop_back();
        if (name == "text:list-item" && !items.empty()) items.pop_back();
        continue;
      }
      if (name == "text:list" && !isItem.empty() && isItem.back() && ++items.back() > 1) {
        // The text of the list's first paragraph, its markup left out.
        String text;
        const size_t p = xml.find("<text:p", end), close = p == std::string::npos ? p : xml.find("</text:p>", p);
        for (size_t i = p == std::string::npos ? p : xml.find('>', p); i != std::string::npos && i < close;) {
          const size_t tag = std::min(xml.find('<', i + 1), close);
          AppendCharacters(xml, i + 1, tag, text);
          i = tag < close ? xml.find('>', tag) : std::string::npos;
        }
        texts.push_back(text);
      }
      if (name == "text:list-item") items.push_back(0);
      isItem.push_back(name == "text:list-item");
    }
    return texts;
  }
  // The list each level's last paragraph was in since the level above
  // last had one.
  std::vector<std::string> listAt;
  for (size_t at = xml.find("<w:p"); at != std::string::npos; at = xml.find("<w:p", at + 1)) {
    if (at + 4 < xml.size() && xml[at + 4] != '>' && xml[at + 4] != ' ') continue;
    const size_t end = xml.find("</w:p>", at);
    const std::string p = xml.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const auto value = [&p](const char* tag) {
      const size_t t = p.find(tag);
      if (t == std::string::npos) return std::string();
      const size_t v = p.find("w:val=\"", t);
      const size_t close = v == std::string::npos ? v : p.find('"', v + 7);
      return close == std::string::npos ? std::string() : p.substr(v + 7, close - v - 7);
    };
    const std::string numId = value("<w:numId ");
    if (numId.empty() || numId == "0") {
      listAt.clear();
      continue;
    }
    const size_t level = static_cast<size_t>(std::clamp(std::atoi(value("<w:ilvl ").c_str()), 0, 8));
    if (level > 0 && listAt.size() > level && !listAt[level].empty() && listAt[level] != numId) {
      String text;
      for (size_t t = p.find("<w:t"); t != std::string::npos; t = p.find("<w:t", t + 1)) {
        const size_t close = p.find('>', t);
        if (close == std::string::npos || (p[t + 4] != '>' && p[t + 4] != ' ') || p[close - 1] == '/') continue;
        const size_t stop = p.find("</w:t>", close);
        if (stop == std::string::npos) break;
        AppendCharacters(p, close + 1, stop, text);
      }
      texts.push_back(text);
    }
    listAt.resize(level + 1);
    listAt[level] = numId;
  }
  return texts;
}

size_t VLLevelRestartsInsideLists(const String& fileName, bool openDocument) {
  return VLLevelRestartTexts(fileName, openDocument).size();
}

namespace {
void CountRows(TCustomVLData& data, TVLRowCounts& rows, int depth) {
  for (Integer i = 0; i < data.GetItemCount(); ++i)
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i))) {
      rows.All += static_cast<size_t>(table->RowCount());
      if (depth == 0) rows.Outer += static_cast<size_t>(table->RowCount());
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) CountRows(*cell, rows, depth + 1);
    }
}

// Counts as the Word document's paragraphs are counted: in reading order,
// cells in theirs; a paragraph of no list ends what the levels had.
void CountRestarts(TCustomVLData& data, std::vector<Integer>& listAt, size_t& restarts) {
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    TCustomVLItemInfo* item = data.GetItem(i);
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(item)) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) CountRestarts(*cell, listAt, restarts);
      continue;
    }
    if (item->GetSameAsPrev()) continue;
    auto* marker = dynamic_cast<TVLMarkerItemInfo*>(item);
    if (!marker || marker->ListNo < 0) {
      listAt.clear();
      continue;
    }
    const size_t level = static_cast<size_t>(std::clamp<Integer>(marker->Level, 0, 8));
    if (level > 0 && listAt.size() > level && listAt[level] >= 0 && (listAt[level] != marker->ListNo || marker->Reset))
      ++restarts;
    listAt.resize(level + 1, -1);
    listAt[level] = marker->ListNo;
  }
}

// The RTF as the program reads it, without pictures; the stream's position
// is kept.
void ReadRTF(TStream& rtf, TVLDocumentData& doc) {
  const Int64 position = rtf.GetPosition();
  TVLRTFReaderProperties reader;
  reader.Assign(&VLDefaultRTFReaderProperties());
  reader.IgnorePictures = true;
  reader.LinkPolicy.LinkedPictures = false;
  reader.ReadFromStream(rtf, &doc);
  rtf.SetPosition(position);
}
}  // namespace

size_t VLRTFLevelRestarts(TStream& rtf) {
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  ReadRTF(rtf, doc);
  std::vector<Integer> listAt;
  size_t restarts = 0;
  CountRestarts(doc, listAt, restarts);
  return restarts;
}

namespace {
// Whether the numbered paragraph of data (cells at any depth too) whose
// words are the words of one of texts shows a number past its level's
// start: that restart was counted on. Each text counts its first paragraph.
bool CountsOnAny(TCustomVLData& data, std::vector<std::vector<String>>& texts) {
  TVLStyle* style = data.GetStyle();
  for (Integer i = 0; i < data.GetItemCount() && !texts.empty(); ++i) {
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i))) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c); cell && CountsOnAny(*cell, texts)) return true;
      continue;
    }
    auto* marker = dynamic_cast<TVLMarkerItemInfo*>(data.GetItem(i));
    TVLMarkerList* markers = data.GetMarkers(false);
    const TVLListLevel* level = marker && style ? marker->GetLevelInfo(style) : nullptr;
    if (!level || !level->HasNumbering() || !markers) continue;
    // The paragraph's words, as the items after the marker hold them.
    String text;
    for (Integer j = i + 1; j < data.GetItemCount() && data.GetItem(j)->GetSameAsPrev(); ++j) {
      TCustomVLItemInfo* item = data.GetItem(j);
      if (item->StyleNo < 0) continue;
      const Integer styleNo = data.GetItemActualStyle(item);
      text += WideToUtf8(VLTextToWide(data.GetItemTextA(j), item->ItemOptions, data.GetStyleCodePage(styleNo)));
    }
    std::vector<String> words;
    SplitWords(text, words);
    const auto found = std::find(texts.begin(), texts.end(), words);
    if (found == texts.end()) continue;
    texts.erase(found);
    const Integer start = marker->Reset ? marker->StartFrom : level->StartFrom;
    if (markers->CounterOf(marker) > start) return true;
  }
  return false;
}
}  // namespace

bool VLRTFRestartCountedOn(TStream& rtf, const std::vector<String>& texts) {
  if (texts.empty()) return false;
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  ReadRTF(rtf, doc);
  std::vector<std::vector<String>> wanted;
  for (const String& t : texts) {
    std::vector<String> words;
    SplitWords(t, words);
    if (!words.empty()) wanted.push_back(std::move(words));
  }
  return CountsOnAny(doc, wanted);
}

std::vector<String> VLRTFWords(TStream& rtf, TVLRowCounts* rows) {
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  ReadRTF(rtf, doc);
  if (rows) {
    *rows = TVLRowCounts();
    CountRows(doc, *rows, 0);
  }
  String text;
  AddWords(doc, text);
  std::vector<String> words;
  SplitWords(text, words);
  return words;
}

size_t VLWordsMissing(const std::vector<String>& words, const std::vector<String>& found) {
  std::map<String, long> count;
  for (const String& w : found) ++count[w];
  size_t missing = 0;
  for (const String& w : words)
    if (--count[w] < 0) ++missing;
  return missing;
}
