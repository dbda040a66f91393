// An office suite's RTF whose list items show numbers (in \listtext) other
// than its list table counts (a list of the same style started again, an
// item started at 7, a second level started again under a first that goes
// on) reads with the numbers it shows; RTF whose numbers already agree is
// left as it is.
#include "RTFTestSupport.h"
#include "richtext/rtf/VLShownListNumbers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A list table of one list (id 1) with the given levels, and override 1 of
// it (more: the overrides after it).
std::string Head(const std::string& levels, const std::string& more = "") {
  return "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable{\\list\\listtemplateid1" + levels +
         "\\listid1}}{\\listoverridetable{\\listoverride\\listid1\\listoverridecount0\\ls1}" + more + "}";
}

const std::string kDecimal =
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}\\fi-360\\li720}";
const std::string kLegalSecond =
    "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext \\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}\\fi-360\\li1080}";

// A paragraph of the office suite's: the number it shows, then the list
// (ls) and level.
std::string Item(const std::string& shown, const std::string& text, int ls = 1, int level = 0) {
  const std::string number = shown.empty() ? "" : "{\\listtext\\pard\\plain  " + shown + "\\tab}";
  return "\\pard\\plain " + number + "\\ilvl" + std::to_string(level) + "\\ls" + std::to_string(ls) +
         " \\li720\\fi-360{\\loch " + text + "}\n\\par ";
}

std::string Para(const std::string& text) { return "\\pard\\plain {\\loch " + text + "}\n\\par "; }

TEST(RTFShownListNumbers, ItemsComeInWithTheNumbersTheyShow) {
  struct TCase {
    const char* Name;
    std::string Rtf;
    bool Changed;
    std::vector<std::string> Numbers;
  } cases[] = {
      {"lists of one style started again, and from 7",
       Head(kDecimal) + Item("1.", "a") + Item("2.", "b") + Para("between") + Item("1.", "c") + Item("2.", "d") +
           Para("between") + Item("7.", "e") + Item("8.", "f") + "}",
       true,
       {"1.", "2.", "1.", "2.", "7.", "8."}},
      {"an item started at 20 within a list", Head(kDecimal) + Item("1.", "a") + Item("20.", "b") + Item("21.", "c") + "}",
       true,
       {"1.", "20.", "21."}},
      {"a list that goes on", Head(kDecimal) + Item("1.", "a") + Para("between") + Item("2.", "b") + "}", false,
       {"1.", "2."}},
      // The level above goes on as it was.
      {"a second level started at 3 under a first that goes on",
       Head(kDecimal + kLegalSecond) + Item("1.", "a") + Item("1.1.", "b", 1, 1) + Item("2.", "c") +
           Item("2.3.", "d", 1, 1) + Item("2.4.", "e", 1, 1) + Item("3.", "f") + "}",
       true,
       {"1.", "1.1.", "2.", "2.3.", "2.4.", "3."}},
      {"letters in parentheses from (c)",
       Head("{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext \\'03(\\'00);}{\\levelnumbers\\'02;}}") +
           Item("(c)", "a") + Item("(d)", "b") + "}",
       true,
       {"(c)", "(d)"}},
      {"Roman numerals from iv",
       Head("{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext \\'02\\'00.;}{\\levelnumbers\\'01;}}") +
           Item("iv.", "a") + Item("v.", "b") + "}",
       true,
       {"iv.", "v."}},
      // Counted as the reader counts it.
      {"an item that shows no number", Head(kDecimal) + Item("1.", "a") + Item("", "b") + Item("3.", "c") + "}", false,
       {"1.", "2.", "3."}},
      {"bullets",
       Head("{\\listlevel\\levelnfc23{\\leveltext \\'01\\u8226 ?;}{\\levelnumbers;}}") + Item("\\u8226 ?", "a") +
           Para("between") + Item("\\u8226 ?", "b") + "}",
       false,
       {"", ""}},
      {"a restart the overrides already give",
       Head(kDecimal, "{\\listoverride\\listid1\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat1}\\ls2}") +
           Item("1.", "a") + Para("between") + Item("1.", "b", 2) + Item("2.", "c", 2) + "}",
       false,
       {"1.", "1.", "2."}},
      // The cell's item is counted: the one after the table starts again.
      {"an item in a table's cell",
       Head(kDecimal) + "\\trowd\\cellx4000\\pard\\plain\\intbl {\\listtext\\pard\\plain  1.\\tab}\\ilvl0\\ls1 x\\cell\\row " +
           Item("1.", "a") + Item("2.", "b") + "}",
       true,
       {"1.", "2."}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string rtf = c.Rtf;
    EXPECT_EQ(VLRestartListsAsShown(rtf), c.Changed);
    if (!c.Changed) {
      EXPECT_EQ(rtf, c.Rtf);
    }
    rtftest::TImported doc;
    doc.Read(rtf);
    EXPECT_EQ(rtftest::MarkerTexts(doc.Doc), c.Numbers) << rtf;
  }
}

// The office suite's Word document of an OpenDocument file: the items after
// one it numbers from a value of its own (a numbering of their list's with
// the start overridden) go on under that numbering, until an item of a
// level above the one it starts again; other lists keep theirs.
TEST(RTFShownListNumbers, ItemsAfterAStartOverrideGoOnUnderIt) {
  const std::string numbering =
      "<w:numbering><w:num w:numId=\"4\"><w:abstractNumId w:val=\"4\"/></w:num>"
      "<w:num w:numId=\"5\"><w:abstractNumId w:val=\"4\"/><w:lvlOverride w:ilvl=\"0\"><w:startOverride w:val=\"7\"/>"
      "</w:lvlOverride></w:num><w:num w:numId=\"6\"><w:abstractNumId w:val=\"6\"/></w:num>"
      "<w:num w:numId=\"8\"><w:abstractNumId w:val=\"8\"/></w:num>"
      "<w:num w:numId=\"9\"><w:abstractNumId w:val=\"8\"/><w:lvlOverride w:ilvl=\"0\"/><w:lvlOverride w:ilvl=\"1\">"
      "<w:startOverride w:val=\"4\"/></w:lvlOverride></w:num></w:numbering>";
  // Paragraphs by numbering and level.
  const auto doc = [](const std::vector<std::pair<int, int>>& items) {
    std::string xml = "<w:body>";
    for (const auto& [num, level] : items)
      xml += "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
             std::to_string(num) + "\"/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
    return xml + "</w:body>";
  };
  struct TCase {
    const char* Name;
    std::vector<std::pair<int, int>> Items, After;
  } cases[] = {
      {"an item started at 7, then the list's", {{4, 0}, {5, 0}, {4, 0}, {4, 0}}, {{4, 0}, {5, 0}, {5, 0}, {5, 0}}},
      {"another list between", {{5, 0}, {6, 0}, {4, 0}}, {{5, 0}, {6, 0}, {5, 0}}},
      {"a second level started at 4, up to the first level's next item",
       {{8, 0}, {9, 1}, {8, 1}, {8, 0}, {8, 1}},
       {{8, 0}, {9, 1}, {9, 1}, {8, 0}, {8, 1}}},
      {"no override", {{4, 0}, {6, 0}, {4, 0}}, {{4, 0}, {6, 0}, {4, 0}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::string xml = doc(c.Items);
    EXPECT_EQ(VLNumberOnAfterStartOverrides(xml, numbering), c.Items != c.After);
    EXPECT_EQ(xml, doc(c.After));
  }
}

}  // namespace
