// The two HTML writers: page frame, paragraphs and lists, spans and links,
// images written beside the page, and escaping of what an entry holds.
#include "platform/base/Streams.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ImgList.h"
#include "richtext/model/VLData.h"
#include "richtext/model/VLExport.h"
#include "richtext/model/VLMarkers.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// Each search restarts one past the last match's start, so overlapping occurrences are counted
// too.
size_t Count(const AnsiString& s, const AnsiString& what) {
  size_t n = 0;
  for (size_t p = s.find(what); p != AnsiString::npos; p = s.find(what, p + 1)) ++n;
  return n;
}

// Plain writer with title "T" and image prefix "img"; EXPECT_TRUE records a failed save without
// leaving the helper, and the bytes are still returned.
AnsiString Plain(TCustomVLData& d, TVLSaveOptions options = {}, const String& path = "") {
  TMemoryStream s;
  Integer no = 0;
  EXPECT_TRUE(d.SaveHTMLToStream(s, path, "T", "img", options, clNone, no, 0, 0, 0, 0, nullptr, nullptr));
  return s.Bytes();
}

// CSS writer; external names a stylesheet file to link instead of writing class rules, and the
// current colour is passed by reference.
AnsiString WithCSS(TCustomVLData& d, TVLSaveOptions options = {}, const String& external = "",
                   const String& path = "") {
  TMemoryStream s;
  Integer no = 0;
  TColor cur = clNone;
  EXPECT_TRUE(d.SaveHTMLToStreamCSS(s, path, "T", "img", "", external, "", options, clNone, cur, no, 0, 0,
                                    0, 0, nullptr, nullptr));
  return s.Bytes();
}

// One list style with three levels of one type, so markers can use levels 0 to 2.
void AddList(TVLStyle& style, TVLListType type) {
  TVLListInfo* list = style.ListStyles->Add();
  for (int k = 0; k < 3; ++k) list->Levels->Add()->ListType = type;
}

}  // namespace

TEST(HTMLWriter, PageFrame) {
  TVLStyle style(nullptr);
  TVLDocumentData d(&style);
  const AnsiString page = Plain(d);
  // rfind from position 0 returning 0 is a starts-with check.
  EXPECT_EQ(page.rfind("<!DOCTYPE html>\r\n<HTML><HEAD><TITLE>T</TITLE>\r\n<META charset=\"utf-8\">\r\n</HEAD>\r\n<BODY", 0), 0u);
  EXPECT_NE(page.find("</BODY></HTML>\r\n"), AnsiString::npos);
  // vlsoFirstOnly writes the page opening but not its closing.
  const AnsiString first = Plain(d, TVLSaveOptions{vlsoFirstOnly});
  EXPECT_NE(first.find("<BODY"), AnsiString::npos);
  EXPECT_EQ(first.find("</BODY>"), AnsiString::npos);
  // The title is text, not markup.
  TMemoryStream s;
  Integer no = 0;
  // The title's angle brackets and quotes must come out as entities.
  d.SaveHTMLToStream(s, "", "<script>\"x\"", "", {}, clNone, no, 0, 0, 0, 0, nullptr, nullptr);
  EXPECT_NE(s.Bytes().find("<TITLE>&lt;script&gt;&quot;x&quot;</TITLE>"), AnsiString::npos);
}

TEST(HTMLWriter, TextAndBlanks) {
  TVLStyle style(nullptr);
  style.TextStyles->Items(5)->Unicode = true;
  TVLDocumentData d(&style);
  // Of the three leading blanks the first two become &nbsp; and the one before "rest" stays plain;
  // <, & and > are escaped.
  d.AddTextItem("   rest <&>", 0, 0);
  // Eight bytes given with their length so the zeros stay, read as text of Unicode style 5.
  d.AddTextItem(AnsiString("a\0\x01\x00\x3D\xD8\x00\xDE", 8), 5, 0);
  const AnsiString page = Plain(d);
  EXPECT_NE(page.find("&nbsp;&nbsp; rest &lt;&amp;&gt;"), AnsiString::npos) << page;
  // A control character and a lone surrogate cannot appear; a pair is one
  // character.
  EXPECT_NE(page.find("a&#65533;&#128512;"), AnsiString::npos) << page;
  // A blank beside a change of style is a plain one; one that meets another
  // blank across runs, or ends the line, is hard.
  TVLDocumentData runs(&style);
  // " end " follows "middle", so its first blank is plain; its last blank meets the first blank of
  // " two ", so both are hard, and the last blank of " two " ends the line and is hard too.
  runs.AddTextItem("Start ", 0, 0);
  runs.AddTextItem("middle", 1, -1);
  runs.AddTextItem(" end ", 0, -1);
  runs.AddTextItem(" two ", 1, -1);
  const AnsiString styled = Plain(runs);
  for (const char* text : {"Start <", ">middle<", "> end&nbsp;<", ">&nbsp;two&nbsp;<"})
    EXPECT_NE(styled.find(text), AnsiString::npos) << text << " in " << styled;
}

TEST(HTMLWriter, ListsNestInsideItems) {
  TVLStyle style(nullptr);
  AddList(style, vllstDecimal);
  TVLDocumentData d(&style);
  // Level 0 and then level 2, skipping level 1, so two OL lists result, not three.
  d.SetListMarker(-1, 0, 0, 1, 0, false);
  d.AddTextItem("one", 0, -1);
  d.SetListMarker(-1, 0, 2, 1, 0, false);
  d.AddTextItem("deep", 0, -1);
  d.AddTextItem("after", 0, 0);
  for (const AnsiString& page : {Plain(d), WithCSS(d)}) {
    EXPECT_EQ(Count(page, "<OL"), 2u) << page;
    EXPECT_EQ(Count(page, "</OL>"), 2u);
    // A list inside a list stands inside the open item; a skipped level is
    // not written (an unmarked item for it reads as an extra number in
    // other readers).
    EXPECT_EQ(page.find("list-style-type: none;"), AnsiString::npos) << page;
    // The inner list opens after "one", inside its item.
    EXPECT_LT(page.find("one"), page.rfind("<OL"));
    // "deep" comes before both lists close, each closing LI placed before its OL's end.
    EXPECT_LT(page.find("deep"), page.find("</LI></OL></LI></OL>")) << page;
    EXPECT_LT(page.rfind("</OL>"), page.find("after"));
    EXPECT_NE(page.find("<LI value=1"), AnsiString::npos);
  }
}

// A level restarted inside a list (at the first level and at the second,
// from 1 and from a number of its own) starts a list of its own in the
// open item: readers that ignore an item's value (pandoc's) would count
// on. A second level that goes on stays in its list.
TEST(HTMLWriter, ALevelRestartedInsideAListIsAListOfItsOwn) {
  TVLStyle style(nullptr);
  AddList(style, vllstDecimal);
  TVLDocumentData d(&style);
  const struct {
    const char* Text;
    Integer Level, StartFrom;
    bool Reset;
  } items[] = {{"one", 0, 1, false}, {"two", 0, 1, false},   {"deep a", 1, 1, false}, {"deep b", 1, 1, false},
               {"again a", 1, 1, true}, {"again b", 1, 1, false}, {"from five", 1, 5, true}, {"three", 0, 1, false},
               {"anew", 0, 1, true}};
  for (const auto& item : items) {
    d.SetListMarker(-1, 0, item.Level, item.StartFrom, 0, item.Reset);
    d.AddTextItem(item.Text, 0, -1);
  }
  for (const AnsiString& page : {Plain(d), WithCSS(d)}) {
    // The lists in the order they open, each with the items it holds.
    std::string lists;
    // Each OL open tag is reduced to its start attribute, if any, so other attributes do not
    // affect the comparison.
    for (size_t at = page.find("<OL"); at != AnsiString::npos; at = page.find("<OL", at + 1)) {
      const size_t end = page.find('>', at);
      // The tag by its start alone.
      const std::string tag = page.substr(at, end + 1 - at);
      const size_t start = tag.find(" start=");
      lists += (lists.empty() ? "" : " | ") +
               (start == std::string::npos ? std::string("<OL>")
                                           : "<OL" + tag.substr(start, tag.find_first_of(" >", start + 1) - start) + ">");
      // depth counts OL tags opened after this one; items are recorded only at depth 0, in this
      // list itself, and the closing OL met at depth 0 ends the scan.
      size_t depth = 0;
      for (size_t k = end; k < page.size(); ++k) {
        if (page.compare(k, 3, "<OL") == 0) ++depth;
        if (page.compare(k, 5, "</OL>") == 0 && depth-- == 0) break;
        // A match counts only if the characters on both sides are not letters or digits, so no
        // item text is found inside a longer word.
        for (const auto& item : items)
          if (depth == 0 && page.compare(k, std::strlen(item.Text), item.Text) == 0 &&
              !std::isalnum(static_cast<unsigned char>(page[k - 1])) &&
              !std::isalnum(static_cast<unsigned char>(page[k + std::strlen(item.Text)])))
            lists += std::string(" ") + item.Text;
      }
    }
    EXPECT_EQ(lists, "<OL> one two three | <OL> deep a deep b | <OL> again a again b | <OL start=5> from five | <OL> anew")
        << page;
  }
}

TEST(HTMLWriter, SpansOfTheCSSWriter) {
  TVLStyle style(nullptr);
  TVLDocumentData d(&style);
  // "a" and "b" share style 3 and a paragraph, so they form one span.
  d.AddTextItem("a", 3, 0);
  d.AddTextItem("b", 3, -1);
  // With paragraph mode off, "c" becomes a line break, written as <BR> before its span.
  d.SetAddParagraphMode(false);
  d.AddTextItem("c", 3, 0);
  d.SetAddParagraphMode(true);
  d.AddTextItem("pb", 0, 0);
  d.SetPageBreakBefore(3, true);
  const AnsiString page = WithCSS(d);
  EXPECT_NE(page.find("<SPAN class=VLTS3>ab</SPAN>"), AnsiString::npos) << page;
  EXPECT_NE(page.find("<BR><SPAN class=VLTS3>c</SPAN>"), AnsiString::npos) << page;
  EXPECT_NE(page.find("<P style=\"page-break-before: always;\">pb"), AnsiString::npos) << page;

  // Inline CSS writes no class rules but keeps the BODY rule, and spans carry a style attribute.
  const AnsiString inl = WithCSS(d, TVLSaveOptions{vlsoInlineCSS});
  EXPECT_EQ(inl.find("SPAN.VLTS"), AnsiString::npos);
  EXPECT_NE(inl.find("BODY {"), AnsiString::npos);
  EXPECT_NE(inl.find("<SPAN style=\"font-size: 10pt;"), AnsiString::npos) << inl;
  // The external file name is percent-encoded in the LINK; no class rules are written, but the
  // BODY rule still is.
  const AnsiString ext = WithCSS(d, {}, "my style.css");
  EXPECT_NE(ext.find("<LINK type=\"text/css\" href=\"my%20style.css\" rel=STYLESHEET>"), AnsiString::npos);
  EXPECT_EQ(ext.find("SPAN.VLTS"), AnsiString::npos);
  EXPECT_NE(ext.find("BODY {"), AnsiString::npos);
}

TEST(HTMLWriter, LinksAndAttributesAreEscaped) {
  struct TCase {
    String Target;
    AnsiString Expected;
  };
  // A blank, quote and angle brackets are percent-encoded; javascript: and data: targets get no
  // href at all; mailto: is kept; a drive path becomes a file URL with forward slashes.
  const TCase cases[] = {
      {"http://example.com/a b\"><script>", "href=\"http://example.com/a%20b%22%3E%3Cscript%3E\""},
      {"javascript:alert(1)", ""},
      {"data:text/html,x", ""},
      {"mailto:me@example.com", "href=\"mailto:me@example.com\""},
      {"C:\\notes\\a.txt", "href=\"file:///C:/notes/a.txt\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Target);
    TVLStyle style(nullptr);
    TVLDocumentData d(&style);
    d.AddTextItem("go", 4, 0);
    // The hook sets the target of every link it is asked about to the case's string.
    d.ExportEvents.OnWriteHyperlink = [&](TCustomVLData*, Integer, Integer, Integer, String& t, String&) {
      t = c.Target;
    };
    for (const AnsiString& page : {Plain(d), WithCSS(d)}) {
      if (c.Expected.empty())
        EXPECT_EQ(page.find("href"), AnsiString::npos) << page;
      else
        EXPECT_NE(page.find(c.Expected), AnsiString::npos) << page;
      // No case may leave a raw script tag in the page.
      EXPECT_EQ(page.find("<script"), AnsiString::npos);
    }
  }
}

TEST(HTMLWriter, ImageFilesStayInTheirFolderAndReplaceNothing) {
  qytest::TempDir dir;
  const String path = dir.str() + "/";
  // A file already in the folder, which the save must leave as it is.
  qytest::WriteFileBytes(dir / "img1.jpg", "someone else's");
  TVLStyle style(nullptr);
  TVLDocumentData d(&style);
  auto pic = TVLGraphicItemInfo::CreateEx(&d, std::make_unique<TBitmap>(4, 4), vlvaMiddle);
  pic->Alt = "a \"quoted\" <alt>";
  d.AddItem("", pic.release());
  TCustomImageList images(nullptr, 8, 8);
  images.AddImage(TBitmap(8, 8).Image());
  for (int k = 0; k < 2; ++k) {
    auto b = std::make_unique<TVLBulletItemInfo>(&d);
    b->StyleNo = vlsBullet;
    b->ImageList = &images;
    b->SetSameAsPrev(true);
    d.AddItem("", b.release());
  }
  TMemoryStream s;
  Integer no = 0;
  // The ".." parts of the image prefix are dropped: files land in dir/up and are referenced as
  // "up/...".
  ASSERT_TRUE(d.SaveHTMLToStream(s, path, "T", "../../up/img", {vlsoOverrideImages}, clNone, no, 0, 0, 0, 0,
                                 nullptr, nullptr));
  const AnsiString page = s.Bytes();
  EXPECT_EQ(qytest::ReadFileBytes(dir / "img1.jpg"), "someone else's");
  // The picture is no JPEG: written losslessly, as PNG.
  EXPECT_EQ(qytest::ReadFileBytes(dir / "up" / "img1.png").substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "up" / "img1.jpg"));
  EXPECT_TRUE(std::filesystem::exists(dir / "up" / "img2.jpg"));
  // Two bullets of one image share a file.
  EXPECT_FALSE(std::filesystem::exists(dir / "up" / "img3.jpg"));
  // Both bullets use the one image in the list, so they share img2.jpg and no img3 is written.
  EXPECT_EQ(Count(page, "src=\"up/img2.jpg\""), 2u) << page;
  EXPECT_NE(page.find("alt=\"a &quot;quoted&quot; &lt;alt&gt;\""), AnsiString::npos) << page;
  EXPECT_NE(page.find("style=\"vertical-align: middle;\""), AnsiString::npos);
}

TEST(HTMLWriter, RulesCloseListsAndCarryTheirColour) {
  TVLStyle style(nullptr);
  AddList(style, vllstBullet);
  TVLDocumentData d(&style);
  d.SetListMarker(-1, 0, 0, 1, 0, false);
  d.AddTextItem("item", 0, -1);
  auto rule = std::make_unique<TVLBreakItemInfo>(&d);
  rule->StyleNo = vlsBreak;
  rule->LineWidth = 2;
  // Colour 0x0000FF is written as #FF0000: its low byte comes first.
  rule->Color = 0x0000FF;
  d.AddItem("", rule.release());
  for (const AnsiString& page : {Plain(d), WithCSS(d)}) {
    EXPECT_NE(page.find("<HR style=\"height: 2px; border: none; color: #FF0000; background-color: #FF0000;\">"),
              AnsiString::npos)
        << page;
    // The open list is closed before the rule is written.
    EXPECT_LT(page.find("</UL>"), page.find("<HR"));
  }
}
