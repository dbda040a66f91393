// Table and cell properties set by name with undo, and the operations that
// change all selected cells at once. In an editor every change leaves a
// record holding the old value; elsewhere the values are simply stored.
#include "richtext/editor/VellumEdit.h"
#include "richtext/editor/VLEditData.h"
#include "richtext/table/VLCellEditor.h"
#include "richtext/table/VLTable.h"
#include "richtext/table/VLTableUndo.h"

#include <algorithm>
#include <mutex>

namespace {

// Message thrown by CellAt and StoreRowVAlign when a row or column lies outside the table; nothing
// has been changed or recorded by then.
const char* const errIndex = "Invalid row or column index";

// A property: its name, whether it can change the table's size, whether
// undoing it needs the document reformatted, and its field.
template <class Owner>
struct TPropEntry {
  // Find matches this exactly against the requested name, and RegisterTableProperties enters the
  // table's entries in the item registry under it.
  const char* Name;
  // Reformat is handed through RecordStep to AfterSetterChange, where it chooses between laying
  // the document out again and only repainting the host.
  bool Size, Reformat;
  // Every value passes through Integer, so colors, enums, counts and masks share one getter shape
  // and one undo record type.
  std::function<Integer(const Owner&)> Get;
  std::function<void(Owner&, Integer)> Set;
};

// Builds an entry from a pointer to member: the getter widens the field to Integer, and the setter
// converts back with static_cast without checking the range.
template <class Owner, class F>
TPropEntry<Owner> Field(const char* name, bool size, bool reformat, F Owner::*field) {
  return {name, size, reformat, [field](const Owner& o) { return static_cast<Integer>(o.*field); },
          [field](Owner& o, Integer v) { o.*field = static_cast<F>(v); }};
}

// Built once on first use and never resized afterwards, so pointers to its entries stay valid for
// the rest of the program; PropertyNames returns the names in this order.
const std::vector<TPropEntry<TVLTableItemInfo>>& TableProps() {
  using T = TVLTableItemInfo;
  static const std::vector<TPropEntry<T>> props = {
      Field("BestWidth", true, true, &T::BestWidth),
      Field("BorderColor", false, false, &T::BorderColor),
      Field("BorderHSpacing", true, true, &T::BorderHSpacing),
      Field("BorderLightColor", false, false, &T::BorderLightColor),
      Field("BorderStyle", false, false, &T::BorderStyle),
      Field("BorderVSpacing", false, true, &T::BorderVSpacing),
      Field("BorderWidth", true, true, &T::BorderWidth),
      Field("CellBorderColor", false, false, &T::CellBorderColor),
      Field("CellBorderLightColor", false, false, &T::CellBorderLightColor),
      Field("CellBorderWidth", true, true, &T::CellBorderWidth),
      Field("CellHSpacing", true, true, &T::CellHSpacing),
      Field("CellPadding", true, true, &T::CellPadding),
      Field("CellVSpacing", false, true, &T::CellVSpacing),
      Field("Color", false, false, &T::Color),
      Field("HeadingRowCount", false, false, &T::HeadingRowCount),
      Field("HOutermostRule", false, false, &T::HOutermostRule),
      Field("HRuleColor", false, false, &T::HRuleColor),
      Field("HRuleWidth", false, false, &T::HRuleWidth),
      Field("VOutermostRule", false, false, &T::VOutermostRule),
      Field("VRuleColor", false, false, &T::VRuleColor),
      Field("VRuleWidth", false, false, &T::VRuleWidth),
      Field("CellBorderStyle", false, false, &T::CellBorderStyle),
      Field("BackgroundStyle", false, false, &T::BackgroundStyle),
      // Keeping rows whole on a page is one of these; a set goes by its mask.
      {"PrintOptions", false, false, [](const T& t) { return static_cast<Integer>(t.PrintOptions.ToMask()); },
       [](T& t, Integer v) {
         // The mask's integer type is taken from ToMask itself, so a Get followed by a Set of the
         // same number gives back the same set of options.
         t.PrintOptions = TVLTablePrintOptions::FromMask(static_cast<decltype(t.PrintOptions.ToMask())>(v));
       }},
  };
  return props;
}

// Cell entries; BackgroundStyle goes through the cell's accessor pair rather than a field, so the
// cell's own setter runs on every store and every undo.
const std::vector<TPropEntry<TVLTableCellData>>& CellProps() {
  using C = TVLTableCellData;
  static const std::vector<TPropEntry<C>> props = {
      Field("BestHeight", false, true, &C::BestHeight),
      Field("BestWidth", true, true, &C::BestWidth),
      Field("Color", false, false, &C::Color),
      {"BackgroundStyle", false, false, [](const C& c) { return static_cast<Integer>(c.GetBackgroundStyle()); },
       [](C& c, Integer v) { c.SetBackgroundStyle(static_cast<TVLItemBackgroundStyle>(v)); }},
      Field("BorderColor", false, false, &C::BorderColor),
      Field("BorderLightColor", false, false, &C::BorderLightColor),
      Field("VAlign", false, true, &C::VAlign),
  };
  return props;
}

// Linear search that returns the first entry with an equal name, or nullptr; callers turn nullptr
// into a false result or skip the name.
template <class Owner>
const TPropEntry<Owner>* Find(const std::vector<TPropEntry<Owner>>& props, const String& name) {
  for (const auto& p : props)
    if (name == p.Name) return &p;
  return nullptr;
}

// The table's properties join the item property registry, so that the
// document's own property records (and their undo) reach them by name.
void RegisterTableProperties() {
  // call_once keeps the registration to one pass even when several threads set table properties
  // for the first time together.
  static std::once_flag once;
  std::call_once(once, [] {
    for (const auto& p : TableProps()) {
      // Points into the static vector, which never changes, so the lambdas below may keep the
      // pointer for as long as the registry lives.
      const TPropEntry<TVLTableItemInfo>* entry = &p;
      TVLPropertyRegistry::Instance().Register(
          p.Name, {[entry](const TCustomVLItemInfo& item, Integer& v) {
                     // Items that are not tables are refused with false rather than read through
                     // the table's fields.
                     auto* t = dynamic_cast<const TVLTableItemInfo*>(&item);
                     if (!t) return false;
                     v = entry->Get(*t);
                     return true;
                   },
                   [entry](TCustomVLItemInfo& item, Integer v) {
                     auto* t = dynamic_cast<TVLTableItemInfo*>(&item);
                     if (!t) return false;
                     entry->Set(*t, v);
                     return true;
                   }});
    }
  });
}

// Throws instead of returning null, so the Store helpers can take a reference and fail before
// anything is read, changed or recorded.
TVLTableCellData& CellAt(const TVLTableItemInfo& t, Integer row, Integer col) {
  TVLTableCellData* cell = t.GetCell(row, col);
  if (!cell) throw EVellumError(errIndex);
  return *cell;
}

// Callers pass a non-null edit, since they only get here after obtaining a recording list from it;
// W is the paragraph's minimum width when the record is made, or 0 for an item number out of
// range.
template <class R>
std::unique_ptr<R> MakeRecord(TVLEditVLData* edit, Integer itemNo) {
  auto r = std::make_unique<R>();
  r->Action = vlumModifyItem;
  r->ItemNo = itemNo;
  r->W = itemNo >= 0 && itemNo < edit->GetItemCount() ? edit->ParaMinWidth(itemNo) : 0;
  return r;
}

// A copy of a picture of its own class.
std::unique_ptr<TGraphic> CopyGraphic(const TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return nullptr;
  std::unique_ptr<TGraphic> copy = VLCreateGraphicLike(*graphic);
  if (copy) copy->Assign(graphic);
  return copy;
}

}  // namespace

// ---------------------------------------------------------------------------
// Where the table lies

bool TVLTableItemInfo::IsInEditor() const { return dynamic_cast<TVLEditVLData*>(FVLData) != nullptr; }

// The cached index is checked on every call, because inserting or deleting items shifts the
// numbers; when it is out of range or holds another item, the table is searched for again. It is
// -1 when the table has no data.
Integer TVLTableItemInfo::GetOwnItemNo() const {
  if (!FVLData) return -1;
  if (FOwnItemNo < 0 || FOwnItemNo >= FVLData->GetItemCount() || FVLData->GetItem(FOwnItemNo) != this)
    FOwnItemNo = FVLData->GetItemNo(this);
  return FOwnItemNo;
}

// A null result sends every setter down its plain path: the value is stored and nothing goes into
// undo.
TVLEditVLData* TVLTableItemInfo::RecordingData() const {
  // A table being read or lying in an undo record changes without records.
  if (!FHosted) return nullptr;
  auto* edit = dynamic_cast<TVLEditVLData*>(FVLData);
  return edit && GetOwnItemNo() >= 0 ? edit : nullptr;
}

// False for any data that is not an editor's; with an editor the answer is BeforeChange(false),
// and without one it is the negation of the host's read-only flag.
bool TVLTableItemInfo::CanChange() const {
  auto* edit = dynamic_cast<TVLEditVLData*>(FVLData);
  if (!edit) return false;
  TCustomVellumEdit* editor = edit->Editor();
  return editor ? editor->BeforeChange(false) : !edit->HostReadOnly();
}

// Groups nest through FGroupDepth: only the outermost call saves the item number and paragraph
// width and clears the flags, so the single reformat at the end measures against the state before
// the first change.
void TVLTableItemInfo::BeginUndoGroup() {
  TVLEditVLData* edit = RecordingData();
  if (!edit) return;
  if (FGroupDepth++ == 0) {
    FGroupItemNo = GetOwnItemNo();
    FGroupWidth = SaveParaWidth(FGroupItemNo);
    FGroupChanged = FGroupReformat = false;
  }
  edit->BeginUndoSequence(vlutModifyItem, true);
  edit->SetUndoGroupMode(true);
}

// An End with no matching Begin does nothing. The flags are copied and cleared before
// AfterSetterChange, which now sees depth 0 and does the reformat or repaint once for the whole
// group.
void TVLTableItemInfo::EndUndoGroup() {
  TVLEditVLData* edit = RecordingData();
  if (!edit || FGroupDepth == 0) return;
  edit->SetUndoGroupMode(false);
  if (--FGroupDepth > 0) return;
  const bool changed = FGroupChanged, reformat = FGroupReformat;
  FGroupChanged = FGroupReformat = false;
  if (changed) AfterSetterChange(edit, FGroupItemNo, FGroupWidth, true, reformat);
}

void TVLTableItemInfo::NotifyEditorChange() {
  if (auto* edit = dynamic_cast<TVLEditVLData*>(FVLData)) edit->NotifyChange(true);
}

// Returns 0 outside an editor or for an item number out of range; otherwise SaveItemParaWidth
// fills the width.
Integer TVLTableItemInfo::SaveParaWidth(Integer itemNo) const {
  auto* edit = dynamic_cast<TVLEditVLData*>(FVLData);
  Integer width = 0;
  if (edit && itemNo >= 0 && itemNo < edit->GetItemCount()) edit->SaveItemParaWidth(itemNo, width);
  return width;
}

// Does nothing while the document has no draw items, because there is no layout to update yet.
void TVLTableItemInfo::ReformatAfterChange(Integer itemNo, Integer oldWidth) {
  auto* edit = dynamic_cast<TVLEditVLData*>(FVLData);
  if (!edit || itemNo < 0 || itemNo >= edit->GetItemCount() || edit->DrawItems.Count() == 0) return;
  // The table is laid out again whatever its width.
  FormattingInfo.Width = 0;
  edit->ReformatAfterItemChange(itemNo, oldWidth);
  // The open cell's lines were rewrapped at its new width after its row
  // was measured.
  FollowEditorHeightsAfterLayout();
}

// Changed runs even when the value did not change. Inside a group only the flags are raised;
// outside one, the document is reformatted or repainted, then the open cell editor is refreshed
// and the change reported.
void TVLTableItemInfo::AfterSetterChange(TVLEditVLData* edit, Integer itemNo, Integer width, bool changed,
                                         bool reformat) {
  Changed();
  if (!changed) return;
  if (FGroupDepth > 0) {
    FGroupChanged = true;
    FGroupReformat = FGroupReformat || reformat;
    return;
  }
  if (reformat)
    ReformatAfterChange(itemNo, width);
  else
    edit->InvalidateHost();
  UpdateEditorLook();
  edit->NotifyChange(true);
}

// ---------------------------------------------------------------------------
// Table properties

std::vector<String> TVLTableItemInfo::PropertyNames() {
  std::vector<String> names;
  for (const auto& p : TableProps()) names.emplace_back(p.Name);
  return names;
}

// On false the value is left untouched.
bool TVLTableItemInfo::GetIntProperty(const String& name, Integer& value) const {
  const auto* p = Find(TableProps(), name);
  if (!p) return false;
  value = p->Get(*this);
  return true;
}

// Passes the flags from the property table, so callers of this method cannot give different flags.
bool TVLTableItemInfo::SetPropertyWithUndo(const String& name, Integer value) {
  const auto* p = Find(TableProps(), name);
  return p && SetIntPropertyWithUndo(name, value, p->Size, p->Reformat);
}

// Returns true for any known name, even when the value was already equal. Outside a recording
// editor the value is stored straight away, and the cell editor is refreshed only when the value
// changed.
bool TVLTableItemInfo::SetIntPropertyWithUndo(const String& name, Integer value, bool /*sizeFlag*/,
                                              bool reformatFlag) {
  const auto* p = Find(TableProps(), name);
  if (!p) return false;
  // Registration has to come before SetItemIntPropertyWithUndo, because the document finds the
  // property by name in the registry.
  RegisterTableProperties();
  TVLEditVLData* edit = RecordingData();
  if (!edit) {
    const bool changed = p->Get(*this) != value;
    p->Set(*this, value);
    Changed();
    if (changed) UpdateEditorLook();
    return true;
  }
  // The cell editor's history goes into the document first; the change is
  // a step of the document's own.
  DestroyInplaceEditor(true);
  const Integer itemNo = GetOwnItemNo();
  // Read before the store, so that the lambda can tell RecordStep whether anything changed.
  const Integer before = p->Get(*this);
  RecordStep(edit, itemNo, reformatFlag, [&] {
    edit->SetItemIntPropertyWithUndo(itemNo, name, value);
    return before != value;
  });
  return true;
}

// The width is saved before Store runs, so a reformat compares against the old width. Store runs
// inside an undo sequence; when it added nothing, RemoveEmptyLastGroup drops that sequence.
void TVLTableItemInfo::RecordStep(TVLEditVLData* edit, Integer itemNo, bool reformat,
                                  const std::function<bool()>& Store) {
  const Integer width = SaveParaWidth(itemNo);
  edit->BeginUndoSequence(vlutModifyItem, true);
  const bool changed = Store();
  // An unchanged value leaves no step behind.
  edit->UndoList->RemoveEmptyLastGroup();
  AfterSetterChange(edit, itemNo, width, changed, reformat);
}

// Refreshes the table and its open cell editor without opening an undo sequence or recording
// anything.
void TVLTableItemInfo::AfterUndoChangeProperty() {
  Changed();
  UpdateEditorLook();
}

// All four margins of the cell editor follow CellPadding, and Format runs only when one of them
// differs. The color comes from the cell, then from the table, then from the parent editor: a cell
// and a table both at clNone take the parent's effective color.
void TVLTableItemInfo::UpdateEditorLook() {
  if (!FInplaceEditor) return;
  TVLTableInplaceEdit* e = FInplaceEditor;
  if (e->LeftMargin != CellPadding || e->RightMargin != CellPadding || e->TopMargin != CellPadding ||
      e->BottomMargin != CellPadding) {
    e->LeftMargin = e->RightMargin = e->TopMargin = e->BottomMargin = CellPadding;
    e->Format();
  }
  TColor color = e->Cell && e->Cell->Color != clNone ? e->Cell->Color : Color;
  if (color == clNone && e->ParentEditor) color = e->ParentEditor->GetEffectiveColor();
  e->SetColor(color);
  PlaceInplaceEditor();
  e->Invalidate();
}

void TVLTableItemInfo::SetBackgroundStyle(TVLItemBackgroundStyle value) {
  // An equal style returns before anything is recorded, and Changed is not called.
  if (value == BackgroundStyle) return;
  SetPropertyWithUndo("BackgroundStyle", value);
}

// ---------------------------------------------------------------------------
// Cell properties

std::vector<String> TVLTableItemInfo::CellPropertyNames() {
  std::vector<String> names;
  for (const auto& p : CellProps()) names.emplace_back(p.Name);
  return names;
}

// Reads the cell that is passed in, not a cell of this table, and uses no state of the table.
bool TVLTableItemInfo::GetCellIntProperty(const TVLTableCellData& cell, const String& name, Integer& value) {
  const auto* p = Find(CellProps(), name);
  if (!p) return false;
  value = p->Get(cell);
  return true;
}

// Serves both paths: with a null edit, or no recording list, the value is stored without a record.
// The record holds the old value for undo. An equal value returns false and adds nothing, and
// RecordStep then removes the empty step.
bool TVLTableItemInfo::StoreCellIntProperty(TVLEditVLData* edit, Integer itemNo, const String& name, Integer row,
                                            Integer col, Integer value) {
  const auto* p = Find(CellProps(), name);
  if (!p) return false;
  TVLTableCellData& cell = CellAt(*this, row, col);
  const Integer old = p->Get(cell);
  if (old == value) return false;
  if (TVLUndoList* list = edit ? edit->GetRecordingUndoList() : nullptr) {
    auto r = MakeRecord<TVLUndoModifyCellIntProperty>(edit, itemNo);
    r->Row = row;
    r->Col = col;
    r->PropertyName = name;
    r->Value = old;
    list->AddInfo(std::move(r));
  }
  p->Set(cell, value);
  Changed();
  return true;
}

bool TVLTableItemInfo::StoreRowVAlign(TVLEditVLData* edit, Integer itemNo, Integer row, TVLCellVAlign value) {
  // The same pattern as the cell helpers, but for a whole row; the index is checked here because
  // no cell lookup does it.
  if (row < 0 || row >= Rows.Count()) throw EVellumError(errIndex);
  TVLTableRow& r = *Rows.GetRow(row);
  if (r.VAlign == value) return false;
  if (TVLUndoList* list = edit ? edit->GetRecordingUndoList() : nullptr) {
    auto rec = MakeRecord<TVLUndoModifyRowVAlign>(edit, itemNo);
    rec->Row = row;
    rec->Value = r.VAlign;
    list->AddInfo(std::move(rec));
  }
  r.VAlign = value;
  Changed();
  return true;
}

// The change is always passed on with reformat set to true, whether or not the editor records it.
void TVLTableItemInfo::SetRowVAlign(TVLCellVAlign value, Integer row) {
  TVLEditVLData* edit = RecordingData();
  if (!edit) {
    StoreRowVAlign(nullptr, -1, row, value);
    Changed();
    return;
  }
  const Integer itemNo = GetOwnItemNo();
  RecordStep(edit, itemNo, true, [&] { return StoreRowVAlign(edit, itemNo, row, value); });
}

// Applies several values under one record that holds only the names that changed, with their old
// values; unknown names are skipped. Example: Color red on a cell that is already red, and VAlign
// bottom on a cell at top, gives a record holding only VAlign top.
bool TVLTableItemInfo::StoreCellIntProperties(TVLEditVLData* edit, Integer itemNo, Integer row, Integer col,
                                              const std::vector<std::pair<String, Integer>>& values) {
  TVLTableCellData& cell = CellAt(*this, row, col);
  std::vector<std::pair<String, Integer>> old;
  for (const auto& [name, value] : values) {
    const auto* p = Find(CellProps(), name);
    if (!p || p->Get(cell) == value) continue;
    old.emplace_back(name, p->Get(cell));
    p->Set(cell, value);
  }
  if (old.empty()) return false;
  if (TVLUndoList* list = edit ? edit->GetRecordingUndoList() : nullptr) {
    auto r = MakeRecord<TVLUndoModifyCellIntProperties>(edit, itemNo);
    r->Row = row;
    r->Col = col;
    r->Properties = std::move(old);
    list->AddInfo(std::move(r));
  }
  Changed();
  return true;
}

// The record keeps all four old sides, even when only one of them changes.
bool TVLTableItemInfo::StoreCellVisibleBorders(TVLEditVLData* edit, Integer itemNo, Integer row, Integer col,
                                               bool left, bool top, bool right, bool bottom) {
  TVLTableCellData& cell = CellAt(*this, row, col);
  const TVLBooleanRect& v = cell.VisibleBorders;
  if (v.IsEqualEx(left, top, right, bottom)) return false;
  if (TVLUndoList* list = edit ? edit->GetRecordingUndoList() : nullptr) {
    auto r = MakeRecord<TVLUndoModifyCellVisibleBorders>(edit, itemNo);
    r->Row = row;
    r->Col = col;
    r->Left = v.Left;
    r->Top = v.Top;
    r->Right = v.Right;
    r->Bottom = v.Bottom;
    list->AddInfo(std::move(r));
  }
  cell.VisibleBorders.SetValues(left, top, right, bottom);
  Changed();
  return true;
}

// Row and col both negative address the table's own background; otherwise a cell's. The method
// takes ownership of graphic.
bool TVLTableItemInfo::StoreBackgroundImage(TVLEditVLData* edit, Integer itemNo, Integer row, Integer col,
                                            std::unique_ptr<TGraphic> graphic) {
  const bool own = row < 0 && col < 0;
  TVLTableCellData* cell = own ? nullptr : &CellAt(*this, row, col);
  TVLBackground* back = own ? FBackground.get() : cell->GetBackground();
  TGraphic* current = back ? back->GetBitmap() : nullptr;
  // The background already owns this picture, so the pointer is released without deleting it;
  // destroying it would free the picture still in use.
  if (graphic && graphic.get() == current) {
    (void)graphic.release();
    return false;
  }
  if (!graphic && !current) return false;
  // The old picture goes into the record as it is.
  std::unique_ptr<TGraphic> old = back ? std::move(back->Image) : nullptr;
  // The palette copy is reset so that it is not kept for a picture that is no longer shown.
  if (back) back->PaletteCopy.reset();
  if (TVLUndoList* list = edit ? edit->GetRecordingUndoList() : nullptr) {
    auto r = MakeRecord<TVLUndoModifyBackgroundImage>(edit, itemNo);
    r->Row = row;
    r->Col = col;
    r->Graphic = std::move(old);
    list->AddInfo(std::move(r));
  }
  if (own) {
    if (graphic) {
      // The table's background object is created only when a picture arrives, and removed entirely
      // when the picture is cleared.
      if (!FBackground) FBackground = std::make_unique<TVLBackground>(false);
      FBackground->AssignImage(std::move(graphic), FVLData);
    } else {
      FBackground.reset();
    }
  } else {
    cell->SetBackgroundImage(std::move(graphic));
  }
  Changed();
  if (FInplaceEditor) FInplaceEditor->Invalidate();
  return true;
}

// The style is synchronised when the background is read, so changes to BackgroundStyle through the
// property table never need to touch FBackground.
TVLBackground* TVLTableItemInfo::GetTableBackground() const {
  if (!FBackground) return nullptr;
  if (FBackground->GetItemBackStyle() != BackgroundStyle) FBackground->SetItemBackStyle(BackgroundStyle);
  return FBackground.get();
}

void TVLTableItemInfo::SetBackgroundImage(std::unique_ptr<TGraphic> graphic) {
  if (graphic && graphic.get() == GetBackgroundImage()) {
    (void)graphic.release();
    return;
  }
  // An empty picture is treated as a request to remove the background.
  if (graphic && graphic->GetEmpty()) graphic.reset();
  TVLEditVLData* edit = RecordingData();
  if (!edit) {
    StoreBackgroundImage(nullptr, -1, -1, -1, std::move(graphic));
    return;
  }
  const Integer itemNo = GetOwnItemNo();
  // The lambda moves graphic out; RecordStep calls Store exactly once, so the move happens once.
  RecordStep(edit, itemNo, false, [&] { return StoreBackgroundImage(edit, itemNo, -1, -1, std::move(graphic)); });
}

// Unknown names return false. A stale or -1 item number is replaced by GetOwnItemNo after checking
// that the item at that number is this table. The unrecorded path returns true even when nothing
// changed.
bool TVLTableItemInfo::SetCellIntPropertyWithUndo(Integer itemNo, const String& name, bool /*sizeFlag*/,
                                                  bool reformatFlag, Integer row, Integer col, Integer value) {
  if (!Find(CellProps(), name)) return false;
  TVLEditVLData* edit = RecordingData();
  if (!edit) {
    StoreCellIntProperty(nullptr, -1, name, row, col, value);
    Changed();
    UpdateEditorLook();
    return true;
  }
  if (itemNo < 0 || itemNo >= edit->GetItemCount() || edit->GetItem(itemNo) != this) itemNo = GetOwnItemNo();
  RecordStep(edit, itemNo, reformatFlag, [&] { return StoreCellIntProperty(edit, itemNo, name, row, col, value); });
  return true;
}

bool TVLTableItemInfo::SetCellPropertyWithUndo(const String& name, Integer row, Integer col, Integer value) {
  const auto* p = Find(CellProps(), name);
  return p && SetCellIntPropertyWithUndo(-1, name, p->Size, p->Reformat, row, col, value);
}

// The Ex variants let a caller pass the item number it already knows; the plain variants pass -1,
// which means the number is looked up.
void TVLTableItemInfo::SetCellBestHeightEx(Integer value, Integer row, Integer col, Integer itemNo) {
  SetCellIntPropertyWithUndo(itemNo, "BestHeight", false, true, row, col, value);
}
void TVLTableItemInfo::SetCellBestWidthEx(Integer value, Integer row, Integer col, Integer itemNo) {
  SetCellIntPropertyWithUndo(itemNo, "BestWidth", true, true, row, col, value);
}
void TVLTableItemInfo::SetCellBestHeight(Integer value, Integer row, Integer col) {
  SetCellBestHeightEx(value, row, col, -1);
}
void TVLTableItemInfo::SetCellBestWidth(Integer value, Integer row, Integer col) {
  SetCellBestWidthEx(value, row, col, -1);
}
void TVLTableItemInfo::SetCellColor(TColor value, Integer row, Integer col) {
  SetCellIntPropertyWithUndo(-1, "Color", false, false, row, col, value);
}
void TVLTableItemInfo::SetCellBackgroundStyle(TVLItemBackgroundStyle value, Integer row, Integer col) {
  SetCellIntPropertyWithUndo(-1, "BackgroundStyle", false, false, row, col, value);
}
void TVLTableItemInfo::SetCellBorderColor(TColor value, Integer row, Integer col) {
  SetCellIntPropertyWithUndo(-1, "BorderColor", false, false, row, col, value);
}
void TVLTableItemInfo::SetCellBorderLightColor(TColor value, Integer row, Integer col) {
  SetCellIntPropertyWithUndo(-1, "BorderLightColor", false, false, row, col, value);
}
void TVLTableItemInfo::SetCellVAlign(TVLCellVAlign value, Integer row, Integer col) {
  SetCellIntPropertyWithUndo(-1, "VAlign", false, true, row, col, value);
}

// CellAt throws for a bad index before any undo sequence opens. Equal borders only call Changed,
// so no empty step is created.
void TVLTableItemInfo::SetCellVisibleBorders(bool left, bool top, bool right, bool bottom, Integer row,
                                             Integer col) {
  TVLEditVLData* edit = RecordingData();
  if (!edit) {
    StoreCellVisibleBorders(nullptr, -1, row, col, left, top, right, bottom);
    Changed();
    return;
  }
  if (CellAt(*this, row, col).VisibleBorders.IsEqualEx(left, top, right, bottom)) {
    Changed();
    return;
  }
  const Integer itemNo = GetOwnItemNo();
  RecordStep(edit, itemNo, false,
             [&] { return StoreCellVisibleBorders(edit, itemNo, row, col, left, top, right, bottom); });
}

void TVLTableItemInfo::SetCellBackgroundImage(std::unique_ptr<TGraphic> graphic, Integer row, Integer col) {
  TVLTableCellData& cell = CellAt(*this, row, col);
  if (graphic && graphic.get() == cell.GetBackgroundImage()) {
    (void)graphic.release();
    return;
  }
  TVLEditVLData* edit = RecordingData();
  if (!edit) {
    StoreBackgroundImage(nullptr, -1, row, col, std::move(graphic));
    Changed();
    return;
  }
  // The cell editor's history goes into the document first, as it does for table properties.
  DestroyInplaceEditor(true);
  const Integer itemNo = GetOwnItemNo();
  RecordStep(edit, itemNo, false, [&] { return StoreBackgroundImage(edit, itemNo, row, col, std::move(graphic)); });
}

// Divisors below 1 become 1. Example: a source BestWidth of 301 with widthDivisor 2 gives 150,
// since integer division truncates. The borders and picture go through their own setters inside
// one group, and the integers share a single record.
void TVLTableItemInfo::AssignCellAttributesWithUndo(Integer itemNo, Integer row, Integer col,
                                                    const TVLTableCellData& source, bool includeSize,
                                                    Integer heightDivisor, Integer widthDivisor) {
  TVLTableCellData& cell = CellAt(*this, row, col);
  heightDivisor = std::max(heightDivisor, 1);
  widthDivisor = std::max(widthDivisor, 1);
  TVLEditVLData* edit = RecordingData();
  if (!edit) {
    cell.AssignAttributesFrom(source, includeSize, widthDivisor, heightDivisor);
    Changed();
    return;
  }
  if (itemNo < 0 || itemNo >= edit->GetItemCount() || edit->GetItem(itemNo) != this) itemNo = GetOwnItemNo();
  BeginUndoGroup();
  const TVLBooleanRect& v = source.VisibleBorders;
  SetCellVisibleBorders(v.Left, v.Top, v.Right, v.Bottom, row, col);
  // Compared by pointer; a copy is made so the source cell keeps its own picture.
  if (source.GetBackgroundImage() != cell.GetBackgroundImage())
    SetCellBackgroundImage(CopyGraphic(source.GetBackgroundImage()), row, col);
  std::vector<std::pair<String, Integer>> values = {
      {"Color", source.Color},
      {"BorderColor", source.BorderColor},
      {"BorderLightColor", source.BorderLightColor},
      {"VAlign", source.VAlign},
      {"BackgroundStyle", source.GetBackgroundStyle()}};
  if (includeSize) {
    values.emplace_back("BestWidth", source.BestWidth / widthDivisor);
    values.emplace_back("BestHeight", source.BestHeight / heightDivisor);
  }
  // Opens the sequence the combined record joins. StoreCellIntProperties is called outside
  // RecordStep here, so the group flags are raised by hand below.
  edit->BeginUndoSequence(vlutModifyItem, true);
  const bool changed = StoreCellIntProperties(edit, itemNo, row, col, values);
  // The file name is copied without an undo record.
  cell.BackgroundImageFileName = source.BackgroundImageFileName;
  if (changed) {
    FGroupChanged = true;
    FGroupReformat = true;
  }
  EndUndoGroup();
  Changed();
}

// ---------------------------------------------------------------------------
// The selected cells

TVLTableInplaceEdit* TVLTableItemInfo::GetEditedCell(Integer& row, Integer& col) const {
  // Both indices are -1 when no cell is being edited.
  row = FInplaceEditor ? FInplaceEditor->Row : -1;
  col = FInplaceEditor ? FInplaceEditor->Col : -1;
  return FInplaceEditor;
}

// Visits cells in row order: those in the block selection, and the edited cell even when it is not
// selected. Null cells are skipped. A visit returning false stops the loop with true. The result
// is false only when no cell qualified. Example: no block selected while cell (2,1) is edited
// visits (2,1) alone.
bool TVLTableItemInfo::ForEachSelectedCell(const std::function<bool(Integer row, Integer col)>& visit) {
  Integer er = -1, ec = -1;
  GetEditedCell(er, ec);
  const TVLTableCellData* edited = er >= 0 ? GetCell(er, ec) : nullptr;
  bool any = false;
  for (Integer r = 0; r < RowCount(); ++r)
    for (Integer c = 0; c < Rows.GetRow(r)->Count(); ++c) {
      const TVLTableCellData* cell = Rows.GetRow(r)->GetCell(c);
      if (!cell) continue;
      if (!(FCellsSelected && IsCellSelected(r, c)) && cell != edited) continue;
      any = true;
      if (!visit(r, c)) return true;
    }
  return any;
}

// Only the block selection is visited, never the edited cell on its own, and nothing at all is
// visited when no block is selected.
void TVLTableItemInfo::ForEachCellOfBlock(const std::function<bool(TVLTableCellData& cell)>& visit) {
  if (!FCellsSelected) return;
  for (Integer r = 0; r < RowCount(); ++r)
    for (Integer c = 0; c < Rows.GetRow(r)->Count(); ++c)
      if (TVLTableCellData* cell = GetCell(r, c); cell && IsCellSelected(r, c) && !visit(*cell)) return;
}

void TVLTableItemInfo::SetSelectedCellsColor(TColor value) {
  // The group makes all the cells one undo step with a single reformat or repaint at the end.
  BeginUndoGroup();
  ForEachSelectedCell([&](Integer r, Integer c) {
    SetCellColor(value, r, c);
    return true;
  });
  EndUndoGroup();
}

void TVLTableItemInfo::SetSelectedCellsBorderColor(TColor value) {
  BeginUndoGroup();
  ForEachSelectedCell([&](Integer r, Integer c) {
    SetCellBorderColor(value, r, c);
    return true;
  });
  EndUndoGroup();
}

void TVLTableItemInfo::SetSelectedCellsBorderLightColor(TColor value) {
  BeginUndoGroup();
  ForEachSelectedCell([&](Integer r, Integer c) {
    SetCellBorderLightColor(value, r, c);
    return true;
  });
  EndUndoGroup();
}

void TVLTableItemInfo::SetSelectedCellsVAlign(TVLCellVAlign value) {
  BeginUndoGroup();
  ForEachSelectedCell([&](Integer r, Integer c) {
    SetCellVAlign(value, r, c);
    return true;
  });
  EndUndoGroup();
}

// Sides chooses which borders take value; the others keep their current state. Example: Left and
// Right chosen, value false, and a cell with all four borders shown gives left hidden, top shown,
// right hidden, bottom shown.
void TVLTableItemInfo::SetSelectedCellsVisibleBorders(const TVLBooleanRect& sides, bool value) {
  BeginUndoGroup();
  ForEachSelectedCell([&](Integer r, Integer c) {
    const TVLBooleanRect& v = GetCell(r, c)->VisibleBorders;
    SetCellVisibleBorders(sides.Left ? value : v.Left, sides.Top ? value : v.Top, sides.Right ? value : v.Right,
                          sides.Bottom ? value : v.Bottom, r, c);
    return true;
  });
  EndUndoGroup();
}

// ---------------------------------------------------------------------------
// Opening cells

void TVLTableItemInfo::EditCellEx(Integer row, Integer col, bool force) {
  // Force opens a cell even when editing is off in the options.
  if (!Options.Contains(vltoEditing) && !force) return;
  // A nested table: the cell that holds it opens first.
  if (auto* holder = dynamic_cast<TVLTableCellData*>(FVLData)) {
    TVLTableItemInfo* outer = holder->GetTable();
    Integer hr = -1, hc = -1;
    // The break only leaves the column loop; the hr < 0 test then stops the row loop. The holder
    // is found by pointer, and the call recurses until the outermost table opens its cell.
    if (outer)
      for (Integer r = 0; r < outer->RowCount() && hr < 0; ++r)
        for (Integer c = 0; c < outer->Rows.GetRow(r)->Count(); ++c)
          if (outer->Rows.GetRow(r)->GetCell(c) == holder) {
            hr = r;
            hc = c;
            break;
          }
    if (hr < 0) throw EVellumError("Internal error");
    outer->EditCellEx(hr, hc, force);
  }
  // Opening the holding cell moved the table into that cell's editor.
  if (dynamic_cast<TVLTableCellData*>(FVLData)) return;
  CreateInplaceEditor(-1, row, col, false, true, false, false);
}
