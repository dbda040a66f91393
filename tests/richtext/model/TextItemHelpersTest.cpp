// Escaping, colour and token helpers, and the break and rectangle items'
// own behaviour.
#include "platform/gui/Graphics.h"
#include "richtext/model/VLData.h"
#include "richtext/model/VLFMisc.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLTextItems.h"

#include <gtest/gtest.h>

TEST(TextItemHelpers, HtmlAndRtfEscaping) {
  struct TCase {
    AnsiString In, Html, Rtf;
  };
  const TCase cases[] = {
      {" ", "&nbsp;", " "},
      {"a  b", "a&nbsp; b", "a  b"},
      {"<&>", "&lt;&amp;&gt;", "<&>"},
      {"{x}", "{x}", "\\{x\\}"},
      {"\x1B", "\x1B", "\x1B"},
      {"\xE9", "\xE9", "\\'e9"},
      {"a\\b\x01", "a\\b\x01", "a\\\\b\\'01"},
  };
  for (const TCase& c : cases) {
    // For HTML, a lone space becomes &nbsp;, and in a run of two spaces only the first does; for
    // RTF, braces and backslashes are escaped and bytes such as \xE9 and \x01 become \' hex
    // escapes, while \x1B passes through both unchanged.
    EXPECT_EQ(MakeHTMLStr(c.In, false, false), c.Html) << c.In;
    EXPECT_EQ(MakeRTFStr(c.In, false), c.Rtf) << c.In;
  }
  // With the second flag set, an empty string becomes &nbsp;; with the third, markup is left as it
  // is.
  EXPECT_EQ(MakeHTMLStr("", true, false), "&nbsp;");
  EXPECT_EQ(MakeHTMLStr("<b>", false, true), "<b>");
  // Braces and backslashes become underscores, as do spaces and hyphens in bookmark names.
  EXPECT_EQ(MakeRTFName("a{b}\\c"), "a_b__c");
  EXPECT_EQ(MakeRTFBookmarkName("to do-list"), "to_do_list");
  // Double quotes inside a hint become single quotes, since the whole hint sits inside a
  // double-quoted attribute.
  EXPECT_EQ(FormatHint(vlhmHTML, "say \"hi\" <now>"), "title=\"say 'hi' &lt;now&gt;\"");
  EXPECT_EQ(UnicodeRTFStr(AnsiString("\x2D\x4E", 2), 1252, false, false), "\\u20013 ");
  EXPECT_EQ(UnicodeRTFStr(AnsiString("\xFD\xFF", 2), 1252, false, false), "\\u-3 ");
  EXPECT_EQ(UnicodeRTFStr(AnsiString("A\0\xE9\0", 4), 1252, false, true), "A\\u233 \\'e9");
}

TEST(TextItemHelpers, ColoursAndSizes) {
  // TColor keeps red in its low byte, so 0x0000FF is pure red and comes out as #FF0000; system
  // colours resolve to their RGB value, and clNone gives an empty string.
  EXPECT_EQ(ColorToHtml(0x0000FF), "#FF0000");
  EXPECT_EQ(ColorToHtml(clWindowText), "#000000");
  EXPECT_EQ(ColorToHtml(clNone), "");
  EXPECT_EQ(ColorToHtmlOrTransparent(clNone), "transparent");
  // Point sizes map onto the HTML font sizes 1 to 7: 8 gives 1, 12 gives 3 and 36 gives 7.
  EXPECT_EQ(FontSizeToHtml(12), 3);
  EXPECT_EQ(FontSizeToHtml(36), 7);
  EXPECT_EQ(FontSizeToHtml(8), 1);
  EXPECT_EQ(CharsetToHtmlName(204), "Windows-1251");
  EXPECT_EQ(CharsetToHtmlName(0), "");
  struct TMode {
    TVLColorMode Mode;
    TColor Fore, Back;
  };
  // For each mode, the expected foreground and background yellow; clNone must pass through every
  // mode unchanged.
  const TMode modes[] = {
      {vlcmColor, clYellow, clYellow},
      {vlcmPrinterColor, clYellow, clYellow},
      {vlcmGrayScale, ColorToGray(clYellow), ColorToGray(clYellow)},
      {vlcmBlackAndWhite, clBlack, clWhite},
      {vlcmBlackOnWhite, clBlack, clWhite},
  };
  for (const TMode& m : modes) {
    EXPECT_EQ(ApplyColorModeFore(clYellow, m.Mode), m.Fore) << m.Mode;
    EXPECT_EQ(ApplyColorModeBack(clYellow, m.Mode), m.Back) << m.Mode;
    EXPECT_EQ(ApplyColorModeFore(clNone, m.Mode), clNone);
  }
  // White text is not turned black in black-on-white mode.
  EXPECT_EQ(ApplyColorModeFore(clWhite, vlcmBlackOnWhite), clWhite);
  EXPECT_EQ(FixSystemColor(clBtnShadow), 0x808080);
  // At 96 pixels per inch there are 15 twips per pixel: 96 px gives 1440 twips and 720 twips give
  // 48 px.
  EXPECT_EQ(PixelsToTwips(96), 1440);
  EXPECT_EQ(TwipsToPixels(720), 48);
}

TEST(TextItemHelpers, FontTags) {
  TVLStyle style(nullptr);
  TFontInfo& base = *style.TextStyles->Items(0);
  TFontInfo& bold = *style.TextStyles->Items(1);  // bold, blue
  // With the last argument true only the colour differs from the base and is written; with it
  // false, size and face appear too. The tags close in reverse order of opening.
  EXPECT_EQ(OpenFontTag(bold, base, true), "<FONT color=#0000FF><B>");
  EXPECT_EQ(CloseFontTag(bold, base, true), "</B></FONT>");
  // A positive VShift adds a superscript tag inside the bold one.
  bold.VShift = 30;
  EXPECT_EQ(OpenFontTag(bold, base, false), "<FONT size=2 color=#0000FF face=\"Arial\"><B><SUP>");
  EXPECT_EQ(CloseFontTag(bold, base, false), "</SUP></B></FONT>");
  TFont f;
  f.SetName("Arial");
  f.SetSize(12);
  f.SetStyle({fsBold, fsUnderline});
  f.SetColor(clRed);
  EXPECT_EQ(FontToCSS(f), "font: bold 12pt 'Arial'; text-decoration: underline; color: #FF0000;");
}

TEST(TextItemHelpers, VlfTokensAndHex) {
  const char* p = "- 5";
  Integer v = 9;
  // "- 5" is read as true and leaves 0; trailing letters, empty input and values too large for
  // Integer all return false.
  EXPECT_TRUE(VLFReadNumber(p, v));
  EXPECT_EQ(v, 0);
  p = "12a";
  EXPECT_FALSE(VLFReadNumber(p, v));
  p = "";
  EXPECT_FALSE(VLFReadNumber(p, v));
  p = "99999999999";
  EXPECT_FALSE(VLFReadNumber(p, v));
  Integer it;
  AnsiString st;
  bool has;
  p = "x";
  // A bare number reads with the string flag false, and a quoted one sets it and yields the text
  // without quotes.
  EXPECT_FALSE(VLFReadTagToken(p, false, true, it, st, has));
  p = "0";
  EXPECT_TRUE(VLFReadTagToken(p, true, true, it, st, has));
  EXPECT_FALSE(has);
  p = "\"0\"";
  EXPECT_TRUE(VLFReadTagToken(p, true, true, it, st, has));
  EXPECT_TRUE(has);
  EXPECT_EQ(st, "0");
  p = "\"a\"\"b\" rest";
  AnsiString q;
  // A doubled quote inside the quotes stands for one, and the pointer is left past the following
  // space.
  EXPECT_TRUE(VLFReadQuotedString(p, q));
  EXPECT_EQ(q, "a\"b");
  EXPECT_STREQ(p, "rest");
  EXPECT_EQ(VLFHexToString("4a4B"), "JK");
  // A hex string of odd length gives an empty result.
  EXPECT_EQ(VLFHexToString("4A4"), "");
  EXPECT_EQ(VLFSaveTag(true, 0, ""), "0");
  EXPECT_EQ(VLFSaveTag(true, 0, "a\"b"), "\"a\"\"b\"");
  EXPECT_EQ(VLFWideToHex(u"\u4E2D"), "4E2D");
  EXPECT_EQ(VLFHexToWide("4E2D"), u"\u4E2D");
  // CR LF is stored as the bytes 01 02 and restored on decoding.
  EXPECT_EQ(VLFEncodeLineBreaks("a\r\nb"), "a\x01\x02" "b");
  EXPECT_EQ(VLFDecodeLineBreaks("a\x01\x02" "b"), "a\r\nb");
  // A document starts with a record's header line: a style reference (a
  // number or a quoted name), then a number, the line ended within the
  // bytes looked at.
  const std::pair<AnsiString, bool> starts[] = {
      {"-8 1 3 1\r\n0 1 0 0 0 0\r\n", true},
      {"-5 11 0 0 6\n\rTMemo", true},
      {"\"Normal \"\"text\"\"\" 1 0 0 0 0\r\n", true},
      {"this is no document\r\n", false},
      {"-8 1 3 1", false},
      {AnsiString(16, '\0'), false},
      {"\x1A\x45\xDF\xA3 1\r\n", false},
      {"\"unended 1\r\n", false},
      {"-8\r\n", false},
      {"\r\n-8 1 3\r\n", false},
  };
  // Each header line is checked on its own with the result it should give.
  for (const auto& [head, expected] : starts) EXPECT_EQ(VLFStartsAsDocument(head), expected) << head;
}

TEST(TextItemHelpers, BreakAndRectangleItems) {
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  TVLBreakItemInfo b(&doc);
  b.LineWidth = 1;
  // A width of 1 draws with "-" and a width of 2 with "="; even a requested length of 0 yields one
  // character.
  EXPECT_EQ(VLBreakAsText(b, 4), "----");
  b.LineWidth = 2;
  EXPECT_EQ(VLBreakAsText(b, 0), "=");
  b.Color = clNone;
  // A break of colour clNone takes the colour of text style 0.
  EXPECT_EQ(VLBreakColor(b, &style), style.TextStyles->Items(0)->Color);

  auto pic = TVLGraphicItemInfo::CreateEx(&doc, std::make_unique<TBitmap>(10, 50), vlvaBaseline);
  pic->VShift = 20;
  // A relative shift of 20 on a picture 50 high gives 10; an absolute one gives the 20 as stored;
  // middle alignment writes no vertical-align at all.
  EXPECT_EQ(VLRectVShiftCSS(*pic, &style), "vertical-align : 10");
  pic->VShiftAbs = true;
  EXPECT_EQ(VLRectVShiftCSS(*pic, &style), "vertical-align : 20");
  pic->VAlign = vlvaMiddle;
  EXPECT_EQ(VLRectVShiftCSS(*pic, &style), "");

  // A break painted into a bitmap lies on the line 5 pixels below its top.
  TBitmap bmp(40, 20);
  bmp.Canvas()->Brush.Color = clWhite;
  bmp.Canvas()->FillRect(TRect(0, 0, 40, 20));
  b.Color = clRed;
  b.LineWidth = 1;
  b.Style = 0;
  // The break is painted from x 0 to 40 with its top at y 2, so its line lies on y 7; y 12 below
  // it and x 2 near the left edge are expected to stay white.
  VLPaintBreak(b, 0, 40, 2, *bmp.Canvas(), {}, &style);
  EXPECT_EQ(bmp.Canvas()->GetPixel(20, 7), clRed);
  EXPECT_EQ(bmp.Canvas()->GetPixel(20, 12), clWhite);
  EXPECT_EQ(bmp.Canvas()->GetPixel(2, 7), clWhite);
}
