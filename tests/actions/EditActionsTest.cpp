/*
 * Tests the editor's edit actions (Undo, Redo, Cut, Copy, Paste, Paste Special, Select All)
 * against a TEditorBench editor. Each test fills the editor, sets a caret or selection, seeds the
 * shared clipboard with PutOnClipboard and binds actions with SetControl. It then checks enabled
 * states, Execute results, document text and clipboard contents. Dialogs are answered by a
 * TInteractionScript from its queued replies. The clipboard and the ActionsEnabled flag are
 * global, so each test sets them itself.
 */
#include "EditorBench.h"
#include "actions/ListVLFrm.h"
#include "actions/VLActionsEdit.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Dialogs.h"

#include <gtest/gtest.h>

namespace {

// The clipboard is cleared first, so passing null for both arguments leaves it empty. Passing both
// puts the text and RTF formats on it within the same Open/Close.
void PutOnClipboard(const char* rtf, const char* text) {
  TClipboard& clip = Clipboard();
  clip.Open();
  clip.Clear();
  if (text) clip.SetAsText(text);
  if (rtf) clip.SetData(RegisterClipboardFormat("Rich Text Format"), rtf);
  clip.Close();
}

TEST(EditActionTest, EnablingFollowsUndoRedoSelectionAndClipboard) {
  TEditorBench b;
  TEditorBench::Fill(b.Edit, "hello");
  b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0));
  TvlActionUndo undo(nullptr);
  TvlActionRedo redo(nullptr);
  TvlActionCut cut(nullptr);
  TvlActionCopy copy(nullptr);
  TvlActionPaste paste(nullptr);
  const std::initializer_list<TvlAction*> all{&undo, &redo, &cut, &copy, &paste};
  for (TvlAction* a : all) a->SetControl(b.Edit);
  // Calls Update before reading each flag and returns one digit per action in the order undo,
  // redo, cut, copy, paste; for example, "00110" means only Cut and Copy are enabled.
  auto states = [&] {
    std::string s;
    for (TvlAction* a : all) {
      a->Update();
      s += a->GetEnabled() ? '1' : '0';
    }
    return s;
  };
  PutOnClipboard(nullptr, nullptr);
  EXPECT_EQ(states(), "00000");  // a fresh editor, nothing selected, empty clipboard
  TEditorBench::Select(b.Edit, 0, 2);
  // Selecting "he" enables Cut and Copy, but Paste stays off because the clipboard is still empty.
  EXPECT_EQ(states(), "00110");
  ASSERT_TRUE(copy.Execute());
  EXPECT_EQ(Clipboard().GetAsText(), "he");
  EXPECT_EQ(states(), "00111");
  ASSERT_TRUE(cut.Execute());
  EXPECT_EQ(TEditorBench::Text(b.Edit), "llo");
  // After the cut the selection is gone, so Cut and Copy go off; Undo comes on, and Paste comes on
  // because the clipboard now holds "he".
  EXPECT_EQ(states(), "10001");
  ASSERT_TRUE(undo.Execute());
  EXPECT_EQ(TEditorBench::Text(b.Edit), "hello");
  EXPECT_EQ(states().substr(0, 2), "01");
  ASSERT_TRUE(redo.Execute());
  EXPECT_EQ(TEditorBench::Text(b.Edit), "llo");
  // The global switch greys every action whatever the editor state; it is set back so later checks
  // and tests see it on.
  ActionsEnabled = false;
  EXPECT_EQ(states(), "00000");
  ActionsEnabled = true;
  // Read-only, what would only change the text is greyed: Copy stays.
  TEditorBench::Select(b.Edit, 0, 2);
  EXPECT_EQ(states().substr(2), "111");
  b.Edit->SetReadOnly(true);
  // Read-only leaves only Copy enabled among Cut, Copy and Paste.
  EXPECT_EQ(states().substr(2), "010");
  b.Edit->SetReadOnly(false);
}

// A refused change leaves both the document and the clipboard as they were;
// the refusal may come from the read-only flag or from the host's OnChanging.
TEST(EditActionTest, CutAndPasteAskTheEditorFirst) {
  // In the allowed case, cutting the selected "hel" from "hello" leaves "lo" and puts "hel" on the
  // clipboard. Pasting "pasted" at the start then gives "pastedlo".
  struct Case {
    const char* name;
    bool readOnly;
    bool hostRefuses;
    const char* afterCut;
    const char* clipboardAfterCut;
    const char* afterPaste;
  };
  const Case cases[] = {
      {"allowed", false, false, "lo", "hel", "pastedlo"},
      {"read-only", true, false, "hello", "before", "hello"},
      {"refused by the host", false, true, "hello", "before", "hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TEditorBench b;
    TEditorBench::Fill(b.Edit, "hello");
    int asked = 0;
    // Counts how often the editor asks the host, and refuses when the case says so.
    b.Edit->OnChanging = [&](TCustomVellumEdit*, bool& can) {
      ++asked;
      if (c.hostRefuses) can = false;
    };
    b.Edit->SetReadOnly(c.readOnly);
    TEditorBench::Select(b.Edit, 0, 3);
    PutOnClipboard(nullptr, "before");
    TvlActionCut cut(nullptr);
    TvlActionPaste paste(nullptr);
    cut.SetControl(b.Edit);
    paste.SetControl(b.Edit);
    // Read-only, Cut and Paste are greyed and do not run at all: each
    // says why.
    TInteractionScript told;
    // Two OK answers are queued, one for each read-only message from Cut and Paste; in the other
    // cases none is shown.
    told.Answer(IDOK);
    told.Answer(IDOK);
    EXPECT_EQ(cut.Execute(), !c.readOnly);
    EXPECT_EQ(TEditorBench::Text(b.Edit), c.afterCut);
    EXPECT_EQ(Clipboard().GetAsText(), c.clipboardAfterCut);
    EXPECT_EQ(asked, c.readOnly ? 0 : 1);  // once for the whole cut
    PutOnClipboard(nullptr, "pasted");
    // The caret goes back to the start so the paste lands before the remaining text.
    b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0));
    EXPECT_EQ(paste.Execute(), !c.readOnly);
    EXPECT_EQ(TEditorBench::Text(b.Edit), c.afterPaste);
    EXPECT_EQ(told.Shown.size(), c.readOnly ? 2u : 0u);
  }
}

TEST(EditActionTest, PasteSpecialListsRichTextThenTextAndPastesTheChoice) {
  TEditorBench b;
  TEditorBench::Fill(b.Edit, "x");
  b.Edit->SetCaret(0, b.Edit->GetItemEndOffset(0));
  PutOnClipboard("{\\rtf1 rich}", "plain");
  TvlActionPasteSpecial special(nullptr);
  special.SetControl(b.Edit);
  EXPECT_EQ(special.GetCaption(), "Paste &Special...");
  std::vector<String> listed;
  String caption, label;
  TInteractionScript script;
  // The first dialog is answered by checking the list form's caption, label, items and default
  // choice, then picking the second entry.
  script.Do([&](TInteraction& r) {
    auto* list = dynamic_cast<TfrmVLList*>(r.Form);
    if (!list) return int(mrCancel);
    caption = list->GetText();
    label = list->Label1->GetText();
    for (int i = 0; i < list->lst->Items().Count(); ++i) listed.push_back(list->lst->Items().Get(i));
    EXPECT_EQ(list->lst->GetItemIndex(), 0);
    list->lst->SetItemIndex(1);  // "Text"
    return int(mrOk);
  });
  // The second Execute gets Cancel.
  script.Answer(mrCancel);
  ASSERT_TRUE(special.Execute());
  EXPECT_EQ(caption, "Paste Special");
  EXPECT_EQ(label, "&Paste as:");
  EXPECT_EQ(listed, (std::vector<String>{"Rich text format", "Text", "Unicode text"}));
  // The caret sits at the end of "x", and choosing Text inserts the plain string rather than the
  // rich one.
  EXPECT_EQ(TEditorBench::Text(b.Edit), "xplain");
  // Cancel pastes nothing.
  ASSERT_TRUE(special.Execute());
  EXPECT_EQ(TEditorBench::Text(b.Edit), "xplain");
  EXPECT_EQ(script.Unexpected, 0);
}

TEST(EditActionTest, PasteSpecialWithAnEmptyClipboardShowsNothing) {
  TEditorBench b;
  TEditorBench::Fill(b.Edit, "x");
  PutOnClipboard(nullptr, nullptr);
  TvlActionPasteSpecial special(nullptr);
  special.SetControl(b.Edit);
  TInteractionScript script;
  // Runs the action directly with a null target; no dialog appears when there is nothing to paste.
  special.ExecuteTarget(nullptr);
  EXPECT_TRUE(script.Shown.empty());
  EXPECT_EQ(TEditorBench::Text(b.Edit), "x");
}

TEST(EditActionTest, SelectAllSelectsAndAnEmptyDocumentStaysEmpty) {
  TEditorBench b;
  // Select All spans both items, giving "abcde". After Clear it still succeeds but leaves no
  // selection.
  b.Edit->AddTextItem("abc", 0, 0);
  b.Edit->AddTextItem("de", 0, -1);
  b.Edit->Format();
  TvlActionSelectAll all(nullptr);
  all.SetControl(b.Edit);
  ASSERT_TRUE(all.Execute());
  EXPECT_EQ(b.Edit->GetSelText(), "abcde");
  b.Edit->Clear();
  b.Edit->Format();
  ASSERT_TRUE(all.Execute());
  EXPECT_FALSE(b.Edit->SelectionExists());
}

}  // namespace
