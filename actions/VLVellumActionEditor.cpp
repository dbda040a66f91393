/*
 * Adapts a TCustomVellumEdit control to the TVLActionEditor interface the actions work through.
 * ActionEditorOf hands out one TVellumActionEditor per control from a shared map: the adapter is
 * made on first request and erased when the control reports its removal. Most adapter methods pass
 * straight to the control. Some do more: the format-specific pastes beep when the clipboard lacks
 * the format, style-conversion handlers are wrapped in each direction so that reading one back and
 * setting it again restores the original, saving RTF adds options for one save only,
 * CanLoadDocument test-loads into a scratch editor, and FindCurrentTable walks down the chain of
 * open cell editors.
 */
#include "actions/VLVellumActionEditor.h"

#include "platform/base/Streams.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Graphics.h"
#include "richtext/editor/VellumEdit.h"
#include "richtext/model/VLClipFormats.h"
#include "richtext/table/VLTable.h"
#include "richtext/view/VLCopy.h"

#include <algorithm>
#include <map>
#include <memory>

namespace {

using TNativeConversion = ::TVLStyleConversionEvent;

// A handler of the actions installed on the control; kept recognisable so
// that reading it back gives the very handler that was set.
struct TToAction {
  // Shared so that every copy the control makes of this wrapper points at one stored handler, and
  // FromNative can hand back exactly that handler.
  std::shared_ptr<TVLActionStyleConversionEvent> Handler;
  // The sender reaches the action handler as its adapter, and ActionEditorOf creates that adapter
  // if this control has none yet.
  void operator()(TCustomVellumEdit* sender, Integer styleNo, Integer userData, bool appliedToText,
                  Integer& newStyleNo) const {
    (*Handler)(ActionEditorOf(sender), styleNo, userData, appliedToText, newStyleNo);
  }
};

// The control's own handler as the actions see it; setting it back puts the
// original on the control, so saving and restoring never piles up wrappers.
struct TToNative {
  // The handler that was on the control before any action read it.
  TNativeConversion Native;
  void operator()(TVLActionEditor* sender, Integer styleNo, Integer userData, bool appliedToText,
                  Integer& newStyleNo) const {
    // A sender that is null or not a vellum control reaches the native handler as a null control.
    auto* edit = sender ? dynamic_cast<TCustomVellumEdit*>(sender->EditorControl()) : nullptr;
    Native(edit, styleNo, userData, appliedToText, newStyleNo);
  }
};

// Empty stays empty; a TToAction is unwrapped to the action handler that was set; anything else is
// wrapped in TToNative. Example: Get then Set on a native handler gives a TToNative, which
// ToNative unwraps to the same native handler, so no layers build up.
TVLActionStyleConversionEvent FromNative(const TNativeConversion& native) {
  if (!native) return {};
  if (const auto* ours = native.target<TToAction>()) return *ours->Handler;
  return TToNative{native};
}

// Mirror of FromNative: a TToNative gives back its native handler, and any other action handler is
// wrapped in a fresh TToAction.
TNativeConversion ToNative(const TVLActionStyleConversionEvent& handler) {
  if (!handler) return {};
  if (const auto* native = handler.target<TToNative>()) return native->Native;
  return TToAction{std::make_shared<TVLActionStyleConversionEvent>(handler)};
}

// Dispatches on the format. A std::exception from a loader, or a format outside the four cases,
// yields false instead of propagating.
bool LoadInto(TCustomVellumEdit& edit, const String& FileName, TVLDocumentFormat Format, Integer StyleNo,
              Integer ParaNo) {
  try {
    switch (Format) {
      case TVLDocumentFormat::VLF: return edit.LoadVLF(FileName);
      case TVLDocumentFormat::RTF: return edit.LoadRTF(FileName);
      case TVLDocumentFormat::Text: return edit.LoadText(FileName, StyleNo, ParaNo, false);
      case TVLDocumentFormat::UnicodeText: return edit.LoadTextUnicode(FileName, StyleNo, ParaNo, false);
    }
  } catch (const std::exception&) {
  }
  return false;
}

// The stream is rewound so the insert reads from the first byte; empty bytes give an empty stream.
std::unique_ptr<TMemoryStream> StreamOf(const AnsiString& bytes) {
  auto stream = std::make_unique<TMemoryStream>();
  if (!bytes.empty()) stream->WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
  stream->Seek(0, soBeginning);
  return stream;
}

// Holds the control without owning it; TAdapters drops this adapter when the control goes.
class TVellumActionEditor final : public TVLActionEditor {
public:
  explicit TVellumActionEditor(TCustomVellumEdit* edit) : E(edit) {}

  TWinControl* EditorControl() override { return E; }
  // Climbs the window parents to the nearest vellum control whose in-place editor is this control,
  // which is the editor holding the open cell; a top-level editor gets null.
  TVLActionEditor* GetCellEditorParent() override {
    for (TWinControl* p = E->GetParent(); p; p = p->GetParent())
      if (auto* outer = dynamic_cast<TCustomVellumEdit*>(p); outer && outer->GetInplaceEditor() == E)
        return ActionEditorOf(outer);
    return nullptr;
  }
  // When the in-place editor is not a vellum control, the cast gives null and ActionEditorOf
  // returns null.
  TVLActionEditor* GetInplaceEditor() override {
    return ActionEditorOf(dynamic_cast<TCustomVellumEdit*>(E->GetInplaceEditor()));
  }
  TVLActionEditor* GetInnermostEditor() override { return ActionEditorOf(E->GetInnermostEditor()); }
  TCustomVLData* GetVLData() override { return E->VLData(); }

  TVLStyle* GetStyle() override { return E->GetStyle(); }
  Integer GetCurTextStyleNo() override { return E->GetCurTextStyleNo(); }
  Integer GetCurParaStyleNo() override { return E->GetCurParaStyleNo(); }
  TVLBiDiMode GetBiDiMode() override { return E->GetBiDiMode(); }
  Integer GetLeftMargin() override { return E->LeftMargin; }
  Integer GetRightMargin() override { return E->RightMargin; }
  TVLActionStyleConversionEvent GetOnStyleConversion() override { return FromNative(E->OnStyleConversion); }
  void SetOnStyleConversion(TVLActionStyleConversionEvent handler) override {
    E->OnStyleConversion = ToNative(handler);
  }
  TVLActionStyleConversionEvent GetOnParaStyleConversion() override {
    return FromNative(E->OnParaStyleConversion);
  }
  void SetOnParaStyleConversion(TVLActionStyleConversionEvent handler) override {
    E->OnParaStyleConversion = ToNative(handler);
  }
  void ApplyStyleConversion(Integer UserData) override { E->ApplyStyleConversion(UserData); }
  void ApplyParaStyleConversion(Integer UserData) override { E->ApplyParaStyleConversion(UserData); }
  void ChangeListLevels(Integer Delta) override { E->ChangeListLevels(Delta); }

  void BeginUndoGroup(Integer UndoType) override { E->BeginUndoGroup(static_cast<Byte>(UndoType)); }
  void SetUndoGroupMode(bool On) override { E->SetUndoGroupMode(On); }
  Integer GetUndoType() override { return E->GetUndoType(); }
  Integer GetRedoType() override { return E->GetRedoType(); }
  void Undo() override { E->Undo(); }
  void Redo() override { E->Redo(); }

  bool SelectionExists() override { return E->SelectionExists(); }
  void GetSelectionBounds(Integer& StartItemNo, Integer& StartItemOffs, Integer& EndItemNo,
                          Integer& EndItemOffs) override {
    E->EditData()->GetSelectionBoundsOrCaret(StartItemNo, StartItemOffs, EndItemNo, EndItemOffs);
  }
  Integer GetItemStartOffset(Integer ItemNo) override { return E->GetItemStartOffset(ItemNo); }
  Integer GetItemEndOffset(Integer ItemNo) override { return E->GetItemEndOffset(ItemNo); }
  AnsiString GetSelText() override { return E->GetSelText(); }
  void SelectAll() override { E->SelectAll(); }
  void CutToClipboard() override { E->CutToClipboard(); }
  void Copy() override { E->Copy(); }
  void Paste() override { E->Paste(); }
  bool CanPaste() override { return E->CanPaste(); }

  // VLReadVLFBlock pulls the VLF bytes out of the clipboard data; if it fails, the editor beeps
  // and nothing is inserted.
  void PasteVLF() override {
    AnsiString vlf;
    if (!VLReadVLFBlock(Clipboard().GetData(ClipboardFormatVLF()), vlf)) return Refuse();
    E->InsertVLFFromStream(*StreamOf(vlf));
  }
  void PasteRTF() override {
    const AnsiString rtf = Clipboard().GetData(ClipboardFormatRTF());
    if (rtf.empty()) return Refuse();
    E->InsertRTFFromStream(*StreamOf(rtf));
  }
  void PasteText() override {
    if (!Clipboard().HasFormat(CF_TEXT)) return Refuse();
    E->InsertText(Clipboard().GetAsText());
  }
  void PasteUnicodeText() override {
    if (!Clipboard().HasFormat(CF_UNICODETEXT)) return Refuse();
    E->InsertWideText(Clipboard().GetAsUnicodeText());
  }
  void PasteBitmap(bool TextAsName) override {
    auto bitmap = std::make_unique<TBitmap>();
    if (!Clipboard().GetBitmap(*bitmap)) return Refuse();
    // Clipboard text becomes the picture's name only when TextAsName is set and text is present;
    // otherwise the name is empty.
    const String name = TextAsName && Clipboard().HasFormat(CF_TEXT) ? Clipboard().GetAsText() : String();
    E->InsertPicture(name, std::move(bitmap), vlvaBaseline);
  }
  // This platform's clipboard carries no metafiles, so none is ever offered.
  void PasteMetafile(bool) override { Refuse(); }

  bool SearchText(const AnsiString& Text, TVLSearchOptions Options) override {
    return E->SearchText(Text, Options.Contains(vlseoDown), Options.Contains(vlseoMatchCase),
                         Options.Contains(vlseoWholeWord));
  }
  bool InsertText(const AnsiString& Text, bool CaretBefore) override {
    // A match over items of several styles (a bold first letter) is
    // replaced in its first character's style, as one inside an item is.
    TCustomVellumEdit* inner = E->GetInnermostEditor();
    TVLEditVLData* d = inner->EditData();
    Integer s1, o1, s2, o2;
    d->GetSelectionBoundsOrCaret(s1, o1, s2, o2);
    // Applies only when the selection spans items and its first item has a non-negative style.
    // Example: a selection from item 3 to item 4 sets item 3's StyleNo as the innermost editor's
    // current text style, and that style is then used for the replacement.
    if (s1 >= 0 && s1 != s2 && d->GetItemStyle(s1) >= 0) inner->SetCurTextStyleNo(d->GetItem(s1)->StyleNo);
    return E->InsertText(Text, CaretBefore);
  }

  bool TagsArePChars() override { return E->VLData()->TagsArePChars(); }
  bool HasActiveItem() override { return E->VLData()->ActiveItem != nullptr; }
  bool IsFromNewLine(Integer ItemNo) override { return E->VLData()->IsFromNewLine(ItemNo); }
  void SetSelectionBounds(Integer StartNo, Integer StartOffs, Integer EndNo, Integer EndOffs) override {
    E->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
    // Repaint, so the new selection shows at once.
    E->Invalidate();
  }
  void SetCurTextStyleNo(Integer StyleNo) override { E->SetCurTextStyleNo(StyleNo); }
  bool InsertTaggedText(const String& Text, const String& Target) override {
    TVLTag tag;
    tag.Str = Target;
    return E->InsertTaggedText(Text, tag);
  }
  void SetItemTag(Integer ItemNo, const String& Target) override {
    TVLTag tag;
    tag.Str = Target;
    E->SetItemTag(ItemNo, tag);
  }
  String GetItemTag(Integer ItemNo) override { return E->VLData()->GetItemTag(ItemNo).Str; }
  void ConvertToHotPicture(Integer ItemNo) override { E->ConvertToHotPicture(ItemNo); }
  void ConvertToPicture(Integer ItemNo) override { E->ConvertToPicture(ItemNo); }
  bool InsertPicture(const String& Name, std::unique_ptr<TGraphic> Graphic, TVLVAlign VAlign) override {
    return E->InsertPicture(Name, std::move(Graphic), VAlign);
  }
  bool InsertBreak(Byte Width, Byte Style, TColor Color) override { return E->InsertBreak(Width, Style, Color); }
  void InsertPageBreak() override { E->InsertPageBreak(); }
  void RemoveCurrentPageBreak() override { E->RemoveCurrentPageBreak(); }
  TColor GetDocumentColor() override { return E->GetColor(); }
  void SetDocumentColor(TColor Color) override {
    E->SetColor(Color);
    E->Invalidate();
  }
  bool SavesBackground() override { return E->VLFOptions.Contains(vlfoSaveBack); }
  // Passes false to DoChange as the control's own call to mark the document changed.
  void MarkModified() override { E->DoChange(false); }
  bool CanChange() override { return E->CanChange(); }
  bool IsReadOnly() override { return E->GetReadOnly(); }
  void ApplyListStyle(Integer ListNo, Integer Level, Integer StartFrom, bool UseStartFrom) override {
    E->ApplyListStyle(ListNo, Level, StartFrom, UseStartFrom);
  }
  void RemoveLists() override { E->RemoveLists(); }
  TCustomVLItemInfo* GetCurrentItem() override { return E->GetCurrentItem(); }
  String GetCurrentItemText() override { return E->GetCurrentItemText(); }
  String GetCurrentTag() override { return E->GetCurrentTag().Str; }
  void SetCurrentPictureInfo(const String& Name, std::unique_ptr<TGraphic> Graphic, TVLVAlign VAlign,
                             const String& Tag) override {
    E->SetCurrentPictureInfo(Name, std::move(Graphic), VAlign, TagOf(Tag));
  }
  void SetCurrentBreakInfo(Byte Width, Byte Style, TColor Color, const String& Tag) override {
    E->SetCurrentBreakInfo(Width, Style, Color, TagOf(Tag));
  }
  void SetCurrentItemExtraIntProperty(TVLExtraItemProperty Prop, Integer Value) override {
    E->SetCurrentItemExtraIntProperty(Prop, Value, false);
  }
  void SaveCurrentItemParaWidth(Integer& Width) override { E->SaveCurrentItemParaWidth(Width); }
  void ReformatAfterCurrentItemChange(Integer Width) override { E->ReformatAfterCurrentItemChange(Width); }
  void Change() override { E->Change(); }
  bool InsertVLFFromFile(const String& FileName, const std::function<bool(double)>& Progress) override {
    return E->InsertVLFFromFile(FileName, Progress);
  }
  bool InsertRTFFromFile(const String& FileName, const std::function<bool(double)>& Progress) override {
    return E->InsertRTFFromFile(FileName, Progress);
  }
  bool InsertRTFFromStream(TStream& Stream, const std::function<bool(double)>& Progress) override {
    return E->InsertRTFFromStream(Stream, Progress);
  }
  bool InsertCancelled() override { return E->InsertCancelled(); }
  bool InsertRefusalTold() override { return E->InsertRefusalTold(); }
  bool InsertTextFromFile(const String& FileName) override { return E->InsertTextFromFile(FileName); }
  bool InsertUnicodeTextFromFile(const String& FileName) override { return E->InsertUnicodeTextFromFile(FileName); }
  void Format() override { E->Format(); }
  const TBitmap* GetBackgroundBitmap() override { return E->GetBackgroundBitmap(); }
  void SetBackgroundBitmap(const TBitmap* Bitmap) override { E->SetBackgroundBitmap(Bitmap); }
  TBackgroundStyle GetBackgroundStyle() override { return E->GetBackgroundStyle(); }
  void SetBackgroundStyle(TBackgroundStyle Style) override { E->SetBackgroundStyle(Style); }
  bool SaveVLF(const String& FileName) override { return E->SaveVLF(FileName, false); }
  // A file of its own is read by other programs too: a restarted list goes
  // out as a list of its own as well, which the office suite reads as a
  // restart (our reader reads it as the plain form).
  bool SaveRTF(const String& FileName) override {
    // The restore object's destructor puts the document's own options back even when the save
    // throws, so the extra option lasts for this save only.
    TCustomVLData& data = *E->VLData();
    struct TRestore {
      TCustomVLData& Data;
      const TVLRTFOptions Own;
      ~TRestore() { Data.SetRTFOptions(Own); }
    } restore{data, data.GetRTFOptions()};
    // Example: own options {A} become {A, vlrtfRestartsAsLists} for the save and {A} again
    // afterwards.
    data.SetRTFOptions(restore.Own + TVLRTFOptions{vlrtfRestartsAsLists});
    return E->SaveRTF(FileName, false);
  }
  // The caller's Added options are merged in for this one save, and the document's own options are
  // put back before the result is returned.
  bool SaveRTFToStream(TStream& Stream, TVLRTFOptions Added) override {
    TCustomVLData& data = *E->VLData();
    const TVLRTFOptions own = data.GetRTFOptions();
    data.SetRTFOptions(own + Added);
    const bool ok = E->SaveRTFToStream(Stream, false);
    data.SetRTFOptions(own);
    return ok;
  }
  bool SaveText(const String& FileName, bool Unicode) override {
    return Unicode ? E->SaveTextUnicode(FileName, 80) : E->SaveText(FileName, 80);
  }
  bool SaveHTML(const String& FileName, const String& Title, const String& ImagesPrefix, bool CSS,
                TVLSaveOptions Options) override {
    return CSS ? E->SaveCSSHTMLFile(FileName, Title, ImagesPrefix, Options)
               : E->SaveHTMLFile(FileName, Title, ImagesPrefix, Options);
  }
  bool GetModified() override { return E->Modified; }
  void SetModified(bool Value) override { E->Modified = Value; }
  void ClearDocument() override { E->Clear(); }
  // Sets the same margin on all four sides; unlike SetDocumentMarginRect it neither reformats nor
  // repaints.
  void SetDocumentMargins(Integer Margin) override {
    E->LeftMargin = E->RightMargin = E->TopMargin = E->BottomMargin = Margin;
  }
  TRect GetDocumentMarginRect() override {
    // The TRect carries four margins, not a rectangle: Right is the right margin's width, not a
    // coordinate.
    return TRect(E->LeftMargin, E->TopMargin, E->RightMargin, E->BottomMargin);
  }
  void SetDocumentMarginRect(const TRect& m) override {
    E->LeftMargin = m.Left;
    E->TopMargin = m.Top;
    E->RightMargin = m.Right;
    E->BottomMargin = m.Bottom;
    // Reformat before repainting so lines wrap to the new margins.
    E->Format();
    E->Invalidate();
  }
  void SetCurParaStyleNo(Integer ParaNo) override { E->SetCurParaStyleNo(ParaNo); }
  bool LoadDocument(const String& FileName, TVLDocumentFormat Format, Integer StyleNo, Integer ParaNo) override {
    return LoadInto(*E, FileName, Format, StyleNo, ParaNo);
  }
  bool CanLoadDocument(const String& FileName, TVLDocumentFormat Format, Integer StyleNo,
                       Integer ParaNo) override {
    // Test-loads into a throwaway editor so the real document stays untouched. The sheet copies
    // this control's text, paragraph and list styles and stays empty when the control has no
    // style. Because the sheet is declared before the scratch editor, it is destroyed after the
    // editor that points at it.
    TVLStyle sheet(nullptr);
    if (TVLStyle* own = E->GetStyle()) {
      sheet.SetTextStyles(*own->TextStyles);
      sheet.SetParaStyles(*own->ParaStyles);
      sheet.SetListStyles(*own->ListStyles);
    }
    TVellumEdit scratch(nullptr);
    scratch.SetStyle(&sheet);
    scratch.VLFOptions = E->VLFOptions;
    const bool ok = LoadInto(scratch, FileName, Format, StyleNo, ParaNo);
    // Empties the scratch editor before it and the sheet go out of scope.
    scratch.Clear();
    return ok;
  }

  // Starts at the root editor and follows in-place editors downward. Each level that yields a
  // table overwrites the earlier result, so the deepest table is returned and its editor becomes
  // Holder. When no level yields a table, the result is null and Holder stays null.
  TVLTableItemInfo* FindCurrentTable(TVLActionEditor*& Holder) override {
    Holder = nullptr;
    TVLTableItemInfo* found = nullptr;
    // Down the chain of open cell editors: the deepest table wins.
    for (TCustomVellumEdit* e = E->GetRootEditor(); e; e = dynamic_cast<TCustomVellumEdit*>(e->GetInplaceEditor())) {
      TVLEditVLData* d = e->EditData();
      TVLTableItemInfo* table = nullptr;
      // When a cell is open at this level, the table is the item that owns the in-place editor,
      // found by scanning every item. Otherwise it is the active item, or else the item at the
      // caret if that number is in range.
      if (TControl* inner = e->GetInplaceEditor()) {
        // The table whose cell is open, wherever the caret item points.
        for (Integer i = 0; i < d->GetItemCount() && !table; ++i)
          if (auto* t = dynamic_cast<TVLTableItemInfo*>(d->GetItem(i)); t && t->OwnsInplaceEditor(inner)) table = t;
      } else {
        table = dynamic_cast<TVLTableItemInfo*>(d->ActiveItem.Get());
        const Integer n = d->GetCaretItemNo();
        if (!table && n >= 0 && n < d->GetItemCount()) table = dynamic_cast<TVLTableItemInfo*>(d->GetItem(n));
      }
      if (table) {
        found = table;
        Holder = ActionEditorOf(e);
      }
    }
    return found;
  }
  bool InsertItem(const String& Name, std::unique_ptr<TCustomVLItemInfo> Item) override {
    // Ownership of the item passes to the control's InsertItem.
    return E->InsertItem(Name, Item.release());
  }
  void DeleteSelection() override { E->DeleteSelection(); }
  Integer GetItemNo(const TCustomVLItemInfo* Item) override {
    TVLEditVLData* d = E->EditData();
    // A linear search by pointer identity in this editor's own data; -1 when the item is not found
    // there.
    for (Integer i = 0; i < d->GetItemCount(); ++i)
      if (d->GetItem(i) == Item) return i;
    return -1;
  }
  void SaveItemParaWidth(Integer ItemNo, Integer& Width) override { E->SaveItemParaWidth(ItemNo, Width); }
  void ReformatAfterItemChange(Integer ItemNo, Integer Width) override { E->ReformatAfterItemChange(ItemNo, Width); }
  bool CaretLineHasPageBreak() override {
    TVLEditVLData* d = E->EditData();
    if (d->GetItemCount() == 0) return false;
    Integer itemNo = d->GetCaretItemNo();
    while (itemNo > 0 && !d->IsFromNewLine(itemNo)) --itemNo;
    return itemNo >= 0 && d->GetPageBreakBefore(itemNo);
  }

private:
  // Signals a refused paste with a beep and leaves the document unchanged.
  void Refuse() { E->VLData()->Beep(); }
  // A string target as a tag; integer tags are kept as the item has them.
  TVLTag TagOf(const String& Target) {
    // Starts from the current item's tag, so integer tags pass through unchanged; the string is
    // replaced only when tags are strings.
    TVLTag tag = E->GetCurrentTag();
    if (E->VLData()->TagsArePChars()) tag.Str = Target;
    return tag;
  }
  TCustomVellumEdit* E;
};

// One adapter per control, dropped when the control goes.
class TAdapters : public TComponent {
public:
  // Has no owner; it exists as a component so that it can receive free notifications from the
  // controls.
  TAdapters() : TComponent(nullptr) {}
  // The first call for a control registers for its free notification and creates its adapter.
  // Later calls return that same adapter, so pointers compare equal across calls.
  TVLActionEditor* Of(TCustomVellumEdit* edit) {
    auto it = FMap.find(edit);
    if (it != FMap.end()) return it->second.get();
    edit->FreeNotification(this);
    return (FMap[edit] = std::make_unique<TVellumActionEditor>(edit)).get();
  }

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // Erases the adapter of a control being removed; a removed component that was never in the map
    // erases nothing.
    if (Operation == opRemove) FMap.erase(static_cast<TCustomVellumEdit*>(AComponent));
  }

private:
  // Keyed by control; each entry owns that control's adapter.
  std::map<TComponent*, std::unique_ptr<TVellumActionEditor>> FMap;
};

TAdapters& Adapters() {
  // Function-local static, built on first use and shared by every caller.
  static TAdapters adapters;
  return adapters;
}

}  // namespace

// A null control gives null and adds no map entry.
TVLActionEditor* ActionEditorOf(TCustomVellumEdit* Edit) { return Edit ? Adapters().Of(Edit) : nullptr; }

// A vellum control gets its adapter; any other object is returned only if it already is an action
// editor, otherwise null.
TVLActionEditor* ResolveActionEditor(TObject* control) {
  if (auto* edit = dynamic_cast<TCustomVellumEdit*>(control)) return ActionEditorOf(edit);
  return dynamic_cast<TVLActionEditor*>(control);
}
