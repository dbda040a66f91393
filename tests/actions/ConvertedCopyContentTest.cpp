// Save a Copy through every installed converter keeps the whole entry:
// every cell of tables nested two and three deep (with merged cells), and
// paragraphs, list items and cells whose style changes within them stay
// one paragraph each, as the converters' own readers and the office suite
// read the copies back. A nested decimal list stays decimal, and an EPUB
// book has a title.
#include "actions/VLActionsFile.h"
#include "actions/VLActionsInsert.h"
#include "platform/base/CodePages.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/SymbolEncoding.h"
#include "richtext/model/VLMarkerText.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/rtf/VLOfficeCnv.h"
#include "richtext/table/VLTable.h"
#include "richtext/view/VLCopy.h"
#include "support/TestSupport.h"

#include "EditorBench.h"
#include "NestedTablesEntry.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <iostream>
#include <map>
#include <optional>
#include <utility>
#include <numeric>
#include <regex>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Saves b's entry as a copy named file, as Save a Copy does in format
// (through converter index for the converters' entries).
bool SaveCopy(TEditorBench& b, const fs::path& file, TvlFileExportFilter format, int index = -1) {
  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  return exporter->Export(ActionEditorOf(b.Edit), file.string(), format, index);
}

// Saves b's entry as Save a Copy does when the user picks converter index
// in its file dialog; the questions asked, each answered Yes, go to asked.
bool SaveCopyAsUser(TEditorBench& b, const fs::path& file, int index, std::vector<std::string>& asked) {
  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  exporter->Filter = {ffeRTF, ffeOfficeConverters};
  TInteractionScript script;
  script.Do([&](TInteraction& r) {
    r.FileName = file.string();
    r.FilterIndex = 2 + index;
    return mrOk;
  });
  script.Answer(IDYES).Answer(IDYES);
  exporter->Update();
  const bool done = exporter->Execute();
  for (const TInteraction& r : script.Shown)
    if (r.Kind == TInteractionKind::MessageBox) asked.push_back(r.Text);
  return done && fs::exists(file);
}

using nestedentry::AddNestedTables;
using nestedentry::kRuns;
using nestedentry::Output;

// The text of a file for a search: the XML of a packaged document without
// its tags, a Word 97 document's bytes with its 16-bit characters narrowed.
std::string TextOf(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".md") return qytest::ReadFileBytes(file);
  if (ext == ".doc") {
    const std::string bytes = qytest::ReadFileBytes(file);
    std::string narrow;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) narrow += bytes[i + 1] == 0 ? bytes[i] : '\x01';
    return bytes + "\n" + narrow;
  }
  const std::string xml = Output("unzip -p '" + file.string() + "'");
  return std::regex_replace(xml, std::regex("<[^>]*>"), "");
}

TEST(ConvertedCopyContent, EveryRouteKeepsEveryCellAndEveryParagraphWhole) {
  qytest::TempDir dir;
  qytest::WriteFileBytes(dir / "runs.rtf", kRuns);
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  ASSERT_GE(exports.Count(), 7) << "the set-up installs both converters";
  int checked = 0;
  for (Integer i = 0; i < exports.Count(); ++i) {
    const TVLOfficeConverterInfo* info = exports.GetItem(i);
    const bool pandoc = info->ExportCommand.front().find("pandoc") != String::npos;
    const String mask = info->Filter.substr(0, info->Filter.find(';'));
    const std::string ext = mask.substr(1);
    SCOPED_TRACE(info->Name);
    TEditorBench b;
    const Integer bold = b.AddText([](TFontInfo& f) { f.Style.Include(fsBold), f.Standard = false; });
    ASSERT_TRUE(b.Edit->LoadRTF((dir / "runs.rtf").string()));
    AddNestedTables(b.Edit, bold);
    if (HasFatalFailure()) return;
    const fs::path copy = dir / ("copy" + std::to_string(i) + ext);
    ASSERT_TRUE(SaveCopy(b, copy, ffeOfficeConverters, i))
        << info->Name;
    ++checked;

    const std::string text = TextOf(copy);
    for (const std::string& cell : nestedentry::kCells) EXPECT_NE(text.find(cell), std::string::npos) << cell;
    EXPECT_NE(text.find("Nested decimal"), std::string::npos);
    if (!pandoc) continue;

    // Read back: the runs stay inside their paragraph, item and cell.
    if (ext == ".md") {
      for (const char* whole : {"Start **middle** end of sentence.", "-   Item **bold** rest of the item",
                                "Cell start <strong>bold</strong> cell end", "    1.  Nested decimal",
                                "colspan=\"2\"", "rowspan=\"2\""})
        EXPECT_NE(text.find(whole), std::string::npos) << whole << " in\n" << text;
      continue;
    }
    const std::string html = Output("pandoc --wrap=none -t html '" + copy.string() + "'");
    for (const char* whole : {"Start <strong>middle</strong> end of sentence.",
                              "Item <strong>bold</strong> rest of the item", "Cell start <strong>bold</strong> cell end"})
      EXPECT_NE(html.find(whole), std::string::npos) << whole << " in\n" << html;
    EXPECT_EQ(html.find("type=\"a\""), std::string::npos) << html;
    if (ext == ".epub") {
      const std::string opf = Output("unzip -p '" + copy.string() + "' '*.opf'");
      EXPECT_NE(opf.find(">copy" + std::to_string(i) + "</dc:title>"), std::string::npos) << opf;
      // The chapter holds the entry alone, no heading it does not have, in a
      // book whose every part reads whole.
      const std::string chapter = Output("unzip -p '" + copy.string() + "' 'EPUB/text/ch*.xhtml'");
      EXPECT_EQ(chapter.find("<h1"), std::string::npos) << chapter;
      EXPECT_NE(chapter.find("Nested decimal"), std::string::npos);
      EXPECT_NE(Output("unzip -t '" + copy.string() + "' 2>&1").find("No errors detected"), std::string::npos);
    }
    if (ext == ".docx") {
      // And as the office suite reads it.
      const fs::path out = dir / "read";
      Output("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
             " --headless --convert-to txt:Text --outdir '" + out.string() + "' '" + copy.string() + "' 2>&1");
      const std::string read = qytest::ReadFileBytes(out / copy.filename().replace_extension(".txt"));
      for (const char* whole : {"Start middle end of sentence.", "Item bold rest of the item"})
        EXPECT_NE(read.find(whole), std::string::npos) << whole << " in\n" << read;
    }
  }
  EXPECT_EQ(checked, exports.Count());
}

// The blocks of text a reader finds in a file: pandoc's HTML of it with the
// markup of runs dropped, cut at every other tag and at line ends.
std::vector<std::string> Blocks(const fs::path& file, const std::string& reader) {
  std::string html = Output("pandoc --wrap=none -f " + reader + " -t html '" + file.string() + "' 2>&1");
  html = std::regex_replace(html, std::regex("</?(strong|em|span|a|b|i|u|s|sup|sub|small|mark|ins|del)( [^>]*)?>"), "");
  std::vector<std::string> blocks;
  std::string piece;
  bool inTag = false;
  for (char c : html + "\n") {
    if (c == '<' || c == '>' || c == '\n') {
      if (!inTag && piece.find_first_not_of(" ") != std::string::npos) blocks.push_back(piece);
      piece.clear();
      inTag = c == '<';
      continue;
    }
    if (!inTag) piece += c;
  }
  return blocks;
}

// The lines of a text file, cut at tabs too (between a table's cells).
std::vector<std::string> TextBlocks(const std::string& text) {
  std::vector<std::string> blocks;
  std::string piece;
  for (char c : text + "\n") {
    if (c == '\n' || c == '\r' || c == '\t') {
      if (!piece.empty()) blocks.push_back(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  return blocks;
}

// Whether paragraph is one of blocks; where a format writes list markers as
// text, it may follow a marker and blanks.
bool Holds(const std::vector<std::string>& blocks, const std::string& paragraph, bool markersAsText) {
  return std::any_of(blocks.begin(), blocks.end(), [&](const std::string& b) {
    const size_t at = b.size() - std::min(b.size(), paragraph.size());
    return b == paragraph || (markersAsText && at > 0 && b.compare(at, std::string::npos, paragraph) == 0 &&
                              std::isspace(static_cast<unsigned char>(b[at - 1])));
  });
}

// Each paragraph of the entry is one block of blocks, blanks included, and
// no blank became a hard one.
void ExpectEveryParagraph(const std::vector<std::string>& entry, const std::vector<std::string>& blocks,
                          bool markersAsText = false) {
  std::string all;
  for (const std::string& block : blocks) all += "[" + block + "]";
  for (const std::string& paragraph : entry) {
    if (paragraph.empty()) continue;
    EXPECT_TRUE(Holds(blocks, paragraph, markersAsText)) << paragraph << " in\n" << all;
  }
  EXPECT_EQ(all.find("\xC2\xA0"), std::string::npos) << all;
}

// Every route's copy read back: each paragraph of the entry (in the text,
// in list items, in the cells of tables three deep, two in a merged cell)
// is one block there, character for character, blanks included; a blank
// beside a change of style stays a blank. pandoc reads the copies, except
// RTF, Word 97 and OpenDocument files (its readers there leave nested
// tables out, or have none), which the office suite turns into web pages
// first; a text file is read as it is.
TEST(ConvertedCopyContent, EveryCopyReadBackHoldsEachParagraphAsTheEntryHasIt) {
  qytest::TempDir dir;
  qytest::WriteFileBytes(dir / "runs.rtf", kRuns);
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  struct TRoute {
    std::string Name, Ext;
    TvlFileExportFilter Format;
    int Index;
  };
  std::vector<TRoute> routes = {{"web page with styles", ".htm", ffeHTMLCSS, -1},
                                {"web page", ".html", ffeHTML, -1},
                                {"RTF", ".rtf", ffeRTF, -1},
                                {"text", ".txt", ffeTextANSI, -1}};
  for (Integer i = 0; i < exports.Count(); ++i) {
    const String mask = exports.GetItem(i)->Filter.substr(0, exports.GetItem(i)->Filter.find(';'));
    routes.push_back({exports.GetItem(i)->Name, mask.substr(1), ffeOfficeConverters, i});
  }
  ASSERT_GE(routes.size(), 8u) << "the set-up installs both converters";
  std::vector<std::string> entry;
  std::vector<std::pair<fs::path, std::string>> byOffice;
  for (const TRoute& route : routes) {
    SCOPED_TRACE(route.Name);
    TEditorBench b;
    const Integer bold = b.AddText([](TFontInfo& f) { f.Style.Include(fsBold), f.Standard = false; });
    ASSERT_TRUE(b.Edit->LoadRTF((dir / "runs.rtf").string()));
    AddNestedTables(b.Edit, bold);
    if (HasFatalFailure()) return;
    if (entry.empty()) nestedentry::Paragraphs(*b.Edit->VLData(), entry);
    const fs::path copy = dir / ("copy" + std::to_string(&route - routes.data()) + route.Ext);
    ASSERT_TRUE(SaveCopy(b, copy, route.Format, route.Index));
    const std::string ext = copy.extension().string();
    if (ext == ".odt" || ext == ".rtf" || ext == ".doc") byOffice.emplace_back(copy, route.Name);
    else if (ext == ".txt") ExpectEveryParagraph(entry, TextBlocks(qytest::ReadFileBytes(copy)), true);
    else ExpectEveryParagraph(entry, Blocks(copy, ext == ".md" ? "markdown" : ext == ".htm" || ext == ".html" ? "html" : ext.substr(1)));
  }
  ASSERT_NE(std::find(entry.begin(), entry.end(), "Outer12"), entry.end());
  ASSERT_FALSE(byOffice.empty());
  const fs::path read = dir / "read";
  std::string files;
  for (const auto& [copy, name] : byOffice) files += " '" + copy.string() + "'";
  Output("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
         " --headless --convert-to html --outdir '" + read.string() + "'" + files + " 2>&1");
  for (const auto& [copy, name] : byOffice) {
    SCOPED_TRACE(name);
    ExpectEveryParagraph(entry, Blocks(read / copy.filename().replace_extension(".html"), "html"));
  }
}

// The deepest table in data (1 for a table in the text, 0 for none).
int TableDepth(TCustomVLData& data) {
  int depth = 0;
  for (Integer i = 0; i < data.GetItemCount(); ++i)
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i)))
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) depth = std::max(depth, 1 + TableDepth(*cell));
  return depth;
}

// The program's own Markdown copy, brought back with Insert > File: its
// tables come back as tables, nested as they were, with each paragraph of
// the entry where it was.
TEST(ConvertedCopyContent, TheMarkdownCopyInsertedComesBackWithItsTables) {
  qytest::TempDir dir;
  qytest::WriteFileBytes(dir / "runs.rtf", kRuns);
  const auto markdown = [](TVLOfficeCnvList& list) {
    for (Integer i = 0; i < list.Count(); ++i)
      if (list.GetItem(i)->Filter.rfind("*.md;", 0) == 0) return i;
    return -1;
  };
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  const int out = markdown(probe.GetExportConverters()), in = markdown(probe.GetImportConverters());
  ASSERT_GE(out, 0);
  ASSERT_GE(in, 0);
  const fs::path copy = dir / "copy.md";
  std::vector<std::string> entry;
  {
    TEditorBench b;
    const Integer bold = b.AddText([](TFontInfo& f) { f.Style.Include(fsBold), f.Standard = false; });
    ASSERT_TRUE(b.Edit->LoadRTF((dir / "runs.rtf").string()));
    AddNestedTables(b.Edit, bold);
    if (HasFatalFailure()) return;
    nestedentry::Paragraphs(*b.Edit->VLData(), entry);
    ASSERT_TRUE(SaveCopy(b, copy, ffeOfficeConverters, out));
  }
  TEditorBench b;
  TEditorBench::Fill(b.Edit, "");
  b.Edit->SetCaret(0, 0);
  auto* action = new TvlActionInsertFile(b.Form);
  action->SetControl(b.Edit);
  action->Filter = {ffiOfficeConverters};
  TInteractionScript script;
  script.Do([&](TInteraction& r) {
    r.FileName = copy.string();
    r.FilterIndex = 1 + in;
    return mrOk;
  });
  action->Update();
  ASSERT_TRUE(action->Execute());
  EXPECT_EQ(script.Unexpected, 0);
  EXPECT_EQ(script.Shown.size(), 1u);
  EXPECT_EQ(TableDepth(*b.Edit->VLData()), 3);
  // A list item comes back a list item, its number no text of the paragraph.
  std::vector<std::string> back;
  nestedentry::Paragraphs(*b.Edit->VLData(), back);
  ExpectEveryParagraph(entry, back);
  TVLMarkerList* markers = b.Edit->VLData()->GetMarkers(false);
  EXPECT_TRUE(markers && markers->Count() > 0);
  // No cell's text stands outside its table.
  for (Integer i = 0; i < b.Edit->ItemCount(); ++i) EXPECT_NE(b.Edit->GetItemTextUtf8(i).rfind("Outer", 0), 0u) << i;
}

// The paragraphs of a document converter's copy as its file holds them:
// the text of each paragraph element (Word, OpenDocument with its counted
// blanks, the book's XHTML) or each block of a Markdown file, where an empty
// paragraph is one in HTML.
std::vector<std::string> FileParagraphs(const fs::path& file) {
  const std::string ext = file.extension().string();
  std::string text;
  std::regex paragraph;
  if (ext == ".md") {
    text = std::regex_replace(qytest::ReadFileBytes(file), std::regex("<p></p>"), "<p/>");
    text = std::regex_replace(text, std::regex("&#32;"), " ");
    text = std::regex_replace("\n\n" + text + "\n\n", std::regex("\n\n+"), "\n\n\n");
    paragraph = std::regex("\n\n([^\n]*)(?=\n\n)");
  } else if (ext == ".docx") {
    text = Output("unzip -p '" + file.string() + "' word/document.xml");
    paragraph = std::regex("<w:p>(.*?)</w:p>|<w:p/>");
  } else if (ext == ".odt") {
    text = Output("unzip -p '" + file.string() + "' content.xml");
    text = std::regex_replace(text, std::regex("<text:s/>"), " ");
    for (int n = 9; n > 1; --n)
      text = std::regex_replace(text, std::regex("<text:s text:c=\"" + std::to_string(n) + "\" ?/>"),
                                std::string(static_cast<size_t>(n), ' '));
    text = std::regex_replace(text, std::regex("<text:s text:c=\"1\" ?/>"), " ");
    paragraph = std::regex("<text:p[^>]*>(.*?)</text:p>|<text:p[^>]*/>");
  } else {
    text = Output("unzip -p '" + file.string() + "' 'EPUB/text/*.xhtml'");
    paragraph = std::regex("<p>(.*?)</p>");
  }
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), paragraph); it != std::sregex_iterator(); ++it) {
    std::string p = std::regex_replace((*it)[1].str(), std::regex("<[^>]*>"), "");
    out.push_back(p == "<p/>" ? std::string() : p);
  }
  return out;
}

int ConverterOf(TVLOfficeCnvList& list, const String& mask, bool pandoc, bool import);
void InsertThroughImportConverter(TEditorBench& back, const fs::path& file, int in, std::vector<std::string>* told,
                                  TvlFileImportFilter own);

// An entry with empty paragraphs, blanks at a paragraph's start and end and
// a doubled blank: every copy through the document converter holds each
// paragraph with the blanks it has (Markdown as character references, a
// book in a span that keeps them), no no-break space stands in for a
// blank, and an empty paragraph stays an empty paragraph. The
// OpenDocument copy inserted through the converter's own reader brings
// every blank back.
TEST(ConvertedCopyContent, PandocCopiesKeepBlanksAndEmptyParagraphsAsTyped) {
  qytest::TempDir dir;
  TEditorBench b;
  ASSERT_TRUE(b.Edit->LoadRTF((qytest::SourceDir() / "tests/actions/data/rtf-blanks-empty-paragraphs.rtf").string()));
  b.Edit->Format();
  std::vector<std::string> entry;
  nestedentry::Paragraphs(*b.Edit->VLData(), entry);
  ASSERT_EQ(entry, (std::vector<std::string>{"one", "", " two", "three ", "four  five"}));
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  int checked = 0;
  for (Integer i = 0; i < exports.Count(); ++i) {
    const TVLOfficeConverterInfo* info = exports.GetItem(i);
    if (info->ExportCommand.front().find("pandoc") == String::npos) continue;
    SCOPED_TRACE(info->Name);
    const String mask = info->Filter.substr(0, info->Filter.find(';'));
    const fs::path copy = dir / ("copy" + mask.substr(1));
    ASSERT_TRUE(SaveCopy(b, copy, ffeOfficeConverters, i));
    ++checked;
    EXPECT_EQ(FileParagraphs(copy), entry);
    EXPECT_EQ(TextOf(copy).find("\xC2\xA0"), std::string::npos);
    if (copy.extension() != ".odt") continue;
    TEditorBench back;
    std::vector<std::string> told;
    InsertThroughImportConverter(back, copy, ConverterOf(probe.GetImportConverters(), "*.odt", true, true), &told,
                                 ffiOfficeConverters);
    std::vector<std::string> read;
    nestedentry::Paragraphs(*back.Edit->VLData(), read);
    EXPECT_EQ(read, entry);
    EXPECT_TRUE(told.empty()) << told.front();
  }
  EXPECT_EQ(checked, 4);
}

// The tables of a document as a text: each table's size, each cell by its
// place and each paragraph's text (outside the tables too, withText),
// indented by depth.
std::string TableShape(TCustomVLData& data, int depth = 0, bool withText = true) {
  std::string out;
  const std::string indent(static_cast<size_t>(depth) * 2, ' ');
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i))) {
      out += indent + "table " + std::to_string(table->RowCount()) + "x" + std::to_string(table->ColCount()) + "\n";
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c))
            out += indent + " cell " + std::to_string(r) + "," + std::to_string(c) + "\n" + TableShape(*cell, depth + 1);
    } else if ((withText || depth > 0) && data.GetItem(i)->StyleNo >= 0 && !data.GetItemTextA(i).empty()) {
      out += indent + "  " + data.GetItemTextA(i) + "\n";
    }
  }
  return out;
}

// Inserts file into an empty editor by Insert > File through import
// converter in (or the program's own format), as the user picks it in the
// file dialog. The messages shown go to told; without told, none may be.
void InsertThroughImportConverter(TEditorBench& back, const fs::path& file, int in,
                                  std::vector<std::string>* told = nullptr,
                                  TvlFileImportFilter own = ffiOfficeConverters) {
  TEditorBench::Fill(back.Edit, "");
  auto* action = new TvlActionInsertFile(back.Form);
  action->SetControl(back.Edit);
  action->Filter = {own};
  TInteractionScript script;
  script.Do([&](TInteraction& r) {
    r.FileName = file.string();
    r.FilterIndex = own == ffiOfficeConverters ? 1 + in : 1;
    return mrOk;
  });
  script.Answer(IDOK).Answer(IDOK);
  action->Update();
  ASSERT_TRUE(action->Execute());
  std::vector<std::string> messages;
  for (const TInteraction& r : script.Shown)
    if (r.Kind == TInteractionKind::MessageBox) messages.push_back(r.Text);
  if (told) *told = messages;
  else EXPECT_TRUE(messages.empty()) << messages.front();
}

// The office suite's Word copy of an entry whose merged cell holds a table
// with another table in one of its cells, inserted again through the
// document converter's Word entry: every table comes back nested where it
// was, with its own rows, columns and merged cell. (The office suite's own
// Word entry reads it through its RTF, which loses the inner tables'
// shape: the README says so.)
TEST(ConvertedCopyContent, AWordCopyOfTablesNestedInAMergedCellComesBackNestedThroughPandoc) {
  qytest::TempDir dir;
  TEditorBench b;
  TEditorBench::Fill(b.Edit, "Before.");
  VLRegisterTableItem();
  auto outer = TVLTableItemInfo::CreateEx(2, 3, b.Edit->VLData());
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 3; ++c) outer->GetCell(r, c)->SetItemTextA(0, "Outer" + std::to_string(r) + std::to_string(c));
  ASSERT_TRUE(outer->MergeCells(0, 0, 1, 2, true));
  TVLTableCellData* host = outer->GetCell(0, 0);
  auto middle = TVLTableItemInfo::CreateEx(2, 2, host);
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 2; ++c) middle->GetCell(r, c)->SetItemTextA(0, "Middle" + std::to_string(r) + std::to_string(c));
  TVLTableCellData* deepHost = middle->GetCell(1, 1);
  auto deep = TVLTableItemInfo::CreateEx(2, 2, deepHost);
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 2; ++c) deep->GetCell(r, c)->SetItemTextA(0, "Deep" + std::to_string(r) + std::to_string(c));
  deepHost->AddItem("", deep.release());
  host->AddItem("", middle.release());
  b.Edit->AddItem("", outer.release());
  b.Edit->AddTextItem("After.", 0, 0);
  b.Edit->Format();
  const std::string shape = TableShape(*b.Edit->VLData());
  ASSERT_EQ(TableDepth(*b.Edit->VLData()), 3);

  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  int out = -1, in = -1;
  for (Integer i = 0; i < probe.GetExportConverters().Count(); ++i) {
    const TVLOfficeConverterInfo* info = probe.GetExportConverters().GetItem(i);
    if (info->Filter == "*.docx" && info->ExportCommand.front().find("pandoc") == String::npos) out = i;
  }
  for (Integer i = 0; i < probe.GetImportConverters().Count(); ++i) {
    const TVLOfficeConverterInfo* info = probe.GetImportConverters().GetItem(i);
    if (info->Filter == "*.docx" && info->ImportCommand.front().find("pandoc") != String::npos) in = i;
  }
  ASSERT_GE(out, 0) << "the set-up installs the office suite";
  ASSERT_GE(in, 0) << "the set-up installs the document converter";
  const fs::path copy = dir / "nested.docx";
  ASSERT_TRUE(SaveCopy(b, copy, ffeOfficeConverters, out));

  TEditorBench back;
  InsertThroughImportConverter(back, copy, in);
  EXPECT_EQ(TableShape(*back.Edit->VLData()), shape);
}

// The top-level tables of a document, each as the texts of its cells that
// hold any, joined with "|" (the OpenDocument reader adds an empty heading
// row).
std::vector<std::string> TopTables(TCustomVLData& data) {
  std::vector<std::string> tables;
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i));
    if (!table) continue;
    std::string texts;
    for (Integer r = 0; r < table->RowCount(); ++r)
      for (Integer c = 0; c < table->ColCount(); ++c)
        if (TVLTableCellData* cell = table->GetCell(r, c))
          for (Integer j = 0; j < cell->GetItemCount(); ++j) {
            const std::string text = cell->GetItemOptions(j) & vlioUnicode
                                         ? WideToUtf8(RawUnicodeToWide(cell->GetItemTextA(j)))
                                         : std::string(cell->GetItemTextA(j));
            if (!text.empty()) texts += (texts.empty() ? "" : "|") + text;
          }
    tables.push_back(texts);
  }
  return tables;
}

// The tables in the first cell of data's first table, as TopTables gives
// them; none when there is no such table.
std::vector<std::string> TablesInFirstCell(TCustomVLData& data) {
  for (Integer i = 0; i < data.GetItemCount(); ++i)
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i)))
      if (TVLTableCellData* cell = table->GetCell(0, 0)) return TopTables(*cell);
  return {};
}

// Two tables one empty paragraph apart (a 1 x 1 table, then a 1 x 2 one),
// in the text and in a table's cell: the document converter's Word,
// OpenDocument and Markdown copies, inserted back through the same
// converter, bring back two tables, not one. (Its readers drop the empty
// paragraph between them; the OpenDocument reader drops tables in a cell.)
TEST(ConvertedCopyContent, TwoTablesAnEmptyParagraphApartComeBackAsTwoThroughPandoc) {
  qytest::TempDir dir;
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  const auto pandocEntry = [](TVLOfficeCnvList& list, const String& mask, bool import) {
    for (Integer i = 0; i < list.Count(); ++i) {
      const TVLOfficeConverterInfo* info = list.GetItem(i);
      const auto& command = import ? info->ImportCommand : info->ExportCommand;
      if (!command.empty() && command.front().find("pandoc") != String::npos &&
          (info->Filter == mask || info->Filter.rfind(mask + ";", 0) == 0))
        return static_cast<int>(i);
    }
    return -1;
  };
  const std::vector<std::string> two = {"A", "B|C"};
  for (const bool inCell : {false, true})
    for (const char* mask : {"*.docx", "*.odt", "*.md"}) {
      SCOPED_TRACE(std::string(mask) + (inCell ? " in a cell" : " in the text"));
      const int out = pandocEntry(probe.GetExportConverters(), mask, false);
      const int in = pandocEntry(probe.GetImportConverters(), mask, true);
      ASSERT_GE(out, 0) << "the set-up installs the document converter";
      ASSERT_GE(in, 0);
      const auto tables = [inCell](TCustomVLData& d) { return inCell ? TablesInFirstCell(d) : TopTables(d); };
      TEditorBench b;
      ASSERT_TRUE(b.Edit->LoadRTF((qytest::SourceDir() / "tests/actions/data" /
                                   (inCell ? "rtf-two-tables-an-empty-paragraph-apart-in-a-cell.rtf"
                                           : "rtf-two-tables-an-empty-paragraph-apart.rtf"))
                                      .string()));
      ASSERT_EQ(tables(*b.Edit->VLData()), two);
      const fs::path copy = dir / (std::string(inCell ? "cell" : "text") + (mask + 1));
      ASSERT_TRUE(SaveCopy(b, copy, ffeOfficeConverters, out));

      TEditorBench back;
      InsertThroughImportConverter(back, copy, in);
      EXPECT_EQ(tables(*back.Edit->VLData()), two);
    }
}

// The entry's words, paragraph by paragraph (cells at any depth included).
std::vector<std::string> Words(TCustomVLData& data) {
  std::vector<std::string> paragraphs, words;
  nestedentry::Paragraphs(data, paragraphs);
  for (const std::string& p : paragraphs) {
    std::string word;
    for (char c : p + " ") {
      if (c != ' ' && c != '\t') word += c;
      else if (!word.empty()) words.push_back(word), word.clear();
    }
  }
  return words;
}

// The words of words that are not among back, each as often as it is missing.
std::vector<std::string> MissingWords(const std::vector<std::string>& words, const std::vector<std::string>& back) {
  std::map<std::string, int> count;
  for (const std::string& w : back) ++count[w];
  std::vector<std::string> missing;
  for (const std::string& w : words)
    if (--count[w] < 0) missing.push_back(w);
  return missing;
}

// The index of the converter of the list with the mask whose command is
// pandoc's (or not), -1 when there is none.
int ConverterOf(TVLOfficeCnvList& list, const String& mask, bool pandoc, bool import) {
  for (Integer i = 0; i < list.Count(); ++i) {
    const TVLOfficeConverterInfo* info = list.GetItem(i);
    const auto& command = import ? info->ImportCommand : info->ExportCommand;
    if (!command.empty() && (command.front().find("pandoc") != String::npos) == pandoc &&
        (";" + info->Filter + ";").find(";" + mask + ";") != String::npos)
      return static_cast<int>(i);
  }
  return -1;
}

// PATH holds the document converter alone while it lives: the office suite
// is not installed, as the program sees it.
class TPandocAloneOnPath {
public:
  explicit TPandocAloneOnPath(const fs::path& folder) : FPath(std::getenv("PATH") ? std::getenv("PATH") : "") {
    std::string pandoc = Output("command -v pandoc");
    while (!pandoc.empty() && std::isspace(static_cast<unsigned char>(pandoc.back()))) pandoc.pop_back();
    fs::create_directories(folder);
    std::error_code ec;
    fs::create_symlink(pandoc, folder / "pandoc", ec);
    setenv("PATH", folder.c_str(), 1);
  }
  ~TPandocAloneOnPath() { setenv("PATH", FPath.c_str(), 1); }
  TPandocAloneOnPath(const TPandocAloneOnPath&) = delete;
  TPandocAloneOnPath& operator=(const TPandocAloneOnPath&) = delete;

private:
  std::string FPath;
};

// The document converter's OpenDocument copy of tables nested three deep,
// inserted through its own OpenDocument entry (whose reader leaves nested
// tables out): with the office suite installed, its converter reads the
// file and every table comes in nested with every word; with the document
// converter alone, what came in is inserted and the user is told how many
// of the file's words could not be read.
TEST(ConvertedCopyContent, AnOpenDocumentCopyOfNestedTablesComesInWholeOrTellsWhatWasNotRead) {
  qytest::TempDir dir;
  qytest::WriteFileBytes(dir / "runs.rtf", kRuns);
  const fs::path copy = dir / "nested.odt";
  std::vector<std::string> words;
  {
    TVLOfficeConverter probe(nullptr);
    probe.ExcludeHTMLExportConverter = true;
    const int out = ConverterOf(probe.GetExportConverters(), "*.odt", true, false);
    ASSERT_GE(out, 0) << "the set-up installs the document converter";
    TEditorBench b;
    const Integer bold = b.AddText([](TFontInfo& f) { f.Style.Include(fsBold), f.Standard = false; });
    ASSERT_TRUE(b.Edit->LoadRTF((dir / "runs.rtf").string()));
    AddNestedTables(b.Edit, bold);
    if (HasFatalFailure()) return;
    words = Words(*b.Edit->VLData());
    ASSERT_TRUE(SaveCopy(b, copy, ffeOfficeConverters, out));
  }
  for (const bool office : {true, false}) {
    SCOPED_TRACE(office ? "with the office suite" : "with the document converter alone");
    std::optional<TPandocAloneOnPath> alone;
    if (!office) alone.emplace(dir / "bin");
    TVLOfficeConverter probe(nullptr);
    const int in = ConverterOf(probe.GetImportConverters(), "*.odt", true, true);
    ASSERT_GE(in, 0);
    ASSERT_EQ(ConverterOf(probe.GetImportConverters(), "*.odt", false, true) >= 0, office);
    TEditorBench back;
    std::vector<std::string> told;
    InsertThroughImportConverter(back, copy, in, &told);
    alone.reset();
    const size_t missing = MissingWords(words, Words(*back.Edit->VLData())).size();
    if (office) {
      EXPECT_TRUE(told.empty()) << told.front();
      EXPECT_EQ(missing, 0u);
      EXPECT_EQ(TableDepth(*back.Edit->VLData()), 3);
    } else {
      // The words of the middle and the deep table, and no other.
      const size_t nested = std::count_if(words.begin(), words.end(), [](const std::string& w) {
        return w.rfind("Middle", 0) == 0 || w.rfind("Deep", 0) == 0;
      });
      EXPECT_EQ(missing, nested);
      ASSERT_EQ(told.size(), 1u);
      EXPECT_NE(told[0].find(std::to_string(missing) + " of the " + std::to_string(words.size()) + " words"),
                std::string::npos)
          << told[0];
      EXPECT_NE(told[0].find("tables that stand in another table's cells"), std::string::npos) << told[0];
    }
  }
}

// Paragraphs as a list for a message: "[one][two]".
std::string Listed(const std::vector<std::string>& paragraphs) {
  std::string all;
  for (const std::string& p : paragraphs) all += "[" + p + "]";
  return all;
}

// Text that smart punctuation would change ("--", "---", "...", straight
// and curly quotes), a typed "&amp;", and paragraphs that start or hold what
// would be Markdown's markup (a colon first makes the paragraph before a
// term), in the text and in the cells of tables two deep (cells are HTML in
// Markdown, read as Markdown): every copy through a converter, read by
// pandoc's reader of its kind (Markdown's with smart punctuation) and
// inserted back through every converter that reads it, holds each
// paragraph as typed.
TEST(ConvertedCopyContent, DashesQuotesAndDotsStayAsTypedThroughEveryConverter) {
  qytest::TempDir dir;
  const std::vector<std::string> typed = {
      "Pages 10--12, a pause --- then \"quoted\" and 'single'; don't... end",
      "fish &amp; chips",
      ": a colon first",
      ":",
      "::",
      "| a bar first",
      "- not an item",
      "1. not a number",
      "*not emphasis*, [not](a link), a_b_c and # no heading",
      "\u201c[\u4e3b\u8981]\u201d, \u2018[one]\u2019 and \u201cquoted\u201d",
      "\u201d closes, \u2019tis, x\u201c[y]\u201dz and \u2018 alone",
      "don\u2019t, it\u2019s the dogs\u2019 bowl: \u201cI don\u2019t\u201d, \u2018we\u2019d\u2019",
      "the \u201880s"};
  TEditorBench b;
  b.Text(0).Unicode = true;  // for the text outside code page 1252
  const auto raw = [](const std::string& text) { return WideToRawUnicode(Utf8ToWide(text)); };
  TEditorBench::Fill(b.Edit, typed[0]);
  VLRegisterTableItem();
  auto outer = TVLTableItemInfo::CreateEx(1, 2, b.Edit->VLData());
  auto inner = TVLTableItemInfo::CreateEx(1, 1, outer->GetCell(0, 1));
  for (TVLTableCellData* cell : {outer->GetCell(0, 0), inner->GetCell(0, 0)}) {
    cell->SetItemTextA(0, raw(typed[0]));
    for (size_t n = 1; n < typed.size(); ++n) cell->AddTextItem(raw(typed[n]), 0, 0);
  }
  outer->GetCell(0, 1)->AddItem("", inner.release());
  b.Edit->AddItem("", outer.release());
  for (size_t n = 1; n < typed.size(); ++n) b.Edit->AddTextItem(typed[n], 0, 0);
  b.Edit->Format();
  std::vector<std::string> entry;
  nestedentry::Paragraphs(*b.Edit->VLData(), entry);
  // The empty one a cell starts with before its table is none to a reader.
  entry.erase(std::remove(entry.begin(), entry.end(), std::string()), entry.end());
  ASSERT_EQ(std::count(entry.begin(), entry.end(), typed[0]), 3) << Listed(entry);
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  TVLOfficeCnvList& imports = probe.GetImportConverters();
  int pairs = 0;
  for (Integer i = 0; i < exports.Count(); ++i) {
    const TVLOfficeConverterInfo* info = exports.GetItem(i);
    SCOPED_TRACE(info->Name);
    const std::string ext = info->Filter.substr(1, info->Filter.find(';') - 1);
    const fs::path copy = dir / ("copy" + std::to_string(i) + ext);
    ASSERT_TRUE(SaveCopy(b, copy, ffeOfficeConverters, static_cast<int>(i)));
    // Each paragraph as often as the entry has it (pandoc's HTML escapes
    // the ampersand).
    if (ext == ".md" || ext == ".docx" || ext == ".epub") {
      std::vector<std::string> asHTML = entry;
      for (std::string& p : asHTML) p = std::regex_replace(p, std::regex("&"), "&amp;");
      const std::vector<std::string> changed = MissingWords(asHTML, Blocks(copy, ext == ".md" ? "markdown" : ext.substr(1)));
      EXPECT_EQ(Listed(changed), "") << "the copy reads otherwise than the entry";
    }
    for (Integer r = 0; r < imports.Count(); ++r) {
      if ((";" + imports.GetItem(r)->Filter + ";").find(";*" + ext + ";") == String::npos) continue;
      SCOPED_TRACE("inserted through " + imports.GetItem(r)->Name);
      TEditorBench back;
      std::vector<std::string> told;
      InsertThroughImportConverter(back, copy, static_cast<int>(r), &told);
      std::vector<std::string> read;
      nestedentry::Paragraphs(*back.Edit->VLData(), read);
      const std::vector<std::string> changed = MissingWords(entry, read);
      EXPECT_EQ(Listed(changed), "") << "the copy comes back otherwise than the entry";
      ++pairs;
    }
  }
  EXPECT_GE(pairs, 9) << "the set-up installs both converters";
}

// Tables two deep for the route sweep: a 2 x 3 table whose last column is
// one merged cell, its first cell holding a 3 x 2 table whose last row is.
void AddTwoDeepTables(TVellumEdit* edit) {
  VLRegisterTableItem();
  auto outer = TVLTableItemInfo::CreateEx(2, 3, edit->VLData());
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 3; ++c) outer->GetCell(r, c)->SetItemTextA(0, "Top" + std::to_string(r) + std::to_string(c));
  ASSERT_TRUE(outer->MergeCells(0, 2, 1, 2, true));
  TVLTableCellData* host = outer->GetCell(1, 0);
  auto inner = TVLTableItemInfo::CreateEx(3, 2, host);
  for (Integer r = 0; r < 3; ++r)
    for (Integer c = 0; c < 2; ++c) inner->GetCell(r, c)->SetItemTextA(0, "Inner" + std::to_string(r) + std::to_string(c));
  ASSERT_TRUE(inner->MergeCells(2, 0, 2, 1, true));
  host->AddItem("", inner.release());
  edit->AddItem("", outer.release());
  edit->AddTextItem("Below the table.", 0, 0);
  edit->Format();
}

// The VLF options of the program's entry editor: styles go with a copy,
// and an unknown style is read as the first one.
void AsTheEntryEditor(TVellumEdit* edit) {
  edit->VLFOptions = TVLFOptions{vlfoSavePicturesBody, vlfoSaveControlsBody, vlfoIgnoreUnknownPicFmt,
                                 vlfoIgnoreUnknownCtrls, vlfoConvUnknownStylesToZero, vlfoConvLargeImageIdxToZero,
                                 vlfoSaveBinary, vlfoSaveBack, vlfoLoadBack, vlfoSaveTextStyles,
                                 vlfoSaveParaStyles, vlfoSaveLayout, vlfoLoadLayout};
}

// An entry of lists whose items stand apart (upper-case Roman, "a)"
// letters, numbers with a lower-case Roman second level, one of its items
// after a paragraph; items and the paragraphs between them aligned left,
// right, centred and justified, indented and spaced; lower-case Roman under
// a bullet), a "1)" list, a "1. / a. / i." outline whose third level
// stands under the second of two lettered lists, a "(a)" list with a "(i)"
// second level, a list restarted by an override after a paragraph
// ("1. 2.", then "1. 2."), a list whose second levels are lists of their
// own, one lettered and one Roman, a legal list ("2.1.") restarted by an
// override at its second level ("2.3.", then "2.1. 2.2.", then "3."), an italic, a bold and a
// bold italic word with one letter in another font, subscripts and a
// superscript, a line break, Symbol font text, a typed "&amp;", a "|" that
// starts a paragraph, runs of blanks, one paragraph that starts with
// blanks, and a table whose cell holds a bulleted and a numbered list, an
// "a)" list and a "(a)" list with a "(i)" second level.
const char kListsEntry[] =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}{\\f2 Times New Roman;}}{\\*\\listtable"
    "{\\list{\\listlevel\\levelnfc1\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "\\listid1}"
    "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "\\listid2}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid3}"
    "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\li720\\fi-360}\\listid4}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "\\listid5}"
    "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid6}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "\\listid7}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}"
    "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'02.;}{\\levelnumbers\\'01;}\\li2160\\fi-360}"
    "\\listid8}"
    "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'03(\\'01);}{\\levelnumbers\\'02;}\\li1440\\fi-360}"
    "\\listid9}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "\\listid10}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid11}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\li1440\\fi-360}\\listid12}"
    "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'02\\'00);}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "\\listid13}"
    "{\\list{\\listlevel\\levelnfc4\\levelstartat1{\\leveltext\\'03(\\'00);}{\\levelnumbers\\'02;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc2\\levelstartat1{\\leveltext\\'03(\\'01);}{\\levelnumbers\\'02;}\\li1440\\fi-360}"
    "\\listid14}"
    "{\\list{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}\\li720\\fi-360}"
    "{\\listlevel\\levelnfc0\\levelstartat1\\levellegal1{\\leveltext\\'04\\'00.\\'01.;}{\\levelnumbers\\'01\\'03;}"
    "\\li1440\\fi-360}\\listid15}}"
    "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}"
    "{\\listoverride\\listid3\\ls3}{\\listoverride\\listid4\\ls4}{\\listoverride\\listid5\\ls5}"
    "{\\listoverride\\listid6\\ls6}{\\listoverride\\listid7\\ls7}{\\listoverride\\listid8\\ls8}"
    "{\\listoverride\\listid9\\ls9}{\\listoverride\\listid10\\ls10}"
    "{\\listoverride\\listid10\\listoverridecount1{\\lfolevel\\listoverridestartat\\levelstartat1}\\ls11}"
    "{\\listoverride\\listid11\\ls12}{\\listoverride\\listid12\\ls13}"
    "{\\listoverride\\listid13\\ls14}{\\listoverride\\listid14\\ls15}{\\listoverride\\listid15\\ls16}"
    "{\\listoverride\\listid15\\listoverridecount2{\\lfolevel}{\\lfolevel\\listoverridestartat\\levelstartat1}\\ls17}}"
    "\\pard Water is H{\\sub 2}O and x{\\sub i} counts; the 45{\\super th} vertebrae are long.\\par"
    "\\pard alpha\\line beta gamma\\par"
    "\\pard Greek {\\f1 wSmy} letters, fish &amp; chips, and  two   blanks.\\par"
    "\\pard | a bar first\\par"
    "\\pard     {\\b Bold text.} after four blanks\\par\\pard E = mc{\\super 2}, {\\b H{\\sub 2}O}\\par"
    "\\pard a  two   three    four\\par"
    "\\pard\\ls1\\ilvl0\\ql Align left\\par\\pard\\qc\\li1440\\sb240 A paragraph between.\\par"
    "\\pard\\ls1\\ilvl0\\qr Align right\\par\\pard\\qj\\ri720\\sb120 Another paragraph between.\\par"
    "\\pard\\ls1\\ilvl0 Third item\\par\\pard\\ls1\\ilvl0 Fourth item\\par"
    "\\pard\\ls2\\ilvl0 letter one\\par\\pard\\qr Between the letters.\\par\\pard\\ls2\\ilvl0 letter two\\par"
    "\\pard\\ls3\\ilvl0 Decimal one\\par\\pard\\ls3\\ilvl1 roman one\\par\\pard\\ls3\\ilvl1 roman two\\par"
    "\\pard Between the romans.\\par\\pard\\ls3\\ilvl1 roman three\\par"
    "\\pard Between the numbers.\\par\\pard\\ls3\\ilvl0 Decimal two\\par"
    "\\pard\\ls6\\ilvl0 bullet above romans\\par\\pard\\ls6\\ilvl1 roman under a bullet\\par"
    "\\pard\\ls6\\ilvl1 second roman under it\\par"
    "\\pard\\ls7\\ilvl0 paren one\\par\\pard\\ls7\\ilvl0 paren two\\par"
    "\\pard\\ls8\\ilvl0 Outline one\\par\\pard\\ls8\\ilvl1 outline letter\\par"
    "\\pard\\ls8\\ilvl0 Outline two\\par\\pard\\ls8\\ilvl1 outline letter again\\par"
    "\\pard\\ls8\\ilvl2 outline roman\\par\\pard\\ls8\\ilvl2 outline roman again\\par"
    "\\pard\\ls9\\ilvl0 clause one\\par\\pard\\ls9\\ilvl1 sub clause\\par\\pard\\ls9\\ilvl1 sub clause again\\par"
    "\\pard\\ls9\\ilvl0 clause two\\par"
    "\\pard\\ls10\\ilvl0 Xi\\par\\pard\\ls10\\ilvl0 Omicron\\par\\pard Between the Greek letters.\\par"
    "\\pard\\ls11\\ilvl0 Rho\\par\\pard\\ls11\\ilvl0 Sigma\\par"
    "\\pard\\ls12\\ilvl0 Kind one\\par\\pard\\ls12\\ilvl1 kind letter\\par\\pard\\ls12\\ilvl1 kind letter again\\par"
    "\\pard\\ls12\\ilvl0 Kind two\\par\\pard\\ls13\\ilvl1 kind roman\\par\\pard\\ls13\\ilvl1 kind roman again\\par"
    "\\pard\\ls16\\ilvl0 Papa\\par\\pard\\ls16\\ilvl0 Quebec\\par\\pard\\ls16\\ilvl1 Lima\\par\\pard\\ls16\\ilvl1 Mike\\par"
    "\\pard\\ls16\\ilvl1 Romeo\\par\\pard\\ls17\\ilvl1 Sierra\\par\\pard\\ls17\\ilvl1 Tango\\par"
    "\\pard\\ls17\\ilvl0 Uniform\\par"
    "\\pard Mornings: {\\i Poranki}{\\i\\f2 \\u371?} and {\\b bol}{\\b\\f2 d} and {\\b\\i bot}{\\b\\i\\f2 h}.\\par"
    "\\pard Before the cells.\\par"
    "\\trowd\\cellx4000\\cellx8000\\pard\\intbl Cell words\\par"
    "\\pard\\intbl\\ls4\\ilvl0 bullet in a cell\\par\\pard\\intbl\\ls5\\ilvl0 numbered in a cell\\par"
    "\\pard\\intbl\\ls5\\ilvl0 numbered again\\par"
    "\\pard\\intbl\\ls14\\ilvl0 Cell letter one\\par\\pard\\intbl\\ls14\\ilvl0 Cell letter two\\par"
    "\\pard\\intbl\\ls15\\ilvl0 Cell clause\\par\\pard\\intbl\\ls15\\ilvl1 Cell sub clause\\par"
    "\\pard\\intbl\\ls15\\ilvl1 Cell sub clause again\\cell\\pard\\intbl Next cell\\cell\\row"
    "\\pard Closing words.\\par}";

// A token that is no word nor number: a bullet, as a marker or as text.
bool Bullet(const std::string& token) {
  static const std::vector<std::string> marks = {"\xE2\x80\xA2", "\xC2\xB7", "\xE2\x97\xA6", "\xE2\x96\xAA",
                                                 "\xEF\x82\xB7", "-", "*"};
  std::string rest = token;
  for (bool cut = true; cut && !rest.empty();) {
    cut = false;
    for (const std::string& m : marks)
      if (rest.rfind(m, 0) == 0) rest.erase(0, m.size()), cut = true;
  }
  return rest.empty();
}

// The number a list item shows, as the editor draws it; "" for a bullet.
std::string NumberShown(TCustomVLData& data, TVLMarkerItemInfo* marker) {
  TVLMarkerList* markers = data.GetMarkers(false);
  const TVLListLevel* level = marker->GetLevelInfo(data.GetStyle());
  if (!level || !level->HasNumbering() || !markers) return std::string();
  const String font = level->FontOrNil() ? level->FontOrNil()->GetName() : String();
  return WideToUtf8(SymbolFontTextShown(font.c_str(), VLMarkerDisplayText(markers->DisplayStringOf(marker), font, 1252)));
}

// The entry as its reader sees it: each paragraph's list number as the
// editor shows it, then its words, in their order (a line break parts
// words); with structure, each table's size and each cell's place (merged
// cells are one place) before the cell's own.
void Shown(TCustomVLData& data, std::vector<std::string>& out, bool structure, bool numbers = true) {
  std::string word;
  const auto end = [&] {
    if (!word.empty() && !Bullet(word)) out.push_back(word);
    word.clear();
  };
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    TCustomVLItemInfo* item = data.GetItem(i);
    if (!item->GetSameAsPrev()) end();
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(item)) {
      if (structure) out.push_back("table " + std::to_string(table->RowCount()) + "x" + std::to_string(table->ColCount()));
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) {
            if (structure) out.push_back("cell " + std::to_string(r) + "," + std::to_string(c));
            Shown(*cell, out, structure, numbers);
          }
      if (structure) out.push_back("end of table");
      continue;
    }
    if (auto* marker = dynamic_cast<TVLMarkerItemInfo*>(item)) {
      if (!numbers) continue;
      word = NumberShown(data, marker);
      end();
      continue;
    }
    if (item->StyleNo < 0) continue;
    // Text in a symbol font as the font shows it.
    const Integer actual = data.GetItemActualStyle(item);
    const std::string utf8 = WideToUtf8(VLSymbolFontText(data.GetItemTextA(i), item->IsUnicode(),
                                                         data.GetStyle()->TextStyles->Items(actual)->FontName,
                                                         data.GetStyleCodePage(actual)));
    for (char c : utf8)
      if (c == ' ' || c == '\t') end();
      else word += c;
  }
  end();
}

// The numbers of data's list items as the editor shows them, in reading
// order (cells at any depth too); bullets show none.
void Numbers(TCustomVLData& data, std::vector<std::string>& out) {
  for (Integer i = 0; i < data.GetItemCount(); ++i)
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i))) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) Numbers(*cell, out);
    } else if (auto* marker = dynamic_cast<TVLMarkerItemInfo*>(data.GetItem(i))) {
      const std::string number = NumberShown(data, marker);
      if (!number.empty()) out.push_back(number);
    }
}

// n in a list's type: "1", "a", "A", "i" or "I".
std::string NumberIn(int n, char type) {
  std::string s;
  if (type == 'a' || type == 'A') {
    for (; n > 0; n = (n - 1) / 26) s.insert(s.begin(), static_cast<char>('a' + (n - 1) % 26));
  } else if (type == 'i' || type == 'I') {
    static const std::pair<int, const char*> romans[] = {{1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"},
                                                         {90, "xc"},  {50, "l"},   {40, "xl"},  {10, "x"},   {9, "ix"},
                                                         {5, "v"},    {4, "iv"},   {1, "i"}};
    for (const auto& [value, letters] : romans)
      for (; n >= value; n -= value) s += letters;
  } else {
    s = std::to_string(n);
  }
  if (type == 'A' || type == 'I')
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The numbers a reader of the book sees before its list items, in their
// order: the marker an item's style draws, else its list's count in the
// list's type with a full stop; bullets show none. (unzip: the program that
// reads the book.)
std::vector<std::string> BookNumbers(const fs::path& book, const std::string& unzip) {
  std::string page = Output("'" + unzip + "' -p '" + book.string() + "' 'EPUB/text/ch*.xhtml'");
  page = std::regex_replace(page, std::regex("&#39;|&apos;"), "'");
  struct TOpenList {
    bool Numbered;
    int Next;
    char Type;
  };
  std::vector<TOpenList> open;
  std::vector<std::string> numbers;
  const std::regex tag("<(/?)(ol|ul|li)\\b([^>]*)>"), start("\\bstart=\"(-?[0-9]+)\""),
      type("\\btype=\"([1aAiI])\""), drawn("list-style-type: *'([^']*)\\\\A0'");
  for (auto it = std::sregex_iterator(page.begin(), page.end(), tag); it != std::sregex_iterator(); ++it) {
    const bool closes = (*it)[1].length() > 0;
    const std::string name = (*it)[2].str(), attributes = (*it)[3].str();
    std::smatch m;
    if (name != "li") {
      if (closes && !open.empty()) open.pop_back();
      if (closes) continue;
      TOpenList list{name == "ol", 1, '1'};
      if (std::regex_search(attributes, m, start)) list.Next = std::stoi(m[1].str());
      if (std::regex_search(attributes, m, type)) list.Type = m[1].str()[0];
      open.push_back(list);
      continue;
    }
    if (closes || open.empty() || !open.back().Numbered) continue;
    const int n = open.back().Next++;
    numbers.push_back(std::regex_search(attributes, m, drawn) ? m[1].str() : NumberIn(n, open.back().Type) + ".");
  }
  return numbers;
}

// The list items of data, in cells at any depth too.
int ListItems(TCustomVLData& data) {
  int n = 0;
  for (Integer i = 0; i < data.GetItemCount(); ++i)
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i))) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) n += ListItems(*cell);
    } else if (dynamic_cast<TVLMarkerItemInfo*>(data.GetItem(i))) {
      ++n;
    }
  return n;
}

std::vector<std::string> Shown(TCustomVLData& data, bool structure) {
  std::vector<std::string> out;
  Shown(data, out, structure);
  return out;
}

// The lines of data a reader sees more in than their words: those that
// hold a run of blanks or start with a blank or a mark, or hold raised or
// lowered text (with shifts, written "^(..)", "_(..)"), each as its text;
// or every line.
enum class TLines { Marked, MarkedOrShifted, Every };
void Looks(TCustomVLData& data, std::vector<std::string>& out, bool shifts, TLines lines) {
  std::string line;
  bool shifted = false;
  const auto end = [&] {
    const bool mark = !line.empty() && !std::isalnum(static_cast<unsigned char>(line[0])) && !(line[0] & 0x80);
    if (shifted || mark || line.find("  ") != std::string::npos || (lines == TLines::Every && !line.empty()))
      out.push_back(line);
    line.clear();
    shifted = false;
  };
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    TCustomVLItemInfo* item = data.GetItem(i);
    if (!item->GetSameAsPrev()) end();
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(item)) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) Looks(*cell, out, shifts, lines);
      continue;
    }
    if (item->StyleNo < 0) continue;
    const Integer actual = data.GetItemActualStyle(item);
    const TFontInfo& font = *data.GetStyle()->TextStyles->Items(actual);
    const std::string text =
        WideToUtf8(VLSymbolFontText(data.GetItemTextA(i), item->IsUnicode(), font.FontName, data.GetStyleCodePage(actual)));
    const bool shift = shifts && font.VShift != 0 && !text.empty();
    shifted = shifted || (lines == TLines::MarkedOrShifted && font.VShift != 0);
    line += shift ? (font.VShift > 0 ? "^(" : "_(") + text + ")" : text;
  }
  end();
}

// The looks of entry not among back, each as often as it is missing, and
// the kinds of change those are: "raised or lowered" where the line is
// there with its text level, else "blanks".
std::pair<std::vector<std::string>, std::set<std::string>> ChangedLooks(TCustomVLData& entry, TCustomVLData& back,
                                                                        bool shifts) {
  std::vector<std::string> was, is, level;
  const TLines lines = shifts ? TLines::MarkedOrShifted : TLines::Marked;
  Looks(entry, was, shifts, lines);
  Looks(back, is, shifts, lines);
  Looks(back, level, false, TLines::Every);
  const std::vector<std::string> missing = MissingWords(was, is);
  std::set<std::string> kinds;
  for (const std::string& m : missing) {
    const std::string flat = std::regex_replace(m, std::regex("[\\^_]\\(([^)]*)\\)"), "$1");
    kinds.insert(std::find(level.begin(), level.end(), flat) != level.end() ? "raised or lowered" : "blanks");
  }
  return {missing, kinds};
}

// Where two token lists first part: "at N: a | b", or "" when they agree.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
  if (n == a.size() && n == b.size()) return std::string();
  const auto around = [n](const std::vector<std::string>& v) {
    std::string s;
    for (size_t i = n; i < v.size() && i < n + 6; ++i) s += (i > n ? " " : "") + v[i];
    return n >= v.size() ? std::string("(end)") : s;
  };
  return "at " + std::to_string(n) + ": " + around(a) + " | " + around(b);
}

// The token before the first run of tokens that reads phrase (words parted
// by blanks): the number of the list item it starts; "" where there is none.
std::string NumberBefore(const std::vector<std::string>& tokens, const std::string& phrase) {
  std::vector<std::string> words;
  std::istringstream in(phrase);
  for (std::string w; in >> w;) words.push_back(w);
  for (size_t i = 1; i + words.size() <= tokens.size(); ++i)
    if (std::equal(words.begin(), words.end(), tokens.begin() + static_cast<std::ptrdiff_t>(i))) return tokens[i - 1];
  return std::string();
}

// Items of the entry whose numbers a later change in a copy would hide
// from the first difference: lists restarted by an override (at the first
// level and at the second of a legal list), and a second level of another
// kind than the one before it at that depth.
const char* const kNumberedItems[] = {"Xi",       "Omicron",     "Rho",      "Sigma", "Kind one", "kind letter",
                                      "Kind two", "kind roman", "Romeo",    "Sierra", "Tango",   "Uniform"};

// Each numbered list item of data, in cells at any depth too: its text and
// the number it shows.
void NumberedItems(TCustomVLData& data, std::vector<std::pair<std::string, std::string>>& out) {
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i))) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) NumberedItems(*cell, out);
      continue;
    }
    auto* marker = dynamic_cast<TVLMarkerItemInfo*>(data.GetItem(i));
    const std::string number = marker ? NumberShown(data, marker) : std::string();
    if (number.empty()) continue;
    std::string text;
    for (Integer j = i + 1; j < data.GetItemCount() && data.GetItem(j)->GetSameAsPrev(); ++j) {
      TCustomVLItemInfo* item = data.GetItem(j);
      if (item->StyleNo < 0) continue;
      const Integer actual = data.GetItemActualStyle(item);
      text += WideToUtf8(VLSymbolFontText(data.GetItemTextA(j), item->IsUnicode(),
                                          data.GetStyle()->TextStyles->Items(actual)->FontName,
                                          data.GetStyleCodePage(actual)));
    }
    out.emplace_back(text, number);
  }
}

// The kinds of change a message must name, each with the phrases that name
// it and no other: a number's parentheses (or its form), a number that
// names the levels above it or drops them, a number counted otherwise (a
// level restarted, a start value, a list that goes on), a table's rows or
// columns, items that are no list items. Not a word any message holds
// ("list", "level", "start" of "blanks that start a paragraph").
const std::map<std::string, std::vector<std::string>> kChangeNames = {
    {"parentheses", {"parentheses"}},
    {"form", {"in the form"}},
    {"an upper level's number", {"levels above"}},
    {"numbers counted otherwise", {"is counted on", "are counted on", "numbered on from", "restarted"}},
    {"table rows", {"table row"}},
    {"table columns", {"table column"}},
    {"list items", {"are no list items"}}};

// Whether a message of told names the kind of change.
bool Names(const std::vector<std::string>& told, const std::string& kind) {
  return std::any_of(told.begin(), told.end(), [&](const std::string& t) {
    const std::vector<std::string>& words = kChangeNames.at(kind);
    return std::any_of(words.begin(), words.end(), [&](const std::string& w) { return t.find(w) != std::string::npos; });
  });
}

// The kinds of change from number was to number is (none where either is
// none): a number that drops the levels above its own is counted otherwise
// too where its own level's part differs ("2.1." read back "4.").
std::vector<std::string> NumberChanges(const std::string& was, const std::string& is) {
  // An item not there at all is among the words lost.
  if (was == is || was.empty() || is.empty()) return {};
  const auto parts = [](const std::string& n) {
    std::vector<std::string> out(1);
    for (char c : n)
      if (std::isalnum(static_cast<unsigned char>(c))) out.back() += c;
      else if (!out.back().empty()) out.emplace_back();
    if (out.back().empty()) out.pop_back();
    return out;
  };
  const std::vector<std::string> a = parts(was), b = parts(is);
  if (a.empty() || b.empty()) return {"form"};
  if (a.size() != b.size())
    return a.back() == b.back() ? std::vector<std::string>{"an upper level's number"}
                                : std::vector<std::string>{"an upper level's number", "numbers counted otherwise"};
  if (a == b) return {was.find('(') != is.find('(') || was.find(')') != is.find(')') ? "parentheses" : "form"};
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].empty() || b[k].empty() || std::isdigit(static_cast<unsigned char>(a[k][0])) !=
                                            std::isdigit(static_cast<unsigned char>(b[k][0])))
      return {"form"};
  return {"numbers counted otherwise"};
}

// The kinds of change between entry and back, each with an example: the
// numbers of the items both hold (by their text, but those left out), the
// rows and columns of tables both hold.
std::map<std::string, std::string> ChangesFound(TCustomVLData& entry, TCustomVLData& back,
                                                const std::vector<std::string>& shown,
                                                const std::vector<std::string>& readBack) {
  std::map<std::string, std::string> found;
  std::vector<std::pair<std::string, std::string>> was, is;
  NumberedItems(entry, was);
  NumberedItems(back, is);
  std::map<std::string, std::vector<std::string>> numberOf;
  for (const auto& [text, number] : is) numberOf[text].push_back(number);
  std::map<std::string, size_t> seen;
  for (const auto& [text, number] : was) {
    const std::vector<std::string>& back = numberOf[text];
    const size_t n = seen[text]++;
    if (n >= back.size()) continue;
    for (const std::string& kind : NumberChanges(number, back[n]))
      found.emplace(kind, "\"" + text + "\" numbered " + back[n] + " for " + number);
  }
  const auto sizes = [](const std::vector<std::string>& tokens) {
    std::vector<std::pair<int, int>> out;
    for (const std::string& t : tokens) {
      int r = 0, c = 0;
      if (std::sscanf(t.c_str(), "table %dx%d", &r, &c) == 2) out.emplace_back(r, c);
    }
    return out;
  };
  const std::vector<std::pair<int, int>> a = sizes(shown), b = sizes(readBack);
  if (a.size() == b.size())
    for (size_t k = 0; k < a.size(); ++k) {
      const std::string size = std::to_string(a[k].first) + "x" + std::to_string(a[k].second) + " table comes back " +
                               std::to_string(b[k].first) + "x" + std::to_string(b[k].second);
      if (a[k].first != b[k].first) found.emplace("table rows", size);
      if (a[k].second != b[k].second) found.emplace("table columns", size);
    }
  return found;
}

// Every import route the program offers, over the program's own copies
// through every export route, with both converters installed and with the
// document converter alone: an entry of lists whose items stand apart,
// subscripts and a line break, with one table, or with tables nested two
// and three deep with merged cells. Its words and list numbers come back as the entry shows
// them, in their order and their cells, its tables in their shape and its
// lists as lists (but from text files), or the user is told what changed
// (when saving the copy or inserting it); nothing is told
// where nothing changed. The table of routes goes to the test's output. One
// test a depth, so that each stays well inside a test's time on a busy machine.
class ConvertedCopyRoutes : public ::testing::TestWithParam<int> {};

TEST_P(ConvertedCopyRoutes, EveryImportRouteBringsBackWhatTheEntryShowsOrTellsWhatChanged) {
  qytest::TempDir dir;
  qytest::WriteFileBytes(dir / "lists.rtf", kListsEntry);
  std::string table =
      "converters | depth | copy | inserted through | words and numbers | blanks and shifts | legal list | told\n";
  int pairs = 0;
  // Found while the PATH has more than the document converter.
  std::string unzip = Output("command -v unzip");
  while (!unzip.empty() && std::isspace(static_cast<unsigned char>(unzip.back()))) unzip.pop_back();
  ASSERT_FALSE(unzip.empty());
  for (const bool office : {true, false}) {
    std::optional<TPandocAloneOnPath> alone;
    if (!office) alone.emplace(dir / "bin");
    TVLOfficeConverter probe(nullptr);
    probe.ExcludeHTMLExportConverter = true;
    TVLOfficeCnvList& exports = probe.GetExportConverters();
    TVLOfficeCnvList& imports = probe.GetImportConverters();
    struct TRoute {
      std::string Name, Ext;
      TvlFileExportFilter Format;
      int Index;
    };
    std::vector<TRoute> routes = {{"VLF", ".vlf", ffeVLF, -1},         {"RTF", ".rtf", ffeRTF, -1},
                                  {"text", ".txt", ffeTextANSI, -1},   {"Unicode text", ".txt", ffeTextUnicode, -1},
                                  {"web page with styles", ".htm", ffeHTMLCSS, -1}, {"web page", ".html", ffeHTML, -1}};
    for (Integer i = 0; i < exports.Count(); ++i) {
      const String mask = exports.GetItem(i)->Filter.substr(0, exports.GetItem(i)->Filter.find(';'));
      routes.push_back({exports.GetItem(i)->Name, mask.substr(1), ffeOfficeConverters, i});
    }
    ASSERT_EQ(ConverterOf(imports, "*.odt", false, true) >= 0, office) << "the set-up installs both converters";
    // The document converter's readers where it is installed alone: the
    // office suite's copies are read on another machine so too.
    std::vector<std::pair<String, String>> aloneImports;  // name, filter
    if (office) {
      const TPandocAloneOnPath onPath(dir / "bin");
      TVLOfficeConverter aloneProbe(nullptr);
      TVLOfficeCnvList& list = aloneProbe.GetImportConverters();
      for (Integer i = 0; i < list.Count(); ++i) aloneImports.emplace_back(list.GetItem(i)->Name, list.GetItem(i)->Filter);
    }
    ASSERT_GE(routes.size(), office ? 13u : 10u);
    // Depth 1: no nested tables, so every reader reads the file itself.
    for (const int depth : {GetParam()}) {
      for (const TRoute& route : routes) {
        const std::string where = std::string(office ? "both" : "pandoc") + " | " + std::to_string(depth) + " | " + route.Name;
        SCOPED_TRACE(where);
        TEditorBench b;
        AsTheEntryEditor(b.Edit);
        const Integer bold = b.AddText([](TFontInfo& f) { f.Style.Include(fsBold), f.Standard = false; });
        ASSERT_TRUE(b.Edit->LoadRTF((dir / "lists.rtf").string()));
        if (depth == 3) AddNestedTables(b.Edit, bold);
        else if (depth == 2) AddTwoDeepTables(b.Edit);
        if (HasFatalFailure()) return;
        ASSERT_EQ(TableDepth(*b.Edit->VLData()), depth);
        std::vector<std::string> words;
        Shown(*b.Edit->VLData(), words, false, false);
        const bool flat = route.Ext == ".txt";
        std::vector<std::string> shown = Shown(*b.Edit->VLData(), !flat);
        const fs::path copy = dir / ("copy" + std::to_string(office) + std::to_string(depth) + "-" +
                                     std::to_string(&route - routes.data()) + route.Ext);
        // Through a converter as the user saves it: what it asked is told.
        std::vector<std::string> asked;
        if (route.Format == ffeOfficeConverters) ASSERT_TRUE(SaveCopyAsUser(b, copy, route.Index, asked));
        else ASSERT_TRUE(SaveCopy(b, copy, route.Format, route.Index));
        // A book's reader shows the numbers the book draws, whose
        // parentheses its HTML reader (the insert below) cannot take: they
        // are the entry's.
        if (route.Ext == ".epub") {
          std::vector<std::string> numbers;
          Numbers(*b.Edit->VLData(), numbers);
          std::vector<std::string> drawnNumbers = BookNumbers(copy, unzip);
          // The legal list's numbers show each level's own alone, as the
          // question before the copy says, restarted where the entry
          // restarts its second level.
          const std::vector<std::string> legal = {"1.", "2.", "2.1.", "2.2.", "2.3.", "2.1.", "2.2.", "3."};
          const auto at = std::search(numbers.begin(), numbers.end(), legal.begin(), legal.end());
          ASSERT_NE(at, numbers.end());
          std::copy_n(std::vector<std::string>{"1.", "2.", "1.", "2.", "3.", "1.", "2.", "3."}.begin(), legal.size(), at);
          ASSERT_TRUE(std::any_of(asked.begin(), asked.end(),
                                  [](const std::string& a) { return a.find("show their own level's number alone") != std::string::npos; }))
              << (asked.empty() ? std::string("-") : asked.front());
          const std::string drawn = FirstDifference(numbers, drawnNumbers);
          EXPECT_TRUE(drawn.empty()) << "the book shows list numbers other than the entry's, " << drawn;
        }
        // The program's own formats, then every converter that reads the kind.
        struct TReader {
          std::string Name;
          TvlFileImportFilter Filter;
          int Index;
          bool Alone;  // with the document converter alone installed
        };
        std::vector<TReader> readers;
        if (route.Ext == ".vlf") readers.push_back({"VLF", ffiVLF, -1, false});
        if (route.Ext == ".rtf") readers.push_back({"RTF", ffiRTF, -1, false});
        if (route.Ext == ".txt") readers.push_back({"text", ffiTextAuto, -1, false});
        for (Integer i = 0; i < imports.Count(); ++i)
          if ((";" + imports.GetItem(i)->Filter + ";").find(";*" + route.Ext + ";") != String::npos)
            readers.push_back({imports.GetItem(i)->Name, ffiOfficeConverters, static_cast<int>(i), false});
        // The office suite's own copies (not the document converter's, read
        // so above) on a machine without the office suite.
        if (route.Format == ffeOfficeConverters && exports.GetItem(route.Index)->OfficeSuite)
          for (size_t i = 0; i < aloneImports.size(); ++i)
            if ((";" + aloneImports[i].second + ";").find(";*" + route.Ext + ";") != String::npos)
              readers.push_back({aloneImports[i].first + " (alone)", ffiOfficeConverters, static_cast<int>(i), true});
        ASSERT_FALSE(readers.empty());
        for (const TReader& reader : readers) {
          const std::string& name = reader.Name;
          SCOPED_TRACE("inserted through " + name);
          TEditorBench back;
          AsTheEntryEditor(back.Edit);
          std::vector<std::string> told;
          {
            std::optional<TPandocAloneOnPath> onPath;
            if (reader.Alone) onPath.emplace(dir / "bin");
            InsertThroughImportConverter(back, copy, reader.Index, &told, reader.Filter);
          }
          told.insert(told.begin(), asked.begin(), asked.end());
          std::vector<std::string> wordsBack;
          Shown(*back.Edit->VLData(), wordsBack, false, false);
          const size_t missing = MissingWords(words, wordsBack).size();
          const bool toldCount = std::any_of(told.begin(), told.end(), [&](const std::string& t) {
            const std::string count = std::to_string(missing) + " of the " + std::to_string(words.size()) + " words";
            return t.find(count) != std::string::npos;
          });
          EXPECT_TRUE(missing == 0 || toldCount) << missing << " words lost without a word";
          // Numbers as written: "1)" stays "1)", a restarted list starts
          // again, a second level keeps its own kind.
          std::string changed = FirstDifference(shown, Shown(*back.Edit->VLData(), !flat));
          // Numbers as text in the paragraphs are no list (but in text files).
          if (changed.empty() && !flat && ListItems(*back.Edit->VLData()) != ListItems(*b.Edit->VLData()))
            changed = std::to_string(ListItems(*back.Edit->VLData())) + " list items of " +
                      std::to_string(ListItems(*b.Edit->VLData()));
          // Runs of blanks, blanks and marks that start a line, raised and
          // lowered text (a text file has no shifts): each change is told
          // by name.
          const auto [looks, kinds] = ChangedLooks(*b.Edit->VLData(), *back.Edit->VLData(), !flat);
          for (const std::string& kind : kinds) {
            const std::string named = kind == "blanks" ? "blank" : "raised";
            EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                                    [&](const std::string& t) { return t.find(named) != std::string::npos; }))
                << kind << " changed without a word: " << looks.front();
          }
          // Each of those items keeps its number, or the user is told the
          // kind of change by name.
          const std::vector<std::string> readBack = Shown(*back.Edit->VLData(), !flat);
          for (const char* item : kNumberedItems) {
            for (const std::string& kind : NumberChanges(NumberBefore(shown, item), NumberBefore(readBack, item)))
              EXPECT_TRUE(Names(told, kind))
                  << "\"" << item << "\" is numbered " << NumberBefore(readBack, item) << " for "
                  << NumberBefore(shown, item) << " without a word of " << kind << ": "
                  << (told.empty() ? std::string("-") : told.back());
          }
          // The legal list restarted at its second level, as it comes back.
          std::string legal;
          for (const char* item : {"Romeo", "Sierra", "Tango", "Uniform"})
            legal += (legal.empty() ? "" : " ") + NumberBefore(readBack, item) + " " + item;
          // Every change is told by a message that names it: words lost by
          // their count (above), and each kind found by its name.
          std::map<std::string, std::string> found =
              flat ? std::map<std::string, std::string>()
                   : ChangesFound(*b.Edit->VLData(), *back.Edit->VLData(), shown, readBack);
          if (!changed.empty() && found.empty() && missing == 0 && !flat &&
              ListItems(*back.Edit->VLData()) != ListItems(*b.Edit->VLData()))
            found.emplace("list items", changed);
          for (const auto& [kind, example] : found)
            EXPECT_TRUE(Names(told, kind)) << kind << " changed without a word naming it (" << example
                                           << "); told: " << (told.empty() ? std::string("-") : told.back());
          // And the insert names no change that did not happen.
          const std::vector<std::string> toldAfter(told.begin() + static_cast<std::ptrdiff_t>(asked.size()), told.end());
          // A level restarted inside a list is told counted on only where
          // what came in counts it on: Sierra's own level's number past 1.
          if (!flat && std::any_of(toldAfter.begin(), toldAfter.end(), [](const std::string& t) {
                return t.find("restarts inside a list is counted on") != std::string::npos;
              })) {
            const std::string sierra = NumberBefore(readBack, "Sierra");
            std::string own, part;  // the last run of digits
            for (char c : sierra + " ")
              if (std::isdigit(static_cast<unsigned char>(c))) part += c;
              else if (!part.empty()) own = std::exchange(part, std::string());
            EXPECT_TRUE(!sierra.empty() && own != "1")
                << "the insert says a restarted level is counted on, where Sierra comes back " << legal << ": "
                << toldAfter.back();
          }
          for (const auto& [kind, phrases] : kChangeNames) {
            EXPECT_TRUE(flat || !Names(toldAfter, kind) || found.count(kind))
                << "the insert names " << kind << ", which did not happen: " << toldAfter.back();
          }
          if (changed.empty() && looks.empty()) {
            EXPECT_TRUE(told.empty()) << told.front();
          } else if (!changed.empty()) {
            EXPECT_TRUE(!found.empty() || missing > 0) << "a change no message names, " << changed << "; told: "
                                                       << (told.empty() ? std::string("-") : told.front());
          }
          ++pairs;
          std::string lookChange;
          for (const std::string& l : looks) lookChange += (lookChange.empty() ? "" : ", ") + ("\"" + l + "\"");
          table += where + " | " + name + " | " + (changed.empty() ? "as shown" : changed) + " | " +
                   (looks.empty() ? "as shown" : lookChange) + " | " + legal + " | " +
                   (told.empty() ? "-" : std::accumulate(std::next(told.begin()), told.end(), told.front(),
                                                         [](std::string a, const std::string& t) { return a + " / " + t; })) +
                   "\n";
        }
      }
    }
  }
  EXPECT_GE(pairs, 17 + 10);
  std::cout << table;
}

INSTANTIATE_TEST_SUITE_P(Depth, ConvertedCopyRoutes, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& d) { return "Tables" + std::to_string(d.param) + "Deep"; });

// An OpenDocument file as a writer zips one (its type first, stored), whose
// text is body, under list style L1: "1." at two levels.
void WriteOpenDocument(const fs::path& file, const std::string& body) {
  const fs::path folder = file.parent_path() / (file.stem().string() + "-parts");
  fs::create_directories(folder / "META-INF");
  const std::string ns =
      " xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\""
      " xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\""
      " xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\"";
  std::string levels;
  for (const char* level : {"1", "2"})
    levels += std::string("<text:list-level-style-number text:level=\"") + level +
              "\" style:num-format=\"1\" style:num-suffix=\".\"><style:list-level-properties "
              "text:list-level-position-and-space-mode=\"label-alignment\"><style:list-level-label-alignment "
              "text:label-followed-by=\"listtab\" fo:text-indent=\"-0.25in\" fo:margin-left=\"" +
              (level[0] == '1' ? "0.5in" : "1in") + "\"/></style:list-level-properties></text:list-level-style-number>";
  qytest::WriteFileBytes(folder / "mimetype", "application/vnd.oasis.opendocument.text");
  qytest::WriteFileBytes(folder / "content.xml",
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content" + ns +
                             "><office:automatic-styles><text:list-style style:name=\"L1\">" + levels +
                             "</text:list-style></office:automatic-styles><office:body><office:text>" + body +
                             "</office:text></office:body></office:document-content>\n");
  qytest::WriteFileBytes(folder / "styles.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-styles" +
                                                    ns + "><office:styles/></office:document-styles>\n");
  qytest::WriteFileBytes(
      folder / "META-INF/manifest.xml",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manifest:manifest "
      "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\" manifest:version=\"1.3\">"
      "<manifest:file-entry manifest:full-path=\"/\" manifest:media-type=\"application/vnd.oasis.opendocument.text\"/>"
      "<manifest:file-entry manifest:full-path=\"content.xml\" manifest:media-type=\"text/xml\"/>"
      "<manifest:file-entry manifest:full-path=\"styles.xml\" manifest:media-type=\"text/xml\"/>"
      "</manifest:manifest>\n");
  fs::remove(file);
  ASSERT_EQ(std::system(("cd '" + folder.string() + "' && zip -q -X -0 '" + file.string() + "' mimetype && zip -q -X '" +
                         file.string() + "' content.xml styles.xml META-INF/manifest.xml")
                            .c_str()),
            0);
}

// A list of style L1 with items (a "*" before an item's text gives it its
// own number, the value after the "*"; an item "a > b, c" holds a list of
// items b and c), and the attributes of the list.
std::string OdfList(const std::vector<std::string>& items, const std::string& attributes = "") {
  std::string out = "<text:list text:style-name=\"L1\"" + attributes + ">";
  for (const std::string& item : items) {
    std::string text = item, start, inner;
    if (const size_t nested = text.find(" > "); nested != std::string::npos) {
      std::vector<std::string> sub;
      std::istringstream parts(text.substr(nested + 3));
      for (std::string part; std::getline(parts, part, ',');) sub.push_back(part.substr(part.find_first_not_of(' ')));
      inner = OdfList(sub);
      inner.replace(0, inner.find('>'), "<text:list");
      text.erase(nested);
    }
    if (text[0] == '*') {
      start = " text:start-value=\"" + text.substr(1, text.find(' ') - 1) + "\"";
      text.erase(0, text.find(' ') + 1);
    }
    out += "<text:list-item" + start + "><text:p>" + text + "</text:p>" + inner + "</text:list-item>";
  }
  return out + "</text:list>";
}

// OpenDocument files whose lists start again the plain way (a new list of
// the same style after a paragraph, no attribute that continues it), or
// from a number an item gives (text:start-value, on a first item, within a
// list, in a nested list), with one list that the file continues: made by
// hand, written by LibreOffice from it, and written by pandoc from Markdown
// (a list style for each list, its start value in it). Inserted through
// every converter that reads OpenDocument, with both converters installed
// and with pandoc alone, each item shows the number LibreOffice shows in
// the file, or the user is told by name that it changes (pandoc's reader
// drops an item's own number, which the program keeps in a first level
// only): nothing is told where nothing changed.
TEST(ConvertedCopyContent, OpenDocumentListsComeInNumberedAsTheirWriterShowsThem) {
  qytest::TempDir dir;
  const std::string body =
      OdfList({"Alpha", "Bravo"}) + "<text:p>Between the lists.</text:p>" + OdfList({"Charlie", "Delta"}) +
      "<text:p>Before the seventh.</text:p>" + OdfList({"*7 Echo", "Foxtrot"}) +
      "<text:p>Before the going on.</text:p>" + OdfList({"Golf"}, " text:continue-numbering=\"true\"") +
      "<text:p>Before the twentieth.</text:p>" + OdfList({"Hotel", "*20 India", "Juliet"}) +
      "<text:p>Before the nested.</text:p>" + OdfList({"Kilo > *4 kilo four, kilo five", "Lima > lima one"});
  const fs::path hand = dir / "by-hand.odt", nested = dir / "nested.odt";
  WriteOpenDocument(hand, body);
  // With a table in a table's cell, which the office suite reads for
  // pandoc's reader (through a Word document of it, where pandoc is there).
  const auto table = [](const std::string& cell) {
    return "<table:table><table:table-column/><table:table-row><table:table-cell><text:p>" + cell +
           "</text:p></table:table-cell></table:table-row></table:table>";
  };
  std::string inner = table("Inner words");
  inner.insert(inner.find("</table:table-cell>"), table("Innermost words"));
  WriteOpenDocument(nested, body + inner);
  if (HasFatalFailure()) return;
  const std::string profile = " -env:UserInstallation=file://" + (dir / "profile").string() + " --headless";
  const fs::path byOffice = dir / "office" / "by-hand.odt";
  Output("soffice" + profile + " --convert-to odt:writer8 --outdir '" + byOffice.parent_path().string() + "' '" +
         hand.string() + "' 2>&1");
  ASSERT_TRUE(fs::exists(byOffice)) << "LibreOffice wrote no OpenDocument file";
  qytest::WriteFileBytes(dir / "lists.md",
                         "1. Alpha\n2. Bravo\n\nBetween the lists.\n\n1. Charlie\n2. Delta\n\nBefore the seventh.\n\n"
                         "7. Echo\n8. Foxtrot\n\nBefore the nested.\n\n1. Kilo\n\n    4. kilo four\n    5. kilo five\n\n"
                         "2. Lima\n");
  const fs::path byPandoc = dir / "by-pandoc.odt";
  Output("pandoc --from=markdown --to=odt --output='" + byPandoc.string() + "' '" + (dir / "lists.md").string() + "'");
  ASSERT_TRUE(fs::exists(byPandoc)) << "pandoc wrote no OpenDocument file";

  // Each item and the number LibreOffice shows before it; the items that
  // number from a value of their own in a nested list.
  const std::vector<std::pair<std::string, std::string>> numbers = {
      {"Alpha", "1."}, {"Bravo", "2."},  {"Charlie", "1."},   {"Delta", "2."},      {"Echo", "7."},
      {"Foxtrot", "8."}, {"Golf", "9."}, {"Hotel", "1."},     {"India", "20."},     {"Juliet", "21."},
      {"Kilo", "1."},  {"kilo four", "4."}, {"kilo five", "5."}, {"Lima", "2."},    {"lima one", "1."}};
  const std::set<std::string> ownNumberNested = {"kilo four", "kilo five"};
  const std::vector<std::pair<std::string, fs::path>> files = {
      {"by hand", hand}, {"written by LibreOffice", byOffice}, {"written by pandoc", byPandoc},
      {"with nested tables", nested}};
  // As LibreOffice shows them: its text of each file.
  for (const auto& [kind, file] : files) {
    SCOPED_TRACE(kind);
    const fs::path text = dir / "shown" / (kind.substr(kind.rfind(' ') + 1) + ".odt");
    fs::create_directories(text.parent_path());
    fs::copy_file(file, text);
    Output("soffice" + profile + " --convert-to txt:Text --outdir '" + text.parent_path().string() + "' '" +
           text.string() + "' 2>&1");
    const std::string shown = qytest::ReadFileBytes(fs::path(text).replace_extension(".txt"));
    std::vector<std::string> tokens;
    std::istringstream in(shown);
    for (std::string t; in >> t;) tokens.push_back(t);
    for (const auto& [item, number] : numbers) {
      if (kind == "written by pandoc" && NumberBefore(tokens, item).empty()) continue;
      EXPECT_EQ(NumberBefore(tokens, item), number) << item << " as LibreOffice shows it in\n" << shown;
    }
  }

  int inserted = 0;
  for (const bool office : {true, false}) {
    std::optional<TPandocAloneOnPath> alone;
    if (!office) alone.emplace(dir / "bin");
    TVLOfficeConverter probe(nullptr);
    TVLOfficeCnvList& imports = probe.GetImportConverters();
    std::vector<int> readers;
    for (Integer i = 0; i < imports.Count(); ++i)
      if ((";" + imports.GetItem(i)->Filter + ";").find(";*.odt;") != String::npos) readers.push_back(static_cast<int>(i));
    ASSERT_EQ(readers.size(), office ? 2u : 1u) << "the set-up installs both converters";
    for (const auto& [kind, file] : files)
      for (const int reader : readers) {
        SCOPED_TRACE(kind + " inserted through " + imports.GetItem(reader)->Name + (office ? "" : " (pandoc alone)"));
        TEditorBench back;
        std::vector<std::string> told;
        InsertThroughImportConverter(back, file, reader, &told);
        const std::vector<std::string> tokens = Shown(*back.Edit->VLData(), false);
        const bool toldOwnNumbers = std::any_of(told.begin(), told.end(), [](const std::string& t) {
          return t.find("numbers from a number of its own") != std::string::npos;
        });
        bool changed = false;
        for (const auto& [item, number] : numbers) {
          const std::string got = NumberBefore(tokens, item);
          if (got.empty() && kind == "written by pandoc") continue;
          if (got == number) continue;
          changed = true;
          EXPECT_TRUE(ownNumberNested.count(item) && toldOwnNumbers)
              << "\"" << item << "\" is numbered " << got << " for " << number
              << (told.empty() ? std::string(" without a word") : " under \"" + told.front() + "\"");
        }
        // Where the numbers stay, nothing is said of them (the office
        // suite's reading of the one-cell tables nested here as text is
        // told, and true).
        if (!changed) {
          for (const std::string& t : told) EXPECT_EQ(t.find("number"), std::string::npos) << t;
        }
        ++inserted;
      }
  }
  EXPECT_EQ(inserted, 12);
}

// The office suite's view of the entry's copies: our RTF copy (as Save a
// Copy writes it), the RTF a copy of the whole entry puts on the clipboard,
// and the office suite's own Word, Word 97 and OpenDocument
// copies, each converted to text by the office suite (which writes list
// numbers as text), number the items of the restarted lists as the entry
// does: "1. 2." again after the first-level restart, "2.1. 2.2." after the
// legal list's restart at its second level, and "3." after that. Our reader
// reads our RTF copy as the plain override form reads (one list, restarted
// where the entry restarts it), and so does pandoc.
TEST(ConvertedCopyContent, TheOfficeSuiteShowsRestartedListsOfEveryCopyAsTheEntryDoes) {
  qytest::TempDir dir;
  qytest::WriteFileBytes(dir / "lists.rtf", kListsEntry);
  TEditorBench b;
  AsTheEntryEditor(b.Edit);
  ASSERT_TRUE(b.Edit->LoadRTF((dir / "lists.rtf").string()));
  b.Edit->Format();
  const std::vector<std::string> shown = Shown(*b.Edit->VLData(), false);
  const std::map<std::string, std::string> restarted = {{"Rho", "1."},     {"Sigma", "2."}, {"Romeo", "2.3."},
                                                        {"Sierra", "2.1."}, {"Tango", "2.2."}, {"Uniform", "3."}};
  for (const auto& [item, number] : restarted) ASSERT_EQ(NumberBefore(shown, item), number) << item;
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  TVLOfficeCnvList& exports = probe.GetExportConverters();
  std::vector<fs::path> copies = {dir / "own-copy.rtf", dir / "clipboard.rtf"};
  ASSERT_TRUE(SaveCopy(b, copies[0], ffeRTF));
  // The whole entry copied: the RTF another program pastes.
  b.Edit->SelectAll();
  ASSERT_TRUE(b.Edit->Copy());
  qytest::WriteFileBytes(copies[1], Clipboard().GetData(RegisterClipboardFormat(RTFClipboardFormatName)));
  b.Edit->Deselect();
  for (Integer i = 0; i < exports.Count(); ++i) {
    if (!exports.GetItem(i)->OfficeSuite) continue;
    const String mask = exports.GetItem(i)->Filter.substr(0, exports.GetItem(i)->Filter.find(';'));
    copies.push_back(dir / ("office-copy-" + mask.substr(2) + mask.substr(1)));
    std::vector<std::string> asked;
    ASSERT_TRUE(SaveCopyAsUser(b, copies.back(), static_cast<int>(i), asked)) << copies.back();
  }
  ASSERT_EQ(copies.size(), 5u) << "the set-up installs the office suite";
  // pandoc's Word and OpenDocument copies number each level alone, as the
  // question before them says, restarted where the entry restarts it.
  const size_t own = copies.size();
  for (Integer i = 0; i < exports.Count(); ++i) {
    const String mask = exports.GetItem(i)->Filter.substr(0, exports.GetItem(i)->Filter.find(';'));
    if (exports.GetItem(i)->OfficeSuite || (mask != "*.docx" && mask != "*.odt")) continue;
    copies.push_back(dir / ("pandoc-copy-" + mask.substr(2) + mask.substr(1)));
    std::vector<std::string> asked;
    ASSERT_TRUE(SaveCopyAsUser(b, copies.back(), static_cast<int>(i), asked)) << copies.back();
  }
  ASSERT_EQ(copies.size(), own + 2) << "the set-up installs the document converter";
  const std::map<std::string, std::string> ownLevel = {{"Rho", "1."},    {"Sigma", "2."}, {"Romeo", "3."},
                                                       {"Sierra", "1."}, {"Tango", "2."}, {"Uniform", "3."}};
  const fs::path read = dir / "read";
  std::string files;
  for (const fs::path& copy : copies) files += " '" + copy.string() + "'";
  Output("soffice -env:UserInstallation=file://" + (dir / "profile").string() +
         " --headless --convert-to txt:Text --outdir '" + read.string() + "'" + files + " 2>&1");
  for (const fs::path& copy : copies) {
    SCOPED_TRACE(copy.filename().string());
    std::istringstream text(qytest::ReadFileBytes(read / copy.filename().replace_extension(".txt")));
    std::vector<std::string> tokens;
    for (std::string t; text >> t;) tokens.push_back(t);
    ASSERT_FALSE(tokens.empty());
    if (&copy - copies.data() >= static_cast<std::ptrdiff_t>(own)) {
      for (const auto& [item, number] : ownLevel)
        EXPECT_EQ(NumberBefore(tokens, item), number) << "\"" << item << "\" as the office suite shows it";
      continue;
    }
    for (const char* item : kNumberedItems)
      EXPECT_EQ(NumberBefore(tokens, item), NumberBefore(shown, item)) << "\"" << item << "\" as the office suite shows it";
  }
  // The plain form (the entry's own RTF) beside our copy and the clipboard's:
  // the same lists and markers through our reader, the same text through
  // pandoc's.
  const fs::path plain = dir / "plain.rtf";
  {
    TMemoryStream stream;
    ASSERT_TRUE(ActionEditorOf(b.Edit)->SaveRTFToStream(stream));
    stream.SaveToFile(plain.string());
  }
  const auto lists = [](const fs::path& file) {
    TEditorBench back;
    AsTheEntryEditor(back.Edit);
    EXPECT_TRUE(back.Edit->LoadRTF(file.string()));
    back.Edit->Format();
    std::vector<std::string> out = {std::to_string(back.Edit->VLData()->GetStyle()->ListStyles->Count()) + " lists"};
    TVLMarkerList* markers = back.Edit->VLData()->GetMarkers(false);
    for (Integer m = 0; markers && m < markers->Count(); ++m) {
      const TVLMarkerItemInfo* mk = markers->Get(m);
      out.push_back(std::to_string(mk->ListNo) + "/" + std::to_string(mk->Level) +
                    (mk->Reset ? " from " + std::to_string(mk->StartFrom) : std::string()) + " " +
                    markers->GetDisplayString(m));
    }
    return out;
  };
  EXPECT_EQ(lists(copies[0]), lists(plain));
  EXPECT_EQ(lists(copies[1]), lists(plain));
  const auto pandoc = [](const fs::path& file) { return Output("pandoc --from=rtf --to=plain '" + file.string() + "'"); };
  EXPECT_EQ(pandoc(copies[0]), pandoc(plain));
  EXPECT_EQ(pandoc(copies[1]), pandoc(plain));
}

// A book copy is titled as Save a Copy says (the journal gives the entry's
// date): the book's title and its title page; its chapter starts with the
// entry's first paragraph.
TEST(ConvertedCopyContent, ABookIsTitledAsGivenAndStartsWithTheEntry) {
  qytest::TempDir dir;
  TVLOfficeConverter probe(nullptr);
  probe.ExcludeHTMLExportConverter = true;
  int out = -1;
  for (Integer i = 0; i < probe.GetExportConverters().Count(); ++i)
    if (probe.GetExportConverters().GetItem(i)->Filter == "*.epub") out = static_cast<int>(i);
  ASSERT_GE(out, 0) << "the set-up installs the document converter";
  TEditorBench b;
  TEditorBench::Fill(b.Edit, "First words of the day.");
  auto* exporter = new TvlActionExport(b.Form);
  exporter->SetControl(b.Edit);
  exporter->FileTitle = "Thursday, 10 December 2026";
  const fs::path copy = dir / "Diary 2026-12-10.epub";
  ASSERT_TRUE(exporter->Export(ActionEditorOf(b.Edit), copy.string(), ffeOfficeConverters, out));
  const std::string opf = Output("unzip -p '" + copy.string() + "' '*.opf'");
  EXPECT_NE(opf.find(">Thursday, 10 December 2026</dc:title>"), std::string::npos) << opf;
  const std::string titlePage = Output("unzip -p '" + copy.string() + "' EPUB/text/title_page.xhtml");
  EXPECT_NE(titlePage.find("Thursday, 10 December 2026"), std::string::npos) << titlePage;
  const std::string chapter = Output("unzip -p '" + copy.string() + "' EPUB/text/ch001.xhtml");
  const std::regex firstBlock("<body[^>]*>\\s*(<section[^>]*>\\s*)?(<p>)?([^<\\n]*)");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(chapter, m, firstBlock)) << chapter;
  EXPECT_EQ(m[3].str(), "First words of the day.") << chapter;
  EXPECT_EQ(chapter.find("Diary 2026-12-10"), std::string::npos) << chapter;
}

}  // namespace
