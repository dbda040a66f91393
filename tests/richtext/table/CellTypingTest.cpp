// Typing in a cell lays out and repaints only what changes: the result must
// be what a layout of the whole table and a repaint of the whole window give.
#include "CellEditorSupport.h"
#include "support/KeySeam.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace {

using celltest::TTableEditor;

// A table wider than the window (every column at its narrowest, the
// columns after a widened one only move) or one with room to share.
struct TTypingEditor : TTableEditor {
  TTypingEditor(Integer cols, bool wide) : TTableEditor(5, cols) {
    for (Integer r = 0; r < 5; ++r)
      for (Integer c = 0; c < cols; ++c) {
        TVLTableCellData* cell = T->GetCell(r, c);
        cell->Clear();
        cell->AddTextItem(U(wide ? ("cell " + std::to_string(r) + "." + std::to_string(c)).c_str() : "ab"), 0, 0);
      }
    T->Color = clWhite;
    T->CellBorderWidth = 1;
    T->Changed();
    Edit->Format();
    QApplication::processEvents();
  }

  // The document area as the window shows it (without the cell editor
  // over it, whose own painting is not in question).
  QImage Shown() const {
    QWidget* w = Surface();
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter p(&image);
    w->render(&p, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
  }

  // Every number the layout gives the table and its cells.
  std::vector<Integer> Geometry() const {
    const TVLTableItemFormattingInfo& F = T->FormattingInfo;
    std::vector<Integer> g{F.Width, F.Height};
    for (const auto* v : {&F.ColWidths, &F.RowHeights, &F.ColStarts, &F.RowStarts}) g.insert(g.end(), v->begin(), v->end());
    for (Integer r = 0; r < T->RowCount(); ++r)
      for (Integer c = 0; c < T->ColCount(); ++c) {
        const TVLTableCellData* cell = T->GetCell(r, c);
        g.insert(g.end(), {cell->Left, cell->Top, cell->Width, cell->Height, cell->DocumentHeight});
      }
    return g;
  }
};

constexpr Integer WideColumns = 20;

// What is typed in cell (3, 2) after moving to its end.
struct TStep {
  const char* name;
  std::vector<Qt::Key> keys;
};

const std::vector<TStep>& Steps() {
  static const std::vector<TStep> steps{
      {"widen the column", {Qt::Key_W, Qt::Key_I, Qt::Key_D, Qt::Key_E, Qt::Key_R}},
      {"wrap a line", {Qt::Key_Space, Qt::Key_A}},
      {"a new paragraph", {Qt::Key_Return, Qt::Key_B}},
      {"shrink the row back", {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace}},
      {"shrink the column back", {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace}},
      {"widen by much", {Qt::Key_M, Qt::Key_M, Qt::Key_M, Qt::Key_M, Qt::Key_M, Qt::Key_M, Qt::Key_M, Qt::Key_M}},
      {"narrow by much",
       {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace,
        Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_Backspace}},
  };
  return steps;
}

// The table is laid out again exactly when a column's narrowest width
// changes, and the layout is the one made of the whole table from scratch
// (as on opening the entry): where every column is at its narrowest only
// the widened column's cells are laid out again; with room to share the
// columns' shares move with their narrowest widths.
TEST(CellTyping, LayoutAfterEachKeyIsTheWholeTablesLayout) {
  for (const bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "wider than the window" : "with room to share");
    TTypingEditor e(wide ? WideColumns : 4, wide);
    ASSERT_EQ(e.T->GetWidth() > e.Edit->ClientWidth(), wide);
    e.Click(3, 2);
    ASSERT_NE(e.Cell(), nullptr);
    e.Press(Qt::Key_End);
    for (const TStep& step : Steps()) {
      SCOPED_TRACE(step.name);
      const Integer formats = e.T->CellFormatCount;
      for (Qt::Key key : step.keys) e.Press(key);
      // No more than the column's cells (every cell, with room) were laid
      // out again per key.
      const Integer perKey = wide ? e.T->RowCount() : e.T->RowCount() * e.T->ColCount();
      EXPECT_LE(e.T->CellFormatCount - formats, static_cast<Integer>(step.keys.size()) * perKey);
      const std::vector<Integer> typed = e.Geometry();
      // The whole table measured and laid out anew gives the same.
      e.T->Changed();
      e.D().ReformatKeepingCaret(false, false, e.TableItemNo(), false, true);
      EXPECT_EQ(e.Geometry(), typed);
      // So does the whole entry laid out anew, and it is as wide (the step
      // before laid it out whole, its lines wrapped at that step's width).
      std::vector<Integer> entry = e.Geometry();
      entry.push_back(e.D().DocumentWidth);
      e.Edit->Format();
      std::vector<Integer> fresh = e.Geometry();
      fresh.push_back(e.D().DocumentWidth);
      EXPECT_EQ(fresh, entry);
    }
  }
}

TEST(CellTyping, RepaintingWhatChangedShowsWhatRepaintingAllShows) {
  // Paragraphs: in view above the wide table, one that wraps at the
  // entry's width (a key that widens the entry rewraps it), a centred one,
  // one with a background to the entry's edge, one with a border. Boxes:
  // the last two alone, the entry's right edge in view (its last column
  // typed in).
  enum TTable { Wide, Room, Merged, Paragraphs, Boxes };
  for (const TTable table : {Wide, Room, Merged, Paragraphs, Boxes}) {
    SCOPED_TRACE(table == Wide         ? "wider than the window"
                 : table == Room       ? "with room to share"
                 : table == Merged     ? "with merged cells"
                 : table == Paragraphs ? "below paragraphs the entry's width lays out"
                                       : "below paragraphs boxed to the entry's edge");
    const bool wide = table != Room;
    TTypingEditor e(wide ? WideColumns : 4, wide);
    if (table == Paragraphs || table == Boxes) {
      TVLStyle& style = e.Style;
      while (style.ParaStyles->Count() < 4) style.ParaStyles->Add();
      style.ParaStyles->Items(1)->Alignment = vlaCenter;
      style.ParaStyles->Items(2)->Background.Color = clYellow;
      style.ParaStyles->Items(3)->Border.Style = vlbSingle;
      style.ParaStyles->Items(3)->Border.Width = 1;
      std::string words;
      for (int i = 0; i < 40; ++i) words += "word" + std::to_string(i) + " ";
      TVLEditVLData& d = e.D();
      auto t = TVLTableItemInfo::CreateEx(e.T->RowCount(), e.T->ColCount(), &d);
      t->CellBorderWidth = 1;
      t->CellPadding = 2;
      t->Color = clWhite;
      for (Integer r = 0; r < t->RowCount(); ++r)
        for (Integer c = 0; c < t->ColCount(); ++c) {
          t->GetCell(r, c)->Clear();
          t->GetCell(r, c)->AddTextItem(TTableEditor::U(("cell " + std::to_string(r) + "." + std::to_string(c)).c_str()), 0, 0);
        }
      d.Clear();
      if (table == Paragraphs) {
        d.AddTextItem(TTableEditor::U(words.c_str()), 0, 0);
        d.AddTextItem(TTableEditor::U("centred"), 0, 1);
      }
      d.AddTextItem(TTableEditor::U("yellow"), 0, 2);
      d.AddTextItem(TTableEditor::U("framed"), 0, 3);
      e.T = t.get();
      d.AddItem("", t.release());
      d.AddTextItem(TTableEditor::U("After"), 0, 0);
      e.Form->SetBounds(0, 0, 420, 460);
      e.Edit->SetBounds(0, 0, 400, 440);
      e.Edit->Format();
      QApplication::processEvents();
    }
    if (table == Merged) {
      // One cell beside the edited one over its row and the row above, its
      // text in the middle; one over the edited column and the next.
      ASSERT_TRUE(e.T->MergeCells(2, 1, 1, 2));
      e.T->GetCell(2, 1)->VAlign = vlcMiddle;
      ASSERT_TRUE(e.T->MergeCells(0, 2, 2, 1));
      e.Edit->Format();
      QApplication::processEvents();
    }
    // The line after the table shows, and moves with it.
    ASSERT_LT(e.D().DocumentHeight + 40, e.Edit->ClientHeight());
    const Integer col = table == Boxes ? WideColumns - 1 : 2;
    if (table == Boxes) {
      // The last column brought into view.
      e.D().HScrollTo(e.D().DocumentWidth);
      QApplication::processEvents();
    }
    e.Click(3, col);
    ASSERT_NE(e.Cell(), nullptr);
    e.Press(Qt::Key_End);
    if (table == Boxes) {
      ASSERT_GT(e.D().GetHOffset(), 0);
    }
    for (const TStep& step : Steps()) {
      SCOPED_TRACE(step.name);
      for (Qt::Key key : step.keys) {
        e.Press(key);
        e.Surface()->repaint();
        const QImage partial = e.Shown();
        e.Edit->Repaint();
        const QImage full = e.Shown();
        EXPECT_TRUE(partial == full) << "after key " << key;
      }
    }
  }
}

// A 1 x cols table whose first cell holds these paragraphs, its editor
// opened by a click on the cell's last line and the caret at its end.
void OpenAtEndOfFirstCell(TTableEditor& e, const std::vector<std::string>& paragraphs) {
  TVLTableCellData* cell = e.T->GetCell(0, 0);
  cell->Clear();
  for (const std::string& p : paragraphs) cell->AddTextItem(TTableEditor::U(p.c_str()), 0, 0);
  e.T->Changed();
  e.Edit->Format();
  QApplication::processEvents();
  e.ClickAt(e.CellPoint(0, 0, cell->Width - 2 * e.T->CellPadding - 3, cell->Height - 2 * e.T->CellPadding - 4));
  ASSERT_NE(e.Cell(), nullptr);
  e.Press(Qt::Key_End);
  ASSERT_NE(e.Cell(), nullptr);
}

// Whether the cell editor is still open; it must show all its lines and
// the middle of its caret.
bool ShowsAllItsLines(const TTableEditor& e, const std::string& after) {
  if (!e.Cell()) {
    ADD_FAILURE() << "the cell editor closed after " << after;
    return false;
  }
  TVLEditVLData* d = e.Cell()->EditData();
  EXPECT_GE(e.Cell()->GetHeight(), d->DocumentHeight) << after;
  TPoint p;
  EXPECT_TRUE(d->GetCaretClientPoint(p)) << after;
  EXPECT_LT(p.Y + d->CaretHeight / 2, e.Cell()->ClientHeight()) << after;
  return true;
}

std::string Repeated(const char* word, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += word;
  return s;
}

}  // namespace

// A column narrowed by what is typed in its cell rewraps the cell's other
// lines, which can make it taller: the editor over the cell shows all its
// lines after every key, its caret included.
TEST(CellTyping, TheEditorShowsAllItsLinesAsItsColumnNarrows) {
  for (const Integer cols : {3, 4, 5, 6}) {
    SCOPED_TRACE(std::to_string(cols) + " columns");
    TTableEditor e(1, cols);
    OpenAtEndOfFirstCell(e, {Repeated("ab ", 40), "cafexxxxxxxxxxxxxxxxxxxxxxxx"});
    if (HasFatalFailure()) return;
    int grew = 0;
    Integer height = e.Cell()->EditData()->DocumentHeight;
    for (int key = 0; key < 24; ++key) {
      e.Press(Qt::Key_Backspace);
      if (!ShowsAllItsLines(e, "after " + std::to_string(key + 1) + " keys")) return;
      grew += e.Cell()->EditData()->DocumentHeight > height;
      height = e.Cell()->EditData()->DocumentHeight;
    }
    // (The case the test is about came up.)
    if (cols == 5) {
      EXPECT_GT(grew, 0);
    }
  }
}

// A new line in a cell that makes the entry taller than the window brings
// the vertical scroll bar: the table narrows to the rest of the window,
// and the cell's lines rewrap (taller, in some of the widths below) after
// the cell's change was handled. The editor over the cell still shows all
// its lines and its caret; so too when the bar goes again.
TEST(CellTyping, TheEditorShowsAllItsLinesWhenTheScrollBarComesOrGoes) {
  int rewrapped = 0;
  for (int words = 8; words <= 60; ++words) {
    SCOPED_TRACE(std::to_string(words) + " words");
    TTableEditor e(1, 1);
    OpenAtEndOfFirstCell(e, {Repeated("abc ", words)});
    if (HasFatalFailure()) return;
    auto barShown = [&e] { return e.D().DocumentHeight > e.Edit->ClientHeight(); };
    // How much the cell's lines grow per Return, and how much at the Return
    // that brought the bar.
    auto lines = [&e] { return e.Cell()->EditData()->DocumentHeight; };
    Integer line = 0, grew = 0;
    int keys = 0;
    while (!barShown() && keys < 60) {
      const Integer before = lines();
      e.Press(Qt::Key_Return);
      if (!ShowsAllItsLines(e, "Return " + std::to_string(++keys))) return;
      grew = lines() - before;
      if (keys == 1) line = grew;
    }
    ASSERT_TRUE(barShown()) << "the entry never grew past the window";
    rewrapped += grew > line;
    while (barShown() && keys > 0) {
      e.Press(Qt::Key_Backspace);
      if (!ShowsAllItsLines(e, "Backspace after " + std::to_string(keys--) + " Returns")) return;
    }
  }
  // (The bar rewrapped the cell's words to more lines.)
  EXPECT_GT(rewrapped, 0);
}

// A space typed at the end of a cell's paragraph in another style than the
// text before it stays before the keys typed after it, in a cell and in a
// table nested in one, before another paragraph and at the cell's end.
TEST(CellTyping, ASpaceTypedAtAParagraphsEndInAnotherStyleStaysBeforeTheNextKeys) {
  for (const int depth : {1, 2})
    for (const bool below : {true, false}) {
      SCOPED_TRACE("depth " + std::to_string(depth) + (below ? ", a paragraph below" : ", at the cell's end"));
      TTableEditor e(2, 2);
      TVLTableItemInfo* table = depth == 2 ? celltest::NestOne(e) : e.T;
      table->EditCellEx(0, 0, true);
      QApplication::processEvents();
      TVLTableInplaceEdit* cell = table->GetInplaceEditor();
      ASSERT_NE(cell, nullptr);
      QWidget* keys = WidgetOf(cell);
      QTest::keyClick(keys, Qt::Key_End);
      if (below) {
        QTest::keyClick(keys, Qt::Key_Return);
        qytest::TypeKeys(keys, "next");
        QTest::keyClick(keys, Qt::Key_Up);
        QTest::keyClick(keys, Qt::Key_End);
      }
      cell->SetCurTextStyleNo(1);
      qytest::TypeKeys(keys, " Ax");
      QApplication::processEvents();
      const std::string text = std::string(depth == 2 ? "in" : "00") + " Ax" + (below ? "|next" : "");
      EXPECT_EQ(celltest::DocText(table->GetCell(0, 0)->GetVLData()), text);
    }
}

// Words typed at the end of a wrapped line go in, in order, where the caret
// stood, however each letter rewraps the line: in the entry's text and in a
// cell one to three tables deep, at several widths, the caret put at each
// line's end by End after a click on the line, by Home and End, by Shift+End
// and Right, by a click past its end, by End, Left and Right, and by Left
// from the next line's start (a typed space among those a soft break
// swallows left the caret at the next line's start, and the next letters
// went in after the spaces that were there), with or without a change of
// style (bold, italic, underline, a larger size, as the font commands give)
// after the word's first spaces: the text of the new style goes in there
// too, not past the spaces a soft break swallowed. Home then puts the next
// key at the line's start, where the caret shows.
TEST(CellTyping, WordsTypedAtAWrappedLinesEndGoInWhereTheCaretStands) {
  const char* texts[] = {"Inner precious words", "one two  three four five six seven"};
  const char* words[] = {"dear diary more", "x y", "x  y z "};
  struct TChange {
    const char* Name;
    std::function<void(TFontInfo&)> Apply;
  };
  const TChange changes[] = {
      {"no change of style", nullptr},
      {"bold", [](TFontInfo& f) { f.Style.Include(fsBold); }},
      {"italic", [](TFontInfo& f) { f.Style.Include(fsItalic); }},
      {"underline", [](TFontInfo& f) { f.Style.Include(fsUnderline); }},
      {"a larger size", [](TFontInfo& f) { f.Size = 14; }},
  };
  // Each way: where its click goes (on the line, past its end, on the next
  // line), then its keys.
  enum TClick { OnLine, PastLine, OnNext };
  struct TWay {
    const char* Name;
    TClick Click;
    std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
  };
  const TWay ways[] = {
      {"a click on the line and End", OnLine, {{Qt::Key_End, {}}}},
      {"Home and End", OnLine, {{Qt::Key_Home, {}}, {Qt::Key_End, {}}}},
      {"Shift+End and Right", OnLine, {{Qt::Key_Home, {}}, {Qt::Key_End, Qt::ShiftModifier}, {Qt::Key_Right, {}}}},
      {"a click past the line's end", PastLine, {}},
      {"End, Left and Right", OnLine, {{Qt::Key_End, {}}, {Qt::Key_Left, {}}, {Qt::Key_Right, {}}}},
      {"Left from the next line's start", OnNext, {{Qt::Key_Home, {}}, {Qt::Key_Left, {}}}},
  };
  int cases = 0;
  for (const int depth : {0, 1, 2, 3})
    for (const char* text : texts)
      for (const Integer width : {60, 80, 110})
        for (int line = 0;; ++line) {
          bool more = false;
          for (const TWay& way : ways)
            for (const char* word : words)
              for (const TChange& change : changes) {
              const std::string what = std::string("depth ") + std::to_string(depth) + ", \"" + text + "\" " +
                                       std::to_string(width) + " px wide, line " + std::to_string(line + 1) + ", " +
                                       way.Name + ", \"" + word + "\" typed, " + change.Name;
              SCOPED_TRACE(what);
              qytest::TEditor e;
              // The font commands' conversion: the style with the change, found or added.
              e.Edit->OnStyleConversion = [&](TCustomVellumEdit*, Integer styleNo, Integer, bool, Integer& out) {
                TFontInfos& styles = *e.Style.TextStyles;
                TFontInfo f(nullptr);
                f.Assign(styles.Items(styleNo));
                change.Apply(f);
                out = styles.FindSuchStyle(styleNo, f, vlfiAll);
                if (out >= 0) return;
                styles.Add()->Assign(&f);
                out = styles.Count() - 1;
              };
              VLRegisterTableItem();
              TVLEditVLData& body = e.D();
              body.Clear();
              body.AddTextItem(TTableEditor::U("Before"), 0, 0);
              TCustomVLData* holder = &body;
              std::vector<TVLTableItemInfo*> tables;
              for (int k = 0; k < depth; ++k) {
                auto t = TVLTableItemInfo::CreateEx(1, 2, holder);
                t->CellBorderWidth = 1;
                t->CellPadding = 2;
                for (Integer c = 0; c < 2; ++c) t->GetCell(0, c)->Clear();
                t->GetCell(0, 1)->AddTextItem(TTableEditor::U("side"), 0, 0);
                tables.push_back(t.get());
                TCustomVLData* cell = t->GetCell(0, 0);
                holder->AddItem("", t.release());
                holder = cell;
              }
              // (Emptied once its table is in place: it held an empty line.)
              if (depth > 0) holder->Clear();
              holder->AddTextItem(TTableEditor::U(text), 0, 0);
              if (depth == 0)
                e.Edit->SetBounds(0, 0, width + body.GetLeftMargin() + body.GetRightMargin(), 300);
              else
                tables.back()->GetCell(0, 0)->BestWidth = width;
              e.Edit->Format();
              QApplication::processEvents();
              TCustomVellumEdit* editor = e.Edit;
              for (TVLTableItemInfo* t : tables) {
                t->EditCellEx(0, 0, true);
                QApplication::processEvents();
                ASSERT_NE(t->GetInplaceEditor(), nullptr);
                editor = t->GetInplaceEditor();
              }
              TVLEditVLData& d = *editor->EditData();
              QWidget* keys = WidgetOf(editor);
              // The paragraph's lines: the first piece of each.
              std::vector<Integer> starts;
              for (Integer n = 0; n < d.DrawItems.Count(); ++n)
                if (d.GetItemStyle(d.DrawItems[n]->ItemNo) >= 0 && (n == 0 || d.DrawItems[n]->StartsNewLine) &&
                    d.DrawItems[n]->ItemNo == d.GetItemCount() - 1)
                  starts.push_back(n);
              if (line + 1 >= static_cast<int>(starts.size())) continue;
              more = true;
              auto point = [&](Integer n, bool past) {
                const TVLDrawLineInfo* di = d.DrawItems[n];
                const Integer x = past ? std::min(di->Left + di->Width + 4, editor->ClientWidth() - 2) : di->Left + 3;
                return QPoint(x - d.GetHOffset(), di->Top + di->Height / 2 - d.GetVOffset());
              };
              const Integer at = starts[static_cast<size_t>(line)], next = starts[static_cast<size_t>(line + 1)];
              QTest::mouseClick(keys, Qt::LeftButton, Qt::NoModifier,
                                point(way.Click == OnNext ? next : at, way.Click == PastLine));
              QApplication::processEvents();
              for (const auto& [k, m] : way.Keys) QTest::keyClick(keys, k, m);
              QApplication::processEvents();
              ASSERT_EQ(e.Edit->GetInnermostEditor(), editor);
              ASSERT_FALSE(d.SelectionExists());
              const Integer item = d.GetCaretItemNo(), offs = d.GetCaretOffset();
              ASSERT_EQ(item, d.GetItemCount() - 1);
              // Where the caret stands in the document's text (its items
              // of plain letters, the paragraph the last).
              auto caretAt = [&] {
                const Integer n = d.GetCaretItemNo();
                std::string before = celltest::DocText(&d);
                for (Integer i = n; i < d.GetItemCount(); ++i)
                  before.resize(before.size() - static_cast<size_t>(d.GetItemLength(i)));
                return before.size() + static_cast<size_t>(d.GetCaretOffset() - 1);
              };
              auto typedAt = [](std::string text, size_t at, const std::string& typed) {
                return text.insert(at, typed);
              };
              const std::string expected = typedAt(celltest::DocText(&d), caretAt(), word);
              // The change of style after the word's first spaces.
              const char* changeAt = std::strchr(word, ' ');
              while (*changeAt == ' ') ++changeAt;
              for (const char* c = word; *c; ++c) {
                if (c == changeAt && change.Apply) {
                  editor->ApplyStyleConversion(0);
                  QApplication::processEvents();
                }
                qytest::TypeKeys(keys, std::string(1, *c));
                for (int i = 0; i < 3; ++i) QApplication::processEvents();
              }
              ASSERT_EQ(celltest::DocText(&d), expected) << "typed at offset " << offs;
              QTest::keyClick(keys, Qt::Key_Home);
              const std::string homed = typedAt(expected, caretAt(), "#");
              qytest::TypeKeys(keys, "#");
              QApplication::processEvents();
              ASSERT_EQ(celltest::DocText(&d), homed) << "typed after Home";
              ++cases;
            }
          if (!more) break;
        }
  // (Lines wrapped at every depth.)
  EXPECT_GT(cases, 4 * 2 * 3 * 6 * 3 * 5);
}
