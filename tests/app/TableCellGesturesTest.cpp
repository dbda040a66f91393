// The mouse over tables in the journal window, as the toolkit delivers it:
// a border drag while a cell is edited gives back the caret, the selection
// and the cell editors as they were; text dragged into, out of and within
// cells, at any depth, moves (with Ctrl: copies) as in the body text, and
// one Ctrl+Z takes the whole drop back; copies made again and again beside
// a link add no text styles.
#include "TableWindowSupport.h"
#include "WindowSeamSupport.h"
#include "support/Screenshots.h"

#include "actions/HypVLFrm.h"
#include "app/QYAutoSave.h"
#include "app/QYEditor.h"
#include "app/QYProfile.h"
#include "platform/gui/DragDrop.h"
#include "richtext/table/VLCellEditor.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QScreen>
#include <QScrollBar>
#include <QStyleHints>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace {

struct TGestureWindow : qytest::TWindowMouseOn<qytest::TDiaryWindow> {
  bool WindowKey(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Window()->windowHandle(), key, mods);
    return Settle();
  }
  bool WindowType(const std::string& text) {
    for (const char ch : text)
      if (!WindowKey(static_cast<Qt::Key>(QChar(ch).toUpper().unicode()))) return false;
    return true;
  }

  // The cell editors open, outermost first, and the table a level holds
  // (level 0: the entry's own table).
  std::vector<TVLTableInplaceEdit*> Cells() const { return qytest::CellEditorChain(Edit()); }
  TCustomVellumEdit* Holder(size_t level) const {
    return level == 0 ? static_cast<TCustomVellumEdit*>(Edit()) : Cells()[level - 1];
  }
  TVLTableItemInfo* TableAt(size_t level) const { return qytest::FirstTableIn(Holder(level)); }

  // A point on the first line of the entry's text: dx pixels in, or (-1)
  // past its end.
  QPoint BodyPoint(Integer dx) const {
    TVLEditVLData& d = *Edit()->EditData();
    const TVLDrawLineInfo* first = d.DrawItems[0];
    const Integer x = dx < 0 ? first->Left + first->Width + 2 : first->Left + dx;
    return ClientWidgetOf(Edit())->mapToGlobal(QPoint(x - d.GetHOffset(), first->Top + first->Height / 2 - d.GetVOffset()));
  }
  // A point on the first line of a cell: dx pixels into its text, or (-1)
  // near its right edge, past the text.
  static QPoint CellLinePoint(TCustomVellumEdit* holder, TVLTableItemInfo* t, Integer row, Integer col, Integer dx) {
    TVLEditVLData& d = *holder->EditData();
    const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
    const TVLTableCellData* cell = t->GetCell(row, col);
    const Integer x = cell->Left + (dx < 0 ? cell->Width - t->CellPadding - 3 : t->CellPadding + dx);
    return ClientWidgetOf(holder)->mapToGlobal(
        QPoint(li->Left - d.GetHOffset() + x, li->Top - d.GetVOffset() + cell->Top + t->CellPadding + 5));
  }

  // The selection pressed at `from` and dragged towards `to`: the drag the
  // program starts is dropped there (with Ctrl: a copy) on the widget that
  // takes drops, as the toolkit hands it over, and the drag keeps the rest
  // of the press (its moves and its release reach no widget). The effect
  // the drop took; -1 when no drag began.
  int DragText(QPoint from, QPoint to, bool ctrl) {
    int effect = -1;
    TInteractionScript script;
    script.Do([&](TInteraction& r) {
      effect = DropAt(r.Drag, r.Buttons, to, ctrl);
      return effect;
    });
    if (!WindowMouse(qytest::TWindowMouseAct::Press, from)) return -2;
    for (int i = 1; i <= 4 && effect == -1; ++i)
      if (!WindowMouse(qytest::TWindowMouseAct::Move, from + (to - from) * i / 4)) return -2;
    if (effect == -1) {
      WindowMouse(qytest::TWindowMouseAct::Release, to);
    } else {
      // The button is up when the drop is done: only the toolkit's count of
      // the buttons hears of it.
      QTestPrivate::qtestMouseButtons = Qt::NoButton;
    }
    return effect;
  }

  // What the window shows, as its pixels stand now.
  QImage OnScreen() const {
    QWidget* top = Window();
    return top->screen()->grabWindow(top->winId()).toImage();
  }
  // Where the window's pixels differ from what painting all of it anew (as
  // a minimise and restore does) shows, apart from the blinking caret;
  // "none" when nowhere.
  std::string LeftOnScreen() {
    const QImage shown = OnScreen();
    Window()->repaint();
    const QImage whole = OnScreen();
    // The caret blinks on a timer: its pixel columns may be either way.
    std::vector<QRect> carets;
    std::vector<TCustomVellumEdit*> editors{Edit()};
    for (TVLTableInplaceEdit* e : Cells()) editors.push_back(e);
    for (TCustomVellumEdit* e : editors)
      if (e->CaretVisible()) {
        const TPoint c = e->GetCaretPos(), o = ClientOriginOf(e);
        QWidget* widget = ClientWidgetOf(e);
        const QPoint at = widget->mapTo(Window(), QPoint(c.X + o.X, 0));
        carets.emplace_back(at.x(), widget->mapTo(Window(), QPoint(0, 0)).y(), 3, widget->height());
      }
    const qreal ratio = shown.devicePixelRatio();
    return qytest::PixelDifference(shown, whole, [&](int x, int y) {
      const QPoint p(static_cast<int>(x / ratio), static_cast<int>(y / ratio));
      return std::any_of(carets.begin(), carets.end(), [&](const QRect& r) { return r.contains(p); });
    });
  }

  int DropAt(const QMimeData* data, int allowed, QPoint global, bool ctrl) {
    QWidget* w = Window()->childAt(Window()->mapFromGlobal(global));
    while (w && !w->acceptDrops()) w = w->parentWidget();
    if (!w) return DROPEFFECT_NONE;
    const QPoint p = w->mapFromGlobal(global);
    Qt::DropActions actions;
    if (allowed & DROPEFFECT_COPY) actions |= Qt::CopyAction;
    if (allowed & DROPEFFECT_MOVE) actions |= Qt::MoveAction;
    const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
    QDragEnterEvent enter(p, actions, data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w, &enter);
    if (!enter.isAccepted()) return DROPEFFECT_NONE;
    QDragMoveEvent move(p, actions, data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w, &move);
    QDropEvent drop(QPointF(p), actions, data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(w, &drop);
    if (!drop.isAccepted()) return DROPEFFECT_NONE;
    return drop.dropAction() == Qt::MoveAction ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
  }
};

// A cell edited with the caret after "EK" (or "K" selected), one level or
// three deep; a column or a row border of the outermost or the innermost
// table dragged. The sizes change, the same editors come back, and the next
// letter lands where the caret was (or replaces the selection). A drag
// that sizes nothing (across the border, or away and back to where it was
// pressed) is no click on the border: the editors come back just the same.
TEST(TableCellGestures, ABorderDragGivesTheCaretAndTheCellEditorsBack) {
  enum TMove { Along, Across, AwayAndBack };
  struct Case {
    const char* name;
    size_t depth, level;
    bool row, selected;
    TMove move = Along;
  };
  const Case cases[] = {
      {"column, one deep", 1, 0, false, false},  {"row, one deep", 1, 0, true, false},
      {"column of the outermost, three deep", 3, 0, false, false},
      {"row of the outermost, three deep", 3, 0, true, false},
      {"column of the innermost, three deep", 3, 2, false, false},
      {"row of the innermost with a selection, three deep", 3, 2, true, true},
      {"column dragged across it, one deep", 1, 0, false, false, Across},
      {"row of the innermost dragged across it, three deep", 3, 2, true, false, Across},
      {"column of the outermost dragged away and back, three deep", 3, 0, false, false, AwayAndBack},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGestureWindow w;
    for (size_t i = 0; i < c.depth; ++i) ASSERT_TRUE(w.InsertTable(2, 2));
    ASSERT_TRUE(w.Type("EK"));
    if (c.selected) {
      ASSERT_TRUE(w.Key(Qt::Key_Left, Qt::ShiftModifier));
    }
    ASSERT_EQ(w.Cells().size(), c.depth);
    TVLTableItemInfo* inner = w.TableAt(c.depth - 1);
    TCustomVellumEdit* holder = w.Holder(c.level);
    TVLTableItemInfo* t = w.TableAt(c.level);
    const TVLTableCellData* a = t->GetCell(0, 0);
    const TVLTableCellData* b = c.row ? t->GetCell(1, 0) : t->GetCell(0, 1);
    const Integer size = c.row ? a->Height : a->Width;
    // The middle of the border between the first cell and its neighbour.
    TVLEditVLData& d = *holder->EditData();
    const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
    const QPoint local = c.row ? QPoint(a->Left + a->Width / 2, (a->Top + a->Height + b->Top) / 2)
                               : QPoint((a->Left + a->Width + b->Left) / 2, a->Top + a->Height / 2);
    const QPoint border = ClientWidgetOf(holder)->mapToGlobal(
        local + QPoint(li->Left - d.GetHOffset(), li->Top - d.GetVOffset()));
    const QPoint along = c.row ? QPoint(0, 24) : QPoint(30, 0);
    switch (c.move) {
      case Along:
        ASSERT_TRUE(w.WindowDrag(border, border + along));
        EXPECT_NE(c.row ? t->GetCell(0, 0)->Height : t->GetCell(0, 0)->Width, size) << "the border moved";
        break;
      case Across:
        // Past the neighbouring cells, onto the border between the next ones.
        ASSERT_TRUE(w.WindowDrag(border, border + QPoint(along.y(), along.x()) * 2));
        break;
      case AwayAndBack:
        ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Press, border));
        ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Move, border + along));
        ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Move, border));
        ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Release, border));
        break;
    }
    if (c.move != Along) {
      EXPECT_EQ(c.row ? t->GetCell(0, 0)->Height : t->GetCell(0, 0)->Width, size) << "a drag that sized nothing moved the border";
    }
    ASSERT_EQ(w.Cells().size(), c.depth) << "the chain of cell editors is back";
    EXPECT_EQ(w.Cells().back()->Cell, inner->GetCell(0, 0));
    ASSERT_TRUE(w.WindowType("x"));
    EXPECT_EQ(qytest::DocumentText(*inner->GetCell(0, 0)->GetVLData()), c.selected ? "Ex" : "EKx") << w.Shown();
  }
}

// "Monday entry line." above a 2x2 table, tables nested in its first cell
// to depths 1 to 3; "Monday" double-clicked, then a click that starts no
// drag on the innermost table's frame or borders, at every pixel across
// the double line between its rows or columns (both lines and the gap
// between them), its right and bottom outer borders, and a cell's padding,
// let go where pressed or a pixel to either side across the line. The
// caret goes into the nearest cell (the one on the press's side of a line
// between two; let go a pixel away, the cell a still press there puts it
// in), and the next letter lands there, not over "Monday". After the
// release and after the letter the window shows what painting all of it
// anew shows (no line of a drag left drawn), and no table is sizing.
// Around: the double line between the rows of the table that holds the
// innermost one, above the cell that holds it (in the second row there; the
// nearest point of that cell lies on the inner table's top frame, whose
// press selects the inner table's columns).
// From every pixel of the lines between two rows or columns and of the gap
// between them, a drag past the drag distance sizes the row or column
// before the line (a column either way), as one from the grip's middle does.
// On the grip of the line between rows or columns the hand may tremble:
// let go 1, 2, 3 pixels or just short of the drag distance away (across the
// line or along it), the press is the same click, it sizes nothing and the
// letter lands where a still click puts it. Also with the entry scrolled so
// that "Monday" is out of sight ("away"). Let go just past the distance
// (along the line's normal, or diagonally: short of it across, past it
// along), it is a drag: the line moves, no cell is selected and no cell
// editor stays open, "Monday" stays selected with the caret at its end, as
// around a drag of a border of the entry's own table, and the next letter
// replaces it; two Undos take back the letter and the drag. So too where
// the double click and the press are handed over late, as a busy machine
// does, the pointer already on the table, then where the drag ends (the
// double click selected nothing; a nested table's drag stayed sizing, sized
// nothing and lost "Monday").
TEST(TableCellGestures, AClickOnABorderPutsTheCaretInTheNearestCell) {
  enum TPlace { BetweenRows, BetweenCols, RightEdge, BottomEdge, Padding, Around, RowsAway, ColsAway };
  const char* names[] = {"between rows",        "between columns",
                         "the right outer border", "the bottom outer border",
                         "a cell's padding",    "beside a cell holding a table",
                         "between rows, \"Monday\" out of sight", "between columns, \"Monday\" out of sight"};
  const int distance = QGuiApplication::styleHints()->startDragDistance();
  ASSERT_GT(distance, 4);
  for (const int depth : {1, 2, 3})
    for (const TPlace place : {BetweenRows, BetweenCols, RightEdge, BottomEdge, Padding, Around, RowsAway, ColsAway}) {
      if (place == Around && depth == 1) continue;
      const bool away = place == RowsAway || place == ColsAway;
      const bool rows = place == BetweenRows || place == RowsAway;
      SCOPED_TRACE(std::string(names[place]) + ", depth " + std::to_string(depth));
      TGestureWindow w;
      ASSERT_TRUE(w.Type("Monday entry line."));
      ASSERT_TRUE(w.Key(Qt::Key_Return));
      // Lines enough to take "Monday" out of sight when the table shows.
      for (int i = 0; away && i < 40; ++i) {
        ASSERT_TRUE(w.Type("filler"));
        ASSERT_TRUE(w.Key(Qt::Key_Return));
      }
      for (int i = 0; i < depth; ++i) {
        if (place == Around && i == depth - 1) {
          ASSERT_TRUE(w.Key(Qt::Key_Tab));
          ASSERT_TRUE(w.Key(Qt::Key_Tab));
        }
        ASSERT_TRUE(w.InsertTable(2, 2));
      }
      ASSERT_EQ(w.Cells().size(), static_cast<size_t>(depth));
      // Every table of the entry, at every depth, whether its cells are
      // edited or not.
      std::vector<TVLTableItemInfo*> tables;
      const std::function<void(TCustomVLData&)> collect = [&](TCustomVLData& doc) {
        for (Integer i = 0; i < doc.GetItemCount(); ++i)
          if (auto* t = dynamic_cast<TVLTableItemInfo*>(doc.GetItem(i))) {
            tables.push_back(t);
            for (Integer r = 0; r < t->RowCount(); ++r)
              for (Integer c = 0; c < t->ColCount(); ++c)
                if (TVLTableCellData* cell = t->GetCell(r, c)) collect(*cell->GetVLData());
          }
      };
      collect(*w.Edit()->EditData());
      ASSERT_EQ(tables.size(), static_cast<size_t>(depth));
      const auto sizing = [&] {
        std::string s;
        for (size_t k = 0; k < tables.size(); ++k)
          if (tables[k]->DraggingBorder()) s += " " + std::to_string(k + 1);
        return s;
      };
      // The entry moved by its scroll bar: to its end (where the table is)
      // or its top (where "Monday" is).
      QScrollBar* bar = nullptr;
      for (QScrollBar* b : ClientWidgetOf(w.Edit())->parentWidget()->findChildren<QScrollBar*>())
        if (b->orientation() == Qt::Vertical && b->isVisible()) bar = b;
      const auto scroll = [&](QAbstractSlider::SliderAction to) {
        if (!away) return true;
        bar->triggerAction(to);
        return w.Settle();
      };
      if (away) {
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(scroll(QAbstractSlider::SliderToMaximum));
      }
      const size_t level = static_cast<size_t>(place == Around ? depth - 2 : depth - 1);
      TCustomVellumEdit* holder = w.Holder(level);
      TVLTableItemInfo* t = w.TableAt(level);
      // The table's points on the screen, taken while its cell editors
      // are open (the clicks open them again).
      TVLEditVLData& d = *holder->EditData();
      const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
      const TPoint origin = ClientOriginOf(holder);
      const auto screen = [&](Integer x, Integer y) {
        return ClientWidgetOf(holder)->mapToGlobal(
            QPoint(x, y) + QPoint(li->Left - d.GetHOffset() + origin.X, li->Top - d.GetVOffset() + origin.Y));
      };
      const TVLTableCellData* a = t->GetCell(0, 0);
      const TVLTableCellData* right = t->GetCell(0, 1);
      const TVLTableCellData* below = t->GetCell(1, 0);
      const TVLTableCellData* last = t->GetCell(1, 1);
      // Each point, the cell nearest to it (nullptr: either of two, a few
      // pixels about the middle of the line, where its grip is) and how far
      // the mouse goes before it is let go.
      struct TPress {
        QPoint At;
        const TVLTableCellData* Nearest;
        QPoint Move;
        // Handed over late, as on a busy machine: the pointer is already
        // where the drag lets go when the press is handled.
        bool Late = false;
      };
      std::vector<TPress> points;
      const auto Side = [](Integer v, Integer from, Integer to, const TVLTableCellData* before,
                           const TVLTableCellData* after) -> const TVLTableCellData* {
        return 2 * v < from + to - 6 ? before : 2 * v > from + to + 6 ? after : nullptr;
      };
      // A pixel across a line pressed still and let go a pixel to either
      // side of it; on the lines between two cells or the gap between them,
      // also dragged past the distance (a column either way; a row of one
      // line is as low as it goes: down).
      const QPoint normal = rows || place == BottomEdge || place == Around ? QPoint(0, 1) : QPoint(1, 0);
      const auto across = [&](QPoint at, const TVLTableCellData* nearest, bool drags) {
        for (const int by : {0, 1, -1}) points.push_back({at, nearest, normal * by});
        for (const int by : {distance + 4, -(distance + 4)})
          if (drags && (by > 0 || !rows)) points.push_back({at, nullptr, normal * by});
        if (drags) points.push_back({at, nullptr, normal * (distance + 4), true});
      };
      // The grip's middle, pressed still (unless the pixels across did),
      // then let go a few pixels away, and last dragged past the distance.
      QPoint grip;
      const auto trembles = [&](bool still) {
        if (still) points.push_back({grip, nullptr, {}});
        for (const int by : {1, 2, 3, distance - 1}) {
          points.push_back({grip, nullptr, QPoint(by, 0)});
          points.push_back({grip, nullptr, QPoint(0, by)});
        }
        points.push_back({grip, nullptr, QPoint(-(distance - 1), -(distance - 1))});
        points.push_back({grip, nullptr, rows ? QPoint(distance, distance - 1) : QPoint(distance - 1, distance)});
        points.push_back({grip, nullptr, rows ? QPoint(0, distance + 1) : QPoint(distance + 1, 0)});
        points.push_back({grip, nullptr, rows ? QPoint(0, 30) : QPoint(30, 0), true});
      };
      switch (place) {
        case BetweenRows:
        case RowsAway:
        case Around: {
          const Integer x = a->Left + a->Width / 2, from = a->Top + a->Height - 1, to = below->Top;
          for (Integer y = from; y <= to && !away; ++y)
            across(screen(x, y), Side(y, from, to, a, below), place != Around && y > from && y < to);
          grip = screen(x, (from + to) / 2);
          if (place != Around) trembles(away);
          break;
        }
        case BetweenCols:
        case ColsAway: {
          const Integer y = a->Top + a->Height / 2, from = a->Left + a->Width - 1, to = right->Left;
          for (Integer x = from; x <= to && !away; ++x)
            across(screen(x, y), Side(x, from, to, a, right), x > from && x < to);
          grip = screen((from + to) / 2, y);
          trembles(away);
          break;
        }
        case RightEdge:
          for (Integer x = right->Left + right->Width - 1; x < t->FormattingInfo.Width; ++x)
            across(screen(x, right->Top + right->Height / 2), right, false);
          break;
        case BottomEdge:
          for (Integer y = last->Top + last->Height - 1; y < t->FormattingInfo.Height; ++y)
            across(screen(last->Left + last->Width / 2, y), last, false);
          break;
        case Padding:
          for (Integer i = 0; i <= t->CellPadding; ++i)
            points.push_back({screen(last->Left + last->Width / 2, last->Top + i), last, {}});
          break;
      }
      ASSERT_FALSE(points.empty());
      // The cell a still press at each point put the caret in.
      std::map<std::pair<int, int>, const TVLTableCellData*> still;
      for (const auto& [at, nearest, move, late] : points) {
        SCOPED_TRACE("at " + std::to_string(at.x()) + "," + std::to_string(at.y()) + ", let go " +
                     std::to_string(move.x()) + "," + std::to_string(move.y()) + " away" +
                     (late ? ", handed over late" : ""));
        // "Monday" selected in the entry's text.
        ASSERT_TRUE(scroll(QAbstractSlider::SliderToMinimum));
        if (late) {
          // Handled once the pointer has gone on to the table.
          QWindow* window = w.Window()->windowHandle();
          QCursor::setPos(at);
          QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(w.BodyPoint(6)));
          ASSERT_TRUE(w.Settle());
        } else {
          ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::DoubleClick, w.BodyPoint(6)));
        }
        ASSERT_TRUE(w.Cells().empty());
        ASSERT_EQ(WideToUtf8(w.Edit()->GetSelTextW()), "Monday");
        ASSERT_TRUE(scroll(QAbstractSlider::SliderToMaximum));
        if (away) {
          const TVLDrawLineInfo* first = w.Edit()->EditData()->DrawItems[0];
          ASSERT_GE(w.Edit()->EditData()->GetVOffset(), first->Top + first->Height) << "\"Monday\" is in sight";
        }
        const Integer width = a->Width, height = a->Height, nextWidth = right->Width, nextHeight = below->Height;
        TVLEditVLData& body = *w.Edit()->EditData();
        const Integer caretItem = body.GetCaretItemNo(), caretOffs = body.GetCaretOffset();
        const bool past = std::max(std::abs(move.x()), std::abs(move.y())) >= distance;
        if (late) {
          QWindow* window = w.Window()->windowHandle();
          QCursor::setPos(at + move);
          QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, window->mapFromGlobal(at));
          ASSERT_TRUE(w.Settle());
        } else {
          ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Press, at));
        }
        if (!move.isNull()) {
          ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Move, at + move / 2));
          ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Move, at + move));
        }
        ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Release, at + move));
        EXPECT_EQ(sizing(), "") << "tables at these depths still size a border";
        EXPECT_EQ(w.LeftOnScreen(), "none") << "the window differs from its repaint after the press";
        for (size_t k = 0; k <= w.Cells().size(); ++k)
          if (TVLTableItemInfo* in = w.TableAt(k)) {
            EXPECT_FALSE(in->CellsSelected()) << "cells selected at depth " << k + 1;
          }
        if (past) {
          // A drag: the line moved with the pointer, and the entry's
          // selection is where it was.
          const bool grows = (rows ? move.y() : move.x()) > 0;
          if (grows) {
            EXPECT_GT(rows ? a->Height : a->Width, rows ? height : width) << "the drag sized nothing";
          } else {
            EXPECT_LT(rows ? a->Height : a->Width, rows ? height : width) << "the drag sized nothing";
          }
          EXPECT_TRUE(w.Cells().empty()) << w.Cells().size() << " cell editors stayed open after the drag";
          EXPECT_EQ(WideToUtf8(w.Edit()->GetSelTextW()), "Monday") << "the drag let go of the selection";
          EXPECT_TRUE(body.GetCaretItemNo() == caretItem && body.GetCaretOffset() == caretOffs)
              << "the caret is not at the end of \"Monday\": item " << body.GetCaretItemNo() << " offset "
              << body.GetCaretOffset() << ", was item " << caretItem << " offset " << caretOffs;
          ASSERT_TRUE(w.WindowType("q"));
          const std::string shown = w.Shown();
          EXPECT_EQ(shown.rfind("q entry line.", 0), 0u) << "the letter did not replace \"Monday\": " << shown;
          EXPECT_EQ(w.LeftOnScreen(), "none") << "the window differs from its repaint after the letter";
          ASSERT_TRUE(w.Key(Qt::Key_Z, Qt::ControlModifier));
          ASSERT_TRUE(w.Key(Qt::Key_Z, Qt::ControlModifier));
          EXPECT_EQ(w.Shown().rfind("Monday entry line.", 0), 0u) << w.Shown();
          EXPECT_EQ(rows ? a->Height : a->Width, rows ? height : width) << "Undo did not take the drag back";
          continue;
        }
        EXPECT_EQ(a->Width, width) << "the click sized the column";
        EXPECT_EQ(right->Width, nextWidth) << "the click sized the column";
        EXPECT_EQ(a->Height, height) << "the click sized the row";
        EXPECT_EQ(below->Height, nextHeight) << "the click sized the row";
        const std::vector<TVLTableInplaceEdit*> chain = w.Cells();
        // Beside a cell holding a table, the caret may go on into it.
        ASSERT_TRUE(chain.size() == static_cast<size_t>(depth) || (place == Around && chain.size() == level + 1))
            << "no caret in a cell of the table clicked";
        const TVLTableCellData* cell = chain[level]->Cell;
        const auto key = std::make_pair(at.x(), at.y());
        if (move.isNull()) still.emplace(key, cell);
        if (nearest) {
          EXPECT_EQ(cell, nearest) << "the caret went into another cell than the nearest";
        } else if (!move.isNull()) {
          ASSERT_EQ(still.count(key), 1u);
          EXPECT_EQ(cell, still[key]) << "the caret went into another cell than a still click puts it in";
        } else {
          EXPECT_TRUE(cell == a || cell == right || cell == below) << "the caret went into a far cell";
          EXPECT_TRUE(rows || place == Around ? cell != right : cell != below) << "the caret went into a far cell";
        }
        const std::string before = qytest::DocumentText(*chain.back()->EditData());
        ASSERT_TRUE(w.WindowType("q"));
        const std::string shown = w.Shown();
        ASSERT_EQ(shown.rfind("Monday entry line.", 0), 0u) << shown;
        ASSERT_EQ(w.Cells().size(), chain.size());
        EXPECT_EQ(w.Cells()[level]->Cell, cell);
        EXPECT_EQ(qytest::DocumentText(*w.Cells().back()->EditData()).size(), before.size() + 1)
            << "the letter did not land in the cell that showed the caret: " << shown;
        EXPECT_EQ(w.LeftOnScreen(), "none") << "the window differs from its repaint after the letter";
        // Taken back: the columns follow their text, and the points stay on
        // the lines they were taken on.
        ASSERT_TRUE(w.WindowKey(Qt::Key_Backspace));
      }
    }
}

// A press on a border of a table one to three deep, moved and let go, as a
// busy machine hands it over: the program held while the cell editors open
// for it, so that the pointer is 0, 1 or 2 moves on when the press is
// handled (the editors asking the screen where it is), and the window
// painted anew (the program's queued work done) after the press, after
// either move or only after the release. Each means what it means on
// time: let go 1 pixel or short of the drag distance away, a click beside
// the line (no size changes, the letter lands in a cell); past it, a drag
// that sizes the column and ends at its release ("Monday" still selected,
// the letter replaces it), no line of it left on the screen.
TEST(TableCellGestures, ABorderPressHandledLateMeansWhatItMeansOnTime) {
  const int distance = QGuiApplication::styleHints()->startDragDistance();
  ASSERT_GT(distance, 4);
  for (const int depth : {1, 2, 3}) {
    SCOPED_TRACE("depth " + std::to_string(depth));
    TGestureWindow w;
    ASSERT_TRUE(w.Type("Monday entry line."));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    for (int i = 0; i < depth; ++i) ASSERT_TRUE(w.InsertTable(2, 2));
    const size_t level = static_cast<size_t>(depth - 1);
    TCustomVellumEdit* holder = w.Holder(level);
    TVLTableItemInfo* t = w.TableAt(level);
    TVLEditVLData& d = *holder->EditData();
    const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
    const TPoint origin = ClientOriginOf(holder);
    const auto screen = [&](Integer x, Integer y) {
      return ClientWidgetOf(holder)->mapToGlobal(
          QPoint(x, y) + QPoint(li->Left - d.GetHOffset() + origin.X, li->Top - d.GetVOffset() + origin.Y));
    };
    const TVLTableCellData* a = t->GetCell(0, 0);
    const TVLTableCellData* right = t->GetCell(0, 1);
    const Integer y = a->Top + a->Height / 2;
    // The gap between the columns and the right outer line.
    const QPoint gap = screen((a->Left + a->Width + right->Left) / 2, y);
    const QPoint edge = screen(right->Left + right->Width + (t->FormattingInfo.Width - right->Left - right->Width) / 2, y);
    struct TPress {
      const char* Name;
      QPoint At;
      int By;
    };
    const TPress presses[] = {{"the gap between the columns", gap, distance + 4},
                              {"the gap between the columns", gap, 1},
                              {"the gap between the columns", gap, distance - 1},
                              {"the right outer line", edge, 1},
                              {"the right outer line", edge, -1}};
    QWindow* window = w.Window()->windowHandle();
    Qt::MouseButtons held;
    const auto send = [&](QEvent::Type type, QPoint global) {
      const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
      held = type == QEvent::MouseButtonPress ? Qt::LeftButton : type == QEvent::MouseButtonRelease ? Qt::NoButton : held;
      QTest::lastMouseTimestamp += type == QEvent::MouseButtonRelease ? QTest::mouseDoubleClickInterval : 20;
      // The window system's event, handled at once: nothing queued runs.
      qt_handleMouseEvent(window, window->mapFromGlobal(global), global, held, button, type, Qt::NoModifier,
                          QTest::lastMouseTimestamp);
    };
    // The automatic save's tick (its save and status update) may run at
    // the same points as a paint: the save closes and reopens the cell
    // editors to read the whole entry.
    const auto tick = [&] {
      ProfileSettings.AutoSaveOn = true;
      LastActivityTime = Now();
      LastSaveTime = Now() - (ProfileSettings.AutoSaveInterval + 1) / (24.0 * 60.0);
      w.J->Document->Modified = true;
      AutomaticSaveTimerTimer(Now());
      return w.Settle();
    };
    for (const TPress& p : presses)
      for (const int ahead : {0, 1, 2, 3})
        for (const int painted : {0, 1, 2, 3})
          for (const bool saved : {false, true}) {
            if (saved && painted == 3) continue;
            SCOPED_TRACE(std::string(p.Name) + " pressed, let go " + std::to_string(p.By) + " px away, the pointer " +
                         (ahead == 3 ? std::string("gone past the release") : std::to_string(ahead) + " moves on") + " at the press, " +
                         (saved ? "saved" : "painted") + " after " +
                         (painted == 0 ? "the press" : painted == 3 ? "the release" : "move " + std::to_string(painted)));
            ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::DoubleClick, w.BodyPoint(6)));
            ASSERT_TRUE(w.Cells().empty());
            ASSERT_EQ(WideToUtf8(w.Edit()->GetSelTextW()), "Monday");
            const Integer width = a->Width, nextWidth = right->Width;
            // Past the release the pointer goes on to the window's far corner.
            const QPoint far = w.Window()->mapToGlobal(QPoint(w.Window()->width() - 100, w.Window()->height() - 50));
            const QPoint path[] = {p.At, p.At + QPoint(p.By / 2, 0), p.At + QPoint(p.By, 0), far};
            QCursor::setPos(path[ahead]);
            send(QEvent::MouseButtonPress, p.At);
            if (painted == 0) {
              ASSERT_TRUE(saved ? tick() : w.Settle());
            }
            for (int i = 1; i <= 2; ++i) {
              if (i > ahead) QCursor::setPos(path[i]);
              send(QEvent::MouseMove, path[i]);
              if (painted == i) {
                ASSERT_TRUE(saved ? tick() : w.Settle());
              }
            }
            send(QEvent::MouseButtonRelease, path[2]);
            ASSERT_TRUE(w.Settle());
            if (saved) {
              // Held back by the press, the save comes with the next tick.
              ASSERT_TRUE(tick());
              EXPECT_FALSE(w.J->Document->Modified) << "no save after the release";
            }
            EXPECT_FALSE(t->DraggingBorder()) << "the table still sizes a border";
            EXPECT_EQ(w.LeftOnScreen(), "none") << "the window differs from its repaint after the release";
            if (std::abs(p.By) >= distance) {
              EXPECT_GT(a->Width, width) << "the drag sized nothing";
              EXPECT_TRUE(w.Cells().empty()) << w.Cells().size() << " cell editors stayed open after the drag";
              EXPECT_EQ(WideToUtf8(w.Edit()->GetSelTextW()), "Monday") << "the drag let go of the selection";
              ASSERT_TRUE(w.WindowType("q"));
              EXPECT_EQ(w.Shown().rfind("q entry line.", 0), 0u) << "the letter did not replace \"Monday\": " << w.Shown();
              ASSERT_TRUE(w.Key(Qt::Key_Z, Qt::ControlModifier));
              ASSERT_TRUE(w.Key(Qt::Key_Z, Qt::ControlModifier));
              ASSERT_EQ(w.Shown().rfind("Monday entry line.", 0), 0u) << w.Shown();
              ASSERT_EQ(a->Width, width) << "Undo did not take the drag back";
              continue;
            }
            EXPECT_EQ(a->Width, width) << "the click sized the column";
            EXPECT_EQ(right->Width, nextWidth) << "the click sized the column";
            ASSERT_EQ(w.Cells().size(), static_cast<size_t>(depth)) << "no caret in a cell of the table clicked";
            const std::string before = qytest::DocumentText(*w.Cells().back()->EditData());
            ASSERT_TRUE(w.WindowType("q"));
            ASSERT_EQ(w.Shown().rfind("Monday entry line.", 0), 0u) << "the click was no click: " << w.Shown();
            EXPECT_EQ(qytest::DocumentText(*w.Cells().back()->EditData()).size(), before.size() + 1)
                << "the letter did not land in the cell that showed the caret: " << w.Shown();
            EXPECT_EQ(w.LeftOnScreen(), "none") << "the window differs from its repaint after the letter";
            ASSERT_TRUE(w.WindowKey(Qt::Key_Backspace));
          }
  }
}

// Columns (or rows) of a table selected by the Table menu, the table in
// the entry or in a cell; a border of that table dragged, or of the table
// around it grabbed on the edge of the cell being edited (the press reaches
// that cell's editor first): the sizes change, and the same cells stay
// selected, with the cell editors around them.
TEST(TableCellGestures, ABorderDragKeepsTheSelectedCells) {
  struct Case {
    const char* name;
    size_t depth;
    bool row, edge;
  };
  const Case cases[] = {{"columns, one deep", 1, false, false},
                        {"rows, one deep", 1, true, false},
                        {"columns, two deep", 2, false, false},
                        {"rows, two deep", 2, true, false},
                        {"columns, the outer table's border on the edited cell's edge", 2, false, true},
                        {"rows, the outer table's border on the edited cell's edge", 2, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGestureWindow w;
    for (size_t i = 0; i < c.depth; ++i) {
      ASSERT_TRUE(w.InsertTable(2, 2));
      // The inner table in the second cell of the row (column) of the outer.
      if (c.edge && i == 0) {
        ASSERT_TRUE(w.Key(c.row ? Qt::Key_Down : Qt::Key_Tab));
      }
    }
    ASSERT_TRUE(w.Type("EK"));
    ASSERT_TRUE(w.Menu(c.row ? "vlActionTableSelectRows" : "vlActionTableSelectCols"));
    TVLTableItemInfo* selected = w.TableAt(c.depth - 1);
    ASSERT_TRUE(selected->CellsSelected());
    ASSERT_EQ(w.Cells().size(), c.depth - 1);
    Integer top, left, cols, rows;
    ASSERT_TRUE(selected->GetNormalizedSelectionBounds(false, top, left, cols, rows));
    const size_t level = c.edge ? 0 : c.depth - 1;
    TCustomVellumEdit* holder = w.Holder(level);
    TVLTableItemInfo* t = w.TableAt(level);
    const TVLTableCellData* a = t->GetCell(0, 0);
    const TVLTableCellData* b = c.row ? t->GetCell(1, 0) : t->GetCell(0, 1);
    const Integer size = c.row ? a->Height : a->Width;
    TVLEditVLData& d = *holder->EditData();
    const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
    // The middle of the border between the first cell and its neighbour, or
    // the neighbour's first pixel (the edited cell's edge).
    const QPoint local = c.edge  ? (c.row ? QPoint(b->Left + b->Width / 2, b->Top) : QPoint(b->Left, b->Top + b->Height / 2))
                         : c.row ? QPoint(a->Left + a->Width / 2, (a->Top + a->Height + b->Top) / 2)
                                 : QPoint((a->Left + a->Width + b->Left) / 2, a->Top + a->Height / 2);
    const TPoint origin = ClientOriginOf(holder);
    const QPoint border = ClientWidgetOf(holder)->mapToGlobal(
        local + QPoint(li->Left - d.GetHOffset() + origin.X, li->Top - d.GetVOffset() + origin.Y));
    ASSERT_TRUE(w.WindowDrag(border, border + (c.row ? QPoint(0, 24) : QPoint(30, 0))));
    EXPECT_NE(c.row ? t->GetCell(0, 0)->Height : t->GetCell(0, 0)->Width, size) << "the border moved";
    EXPECT_EQ(w.Cells().size(), c.depth - 1);
    ASSERT_TRUE(selected->CellsSelected()) << "the drag let go of the selected cells";
    Integer top2, left2, cols2, rows2;
    ASSERT_TRUE(selected->GetNormalizedSelectionBounds(false, top2, left2, cols2, rows2));
    EXPECT_EQ(std::vector<Integer>({top2, left2, cols2, rows2}), std::vector<Integer>({top, left, cols, rows}));
  }
}

// The caret after "EK" in the second cell of a row: the border before that
// cell is pressed on the cell's first pixel (the cell editor's edge, which
// the table takes for the border) and dragged. The cell editor had the
// press too; the caret stays after "EK" all the same.
TEST(TableCellGestures, ABorderGrabbedOnTheEditedCellsEdgeLeavesItsCaret) {
  for (const bool row : {false, true}) {
    SCOPED_TRACE(row ? "row" : "column");
    TGestureWindow w;
    ASSERT_TRUE(w.InsertTable(2, 2));
    ASSERT_TRUE(w.Key(row ? Qt::Key_Down : Qt::Key_Tab));
    ASSERT_TRUE(w.Type("EK"));
    ASSERT_EQ(w.Cells().size(), 1u);
    TVLTableItemInfo* t = w.TableAt(0);
    TVLTableCellData* edited = row ? t->GetCell(1, 0) : t->GetCell(0, 1);
    ASSERT_EQ(w.Cells()[0]->Cell, edited);
    const Integer size = row ? t->GetCell(0, 0)->Height : t->GetCell(0, 0)->Width;
    TVLEditVLData& d = *w.Edit()->EditData();
    const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
    const QPoint local = row ? QPoint(edited->Left + edited->Width / 2, edited->Top)
                             : QPoint(edited->Left, edited->Top + edited->Height / 2);
    const TPoint origin = ClientOriginOf(w.Edit());
    const QPoint edge = ClientWidgetOf(w.Edit())->mapToGlobal(
        local + QPoint(li->Left - d.GetHOffset() + origin.X, li->Top - d.GetVOffset() + origin.Y));
    ASSERT_TRUE(w.WindowDrag(edge, edge + (row ? QPoint(0, 20) : QPoint(30, 0))));
    EXPECT_NE(row ? t->GetCell(0, 0)->Height : t->GetCell(0, 0)->Width, size) << "the border moved";
    ASSERT_EQ(w.Cells().size(), 1u);
    ASSERT_TRUE(w.WindowType("x"));
    EXPECT_EQ(qytest::DocumentText(*edited->GetVLData()), "EKx") << w.Shown();
  }
}

// "AB" and "EK" as two paragraphs of the entry or of a cell, a table (2x2)
// before or after them, the caret put at the end of "EK" by a click. A
// border of that table, not edited, is dragged (also past the edited cell):
// the table gets the sizes, the editors and the caret stay where they were
// and the next letter lands there.
TEST(TableCellGestures, ABorderDragOfATableBesideTheCaretLeavesTheCaret) {
  struct Case {
    const char* name;
    size_t depth;
    bool tableFirst, row;
    // The pointer taken past the edited cell into the next one.
    bool far;
    const char* text;
  };
  const Case cases[] = {
      {"column of a table after the caret's line, in a cell", 1, false, false, false, "AB|EKx|[///]"},
      {"row of a table after the caret's line, in a cell", 1, false, true, false, "AB|EKx|[///]"},
      {"column of a table before the lines, in a cell", 1, true, false, false, "[///]|AB|EKx"},
      {"column of a table in a cell, past the cell", 1, false, false, true, "AB|EKx|[///]"},
      {"column of a table in the body", 0, false, false, false, "AB|EKx|[///]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGestureWindow w;
    if (c.depth > 0) {
      ASSERT_TRUE(w.InsertTable(2, 2));
    }
    ASSERT_TRUE(w.Type("AB"));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    ASSERT_TRUE(w.Type("EK"));
    if (c.tableFirst) {
      ASSERT_TRUE(w.Key(Qt::Key_Up));
      ASSERT_TRUE(w.Key(Qt::Key_Home));
    }
    ASSERT_TRUE(w.InsertTable(2, 2));
    ASSERT_EQ(w.Cells().size(), c.depth + 1);
    TCustomVellumEdit* holder = w.Holder(c.depth);
    TVLEditVLData& d = *holder->EditData();
    // A click past the end of "EK" leaves the new table's cell.
    Integer ek = -1;
    for (Integer i = 0; i < d.GetItemCount(); ++i)
      if (d.GetItem(i)->StyleNo >= 0 && WideToUtf8(RawUnicodeToWideString(d.GetItemTextA(i))) == "EK") ek = i;
    ASSERT_GE(ek, 0) << w.Shown();
    const TVLDrawLineInfo* line = d.DrawItems[d.FindDrawItemByItem(ek)];
    const QPoint end = ClientWidgetOf(holder)->mapToGlobal(
        QPoint(line->Left + line->Width + 2 - d.GetHOffset(), line->Top + line->Height / 2 - d.GetVOffset()));
    ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Press, end));
    ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Release, end));
    ASSERT_EQ(w.Cells().size(), c.depth);
    ASSERT_EQ(d.GetCaretItemNo(), ek);
    TVLTableItemInfo* t = w.TableAt(c.depth);
    const TVLTableCellData* a = t->GetCell(0, 0);
    const TVLTableCellData* b = c.row ? t->GetCell(1, 0) : t->GetCell(0, 1);
    const Integer size = c.row ? a->Height : a->Width;
    const TVLDrawLineInfo* li = d.DrawItems[t->DrawItemNo];
    const QPoint local = c.row ? QPoint(a->Left + a->Width / 2, (a->Top + a->Height + b->Top) / 2)
                               : QPoint((a->Left + a->Width + b->Left) / 2, a->Top + a->Height / 2);
    const QPoint border =
        ClientWidgetOf(holder)->mapToGlobal(local + QPoint(li->Left - d.GetHOffset(), li->Top - d.GetVOffset()));
    const Integer by = c.far ? w.TableAt(0)->GetCell(0, 0)->Width : -20;
    ASSERT_TRUE(w.WindowDrag(border, border + (c.row ? QPoint(0, 24) : QPoint(by, 0))));
    EXPECT_NE(c.row ? t->GetCell(0, 0)->Height : t->GetCell(0, 0)->Width, size) << "the border moved";
    ASSERT_EQ(w.Cells().size(), c.depth);
    EXPECT_EQ(d.GetCaretItemNo(), ek) << "the caret stays on its line";
    ASSERT_TRUE(w.WindowType("x"));
    EXPECT_EQ(qytest::DocumentText(d), c.text) << w.Shown();
  }
}

// Two tables in the body, a cell of one edited with the caret after "EK":
// a border of the other is dragged. The sizes change, the cell editor
// comes back and the next letter lands after "EK". A double click on the
// border is two clicks that move it nowhere: no size changes, and the
// caret goes into a cell beside the border (the block of cells goes).
TEST(TableCellGestures, ABorderDragOfAnotherTableLeavesTheEditedCell) {
  struct Case {
    const char* name;
    bool editFirst, row, outerEdge;
    const char* text;
    // The edited table's columns selected instead (Table > Select Columns):
    // they stay selected.
    bool block = false;
    bool twice = false;
  };
  const Case cases[] = {
      {"column of the table after the edited one", true, false, false, "AB|[EKx///]|[///]"},
      {"row of the table before the edited one", false, true, false, "AB|[///]|[EKx///]"},
      {"outer edge of the table after the edited one", true, false, true, "AB|[EKx///]|[///]"},
      {"column of the table after one with selected columns", true, false, false, nullptr, true},
      {"row of the table before one with selected columns", false, true, false, nullptr, true},
      {"double click on a column of the table after the edited one", true, false, false, nullptr, false, true},
      {"double click on a row of the table before the edited one", false, true, false, nullptr, false, true},
      {"double click on a column of the table after one with selected columns", true, false, false, nullptr, true, true},
      {"double click on a row of the table before one with selected columns", false, true, false, nullptr, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TGestureWindow w;
    ASSERT_TRUE(w.Type("AB"));
    ASSERT_TRUE(w.InsertTable(2, 2));
    // Back after "AB": the second table goes in before the first.
    ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Press, w.BodyPoint(-1)));
    ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Release, w.BodyPoint(-1)));
    ASSERT_TRUE(w.InsertTable(2, 2));
    TVLEditVLData& d = *w.Edit()->EditData();
    std::vector<TVLTableItemInfo*> tables;
    for (Integer i = 0; i < d.GetItemCount(); ++i)
      if (auto* t = dynamic_cast<TVLTableItemInfo*>(d.GetItem(i))) tables.push_back(t);
    ASSERT_EQ(tables.size(), 2u) << w.Shown();
    TVLTableItemInfo* edited = tables[c.editFirst ? 0 : 1];
    TVLTableItemInfo* dragged = tables[c.editFirst ? 1 : 0];
    const QPoint cell = TGestureWindow::CellLinePoint(w.Edit(), edited, 0, 0, 2);
    ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Press, cell));
    ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Release, cell));
    ASSERT_TRUE(w.Type("EK"));
    ASSERT_EQ(w.Cells().size(), 1u);
    ASSERT_EQ(w.Cells()[0]->Table, edited);
    if (c.block) {
      ASSERT_TRUE(w.Menu("vlActionTableSelectCols"));
      ASSERT_TRUE(edited->CellsSelected());
    }
    const TVLTableCellData* a = dragged->GetCell(0, 0);
    const TVLTableCellData* b = c.row ? dragged->GetCell(1, 0) : dragged->GetCell(0, 1);
    const TVLTableCellData* moved = c.outerEdge ? b : a;
    const Integer size = c.row ? moved->Height : moved->Width;
    const TVLDrawLineInfo* li = d.DrawItems[dragged->DrawItemNo];
    QPoint local = c.row ? QPoint(a->Left + a->Width / 2, (a->Top + a->Height + b->Top) / 2)
                         : QPoint((a->Left + a->Width + b->Left) / 2, a->Top + a->Height / 2);
    if (c.outerEdge)
      local.setX(dragged->FormattingInfo.Width -
                 (dragged->BorderWidth + dragged->BorderHSpacing + dragged->CellBorderWidth) / 2);
    const QPoint border =
        ClientWidgetOf(w.Edit())->mapToGlobal(local + QPoint(li->Left - d.GetHOffset(), li->Top - d.GetVOffset()));
    if (c.twice) {
      ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::DoubleClick, border));
      EXPECT_EQ(c.row ? moved->Height : moved->Width, size) << "the border stayed";
      // Clicks that drag nothing: the caret goes into a cell beside the
      // border, where the next letter lands.
      EXPECT_FALSE(edited->CellsSelected()) << "the other table's cells stay selected";
      ASSERT_EQ(w.Cells().size(), 1u) << "no caret in a cell of the table clicked";
      EXPECT_EQ(w.Cells()[0]->Table, dragged);
      EXPECT_TRUE(w.Cells()[0]->Cell == a || w.Cells()[0]->Cell == b);
      ASSERT_TRUE(w.WindowType("x"));
      EXPECT_EQ(qytest::DocumentText(*w.Cells()[0]->EditData()), "x") << w.Shown();
      continue;
    } else {
      ASSERT_TRUE(w.WindowDrag(border, border + (c.row ? QPoint(0, 24) : QPoint(-30, 0))));
      EXPECT_NE(c.row ? moved->Height : moved->Width, size) << "the border moved";
    }
    if (c.block) {
      EXPECT_TRUE(edited->CellsSelected()) << "the presses on the border let go of the other table's selected cells";
      EXPECT_TRUE(w.Cells().empty());
      continue;
    }
    ASSERT_EQ(w.Cells().size(), 1u) << "the cell editor is back";
    EXPECT_EQ(w.Cells()[0]->Table, edited);
    ASSERT_TRUE(w.WindowType("x"));
    EXPECT_EQ(w.Shown(), c.text);
  }
}

// "alpha beta" in the body, then a table one or three deep whose innermost
// first cells hold "one two" and "six". A double-clicked word dragged
// within its cell, to the next cell, out to the body, or from the body into
// a cell: it moves there (with Ctrl a copy stays), comes in selected, one
// Ctrl+Z gives the entry back as it was, and a redo does the drop again.
// Undone, a word moved out of a cell takes the caret back with it.
TEST(TableCellGestures, TextDraggedIntoOutOfAndWithinCellsMovesAsInTheBody) {
  enum TWhere { SameCell, OtherCell, CellToBody, BodyToCell };
  struct Case {
    TWhere where;
    size_t depth;
    bool copy;
    const char *body, *first, *second;
  };
  const Case cases[] = {
      {SameCell, 1, false, "alpha beta", " twoone", "six"},
      {SameCell, 3, false, "alpha beta", " twoone", "six"},
      {SameCell, 3, true, "alpha beta", "one twoone", "six"},
      {OtherCell, 1, false, "alpha beta", " two", "sixone"},
      {OtherCell, 3, false, "alpha beta", " two", "sixone"},
      {OtherCell, 1, true, "alpha beta", "one two", "sixone"},
      {CellToBody, 1, false, "alpha betaone", " two", "six"},
      {CellToBody, 3, false, "alpha betaone", " two", "six"},
      {CellToBody, 3, true, "alpha betaone", "one two", "six"},
      {BodyToCell, 1, false, " beta", "one two", "sixalpha"},
      {BodyToCell, 3, false, " beta", "one two", "sixalpha"},
      {BodyToCell, 1, true, "alpha beta", "one two", "sixalpha"},
  };
  const char* names[] = {"within the cell", "to the next cell", "out to the body", "from the body into a cell"};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(names[c.where]) + ", " + std::to_string(c.depth) + " deep" + (c.copy ? ", Ctrl" : ""));
    TGestureWindow w;
    ASSERT_TRUE(w.Type("alpha beta"));
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    for (size_t i = 0; i < c.depth; ++i) ASSERT_TRUE(w.InsertTable(2, 2));
    ASSERT_TRUE(w.Type("one two"));
    ASSERT_TRUE(w.Key(Qt::Key_Tab));
    ASSERT_TRUE(w.Type("six"));
    auto shown = [&](const std::string& body, const std::string& first, const std::string& second) {
      const std::string cells = first + "/" + second + "//]";
      return body + (c.depth == 1 ? "|[" + cells : "|[[[" + cells + "///]///]");
    };
    const std::string before = w.Shown();
    ASSERT_EQ(before, shown("alpha beta", "one two", "six"));
    // Where the words are and where they go, while the cells are laid out.
    TCustomVellumEdit* holder = w.Holder(c.depth - 1);
    TVLTableItemInfo* inner = w.TableAt(c.depth - 1);
    const bool fromBody = c.where == BodyToCell;
    const QPoint word = fromBody ? w.BodyPoint(3) : TGestureWindow::CellLinePoint(holder, inner, 0, 0, 3);
    const QPoint to = c.where == CellToBody  ? w.BodyPoint(-1)
                      : c.where == SameCell ? TGestureWindow::CellLinePoint(holder, inner, 0, 0, -1)
                                            : TGestureWindow::CellLinePoint(holder, inner, 0, 1, -1);
    ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::DoubleClick, word));
    const std::string dragged = fromBody ? "alpha" : "one";
    ASSERT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), dragged) << "the double click selects the word";
    EXPECT_EQ(w.DragText(word, to, c.copy), c.copy ? DROPEFFECT_COPY : DROPEFFECT_MOVE);
    const std::string after = shown(c.body, c.first, c.second);
    EXPECT_EQ(w.Shown(), after);
    EXPECT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), dragged) << "the dropped word comes in selected";
    ASSERT_TRUE(w.WindowKey(Qt::Key_Z, Qt::ControlModifier));
    EXPECT_EQ(w.Shown(), before) << "one Ctrl+Z takes the drop back";
    ASSERT_TRUE(w.WindowKey(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(w.Shown(), after) << "Ctrl+Shift+Z does it again";
    // A word moved out of its cell and taken back: the caret is back
    // beside it, in the cell, and the next letter goes there.
    if (c.where == CellToBody && !c.copy) {
      ASSERT_TRUE(w.WindowKey(Qt::Key_Z, Qt::ControlModifier));
      ASSERT_TRUE(w.WindowType("x"));
      EXPECT_EQ(w.Shown(), shown("alpha beta", "onex two", "six")) << "the letter after Ctrl+Z";
    }
  }
}

// "alpha beta " and a link in the body, then a table whose first cells hold
// "one two" and "six" (the link's style goes on to the plain one). A word
// copied four times into a cell or out to the body, by the mouse with Ctrl
// held or by Ctrl+C and Ctrl+V: each copy lands, and the entry keeps as many
// text styles as before (the link's style, brought along with the copy,
// equals its own: were it added on each copy, with every copy of it, their
// number would double each time till a copy took for ever).
TEST(TableCellGestures, CopiesBesideALinkAddNoTextStyles) {
  enum TWay { BodyToCell, CellToBody, PasteInCell };
  const char* names[] = {"dragged from the body into a cell", "dragged out of a cell to the body",
                         "Ctrl+C and Ctrl+V in a cell"};
  for (const TWay way : {BodyToCell, CellToBody, PasteInCell}) {
    SCOPED_TRACE(names[way]);
    TGestureWindow w;
    ASSERT_TRUE(w.Type("alpha beta "));
    {
      TInteractionScript script;
      script.Do([](TInteraction& r) {
        auto* f = dynamic_cast<TfrmVLHyp*>(r.Form);
        if (!f) return static_cast<int>(mrCancel);
        f->txtText->SetText("a link");
        f->txtTarget->SetText("https://example.org/");
        f->UpdateOkButton();
        return static_cast<int>(mrOk);
      });
      ASSERT_TRUE(w.Menu("vlActionInsertHyperlink"));
      ASSERT_EQ(script.Pending(), 0u);
    }
    ASSERT_TRUE(w.Key(Qt::Key_Return));
    ASSERT_TRUE(w.InsertTable(2, 2));
    ASSERT_TRUE(w.Type("one two"));
    ASSERT_TRUE(w.Key(Qt::Key_Tab));
    ASSERT_TRUE(w.Type("six"));
    ASSERT_EQ(w.Shown(), "alpha beta a link|[one two/six//]");
    TFontInfos& styles = *w.J->EditorWindow->QuilloryStyle->TextStyles;
    const Integer count = styles.Count();
    bool linked = false;
    for (Integer i = 0; i < count; ++i) linked = linked || (styles.Items(i)->Jump && styles.Items(i)->NextStyleNo >= 0);
    ASSERT_TRUE(linked) << "no link style that goes on to another";
    const std::string word = way == BodyToCell ? "alpha" : "one";
    for (int round = 1; round <= 4; ++round) {
      SCOPED_TRACE("copy " + std::to_string(round));
      TVLTableItemInfo* t = w.TableAt(0);
      const QPoint from = way == BodyToCell ? w.BodyPoint(3) : TGestureWindow::CellLinePoint(w.Edit(), t, 0, 0, 3);
      ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::DoubleClick, from));
      ASSERT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), word);
      if (way == PasteInCell) {
        ASSERT_TRUE(w.Key(Qt::Key_C, Qt::ControlModifier));
        ASSERT_TRUE(w.Key(Qt::Key_End));
        ASSERT_TRUE(w.Key(Qt::Key_V, Qt::ControlModifier));
      } else {
        const QPoint to = way == BodyToCell ? TGestureWindow::CellLinePoint(w.Edit(), t, 0, 1, -1) : w.BodyPoint(-1);
        ASSERT_EQ(w.DragText(from, to, true), DROPEFFECT_COPY);
      }
      const std::string shown = w.Shown();
      size_t n = 0;
      for (size_t at = shown.find(word); at != std::string::npos; at = shown.find(word, at + 1)) ++n;
      EXPECT_EQ(n, static_cast<size_t>(1 + round)) << shown;
      EXPECT_EQ(styles.Count(), count) << "the copy added text styles";
    }
  }
}

}  // namespace

// A table one or two deep whose first cell holds "one" and whose cell below
// holds "alpha beta" and lines enough to reach past the bottom of the view.
// With "one" edited (the entry showing the top of the table), a click on the
// visible first word of the tall cell, or a double click on it: the entry
// stays where it is, and the double click selects that word, not one the
// entry scrolled under the mouse between the clicks.
TEST(TableCellGestures, AClickOnACellReachingPastTheViewLeavesTheEntryWhereItIs) {
  struct Case {
    size_t depth;
    qytest::TWindowMouseAct act;
  };
  const Case cases[] = {
      {1, qytest::TWindowMouseAct::Press},
      {1, qytest::TWindowMouseAct::DoubleClick},
      {2, qytest::TWindowMouseAct::Press},
      {2, qytest::TWindowMouseAct::DoubleClick},
  };
  for (const Case& c : cases) {
    const bool twice = c.act == qytest::TWindowMouseAct::DoubleClick;
    SCOPED_TRACE(std::to_string(c.depth) + " deep" + (twice ? ", double click" : ", click"));
    TGestureWindow w;
    // Lines above: the table starts below the top of the view.
    for (int i = 0; i < 6; ++i) {
      ASSERT_TRUE(w.Type("above"));
      ASSERT_TRUE(w.Key(Qt::Key_Return));
    }
    for (size_t i = 0; i < c.depth; ++i) ASSERT_TRUE(w.InsertTable(2, 1));
    ASSERT_TRUE(w.Key(Qt::Key_Tab));
    ASSERT_TRUE(w.Type("alpha beta"));
    for (int i = 0; i < 40; ++i) {
      ASSERT_TRUE(w.Key(Qt::Key_Return));
      ASSERT_TRUE(w.Type("gamma"));
    }
    ASSERT_TRUE(w.Key(Qt::Key_Tab, Qt::ShiftModifier));
    ASSERT_TRUE(w.Type("one"));
    ASSERT_EQ(w.Cells().size(), c.depth);
    // The entry scrolled back to its top by its scroll bar.
    QScrollBar* bar = nullptr;
    for (QScrollBar* b : ClientWidgetOf(w.Edit())->parentWidget()->findChildren<QScrollBar*>())
      if (b->orientation() == Qt::Vertical && b->isVisible()) bar = b;
    ASSERT_NE(bar, nullptr);
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    ASSERT_TRUE(w.Settle());
    TCustomVellumEdit* holder = w.Holder(c.depth - 1);
    TVLTableItemInfo* inner = w.TableAt(c.depth - 1);
    TVLEditVLData& root = *w.Edit()->EditData();
    const TVLTableCellData* tall = inner->GetCell(1, 0);
    // The tall cell's first line is on the screen, its end below it.
    const QPoint word = TGestureWindow::CellLinePoint(holder, inner, 1, 0, 3);
    const QRect view(ClientWidgetOf(w.Edit())->mapToGlobal(QPoint(0, 0)), ClientWidgetOf(w.Edit())->size());
    ASSERT_TRUE(view.contains(word));
    ASSERT_GT(tall->Height, view.height());
    const Integer top = root.GetVOffset();
    ASSERT_TRUE(w.WindowMouse(c.act, word));
    if (!twice) {
      ASSERT_TRUE(w.WindowMouse(qytest::TWindowMouseAct::Release, word));
    }
    EXPECT_EQ(root.GetVOffset(), top) << "the entry scrolled";
    ASSERT_EQ(w.Cells().size(), c.depth);
    EXPECT_EQ(w.Cells().back()->Cell, tall);
    EXPECT_EQ(WideToUtf8(w.Innermost()->GetSelTextW()), twice ? "alpha" : "");
  }
}
