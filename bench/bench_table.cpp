// Table layout: 100 tables of 10 x 5 cells of prose (about 1 MB of text),
// our layout beside Qt's QTextTable in a QTextDocument, same font (kerning
// off) and width. Every run lays every table and every cell out afresh.
// Table keystroke: one typed character in a cell of a 20 x 10 table in the
// middle of a 1 MB document, as a key event, with the window's document
// area painted at once: our editor with its cell editor beside QTextEdit
// with a QTextTable. TableKeystrokeBig: the same in a cell of the first of
// two 100 x 500 tables (the largest Insert Table makes) between a few
// paragraphs. TableKeystrokeWidening: a letter added to a word in a cell of
// the first of two 40-column tables wider than the window, among 1,000
// paragraphs: each key widens the entry.
// TableLayoutBig: one empty 100 x 500 table (the largest Insert Table
// makes) laid out afresh, ours and QTextTable's.
// Table merge: a 10 x 10 block of a 50 x 10 table of short texts made one
// cell, in our editor as one undo step (laid out again) and with
// QTextTable::mergeCells; each side is undone between runs, untimed.
// TableSplitBig: every cell of a selected 100-column table of short texts
// (the argument: its rows, up to 500 as Insert Table makes) split into two
// columns (/cols) or two rows (/rows) as Split Cells does, one undo step laid
// out again; undone between runs, untimed. TableMergeThenSplitBig: the same
// table merged into one cell and split into 2 x 3, the rows and columns left
// without a cell of their own dropped, as Split Cells with "merge" does.
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Forms.h"
#include "richtext/editor/VellumEdit.h"
#include "richtext/table/VLCellEditor.h"
#include "tests/richtext/view/LayoutTestSupport.h"

#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <cstring>
#include "BenchText.h"

namespace {

constexpr Integer LayoutWidth = 1000;
constexpr int Tables = 100, Rows = 10, Cols = 5;
constexpr size_t CellBytes = 200;

std::vector<std::string> CellTexts() {
  std::mt19937 rng(11);
  std::vector<std::string> texts;
  for (int i = 0; i < Tables * Rows * Cols; ++i) texts.push_back(BenchWords(rng, CellBytes));
  return texts;
}

struct TOurs {
  TOurs() : Style(nullptr), Data(&Style) {
    Style.TextStyles->Items(0)->Size = 10;
    Style.TextStyles->Items(0)->FontName = "Arial";
    Data.Width = LayoutWidth + 10;
    Data.Height = 800;
    const std::vector<std::string> texts = CellTexts();
    size_t next = 0;
    for (int t = 0; t < Tables; ++t) {
      Data.AddTextItem("Table " + std::to_string(t), 0, 0);
      auto table = TVLTableItemInfo::CreateEx(Rows, Cols, &Data);
      for (int r = 0; r < Rows; ++r)
        for (int c = 0; c < Cols; ++c) table->GetCell(r, c)->SetItemTextA(0, texts[next++]);
      TablesMade.push_back(table.get());
      Data.AddItem("", table.release());
    }
  }
  TVLStyle Style;
  qytest::TTestLayoutData Data;
  std::vector<TVLTableItemInfo*> TablesMade;
};

// Qt's document with our font and width.
void SetUpQtDocument(QTextDocument& doc) {
  QFont base("Arial");
  base.setPixelSize(13);
  base.setKerning(false);
  doc.setDefaultFont(base);
  doc.setDocumentMargin(0);
  doc.setTextWidth(LayoutWidth);
}

struct TQt {
  TQt() {
    SetUpQtDocument(Doc);
    const std::vector<std::string> texts = CellTexts();
    size_t next = 0;
    QTextCursor c(&Doc);
    QTextTableFormat format;
    format.setWidth(QTextLength(QTextLength::PercentageLength, 100));
    format.setCellPadding(1);
    format.setCellSpacing(2);
    for (int t = 0; t < Tables; ++t) {
      c.movePosition(QTextCursor::End);
      c.insertText(QString("Table %1").arg(t));
      QTextTable* table = c.insertTable(Rows, Cols, format);
      for (int r = 0; r < Rows; ++r)
        for (int col = 0; col < Cols; ++col) {
          QTextCursor cell = table->cellAt(r, col).firstCursorPosition();
          const std::string& s = texts[next++];
          cell.insertText(QString::fromUtf8(s.data(), static_cast<int>(s.size())));
        }
    }
    Doc.size();
  }
  QTextDocument Doc;
};

void LayoutOurs(benchmark::State& state) {
  static TOurs o;
  for (auto _ : state) {
    for (TVLTableItemInfo* t : o.TablesMade) t->Changed();
    o.Data.Format(false, true, false, 0, nullptr, false, false);
  }
  state.counters["height"] = o.Data.DocumentHeight;
}

void LayoutQt(benchmark::State& state) {
  static TQt q;
  for (auto _ : state) {
    q.Doc.markContentsDirty(0, q.Doc.characterCount());
    benchmark::DoNotOptimize(q.Doc.size());
  }
  state.counters["height"] = q.Doc.size().height();
}

// ---- the largest table Insert Table makes, laid out afresh ----

constexpr int BigRows = 500, BigCols = 100;

void LayoutBigOurs(benchmark::State& state) {
  static struct TBig {
    TBig() : Style(nullptr), Data(&Style) {
      VLRegisterTableItem();
      Style.TextStyles->Items(0)->Size = 10;
      Style.TextStyles->Items(0)->FontName = "Arial";
      Data.Width = LayoutWidth + 10;
      Data.Height = 800;
      auto t = TVLTableItemInfo::CreateEx(BigRows, BigCols, &Data);
      Table = t.get();
      Data.AddItem("", t.release());
    }
    TVLStyle Style;
    qytest::TTestLayoutData Data;
    TVLTableItemInfo* Table = nullptr;
  } o;
  for (auto _ : state) {
    o.Table->Changed();
    o.Data.Format(false, true, false, 0, nullptr, false, false);
  }
  state.counters["height"] = o.Data.DocumentHeight;
}

void LayoutBigQt(benchmark::State& state) {
  static struct TBig {
    TBig() {
      SetUpQtDocument(Doc);
      QTextCursor c(&Doc);
      QTextTableFormat format;
      format.setCellPadding(1);
      format.setCellSpacing(2);
      c.insertTable(BigRows, BigCols, format);
      Doc.size();
    }
    QTextDocument Doc;
  } q;
  for (auto _ : state) {
    q.Doc.markContentsDirty(0, q.Doc.characterCount());
    benchmark::DoNotOptimize(q.Doc.size());
  }
  state.counters["height"] = q.Doc.size().height();
}

// ---- a keystroke in a cell ----

constexpr const char* Typed = "quill ";

// What the keystroke benchmarks type into.
struct TKeySetup {
  int Paragraphs, Rows, Cols, Tables;
  // What is typed, over and over.
  const char* Keys = Typed;
  // The cell typed in.
  int Row() const { return Rows / 2; }
  int Col() const { return Cols / 2; }
};
constexpr TKeySetup KeySmall{10000, 20, 10, 1};
constexpr TKeySetup KeyBig{20, 500, 100, 2};
// One word growing in a cell of the first of two tables wider than the
// window: every key widens the entry, whose lines wrap at its new width.
constexpr TKeySetup KeyWidening{1000, 6, 40, 2, "w"};

std::string KeyCellText(int r, int c) { return "cell " + std::to_string(r) + "." + std::to_string(c); }

// The tables stand after the middle paragraph, one after the other.
template <const TKeySetup& K>
struct TKeyOurs {
  TKeyOurs() : Style(nullptr) {
    VLRegisterTableItem();
    Style.TextStyles->Items(0)->Size = 10;
    Style.TextStyles->Items(0)->FontName = "Arial";
    Style.UseSound = false;
    Form.SetBounds(0, 0, 820, 620);
    Edit = new TVellumEdit(&Form);
    Edit->SetParent(&Form);
    Edit->SetBounds(0, 0, 800, 600);
    Edit->SetStyle(&Style);
    const std::vector<std::string> paras = BenchParagraphs(K.Paragraphs);
    TVLEditVLData& d = *Edit->EditData();
    for (int i = 0; i < K.Paragraphs; ++i) {
      d.AddTextItem(paras[static_cast<size_t>(i)], 0, 0);
      if (i == K.Paragraphs / 2)
        for (int n = 0; n < K.Tables; ++n) {
          auto t = TVLTableItemInfo::CreateEx(K.Rows, K.Cols, &d);
          for (int r = 0; r < K.Rows; ++r)
            for (int c = 0; c < K.Cols; ++c) t->GetCell(r, c)->SetItemTextA(0, KeyCellText(r, c));
          if (!Table) Table = t.get();
          d.AddItem("", t.release());
        }
    }
    Form.Show();
    Edit->SetFocus();
    Edit->Format();
    Edit->SetCaret(d.GetItemNo(Table) - 1, 1);
    Table->CreateInplaceEditor(-1, K.Row(), K.Col(), false, false, true, true);
    QApplication::processEvents();
  }
  void Reset() {
    TVLTableInplaceEdit* cell = Table->GetInplaceEditor();
    TVLEditVLData* d = cell->EditData();
    const Integer last = d->GetItemCount() - 1;
    cell->SetSelectionBounds(0, d->GetItemStartOffset(0), last, d->GetItemEndOffset(last));
    cell->InsertText(KeyCellText(K.Row(), K.Col()));
    QApplication::processEvents();
  }
  void Key(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(WidgetOf(Table->GetInplaceEditor()), &press);
    // The document's area, the cell editor over it included.
    QWidget* w = WidgetOf(Edit);
    const TPoint client = Edit->ClientToScreen(TPoint(0, 0));
    const QPoint origin = w->mapFromGlobal(QPoint(client.X, client.Y));
    w->repaint(origin.x(), origin.y(), Edit->ClientWidth(), Edit->ClientHeight());
  }
  TVLStyle Style;
  TForm Form{nullptr};
  TVellumEdit* Edit = nullptr;
  TVLTableItemInfo* Table = nullptr;
};

template <const TKeySetup& K>
struct TKeyQt {
  TKeyQt() {
    QFont font("Arial");
    font.setPixelSize(13);
    font.setKerning(false);
    Edit.setFont(font);
    Edit.resize(800, 600);
    QString text;
    const std::vector<std::string> paras = BenchParagraphs(K.Paragraphs);
    for (int i = 0; i <= K.Paragraphs / 2; ++i) {
      if (!text.isEmpty()) text += QChar(u'\n');
      text += QString::fromStdString(paras[static_cast<size_t>(i)]);
    }
    Edit.setPlainText(text);
    QTextCursor c(Edit.document());
    QTextTableFormat format;
    format.setCellPadding(1);
    format.setCellSpacing(2);
    for (int n = 0; n < K.Tables; ++n) {
      c.movePosition(QTextCursor::End);
      QTextTable* table = c.insertTable(K.Rows, K.Cols, format);
      for (int r = 0; r < K.Rows; ++r)
        for (int col = 0; col < K.Cols; ++col)
          table->cellAt(r, col).firstCursorPosition().insertText(QString::fromStdString(KeyCellText(r, col)));
      if (!Table) Table = table;
    }
    c.movePosition(QTextCursor::End);
    for (int i = K.Paragraphs / 2 + 1; i < K.Paragraphs; ++i) {
      c.insertBlock();
      c.insertText(QString::fromStdString(paras[static_cast<size_t>(i)]));
    }
    Edit.show();
    Edit.setTextCursor(Table->cellAt(K.Row(), K.Col()).lastCursorPosition());
    Edit.ensureCursorVisible();
    QApplication::processEvents();
  }
  void Reset() {
    const QTextTableCell cell = Table->cellAt(K.Row(), K.Col());
    QTextCursor c = cell.firstCursorPosition();
    c.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    c.insertText(QString::fromStdString(KeyCellText(K.Row(), K.Col())));
    Edit.setTextCursor(c);
    QApplication::processEvents();
  }
  void Key(int key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&Edit, &press);
    Edit.viewport()->repaint();
  }
  QTextEdit Edit;
  QTextTable* Table = nullptr;
};

template <class T, const TKeySetup& K>
void Keystroke(benchmark::State& state) {
  T side;
  size_t i = 0;
  const size_t keys = std::strlen(K.Keys);
  for (auto _ : state) {
    const char c = K.Keys[i++ % keys];
    side.Key(c == ' ' ? Qt::Key_Space : Qt::Key_A + (c - 'a'), QString(QChar(c)));
    // A cell holds a few words: every 24 keys it gets its text back.
    if (i % 24 == 0) {
      state.PauseTiming();
      side.Reset();
      state.ResumeTiming();
    }
  }
  // The keys went into the cell, which stood in the window.
  if constexpr (requires { side.Table->GetInplaceEditor(); }) {
    TVLTableInplaceEdit* cell = side.Table->GetInplaceEditor();
    state.counters["cell_chars"] = cell ? static_cast<double>(cell->EditData()->GetItemTextA(0).size()) : -1;
    state.counters["cell_top"] = cell ? cell->GetTop() : -1;
  } else {
    state.counters["cell_chars"] = side.Edit.textCursor().block().length();
  }
}

constexpr int MergeRows = 50, MergeCols = 10, Block = 10;

std::vector<std::string> MergeTexts() {
  std::mt19937 rng(5);
  std::vector<std::string> texts;
  for (int i = 0; i < MergeRows * MergeCols; ++i) texts.push_back(BenchWords(rng, 20));
  return texts;
}

void MergeOurs(benchmark::State& state) {
  TVLStyle style(nullptr);
  style.TextStyles->Items(0)->Size = 10;
  style.TextStyles->Items(0)->FontName = "Arial";
  style.UseSound = false;
  TForm form(nullptr);
  form.SetBounds(0, 0, 820, 620);
  auto* edit = new TVellumEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(0, 0, 800, 600);
  edit->SetStyle(&style);
  TVLEditVLData& data = *edit->EditData();
  auto table = TVLTableItemInfo::CreateEx(MergeRows, MergeCols, &data);
  const std::vector<std::string> texts = MergeTexts();
  for (int r = 0; r < MergeRows; ++r)
    for (int c = 0; c < MergeCols; ++c) table->GetCell(r, c)->SetItemTextA(0, texts[size_t(r * MergeCols + c)]);
  TVLTableItemInfo* t = table.get();
  data.AddItem("", table.release());
  edit->Format();
  for (auto _ : state) {
    if (!t->MergeCells(0, 0, Block, Block)) state.SkipWithError("not merged");
    state.PauseTiming();
    edit->Undo();
    state.ResumeTiming();
  }
  state.counters["cells"] = t->RowCount() * t->ColCount();
}

void MergeQt(benchmark::State& state) {
  QTextDocument doc;
  QFont base("Arial");
  base.setPixelSize(13);
  doc.setDefaultFont(base);
  doc.setTextWidth(800);
  QTextCursor c(&doc);
  QTextTable* table = c.insertTable(MergeRows, MergeCols);
  const std::vector<std::string> texts = MergeTexts();
  for (int r = 0; r < MergeRows; ++r)
    for (int col = 0; col < MergeCols; ++col) {
      const std::string& s = texts[size_t(r * MergeCols + col)];
      table->cellAt(r, col).firstCursorPosition().insertText(QString::fromUtf8(s.data(), static_cast<int>(s.size())));
    }
  doc.size();
  for (auto _ : state) {
    table->mergeCells(0, 0, Block, Block);
    benchmark::DoNotOptimize(doc.size());
    state.PauseTiming();
    doc.undo();
    state.ResumeTiming();
  }
}

void MergeThenSplitBig(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)), cols = 100;
  TVLStyle style(nullptr);
  style.UseSound = false;
  TForm form(nullptr);
  form.SetBounds(0, 0, 820, 620);
  auto* edit = new TVellumEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(0, 0, 800, 600);
  edit->SetStyle(&style);
  TVLEditVLData& data = *edit->EditData();
  auto table = TVLTableItemInfo::CreateEx(rows, cols, &data);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) table->GetCell(r, c)->SetItemTextA(0, std::to_string(r * cols + c));
  TVLTableItemInfo* t = table.get();
  data.AddItem("", table.release());
  edit->Format();
  for (auto _ : state) {
    t->SelectRows(0, t->RowCount());
    t->MergeSelectedCells(true);
    if (t->GetCell(0, 0)->ColSpan != cols) state.SkipWithError("not merged");
    t->SplitSelectedCellsVertically(2);
    t->SplitSelectedCellsHorizontally(3);
    t->DeleteEmptyRows();
    t->DeleteEmptyCols();
    state.PauseTiming();
    if (t->RowCount() != 3 || t->ColCount() != 2) state.SkipWithError("not split");
    while (t->RowCount() != rows) edit->Undo();
    state.ResumeTiming();
  }
}

template <bool Cols>
void SplitBig(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0)), cols = 100;
  TVLStyle style(nullptr);
  style.TextStyles->Items(0)->Size = 10;
  style.TextStyles->Items(0)->FontName = "Arial";
  style.UseSound = false;
  TForm form(nullptr);
  form.SetBounds(0, 0, 820, 620);
  auto* edit = new TVellumEdit(&form);
  edit->SetParent(&form);
  edit->SetBounds(0, 0, 800, 600);
  edit->SetStyle(&style);
  TVLEditVLData& data = *edit->EditData();
  auto table = TVLTableItemInfo::CreateEx(rows, cols, &data);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) table->GetCell(r, c)->SetItemTextA(0, std::to_string(r * cols + c));
  TVLTableItemInfo* t = table.get();
  data.AddItem("", table.release());
  edit->Format();
  for (auto _ : state) {
    t->SelectRows(0, t->RowCount());
    if (Cols)
      t->SplitSelectedCellsVertically(2);
    else
      t->SplitSelectedCellsHorizontally(2);
    state.PauseTiming();
    if (t->ColCount() * t->RowCount() != 2 * rows * cols) state.SkipWithError("not split");
    edit->Undo();
    state.ResumeTiming();
  }
  state.counters["cells"] = 2 * rows * cols;
}

}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  benchmark::RegisterBenchmark("TableKeystroke/ours", Keystroke<TKeyOurs<KeySmall>, KeySmall>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableKeystroke/qt", Keystroke<TKeyQt<KeySmall>, KeySmall>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableKeystrokeBig/ours", Keystroke<TKeyOurs<KeyBig>, KeyBig>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableKeystrokeBig/qt", Keystroke<TKeyQt<KeyBig>, KeyBig>)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableKeystrokeWidening/ours", Keystroke<TKeyOurs<KeyWidening>, KeyWidening>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableKeystrokeWidening/qt", Keystroke<TKeyQt<KeyWidening>, KeyWidening>)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableLayout/ours", LayoutOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableLayout/qt", LayoutQt)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableLayoutBig/ours", LayoutBigOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableLayoutBig/qt", LayoutBigQt)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableMerge/ours", MergeOurs)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableMerge/qt", MergeQt)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableSplitBig/cols", SplitBig<true>)->Arg(10)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableSplitBig/rows", SplitBig<false>)->Arg(10)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("TableMergeThenSplitBig", MergeThenSplitBig)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

// Figures (shared 8-core machine under load, medians of three, wall time
// with CPU time in brackets):
//   TableKeystroke     ours 0.63 ms (0.34), QTextEdit 10.4 ms
//   TableKeystrokeBig  ours 1.30 ms (0.92), QTextEdit 1.9 s
//   TableLayout        ours 23 ms, QTextDocument 358 ms
//   TableLayoutBig     ours 66 ms, QTextDocument 817 ms
// Before, the big keystroke took 3.8 ms (3.6 CPU), the small one 0.8 ms,
// TableLayout 33 ms and TableLayoutBig 145 ms. A key that widens a column
// lays out only that column's cells and moves the columns after it (their
// cells get a new left, no layout); the row heights come from per-position
// minimums the last layout kept, and only rows that move are placed again.
// The window is then painted anew only where the table changed: the rows
// from the first that moved down, and, above them, the widened column,
// the pixels of the columns after it being moved as they were painted. A
// key that only changes the cell's height repaints the rows from its own
// down. Most of what is left is painting that column and the key and edit
// in the cell (about 0.2 ms).
// A key that widens the entry past its lines' width (a word growing in a
// table already wider than the window) lays the whole entry out again, as
// the entry laid out afresh would have it: its lines wrap at the new width
// and the other tables take their share of it. A table whose cells did not
// change lays out only the columns whose width changes. Quiet machine:
//   TableKeystrokeWidening  ours 4.6 ms (before the rewrap 1.9), QTextEdit 12.6 ms
//   TableKeystrokeBig       ours 2.5 ms (before the rewrap 1.1): 5 of its
//                           24 keys widen the first word of the cell
// A cell whose lines stand at its column's new width (no wrapped line could
// take one more character) keeps them: the other tables' columns that take
// a widening key's pixels lay out none of their cells. Side by side with
// the code before, a loaded machine (load average 8-25), CPU time, medians
// of three interleaved runs:
//   TableKeystrokeBig       1.9 ms, before 3.4 ms
//   TableKeystrokeWidening  4.2 ms, before 4.2 ms (its 1,000 paragraphs
//                           wrap anew at every key)
// A line now stands until the breaker would end it elsewhere (the next
// word fits, not the next letter), so the widened column's other cells
// keep their lines too; the entry laid out whole for a widening key paints
// again only what shows changed (here the column, the table repainting its
// own part); and the cached view is copied to the window a rectangle of
// the clip at a time (through the cell editor's hole, the whole copy was
// blended on the toolkit's threads). Side by side with the code before, a
// quiet machine (load 1.5-3), CPU time, three interleaved runs:
//   TableKeystroke          0.29-0.34 ms, before 0.50-0.59 ms
//   TableKeystrokeBig       0.74-0.78 ms, before 1.52-1.75 ms
//   TableKeystrokeWidening  2.4-2.8 ms, before 3.8-4.3 ms
