/*
 * Tests the bullet and numbering list toggles on a real editor. TListBench fills the editor with
 * paragraphs whose texts are "p0", "p1" and so on, optionally with a horizontal line after one of
 * them, and binds one bullets action and one numbering action to it. Each test places the caret or
 * a selection by paragraph, runs an action through Update then Execute, and compares the Markers
 * string. GetChecked and GetEnabled are read only after Update.
 */
#include "actions/VLActionsList.h"
#include "richtext/model/VLItem.h"

#include "EditorBench.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Paragraphs "p0".."pN" of a real editor; the list toggles act on them.
struct TListBench : TEditorBench {
  // LineAfter: a horizontal line's paragraph after that one.
  explicit TListBench(int paragraphs, int lineAfter = -1) {
    PlainSheet();
    // Clearing the list styles before filling lets the lists the tests create be numbered from 0,
    // as the expected "@0" and "@1" strings assume.
    Sheet->ListStyles->Clear();
    Edit->Clear();
    for (int i = 0; i < paragraphs; ++i) {
      Edit->AddTextItem("p" + std::to_string(i), 0, 0);
      // The default lineAfter of -1 never equals i, so no line is added unless one is asked for.
      if (i != lineAfter) continue;
      auto* line = new TVLBreakItemInfo(Edit->VLData());
      line->StyleNo = vlsBreak;
      line->ParaNo = 0;
      Edit->AddItem("", line);
    }
    // The document is formatted before the actions are bound to the editor.
    Edit->Format();
    Bullets = new TvlActionParaBullets(Form);
    Numbering = new TvlActionParaNumbering(Form);
    Bullets->SetControl(Edit);
    Numbering->SetControl(Edit);
  }
  // The item that holds paragraph Para's text.
  Integer TextItem(int para) {
    // This is a linear search by exact text, so "p1" never matches "p10". It returns -1 when no
    // paragraph has that text.
    for (Integer i = 0; i < Edit->ItemCount(); ++i)
      if (Edit->GetItemTextUtf8(i) == "p" + std::to_string(para)) return i;
    return -1;
  }
  void CaretIn(int para) { Edit->SetCaret(TextItem(para), Edit->GetItemStartOffset(TextItem(para))); }
  void SelectParas(int from, int to) {
    Edit->SetSelectionBounds(TextItem(from), Edit->GetItemStartOffset(TextItem(from)), TextItem(to),
                             Edit->GetItemEndOffset(TextItem(to)));
  }
  // Update runs first so the action refreshes its state from the current selection; the result is
  // what Execute returns.
  bool Run(TvlAction* a) {
    a->Update();
    return a->Execute();
  }
  // "-" for a paragraph without a list, else its marker text and list number.
  std::string Markers() {
    std::string s;
    for (Integer i = 0; i < Edit->ItemCount(); ++i) {
      // Only paragraph-start items are examined, because a marker, when present, is the first item
      // of its paragraph. A numbered p0 and p1 followed by a plain p2 give "1.@0 2.@0 -".
      if (!Edit->VLData()->IsParaStart(i)) continue;
      if (!s.empty()) s += " ";
      auto* m = dynamic_cast<TVLMarkerItemInfo*>(Edit->GetItem(i));
      std::string text = m ? m->AsText(0, Edit->VLData(), "", "", true, false) : "-";
      while (!text.empty() && text.back() == ' ') text.pop_back();
      s += m ? text + "@" + std::to_string(m->ListNo) : text;
    }
    return s;
  }
  TvlActionParaBullets* Bullets;
  TvlActionParaNumbering* Numbering;
};

// Trace of "a plain paragraph between": p0 and p1 become list 0, and plain p2 separates them from
// p3, so p3 starts list 1, giving "1.@0 2.@0 - 1.@1".
TEST(NumberingToggle, ContinuesAnAdjacentListAndStartsAfreshPastAPlainParagraph) {
  // Four paragraphs; From..To numbered first, then Numbering at Target.
  struct Case {
    const char* Name;
    int From, To, Target;
    const char* Expected;
  } cases[] = {
      {"right after the list", 0, 1, 2, "1.@0 2.@0 3.@0 -"},
      {"right before the list", 1, 2, 0, "1.@0 2.@0 3.@0 -"},
      {"a plain paragraph between", 0, 1, 3, "1.@0 2.@0 - 1.@1"},
      {"two plain paragraphs between", 0, 0, 3, "1.@0 - - 1.@1"},
  };
  for (const Case& c : cases) {
    TListBench b(4);
    b.SelectParas(c.From, c.To);
    ASSERT_TRUE(b.Run(b.Numbering)) << c.Name;
    b.CaretIn(c.Target);
    ASSERT_TRUE(b.Run(b.Numbering)) << c.Name;
    EXPECT_EQ(b.Markers(), c.Expected) << c.Name;
  }
}

TEST(NumberingToggle, CheckedInsideItsOwnListAndRunningItAgainRemovesTheList) {
  TListBench b(2);
  b.SelectParas(0, 1);
  b.Numbering->Update();
  EXPECT_FALSE(b.Numbering->GetChecked());
  ASSERT_TRUE(b.Run(b.Numbering));
  b.CaretIn(1);
  b.Numbering->Update();
  EXPECT_TRUE(b.Numbering->GetChecked());
  b.Bullets->Update();
  EXPECT_FALSE(b.Bullets->GetChecked());
  // The caret is only in p1, so running again removes the list from p1 alone, leaving "1.@0 -".
  ASSERT_TRUE(b.Run(b.Numbering));
  EXPECT_EQ(b.Markers(), "1.@0 -");
}

TEST(ListToggles, ALineAmongListedParagraphsLeavesTheToggleCheckedAndItTakesTheListOff) {
  // p0, a horizontal line, p1: the line takes no marker, so it neither
  // unchecks the toggle nor keeps a second press from taking the list off.
  for (const bool numbering : {false, true}) {
    // The items are p0, a line, then p1, so Markers reports three paragraph starts.
    TListBench b(2, 0);
    // The cast to the shared base lets one loop drive either toggle.
    TvlActionCustomParaListSwitcher* toggle = numbering ? static_cast<TvlActionCustomParaListSwitcher*>(b.Numbering)
                                                        : b.Bullets;
    const char* name = numbering ? "Numbering" : "Bullets";
    b.SelectParas(0, 1);
    ASSERT_TRUE(b.Run(toggle)) << name;
    const std::string listed = b.Markers();
    // Exactly two markers are expected because the line takes none.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '@'), 2) << name << ": " << listed;
    b.SelectParas(0, 1);
    toggle->Update();
    EXPECT_TRUE(toggle->GetChecked()) << name;
    ASSERT_TRUE(b.Run(toggle)) << name;
    EXPECT_EQ(b.Markers(), "- - -") << name;
    // The line alone: nothing there can take a marker.
    const Integer line = b.TextItem(0) + 1;
    b.Edit->SetSelectionBounds(line, 0, line, 1);
    toggle->Update();
    EXPECT_FALSE(toggle->GetEnabled()) << name << ": enabled over a line alone";
  }
}

TEST(BulletsToggle, TwoListsOfTheSameLevelsAreNotOneAndGetJoined) {
  TListBench b(3);
  // Two list styles with the bullet levels, one on each of two paragraphs.
  for (int i = 0; i < 2; ++i) {
    TVLListInfo* l = b.Sheet->ListStyles->Add();
    l->SetLevels(b.Bullets->GetListLevels());
  }
  b.CaretIn(0);
  b.Edit->ApplyListStyle(0, -1, 1, false);
  b.CaretIn(1);
  b.Edit->ApplyListStyle(1, -1, 1, false);
  b.SelectParas(0, 1);
  b.Bullets->Update();
  // Two separate lists with equal levels do not count as one list, so the toggle is unchecked.
  EXPECT_FALSE(b.Bullets->GetChecked());
  ASSERT_TRUE(b.Run(b.Bullets));
  const std::string markers = b.Markers();
  EXPECT_EQ(markers.substr(markers.find('@'), 2), "@0") << markers;
  EXPECT_NE(markers.find("@0 "), std::string::npos) << markers;
  b.SelectParas(0, 1);
  b.Bullets->Update();
  EXPECT_TRUE(b.Bullets->GetChecked());
  // Joining reuses the existing styles: the count stays at the two added above.
  EXPECT_EQ(b.Sheet->ListStyles->Count(), 2);
}

TEST(ListToggles, TheDefaultLevelsAreTheDocumentedOnes) {
  TEditorBench b;
  TvlActionParaBullets bullets(b.Form);
  TvlActionParaNumbering numbering(b.Form);
  ASSERT_EQ(bullets.GetListLevels().Count(), 9);
  ASSERT_EQ(numbering.GetListLevels().Count(), 9);
  for (Integer i = 0; i < 9; ++i) {
    const TVLListLevel* bl = bullets.GetListLevels().Items(i);
    const TVLListLevel* nl = numbering.GetListLevels().Items(i);
    // Level i is indented 48 units per step from 24, so level 2 gives 120.
    EXPECT_EQ(bl->LeftIndent, 48 * i + 24) << i;
    EXPECT_EQ(nl->MarkerIndent, 48 * i) << i;
    EXPECT_EQ(nl->FormatString, "%" + std::to_string(i) + ":s.") << i;
    EXPECT_EQ(nl->ListType, vllstDecimal) << i;
    const char* fonts[] = {"Symbol", "Courier New", "Wingdings"};
    // The bullet fonts cycle every three levels, so level 3 uses Symbol again.
    EXPECT_EQ(bl->FontOrNil()->GetName(), fonts[i % 3]) << i;
  }
}

}  // namespace
