// The import run into a document: items, paragraphs, options, insertion,
// headers, style mapping, pictures, hyperlinks and lists.
#include "RTFTestSupport.h"

#include "richtext/model/VLFuncs.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

using rtftest::Import;
using rtftest::PlainText;

namespace {

struct ImportFixture : ::testing::Test {
  // Style is declared before Doc, and members are built in declaration order, so the style sheet
  // exists before Doc's constructor receives its address.
  ImportFixture() : Doc(&Style) {}
  TVLStyle Style{nullptr};
  TVLDocumentData Doc;
  TVLRTFReaderProperties Props;
};

// Each case gives an RTF snippet, the plain text it must import as, and an optional setter that
// changes the reader options first.
TEST_F(ImportFixture, ParagraphsAndOptions) {
  struct Case {
    const char* Rtf;
    const char* Text;
    std::function<void(TVLRTFReaderProperties&)> Set;
  } cases[] = {
      {"{\\rtf1 Hello}", "Hello", nullptr},
      {"{\\rtf1 a\\par b\\line c}", "a\nb\nc", nullptr},
      {"{\\rtf1 a{\\v hidden}b}", "ab", nullptr},
      {"{\\rtf1 a{\\v shown}b}", "ashownb", [](auto& p) { p.SkipHiddenText = false; }},
      {"{\\rtf1 kept{\\deleted\\revauthdel1 gone} stays}", "kept stays", nullptr},
      {"{\\rtf1 kept{\\deleted gone}{\\v shown}}", "keptshown", [](auto& p) { p.SkipHiddenText = false; }},
      {"{\\rtf1 a\\deleted gone\\plain b}", "ab", nullptr},
      {"{\\rtf1 x\\tab y}", "x        y", nullptr},
      {"{\\rtf1 {\\header Head\\par}Body}", "Body", [](auto&) {}},
  };
  for (const auto& c : cases) {
    // A fresh document and fresh properties for each case, so an option changed by one case cannot
    // reach the next.
    TVLDocumentData doc(&Style);
    TVLRTFReaderProperties props;
    // A null setter keeps the defaults; the third case shows those defaults drop \v hidden text.
    // The last case passes a do-nothing setter, and with no HeaderVLData set the header text is
    // dropped.
    if (c.Set) c.Set(props);
    ASSERT_EQ(Import(props, doc, c.Rtf), 0) << c.Rtf;
    EXPECT_EQ(PlainText(doc), c.Text) << c.Rtf;
  }
}

TEST_F(ImportFixture, LineBreaksAsParagraphs) {
  // The same \line input is read twice: once with line breaks kept inside the paragraph, once with
  // them turned into paragraphs.
  for (bool asParagraphs : {false, true}) {
    TVLDocumentData doc(&Style);
    TVLRTFReaderProperties props;
    props.LineBreaksAsParagraphs = asParagraphs;
    ASSERT_EQ(Import(props, doc, "{\\rtf1 a\\line b}"), 0);
    // Either way \line gives a second item on a new line; only the option decides whether that
    // item also starts a paragraph.
    ASSERT_EQ(doc.GetItemCount(), 2);
    EXPECT_EQ(doc.IsParaStart(1), asParagraphs);
    EXPECT_TRUE(doc.IsFromNewLine(1));
  }
}

TEST_F(ImportFixture, EditorInsertionIndexes) {
  Integer index = 0;
  TStringStream empty("{}");
  // The input "{}" holds no text, so nothing is inserted and the index comes back as -1.
  EXPECT_EQ(Props.InsertFromStream(empty, &Doc, index), 0);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(Doc.GetItemCount(), 0);
  index = 0;
  TStringStream three("{\\rtf1 one\\par two\\par three}");
  // With three paragraphs the index stays at 0 and InsertedCount is 2, one less than the three
  // items the document then holds.
  EXPECT_EQ(Props.InsertFromStream(three, &Doc, index), 0);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(Props.InsertedCount, 2);
  EXPECT_EQ(PlainText(Doc), "one\ntwo\nthree");
}

TEST_F(ImportFixture, DocumentLoadersUseTheRegisteredReader) {
  VLRegisterRTFReader();
  TStringStream s("{\\rtf1 loaded \\u1060?}");
  EXPECT_EQ(Doc.LoadRTFFromStream(s), 0);
  EXPECT_EQ(PlainText(Doc), "loaded \xD0\xA4");
}

TEST_F(ImportFixture, AfterATableTheFirstItemStartsAParagraph) {
  // The first import leaves the table as the document's only item.
  ASSERT_EQ(Import(Props, Doc, "{\\rtf1 \\trowd\\cellx1000\\intbl a\\cell\\row}"), 0);
  ASSERT_EQ(Doc.GetItemCount(), 1);
  // The second import appends two items, bold "x" and plain "y", giving three in all; the first of
  // them must start a paragraph of its own after the table.
  ASSERT_EQ(Import(Props, Doc, "{\\rtf1 {\\b x}y}"), 0);
  ASSERT_EQ(Doc.GetItemCount(), 3);
  EXPECT_TRUE(Doc.IsParaStart(1));
  EXPECT_EQ(PlainText(Doc), "a|\n\nxy");
}

TEST_F(ImportFixture, HeaderGoesToItsDocument) {
  TVLDocumentData header(&Style);
  header.AddTextItem("old", 0, 0);
  // The header goes to this separate document, and its earlier "old" text is gone afterwards; the
  // footer ends up in neither document.
  Props.HeaderVLData = &header;
  ASSERT_EQ(Import(Props, Doc, "{\\rtf1 {\\header Head\\par}{\\footer Foot\\par}Body}"), 0);
  EXPECT_EQ(PlainText(header), "Head");
  EXPECT_EQ(PlainText(Doc), "Body");
  EXPECT_EQ(Props.HeaderYMM, 13);
}

TEST_F(ImportFixture, PageBreakLandsOnTheNextItem) {
  // The \page break is not an item of its own: it sets the page-break flag on the item that
  // follows it, item 1.
  ASSERT_EQ(Import(Props, Doc, "{\\rtf1 a\\page b}"), 0);
  ASSERT_EQ(Doc.GetItemCount(), 2);
  EXPECT_TRUE(Doc.GetPageBreakBefore(1));
}

TEST_F(ImportFixture, UnicodeThatTheStyleCannotHoldStaysUnicode) {
  Props.UnicodeMode = vlruMixed;
  ASSERT_EQ(Import(Props, Doc, "{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0 Arial;}}\\f0 caf\\u233? \\u1060? \\u12354?}"), 0);
  EXPECT_EQ(PlainText(Doc), "caf\xC3\xA9 \xD0\xA4 \xE3\x81\x82");
  EXPECT_EQ(PlainText(Doc).find('?'), std::string::npos);
}

TEST_F(ImportFixture, CyrillicRunIntoUnicodeStyle) {
  Props.UnicodeMode = vlruOnlyUnicode;
  Props.TextStyleMode = vlrsAddIfNeeded;
  // Charset 204 is read for the font, so the three \' bytes are decoded through it rather than
  // through the default code page.
  ASSERT_EQ(Import(Props, Doc, "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\f0 \\'cf\\'f0\\'e8}"), 0);
  EXPECT_EQ(PlainText(Doc), "\xD0\x9F\xD1\x80\xD0\xB8");
  // Into a western 8-bit style the characters survive as Unicode.
  TVLDocumentData doc(&Style);
  TVLRTFReaderProperties plain;
  // Default properties, which do not add styles, still keep the decoded characters.
  ASSERT_EQ(Import(plain, doc, "{\\rtf1{\\fonttbl{\\f0\\fcharset204 Arial Cyr;}}\\f0 \\'cf\\'f0\\'e8}"), 0);
  EXPECT_EQ(PlainText(doc), "\xD0\x9F\xD1\x80\xD0\xB8");
}

TEST_F(ImportFixture, StyleModes) {
  // Closest: an empty style sheet still gives style 0.
  {
    TVLStyle empty(nullptr);
    // Both style lists are emptied; the import must still hand out index 0 for the text style and
    // for the paragraph style.
    empty.TextStyles->Clear();
    empty.ParaStyles->Clear();
    TVLDocumentData doc(&empty);
    TVLRTFReaderProperties props;
    ASSERT_EQ(Import(props, doc, "{\\rtf1 {\\b x}}"), 0);
    EXPECT_EQ(doc.GetItem(0)->StyleNo, 0);
    EXPECT_EQ(doc.GetItem(0)->ParaNo, 0);
  }
  // Append: subscript 10 pt becomes size 5 with a negative shift.
  {
    TVLDocumentData doc(&Style);
    TVLRTFReaderProperties props;
    props.TextStyleMode = vlrsAddIfNeeded;
    // \fs counts half-points, so \fs20 is 10 pt before the subscript reduction that the test
    // checks.
    ASSERT_EQ(Import(props, doc, "{\\rtf1{\\fonttbl{\\f0 Times;}}\\f0\\fs20\\sub x}"), 0);
    const TFontInfo& s = *Style.TextStyles->Items(doc.GetItem(0)->StyleNo);
    EXPECT_EQ(s.Size, 5);
    EXPECT_EQ(s.VShift, -25);
    EXPECT_EQ(s.FontName, "Times");
    // The count taken here checks that the three capital paragraphs below add exactly one style,
    // however many runs use it.
    const Integer count = Style.TextStyles->Count();
    // All-capital runs reuse the style they appended.
    ASSERT_EQ(Import(props, doc, "{\\rtf1{\\fonttbl{\\f0 Times;}}\\f0\\caps A\\par B\\par C}"), 0);
    EXPECT_EQ(Style.TextStyles->Count(), count + 1);
  }
  // A paragraph with a one-point border carries the border in its indents.
  {
    TVLDocumentData doc(&Style);
    TVLRTFReaderProperties props;
    props.ParaStyleMode = vlrsAddIfNeeded;
    // \li1440 and \sb240 are twips, 1440 to the inch; at 96 pixels per inch that is 1440/15 = 96
    // and 240/15 = 16. Each \brdrw20 is 20 twips, one point.
    ASSERT_EQ(Import(props, doc, "{\\rtf1 \\li1440\\sb240\\brdrt\\brdrs\\brdrw20\\brdrl\\brdrs\\brdrw20"
                                 "\\brdrb\\brdrs\\brdrw20\\brdrr\\brdrs\\brdrw20 x}"),
              0);
    const TParaInfo& p = *Style.ParaStyles->Items(doc.GetItem(0)->ParaNo);
    EXPECT_EQ(p.Border.Style, vlbSingle);
    EXPECT_EQ(p.LeftIndent, 96 + p.Border.GetTotalWidth());
    EXPECT_EQ(p.SpaceBefore, 16 + p.Border.GetTotalWidth());
  }
}

TEST_F(ImportFixture, HyperlinkField) {
  String target;
  Doc.OnControlAction = nullptr;
  // The subclass records every hyperlink target the reader reports, through an override of
  // DoReadHyperlink.
  struct HyperDoc : TVLDocumentData {
    using TVLDocumentData::TVLDocumentData;
    void DoReadHyperlink(const String& t, const String&, Integer, Integer&, TCustomVLItemInfo*) override {
      Targets.push_back(t);
    }
    std::vector<String> Targets;
  } doc(&Style);
  // BasePath is prefixed to the relative target, so "rel.html" becomes "/base/rel.html", while the
  // absolute drive path is kept as written.
  Props.BasePath = "/base/";
  // Each "\\\\\\\\" in C++ is four backslashes in the RTF text; RTF escaping halves them to two in
  // the field code, and the field's quoted string halves them again to one. The "\\\\o" switch
  // gives the hint text.
  ASSERT_EQ(Import(Props, doc,
                   "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK \"C:\\\\\\\\dir\\\\\\\\a b.txt\" \\\\o \"the tip\"}"
                   "{\\fldrslt link}} {\\field{\\*\\fldinst HYPERLINK \"rel.html\"}{\\fldrslt r}}}"),
            0);
  ASSERT_EQ(doc.Targets.size(), 2u);
  EXPECT_EQ(doc.Targets[0], "C:\\dir\\a b.txt");
  EXPECT_EQ(doc.Targets[1], "/base/rel.html");
  EXPECT_EQ(doc.GetItem(0)->Hint, "the tip");
}

TEST_F(ImportFixture, PicturesSizedAsTheRtfSays) {
  // A 2 x 1 PNG, shown at its goal size of 30 x 15 points, then at half width.
  const std::string png =
      "89504e470d0a1a0a0000000d4948445200000002000000010806000000f4227f8a0000000e49444154789c63f8cf"
      "c00042ff010ff903fd851199760000000049454e44ae426082";
  // \picwgoal600 is 600 twips, 30 pt, which is 40 pixels at 96 per inch; \pichgoal300 gives 20 the
  // same way. \picscalex50 halves the 2-pixel width to 1.
  ASSERT_EQ(Import(Props, Doc, "{\\rtf1 {\\pict\\pngblip\\picwgoal600\\pichgoal300 " + png +
                                   "}{\\pict\\pngblip\\picscalex50 " + png + "}{\\pict\\jpegblip ffd8ffd9}z}"),
            0);
  ASSERT_EQ(Doc.GetItemCount(), 4);
  auto* a = dynamic_cast<TVLGraphicItemInfo*>(Doc.GetItem(0));
  auto* b = dynamic_cast<TVLGraphicItemInfo*>(Doc.GetItem(1));
  // The third picture's data still yields a graphic item, and like the other two it shows as
  // "[picture]".
  auto* bad = dynamic_cast<TVLGraphicItemInfo*>(Doc.GetItem(2));
  ASSERT_TRUE(a && b && bad);
  EXPECT_EQ(a->Image->GetWidth(), 2);
  EXPECT_EQ(a->ImageWidth, 40);
  EXPECT_EQ(a->ImageHeight, 20);
  EXPECT_EQ(b->ImageWidth, 1);
  EXPECT_EQ(PlainText(Doc), "[picture][picture][picture]z");
}

TEST_F(ImportFixture, TheApplicationSeesEveryImportedPicture) {
  const std::string png =
      "89504e470d0a1a0a0000000d4948445200000002000000010806000000f4227f8a0000000e49444154789c63f8cf"
      "c00042ff010ff903fd851199760000000049454e44ae426082";
  std::vector<Integer> widths;
  // AfterImportGraphic is a global hook called once per imported picture; a null graphic would be
  // recorded as -1.
  AfterImportGraphic = [&](TGraphic* g) { widths.push_back(g ? g->GetWidth() : -1); };
  const Byte result = Import(Props, Doc, "{\\rtf1 a{\\pict\\pngblip " + png + "}b{\\pict\\pngblip " + png + "}}");
  // The hook is reset before any assertion can leave the test early, so it never outlives the
  // captured widths vector.
  AfterImportGraphic = [](TGraphic*) {};
  ASSERT_EQ(result, 0);
  EXPECT_EQ(widths, std::vector<Integer>({2, 2}));
}

TEST_F(ImportFixture, LinkedPicturesStayInsideTheBaseFolder) {
  const qytest::TempDir base;
  // An absolute path, a parent reference and a path that climbs out through a subfolder each fall
  // outside the base folder. The import still succeeds and keeps the field's result text "r".
  for (const char* name : {"/etc/passwd", "../secret.bmp", "sub/../../x.bmp"}) {
    TVLDocumentData doc(&Style);
    TVLRTFReaderProperties props;
    props.BasePath = base.str() + "/";
    const std::string rtf = std::string("{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"") + name +
                            "\"}{\\fldrslt r}}}";
    ASSERT_EQ(Import(props, doc, rtf), 0) << name;
    EXPECT_EQ(PlainText(doc), "r") << name;
  }
  // A web address as base names no local folder, not even one below the
  // working directory that happens to be spelt like it.
  namespace fs = std::filesystem;
  const qytest::TempDir temp;
  const fs::path& work = temp.path();
  // A real folder spelt like the web address is made under the working directory, so treating the
  // web base as a relative local path would find pic.bmp there.
  fs::create_directories(work / "http:" / "example.org" / "dir");
  TBitmap(3, 3).SaveToFile((work / "http:" / "example.org" / "dir" / "pic.bmp").string());
  // The working directory comes back however the test ends.
  struct TRestoreCwd {
    fs::path Saved = fs::current_path();
    ~TRestoreCwd() {
      std::error_code ec;
      fs::current_path(Saved, ec);
    }
  } restore;
  fs::current_path(work);
  const std::string rtf = "{\\rtf1 {\\field{\\*\\fldinst INCLUDEPICTURE \"pic.bmp\"}{\\fldrslt r}}}";
  for (const char* base : {"http://example.org/dir/", "/"}) {
    TVLDocumentData doc(&Style);
    TVLRTFReaderProperties props;
    // For "/" the base is the real folder that holds the bitmap, so that picture loads and the
    // text is no longer "r".
    props.BasePath = base == std::string("/") ? (work / "http:" / "example.org" / "dir").string() + "/" : base;
    ASSERT_EQ(Import(props, doc, rtf), 0);
    EXPECT_EQ(PlainText(doc) == "r", base != std::string("/")) << base << ": " << PlainText(doc);
  }
}

TEST_F(ImportFixture, ListsImportedOnlyWhenStylesMayBeAppended) {
  const std::string rtf =
      "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
      "{\\*\\listtable{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}\\f1\\fi-360\\li720}\\listid5}"
      "{\\list{\\listlevel\\levelnfc0{\\leveltext\\'04\\'00.\\'01.;}}{\\listlevel\\levelnfc4"
      "{\\leveltext\\'02\\'01);}}\\listid6}}"
      "{\\*\\listoverridetable{\\listoverride\\listid5\\ls1}{\\listoverride\\listid6\\ls2}"
      "{\\listoverride\\listid404\\ls3}}"
      "\\pard\\ls1 one\\par\\pard\\ls2\\ilvl1 two\\par\\pard\\ls3 three\\par}";
  {
    TVLRTFReaderProperties props;
    // With default properties no list-marker item is created, even though the RTF names lists.
    ASSERT_EQ(Import(props, Doc, rtf), 0);
    for (Integer i = 0; i < Doc.GetItemCount(); ++i) EXPECT_NE(Doc.GetItem(i)->StyleNo, vlsListMarker);
  }
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  TVLRTFReaderProperties props;
  props.UnicodeMode = vlruMixed;
  props.ParaStyleMode = vlrsAddIfNeeded;
  const Integer before = style.ListStyles->Count();
  ASSERT_EQ(Import(props, doc, rtf), 0);
  // Lists 5 and 6 are appended; override ls3 names list 404, which the table lacks.
  ASSERT_EQ(style.ListStyles->Count(), before + 2);
  std::vector<Integer> markers;
  for (Integer i = 0; i < doc.GetItemCount(); ++i)
    if (doc.GetItem(i)->StyleNo == vlsListMarker) markers.push_back(i);
  // The paragraph whose override names a missing list has no marker.
  ASSERT_EQ(markers.size(), 2u);
  const TVLListLevel& bullet = *style.ListStyles->Items(before)->Levels->Items(0);
  // The Symbol font's private-use bullet (U+F0B7) is the bullet it shows.
  EXPECT_EQ(bullet.ListType, vllstUnicodeBullet);
  EXPECT_EQ(bullet.FormatStringW, WideString(1, u'\u2022'));
  const TVLListLevel& numbered = *style.ListStyles->Items(before + 1)->Levels->Items(0);
  // In the level text, \'04 is the length and \'00 and \'01 are level placeholders, which become
  // %s and %1:s.
  EXPECT_EQ(numbered.FormatString, "%s.%1:s.");
  // The second marker belongs to the "two" paragraph, which was given \ilvl1.
  EXPECT_EQ(dynamic_cast<TVLMarkerItemInfo*>(doc.GetItem(markers[1]))->Level, 1);
  // A second import reuses the lists it appended.
  ASSERT_EQ(Import(props, doc, rtf), 0);
  EXPECT_EQ(style.ListStyles->Count(), before + 2);
}

TEST_F(ImportFixture, OldStyleNumbering) {
  TVLRTFReaderProperties props;
  props.ParaStyleMode = vlrsAddIfNeeded;
  const Integer before = Style.ListStyles->Count();
  // Old-style \pn numbering: a bullet level taking its text from \pntxtb in font f1, then a
  // decimal level with "." after the number from \pntxta.
  ASSERT_EQ(Import(props, Doc,
                   "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1 Symbol;}}"
                   "{\\pn\\pnlvlblt\\pnf1{\\pntxtb\\'b7}}a\\par b\\par\\pard c\\par"
                   "{\\pn\\pnlvl3\\pndec\\pnstart4{\\pntxta .}}d\\par}"),
            0);
  // At least two lists are appended; only the first two are checked.
  ASSERT_GE(Style.ListStyles->Count(), before + 2);
  const TVLListLevel& bullet = *Style.ListStyles->Items(before)->Levels->Items(0);
  EXPECT_EQ(bullet.ListType, vllstBullet);
  // Unlike the \listtable bullet, this one stays an 8-bit bullet, with its \pntxtb byte as the
  // format string.
  EXPECT_EQ(bullet.FormatString, AnsiString("\xB7"));
  const TVLListLevel& dec = *Style.ListStyles->Items(before + 1)->Levels->Items(0);
  EXPECT_EQ(dec.FormatString, "%s.");
}

}  // namespace
