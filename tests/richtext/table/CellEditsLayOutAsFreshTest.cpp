// Typing into cells and deleting, with the window resized between edits:
// after every step the entry shows what a fresh control, the same size, shows
// of a copy of it laid out once. The partial layouts of a key (the edited
// column, its table's rows, the entry's other tables at a new width) leave
// no column, row or line where a whole layout would not put it.
#include "CellEditorSupport.h"
#include "support/KeySeam.h"

#include "platform/base/Streams.h"

#include <cstdlib>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace celltest;

namespace {

void Settle() {
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
}

// What the user sees of a document, line by line: every draw item's place
// and text, every table's columns and rows, each cell's place and lines
// (read where its items are, in an open editor too, whose margins are the
// cell's padding: dx, dy; its height is the cell's content's).
void Picture(TCustomVLData* data, const std::string& path, std::vector<std::string>& out, Integer dx = 0,
             Integer dy = 0, Integer height = -1) {
  auto* d = dynamic_cast<TCustomVLFormattedData*>(data);
  if (!d) return;
  for (Integer i = 0; i < d->DrawItems.Count(); ++i) {
    const TVLDrawLineInfo* di = d->DrawItems[i];
    std::ostringstream s;
    s << path << " line " << i << ": item " << di->ItemNo << " text " << di->TextOffset << "+" << di->Length << " at "
      << di->Left - dx << "," << di->Top - dy << " size " << di->Width << "x" << di->Height;
    out.push_back(s.str());
  }
  out.push_back(path + " height " + std::to_string(height >= 0 ? height : d->DocumentHeight));
  for (Integer i = 0; i < d->GetItemCount(); ++i) {
    auto* t = dynamic_cast<TVLTableItemInfo*>(d->GetItem(i));
    if (!t) continue;
    const TVLTableItemFormattingInfo& F = t->FormattingInfo;
    const std::string at = path + " table " + std::to_string(i);
    std::ostringstream s;
    s << at << ": " << F.Width << "x" << F.Height << " columns";
    for (size_t c = 0; c < F.ColWidths.size(); ++c) s << " " << F.ColStarts[c] << "+" << F.ColWidths[c];
    s << " rows";
    for (size_t r = 0; r < F.RowHeights.size(); ++r) s << " " << F.RowStarts[r] << "+" << F.RowHeights[r];
    out.push_back(s.str());
    for (Integer r = 0; r < t->RowCount(); ++r)
      for (Integer c = 0; c < t->ColCount(); ++c)
        if (TVLTableCellData* cell = t->GetCell(r, c)) {
          const std::string name = at + " cell " + std::to_string(r) + "," + std::to_string(c);
          out.push_back(name + ": " + std::to_string(cell->Left) + "," + std::to_string(cell->Top) + " size " +
                        std::to_string(cell->Width) + "x" + std::to_string(cell->Height));
          const Integer margin = cell->InplaceData ? t->CellPadding : 0;
          Picture(cell->GetVLData(), name, out, margin, margin, cell->ContentHeight());
        }
  }
}

std::vector<std::string> Picture(TTableEditor& e) {
  std::vector<std::string> out{"entry width " + std::to_string(e.D().DocumentWidth) + " client " +
                               std::to_string(e.Edit->ClientWidth()) + "x" + std::to_string(e.Edit->ClientHeight())};
  Picture(&e.D(), "entry", out);
  return out;
}

// A step of a session: open a cell (of the first table, the table nested
// in its cell (1, 1), the second table, or the table two deep) at its first
// line's end or start, type a word, delete letters, undo, redo, move up or
// down a line, or resize the window.
struct TStep {
  // 'o'pen at the end, 'O'pen at the start, 't'ype, 'b'ackspace, 'd'elete,
  // 'u'ndo, 'y' redo, 'r'esize, 'c'lose, 'e'nter, 'v': B lines down (A 0)
  // or up
  char Kind;
  int A = 0, B = 0, C = 0;
};

std::string Describe(const TStep& s) {
  return std::string("{'") + s.Kind + "', " + std::to_string(s.A) + ", " + std::to_string(s.B) + ", " +
         std::to_string(s.C) + "}";
}

// "Before" a paragraph that wraps, a 3 x 4 table with a 2 x 2 table in its
// cell (1, 1), a paragraph, a 2 x 3 table, "After".
struct TSession {
  explicit TSession(int variant = 0) {
    TVLEditVLData& d = e.D();
    while (e.Style.ParaStyles->Count() < 2) e.Style.ParaStyles->Add();
    e.Style.ParaStyles->Items(1)->Alignment = vlaCenter;
    d.Clear();
    d.AddTextItem(TTableEditor::U("Before the tables a paragraph of words that wraps at the width of the window"), 0, 0);
    First = AddTable(3, 4, "a");
    Inner = TVLTableItemInfo::CreateEx(2, 2, First->GetCell(1, 1)).release();
    Fill(*Inner, "in");
    First->GetCell(1, 1)->AddItem("", Inner);
    d.AddTextItem(TTableEditor::U("Between the tables words that wrap too, at any width the window has"), 0, 0);
    Second = AddTable(2, 3, "b");
    d.AddTextItem(TTableEditor::U("After"), 0, 0);
    // Tables sized otherwise: a share of the line, pixels, a pixel column.
    if (variant == 1) First->BestWidth = -80;
    if (variant == 2) Second->BestWidth = 260;
    if (variant == 3) First->GetCell(0, 2)->BestWidth = 70;
    if (variant == 4) Second->GetCell(1, 0)->BestWidth = -30;
    // Two cells of the first table merged; a table two deep (in the inner
    // table's cell (1, 0)), the inner one sized by a share of its cell.
    if (variant == 7) First->MergeCells(0, 1, 2, 1);
    if (variant == 8 || variant == 9) {
      Deep = TVLTableItemInfo::CreateEx(2, 2, Inner->GetCell(1, 0)).release();
      Fill(*Deep, "dp");
      Inner->GetCell(1, 0)->AddItem("", Deep);
      if (variant == 9) Inner->BestWidth = -90;
    }
    // Cells of two paragraphs, the second centred.
    if (variant == 5 || variant == 6)
      for (TVLTableItemInfo* t : {First, Second})
        for (Integer r = 0; r < t->RowCount(); ++r)
          for (Integer c = 0; c < t->ColCount(); ++c)
            if (!(t == First && r == 1 && c == 1)) t->GetCell(r, c)->AddTextItem(TTableEditor::U("two words"), 0, variant == 5 ? 1 : 0);
    e.T = First;
    e.Form->SetBounds(0, 0, 420, Height + 20);
    e.Edit->SetBounds(0, 0, 400, Height);
    e.Edit->Format();
    Settle();
  }

  static void Fill(TVLTableItemInfo& t, const std::string& name) {
    t.CellBorderWidth = 1;
    t.CellPadding = 2;
    for (Integer r = 0; r < t.RowCount(); ++r)
      for (Integer c = 0; c < t.ColCount(); ++c) {
        TVLTableCellData* cell = t.GetCell(r, c);
        cell->Clear();
        cell->AddTextItem(TTableEditor::U((name + std::to_string(r) + std::to_string(c) + " word").c_str()), 0, 0);
      }
  }
  TVLTableItemInfo* AddTable(Integer rows, Integer cols, const std::string& name) {
    auto t = TVLTableItemInfo::CreateEx(rows, cols, &e.D());
    Fill(*t, name);
    TVLTableItemInfo* placed = t.get();
    e.D().AddItem("", t.release());
    return placed;
  }

  QWidget* Keyboard() { return WidgetOf(e.Edit->GetInnermostEditor()); }

  // The tables where they are now: an Undo or Redo in a cell may put back
  // other copies of the tables it holds.
  static TVLTableItemInfo* TableIn(TCustomVLData* d, int nth) {
    for (Integer i = 0; d && i < d->GetItemCount(); ++i)
      if (auto* t = dynamic_cast<TVLTableItemInfo*>(d->GetItem(i)); t && nth-- == 0) return t;
    return nullptr;
  }
  static TCustomVLData* CellData(TVLTableItemInfo* t, Integer r, Integer c) {
    TVLTableCellData* cell = t ? t->GetCell(r, c) : nullptr;
    return cell ? cell->GetVLData() : nullptr;
  }
  void Find() {
    First = TableIn(&e.D(), 0);
    Second = TableIn(&e.D(), 1);
    Inner = TableIn(CellData(First, 1, 1), 0);
    Deep = TableIn(CellData(Inner, 1, 0), 0);
  }

  void Run(const TStep& s) {
    switch (s.Kind) {
      case 'o':
      case 'O': {
        // A nested table is opened from its holders' cell editors.
        Find();
        TVLTableItemInfo* outer = s.A == 2 ? Second : First;
        // A cell of the other table is reached as the user reaches it: out
        // of the open cell first (opened from here, the open one's editor
        // would be left behind, its content unsaved).
        if (TVLTableItemInfo* other = s.A == 2 ? First : Second; other && other->GetInplaceEditor()) {
          e.ClickAt(QPoint(3, 3));
          Settle();
        }
        if (!outer) break;
        if (s.A == 1 || s.A == 3) {
          First->EditCellEx(1, 1, true);
          Settle();
          Find();
        }
        if (s.A == 3 && Inner && Deep) {
          Inner->EditCellEx(1, 0, true);
          Settle();
          Find();
        }
        // (The keys may have deleted a table: the one in its place may have
        // fewer rows or columns.)
        TVLTableItemInfo* t = s.A == 0 || s.A == 2 ? outer : s.A == 3 && Deep ? Deep : Inner;
        if (t && s.B < t->RowCount() && s.C < t->ColCount() && t->GetCell(s.B, s.C)) t->EditCellEx(s.B, s.C, true);
        Settle();
        // The line's end or start: Ctrl+End and Ctrl+Home leave the cell.
        QTest::keyClick(Keyboard(), s.Kind == 'o' ? Qt::Key_End : Qt::Key_Home);
        Settle();
        break;
      }
      case 'v':
        // Down or up, to the next cell of the column at the edge.
        for (int i = 0; i < s.B; ++i) QTest::keyClick(Keyboard(), s.A ? Qt::Key_Up : Qt::Key_Down);
        Settle();
        break;
      case 'd':
        for (int i = 0; i < s.A; ++i) QTest::keyClick(Keyboard(), Qt::Key_Delete);
        Settle();
        break;
      case 'u':
      case 'y':
        QTest::keyClick(Keyboard(), Qt::Key_Z, s.Kind == 'u' ? Qt::ControlModifier : Qt::ControlModifier | Qt::ShiftModifier);
        Settle();
        break;
      case 't': {
        // C: 1 grows the word before the caret.
        std::string word = s.C == 1 ? "" : " ";
        for (int i = 0; i < s.A; ++i) word += static_cast<char>('a' + (s.B + 7 * i) % 26);
        qytest::TypeKeys(Keyboard(), word);
        Settle();
        break;
      }
      case 'c':
        // Out of the tables: the cell editors close.
        e.ClickAt(QPoint(3, 3));
        Settle();
        break;
      case 'e':
        QTest::keyClick(Keyboard(), Qt::Key_Return);
        Settle();
        break;
      case 'b':
        for (int i = 0; i < s.A; ++i) QTest::keyClick(Keyboard(), Qt::Key_Backspace);
        Settle();
        break;
      default:
        e.Form->SetBounds(0, 0, s.A + 20, Height + 20);
        e.Edit->SetBounds(0, 0, s.A, Height);
        Settle();
        break;
    }
  }

  // What a fresh control the same size shows of a copy of the entry.
  std::vector<std::string> Fresh() {
    TMemoryStream saved;
    if (!e.Edit->SaveVLFToStream(saved, false)) return {"not saved"};
    TTableEditor copy(1, 1);
    copy.Form->SetBounds(0, 0, e.Edit->GetWidth() + 20, Height + 20);
    copy.Edit->SetBounds(0, 0, e.Edit->GetWidth(), e.Edit->GetHeight());
    saved.SetPosition(0);
    if (!copy.Edit->LoadVLFFromStream(saved)) return {"not read"};
    copy.Edit->Format();
    Settle();
    return Picture(copy);
  }

  // The first line where the entry and the fresh copy differ; empty when
  // they agree.
  std::string Difference() {
    const std::vector<std::string> shown = Picture(e);
    const std::vector<std::string> fresh = Fresh();
    // Saving closes the cell editors and opens them again: that must move
    // nothing either.
    const std::vector<std::string> after = Picture(e);
    std::string diff;
    int lines = 0;
    for (size_t i = 0; i < std::max({shown.size(), fresh.size(), after.size()}) && lines < 3; ++i) {
      const std::string a = i < shown.size() ? shown[i] : "(none)";
      const std::string b = i < fresh.size() ? fresh[i] : "(none)";
      const std::string c = i < after.size() ? after[i] : "(none)";
      if (a != b) diff += "\n shown " + a + "\n fresh " + b;
      else if (a != c) diff += "\n shown " + a + "\n after saving " + c;
      else continue;
      ++lines;
    }
    return diff;
  }

  // Tall enough for the entry at any width: a document that fits beside a
  // scroll bar or only without it may be laid out either way.
  static constexpr Integer Height = 700;
  TTableEditor e{1, 1};
  TVLTableItemInfo* First = nullptr;
  TVLTableItemInfo* Second = nullptr;
  TVLTableItemInfo* Inner = nullptr;
  TVLTableItemInfo* Deep = nullptr;
};

// What the sessions reached: steps after which the entry was wider than its
// view, and keys typed or deleted in an open cell.
struct TReach {
  int Widened = 0, InCell = 0;
};

// Runs the steps, comparing after each; the steps so far on a difference.
std::string Replay(const std::vector<TStep>& steps, int variant, TReach& reach) {
  TSession session(variant);
  std::string log;
  for (const TStep& s : steps) {
    if (std::string("tbd").find(s.Kind) != std::string::npos && session.e.Edit->GetInnermostEditor() != session.e.Edit)
      ++reach.InCell;
    session.Run(s);
    if (session.e.D().DocumentWidth > session.e.Edit->ClientWidth()) ++reach.Widened;
    log += Describe(s) + ", ";
    const std::string diff = session.Difference();
    if (!diff.empty()) {
      session.e.Edit->Format();
      Settle();
      const std::string full = session.Difference();
      return "after " + log + diff + (full.empty() ? "\n (a full layout agrees)" : "\n full layout:" + full);
    }
  }
  return "";
}

TStep RandomStep(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  switch (pick(0, 13)) {
    case 0:
    case 1: {
      const int table = pick(0, 3);
      const int rows = table == 0 ? 3 : 2, cols = table == 0 ? 4 : table == 2 ? 3 : 2;
      // Half of them in a table's first column: cells of one column edited
      // in turn, each against the others' widths.
      return {pick(0, 3) ? 'o' : 'O', table, pick(0, rows - 1), pick(0, 1) ? 0 : pick(0, cols - 1)};
    }
    case 11:
      return pick(0, 1) ? TStep{'d', pick(1, 25)} : TStep{'v', pick(0, 1), pick(1, 3)};
    case 12:
    case 13:
      return {pick(0, 2) ? 'u' : 'y'};
    case 2:
    case 3:
    case 4:
      return {'t', pick(1, 30), pick(0, 25), pick(0, 1)};
    case 5:
    case 6:
    case 7:
      return {'b', pick(1, 25)};
    case 8:
      return {'r', pick(160, 700)};
    default:
      return {pick(0, 1) ? 'c' : 'e'};
  }
}

unsigned SeedCount(unsigned fallback) {
  const char* n = std::getenv("QY_FRESH_SEEDS");
  return n && std::atoi(n) > 0 ? static_cast<unsigned>(std::atoi(n)) : fallback;
}

}  // namespace

// Each seed of its own tables (seed % 10: sized by the line, a share of it,
// pixels, a pixel column, a percent cell, cells of two paragraphs centred or
// not, two cells merged, a table two deep, sized by a share too).
// QY_FRESH_SEEDS=N runs N seeds (from QY_FRESH_FIRST, 0 by default) of
// QY_FRESH_STEPS steps (30).
TEST(CellEditsLayOutAsFresh, RandomSessions) {
  const char* first = std::getenv("QY_FRESH_FIRST");
  const unsigned from = first ? static_cast<unsigned>(std::atoi(first)) : 0;
  TReach reach;
  for (unsigned seed = from; seed < from + SeedCount(10); ++seed) {
    std::mt19937 rng(seed);
    std::vector<TStep> steps;
    const int n = std::getenv("QY_FRESH_STEPS") ? std::atoi(std::getenv("QY_FRESH_STEPS")) : 30;
    for (int i = 0; i < n; ++i) steps.push_back(RandomStep(rng));
    const std::string diff = Replay(steps, static_cast<int>(seed % 10), reach);
    EXPECT_EQ(diff, "") << "seed " << seed;
  }
  // The sessions type into cells, and reach the entry widened past its view
  // (a seed replayed alone may do neither).
  if (SeedCount(10) >= 10) {
    EXPECT_GT(reach.InCell, 0);
    EXPECT_GT(reach.Widened, 0);
  }
}

// Sessions kept as steps. A cell of a column widened, another cell of it
// grown short of that (the column keeps its width), the first narrowed
// again past the second: the column is as wide as the second needs, its
// cells' lines and rows as a fresh layout has them.
TEST(CellEditsLayOutAsFresh, RecordedSessions) {
  const struct {
    int Variant;
    std::vector<TStep> Steps;
  } cases[] = {
      {0, {{'o', 0, 0, 0}, {'t', 12, 0, 1}, {'o', 0, 1, 0}, {'t', 5, 3, 1}, {'o', 0, 0, 0}, {'b', 12}}},
      // In a table of a width in pixels: the second cell's words wrap in a
      // column too narrow for them, its row taller.
      {2, {{'o', 2, 0, 0}, {'t', 12, 0, 1}, {'o', 2, 1, 0}, {'t', 5, 3, 1}, {'o', 2, 0, 0}, {'b', 12}}},
      // In the entry's text: a word typed almost as wide as the window, the
      // paragraph after it joined and the space between deleted: the word
      // it makes with the next one is wider than the window, and the entry
      // widens to it.
      {0, {{'c'}, {'e'}, {'t', 7, 7, 0}, {'c'}, {'t', 30, 20, 1}, {'t', 30, 16, 1}, {'d', 2}}},
  };
  for (const auto& c : cases) {
    TReach reach;
    EXPECT_EQ(Replay(c.Steps, c.Variant, reach), "");
  }
}
