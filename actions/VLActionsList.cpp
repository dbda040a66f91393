/*
 * Runs the bullet and numbering list commands for paragraphs. The two toggles share a base that
 * holds nine list levels and is checked when the selection's paragraphs all belong to one list
 * with those levels. When checked, a toggle removes the lists; otherwise it applies a matching
 * list style or adds one. Each toggle's constructor calls InitLevels before Localize to fill its
 * own default levels. The gallery command applies the list style the user picks and copies that
 * style's levels back into the linked toggles, which it follows through free notifications.
 */
#include "actions/VLActionsList.h"

#include "actions/ListGalleryVLFrm.h"

#include "richtext/model/VLClasses.h"
#include "richtext/model/VLData.h"
#include "richtext/model/VLStyle.h"

namespace {

// The selection (or the caret) widened to whole paragraphs.
void ParagraphRange(TVLActionEditor* E, Integer& First, Integer& Last) {
  // Only the item numbers of the two selection ends are kept and their offsets are dropped;
  // WidenToParas does the widening to paragraphs.
  Integer sNo = 0, sOffs = 0, eNo = 0, eOffs = 0;
  E->GetSelectionBounds(sNo, sOffs, eNo, eOffs);
  First = sNo;
  Last = eNo;
}

// Clamps the range into the items, then moves First back to its paragraph start and Last on to the
// item before the next paragraph start. With starts at 0 and 3 in six items, 4..4 becomes 3..5. An
// empty document leaves both values as they were.
void WidenToParas(TCustomVLData* d, Integer& First, Integer& Last) {
  const Integer count = d->GetItemCount();
  if (count == 0) return;
  // For example, First -2 and Last 99 with 10 items become 0 and 9; Last is never left below
  // First.
  First = std::clamp<Integer>(First, 0, count - 1);
  Last = std::clamp<Integer>(Last, First, count - 1);
  while (First > 0 && !d->IsParaStart(First)) --First;
  while (Last + 1 < count && !d->IsParaStart(Last + 1)) ++Last;
}

// The list number of the paragraph that starts at ItemNo, -1 without one.
Integer ListOfPara(TCustomVLData* d, Integer ItemNo) {
  Integer listNo = -1, level = 0, startFrom = 0;
  bool reset = false;
  // A negative result means the item has no list marker, reported as -1.
  if (d->GetListMarkerInfo(ItemNo, listNo, level, startFrom, reset) < 0) return -1;
  return listNo;
}

// A horizontal line or a table fills its paragraph: the list operations pass
// over it, so the toggle's state does too.
bool TakesMarker(TCustomVLData* d, Integer ItemNo) { return !d->GetItem(ItemNo)->GetBoolValue(0); }

// Bounded by the item count as well, so a Last past the end stops the scan instead of reading
// beyond the items.
bool AnyTakesMarker(TCustomVLData* d, Integer First, Integer Last) {
  for (Integer i = First; i <= Last && i < d->GetItemCount(); ++i)
    if (d->IsParaStart(i) && TakesMarker(d, i)) return true;
  return false;
}

// Checks the index against the sheet's list styles, so a stale list number gives false instead of
// a bad index.
bool ListHasLevels(TVLStyle* Sheet, Integer ListNo, const TVLListLevelCollection& Levels) {
  return ListNo >= 0 && ListNo < Sheet->ListStyles->Count() && Sheet->ListStyles->Items(ListNo)->Levels->IsEqual(Levels);
}

// A null Name keeps the marker font's name and character set and sets only its size; the numbering
// levels use this.
void SetMarkerFont(TVLListLevel* L, const char* Name, TFontCharset Charset, Integer Size) {
  TVLMarkerFont* f = L->GetFont();
  if (Name) f->SetName(Name);
  if (Name) f->SetCharset(Charset);
  f->SetSize(Size);
}

// Level n puts its marker at 48n and its text at 48n+24; for level 2 that is 96 and 120.
void DefaultIndents(TVLListLevel* L, Integer Level) {
  L->FirstIndent = 0;
  L->LeftIndent = 48 * Level + 24;
  L->MarkerIndent = 48 * Level;
}

}  // namespace

TvlActionCustomParaListSwitcher::TvlActionCustomParaListSwitcher(TComponent* AOwner)
    : TvlAction(AOwner), FListLevels(std::make_unique<TVLListLevelCollection>(nullptr)) {}

TvlActionCustomParaListSwitcher::~TvlActionCustomParaListSwitcher() = default;

// Fills through the virtual FillDefaultLevels, so it is called from each toggle's constructor.
void TvlActionCustomParaListSwitcher::InitLevels() { FillDefaultLevels(*FListLevels); }

void TvlActionCustomParaListSwitcher::SetListLevels(const TVLListLevelCollection& Value) {
  // Passing the action's own collection does nothing.
  if (&Value != FListLevels.get()) FListLevels->Assign(&Value);
}

// Checked only when every paragraph that can take a marker in the widened selection is in one list
// whose levels equal FListLevels. The action is disabled when the standard checks fail, when the
// range holds only lines and tables, or when a step throws.
void TvlActionCustomParaListSwitcher::UpdateTarget(TObject* Target) {
  if (!StandardEnabled()) {
    SetEnabled(false);
    return;
  }
  try {
    TvlAction::UpdateTarget(Target);
    TVLActionEditor* E = GetCaretEditor(Target);
    bool checked = E != nullptr;
    if (E) {
      TCustomVLData* d = E->GetVLData();
      Integer first = 0, last = 0;
      ParagraphRange(E, first, last);
      WidenToParas(d, first, last);
      Integer listNo = -1;
      bool firstPara = true;
      // Because checked is part of the loop condition, the scan stops at the first paragraph
      // without a list or in another list.
      for (Integer i = first; checked && i <= last && i < d->GetItemCount(); ++i) {
        if (!d->IsParaStart(i) || !TakesMarker(d, i)) continue;
        const Integer no = ListOfPara(d, i);
        if (no < 0) checked = false;
        else if (firstPara) {
          checked = ListHasLevels(E->GetStyle(), no, *FListLevels);
          listNo = no;
          firstPara = false;
        } else if (no != listNo) {
          checked = false;
        }
      }
      // firstPara also stays true when the first paragraph that takes a marker had no list.
      // AnyTakesMarker below tells that case, which stays enabled and unchecked, apart from a
      // range of only lines and tables.
      if (d->GetItemCount() == 0) checked = false;
      // Only lines and tables: no paragraph here can take a marker.
      else if (firstPara && !AnyTakesMarker(d, first, last)) {
        SetChecked(false);
        SetEnabled(false);
        return;
      }
    }
    SetChecked(checked);
  } catch (...) {
    SetEnabled(false);
  }
}

// Appends a copy of FListLevels as a non-standard list style named "2" and returns its index,
// which is the last one. Announce decides whether the style-added event fires.
Integer TvlActionCustomParaListSwitcher::AddListStyle(TVLActionEditor* Editor, bool Announce) {
  TVLListInfos& lists = *Editor->GetStyle()->ListStyles;
  TVLListInfo* added = lists.Add();
  added->SetLevels(*FListLevels);
  added->StyleName = "2";
  added->Standard = false;
  added->OneLevelPreview = true;
  if (Announce) FireStyleAdded(this, added);
  return lists.Count() - 1;
}

// ---------------------------------------------------------------------------

TvlActionParaBullets::TvlActionParaBullets(TComponent* AOwner) : TvlActionCustomParaListSwitcher(AOwner) {
  MessageID = 61;
  InitLevels();
  Localize();
}

// Nine levels cycle through three markers by level modulo 3: levels 0, 3 and 6 use the Symbol
// font, levels 1, 4 and 7 use "o" in Courier New, and levels 2, 5 and 8 use Wingdings.
void TvlActionParaBullets::FillDefaultLevels(TVLListLevelCollection& Levels) {
  Levels.Clear();
  for (Integer i = 0; i < 9; ++i) {
    TVLListLevel* L = Levels.Add();
    DefaultIndents(L, i);
    switch (i % 3) {
      case 0:
        SetMarkerFont(L, "Symbol", 2, 12);
        L->FormatString = AnsiString(1, '\xB7');
        break;
      case 1:
        SetMarkerFont(L, "Courier New", 0, 12);
        L->FormatString = "o";
        break;
      default:
        SetMarkerFont(L, "Wingdings", 2, 12);
        L->FormatString = AnsiString(1, '\xA7');
        break;
    }
  }
}

void TvlActionParaBullets::ExecuteTarget(TObject* Target) {
  TVLActionEditor* E = GetControl(Target);
  if (!E) return;
  // Checked means the selection is already a list with these levels, so running the command again
  // takes the list off.
  if (GetChecked()) {
    E->RemoveLists();
    return;
  }
  const Integer index = E->GetStyle()->ListStyles->FindListByLevels(GetListLevels(), "2", true);
  E->ApplyListStyle(index, -1, 1, false);
}

// ---------------------------------------------------------------------------

TvlActionParaNumbering::TvlActionParaNumbering(TComponent* AOwner) : TvlActionCustomParaListSwitcher(AOwner) {
  MessageID = 63;
  InitLevels();
  Localize();
}

// Decimal numbering: level 2 gets the format "%2:s.". The marker font keeps its name and takes
// size 10.
void TvlActionParaNumbering::FillDefaultLevels(TVLListLevelCollection& Levels) {
  Levels.Clear();
  for (Integer i = 0; i < 9; ++i) {
    TVLListLevel* L = Levels.Add();
    DefaultIndents(L, i);
    SetMarkerFont(L, nullptr, 0, 10);
    L->ListType = vllstDecimal;
    L->FormatString = "%" + std::to_string(i) + ":s.";
  }
}

void TvlActionParaNumbering::ExecuteTarget(TObject* Target) {
  TVLActionEditor* root = GetControl(Target);
  if (!root) return;
  if (GetChecked()) {
    root->RemoveLists();
    return;
  }
  // Unlike bullets, numbering first looks for a neighbouring list with the same levels to
  // continue, so that numbering next to the selection stays one sequence.
  TVLActionEditor* E = GetCaretEditor(Target);
  TCustomVLData* d = E->GetVLData();
  TVLStyle* sheet = E->GetStyle();
  // The paragraphs of the selection and one more on each side.
  Integer first = 0, last = 0;
  ParagraphRange(E, first, last);
  WidenToParas(d, first, last);
  // Stepping one item out on each side lands in the neighbouring paragraphs, and the second
  // WidenToParas takes them back to their whole extent.
  if (first > 0) --first;
  if (last < d->GetItemCount() - 1) ++last;
  WidenToParas(d, first, last);
  for (Integer i = first; i <= last && i < d->GetItemCount(); ++i) {
    if (!d->IsParaStart(i)) continue;
    const Integer no = ListOfPara(d, i);
    if (no >= 0 && ListHasLevels(sheet, no, GetListLevels())) {
      E->ApplyListStyle(no, -1, 1, false);
      return;
    }
  }
  // A list of these levels that this document does not use yet starts anew.
  TVLListInfos& lists = *sheet->ListStyles;
  // Text and paragraph styles start marked as used and list styles start unused; MarkStylesInUse
  // then marks the list styles found in the root editor's data, not only in the caret's.
  TVLIntegerList textUsed = TVLIntegerList::CreateFilled(sheet->TextStyles->Count(), 1);
  TVLIntegerList paraUsed = TVLIntegerList::CreateFilled(sheet->ParaStyles->Count(), 1);
  TVLIntegerList listUsed = TVLIntegerList::CreateFilled(lists.Count(), 0);
  root->GetVLData()->MarkStylesInUse(textUsed, paraUsed, listUsed);
  Integer index = -1;
  for (Integer i = 0; i < lists.Count() && index < 0; ++i)
    if (listUsed.Get(i) == 0 && lists.Items(i)->Levels->IsEqual(GetListLevels())) index = i;
  // No unused equal style exists, so a new one is added and announced.
  if (index < 0) index = AddListStyle(root, true);
  root->ApplyListStyle(index, -1, 1, false);
}

// ---------------------------------------------------------------------------

TvlActionParaList::TvlActionParaList(TComponent* AOwner) : TvlAction(AOwner) {
  MessageID = 59;
  Localize();
}

// Dropping both links removes this action from the free notifications of the bullets and numbering
// actions it still follows.
TvlActionParaList::~TvlActionParaList() {
  SetActionParaBullets(nullptr);
  SetActionParaNumbering(nullptr);
}

// Detaches from the old action before taking the new one; FreeNotification lets Notification clear
// the pointer when that action is freed.
void TvlActionParaList::SetActionParaBullets(TvlActionParaBullets* Value) {
  if (FActionParaBullets) FActionParaBullets->RemoveFreeNotification(this);
  FActionParaBullets = Value;
  if (Value) Value->FreeNotification(this);
}

void TvlActionParaList::SetActionParaNumbering(TvlActionParaNumbering* Value) {
  if (FActionParaNumbering) FActionParaNumbering->RemoveFreeNotification(this);
  FActionParaNumbering = Value;
  if (Value) Value->FreeNotification(this);
}

void TvlActionParaList::Notification(TComponent* AComponent, TOperation Operation) {
  TvlAction::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FActionParaBullets) FActionParaBullets = nullptr;
  if (AComponent == FActionParaNumbering) FActionParaNumbering = nullptr;
}

// The chosen levels go to the linked bullets action and, with UpdateAllSwitchers, to every other
// bullets action of the same owner, so each toggle checks against the last choice.
void TvlActionParaList::UpdateBulletsActions(TVLListInfos& ListStyles, Integer Index) {
  const TVLListLevelCollection& levels = *ListStyles.Items(Index)->Levels;
  if (FActionParaBullets) FActionParaBullets->SetListLevels(levels);
  auto* owner = dynamic_cast<TComponent*>(GetOwner());
  if (!UpdateAllSwitchers || !owner) return;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TvlActionParaBullets*>(owner->Components(i)); a && a != FActionParaBullets)
      a->SetListLevels(levels);
}

void TvlActionParaList::UpdateNumberingActions(TVLListInfos& ListStyles, Integer Index) {
  const TVLListLevelCollection& levels = *ListStyles.Items(Index)->Levels;
  if (FActionParaNumbering) FActionParaNumbering->SetListLevels(levels);
  auto* owner = dynamic_cast<TComponent*>(GetOwner());
  if (!UpdateAllSwitchers || !owner) return;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TvlActionParaNumbering*>(owner->Components(i)); a && a != FActionParaNumbering)
      a->SetListLevels(levels);
}

void TvlActionParaList::ExecuteTarget(TObject* Target) {
  TVLActionEditor* E = GetControl(Target);
  if (!E) return;
  // The choice is copied out: the gallery owns what it reports.
  std::unique_ptr<TVLStyle> chosen;
  Integer listNo = -1, startFrom = 1;
  bool useStartFrom = false;
  {
    // The gallery lives only in this block; the copy made here outlives it.
    std::unique_ptr<TfrmVLListGallery> gallery(CreateVLForm<TfrmVLListGallery>(Application));
    gallery->InitFromEditor(E);
    TVLEditorWatch watch(E);
    if (gallery->ShowModal() != mrOk || watch.Gone()) return;
    TVLListInfo* style = nullptr;
    gallery->GetListStyle(style, listNo, startFrom, useStartFrom);
    if (style) {
      chosen = std::make_unique<TVLStyle>(nullptr);
      chosen->ListStyles->Add()->Assign(style);
    }
  }
  // Closing the gallery with OK but no style chosen removes the lists.
  if (!chosen) {
    E->RemoveLists();
    return;
  }
  const TVLListInfo& style = *chosen->ListStyles->Items(0);
  TVLStyle* sheet = E->GetStyle();
  TVLListInfos& lists = *sheet->ListStyles;
  // A list number past the sheet's list styles is treated as a request for a new list.
  if (listNo >= lists.Count()) listNo = -1;
  // A numbered style continues the chosen list when one was given; otherwise it reuses an unused
  // equal style or adds one.
  if (style.HasNumbering()) {
    Integer index = listNo;
    if (index < 0) {
      // A new list: an equal list style that no paragraph uses yet, or a
      // new one, so that it never joins a list already in the document.
      TVLIntegerList textUsed = TVLIntegerList::CreateFilled(sheet->TextStyles->Count(), 1);
      TVLIntegerList paraUsed = TVLIntegerList::CreateFilled(sheet->ParaStyles->Count(), 1);
      TVLIntegerList listUsed = TVLIntegerList::CreateFilled(lists.Count(), 0);
      E->GetVLData()->MarkStylesInUse(textUsed, paraUsed, listUsed);
      for (Integer i = 0; i < lists.Count() && index < 0; ++i)
        if (listUsed.Get(i) == 0 && lists.Items(i)->IsEqual(style, false, true)) index = i;
      if (index < 0) {
        TVLListInfo* added = lists.Add();
        added->Assign(&style);
        added->Standard = false;
        index = lists.Count() - 1;
        FireStyleAdded(this, added);
      }
    }
    E->ApplyListStyle(index, -1, startFrom, useStartFrom);
    if (lists.Items(index)->AllNumbered()) UpdateNumberingActions(lists, index);
    return;
  }
  Integer index = listNo;
  if (index < 0) {
    const Integer before = lists.Count();
    // When the returned index equals the count taken before the call, FindSuchList appended a new
    // style, which is then announced.
    index = lists.FindSuchList(style, true);
    if (index == before) FireStyleAdded(this, lists.Items(index));
  }
  E->ApplyListStyle(index, -1, 1, false);
  // Bullet choices always update the bullets toggles; numbering ones update the numbering toggles
  // only when every level is numbered.
  UpdateBulletsActions(lists, index);
}
