// A column that changes width (the entry widened by a word typed in another
// table) keeps the lines of its cells that stand at the new width: they
// are the lines a fresh layout of a copy gives at that width, and a cell is
// laid out again only when its lines change.
#include "richtext/model/VLUni.h"
#include "richtext/table/VLTable.h"
#include "richtext/view/LayoutTestSupport.h"

#include "platform/base/SysUtils.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using qytest::TFixedMeasurer;
using qytest::TTestLayoutData;

namespace {

AnsiString U(const std::string& utf8) { return WideStringToRawUnicode(Utf8ToWide(utf8)); }

// A run of a cell's text in a text style (0: Unicode, 1: 8-bit, 2: bold,
// 3: 8-bit of a double-byte code page, the text in its bytes).
struct TRun {
  int Style;
  std::string Text;
};

// A one-column table whose one cell holds the runs, in a document of its own.
struct TCellDoc {
  TCellDoc(TVLStyle& style, TVLTextMeasurer* measurer, const std::vector<TRun>& runs) : Doc(&style) {
    if (measurer) Doc.Measurer = measurer;
    auto t = TVLTableItemInfo::CreateEx(1, 1, &Doc);
    Table = t.get();
    Doc.AddItem("", t.release());
    TVLTableCellData* cell = Table->GetCell(0, 0);
    cell->Clear();
    for (size_t i = 0; i < runs.size(); ++i) {
      const TRun& r = runs[i];
      cell->AddTextItem(r.Style == 1 || r.Style == 3 ? AnsiString(r.Text) : U(r.Text), r.Style, 0);
      if (i > 0) cell->GetItem(static_cast<Integer>(i))->SetSameAsPrev(true);
    }
  }
  // As the document lays the table out on its line.
  void LayOut(Integer width) {
    Integer unused1 = 0, unused2 = 0;
    Table->LayoutAtWidth(width, unused1, unused2);
  }
  // Whether every piece of 8-bit text of the code page holds whole
  // characters.
  bool WholeCharacters(Cardinal codePage) {
    TVLTableCellData& c = *Table->GetCell(0, 0);
    for (Integer i = 0; i < c.DrawItems.Count(); ++i) {
      const TVLDrawLineInfo* d = c.DrawItems[i];
      if (c.GetItemStyle(d->ItemNo) != 3) continue;
      const AnsiString text = c.GetItemTextA(d->ItemNo);
      // The characters' starts, from the text's start.
      std::vector<bool> starts(text.size() + 1, false);
      for (size_t k = 0; k < text.size(); k += IsDBCSLeadByte(static_cast<Byte>(text[k]), codePage) ? 2 : 1)
        starts[k] = true;
      starts[text.size()] = true;
      if (!starts[static_cast<size_t>(d->TextOffset - 1)] || !starts[static_cast<size_t>(d->TextOffset - 1 + d->Length)])
        return false;
    }
    return true;
  }
  std::vector<Integer> Lines() {
    TVLTableCellData& c = *Table->GetCell(0, 0);
    std::vector<Integer> v{c.Width, c.DocumentWidth, c.TextWidth, c.DocumentHeight};
    for (Integer i = 0; i < c.DrawItems.Count(); ++i) {
      const TVLDrawLineInfo* d = c.DrawItems[i];
      v.insert(v.end(), {d->ItemNo, d->TextOffset, d->Length, d->Left, d->Top, d->Width, d->StartsNewLine});
    }
    return v;
  }
  TTestLayoutData Doc;
  TVLTableItemInfo* Table = nullptr;
};

// Words of every kind the breaker treats apart: letters, numbers with
// points, closing and opening punctuation, hyphens, slashes, percent and
// currency, quotes, dashes, non-Latin letters; and marks the rules keep
// with the word before them across a space ("revoir ?", "ok? ...", "Quoi ;"),
// or with the word after them ("« oui").
const char* const Tokens[] = {"cell",    "250.50",  "(paren)thesis", "50%",   "well-known", "a/b",     "don’t",
                              "café",    "Łódź",    "“quoted”",      "—",     "x+y=z",      "U.S.A.",  "$12",
                              "[note]",  "end.",    "antidisestablishmentarianism",  "i",     "ok?",
                              "e.g.",    "50-50",   "{x}",           "α",     "日本語",     "...",     "#tag",
                              "?",       "!",       "»",             "?!",    "ok? ...",    "中々",    "revoir ?",
                              "Quoi ;",  "vraiment :", "« oui »",    ": "};

std::string RandomText(std::mt19937& rng, bool ascii) {
  std::string s;
  const int words = 1 + static_cast<int>(rng() % 9);
  for (int w = 0; w < words; ++w) {
    if (w > 0) s += rng() % 5 == 0 ? "  " : rng() % 7 == 0 ? "" : " ";
    std::string token = Tokens[rng() % std::size(Tokens)];
    // 8-bit text holds ASCII only here.
    if (ascii)
      for (char& c : token)
        if (static_cast<unsigned char>(c) >= 0x80) c = 'o';
    s += token;
  }
  if (rng() % 4 == 0) s += " ";
  return s;
}

}  // namespace

TEST(CellLinesAtWidth, KeptLinesAreAFreshLayoutsAndOnlyChangedLinesAreLaidOut) {
  VLRegisterTableItem();
  TVLStyle style(nullptr);
  while (style.TextStyles->Count() < 4) style.TextStyles->Add();
  style.TextStyles->Items(0)->Unicode = true;
  style.TextStyles->Items(1)->Unicode = false;
  style.TextStyles->Items(2)->Unicode = true;
  style.TextStyles->Items(2)->Style = TFontStyles{fsBold};
  style.TextStyles->Items(3)->Unicode = false;
  // The double-byte code pages, by turns.
  const std::pair<Cardinal, Byte> doubleByte[] = {
      {932, SHIFTJIS_CHARSET}, {936, GB2312_CHARSET}, {949, HANGEUL_CHARSET}, {950, CHINESEBIG5_CHARSET}};
  std::mt19937 rng(20261214);
  int kept = 0, laidOut = 0, changes = 0;
  TFixedMeasurer fixed;
  for (int round = 0; round < 240; ++round) {
    // Real fonts and the fixed measurer; one run or several runs glued or
    // spaced (a bold word in a sentence, 8-bit text after Unicode).
    TVLTextMeasurer* measurer = round % 3 == 0 ? &fixed : nullptr;
    const auto [codePage, charset] = doubleByte[static_cast<size_t>(round / 5) % std::size(doubleByte)];
    style.TextStyles->Items(3)->Charset = charset;
    // Japanese and Chinese in bytes of the code page (what it lacks, "?").
    const auto inBytes = [&, codePage](const std::string& utf8) { return std::string(WideToAnsi(Utf8ToWide(utf8), codePage)); };
    std::vector<TRun> runs{{round % 5 == 1 ? 1 : round % 5 == 3 ? 3 : 0, RandomText(rng, round % 5 == 1)}};
    if (runs[0].Style == 3) runs[0].Text = inBytes(runs[0].Text);
    if (round % 4 == 2) {
      runs.push_back({2, RandomText(rng, false)});
      runs.push_back({round % 8 == 2 ? 1 : round % 8 == 6 ? 3 : 0, RandomText(rng, round % 8 == 2)});
      if (runs[2].Style == 3) runs[2].Text = inBytes(runs[2].Text);
    }
    std::string described;
    for (const TRun& r : runs)
      described += "[" + std::to_string(r.Style) + "]" + (r.Style == 3 ? AnsiToUtf8(r.Text, codePage) : r.Text);
    SCOPED_TRACE(described + (measurer ? " (fixed measurer)" : " (fonts)"));
    TCellDoc shown(style, measurer, runs);
    const Integer from = 30 + static_cast<Integer>(rng() % 60);
    shown.LayOut(from);
    for (Integer width = from + 1; width < from + 160; width += 1 + static_cast<Integer>(rng() % 3)) {
      const Integer formats = shown.Table->CellFormatCount;
      const std::vector<Integer> before = shown.Lines();
      shown.LayOut(width);
      TCellDoc fresh(style, measurer, runs);
      fresh.LayOut(width);
      const std::vector<Integer> now = shown.Lines();
      ASSERT_EQ(now, fresh.Lines()) << "at width " << width << " from " << from;
      EXPECT_TRUE(shown.WholeCharacters(codePage)) << "a line breaks inside a double-byte character at width " << width;
      const bool formatted = shown.Table->CellFormatCount != formats;
      (formatted ? laidOut : kept) += 1;
      // Only the widths of the cell and its text moved: its lines did not.
      const bool changed = !std::equal(before.begin() + 4, before.end(), now.begin() + 4, now.end());
      changes += changed;
      EXPECT_TRUE(formatted || !changed);
    }
  }
  // A cell's lines stand until the next word fits, not the next letter:
  // most widths keep them, and a layout mostly finds new lines.
  EXPECT_GT(kept, 4 * laidOut);
  EXPECT_LE(laidOut, changes + changes / 4);
}
