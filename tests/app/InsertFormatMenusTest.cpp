// The journal window's Insert and Format commands on an entry: where the
// menus place them and what they do to the entry; in a read-only entry,
// every command that would change it greyed.
#include "MainWindowJournalSupport.h"

#include "actions/InsTableVLFrm.h"
#include "actions/VLActionsHyperlink.h"
#include "app/QYPassword.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/ComCtrls.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Menus.h"
#include "richtext/table/VLCellEditor.h"
#include "richtext/table/VLTable.h"

#include <QApplication>
#include <QKeySequence>
#include <QTest>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>
#include <gtest/gtest.h>

namespace {

using qytest::TMainJournalWorld;

// The names of the actions of the top-level menu with this caption, "-" for
// a line between groups.
std::vector<String> MenuActions(TformQuilloryMain* m, const String& caption) {
  std::vector<String> names;
  TMenuItem* root = m->MainMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    if (root->Items(i)->GetCaption() != caption) continue;
    for (int k = 0; k < root->Items(i)->Count(); ++k) {
      TMenuItem* item = root->Items(i)->Items(k);
      names.push_back(item->GetAction() ? item->GetAction()->GetName() : String("-"));
    }
  }
  return names;
}

TEST(InsertFormatMenus, TheCommandsStandInTheirGroups) {
  TMainJournalWorld world;
  EXPECT_EQ(MenuActions(world.Main, "&Insert"),
            (std::vector<String>{"ActionDateStamp", "ActionTimeStamp", "ActionDateTimeStamp", "-",
                                 "vlActionInsertFile", "vlActionInsertPicture", "vlActionInsertHLine", "vlActionInsertHyperlink",
                                 "vlActionInsertSymbol", "-",
                                 "vlActionInsertPageBreak", "vlActionRemovePageBreak"}));
  const std::vector<String> file = MenuActions(world.Main, "&File");
  ASSERT_GE(file.size(), 4u);
  EXPECT_EQ(file[3], "vlActionExport");
  const std::vector<String> format = MenuActions(world.Main, "Fo&rmat");
  ASSERT_GE(format.size(), 8u);
  const auto paraColor = std::find(format.begin(), format.end(), "vlActionParaColor");
  ASSERT_NE(paraColor, format.end());
  ASSERT_NE(paraColor + 1, format.end());
  EXPECT_EQ(paraColor[1], "vlActionFillColor");
  EXPECT_EQ(std::vector<String>(format.end() - 8, format.end()),
            (std::vector<String>{"-", "vlActionParaBullets", "vlActionParaNumbering", "vlActionParaList", "-",
                                 "vlActionColor", "vlActionBackground", "vlActionItemProperties"}));
}

TEST(InsertFormatMenus, ALinkMadeInAnEntryIsStoredInItAndMarksItChanged) {
  TMainJournalWorld world;
  TOpenJournal* j = world.OpenWindow("Diary", 0);
  TVellumEdit* e = TMainJournalWorld::Editor(j);
  e->InsertText("see the site");
  world.Main->Show();
  j->EditorWindow->FocusEditor();
  Application->ProcessMessages();
  j->Document->Modified = false;
  e->SetSelectionBounds(0, e->GetItemStartOffset(0) + 8, 0, e->GetItemEndOffset(0));
  auto* link = dynamic_cast<TvlActionInsertHyperlink*>(world.Main->FindComponent("vlActionInsertHyperlink"));
  ASSERT_NE(link, nullptr);
  link->OnHyperlinkForm = [](TObject*, bool insertNew, String&, String& target, bool& proceed) {
    EXPECT_FALSE(insertNew);
    target = "https://example.org/";
    proceed = true;
  };
  link->Update();
  ASSERT_TRUE(link->GetEnabled());
  ASSERT_TRUE(link->Execute());
  ASSERT_EQ(e->ItemCount(), 2);
  EXPECT_EQ(e->GetItemTextUtf8(1), "site");
  EXPECT_EQ(e->GetItem(1)->Tag.Str, "https://example.org/");
  EXPECT_TRUE(j->EditorWindow->QuilloryStyle->TextStyles->Items(e->GetItem(1)->StyleNo)->Jump);
  EXPECT_TRUE(j->Document->Modified);
}


// The commands of a menu, those of its submenus too.
void Commands(TMenuItem* menu, std::vector<TBasicAction*>& out) {
  for (int k = 0; k < menu->Count(); ++k) {
    if (menu->Items(k)->Count() > 0) Commands(menu->Items(k), out);
    else if (menu->Items(k)->GetAction()) out.push_back(menu->Items(k)->GetAction());
  }
}

// A read-only entry greys every command of the Insert and Format menus
// (Bold, Italic, Underline and the alignments among them), the date and
// time stamps, and every command of the Edit and Table menus that would
// change it: Undo, Redo, Cut, Paste, Paste Special, Replace, the table's
// rows, columns, cells, borders and properties, also on the tool bar and
// the context menu. Copy, Select All, Find and the table's selections stay
// as they were. A key of one, or the command reached before its state was
// brought up to date, says why nothing happens, and the entry stays as it
// was.
TEST(InsertFormatMenus, AReadOnlyEntryGreysWhatWouldChangeItAndAKeyToOneSaysWhy) {
  TMainJournalWorld world;
  TOpenJournal* j = world.OpenWindow("Diary", 0);
  TVellumEdit* e = TMainJournalWorld::Editor(j);
  e->InsertText("my own words");
  ASSERT_NE(e->GetUndoType(), vlutNone);
  QWidget* window = WidgetOf(world.Main)->window();
  world.Main->Show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window, 60000));
  j->EditorWindow->FocusEditor();
  // A table after the words, the first row's two cells selected: every
  // table command has its table; text to paste on the clipboard.
  {
    TInteractionScript script;
    script.Do([](TInteraction& r) {
      auto* f = dynamic_cast<TfrmInsTable*>(r.Form);
      if (!f) return static_cast<int>(mrCancel);
      f->SetRows(2);
      f->SetColumns(2);
      return static_cast<int>(mrOk);
    });
    auto* insert = dynamic_cast<TCustomAction*>(world.Main->FindComponent("vlActionInsertTable"));
    ASSERT_NE(insert, nullptr);
    insert->Update();
    ASSERT_TRUE(insert->Execute());
    Application->ProcessMessages();
  }
  TVLTableItemInfo* table = nullptr;
  for (Integer i = 0; i < e->ItemCount(); ++i)
    if (auto* t = dynamic_cast<TVLTableItemInfo*>(e->GetItem(i))) table = t;
  ASSERT_NE(table, nullptr);
  table->Select(0, 0, 1, 0);
  j->EditorWindow->FocusEditor();
  Clipboard().SetAsText("pasted words");
  Application->ProcessMessages();
  // The commands of the Edit and Table menus that change nothing.
  const std::set<String> reading = {"vlActionCopy",           "vlActionSelectAll",       "vlActionFind",
                                    "vlActionFindNext",       "ActionGlobalFind",        "vlActionTableSelectTable",
                                    "vlActionTableSelectRows", "vlActionTableSelectCols", "vlActionTableSelectCell",
                                    "vlActionTableGrid"};
  std::vector<TBasicAction*> editing, greyed;
  TMenuItem* root = world.Main->MainMenu->Items();
  for (int i = 0; i < root->Count(); ++i) {
    const String caption = root->Items(i)->GetCaption();
    if (caption == "&Insert" || caption == "Fo&rmat") Commands(root->Items(i), greyed);
    if (caption == "&Edit" || caption == "T&able") Commands(root->Items(i), editing);
  }
  std::map<String, bool> before;
  for (TBasicAction* b : editing) {
    auto* a = dynamic_cast<TCustomAction*>(b);
    ASSERT_NE(a, nullptr);
    a->Update();
    before[a->GetName()] = a->GetEnabled();
    if (reading.count(a->GetName()) == 0) {
      greyed.push_back(a);
      // Enabled in the entry made writable: greyed below for its being
      // read-only (nothing to redo; no table inside a table's selection).
      EXPECT_TRUE(a->GetEnabled() || a->GetName() == "vlActionRedo" || a->GetName() == "vlActionInsertTable")
          << a->GetName() << " is greyed already";
    }
  }
  j->Document->ReadOnly = true;
  j->Document->Modified = false;
  j->EditorWindow->SyncFromDocument();
  UpdateReadOnlyState();
  Application->ProcessMessages();
  for (const char* name : {"vlActionFontBold", "vlActionFontItalic", "vlActionFontUnderline", "vlActionAlignLeft",
                           "vlActionAlignCenter", "vlActionAlignRight", "vlActionUndo", "vlActionRedo",
                           "ActionDateStamp", "ActionTimeStamp", "ActionDateTimeStamp", "vlActionCut", "vlActionPaste",
                           "vlActionPasteSpecial", "vlActionReplace", "vlActionTableInsertRowsAbove",
                           "vlActionTableMergeCells", "vlActionTableDeleteTable", "vlActionTableCellAllBorders",
                           "vlActionTableProperties"})
    EXPECT_NE(std::find_if(greyed.begin(), greyed.end(), [name](TBasicAction* a) { return a && a->GetName() == name; }),
              greyed.end())
        << name << " is not among the commands checked";
  for (TBasicAction* b : greyed) {
    auto* a = dynamic_cast<TCustomAction*>(b);
    ASSERT_NE(a, nullptr);
    a->Update();
    EXPECT_FALSE(a->GetEnabled()) << a->GetName();
  }
  for (TBasicAction* b : editing) {
    auto* a = static_cast<TCustomAction*>(b);
    if (reading.count(a->GetName()) == 0) continue;
    a->Update();
    EXPECT_EQ(a->GetEnabled(), before[a->GetName()]) << a->GetName() << " changes nothing";
  }
  // The tool bars' buttons and the context menu's items follow their commands.
  const auto isGreyed = [&greyed](TBasicAction* a) {
    return a && std::find(greyed.begin(), greyed.end(), a) != greyed.end();
  };
  for (TToolBar* bar : {world.Main->tbStandard, world.Main->tbFormat})
    for (int i = 0; i < bar->ButtonCount(); ++i) {
      if (isGreyed(bar->Buttons(i)->GetAction())) {
        EXPECT_FALSE(bar->Buttons(i)->GetEnabled()) << bar->Buttons(i)->GetName();
      }
    }
  TMenuItem* context = world.Main->PopupMenu1->Items();
  for (int i = 0; i < context->Count(); ++i) {
    TBasicAction* a = context->Items(i)->GetAction();
    if (isGreyed(a)) {
      EXPECT_FALSE(context->Items(i)->Handle()->isEnabled()) << a->GetName() << " in the context menu";
    }
  }
  const char* const inserted = "This entry is read-only: nothing can be inserted into it.";
  const char* const changed = "This entry is read-only: nothing in it can be changed.";
  const String entry = ContentOutline(*e->VLData());
  auto unchanged = [&] {
    EXPECT_EQ(ContentOutline(*e->VLData()), entry);
    EXPECT_FALSE(j->Document->Modified);
  };
  const struct {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* says;
  } keys[] = {
      {Qt::Key_K, Qt::ControlModifier, inserted},
      {Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier, inserted},
      {Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier, inserted},
      {Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, inserted},
      {Qt::Key_V, Qt::ControlModifier, inserted},
      {Qt::Key_B, Qt::ControlModifier, changed},
      {Qt::Key_I, Qt::ControlModifier, changed},
      {Qt::Key_U, Qt::ControlModifier, changed},
      {Qt::Key_Z, Qt::ControlModifier, changed},
      {Qt::Key_X, Qt::ControlModifier, changed},
  };
  for (const auto& k : keys) {
    SCOPED_TRACE(QKeySequence(static_cast<int>(k.mods) | k.key).toString().toStdString());
    TInteractionScript script;
    script.Answer(IDOK);
    QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : window;
    QTest::keyClick(focus, k.key, k.mods);
    Application->ProcessMessages();
    ASSERT_EQ(script.Shown.size(), 1u);
    EXPECT_EQ(script.Shown[0].Text, k.says);
    unchanged();
  }
  // The commands of the Edit and Table menus run while greyed (a menu item
  // clicked before its state was brought up to date).
  for (TBasicAction* b : greyed) {
    if (std::find(editing.begin(), editing.end(), b) == editing.end()) continue;
    SCOPED_TRACE(b->GetName());
    TInteractionScript script;
    script.Answer(IDOK);
    b->Execute();
    Application->ProcessMessages();
    ASSERT_EQ(script.Shown.size(), 1u) << "a dialog was offered, or nothing said";
    EXPECT_EQ(script.Shown[0].Kind, TInteractionKind::MessageBox);
    EXPECT_NE(std::string(script.Shown[0].Text).find("This entry is read-only"), std::string::npos);
    unchanged();
  }
  // The caret in a cell: the cell's editor is read-only with its entry.
  table->EditCell(1, 1);
  ASSERT_NE(table->GetInplaceEditor(), nullptr);
  table->GetInplaceEditor()->SetFocus();
  Application->ProcessMessages();
  for (const char* name : {"vlActionPaste", "vlActionPasteSpecial", "vlActionReplace", "vlActionTableInsertRowsBelow",
                           "vlActionTableDeleteCols", "vlActionTableCellVAlignBottom"}) {
    auto* a = dynamic_cast<TCustomAction*>(world.Main->FindComponent(name));
    ASSERT_NE(a, nullptr) << name;
    a->Update();
    EXPECT_FALSE(a->GetEnabled()) << name << " in a cell";
  }
  TInteractionScript script;
  script.Answer(IDOK);
  QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : window, Qt::Key_V, Qt::ControlModifier);
  Application->ProcessMessages();
  ASSERT_EQ(script.Shown.size(), 1u) << "Ctrl+V in a cell";
  EXPECT_EQ(script.Shown[0].Text, inserted);
  unchanged();
}

}  // namespace
