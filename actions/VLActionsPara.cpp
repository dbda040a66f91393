/*
 * Paragraph commands (word wrap, alignment, line spacing, indents, background colour and padding)
 * change paragraphs by putting a temporary style-conversion handler on the editor and asking it to
 * apply a conversion. The handler copies the paragraph style, lets the command's own step change
 * the copy, then reuses an equal style from the sheet or appends a new one. Update methods set the
 * check mark with ParagraphsAre: every paragraph of the selected cells, or else the caret's
 * paragraph, must pass the command's test. When ParagraphsAre throws, the command is disabled.
 */
#include "actions/VLActionsPara.h"

#include "richtext/table/VLTable.h"
#include "richtext/view/VLFormattedData.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Leaves NewStyleNo as given when there is no sheet or the style is protected. Otherwise the
// stored style is never edited: Step works on a copy, and paragraphs that share StyleNo keep it.
// Example: style 3 is left-aligned and the command right-aligns; if style 7 already equals the
// changed copy, NewStyleNo becomes 7, else the copy is appended and NewStyleNo is its new index.
void ConvertParaStyleThrough(TObject* Action, TVLActionEditor* Sender, Integer StyleNo, Integer& NewStyleNo,
                             const std::function<void(TVLActionEditor*, TParaInfo&, Integer)>& Step) {
  TVLStyle* sheet = Sender->GetStyle();
  if (!sheet) return;
  TParaInfos& styles = *sheet->ParaStyles;
  TParaInfo* s = styles.Items(StyleNo);
  if (s->Options.Contains(vlpaoStyleProtect)) return;
  auto copy = std::make_unique<TParaInfo>(nullptr);
  copy->Assign(s);
  Step(Sender, *copy, StyleNo);
  // vlpiAll compares every property, so any difference Step made leads to a different or a new
  // style.
  NewStyleNo = styles.FindSuchStyle(StyleNo, *copy, vlpiAll);
  if (NewStyleNo < 0) {
    TParaInfo* added = styles.Add();
    // The style just added is taken to be the last one, so its index is Count() - 1.
    NewStyleNo = styles.Count() - 1;
    added->Assign(copy.get());
    added->Standard = false;
    // Listeners hear of the new style only after it holds the converted values.
    FireStyleAdded(Action, added);
  }
}

namespace {
// Saves the current handler before installing Handler, then puts it back on both the normal and
// the exception path. A conversion that throws still leaves the editor with its earlier handler.
void WithParaConversion(TVLActionEditor* Editor, const TVLActionStyleConversionEvent& Handler,
                        const std::function<void()>& Run) {
  TVLActionStyleConversionEvent saved = Editor->GetOnParaStyleConversion();
  SetParaStyleConversionHandler(Editor, Handler);
  try {
    Run();
  } catch (...) {
    SetParaStyleConversionHandler(Editor, saved);
    throw;
  }
  SetParaStyleConversionHandler(Editor, saved);
}
}  // namespace

namespace {
// The paragraph styles of the cells selected in Editor's document, in
// reading order (empty when no cells are selected there).
std::vector<Integer> SelectedCellsParaStyles(TVLActionEditor* Editor) {
  std::vector<Integer> styles;
  // A null editor, data that is not formatted data, or an active item that is not a table all give
  // the empty result.
  auto* data = Editor ? dynamic_cast<TCustomVLFormattedData*>(Editor->GetVLData()) : nullptr;
  auto* table = data ? dynamic_cast<TVLTableItemInfo*>(data->ActiveItem.Get()) : nullptr;
  if (!table) return styles;
  table->ForEachCellOfBlock([&](TVLTableCellData& cell) {
    // Item 0 always opens a cell's first paragraph, so it counts even if it is not marked as a
    // paragraph start. Example: items with ParaNo 2, 2, 5, where only item 2 starts a paragraph,
    // push 2 and then 5. Equal numbers from several cells are all kept.
    for (Integer i = 0; i < cell.GetItemCount(); ++i)
      if (i == 0 || cell.GetItem(i)->IsParaStart()) styles.push_back(cell.GetItem(i)->ParaNo);
    return true;
  });
  return styles;
}

// Whether Test holds for the paragraphs a paragraph command changes: those
// of the cells selected in the caret's editor (the check mark shows what the
// command would turn), else the caret's one.
bool ParagraphsAre(TvlAction& Action, TObject* Target, const std::function<bool(const TParaInfo&)>& Test) {
  TVLActionEditor* editor = Action.GetControl(Target);
  TVLStyle* sheet = editor ? editor->GetStyle() : nullptr;
  // Callers catch this and disable the command.
  if (!sheet) throw EInvalidOperation("The editor has no style sheet");
  TParaInfos& styles = *sheet->ParaStyles;
  // The selection comes from the caret's editor, which may be a cell editor, but the style numbers
  // are looked up in the outer editor's sheet.
  std::vector<Integer> paras = SelectedCellsParaStyles(Action.GetCaretEditor(Target));
  if (paras.empty()) paras.push_back(editor->GetCurParaStyleNo());
  for (const Integer no : paras)
    if (no < 0 || no >= styles.Count() || !Test(*styles.Items(no))) return false;
  return true;
}
}  // namespace

TvlActionParaStyles::TvlActionParaStyles(TComponent* AOwner) : TvlAction(AOwner) { MessageID = 77; }

void TvlActionParaStyles::ApplyParaConversion(TVLActionEditor* Editor, Integer UserData) {
  if (!Editor) return;
  // Data is the UserData given to ApplyParaStyleConversion and is passed on unchanged to
  // ConvertParaStyle. The bool argument is ignored.
  auto handler = [this](TVLActionEditor* Sender, Integer StyleNo, Integer Data, bool, Integer& NewStyleNo) {
    ConvertParaStyleThrough(this, Sender, StyleNo, NewStyleNo,
                            [this, Data](TVLActionEditor* e, TParaInfo& copy, Integer no) {
                              ConvertParaStyle(e, copy, no, Data);
                            });
  };
  // The editor calls the handler installed for the run, and the previous handler returns once the
  // run ends.
  WithParaConversion(Editor, handler, [Editor, UserData] { Editor->ApplyParaStyleConversion(UserData); });
}

void TvlActionParaStyles::ExecuteTarget(TObject* Target) { ApplyParaConversion(GetControl(Target), 0); }

// Throws when there is no editor or sheet. The caret's style number is not range-checked here.
TParaInfo* TvlActionParaStyles::CurrentParaStyle(TObject* Target) {
  TVLActionEditor* editor = GetControl(Target);
  TVLStyle* sheet = editor ? editor->GetStyle() : nullptr;
  if (!sheet) throw EInvalidOperation("The editor has no style sheet");
  return sheet->ParaStyles->Items(editor->GetCurParaStyleNo());
}

// ---------------------------------------------------------------------------

TvlActionWordWrap::TvlActionWordWrap(TComponent* AOwner) : TvlActionParaStyles(AOwner) {
  MessageID = 83;
  Localize();
}

void TvlActionWordWrap::UpdateTarget(TObject* Target) {
  try {
    // The check is computed first: if ParagraphsAre throws, SetEnabled(StandardEnabled()) is
    // skipped and the catch disables the command.
    SetChecked(ParagraphsAre(*this, Target, [](const TParaInfo& p) { return !p.Options.Contains(vlpaoNoWrap); }));
    SetEnabled(StandardEnabled());
  } catch (...) {
    SetEnabled(false);
  }
}

// The check mark means every paragraph wraps, so executing a checked command sets vlpaoNoWrap, and
// an unchecked one clears it.
void TvlActionWordWrap::ConvertParaStyle(TVLActionEditor*, TParaInfo& ParaInfo, Integer, Integer) {
  if (GetChecked())
    ParaInfo.Options.Include(vlpaoNoWrap);
  else
    ParaInfo.Options.Exclude(vlpaoNoWrap);
}

TvlActionAlignment::TvlActionAlignment(TComponent* AOwner, TVLAlignment Value, Word Id)
    : TvlActionParaStyles(AOwner), Alignment(Value) {
  MessageID = Id;
  Localize();
}

void TvlActionAlignment::UpdateTarget(TObject* Target) {
  try {
    // Checked only when every paragraph concerned already has this command's alignment.
    SetChecked(ParagraphsAre(*this, Target, [this](const TParaInfo& p) { return p.Alignment == Alignment; }));
    SetEnabled(StandardEnabled());
  } catch (...) {
    SetEnabled(false);
  }
}

void TvlActionAlignment::ConvertParaStyle(TVLActionEditor*, TParaInfo& ParaInfo, Integer, Integer) {
  ParaInfo.Alignment = Alignment;
}

TvlActionLineSpacing::TvlActionLineSpacing(TComponent* AOwner, Integer Spacing, Word Id)
    : TvlActionParaStyles(AOwner), LineSpacing(Spacing) {
  MessageID = Id;
  Localize();
}

void TvlActionLineSpacing::UpdateTarget(TObject* Target) {
  try {
    // Enabled is set before the check here. A throw from ParagraphsAre still ends in the catch,
    // which disables the command.
    SetEnabled(StandardEnabled());
    SetChecked(ParagraphsAre(*this, Target, [this](const TParaInfo& p) {
      // The same number under another spacing type does not count as a match.
      return p.LineSpacing == LineSpacing && p.LineSpacingType == vllsPercent;
    }));
  } catch (...) {
    SetEnabled(false);
  }
}

void TvlActionLineSpacing::ConvertParaStyle(TVLActionEditor*, TParaInfo& ParaInfo, Integer, Integer) {
  ParaInfo.LineSpacing = LineSpacing;
  ParaInfo.LineSpacingType = vllsPercent;
}

// ---------------------------------------------------------------------------

bool TvlActionIndent::IndentsRight(TVLActionEditor* Editor, const TParaInfo& ParaInfo) {
  // A paragraph's own direction wins. Only an unspecified one follows the editor, so a
  // left-to-right paragraph in a right-to-left editor indents on the left.
  return ParaInfo.BiDiMode == vlbdRightToLeft ||
         (ParaInfo.BiDiMode == vlbdUnspecified && Editor->GetBiDiMode() == vlbdRightToLeft);
}

// The style conversion and the list-level change are grouped in the caret editor's undo, so one
// undo reverts both. Group mode is switched off whether or not they throw.
void TvlActionIndent::ExecuteTarget(TObject* Target) {
  TVLActionEditor* editor = GetControl(Target);
  if (!editor) return;
  TVLActionEditor* inner = GetCaretEditor(Target);
  inner->BeginUndoGroup(vlutParaStyle);
  inner->SetUndoGroupMode(true);
  try {
    ApplyParaConversion(editor, 0);
    // Runs after the styles are converted, so list levels move by ListLevelDelta() in the same
    // undo group.
    editor->ChangeListLevels(ListLevelDelta());
  } catch (...) {
    inner->SetUndoGroupMode(false);
    throw;
  }
  inner->SetUndoGroupMode(false);
}

TvlActionIndentInc::TvlActionIndentInc(TComponent* AOwner) : TvlActionIndent(AOwner) {
  MessageID = 79;
  Localize();
}

void TvlActionIndentInc::ConvertParaStyle(TVLActionEditor* Editor, TParaInfo& ParaInfo, Integer, Integer) {
  // The indent changed is on the side the text starts from.
  Integer& indent = IndentsRight(Editor, ParaInfo) ? ParaInfo.RightIndent : ParaInfo.LeftIndent;
  // Capped at IndentMax. For example, were the step 20 and the maximum 100, an indent of 90 would
  // become 100, not 110.
  indent = std::min(indent + IndentStep, IndentMax);
}

TvlActionIndentDec::TvlActionIndentDec(TComponent* AOwner) : TvlActionIndent(AOwner) {
  MessageID = 81;
  Localize();
}

void TvlActionIndentDec::ConvertParaStyle(TVLActionEditor* Editor, TParaInfo& ParaInfo, Integer, Integer) {
  const bool right = IndentsRight(Editor, ParaInfo);
  Integer& indent = right ? ParaInfo.RightIndent : ParaInfo.LeftIndent;
  const Integer margin = right ? Editor->GetRightMargin() : Editor->GetLeftMargin();
  // The indent never drops below 0.
  indent = std::max<Integer>(indent - IndentStep, 0);
  // Keeps margin + indent + FirstIndent non-negative. Example: margin 10, indent 0, FirstIndent
  // -25 gives -15, so FirstIndent becomes -10 and the sum becomes 0.
  if (margin + indent + ParaInfo.FirstIndent < 0) ParaInfo.FirstIndent = -(margin + indent);
  // A bordered paragraph keeps room for its border. With offset 4 and total width 3, the indent
  // stays at least 6 even if the step took it lower.
  if (ParaInfo.Border.Style != vlbNone) {
    const Integer offset = right ? ParaInfo.Border.BorderOffsets.Right : ParaInfo.Border.BorderOffsets.Left;
    indent = std::max(indent, offset + ParaInfo.Border.GetTotalWidth() - 1);
  }
}

// ---------------------------------------------------------------------------

void TvlActionParaCustomColor::ApplyColor(TVLActionEditor* Editor, Integer UserData) {
  // Works like ApplyParaConversion, but each copied style goes through ApplyColorToParaStyle with
  // the given UserData.
  if (!Editor) return;
  auto handler = [this](TVLActionEditor* Sender, Integer StyleNo, Integer Data, bool, Integer& NewStyleNo) {
    ConvertParaStyleThrough(this, Sender, StyleNo, NewStyleNo,
                            [this, Data](TVLActionEditor* e, TParaInfo& copy, Integer no) {
                              ApplyColorToParaStyle(e, copy, no, Data);
                            });
  };
  WithParaConversion(Editor, handler, [Editor, UserData] { Editor->ApplyParaStyleConversion(UserData); });
}

TvlActionParaColor::TvlActionParaColor(TComponent* AOwner) : TvlActionParaCustomColor(AOwner) {
  MessageID = 93;
  Localize();
}

// Reports the colour of the first paragraph of the first selected cell in the innermost editor,
// else the caret paragraph's colour. Returns clNone when there is no sheet or the style number is
// out of range.
TColor TvlActionParaColor::GetCurrentColor(TVLActionEditor* Editor) {
  TVLStyle* sheet = Editor->GetStyle();
  if (!sheet) return clNone;
  const std::vector<Integer> cells = SelectedCellsParaStyles(Editor->GetInnermostEditor());
  const Integer no = cells.empty() ? Editor->GetCurParaStyleNo() : cells.front();
  return no >= 0 && no < sheet->ParaStyles->Count() ? sheet->ParaStyles->Items(no)->Background.Color : clNone;
}

void TvlActionParaColor::ApplyColorToParaStyle(TVLActionEditor*, TParaInfo& ParaInfo, Integer, Integer) {
  ParaInfo.Background.Color = GetColor();
}

void TvlActionParaColorAndPadding::ApplyColorToParaStyle(TVLActionEditor*, TParaInfo& ParaInfo, Integer,
                                                         Integer) {
  ParaInfo.Background.Color = GetColor();
  TVLRect& offsets = ParaInfo.Background.BorderOffsets;
  // Only an enabled side changes. Its offset takes the padding, and its indent or spacing grows to
  // at least the padding but never shrinks. Example: padding 8 with a left indent of 5 gives 8,
  // while an indent of 12 stays 12.
  auto side = [](bool use, Integer padding, Integer& offset, Integer& spacing) {
    if (!use) return;
    offset = padding;
    if (padding > spacing) spacing = padding;
  };
  side(PaddingSides.Left, Padding.Left, offsets.Left, ParaInfo.LeftIndent);
  side(PaddingSides.Right, Padding.Right, offsets.Right, ParaInfo.RightIndent);
  side(PaddingSides.Top, Padding.Top, offsets.Top, ParaInfo.SpaceBefore);
  side(PaddingSides.Bottom, Padding.Bottom, offsets.Bottom, ParaInfo.SpaceAfter);
}
