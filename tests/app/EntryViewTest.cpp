// The entry's caret in the journal window as its user meets it: the view
// scrolls sideways to show it; a lock and the password bring it back where
// it stood, also in a cell three tables deep; and a paragraph's background
// in a cell stays painted while that cell is edited.
#include "TableWindowSupport.h"
#include "WindowSeamSupport.h"

#include "actions/VLActionsColor.h"
#include "actions/VLActionsFind.h"
#include "actions/VLActionsPara.h"
#include "actions/VLActionsParaDlg.h"
#include "app/QYAutoSave.h"
#include "app/QYEntryTree.h"
#include "app/QYPassword.h"
#include "app/QYPrintPreview.h"
#include "app/QYProfile.h"
#include "platform/db/DBPassword.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Printers.h"
#include "richtext/view/VLCopy.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace {

const String kPassword = "Caret;Key-4";

struct TCaretWindow : qytest::TWindowMouseOn<qytest::TDiaryWindow> {
  using TWindowMouseOn::TWindowMouseOn;
  std::vector<TVLTableInplaceEdit*> Cells() const { return qytest::CellEditorChain(Edit()); }

  // Open on the cover, the password typed, as the user does after a lock.
  bool OpenFromCover() {
    TInteractionScript script;
    script.Do([](TInteraction& r) { return qytest::AnswerPasswordDialog(r, kPassword); });
    for (int i = 0; i < 3; ++i) script.Answer(IDOK);
    QTest::mouseClick(WidgetOf(Main->pbOpenQuillory), Qt::LeftButton);
    return Settle();
  }

  // The entry's scroll bar of one direction, when shown.
  QScrollBar* Bar(Qt::Orientation o) const {
    for (QScrollBar* b : ClientWidgetOf(Edit())->parentWidget()->findChildren<QScrollBar*>())
      if (b->orientation() == o && b->isVisible()) return b;
    return nullptr;
  }

  // Where the caret stands in the entry's view (its client area), whichever
  // editor holds it; empty when it lies outside it.
  std::string CaretOutOfSight() const {
    TCustomVellumEdit* e = Innermost();
    TPoint p;
    if (!e->EditData()->GetCaretClientPoint(p)) return "no caret";
    QWidget* view = ClientWidgetOf(Edit());
    const QPoint at = view->mapFromGlobal(ClientWidgetOf(e)->mapToGlobal(QPoint(p.X, p.Y)));
    if (QRect(QPoint(0, 0), view->size()).contains(at)) return std::string();
    return "the caret at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + " of a view " +
           std::to_string(view->width()) + "x" + std::to_string(view->height()) + " scrolled to " +
           std::to_string(Edit()->EditData()->GetHOffset());
  }

  // Empty when the line the caret stands on (in the innermost editor)
  // shows whole in the entry's view; else where it lies.
  std::string CaretLineCut() const {
    TCustomVellumEdit* e = Innermost();
    TVLEditVLData& d = *e->EditData();
    if (d.CaretDrawItemNo < 0 || d.CaretDrawItemNo >= d.DrawItems.Count()) return "no caret";
    const TVLDrawLineInfo& line = *d.DrawItems[d.CaretDrawItemNo];
    QWidget* view = ClientWidgetOf(Edit());
    const int top =
        view->mapFromGlobal(ClientWidgetOf(e)->mapToGlobal(QPoint(0, static_cast<int>(line.Top - d.GetVOffset())))).y();
    if (top >= 0 && top + line.Height <= view->height()) return std::string();
    return "the caret's line at " + std::to_string(top) + ".." + std::to_string(top + line.Height) + " of a view " +
           std::to_string(view->height()) + " high, scrolled by steps of " +
           std::to_string(Edit()->GetVSmallStep()) + " in a document " +
           std::to_string(Edit()->EditData()->DocumentHeight) + " high";
  }

  // A table of one row wider than the view (its cells hold long words),
  // after a first line "first"; the caret in its last cell.
  bool WideTable() {
    if (!Type("first") || !Key(Qt::Key_Return) || !InsertTable(1, 3)) return false;
    for (int c = 0; c < 3; ++c) {
      if (c > 0 && !Key(Qt::Key_Tab)) return false;
      if (!Type(std::string(c == 2 ? "far" : "wide") + std::string(40, 'm'))) return false;
    }
    return Bar(Qt::Horizontal) != nullptr;
  }
  // From the far cell of the wide table back to the first cell's start by
  // the keyboard, which shows the view unscrolled; else what failed.
  std::string ToFirstCell() {
    if (!Key(Qt::Key_Tab, Qt::ShiftModifier) || !Key(Qt::Key_Tab, Qt::ShiftModifier) || !Key(Qt::Key_Home))
      return "Shift+Tab";
    return Edit()->EditData()->GetHOffset() == 0 ? "" : "the first cell left the view scrolled";
  }

  // The wheel turned over the middle of the entry's view, notches down
  // (up when negative).
  bool Wheel(int notches) {
    QWidget* view = ClientWidgetOf(Edit());
    for (int i = 0; i < std::abs(notches); ++i) {
      const QPoint at(view->width() / 2, view->height() / 2);
      QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, notches > 0 ? -120 : 120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(view, &wheel);
      if (!Settle()) return false;
    }
    return true;
  }
  // A press on a scroll bar's trough just before its end (below or right of
  // its slider), clicked `times`.
  bool TroughClicks(Qt::Orientation o, int times) {
    for (int i = 0; i < times; ++i) {
      QScrollBar* bar = Bar(o);
      if (!bar) return false;
      const QPoint at = o == Qt::Vertical ? QPoint(bar->width() / 2, bar->height() - bar->width() - 4)
                                          : QPoint(bar->width() - bar->height() - 4, bar->height() / 2);
      if (!WindowClick(bar->mapToGlobal(at))) return false;
    }
    return true;
  }
  // The screen point just past the end of the entry's line that holds the
  // text item `text` (none: an empty point).
  QPoint PastLineOf(const std::string& text) const {
    TVLEditVLData& d = *Edit()->EditData();
    for (Integer i = 0; i < d.GetItemCount(); ++i)
      if (d.GetItemStyle(i) >= 0 && ItemText(d, i) == text) {
        const TVLDrawLineInfo* li = d.DrawItems[d.GetItem(i)->DrawItemNo];
        return ClientWidgetOf(Edit())->mapToGlobal(
            QPoint(li->Left - d.GetHOffset() + li->Width + 12, li->Top - d.GetVOffset() + li->Height / 2));
      }
    return QPoint();
  }
  static std::string ItemText(TCustomVLData& d, Integer i) {
    return d.GetItem(i)->IsUnicode() ? WideToUtf8(RawUnicodeToWideString(d.GetItemTextA(i)))
                                     : std::string(d.GetItemTextA(i));
  }

  // The entry's text pasted from an RTF file of the test data.
  bool PasteRTF(const char* file) {
    Clipboard().Clear();
    Clipboard().SetData(RegisterClipboardFormat(RTFClipboardFormatName),
                        qytest::ReadFileBytes(qytest::SourceDir() / "tests/app/data" / file));
    return Menu("vlActionPaste");
  }
  // The line holding the text item `text` in the document of `d`,
  // searched through the closed cells of its tables at any depth, in the
  // coordinates of that document.
  static bool TextLine(TCustomVLFormattedData& d, const std::string& text, QRect& line) {
    for (Integer n = 0; n < d.DrawItems.Count(); ++n) {
      const TVLDrawLineInfo* li = d.DrawItems[n];
      if (auto* t = dynamic_cast<TVLTableItemInfo*>(d.GetItem(li->ItemNo))) {
        for (Integer r = 0; r < t->RowCount(); ++r)
          for (Integer c = 0; c < t->ColCount(); ++c)
            if (TVLTableCellData* cell = t->GetCell(r, c); cell && TextLine(*cell, text, line)) {
              line.translate(li->Left + cell->Left, li->Top + cell->Top + cell->GetVAlignOffset());
              return true;
            }
      } else if (d.GetItemStyle(li->ItemNo) >= 0 && ItemText(d, li->ItemNo) == text) {
        line = QRect(li->Left, li->Top, li->Width, li->Height);
        return true;
      }
    }
    return false;
  }
  // That line in the entry's view as it is scrolled now (an empty one
  // when not found).
  QRect InView(const std::string& text) const {
    QRect line;
    // In the innermost cell editor open, else in the entry's document and
    // its closed cells.
    if (TCustomVellumEdit* inner = Innermost(); inner != Edit() && TextLine(*inner->EditData(), text, line)) {
      const TPoint origin = ClientOriginOf(inner);
      const QPoint at = ClientWidgetOf(Edit())->mapFromGlobal(
          ClientWidgetOf(inner)->mapToGlobal(QPoint(line.left() + origin.X, line.top() + origin.Y)));
      return QRect(at, line.size());
    }
    TVLEditVLData& d = *Edit()->EditData();
    if (!TextLine(d, text, line)) return QRect();
    const TPoint origin = ClientOriginOf(Edit());
    return line.translated(origin.X - d.GetHOffset(), origin.Y - d.GetVOffset());
  }
  // The end of that line (`dx` pixels into it from its start when given),
  // half down it, on the screen.
  QPoint OnScreen(const std::string& text, int dx = -1) const {
    const QRect line = InView(text);
    if (line.isEmpty()) return QPoint();
    return ClientWidgetOf(Edit())->mapToGlobal(
        QPoint(dx < 0 ? line.right() : line.left() + dx, line.top() + line.height() / 2));
  }
  // The open cell editors (the table's item in the text around it and the
  // cell of each) and the caret of the innermost editor: no addresses, so
  // an entry read again compares equal when its carets are back in place.
  std::string CaretPlace() const {
    std::string place;
    TCustomVellumEdit* around = Edit();
    for (TVLTableInplaceEdit* c : Cells()) {
      place += std::to_string(around->EditData()->GetItemNo(c->Table)) + " " + std::to_string(c->Row) + "," +
               std::to_string(c->Col) + " > ";
      around = c;
    }
    TVLEditVLData& d = *Innermost()->EditData();
    place += std::to_string(d.GetCaretItemNo()) + ":" + std::to_string(d.GetCaretOffset());
    if (d.SelectionExists()) {
      Integer s, so, e, eo;
      d.GetSelectionBounds(s, so, e, eo, false);
      place += " selecting " + std::to_string(s) + ":" + std::to_string(so) + " to " + std::to_string(e) + ":" +
               std::to_string(eo);
    }
    if (auto* t = dynamic_cast<TVLTableItemInfo*>(d.ActiveItem.Get()); t && t->CellsSelected())
      place += " cells " + std::to_string(t->SelStartRow) + "," + std::to_string(t->SelStartCol) + " to " +
               std::to_string(t->SelRowOffset) + "," + std::to_string(t->SelColOffset);
    return place;
  }
};

// Placing the caret shows it, sideways too: typing past the window's edge
// in a line that does not wrap, Home on the first line of an entry
// scrolled right over a wide table, Ctrl+Home after a far cell scrolled the
// view, a click in the selection past the end of a line scrolled away,
// moving into a far cell of a wide table, Backspace after a wide
// table (which selects it and shows it from its left edge), Select All from
// a cell (the caret goes to the selection's end), Right onto a table taller
// than the view (the caret as tall as the table shows its top), the view
// narrowed under a caret it showed, and spaces typed at the end of a full
// line of the entry or of a cell (they hang past the edge; the caret stays
// on it).
TEST(EntryView, TheViewScrollsSidewaysToShowTheCaret) {
  // The steps before the letter; what went wrong on the way, "" when none.
  struct Case {
    const char* name;
    std::function<std::string(TCaretWindow&)> act;
    std::string typedWhere;  // where the letter "x" must land
  };
  const Case cases[] = {
      {"a line without wrapping typed past the edge",
       [](TCaretWindow& w) -> std::string {
         if (!w.Menu("vlActionWordWrap")) return "no Word Wrap";
         for (int i = 0; i < 30; ++i)
           if (!w.Type("word" + std::to_string(i) + " ")) return "typing";
         return w.Bar(Qt::Horizontal) ? "" : "no horizontal scroll bar";
       },
       "word29 x"},
      {"Home on the first line, the view scrolled right",
       [](TCaretWindow& w) -> std::string {
         if (!w.WideTable()) return "no wide table";
         // The view taken right by its scroll bar; a click on the first
         // line (past its end), then Home.
         w.Bar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderToMaximum);
         if (!w.Settle() || w.Edit()->EditData()->GetHOffset() == 0) return "not scrolled right";
         TVLEditVLData& d = *w.Edit()->EditData();
         const TVLDrawLineInfo* first = d.DrawItems[0];
         QWidget* view = ClientWidgetOf(w.Edit());
         const QPoint line(view->width() / 2, first->Top + first->Height / 2 - d.GetVOffset());
         if (!w.WindowClick(view->mapToGlobal(line)) || !w.Cells().empty()) return "the click";
         return w.Key(Qt::Key_Home) ? "" : "Home";
       },
       "xfirst"},
      {"a click in the selection past the end of the first line, the view scrolled right",
       [](TCaretWindow& w) -> std::string {
         if (!w.WideTable()) return "no wide table";
         // All selected; the click on the first line starts no drag and
         // puts the caret at the line's end, left of the view.
         if (!w.Key(Qt::Key_A, Qt::ControlModifier) || !w.Cells().empty()) return "Ctrl+A";
         w.Bar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderToMaximum);
         TVLEditVLData& d = *w.Edit()->EditData();
         if (!w.Settle() || d.GetHOffset() < 200) return "not scrolled right";
         const TVLDrawLineInfo* first = d.DrawItems[0];
         QWidget* view = ClientWidgetOf(w.Edit());
         const QPoint line(view->width() / 2, first->Top + first->Height / 2 - d.GetVOffset());
         if (!w.WindowClick(view->mapToGlobal(line)) || !w.Cells().empty()) return "the click";
         return d.SelectionExists() ? "the click left text selected" : "";
       },
       "firstx"},
      {"Ctrl+Home after a far cell scrolled the view",
       [](TCaretWindow& w) -> std::string {
         if (!w.WideTable()) return "no wide table";
         if (w.Edit()->EditData()->GetHOffset() == 0) return "the far cell left the view unscrolled";
         return w.Key(Qt::Key_Home, Qt::ControlModifier) && w.Cells().empty() ? "" : "Ctrl+Home";
       },
       "xfirst"},
      {"Tab into the far cell of a wide table",
       [](TCaretWindow& w) -> std::string {
         if (!w.WideTable()) return "no wide table";
         // To the first cell's start, then to the far cell by the keyboard.
         if (const std::string failed = w.ToFirstCell(); !failed.empty()) return failed;
         return w.Key(Qt::Key_Tab) && w.Key(Qt::Key_Tab) && w.Key(Qt::Key_End) ? "" : "Tab";
       },
       "far" + std::string(40, 'm') + "x"},
      {"Backspace after a wide table selects it",
       [](TCaretWindow& w) -> std::string {
         if (!w.WideTable()) return "no wide table";
         // Out of the far cell past its end: the caret after the table.
         if (!w.Key(Qt::Key_End) || !w.Key(Qt::Key_Right) || !w.Cells().empty()) return "out of the table";
         if (!w.Key(Qt::Key_Backspace)) return "Backspace";
         return w.Edit()->EditData()->SelectionExists() ? "" : "the table not selected";
       },
       "first|x"},
      {"Select All from the first cell of a wide table",
       [](TCaretWindow& w) -> std::string {
         if (!w.WideTable()) return "no wide table";
         if (const std::string failed = w.ToFirstCell(); !failed.empty()) return failed;
         // The caret goes to the selection's end, not beside the table the
         // closed cell editor leaves it at.
         return w.Key(Qt::Key_A, Qt::ControlModifier) && w.Cells().empty() ? "" : "Ctrl+A";
       },
       "x"},
      {"Right onto a table taller than the view, from the line above it at the view's bottom",
       [](TCaretWindow& w) -> std::string {
         if (!w.Type("first")) return "typing";
         for (int i = 0; i < 30; ++i)
           if (!w.Key(Qt::Key_Return) || !w.Type("line" + std::to_string(i))) return "typing";
         if (!w.Key(Qt::Key_Return) || !w.InsertTable(1, 1)) return "no table";
         for (int i = 0; i < 40; ++i)
           if (!w.Type("tall" + std::to_string(i)) || !w.Key(Qt::Key_Return)) return "typing in the cell";
         if (!w.Key(Qt::Key_Home, Qt::ControlModifier) || !w.Cells().empty()) return "Ctrl+Home";
         TVLEditVLData& d = *w.Edit()->EditData();
         // Down to the last line before the table: the view follows it.
         for (int i = 0; i < 30; ++i)
           if (!w.Key(Qt::Key_Down)) return "Down";
         if (d.GetVOffset() == 0) return "not scrolled down";
         if (!w.Key(Qt::Key_End) || !w.Key(Qt::Key_Right)) return "Right";
         return w.Cells().empty() && d.CaretHeight > d.GetHeight() ? "" : "the caret is not beside the table";
       },
       "line29|x|[tall0"},
      {"the view taken a step right by the scroll bar, then Right in the first cell",
       [](TCaretWindow& w) -> std::string {
         if (!w.WideTable()) return "no wide table";
         if (const std::string failed = w.ToFirstCell(); !failed.empty()) return failed;
         w.Bar(Qt::Horizontal)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
         if (!w.Settle() || w.Edit()->EditData()->GetHOffset() == 0) return "the arrow did not scroll";
         if (!w.Key(Qt::Key_Right) || w.Cells().size() != 1) return "Right";
         const Integer h = w.Edit()->EditData()->GetHOffset();
         return h == 0 ? "" : "the view stays " + std::to_string(h) + " pixels right of the left edge";
       },
       "wxide"},
      {"the view narrowed by the entry tree, the caret near its right edge",
       [](TCaretWindow& w) -> std::string {
         if (!w.Menu("vlActionWordWrap")) return "no Word Wrap";
         const int width = ClientWidgetOf(w.Edit())->width();
         TVLEditVLData& d = *w.Edit()->EditData();
         for (int i = 0; d.CaretX < width * 7 / 8; ++i)
           if (i > 200 || !w.Type("word" + std::to_string(i) + " ")) return "typing";
         if (d.GetHOffset() != 0) return "scrolled before the tree shows";
         if (!w.Menu("ActionHideShowEntryTree") || ClientWidgetOf(w.Edit())->width() >= width) return "the tree";
         return "";
       },
       " x"},
      {"spaces typed after the last word of a full line",
       [](TCaretWindow& w) -> std::string {
         TVLEditVLData& d = *w.Edit()->EditData();
         for (int i = 0; d.CaretX < d.GetWidth() * 7 / 8; ++i)
           if (i > 200 || !w.Type("word" + std::to_string(i) + " ")) return "typing";
         return w.Type(std::string(40, ' ')) ? "" : "typing spaces";
       },
       std::string(40, ' ') + "x"},
      {"spaces typed after the last word of a cell's full line",
       [](TCaretWindow& w) -> std::string {
         if (!w.Type("first") || !w.Key(Qt::Key_Return) || !w.InsertTable(1, 1)) return "no table";
         TVLEditVLData& d = *w.Innermost()->EditData();
         for (int i = 0; d.CaretX < d.GetWidth() * 7 / 8; ++i)
           if (i > 200 || !w.Type("word" + std::to_string(i) + " ")) return "typing";
         return w.Type(std::string(40, ' ')) ? "" : "typing spaces";
       },
       std::string(40, ' ') + "x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCaretWindow w;
    ASSERT_EQ(c.act(w), "") << w.Shown();
    EXPECT_EQ(w.CaretOutOfSight(), "");
    ASSERT_TRUE(w.Type("x"));
    EXPECT_NE(w.Shown().find(c.typedWhere), std::string::npos) << w.Shown();
    EXPECT_EQ(w.CaretOutOfSight(), "") << "after typing";
  }
}

// A cell edited, its caret at the end of the cell's first line, then the
// view scrolled away from it by the wheel or by the scroll bar's trough
// until the caret is wholly out of sight: a press anywhere in the view
// lands where the pointer is (a line of the entry past its end, an empty
// cell of the same table, a cell beside the edited one) and the view stays
// where it was; the letter typed next goes there.
TEST(EntryView, APressAfterScrollingAwayFromTheEditedCellLandsUnderThePointer) {
  enum class TScroll { Wheel, Trough };
  enum class TTarget { Line, EmptyCell, CellBeside };
  struct Case {
    const char* name;
    TScroll scroll;
    TTarget target;
  };
  const Case cases[] = {
      {"the wheel, then a line of the entry", TScroll::Wheel, TTarget::Line},
      {"the scroll bar's trough, then a line of the entry", TScroll::Trough, TTarget::Line},
      {"the wheel, then an empty cell of a tall table", TScroll::Wheel, TTarget::EmptyCell},
      {"the wheel, then the cell below the edited one", TScroll::Wheel, TTarget::CellBeside},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCaretWindow w;
    ASSERT_TRUE(w.Type("first"));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    ASSERT_TRUE(w.InsertTable(2, 2));
    ASSERT_TRUE(w.Type("cellX"));
    if (c.target != TTarget::Line) {
      // The first cell taller than the view: its first line leaves it while
      // the second row is still to be seen.
      for (int i = 0; i < 50; ++i) ASSERT_TRUE(w.Key(Qt::Key_Return) && w.Type("c" + std::to_string(i)));
    }
    ASSERT_TRUE(w.Key(Qt::Key_End, Qt::ControlModifier));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    for (int i = 1; i <= 40; ++i) {
      ASSERT_TRUE((i == 1 || w.Key(Qt::Key_Return)) && w.Type("tl " + std::to_string(i)));
    }
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    TVLTableItemInfo* t = qytest::FirstTableIn(w.Edit());
    ASSERT_NE(t, nullptr);
    {
      // A click on the cell's first line, then End.
      TVLEditVLData& d = *w.Edit()->EditData();
      const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
      const TVLTableCellData* cell = t->GetCell(0, 0);
      const QPoint first(li->Left - d.GetHOffset() + cell->Left + t->CellPadding + 2,
                         li->Top - d.GetVOffset() + cell->Top + t->CellPadding + 4);
      ASSERT_TRUE(w.WindowClick(ClientWidgetOf(w.Edit())->mapToGlobal(first)));
    }
    ASSERT_EQ(w.Cells().size(), 1u);
    ASSERT_TRUE(w.Key(Qt::Key_End));
    ASSERT_EQ(w.Cells().size(), 1u);
    ASSERT_EQ(qytest::DocumentText(*w.Innermost()->VLData()).substr(0, 5), "cellX");
    ASSERT_EQ(w.CaretOutOfSight(), "");
    TVLEditVLData& d = *w.Edit()->EditData();
    const QWidget* view = ClientWidgetOf(w.Edit());
    // Scrolled on until the caret is out of sight, and the target in it.
    QPoint target;
    int hidden = 0;
    for (int turns = 0; turns < 40; ++turns) {
      target = c.target == TTarget::Line
                   ? w.PastLineOf("tl 20")
                   : qytest::CellPointOnScreen(w.Edit(), t, 1, c.target == TTarget::EmptyCell ? 1 : 0);
      const QPoint local = view->mapFromGlobal(target);
      const bool shown = local.y() > 0 && local.y() < view->height() - 20;
      // Wholly out of sight: a notch past the first view without it.
      if (w.CaretOutOfSight() != "" && shown && turns > 0 && hidden++ > 0) break;
      ASSERT_TRUE(c.scroll == TScroll::Wheel ? w.Wheel(1) : w.TroughClicks(Qt::Vertical, 1));
    }
    ASSERT_NE(w.CaretOutOfSight(), "") << "the view never left the caret";
    ASSERT_EQ(w.Cells().size(), 1u) << "the scroll closed the cell editor";
    const Integer top = d.GetVOffset();
    ASSERT_TRUE(w.WindowClick(target));
    EXPECT_EQ(d.GetVOffset(), top) << "the press moved the view";
    ASSERT_TRUE(w.Type("M"));
    switch (c.target) {
      case TTarget::Line:
        EXPECT_NE(w.Shown().find("tl 20M"), std::string::npos) << w.Shown();
        break;
      case TTarget::EmptyCell:
      case TTarget::CellBeside: {
        const Integer col = c.target == TTarget::EmptyCell ? 1 : 0;
        ASSERT_EQ(w.Cells().size(), 1u) << w.Shown();
        EXPECT_EQ(std::make_pair(w.Cells()[0]->Row, w.Cells()[0]->Col), std::make_pair(Integer(1), col)) << w.Shown();
        EXPECT_EQ(qytest::DocumentText(*w.Innermost()->VLData()), "M") << w.Shown();
        break;
      }
    }
  }
}

// The entry with a table three deep in a cell above forty lines (pasted
// as RTF); a click at the end of a paragraph of the entry, of a cell, of a
// cell two or three tables deep, and a letter typed there; then the wheel
// turned 40 notches down, away from the caret. A step that moves no caret
// leaves the view where the wheel took it and the caret where it was: what
// the user did not ask for (the automatic save's minutes run out, the
// lock's countdown ticking, the keyboard gone to another window and back,
// a dialog opened and cancelled), and the commands given by their keys as
// the window system hands them over (Ctrl+S, Ctrl+C, Ctrl+P printed or
// cancelled in the print window, which takes the keyboard while Ctrl is
// still down, the entry tree shown
// and hidden by Ctrl+Shift+E, Ctrl+H then Alt+O on the cover, also with
// the view at the entry's end (scrolled sideways, a long word kept in a
// cell) or the month calendar beside it, or the
// caret among spaces that a line's end of the wider covered entry
// swallows), by the
// menu or by the tool bar, Preferences closed with OK, and Lock then Open
// with the password (the entry read again). The keys then
// still reach the caret's editor, and a click on the row of "tl 39" puts
// the next letter there.
TEST(EntryView, StepsThatMoveNoCaretLeaveTheViewWhereItWas) {
  enum class TStep { Save, Countdown, OtherWindow, Dialog, SaveKey, CopyKey, TreeKeys, SaveMenu, SaveButton,
                     PreferencesOk, HideOpen, SaveCopy, LockOpen, FindNothing, PrintKey, PrintCancelled, DayAndBack,
                     DayAndBackCalendar, Today, Pack };
  enum class TSelect { Usual, BoldBackwards, LineFromItsStart, UpAcrossParagraphs, All, AmongSpaces };
  struct Case {
    const char* name;
    const char* paragraph;
    size_t depth;
    TStep step;
    // The wheel's notches down (up when negative), the line clicked after,
    // the month calendar shown beside the entry, the notches down that
    // bring the paragraph into view first, the cell selected by Select
    // Cell after the letter.
    int notches = 40;
    const char* target = "tl 39";
    bool calendar = false;
    int reach = 0;
    bool cell = false;
    // A word wider than the view typed after the letter and split by a
    // space, the view then scrolled as far right as it goes.
    bool wide = false;
    // A word wider than the window typed into the cell and taken out again
    // before the letter.
    bool wideWord = false;
    // The selection made before the step: the copy, lock and day steps
    // select the letter before the caret (Shift+Left); the others are
    // made as named.
    TSelect select = TSelect::Usual;
    // A space and a word wider than the window typed into the cell after
    // the letter and left there: the entry stays wider than its view.
    bool keptWord = false;
  };
  const Case cases[] = {
      {"the entry's text, saved", "first line", 0, TStep::Save},
      {"a cell, saved", "cellX", 1, TStep::Save},
      {"two tables deep, saved", "nestB end", 2, TStep::Save},
      {"three tables deep, saved", "deepA", 3, TStep::Save},
      {"three tables deep, the countdown", "deepA", 3, TStep::Countdown},
      {"two tables deep, another window and back", "nestB end", 2, TStep::OtherWindow},
      {"three tables deep, another window and back", "deepA", 3, TStep::OtherWindow},
      {"three tables deep, a dialog cancelled", "deepA", 3, TStep::Dialog},
      {"the entry's text, Ctrl+S", "first line", 0, TStep::SaveKey},
      {"a cell, Ctrl+S", "cellX", 1, TStep::SaveKey},
      {"two tables deep, Ctrl+S", "nestB end", 2, TStep::SaveKey},
      {"three tables deep, Ctrl+S", "deepA", 3, TStep::SaveKey},
      {"a cell, Ctrl+C", "cellX", 1, TStep::CopyKey},
      {"three tables deep, Ctrl+C", "deepA", 3, TStep::CopyKey},
      {"a cell, Ctrl+Shift+E twice", "cellX", 1, TStep::TreeKeys},
      {"three tables deep, Ctrl+Shift+E twice", "deepA", 3, TStep::TreeKeys},
      {"three tables deep, File > Save", "deepA", 3, TStep::SaveMenu},
      {"two tables deep, the Save button", "nestB end", 2, TStep::SaveButton},
      {"the entry's text, Preferences OK", "first line", 0, TStep::PreferencesOk},
      {"a cell, Preferences OK", "cellX", 1, TStep::PreferencesOk},
      {"three tables deep, Preferences OK", "deepA", 3, TStep::PreferencesOk},
      {"the entry's text, Ctrl+H then Alt+O", "first line", 0, TStep::HideOpen},
      {"a cell, Ctrl+H then Alt+O", "cellX", 1, TStep::HideOpen},
      {"three tables deep, Ctrl+H then Alt+O", "deepA", 3, TStep::HideOpen},
      {"a cell, the view at the entry's end, Ctrl+H then Alt+O", "cellX", 1, TStep::HideOpen, 200, "bl 28"},
      {"a cell that a long word widened and gave back, the view at the entry's end, Ctrl+H then Alt+O", "cellX", 1,
       TStep::HideOpen, 200, "bl 28", false, 0, false, false, true},
      {"two tables deep, the month calendar shown, Ctrl+H then Alt+O", "nestB end", 2, TStep::HideOpen, 40, "tl 39",
       true},
      {"a cell that a long word widened and keeps, the view at the entry's end, Ctrl+H then Alt+O", "cellX", 1,
       TStep::HideOpen, 200, "bl 28", false, 0, false, false, false, TSelect::Usual, true},
      {"a cell that a long word widened and keeps, the view at the entry's end, Lock then Open", "cellX", 1,
       TStep::LockOpen, 200, "bl 28", false, 0, false, false, false, TSelect::Usual, true},
      {"a cell below the view, Ctrl+Shift+E twice", "otherB", 1, TStep::TreeKeys, -40, "tl 5", false, 30},
      {"a cell, Save a Copy", "cellX", 1, TStep::SaveCopy},
      {"three tables deep, Save a Copy", "deepA", 3, TStep::SaveCopy},
      {"the entry's text, Find that finds nothing", "first line", 0, TStep::FindNothing},
      {"a cell, Find that finds nothing", "cellX", 1, TStep::FindNothing},
      {"three tables deep, Find that finds nothing", "deepA", 3, TStep::FindNothing},
      {"the entry's text, Lock then Open", "first line", 0, TStep::LockOpen},
      {"a cell, Lock then Open", "cellX", 1, TStep::LockOpen},
      {"three tables deep, Lock then Open", "deepA", 3, TStep::LockOpen},
      {"a cell, Ctrl+P printed", "cellX", 1, TStep::PrintKey},
      {"three tables deep, Ctrl+P printed", "deepA", 3, TStep::PrintKey},
      {"a cell below the view, Ctrl+P printed", "otherB", 1, TStep::PrintKey, -40, "tl 5", false, 30},
      {"two tables deep, Ctrl+P cancelled", "nestB end", 2, TStep::PrintCancelled},
      {"the entry's text, Alt+N then Alt+P", "first line", 0, TStep::DayAndBack},
      {"a cell, Alt+N then Alt+P", "cellX", 1, TStep::DayAndBack},
      {"three tables deep, Alt+N then Alt+P", "deepA", 3, TStep::DayAndBack},
      {"two tables deep, the month calendar's next day and back", "nestB end", 2, TStep::DayAndBackCalendar},
      {"the entry's text, Alt+T on today", "first line", 0, TStep::Today},
      {"three tables deep, Alt+T on today", "deepA", 3, TStep::Today},
      {"a cell, Pack and Regenerate Indexes", "cellX", 1, TStep::Pack},
      // The block of cells stays selected, not a caret beside its table.
      {"a cell selected, Alt+N then Alt+P", "cellX", 1, TStep::DayAndBack, 40, "tl 39", false, 0, true},
      {"a cell selected three deep, Alt+T on today", "deepA", 3, TStep::Today, 40, "tl 39", false, 0, true},
      {"a cell selected, Pack and Regenerate Indexes", "cellX", 1, TStep::Pack, 40, "tl 39", false, 0, true},
      {"a cell selected two deep, Lock then Open", "nestB end", 2, TStep::LockOpen, 40, "tl 39", false, 0, true},
      {"a cell selected, Ctrl+H then Alt+O", "cellX", 1, TStep::HideOpen, 40, "tl 39", false, 0, true},
      {"the entry's text, a word wider than the view split, scrolled sideways, Alt+N then Alt+P", "first line", 0,
       TStep::DayAndBack, 40, "tl 39", false, 0, false, true},
      // Selected backwards up to the start of a run of another style (the
      // caret names the end of the run before it), forwards from a line's
      // start, back over a paragraph's end, and all of the entry after a
      // cell was selected: the selection comes back as it was.
      {"the entry's text, the last letters made bold selected backwards, Alt+N then Alt+P", "first line", 0,
       TStep::DayAndBack, 40, "tl 39", false, 0, false, false, false, TSelect::BoldBackwards},
      {"two tables deep, the last letters made bold selected backwards, Lock then Open", "nestB end", 2,
       TStep::LockOpen, 40, "tl 39", false, 0, false, false, false, TSelect::BoldBackwards},
      {"three tables deep, the last letters made bold selected backwards, Alt+N then Alt+P", "deepA", 3,
       TStep::DayAndBack, 40, "tl 39", false, 0, false, false, false, TSelect::BoldBackwards},
      {"a cell, its line selected from its start, Lock then Open", "cellX", 1, TStep::LockOpen, 40, "tl 39", false,
       0, false, false, false, TSelect::LineFromItsStart},
      {"the entry's text, selected up over a paragraph's end, Alt+N then Alt+P", "tl 5", 0, TStep::DayAndBack, 40,
       "tl 39", false, 0, false, false, false, TSelect::UpAcrossParagraphs},
      {"a cell selected, then Ctrl+A (the caret at the entry's end), Alt+N then Alt+P", "cellX", 1, TStep::DayAndBack,
       -200, "tl 5", false, 0, true, false, false, TSelect::All},
      {"the entry's text, the caret among spaces a line's end swallows with the cover up, the month calendar shown, "
       "Ctrl+H then Alt+O", "first line", 0, TStep::HideOpen, 40, "tl 39", true, 0, false, false, false,
       TSelect::AmongSpaces},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool locks = c.step == TStep::LockOpen;
    TCaretWindow w([locks] {
      if (!locks) return;
      RestructureTablePassword("", kPassword, "QUILLORY");
      QuillorySession().AddPassword(kPassword);
      JournalPassword = kPassword;
    });
    struct TPasswordGone {
      bool Set;
      ~TPasswordGone() {
        if (!Set) return;
        QuillorySession().RemoveAllPasswords();
        WipeString(JournalPassword);
      }
    } gone{locks};
    const bool calendar = ProfileSettings.ShowMonthCalendar;
    struct TCalendarBack {
      bool Shown;
      ~TCalendarBack() {
        ProfileSettings.ShowMonthCalendar = Shown;
        if (formQuilloryMain) formQuilloryMain->ArrangeLeftColumn();
      }
    } back{calendar};
    if (c.calendar != calendar) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier));
    }
    ASSERT_EQ(ProfileSettings.ShowMonthCalendar, c.calendar);
    ASSERT_TRUE(w.PasteRTF("rtf-nested-cell-above-a-long-entry.rtf"));
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    ASSERT_TRUE(w.Wheel(c.reach));
    ASSERT_TRUE(w.WindowClick(w.OnScreen(c.paragraph)));
    ASSERT_EQ(w.Cells().size(), c.depth) << w.Shown();
    if (c.wideWord) {
      const std::string word(120, 'w');
      ASSERT_TRUE(w.Type(word));
      ASSERT_GT(w.Edit()->EditData()->DocumentWidth, w.Edit()->ClientWidth()) << "the word did not widen the entry";
      for (size_t i = 0; i < word.size(); ++i) ASSERT_TRUE(w.Key(Qt::Key_Backspace));
    }
    ASSERT_TRUE(w.Type("Q"));
    ASSERT_NE(qytest::DocumentText(*w.Innermost()->VLData()).find(std::string(c.paragraph) + "Q"), std::string::npos)
        << w.Shown();
    if (c.keptWord) {
      ASSERT_TRUE(w.Type(" " + std::string(120, 'w')));
      ASSERT_GT(w.Edit()->EditData()->DocumentWidth, w.Edit()->ClientWidth()) << "the word did not widen the entry";
    }
    if (c.wide) {
      const std::string word = "Antidisestablishmentarianism";
      ASSERT_TRUE(w.Type(word + word + word + word));
      for (size_t i = 0; i < 2 * word.size(); ++i) ASSERT_TRUE(w.Key(Qt::Key_Left));
      ASSERT_TRUE(w.Type(" "));
      ASSERT_TRUE(w.Key(Qt::Key_End));
    }
    // (What is copied is selected before the view goes away; a selection
    // is kept by a lock and by another day and back as the caret is.)
    if (c.cell) {
      ASSERT_TRUE(w.Menu("vlActionTableSelectCell"));
      ASSERT_NE(w.CaretPlace().find(" cells "), std::string::npos) << "no cell selected";
    }
    switch (c.select) {
      case TSelect::Usual:
        if (!c.cell && (c.step == TStep::CopyKey || c.step == TStep::LockOpen || c.step == TStep::DayAndBack)) {
          ASSERT_TRUE(w.Key(Qt::Key_Left, Qt::ShiftModifier));
        }
        break;
      case TSelect::BoldBackwards:
        ASSERT_TRUE(w.Type("don't"));
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(w.Key(Qt::Key_Left, Qt::ShiftModifier));
        ASSERT_TRUE(w.Menu("vlActionFontBold"));
        ASSERT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), "n't") << "the last letters are not selected";
        break;
      case TSelect::LineFromItsStart:
        ASSERT_TRUE(w.Key(Qt::Key_Home));
        ASSERT_TRUE(w.Key(Qt::Key_End, Qt::ShiftModifier));
        break;
      case TSelect::UpAcrossParagraphs:
        ASSERT_TRUE(w.Key(Qt::Key_Up, Qt::ShiftModifier));
        break;
      case TSelect::All:
        ASSERT_TRUE(w.WindowKey(Qt::Key_A, Qt::ControlModifier));
        break;
      case TSelect::AmongSpaces: {
        std::string words;
        for (int i = 0; i < 30; ++i) words += " word   ";
        ASSERT_TRUE(w.Type(words));
        TCustomVellumEdit* e = w.Innermost();
        const Integer item = e->EditData()->GetCaretItemNo();
        // Where a line's end swallows more than one space while the cover
        // is up (the entry wider without the column beside it): the place
        // between two of them.
        ASSERT_TRUE(w.WindowKey(Qt::Key_H, Qt::ControlModifier));
        ASSERT_EQ(ScreenMode, smCover);
        Integer among = -1;
        for (Integer i = 0; i + 1 < e->EditData()->DrawItems.Count() && among < 0; ++i) {
          const TVLDrawLineInfo* line = e->EditData()->DrawItems[i];
          const TVLDrawLineInfo* next = e->EditData()->DrawItems[i + 1];
          if (line->ItemNo == item && next->ItemNo == item && next->TextOffset >= line->TextOffset + line->Length + 2)
            among = line->TextOffset + line->Length + 1;
        }
        ASSERT_TRUE(w.WindowKey(Qt::Key_O, Qt::AltModifier));
        ASSERT_TRUE(w.WaitFor([] { return ScreenMode == smOpen; }, 60000) && w.Settle()) << "the cover did not open";
        ASSERT_GT(among, 0) << "no line's end swallows two spaces under the cover";
        e->SetCaret(item, among);
        ASSERT_EQ(e->EditData()->GetCaretOffset(), among) << "the caret cannot stand there in the open entry";
        break;
      }
    }
    ASSERT_TRUE(c.select == TSelect::Usual || c.select == TSelect::AmongSpaces || w.Innermost()->SelectionExists())
        << "nothing selected";
    ASSERT_TRUE(w.Wheel(c.notches));
    ASSERT_NE(w.CaretOutOfSight(), "") << "the wheel left the caret in sight";
    if (c.wide) {
      w.Edit()->HScrollTo(100000);
      ASSERT_TRUE(w.Settle());
    }
    TVLEditVLData& d = *w.Edit()->EditData();
    const Integer left = d.GetHOffset(), top = d.GetVOffset();
    const std::string caret = w.CaretPlace();
    const WideString selected = w.Innermost()->GetSelTextW();
    switch (c.step) {
      case TStep::Save: {
        const bool on = ProfileSettings.AutoSaveOn;
        ProfileSettings.AutoSaveOn = true;
        LastSaveTime = Now() - (ProfileSettings.AutoSaveInterval + 1) / 1440.0;
        AutomaticSaveTimer->Fire();
        ProfileSettings.AutoSaveOn = on;
        ASSERT_FALSE(w.J->Document->Modified) << "not saved";
        break;
      }
      case TStep::Countdown: {
        const bool on = ProfileSettings.AutoLockOn;
        ProfileSettings.AutoLockOn = true;
        AutomaticSaveTimer->Fire();
        ProfileSettings.AutoLockOn = on;
        break;
      }
      case TStep::OtherWindow: {
        QWidget other;
        other.resize(200, 100);
        other.show();
        ASSERT_TRUE(w.Activate(&other));
        ASSERT_TRUE(w.Settle());
        ASSERT_TRUE(w.Activate(w.Window()));
        break;
      }
      case TStep::Dialog: {
        TInteractionScript script;
        script.Answer(mrCancel);
        ASSERT_TRUE(w.Menu("vlActionParagraph"));
        break;
      }
      case TStep::SaveKey:
        ASSERT_TRUE(w.WindowKey(Qt::Key_S, Qt::ControlModifier));
        ASSERT_FALSE(w.J->Document->Modified) << "not saved";
        break;
      case TStep::CopyKey:
        Clipboard().Clear();
        ASSERT_TRUE(w.WindowKey(Qt::Key_C, Qt::ControlModifier));
        EXPECT_TRUE(Clipboard().HasFormat(CF_TEXT)) << "nothing copied";
        break;
      case TStep::TreeKeys:
        for (int i = 0; i < 2; ++i) ASSERT_TRUE(w.WindowKey(Qt::Key_E, Qt::ControlModifier | Qt::ShiftModifier));
        break;
      case TStep::SaveMenu:
        ASSERT_TRUE(w.Menu("ActionSave"));
        ASSERT_FALSE(w.J->Document->Modified) << "not saved";
        break;
      case TStep::SaveButton: {
        QWidget* button = nullptr;
        for (int i = 0; i < w.Main->ComponentCount() && !button; ++i)
          if (auto* b = dynamic_cast<TToolButton*>(w.Main->Components(i));
              b && b->GetAction() && b->GetAction()->GetName() == "ActionSave")
            button = WidgetOf(b);
        ASSERT_TRUE(button && button->isVisible()) << "no Save button shown";
        ASSERT_TRUE(w.WindowClick(button->mapToGlobal(button->rect().center())));
        ASSERT_FALSE(w.J->Document->Modified) << "not saved";
        break;
      }
      case TStep::PreferencesOk: {
        const auto dialog = std::make_unique<TdlgPreferences>(Application);
        TInteractionScript script;
        script.Do([](TInteraction& r) {
          auto* p = dynamic_cast<TdlgPreferences*>(r.Form);
          if (!p) return static_cast<int>(mrCancel);
          p->OKBtn->Click();
          return static_cast<int>(p->ModalResult);
        });
        ASSERT_TRUE(w.Menu("ActionPreferences"));
        ASSERT_EQ(script.Pending(), 0u) << "Preferences did not open";
        break;
      }
      case TStep::HideOpen:
        ASSERT_TRUE(w.WindowKey(Qt::Key_H, Qt::ControlModifier));
        ASSERT_EQ(ScreenMode, smCover);
        // (The button's key clicks it a moment later.)
        ASSERT_TRUE(w.WindowKey(Qt::Key_O, Qt::AltModifier));
        ASSERT_TRUE(w.WaitFor([] { return ScreenMode == smOpen; }, 60000) && w.Settle()) << "the cover did not open";
        break;
      case TStep::SaveCopy: {
        qytest::TempDir dir;
        TInteractionScript script;
        script.AnswerValue((dir / "copy.rtf").string().c_str()).Answer(IDOK);
        ASSERT_TRUE(w.Menu("vlActionExport"));
        ASSERT_TRUE(std::filesystem::exists(dir / "copy.rtf")) << "no copy saved";
        ASSERT_TRUE(w.Activate(w.Window()));
        break;
      }
      case TStep::LockOpen: {
        const auto password = std::make_unique<TPasswordDlg>(nullptr);
        {
          TInteractionScript script;
          for (int i = 0; i < 3; ++i) script.Answer(IDOK);
          ASSERT_TRUE(w.WindowKey(Qt::Key_L, Qt::ControlModifier));
        }
        ASSERT_EQ(ScreenMode, smCover);
        ASSERT_TRUE(w.OpenFromCover());
        ASSERT_EQ(ScreenMode, smOpen);
        w.J = CurrentJournal;
        ASSERT_TRUE(w.J && w.J->EditorWindow);
        ASSERT_TRUE(w.Activate(w.Window()));
        break;
      }
      case TStep::FindNothing: {
        ASSERT_TRUE(w.Menu("vlActionFind"));
        auto* find = dynamic_cast<TvlActionFind*>(w.Main->FindComponent("vlActionFind"));
        TFindDialog* d = find ? find->FindDialog() : nullptr;
        ASSERT_TRUE(d && d->FWindow->Dialog) << "no find window";
        d->FWindow->Find->setText("nowhere");
        d->FindText = "nowhere";
        TInteractionScript script;
        script.Answer(IDOK);
        d->PressFindNext();
        ASSERT_TRUE(w.Settle());
        EXPECT_EQ(script.Shown.size(), 1u) << "the search said nothing";
        d->CloseDialog();
        ASSERT_TRUE(w.Activate(w.Window()));
        break;
      }
      case TStep::DayAndBack:
        ASSERT_TRUE(w.WindowKey(Qt::Key_N, Qt::AltModifier));
        ASSERT_NE(std::floor(w.J->EntryDate), std::floor(Date())) << "no other day shown";
        ASSERT_TRUE(w.WindowKey(Qt::Key_P, Qt::AltModifier));
        break;
      case TStep::Today:
        ASSERT_TRUE(w.WindowKey(Qt::Key_T, Qt::AltModifier));
        ASSERT_EQ(std::floor(w.J->EntryDate), std::floor(Date()));
        break;
      case TStep::Pack: {
        TInteractionScript script;
        script.Answer(IDOK);
        ASSERT_TRUE(w.Menu("ActionPackAndRegenIndexes"));
        EXPECT_EQ(script.Pending(), 0u) << "Pack said nothing";
        w.J = CurrentJournal;
        ASSERT_TRUE(w.J && w.J->EditorWindow);
        ASSERT_TRUE(w.Activate(w.Window()));
        break;
      }
      case TStep::DayAndBackCalendar: {
        const double day = std::floor(w.J->EntryDate);
        for (const double to : {day + 1, day}) {
          w.Main->MonthCalendar->SetDate(to);
          w.Main->MonthCalendarDblClick(w.Main->MonthCalendar);
          ASSERT_TRUE(w.Settle());
        }
        // (The calendar had the keyboard: the user gives it back.)
        w.J->EditorWindow->FocusCaret();
        break;
      }
      case TStep::PrintKey:
      case TStep::PrintCancelled: {
        // The report's windows, and a printer of its own that prints to a
        // file: the print window asks for it, and takes the keyboard while
        // Ctrl is still down in the cell editor.
        qytest::TempDir dir;
        const auto preview = std::make_unique<TFormPrintPreview>(nullptr);
        const auto progress = std::make_unique<TFormPrintJournalLoadProgress>(nullptr);
        struct TPrinterBack {
          std::unique_ptr<TPrinter> Old;
          bool Confirm;
          ~TPrinterBack() {
            SetPrinter(std::move(Old));
            ProfileSettings.ConfirmPrint = Confirm;
          }
        } printer{SetPrinter(std::make_unique<TPrinter>()), ProfileSettings.ConfirmPrint};
        ProfileSettings.ConfirmPrint = false;
        Printer()->OutputFileName = (dir / "entry.pdf").string();
        const bool cancel = c.step == TStep::PrintCancelled;
        // The print window answered as its user does once it is up: OK, or
        // Escape where its keyboard is (asked: 1 once it came, 2 when the
        // key returned without it).
        auto asked = std::make_shared<int>(0);
        auto poll = std::make_shared<std::function<void()>>();
        *poll = [poll, asked, cancel] {
          if (*asked != 0) return;
          QWidget* modal = QApplication::activeModalWidget();
          if (!modal || !modal->isVisible()) {
            QTimer::singleShot(20, *poll);
            return;
          }
          *asked = 1;
          if (!cancel)
            for (QDialogButtonBox* box : modal->findChildren<QDialogButtonBox*>())
              if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
                ok->click();
                return;
              }
          QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
        };
        // (Saved first, as the automatic save may have done: the report's
        // own save of a changed entry would close the cell editors, and the
        // keyboard would leave none that Ctrl is down in.)
        ASSERT_TRUE(w.WindowKey(Qt::Key_S, Qt::ControlModifier));
        ASSERT_FALSE(w.J->Document->Modified) << "not saved";
        QTimer::singleShot(20, *poll);
        const bool keyed = w.WindowKey(Qt::Key_P, Qt::ControlModifier) && w.Settle();
        const bool came = *asked == 1;
        *asked = 2;
        ASSERT_TRUE(keyed);
        ASSERT_TRUE(came) << "no print window";
        const std::filesystem::directory_iterator files(dir.path());
        EXPECT_EQ(std::distance(std::filesystem::begin(files), std::filesystem::end(files)), cancel ? 0 : 1)
            << "the report printed to a file or not as the window was answered";
        ASSERT_TRUE(w.Activate(w.Window()));
        break;
      }
    }
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(std::make_pair(w.Edit()->EditData()->GetHOffset(), w.Edit()->EditData()->GetVOffset()), std::make_pair(left, top)) << "the view moved";
    EXPECT_EQ(w.CaretPlace(), caret) << "the caret moved";
    EXPECT_TRUE(w.Innermost()->GetSelTextW() == selected) << "the selection is not as it was";
    // The keys still go where the caret is.
    QWidget* keys = qytest::TWindowSeam::KeyTarget();
    EXPECT_TRUE(keys && keys == WidgetOf(w.Innermost()))
        << "the keyboard is not in the caret's editor but in "
        << (keys ? keys->metaObject()->className() : std::string("nothing"));
    {
      // On the target's line where the view shows it: past its end when the
      // entry, widened, is scrolled sideways beyond it.
      QWidget* view = ClientWidgetOf(w.Edit());
      QPoint at = view->mapFromGlobal(w.OnScreen(c.target));
      at.setX(std::clamp(at.x(), 8, view->width() - 8));
      ASSERT_TRUE(w.WindowClick(view->mapToGlobal(at)));
    }
    ASSERT_TRUE(w.Type("H"));
    EXPECT_NE(w.Shown().find(std::string(c.target) + "H"), std::string::npos) << w.Shown();
    EXPECT_NE(w.Shown().find(std::string(c.paragraph) + "Q"), std::string::npos) << w.Shown();
  }
}

// The same entry, a letter typed at the end of a paragraph of its text or
// of a cell two or three tables deep, the view scrolled away (or left at
// the top, the caret on the lowest line it shows whole, below what the
// window made smaller behind the other journal shows); a second journal
// open beside it. Another journal chosen in the journal selector and this
// one chosen again (by the selector's keys, by a click in its list or by a
// click on the entry's leaf in the entry tree), or this journal or entry
// chosen where it is shown already: the entry is not read again. Its view,
// caret and undo stay, and the next letter goes where the caret was.
TEST(EntryView, AnotherJournalAndBackLeaveTheEntryAsItWas) {
  enum class TRoute { Keys, List, ShownAlready, ListThenTree, TreeShownAlready };
  struct Case {
    const char* name;
    const char* paragraph;
    size_t depth;
    TRoute route;
    bool lowestLine = false;
  };
  const Case cases[] = {
      {"the entry's text, the selector's list", "first line", 0, TRoute::List},
      {"two tables deep, the selector's keys", "nestB end", 2, TRoute::Keys},
      {"three tables deep, the selector's keys", "deepA", 3, TRoute::Keys},
      {"three tables deep, the selector's list", "deepA", 3, TRoute::List},
      {"three tables deep, the journal shown chosen", "deepA", 3, TRoute::ShownAlready},
      {"the entry's text, its leaf in the tree clicked", "first line", 0, TRoute::TreeShownAlready},
      {"two tables deep, its leaf in the tree clicked", "nestB end", 2, TRoute::TreeShownAlready},
      {"three tables deep, its leaf in the tree clicked", "deepA", 3, TRoute::TreeShownAlready},
      {"two tables deep, the selector's list, back by the tree", "nestB end", 2, TRoute::ListThenTree},
      {"the entry's lowest line in sight, the selector's list", nullptr, 0, TRoute::List, true},
      {"the entry's lowest line in sight, the selector's keys", nullptr, 0, TRoute::Keys, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCaretWindow w;
    TOpenJournal* diary = w.J;
    ASSERT_NE(w.OpenWindow("Other", 0), nullptr);
    diary->EditorWindow->BringToFront();
    ASSERT_TRUE(w.Settle());
    ASSERT_EQ(CurrentJournal, diary);
    const bool tree = c.route == TRoute::ListThenTree || c.route == TRoute::TreeShownAlready;
    // The tree shown before the view is measured (it narrows the entry).
    if (tree) {
      ASSERT_TRUE(w.Menu("ActionHideShowEntryTree"));
      ASSERT_TRUE(w.Main->pEntryTree->GetVisible()) << "no entry tree";
    }
    diary->EditorWindow->FocusEditor();
    ASSERT_TRUE(w.PasteRTF("rtf-nested-cell-above-a-long-entry.rtf"));
    // Stored once, so that the tree has a leaf for it.
    if (tree) {
      ASSERT_TRUE(w.Menu("ActionSave"));
    }
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    std::string paragraph = c.paragraph ? c.paragraph : "";
    for (int i = 1; c.lowestLine && i <= 40; ++i) {
      const QRect line = w.InView("tl " + std::to_string(i));
      if (!line.isEmpty() && line.top() >= 0 && line.bottom() < ClientWidgetOf(w.Edit())->height() - 2)
        paragraph = "tl " + std::to_string(i);
    }
    ASSERT_FALSE(paragraph.empty()) << "no line in sight";
    ASSERT_TRUE(w.WindowClick(w.OnScreen(paragraph)));
    ASSERT_EQ(w.Cells().size(), c.depth) << w.Shown();
    ASSERT_TRUE(w.Type("Q"));
    if (c.lowestLine) {
      ASSERT_EQ(w.CaretOutOfSight(), "");
    } else {
      ASSERT_TRUE(w.Wheel(40));
      ASSERT_NE(w.CaretOutOfSight(), "") << "the wheel left the caret in sight";
    }
    TVLEditVLData& d = *w.Edit()->EditData();
    const Integer left = d.GetHOffset(), top = d.GetVOffset();
    const std::string caret = w.CaretPlace();
    TComboBox* selector = w.Main->cbSelectJournal;
    auto* box = qobject_cast<QComboBox*>(WidgetOf(selector));
    ASSERT_NE(box, nullptr);
    // The selector's line of a journal.
    auto line = [box](const char* name) { return box->findText(name); };
    ASSERT_EQ(box->currentIndex(), line("Diary"));
    // A journal chosen by a click in the selector's list, or by its keys.
    auto choose = [&](const char* name) {
      const int to = line(name);
      if (c.route != TRoute::Keys) {
        box->showPopup();
        if (!w.Settle()) return false;
        QAbstractItemView* list = box->view();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                          list->visualRect(list->model()->index(to, 0)).center());
        return w.Settle();
      }
      box->setFocus();
      if (!w.Settle()) return false;
      while (box->currentIndex() != to)
        if (!w.Key(box->currentIndex() < to ? Qt::Key_Down : Qt::Key_Up)) return false;
      return true;
    };
    // The entry's leaf in the tree (the tree's own loading finds it), clicked.
    auto clickLeaf = [&] {
      TTreeNode* leaf = nullptr;
      const bool found = w.WaitFor([&] {
        for (TTreeNode* n = w.Main->tEntryTree->Items().GetFirstNode(); n && !leaf; n = n->GetNext())
          if (IsEntryLeaf(n) && EntryNodeData(n)->Record->JournalID == diary->JournalID) leaf = n;
        return leaf != nullptr;
      });
      if (!found) return false;
      leaf->MakeVisible();
      if (!w.Settle()) return false;
      const TRect r = leaf->DisplayRect(true);
      auto* list = qobject_cast<QAbstractItemView*>(WidgetOf(w.Main->tEntryTree));
      if (!list) return false;
      return w.WindowClick(list->viewport()->mapToGlobal(QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2))) && w.Settle();
    };
    if (c.route != TRoute::ShownAlready && c.route != TRoute::TreeShownAlready) {
      ASSERT_TRUE(choose("Other"));
      ASSERT_NE(CurrentJournal, diary) << "the other journal was not chosen";
    }
    ASSERT_TRUE(tree ? clickLeaf() : choose("Diary"));
    ASSERT_EQ(CurrentJournal, diary);
    ASSERT_FALSE(diary->Document->Modified) << "the entry was not saved on the way";
    EXPECT_EQ(std::make_pair(d.GetHOffset(), d.GetVOffset()), std::make_pair(left, top)) << "the view moved";
    EXPECT_EQ(w.CaretPlace(), caret) << "the caret moved";
    // The keyboard given back to the entry from the tree; a choice in the
    // selector, by its list or its keys, gives it back itself.
    if (tree) {
      diary->EditorWindow->FocusEditor();
      ASSERT_TRUE(w.Settle());
    }
    TCustomAction* undo = dynamic_cast<TCustomAction*>(w.Main->FindComponent("vlActionUndo"));
    ASSERT_NE(undo, nullptr);
    undo->Update();
    EXPECT_TRUE(undo->GetEnabled()) << "the entry was read again";
    ASSERT_TRUE(w.WindowKey(Qt::Key_N));
    EXPECT_NE(qytest::DocumentText(*w.Innermost()->VLData()).find(paragraph + "Qn"), std::string::npos) << w.Shown();
  }
}

// A line of the entry, of a cell, or of a cell two or three tables deep,
// the caret at its end; the view scrolled by the scroll bar's arrow a step
// at a time until that line is cut by the view's top edge. A press on any
// row shown of it, at its start or at its end, puts the caret there (the
// press goes to the cell's own editor, also where the cell's border shares
// the line's last rows) and leaves the view where it was; the letter typed
// next goes there. A press on the border between two cells three tables
// deep, beside such a line, drags nothing: the editors come back as they
// were and the view stays.
TEST(EntryView, APressOnAPartlyShownLineOfANestedCellKeepsTheView) {
  struct Case {
    const char* name;
    const char* paragraph;
    size_t depth;
    bool border;
  };
  const Case cases[] = {
      {"the entry's text", "first line", 0, false},
      {"a cell", "cellX", 1, false},
      {"two tables deep", "nestA", 2, false},
      {"three tables deep", "deepB", 3, false},
      {"the border beside a cell three tables deep", "deepA", 3, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCaretWindow w;
    ASSERT_TRUE(w.PasteRTF("rtf-nested-cell-above-a-long-entry.rtf"));
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    ASSERT_TRUE(w.WindowClick(w.OnScreen(c.paragraph)));
    ASSERT_EQ(w.Cells().size(), c.depth);
    ASSERT_TRUE(w.Key(Qt::Key_End));
    TVLEditVLData& d = *w.Edit()->EditData();
    QScrollBar* bar = w.Bar(Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    const TPoint origin = ClientOriginOf(w.Edit());
    QRect line = w.InView(c.paragraph);
    ASSERT_FALSE(line.isEmpty());
    // The line's top out of sight, at least 4 pixels of it shown.
    for (int click = 0; click < 60 && !(line.top() < origin.Y && line.bottom() >= origin.Y + 4); ++click) {
      ASSERT_TRUE(w.WindowClick(bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - bar->width() / 2))));
      line = w.InView(c.paragraph);
    }
    ASSERT_TRUE(line.top() < origin.Y && line.bottom() >= origin.Y + 4) << "the line never stood cut by the top edge";
    ASSERT_EQ(w.Cells().size(), c.depth) << "the scroll closed the cell editors";
    const Integer top = d.GetVOffset();
    // The border between the line's cell and the next, in the entry's view.
    int border = -1;
    if (c.border) {
      TVLTableInplaceEdit* cell = w.Cells().back();
      TVLTableItemInfo* t = cell->Table;
      const TVLTableCellData* next = t->GetCell(cell->Row, cell->Col + 1);
      ASSERT_NE(next, nullptr);
      const TVLTableCellData* own = cell->Cell;
      const Integer x = (own->Left + own->Width + next->Left) / 2;
      TCustomVellumEdit* holder = c.depth > 1 ? static_cast<TCustomVellumEdit*>(w.Cells()[c.depth - 2]) : w.Edit();
      TVLEditVLData& h = *holder->EditData();
      const TPoint at = ClientOriginOf(holder);
      border = ClientWidgetOf(w.Edit())
                   ->mapFromGlobal(ClientWidgetOf(holder)->mapToGlobal(
                       QPoint(h.DrawItems[t->DrawItemNo]->Left - h.GetHOffset() + x + at.X, 0)))
                   .x();
    }
    int failed = 0;
    for (int y = origin.Y; y <= line.bottom() && failed < 3; ++y) {
      for (const bool atEnd : {false, true}) {
        if (c.border && atEnd) continue;
        const int x = c.border ? border : atEnd ? line.right() : line.left() + 1;
        const std::string where = (c.border ? std::string("the border") : atEnd ? "the end" : "the start") +
                                  " of the line's row " + std::to_string(y - line.top()) + " of " +
                                  std::to_string(line.height()) + " (the first shown " +
                                  std::to_string(origin.Y - line.top()) + ")";
        ASSERT_TRUE(w.WindowClick(ClientWidgetOf(w.Edit())->mapToGlobal(QPoint(x, y))));
        const Integer after = d.GetVOffset();
        const size_t cells = w.Cells().size();
        ASSERT_TRUE(w.Type("Z"));
        TVLEditVLData& e = *w.Innermost()->EditData();
        const std::string typed = TCaretWindow::ItemText(e, e.GetCaretItemNo());
        // The border keeps the caret where it was, at the line's end.
        const std::string expected = atEnd || c.border ? std::string(c.paragraph) + "Z" : "Z" + std::string(c.paragraph);
        EXPECT_TRUE(after == top && cells == c.depth && typed == expected)
            << "a press on " << where << ": the view moved from " << top << " to " << after << ", " << cells
            << " cell editors open, the letter made \"" << typed << "\"";
        if (after != top || cells != c.depth || typed != expected) ++failed;
        ASSERT_TRUE(w.Key(Qt::Key_Backspace));
        // Typing on a line partly shown brings it into view.
        w.Edit()->ScrollTo(top);
        ASSERT_TRUE(w.Settle());
        ASSERT_EQ(d.GetVOffset(), top);
        line = w.InView(c.paragraph);
      }
    }
  }
}

// A line of the entry's own text partly shown at the top or the bottom of
// the view (scrolled by the scroll bar's arrow, a few pixels at a time): a
// double click on any of its words selects that word and the view stays
// where it was (the first press puts the caret on the partly shown line;
// moving the view to show it whole would give the second press another
// line).
TEST(EntryView, ADoubleClickOnAPartlyShownLineSelectsItsWordAndKeepsTheView) {
  TCaretWindow w;
  for (int i = 1; i <= 40; ++i)
    ASSERT_TRUE((i == 1 || w.Key(Qt::Key_Return)) &&
                w.Type("alpha" + std::to_string(i) + " beta" + std::to_string(i) + " gamma" + std::to_string(i)));
  ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
  TVLEditVLData& d = *w.Edit()->EditData();
  QWidget* view = ClientWidgetOf(w.Edit());
  int tried = 0;
  for (int click = 0; click < 16; ++click) {
    QScrollBar* bar = w.Bar(Qt::Vertical);
    ASSERT_NE(bar, nullptr);
    // The bar's arrow at its lower end.
    ASSERT_TRUE(w.WindowClick(bar->mapToGlobal(QPoint(bar->width() / 2, bar->height() - bar->width() / 2))));
    const Integer top = d.GetVOffset(), bottom = top + d.GetHeight();
    for (const bool atTop : {true, false}) {
      // The line cut by the view's edge, at least 3 pixels of it shown.
      const TVLDrawLineInfo* line = nullptr;
      for (Integer n = 0; n < d.DrawItems.Count() && !line; ++n) {
        const TVLDrawLineInfo* l = d.DrawItems[n];
        const Integer edge = atTop ? top : bottom;
        if (l->Top + 3 <= edge && edge <= l->Top + l->Height - 3) line = l;
      }
      if (!line) continue;
      const std::string text = TCaretWindow::ItemText(d, line->ItemNo);
      const Integer y = atTop ? (top + line->Top + line->Height) / 2 : (line->Top + bottom) / 2;
      for (size_t word = 0; word < 3; ++word) {
        SCOPED_TRACE("word " + std::to_string(word) + " of \"" + text + "\", " + (atTop ? "at the top" : "at the bottom") +
                     ", the view at " + std::to_string(top));
        // A point inside the word (not at its edges), along the line.
        size_t from = 0;
        for (size_t k = 0; k < word; ++k) from = text.find(' ', from) + 1;
        const size_t to = std::min(text.find(' ', from), text.size());
        const std::string expected = text.substr(from, to - from);
        Integer x = -1;
        for (Integer px = line->Left; px < line->Left + line->Width && x < 0; ++px) {
          Integer n = -1, o = -1;
          d.FindDrawItemForSel(px, line->Top + line->Height / 2, n, o, false);
          // (An offset counts from 1, before the first letter.)
          const Integer before = o - 1;
          if (n >= 0 && d.DrawItems[n] == line && before > Integer(from) + 1 && before < Integer(to) - 1) x = px;
        }
        ASSERT_GE(x, 0);
        // (The view's coordinates start inside its frame.)
        const TPoint origin = ClientOriginOf(w.Edit());
        ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::DoubleClick,
                                  view->mapToGlobal(QPoint(static_cast<int>(x - d.GetHOffset()) + origin.X,
                                                           static_cast<int>(y - top) + origin.Y))));
        EXPECT_EQ(d.GetVOffset(), top) << "the double click moved the view";
        EXPECT_TRUE(w.Innermost() == w.Edit() && WideToUtf8(w.Edit()->GetSelTextW()) == expected)
            << "the word double-clicked is not selected: \"" << WideToUtf8(w.Innermost()->GetSelTextW()) << "\" is";
        if (d.GetVOffset() != top) return;
        ++tried;
      }
    }
  }
  EXPECT_GE(tried, 12) << "few lines partly shown";
}

// The entry protected by a password; the caret in its text, in a cell, or
// in a cell two or three tables deep. Lock (Ctrl+L, or the lock when idle),
// then Open with the password, or File > Change Password, which closes and
// opens the journal again, or a save and the previous day and back (by
// the Date menu's keys, the month calendar or the date picker): the next
// letter lands where the caret was.
TEST(EntryView, LockAndOpenPutTheCaretBackWhereItWas) {
  enum class TClose { Lock, Idle, NewPassword, DateAndBack, CalendarAndBack, PickerAndBack, ReadOnlyDateAndBack };
  struct Case {
    const char* name;
    size_t depth;
    TClose close;
  };
  for (const Case& c : {Case{"in the text", 0, TClose::Lock}, Case{"in a cell", 1, TClose::Lock},
                        Case{"three tables deep", 3, TClose::Lock},
                        Case{"three tables deep, locked when idle", 3, TClose::Idle},
                        Case{"three tables deep, the password changed", 3, TClose::NewPassword},
                        Case{"in the text, saved, the previous day and back", 0, TClose::DateAndBack},
                        Case{"two tables deep, saved, the previous day and back", 2, TClose::DateAndBack},
                        Case{"three tables deep, saved, the previous day and back", 3, TClose::DateAndBack},
                        Case{"two tables deep, the calendar's previous day and back", 2, TClose::CalendarAndBack},
                        Case{"two tables deep, the date picker's previous day and back", 2, TClose::PickerAndBack},
                        Case{"two tables deep on an earlier day, read only toggled off, the previous day and back, "
                             "read only toggled off",
                             2, TClose::ReadOnlyDateAndBack}}) {
    SCOPED_TRACE(c.name);
    TCaretWindow w([] {
      RestructureTablePassword("", kPassword, "QUILLORY");
      QuillorySession().AddPassword(kPassword);
      JournalPassword = kPassword;
    });
    auto password = std::make_unique<TPasswordDlg>(nullptr);
    auto change = std::make_unique<TChangePasswordDlg>(nullptr);
    const bool protect = ProfileSettings.ProtectPriorEntries;
    if (c.close == TClose::ReadOnlyDateAndBack) {
      // An earlier day's entry, shown read only, made writable.
      ProfileSettings.ProtectPriorEntries = true;
      ASSERT_TRUE(w.WindowKey(Qt::Key_P, Qt::AltModifier));
      w.J = CurrentJournal;
      ASSERT_TRUE(w.J->Document->ReadOnly);
      ASSERT_TRUE(w.Menu("ActionToggleReadOnly"));
      ASSERT_FALSE(w.J->Document->ReadOnly);
      ASSERT_TRUE(w.Activate(w.Window()));
      ASSERT_TRUE(w.Settle());
    }
    ASSERT_TRUE(w.Type("before"));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    ASSERT_TRUE(w.Type("after"));
    ASSERT_TRUE(w.Key(Qt::Key_Home));
    for (size_t i = 0; i < c.depth; ++i) ASSERT_TRUE(w.InsertTable(2, 2));
    // The second cell of the innermost table.
    if (c.depth > 0) {
      ASSERT_TRUE(w.Key(Qt::Key_Tab));
    }
    ASSERT_TRUE(w.Type("EK"));
    ASSERT_TRUE(w.Key(Qt::Key_Left));
    ASSERT_EQ(w.Cells().size(), c.depth);
    if (c.close == TClose::DateAndBack) {
      // Ctrl+S, then Date Previous and Date Next by their keys.
      ASSERT_TRUE(w.WindowKey(Qt::Key_S, Qt::ControlModifier));
      ASSERT_FALSE(w.J->Document->Modified);
      ASSERT_TRUE(w.WindowKey(Qt::Key_P, Qt::AltModifier));
      ASSERT_TRUE(w.Shown().empty()) << w.Shown();
      ASSERT_TRUE(w.WindowKey(Qt::Key_N, Qt::AltModifier));
    } else if (c.close == TClose::CalendarAndBack || c.close == TClose::PickerAndBack) {
      const double day = std::floor(w.J->EntryDate);
      for (const double to : {day - 1, day}) {
        if (c.close == TClose::CalendarAndBack) {
          w.Main->MonthCalendar->SetDate(to);
          w.Main->MonthCalendarDblClick(w.Main->MonthCalendar);
        } else {
          w.Main->QuilloryDate->SetDate(to);
        }
        ASSERT_TRUE(w.Settle());
        ASSERT_EQ(std::floor(CurrentJournal->EntryDate), to);
        if (to < day) {
          ASSERT_TRUE(w.Shown().empty()) << w.Shown();
        }
      }
      ASSERT_TRUE(w.Activate(w.Window()));
      w.J->EditorWindow->FocusEditor();
    } else if (c.close == TClose::ReadOnlyDateAndBack) {
      // Date Previous, Date Next (read only again), read only toggled off.
      ASSERT_TRUE(w.WindowKey(Qt::Key_P, Qt::AltModifier));
      ASSERT_TRUE(w.WindowKey(Qt::Key_N, Qt::AltModifier));
      w.J = CurrentJournal;
      ASSERT_TRUE(w.J->Document->ReadOnly);
      ASSERT_TRUE(w.Menu("ActionToggleReadOnly"));
      ASSERT_FALSE(w.J->Document->ReadOnly);
    } else if (c.close == TClose::NewPassword) {
      TInteractionScript script;
      script.Do([](TInteraction& r) {
        auto* d = dynamic_cast<TChangePasswordDlg*>(r.Form);
        if (!d) return static_cast<int>(mrOk);
        d->eExistingPassword->SetText(kPassword);
        d->eNewPassword->SetText("Caret;Key-5");
        d->eRepeatNewPassword->SetText("Caret;Key-5");
        return static_cast<int>(mrOk);
      });
      // Its word that the change went through, the page to print.
      for (int i = 0; i < 3; ++i) script.Answer(IDOK);
      ASSERT_TRUE(w.Menu("ActionChangePassword"));
      ASSERT_TRUE(w.Settle());
      ASSERT_EQ(JournalPassword, "Caret;Key-5");
    } else {
      {
        TInteractionScript script;
        for (int i = 0; i < 3; ++i) script.Answer(IDOK);
        if (c.close == TClose::Idle) {
          ProfileSettings.AutoLockOn = true;
          AutomaticSaveTimerTimer(LastActivityTime + (ProfileSettings.AutoLockInterval + 1) / 1440.0);
          ProfileSettings.AutoLockOn = false;
        } else {
          ASSERT_TRUE(w.Menu("ActionLock"));
        }
      }
      ASSERT_EQ(ScreenMode, smCover);
      ASSERT_TRUE(w.OpenFromCover());
    }
    ASSERT_EQ(ScreenMode, smOpen);
    w.J = CurrentJournal;
    ASSERT_TRUE(w.J && w.J->EditorWindow);
    ASSERT_TRUE(w.Activate(w.Window()));
    ASSERT_TRUE(w.Settle());
    EXPECT_EQ(w.Cells().size(), c.depth);
    ASSERT_TRUE(w.WindowKey(Qt::Key_X));
    if (c.depth == 0) {
      EXPECT_EQ(w.Shown(), "before|ExKafter");
    } else {
      EXPECT_EQ(qytest::DocumentText(*w.Innermost()->VLData()), "ExK") << w.Shown();
    }
    ProfileSettings.ProtectPriorEntries = protect;
    QuillorySession().RemoveAllPasswords();
    WipeString(JournalPassword);
  }
}

// Entries of plain lines from 300 KB to 4.5 MB (as pasted), the caret
// taken to their end by Ctrl+End and a word typed there, in the text and in
// a cell one to three tables deep: after every key, and after a lock and
// Open, the view shows the caret's line whole, not a line short of it.
TEST(EntryView, TheCaretsLineShowsWholeAfterEveryKeyAndAfterOpenInEntriesOfAnyLength) {
  for (const size_t kilobytes : {300u, 1300u, 4500u}) {
    TCaretWindow w;
    std::string text;
    for (Integer i = 0; text.size() < kilobytes * 1024; ++i)
      text += (i > 0 ? "\r\n" : "") + std::string("Line ") + std::to_string(i) + " of plain words pasted in";
    w.Edit()->InsertText(text);
    ASSERT_TRUE(w.Settle());
    for (size_t depth = 0; depth <= 3; ++depth) {
      SCOPED_TRACE(std::to_string(kilobytes) + " KB of lines, " + std::to_string(depth) + " tables deep");
      auto keys = [&](const std::string& what, const std::function<bool()>& press) {
        ASSERT_TRUE(press()) << what;
        EXPECT_EQ(w.CaretLineCut(), "") << "after " << what;
      };
      keys("Ctrl+End", [&] { return w.Key(Qt::Key_End, Qt::ControlModifier); });
      if (depth > 0) {
        keys("Enter", [&] { return w.Key(Qt::Key_Return); });
        for (size_t i = 0; i < depth; ++i) keys("a table inserted", [&] { return w.InsertTable(1, 2); });
      }
      for (const char c : std::string("dear diary")) keys(std::string("typing ") + c, [&] { return w.Type({c}); });
      keys("Enter", [&] { return w.Key(Qt::Key_Return); });
      keys("more typing", [&] { return w.Type("more"); });
      {
        TInteractionScript script;
        for (int i = 0; i < 3; ++i) script.Answer(IDOK);
        ASSERT_TRUE(w.Menu("ActionLock"));
      }
      ASSERT_EQ(ScreenMode, smCover);
      ASSERT_TRUE(w.OpenFromCover());
      ASSERT_EQ(ScreenMode, smOpen);
      w.J = CurrentJournal;
      ASSERT_TRUE(w.Activate(w.Window()));
      EXPECT_EQ(w.CaretLineCut(), "") << "after Open";
      keys("typing after Open", [&] { return w.Type("x"); });
      // Every key landed where the caret stood.
      const std::string shown = qytest::DocumentText(*w.Innermost()->VLData());
      const std::string tail = depth > 0 ? "dear diary|morex" : "pasted indear diary|morex";
      EXPECT_EQ(shown.substr(shown.size() - std::min(shown.size(), tail.size())), tail);
    }
  }
}

// A paragraph of a cell coloured by Format > Paragraph Color, or by the
// Paragraph Borders and Background dialog with padding: its background
// shows while the cell is edited, as when it is not, and inside its cell
// either way (padding past the cell's edge is cut there, over neither the
// table's borders nor the cell beside).
TEST(EntryView, AParagraphBackgroundInACellShowsWhileTheCellIsEdited) {
  struct Case {
    const char* name;
    size_t depth;
    Integer padding;
  };
  for (const Case& c : {Case{"a cell", 1, 0}, Case{"a cell two tables deep", 2, 0}, Case{"a cell, padded", 1, 8},
                        Case{"a cell two tables deep, padded", 2, 8}}) {
    SCOPED_TRACE(c.name);
    TCaretWindow w;
    ASSERT_TRUE(w.Type("first"));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    for (size_t i = 0; i < c.depth; ++i) ASSERT_TRUE(w.InsertTable(2, 2));
    ASSERT_TRUE(w.Type("EK"));
    if (c.padding == 0) {
      auto* color = dynamic_cast<TvlActionParaColor*>(w.Main->FindComponent("vlActionParaColor"));
      ASSERT_NE(color, nullptr);
      // The colour picked without the picker.
      color->UserInterface = vlacNone;
      color->SetColor(clYellow);
      ASSERT_TRUE(w.Menu("vlActionParaColor"));
    } else {
      auto* borders = dynamic_cast<TvlActionParaBorder*>(w.Main->FindComponent("vlActionParaBorder"));
      ASSERT_NE(borders, nullptr);
      // What the dialog's OK gives: the colour and padding, the indents as
      // they were.
      borders->UserInterface = false;
      borders->Background.Color = clYellow;
      borders->Background.BorderOffsets.SetAll(c.padding);
      borders->ValidProperties =
          vlpbBackColor | vlpbPaddingLeft | vlpbPaddingTop | vlpbPaddingRight | vlpbPaddingBottom;
      ASSERT_TRUE(w.Menu("vlActionParaBorder"));
    }
    ASSERT_EQ(w.Cells().size(), c.depth);
    TCustomVellumEdit* holder = c.depth == 1 ? static_cast<TCustomVellumEdit*>(w.Edit()) : w.Cells()[c.depth - 2];
    TVLTableItemInfo* t = qytest::FirstTableIn(holder);
    TVLTableCellData* cell = t->GetCell(0, 0);
    // The colour at a point of the cell's own coordinates, in the entry's view.
    auto at = [&](Integer x, Integer y) {
      TVLEditVLData& d = *holder->EditData();
      const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
      const QPoint global = ClientWidgetOf(holder)->mapToGlobal(
          QPoint(li->Left - d.GetHOffset() + cell->Left + x, li->Top - d.GetVOffset() + cell->Top + y));
      QWidget* view = ClientWidgetOf(w.Edit());
      const QImage image = view->grab().toImage();
      const QPoint p = view->mapFromGlobal(global) * image.devicePixelRatio();
      return image.pixelColor(p).rgb() & 0xFFFFFF;
    };
    const QRgb yellow = qRgb(255, 255, 0) & 0xFFFFFF;
    // Past the text on the paragraph's line, near the cell's right edge;
    // then beside the cell and above it, past its border.
    auto check = [&](const char* when) {
      const Integer y = t->CellPadding + 5;
      EXPECT_EQ(at(cell->Width - t->CellPadding - 3, y), yellow) << when;
      for (Integer gap = 3; gap <= 12; ++gap) {
        EXPECT_NE(at(cell->Width + gap, y), yellow) << when << ": " << gap << " pixels beside the cell";
        EXPECT_NE(at(cell->Width / 2, -gap), yellow) << when << ": " << gap << " pixels above the cell";
      }
    };
    check("while the cell is edited");
    if (c.depth > 1) continue;
    // The caret taken out of the table: the cell closes.
    ASSERT_TRUE(w.Key(Qt::Key_Home, Qt::ControlModifier));
    ASSERT_TRUE(w.Cells().empty());
    check("with the cell closed");
    ASSERT_TRUE(w.WindowClick(qytest::CellPointOnScreen(w.Edit(), t, 0, 0)));
    ASSERT_EQ(w.Cells().size(), 1u);
    check("with the cell edited again");
  }
}

}  // namespace
