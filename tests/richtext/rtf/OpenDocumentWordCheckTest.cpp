// Insert > File of an OpenDocument file sets what the converter brought in
// against the words the file holds, and tells only of words that did not
// come in: both sides counted as the entry shows them (a line break parts
// words, a symbol font's codes are the characters it shows, also where
// a file or reader has them in the private-use range), and a
// comment, a tracked deletion or a note's number is none of the file's
// words.
#include "RTFTestSupport.h"
#include "richtext/rtf/VLConvertedText.h"
#include "richtext/rtf/VLOfficeCnv.h"
#include "richtext/rtf/VLZipEntry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

namespace {

// A line break, Greek letters in the Symbol font, a comment, a tracked
// deletion and a footnote.
fs::path MarksFile() {
  return qytest::SourceDir() / "tests/richtext/rtf/data/odt-comment-deletion-note-line-break-symbol.odt";
}

const std::vector<String> kMarksWords = {
    "alpha", "beta", "gamma", "Greek", "\xCF\x89\xCE\xA3\xCE\xBC\xCF\x88", "letters", "commented", "sentence", "ends",
    "removed", "text", "stays", "noted", "notebody", "words", "here"};

std::string Joined(const std::vector<String>& words) {
  std::string r;
  for (const String& w : words) r += (r.empty() ? "" : " ") + w;
  return r;
}

// file made anew as a zip of the entries, each holding its xml.
void Zipped(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries) {
  const fs::path folder = file.parent_path() / (file.filename().string() + "-parts");
  fs::remove_all(folder);
  std::string names;
  for (const auto& [entry, xml] : entries) {
    fs::create_directories((folder / entry).parent_path());
    qytest::WriteFileBytes(folder / entry, xml);
    names += " " + entry;
  }
  fs::remove(file);
  ASSERT_EQ(std::system(("cd '" + folder.string() + "' && zip -q '" + file.string() + "'" + names).c_str()), 0);
}
void Zipped(const fs::path& file, const std::string& entry, const std::string& xml) { Zipped(file, {{entry, xml}}); }

// What the reader holds of an OpenDocument file whose text is xml.
void ReadOpenDocument(const fs::path& dir, const std::string& xml, TVLFileText& text) {
  const fs::path file = dir / "lists.odt";
  Zipped(file, "content.xml", "<office:document-content><office:body><office:text>" + xml +
                                  "</office:text></office:body></office:document-content>");
  ASSERT_TRUE(VLOpenDocumentText(file.string(), text));
}

TEST(OpenDocumentWordCheck, AFileHoldsTheWordsItShowsAndNoneOfItsMarks) {
  TVLFileText text;
  ASSERT_TRUE(VLOpenDocumentText(MarksFile().string(), text));
  EXPECT_EQ(text.Words, kMarksWords);
  EXPECT_FALSE(text.NestedTables);
  EXPECT_FALSE(text.ListsBeyondTheirLevels);
}

TEST(OpenDocumentWordCheck, TheWordsOfRTFAreTheOnesTheEntryShows) {
  const std::string fonts = "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}";
  struct TCase {
    const char* Name;
    std::string Rtf;
    std::vector<String> Words;
  } cases[] = {
      {"a line break parts words", "{\\rtf1 alpha\\line beta gamma\\par}", {"alpha", "beta", "gamma"}},
      {"a tab parts words", "{\\rtf1 alpha\\tab beta\\par}", {"alpha", "beta"}},
      {"runs within a word stay one word", "{\\rtf1 the 45{\\super th} end\\par}", {"the", "45th", "end"}},
      {"the Symbol font's bytes", fonts + "\\f1 wSmy\\f0  end\\par}", {"\xCF\x89\xCE\xA3\xCE\xBC\xCF\x88", "end"}},
      {"the Symbol font's characters", fonts + "\\f1\\u969\\'3f\\u931\\'3f\\f0  end\\par}",
       {"\xCF\x89\xCE\xA3", "end"}},
      {"digits in the Symbol font", fonts + "\\f1 2024\\par}", {"2024"}},
      // As a reader that drops the font hands them over.
      {"a symbol font's private-use codes", "{\\rtf1 Open\\u61472?blanks\\u61472?\\u61485?License\\u61472?\\u61490?\\u61488?\\par}",
       {"Open", "blanks", "\xE2\x88\x92License", "20"}},
      {"private-use codes with nothing to show", "{\\rtf1 a\\u61471?b\\u61695?c\\par}",
       {"a\xEF\x80\x9F" "b\xEF\x83\xBF" "c"}},
      {"cells apart", "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl one\\cell two\\cell\\row}", {"one", "two"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStringStream rtf(c.Rtf);
    EXPECT_EQ(VLRTFWords(rtf), c.Words);
    EXPECT_EQ(rtf.GetPosition(), 0);
  }
}

// What the installed converters make of the file: only the note's words,
// which an entry does not hold, are told as not read; and the office
// suite's copy (Save a Copy as OpenDocument Text) of an entry with a line
// break, raised runs and Symbol text comes back through every OpenDocument
// entry with nothing told.
TEST(OpenDocumentWordCheck, OnlyWordsThatDidNotComeInAreTold) {
  qytest::TempDir dir;
  TVLOfficeConverter cnv(nullptr);
  TVLOfficeCnvList& imports = cnv.GetImportConverters();
  TVLOfficeCnvList& exports = cnv.GetExportConverters();
  std::vector<Integer> readers;
  for (Integer i = 0; i < imports.Count(); ++i)
    if (imports.GetItem(i)->OpenDocument) readers.push_back(i);
  ASSERT_EQ(readers.size(), 2u) << "the set-up installs both converters";
  // The format's first entry, the office suite's.
  Integer writer = 0;
  while (writer < exports.Count() && exports.GetItem(writer)->Filter != "*.odt") ++writer;
  ASSERT_LT(writer, exports.Count());

  // The entry: the file a user's copy lost words of, and Symbol text.
  rtftest::TImported entry;
  entry.Read(qytest::ReadFileBytes(qytest::SourceDir() /
                                   "tests/richtext/rtf/data/rtf-superscript-subscript-and-a-line-break.rtf"));
  entry.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\pard Greek \\f1 wSmy\\f0  letters\\par}");
  // Words parted by Symbol blanks, which the office suite writes in the
  // private-use range, and Symbol digits.
  entry.Read("{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}\\pard Symbol\\f1  \\f0 blanks\\f1  -\\f0 License"
             "\\f1  2024 \\f0 end\\par}");
  TMemoryStream rtf;
  ASSERT_TRUE(entry.Doc.SaveRTFToStream(rtf, false, 0, clWindow, nullptr, nullptr));
  cnv.Stream.Clear();
  cnv.Stream.Write(rtf.Memory(), rtf.GetSize());
  cnv.Stream.SetPosition(0);
  const fs::path copy = dir / "copy.odt";
  ASSERT_TRUE(cnv.ExportRTF(copy.string(), writer)) << cnv.ErrorText();
  const std::pair<fs::path, size_t> files[] = {{MarksFile(), 2}, {copy, 0}};
  for (const auto& [file, notRead] : files) {
    for (const Integer r : readers) {
      SCOPED_TRACE(file.filename().string() + " through " + imports.GetItem(r)->Name);
      ASSERT_TRUE(cnv.ImportRTF(file.string(), r)) << cnv.ErrorText();
      EXPECT_EQ(cnv.WordsNotRead, notRead) << cnv.NotReadText() << "\n" << Joined(VLRTFWords(cnv.Stream));
      if (notRead == 0) {
        EXPECT_EQ(cnv.NotReadText(), "");
      } else {
        EXPECT_NE(cnv.NotReadText().find(std::to_string(notRead) + " of the " + std::to_string(kMarksWords.size()) +
                                         " words"),
                  String::npos)
            << cnv.NotReadText();
      }
    }
  }
}

// Blanks pandoc's Word reader (runs, a paragraph's first and last blank)
// and OpenDocument reader (a blank beside a counted element, as LibreOffice
// writes a run) would shorten; and files where they read every blank.
TEST(OpenDocumentWordCheck, BlanksTheReadersWouldShortenAreFound) {
  qytest::TempDir dir;
  const std::string word = "<w:document><w:body>", odt = "<office:document-content><office:body><office:text>";
  struct TCase {
    const char* Name;
    bool OpenDocument;
    std::string Xml;
    bool Shortened;
  } cases[] = {
      {"a run in a text", false, "<w:p><w:r><w:t xml:space=\"preserve\">a  b</w:t></w:r></w:p>", true},
      {"a run across runs", false, "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r><w:r><w:t xml:space=\"preserve\"> b</w:t></w:r></w:p>", true},
      {"a paragraph's first blank", false, "<w:p><w:r><w:t xml:space=\"preserve\"> a</w:t></w:r></w:p>", true},
      {"a paragraph's last blank", false, "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r></w:p><w:p/>", true},
      {"single blanks across runs and paragraphs", false,
       "<w:p><w:r><w:t xml:space=\"preserve\">a </w:t></w:r><w:r><w:tab/><w:t>b</w:t></w:r></w:p><w:p><w:r><w:t>c d</w:t></w:r></w:p>", false},
      {"a blank before a counted one", true, "<text:p>a <text:s/>b</text:p>", true},
      {"a blank after a counted one", true, "<text:p>a<text:s text:c=\"2\"/> b</text:p>", true},
      {"counted blanks alone", true, "<text:p>a<text:s text:c=\"3\"/>b</text:p><text:p><text:s/>c</text:p>", false},
      {"a blank before a span", true, "<text:p>a <text:span text:style-name=\"T1\">b</text:span></text:p>", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const fs::path file = dir / (c.OpenDocument ? "file.odt" : "file.docx");
    Zipped(file, c.OpenDocument ? "content.xml" : "word/document.xml", (c.OpenDocument ? odt : word) + c.Xml + "</body>");
    if (HasFatalFailure()) return;
    EXPECT_EQ(VLBlanksJoinedOnRead(file.string(), c.OpenDocument), c.Shortened);
  }
}

// Which list each list of a file goes on from, as the office suite numbers
// them: a list it names only where the file has that list (its copies name
// lists of other files), the list just before only where that has the same
// style. Lists in tables are not counted.
TEST(OpenDocumentWordCheck, ListsGoOnWhereTheOfficeSuiteCountsThemOn) {
  qytest::TempDir dir;
  const auto list = [](const std::string& attributes) {
    return "<text:list " + attributes + "><text:list-item><text:p>x</text:p></text:list-item></text:list>";
  };
  const std::string table = "<table:table><table:table-row><table:table-cell>" +
                            list("xml:id=\"t\" text:style-name=\"A\"") +
                            "</table:table-cell></table:table-row></table:table>";
  struct TCase {
    const char* Name;
    std::string Xml;
    std::vector<int> GoingOn;
  } cases[] = {
      {"a list named that the file lacks",
       list("xml:id=\"a\" text:style-name=\"A\"") + list("text:continue-list=\"gone\" text:style-name=\"B\""),
       {-1, -1}},
      {"a list named past another",
       list("xml:id=\"a\" text:style-name=\"A\"") + list("text:style-name=\"B\"") +
           list("text:continue-list=\"a\" text:style-name=\"C\""),
       {-1, -1, 0}},
      {"a name goes before going on from the list before",
       list("xml:id=\"a\" text:style-name=\"A\"") +
           list("text:continue-list=\"gone\" text:continue-numbering=\"true\" text:style-name=\"A\""),
       {-1, -1}},
      {"the list before in the same style",
       table + list("text:style-name=\"A\"") + list("text:continue-numbering=\"true\" text:style-name=\"A\"") +
           list("text:continue-numbering=\"true\" text:style-name=\"A\""),
       {-1, 0, 1}},
      {"the list before in another style",
       list("text:style-name=\"A\"") + list("text:continue-numbering=\"true\" text:style-name=\"B\""),
       {-1, -1}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVLFileText text;
    ReadOpenDocument(dir.path(), c.Xml, text);
    if (HasFatalFailure()) return;
    EXPECT_EQ(text.ListsGoingOn, c.GoingOn);
  }
}

// The items of a list's first level that the file numbers from a value of
// their own, by their place in the list, for each list outside tables; an
// item of a nested list or in a table that does is noted apart.
TEST(OpenDocumentWordCheck, ItemsNumberedFromAValueOfTheirOwnAreFound) {
  qytest::TempDir dir;
  const auto item = [](const std::string& start, const std::string& inner = "") {
    return "<text:list-item" + (start.empty() ? std::string() : " text:start-value=\"" + start + "\"") +
           "><text:p>x</text:p>" + inner + "</text:list-item>";
  };
  const auto list = [](const std::string& items) { return "<text:list text:style-name=\"A\">" + items + "</text:list>"; };
  struct TCase {
    const char* Name;
    std::string Xml;
    std::vector<std::vector<std::pair<int, int>>> Starts;
    bool Within;
  } cases[] = {
      {"none", list(item("") + item("")) + list(item("")), {{}, {}}, false},
      {"a first item and a later one", list(item("7") + item("")) + list(item("") + item("") + item("20")),
       {{{0, 7}}, {{2, 20}}}, false},
      {"an item of a nested list", list(item("", list(item("4"))) + item("3")), {{{1, 3}}}, true},
      {"an item in a table",
       list(item("")) + "<table:table><table:table-row><table:table-cell>" + list(item("5")) +
           "</table:table-cell></table:table-row></table:table>",
       {{}}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVLFileText text;
    ReadOpenDocument(dir.path(), c.Xml, text);
    if (HasFatalFailure()) return;
    EXPECT_EQ(text.ListStarts, c.Starts);
    EXPECT_EQ(text.StartsWithinLists, c.Within);
  }
}

// The first number a file shows that names the levels above its own, for
// the readers that number each level alone: only where a list uses such a
// level, and never for one number however marked ("(i)", "a)").
TEST(OpenDocumentWordCheck, NumbersThatNameTheLevelsAboveAreFound) {
  qytest::TempDir dir;
  // OpenDocument: a list style whose second level shows two levels, in the
  // document's styles or its own; used at one level or two.
  const std::string legal =
      "<text:list-style style:name=\"L\"><text:list-level-style-number text:level=\"1\" style:num-format=\"1\" "
      "style:num-suffix=\".\"/><text:list-level-style-number text:level=\"2\" style:num-format=\"1\" "
      "style:num-suffix=\".\" text:display-levels=\"2\"/></text:list-style>";
  const auto odtList = [](bool nested) {
    return "<text:list text:style-name=\"L\"><text:list-item><text:p>x</text:p>" +
           std::string(nested ? "<text:list><text:list-item><text:p>y</text:p></text:list-item></text:list>" : "") +
           "</text:list-item></text:list>";
  };
  const auto content = [](const std::string& styles, const std::string& text) {
    return "<office:document-content><office:automatic-styles>" + styles +
           "</office:automatic-styles><office:body><office:text>" + text + "</office:text></office:body></office:document-content>";
  };
  struct TOdt {
    const char* Name;
    std::string Styles, Content;
    String Form;
  } odts[] = {
      {"a second level shown with the first, in the document's styles", "<office:styles>" + legal + "</office:styles>",
       content("", odtList(true)), "1.1."},
      {"in its own styles", "", content(legal, odtList(true)), "1.1."},
      {"such a style's first level alone", "", content(legal, odtList(false)), ""},
      {"a suffix that reads as a tag's end", "",
       content(std::string(legal).replace(legal.rfind("style:num-suffix=\".\""), 20, "style:num-suffix=\">\""),
               odtList(true)),
       "1.1>"},
  };
  for (const TOdt& c : odts) {
    SCOPED_TRACE(c.Name);
    const fs::path file = dir / "levels.odt";
    Zipped(file, {{"content.xml", c.Content}, {"styles.xml", "<office:document-styles>" + c.Styles + "</office:document-styles>"}});
    if (HasFatalFailure()) return;
    TVLFileText text;
    ASSERT_TRUE(VLOpenDocumentText(file.string(), text));
    EXPECT_EQ(text.LevelsNamedAbove, c.Form);
  }
  // Word: numbering whose second level reads "%1.%2.", used or not.
  const std::string numbering =
      "<w:numbering><w:abstractNum w:abstractNumId=\"3\"><w:lvl w:ilvl=\"0\"><w:lvlText w:val=\"%1.\"/></w:lvl>"
      "<w:lvl w:ilvl=\"1\"><w:lvlText w:val=\"%1.%2.\"/></w:lvl></w:abstractNum>"
      "<w:abstractNum w:abstractNumId=\"4\"><w:lvl w:ilvl=\"1\"><w:lvlText w:val=\"(%2)\"/></w:lvl></w:abstractNum>"
      "<w:num w:numId=\"1\"><w:abstractNumId w:val=\"3\"/></w:num><w:num w:numId=\"2\"><w:abstractNumId w:val=\"4\"/></w:num>"
      "</w:numbering>";
  const auto paragraph = [](int list, int level) {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
           std::to_string(list) + "\"/></w:numPr></w:pPr><w:r><w:t>x</w:t></w:r></w:p>";
  };
  // Pages: the marker each item's style draws.
  const auto page = [](const std::vector<std::string>& markers) {
    std::string html = "<html><body><ol>";
    for (const std::string& m : markers) html += "<li style=\"list-style-type: '" + m + "\\A0';\">x</li>";
    return html + "</ol></body></html>";
  };
  struct TFile {
    const char* Name;
    const char* Reader;
    std::vector<std::pair<std::string, std::string>> Entries;  // a page: one, named ""
    String Form;
  } files[] = {
      {"a Word list at its second level", "docx",
       {{"word/numbering.xml", numbering}, {"word/document.xml", "<w:document><w:body>" + paragraph(1, 0) + paragraph(1, 1) + "</w:body></w:document>"}},
       "1.1."},
      {"a Word list at its first level only", "docx",
       {{"word/numbering.xml", numbering}, {"word/document.xml", "<w:document><w:body>" + paragraph(1, 0) + paragraph(2, 1) + "</w:body></w:document>"}},
       ""},
      {"a page's second level", "html", {{"", page({"1.", "(i)", "2.1.", "2.2."})}}, "2.1."},
      {"a page of single numbers", "html", {{"", page({"a)", "(iv)", "\\2022 ", "10."})}}, ""},
      {"a book's chapter", "epub", {{"EPUB/text/ch001.xhtml", page({"1."})}, {"EPUB/text/ch002.xhtml", page({"3.4."})}}, "3.4."},
  };
  for (const TFile& c : files) {
    SCOPED_TRACE(c.Name);
    const fs::path file = dir / (std::string("levels.") + c.Reader);
    if (c.Entries.front().first.empty()) qytest::WriteFileBytes(file, c.Entries.front().second);
    else Zipped(file, c.Entries);
    if (HasFatalFailure()) return;
    EXPECT_EQ(VLLevelsNamedAbove(file.string(), c.Reader), c.Form);
  }
}

// A 3 x 3 table, written by each converter's OpenDocument writer, comes in
// through each OpenDocument entry with its 3 rows and nothing told (pandoc's
// reader heads every table with a row of empty cells the file does not
// have); where the file's first two rows are heading rows, which pandoc's
// reader leaves out, that import says how many rows it leaves out. The
// rows of a file are counted at every depth, repeated ones as often.
TEST(OpenDocumentWordCheck, AnImportBringsInTheTableRowsOfTheFileOrSaysHowManyDiffer) {
  qytest::TempDir dir;
  TVLOfficeConverter cnv(nullptr);
  cnv.DescriptionFile = (dir / "none.ini").string();
  TVLOfficeCnvList& imports = cnv.GetImportConverters();
  TVLOfficeCnvList& exports = cnv.GetExportConverters();
  std::vector<Integer> readers, writers;
  for (Integer i = 0; i < imports.Count(); ++i)
    if (imports.GetItem(i)->OpenDocument) readers.push_back(i);
  for (Integer i = 0; i < exports.Count(); ++i)
    if (exports.GetItem(i)->Filter == "*.odt") writers.push_back(i);
  ASSERT_EQ(readers.size(), 2u) << "the set-up installs both converters";
  ASSERT_EQ(writers.size(), 2u);
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard Before.\\par";
  for (int r = 0; r < 3; ++r) {
    rtf += "\\trowd\\cellx2000\\cellx4000\\cellx6000";
    for (int c = 0; c < 3; ++c) rtf += "\\pard\\intbl Cell" + std::to_string(r) + std::to_string(c) + "\\cell";
    rtf += "\\row";
  }
  rtf += "\\pard After.\\par}";
  struct TFile {
    fs::path File;
    size_t Rows;
    // Of the rows, how many pandoc's reader leaves out.
    size_t LeftOutByPandoc;
  };
  std::vector<TFile> files;
  for (const Integer w : writers) {
    cnv.Stream.Clear();
    cnv.Stream.Write(rtf.data(), static_cast<Int64>(rtf.size()));
    cnv.Stream.SetPosition(0);
    const fs::path copy = dir / ("copy" + std::to_string(w) + ".odt");
    ASSERT_TRUE(cnv.ExportRTF(copy.string(), w)) << cnv.ErrorText();
    files.push_back({copy, 3, 0});
  }
  // The first two rows as heading rows.
  const fs::path headed = dir / "headed.odt";
  fs::copy_file(files.back().File, headed);
  ASSERT_TRUE(VLEditZipEntry(headed.string(), "content.xml", [](std::string& xml) {
    const size_t first = xml.find("<table:table-row");
    size_t third = xml.find("<table:table-row", first + 1);
    third = third == std::string::npos ? third : xml.find("<table:table-row", third + 1);
    if (third == std::string::npos) return false;
    xml.insert(third, "</table:table-header-rows>");
    xml.insert(first, "<table:table-header-rows>");
    return true;
  }));
  files.push_back({headed, 3, 1});
  for (const TFile& f : files) {
    TVLFileText held;
    ASSERT_TRUE(VLOpenDocumentText(f.File.string(), held));
    EXPECT_EQ(held.Rows.All, f.Rows) << f.File;
    EXPECT_EQ(held.Rows.Outer, f.Rows) << f.File;
    for (const Integer r : readers) {
      SCOPED_TRACE(f.File.filename().string() + " through " + imports.GetItem(r)->Name);
      const bool pandoc = imports.GetItem(r)->ImportCommand.front().find("pandoc") != String::npos;
      const size_t leftOut = pandoc ? f.LeftOutByPandoc : 0;
      ASSERT_TRUE(cnv.ImportRTF(f.File.string(), r)) << cnv.ErrorText();
      TVLRowCounts rows;
      VLRTFWords(cnv.Stream, &rows);
      EXPECT_EQ(rows.All, f.Rows - leftOut);
      EXPECT_EQ(cnv.TableRowsAdded, 0u);
      EXPECT_EQ(cnv.TableRowsDropped, leftOut);
      if (leftOut == 0) EXPECT_EQ(cnv.NotReadText().find("table row"), String::npos) << cnv.NotReadText();
      else EXPECT_NE(cnv.NotReadText().find("leaves out 1 table row"), String::npos) << cnv.NotReadText();
    }
  }
  // Rows of nested tables, and a row repeated.
  const fs::path nested = qytest::SourceDir() / "tests/richtext/rtf/data/odt-tables-nested-three-deep.odt";
  TVLFileText held;
  ASSERT_TRUE(VLOpenDocumentText(nested.string(), held));
  EXPECT_GT(held.Rows.All, held.Rows.Outer);
  const fs::path repeated = dir / "repeated.odt";
  fs::copy_file(files.front().File, repeated);
  ASSERT_TRUE(VLEditZipEntry(repeated.string(), "content.xml", [](std::string& xml) {
    const size_t row = xml.find("<table:table-row");
    if (row == std::string::npos) return false;
    xml.insert(row + 16, " table:number-rows-repeated=\"4\"");
    return true;
  }));
  ASSERT_TRUE(VLOpenDocumentText(repeated.string(), held));
  EXPECT_EQ(held.Rows.All, 6u);
}

// RTF of the items (text, list, level), each list numbered "1." at every
// level.
std::string NumberedRTF(const std::vector<std::tuple<std::string, int, int>>& items) {
  std::string lists = "{\\*\\listtable", overrides = "{\\*\\listoverridetable";
  for (int n = 1; n <= 2; ++n) {
    lists += "{\\list\\listtemplateid" + std::to_string(n);
    for (int d = 0; d < 2; ++d)
      lists += "{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'0" + std::to_string(d) +
               ".;}{\\levelnumbers\\'01;}}";
    lists += "\\listid" + std::to_string(n) + "}";
    overrides += "{\\listoverride\\listid" + std::to_string(n) + "\\listoverridecount0\\ls" + std::to_string(n) + "}";
  }
  std::string rtf = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}" + lists + "}" + overrides + "}";
  for (const auto& [text, list, level] : items)
    rtf += list ? "\\pard\\ls" + std::to_string(list) + "\\ilvl" + std::to_string(level) + " " + text + "\\par\n"
                : "\\pard " + text + "\\par\n";
  return rtf + "}";
}

// A level the file restarts inside a list (a second list in one item of an
// OpenDocument file, a Word paragraph of another list under the same item)
// is counted in the file and in the RTF a reader made of it (another list
// at that level, or the same list started again). Insert > File says it is
// counted on only where the RTF restarts fewer: pandoc's reader keeps it
// ("1." again), and so does a converter whose RTF has it; one whose RTF
// counts it on is told.
TEST(OpenDocumentWordCheck, ALevelRestartedInsideAListIsToldOnlyWhereTheReaderCountsItOn) {
  qytest::TempDir dir;
  const std::string odt = "<office:document-content><office:body><office:text>", word = "<w:document><w:body>";
  const auto item = [](const std::string& text, const std::string& inner = "") {
    return "<text:list-item><text:p>" + text + "</text:p>" + inner + "</text:list-item>";
  };
  const auto list = [](const std::string& items) { return "<text:list text:style-name=\"L1\">" + items + "</text:list>"; };
  const auto para = [](const std::string& text, int numId, int level) {
    return "<w:p><w:pPr><w:numPr><w:ilvl w:val=\"" + std::to_string(level) + "\"/><w:numId w:val=\"" +
           std::to_string(numId) + "\"/></w:numPr></w:pPr><w:r><w:t>" + text + "</w:t></w:r></w:p>";
  };
  const std::string restarted =
      list(item("One") + item("Two", list(item("Romeo")) + list(item("Sierra") + item("Tango"))) + item("Uniform"));
  struct TFileCase {
    const char* Name;
    bool OpenDocument;
    std::string Xml;
    size_t Restarts;
    std::vector<String> Texts = {};  // each restart's first paragraph, where told
  } files[] = {
      {"a second list in one item", true, restarted, 1, {"Sierra"}},
      {"one list in each item", true, list(item("One", list(item("a"))) + item("Two", list(item("b")))), 0},
      {"two items restarting", true,
       list(item("One", list(item("a")) + list(item("b"))) + item("Two", list(item("c")) + list(item("d")))), 2},
      {"lists apart", true, list(item("One")) + "<text:p>x</text:p>" + list(item("Two")), 0},
      {"another list under one item", false, para("One", 1, 0) + para("Romeo", 1, 1) + para("Sierra", 2, 1), 1, {"Sierra"}},
      {"one list", false, para("One", 1, 0) + para("a", 1, 1) + para("Two", 1, 0) + para("b", 1, 1), 0},
      {"another first level", false, para("One", 1, 0) + para("Two", 2, 0), 0},
  };
  for (const TFileCase& c : files) {
    SCOPED_TRACE(c.Name);
    const fs::path file = dir / (c.OpenDocument ? "file.odt" : "file.docx");
    Zipped(file, c.OpenDocument ? "content.xml" : "word/document.xml", (c.OpenDocument ? odt : word) + c.Xml + "</body>");
    if (HasFatalFailure()) return;
    EXPECT_EQ(VLLevelRestartsInsideLists(file.string(), c.OpenDocument), c.Restarts);
    if (!c.Texts.empty()) {
      EXPECT_EQ(VLLevelRestartTexts(file.string(), c.OpenDocument), c.Texts);
    }
  }
  // The legal list with its second level restarted at Sierra, and counted on.
  const std::string kept = NumberedRTF({{"One", 1, 0}, {"Two", 1, 0}, {"Romeo", 1, 1}, {"Sierra", 2, 1},
                                        {"Tango", 2, 1}, {"Uniform", 1, 0}});
  const std::string countedOn = NumberedRTF({{"One", 1, 0}, {"Two", 1, 0}, {"Romeo", 1, 1}, {"Sierra", 1, 1},
                                             {"Tango", 1, 1}, {"Uniform", 1, 0}});
  // Restarted too, the second level's list after a paragraph of no list (a
  // reader that parts the item in two): the lists' shape alone would take
  // the restart for lost.
  const std::string parted = NumberedRTF({{"One", 1, 0}, {"Two", 1, 0}, {"Romeo", 1, 1}, {"", 0, 0},
                                          {"Sierra", 2, 1}, {"Tango", 2, 1}, {"Uniform", 1, 0}});
  struct TRTFCase {
    const char* Name;
    std::string Rtf;
    size_t Restarts;
    std::vector<std::string> Numbers;
  } rtfs[] = {
      {"another list under one item", kept, 1, {"1.", "2.", "1.", "1.", "2.", "3."}},
      {"one list counted on", countedOn, 0, {"1.", "2.", "1.", "2.", "3.", "3."}},
      {"a paragraph between", NumberedRTF({{"Romeo", 1, 1}, {"x", 0, 0}, {"Sierra", 2, 1}}), 0, {"1.", "1."}},
      {"another first level", NumberedRTF({{"One", 1, 0}, {"Two", 2, 0}}), 0, {"1.", "1."}},
  };
  for (const TRTFCase& c : rtfs) {
    SCOPED_TRACE(c.Name);
    TStringStream rtf(c.Rtf);
    EXPECT_EQ(VLRTFLevelRestarts(rtf), c.Restarts);
    EXPECT_EQ(rtf.GetPosition(), 0);
    rtftest::TImported read;
    read.Read(c.Rtf);
    EXPECT_EQ(rtftest::MarkerTexts(read.Doc), c.Numbers);
  }

  // Converters whose RTF keeps the restart or counts it on.
  // Whole, as pandoc's reader needs it.
  const fs::path file = dir / "restarted.odt";
  const std::string ns =
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\"";
  Zipped(file, {{"mimetype", "application/vnd.oasis.opendocument.text"},
                {"content.xml", "<office:document-content" + ns + "><office:body><office:text>" + restarted +
                                    "</office:text></office:body></office:document-content>"},
                {"styles.xml", "<office:document-styles" + ns + "><office:styles/></office:document-styles>"},
                {"META-INF/manifest.xml",
                 "<manifest:manifest xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\">"
                 "<manifest:file-entry manifest:full-path=\"/\" "
                 "manifest:media-type=\"application/vnd.oasis.opendocument.text\"/></manifest:manifest>"}});
  if (HasFatalFailure()) return;
  qytest::WriteFileBytes(dir / "kept.rtf", kept);
  qytest::WriteFileBytes(dir / "counted.rtf", countedOn);
  qytest::WriteFileBytes(dir / "parted.rtf", parted);
  qytest::WriteFileBytes(dir / "converters.ini",
                         "[Keeps]\nExtensions=odt\nImport=sh -c \"cat '" + (dir / "kept.rtf").string() +
                             "'\" --from=odt %1\n[Counts on]\nExtensions=odt\nImport=sh -c \"cat '" +
                             (dir / "counted.rtf").string() + "'\" --from=odt %1\n[Parts]\nExtensions=odt\n"
                             "Import=sh -c \"cat '" + (dir / "parted.rtf").string() + "'\" --from=odt %1\n");
  TVLOfficeConverter cnv(nullptr);
  cnv.DescriptionFile = (dir / "converters.ini").string();
  TVLOfficeCnvList& imports = cnv.GetImportConverters();
  Integer pandoc = -1;
  for (Integer i = 0; i < imports.Count(); ++i)
    if (imports.GetItem(i)->OpenDocument && !imports.GetItem(i)->OfficeSuite && !imports.GetItem(i)->Described) pandoc = i;
  const std::pair<Integer, bool> readers[] = {{0, false}, {1, true}, {2, false}, {pandoc, false}};
  for (const auto& [reader, told] : readers) {
    if (reader < 0) continue;  // pandoc is not installed
    SCOPED_TRACE(imports.GetItem(reader)->Name);
    ASSERT_TRUE(cnv.ImportRTF(file.string(), reader)) << cnv.ErrorText();
    rtftest::TImported read;
    read.Read(std::string(cnv.Stream.Memory(), static_cast<size_t>(cnv.Stream.GetSize())));
    const std::vector<std::string> numbers = rtftest::MarkerTexts(read.Doc);
    ASSERT_EQ(numbers.size(), 6u);
    EXPECT_EQ(numbers[3], told ? "2." : "1.") << "Sierra";
    EXPECT_EQ(cnv.LevelRestartCountedOn, told);
    EXPECT_EQ(cnv.NotReadText().find("restarts inside a list is counted on") != String::npos, told) << cnv.NotReadText();
  }
}

}  // namespace
