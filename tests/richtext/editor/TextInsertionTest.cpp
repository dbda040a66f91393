// Whole texts and text files inserted at the caret: line endings, UTF-16
// separators, byte-order marks, list paragraphs, and one Undo for all.
#include "EditTestSupport.h"

#include <cstdio>
#include <fstream>

using namespace qytest;

namespace {

// Opens an undo sequence of the given type in group mode around f, so a whole insertion is one
// undo step; the tests check this with UndoList->Count() == 1.
void Insert(TEditDoc& d, Byte type, const std::function<void()>& f) {
  d.Data.BeginUndoSequence(type, true);
  d.Data.SetUndoGroupMode(true);
  f();
  d.Data.SetUndoGroupMode(false);
}

// Turns a UTF-16 string into the raw-bytes form that the Unicode insertion calls and AddTextItem
// take.
AnsiString Raw(const std::u16string& s) { return WideStringToRawUnicode(s); }

// mkstemp replaces XXXXXX with a unique name and creates the file. The bytes are written through a
// binary stream, so no line ending is translated. The caller removes the file.
std::string TempFile(const AnsiString& bytes) {
  char name[] = "/tmp/qy_textins_XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  std::ofstream(name, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  close(fd);
  return name;
}

}  // namespace

// In the expected dumps, "|" is a paragraph break and "/" a line break. For example,
// "a\rb\nc\r\nd" inserted between x and y gives "xa|b|c|dy": CR, LF and CR LF each make exactly
// one break, and the caret ends after "d" in item 3, offset 2.
TEST(InsertText, LineEndingsAndSeparatorsMakeParagraphsAndLines) {
  struct TCase {
    const char* What;
    bool Unicode;
    AnsiString Text;
    const char* Expected;
    Integer CaretItem, CaretOffs;
  } cases[] = {
      {"CR, LF and CR LF", false, "a\rb\nc\r\nd", "xa|b|c|dy", 3, 2},
      {"a trailing break leaves an empty paragraph", false, "a\r\n", "xa|y", 1, 1},
      {"line then paragraph separator", true, Raw(u"A\u2028B\u2029C"), "u:xA/u:B|u:Cy", 2, 2},
      {"paragraph then line separator", true, Raw(u"A\u2029B\u2028C"), "u:xA|u:B/u:Cy", 2, 2},
      {"LF CR pairs and vertical tab", true, Raw(u"A\n\rB\u000bC"), "u:xA|u:B/u:Cy", 2, 2},
      {"a form feed gives a page break", true, Raw(u"A\u000cB"), "u:xA|u:By", 1, 2},
  };
  // Each case starts from a fresh "xy" document, so the caret item and offset are counted from the
  // same start.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TEditDoc d;
    // The Unicode cases put "xy" and the current style in UStyle, so the inserted text stays in
    // the style of the item it joins.
    if (c.Unicode) {
      d.Data.AddTextItem(Raw(u"xy"), d.UStyle, 0);
      d.Data.CurTextStyleNo = d.UStyle;
    } else {
      d.Text("xy");
    }
    d.Format();
    const AnsiString before = d.Vlf();
    // Offset 2 of "xy" is between the two letters, as offsets start at 1.
    d.Caret(0, 2);
    Insert(d, vlutInsert, [&] {
      if (c.Unicode)
        d.Data.InsertRawUnicodeText(c.Text, false);
      else
        d.Data.InsertTextA(c.Text, false, false);
    });
    EXPECT_EQ(d.Dump(), c.Expected);
    EXPECT_EQ(d.Data.GetCaretItemNo(), c.CaretItem);
    EXPECT_EQ(d.Data.GetCaretOffset(), c.CaretOffs);
    // The form-feed case is found by its name; the break must sit on the item after it.
    if (std::string(c.What).find("form feed") != std::string::npos) {
      EXPECT_TRUE(d.Data.GetItem(1)->GetPageBreakBefore());
    }
    ASSERT_EQ(d.Data.UndoList->Count(), 1);
    // Undo must return the exact VLF saved before the insertion, and Redo must bring back the same
    // dump.
    d.Data.UndoList->Undo(&d.Data);
    EXPECT_EQ(d.Vlf(), before);
    d.Data.RedoList->Redo(&d.Data);
    EXPECT_EQ(d.Dump(), c.Expected);
  }
}

// A bullet list style with one level is added before the paragraph is put in a list.
TEST(InsertText, LinesIntoAListParagraphGetMarkers) {
  TEditDoc d;
  d.Style.ListStyles->Add()->Levels->Add()->ListType = vllstBullet;
  d.Text("item");
  d.Format();
  d.Caret(0, 1);
  d.Data.ApplyListOperation(0, 0, 0, 1, false);
  // The list operation's own undo step is cleared, so the one Undo below takes back only the
  // insertion.
  d.Data.UndoList->Clear();
  // After the list operation the text is item 1; offset 5 is the end of "item".
  d.Caret(1, 5);
  Insert(d, vlutInsert, [&] { d.Data.InsertTextA("\r\nsecond\r\nthird", false, false); });
  EXPECT_EQ(d.Dump(), "#+item|#+second|#+third");
  d.Data.UndoList->Undo(&d.Data);
  EXPECT_EQ(d.Dump(), "#+item");
  // One marker left after Undo shows that the markers made for the inserted paragraphs went away
  // with them.
  EXPECT_EQ(d.Data.GetMarkers(false)->Count(), 1);
}

// The cases cover byte-order marks. FF FE starts little-endian text and FE FF starts byte-swapped
// text; 10 bytes are the mark plus four units. Without a mark, the first unit is kept as text.
// Three bytes cannot be whole UTF-16 units, so that insertion must return false.
TEST(InsertText, TextFiles) {
  struct TCase {
    const char* What;
    bool Unicode;
    AnsiString Bytes;
    const char* Expected;
    bool Ok;
  } cases[] = {
      {"8-bit with CR, LF and CR LF", false, "one\rtwo\nthree\r\nfour", "one|two|three|four", true},
      {"8-bit form feed", false, "one\ftwo", "one|two", true},
      {"UTF-16 with byte-order mark", true, AnsiString("\xFF\xFE", 2) + Raw(u"a\r\nb"), "u:a|u:b", true},
      {"UTF-16 byte-swapped", true, AnsiString("\xFE\xFF\0a\0\r\0\n\0b", 10), "u:a|u:b", true},
      {"UTF-16 without a mark keeps its first unit", true, Raw(u"ab"), "u:ab", true},
      {"UTF-16 of odd length fails", true, AnsiString("abc"), "", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TEditDoc d;
    d.Data.CurTextStyleNo = c.Unicode ? d.UStyle : 0;
    d.Format();
    const std::string file = TempFile(c.Bytes);
    // The file is removed right after reading, so no case leaves a temporary file behind whatever
    // the checks find.
    const bool ok = c.Unicode ? d.Data.InsertUnicodeTextFromFile(file, false)
                              : d.Data.InsertTextFromFile(file, false);
    std::remove(file.c_str());
    EXPECT_EQ(ok, c.Ok);
    // A failed insertion has nothing to dump or undo.
    if (!ok) continue;
    EXPECT_EQ(d.Dump(), c.Expected);
    if (std::string(c.What) == "8-bit form feed") {
      EXPECT_TRUE(d.Data.GetItem(1)->GetPageBreakBefore());
    }
    ASSERT_EQ(d.Data.UndoList->Count(), 1);
  }
  TEditDoc d;
  d.Format();
  // A file that cannot be opened makes the insertion return false.
  EXPECT_FALSE(d.Data.InsertTextFromFile("/nonexistent/file.txt", false));
}

TEST(InsertText, UnicodeIntoAn8BitStyleKeepsEveryCharacter) {
  TEditDoc d;
  d.Text("ab");
  d.Format();
  // Offset 3 is the end of "ab". The expected dump shows the inserted characters in new Unicode
  // items, split into two paragraphs by the separator.
  d.Caret(0, 3);
  Insert(d, vlutInsert, [&] { d.Data.InsertRawUnicodeText(Raw(u"\u4e2d\u2029\u00e9"), false); });
  EXPECT_EQ(d.Dump(), "ab+u:\u4e2d|u:\u00e9");
}

// Each case types its keys one at a time at the end of "d3b" (offset 4). A "+" in the dump marks
// the typed text starting a new item in the other style; the same-style case has none.
TEST(Typing, KeysTypedAtAParagraphsEndInAnotherStyleStayInTheirOrder) {
  // A paragraph's last line loses the space it ends with from its last
  // piece; the caret must still stand after a space typed there, in a run
  // of its own or after the line's first run.
  struct TCase {
    const char* What;
    Integer TextStyle, TypedStyle;
    bool NextParagraph, Reformat;
    const char* Keys;
    const char* Expected;
  } cases[] = {
      {"plain, then bold, before a paragraph", 0, 1, true, false, " Ax", "d3b+ Ax|next"},
      {"bold, then plain, before a paragraph", 1, 0, true, false, " Ax", "d3b+ Ax|next"},
      {"laid out anew after the space", 0, 1, true, true, " Ax", "d3b+ Ax|next"},
      {"plain, then bold, at the end", 0, 1, false, false, " Ax", "d3b+ Ax"},
      {"a letter first, then the space", 0, 1, true, false, "x Ax", "d3b+x Ax|next"},
      {"a letter and the space, laid out anew", 0, 1, true, true, "x Ax", "d3b+x Ax|next"},
      {"a letter and two spaces", 1, 0, true, false, "x  Ax", "d3b+x  Ax|next"},
      {"in its own style", 0, 0, true, false, " Ax", "d3b Ax|next"},
  };
  for (const TCase& c : cases) {
    TEditDoc d;
    d.Text("d3b", c.TextStyle);
    if (c.NextParagraph) d.Text("next");
    d.Format();
    d.Caret(0, 4);
    d.Data.SetCurTextStyleNo(c.TypedStyle);
    for (const char* k = c.Keys; *k; ++k) {
      // Each key is inserted as its own string, so every space is typed alone, as at the keyboard.
      d.Data.InsertTypedString(AnsiString(1, *k));
      // The Reformat cases lay out the whole document between keys and put the caret back where it
      // was. The result must not depend on which layout the caret stood in.
      if (c.Reformat) {
        const Integer item = d.Data.GetCaretItemNo(), offs = d.Data.GetCaretOffset();
        d.Format();
        d.Caret(item, offs);
      }
    }
    EXPECT_EQ(d.Dump(), c.Expected) << c.What;
  }
}
