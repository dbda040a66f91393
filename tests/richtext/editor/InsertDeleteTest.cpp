// Inserting items at the caret, deleting selections, Backspace, Delete and
// Enter, each undone back to the document it started from.
#include "EditTestSupport.h"
#include "richtext/view/VLHitTesting.h"

#include <functional>

using namespace qytest;

namespace {

// Runs an edit inside one undo group, as the editor control does.
template <class F>
void Edit(TEditDoc& d, Byte undoType, F f) {
  // BeginUndoSequence opens one group of undoType. Group mode is on only while f runs, so every
  // step f records joins that group. That is why the picture test below expects UndoList->Count()
  // to be exactly 1.
  d.Data.BeginUndoSequence(undoType, true);
  d.Data.SetUndoGroupMode(true);
  f();
  d.Data.SetUndoGroupMode(false);
}

// Undoes entries one at a time until the undo list is empty. The loop ends only because each Undo
// takes an entry off the list.
void UndoAll(TEditDoc& d) {
  while (d.Data.UndoList->Count() > 0) d.Data.UndoList->Undo(&d.Data);
}

void Select(TEditDoc& d, Integer si, Integer so, Integer ei, Integer eo) {
  // Bounds are given as start item and offset, then end item and offset. Offsets here count from
  // 1, so offset 1 is before an item's first character.
  d.Data.StoreSelBounds(si, so, ei, eo);
}

}  // namespace

TEST(InsertItem, APictureMidWordSplitsTheItemAndOneUndoJoinsIt) {
  TEditDoc d;
  d.Text("abcdef");
  d.Format();
  // The saved document before the edit. Comparing against it after the undo checks more than the
  // text Dump shows.
  const AnsiString before = d.Vlf();
  // Offset 4 of "abcdef" lies between "c" and "d", so the picture splits the word into "abc" and
  // "def" around it.
  d.Caret(0, 4);
  Edit(d, vlutInsert, [&] {
    auto* p = new TVLGraphicItemInfo(&d.Data);
    p->StyleNo = vlsPicture;
    p->ImageWidth = 20;
    p->ImageHeight = 10;
    AnsiString t;
    EXPECT_TRUE(d.Data.InsertItemAtCaret(t, p, false, false));
  });
  // In these dumps "+" joins items of one paragraph, "|" starts a paragraph, "/" is a line break
  // and "#" a picture or break item.
  EXPECT_EQ(d.Dump(), "abc+#+def");
  EXPECT_EQ(d.Data.GetCaretItemNo(), 1);
  // The caret ends on the picture, item 1, at offset 1.
  EXPECT_EQ(d.Data.GetCaretOffset(), 1);
  ASSERT_EQ(d.Data.UndoList->Count(), 1);
  d.Data.UndoList->Undo(&d.Data);
  EXPECT_EQ(d.Dump(), "abcdef");
  EXPECT_EQ(d.Vlf(), before);
  d.Data.RedoList->Redo(&d.Data);
  EXPECT_EQ(d.Dump(), "abc+#+def");
}

TEST(InsertItem, PlacementCases) {
  struct TCase {
    const char* What;
    Integer Item, Offs;
    bool Break;
    const char* Expected;
  } cases[] = {
      {"before a paragraph start the old first item continues the new one", 1, 1, false, "one|#+two|"},
      {"at a paragraph end", 0, 4, false, "one+#|two|"},
      {"into an empty paragraph the empty item is replaced", 2, 1, false, "one|two|#"},
      {"a break mid-word stands in a paragraph of its own", 0, 2, true, "o|#|ne|two|"},
  };
  // Each case gets a fresh document of "one", "two" and an empty third paragraph, so it starts
  // from, and undoes back to, the same state.
  for (const TCase& c : cases) {
    TEditDoc d;
    d.Text("one");
    d.Text("two");
    d.Text("");
    d.Format();
    const AnsiString before = d.Vlf();
    // Case places: (1,1) is the start of "two", (0,4) the end of "one", (2,1) the empty paragraph,
    // and (0,2) the place between "o" and "ne".
    d.Caret(c.Item, c.Offs);
    Edit(d, vlutInsert, [&] {
      TCustomVLItemInfo* item;
      if (c.Break) {
        auto* b = new TVLBreakItemInfo(&d.Data);
        b->StyleNo = vlsBreak;
        item = b;
      } else {
        auto* p = new TVLGraphicItemInfo(&d.Data);
        p->StyleNo = vlsPicture;
        p->ImageWidth = p->ImageHeight = 10;
        item = p;
      }
      AnsiString t;
      d.Data.InsertItemAtCaret(t, item, false, false);
    });
    EXPECT_EQ(d.Dump(), c.Expected) << c.What;
    UndoAll(d);
    EXPECT_EQ(d.Vlf(), before) << c.What;
  }
}

TEST(InsertItem, AReadOnlyParagraphRefusesAndFreesTheItem) {
  TEditDoc d;
  d.Style.ParaStyles->Items(1)->Options = TVLParaOptions{vlpaoReadOnly};
  // Text takes the text, a text style and a paragraph style, so "locked" stands in read-only
  // paragraph style 1.
  d.Text("locked", 0, 1);
  d.Format();
  d.Caret(0, 3);
  d.Data.SetCurParaStyleNo(1);
  auto* p = new TVLGraphicItemInfo(&d.Data);
  p->StyleNo = vlsPicture;
  AnsiString t;
  // The item is handed over with no delete after the refusal, and the document must stay as it
  // was.
  EXPECT_FALSE(d.Data.InsertItemAtCaret(t, p, false, false));
  EXPECT_EQ(d.Dump(), "locked");
}

TEST(DeleteSelection, AcrossThreeParagraphsLeavesOneInTheFirstStyle) {
  TEditDoc d;
  d.Text("first para", 0, 0);
  d.Text("second", 0, 1);
  d.Text("third para", 1, 1);
  d.Format();
  const AnsiString before = d.Vlf();
  // The selection runs from offset 3 of "first para" (after "fi") to offset 7 of "third para"
  // (before "para"). The middle paragraph goes whole.
  Select(d, 0, 3, 2, 7);
  Edit(d, vlutDelete, [&] { EXPECT_TRUE(d.Data.DeleteSelection()); });
  // "para" keeps text style 1 and so stays a second item, hence the "+". The loop checks that both
  // items took paragraph style 0 of the first paragraph.
  EXPECT_EQ(d.Dump(), "fi+para");
  for (Integer i = 0; i < d.Data.GetItemCount(); ++i) EXPECT_EQ(d.Data.GetItem(i)->ParaNo, 0) << i;
  EXPECT_EQ(d.Data.GetCaretItemNo(), 0);
  EXPECT_EQ(d.Data.GetCaretOffset(), 3);
  UndoAll(d);
  EXPECT_EQ(d.Vlf(), before);
}

TEST(DeleteSelection, CasesAndProtection) {
  struct TCase {
    const char* What;
    Integer Si, So, Ei, Eo;
    bool Protect;
    const char* Expected;
  } cases[] = {
      {"a whole one-item paragraph leaves an empty item", 1, 1, 1, 4, false, "one||three"},
      {"inside one item", 0, 2, 0, 3, false, "oe|two|three"},
      {"from a paragraph start to the next start", 1, 1, 2, 1, false, "one|three"},
      {"a delete-protected item refuses the whole deletion", 0, 2, 2, 3, true, "one|two|three"},
  };
  for (const TCase& c : cases) {
    TEditDoc d;
    // Text style 1 is delete-protected, and "two" takes it only in the protected case.
    d.Style.TextStyles->Items(1)->Protection = TVLProtectOptions{vlprDeleteProtect};
    d.Text("one");
    d.Text("two", c.Protect ? 1 : 0);
    d.Text("three");
    d.Format();
    const AnsiString before = d.Vlf();
    d.Caret(0, 1);
    Select(d, c.Si, c.So, c.Ei, c.Eo);
    // DeleteSelection answers true when it deleted. It answers false when protection refused the
    // whole selection.
    Edit(d, vlutDelete, [&] { EXPECT_EQ(d.Data.DeleteSelection(), !c.Protect) << c.What; });
    EXPECT_EQ(d.Dump(), c.Expected) << c.What;
    UndoAll(d);
    EXPECT_EQ(d.Vlf(), before) << c.What;
  }
}

namespace {
// Flattens the layout into one string: the document and text widths, then each draw line as
// item:offset,length@left,top. A mismatch then shows every line that differs.
std::string LayoutOf(TEditDoc& d) {
  std::string r =
      "width " + std::to_string(d.Data.DocumentWidth) + ", lines at " + std::to_string(d.Data.TextWidth) + ":";
  for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
    const TVLDrawLineInfo* a = d.Data.DrawItems[i];
    r += " " + std::to_string(a->ItemNo) + ":" + std::to_string(a->TextOffset) + "," + std::to_string(a->Length) +
         "@" + std::to_string(a->Left) + "," + std::to_string(a->Top);
  }
  return r;
}

// Runs edit: the editor's layout afterwards is a full layout's, the document
// width afterwards width.
void EditLaidOutAsAFullLayout(TEditDoc& d, const std::function<void(TEditDoc&)>& edit, Integer width) {
  // edit leaves whatever layout the editor made while editing. It is captured here, before Format
  // lays the whole document out again, and the two strings must match.
  edit(d);
  const std::string edited = LayoutOf(d);
  d.Format();
  EXPECT_EQ(edited, LayoutOf(d));
  // The width is checked after the full layout; the line above has already shown it equals the
  // edited one.
  EXPECT_EQ(d.Data.DocumentWidth, width);
}
}  // namespace

// A word wider than the view holds the document (and the width its lines
// wrap at) wider; an edit there lays the document out as a full layout
// would: narrowed back to the view when the word goes or splits, widened
// when it grows. The paragraph is right-aligned, so every line shows the
// width it was wrapped at.
TEST(Typing, EditsToTheWordThatHoldsTheDocumentWideLayItOutAsAFullLayout) {
  // The widths follow from 7-pixel letters. A typed letter makes 31 × 7 = 217, and a split or
  // removed word leaves the view's 190. A letter in a short word leaves the long word's 210.
  struct TCase {
    const char* What;
    std::function<void(TEditDoc&)> Edit;
    Integer Width;  // of the document afterwards
  } cases[] = {
      {"a space typed into the word", [](TEditDoc& d) { d.Caret(0, 20); d.Data.KeyPressed(' '); }, 190},
      {"the word selected and deleted",
       [](TEditDoc& d) {
         // Offsets 5 to 35 cover the whole 30-letter word after "one ".
         Select(d, 0, 5, 0, 35);
         Edit(d, vlutDelete, [&] { d.Data.DeleteSelection(); });
       },
       190},
      {"a space typed into the word, undone",
       [](TEditDoc& d) {
         d.Caret(0, 20);
         d.Data.KeyPressed(' ');
         // Undo takes the space out again, so the word is whole and the width returns to 210.
         d.Data.UndoList->Undo(&d.Data);
       },
       210},
      {"a letter backspaced out of the word",
       [](TEditDoc& d) {
         d.Caret(0, 20);
         // Offset 20 is inside the word; removing one letter leaves 29 × 7 = 203.
         d.Data.BackspacePressed(false, false, false);
       },
       203},
      {"Enter pressed inside the word", [](TEditDoc& d) { d.Caret(0, 20); d.Data.InsertEnter(false); }, 190},
      {"a letter typed into the word", [](TEditDoc& d) { d.Caret(0, 20); d.Data.KeyPressed('x'); }, 217},
      {"a letter typed into a short word", [](TEditDoc& d) { d.Caret(0, 2); d.Data.KeyPressed('x'); }, 210},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TEditDoc d;
    // With right alignment a narrower or wider wrap width shifts every line's Left, so LayoutOf
    // shows the width each line was wrapped at.
    d.Style.ParaStyles->Items(1)->Alignment = vlaRight;
    // 30 letters of 7 pixels: 210, past the view's 190.
    d.Text("one abcdefghijklmnopqrstuvwxyzabcd two three four five six seven eight nine ten", 0, 1);
    d.Text("a paragraph of short words beside it", 0, 0);
    d.Format();
    // The precondition of every case is that the long word alone sets the width.
    ASSERT_EQ(d.Data.DocumentWidth, 210);
    EditLaidOutAsAFullLayout(d, c.Edit, c.Width);
  }
}

// Two words made one by a deletion, wider than the view: the document widens
// to it, as a full layout has it, by every key that joins them.
TEST(Typing, WordsJoinedWiderThanTheViewWidenTheDocument) {
  // The joined word is 26 + 8 = 34 letters, 238 pixels. Removing the space between "two" and the
  // long word gives 3 + 26 = 29 letters, 203.
  struct TCase {
    const char* What;
    Integer NextStyle;  // of the second paragraph's text: another style joins as a second item
    std::function<void(TEditDoc&)> Edit;
    Integer Width;
  } cases[] = {
      {"the next paragraph joined by Delete at this one's end", 0,
       [](TEditDoc& d) { d.Caret(0, 35); d.Data.DeleteKey(false); }, 238},
      {"the paragraph joined by Backspace at its start", 0,
       [](TEditDoc& d) { d.Caret(1, 1); d.Data.BackspacePressed(false, false, false); }, 238},
      {"a paragraph of another style joined by Delete", 1,
       [](TEditDoc& d) { d.Caret(0, 35); d.Data.DeleteKey(false); }, 238},
      {"a paragraph of another style joined by Backspace", 1,
       [](TEditDoc& d) { d.Caret(1, 1); d.Data.BackspacePressed(false, false, false); }, 238},
      {"the space between two words backspaced", 0,
       [](TEditDoc& d) { d.Caret(0, 9); d.Data.BackspacePressed(false, false, false); }, 203},
      {"the space between two words deleted forward", 0,
       [](TEditDoc& d) { d.Caret(0, 8); d.Data.DeleteKey(false); }, 203},
  };
  // Offset 35 is the end of the first paragraph: 8 characters and 26 letters after offset 1.
  // Offset 9 is just after the space that follows "two", and offset 8 just before it.
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TEditDoc d;
    // 26 and 8 letters of 7 pixels: each fits the view's 190, the two
    // together (238) do not; "two" and the long word make 203.
    d.Text("one two abcdefghijklmnopqrstuvwxyz", 0, 0);
    // With NextStyle 1 the second paragraph's text has another style, so after the join the long
    // word spans two items and must still be measured as one word.
    d.Text("abcdefgh and short words after it", c.NextStyle, 0);
    d.Format();
    // Before the edit each word fits, so the document is exactly the view's 190.
    ASSERT_EQ(d.Data.DocumentWidth, 190);
    EditLaidOutAsAFullLayout(d, c.Edit, c.Width);
  }
}

TEST(Backspace, Cases) {
  struct TCase {
    const char* What;
    Integer Item, Offs;
    bool Ctrl;
    const char* Expected;
    Integer CaretItem, CaretOffs;
  } cases[] = {
      {"a character", 0, 3, false, "ac||next word  here", 0, 2},
      {"after an empty paragraph it removes that paragraph", 2, 1, false, "abc|next word  here", 1, 1},
      {"at the start of an empty paragraph removes it", 1, 1, false, "abc|next word  here", 0, 4},
      {"at the very start nothing happens", 0, 1, false, "abc||next word  here", 0, 1},
      {"ctrl removes the word and keeps the space before it", 2, 10, true, "abc||next   here", 2, 6},
      {"ctrl after spaces removes them with the word", 2, 12, true, "abc||next here", 2, 6},
  };
  for (const TCase& c : cases) {
    TEditDoc d;
    d.Text("abc");
    d.Text("");
    d.Text("next word  here");
    d.Format();
    const AnsiString before = d.Vlf();
    // In "next word  here", offset 10 is just after "word" and 12 is after the two spaces that
    // follow. Ctrl+Backspace from 12 takes the spaces and the word together, leaving "next here".
    d.Caret(c.Item, c.Offs);
    // The first flag carries Ctrl; every BackspacePressed call in this file passes the other two
    // as false.
    d.Data.BackspacePressed(c.Ctrl, false, false);
    EXPECT_EQ(d.Dump(), c.Expected) << c.What;
    EXPECT_EQ(d.Data.GetCaretItemNo(), c.CaretItem) << c.What;
    EXPECT_EQ(d.Data.GetCaretOffset(), c.CaretOffs) << c.What;
    UndoAll(d);
    EXPECT_EQ(d.Vlf(), before) << c.What;
  }
}

TEST(Backspace, JoiningTwoTextParagraphsConcatenatesIntoTheFirstStyle) {
  TEditDoc d;
  d.Text("left", 0, 0);
  d.Text("right", 0, 1);
  d.Format();
  // Offset 1 of item 1 is the start of "right". The join gives one item, so the caret at 5 stands
  // just after "left".
  d.Caret(1, 1);
  d.Data.BackspacePressed(false, false, false);
  EXPECT_EQ(d.Dump(), "leftright");
  EXPECT_EQ(d.Data.GetItem(0)->ParaNo, 0);
  EXPECT_EQ(d.Data.GetCaretOffset(), 5);
}

TEST(Backspace, APictureAloneOnItsLineBecomesAnEmptyItem) {
  TEditDoc d;
  d.Text("abc");
  auto* p = new TVLGraphicItemInfo(&d.Data);
  p->StyleNo = vlsPicture;
  // ParaNo 0, not -1, puts the picture in a paragraph of its own after "abc".
  p->ParaNo = 0;
  p->ImageWidth = p->ImageHeight = 10;
  d.Data.AddItem("", p);
  d.Format();
  // Offset 1 is after the picture. Backspace leaves an empty item in its place, and the caret
  // stays on item 1.
  d.Caret(1, 1);
  d.Data.BackspacePressed(false, false, false);
  EXPECT_EQ(d.Dump(), "abc|");
  EXPECT_EQ(d.Data.GetCaretItemNo(), 1);
}

TEST(DeleteKey, Cases) {
  struct TCase {
    const char* What;
    Integer Item, Offs;
    const char* Expected;
  } cases[] = {
      {"a character", 0, 2, "ac||xyz"},
      {"at a paragraph end whose next paragraph is empty removes only that", 0, 4, "abc|xyz"},
      {"at the end of an empty paragraph joins the next to it", 1, 1, "abc|xyz"},
      {"at the document end nothing", 2, 4, "abc||xyz"},
  };
  for (const TCase& c : cases) {
    TEditDoc d;
    d.Text("abc");
    d.Text("");
    d.Text("xyz");
    d.Format();
    const AnsiString before = d.Vlf();
    // (0,4) is the end of "abc", (1,1) the empty paragraph, and (2,4) the end of "xyz", the last
    // place in the document.
    d.Caret(c.Item, c.Offs);
    // Unlike the BackspacePressed calls above, DeleteKey is preceded by BeginUndoSequence here and
    // in the test below.
    d.Data.BeginUndoSequence(vlutDelete, true);
    d.Data.DeleteKey(false);
    EXPECT_EQ(d.Dump(), c.Expected) << c.What;
    UndoAll(d);
    EXPECT_EQ(d.Vlf(), before) << c.What;
  }
}

// Neither key leaves half a character: not a byte of a two-byte character
// of an 8-bit item (Shift-JIS "あい"), nor half of a surrogate pair.
TEST(DeleteKey, BackspaceAndDeleteRemoveWholeCharacters) {
  struct TCase {
    const char* What;
    bool Unicode, Backspace;
    Integer Offs;
    const char* Expected;  // UTF-8
    Integer CaretOffs;
  } cases[] = {
      {"backspace after a two-byte character", false, true, 4, "a\u3044z", 2},
      {"backspace after the second", false, true, 6, "a\u3042z", 4},
      {"delete before a two-byte character", false, false, 2, "a\u3044z", 2},
      {"delete before the second", false, false, 4, "a\u3042z", 4},
      {"backspace after a surrogate pair", true, true, 4, "a\u3042z", 2},
      {"delete before a surrogate pair", true, false, 2, "a\u3042z", 2},
  };
  // Offsets count bytes in the 8-bit item and UTF-16 units in the Unicode one. After "a" (offset
  // 2), each two-byte character and the surrogate pair take two offsets, so removing one moves the
  // following place back by 2.
  for (const TCase& c : cases) {
    TEditDoc d;
    if (c.Unicode) {
      d.Data.AddUnicodeTextItemTag(WideToRawUnicode(u"a\U0001F600\u3042z"), d.UStyle, 0, TVLTag());
    } else {
      // The style's charset is set before the text goes in; it is what makes each pair of bytes
      // count as one character.
      d.Style.TextStyles->Items(0)->Charset = SHIFTJIS_CHARSET;
      d.Text("a\x82\xa0\x82\xa2z");
    }
    d.Format();
    const AnsiString before = d.Vlf();
    d.Caret(0, c.Offs);
    if (c.Backspace) {
      d.Data.BackspacePressed(false, false, false);
    } else {
      d.Data.BeginUndoSequence(vlutDelete, true);
      d.Data.DeleteKey(false);
    }
    const AnsiString raw = d.Data.GetItemTextA(0);
    // The remaining text is turned into wide characters by the encoding it was stored in, then
    // into UTF-8 to compare with the case.
    const WideString shown = c.Unicode ? RawUnicodeToWideString(raw) : VLTextToWide(raw, 0, 932);
    EXPECT_EQ(WideToUtf8(shown), c.Expected) << c.What;
    EXPECT_EQ(d.Data.GetCaretOffset(), c.CaretOffs) << c.What;
    UndoAll(d);
    EXPECT_EQ(d.Vlf(), before) << c.What;
  }
}

TEST(DeleteKey, AtTheEndOfASoftWrappedLineRemovesTheHiddenSpace) {
  TEditDoc d;
  d.Text("aaaaaaaaaaaaaaaaaaaaaaaaa bbbb");
  d.Format();
  // 25 letters, a space and four more wrap into two lines. Caret(0,26) is before the space, and
  // MoveCaretEnd moves to the end of the first line.
  ASSERT_EQ(d.Data.DrawItems.Count(), 2);
  d.Caret(0, 26);
  d.Data.MoveCaretEnd(false);
  // Delete there removes the space hidden at the wrap, so the two words become one run of text.
  d.Data.DeleteKey(false);
  EXPECT_EQ(d.Dump(), "aaaaaaaaaaaaaaaaaaaaaaaaabbbb");
}

TEST(Enter, Cases) {
  struct TCase {
    const char* What;
    Integer Item, Offs;
    bool LineBreak;
    const char* Expected;
    Integer CaretItem;
  } cases[] = {
      {"inside a word splits the paragraph", 0, 3, false, "he|llo", 1},
      {"shift inside a word makes a new line of the same paragraph", 0, 3, true, "he/llo", 1},
      {"at the paragraph end adds an empty paragraph", 0, 6, false, "hello|", 1},
      {"at the paragraph start adds an empty paragraph before", 0, 1, false, "|hello", 1},
  };
  for (const TCase& c : cases) {
    TEditDoc d;
    d.Text("hello");
    d.Format();
    const AnsiString before = d.Vlf();
    // "hello" has offsets 1 to 6: 3 splits after "he", 6 is the end and 1 the start. In every case
    // the caret ends on item 1.
    d.Caret(c.Item, c.Offs);
    // The argument asks for a line break inside the paragraph ("/") instead of a new paragraph.
    EXPECT_TRUE(d.Data.InsertEnter(c.LineBreak)) << c.What;
    EXPECT_EQ(d.Dump(), c.Expected) << c.What;
    EXPECT_EQ(d.Data.GetCaretItemNo(), c.CaretItem) << c.What;
    // InsertEnter records its own vlutEnter group, so a single Undo restores the saved document.
    EXPECT_EQ(d.Data.UndoList->GetLastGroupType(), vlutEnter) << c.What;
    d.Data.UndoList->Undo(&d.Data);
    EXPECT_EQ(d.Vlf(), before) << c.What;
  }
}

TEST(Enter, NextStylesAndRefusal) {
  TEditDoc d;
  // Style 1's next text and paragraph styles are both 0, so Enter after the heading starts a plain
  // paragraph.
  d.Style.TextStyles->Items(1)->NextStyleNo = 0;
  d.Style.ParaStyles->Items(1)->NextParaNo = 0;
  TParaInfo* noReturns = d.Style.ParaStyles->Add();
  // A paragraph style that refuses Enter, given to "single" below.
  noReturns->Options = TVLParaOptions{vlpaoDoNotWantReturns};
  d.Text("Heading", 1, 1);
  d.Text("single", 0, d.Style.ParaStyles->Count() - 1);
  d.Format();
  // Offset 8 is the end of the seven letters of "Heading".
  d.Caret(0, 8);
  EXPECT_TRUE(d.Data.InsertEnter(false));
  EXPECT_EQ(d.Data.CurTextStyleNo, 0);
  EXPECT_EQ(d.Data.GetItem(1)->ParaNo, 0);
  EXPECT_EQ(d.Data.GetItem(1)->StyleNo, 0);
  // Item 2 is now "single", after the empty paragraph Enter made. Enter inside it is refused and
  // the dump stays the same.
  d.Caret(2, 3);
  EXPECT_FALSE(d.Data.InsertEnter(false));
  EXPECT_EQ(d.Dump(), "Heading||single");
}

TEST(Typing, InputMethodCommitIsOneGroupWithTheCaretAfterIt) {
  TEditDoc d;
  d.Data.AddUnicodeTextItemTag(WideToRawUnicode(u"ab"), d.UStyle, 0, TVLTag());
  d.Format();
  d.Caret(0, 2);
  // Three characters go in at offset 2, between "a" and "b", so the caret lands at 2 + 3 = 5. The
  // whole commit is one undo group, recorded as vlutEnter.
  d.Data.InsertTypedText(u"\u65e5\u672c\u8a9e");
  EXPECT_EQ(d.Dump(), "u:a\u65e5\u672c\u8a9eb");
  EXPECT_EQ(d.Data.UndoList->Count(), 1);
  EXPECT_EQ(d.Data.UndoList->GetLastGroupType(), vlutEnter);
  EXPECT_EQ(d.Data.GetCaretOffset(), 5);
  d.Data.UndoList->Undo(&d.Data);
  EXPECT_EQ(d.Dump(), "u:ab");
}

TEST(Typing, TextAnEightBitStyleCannotHoldGoesToAUnicodeStyle) {
  TEditDoc d;
  d.Text("plain");
  d.Format();
  d.Caret(0, 6);
  // Style 0 is 8-bit, so the character goes in as a new item of a Unicode style after "plain".
  d.Data.InsertTypedText(u"\u0416");
  EXPECT_EQ(d.Dump(), "plain+u:\u0416");
  const Integer s = d.Data.GetItem(1)->StyleNo;
  EXPECT_TRUE(d.Style.TextStyles->Items(s)->Unicode);
  // Text the style holds stays in it.
  d.Caret(0, 6);
  d.Data.InsertTypedText(u"x");
  EXPECT_EQ(d.Data.GetItemTextA(0), "plainx");
}

TEST(Typing, StylesDecideWhereACharacterGoes) {
  TEditDoc d;
  // Modify-protected text style 1 refuses typing inside "bold".
  d.Style.TextStyles->Items(1)->Protection = TVLProtectOptions{vlprModifyProtect};
  d.Text("bold", 1);
  // Paragraph -1 continues the paragraph of "bold", as the "+" in the dumps shows.
  d.Text("reg", 0, -1);
  d.Format();
  // At a bold word's end with the regular style current: into the regular item.
  d.Caret(0, 5);
  d.Data.SetCurTextStyleNo(0);
  d.Data.InsertTypedString("x");
  EXPECT_EQ(d.Dump(), "bold+xreg");
  // Inside protected text: refused.
  d.Caret(0, 3);
  d.Data.InsertTypedString("y");
  EXPECT_EQ(d.Dump(), "bold+xreg");
  // At the document end in another style: a new item.
  d.Caret(1, 5);
  d.Data.SetCurTextStyleNo(d.UStyle);
  d.Data.InsertTypedString(WideToRawUnicode(u"z"));
  EXPECT_EQ(d.Dump(), "bold+xreg+u:z");
  // Text typed as a new item records a vlutInsert group.
  EXPECT_EQ(d.Data.UndoList->GetLastGroupType(), vlutInsert);
}

TEST(InsertItem, InsertedTextInheritsTheTagOfTextOfItsStyle) {
  struct TCase {
    const char* What;
    Integer Offs, StyleNo;
    bool Inherit;
    Integer ExpectedTag;
  } cases[] = {
      {"inside", 2, 0, true, 7},
      {"before", 1, 0, true, 7},
      {"after", 3, 0, true, 7},
      {"another style", 2, 1, true, 0},
      {"not asked", 2, 0, false, 0},
  };
  for (const TCase& c : cases) {
    TEditDoc d;
    d.Text("ab");
    // Item 0 carries tag 7. The inserted "X" must take it only in style 0 and only when
    // inheritance is asked for.
    d.Data.GetItem(0)->Tag = TVLTag{7, ""};
    d.Format();
    // Offsets 1, 2 and 3 are before, inside and after "ab".
    d.Caret(0, c.Offs);
    ASSERT_TRUE(d.Data.InsertTextItemAtCaret("X", c.StyleNo, c.Inherit, false)) << c.What;
    // The inserted item is found by its text, because where "X" lands changes its index.
    Integer found = -1;
    for (Integer i = 0; i < d.Data.GetItemCount(); ++i)
      if (d.Data.GetItemTextA(i) == "X") found = i;
    ASSERT_GE(found, 0) << c.What;
    EXPECT_EQ(d.Data.GetItem(found)->Tag.Int, c.ExpectedTag) << c.What;
  }
}

TEST(DeleteSelection, ADropCaretInsideRefusesAndOneAfterKeepsItsPlaceInTheText) {
  struct TCase {
    const char* What;
    Integer SI, SO, EI, EO;    // the selection
    Integer DI, DO;            // the drop caret
    bool Deleted;
    std::string Dump;
    Integer ExpDI, ExpDO;
  } cases[] = {
      {"inside", 0, 7, 0, 12, 0, 9, false, "alpha beta gamma|two|three", 0, 9},
      {"after, same item", 0, 7, 0, 12, 0, 14, true, "alpha gamma|two|three", 0, 9},
      {"at the end", 0, 7, 0, 12, 0, 12, true, "alpha gamma|two|three", 0, 7},
      {"at the start stays", 0, 7, 0, 12, 0, 7, true, "alpha gamma|two|three", 0, 7},
      {"before", 0, 7, 0, 12, 0, 2, true, "alpha gamma|two|three", 0, 2},
      {"across paragraphs, after", 0, 3, 1, 2, 2, 3, true, "alwo|three", 1, 3},
      {"across paragraphs, inside", 0, 3, 2, 2, 1, 2, false, "alpha beta gamma|two|three", 1, 2},
  };
  for (const TCase& c : cases) {
    TEditDoc d;
    d.Text("alpha beta gamma");
    d.Text("two");
    d.Text("three");
    d.Format();
    // The drop caret must exist before VLSetDragDropCaret fills it in at (DI, DO).
    d.Data.DragDropCaret = std::make_unique<TVLDragDropCaretInfo>();
    VLSetDragDropCaret(d.Data, d.Data.GetCanvas(), c.DI, c.DO, *d.Data.DragDropCaret);
    // The bounds are stored both before and after the caret is placed at the selection's end, so
    // DeleteSelection sees the case's selection whatever Caret did to it.
    d.Data.StoreSelBounds(c.SI, c.SO, c.EI, c.EO);
    d.Caret(c.EI, c.EO);
    d.Data.StoreSelBounds(c.SI, c.SO, c.EI, c.EO);
    // "beta " spans offsets 7 to 12, five characters. A drop caret at 14 moves to 9 and one at 12
    // to 7; one inside, at 9, refuses the deletion. Across paragraphs, "wo" joins "al" in item 0,
    // so a drop caret in "three" moves from item 2 to item 1 with its offset kept.
    EXPECT_EQ(d.Data.DeleteSelection(), c.Deleted) << c.What;
    EXPECT_EQ(d.Dump(), c.Dump) << c.What;
    EXPECT_EQ(d.Data.DragDropCaret->ItemNo, c.ExpDI) << c.What;
    EXPECT_EQ(d.Data.DragDropCaret->ItemOffs, c.ExpDO) << c.What;
  }
}
