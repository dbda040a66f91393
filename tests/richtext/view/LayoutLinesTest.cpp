// Layout of items into lines: line breaks and positions computed by hand
// with the fixed measurer (7-pixel characters, 13-pixel lines).
#include "LayoutFixture.h"

#include "platform/base/CodePages.h"
#include "platform/base/SysUtils.h"

#include <random>

using namespace qytest;

TEST(LayoutLines, ParagraphBreaksAndPositions) {
  // 70 pixels of text width: ten characters per line.
  struct TCase {
    Word Flags;
    std::vector<TPiece> Pieces;
    Integer Height;
  };
  const TCase cases[] = {
      // Swallowed: the space at the break is on neither line.
      {vllfCollectJumps | vllfSwallowSpaces, {{5, 5, 63, 13, 1, 9, true}, {5, 18, 49, 13, 11, 7, true}}, 36},
      // Kept at the end of the upper line.
      {0, {{5, 5, 70, 13, 1, 10, true}, {5, 18, 49, 13, 11, 7, true}}, 36},
  };
  for (const TCase& c : cases) {
    TLayoutDoc d;
    d.Data.SetLayoutFlags(c.Flags);
    d.Text("aaaa bbbb cccc dd");
    d.Format();
    ExpectPieces(d, c.Pieces, "paragraph");
    EXPECT_EQ(d.Data.DocumentHeight, c.Height);
    EXPECT_EQ(d.Data.TextWidth, 70);
    EXPECT_EQ(d.Data.DocumentWidth, 70);
  }
}

TEST(LayoutLines, StylesSpacingBreaksAndEmptyItems) {
  {
    // A larger style on the line raises the baseline of what stands before it.
    TLayoutDoc d;
    d.Text("ab");
    d.Text("CD", 1, -1);
    d.Format();
    ExpectPieces(d, {{5, 15, 14, 13, 1, 2, true}, {19, 5, 28, 26, 1, 2, false}}, "raised baseline");
    EXPECT_EQ(d.Data.DocumentHeight, 25 + 6 + 5);
  }
  {
    // Space before 4 and after 6 around two paragraphs.
    TLayoutDoc d;
    const Integer p = d.Para();
    d.Style.ParaStyles->Items(p)->SpaceBefore = 4;
    d.Style.ParaStyles->Items(p)->SpaceAfter = 6;
    d.Text("ab", 0, p);
    d.Text("cd", 0, p);
    d.Format();
    ExpectPieces(d, {{5, 9, 14, 13, 1, 2, true}, {5, 32, 14, 13, 1, 2, true}}, "paragraph spacing");
    EXPECT_EQ(d.Data.DocumentHeight, 56);
  }
  {
    // A break is 11 pixels high over the whole text width, from the margin.
    TLayoutDoc d;
    const Integer p = d.Para();
    d.Style.ParaStyles->Items(p)->LeftIndent = 20;
    d.Text("ab", 0, p);
    d.Break();
    d.Text("cd", 0, p);
    d.Format();
    ExpectPieces(d, {{25, 5, 14, 13, 1, 2, true}, {5, 18, 70, 11, 0, 0, true}, {25, 29, 14, 13, 1, 2, true}},
                 "break");
    EXPECT_EQ(d.Data.DocumentHeight, 47);
  }
  {
    // An empty item still makes a line of the text's height.
    TLayoutDoc d;
    d.Text("");
    d.Text("ab");
    d.Format();
    ExpectPieces(d, {{5, 5, 0, 13, 1, 0, true}, {5, 18, 14, 13, 1, 2, true}}, "empty item");
  }
}

TEST(LayoutLines, EmptyDocumentIsItsMargins) {
  TLayoutDoc d;
  d.Data.Margins[1] = 7;
  d.Data.Margins[3] = 9;
  d.Format();
  EXPECT_EQ(d.Data.DrawItems.Count(), 0);
  EXPECT_EQ(d.Data.DocumentHeight, 16);
  d.Data.ClearDrawLines();
  EXPECT_EQ(d.Data.DocumentHeight, 16);
  EXPECT_EQ(d.Data.GetFirstItemVisible(), -1);
}

TEST(LayoutLines, WordsWiderThanTheLineAreSplit) {
  struct TCase {
    const char16_t* Text;
    bool ClientWidth;
    Integer Width;
    std::vector<Integer> Lengths;
  };
  const TCase cases[] = {
      {u"abcdefghijklmnop", true, 80, {10, 6}},
      // A line narrower than one character still takes one, and a surrogate
      // pair is never split between lines.
      {u"\U0001F600\U0001F600x", true, 15, {2, 2, 1}},
      {u"a\U0001F600bc", true, 15, {1, 2, 1, 1}},
      {u"x\u0301yz", true, 30, {3, 1}},
      // A full stop or a comma holds to the letter after it: the word is
      // split where the line is full, as the least width counts it whole.
      {u"text.\u0141\u00f3d\u017a", true, 52, {6, 3}},
      {u"ab,cdefgh", true, 52, {6, 3}},
  };
  for (const TCase& c : cases) {
    TLayoutDoc d;
    if (c.ClientWidth) d.Data.Options.Include(vloClientTextWidth);
    d.Data.Width = c.Width;
    d.Wide(c.Text);
    d.Format();
    std::vector<Integer> lengths;
    for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) lengths.push_back(d.DI(i).Length);
    EXPECT_EQ(lengths, c.Lengths);
  }
}

TEST(LayoutLines, WordsGoingOnInTheNextItemMoveWhole) {
  // 70 pixels: ten characters a line, the space at a break swallowed. Items after the first go on its line;
  // a false Wide stores them as 8-bit text (the curly apostrophe is 0x92).
  struct TCase {
    const char* What;
    bool Wide;
    std::vector<std::u16string> Items;
    const char* Lines;
  };
  const TCase cases[] = {
      {"apostrophe starting the next item", true, {u"so we didn", u"\u2019t go"}, "so we|didn\u2019t go"},
      {"in 8-bit text", false, {u"so we didn", u"\u2019t go"}, "so we|didn\u2019t go"},
      {"a word over three items", true, {u"so we ", u"didn", u"\u2019t go"}, "so we |didn\u2019t go"},
      {"within one item", true, {u"so we didn\u2019t go"}, "so we|didn\u2019t go"},
      {"a space starting the next item", true, {u"so we saw", u" it go"}, "so we saw|it go"},
      {"a word wider than the line", true, {u"abcdefgh", u"ijklmnop"}, "abcdefghij|klmnop"},
      {"in 8-bit text, wider than the line", false, {u"ab cdefgh", u"ijklmnop", u"q"}, "ab|cdefghijkl|mnopq"},
      {"the item's last word runs on", true, {u"kxney", u"d jxm", u"eamf", u"t sas"}, "kxneyd|jxmeamft|sas"},
      {"in 8-bit text", false, {u"kxney", u"d jxm", u"eamf", u"t sas"}, "kxneyd|jxmeamft|sas"},
      {"over four items", true, {u"Sunda", u"y Wed", u"nesda", u"ys"}, "Sunday|Wednesdays"},
  };
  for (const TCase& c : cases) {
    TLayoutDoc d;
    // The line stays 70 pixels: a word wider than that (in one item or
    // several) would widen the document to itself.
    d.Data.Options.Include(vloClientTextWidth);
    for (size_t i = 0; i < c.Items.size(); ++i) {
      const Integer para = i == 0 ? 0 : -1;
      if (c.Wide) d.Wide(c.Items[i], 0, para);
      else {
        AnsiString a;
        for (char16_t ch : c.Items[i]) a += ch == u'\u2019' ? '\x92' : static_cast<char>(ch);
        d.Data.AddTextItem(a, 0, para);
      }
    }
    d.Format();
    std::u16string lines;
    for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
      const TVLDrawLineInfo& a = d.DI(i);
      if (a.StartsNewLine && i > 0) lines += u'|';
      lines += c.Items[static_cast<size_t>(a.ItemNo)].substr(static_cast<size_t>(a.TextOffset - 1),
                                                           static_cast<size_t>(a.Length));
    }
    EXPECT_EQ(WideToUtf8(lines), c.Lines) << c.What;
  }
}

TEST(LayoutLines, AlignmentMovesTheLine) {
  struct TCase {
    TVLAlignment Align;
    Integer Left;
  };
  // "abcd" is 28 of 70 pixels.
  const TCase cases[] = {{vlaLeft, 5}, {vlaRight, 47}, {vlaCenter, 26}, {vlaJustify, 5}};
  for (const TCase& c : cases) {
    TLayoutDoc d;
    d.Text("abcd", 0, d.Para(c.Align));
    d.Format();
    EXPECT_EQ(d.DI(0).Left, c.Left) << c.Align;
  }
  // Centred content wider than its room is not moved left.
  TLayoutDoc d;
  d.Data.Options.Include(vloClientTextWidth);
  d.Data.Width = 30;
  d.Picture(50, 10, d.Para(vlaCenter));
  d.Format();
  EXPECT_EQ(d.DI(0).Left, 5);
}

TEST(LayoutLines, ListMarkerKeepsItsText) {
  {
    TLayoutDoc d;
    d.Data.Options.Include(vloClientTextWidth);
    d.Marker(10, 30);
    d.Text("aaaa bbbb cccc", 0, -1);
    d.Marker(10, 30);
    d.Text("abcdefghijklmnopqrstuvwxyz", 0, -1);
    d.Format();
    // The marker at its indent, its text after it; later lines at the level's
    // left indent. A word no line holds is split beside the marker.
    ExpectPieces(d,
                 {{15, 5, 20, 13, 0, 0, true},
                  {35, 5, 28, 13, 1, 4, false},
                  {35, 18, 28, 13, 6, 4, true},
                  {35, 31, 28, 13, 11, 4, true},
                  {15, 44, 20, 13, 0, 0, true},
                  {35, 44, 35, 13, 1, 5, false},
                  {35, 57, 35, 13, 6, 5, true},
                  {35, 70, 35, 13, 11, 5, true},
                  {35, 83, 35, 13, 16, 5, true},
                  {35, 96, 35, 13, 21, 5, true},
                  {35, 109, 7, 13, 26, 1, true}},
                 "list");
  }
  // A narrow column with a left indent narrower than the marker: a first
  // word that a line of its own holds goes there whole, and none of the
  // text goes past the line beside a marker that fills it.
  struct TCase {
    const char* Name;
    Integer Width;
    AnsiString Text, GoesOn;  // GoesOn: an item the first word runs on into
    std::vector<TPiece> Pieces;
  };
  const TCase cases[] = {
      {"a word one line holds", 80, "abcdefg", "", {{15, 5, 20, 13, 0, 0, true}, {17, 18, 49, 13, 1, 7, true}}},
      {"a word in a run of two items", 80, "abcd", "efg",
       {{15, 5, 20, 13, 0, 0, true}, {17, 18, 28, 13, 1, 4, true}, {45, 18, 21, 13, 1, 3, false}}},
      {"a marker as wide as the line", 40, "abcd", "",
       {{15, 5, 20, 13, 0, 0, true}, {17, 18, 14, 13, 1, 2, true}, {17, 31, 14, 13, 3, 2, true}}},
  };
  for (const TCase& c : cases) {
    TLayoutDoc d;
    d.Data.Options.Include(vloClientTextWidth);
    d.Data.Width = c.Width;
    d.Marker(10, 12);
    d.Text(c.Text, 0, -1);
    if (!c.GoesOn.empty()) d.Text(c.GoesOn, 0, -1);
    d.Format();
    ExpectPieces(d, c.Pieces, c.Name);
  }
  // The same in double-byte text: a first word the rules keep whole ("中。",
  // "「字」。") stays beside the marker only where it fits there, and is
  // split beside it only where no line holds it; 8-bit text of every
  // double-byte code page has the lines of the same text in Unicode, in a
  // column of every width, one item or a word going on in another style.
  const std::pair<Cardinal, Byte> pages[] = {
      {932, SHIFTJIS_CHARSET}, {936, GB2312_CHARSET}, {949, HANGEUL_CHARSET}, {950, CHINESEBIG5_CHARSET}, {1361, JOHAB_CHARSET}};
  const auto lines = [](TLayoutDoc& d) {
    std::vector<std::u16string> r;
    for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
      const TVLDrawLineInfo& p = d.DI(i);
      if (p.StartsNewLine) r.emplace_back();
      const Integer styleNo = d.Data.GetItemStyle(p.ItemNo);
      if (styleNo < 0 || p.Length == 0) continue;
      const TFontInfo* f = d.Style.TextStyles->Items(styleNo);
      const Byte options = f->Unicode ? vlioUnicodeBit : 0;
      r.back() += VLTextToWide(TextCopy(d.Data.GetItemTextA(p.ItemNo), p.TextOffset, p.Length, options), options,
                               CharsetToCodePage(f->Charset));
    }
    std::u16string joined;
    for (const std::u16string& l : r) joined += (joined.empty() ? u"" : u"|") + l;
    return WideToUtf8(joined);
  };
  const std::vector<std::u16string> texts[] = {{u"\u4E2D\u3002\u6587"},
                                               {u"\u300C\u5B57\u300D\u3002\u6587"},
                                               {u"\u4E2D", u"\u3002\u300D\u6587"},
                                               {u"\u300C\u5B57", u"\u300D\u3002"}};
  for (const std::vector<std::u16string>& pieces : texts)
    for (const auto& [cp, charset] : pages) {
      bool lossless = true;
      for (const std::u16string& t : pieces) WideToAnsi(t, cp, lossless);
      if (!lossless) continue;
      for (const auto& [markerIndent, leftIndent] : {std::pair{10, 12}, std::pair{0, 20}, std::pair{0, 6}})
        for (Integer width = 30; width <= 80; ++width) {
          std::string shown[2];
          for (bool unicode : {false, true}) {
            TLayoutDoc d;
            d.Data.Options.Include(vloClientTextWidth);
            d.Data.Width = width;
            for (int own = 0; own < 2; ++own) {
              TFontInfo* f = d.Style.TextStyles->Add();
              f->Size = 10;
              f->Charset = charset;
              f->Unicode = unicode;
              if (own) f->Style = TFontStyles{fsUnderline};
            }
            const Integer first = d.Style.TextStyles->Count() - 2;
            d.Marker(markerIndent, leftIndent);
            for (size_t k = 0; k < pieces.size(); ++k) {
              const Integer styleNo = first + static_cast<Integer>(k % 2);
              if (unicode) d.Data.AddTextItemTag(Raw(pieces[k]), styleNo, -1, TVLTag());
              else d.Data.AddTextItem(WideToAnsi(pieces[k], cp), styleNo, -1);
            }
            d.Format();
            shown[unicode] = lines(d);
          }
          EXPECT_EQ(shown[0], shown[1]) << "8-bit (" << cp << ") and Unicode lines beside a marker at " << markerIndent
                                        << "/" << leftIndent << " in " << width << " px";
        }
    }
  // By hand: a line of 7 px holds one character; beside the marker, where
  // one fits, "中" stands and "。" goes to the next line.
  for (const auto& [cp, charset] : pages) {
    TLayoutDoc d;
    d.Data.Options.Include(vloClientTextWidth);
    d.Data.Width = 37;
    TFontInfo* f = d.Style.TextStyles->Add();
    f->Size = 10;
    f->Charset = charset;
    d.Marker(0, 20);
    d.Data.AddTextItem(WideToAnsi(u"\u4E2D\u3002", cp), d.Style.TextStyles->Count() - 1, -1);
    d.Format();
    EXPECT_EQ(lines(d), WideToUtf8(u"\u4E2D|\u3002")) << cp;
  }
}

TEST(LayoutLines, TailIsLaidOutLikeTheWhole) {
  TLayoutDoc d;
  d.Text("aaaa bbbb cccc dd");
  d.Text("ee", 1, -1);
  d.Format();
  TVLDrawLineInfo* first = d.Data.DrawItems[0];
  d.Text("ff gggg hhhh", 0, 0);
  d.Picture(20, 10);
  d.Text("iiii", 0, 0);
  d.Data.Format(false, false, false, 0, nullptr, true, false);
  EXPECT_EQ(d.Data.DrawItems[0], first);
  std::vector<TPiece> tail;
  for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
    const TVLDrawLineInfo& a = d.DI(i);
    tail.push_back({a.Left, a.Top, a.Width, a.Height, a.TextOffset, a.Length, a.StartsNewLine});
  }
  const Integer tailHeight = d.Data.DocumentHeight;
  d.Format();
  ExpectPieces(d, tail, "tail");
  EXPECT_EQ(d.Data.DocumentHeight, tailHeight);
  EXPECT_EQ(d.Data.LastFormattedItem, 4);
}

TEST(LayoutLines, ScrollBarAppearingFormatsAgainNarrower) {
  TLayoutDoc d;
  d.Data.Height = 30;
  d.Data.ScrollBarWidth = 20;
  d.Text("aaaa bbbb cccc dd eeee");
  d.Format();
  // 80 - 20 - 10 = 50 pixels: seven characters per line.
  EXPECT_TRUE(d.Data.ScrollBarShown);
  EXPECT_EQ(d.Data.TextWidth, 50);
  EXPECT_EQ(d.DI(0).Length, 4);
  EXPECT_EQ(d.Data.SizeReports, 2);
  EXPECT_EQ(d.Data.ReportedHeight, d.Data.DocumentHeight);
}

TEST(LayoutLines, ResizeWithTheSameWidthKeepsLayoutAndSelection) {
  TLayoutDoc d;
  d.Text("aaaa bbbb cccc dd");
  d.Format();
  d.Data.StoreSelBounds(0, 3, 0, 12);
  TVLDrawLineInfo* first = d.Data.DrawItems[0];
  d.Data.VOffset = 7;
  d.Data.Format(true, false, false, 0, nullptr, false, false);
  EXPECT_EQ(d.Data.DrawItems[0], first);
  Integer si, so, ei, eo;
  d.Data.GetSelBounds(false, si, so, ei, eo);
  EXPECT_EQ(std::vector<Integer>({si, so, ei, eo}), std::vector<Integer>({0, 3, 0, 12}));
  EXPECT_EQ(d.Data.VOffset, 7);
  // A wider host lays out again and keeps the selection by item position.
  d.Data.Width = 200;
  d.Data.Format(true, false, true, 0, nullptr, false, false);
  EXPECT_EQ(d.Data.DrawItems.Count(), 1);
  d.Data.GetSelBounds(false, si, so, ei, eo);
  EXPECT_EQ(std::vector<Integer>({si, so, ei, eo}), std::vector<Integer>({0, 3, 0, 12}));
}

TEST(LayoutLines, FailedLayoutLeavesTheRestUnformatted) {
  // A paragraph far below every coordinate the view can handle: layout
  // refuses it rather than wrapping, and says what was laid out.
  TLayoutDoc d;
  const Integer far = d.Para();
  d.Style.ParaStyles->Items(far)->SpaceBefore = VLMaxCoordinate;
  d.Text("ab");
  d.Text("cd");
  d.Text("ef", 0, far);
  d.Text("gh");
  EXPECT_THROW(d.Format(), EIntOverflow);
  EXPECT_EQ(d.Data.LastFormattedItem, 1);
  EXPECT_EQ(d.Data.DrawItems.Count(), 2);
  EXPECT_EQ(d.Data.GetItem(1)->DrawItemNo, 1);
  EXPECT_EQ(d.Data.GetItem(2)->DrawItemNo, -1);
  EXPECT_EQ(d.Data.GetItem(3)->DrawItemNo, -1);
  EXPECT_EQ(d.Data.GetState() & vlstDoNotFormat, 0u);
  // The next layout runs again (and fails again the same way).
  EXPECT_THROW(d.Format(), EIntOverflow);
}

TEST(LayoutLines, HypertextAreasOfWrappedLinksShareTheirId) {
  TLayoutDoc d;
  const Integer link = 4;
  ASSERT_TRUE(d.Style.TextStyles->Items(link)->Jump);
  d.Text("aaaa bbbb cccc dddd eeee", link);
  d.Text(" plain", 0, -1);
  d.Text("ff", link, -1);
  d.Text("", link, 0);
  d.Picture(10, 10);
  d.Format();
  // The wrapped link: three lines, three areas, one id.
  ASSERT_EQ(d.Data.Jumps.size(), 4u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(d.Data.Jumps[static_cast<size_t>(i)]->JumpID, 0) << i;
    EXPECT_EQ(d.Data.Jumps[static_cast<size_t>(i)]->Top, d.DI(i).Top) << i;
  }
  EXPECT_EQ(d.Data.Jumps[3]->JumpID, 1);
  EXPECT_EQ(d.Data.GetItem(0)->JumpID, 0);
  EXPECT_EQ(d.Data.GetItem(2)->JumpID, 1);
  // An empty link has no area; a plain picture is no link.
  EXPECT_EQ(d.Data.GetItem(3)->JumpID, -3);
  EXPECT_EQ(d.Data.NextJumpNo, 2);
  // Without the flag no areas are collected.
  d.Data.SetLayoutFlags(vllfSwallowSpaces);
  d.Format();
  EXPECT_TRUE(d.Data.Jumps.empty());
}

TEST(LayoutLines, MinimumWidthsSetTheDocumentWidth) {
  struct TCase {
    const char* What;
    Integer Left, Right, First;
    bool NoWrap, Marker;
    Integer MinWidth;
  };
  // 7-pixel characters; pictures 10 + 2 pixels; markers 20 pixels.
  const TCase cases[] = {
      {"widest word and indents", 10, 5, 8, false, false, 42 + 23},
      {"a negative first indent counts nothing", 10, 5, -4, false, false, 42 + 15},
      {"a paragraph that does not wrap", 0, 0, 0, true, false, 63 + 12},
      {"a marker and the word after it", 0, 0, 0, false, true, 30 + 20 + 42},
  };
  for (const TCase& c : cases) {
    TLayoutDoc d;
    const Integer p = d.Para();
    TParaInfo* para = d.Style.ParaStyles->Items(p);
    para->LeftIndent = c.Left;
    para->RightIndent = c.Right;
    para->FirstIndent = c.First;
    if (c.NoWrap) para->Options.Include(vlpaoNoWrap);
    if (c.Marker) {
      d.Marker(10, 30, p);
      d.Text("ab abcdef", 0, -1);
    } else {
      d.Text("ab abcdef", 0, p);
      d.Picture(10, 10);
    }
    EXPECT_EQ(d.Data.CalculateMinDocWidth(nullptr, nullptr), c.MinWidth) << c.What;
  }
  // Without a client text width lines never wrap narrower than the widest
  // unbreakable element; a maximum text width narrows them.
  TLayoutDoc d;
  d.Text("abcdefghijklmnopqrst");
  d.Format();
  EXPECT_EQ(d.Data.DocumentWidth, 140);
  EXPECT_EQ(d.Data.TextWidth, 140);
  EXPECT_EQ(d.Data.ReportedWidth, 150);
  d.Data.MaxTextWidth = 50;
  d.Format();
  EXPECT_EQ(d.Data.TextWidth, 50);
  d.Data.MaxTextWidth = 0;
  d.Data.MinTextWidth = 200;
  d.Format();
  EXPECT_EQ(d.Data.DocumentWidth, 200);
  // A word of two runs asks for its whole width, as in one run; the space
  // its second run ends with hangs past the line the word fills and widens
  // nothing, in a full layout or a partial one.
  TLayoutDoc two;
  two.Text("ab abc");
  two.Text("def ", 0, -1);
  two.Text("gh", 0, -1);
  EXPECT_EQ(two.Data.CalculateMinDocWidth(nullptr, nullptr), 42);
  two.Data.Width = 52;
  two.Format();
  EXPECT_EQ(two.Data.DocumentWidth, 42);
  two.Data.SetItemTextA(2, "ghi");
  two.Data.FormatParas(0, two.Data.DrawItems.Count() - 1, 0);
  EXPECT_EQ(two.Data.DocumentWidth, 42);
}

namespace {

// The unit of a text at offset k of its item, as unitAt gives it (-1 inside
// a character: the character's).
Integer UnitAt(const std::vector<Integer>& unitAt, Integer k) {
  while (k > 0 && unitAt[static_cast<size_t>(k)] < 0) --k;
  return unitAt[static_cast<size_t>(k)];
}

// The lines of a laid-out document as text, each without the spaces it ends
// with (a space left at the end of an item is drawn, one inside an item is
// swallowed: the same line either way). unitAt, when given, tells for each
// item where each unit of its text starts in the item.
std::vector<std::u16string> LineTexts(TLayoutDoc& d, const std::vector<std::u16string>& items,
                                      const std::vector<std::vector<Integer>>* unitAt = nullptr) {
  std::vector<std::u16string> lines;
  for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
    const TVLDrawLineInfo& a = d.DI(i);
    if (a.StartsNewLine || lines.empty()) lines.emplace_back();
    const size_t item = static_cast<size_t>(a.ItemNo);
    Integer from = a.TextOffset - 1, to = from + a.Length;
    if (unitAt) {
      from = UnitAt((*unitAt)[item], from);
      to = UnitAt((*unitAt)[item], to);
    }
    lines.back() += items[item].substr(static_cast<size_t>(from), static_cast<size_t>(to - from));
  }
  for (auto& l : lines)
    while (!l.empty() && l.back() == u' ') l.pop_back();
  return lines;
}

std::string Joined(const std::vector<std::u16string>& lines) {
  std::u16string s;
  for (const auto& l : lines) s += (s.empty() ? u"" : u"|") + l;
  return WideToUtf8(s);
}

}  // namespace

// Punctuation class by class: where the line-breaking rules allow a break
// between two characters (with a space between them or not), the breaker
// breaks there and the least width counts two words; where they do not, both
// keep the pair whole, in one item or cut into two.
TEST(LayoutLines, BreakerAndLeastWidthAgreeOverPunctuation) {
  struct TCase {
    const char* What;
    const char16_t* Pair;  // two characters, or two with a space between
    bool Breaks;
  };
  const TCase cases[] = {
      {"CP AL: a closing parenthesis before a letter", u")t", false},
      {"CP AL: a closing bracket before a letter", u"]t", false},
      {"PO AL: a percent sign before a letter", u"%o", false},
      {"CL AL: a closing brace before a letter", u"}t", true},
      {"AL OP: a letter before an opening parenthesis", u"a(", false},
      {"AL OP: a letter before an opening bracket", u"a[", false},
      {"NU OP", u"5(", false},
      {"CP NU", u")5", false},
      {"CL NU", u"}5", true},
      {"CL PO", u"}%", false},
      {"CP PO", u")%", false},
      {"CP PR", u")$", false},
      {"CL NS", u"}\u203C", false},
      {"CP NS after a space", u") \u203C", false},
      {"OP AL", u"(a", false},
      {"OP AL after a space", u"( a", false},
      {"QU OP after a space", u"\" (", false},
      {"AL CL", u"a}", false},
      {"AL CP", u"a)", false},
      {"AL CP after a space", u"a )", false},
      {"AL EX", u"a!", false},
      {"AL EX after a space", u"a !", false},
      {"EX EX", u"?!", false},
      {"EX IS after a space", u"? .", false},
      {"AL QU after a space, closing the phrase", u"a \u00BB", false},
      {"EX QU after a space, closing the phrase", u"? \u00BB", false},
      {"QU AL after a space", u"\u00BB a", true},
      {"ID NS: an iteration mark", u"\u4E2D\u3005", false},
      {"AL NS after a space", u"a \u3005", true},
      {"ID BA: an ideographic space", u"\u4E2D\u3000", false},
      {"BA ID", u"\u3000\u4E2D", true},
      {"AL IS after a space", u"a ,", false},
      {"AL SY after a space", u"a /", false},
      {"EX AL", u"!a", true},
      {"IS AL", u".a", false},
      {"IS NU", u",5", false},
      {"SY AL", u"/a", true},
      {"SY NU", u"/5", false},
      {"NU NU", u"12", false},
      {"NU PO", u"5%", false},
      {"NU PR", u"5$", false},
      {"PR NU", u"$5", false},
      {"PR AL", u"$a", false},
      {"PR OP", u"$(", false},
      {"PO NU", u"%5", false},
      {"PO OP", u"%(", false},
      {"AL PO", u"a%", false},
      {"AL PR", u"a$", false},
      {"AL NU", u"a5", false},
      {"NU AL", u"5a", false},
      {"QU AL", u"\"a", false},
      {"AL QU", u"a\"", false},
      {"HY AL", u"-a", true},
      {"HY NU", u"-5", false},
      {"AL HY", u"a-", false},
      {"BA AL", u"|a", true},
      {"AL BA", u"a|", false},
      {"BA GL", u"|\u00A0", true},
      {"HY GL", u"-\u00A0", true},
      {"AL GL", u"a\u00A0", false},
      {"GL AL", u"\u00A0a", false},
      {"BB AL", u"\u00B4a", false},
      {"AL BB", u"a\u00B4", true},
      {"AL IN", u"a\u2026", false},
      {"CL IN", u"}\u2026", false},
      {"IN AL", u"\u2026a", true},
      {"B2 B2", u"\u2014\u2014", false},
      {"B2 B2 after a space", u"\u2014 \u2014", false},
      {"B2 AL", u"\u2014a", true},
      {"ID ID", u"\u4E2D\u6587", true},
      {"AL ID", u"a\u4E2D", true},
      {"ID AL", u"\u4E2Da", true},
      {"PR ID", u"$\u4E2D", false},
      {"ID PO", u"\u4E2D%", false},
      {"ZW AL", u"\u200Ba", true},
      {"AL AL", u"ab", false},
      {"AL AL after a space", u"a b", true},
      {"CP AL after a space", u") a", true},
  };
  // 7-pixel characters. The least width of the pair alone; the pair after a
  // word that ends in a zero-width space, on a line with room for the word
  // and the pair's first part, with or without the space after it: the pair
  // is split there only where it breaks.
  for (const TCase& c : cases) {
    const std::u16string pair = c.Pair;
    const size_t cut = pair.size() == 3 ? 2 : 1;
    const std::u16string first = pair.substr(0, cut), second = pair.substr(cut);
    for (bool roomForSpace : {true, false}) {
      if (!roomForSpace && cut == 1) continue;
      // (Across items a space still ends the word before it.)
      for (bool twoItems : {false, true}) {
        if (twoItems && cut == 2) continue;
        const std::string what = std::string(c.What) + (twoItems ? ", in two items" : "") +
                                 (roomForSpace ? "" : ", the space not fitting");
        auto add = [&](TLayoutDoc& d, const std::u16string& before) {
          if (twoItems) {
            d.Wide(before + first);
            d.Wide(second, 0, -1);
          } else d.Wide(before + pair);
        };
        TLayoutDoc least;
        add(least, u"");
        const Integer whole = 7 * static_cast<Integer>(pair.size());
        EXPECT_EQ(least.Data.CalculateMinDocWidth(nullptr, nullptr), c.Breaks ? 7 : whole) << what;
        TLayoutDoc d;
        d.Data.Options.Include(vloClientTextWidth);
        d.Data.Width = 10 + 7 * static_cast<Integer>(2 + cut - (roomForSpace ? 0 : 1));  // and the margins
        add(d, u"w\u200B");
        d.Format();
        std::vector<std::u16string> items = {twoItems ? u"w\u200B" + first : u"w\u200B" + pair, second};
        std::u16string head = first;
        while (!head.empty() && head.back() == u' ') head.pop_back();
        const std::vector<std::u16string> expected =
            c.Breaks ? std::vector<std::u16string>{u"w\u200B" + head, second}
                     : std::vector<std::u16string>{u"w\u200B", pair};
        EXPECT_EQ(LineTexts(d, items), expected) << what;
      }
    }
  }
}

namespace {

// Where each line of a one-item document starts in its text.
std::vector<Integer> LineStarts(TLayoutDoc& d) {
  std::vector<Integer> starts;
  for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i)
    if (d.DI(i).StartsNewLine) starts.push_back(d.DI(i).TextOffset - 1);
  return starts;
}

}  // namespace

// Sentences with plain spaces before their punctuation, at every width from
// narrow to wide, left-aligned and justified, in one item as typed and cut
// into items of every kind as a paste or an import makes them (8-bit text of
// a single-byte and of every double-byte code page, Unicode text, other
// styles as wide; a space ending one item, starting the next or in an item
// of its own, a word cut in two): a line breaks only between the units the
// rules allow a break between (given here by hand), and where the line
// cannot hold the unit, inside it; so no line starts with "?", "!", ";",
// ":", "»", a full stop, "。" or "々" while its unit fits on a line, nor ends
// with an opening "«". A piece of 8-bit text holds whole characters, which
// read through its code page are the line's text; and the lines are those of
// the same text laid out in Unicode.
TEST(LayoutLines, PunctuationTheRulesKeepWithItsWordNeverStartsALine) {
  struct TCase {
    std::vector<std::u16string> Units;  // each with the spaces after it
  };
  const TCase cases[] = {
      {{u"\u2026 ", u"Au ", u"revoir ? \u00BB"}},
      {{u"Il ", u"dit ", u"ok? ... ", u"puis ", u"part"}},
      {{u"ok? ... ", u"x"}},
      {{u"Bonjour ! ", u"\u00C7a ", u"va ?"}},
      {{u"C\u2019est ", u"vraiment ?! ", u"Oui."}},
      {{u"\u4E2D\u3005", u"\u6587\u3005", u"\u5B57\u3000", u"\u672C"}},
      {{u"Il ", u"dit ", u"au ", u"revoir ? ", u"Puis ", u"il ", u"part ! ", u"Quoi ; ", u"vraiment : ", u"oui ? ",
        u"Tu ", u"viens ?"}},
      {{u"Avez ", u"vous ", u"lu ", u"Les ", u"Miserables ? ", u"Oui."}},
      {{u"Il ", u"dit ", u"\u00AB Bonjour \u00BB ", u"et ", u"\u00AB au ", u"revoir ! \u00BB"}},
      // Japanese as the word processors of the double-byte code pages write
      // it: kana and ideographs, whose second bytes may be ASCII letters or
      // a backslash ("ソ", "表"), full stops and commas, Latin words.
      {{u"\u3053", u"\u308C", u"\u306F", u"\u8868", u"\u793A", u"\u306E", u"\u4F8B", u"\u3067", u"\u3059\u3002",
        u"\u30BD", u"\u30D5", u"\u30C8", u"\u306E", u"\u6587", u"\u5B57", u"\u3067", u"\u3059\u3001", u"OK ",
        u"text ? ", u"\u65E5", u"\u672C"}},
      // Chinese with ideographic commas and full stops, a quotation, Latin.
      {{u"\u4E2D", u"\u6587", u"\u7684", u"\u4F8B", u"\u5B50\uFF0C", u"\u9577", u"\u884C", u"\u6703", u"\u6298",
        u"\u8FD4\u3002", u"ab ", u"cd ", u"\u300C\u5B57", u"\u5B50\u300D"}},
      // Closing marks in twos after a quotation: "。」" and "」。" hold to
      // the character before them, whatever item or style they are in.
      {{u"\u5F7C", u"\u306F", u"\u300C\u3053", u"\u308C", u"\u3067", u"\u3059\u3002\u300D", u"\u3068", u"\u66F8",
        u"\u304F\u3002", u"\u300C\u6587", u"\u5B57\u300D\u3002", u"OK"}},
      // U+FFFF in Unicode text is a character like another noncharacter.
      {{u"\u4E2D", u"\uFFFF\u3002", u"\u6587", u"a\uFFFF ", u"\uFFFE ? ", u"\uFFFF"}},
  };
  const auto trimmed = [](std::u16string s) {
    while (!s.empty() && s.back() == u' ') s.pop_back();
    return s;
  };
  // The double-byte code pages the reader takes, with their character sets.
  const Cardinal dbcsPages[] = {932, 936, 949, 950, 1361};
  const Byte dbcsCharsets[] = {SHIFTJIS_CHARSET, GB2312_CHARSET, HANGEUL_CHARSET, CHINESEBIG5_CHARSET, JOHAB_CHARSET};
  const int pages = static_cast<int>(std::size(dbcsPages));
  // Items: their texts and kinds (0 and 1 Unicode, 2 and 3 8-bit; 1 and 3
  // in styles of their own, as wide; 4 + k 8-bit in double-byte code page
  // dbcsPages[k], 4 + pages + k the same in a style of its own).
  struct TItems {
    std::vector<std::u16string> Texts;
    std::vector<int> Kinds;
  };
  const auto holds = [](const std::u16string& text, Cardinal cp) {
    bool lossless = true;
    const AnsiString a = WideToAnsi(text, cp, lossless);
    return lossless && AnsiToWide(a, cp) == text;
  };
  std::mt19937 rng(1215);
  const auto cut = [&](const std::u16string& text, const std::vector<int>& kinds) {
    TItems r;
    const auto add = [&](size_t from, size_t to) {
      if (to <= from) return;
      r.Texts.push_back(text.substr(from, to - from));
      r.Kinds.push_back(kinds[rng() % kinds.size()]);
    };
    size_t from = 0;
    for (size_t i = 0; i < text.size();) {
      if (text[i] != u' ') {
        // Now and then a word goes on in the next item.
        if (i > from && text[i - 1] != u' ' && rng() % 9 == 0) {
          add(from, i);
          from = i;
        }
        ++i;
        continue;
      }
      size_t end = i;
      while (end < text.size() && text[end] == u' ') ++end;
      switch (rng() % 4) {
        case 1: add(from, i); from = i; break;  // the spaces start the next item
        case 2: add(from, end); from = end; break;  // they end this one
        case 3: add(from, i); add(i, end); from = end; break;  // an item of their own
        default: break;
      }
      i = end;
    }
    add(from, text.size());
    return r;
  };
  // The text cut right before the closing marks that end each word, the
  // pieces in turn of each kind given (a word going on across a change of
  // style right before "。" or "」").
  const auto cutBeforeClosing = [](const std::u16string& text, const std::vector<int>& kinds) {
    TItems r;
    size_t from = 0;
    for (size_t i = 1; i <= text.size(); ++i) {
      if (i < text.size() && (text[i - 1] == u' ' || GetLineBreakClass(text[i - 1]) == lbCL ||
                              GetLineBreakClass(text[i]) != lbCL))
        continue;
      r.Texts.push_back(text.substr(from, i - from));
      r.Kinds.push_back(kinds[r.Kinds.size() % kinds.size()]);
      from = i;
    }
    return r;
  };
  // Lays the items out at a width; for each item, where each unit of its
  // text starts in the item (-1: inside a double-byte character), in Unicode
  // when asked for the items of the double-byte code pages.
  const auto layOut = [&](TLayoutDoc& d, const TItems& items, Integer width, bool justified, bool unicode,
                          std::vector<std::vector<Integer>>& unitAt) {
    const Integer para = justified ? d.Para(vlaJustify) : 0;
    const Integer wideNo = d.WideStyle(0);
    // Styles as wide as style 0 (size 10): an 8-bit italic one, a Unicode
    // underlined one and one of each double-byte code page.
    TFontInfo* italic = d.Style.TextStyles->Add();
    italic->Size = 10;
    italic->Style = TFontStyles{fsItalic};
    const Integer italicNo = d.Style.TextStyles->Count() - 1;
    TFontInfo* underlined = d.Style.TextStyles->Add();
    underlined->Size = 10;
    underlined->Unicode = true;
    underlined->Style = TFontStyles{fsUnderline};
    const Integer underlinedNo = d.Style.TextStyles->Count() - 1;
    const Integer dbcsNo = d.Style.TextStyles->Count();
    for (bool own : {false, true})
      for (Byte charset : dbcsCharsets) {
        TFontInfo* f = d.Style.TextStyles->Add();
        f->Size = 10;
        f->Charset = charset;
        if (own) f->Style = TFontStyles{fsUnderline};
      }
    d.Data.Options.Include(vloClientTextWidth);
    d.Data.Width = 10 + width;
    unitAt.clear();
    for (size_t i = 0; i < items.Texts.size(); ++i) {
      const std::u16string& t = items.Texts[i];
      const Integer paraNo = i == 0 ? para : -1;
      const int kind = unicode && items.Kinds[i] >= 4 ? 0 : items.Kinds[i];
      std::vector<Integer> at(t.size() + 1);
      for (size_t k = 0; k <= t.size(); ++k) at[k] = static_cast<Integer>(k);
      if (kind < 2) {
        d.Data.AddTextItemTag(Raw(t), kind == 0 ? wideNo : underlinedNo, paraNo, TVLTag());
      } else if (kind < 4) {
        AnsiString a;
        for (char16_t ch : t) a += static_cast<char>(ch);
        d.Data.AddTextItem(a, kind == 2 ? 0 : italicNo, paraNo);
      } else {
        const Cardinal cp = dbcsPages[(kind - 4) % pages];
        at.clear();
        AnsiString a;
        for (size_t k = 0; k < t.size(); ++k) {
          const AnsiString bytes = WideToAnsi(t.substr(k, 1), cp);
          at.push_back(static_cast<Integer>(k));
          at.resize(at.size() + bytes.size() - 1, -1);
          a += bytes;
        }
        at.push_back(static_cast<Integer>(t.size()));
        d.Data.AddTextItem(a, dbcsNo + kind - 4, paraNo);
      }
      unitAt.push_back(std::move(at));
      // The display text is the text (less the units of second bytes in
      // 8-bit text).
      std::u16string shown = d.Data.GetDisplayText(d.Data.GetItemCount() - 1);
      if (kind >= 2) std::erase(shown, vlTrailByteUnit);
      EXPECT_EQ(WideToUtf8(shown), WideToUtf8(t));
    }
    d.Format();
  };
  for (const TCase& c : cases) {
    std::u16string text;
    std::vector<Integer> bounds;  // where each unit starts
    Integer widest = 0;
    for (const std::u16string& u : c.Units) {
      bounds.push_back(static_cast<Integer>(text.size()));
      text += u;
      widest = std::max(widest, 7 * static_cast<Integer>(trimmed(u).size()));
    }
    bounds.push_back(static_cast<Integer>(text.size()));
    const bool narrow =
        std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x80 || (c >= 0xA0 && c < 0x100); });
    std::vector<int> kinds = {0, 1};
    if (narrow) kinds.insert(kinds.end(), {2, 3});
    for (size_t k = 0; k < std::size(dbcsPages); ++k)
      if (holds(text, dbcsPages[k])) kinds.push_back(4 + static_cast<int>(k));
    std::vector<TItems> layouts = {{{text}, {0}}};
    for (int kind : kinds)
      if (kind >= 4) {
        layouts.push_back({{text}, {kind}});
        layouts.push_back(cutBeforeClosing(text, {kind, kind + pages}));
        layouts.push_back(cutBeforeClosing(text, {1, kind}));
      }
    for (int k = 0; k < 8; ++k) layouts.push_back(cut(text, kinds));
    for (const TItems& items : layouts)
      for (bool justified : {false, true}) {
        std::u16string shown;
        for (size_t i = 0; i < items.Texts.size(); ++i)
          shown += (i ? u"\u00A6" : u"") + items.Texts[i] + u"/" + static_cast<char16_t>(u'0' + items.Kinds[i]);
        const bool doubleByte = std::any_of(items.Kinds.begin(), items.Kinds.end(), [](int k) { return k >= 4; });
        std::vector<Integer> itemStarts;  // where each item starts in the text
        Integer at = 0;
        for (const std::u16string& t : items.Texts) {
          itemStarts.push_back(at);
          at += static_cast<Integer>(t.size());
        }
        for (Integer width = 7; width <= 7 * static_cast<Integer>(text.size()) + 7; ++width) {
          TLayoutDoc d;
          std::vector<std::vector<Integer>> unitAt;
          layOut(d, items, width, justified, false, unitAt);
          // The least width holds the widest unit, no more (the same for
          // every width).
          if (width == 7) {
            EXPECT_EQ(d.Data.CalculateMinDocWidth(nullptr, nullptr), widest)
                << "the least width of \"" << WideToUtf8(shown) << "\"" << (justified ? " justified" : "");
          }
          const std::vector<std::u16string> lines = LineTexts(d, items.Texts, &unitAt);
          const std::string what = "\"" + WideToUtf8(shown) + "\"" + (justified ? " justified" : "") + " at " +
                                   std::to_string(width) + " px: " + Joined(lines);
          // Every piece of 8-bit text starts and ends between characters,
          // and read as it is drawn, through its code page, it is its text.
          for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
            const TVLDrawLineInfo& p = d.DI(i);
            const size_t item = static_cast<size_t>(p.ItemNo);
            if (items.Kinds[item] < 4) continue;
            const std::vector<Integer>& at = unitAt[item];
            const Integer from = at[static_cast<size_t>(p.TextOffset - 1)],
                          to = at[static_cast<size_t>(p.TextOffset - 1 + p.Length)];
            if (from < 0 || to < 0) {
              ADD_FAILURE() << "a piece of \"" << WideToUtf8(items.Texts[item]) << "\" "
                            << (from < 0 ? "starts" : "ends") << " inside a double-byte character: " << what;
              continue;
            }
            const AnsiString bytes = d.Data.GetItemTextA(p.ItemNo).substr(static_cast<size_t>(p.TextOffset - 1),
                                                                          static_cast<size_t>(p.Length));
            EXPECT_EQ(WideToUtf8(AnsiToWide(bytes, dbcsPages[(items.Kinds[item] - 4) % pages])),
                      WideToUtf8(items.Texts[item].substr(static_cast<size_t>(from), static_cast<size_t>(to - from))))
                << what;
          }
          // The same text in Unicode has the same lines.
          if (doubleByte) {
            TLayoutDoc u;
            std::vector<std::vector<Integer>> identity;
            layOut(u, items, width, justified, true, identity);
            EXPECT_EQ(Joined(lines), Joined(LineTexts(u, items.Texts))) << "8-bit and Unicode lines of " << what;
          }
          // U+FFFF lays out as U+FFFE would.
          if (text.find(u'\uFFFF') != std::u16string::npos) {
            TItems other = items;
            for (std::u16string& t : other.Texts) std::replace(t.begin(), t.end(), u'\uFFFF', u'\uFFFE');
            TLayoutDoc u;
            std::vector<std::vector<Integer>> identity;
            layOut(u, other, width, justified, false, identity);
            std::vector<std::u16string> otherLines = LineTexts(u, items.Texts);
            EXPECT_EQ(Joined(lines), Joined(otherLines)) << "lines with U+FFFE for U+FFFF: " << what;
            for (Integer i = 0; i < std::min(d.Data.DrawItems.Count(), u.Data.DrawItems.Count()); ++i)
              EXPECT_EQ(d.DI(i).Width, u.DI(i).Width) << "piece " << i << " with U+FFFE for U+FFFF: " << what;
          }
          // Where each line starts in the text: at its first character that
          // is not a space (a space in an item of its own may start it).
          std::vector<Integer> lineStarts;
          for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
            const TVLDrawLineInfo& p = d.DI(i);
            if (p.StartsNewLine) lineStarts.push_back(-1);
            if (lineStarts.back() >= 0) continue;
            const size_t item = static_cast<size_t>(p.ItemNo);
            const std::u16string& t = items.Texts[item];
            const Integer from = UnitAt(unitAt[item], p.TextOffset - 1),
                          to = UnitAt(unitAt[item], p.TextOffset - 1 + p.Length);
            for (Integer k = from; k < to; ++k)
              if (t[static_cast<size_t>(k)] != u' ') {
                lineStarts.back() = itemStarts[item] + k;
                break;
              }
          }
          for (size_t k = 1; k < lineStarts.size(); ++k) {
            if (lineStarts[k] < 0) continue;
            // The unit the line starts in.
            size_t u = 0;
            while (bounds[u + 1] <= lineStarts[k]) ++u;
            if (bounds[u] == lineStarts[k]) continue;
            // Inside a unit only where no line holds it.
            EXPECT_GT(7 * static_cast<Integer>(trimmed(c.Units[u]).size()), width)
                << "line " << k + 1 << " starts inside \"" << WideToUtf8(c.Units[u]) << "\", which fits a line: " << what;
          }
          if (width < widest) continue;
          for (const std::u16string& line : lines)
            EXPECT_FALSE(!line.empty() && line.back() == u'\u00AB')
                << "a line ends with an opening quotation mark: " << what;
          // Wide enough for every unit: the lines take as many units as fit.
          std::vector<std::u16string> expected;
          for (size_t u = 0; u < c.Units.size();) {
            std::u16string line = c.Units[u++];
            while (u < c.Units.size() && 7 * static_cast<Integer>(trimmed(line + c.Units[u]).size()) <= width)
              line += c.Units[u++];
            expected.push_back(trimmed(line));
          }
          std::vector<std::u16string> shownLines = lines;
          for (std::u16string& l : shownLines) l.erase(0, std::min(l.size(), l.find_first_not_of(u' ')));
          EXPECT_EQ(Joined(shownLines), Joined(expected)) << what;
        }
      }
  }
}

// A line one pixel wider never holds less: over generated sentences with
// punctuation after plain spaces, in one item, the place where each line
// starts never moves back as the width grows (a line that is gone starts at
// the text's end), with the fixed measurer and a real font.
TEST(LayoutLines, AWiderLineNeverHoldsLess) {
  const char16_t* tokens[] = {u"ok?", u"...", u"?", u"!", u"?!", u"\u00BB", u"\u00AB", u"revoir", u"a",
                              u"Bonjour", u"vraiment", u"x.", u"(note)", u"well-known", u"50%", u"\u2026",
                              u"\u4E2D\u3005", u"\u6587", u"\u3000", u"don\u2019t", u";", u"antidisestablishment"};
  std::mt19937 rng(1214);
  auto pick = [&](size_t n) { return static_cast<size_t>(rng() % n); };
  for (bool realFont : {false, true}) {
    int failures = 0;
    for (int round = 0; round < (realFont ? 40 : 120); ++round) {
      std::u16string text;
      const size_t words = 2 + pick(12);
      for (size_t w = 0; w < words; ++w) {
        if (w > 0) text += pick(6) == 0 ? u"  " : pick(8) == 0 ? u"" : u" ";
        text += tokens[pick(std::size(tokens))];
      }
      const Integer len = static_cast<Integer>(text.size());
      std::vector<Integer> before;
      Integer beforeWidth = 0;
      for (Integer width = 5; width <= 8 * len + 10 && failures < 5; ++width) {
        TLayoutDoc d;
        if (realFont) {
          d.Data.Measurer = TVLTextMeasurer::Default();
          for (Integer i = 0; i < d.Style.TextStyles->Count(); ++i) d.Style.TextStyles->Items(i)->FontName = "Liberation Sans";
        }
        d.Data.Options.Include(vloClientTextWidth);
        d.Data.Width = 10 + width;
        d.Wide(text);
        d.Format();
        std::vector<Integer> starts = LineStarts(d);
        for (size_t k = 0; k < before.size(); ++k) {
          const Integer now = k < starts.size() ? starts[k] : len;
          if (now >= before[k]) continue;
          ADD_FAILURE() << (realFont ? "real font, \"" : "fixed measurer, \"") << WideToUtf8(text) << "\": line "
                        << k + 1 << " starts at " << before[k] << " at " << beforeWidth << " px, at " << now << " at "
                        << width << " px: " << Joined(LineTexts(d, {text}));
          ++failures;
          break;
        }
        before = std::move(starts);
        beforeWidth = width;
      }
    }
  }
}

// Where a paragraph's text is cut into items (a style changed mid-word, a
// spelling mark) never moves its line breaks: random paragraphs cut at random
// places into items of random styles as wide as each other lay out at every
// width as the same text in one item does.
TEST(LayoutLines, ItemBoundariesNeverMoveLineBreaks) {
  struct TMode {
    const char* What;
    bool Wide, RealFont;
  };
  const TMode modes[] = {{"8-bit text", false, false}, {"Unicode text", true, false}, {"a real font", true, true}};
  // (An opening bracket before spaces, which keeps the next word, is left out.)
  const char16_t* marks[] = {u"-", u"\u2019", u",", u".", u")", u"/", u"!"};
  std::mt19937 rng(90);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  for (const TMode& mode : modes) {
    int compared = 0, differing = 0;
    std::string firstDiffs;
    for (int para = 0; para < (mode.RealFont ? 300 : 1500); ++para) {
      std::u16string text;
      const int words = 1 + pick(14);
      for (int w = 0; w < words; ++w) {
        if (w > 0) text += pick(8) == 0 ? u"  " : u" ";
        const int len = 1 + pick(pick(4) == 0 ? 16 : 8);
        for (int c = 0; c < len; ++c) text += static_cast<char16_t>(u'a' + pick(26));
        if (mode.Wide && pick(4) == 0) text.insert(text.size() - static_cast<size_t>(pick(len)), marks[pick(7)]);
      }
      std::vector<std::u16string> items;
      for (size_t at = 0; at < text.size();) {
        const size_t n = std::min(text.size() - at, static_cast<size_t>(1 + pick(9)));
        items.push_back(text.substr(at, n));
        at += n;
      }
      auto layout = [&](const std::vector<std::u16string>& its, Integer width) {
        TLayoutDoc d;
        if (mode.RealFont) {
          d.Data.Measurer = TVLTextMeasurer::Default();
          for (Integer i = 0; i < d.Style.TextStyles->Count(); ++i) d.Style.TextStyles->Items(i)->FontName = "Liberation Mono";
        }
        // Styles that differ in all but their width.
        const Integer base = d.Style.TextStyles->Count();
        for (Integer k = 0; k < 3; ++k) {
          TFontInfo* f = d.Style.TextStyles->Add();
          f->Size = 10;
          f->Unicode = mode.Wide;
          if (mode.RealFont) f->FontName = "Liberation Mono";
          f->Color = static_cast<TColor>(0x102030 * (k + 1));
          if (k == 1) f->Style = TFontStyles{fsUnderline};
        }
        d.Data.Options.Include(vloClientTextWidth);
        d.Data.Width = width;
        for (size_t i = 0; i < its.size(); ++i) {
          const Integer style = its.size() == 1 ? base : base + pick(3);
          const Integer paraNo = i == 0 ? 0 : -1;
          if (mode.Wide) d.Data.AddTextItemTag(Raw(its[i]), style, paraNo, TVLTag());
          else {
            AnsiString a;
            for (char16_t ch : its[i]) a += static_cast<char>(ch);
            d.Data.AddTextItem(a, style, paraNo);
          }
        }
        d.Format();
        return LineTexts(d, its);
      };
      for (Integer width : {20, 35, 49, 60, 70, 77, 84, 100, 131, 170}) {
        const auto whole = layout({text}, width), cut = layout(items, width);
        ++compared;
        if (whole == cut) continue;
        if (++differing <= 3) {
          std::u16string shown;
          for (const auto& it : items) shown += (shown.empty() ? u"" : u"\u00a6") + it;
          firstDiffs += "\n  at " + std::to_string(width) + " px, items \"" + WideToUtf8(shown) + "\": one item \"" +
                        Joined(whole) + "\", cut \"" + Joined(cut) + "\"";
        }
      }
    }
    EXPECT_EQ(differing, 0) << mode.What << ": " << differing << " of " << compared << " layouts differ" << firstDiffs;
  }
}
