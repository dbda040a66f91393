// What the import of a stored entry costs grows with its items: a document
// of many short runs, most of which join after reading, costs no more per
// item at sixteen times the runs. Joining them one by one moved the whole
// list's tail for each: 14 times the runs cost 66 times as much; the joined
// items deleted one by one alone cost 230 times as much at 16 times.
#include "RTFTestSupport.h"

#include "support/TestSupport.h"
#include "support/WorkCost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Paragraphs of words in bold and plain by turns, each word in two or three
// groups: each group reads as a run of its own, which joins its word's.
std::string ManyRuns(int paragraphs) {
  std::string s = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n";
  for (int p = 0; p < paragraphs; ++p) {
    s += "\\pard\\plain\\f0\\fs24 ";
    for (int w = 0; w < 8; ++w) s += w % 2 ? "{\\b caf}{\\b \\'e9}" : " na{\\'ef}ve ";
    s += "\\par\n";
  }
  return s + "}";
}

struct TRead {
  Integer Items = 0;
  std::string Text;
};

TRead ReadAsAnEntry(const std::string& rtf) {
  TVLStyle style(nullptr);
  TVLDocumentData doc(&style);
  TStringStream in(rtf);
  EXPECT_EQ(doc.LoadRTFFromStream(in), 0);
  return {doc.GetItemCount(), rtftest::PlainText(doc)};
}

TEST(RTFImportCost, GrowsWithTheItemsNotWithTheirSquare) {
  VLRegisterRTFReader();
  // Each word a run of its own once joined.
  const TRead one = ReadAsAnEntry(ManyRuns(1));
  EXPECT_EQ(one.Items, 8);
  EXPECT_EQ(one.Text, " na\xC3\xAFve caf\xC3\xA9 na\xC3\xAFve caf\xC3\xA9 na\xC3\xAFve caf\xC3\xA9 na\xC3\xAFve caf\xC3\xA9");
  constexpr int kParagraphs = 600;
  std::shared_ptr<TRead> read;
  const auto prepare = [&](int paragraphs) -> std::function<void()> {
    auto rtf = std::make_shared<std::string>(ManyRuns(paragraphs));
    read = std::make_shared<TRead>();
    return [rtf, r = read] { *r = ReadAsAnEntry(*rtf); };
  };
  // A fourth of the way for the figures printed.
  const qytest::TGrowth quarter = qytest::MeasureGrowth(kParagraphs, 4 * kParagraphs, prepare, 1);
  const qytest::TGrowth growth = qytest::MeasureGrowth(kParagraphs, 16 * kParagraphs, prepare);
  EXPECT_EQ(read->Items, 16 * kParagraphs * 8);
  std::printf("%d, %d and %d items: %.4f, %.4f and %.4f s\n", kParagraphs * 8, 4 * kParagraphs * 8,
              16 * kParagraphs * 8, growth.SmallSeconds, quarter.LargeSeconds, growth.LargeSeconds);
  // Linear work grows about 16 times (16 to 26 times seen on a machine
  // loaded four times over); a step quadratic in the items, 200 times and
  // more.
  EXPECT_LT(growth.Ratio(), 4 * 16)
      << growth.SmallSeconds << " s, then " << growth.LargeSeconds << " s at sixteen times the items";
}

}  // namespace
