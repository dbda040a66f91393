// The partial reformat after an edit gives what a full layout gives.
#include "LayoutFixture.h"

#include <cstdlib>
#include <random>
#include <tuple>

using namespace qytest;

namespace {

using TSnapshot = std::vector<std::tuple<Integer, Integer, Integer, Integer, Integer, Integer, Integer, bool,
                                         Integer, Integer>>;

// Flattens a layout into one comparable vector: every draw line's geometry, item, text span and
// justification extras, then each item's first draw line, then the document's height and width,
// padded with zeros to fit the same tuple. Two snapshots are equal only when lines, item-to-line
// links and extents all match.
TSnapshot Snapshot(TCustomVLFormattedData& d) {
  TSnapshot s;
  for (Integer i = 0; i < d.DrawItems.Count(); ++i) {
    const TVLDrawLineInfo* a = d.DrawItems[i];
    s.emplace_back(a->Left, a->Top, a->Width, a->Height, a->ItemNo, a->TextOffset, a->Length, a->StartsNewLine,
                   a->JustifyExtra, a->ExtraSpaceBelow);
  }
  for (Integer i = 0; i < d.GetItemCount(); ++i) s.emplace_back(d.GetItem(i)->DrawItemNo, 0, 0, 0, 0, 0, 0, false, 0, 0);
  s.emplace_back(d.DocumentHeight, d.DocumentWidth, 0, 0, 0, 0, 0, false, 0, 0);
  return s;
}

// A full layout of a copy of the document made afresh: no measures, widths
// or lines kept from earlier layouts or other widths of the control.
TSnapshot FreshLayout(TLayoutDoc& doc) {
  TFixedMeasurer fixed;
  TTestLayoutData copy(&doc.Style);
  // The fixture's own measurer is swapped for a new fixed one so that no measures cached in it
  // reach the copy; any other measurer, such as the real-font one, is shared as it is.
  copy.Measurer = doc.Data.Measurer == &doc.M ? &fixed : doc.Data.Measurer;
  copy.Width = doc.Data.Width;
  copy.SetLayoutFlags(doc.Data.GetLayoutFlags());
  // Each item is duplicated into the copy with its text, so the copy starts with no draw lines or
  // widths of its own.
  for (Integer i = 0; i < doc.Data.GetItemCount(); ++i)
    copy.Items->InsertObject(i, doc.Data.GetItemTextA(i), DuplicateItem(*doc.Data.GetItem(i), &copy, false).release());
  copy.Format(false, true, false, 0, nullptr, false, false);
  return Snapshot(copy);
}

Integer LastDrawItemOf(TCustomVLFormattedData& d, Integer itemNo) {
  Integer n = d.GetItem(itemNo)->DrawItemNo;
  while (n + 1 < d.DrawItems.Count() && d.DrawItems[n + 1]->ItemNo == itemNo) ++n;
  return n;
}

// First and Last are the draw lines an edit touched, and Delta is how many items it added or
// removed; all three go to FormatParas.
struct TRange {
  Integer First = 0, Last = 0, Delta = 0;
};

// One random edit of the kinds an editor makes, with the draw items it
// touched; false when the document offered no place for the kind chosen.
bool RandomEdit(TLayoutDoc& doc, std::mt19937& rng, const std::vector<Integer>& paras, TRange& r) {
  TTestLayoutData& d = doc.Data;
  const Integer count = d.GetItemCount();
  // Gives a number in 0..n-1.
  auto pick = [&](Integer n) { return static_cast<Integer>(rng() % static_cast<unsigned>(n)); };
  const Integer i = pick(count);
  TCustomVLItemInfo* item = d.GetItem(i);
  // A non-negative style number marks a text item; the typing and deleting edits refuse every
  // other kind.
  const bool isText = item->StyleNo >= 0;
  // Taken before the edit, while the item's draw lines still match its old content.
  const Integer first = d.GetItem(i)->DrawItemNo, last = LastDrawItemOf(d, i);
  // Eighteen characters, three of them spaces, so typing also makes new places where a line can
  // break.
  static const char16_t letters[] = u"abcdefghij   klmno";
  switch (pick(7)) {
    case 0:
    case 1: {  // typing
      if (!isText) return false;
      const char16_t c = letters[pick(18)];
      AnsiString text = d.GetItemTextA(i);
      if (item->IsUnicode()) {
        // Unicode items hold two bytes per character, so the place is a character index doubled: 6
        // bytes give pick(4), an offset of 0, 2, 4 or 6.
        const size_t at = 2 * static_cast<size_t>(pick(static_cast<Integer>(text.size() / 2) + 1));
        text.insert(at, Raw(std::u16string(1, c)));
      } else {
        text.insert(static_cast<size_t>(pick(static_cast<Integer>(text.size()) + 1)), 1, static_cast<char>(c));
      }
      d.SetItemTextA(i, text);
      r = {first, last, 0};
      return true;
    }
    case 2: {  // deleting characters
      if (!isText) return false;
      AnsiString text = d.GetItemTextA(i);
      const size_t unit = item->IsUnicode() ? 2 : 1;
      // At least two characters are required; one to three are then erased, clamped at the text's
      // end.
      if (text.size() < 2 * unit) return false;
      const size_t at = unit * static_cast<size_t>(pick(static_cast<Integer>(text.size() / unit)));
      text.erase(at, unit * (1 + static_cast<size_t>(pick(3))));
      // Keeps the byte count a whole number of units.
      if (text.size() % unit) text.pop_back();
      d.SetItemTextA(i, text);
      r = {first, last, 0};
      return true;
    }
    case 3: {  // a new paragraph after the last item of a paragraph
      // Only after the last item of a paragraph, that is when the next item starts a paragraph or
      // there is none.
      if (i + 1 < count && !d.GetItem(i + 1)->IsParaStart()) return false;
      auto* t = new TVLTextItemInfo(&d);
      t->StyleNo = pick(3) == 0 ? 1 : 0;
      t->ParaNo = paras[static_cast<size_t>(pick(static_cast<Integer>(paras.size())))];
      // Half of the new paragraphs are empty, so empty lines get laid out too.
      d.Items->InsertObject(i + 1, pick(2) ? "new words here" : "", t);
      r = {first, last, 1};
      return true;
    }
    case 4: {  // a picture on the line
      // Refused after an item for which GetBoolValue(0) holds, the kind the deletion case below
      // treats as taking a whole line.
      if (item->GetBoolValue(0) || (i + 1 < count && d.GetItem(i + 1)->GetBoolValue(0) && false)) return false;
      auto* p = new TVLGraphicItemInfo(&d);
      p->StyleNo = vlsPicture;
      p->ParaNo = item->ParaNo;
      p->ImageWidth = 5 + pick(40);
      p->ImageHeight = 5 + pick(30);
      // Joins the picture to the paragraph of item i instead of starting a new one.
      p->SetSameAsPrev(true);
      d.Items->InsertObject(i + 1, "", p);
      r = {first, last, 1};
      return true;
    }
    case 5: {  // deleting an item
      if (count < 4) return false;
      // The range is widened by one item on each side and taken before the deletion, because the
      // neighbours may rejoin or re-break and the numbers shift once the item is gone.
      const Integer start = d.GetItem(std::max(i - 1, 0))->DrawItemNo;
      const Integer end = LastDrawItemOf(d, std::min(i + 1, count - 1));
      d.DeleteItems(i, 1);
      // What follows a full-line item, or starts the document, starts a
      // paragraph.
      if (i < d.GetItemCount() && d.GetItem(i)->GetSameAsPrev() && (i == 0 || d.GetItem(i - 1)->GetBoolValue(0)))
        d.GetItem(i)->SetSameAsPrev(false);
      r = {start, end, -1};
      return true;
    }
    default: {  // another paragraph style for a whole paragraph
      // The whole paragraph, from its start item to the item before the next paragraph start, gets
      // the new style.
      const Integer start = d.GetParaStartItem(i);
      Integer end = i;
      while (end + 1 < count && !d.GetItem(end + 1)->IsParaStart()) ++end;
      if (d.GetItem(start)->GetBoolValue(0)) return false;
      const Integer para = paras[static_cast<size_t>(pick(static_cast<Integer>(paras.size())))];
      for (Integer k = start; k <= end; ++k) d.GetItem(k)->ParaNo = para;
      r = {d.GetItem(start)->DrawItemNo, LastDrawItemOf(d, end), 0};
      return true;
    }
  }
}

void BuildMixedDocument(TLayoutDoc& doc, std::vector<Integer>& paras, std::mt19937& rng) {
  // Five paragraph styles: style 0, justified, centred with space around and a first indent,
  // right-aligned with its own line spacing and left indent, and left-aligned.
  paras.push_back(0);
  paras.push_back(doc.Para(vlaJustify, 150));
  const Integer spaced = doc.Para(vlaCenter);
  doc.Style.ParaStyles->Items(spaced)->SpaceBefore = 4;
  doc.Style.ParaStyles->Items(spaced)->SpaceAfter = 6;
  doc.Style.ParaStyles->Items(spaced)->FirstIndent = 12;
  paras.push_back(spaced);
  const Integer right = doc.Para(vlaRight, 3, vllsSpaceBetween);
  doc.Style.ParaStyles->Items(right)->LeftIndent = 8;
  paras.push_back(right);
  paras.push_back(doc.Para(vlaLeft, 50));
  static const char* words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "x", "adipiscing"};
  for (int p = 0; p < 24; ++p) {
    const Integer para = paras[static_cast<size_t>(p) % paras.size()];
    // Breaks come before paragraphs 4, 13 and 22.
    if (p % 9 == 4) doc.Break();
    // One to three runs: the first starts the paragraph, the rest continue it (-1), and the second
    // uses text style 1.
    const int pieces = 1 + static_cast<int>(rng() % 3);
    for (int k = 0; k < pieces; ++k) {
      std::string text;
      // Up to 13 words, so zero words gives an empty run.
      const int n = static_cast<int>(rng() % 14);
      for (int w = 0; w < n; ++w) text += std::string(w ? " " : "") + words[rng() % 8];
      const Integer styleNo = k == 1 ? 1 : 0;
      const Integer paraNo = k == 0 ? para : -1;
      // The first run of paragraphs 3, 7, 11 and so on is a Unicode item ending in two non-ASCII
      // characters.
      if (p % 4 == 3 && k == 0) doc.Wide(std::u16string(text.begin(), text.end()) + u" \u05D0\u05D1", styleNo, paraNo);
      else doc.Text(text, styleNo, paraNo);
    }
  }
}

// count random edits, each laid out by the partial reformat and held to a
// fresh full layout; the control resized now and then between them, as a
// window is. Reports the first difference.
void CheckRandomEdits(TLayoutDoc& doc, int count, unsigned seed, Integer minWidth, Integer maxWidth) {
  // The seed is traced so that a failing run can be repeated.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::vector<Integer> paras;
  BuildMixedDocument(doc, paras, rng);
  doc.Format();
  int edits = 0;
  // Refused edits are retried, but at most 20 attempts per wanted edit so that the loop ends; a
  // shortfall fails the check at the end.
  for (int attempt = 0; edits < count && attempt < 20 * count; ++attempt) {
    if (rng() % 8 == 0) {
      // About one attempt in eight resizes the control to a width in [minWidth, maxWidth), which
      // must be non-empty.
      doc.Data.Width = minWidth + static_cast<Integer>(rng() % static_cast<unsigned>(maxWidth - minWidth));
      doc.Data.Format(true, false, false, 0, nullptr, false, false);
    }
    TRange r;
    if (!RandomEdit(doc, rng, paras, r)) continue;
    // As the editor does: an edit that changes the document's width is laid
    // out whole.
    const Integer width = std::max(doc.Data.Width - 10, doc.Data.CalculateMinDocWidth(nullptr, nullptr));
    // A width that differs from the current one means a full layout instead, and that edit does
    // not count.
    if (width != doc.Data.DocumentWidth) {
      doc.Format();
      continue;
    }
    // Only the touched draw lines are relaid out, then the result is held to a fresh full layout
    // of the same document.
    doc.Data.FormatParas(r.First, r.Last, r.Delta);
    ++edits;
    const TSnapshot partial = Snapshot(doc.Data);
    const TSnapshot full = FreshLayout(doc);
    if (partial != full) {
      size_t k = 0;
      while (k < partial.size() && k < full.size() && partial[k] == full[k]) ++k;
      auto show = [](const TSnapshot& s, size_t k) {
        if (k >= s.size()) return std::string("(end)");
        const auto& t = s[k];
        return std::to_string(std::get<0>(t)) + "," + std::to_string(std::get<1>(t)) + "," +
               std::to_string(std::get<2>(t)) + "," + std::to_string(std::get<3>(t)) + " item " +
               std::to_string(std::get<4>(t)) + " offs " + std::to_string(std::get<5>(t)) + " len " +
               std::to_string(std::get<6>(t)) + " extra " + std::to_string(std::get<8>(t)) + "/" +
               std::to_string(std::get<9>(t));
      };
      ADD_FAILURE() << "edit " << edits << " (" << r.First << ".." << r.Last << " by " << r.Delta
                    << ") at width " << doc.Data.Width << ": first difference at " << k << " of " << partial.size()
                    << "/" << full.size() << ": partial " << show(partial, k) << ", full " << show(full, k);
      // Stops at the first difference, since later edits would build on the wrong layout.
      return;
    }
  }
  EXPECT_EQ(edits, count);
}

// Seeds each case runs: a few here, more where QY_PARTIAL_SEEDS asks.
unsigned SeedCount(unsigned fallback) {
  const char* n = std::getenv("QY_PARTIAL_SEEDS");
  // An unset, zero, negative or non-numeric value gives the fallback.
  return n && std::atoi(n) > 0 ? static_cast<unsigned>(std::atoi(n)) : fallback;
}

}  // namespace

TEST(PartialReformat, MatchesFullLayoutForRandomEdits) {
  for (Word flags : {Word(vllfCollectJumps | vllfSwallowSpaces), Word(0),
                     Word(vllfSwallowSpaces | vllfExternalLeading)}) {
    for (unsigned seed = 0; seed < SeedCount(14); ++seed) {
      TLayoutDoc doc;
      doc.Data.Width = 130;
      doc.Data.SetLayoutFlags(flags);
      // With external leading, raised text too.
      if (flags & vllfExternalLeading) doc.Style.TextStyles->Items(1)->VShift = 30;
      // Each flag set and seed gets its own seed, so the runs differ.
      CheckRandomEdits(doc, 500, 20261207u + flags + 7919u * seed, 110, 320);
    }
  }
}

TEST(PartialReformat, MatchesFullLayoutWithRealFonts) {
  for (unsigned seed = 0; seed < SeedCount(18); ++seed) {
    TLayoutDoc doc;
    // Real fonts: FreshLayout shares this measurer with the copy.
    doc.Data.Measurer = TVLTextMeasurer::Default();
    doc.Data.Width = 300;
    CheckRandomEdits(doc, 300, 7u + seed, 180, 520);
  }
}

TEST(PartialReformat, TypingWithoutHeightChangeMovesNothingElse) {
  TLayoutDoc doc;
  doc.Text("aaaa bbbb");
  doc.Text("cccc", 0, 0);
  doc.Text("dddd", 0, 0);
  doc.Format();
  const TSnapshot before = Snapshot(doc.Data);
  // Kept to check that the partial reformat reuses the draw line behind the edit.
  TVLDrawLineInfo* later = doc.Data.DrawItems[2];
  doc.Data.SetItemTextA(1, "ccxcc");
  // Typing keeps the line's height, so nothing below moves and the height stays the same.
  doc.Data.FormatParas(1, 1, 0);
  EXPECT_EQ(doc.Data.DrawItems[2], later);
  EXPECT_EQ(doc.Data.DrawItems[2]->Top, std::get<1>(before[2]));
  EXPECT_EQ(doc.Data.DocumentHeight, std::get<0>(before.back()));
  // Inserting a paragraph moves what follows down by a line and renumbers.
  auto* t = new TVLTextItemInfo(&doc.Data);
  doc.Data.Items->InsertObject(2, "new", t);
  // One item was added after item 1, so everything below shifts by one line of 13 and is
  // renumbered.
  doc.Data.FormatParas(1, 1, 1);
  EXPECT_EQ(doc.Data.DrawItems[3]->ItemNo, 3);
  EXPECT_EQ(doc.Data.GetItem(3)->DrawItemNo, 3);
  EXPECT_EQ(doc.Data.DrawItems[3]->Top, std::get<1>(before[2]) + 13);
  EXPECT_EQ(doc.Data.DocumentHeight, std::get<0>(before.back()) + 13);
  EXPECT_GE(doc.Data.BandBottom, doc.Data.BandTop);
}

TEST(PartialReformat, ExpandsToTheNeighbouringParagraphs) {
  TLayoutDoc doc;
  doc.Text("aa");
  doc.Text("bb");
  doc.Text("cc", 0, -1);
  doc.Text("dd");
  doc.Text("ee");
  doc.Text("ff");
  doc.Format();
  struct TCase {
    Integer First, Last, ExpFirst, ExpLast;
  };
  // Items form paragraphs [0], [1,2], [3], [4], [5], with one draw line each; a range grows by one
  // paragraph on each side where there is one, so 3..3 becomes 1..4 and 2..3 becomes 0..4.
  const TCase cases[] = {{3, 3, 1, 4}, {0, 0, 0, 2}, {5, 5, 4, 5}, {2, 3, 0, 4}};
  for (const TCase& c : cases) {
    Integer f = -1, l = -1;
    doc.Data.ExpandReformatRange(c.First, c.Last, f, l);
    EXPECT_EQ(f, c.ExpFirst) << c.First << ".." << c.Last;
    EXPECT_EQ(l, c.ExpLast) << c.First << ".." << c.Last;
  }
  // Clearing while clearing keeps the mark.
  doc.Data.SetState(doc.Data.GetState() | vlstClearing);
  doc.Data.Clear();
  EXPECT_NE(doc.Data.GetState() & vlstClearing, 0u);
  EXPECT_EQ(doc.Data.DocumentHeight, 10);
}
