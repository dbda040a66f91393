// The measured texts of a document lie in the order of its items, one after
// another, however the heap was left by earlier work: a layout reads them
// in that order, and measures scattered over the heap made every layout of
// a program that had been working twice as slow as in a fresh one.
#include "LayoutFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace qytest;

namespace {

// Blocks of many sizes, every other one freed in a shuffled order: the free
// lists a program that has been working leaves.
std::vector<std::unique_ptr<char[]>> HeapFullOfHoles() {
  std::mt19937 rng(11);
  std::vector<std::unique_ptr<char[]>> kept, freed;
  for (int i = 0; i < 40000; ++i) {
    auto block = std::make_unique<char[]>(16 + rng() % 600);
    block[0] = static_cast<char>(i);
    (i % 2 ? kept : freed).push_back(std::move(block));
  }
  std::shuffle(freed.begin(), freed.end(), rng);
  freed.clear();
  return kept;
}

TEST(MeasuredTexts, LieInTheOrderOfTheItems) {
  struct TCase {
    const char* Name;
    // Measured afresh over a heap full of holes.
    bool Refilled;
    // Every text measured again in another size, then laid out once more.
    bool Resized;
  };
  const TCase cases[] = {
      {"first layout", false, false},
      {"measured again after the cache was emptied", true, false},
      {"measured again in another size", false, true},
      {"both", true, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayoutDoc d;
    d.Data.Width = 400;
    std::mt19937 rng(5);
    for (int p = 0; p < 3000; ++p) {
      d.Text("paragraph " + std::to_string(p) + std::string(rng() % 120, 'w'), 0, 0);
      d.Text(" and its second run " + std::string(rng() % 40, 'v'), 1, -1);
    }
    d.Format();
    std::vector<std::unique_ptr<char[]>> holes;
    if (c.Refilled) {
      holes = HeapFullOfHoles();
      d.Data.ExtentsCache.Clear();
      d.Format();
    }
    if (c.Resized) {
      d.Style.TextStyles->Items(0)->Size = 12;
      d.Format();
      d.Format();
    }
    TCanvas* canvas = d.Data.GetCanvas();
    const Integer count = d.Data.GetItemCount();
    Integer together = 0;
    for (Integer i = 0; i + 1 < count; ++i) {
      const TVLMeasuredText& a = d.Data.MeasureItemText(canvas, i);
      const char* at = reinterpret_cast<const char*>(a.Extents.data());
      const size_t bytes = a.Extents.size() * sizeof(Integer) + a.Text.size() * sizeof(char16_t) + a.Raw.size();
      const char* next = reinterpret_cast<const char*>(d.Data.MeasureItemText(canvas, i + 1).Extents.data());
      // The next item's measure starts right after this one's (a few bytes
      // of alignment between them).
      if (next > at && static_cast<size_t>(next - at) <= bytes + 16) ++together;
    }
    EXPECT_GE(together, (count - 1) * 99 / 100) << "of " << count - 1 << " neighbouring items";
  }
}

// Items that moved (one deleted before them) keep their measures: a layout
// after the move measures no more than one after no change.
TEST(MeasuredTexts, AreFoundAgainAfterTheItemsMoved) {
  struct TCountingMeasurer : TFixedMeasurer {
    void GetExtents(TCanvas* canvas, const WideString& text, std::vector<Integer>& extents) override {
      ++Calls;
      TFixedMeasurer::GetExtents(canvas, text, extents);
    }
    int Calls = 0;
  };
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "first item deleted" : "nothing changed");
    TLayoutDoc d;
    TCountingMeasurer m;
    d.Data.Measurer = &m;
    d.Data.Width = 400;
    for (int p = 0; p < 300; ++p) {
      d.Text("paragraph " + std::to_string(p), 0, 0);
      d.Text(" and its second run", 1, -1);
    }
    d.Format();
    const int first = m.Calls;
    ASSERT_GE(first, 600);
    if (moved) d.Data.DeleteItems(0, 2);
    m.Calls = 0;
    d.Format();
    EXPECT_EQ(m.Calls, 0);
  }
}

}  // namespace

namespace {

// A measure goes with its item: items deleted, undone typing freed, the
// document cleared; the next layout keeps no room for the texts gone.
TEST(MeasuredTexts, GoWithTheirItems) {
  struct TCase {
    const char* Name;
    std::function<void(TLayoutDoc&)> Change;
    // Of the bytes held before, at most this share is left.
    double Left;
  };
  const TCase cases[] = {
      {"the second half deleted", [](TLayoutDoc& d) { d.Data.DeleteItems(d.Data.GetItemCount() / 2, 1 << 30); }, 0.6},
      {"the first half deleted", [](TLayoutDoc& d) { d.Data.DeleteItems(0, d.Data.GetItemCount() / 2); }, 0.6},
      {"all deleted", [](TLayoutDoc& d) { d.Data.DeleteItems(0, d.Data.GetItemCount()); }, 0.0},
      {"cleared", [](TLayoutDoc& d) { d.Data.Clear(); }, 0.0},
      {"cleared and another text laid out",
       [](TLayoutDoc& d) {
         d.Data.Clear();
         for (int p = 0; p < 500; ++p) d.Text("another " + std::to_string(p) + std::string(100, 'x'), 0, 0);
       },
       0.6},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayoutDoc d;
    d.Data.Width = 400;
    for (int p = 0; p < 1000; ++p) {
      d.Text("paragraph " + std::to_string(p) + std::string(100, 'w'), 0, 0);
      d.Text(" and its second run " + std::string(40, 'v'), 1, -1);
    }
    d.Format();
    const size_t held = d.Data.ExtentsCache.Bytes();
    ASSERT_GT(held, 1000u * 200);
    // Nor does a layout that ended keep its table of measures by item.
    EXPECT_EQ(d.Data.MeasuringRunBytes(), 0u);
    c.Change(d);
    d.Format();
    EXPECT_LE(d.Data.ExtentsCache.Bytes(), static_cast<size_t>(static_cast<double>(held) * c.Left))
        << "of " << held << " bytes";
    EXPECT_LE(d.Data.ExtentsCache.Size(), static_cast<size_t>(d.Data.GetItemCount()));
    EXPECT_EQ(d.Data.MeasuringRunBytes(), 0u);
  }
}

// A paint or a hit test while a layout tells its progress (the program
// handles its events meanwhile: a long insert's layout, its Cancel clicked)
// trims no measure from under the layout, which ends as an undisturbed one
// does. Trimmed, the layout read freed memory and the program crashed.
TEST(MeasuredTexts, StayForALayoutThroughAPaintWhileItTellsItsProgress) {
  auto fill = [](TLayoutDoc& d) {
    d.Data.Width = 400;
    for (int p = 0; p < 3000; ++p) {
      d.Text("paragraph " + std::to_string(p) + std::string(p % 90, 'w'), 0, 0);
      d.Text(" and its second run " + std::string(p % 30, 'v'), 1, -1);
      d.Text(" the third", 0, -1);
    }
  };
  auto lines = [](const TLayoutDoc& d) {
    std::vector<std::vector<Integer>> l;
    for (Integer i = 0; i < d.Data.DrawItems.Count(); ++i) {
      const TVLDrawLineInfo& di = *d.Data.DrawItems[i];
      l.push_back({di.ItemNo, di.Left, di.Top, di.Width, di.Height});
    }
    return l;
  };
  TLayoutDoc calm;
  fill(calm);
  calm.Format();
  const auto expected = lines(calm);
  struct TCase {
    const char* Name;
    std::function<void(TLayoutDoc&)> Meanwhile;
  };
  const TCase cases[] = {
      {"a paint's reset", [](TLayoutDoc& d) { d.Data.ResetMeasuring(); }},
      {"a paint that measures the first items",
       [](TLayoutDoc& d) {
         d.Data.ResetMeasuring();
         for (Integer i = 0; i < 40; ++i) d.Data.MeasureItemText(d.Data.GetCanvas(), i);
         d.Data.ResetMeasuring();
       }},
      {"a hit test's minimum width", [](TLayoutDoc& d) {
         Integer para = 0;
         d.Data.CalculateParaMinWidthEx(3, para, d.Data.GetCanvas(), nullptr);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TLayoutDoc d;
    fill(d);
    // Any trim empties the cache.
    d.Data.ExtentsCache.MaxUnits = 1024;
    int told = 0;
    size_t trimmed = 0;
    d.Data.OnWork = [&](Int64, Int64) {
      const size_t held = d.Data.ExtentsCache.Size();
      c.Meanwhile(d);
      if (d.Data.ExtentsCache.Size() < held) trimmed += held - d.Data.ExtentsCache.Size();
      ++told;
      return true;
    };
    d.Format();
    d.Data.OnWork = nullptr;
    ASSERT_GT(told, 0) << "the layout never told its progress";
    EXPECT_EQ(trimmed, 0u) << "measures the layout still reads were dropped from under it";
    EXPECT_TRUE(lines(d) == expected) << "the lines differ from an undisturbed layout's";
  }
}

}  // namespace

// A document that outlives its thread's own objects (a static one destroyed
// at the program's exit) lets go of its measures without touching the
// thread's scratch, which is gone by then: it was freed twice.
TEST(MeasuredTexts, ADocumentDestroyedAfterItsThreadsObjectsLetsGoOfThem) {
  for (const bool wiped : {false, true}) {
    SCOPED_TRACE(wiped ? "measures wiped" : "measures kept");
    std::thread([wiped] {
      // Made before the first measure, so destroyed after the scratch.
      thread_local std::unique_ptr<TLayoutDoc> kept;
      kept = std::make_unique<TLayoutDoc>();
      kept->Data.Width = 400;
      kept->Data.ExtentsCache.Wipe = wiped;
      // A paragraph long enough that the scratch grows past what a Clear keeps.
      kept->Text(std::string(40000, 'w'), 0, 0);
      kept->Format();
    }).join();
  }
}
