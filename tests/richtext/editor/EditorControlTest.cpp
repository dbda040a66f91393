// The editor control under toolkit key and input-method events: typing,
// selecting and replacing, the change protocol (OnChanging, OnChange,
// Modified, read-only, change lock), keys without characters, input-method
// commits and pre-edits, and repairs after an internal error.
#include "EditorFixture.h"

#include "platform/base/Streams.h"
#include "richtext/model/VLMarkers.h"

#include <functional>

#include <QImage>

using namespace qytest;

TEST(EditorKeys, TypeAParagraphSelectAWordAndReplaceIt) {
  TEditor e;
  e.Type("The quick brown fox");
  EXPECT_EQ(e.Text(), "The quick brown fox");
  // Ctrl+Shift+Left selects back to the start of the word before the caret, so from the end of the
  // text the selection is exactly "fox".
  e.Key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_TRUE(e.D().SelectionExists());
  EXPECT_EQ(e.Edit->GetSelText(), "fox");
  // Typing over a selection deletes it first and then inserts, so the selection is gone
  // afterwards.
  e.Type("cat");
  EXPECT_EQ(e.Text(), "The quick brown cat");
  EXPECT_FALSE(e.D().SelectionExists());
  // Offsets count from 1 before the first character. "The quick brown cat" has 19 characters, so
  // the caret after the last one is at 19 + 1 = 20.
  EXPECT_EQ(e.Edit->OffsetInCurItem(), 20);
  // The replaced word comes back with the first letter that replaced it.
  e.Key(Qt::Key_Z, Qt::ControlModifier);
  // Each typed character is its own undo step: the first undo takes "t", this second one takes
  // "a".
  e.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Text(), "The quick brown c");
  // The third undo takes back the "c" together with the deletion of the selection it replaced,
  // which restores "fox".
  e.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Text(), "The quick brown fox");
}

// Each case starts from a fresh editor holding "alpha beta gamma" with the caret at its end, so no
// case depends on another.
TEST(EditorKeys, EditingAndMovementKeys) {
  struct TCase {
    const char* What;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
    const char* Typed;  // typed after the keys
    std::string Expected;
  };
  const auto none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
  // In the expected strings, Enter shows up as '|' and Shift+Enter as '/'. These are the
  // separators e.Text() writes for a paragraph break and a line break.
  const TCase cases[] = {
      {"backspace", {{Qt::Key_Backspace, none}}, "", "alpha beta gamm"},
      {"ctrl+backspace takes the word", {{Qt::Key_Backspace, ctrl}}, "", "alpha beta "},
      {"home then delete", {{Qt::Key_Home, none}, {Qt::Key_Delete, none}}, "", "lpha beta gamma"},
      {"ctrl+home then ctrl+delete", {{Qt::Key_Home, ctrl}, {Qt::Key_Delete, ctrl}}, "", "beta gamma"},
      {"enter splits", {{Qt::Key_Left, ctrl}, {Qt::Key_Return, none}}, "", "alpha beta |gamma"},
      {"shift+enter breaks the line", {{Qt::Key_Left, ctrl}, {Qt::Key_Return, shift}}, "", "alpha beta /gamma"},
      {"left and type", {{Qt::Key_Left, none}, {Qt::Key_Left, none}}, "X", "alpha beta gamXma"},
      {"shift+home selects to the line start", {{Qt::Key_Home, shift}}, "Z", "Z"},
      {"shift+left then delete", {{Qt::Key_Left, shift}, {Qt::Key_Left, shift}, {Qt::Key_Delete, none}}, "",
       "alpha beta gam"},
      {"a selection is removed by a plain arrow", {{Qt::Key_Left, shift}, {Qt::Key_Right, none}}, "!",
       "alpha beta gamma!"},
  };
  for (const TCase& c : cases) {
    TEditor e;
    e.Type("alpha beta gamma");
    for (const auto& [k, m] : c.Keys) e.Key(k, m);
    e.Type(c.Typed);
    EXPECT_EQ(e.Text(), c.Expected) << c.What;
  }
}

TEST(EditorKeys, AKeyWithoutACharacterChangesNothing) {
  TEditor e;
  e.Type("one two");
  e.Key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
  ASSERT_TRUE(e.D().SelectionExists());
  int changes = 0;
  e.Edit->OnChange = [&](TObject*) { ++changes; };
  // The undo group count is taken before the keys, so any undo entry an ignored key added would
  // show up as a difference.
  const Integer groups = e.D().UndoList->Count();
  // A dead key waiting for its letter, unmapped Ctrl and Alt combinations
  // (an Alt letter no menu took is not typing), a key with no text and a
  // bare control character.
  e.RawKey(Qt::Key_Dead_Acute, Qt::NoModifier, QString());
  // Ctrl+Q delivers the control character 17 as its text. The editor must not type it.
  e.RawKey(Qt::Key_Q, Qt::ControlModifier, QString(QChar(17)));
  // Alt with a letter carries that letter as text, yet nothing may be typed.
  e.RawKey(Qt::Key_Q, Qt::AltModifier, QString("q"));
  e.RawKey(Qt::Key_K, Qt::AltModifier | Qt::ShiftModifier, QString("K"));
  e.RawKey(Qt::Key_F13, Qt::NoModifier, QString());
  e.RawKey(Qt::Key_unknown, Qt::NoModifier, QString());
  // Escape carries character 27, which is a bare control character and is also ignored.
  e.RawKey(Qt::Key_Escape, Qt::NoModifier, QString(QChar(27)));
  // A refused key must leave the text, the selection, the undo list and OnChange all untouched.
  EXPECT_EQ(e.Text(), "one two");
  EXPECT_TRUE(e.D().SelectionExists());
  EXPECT_EQ(e.D().UndoList->Count(), groups);
  EXPECT_EQ(changes, 0);
  // The letter the dead key waited for replaces the selection.
  e.RawKey(Qt::Key_Eacute, Qt::NoModifier, QString(QChar(0xE9)));
  // QChar 0xE9 is é. e.Text() is UTF-8, where é is C3 A9, and it replaced the selected "two".
  EXPECT_EQ(e.Text(), "one \xC3\xA9");
  EXPECT_EQ(changes, 1);
  // Ctrl and Alt together stand for AltGr on some keyboards: that types.
  e.RawKey(Qt::Key_At, Qt::ControlModifier | Qt::AltModifier, QString("@"));
  // The caret stood after é, so the AltGr character is appended there.
  EXPECT_EQ(e.Text(), "one \xC3\xA9@");
}

TEST(EditorChange, OnChangingVetoBeepsAndChangesNothing) {
  TEditor e;
  e.Type("abc");
  // Modified is cleared here so the test can show that the refused edits below never set it again.
  e.Edit->Modified = false;
  int changing = 0, changes = 0;
  e.Edit->OnChanging = [&](TCustomVellumEdit* sender, bool& can) {
    EXPECT_EQ(sender, e.Edit);
    ++changing;
    can = false;
  };
  e.Edit->OnChange = [&](TObject*) { ++changes; };
  const Integer groups = e.D().UndoList->Count();
  const int beeps = BeepCount;
  // Five edit attempts follow: typing, Backspace, Enter, an input-method commit and InsertText.
  // Each asks OnChanging once, is refused and beeps once, which gives the counts of 5 checked
  // below.
  e.Type("x");
  e.Key(Qt::Key_Backspace);
  e.Key(Qt::Key_Return);
  e.Commit(u"\u4e2d");
  // InsertText reports the refusal as false.
  EXPECT_TRUE(e.Edit->InsertText("more") == false);
  EXPECT_EQ(e.Text(), "abc");
  EXPECT_EQ(e.D().UndoList->Count(), groups);
  EXPECT_FALSE(e.Edit->Modified);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(changing, 5);
  EXPECT_EQ(BeepCount - beeps, 5);
  // Movement is not a change.
  e.Key(Qt::Key_Left);
  EXPECT_EQ(changing, 5);
  // Left moves from offset 4 (after "abc") to 3. OnChanging is not asked, because moving the caret
  // is not an edit.
  EXPECT_EQ(e.Edit->OffsetInCurItem(), 3);
  // A silent style sheet refuses without a sound.
  e.Style.UseSound = false;
  // This "y" is still refused and asks OnChanging. Only the beep is silent, so BeepCount stays
  // where it was.
  e.Type("y");
  EXPECT_EQ(BeepCount - beeps, 5);
}

TEST(EditorChange, ModifiedOnChangeUndoAndRedo) {
  TEditor e;
  int changes = 0;
  e.Edit->OnChange = [&](TObject* sender) {
    EXPECT_EQ(sender, e.Edit);
    ++changes;
  };
  e.Type("ab");
  EXPECT_TRUE(e.Edit->Modified);
  // Typing raises OnChange once per character: "ab" gives 2.
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(e.Edit->GetUndoType(), vlutTyping);
  e.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Text(), "a");
  // Undo is a change too, so it raises OnChange.
  EXPECT_EQ(changes, 3);
  // The undone step moves to the redo list, and Ctrl+Shift+Z below redoes it.
  EXPECT_EQ(e.D().RedoList->Count(), 1);
  e.Key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(e.Text(), "ab");
  // Undo takes the text back to "a". The new character then starts a fresh branch of edits.
  e.Key(Qt::Key_Z, Qt::ControlModifier);
  e.Type("x");
  EXPECT_EQ(e.Text(), "ax");
  EXPECT_EQ(e.D().RedoList->Count(), 0) << "a new edit empties the redo list";
  // The change lock keeps the events quiet; the edit happens.
  int changing = 0;
  // This handler would refuse every edit. It is installed so the test can show that under the lock
  // OnChanging is never asked at all.
  e.Edit->OnChanging = [&](TCustomVellumEdit*, bool& can) {
    ++changing;
    can = false;
  };
  e.Edit->LockChangeEvent();
  const int before = changes;
  e.Type("y");
  // Every LockChangeEvent needs its unlock. Without it, later edits in this editor would stay
  // silent.
  e.Edit->UnlockChangeEvent();
  EXPECT_EQ(e.Text(), "axy");
  EXPECT_EQ(changes, before);
  EXPECT_EQ(changing, 0);
}

TEST(EditorChange, ReadOnlyRefusesEditsAndUndo) {
  TEditor e;
  e.Type("ab");
  e.Edit->SetReadOnly(true);
  const int beeps = BeepCount;
  e.Type("c");
  e.Key(Qt::Key_Backspace);
  EXPECT_EQ(e.Text(), "ab");
  // There is one beep for the refused "c" and one for the refused Backspace.
  EXPECT_EQ(BeepCount - beeps, 2);
  // Undo while read-only: a beep even when the sheet is silent.
  e.Style.UseSound = false;
  e.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(e.Text(), "ab");
  EXPECT_EQ(BeepCount - beeps, 3);
  e.Key(Qt::Key_Home);
  // Home goes to offset 1, before the first character. Caret movement still works while the editor
  // is read-only.
  EXPECT_EQ(e.Edit->OffsetInCurItem(), 1) << "the caret still moves";
}

TEST(EditorChange, ReturnAndTabOptions) {
  struct TCase {
    const char* What;
    TVLEditorOptions Options;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    std::string Expected;
  };
  // vloDoNotWantReturns blocks Enter and Shift+Enter alike, while vloDoNotWantShiftReturns blocks
  // only Shift+Enter. Plain Tab inserts nothing unless vloWantTabs is set, but Ctrl+Tab inserts a
  // tab even without it; the tab appears in e.Text() as the spaces after "ab".
  const TCase cases[] = {
      {"enter", {}, Qt::Key_Return, Qt::NoModifier, "ab|"},
      {"no returns: enter", {vloDoNotWantReturns}, Qt::Key_Return, Qt::NoModifier, "ab"},
      {"no returns: shift+enter", {vloDoNotWantReturns}, Qt::Key_Return, Qt::ShiftModifier, "ab"},
      {"no shift returns", {vloDoNotWantShiftReturns}, Qt::Key_Return, Qt::ShiftModifier, "ab"},
      {"no shift returns: enter", {vloDoNotWantShiftReturns}, Qt::Key_Return, Qt::NoModifier, "ab|"},
      {"tab moves on", {}, Qt::Key_Tab, Qt::NoModifier, "ab"},
      {"wanted tab", {vloWantTabs}, Qt::Key_Tab, Qt::NoModifier, "ab        "},
      {"ctrl+tab", {}, Qt::Key_Tab, Qt::ControlModifier, "ab        "},
  };
  for (const TCase& c : cases) {
    TEditor e;
    // The option set replaces the defaults before typing starts; an empty set means no options.
    e.Edit->SetEditorOptions(c.Options);
    e.Type("ab");
    e.Key(c.Key, c.Mods);
    EXPECT_EQ(e.Text(), c.Expected) << c.What;
  }
}

TEST(EditorChange, CaretGetsOutAtTheDocumentsEdges) {
  TEditor e;
  e.Type("ab");
  std::vector<TVLGetOutDirection> outs;
  e.Edit->OnCaretGetOut = [&](TCustomVellumEdit*, TVLGetOutDirection d) { outs.push_back(d); };
  // At the end of the text, Right has nowhere to go and reports vldRight. Home does move the
  // caret, so it reports nothing, and the next Left then starts from the document start.
  e.Key(Qt::Key_Right);
  e.Key(Qt::Key_Home);
  e.Key(Qt::Key_Left);
  // The text is a single line, so both Up and Down leave the document.
  e.Key(Qt::Key_Up);
  e.Key(Qt::Key_Down);
  EXPECT_EQ(outs, (std::vector<TVLGetOutDirection>{vldRight, vldLeft, vldUp, vldDown}));
  // The test expects EVellumError when vltnTab is set on this editor.
  EXPECT_THROW(e.Edit->SetTabNavigation(vltnTab), EVellumError);
}

TEST(EditorChange, AnInternalErrorIsRepairedAndTheProgramGoesOn) {
  TEditor e;
  e.Type("abc");
  bool fail = true;
  // The handler throws only on the first caret move, which happens inside Enter's edit. Later
  // moves must go through so the test can keep typing.
  e.Edit->OnCaretMove = [&](TObject*) {
    if (fail) {
      fail = false;
      throw EVellumError("Undo error");
    }
  };
  e.Key(Qt::Key_Return);
  // Exactly one repair ran. It left no undo group open, since GroupModeCounter is back at 0, and
  // the caret still has a stop.
  EXPECT_EQ(e.Edit->RepairCount, 1);
  EXPECT_EQ(e.D().UndoList->GroupModeCounter, 0);
  ASSERT_NE(e.D().CaretStop(), nullptr);
  // The editor goes on working on a consistent document.
  e.Type("d");
  e.Key(Qt::Key_Home, Qt::ControlModifier);
  e.Type("X");
  // The Enter still split the paragraph before the error struck, so "d" landed in a second
  // paragraph, and Ctrl+Home put "X" in front of everything.
  EXPECT_EQ(e.Text(), "Xabc|d");
}

// ---- input methods ----------------------------------------------------------------------

TEST(EditorInputMethod, ACommitIsOneGroupWithTheCaretAfterIt) {
  TEditor e;
  e.Type("ab");
  e.Key(Qt::Key_Left);
  const Integer groups = e.D().UndoList->Count();
  // These are three CJK characters, committed at once between "a" and "b".
  e.Commit(u"\u65e5\u672c\u8a9e");
  // The literal is split before "b" because a C++ hex escape would otherwise swallow the hex digit
  // b into \x9E.
  EXPECT_EQ(e.Text(), "a\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" "b");
  EXPECT_EQ(e.D().UndoList->Count(), groups + 1);
  // The caret starts at offset 2, after "a", and the three committed characters move it on to 5.
  EXPECT_EQ(e.Edit->OffsetInCurItem(), 5) << "after the third character";
  e.Type("c");
  EXPECT_EQ(e.Text(), "a\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E" "cb");
  // The first undo takes the typed "c". The second removes all three committed characters at once.
  e.Edit->Undo();
  e.Edit->Undo();
  EXPECT_EQ(e.Text(), "ab") << "one undo takes the whole commit";
}

TEST(EditorInputMethod, PreeditIsShownAtTheCaretButNotInTheDocument) {
  TEditor e;
  e.Type("ab");
  // Repainting first makes the reference image match the current text.
  e.W()->repaint();
  QImage before = e.W()->grab().toImage();
  // This is the caret's position before the pre-edit; it splits the widget into a left part and a
  // right part.
  const QPoint caret = e.W()->inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft();
  e.Preedit(u"\u306b\u307b");
  EXPECT_EQ(e.Text(), "ab");
  // The pre-edit is held apart from the document, so e.Text() is still "ab".
  EXPECT_EQ(e.Edit->Preedit(), u"\u306b\u307b");
  QImage with = e.W()->grab().toImage();
  // Something is drawn right of the caret, nothing left of it; the caret
  // stands after the pre-edit.
  EXPECT_GT(e.W()->inputMethodQuery(Qt::ImCursorRectangle).toRect().x(), caret.x() + 10);
  // Every pixel that differs is counted. Columns more than 2 pixels left of the old caret count as
  // left; the margin leaves room for the caret's own width.
  int rightDiff = 0, leftDiff = 0;
  for (int y = 0; y < before.height(); ++y)
    for (int x = 0; x < before.width(); ++x)
      if (before.pixel(x, y) != with.pixel(x, y)) ++(x < caret.x() - 2 ? leftDiff : rightDiff);
  EXPECT_GT(rightDiff, 20);
  EXPECT_EQ(leftDiff, 0);
  // The commit replaces the pre-edit.
  e.Commit(u"\u306b");
  EXPECT_TRUE(e.Edit->Preedit().empty());
  EXPECT_EQ(e.Text(), "ab\xE3\x81\xAB");
}

TEST(EditorInputMethod, QueriesAnswerTheCaretAndTheParagraph) {
  TEditor e;
  e.Type("first");
  e.Key(Qt::Key_Return);
  e.Type("second line");
  // From the end of "second line" (offset 12), Left goes to 11 and Shift+Left selects back to 10.
  e.Key(Qt::Key_Left);
  e.Key(Qt::Key_Left, Qt::ShiftModifier);
  QWidget* w = e.W();
  const QRect r = w->inputMethodQuery(Qt::ImCursorRectangle).toRect();
  EXPECT_TRUE(w->rect().contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
  TPoint caret;
  ASSERT_TRUE(e.D().GetCaretClientPoint(caret));
  // The reported rectangle must sit within 2 pixels of the caret point the document itself
  // computes.
  EXPECT_NEAR(r.x(), caret.X, 2);
  EXPECT_GT(r.y(), 10) << "on the second line";
  EXPECT_GT(r.height(), 8);
  // The surrounding text is the caret's paragraph only, with nothing from "first".
  EXPECT_EQ(w->inputMethodQuery(Qt::ImSurroundingText).toString(), QString("second line"));
  // Input-method positions count from 0, so offset 10 reads as 9 and the anchor at offset 11 reads
  // as 10.
  EXPECT_EQ(w->inputMethodQuery(Qt::ImCursorPosition).toInt(), 9);
  EXPECT_EQ(w->inputMethodQuery(Qt::ImAnchorPosition).toInt(), 10);
  EXPECT_TRUE(w->inputMethodQuery(Qt::ImEnabled).toBool());
}

// ---- files ---------------------------------------------------------------------------------------

TEST(EditorFiles, SaveLoadAndTheCaretAfterFormat) {
  TEditor e;
  e.Type("saved text");
  TMemoryStream s;
  ASSERT_TRUE(e.Edit->SaveVLFToStream(s, false));
  TEditor f;
  // The stream is rewound so that loading reads from the start of what was saved.
  s.SetPosition(0);
  ASSERT_TRUE(f.Edit->LoadVLFFromStream(s));
  f.Edit->Format();
  EXPECT_EQ(f.Text(), "saved text");
  ASSERT_NE(f.D().CaretStop(), nullptr);
  // Offset 6 is after "saved", which is 5 characters plus the starting 1.
  f.Edit->SetCaret(0, 6);
  f.Type("!");
  EXPECT_EQ(f.Text(), "saved! text");
  f.Edit->Format();
  // The caret stood after "!" at offset 7, and a new Format keeps it there.
  EXPECT_EQ(f.Edit->OffsetInCurItem(), 7) << "a new layout keeps the caret";
}

TEST(EditorLists, ListCommandsKeepTheCaretOnItsText) {
  struct TCase {
    const char* What;
    std::function<void(TVellumEdit*)> Op;
    std::string Expected;
  } cases[] = {
      {"numbering on", [](TVellumEdit* e) { e->ApplyListStyle(0, 0, 1, false); }, "a|#b|#x"},
      {"numbering off again", [](TVellumEdit* e) {
         e->ApplyListStyle(0, 0, 1, false);
         e->RemoveLists();
       }, "a|#b|x"},
      {"a level down", [](TVellumEdit* e) {
         e->ApplyListStyle(0, 0, 1, false);
         e->ChangeListLevels(1);
       }, "a|#b|#x"},
  };
  for (const TCase& c : cases) {
    TEditor e;
    // The list gets two decimal levels so that ChangeListLevels(1) has a level to move to.
    TVLListInfo* list = e.Style.ListStyles->Add();
    for (int k = 0; k < 2; ++k) {
      TVLListLevel* level = list->Levels->Add();
      level->ListType = vllstDecimal;
      level->FormatString = "%0:s.";
    }
    e.Type("a");
    e.Key(Qt::Key_Return);
    // The list is applied to the second paragraph. The paragraph that Enter creates after "b"
    // carries the numbering on, which shows as '#'.
    e.Edit->ApplyListStyle(0, 0, 1, false);
    e.Type("b");
    e.Key(Qt::Key_Return);
    EXPECT_EQ(e.Text(), "a|#b|#") << c.What;
    // RemoveLists affects only the caret's third paragraph; "b" stays numbered in every expected
    // string.
    e.Edit->RemoveLists();
    c.Op(e.Edit);
    e.Type("x");
    EXPECT_EQ(e.Text(), c.Expected) << c.What;
    // None of the list commands should need an internal repair.
    EXPECT_EQ(e.Edit->RepairCount, 0) << c.What;
  }
}

TEST(EditorPainting, WhatIsShownAfterEachChangeIsWhatAWholeRepaintShows) {
  TEditor e;
  for (int i = 0; i < 40; ++i) {
    e.Type("A line of the entry that fills the window ");
    e.Key(Qt::Key_Return);
  }
  e.Edit->SetCaret(5, 3);
  // A second editor on the same form gives the last step somewhere to move the focus.
  auto* other = new TVellumEdit(e.Form.get());
  other->SetParent(e.Form.get());
  other->SetBounds(0, 302, 100, 10);
  // Events are processed so that only what the editor chose to repaint reaches the screen. That
  // image is then compared with a full repaint, and the caret is hidden so its blink cannot make
  // the two differ.
  auto same = [&](const char* what) {
    QApplication::processEvents();
    e.Edit->HideCaret();
    const QImage shown = e.W()->grab().toImage();
    e.Edit->Repaint();
    const QImage whole = e.W()->grab().toImage();
    EXPECT_TRUE(shown == whole) << what;
  };
  struct TStep {
    const char* What;
    std::function<void()> Do;
  } steps[] = {
      {"typing", [&] { e.Type("xyz"); }},
      {"a selection by keys", [&] { e.Key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier); }},
      {"deleting it", [&] { e.Key(Qt::Key_Delete); }},
      {"enter", [&] { e.Key(Qt::Key_Return); }},
      {"scrolled down", [&] { e.Edit->VScrollTo(e.Edit->VPos + 13, true); }},
      {"scrolled back a little", [&] { e.Edit->VScrollTo(e.Edit->VPos - 4, true); }},
      {"page down moves the caret and the window", [&] { e.Key(Qt::Key_PageDown); }},
      {"undo", [&] { e.Key(Qt::Key_Z, Qt::ControlModifier); }},
      {"typing, then a scroll before anything was painted", [&] {
         e.Type("pq");
         e.Edit->VScrollTo(e.Edit->VPos + 3, true);
       }},
      {"a scroll not yet painted, then typing", [&] {
         for (int i = 0; i < 6; ++i) e.Key(Qt::Key_Down);
         e.Key(Qt::Key_Home);
         QApplication::processEvents();
         e.Edit->VScrollTo(e.Edit->VPos - 4, false);
         e.Type("r");
       }},
      {"a line typed until it wraps", [&] { e.Type(" and more words until the line wraps over once"); }},
      {"a character of it undone", [&] { e.Key(Qt::Key_Z, Qt::ControlModifier); }},
      {"undone over a selection", [&] {
         e.Key(Qt::Key_Left, Qt::ShiftModifier | Qt::ControlModifier);
         e.Key(Qt::Key_Z, Qt::ControlModifier);
       }},
      {"the focus gone", [&] { other->SetFocus(); }},
  };
  for (const TStep& s : steps) {
    s.Do();
    same(s.What);
  }
}

TEST(EditorPainting, AnEditRepaintsItsOwnLinesAndWhatMovedBelowThem) {
  TEditor e;
  for (int i = 0; i < 12; ++i) {
    e.Type("short line");
    e.Key(Qt::Key_Return);
  }
  e.Edit->SetCaret(4, 5);
  QApplication::processEvents();
  // Nothing is pending after processing the events, so the next update rectangle shows only what
  // the key invalidated.
  ASSERT_TRUE(IsRectEmpty(e.Edit->GetUpdateRect()));
  const TVLDrawLineInfo* line = e.D().DrawItems[e.D().GetItem(4)->DrawItemNo];
  // This is the bottom of item 4's line in client coordinates.
  const Integer lineBottom = line->Top + line->Height - e.D().GetVOffset();
  const Integer height = e.Edit->ClientHeight();
  // There must be at least 40 pixels below the line. Otherwise an update limited to the paragraph
  // could not be told apart from one that runs to the bottom.
  ASSERT_LT(lineBottom + 40, height);

  // A character that keeps the line count: that paragraph only.
  e.RawKey(Qt::Key_X, Qt::NoModifier, "x");
  TRect r = e.Edit->GetUpdateRect();
  EXPECT_LE(r.Top, line->Top - e.D().GetVOffset());
  EXPECT_GE(r.Bottom, lineBottom);
  EXPECT_LT(r.Bottom, lineBottom + 30);
  QApplication::processEvents();

  // Enter moves every line below.
  e.RawKey(Qt::Key_Return, Qt::NoModifier, "\r");
  r = e.Edit->GetUpdateRect();
  EXPECT_EQ(r.Bottom, height);
  QApplication::processEvents();

  // Undoing the character moves nothing either.
  e.Key(Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  e.RawKey(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
  EXPECT_EQ(e.Text().find('x'), std::string::npos);
  r = e.Edit->GetUpdateRect();
  EXPECT_LT(r.Bottom, lineBottom + 30);
}

TEST(EditorPainting, TypingInALongParagraphRepaintsTheLineItChanged) {
  for (const bool border : {false, true}) {
    TEditor e;
    // A border's edges follow the widest line: the whole paragraph repaints.
    if (border) e.Style.ParaStyles->Items(0)->Border.Style = vlbSingle;
    // One long word a line, with room left on each.
    const std::string word(28, 'm');
    for (int i = 0; i < 8; ++i) e.Type((word + " ").c_str());
    ASSERT_EQ(e.Edit->ItemCount(), 1);
    // The third line starts at offset 2 * 29 + 1 = 59, so offset 68 lies 9 characters into its
    // word.
    e.Edit->SetCaret(0, 2 * 29 + 10);
    QApplication::processEvents();
    const Integer lineHeight = e.D().DrawItems[0]->Height;
    ASSERT_GE(e.D().DrawItems.Count(), 8);
    ASSERT_EQ(e.D().DrawItems[2]->TextOffset, 2 * 29 + 1);
    const Integer lineTop = e.D().DrawItems[2]->Top - e.D().GetVOffset();
    for (const char* key : {"x", "\b"}) {
      e.RawKey(key[0] == '\b' ? Qt::Key_Backspace : Qt::Key_X, Qt::NoModifier, key);
      const TRect r = e.Edit->GetUpdateRect();
      EXPECT_LE(r.Top, lineTop) << key;
      EXPECT_GE(r.Bottom, lineTop + lineHeight) << key;
      // With a border, the update reaches at least from this line through the 5 below it, which is
      // 6 line heights.
      if (border)
        EXPECT_GE(r.Bottom, lineTop + 6 * lineHeight) << key;
      else
        EXPECT_LT(r.Height(), 3 * lineHeight) << key;
      QApplication::processEvents();
      e.Edit->HideCaret();
      const QImage shown = e.W()->grab().toImage();
      e.Edit->Repaint();
      EXPECT_TRUE(shown == e.W()->grab().toImage()) << key;
      e.Edit->ShowCaret();
    }
    // The Backspace removed the typed "x", so the text is back to the eight words.
    EXPECT_EQ(e.Text(), [&] {
      std::string t;
      for (int i = 0; i < 8; ++i) t += word + " ";
      return t;
    }());
  }
}

// Entries of plain lines from 300 KB to 4.5 MB: Ctrl+End, then typing, Enter
// and more typing (the caret a line lower each time, where the scroll's
// steps fall differently), Ctrl+Home and Ctrl+End again. After every key the
// view shows the caret's line whole, not a line short of it.
TEST(EditorView, EveryKeyShowsTheCaretsLineWholeInEntriesOfAnyLength) {
  for (const size_t kilobytes : {300u, 1300u, 4500u}) {
    SCOPED_TRACE(std::to_string(kilobytes) + " KB of lines");
    TEditor e;
    size_t bytes = 0;
    // Lines are added until their bytes, counting one newline each, reach the target size.
    for (Integer i = 0; bytes < kilobytes * 1024; ++i) {
      const std::string line = "Line " + std::to_string(i) + " of plain words pasted in";
      e.Edit->AddTextItem(line, 0, 0);
      bytes += line.size() + 1;
    }
    e.Edit->Format();
    TVLEditVLData& d = e.D();
    // The check passes only if the caret's whole line lies inside the client area.
    auto lineShown = [&](const std::string& after) {
      const TVLDrawLineInfo& line = *d.DrawItems[d.CaretDrawItemNo];
      const Integer top = line.Top - d.GetVOffset();
      EXPECT_TRUE(top >= 0 && top + line.Height <= e.Edit->ClientHeight())
          << "after " << after << ": the caret's line at " << top << ".." << top + line.Height << " of a view "
          << e.Edit->ClientHeight() << " high (step " << e.Edit->GetVSmallStep() << ", document "
          << d.DocumentHeight << ")";
    };
    e.Key(Qt::Key_End, Qt::ControlModifier);
    lineShown("Ctrl+End");
    for (int i = 0; i < 6; ++i) {
      e.Type("word");
      lineShown("typing");
      e.Key(Qt::Key_Return);
      lineShown("Enter");
    }
    e.Key(Qt::Key_Home, Qt::ControlModifier);
    lineShown("Ctrl+Home");
    e.Key(Qt::Key_End, Qt::ControlModifier);
    lineShown("Ctrl+End again");
    e.Type("end");
    lineShown("typing at the end");
    // The last Enter left an empty final paragraph, and "end" was typed into it.
    EXPECT_EQ(e.Edit->GetItemTextUtf8(e.Edit->ItemCount() - 1), "end");
  }
}
