// Lists saved as a Word document by either installed converter (and as
// Markdown by the document converter) keep their numbering, numbering
// styles, the form of their numbers ("a)") and nesting: the document
// converter's RTF reader drops list numbering, so it is given our web page
// instead. The lists come back through Insert > File.
#include "actions/ListGalleryVLFrm.h"
#include "actions/VLActionsFile.h"
#include "actions/VLActionsInsert.h"
#include "actions/VLActionsList.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/SymbolEncoding.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/rtf/VLOfficeCnv.h"
#include "support/TestSupport.h"

#include "EditorBench.h"
#include "NestedTablesEntry.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>

namespace {

using nestedentry::Output;

// Insert > File of `file` into an empty entry of `back`, through the
// dialog's Word (importDocx) or other converter entry: what it showed.
std::vector<TInteraction> InsertThroughDialog(TEditorBench& back, const std::string& file, int importDocx) {
  TEditorBench::Fill(back.Edit, "");
  auto* insert = new TvlActionInsertFile(back.Form);
  insert->SetControl(back.Edit);
  insert->Filter = {ffiRTF, ffiOfficeConverters};
  TInteractionScript script;
  script.Do([&](TInteraction& r) {
    r.FileName = file;
    r.FilterIndex = 2 + importDocx;
    return mrOk;
  });
  insert->Update();
  EXPECT_TRUE(insert->Execute());
  return script.Shown;
}

// Lower-case letters with a bullet list under b., bullets, upper-case Roman
// numerals.
const char kLists[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
    "{\\*\\listtable"
    "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\li1440\\fi-360}\\listid1}"
    "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\li720\\fi-360}\\listid2}"
    "{\\list{\\listlevel\\levelnfc1\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "\\listid3}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}"
    "{\\listoverride\\listid3\\ls3}}"
    "\\pard Before the lists.\\par"
    "\\pard\\ls1\\ilvl0 apple\\par\\pard\\ls1\\ilvl0 birch\\par\\pard\\ls1\\ilvl1 bark\\par"
    "\\pard\\ls1\\ilvl0 cedar\\par\\pard\\ls1\\ilvl0 daisy\\par"
    "\\pard Between.\\par"
    "\\pard\\ls2\\ilvl0 north\\par\\pard\\ls2\\ilvl0 caf\\'e9\\par"
    "\\pard Between again.\\par"
    "\\pard\\ls3\\ilvl0 one\\par\\pard\\ls3\\ilvl0 two\\par"
    "\\pard After.\\par}";

std::vector<std::string> MarkerTexts(TVellumEdit* e) {
  std::vector<std::string> r;
  TVLMarkerList* list = e->VLData()->GetMarkers(false);
  for (Integer i = 0; i < e->ItemCount(); ++i)
    if (e->VLData()->GetItem(i)->StyleNo == vlsListMarker)
      r.push_back(list ? list->DisplayStringOf(e->VLData()->GetItem(i)) : "?");
  return r;
}

TEST(ConvertedLists, DocumentsOfBothConvertersKeepTheLists) {
  qytest::TempDir dir;
  const std::string source = (dir / "lists.rtf").string();
  qytest::WriteFileBytes(source, kLists);
  TVLOfficeConverter probe(nullptr);
  probe.DescriptionFile = (dir / "none.ini").string();
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  TVLOfficeCnvList& imports = probe.GetImportConverters();
  int importDocx = -1;
  for (Integer i = imports.Count() - 1; i >= 0; --i)
    if (imports.GetItem(i)->Filter == "*.docx") importDocx = i;  // the first: what the dialog offers first
  ASSERT_GE(importDocx, 0) << "the set-up installs the document converter";
  struct TCase {
    const char* Name;
    bool Pandoc;
    const char* Mask;
  } cases[] = {{"the office suite", false, "*.docx"},
               {"the document converter", true, "*.docx"},
               {"the document converter's Markdown", true, "*.md;*.markdown"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    int out = -1;
    for (Integer i = 0; i < exports.Count(); ++i)
      if (exports.GetItem(i)->Filter == c.Mask &&
          (exports.GetItem(i)->ExportCommand.front().find("pandoc") != String::npos) == c.Pandoc)
        out = i;
    if (out < 0 && !c.Pandoc) {
      ADD_FAILURE() << "no office suite here: its route is not checked";
      continue;
    }
    ASSERT_GE(out, 0);

    // Out: Save a Copy as a Word document.
    TEditorBench b;
    ASSERT_TRUE(b.Edit->LoadRTF(source));
    b.Edit->Format();
    auto* exporter = new TvlActionExport(b.Form);
    exporter->SetControl(b.Edit);
    exporter->Filter = {ffeRTF, ffeOfficeConverters};
    const bool markdown = String(c.Mask) != "*.docx";
    const std::string word =
        (dir / (std::string(c.Pandoc ? "pandoc" : "office") + " caf\u00e9" + (markdown ? ".md" : ".docx"))).string();
    {
      TInteractionScript script;
      script.Do([&](TInteraction& r) {
        r.FileName = word;
        r.FilterIndex = 2 + out;
        return mrOk;
      });
      exporter->Update();
      ASSERT_TRUE(exporter->Execute());
      ASSERT_EQ(script.Shown.size(), 1u) << script.Shown.back().Text;
    }

    // What another reader finds in the file; Markdown as it is, without the
    // markup of our page.
    const std::string text =
        markdown ? qytest::ReadFileBytes(word) : Output("pandoc --from=docx --to=markdown '" + word + "'");
    for (const char* line : {"a.  apple", "b.  birch", "    -   bark", "c.  cedar", "d.  daisy", "-   north",
                             "-   caf\u00e9", "I.  one", "II. two"})
      EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    if (markdown) {
      EXPECT_EQ(text.rfind("Before the lists.", 0), 0u) << text;
      for (const char* markup : {"<div", ":::", "{style", "---"})
        EXPECT_EQ(text.find(markup), std::string::npos) << markup << " in\n" << text;
      continue;
    }

    // In: Insert > File with the Word entry the dialog offers.
    TEditorBench back;
    {
      const std::vector<TInteraction> shown = InsertThroughDialog(back, word, importDocx);
      EXPECT_EQ(shown.size(), 1u) << (shown.empty() ? std::string() : shown.back().Text);
    }
    const std::vector<std::string> markers = MarkerTexts(back.Edit);
    ASSERT_EQ(markers.size(), 9u) << TEditorBench::Text(back.Edit);
    EXPECT_EQ(std::vector<std::string>(markers.begin(), markers.begin() + 2), (std::vector<std::string>{"a.", "b."}));
    EXPECT_EQ(std::vector<std::string>(markers.begin() + 3, markers.begin() + 5),
              (std::vector<std::string>{"c.", "d."}));
    EXPECT_EQ(std::vector<std::string>(markers.begin() + 7, markers.end()), (std::vector<std::string>{"I.", "II."}));
  }
}

// Each marker as the editor draws it: its text through its level's font
// (a symbol font shows its codes as other characters).
std::vector<std::string> DrawnMarkers(TVellumEdit* e) {
  std::vector<std::string> r;
  TVLMarkerList* list = e->VLData()->GetMarkers(false);
  for (Integer i = 0; i < e->ItemCount(); ++i) {
    auto* m = dynamic_cast<TVLMarkerItemInfo*>(e->GetItem(i));
    if (!m || !list) continue;
    const TVLListLevel* level = m->GetLevelInfo(e->GetStyle());
    const String font = level && level->FontOrNil() ? level->FontOrNil()->GetName() : String();
    const WideString shown = VLMarkerDisplayText(list->DisplayStringOf(m), font, 1252);
    r.push_back(WideToUtf8(SymbolFontTextShown(font.c_str(), shown)));
  }
  return r;
}

// The texts of the paragraphs without their markers.
std::vector<std::string> Paragraphs(TVellumEdit* e) {
  std::vector<std::string> r;
  for (Integer i = 0; i < e->ItemCount(); ++i) {
    if (e->VLData()->IsParaStart(i)) r.emplace_back();
    if (e->GetItem(i)->StyleNo >= 0) r.back() += e->GetItemTextUtf8(i);
  }
  return r;
}

// Format > Bullets and Numbering, the Numbered page's "a) b) c)", and items
// typed, the last one left empty; saved through each route and read back:
// the letters stay letters in their own form, and every item stays.
TEST(ConvertedLists, LettersInParenthesisFormStayLettersInThatForm) {
  qytest::TempDir dir;
  TVLOfficeConverter probe(nullptr);
  probe.DescriptionFile = (dir / "none.ini").string();
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  TVLOfficeCnvList& imports = probe.GetImportConverters();
  int importDocx = -1;
  for (Integer i = imports.Count() - 1; i >= 0; --i)
    if (imports.GetItem(i)->Filter == "*.docx") importDocx = i;
  ASSERT_GE(importDocx, 0);

  TEditorBench b;
  TEditorBench::Fill(b.Edit, "Before.");
  b.Edit->SetCaret(0, b.Edit->GetItemEndOffset(0));
  b.Edit->InsertText("\ralpha item");
  auto* gallery = new TvlActionParaList(b.Form);
  gallery->SetControl(b.Edit);
  {
    TInteractionScript script;
    script.Do([](TInteraction& r) {
      auto* g = dynamic_cast<TfrmVLListGallery*>(r.Form);
      if (!g) return mrCancel;
      g->pc->SetActivePage(g->ts2);
      g->rg2->SetItemIndex(6);  // "a)"
      g->rg2Click(nullptr);
      return mrOk;
    });
    gallery->Update();
    ASSERT_TRUE(gallery->Execute());
    EXPECT_EQ(script.Unexpected, 0);
  }
  for (const char* item : {"beta item", "gamma item", ""}) b.Edit->InsertText(String("\r") + item);
  b.Edit->Format();
  const std::vector<std::string> markers = {"a)", "b)", "c)", "d)"};
  ASSERT_EQ(DrawnMarkers(b.Edit), markers);
  const std::vector<std::string> paragraphs = {"Before.", "alpha item", "beta item", "gamma item", ""};
  ASSERT_EQ(Paragraphs(b.Edit), paragraphs);

  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  // The web pages: a browser draws each marker as it is.
  for (TvlFileExportFilter format : {ffeHTML, ffeHTMLCSS}) {
    const std::string page = (dir / ("page" + std::to_string(format) + ".html")).string();
    ASSERT_TRUE(exporter->Export(ActionEditorOf(b.Edit), page, format));
    const std::string html = qytest::ReadFileBytes(page);
    for (const std::string& m : markers)
      EXPECT_NE(html.find("list-style-type: '" + m + "\\A0'"), std::string::npos) << m << " in\n" << html;
    const std::string read = Output("pandoc --from=html --to=plain --wrap=none '" + page + "'");
    for (const char* line : {"a.  alpha item", "b.  beta item", "c.  gamma item", "d.  \xC2\xA0\n"})
      EXPECT_NE(read.find(line), std::string::npos) << line << " in\n" << read;
  }

  // The document converter's Word and Markdown copies; the Word copy comes
  // back through Insert > File.
  for (const char* mask : {"*.docx", "*.md;*.markdown"}) {
    SCOPED_TRACE(mask);
    int out = -1;
    for (Integer i = 0; i < exports.Count(); ++i)
      if (exports.GetItem(i)->Filter == mask && exports.GetItem(i)->ExportCommand.front().find("pandoc") != String::npos)
        out = i;
    ASSERT_GE(out, 0);
    const bool markdown = String(mask) != "*.docx";
    const std::string copy = (dir / (markdown ? "letters.md" : "letters.docx")).string();
    ASSERT_TRUE(exporter->Export(ActionEditorOf(b.Edit), copy, ffeOfficeConverters, out));
    const std::string text =
        markdown ? qytest::ReadFileBytes(copy) : Output("pandoc --from=docx --to=markdown '" + copy + "'");
    // The empty item stays empty: no no-break space stands in for it.
    for (const char* line : {"a)  alpha item", "b)  beta item", "c)  gamma item", "\nd)"})
      EXPECT_NE(text.find(line), std::string::npos) << line << " in\n" << text;
    EXPECT_EQ(text.find("\xC2\xA0"), std::string::npos) << text;
    if (markdown) continue;

    TEditorBench back;
    InsertThroughDialog(back, copy, importDocx);
    EXPECT_EQ(DrawnMarkers(back.Edit), markers) << TEditorBench::Text(back.Edit);
    EXPECT_EQ(Paragraphs(back.Edit), paragraphs);
  }
}

// The document converter's copy of the entry in b through Save a Copy, in
// the format of mask (its first extension): the file.
std::string PandocCopy(TEditorBench& b, const qytest::TempDir& dir, const std::string& mask) {
  TVLOfficeConverter probe(nullptr);
  probe.DescriptionFile = (dir / "none.ini").string();
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  int out = -1;
  for (Integer i = 0; i < exports.Count(); ++i)
    if (exports.GetItem(i)->Filter == mask && exports.GetItem(i)->ExportCommand.front().find("pandoc") != String::npos)
      out = i;
  EXPECT_GE(out, 0) << mask;
  const std::string copy = (dir / ("copy" + mask.substr(1, mask.find(';') - 1))).string();
  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  EXPECT_TRUE(exporter->Export(ActionEditorOf(b.Edit), copy, ffeOfficeConverters, out));
  return copy;
}

std::vector<std::string> SaveCopyAsUser(TEditorBench& b, const std::string& file, int out);

// A numbered list whose second level is a list of its own, as Word and
// LibreOffice write one, twice (lettered, then in Roman numerals), and a
// list that an override restarts after a paragraph: in every copy through
// the document converter each second level stands inside the item above
// it, with no empty item of its own and its own numbers (the OpenDocument
// copy's one list style per list lettered both), and the first level goes
// on counting after it. Every copy of either converter, and our web page,
// inserted again through every entry of the document converter that reads
// it numbers every item as the entry does.
TEST(ConvertedLists, ASecondLevelOfAListOfItsOwnNestsInEveryPandocCopy) {
  qytest::TempDir dir;
  const std::string source = (dir / "two.rtf").string();
  qytest::WriteFileBytes(
      source,
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
      "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "\\listid1}"
      "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid2}"
      "{\\list{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid3}"
      "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "\\listid4}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}"
      "{\\listoverride\\listid3\\ls3}{\\listoverride\\listid4\\ls4}"
      "{\\listoverride\\listid4\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat1}\\ls5}}"
      "\\pard Before.\\par\\pard\\ls1\\ilvl0 one\\par\\pard\\ls2\\ilvl1\\li1440 sub a\\par"
      "\\pard\\ls2\\ilvl1\\li1440 sub b\\par\\pard\\ls1\\ilvl0 two\\par"
      "\\pard\\ls3\\ilvl1\\li1440 sub i\\par\\pard\\ls3\\ilvl1\\li1440 sub ii\\par\\pard\\ls1\\ilvl0 three\\par"
      "\\pard After.\\par\\pard\\ls4\\ilvl0 Xi\\par\\pard\\ls4\\ilvl0 Omicron\\par\\pard A paragraph.\\par"
      "\\pard\\ls5\\ilvl0 Rho\\par\\pard\\ls5\\ilvl0 Sigma\\par\\pard The end.\\par}");
  TEditorBench b;
  ASSERT_TRUE(b.Edit->LoadRTF(source));
  b.Edit->Format();
  const std::vector<std::string> numbers = {"1.", "a.", "b.", "2.", "i.", "ii.", "3.", "1.", "2.", "1.", "2."};
  ASSERT_EQ(MarkerTexts(b.Edit), numbers);
  const std::vector<std::string> items = {"1.  one",       "    a.  sub a",  "    b.  sub b", "2.  two",
                                          "    i.  sub i", "    ii. sub ii", "3.  three",     "1.  Xi",
                                          "2.  Omicron",   "1.  Rho",        "2.  Sigma"};
  TVLOfficeConverter probe(nullptr);
  probe.DescriptionFile = (dir / "none.ini").string();
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  TVLOfficeCnvList& imports = probe.GetImportConverters();
  std::vector<std::string> copies;
  for (const char* mask : {"*.docx", "*.odt", "*.epub", "*.md;*.markdown"}) {
    SCOPED_TRACE(mask);
    const std::string copy = PandocCopy(b, dir, mask);
    copies.push_back(copy);
    const std::string ext = copy.substr(copy.rfind('.') + 1);
    const std::string text = ext == "md" ? qytest::ReadFileBytes(copy)
                                         : Output("pandoc --from=" + ext + " --to=markdown '" + copy + "'");
    // The list's items as Markdown shows them: each with its number and
    // its depth.
    std::vector<std::string> found;
    std::istringstream lines(text);
    const std::regex item("^ *[0-9A-Za-z]{1,4}\\. +\\S.*");
    for (std::string line; std::getline(lines, line);)
      if (std::regex_match(line, item)) found.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
    EXPECT_EQ(found, items) << text;
  }
  for (Integer i = 0; i < exports.Count(); ++i) {
    if (!exports.GetItem(i)->OfficeSuite || exports.GetItem(i)->Filter == "*.doc") continue;
    const std::string copy = (dir / ("office" + exports.GetItem(i)->Filter.substr(1))).string();
    ASSERT_TRUE(SaveCopyAsUser(b, copy, static_cast<int>(i)).empty()) << copy;
    copies.push_back(copy);
  }
  ASSERT_EQ(copies.size(), 6u) << "the set-up installs the office suite";
  {
    auto* exporter = new TvlActionExport(b.Form);
    exporter->SetControl(b.Edit);
    copies.push_back((dir / "page.html").string());
    ASSERT_TRUE(exporter->Export(ActionEditorOf(b.Edit), copies.back(), ffeHTML));
  }
  for (const std::string& copy : copies) {
    const std::string ext = copy.substr(copy.rfind('.'));
    int readers = 0;
    for (Integer i = 0; i < imports.Count(); ++i) {
      if (imports.GetItem(i)->OfficeSuite ||
          (";" + imports.GetItem(i)->Filter + ";").find(";*" + ext + ";") == String::npos)
        continue;
      ++readers;
      SCOPED_TRACE(copy + " through " + imports.GetItem(i)->Name);
      TEditorBench back;
      InsertThroughDialog(back, copy, static_cast<int>(i));
      std::vector<std::string> found = MarkerTexts(back.Edit), expected = numbers;
      EXPECT_EQ(found, expected) << TEditorBench::Text(back.Edit);
    }
    EXPECT_EQ(readers, 1) << copy;
  }
}

// "a)" and "(a)" lists in an EPUB book through the document converter:
// each item's marker is drawn in its own form, as our web page draws it
// (HTML has no list type for the parentheses).
TEST(ConvertedLists, TheBookKeepsTheParenthesesOfItsNumbers) {
  qytest::TempDir dir;
  const std::string source = (dir / "paren.rtf").string();
  qytest::WriteFileBytes(
      source,
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
      "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "\\listid1}"
      "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}\\li720\\fi-360}"
      "\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
      "\\pard Before.\\par\\pard\\ls1\\ilvl0 alpha\\par\\pard\\ls1\\ilvl0 beta {\\b bold}\\par"
      "\\pard Between.\\par\\pard\\ls2\\ilvl0 one\\par\\pard\\ls2\\ilvl0 two\\par\\pard After.\\par}");
  TEditorBench b;
  ASSERT_TRUE(b.Edit->LoadRTF(source));
  b.Edit->Format();
  ASSERT_EQ(MarkerTexts(b.Edit), (std::vector<std::string>{"a)", "b)", "(a)", "(b)"}));
  const std::string book = PandocCopy(b, dir, "*.epub");
  std::string page = Output("unzip -p '" + book + "' 'EPUB/text/*.xhtml'");
  page = std::regex_replace(page, std::regex("&#39;|&apos;"), "'");
  std::vector<std::string> drawn;
  const std::regex item(R"(<li style="list-style-type: '([^']*)\\A0';">(.*?)</li>)");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), item); it != std::sregex_iterator(); ++it)
    drawn.push_back((*it)[1].str() + " " + std::regex_replace((*it)[2].str(), std::regex("<[^>]*>"), ""));
  EXPECT_EQ(drawn, (std::vector<std::string>{"a) alpha", "b) beta bold", "(a) one", "(b) two"})) << page;
}

// A list in upper-case Roman numerals whose items stand apart, paragraphs
// between them, and a decimal list with a lower-case Roman second level
// whose next items (of both levels) stand after a paragraph: our web pages
// and every copy through the document converter, as pandoc reads them (a
// reader that does not take an item's own number), number each item as the
// entry does, and add no number of their own; so does every OpenDocument
// entry reading the office suite's copy.
TEST(ConvertedLists, ItemsThatStandApartKeepTheirNumbersInEveryPandocCopyAndWebPage) {
  qytest::TempDir dir;
  const std::string source = (dir / "apart.rtf").string();
  qytest::WriteFileBytes(
      source,
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
      "{\\list{\\listlevel\\levelnfc1\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "\\listid1}"
      "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid2}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}"
      "\\pard\\ls1\\ilvl0 Align left\\par\\pard Between.\\par\\pard\\ls1\\ilvl0 Align right\\par"
      "\\pard Between again.\\par\\pard\\ls1\\ilvl0 Third\\par\\pard\\ls1\\ilvl0 Fourth\\par"
      "\\pard\\ls2\\ilvl0 one\\par\\pard\\ls2\\ilvl1 sub i\\par\\pard\\ls2\\ilvl1 sub ii\\par"
      "\\pard After the sub-items.\\par\\pard\\ls2\\ilvl1 sub iii\\par\\pard\\ls2\\ilvl0 two\\par"
      "\\pard After.\\par}");
  TEditorBench b;
  ASSERT_TRUE(b.Edit->LoadRTF(source));
  b.Edit->Format();
  ASSERT_EQ(MarkerTexts(b.Edit),
            (std::vector<std::string>{"I.", "II.", "III.", "IV.", "1.", "i.", "ii.", "iii.", "2."}));
  const std::regex item("^ *([0-9A-Za-z]{1,4}\\.) +(\\S.*)$");
  std::vector<std::pair<std::string, std::string>> copies;
  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  for (TvlFileExportFilter format : {ffeHTML, ffeHTMLCSS}) {
    const std::string page = (dir / ("page" + std::to_string(format) + ".html")).string();
    ASSERT_TRUE(exporter->Export(ActionEditorOf(b.Edit), page, format));
    copies.emplace_back(page, "html");
  }
  for (const char* mask : {"*.docx", "*.odt", "*.epub", "*.md;*.markdown"}) {
    const std::string copy = PandocCopy(b, dir, mask);
    copies.emplace_back(copy, copy.substr(copy.rfind('.') + 1) == "md" ? "markdown" : copy.substr(copy.rfind('.') + 1));
  }
  for (const auto& [copy, reader] : copies) {
    SCOPED_TRACE(copy);
    const std::string text = Output("pandoc --from=" + reader + " --to=plain --wrap=none '" + copy + "'");
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::smatch m;
    for (std::string line; std::getline(lines, line);)
      if (std::regex_match(line, m, item)) found.push_back(m[1].str() + " " + m[2].str());
    EXPECT_EQ(found, (std::vector<std::string>{"I. Align left", "II. Align right", "III. Third", "IV. Fourth",
                                               "1. one", "i. sub i", "ii. sub ii", "iii. sub iii", "2. two"}))
        << text;
  }

  // The office suite's OpenDocument copy, whose lists part at each
  // paragraph between their items, inserted through every OpenDocument
  // entry: the items count on as in the entry.
  TVLOfficeConverter probe(nullptr);
  probe.DescriptionFile = (dir / "none.ini").string();
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  TVLOfficeCnvList& imports = probe.GetImportConverters();
  int out = -1;
  for (Integer i = 0; i < exports.Count(); ++i)
    if (exports.GetItem(i)->Filter == "*.odt" && exports.GetItem(i)->ExportCommand.front().find("pandoc") == String::npos)
      out = i;
  ASSERT_GE(out, 0) << "the set-up installs the office suite";
  const std::string odt = (dir / "office.odt").string();
  ASSERT_TRUE(exporter->Export(ActionEditorOf(b.Edit), odt, ffeOfficeConverters, out));
  int readers = 0;
  for (Integer i = 0; i < imports.Count(); ++i) {
    if (imports.GetItem(i)->Filter != "*.odt") continue;
    SCOPED_TRACE(imports.GetItem(i)->Name);
    ++readers;
    TEditorBench back;
    InsertThroughDialog(back, odt, i);
    EXPECT_EQ(MarkerTexts(back.Edit),
              (std::vector<std::string>{"I.", "II.", "III.", "IV.", "1.", "i.", "ii.", "iii.", "2."}));
  }
  EXPECT_EQ(readers, 2);
}

}  // namespace

namespace {

// Each item's marker as a reader of text shows it: for each item text, the
// word before it on its line ("" when none).
std::vector<std::string> MarkersBefore(const std::string& text, const std::vector<std::string>& items) {
  std::vector<std::string> found;
  for (const std::string& item : items) {
    const size_t at = text.find(item);
    if (at == std::string::npos) {
      found.push_back("(missing)");
      continue;
    }
    const size_t line = text.rfind('\n', at);
    std::istringstream before(text.substr(line == std::string::npos ? 0 : line + 1,
                                          at - (line == std::string::npos ? 0 : line + 1)));
    std::string word, last;
    while (before >> word) last = word;
    found.push_back(last);
  }
  return found;
}

// The text the office suite shows of each file, by file.
std::map<std::string, std::string> OfficeText(const qytest::TempDir& dir, const std::vector<std::string>& files) {
  std::map<std::string, std::string> texts;
  for (const std::string& file : files) {
    const std::filesystem::path out = dir / ("read-" + std::filesystem::path(file).filename().string());
    Output("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
           " --headless --convert-to txt:Text --outdir '" + out.string() + "' '" + file + "' 2>&1");
    texts[file] = qytest::ReadFileBytes(out / std::filesystem::path(file).filename().replace_extension(".txt"));
  }
  return texts;
}

// Save a Copy of b's entry as file through export converter out (-1: our
// RTF), as the user does it; the questions it asked, each answered Yes.
std::vector<std::string> SaveCopyAsUser(TEditorBench& b, const std::string& file, int out) {
  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  exporter->Filter = {ffeRTF, ffeOfficeConverters};
  TInteractionScript script;
  script.Do([&](TInteraction& r) {
    r.FileName = file;
    r.FilterIndex = out < 0 ? 1 : 2 + out;
    return mrOk;
  });
  script.Answer(IDYES).Answer(IDYES);
  exporter->Update();
  EXPECT_TRUE(exporter->Execute());
  std::vector<std::string> asked;
  for (const TInteraction& r : script.Shown)
    if (r.Kind == TInteractionKind::MessageBox) asked.push_back(r.Text);
  return asked;
}

// An upper-Roman list whose items stand apart, its first item under an
// override that restarts the list and the rest under the list's own (as
// our RTF was written): the office suite's copies, opened by the office
// suite, by pandoc (the Word copy) and inserted again through every entry
// that reads them, number it I. to IV. as the entry does; so does our RTF.
TEST(ConvertedLists, AnInterruptedListKeepsItsNumbersInEveryCopyThroughTheOfficeSuite) {
  qytest::TempDir dir;
  TEditorBench b;
  ASSERT_TRUE(b.Edit->LoadRTF((qytest::SourceDir() / "tests/actions/data/interrupted-roman-list.rtf").string()));
  b.Edit->Format();
  const std::vector<std::string> numbers = {"I.", "II.", "III.", "IV."};
  ASSERT_EQ(MarkerTexts(b.Edit), numbers);
  const std::vector<std::string> items = {"Morning walk", "Letters to answer", "Garden work", "Evening reading"};
  TVLOfficeConverter probe(nullptr);
  probe.DescriptionFile = (dir / "none.ini").string();
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  TVLOfficeCnvList& imports = probe.GetImportConverters();
  std::vector<std::pair<int, std::string>> copies = {{-1, (dir / "copy.rtf").string()}};
  for (Integer i = 0; i < exports.Count(); ++i)
    if (exports.GetItem(i)->OfficeSuite)
      copies.emplace_back(i, (dir / ("copy" + exports.GetItem(i)->Filter.substr(1))).string());
  ASSERT_EQ(copies.size(), 4u) << "the set-up installs the office suite";
  std::vector<std::string> files;
  for (const auto& [out, file] : copies) {
    EXPECT_TRUE(SaveCopyAsUser(b, file, out).empty());
    files.push_back(file);
  }
  const std::map<std::string, std::string> shown = OfficeText(dir, files);
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    EXPECT_EQ(MarkersBefore(shown.at(file), items), numbers) << shown.at(file);
    if (file.ends_with(".docx")) {
      const std::string text = Output("pandoc --from=docx --to=plain --wrap=none '" + file + "'");
      EXPECT_EQ(MarkersBefore(text, items), numbers) << text;
    }
    const std::string ext = file.substr(file.rfind('.'));
    for (Integer i = -1; i < imports.Count(); ++i) {
      if (i < 0 ? ext != ".rtf" : (";" + imports.GetItem(i)->Filter + ";").find(";*" + ext + ";") == String::npos)
        continue;
      SCOPED_TRACE(i < 0 ? "RTF" : imports.GetItem(i)->Name);
      TEditorBench back;
      if (i < 0) {
        ASSERT_TRUE(back.Edit->LoadRTF(file));
        back.Edit->Format();
      } else {
        InsertThroughDialog(back, file, static_cast<int>(i));
      }
      EXPECT_EQ(MarkerTexts(back.Edit), numbers);
    }
  }
}

// Lists whose numbers HTML cannot say (numbers that name the levels above
// them, bullets written as letters), "1)" numbers and lower-case Roman
// numerals under a bullet: every copy, opened as its reader shows it (the
// office suite, pandoc; a browser draws our web page's markers as
// written), shows each item's number as the entry does, or Save a Copy
// said before it wrote the copy that it changes numbers of that kind.
TEST(ConvertedLists, EveryCopyShowsTheEntrysNumbersOrSaysWhichChange) {
  qytest::TempDir dir;
  const std::string source = (dir / "numbers.rtf").string();
  qytest::WriteFileBytes(
      source,
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}{\\*\\listtable"
      "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}\\li1440\\fi-360}"
      "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'06\\'00.\\'01.\\'02.;}{\\levelnumbers\\'01\\'03\\'05;}"
      "\\li2160\\fi-360}"
      "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'08\\'00.\\'01.\\'02.\\'03.;}{\\levelnumbers\\'01\\'03\\'05\\'07;}"
      "\\li2880\\fi-360}\\listid1}"
      "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\li720\\fi-360}"
      "\\listid2}"
      "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\li720\\fi-360}"
      "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid3}}"
      "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}{\\listoverride\\listid3\\ls3}}"
      "\\pard Before.\\par"
      "\\pard\\ls1\\ilvl0 Chapter one\\par\\pard\\ls1\\ilvl0 Chapter two\\par"
      "\\pard\\ls1\\ilvl1 Part one\\par\\pard\\ls1\\ilvl1 Part two\\par"
      "\\pard\\ls1\\ilvl2 Piece one\\par\\pard\\ls1\\ilvl2 Piece two\\par\\pard\\ls1\\ilvl3 Bit one\\par"
      "\\pard Lettered.\\par"
      "\\pard{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb a.}}\\fi-360\\li360 Apple tree\\par"
      "\\pard{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb b.}}\\fi-360\\li360 Birch tree\\par"
      "\\pard{\\*\\pn\\pnlvlblt\\pnindent360{\\pntxtb c.1.}}\\fi-360\\li360 Cedar tree\\par"
      "\\pard Parenthesis.\\par"
      "\\pard\\ls2\\ilvl0 First step\\par\\pard\\ls2\\ilvl0 Second step\\par"
      "\\pard Under a bullet.\\par"
      "\\pard\\ls3\\ilvl0 The bullet\\par\\pard\\ls3\\ilvl1 Roman first\\par\\pard\\ls3\\ilvl1 Roman second\\par"
      "\\pard After.\\par}");
  TEditorBench b;
  ASSERT_TRUE(b.Edit->LoadRTF(source));
  b.Edit->Format();
  struct TItem {
    const char* Text;
    const char* Number;
    // What Save a Copy names where the number changes; none: it may not.
    const char* Kind;
  } const entry[] = {{"Chapter one", "1.", nullptr},
                     {"Chapter two", "2.", nullptr},
                     {"Part one", "2.1.", "name the levels above"},
                     {"Part two", "2.2.", "name the levels above"},
                     {"Piece one", "2.2.1.", "name the levels above"},
                     {"Piece two", "2.2.2.", "name the levels above"},
                     {"Bit one", "2.2.2.1.", "name the levels above"},
                     {"Apple tree", "a.", "bullets written as letters"},
                     {"Birch tree", "b.", "bullets written as letters"},
                     {"Cedar tree", "c.1.", "bullets written as letters"},
                     {"First step", "1)", nullptr},
                     {"Second step", "2)", nullptr},
                     {"Roman first", "i.", nullptr},
                     {"Roman second", "ii.", nullptr}};
  std::vector<std::string> items, numbers;
  for (const TItem& i : entry) items.push_back(i.Text), numbers.push_back(i.Number);
  {
    std::vector<std::string> drawn = DrawnMarkers(b.Edit);
    // The bullet of the last list shows no number.
    drawn.erase(std::remove_if(drawn.begin(), drawn.end(),
                               [](const std::string& m) { return m.empty() || m == "\u2022"; }),
                drawn.end());
    ASSERT_EQ(drawn, numbers);
  }

  // Our web pages: each marker as the browser draws it.
  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  for (TvlFileExportFilter format : {ffeHTML, ffeHTMLCSS}) {
    const std::string page = (dir / ("page" + std::to_string(format) + ".html")).string();
    ASSERT_TRUE(exporter->Export(ActionEditorOf(b.Edit), page, format));
    const std::string html = qytest::ReadFileBytes(page);
    for (const TItem& i : entry) {
      if (!i.Kind && std::string(i.Number).back() != ')') continue;
      EXPECT_NE(html.find("list-style-type: '" + std::string(i.Number) + "\\A0'"), std::string::npos)
          << i.Number << " in\n" << html;
    }
  }

  TVLOfficeConverter probe(nullptr);
  probe.DescriptionFile = (dir / "none.ini").string();
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  ASSERT_GE(exports.Count(), 7) << "the set-up installs both converters";
  std::vector<std::string> files;
  std::map<std::string, std::vector<std::string>> asked;
  for (Integer i = 0; i < exports.Count(); ++i) {
    const String mask = exports.GetItem(i)->Filter.substr(0, exports.GetItem(i)->Filter.find(';'));
    const std::string file = (dir / ("copy" + std::to_string(i) + mask.substr(1))).string();
    asked[file] = SaveCopyAsUser(b, file, static_cast<int>(i));
    files.push_back(file);
  }
  std::vector<std::string> office;
  for (const std::string& f : files)
    if (f.ends_with(".docx") || f.ends_with(".doc") || f.ends_with(".odt")) office.push_back(f);
  const std::map<std::string, std::string> officeText = OfficeText(dir, office);
  for (const std::string& file : files) {
    const std::string ext = file.substr(file.rfind('.') + 1);
    std::vector<std::pair<std::string, std::string>> reads;
    if (officeText.count(file)) reads.emplace_back("the office suite", officeText.at(file));
    if (ext != "doc")
      reads.emplace_back("pandoc", Output("pandoc --from=" + std::string(ext == "md" ? "markdown" : ext) +
                                          " --to=plain --wrap=none '" + file + "'"));
    const std::string told = asked[file].empty() ? std::string() : asked[file].front();
    const bool officeCopy = exports.GetItem(static_cast<Integer>(&file - files.data()))->OfficeSuite;
    for (const auto& [reader, text] : reads) {
      SCOPED_TRACE(file + " read by " + reader);
      const std::vector<std::string> found = MarkersBefore(text, items);
      for (size_t k = 0; k < items.size(); ++k) {
        if (found[k] == numbers[k]) continue;
        // pandoc reads a book's HTML, which has no form for the
        // parentheses the book draws, as "1.".
        if (ext == "epub" && numbers[k].back() == ')' && found[k] == numbers[k].substr(0, numbers[k].size() - 1) + ".")
          continue;
        // Nor do pandoc's lists hold the numbers HTML cannot say: it reads
        // them so from any file, the office suite's copies too, which hold
        // them (as the office suite shows).
        if (officeCopy && reader == "pandoc" && entry[k].Kind) continue;
        EXPECT_TRUE(entry[k].Kind && told.find(entry[k].Kind) != std::string::npos)
            << items[k] << ": " << numbers[k] << " shows as " << found[k] << ", told: " << told << "\n" << text;
      }
    }
    // Nothing is said where nothing changes.
    if (!told.empty()) {
      bool changed = false;
      for (const auto& [reader, text] : reads) changed = changed || MarkersBefore(text, items) != numbers;
      EXPECT_TRUE(changed) << file << " told: " << told;
    }
  }
}

}  // namespace
