/*
 * Tests a simple combo box on a form. Clicking an item or setting the index fills its edit, and
 * setting text selects the item it matches. Entering and leaving its inner edit raise the combo's
 * own enter and exit events.
 */
#include "platform/gui/Forms.h"
#include "platform/gui/SimpleCombo.h"
#include "platform/gui/StdCtrls.h"

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(SimpleComboTest, ListClicksFillTheEditAndTypingSelectsTheMatch) {
  Application->Initialize();
  TForm form(nullptr);
  TSimpleComboBox combo(nullptr);
  combo.SetParent(&form);
  for (const char* s : {"Arial", "Courier New", "Times New Roman"}) combo.Items().Add(s);
  EXPECT_EQ(combo.GetItemIndex(), -1);
  EXPECT_EQ(combo.GetText(), "");
  int clicks = 0, changes = 0;
  combo.OnClick = [&](TObject*) { ++clicks; };
  combo.OnChange = [&](TObject*) { ++changes; };
  combo.ClickItem(1);
  EXPECT_EQ(combo.GetText(), "Courier New");
  EXPECT_EQ(combo.GetItemIndex(), 1);
  EXPECT_EQ(clicks, 1);
  struct Case {
    const char* text;
    int index;
  };
  // Matching ignores case but needs the whole item: "Tim" is only the start of "Times New Roman",
  // so no item is selected. The text stays exactly as set.
  const Case cases[] = {{"times new roman", 2}, {"Tim", -1}, {"ARIAL", 0}, {"", -1}};
  for (const Case& c : cases) {
    combo.SetText(c.text);
    EXPECT_EQ(combo.GetItemIndex(), c.index) << c.text;
    EXPECT_EQ(combo.GetText(), c.text);
  }
  combo.SetItemIndex(2);
  EXPECT_EQ(combo.GetText(), "Times New Roman");
  combo.SetItemIndex(-1);
  EXPECT_EQ(combo.GetText(), "Times New Roman");  // the text stays
  combo.Items().Clear();
  EXPECT_EQ(combo.Items().Count(), 0);
  EXPECT_EQ(changes, 0);  // only typing changes, not code
}

// The focus sits in the edit inside the combo: its coming and going is the
// combo's (a dialog acts on what was typed when the user leaves the field).
TEST(SimpleComboTest, TheFocusInItsEditEntersAndLeavesTheCombo) {
  Application->Initialize();
  TForm form(nullptr);
  TSimpleComboBox combo(&form);
  combo.SetParent(&form);
  TEdit other(&form);
  other.SetParent(&form);
  other.SetTop(130);
  std::vector<String> log;
  combo.OnEnter = [&](TObject*) { log.push_back("enter " + combo.GetText()); };
  combo.OnExit = [&](TObject*) { log.push_back("exit " + combo.GetText()); };
  form.Show();
  QWidget* window = WidgetOf(&form)->window();
  window->activateWindow();
  // The focus checks below need the window active. The one-minute bound keeps a failing run from
  // hanging.
  ASSERT_TRUE(QTest::qWaitForWindowActive(window, 60000));
  other.SetFocus();
  // Earlier focus moves are dropped from the log, so only the combo's enter with empty text and
  // its exit with "36" remain.
  log.clear();
  combo.SetFocus();
  ASSERT_TRUE(combo.Focused());
  combo.SetText("36");
  other.SetFocus();
  ASSERT_TRUE(other.Focused());
  EXPECT_EQ(log, (std::vector<String>{"enter ", "exit 36"}));
  form.Hide();
}

}  // namespace
