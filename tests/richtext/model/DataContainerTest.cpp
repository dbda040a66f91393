// The document container: adding, deleting and clearing items, checkpoints,
// moving and joining items, and settings of nested documents.
#include "platform/base/Streams.h"
#include "richtext/model/VLData.h"
#include "richtext/model/VLMarkers.h"

#include <gtest/gtest.h>

namespace {

// A cell-like document: its root is another document.
class TNestedData : public TCustomVLData {
public:
  explicit TNestedData(TCustomVLData* parent) : Parent(parent) {}
  // Clear runs in this destructor, while GetState and SetState still reach this class's State
  // field rather than the base class versions.
  ~TNestedData() override { Clear(); }
  Cardinal GetState() override { return State; }
  void SetState(Cardinal value) override { State = value; }
  TCustomVLData* GetParentData() override { return Parent; }
  // Root queries go to the parent's own answers, so a chain of nested documents reaches the top
  // one; Parent must not be null for these calls.
  TCustomVLData* GetRootData() override { return Parent->GetRootData(); }
  TCustomVLData* GetAbsoluteParentData() override { return Parent; }
  TCustomVLData* GetAbsoluteRootData() override { return Parent->GetAbsoluteRootData(); }
  TCustomVLData* Parent;
  Cardinal State = 0;
};

// A root that answers nothing itself.
class TBareRoot : public TCustomVLData {
public:
  // Only the state word is overridden, so option, style and warning queries fall to the base class
  // answers that the nested-documents test checks.
  ~TBareRoot() override { Clear(); }
  Cardinal GetState() override { return State; }
  void SetState(Cardinal value) override { State = value; }
  Cardinal State = 0;
};

// The caller hands the returned item to AddItem; StyleNo vlsBreak is what makes it a break.
TVLBreakItemInfo* NewBreak(TCustomVLData* d) {
  auto* b = new TVLBreakItemInfo(d);
  b->StyleNo = vlsBreak;
  return b;
}

// The checkpoint is linked into the chain at itemNo, then tied to its item both ways, and CPCount
// is raised here by hand, since the tests below read CPCount after deletes, clears and moves.
// itemNo must name an existing item, because GetItem's result is dereferenced.
TVLCPInfo* Attach(TCustomVLData& d, Integer itemNo, const char* name) {
  auto* cp = new TVLCPInfo();
  cp->Name = name;
  d.LinkCheckpoint(cp, itemNo);
  cp->ItemInfo = d.GetItem(itemNo);
  d.GetItem(itemNo)->Checkpoint = cp;
  ++d.CPCount;
  return cp;
}

}  // namespace

TEST(DataContainer, AddingItemsFollowsTheParagraphRules) {
  TVLStyle style(nullptr);
  // One list with one level, so the marker in the fourth case has list 0, level 0 to point at.
  style.ListStyles->Add()->Levels->Add();
  struct TCase {
    const char* Name;
    std::function<void(TVLDocumentData&)> Build;
    std::vector<Byte> Options;  // bits 0-2 of each item
    // Expected paragraph number of each item, in item order.
    std::vector<Integer> Paras;
  };
  // In the second case "a", given 1, keeps option 0 and paragraph 1, and "b", given -1, gets
  // option 1 and paragraph 1. In the fifth case "b" gets option 4 once paragraph mode is off,
  // while the break is still added with option 0.
  const TCase cases[] = {
      {"continuation in an empty document starts paragraph 0",
       [](TVLDocumentData& d) { d.AddTextItem("a", 0, -1); }, {0}, {0}},
      {"continuation joins the last paragraph",
       [](TVLDocumentData& d) {
         d.AddTextItem("a", 0, 1);
         d.AddTextItem("b", 0, -1);
       },
       {0, 1}, {1, 1}},
      {"after a break a continuation starts a paragraph",
       [](TVLDocumentData& d) {
         d.AddItem("", NewBreak(&d));
         d.AddTextItem("b", 0, -1);
       },
       {0, 0}, {0, 0}},
      {"paragraph after a marker gets an empty item first",
       [](TVLDocumentData& d) {
         // Expected here are the marker, an empty continuation item in its paragraph 1, then "x"
         // opening a paragraph numbered 0.
         d.SetListMarker(0, 0, 0, 1, 1, false);
         d.AddTextItem("x", 0, 0);
       },
       {0, 1, 0}, {1, 1, 0}},
      {"without paragraph mode items become line breaks; a break refuses",
       [](TVLDocumentData& d) {
         d.AddTextItem("a", 0, 0);
         d.SetAddParagraphMode(false);
         d.AddTextItem("b", 0, 0);
         d.AddItem("", NewBreak(&d));
       },
       {0, 4, 0}, {0, 0, 0}},
  };
  for (const TCase& c : cases) {
    TVLDocumentData doc(&style);
    c.Build(doc);
    // ASSERT rather than EXPECT, so the loop below never indexes past the expected vectors.
    ASSERT_EQ(doc.GetItemCount(), static_cast<Integer>(c.Options.size())) << c.Name;
    for (Integer i = 0; i < doc.GetItemCount(); ++i) {
      EXPECT_EQ(doc.GetItemOptions(i) & 7, c.Options[static_cast<size_t>(i)]) << c.Name << " item " << i;
      EXPECT_EQ(doc.GetItemPara(i), c.Paras[static_cast<size_t>(i)]) << c.Name << " item " << i;
    }
  }
}

TEST(DataContainer, QueriesOffsetsAndPageBreaks) {
  TVLStyle style(nullptr);
  // Text style 1 is Unicode, so the four bytes added next count as two characters (item length 2).
  style.TextStyles->Items(1)->Unicode = true;
  style.ListStyles->Add()->Levels->Add();
  TVLDocumentData doc(&style);
  doc.AddTextItem("ab\tc", 0, 0);
  // The explicit length keeps the embedded zero bytes that a plain C string would cut off.
  doc.AddTextItem(AnsiString("x\0y\0", 4), 1, 0);
  // An empty text item has length 0 but an end offset of 1.
  doc.AddTextItem("", 0, 0);
  doc.AddItem("", NewBreak(&doc));
  // The marker is inserted at the current count, after the break, so it is item 4 and "after" is
  // item 5.
  doc.SetListMarker(doc.GetItemCount(), 0, 0, 1, 0, false);
  doc.AddTextItem("after", 0, -1);
  EXPECT_EQ(doc.GetItemTextA(0), "ab        c");  // tab as the sheet's 8 spaces
  EXPECT_EQ(doc.GetItemLength(1), 2);
  EXPECT_TRUE(doc.GetItem(1)->IsUnicode());
  EXPECT_EQ(doc.GetItemLength(2), 0);
  EXPECT_EQ(doc.GetItemEndOffset(2), 1);
  EXPECT_EQ(doc.GetItemLength(3), 1);
  EXPECT_EQ(doc.GetItemStartOffset(3), 0);
  // The bit is set on the marker and read back through item 5, the item in the marker's paragraph.
  doc.SetPageBreakBefore(4, true);
  EXPECT_TRUE(doc.GetPageBreakBefore(5));  // the marker's bit
  // Items run 0 to 5, so 6 and -1 are both out of range and throw.
  EXPECT_THROW(doc.GetPageBreakBefore(6), EVellumError);
  EXPECT_THROW(doc.SetPageBreakBefore(-1, true), EVellumError);
}

TEST(DataContainer, DeleteItemsAndClear) {
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  for (Integer i = 0; i < 7; ++i) doc.AddTextItem(std::to_string(i), 0, 0);
  Attach(doc, 5, "five");
  // A start equal to the count deletes nothing and does not throw.
  doc.DeleteItems(7, 1);
  EXPECT_EQ(doc.GetItemCount(), 7);
  // The count is cut at the end: only items 5 and 6 go, leaving 5, and the checkpoint on item 5
  // goes with them.
  doc.DeleteItems(5, 10);
  EXPECT_EQ(doc.GetItemCount(), 5);
  EXPECT_EQ(doc.CPCount, 0);
  EXPECT_EQ(doc.FirstCP, nullptr);

  Attach(doc, 1, "one");
  // A checkpoint on no item, counted by hand; Clear frees it too and leaves the pointer null.
  doc.NotAddedCP = new TVLCPInfo();
  ++doc.CPCount;
  doc.Clear();
  EXPECT_EQ(doc.GetItemCount(), 0);
  EXPECT_EQ(doc.CPCount, 0);
  EXPECT_EQ(doc.NotAddedCP, nullptr);
  // The clearing flag is set only while Clear runs, not after it.
  EXPECT_EQ(doc.GetState() & vlstClearing, 0u);
}

TEST(DataContainer, CheckpointChainStaysInItemOrder) {
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  for (Integer i = 0; i < 6; ++i) doc.AddTextItem(std::to_string(i), 0, 0);
  // Attached out of order (items 3, 1, 5, 2); the chain follows item order 1, 2, 3, 5, giving
  // "abcd".
  Attach(doc, 3, "c");
  Attach(doc, 1, "a");
  Attach(doc, 5, "d");
  Attach(doc, 2, "b");
  std::string order;
  for (TVLCPInfo* cp = doc.FirstCP; cp; cp = cp->Next) order += cp->Name;
  EXPECT_EQ(order, "abcd");
  EXPECT_EQ(doc.LastCP->Name, "d");
  // Only checkpoints strictly before the item count: none lies before item 1, and for item 3 the
  // nearest is "b" on item 2, not "c" on item 3 itself.
  EXPECT_EQ(doc.FindCPBeforeItem(1), nullptr);
  EXPECT_EQ(doc.FindCPBeforeItem(3)->Name, "b");
  TVLCPInfo lone;
  // Linking alone leaves Next null and CPCount at 4, so counting is the caller's job, as in
  // Attach.
  doc.LinkCheckpoint(&lone, -1);
  EXPECT_EQ(lone.Next, nullptr);
  EXPECT_EQ(doc.CPCount, 4);
}

TEST(DataContainer, MovingItemsKeepsCheckpointsAndTheTrailingOne) {
  TVLStyle style(nullptr);
  TVLDocumentData source(&style), target(&style);
  // target holds "t"; source holds "a" opening a paragraph, "b" continuing it with checkpoint
  // "mid", and a trailing checkpoint "tail" on no item.
  target.AddTextItem("t", 0, 0);
  source.AddTextItem("a", 0, 0);
  source.AddTextItem("b", 0, -1);
  Attach(source, 1, "mid");
  source.NotAddedCP = new TVLCPInfo();
  source.NotAddedCP->Name = "tail";
  ++source.CPCount;
  // After the move, "a" lands at index 1 still opening its paragraph, "b" at 2 still continuing,
  // "mid" stays on "b", "tail" becomes target's trailing checkpoint, and both counts follow.
  target.MoveItemsFrom(&source);
  EXPECT_EQ(source.GetItemCount(), 0);
  EXPECT_EQ(source.CPCount, 0);
  ASSERT_EQ(target.GetItemCount(), 3);
  EXPECT_TRUE(target.IsParaStart(1));
  EXPECT_TRUE(target.GetItem(2)->GetSameAsPrev());
  ASSERT_NE(target.GetItemCheckpoint(2), nullptr);
  EXPECT_EQ(target.GetItemCheckpoint(2)->Name, "mid");
  ASSERT_NE(target.NotAddedCP, nullptr);
  EXPECT_EQ(target.NotAddedCP->Name, "tail");
  EXPECT_EQ(target.CPCount, 2);

  TVLDocumentData strings(&style);
  // A source whose tags are PChars is refused with a throw, and its item stays where it was.
  strings.Options.Include(vloTagsArePChars);
  strings.AddTextItem("s", 0, 0);
  EXPECT_THROW(target.MoveItemsFrom(&strings), EVellumError);
  EXPECT_EQ(strings.GetItemCount(), 1);
}

TEST(DataContainer, JoiningNeighbours) {
  TVLStyle style(nullptr);
  // Text style 3 carries concat protection, used by the "protected style" case.
  style.TextStyles->Items(3)->Protection.Include(vlprConcateProtect);
  struct TCase {
    const char* Name;
    Integer Style2;
    bool Continues;
    Integer Tag2;
    bool Checkpoint2;
    AnsiString Text1;
    Integer Style;
    Integer Expected;
  };
  // One item results only when the second item continues the paragraph, has the same tag, carries
  // no checkpoint and has an unprotected style. An empty first item takes the second item's style:
  // "" in style 0 plus "cd" in style 2 gives "cd" in style 2.
  const TCase cases[] = {
      {"same style continuing", 0, true, 0, false, "ab", 0, 1},
      {"new paragraph", 0, false, 0, false, "ab", 0, 2},
      {"other tag", 0, true, 5, false, "ab", 0, 2},
      {"checkpoint", 0, true, 0, true, "ab", 0, 2},
      {"protected style", 3, true, 0, false, "ab", 3, 2},
      {"empty first item takes the second's style", 2, true, 0, false, "", 0, 1},
  };
  for (const TCase& c : cases) {
    TVLDocumentData doc(&style);
    doc.AddTextItem(c.Text1, c.Style, 0);
    TVLTag tag;
    tag.Int = c.Tag2;
    doc.AddTextItemTag("cd", c.Style2, c.Continues ? -1 : 0, tag);
    if (c.Checkpoint2) Attach(doc, 1, "x");
    // A last index of 5, past the two items, is accepted.
    doc.ConcateItems(0, 5);
    ASSERT_EQ(doc.GetItemCount(), c.Expected) << c.Name;
    // Text and style are checked only when the two items became one.
    if (c.Expected == 1) {
      EXPECT_EQ(doc.GetItemTextA(0), c.Text1 + "cd") << c.Name;
      EXPECT_EQ(doc.GetItem(0)->StyleNo, c.Style2) << c.Name;
    }
  }
}

// Runs of many items join at once: each item joins the run after it as that
// run stands joined (its text empty or not), from the end back.
TEST(DataContainer, JoiningRuns) {
  TVLStyle style(nullptr);
  struct TItem {
    AnsiString Text;
    Integer Style;
    bool Continues;
  };
  struct TCase {
    const char* Name;
    std::vector<TItem> Items;
    Integer First, Last;
    std::vector<TItem> Expected;
  };
  // The range case joins only items 1 to 3 into "bcd"; "e" keeps its own item although its style
  // matches.
  const TCase cases[] = {
      {"a run of one style", {{"ab", 0, false}, {"cd", 0, true}, {"ef", 0, true}, {"gh", 0, true}}, 0, 3,
       {{"abcdefgh", 0, false}}},
      {"runs between other styles",
       {{"a", 0, false}, {"b", 0, true}, {"c", 1, true}, {"d", 1, true}, {"e", 0, true}, {"f", 0, true}}, 0, 5,
       {{"ab", 0, false}, {"cd", 1, true}, {"ef", 0, true}}},
      {"paragraphs", {{"a", 0, false}, {"b", 0, true}, {"c", 0, false}, {"d", 0, true}}, 0, 3,
       {{"ab", 0, false}, {"cd", 0, false}}},
      {"an empty item inside a run", {{"a", 0, false}, {"", 1, true}, {"b", 0, true}}, 0, 2, {{"ab", 0, false}}},
      {"empty items before a run take its style",
       {{"", 0, false}, {"", 1, true}, {"x", 2, true}, {"y", 2, true}}, 0, 3, {{"xy", 2, false}}},
      {"an empty paragraph start takes the next style, not the paragraph before",
       {{"a", 0, false}, {"", 0, false}, {"b", 1, true}, {"c", 1, true}}, 0, 3,
       {{"a", 0, false}, {"bc", 1, false}}},
      {"only the range given", {{"a", 0, false}, {"b", 0, true}, {"c", 0, true}, {"d", 0, true}, {"e", 0, true}},
       1, 3, {{"a", 0, false}, {"bcd", 0, true}, {"e", 0, true}}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TVLDocumentData doc(&style);
    // -1 continues the paragraph, 0 opens a new one.
    for (const TItem& item : c.Items) doc.AddTextItem(item.Text, item.Style, item.Continues ? -1 : 0);
    doc.ConcateItems(c.First, c.Last);
    // Each item is rendered as text, style and paragraph start, so one comparison shows the whole
    // document when it differs.
    std::vector<std::string> got, expected;
    for (Integer i = 0; i < doc.GetItemCount(); ++i)
      got.push_back(doc.GetItemTextA(i) + "/" + std::to_string(doc.GetItem(i)->StyleNo) +
                    (doc.GetItem(i)->GetSameAsPrev() ? "" : " new paragraph"));
    for (const TItem& item : c.Expected)
      expected.push_back(item.Text + "/" + std::to_string(item.Style) + (item.Continues ? "" : " new paragraph"));
    EXPECT_EQ(got, expected);
  }
}

TEST(DataContainer, NestedDocumentsAskTheirRootAndRTFNeedsAReader) {
  TVLStyle style(nullptr);
  TVLDocumentData root(&style);
  // Options are set on the root only; the cell must read them through its parent.
  root.VLFOptions = {vlfoSaveBinary};
  root.Options = {vloTagsArePChars};
  TNestedData cell(&root);
  EXPECT_EQ(cell.GetVLFOptions(), root.VLFOptions);
  EXPECT_TRUE(cell.TagsArePChars());
  EXPECT_EQ(cell.GetStyle(), &style);
  // Warnings written through the cell land on the root.
  cell.SetVLFWarnings({vlfwConvToUnicode});
  EXPECT_TRUE(root.GetVLFWarnings().Contains(vlfwConvToUnicode));

  // A root without answers of its own gives the defaults, not a loop.
  TBareRoot bare;
  EXPECT_EQ(bare.GetVLFOptions(), VLFDefaultOptions);
  EXPECT_TRUE(bare.GetOptions().Empty());
  EXPECT_EQ(bare.GetStyle(), nullptr);

  // No reader is registered at this point, so loading returns VLRTFNoReader and adds nothing.
  TStringStream rtf("{\\rtf1 x}");
  EXPECT_EQ(root.LoadRTFFromStream(rtf), VLRTFNoReader);
  EXPECT_EQ(root.GetItemCount(), 0);

  struct TFakeReader : TVLRTFReadHook {
    Byte ReadFromFile(const String&, TCustomVLData* d) override { return 0; }
    Byte ReadFromStream(TStream&, TCustomVLData* d) override {
      // The fake reader appends "de" as a continuation of the last paragraph.
      d->AddTextItem("de", 0, -1);
      return 0;
    }
  } reader;
  // The hook is the whole program's: the one found here goes back.
  struct TRestore {
    TVLRTFReadHook* Kept = VLGetRTFReadHook();
    // This destructor runs even when an ASSERT leaves the test early, and because restore is
    // declared after reader it runs first, so the hook is reset before reader goes away.
    ~TRestore() { VLRegisterRTFReadHook(Kept); }
  } restore;
  VLRegisterRTFReadHook(&reader);
  root.AddTextItem("ab", 0, 0);
  // The loaded text is appended and ends joined with the existing "ab" into one item.
  EXPECT_EQ(root.LoadRTFFromStream(rtf), 0);
  ASSERT_EQ(root.GetItemCount(), 1);
  EXPECT_EQ(root.GetItemTextA(0), "abde");
}

TEST(DataContainer, NestedDocumentAsABinaryProperty) {
  TVLStyle style(nullptr);
  TVLDocumentData cell(&style);
  // vlfoSaveBack must still be set after saving.
  cell.VLFOptions.Include(vlfoSaveBack);
  cell.AddTextItem("in a cell", 0, 0);
  cell.AddTextItem("second", 2, 0);
  TMemoryStream s;
  // Four bytes come first, so the property may not assume it starts at position 0.
  s.WriteInt32LE(77);  // what precedes the property
  cell.SaveDataProperty(s);
  EXPECT_TRUE(cell.VLFOptions.Contains(vlfoSaveBack));
  s.SetPosition(4);
  // The property begins with a 32-bit length covering what follows it: the whole size minus the 4
  // bytes before it and the 4 of the length itself.
  EXPECT_EQ(s.ReadInt32LE(), static_cast<Integer>(s.GetSize()) - 8);
  // Back to the length, which LoadDataProperty reads first.
  s.SetPosition(4);
  TVLDocumentData back(&style);
  ASSERT_TRUE(back.LoadDataProperty(s));
  ASSERT_EQ(back.GetItemCount(), 2);
  EXPECT_EQ(back.GetItemTextA(1), "second");
  // The reading-cell flag holds only during the load.
  EXPECT_EQ(back.GetState() & vlstReadingCellData, 0u);
  // A length past the end is refused without reading it.
  TMemoryStream lying;
  // It claims 1000 bytes, but only 8 follow, so the load returns false.
  lying.WriteInt32LE(1000);
  lying.WriteBytes("-8 1 3\r\n");
  lying.SetPosition(0);
  EXPECT_FALSE(back.LoadDataProperty(lying));
}
