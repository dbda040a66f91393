// Tables printed over several pages: breaks between rows only, row-span
// groups kept together, heading rows repeated, every row drawn once.
#include "richtext/table/VLTable.h"
#include "richtext/table/VLTablePrint.h"
#include "tests/app/PrintedPagesSupport.h"
#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"
#include "richtext/model/VLFMisc.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLUni.h"
#include "richtext/rtf/VLRTFImport.h"
#include "richtext/view/PrintFixture.h"
#include "support/PdfPages.h"

#include <QImage>
#include <QPageSize>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>

using qytest::TPrintDoc;

namespace {

struct TTableDoc : TPrintDoc {
  TTableDoc() {
    VLRegisterTableItem();
    // Short pages: a 50-row table takes three or more.
    PD().TopMarginMM = PD().BottomMarginMM = 90;
  }
  // A table of rows x 2 cells; cell (r, 0) says Row<r>, cell (r, 1) Col<r>.
  TVLTableItemInfo* AddTable(Integer rows) {
    auto t = TVLTableItemInfo::CreateEx(rows, 2, View->VLData());
    for (Integer r = 0; r < rows; ++r)
      for (Integer c = 0; c < 2; ++c) {
        TVLTableCellData* cell = t->GetCell(r, c);
        cell->Clear();
        // The styles are Unicode: the text goes in as UTF-16.
        AnsiString raw;
        for (char ch : (c == 0 ? "Row" : "Col") + std::to_string(r)) raw += {ch, '\0'};
        cell->AddUnicodeTextItemTag(raw, 0, 0, TVLTag());
      }
    TVLTableItemInfo* raw = t.get();
    View->AddItem("", t.release());
    return raw;
  }
  TVLTablePrintInfo* Info() {
    for (Integer i = 0; i < PD().DrawItems.Count(); ++i)
      if (auto* info = dynamic_cast<TVLTablePrintInfo*>(PD().DrawItems[i])) return info;
    return nullptr;
  }
  // The words drawn on each page, as the page is drawn.
  std::vector<std::vector<String>> DrawnWords() {
    std::vector<std::vector<String>> pages;
    Style.OnDrawStyleText = [&](TVLStyle*, const AnsiString& s, TCanvas*, Integer, Integer, Integer, Integer,
                                Integer, Integer, TVLTextDrawStates, bool&) {
      String ascii;
      for (char ch : s)
        if (ch) ascii += ch;
      if (!ascii.empty()) pages.back().push_back(ascii);
    };
    for (Integer p = 1; p <= Print.GetPagesCount(); ++p) {
      pages.emplace_back();
      TBitmap page(400, 560);
      Print.DrawPreview(p, page.Canvas(), TRect(0, 0, 400, 560));
    }
    Style.OnDrawStyleText = nullptr;
    return pages;
  }
};

// Page p as the preview draws it at 100 %.
std::unique_ptr<TBitmap> PreviewPage(TTableDoc& doc, Integer p) {
  const Integer w = doc.Print.GetPreview100PercentWidth(), h = doc.Print.GetPreview100PercentHeight();
  auto bmp = std::make_unique<TBitmap>(w, h);
  doc.Print.DrawPreview(p, bmp->Canvas(), TRect(0, 0, w, h));
  bmp->Canvas()->ReleaseHandle();
  return bmp;
}

QRgb Pixel(TBitmap& bmp, Integer x, Integer y) {
  const QImage* image = bmp.Canvas()->ImageDevice();
  bmp.Canvas()->ReleaseHandle();
  return image->pixel(x, y);
}

bool Coloured(QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 24; }

// The lowest line of a page (preview pixels) holding a blue rule at least
// 100 pixels long, or -1.
Integer LowestBlueLine(TBitmap& page) {
  for (Integer y = page.GetHeight() - 1; y >= 0; --y) {
    Integer blue = 0;
    for (Integer x = 0; x < page.GetWidth(); ++x) {
      const QRgb c = Pixel(page, x, y);
      if (qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100) ++blue;
    }
    if (blue >= 100) return y;
  }
  return -1;
}

// The row numbers whose first cell a page drew, in order.
std::vector<int> RowsDrawn(const std::vector<String>& words) {
  std::vector<int> rows;
  for (const String& w : words)
    if (w.rfind("Row", 0) == 0) rows.push_back(std::stoi(w.substr(3)));
  return rows;
}

TEST(TablePrint, LongTableRepeatsItsHeadingOnEveryPage) {
  struct Case {
    const char* Name;
    Integer Heading;
    bool Repeats;
  } cases[] = {{"one heading row", 1, true}, {"no heading rows", 0, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableDoc doc;
    doc.Add("Before");
    TVLTableItemInfo* t = doc.AddTable(50);
    t->HeadingRowCount = c.Heading;
    doc.Add("After");
    const Integer pages = doc.Paginate();
    ASSERT_GE(pages, 3);
    TVLTablePrintInfo* info = doc.Info();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->RepeatHeading, c.Repeats);
    ASSERT_EQ(info->PartCount(), pages);

    // Parts follow each other without a gap and fit on their pages.
    Integer next = c.Heading;
    for (const auto& part : info->PartsList) {
      EXPECT_EQ(part->FirstRow, next);
      EXPECT_GE(part->RowCount, 1);
      EXPECT_LE(part->Height, doc.PageHeight());
      next += part->RowCount;
    }
    EXPECT_EQ(next, 50);

    const auto words = doc.DrawnWords();
    ASSERT_EQ(static_cast<Integer>(words.size()), pages);
    std::map<int, int> seen;
    for (size_t p = 0; p < words.size(); ++p) {
      const std::vector<int> rows = RowsDrawn(words[p]);
      ASSERT_FALSE(rows.empty()) << "page " << p + 1;
      // Heading first, then the page's own rows in order.
      size_t own = 0;
      if (c.Repeats) {
        EXPECT_EQ(rows[0], 0) << "page " << p + 1;
        own = 1;
      }
      const auto& part = *info->PartsList[p];
      ASSERT_EQ(rows.size() - own, static_cast<size_t>(part.RowCount)) << "page " << p + 1;
      for (size_t i = own; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i], part.FirstRow + static_cast<Integer>(i - own)) << "page " << p + 1;
        ++seen[rows[i]];
      }
    }
    // Every row once, besides the repeated heading.
    for (int r = c.Heading; r < 50; ++r) EXPECT_EQ(seen[r], 1) << "row " << r;
    EXPECT_EQ(words.front().front(), "Before");
    EXPECT_EQ(words.back().back(), "After");
  }
}

// A printed part saved on its own reads back as a table of the heading
// rows and then that part's rows, each row keeping its alignment.
TEST(TablePrint, APrintedPartSavesWithItsHeadingRows) {
  struct Case {
    const char* Name;
    Integer Heading;
    size_t Part;
  } cases[] = {{"second part, one heading row", 1, 1},
               {"last part, two heading rows", 2, 99},
               {"first part", 1, 0},
               {"no heading rows", 0, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableDoc doc;
    TVLTableItemInfo* t = doc.AddTable(50);
    t->HeadingRowCount = c.Heading;
    for (Integer r = 0; r < 50; ++r) t->Rows.GetRow(r)->VAlign = static_cast<TVLCellVAlign>(r % 3);
    doc.Paginate();
    TVLTablePrintInfo* info = doc.Info();
    ASSERT_NE(info, nullptr);
    ASSERT_GE(info->PartsList.size(), 3u);
    const TVLTablePrintPart& part = *info->PartsList[std::min(c.Part, info->PartsList.size() - 1)];
    // Parts start after the heading rows, the first part too.
    const Integer heading = c.Heading, first = part.FirstRow, count = part.RowCount;
    EXPECT_GE(first, heading);

    TMemoryStream out;
    // The record after the version line a VLF document starts with.
    VLFWriteLine(out, "-8 1 3");
    t->SaveVLFPart(out, doc.View->VLData(), 0, "", part);
    TVLDocumentData back(&doc.Style);
    TStringStream in(out.Bytes());
    TColor color = clNone;
    ASSERT_TRUE(back.LoadVLFFromStream(in, color, nullptr, nullptr, nullptr));
    ASSERT_EQ(back.GetItemCount(), 1);
    auto* b = dynamic_cast<TVLTableItemInfo*>(back.GetItem(0));
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(b->RowCount(), heading + count);
    for (Integer r = 0; r < b->RowCount(); ++r) {
      const Integer from = r < heading ? r : first + r - heading;
      String text;
      TVLTableCellData* cell = b->GetCell(r, 0);
      for (Integer i = 0; i < cell->GetItemCount(); ++i)
        for (char ch : cell->GetItemTextA(i))
          if (ch) text += ch;
      EXPECT_EQ(text, "Row" + std::to_string(from)) << "row " << r;
      EXPECT_EQ(b->Rows.GetRow(r)->VAlign, from % 3) << "row " << r;
    }
    // A save of the whole document writes every row again.
    TMemoryStream whole;
    VLFWriteLine(whole, "-8 1 3");
    t->SaveVLF(whole, doc.View->VLData(), 0, 0, "", false, false);
    TVLDocumentData all(&doc.Style);
    TStringStream allIn(whole.Bytes());
    ASSERT_TRUE(all.LoadVLFFromStream(allIn, color, nullptr, nullptr, nullptr));
    ASSERT_EQ(all.GetItemCount(), 1);
    EXPECT_EQ(dynamic_cast<TVLTableItemInfo*>(all.GetItem(0))->RowCount(), 50);
  }
}

TEST(TablePrint, RowSpanGroupsStayTogether) {
  TTableDoc doc;
  TVLTableItemInfo* t = doc.AddTable(50);
  doc.Format();
  doc.Paginate();
  TVLTablePrintInfo* plain = doc.Info();
  ASSERT_NE(plain, nullptr);
  ASSERT_GE(plain->PartCount(), 2);
  // Join the last row of the first page with the first of the next.
  const Integer cut = plain->PartsList[1]->FirstRow;
  ASSERT_TRUE(t->MergeCells(cut - 1, 1, 1, 2));
  t->Changed();
  EXPECT_EQ(t->GetFirstRowOfGroup(cut), cut - 1);
  EXPECT_EQ(t->GetLastRowOfGroup(cut - 1), cut);
  EXPECT_EQ(t->GetLastRowOfGroup(0), 0);
  doc.Paginate();
  TVLTablePrintInfo* info = doc.Info();
  ASSERT_NE(info, nullptr);
  for (const auto& part : info->PartsList) {
    EXPECT_NE(part->FirstRow, cut) << "a break between joined rows";
    EXPECT_LE(part->Height, doc.PageHeight());
  }
  EXPECT_EQ(info->PartsList[1]->FirstRow, cut - 1);
  const auto words = doc.DrawnWords();
  ASSERT_GE(words.size(), 2u);
  const std::vector<int> second = RowsDrawn(words[1]);
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(second.front(), cut - 1);
}

TEST(TablePrint, HeadingsRepeatOnlyWhenTheyCanAndSplitsCanBeSwitchedOff) {
  TTableDoc doc;
  TVLTableItemInfo* t = doc.AddTable(6);
  t->HeadingRowCount = 2;
  EXPECT_TRUE(t->CanRepeatHeadingRows());
  ASSERT_TRUE(t->MergeCells(1, 0, 1, 2));  // a heading cell reaching into row 2
  EXPECT_FALSE(t->CanRepeatHeadingRows());
  t->HeadingRowCount = 0;
  EXPECT_FALSE(t->CanRepeatHeadingRows());

  TTableDoc whole;
  TVLTableItemInfo* w = whole.AddTable(50);
  w->PrintOptions.Exclude(vltoRowsSplit);
  whole.Paginate();
  ASSERT_NE(whole.Info(), nullptr);
  EXPECT_EQ(whole.Info()->PartCount(), 0);
  EXPECT_FALSE(whole.Info()->InitSplit());
  // A split without parts is an internal fault, not a crash.
  EXPECT_THROW(whole.Info()->SplitAt(10), EVellumError);
}

TEST(TablePrint, ColourModesReachCellsBordersAndText) {
  struct Case {
    TVLColorMode Mode;
    bool Colour;
  };
  for (const Case& c : {Case{vlcmColor, true}, Case{vlcmPrinterColor, true}, Case{vlcmGrayScale, false},
                        Case{vlcmBlackAndWhite, false}, Case{vlcmBlackOnWhite, false}}) {
    SCOPED_TRACE(c.Mode);
    TTableDoc doc;
    doc.Style.TextStyles->Items(0)->Color = 0x0000C0;
    doc.Style.TextStyles->Items(0)->Size = 20;
    TVLTableItemInfo* t = doc.AddTable(4);
    t->BorderWidth = 3;
    t->BorderColor = 0x00A000;
    t->CellBorderWidth = 2;
    t->CellBorderColor = 0xC00000;
    t->Color = 0x80FFFF;
    t->GetCell(0, 0)->Color = 0x0000FF;
    t->GetCell(1, 1)->Color = 0xFF8000;
    doc.PD().ColorMode = c.Mode;
    ASSERT_EQ(doc.Paginate(), 1);
    auto page = PreviewPage(doc, 1);
    int coloured = 0, dark = 0;
    for (Integer y = 0; y < page->GetHeight(); ++y)
      for (Integer x = 0; x < page->GetWidth(); ++x) {
        const QRgb p = Pixel(*page, x, y);
        if (Coloured(p)) ++coloured;
        if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 0x60) ++dark;
      }
    EXPECT_EQ(coloured > 0, c.Colour) << coloured << " coloured pixels";
    // The cells' text and borders are there, whatever the mode.
    EXPECT_GT(dark + (c.Colour ? coloured : 0), 100);
  }
}

TEST(TablePrint, RowsThatCannotSplitAndOutgrowAPageAreShrunkToIt) {
  // A blue outer border: its bottom line shows the table's foot reached the
  // page.
  struct Case {
    const char* Name;
    Integer Rows, LinesPerCell;
    bool Split;
  } cases[] = {{"one row taller than a page", 2, 40, true}, {"a long table that may not split", 60, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TTableDoc doc;
    TVLTableItemInfo* t = doc.AddTable(c.Rows);
    t->BorderWidth = 4;
    t->BorderColor = 0xFF0000;
    t->BorderStyle = vltbColor;
    t->CellBorderWidth = 0;
    if (!c.Split) t->PrintOptions.Exclude(vltoRowsSplit);
    TVLTableCellData* cell = t->GetCell(c.Rows - 1, 0);
    for (Integer i = 1; i < c.LinesPerCell; ++i) {
      AnsiString raw;
      for (char ch : "Line" + std::to_string(i)) raw += {ch, '\0'};
      cell->AddUnicodeTextItemTag(raw, 0, 0, TVLTag());
    }
    doc.Add("After");
    const Integer pages = doc.Paginate();
    ASSERT_GE(pages, 1);
    // The table's last page: the one before "After"'s, or that one.
    bool footSeen = false;
    for (Integer p = 1; p <= pages; ++p) {
      auto page = PreviewPage(doc, p);
      const Integer foot = LowestBlueLine(*page);
      const Integer contentBottom = MulDiv(doc.PD().GetPageContentBottom(p), doc.Print.GetPreview100PercentHeight(),
                                           doc.PD().SheetRect().Height());
      if (foot < 0) continue;
      EXPECT_LE(foot, contentBottom + 1) << "page " << p;
      footSeen = true;
    }
    EXPECT_TRUE(footSeen) << "the table's foot was cut off";
    // Every line of the tall cell was drawn.
    int lines = 0;
    for (const auto& words : doc.DrawnWords())
      for (const String& w : words) lines += w.rfind("Line", 0) == 0;
    EXPECT_EQ(lines, c.LinesPerCell - 1);
  }
}


// The middle value of a non-empty list.
double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Glyph height over line pitch of words printed one per line: a property of
// the font alone, whatever the scale the words were printed at.
double HeightToPitch(const std::vector<qytest::TPdfWord>& lines) {
  std::vector<double> heights, pitches;
  for (size_t k = 0; k < lines.size(); ++k) {
    heights.push_back(lines[k].Height());
    if (k > 0 && lines[k].Page == lines[k - 1].Page) pitches.push_back(lines[k].YMin - lines[k - 1].YMin);
  }
  return heights.empty() || pitches.empty() ? 0 : Median(heights) / Median(pitches);
}

// A row taller than a page goes on over the next pages at its own size
// when its table may split; one that may not is shrunk to the page, its
// letters by the same factor as its lines.
TEST(TablePrint, ARowTallerThanAPageGoesOnOrShrinksItsTextOnce) {
  for (const bool split : {true, false})
    for (const Integer lines : {120, 400}) {
      SCOPED_TRACE(std::string(split ? "split, " : "not split, ") + std::to_string(lines));
      TTableDoc doc;
      for (Integer i = 1; i <= 6; ++i) doc.Add("Ref" + std::to_string(i));
      TVLTableItemInfo* t = doc.AddTable(1);
      if (!split) t->PrintOptions.Exclude(vltoRowsSplit);
      TVLTableCellData* cell = t->GetCell(0, 0);
      for (Integer i = 1; i < lines; ++i) {
        AnsiString raw;
        for (char ch : "Line" + std::to_string(i)) raw += {ch, '\0'};
        cell->AddUnicodeTextItemTag(raw, 0, 0, TVLTag());
      }
      ASSERT_GE(doc.Paginate(), 1);
      doc.Print.Print("shrink", 1, true);
      const qytest::TPdfLayout pdf = qytest::PdfLayout(doc.Pdf.OutputFileName);
      const std::vector<qytest::TPdfWord> refs = pdf.Starting("Ref"), cellLines = pdf.Starting("Line");
      ASSERT_EQ(refs.size(), 6u);
      ASSERT_EQ(cellLines.size(), static_cast<size_t>(lines - 1));
      const double refPitch = (refs.back().YMin - refs.front().YMin) / 5;
      if (split) {
        // Every line once, in order, inside its page, at the document's pitch.
        for (size_t k = 0; k < cellLines.size(); ++k) {
          const qytest::TPdfWord& w = cellLines[k];
          EXPECT_EQ(w.Text, "Line" + std::to_string(k + 1));
          EXPECT_LE(w.YMax, pdf.PageSizes[static_cast<size_t>(w.Page - 1)].second);
          if (k == 0) continue;
          EXPECT_GE(w.Page, cellLines[k - 1].Page);
          if (w.Page == cellLines[k - 1].Page) {
            EXPECT_NEAR(w.YMin - cellLines[k - 1].YMin, refPitch, 1.5);
          }
        }
        EXPECT_GT(cellLines.back().Page, cellLines.front().Page);
        continue;
      }
      // Every line of the row on one page, inside it.
      for (const qytest::TPdfWord& w : cellLines) {
        EXPECT_EQ(w.Page, cellLines.front().Page);
        EXPECT_LE(w.YMax, pdf.PageSizes[static_cast<size_t>(w.Page - 1)].second);
      }
      // The row was shrunk: its lines are closer than the document's...
      const double pitch = (cellLines.back().YMin - cellLines.front().YMin) / static_cast<double>(lines - 2);
      EXPECT_LT(pitch, refPitch * 0.8);
      // ...and its letters by the same factor, not by its square.
      const double ref = HeightToPitch(refs), shrunk = HeightToPitch(cellLines);
      ASSERT_GT(ref, 0);
      EXPECT_NEAR(shrunk / ref, 1.0, 0.2) << "glyph " << Median([&] {
        std::vector<double> h;
        for (const auto& w : cellLines) h.push_back(w.Height());
        return h;
      }()) << " pitch " << pitch;
    }
}

// A table wider than the line is fitted to it: its columns take their share
// of the line, and the cells' text, laid out again at those widths, keeps
// its size.
TEST(TablePrint, ATableWiderThanThePaperIsFittedNotCut) {
  struct TCase {
    const char* Name;
    std::function<void(TVLTableItemInfo*)> Size;
  };
  const std::vector<TCase> cases = {
      {"automatic width", [](TVLTableItemInfo*) {}},
      {"3000 pixels wide", [](TVLTableItemInfo* t) { t->BestWidth = 3000; }},
      {"fixed columns of 900 pixels",
       [](TVLTableItemInfo* t) {
         for (Integer r = 0; r < t->RowCount(); ++r)
           for (Integer c = 0; c < t->ColCount(); ++c) t->GetCell(r, c)->BestWidth = 900;
       }},
  };
  double glyph = 0;  // a cell word's height in the table that fits
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TTableDoc doc;
    doc.Add("Before");
    auto t = TVLTableItemInfo::CreateEx(2, 4, doc.View->VLData());
    for (Integer r = 0; r < 2; ++r)
      for (Integer c = 0; c < 4; ++c) {
        TVLTableCellData* cell = t->GetCell(r, c);
        cell->Clear();
        AnsiString raw;
        for (char ch : "Cell" + std::to_string(r) + std::to_string(c)) raw += {ch, '\0'};
        cell->AddUnicodeTextItemTag(raw, 0, 0, TVLTag());
      }
    k.Size(t.get());
    doc.View->AddItem("", t.release());
    doc.Add("After");
    ASSERT_GE(doc.Paginate(), 1);
    doc.Print.Print("wide", 1, true);
    const qytest::TPdfLayout pdf = qytest::PdfLayout(doc.Pdf.OutputFileName);
    const double pageWidth = pdf.PageSizes.at(0).first;
    const double left = doc.PD().LeftMarginMM * 72 / 25.4, right = pageWidth - doc.PD().RightMarginMM * 72 / 25.4;
    const double column = (right - left) / 4;
    for (Integer r = 0; r < 2; ++r)
      for (Integer c = 0; c < 4; ++c) {
        const qytest::TPdfWord* w = pdf.Find("Cell" + std::to_string(r) + std::to_string(c));
        ASSERT_NE(w, nullptr) << r << c;
        // In its column's share of the line.
        EXPECT_GE(w->XMin, left + c * column - 5) << w->Text;
        EXPECT_LE(w->XMax, left + (c + 1) * column + 5) << w->Text;
        if (glyph == 0) glyph = w->Height();
        EXPECT_NEAR(w->Height(), glyph, glyph * 0.05) << w->Text;
      }
  }
}


// A word wider than the table on paper stops at its cell's edge: the empty
// cells beside it stay blank.
TEST(TablePrint, AWordWiderThanItsColumnIsClippedAtTheCellEdge) {
  TTableDoc doc;
  auto t = TVLTableItemInfo::CreateEx(1, 4, doc.View->VLData());
  const std::string texts[] = {"Überlanges" + std::string(200, 'W') + "wort", "", "", "End"};
  for (Integer c = 0; c < 4; ++c) {
    TVLTableCellData* cell = t->GetCell(0, c);
    cell->Clear();
    cell->AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(texts[c].c_str())), 0, 0, TVLTag());
    cell->BestWidth = 900;
  }
  doc.View->AddItem("", t.release());
  ASSERT_GE(doc.Paginate(), 1);
  doc.Print.Print("clipped", 1, true);
  const qytest::TPdfLayout pdf = qytest::PdfLayout(doc.Pdf.OutputFileName);
  const qytest::TPdfWord* end = pdf.Find("End");
  ASSERT_NE(end, nullptr);
  const double left = doc.PD().LeftMarginMM * 72 / 25.4;
  // The empty cells on paper, in points.
  const TVLTablePrintInfo* info = doc.Info();
  ASSERT_NE(info, nullptr);
  const auto x = [&](Integer v) { return left + v * 72.0 / info->Sad.ppixDevice; };
  const double from = x(info->CellAt(0, 1).Rect.Left), to = x(info->CellAt(0, 2).Rect.Right);
  ASSERT_GT(to - from, 20);
  // At 72 dpi a pixel is a point.
  const QImage page = qytest::PdfPageImage(doc.Pdf.OutputFileName, 1, 72);
  ASSERT_FALSE(page.isNull());
  int ink = 0;
  for (int y = static_cast<int>(end->YMin); y <= static_cast<int>(end->YMax); ++y)
    for (int px = static_cast<int>(from + 4); px < static_cast<int>(to - 4); ++px)
      ink += qGray(page.pixel(px, y)) < 128;
  EXPECT_EQ(ink, 0);
  // The word itself is printed up to the edge.
  int own = 0;
  for (int y = static_cast<int>(end->YMin); y <= static_cast<int>(end->YMax); ++y)
    for (int px = static_cast<int>(left); px < static_cast<int>(from); ++px) own += qGray(page.pixel(px, y)) < 128;
  EXPECT_GT(own, 20);
}

namespace {

// The lines of a laid-out document's text as they are drawn (8-bit text
// read through its style's code page), each from its first character that
// is not a space. cut, when given, receives the lines with a piece that
// starts or ends inside a double-byte character.
std::vector<std::u16string> TextLines(TCustomVLFormattedData& data, std::vector<size_t>* cut = nullptr) {
  std::vector<std::u16string> lines;
  for (Integer i = 0; i < data.DrawItems.Count(); ++i) {
    const TVLDrawLineInfo* d = data.DrawItems[i];
    if (d->StartsNewLine || lines.empty()) lines.emplace_back();
    const Integer styleNo = data.GetItemActualStyle(data.GetItem(d->ItemNo));
    if (styleNo < 0 || d->Length <= 0) continue;
    const TFontInfo* font = data.GetStyle()->TextStyles->Items(styleNo);
    const Byte options = font->Unicode ? vlioUnicodeBit : 0;
    const Cardinal cp = CharsetToCodePage(font->Charset);
    const AnsiString raw = data.GetItemTextA(d->ItemNo);
    lines.back() += VLTextToWide(TextCopy(raw, d->TextOffset, d->Length, options), options, cp);
    if (!cut || font->Unicode || !IsDBCSCodePage(cp)) continue;
    // Where the characters start, from the item's start.
    std::vector<bool> starts(raw.size() + 1, false);
    for (size_t k = 0; k < raw.size(); k += IsDBCSLeadByte(static_cast<Byte>(raw[k]), cp) ? 2 : 1) starts[k] = true;
    starts[raw.size()] = true;
    const size_t from = static_cast<size_t>(d->TextOffset - 1), to = from + static_cast<size_t>(d->Length);
    if (to > raw.size() || !starts[from] || !starts[to]) cut->push_back(lines.size() - 1);
  }
  for (std::u16string& l : lines) l.erase(0, std::min(l.size(), l.find_first_not_of(u' ')));
  return lines;
}

// The documents of a document's tables, all levels down.
void CellsOf(TCustomVLFormattedData& data, std::vector<TCustomVLFormattedData*>& cells) {
  for (Integer i = 0; i < data.GetItemCount(); ++i)
    if (auto* t = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i)))
      for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c)
          if (TVLTableCellData* cell = t->GetCell(r, c)) {
            cells.push_back(cell);
            CellsOf(*cell, cells);
          }
}

// Reads RTF as the editor pastes it: styles added as the text needs them,
// Unicode text kept as Unicode.
int ReadPasted(TTableDoc& doc, const AnsiString& bytes) {
  TVLRTFReaderProperties rtf;
  rtf.Assign(&VLDefaultRTFReaderProperties());
  TStringStream in(bytes);
  return rtf.ReadFromStream(in, doc.View->VLData());
}

// Makes the 8-bit text items of a document and of its cells Unicode: the
// characters they are drawn as, in a Unicode copy of their style. The
// number of items made Unicode.
int MakeUnicode(TCustomVLData& data, TVLStyle& style, std::map<Integer, Integer>& twins) {
  int made = 0;
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    TCustomVLItemInfo* item = data.GetItem(i);
    if (auto* t = dynamic_cast<TVLTableItemInfo*>(item)) {
      for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c)
          if (TVLTableCellData* cell = t->GetCell(r, c)) made += MakeUnicode(*cell, style, twins);
      continue;
    }
    if (item->StyleNo < 0 || item->IsUnicode() || style.TextStyles->Items(item->StyleNo)->Unicode) continue;
    auto twin = twins.find(item->StyleNo);
    if (twin == twins.end()) {
      TFontInfo* copy = style.TextStyles->Add();
      copy->Assign(style.TextStyles->Items(item->StyleNo));
      copy->Unicode = true;
      twin = twins.emplace(item->StyleNo, style.TextStyles->Count() - 1).first;
    }
    const TFontInfo* font = style.TextStyles->Items(item->StyleNo);
    const WideString text = VLTextToWide(data.GetItemTextA(i), 0, CharsetToCodePage(font->Charset));
    item->StyleNo = twin->second;
    item->ItemOptions |= vlioUnicode;
    data.SetItemTextA(i, WideToRawUnicode(text));
    ++made;
  }
  return made;
}

// Reads an RTF file as the editor pastes it, then makes its text Unicode.
int ReadAsUnicode(TTableDoc& doc, const AnsiString& bytes, int& made) {
  const int r = ReadPasted(doc, bytes);
  std::map<Integer, Integer> twins;
  made = r == 0 ? MakeUnicode(*doc.View->VLData(), doc.Style, twins) : 0;
  return r;
}

// Where the lines of a document read in 8-bit runs differ from those of the
// same document read in Unicode, line by line (none when they match), and
// the lines with a piece cut inside a double-byte character.
std::string LineDifferences(TCustomVLFormattedData& eightBit, TCustomVLFormattedData& unicode, const std::string& where) {
  std::vector<size_t> cut;
  std::vector<std::u16string> a = TextLines(eightBit, &cut), b = TextLines(unicode);
  for (auto* lines : {&a, &b})
    for (std::u16string& l : *lines)
      while (!l.empty() && l.back() == u' ') l.pop_back();
  std::string r;
  for (size_t k = 0; k < std::max(a.size(), b.size()); ++k) {
    const std::u16string x = k < a.size() ? a[k] : u"(none)", y = k < b.size() ? b[k] : u"(none)";
    const bool split = std::find(cut.begin(), cut.end(), k) != cut.end();
    if (x == y && !split) continue;
    r += "\n  " + where + ", line " + std::to_string(k + 1) + (split ? " (cut inside a character)" : "") + ": \"" +
         WideToUtf8(x) + "\" in 8-bit runs, \"" + WideToUtf8(y) + "\" in Unicode";
  }
  return r;
}

// The lines of a document read in 8-bit runs and of its Unicode twin, both
// laid out on the screen at width, that differ: the document's and those of
// every cell, all levels down.
std::string ScreenDifferences(TTableDoc& doc, TTableDoc& unicode, Integer width, const std::string& at) {
  for (TTableDoc* d : {&doc, &unicode}) {
    d->View->SetBounds(0, 0, width, 300);
    d->Format();
  }
  std::string r = LineDifferences(*doc.View->VLData(), *unicode.View->VLData(), at);
  std::vector<TCustomVLFormattedData*> cells, unicodeCells;
  CellsOf(*doc.View->VLData(), cells);
  CellsOf(*unicode.View->VLData(), unicodeCells);
  if (cells.size() != unicodeCells.size())
    return r + "\n  " + at + ": " + std::to_string(cells.size()) + " cells in 8-bit runs, " +
           std::to_string(unicodeCells.size()) + " in Unicode";
  for (size_t c = 0; c < cells.size(); ++c)
    r += LineDifferences(*cells[c], *unicodeCells[c], at + ", cell " + std::to_string(c + 1));
  return r;
}

}  // namespace

// French with a plain space before "?", "!", ";" and ":" pasted as 8-bit
// RTF, in a paragraph and in the three cells of a table: on the screen at
// every width, and on paper (which the preview shows) at every margin, no
// line starts with a mark, every word with its mark fitting a line here.
TEST(TablePrint, MarksAfterPlainSpacesInPastedTextStayWithTheirWords) {
  TTableDoc doc;
  // Read as the editor pastes: styles added as the text needs them.
  TVLRTFReaderProperties rtf;
  rtf.TextStyleMode = vlrsAddIfNeeded;
  rtf.ParaStyleMode = vlrsAddIfNeeded;
  ASSERT_EQ(rtf.ReadFromFile((qytest::SourceDir() / "tests/richtext/table/data/rtf-french-marks-after-plain-spaces.rtf").string(),
                             doc.View->VLData()),
            0);
  TVLTableItemInfo* table = nullptr;
  int eightBit = 0;
  for (Integer i = 0; i < doc.View->ItemCount(); ++i) {
    if (auto* t = dynamic_cast<TVLTableItemInfo*>(doc.View->VLData()->GetItem(i))) table = t;
    else eightBit += doc.View->VLData()->GetItemStyle(i) >= 0 && !doc.View->VLData()->GetItem(i)->IsUnicode();
  }
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->ColCount(), 3);
  ASSERT_GT(eightBit, 0) << "the import made no 8-bit text";
  const auto isMark = [](char16_t c) { return c == u'?' || c == u'!' || c == u';' || c == u':' || c == u'\u00BB'; };
  int lines = 0, marked = 0;
  std::string first;
  const auto check = [&](TCustomVLFormattedData& data, const std::string& where) {
    const std::vector<std::u16string> text = TextLines(data);
    for (size_t k = 0; k < text.size(); ++k) {
      if (text[k].empty()) continue;
      ++lines;
      if (!isMark(text[k][0])) continue;
      if (++marked == 1) first = where + ", line " + std::to_string(k + 1) + ": \"" + WideToUtf8(text[k]) + "\"";
    }
  };
  for (Integer width = 240; width <= 900; width += 11) {
    doc.View->SetBounds(0, 0, width, 300);
    doc.Format();
    check(*doc.View->VLData(), "the screen at " + std::to_string(width) + " px");
    for (Integer c = 0; c < 3; ++c)
      check(*table->GetCell(0, c), "cell " + std::to_string(c + 1) + " on the screen at " + std::to_string(width) + " px");
  }
  for (Integer margin = 20; margin <= 130; margin += 6) {
    doc.PD().RightMarginMM = margin;
    ASSERT_GE(doc.Paginate(), 1);
    check(doc.PD(), "paper with a " + std::to_string(margin) + " mm margin");
    TVLTablePrintInfo* info = doc.Info();
    ASSERT_NE(info, nullptr);
    for (Integer c = 0; c < 3; ++c)
      if (info->CellAt(0, c).Data)
        check(*info->CellAt(0, c).Data, "cell " + std::to_string(c + 1) + " on paper with a " + std::to_string(margin) + " mm margin");
  }
  EXPECT_GT(lines, 500);
  EXPECT_EQ(marked, 0) << "of " << lines << " lines, " << marked << " start with a mark; the first: " << first;
}

// Japanese in 8-bit Shift-JIS runs, pasted or inserted from RTF: on the
// screen at every width and on paper at every margin, every line starts and
// ends between whole characters, and the lines are those of the same text
// in Unicode (where a line too wide wraps, between ideographs).
TEST(TablePrint, DoubleByteTextBreaksBetweenWholeCharactersAsInUnicode) {
  const AnsiString rtf = qytest::ReadFileBytes(qytest::SourceDir() / "tests/richtext/table/data/japanese-shift-jis-8bit.rtf");
  TTableDoc doc, unicode;
  ASSERT_EQ(ReadPasted(doc, rtf), 0);
  int made = 0;
  ASSERT_EQ(ReadAsUnicode(unicode, rtf, made), 0);
  int eightBit = 0;
  for (Integer i = 0; i < doc.View->ItemCount(); ++i) {
    TVellumVLData& data = *doc.View->VLData();
    const Integer styleNo = data.GetItemStyle(i);
    eightBit += styleNo >= 0 && !data.GetItem(i)->IsUnicode() && data.GetStyleCodePage(styleNo) == 932;
  }
  ASSERT_GT(eightBit, 0) << "the import made no 8-bit Shift-JIS text";
  ASSERT_GE(made, eightBit);
  std::string differences;
  int lines = 0;
  for (Integer width = 160; width <= 900; width += 13) {
    for (TTableDoc* d : {&doc, &unicode}) {
      d->View->SetBounds(0, 0, width, 300);
      d->Format();
    }
    lines += doc.View->VLData()->DrawItems.Count();
    differences += LineDifferences(*doc.View->VLData(), *unicode.View->VLData(), "the screen at " + std::to_string(width) + " px");
  }
  for (Integer margin = 20; margin <= 130; margin += 11) {
    for (TTableDoc* d : {&doc, &unicode}) {
      d->PD().RightMarginMM = margin;
      ASSERT_GE(d->Paginate(), 1);
    }
    differences += LineDifferences(doc.PD(), unicode.PD(), "paper with a " + std::to_string(margin) + " mm margin");
  }
  EXPECT_GT(lines, 300);
  EXPECT_EQ(differences, "");
}

// Every RTF file of the repository, read as a paste reads it (into 8-bit
// runs where it can), lays out at three widths into the lines of the same
// text in Unicode: each line whose characters differ is named.
TEST(TablePrint, RTFFilesLayOutInEightBitRunsAsInUnicode) {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path root = qytest::SourceDir();
  for (auto it = std::filesystem::recursive_directory_iterator(root); it != std::filesystem::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    // Not the build's folders, nor those of tools and version control.
    if (it->is_directory() && (name.starts_with(".") || name.starts_with("build") || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    if (it->is_regular_file() && it->path().extension() == ".rtf") files.push_back(it->path());
  }
  std::sort(files.begin(), files.end());
  ASSERT_GT(files.size(), 50u);
  std::string differences;
  size_t compared = 0, eightBit = 0;
  for (const std::filesystem::path& file : files) {
    TTableDoc doc, unicode;
    int made = 0;
    const AnsiString rtf = qytest::ReadFileBytes(file);
    if (ReadPasted(doc, rtf) != 0 || ReadAsUnicode(unicode, rtf, made) != 0) continue;
    ++compared;
    // Only text read into 8-bit runs can lay out otherwise.
    if (made == 0) continue;
    ++eightBit;
    const std::string name = std::filesystem::relative(file, root).string();
    for (Integer width : {180, 420, 760})
      differences += ScreenDifferences(doc, unicode, width, name + " at " + std::to_string(width) + " px");
  }
  EXPECT_GT(compared, 50u);
  EXPECT_GT(eightBit, 20u);
  EXPECT_EQ(differences, "");
}

namespace {

// An RTF document of random 8-bit text in a double-byte code page: every
// character of the page may turn up, with more of the punctuation the
// breaker treats apart, words of ASCII letters, spaces and digits, in runs
// of random lengths and styles, in paragraphs, cells of a table and cells
// of a table inside one.
class TEightBitDocMaker {
public:
  TEightBitDocMaker(Cardinal cp, Byte charset, std::mt19937& rnd) : FCp(cp), FCharset(charset), FRnd(rnd) {
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
      if (!IsDBCSLeadByte(static_cast<Byte>(lead), cp)) continue;
      for (int trail = 0x40; trail <= 0xFE; ++trail) {
        if (trail == 0x7F) continue;
        const AnsiString bytes{static_cast<char>(lead), static_cast<char>(trail)};
        const WideString w = AnsiToWide(bytes, cp);
        if (w.size() != 1 || w[0] == 0xFFFD || w[0] == u'?' || w[0] == 0xFFFF || w[0] < 0x80) continue;
        // Not a letter whose capital the code page lacks (pinyin's "ǎ" in
        // 936): in capitals, 8-bit text can only show it as it is.
        if (const WideString up = WideUpperCase(w); up != w && WideToAnsi(up, cp).size() != 2) continue;
        (GetLineBreakClass(w[0]) == lbID || GetLineBreakClass(w[0]) == lbAL ? FChars : FMarks).push_back(bytes);
      }
    }
    // Half-width katakana: single bytes of their own.
    if (cp == 932)
      for (int b = 0xA1; b <= 0xDF; ++b) FSingles.push_back(AnsiString(1, static_cast<char>(b)));
  }
  bool Usable() const { return FChars.size() > 1000 && !FMarks.empty(); }

  std::string Document() {
    std::string r = "{\\rtf1\\ansi\\ansicpg" + std::to_string(FCp) + "\\deff0{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif;}"
                    "{\\f1\\fnil\\fcharset" + std::to_string(FCharset) + " DejaVu Sans;}{\\f2\\fnil\\fcharset" +
                    std::to_string(FCharset) + " Liberation Sans;}}\n";
    r += "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0\\leveljc0\\levelstartat1{\\leveltext\\'02\\'00.;}"
         "{\\levelnumbers\\'01;}\\fi-360\\li720}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1"
         "\\listoverridecount0\\ls1}}\n";
    for (int p = 0, n = Pick(2, 4); p < n; ++p) r += Para(Pick(3, 14));
    r += Table(false);
    r += Para(Pick(3, 10)) + "}";
    return r;
  }

private:
  int Pick(int from, int to) { return std::uniform_int_distribution<int>(from, to)(FRnd); }

  // A paragraph, now and then an item of a numbered list, now and then
  // indented.
  std::string Para(int runs, const char* in = "") {
    std::string r = std::string("\\pard\\plain") + in;
    const int kind = Pick(0, 5);
    if (kind == 0) r += "\\ls1\\ilvl0\\fi-360\\li720 {\\listtext 1.\\tab}";
    else if (kind == 1) r += "\\li" + std::to_string(Pick(0, 900)) + "\\fi" + std::to_string(Pick(-200, 400)) + " ";
    else r += " ";
    return r + Runs(runs) + "\\par\n";
  }

  AnsiString Char() {
    const int k = Pick(0, 99);
    auto any = [&](const std::vector<AnsiString>& v) { return v[static_cast<size_t>(Pick(0, static_cast<int>(v.size()) - 1))]; };
    if (k < 55) return any(FChars);
    if (k < 70) return any(FMarks);
    if (k < 78 && !FSingles.empty()) return any(FSingles);
    if (k < 88) {
      AnsiString word;
      for (int i = 0, n = Pick(1, 7); i < n; ++i) word += static_cast<char>('a' + Pick(0, 25));
      return word;
    }
    if (k < 93) return " ";
    // Marks of RTF's own: a tab, a line break, a space and a hyphen that
    // hold, a hyphen that may break, a character in Unicode.
    if (k < 95) {
      static const char* const own[] = {"\\tab ", "\\line ", "\\~", "\\_", "\\-"};
      return own[Pick(0, 4)];
    }
    if (k < 96) return "\\uc2\\u" + std::to_string(static_cast<int16_t>(AnsiToWide(any(FChars), FCp)[0])) + "??";
    static const char marks[] = ".,;:!?()[]\"'-0123456789";
    return AnsiString(1, marks[Pick(0, sizeof marks - 2)]);
  }

  // The bytes as RTF: those above ASCII escaped, a trail byte in ASCII's
  // range now escaped, now as it is, as writers do.
  std::string Escaped(const AnsiString& s) {
    std::string r;
    for (char c : s) {
      const auto b = static_cast<unsigned char>(c);
      if (b >= 0x80 || c == '\\' || c == '{' || c == '}' || (b >= 0x40 && Pick(0, 3) == 0)) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\'%02x", b);
        r += hex;
      } else {
        r += c;
      }
    }
    return r;
  }

  std::string Runs(int count) {
    std::string r;
    for (int i = 0; i < count; ++i) {
      std::string run = "{";
      // Now and then a run in a Western font: of ASCII alone, as writers
      // put it there.
      const bool western = Pick(0, 5) == 0;
      run += western ? "\\f0" : Pick(0, 3) == 0 ? "\\f2" : "\\f1";
      if (Pick(0, 3) == 0) run += "\\b";
      if (Pick(0, 5) == 0) run += "\\i";
      if (Pick(0, 9) == 0) run += "\\expndtw" + std::to_string(Pick(-10, 40));
      if (Pick(0, 19) == 0) run += "\\caps";
      if (Pick(0, 19) == 0) run += "\\charscalex" + std::to_string(Pick(80, 150));
      if (Pick(0, 19) == 0) run += Pick(0, 1) ? "\\super" : "\\sub";
      run += "\\fs" + std::to_string(std::array{16, 20, 21, 22, 24, 28}[static_cast<size_t>(Pick(0, 5))]);
      run += ' ';
      for (int c = 0, n = Pick(1, 14); c < n; ++c) {
        AnsiString ch = Char();
        while (western && (ch[0] == '\\' || static_cast<unsigned char>(ch[0]) >= 0x80)) ch = Char();
        run += ch[0] == '\\' ? ch : Escaped(ch);
      }
      r += run + "}";
    }
    return r;
  }

  std::string Table(bool nested) {
    const int cols = Pick(1, 3);
    std::string defs;
    for (int c = 1; c <= cols; ++c) defs += "\\cellx" + std::to_string(c * Pick(1200, 3000));
    std::string r;
    const bool inner = !nested && Pick(0, 1) == 0;
    for (int c = 0; c < cols; ++c) {
      if (nested) {
        r += "\\pard\\intbl\\itap2 " + Runs(Pick(1, 6)) + "\\nestcell ";
      } else {
        r += Para(Pick(1, 8), "\\intbl");
        if (inner && c == 0) r += Table(true);
        r += "\\pard\\intbl " + Runs(Pick(1, 3)) + "\\cell ";
      }
    }
    if (nested) return r + "{\\*\\nesttableprops\\trowd" + defs + "\\nestrow}{\\nonesttables\\par}\n";
    return "\\trowd" + defs + "\n" + r + "\\row\n";
  }

  Cardinal FCp;
  Byte FCharset;
  std::mt19937& FRnd;
  std::vector<AnsiString> FChars, FMarks, FSingles;
};

}  // namespace

// Generated 8-bit RTF of the four double-byte code pages, read as a paste
// reads it, lays out into the lines of the same text in Unicode at random
// widths, in paragraphs and in cells one and two tables deep.
TEST(TablePrint, GeneratedEightBitTextLaysOutAsInUnicode) {
  const char* seedText = std::getenv("QY_DBCS_LAYOUT_SEED");
  const unsigned seed = seedText ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : 20261216u;
  const char* docsText = std::getenv("QY_DBCS_LAYOUT_DOCS");
  const int docs = docsText ? std::atoi(docsText) : 6;
  std::mt19937 rnd(seed);
  std::string differences;
  for (const auto& [cp, charset] : {std::pair<Cardinal, Byte>{932, 128}, {936, 134}, {949, 129}, {950, 136}}) {
    TEightBitDocMaker maker(cp, charset, rnd);
    ASSERT_TRUE(maker.Usable()) << cp;
    for (int k = 0; k < docs; ++k) {
      const std::string rtf = maker.Document();
      TTableDoc doc, unicode;
      int made = 0;
      ASSERT_EQ(ReadPasted(doc, rtf), 0) << rtf;
      ASSERT_EQ(ReadAsUnicode(unicode, rtf, made), 0);
      ASSERT_GT(made, 0) << rtf;
      const std::string name = "code page " + std::to_string(cp) + ", document " + std::to_string(k + 1);
      std::string found;
      for (int w = 0; w < 12; ++w) {
        const Integer width = std::uniform_int_distribution<Integer>(60, 900)(rnd);
        found += ScreenDifferences(doc, unicode, width, name + " at " + std::to_string(width) + " px");
      }
      // And on paper, at a margin of its own.
      const Integer margin = std::uniform_int_distribution<Integer>(20, 130)(rnd);
      for (TTableDoc* d : {&doc, &unicode}) {
        d->PD().RightMarginMM = margin;
        ASSERT_GE(d->Paginate(), 1);
      }
      found += LineDifferences(doc.PD(), unicode.PD(), name + " on paper with a " + std::to_string(margin) + " mm margin");
      if (!found.empty() && differences.size() < 20000)
        differences += found + "\n  (seed " + std::to_string(seed) + ")\n" + rtf + "\n";
    }
  }
  EXPECT_EQ(differences, "");
}

// The preview at any size, the whole page at once included, draws both
// sides of the table's outer border.
TEST(TablePrint, ThePreviewDrawsBothSidesOfTheOuterBorder) {
  for (Integer bestWidth : {-100, 0}) {
    TTableDoc doc;
    TVLTableItemInfo* t = doc.AddTable(6);
    t->BestWidth = bestWidth;
    t->BorderWidth = 1;
    t->BorderStyle = vltbColor;
    t->BorderColor = clBlack;
    t->CellBorderWidth = 0;
    ASSERT_GE(doc.Paginate(), 1);
    const Integer W = doc.Print.GetPreview100PercentWidth(), H = doc.Print.GetPreview100PercentHeight();
    for (Integer width : {W, W * 3 / 4, W / 2, W * 2 / 5, W / 3}) {
      SCOPED_TRACE(std::to_string(bestWidth) + " at " + std::to_string(width));
      const Integer height = MulDiv(H, width, W);
      TBitmap bmp(width, height);
      doc.Print.DrawPreview(1, bmp.Canvas(), TRect(0, 0, width, height));
      const QImage page = bmp.Canvas()->ImageDevice()->copy();
      bmp.Canvas()->ReleaseHandle();
      // Columns of ink taller than anything but a vertical border line.
      std::vector<int> dark(static_cast<size_t>(width), 0);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) dark[static_cast<size_t>(x)] += qGray(page.pixel(x, y)) < 160;
      const int tallest = *std::max_element(dark.begin(), dark.end());
      ASSERT_GT(tallest, 10);
      int first = -1, last = -1;
      for (int x = 0; x < width; ++x)
        if (dark[static_cast<size_t>(x)] >= tallest * 3 / 4) {
          if (first < 0) first = x;
          last = x;
        }
      EXPECT_GT(last - first, width / 10) << "one side only, at x " << first;
    }
  }
}

TEST(TablePrint, AFittedTableSplitsOverPagesWithEveryRowOnce) {
  TTableDoc doc;
  TVLTableItemInfo* t = doc.AddTable(200);
  t->BestWidth = 2000;
  doc.Add("After");
  ASSERT_GE(doc.Paginate(), 2);
  doc.Print.Print("long and wide", 1, true);
  const qytest::TPdfLayout pdf = qytest::PdfLayout(doc.Pdf.OutputFileName);
  const double right = pdf.PageSizes.at(0).first - doc.PD().RightMarginMM * 72 / 25.4;
  const std::vector<qytest::TPdfWord> rows = pdf.Starting("Row"), cols = pdf.Starting("Col");
  ASSERT_EQ(rows.size(), 200u);
  ASSERT_EQ(cols.size(), 200u);
  std::set<int> pages;
  for (size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].Text, "Row" + std::to_string(r));
    EXPECT_LE(cols[r].XMax, right + 1) << cols[r].Text;
    pages.insert(rows[r].Page);
  }
  EXPECT_GE(pages.size(), 2u);
}

// A one-row table of cols cells "<prefix>1".."<prefix>n" with the borders a
// new table gets in the editor.
std::unique_ptr<TVLTableItemInfo> BorderedTable(Integer cols, TCustomVLData* into, const std::string& prefix) {
  auto t = TVLTableItemInfo::CreateEx(1, cols, into);
  t->BorderWidth = t->CellBorderWidth = 1;
  t->BorderStyle = t->CellBorderStyle = vltbColor;
  t->BorderHSpacing = t->BorderVSpacing = t->CellHSpacing = t->CellVSpacing = 2;
  for (Integer c = 0; c < cols; ++c) {
    TVLTableCellData* cell = t->GetCell(0, c);
    cell->Clear();
    cell->AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(prefix + std::to_string(c + 1))), 0, 0, TVLTag());
  }
  t->ParaNo = 0;
  return t;
}

// Text printed after tables, in their cells and after them, is the ink of
// its letters: what a table's borders and fills set on the canvas does not
// fill the background of the text that follows (a table that ends where
// another begins included).
TEST(TablePrint, TextAfterTablesPrintsAsLettersNotBars) {
  enum TKind { Merged, Nested, Filled };
  struct TCase {
    const char* Name;
    std::vector<TKind> Tables;
  };
  for (const TCase& c : {TCase{"merged", {Merged}}, TCase{"nested three deep", {Nested}}, TCase{"filled", {Filled}},
                         TCase{"merged, then filled", {Merged, Filled}},
                         TCase{"nested, then merged", {Nested, Merged}}}) {
    SCOPED_TRACE(c.Name);
    TTableDoc doc;
    doc.PD().TopMarginMM = doc.PD().BottomMarginMM = 20;
    doc.Add("Opening line");
    int n = 0;
    for (TKind kind : c.Tables) {
      auto t = BorderedTable(3, doc.View->VLData(), "Cell" + std::to_string(++n) + "x");
      switch (kind) {
        case Merged: t->MergeCells(0, 0, 2, 1); break;
        case Nested:
          // Tables three deep, one after another in a cell, with words
          // after them, as a converted document may bring them.
          for (Integer col : {1, 2}) {
            TVLTableCellData* cell = t->GetCell(0, col);
            for (const char* prefix : {"Mid", "Next"}) {
              auto middle = BorderedTable(2, cell, prefix);
              TVLTableCellData* holder = middle->GetCell(0, 0);
              holder->AddItem("", BorderedTable(2, holder, "Deep").release());
              holder->AddItem("", BorderedTable(1, holder, "Deeper").release());
              holder->AddUnicodeTextItemTag(WideStringToRawUnicode(u"Under deep"), 0, 0, TVLTag());
              cell->AddItem("", middle.release());
            }
            cell->AddUnicodeTextItemTag(WideStringToRawUnicode(u"Under middle"), 0, 0, TVLTag());
          }
          break;
        case Filled:
          t->Color = static_cast<TColor>(0xE0F0F0);
          t->GetCell(0, 1)->Color = static_cast<TColor>(0xC0F0C0);
          break;
      }
      doc.View->AddItem("", t.release());
    }
    doc.Add("Closing words after the tables");
    doc.Add("Second closing line");
    ASSERT_GE(doc.Paginate(), 1);
    doc.Print.Print("ink", 1, true);
    const std::string text = qytest::PdfText(doc.Pdf.OutputFileName);
    for (const char* s : {"Cell1x3", "Closing words", "Second closing line"})
      EXPECT_NE(text.find(s), std::string::npos) << s;
    EXPECT_EQ(qytest::WordsPrintedAsBars(doc.Pdf.OutputFileName), std::vector<std::string>());
  }
}

// The lines paper draws between words (the PDF, and the preview drawn at
// the same size) other than those the screen draws there: the document
// painted as the screen paints it, into a PDF of the screen's pixels, is
// read by the same tools as the paper.
std::vector<std::string> LinesOtherwiseThanOnScreen(TTableDoc& doc, size_t& compared) {
  const double dpi = 150;
  doc.Format();
  TVellumVLData& data = doc.Data();
  const Integer width =
      std::max(data.GetWidth(), data.GetDocumentWidth() + data.GetLeftMargin() + data.GetRightMargin()) + 20;
  const Integer height = data.DocumentHeight + 20;
  const std::string screenFile = (doc.Dir / "screen.pdf").string();
  {
    QPdfWriter writer(QString::fromStdString(screenFile));
    writer.setResolution(ScreenPixelsPerInch);
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setPageSize(QPageSize(QSizeF(width * 72.0 / ScreenPixelsPerInch, height * 72.0 / ScreenPixelsPerInch),
                                 QPageSize::Point));
    TCanvas canvas(&writer);
    VLPaintTo(data, &canvas, TRect(0, 0, width, height), TVLPaintInfo());
  }
  const auto screen = qytest::printed::LinesBetweenWords(qytest::PdfLayout(screenFile, true),
                                                         qytest::PdfPageImages(screenFile, static_cast<int>(dpi)), dpi);
  doc.Paginate();
  doc.Print.Print("lines", 1, true);
  const qytest::TPdfLayout pdf = qytest::PdfLayout(doc.Pdf.OutputFileName, true);
  std::vector<std::string> out = qytest::printed::LinesOtherwiseOnPaper(
      screen,
      qytest::printed::LinesBetweenWords(pdf, qytest::PdfPageImages(doc.Pdf.OutputFileName, static_cast<int>(dpi)), dpi),
      &compared);
  const auto previewPage = [&](int page) {
    const auto& size = pdf.PageSizes.at(static_cast<size_t>(page - 1));
    const int w = static_cast<int>(size.first * dpi / 72 + 0.5), h = static_cast<int>(size.second * dpi / 72 + 0.5);
    TBitmap bmp(w, h);
    doc.Print.DrawPreview(page, bmp.Canvas(), TRect(0, 0, w, h));
    const QImage image = bmp.Canvas()->ImageDevice()->copy();
    bmp.Canvas()->ReleaseHandle();
    return image;
  };
  for (const std::string& f : qytest::printed::LinesOtherwiseOnPaper(
           screen, qytest::printed::LinesBetweenWords(pdf, previewPage, dpi)))
    out.push_back("in the preview, " + f);
  return out;
}

// Tables nested one to three deep, every cell bordered on every side (the
// borders a new table gets, or collapsed ones half outside the cells, as
// converted documents bring them), after paragraphs and lists that put them
// at different places on the page (over a page break too): paper draws the
// lines the screen draws between the words, in the PDF and in the preview.
TEST(TablePrint, PaperDrawsTheLinesTheScreenDrawsAroundNestedTables) {
  struct TBorders {
    const char* Name;
    Integer Width, Spacing, Padding;
  };
  const TBorders kinds[] = {{"separate borders", 1, 2, 1}, {"collapsed borders", 1, -1, 0}, {"thick collapsed borders", 2, -2, 0}};
  int word = 0;
  // A unique word each time: pdftotext reads letters apart from digits.
  const auto next = [&word](const std::string& prefix) {
    std::string w = prefix;
    for (int n = word++;; n /= 20) {
      w += "abcdeghjkmnopqrstuwy"[n % 20];
      if (n < 20) break;
    }
    return w;
  };
  const auto add = [](TCustomVLData& data, const std::string& text, Integer para) {
    data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(text)), 0, para, TVLTag());
  };
  std::function<std::unique_ptr<TVLTableItemInfo>(TCustomVLData*, int, int, const TBorders&)> table =
      [&](TCustomVLData* into, int depth, int deepest, const TBorders& b) {
        const Integer rows = 2, cols = depth % 2 ? 2 : 3;
        auto t = TVLTableItemInfo::CreateEx(rows, cols, into);
        t->BorderWidth = b.Spacing < 0 ? 0 : b.Width;
        t->CellBorderWidth = b.Width;
        t->BorderStyle = t->CellBorderStyle = vltbColor;
        t->BorderColor = t->CellBorderColor = clBlack;
        t->BorderHSpacing = t->BorderVSpacing = t->CellHSpacing = t->CellVSpacing = b.Spacing;
        t->CellPadding = b.Padding;
        for (Integer r = 0; r < rows; ++r)
          for (Integer c = 0; c < cols; ++c) {
            TVLTableCellData* cell = t->GetCell(r, c);
            cell->Clear();
            // A collapsed edge is drawn by the cell above or left of it.
            if (b.Spacing < 0) cell->VisibleBorders.SetValues(c == 0, r == 0, true, true);
            add(*cell, next("c") + " " + next("w"), 0);
            if (r == 0 && c == 0 && depth < deepest) {
              cell->AddItem("", table(cell, depth + 1, deepest, b).release());
              add(*cell, next("u"), 0);
            }
          }
        t->ParaNo = 0;
        return t;
      };
  for (const TBorders& b : kinds)
    for (int depth = 1; depth <= 3; ++depth)
      for (int above : {0, 1, 9, 57}) {
        word = 0;
        SCOPED_TRACE(std::string(b.Name) + ", tables " + std::to_string(depth) + " deep after " +
                     std::to_string(above) + " paragraphs");
        TTableDoc doc;
        doc.PD().TopMarginMM = doc.PD().BottomMarginMM = 20;
        doc.View->SetBounds(0, 0, 700, 300);
        TVLListLevel* level = doc.Style.ListStyles->Add()->Levels->Add();
        level->ListType = vllstDecimal;
        level->FormatString = "%0:s.";
        level->LeftIndent = 24;
        TCustomVLData& data = *doc.View->VLData();
        for (int k = 0; k < above; ++k) {
          if (k % 3 == 2) data.SetListMarker(data.GetItemCount(), doc.Style.ListStyles->Count() - 1, 0, 1, 0, false);
          add(data, next("p") + " " + next("q"), k % 3 == 2 ? -1 : 0);
        }
        // The table at its text's left, or after words on its line.
        if (above % 2) add(data, next("s"), 0);
        auto t = table(&data, 1, depth, b);
        t->ParaNo = above % 2 ? -1 : 0;
        doc.View->AddItem("", t.release());
        add(data, next("e") + " " + next("f"), 0);
        size_t compared = 0;
        EXPECT_EQ(LinesOtherwiseThanOnScreen(doc, compared), std::vector<std::string>());
        // Most words are compared with the same neighbours on both.
        EXPECT_GT(compared, static_cast<size_t>(4 * word) / 2);
      }
}

// A document as the program writes it: a table, lists, then tables nested
// three deep, every cell with single borders (collapsed, as a converted
// document brings them).
TEST(TablePrint, NestedTablesAfterListsPrintEveryBorderTheScreenDraws) {
  TTableDoc doc;
  doc.PD().TopMarginMM = doc.PD().BottomMarginMM = 20;
  doc.View->SetBounds(0, 0, 900, 300);
  TVLRTFReaderProperties props;
  TStringStream in(
      qytest::ReadFileBytes(qytest::SourceDir() / "tests/richtext/table/data/rtf-nested-tables-borders-on-paper.rtf"));
  ASSERT_EQ(props.ReadFromStream(in, doc.View->VLData()), 0);
  size_t compared = 0;
  EXPECT_EQ(LinesOtherwiseThanOnScreen(doc, compared), std::vector<std::string>());
  EXPECT_GT(compared, 200u);
}

}  // namespace
