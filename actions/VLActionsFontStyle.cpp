/*
 * Provides actions that toggle a font style or an extended style, and helpers that grow or shrink
 * a font size. Each toggle is enabled when the target editor has a style sheet. It is checked when
 * every letter it would change already carries the style. ConvertTextStyle removes the style when
 * the action is checked and adds it otherwise, so the check set during update decides which way
 * the change goes. The size helpers scale a size by a percent or step it by one point, then bound
 * the result by the given limit.
 */
#include "actions/VLActionsFontStyle.h"

#include "richtext/table/VLTable.h"
#include "richtext/view/VLFormattedData.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {
TFontInfo* CurrentStyle(TVLActionEditor* editor) {
  TVLStyle* sheet = editor ? editor->GetStyle() : nullptr;
  // Null when there is no editor or style sheet. LettersAre dereferences the result, so callers
  // check GetStyle first.
  return sheet ? sheet->TextStyles->Items(editor->GetCurTextStyleNo()) : nullptr;
}

// Whether Test holds for the letters a toggle changes: those of the cells
// selected in the caret's editor (the check mark shows what the command
// would turn), else the current text style.
bool LettersAre(TVLActionEditor* editor, TVLActionEditor* caretEditor, const std::function<bool(const TFontInfo&)>& Test) {
  TFontInfos& styles = *editor->GetStyle()->TextStyles;
  auto* data = caretEditor ? dynamic_cast<TCustomVLFormattedData*>(caretEditor->GetVLData()) : nullptr;
  auto* table = data ? dynamic_cast<TVLTableItemInfo*>(data->ActiveItem.Get()) : nullptr;
  if (!table || !table->CellsSelected()) return Test(*CurrentStyle(editor));
  // `any` records that at least one item had a valid style number; items with out-of-range numbers
  // are skipped. Scanning stops once a style fails, and the callback returns false then. Selected
  // cells with no text items give false.
  bool any = false, all = true;
  table->ForEachCellOfBlock([&](TVLTableCellData& cell) {
    for (Integer i = 0; i < cell.GetItemCount() && all; ++i) {
      const Integer no = cell.GetItem(i)->StyleNo;
      if (no < 0 || no >= styles.Count()) continue;
      any = true;
      all = Test(*styles.Items(no));
    }
    return all;
  });
  return any && all;
}

Integer RoundedPercent(Integer size, Integer factor) {
  // Multiplying in 64 bits keeps size*factor from overflowing before the division. For example,
  // size 11 and factor 110 give 12.1, which rounds to 12. A result outside Integer's range throws
  // EIntOverflow.
  const double t = std::nearbyint(static_cast<double>(static_cast<int64_t>(size) * factor) / 100.0);
  if (t > std::numeric_limits<Integer>::max() || t < std::numeric_limits<Integer>::min())
    throw EIntOverflow("Integer overflow");
  return static_cast<Integer>(t);
}
}  // namespace

TvlActionFontStyle::TvlActionFontStyle(TComponent* AOwner, TFontStyle Toggled, Word Id)
    : TvlActionTextStyles(AOwner), FFontStyle(Toggled) {
  MessageID = Id;
  Localize();
}

void TvlActionFontStyle::UpdateTarget(TObject* Target) {
  try {
    TVLActionEditor* editor = GetControl(Target);
    bool enabled = StandardEnabled() && editor && editor->GetStyle();
    SetEnabled(enabled);
    SetChecked(enabled && LettersAre(editor, GetCaretEditor(Target),
                                     [this](const TFontInfo& f) { return f.Style.Contains(FFontStyle); }));
  } catch (...) {
    SetEnabled(false);
  }
}

// The direction comes from the checked state that UpdateTarget set.
void TvlActionFontStyle::ConvertTextStyle(TVLActionEditor* Editor, TFontInfo& Style, Integer StyleNo, Integer) {
  if (GetChecked())
    Style.Style.Exclude(FFontStyle);
  else
    Style.Style.Include(FFontStyle);
  // A style of the words' own name that looks so is theirs; else the style
  // made records the one it was made from, so that it follows later
  // changes of that style, and is not taken for a look-alike of another name.
  TVLStyle* sheet = Editor ? Editor->GetStyle() : nullptr;
  if (!sheet || StyleNo < 0 || StyleNo >= sheet->TextStyles->Count()) return;
  TFontInfos& styles = *sheet->TextStyles;
  const TFontInfo* current = styles.Items(StyleNo);
  // An existing style with the same name that equals the new one in everything except BaseStyleNo
  // lends its base. Otherwise the base is StyleNo when the current style is Standard or its base
  // is out of range, and the current style's base in any other case. For example, style 5 with
  // base 2 gives base 2, and a Standard style 5 gives base 5.
  for (Integer i = 0; i < styles.Count(); ++i) {
    const TFontInfo* s = styles.Items(i);
    if (s->StyleName == current->StyleName && Style.IsEqualMasked(*s, vlfiAll & ~vlfiBaseStyleNo)) {
      Style.BaseStyleNo = s->BaseStyleNo;
      return;
    }
  }
  Style.BaseStyleNo = current->Standard || current->BaseStyleNo < 0 || current->BaseStyleNo >= styles.Count()
                          ? StyleNo
                          : current->BaseStyleNo;
}

TvlActionFontStyleEx::TvlActionFontStyleEx(TComponent* AOwner, TVLFontStyle Toggled, Word Id)
    : TvlActionTextStyles(AOwner), FStyleEx(Toggled) {
  MessageID = Id;
  Localize();
}

void TvlActionFontStyleEx::UpdateTarget(TObject* Target) {
  try {
    TVLActionEditor* editor = GetControl(Target);
    bool enabled = StandardEnabled() && editor && editor->GetStyle();
    SetEnabled(enabled);
    SetChecked(enabled && LettersAre(editor, GetCaretEditor(Target),
                                     [this](const TFontInfo& f) { return f.StyleEx.Contains(FStyleEx); }));
  } catch (...) {
    SetEnabled(false);
  }
}

void TvlActionFontStyleEx::ConvertTextStyle(TVLActionEditor*, TFontInfo& Style, Integer, Integer) {
  if (GetChecked())
    Style.StyleEx.Exclude(FStyleEx);
  else
    Style.StyleEx.Include(FStyleEx);
}

// ---------------------------------------------------------------------------

Integer GrowSizeByPercent(Integer Size, Integer Percent, Integer MaxSize) {
  // Example: Size 10 and Percent 5 give 10.5, which rounds to even 10. That equals Size, so it is
  // bumped to 11 and then capped at MaxSize.
  Integer t = RoundedPercent(Size, 100 + Percent);
  if (t == Size) t += t > 0 ? 1 : -1;
  if (t > MaxSize) t = MaxSize;
  // A negative size is a size too: its magnitude is bounded the same way.
  if (t < 0 && t < -std::abs(MaxSize)) t = -std::abs(MaxSize);
  return t;
}

Integer ShrinkSizeByPercent(Integer Size, Integer Percent, Integer MinSize) {
  // Example: Size 10 and Percent 5 give 9.5, which rounds to 10. That equals Size, so it steps to
  // 9. A positive result below MinSize is raised to MinSize, and zero becomes 1.
  Integer t = RoundedPercent(Size, 100 - Percent);
  if (t == Size) t += t > 0 ? -1 : 1;
  if (t > 0 && t < MinSize) t = MinSize;
  if (t == 0) t = 1;
  return t;
}

Integer GrowSizeByOnePoint(Integer Size, Integer MaxSize) {
  const Integer l = std::abs(MaxSize);
  // A positive size grows up to |MaxSize|. A size of zero or less moves one step away from zero,
  // for example -10 to -11 or 0 to -1, and stops at -|MaxSize|.
  if (Size > 0) return Size + 1 > l ? l : Size + 1;
  const Integer t = Size - 1;
  return std::abs(t) > l ? -l : t;
}

Integer ShrinkSizeByOnePoint(Integer Size, Integer MinSize) {
  const Integer l = std::abs(MinSize);
  // A positive size falls to no less than |MinSize|. For example, Size 5 with MinSize 5 stays 5. A
  // negative size steps toward zero but keeps a magnitude of at least |MinSize|: with MinSize 10,
  // -10 stays -10.
  if (Size > 0) return Size - 1 < l ? l : Size - 1;
  const Integer t = Size + 1;
  return l > std::abs(t) ? -l : t;
}

TvlActionFontGrow::TvlActionFontGrow(TComponent* AOwner) : TvlActionFontShrinkGrow(AOwner) {
  // Each constructor sets its language-table message number before Localize.
  MessageID = 165;
  Localize();
}

TvlActionFontShrink::TvlActionFontShrink(TComponent* AOwner) : TvlActionFontShrinkGrow(AOwner) {
  MessageID = 167;
  Localize();
}

TvlActionFontGrowOnePoint::TvlActionFontGrowOnePoint(TComponent* AOwner) : TvlActionTextStyles(AOwner) {
  MessageID = 169;
  Localize();
}

TvlActionFontShrinkOnePoint::TvlActionFontShrinkOnePoint(TComponent* AOwner) : TvlActionTextStyles(AOwner) {
  MessageID = 171;
  Localize();
}
