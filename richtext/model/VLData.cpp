/*
 * Keeps a document as a string list in which each entry pairs an item's text with its item object,
 * and builds on that list the adding, freeing, joining and bulk moving of items. Nested documents
 * pass settings and events up to their root (hints go to the absolute root), so a value comes from
 * the root or from a descendant that overrides the getter. Checkpoints form a doubly linked chain
 * in item order, plus one pending record, NotAddedCP, that the next added item takes over. List
 * markers enter a marker list when they are added and leave it when they are freed, cleared or
 * moved. TVLDocumentData is the standalone document: it owns a marker list, style maps and event
 * handlers, and it reads RTF through the globally registered hook.
 */
#include "richtext/model/VLData.h"

#include "platform/base/Streams.h"
#include "platform/base/Wipe.h"
#include "platform/gui/Dialogs.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLUni.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace {

// Only the pointer is stored, and nothing in this file deletes it. The factory lives in a
// function-local static, which is built on first use. A registration made from another file's
// static initializer therefore finds it already constructed.
TVLRTFReadHook* RTFReadHook = nullptr;
std::function<std::unique_ptr<TVLRTFReadHook>()>& RTFReadHookFactory() {
  static std::function<std::unique_ptr<TVLRTFReadHook>()> factory;
  return factory;
}

// The base item behaviour reaches its document through these hooks.
const bool HooksInstalled = [] {
  // The lambda runs once, during this file's static initialization. Every hook copes with a null
  // document: it skips the call or returns an empty or default value.
  TVLItemDocumentHooks& h = VLItemDocumentHooks();
  h.ItemAction = [](TCustomVLData* d, TVLItemAction action, TCustomVLItemInfo* item,
                    AnsiString& text) {
    if (d) d->ItemAction(action, item, text, d);
  };
  h.GetOptions = [](const TCustomVLData* d) {
    // The getter is not const, so the const document pointer is cast to reach it.
    return d ? const_cast<TCustomVLData*>(d)->GetOptions() : TVLOptions();
  };
  h.GetItemText = [](const TCustomVLData* d, Integer itemNo) {
    // An item number outside 0..count-1 gives empty text instead of reaching into the list.
    if (!d || itemNo < 0 || itemNo >= d->GetItemCount()) return AnsiString();
    return d->GetItemTextA(itemNo);
  };
  h.GetItemHint = [](TCustomVLData* d, TCustomVLItemInfo* item, Integer itemNo) {
    String hint = item ? item->Hint : String();
    if (d) d->DoItemHint(d, itemNo, hint);
    return hint;
  };
  h.GetParentControl = [](TCustomVLData* d) -> TControl* {
    // The cast gives null when the parent object is not a TControl.
    return d ? dynamic_cast<TControl*>(d->GetParentControl()) : nullptr;
  };
  return true;
}();

}  // namespace

void VLRegisterRTFReadHook(TVLRTFReadHook* hook) { RTFReadHook = hook; }
TVLRTFReadHook* VLGetRTFReadHook() { return RTFReadHook; }
void VLRegisterRTFReadHookFactory(std::function<std::unique_ptr<TVLRTFReadHook>()> factory) {
  RTFReadHookFactory() = std::move(factory);
}
// Gives null while no factory is registered or after an empty one has been set.
std::unique_ptr<TVLRTFReadHook> VLMakeRTFReadHook() {
  return RTFReadHookFactory() ? RTFReadHookFactory()() : nullptr;
}

// ---------------------------------------------------------------------------

TCustomVLData::TCustomVLData() { CreateItems(); }

void TCustomVLData::CreateItems() {
  // A sharing document has its list handed over by ShareItemsFrom; the
  // virtual ShareItems of a descendant is not known yet here, so a sharing
  // descendant drops this list in its own constructor.
  Items = new TStringList();
  // This flag tells the destructor and ShareItemsFrom that this document may delete the list.
  FOwnsItems = true;
}

TCustomVLData::~TCustomVLData() {
  // Descendants clear in their own destructors while their overrides still
  // exist; what remains is freed here with the base behaviour.
  if (FOwnsItems && Items) {
    // Each checkpoint is deleted directly rather than through FreeCheckpoint, so the chain links
    // and CPCount are left as they are while everything goes away.
    for (Integer i = 0; i < Items->Count(); ++i) {
      auto* item = static_cast<TCustomVLItemInfo*>(Items->GetObject(i));
      if (item && item->Checkpoint) {
        delete item->Checkpoint;
        item->Checkpoint = nullptr;
      }
      delete item;
    }
    Items->Clear();
    delete Items;
  }
  // The pending checkpoint belongs to this document even when Items is borrowed from another one.
  delete NotAddedCP;
  Items = nullptr;
}

// ---------------------------------------------------------------------------
// Settings: a nested document asks its root; a root that does not answer
// them itself gives the published defaults instead of asking itself again.

#define QY_VL_ASK_ROOT(call, fallback)           \
  TCustomVLData* root = GetRootData();          \
  if (root && root != this) return root->call;  \
  return fallback

TVLOptions TCustomVLData::GetOptions() { QY_VL_ASK_ROOT(GetOptions(), TVLOptions()); }
// A root that does not override SetOptions drops the value, because there is nowhere further up to
// send it.
void TCustomVLData::SetOptions(TVLOptions value) {
  TCustomVLData* root = GetRootData();
  if (root && root != this) root->SetOptions(value);
}
TVLFOptions TCustomVLData::GetVLFOptions() { QY_VL_ASK_ROOT(GetVLFOptions(), VLFDefaultOptions); }
void TCustomVLData::SetVLFOptions(TVLFOptions value) {
  TCustomVLData* root = GetRootData();
  if (root && root != this) root->SetVLFOptions(value);
}
TVLRTFOptions TCustomVLData::GetRTFOptions() { QY_VL_ASK_ROOT(GetRTFOptions(), TVLRTFOptions()); }
void TCustomVLData::SetRTFOptions(TVLRTFOptions value) {
  TCustomVLData* root = GetRootData();
  if (root && root != this) root->SetRTFOptions(value);
}
// Unlike the other settings, warnings have a base store: a root without an override keeps them in
// FVLFWarnings. The setter writes to that same field.
TVLFWarnings TCustomVLData::GetVLFWarnings() { QY_VL_ASK_ROOT(GetVLFWarnings(), FVLFWarnings); }
void TCustomVLData::SetVLFWarnings(TVLFWarnings value) {
  TCustomVLData* root = GetRootData();
  if (root && root != this)
    root->SetVLFWarnings(value);
  else
    FVLFWarnings = value;
}
TVLFReaderStyleMode TCustomVLData::GetVLFTextStylesReadMode() {
  QY_VL_ASK_ROOT(GetVLFTextStylesReadMode(), vlf_sInsertMerge);
}
TVLFReaderStyleMode TCustomVLData::GetVLFParaStylesReadMode() {
  QY_VL_ASK_ROOT(GetVLFParaStylesReadMode(), vlf_sInsertMerge);
}
TVLPaletteAction TCustomVLData::GetDoInPaletteMode() { QY_VL_ASK_ROOT(GetDoInPaletteMode(), vlpaDoNothing); }
void* TCustomVLData::GetPalette() { QY_VL_ASK_ROOT(GetPalette(), nullptr); }
void* TCustomVLData::GetLogPalette() { QY_VL_ASK_ROOT(GetLogPalette(), nullptr); }
TVLBiDiMode TCustomVLData::GetBiDiMode() { QY_VL_ASK_ROOT(GetBiDiMode(), vlbdUnspecified); }
String TCustomVLData::GetDelimiters() { QY_VL_ASK_ROOT(GetDelimiters(), String(" .;,:(){}\"/\\<>!?[]")); }
TVLRTFReadHook* TCustomVLData::GetRTFReadProperties() { QY_VL_ASK_ROOT(GetRTFReadProperties(), nullptr); }
TObject* TCustomVLData::GetParentControl() { QY_VL_ASK_ROOT(GetParentControl(), nullptr); }

// The style is found through the parent chain rather than the root. A document with no parent, or
// that is its own parent, has no style, and callers must then fall back to their own defaults.
TVLStyle* TCustomVLData::GetStyle() {
  TCustomVLData* parent = GetParentData();
  return parent && parent != this ? parent->GetStyle() : nullptr;
}

// The base document lies in no parent: it reports item -1 and no location.
void TCustomVLData::GetParentInfo(Integer& itemNo, std::unique_ptr<TVLStoreSubVLData>& location) {
  itemNo = -1;
  location.reset();
}

TVLFStyleMaps* TCustomVLData::GetVLFStyleMaps() { QY_VL_ASK_ROOT(GetVLFStyleMaps(), nullptr); }

// Unlike QY_VL_ASK_ROOT this macro returns nothing, so it only suits void calls. It climbs to the
// absolute root, past any intermediate roots.
#define QY_VL_ASK_ABS_ROOT(call)                   \
  TCustomVLData* root = GetAbsoluteRootData();    \
  if (root && root != this) root->call

// A root that does not override this leaves graphic untouched, so the caller sees no picture
// supplied.
void TCustomVLData::DoVLFPictureNeeded(const String& name, Integer tag,
                                       std::unique_ptr<TGraphic>& graphic) {
  TCustomVLData* root = GetRootData();
  if (root && root != this) root->DoVLFPictureNeeded(name, tag, graphic);
}
void TCustomVLData::DoVLFControlNeeded(const String& name, Integer tag, TObject*& control) {
  TCustomVLData* root = GetRootData();
  if (root && root != this) root->DoVLFControlNeeded(name, tag, control);
}
void TCustomVLData::DoVLFImageListNeeded(Integer imageListTag, TComponent*& imageList) {
  TCustomVLData* root = GetRootData();
  if (root && root != this) root->DoVLFImageListNeeded(imageListTag, imageList);
}
void TCustomVLData::DoItemHint(TCustomVLData* vlData, Integer itemNo, String& hint) {
  QY_VL_ASK_ABS_ROOT(DoItemHint(vlData, itemNo, hint));
}
void TCustomVLData::DoReadHyperlink(const String& target, const String& extras, Integer docFormat,
                                    Integer& styleNo, TCustomVLItemInfo* item) {
  TCustomVLData* root = GetRootData();
  if (root && root != this) root->DoReadHyperlink(target, extras, docFormat, styleNo, item);
}

// ---------------------------------------------------------------------------
// Items

TCustomVLItemInfo* TCustomVLData::GetItem(Integer itemNo) const {
  // There is no range check here; callers must pass an index from 0 to count-1.
  return static_cast<TCustomVLItemInfo*>(Items->GetObject(itemNo));
}

// Linear search by identity; gives -1 when the item is not in this document.
Integer TCustomVLData::GetItemNo(const TCustomVLItemInfo* item) const {
  for (Integer i = 0; i < Items->Count(); ++i)
    if (Items->GetObject(i) == item) return i;
  return -1;
}

// The item continues the last paragraph when its ParaNo is -1 and the last item's GetBoolValue(0)
// is false. In that case it takes that item's ParaNo and is marked same-as-prev. Otherwise it
// starts a paragraph, with ParaNo -1 becoming 0. Example: in an empty document an item with ParaNo
// -1 starts paragraph 0.
void TCustomVLData::AddItem(const AnsiString& textIn, TCustomVLItemInfo* item) {
  AnsiString text = textIn;
  TWipeTextOnExit<char> wipe(text, IsSensitive());
  const Integer count = GetItemCount();
  bool continues = false;
  if (item->ParaNo == -1 && count > 0 && !GetItem(count - 1)->GetBoolValue(0)) {
    item->SetSameAsPrev(true);
    item->ParaNo = GetItem(count - 1)->ParaNo;
    continues = true;
  }
  if (!continues) {
    // A marker is always followed by an item of its own paragraph.
    if (count > 0 && GetItem(count - 1)->StyleNo == vlsListMarker) AddTextItem("", 0, -1);
    item->SetSameAsPrev(false);
    // A line break is set unless AddParagraphMode is on and the item did not already carry one.
    if (item->GetBR() || !AddParagraphMode)
      item->SetBR(true);
    else
      item->SetBR(false);
    if (item->ParaNo == -1) item->ParaNo = 0;
  }
  // A checkpoint carried by the item goes through the pending record. If no record is pending yet,
  // its name, event flag and a copy of its tag are taken and CPCount rises by one. A record
  // already pending takes precedence over the carried one.
  if (TVLCPInfo* carried = item->Checkpoint) {
    if (!NotAddedCP) {
      NotAddedCP = new TVLCPInfo();
      NotAddedCP->Name = carried->Name;
      NotAddedCP->RaiseEvent = carried->RaiseEvent;
      NotAddedCP->Tag = CopyTag(carried->Tag);
      ++CPCount;
    }
    item->Checkpoint = nullptr;
    AttachPendingCheckpoint(item);
  }
  // Inserting may rewrite the text, so it runs before the text is stored. Inserted and marker
  // registration need the item's new index, so they run after AddObject.
  item->UpdatePaletteInfo(GetDoInPaletteMode(), false);
  item->Inserting(this, text, false);
  Integer itemNo = Items->AddObject(text, item);
  item->Inserted(this, itemNo);
  if (item->StyleNo == vlsListMarker) AddMarkerToList(itemNo);
}

void TCustomVLData::AddTextItemTag(const AnsiString& textIn, Integer styleNo, Integer paraNo,
                                   const TVLTag& tag) {
  // The text goes in as Unicode when the resolved style is a Unicode one, and the vlioUnicode
  // option marks the item to match. Tabs become SpacesInTab spaces, or 8 when there is no style.
  // The item is released to AddItem only at the end, so an exception before that point frees it.
  std::unique_ptr<TCustomVLItemInfo> item = VLTextItemClass.Create(this);
  item->StyleNo = styleNo < 0 ? vlsDefStyle : styleNo;
  item->ParaNo = paraNo;
  item->Tag = tag;
  TVLStyle* style = GetStyle();
  bool unicode = false;
  if (style) {
    unicode = style->TextStyles->Items(GetActualStyleNo(item->StyleNo, paraNo))->Unicode;
    if (unicode) item->ItemOptions |= vlioUnicode;
  }
  Integer spaces = style ? style->SpacesInTab : 8;
  AnsiString text = unicode ? ReplaceTabsW(textIn, spaces) : ::ReplaceTabs(textIn, spaces);
  TWipeTextOnExit<char> wipe(text, IsSensitive());
  AddItem(text, item.release());
}

void TCustomVLData::AddTextItem(const AnsiString& text, Integer styleNo, Integer paraNo) {
  AddTextItemTag(text, styleNo, paraNo, TVLTag());
}

void TCustomVLData::AddAnsiTextItemTag(const AnsiString& text, Integer styleNo, Integer paraNo,
                                       const TVLTag& tag) {
  if (styleNo < 0) styleNo = vlsDefStyle;
  Integer lookupPara = paraNo;
  // A ParaNo of -1 will continue the last paragraph, so that paragraph's default style decides
  // whether the ANSI text must be converted. In an empty document, paragraph 0 decides.
  if (lookupPara == -1) lookupPara = GetItemCount() > 0 ? GetItem(GetItemCount() - 1)->ParaNo : 0;
  TVLStyle* style = GetStyle();
  if (style) {
    Integer actual = GetActualStyleNo(styleNo, lookupPara);
    if (style->TextStyles->Items(actual)->Unicode) {
      // The text is converted with the code page of the actual style's charset before it enters a
      // Unicode style.
      AddTextItemTag(AnsiToRawUnicode(text, GetStyleCodePage(actual)), styleNo, paraNo, tag);
      return;
    }
  }
  AddTextItemTag(text, styleNo, paraNo, tag);
}

void TCustomVLData::AddUnicodeTextItemTag(const AnsiString& rawUnicode, Integer styleNo,
                                          Integer paraNo, const TVLTag& tag) {
  if (styleNo < 0) styleNo = vlsDefStyle;
  TVLStyle* style = GetStyle();
  if (style) {
    Integer actual = GetActualStyleNo(styleNo, paraNo);
    if (!style->TextStyles->Items(actual)->Unicode) {
      // The reverse case: raw Unicode entering a non-Unicode style is converted to that style's
      // code page.
      AddTextItemTag(RawUnicodeToAnsi(rawUnicode, GetStyleCodePage(actual)), styleNo, paraNo, tag);
      return;
    }
  }
  AddTextItemTag(rawUnicode, styleNo, paraNo, tag);
}

void TCustomVLData::CheckItemClass(Integer itemNo,
                                   const std::function<bool(const TCustomVLItemInfo*)>& isClass) {
  // Throws EVellumError when the item at itemNo fails the given class test.
  if (!isClass(GetItem(itemNo))) throw EVellumError(errVLInvalidItemInfo);
}

// vlsDefStyle is resolved through the paragraph style's DefStyleNo, and a negative default counts
// as 0. Without a style the answer is 0; any other styleNo is returned unchanged.
Integer TCustomVLData::GetActualStyleNo(Integer styleNo, Integer paraNo) const {
  if (styleNo != vlsDefStyle) return styleNo;
  TVLStyle* style = const_cast<TCustomVLData*>(this)->GetStyle();
  if (!style) return 0;
  Integer def = style->ParaStyles->Items(paraNo)->DefStyleNo;
  return def < 0 ? 0 : def;
}

Integer TCustomVLData::GetItemActualStyle(const TCustomVLItemInfo* item) const {
  return GetActualStyleNo(item->StyleNo, item->ParaNo);
}
Integer TCustomVLData::GetItemStyle(Integer itemNo) const { return GetItemActualStyle(GetItem(itemNo)); }
Integer TCustomVLData::GetItemPara(Integer itemNo) const { return GetItem(itemNo)->ParaNo; }
Byte TCustomVLData::GetItemOptions(Integer itemNo) const { return GetItem(itemNo)->ItemOptions; }
const TVLTag& TCustomVLData::GetItemTag(Integer itemNo) const { return GetItem(itemNo)->Tag; }
TVLCPInfo* TCustomVLData::GetItemCheckpoint(Integer itemNo) const { return GetItem(itemNo)->Checkpoint; }

Integer TCustomVLData::GetItemLength(Integer itemNo) const {
  const TCustomVLItemInfo* item = GetItem(itemNo);
  // A non-text item (StyleNo below 0) counts as one position. For text, TextLength reads the item
  // options, so a Unicode item counts characters, not bytes.
  if (item->StyleNo < 0) return 1;
  return TextLength(Items->Ref(itemNo), item->ItemOptions);
}

// Offsets of a text item run from 1 to length+1, and those of a non-text item from 0 to 1.
// Example: the text "abc" has start offset 1 and end offset 4.
Integer TCustomVLData::GetItemStartOffset(Integer itemNo) const {
  return GetItem(itemNo)->StyleNo >= 0 ? 1 : 0;
}

Integer TCustomVLData::GetItemEndOffset(Integer itemNo) const {
  return GetItem(itemNo)->StyleNo >= 0 ? GetItemLength(itemNo) + 1 : 1;
}

bool TCustomVLData::IsFromNewLine(Integer itemNo) const { return GetItem(itemNo)->IsFromNewLine(); }
bool TCustomVLData::IsParaStart(Integer itemNo) const { return GetItem(itemNo)->IsParaStart(); }

// Throws for an index outside 0..count-1. For an item right after a list marker, the flag is read
// from the marker, which opens that paragraph. The setter below writes to the item itself.
bool TCustomVLData::GetPageBreakBefore(Integer itemNo) const {
  if (itemNo < 0 || itemNo >= GetItemCount()) throw EVellumError(errVLItemRangeError);
  if (itemNo > 0 && GetItem(itemNo - 1)->StyleNo == vlsListMarker)
    return GetItem(itemNo - 1)->GetPageBreakBefore();
  return GetItem(itemNo)->GetPageBreakBefore();
}

void TCustomVLData::SetPageBreakBefore(Integer itemNo, bool value) {
  if (itemNo < 0 || itemNo >= GetItemCount()) throw EVellumError(errVLItemRangeError);
  GetItem(itemNo)->SetPageBreakBefore(value);
}

Integer TCustomVLData::FindControlItemNo(const TObject* control) const {
  // A control that is not a TControl matches no item; otherwise items are asked one by one whether
  // they own it.
  auto* c = dynamic_cast<const TControl*>(control);
  if (!c) return -1;
  for (Integer i = 0; i < GetItemCount(); ++i)
    if (GetItem(i)->OwnsControl(const_cast<TControl*>(c))) return i;
  return -1;
}

Cardinal TCustomVLData::GetStyleCodePage(Integer styleNo) {
  TVLStyle* style = GetStyle();
  if (!style) return 0;
  // Without a style the code page is 0. A negative style number gives the style's default code
  // page.
  if (styleNo < 0) return style->DefCodePage;
  return CharsetToCodePage(style->TextStyles->Items(styleNo)->Charset);
}

Cardinal TCustomVLData::GetStyleLocale(Integer styleNo) {
  TVLStyle* style = GetStyle();
  if (!style || styleNo < 0) return 1024;
  return LanguageToLocale(CharsetToLanguage(style->TextStyles->Items(styleNo)->Charset));
}

Cardinal TCustomVLData::GetDefaultCodePage() {
  TVLStyle* style = GetStyle();
  return style ? style->DefCodePage : 0;
}

void TCustomVLData::Beep() {
  TVLStyle* style = GetStyle();
  // Sounds only when a style exists and has UseSound set.
  if (style && style->UseSound) MessageBeep(0);
}

void TCustomVLData::UpdateItemsPaletteInfo() {
  // A document that shares another's list leaves those items alone.
  if (ShareItems()) return;
  for (Integer i = 0; i < GetItemCount(); ++i) GetItem(i)->UpdatePaletteInfo(GetDoInPaletteMode(), false);
}

// ---------------------------------------------------------------------------
// Freeing

void TCustomVLData::FreeItem(TCustomVLItemInfo* item, bool clearing) {
  // A marker leaves the marker list first. A checkpoint is unlinked from the chain and counted
  // down before the item is deleted.
  if (!item) return;
  if (item->StyleNo == vlsListMarker) RemoveMarkerFromList(item, clearing);
  if (TVLCPInfo* cp = item->Checkpoint) {
    item->Checkpoint = nullptr;
    FreeCheckpoint(cp, true, true);
  }
  delete item;
}

void TCustomVLData::NotifyControlItem(TVLControlAction action, Integer itemNo, TCustomVLItemInfo* item) {
  if (auto* ctrl = dynamic_cast<TVLControlItemInfo*>(item)) DoControlAction(action, itemNo, ctrl->Control);
}

void TCustomVLData::FreeItemAt(Integer itemNo, bool clearing) {
  TCustomVLItemInfo* item = GetItem(itemNo);
  AnsiString text = Items->Get(itemNo);
  // Listeners and the control owner hear about the item while it is still whole. The slot is then
  // nulled before the delete, so the list never names a freed object; the entry itself stays for
  // the caller to remove.
  ItemAction(vliaDestroying, item, text, this);
  NotifyControlItem(vlcaDestroy, itemNo, item);
  Items->PutObject(itemNo, nullptr);
  FreeItem(item, clearing);
}

namespace {

// Ends a string list update on every path.
class TUpdateGuard {
public:
  explicit TUpdateGuard(TStringList* list) : FList(list) { FList->BeginUpdate(); }
  ~TUpdateGuard() { FList->EndUpdate(); }

private:
  TStringList* FList;
};

}  // namespace

// Nothing is done for a sharing document or a start out of range. The count is cut to what
// remains: start 2 with count 10 in a five-item list frees three items. Every item is freed before
// any entry is removed, so indexes stay valid during the first pass.
void TCustomVLData::DeleteItems(Integer firstItemNo, Integer count) {
  if (ShareItems() || firstItemNo < 0 || firstItemNo >= GetItemCount()) return;
  count = std::min(count, GetItemCount() - firstItemNo);
  if (count <= 0) return;
  TUpdateGuard guard(Items);
  for (Integer i = firstItemNo; i < firstItemNo + count; ++i) FreeItemAt(i, false);
  for (Integer i = 0; i < count; ++i) Items->Delete(firstItemNo);
}

void TCustomVLData::InsertItemBlock(Integer index,
                                    const std::vector<std::pair<AnsiString, TCustomVLItemInfo*>>& items) {
  if (items.empty()) return;
  // Example: for list A B C, index 1 and block X Y, the tail is taken as C B. A then receives X Y,
  // and the reversed tail gives A X Y B C.
  index = std::clamp(index, 0, GetItemCount());
  TUpdateGuard guard(Items);
  // The string list inserts one entry at a time; taking the tail off its end
  // and appending everything makes the block one move of the tail.
  std::vector<std::pair<AnsiString, TObject*>> tail;
  tail.reserve(static_cast<size_t>(GetItemCount() - index));
  for (Integer i = GetItemCount() - 1; i >= index; --i) {
    tail.emplace_back(Items->Get(i), Items->GetObject(i));
    Items->Delete(i);
  }
  // Long: the work's owner is told now and then (it cannot stop here).
  const Int64 n = static_cast<Int64>(items.size());
  for (Int64 k = 0; k < n; ++k) {
    // The callback fires after every 4096 items: at k = 4095, 8191 and so on.
    if (OnWork && k % 4096 == 4095) OnWork(k, n);
    Items->AddObject(items[static_cast<size_t>(k)].first, items[static_cast<size_t>(k)].second);
  }
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) Items->AddObject(it->first, it->second);
}

// The range is inclusive and clamped to the list. Only entries leave the list; nothing here frees
// their objects. The tail is lifted off and put back so each removal happens at the list's end.
void TCustomVLData::DeleteItemBlock(Integer first, Integer last) {
  first = std::max(first, 0);
  last = std::min(last, GetItemCount() - 1);
  if (last < first) return;
  TUpdateGuard guard(Items);
  std::vector<std::pair<AnsiString, TObject*>> tail;
  tail.reserve(static_cast<size_t>(GetItemCount() - last - 1));
  for (Integer i = GetItemCount() - 1; i > last; --i) {
    tail.emplace_back(Items->Get(i), Items->GetObject(i));
    Items->Delete(i);
  }
  for (Integer i = last; i >= first; --i) Items->Delete(i);
  for (auto it = tail.rbegin(); it != tail.rend(); ++it) Items->AddObject(it->first, it->second);
}

void TCustomVLData::Clear() {
  // Clear may run inside another Clear. The clearing flag is then dropped only by the outermost
  // call, which saw it unset on entry.
  const Cardinal state = GetState();
  const bool wasClearing = (state & vlstClearing) != 0;
  SetState((state | vlstClearing) & ~(vlstClearReset1 | vlstClearReset2));
  struct TRestore {
    TCustomVLData* Self;
    bool WasClearing;
    ~TRestore() {
      if (!WasClearing) Self->SetState(Self->GetState() & ~vlstClearing);
    }
  } restore{this, wasClearing};
  if (!ShareItems()) {
    TUpdateGuard guard(Items);
    // The markers leave their list together: one by one, each would be
    // looked up and erased from the list's front.
    if (TVLMarkerList* list = GetMarkers(false)) {
      std::unordered_set<const TCustomVLItemInfo*> markers;
      for (Integer i = 0; i < GetItemCount(); ++i)
        if (GetItem(i)->StyleNo == vlsListMarker) markers.insert(GetItem(i));
      // DeleteMany gives the first list position affected, or a negative value when nothing was
      // removed. An empty list is destroyed; otherwise the markers from that position on are
      // renumbered.
      const Integer from = list->DeleteMany(markers);
      // A cell's markers leave the document's list: those after them count
      // without them.
      if (list->Count() == 0) DestroyMarkers();
      else if (from >= 0) list->RecalcFrom(from, GetStyle());
    }
    // Items are freed in clearing mode, and only afterwards are all entries removed at once.
    for (Integer i = 0; i < GetItemCount(); ++i) FreeItemAt(i, true);
    Items->Clear();
  }
  // Each item's checkpoint was already freed with its item. Only the pending record remains, and
  // it is not in the chain, so it is freed without unlinking and the chain ends are reset.
  if (NotAddedCP) FreeCheckpoint(NotAddedCP, false, true);
  FirstCP = LastCP = nullptr;
  if (TStringList* props = GetDocProperties()) props->Clear();
}

// An index out of range means the last item. The paragraph start is searched backwards, and its
// ParaNo is copied forward up to the next start. Example: with items 0 (start, para 2), 1, 2 and 3
// (start), itemNo 2 gives items 1 and 2 para 2.
void TCustomVLData::NormalizeParaNo(Integer itemNo) {
  const Integer count = GetItemCount();
  if (count == 0) return;
  if (itemNo >= count || itemNo < 0) itemNo = count - 1;
  Integer first = itemNo;
  while (first > 0 && !GetItem(first)->IsParaStart()) --first;
  const Integer paraNo = GetItem(first)->ParaNo;
  for (Integer i = first + 1; i < count && !GetItem(i)->IsParaStart(); ++i) GetItem(i)->ParaNo = paraNo;
}

void TCustomVLData::GetSaveRange(bool selectionOnly, Integer& startItemNo, Integer& endItemNo,
                                 Integer& startOffs, Integer& endOffs, Integer& startPart,
                                 Integer& endPart) {
  // The base ignores selectionOnly and gives the whole document. An empty one yields items -1.
  // Example: a last item "abc" gives endOffs 4, and a picture as the last item gives 1.
  startPart = endPart = 0;
  if (GetItemCount() == 0) {
    startItemNo = endItemNo = -1;
    startOffs = endOffs = 0;
    return;
  }
  startItemNo = 0;
  startOffs = GetItemStartOffset(0);
  endItemNo = GetItemCount() - 1;
  endOffs = GetItemEndOffset(endItemNo);
}

bool TCustomVLData::GetNextFileName(const String& prefix, const String& path, const String& ext,
                                    Integer& counter, bool overwriteFiles, String& fileName) {
  // Bounded so that a folder of read-only files cannot keep it looping.
  for (Integer tries = 0; tries < 1000000; ++tries) {
    // The counter rises before each try, so counter 0 with path "p/", prefix "img" and ext ".png"
    // tries "p/img1.png" first. On success the counter keeps the number used.
    ++counter;
    fileName = path + prefix + std::to_string(counter) + ext;
    if (!FileExists(fileName)) return true;
    if (overwriteFiles && !FileIsReadOnly(fileName)) return true;
  }
  return false;
}

void TCustomVLData::ShareItemsFrom(TCustomVLData* source) {
  // Only a sharing document adopts another list. Clear runs first, and with ShareItems true it
  // frees no items. The document's own list is deleted only when it owns one, and the adopted list
  // stays the source's.
  if (!ShareItems()) return;
  Clear();
  if (FOwnsItems) {
    delete Items;
    FOwnsItems = false;
  }
  Items = source->Items;
}

// ---------------------------------------------------------------------------
// Checkpoints

void TCustomVLData::UpdateCPItemNumbers() {
  // The scan stops once CPCount checkpoints have been numbered, so a count higher than the chain's
  // real length means a full pass.
  if (CPCount == 0) return;
  Integer found = 0;
  for (Integer i = 0; i < GetItemCount() && found < CPCount; ++i)
    if (TVLCPInfo* cp = GetItem(i)->Checkpoint) {
      cp->ItemNo = i;
      ++found;
    }
}

// Item numbers are refreshed first. The walk depends on the chain being ordered by ItemNo, and it
// gives the last checkpoint whose item comes before itemNo, or null.
TVLCPInfo* TCustomVLData::FindCPBeforeItem(Integer itemNo) {
  UpdateCPItemNumbers();
  if (!FirstCP || FirstCP->ItemNo >= itemNo) return nullptr;
  TVLCPInfo* cp = FirstCP;
  while (cp->Next && cp->Next->ItemNo < itemNo) cp = cp->Next;
  return cp;
}

void TCustomVLData::RelinkCheckpoints() {
  FirstCP = LastCP = nullptr;
  for (Integer i = 0; i < GetItemCount(); ++i) {
    TVLCPInfo* cp = GetItem(i)->Checkpoint;
    if (!cp) continue;
    cp->ItemNo = i;
    cp->Next = nullptr;
    cp->Prev = LastCP;
    if (LastCP)
      LastCP->Next = cp;
    else
      FirstCP = cp;
    LastCP = cp;
  }
}

// The checkpoint is inserted in item order. A checkpoint that ties with an existing ItemNo goes
// after it, because the end test uses >= and the middle walk uses <=. CPCount is left for the
// caller.
void TCustomVLData::LinkCheckpoint(TVLCPInfo* cp, Integer itemNo) {
  if (itemNo == -1 || !cp) return;
  UpdateCPItemNumbers();
  cp->Next = cp->Prev = nullptr;
  cp->ItemNo = itemNo;
  if (!FirstCP) {
    FirstCP = LastCP = cp;
  } else if (itemNo < FirstCP->ItemNo) {
    cp->Next = FirstCP;
    FirstCP->Prev = cp;
    FirstCP = cp;
  } else if (itemNo >= LastCP->ItemNo) {
    cp->Prev = LastCP;
    LastCP->Next = cp;
    LastCP = cp;
  } else {
    TVLCPInfo* after = FirstCP;
    while (after->Next && after->Next->ItemNo <= itemNo) after = after->Next;
    cp->Next = after->Next;
    cp->Prev = after;
    if (after->Next) after->Next->Prev = cp;
    after->Next = cp;
  }
}

void TCustomVLData::UnlinkCheckpoint(TVLCPInfo* cp, bool decCount) {
  if (!cp) return;
  // Clearing ItemInfo detaches the record from its item; the item's own Checkpoint pointer is not
  // touched here.
  cp->ItemInfo = nullptr;
  if (FirstCP == cp) FirstCP = cp->Next;
  if (LastCP == cp) LastCP = cp->Prev;
  if (cp->Prev) cp->Prev->Next = cp->Next;
  if (cp->Next) cp->Next->Prev = cp->Prev;
  cp->Next = cp->Prev = nullptr;
  if (decCount) --CPCount;
}

void TCustomVLData::FreeCheckpoint(TVLCPInfo*& cp, bool unlink, bool decCount) {
  TVLCPInfo* doomed = cp;  // cp may be NotAddedCP itself
  if (!doomed) return;
  if (unlink) UnlinkCheckpoint(doomed, false);
  // Setting NotAddedCP to null would also null cp when the two alias, which is why the pointer was
  // copied into doomed first.
  if (doomed == NotAddedCP) NotAddedCP = nullptr;
  delete doomed;
  cp = nullptr;
  if (decCount) --CPCount;
}

// The record is appended at the chain's end. That is right only for an item that will become the
// last, as in AddItem, which calls this before adding the item. ItemNo is left for
// UpdateCPItemNumbers.
void TCustomVLData::AttachPendingCheckpoint(TCustomVLItemInfo* item) {
  if (!NotAddedCP) return;
  TVLCPInfo* cp = NotAddedCP;
  NotAddedCP = nullptr;
  cp->Next = nullptr;
  cp->Prev = LastCP;
  if (LastCP)
    LastCP->Next = cp;
  else
    FirstCP = cp;
  LastCP = cp;
  cp->ItemInfo = item;
  item->Checkpoint = cp;
}

void TCustomVLData::MoveItemsFrom(TCustomVLData* source) {
  if (!source) return;
  // Throws when the two documents store tags differently, before anything moves.
  if (TagsArePChars() != source->TagsArePChars()) throw EVellumError(errVLTagsTypesMismatch);
  // The source's markers are registered here as their items arrive. A
  // source that shares a list (a table cell: the document's) takes them out
  // of it first, nested cells' too: the list must not name items another
  // document may free.
  TVLMarkerList* list = source->GetMarkers(false);
  if (list && list == GetMarkers(false)) {
    // Both count in one list (a cell and its editor): the markers keep
    // their places in it.
  } else if (list) {
    std::unordered_set<const TCustomVLItemInfo*> moving;
    // Markers inside sub-documents of the moved items are gathered too, so the shared list loses
    // every marker leaving with the source.
    std::function<void(TCustomVLData*)> collect = [&](TCustomVLData* data) {
      for (Integer i = 0; i < data->GetItemCount(); ++i) {
        TCustomVLItemInfo* item = data->GetItem(i);
        if (item->StyleNo == vlsListMarker) moving.insert(item);
        std::unique_ptr<TVLStoreSubVLData> state;
        for (TCustomVLData* sub = item->GetSubVLData(state, 0); sub && state; sub = item->GetSubVLData(state, 4))
          collect(sub);
      }
    };
    collect(source);
    const Integer from = list->DeleteMany(moving);
    source->DestroyMarkers();
    // A list the source shares stays (the document's, for a cell going to
    // its editor): its markers after the moved ones count without them, as
    // they would read back.
    if (from >= 0 && source->GetMarkers(false) == list && list->Count() > 0) list->RecalcFrom(from, source->GetStyle());
  } else {
    source->DestroyMarkers();
  }
  for (Integer i = 0; i < source->GetItemCount(); ++i) {
    TCustomVLItemInfo* item = source->GetItem(i);
    // A continuing item gets ParaNo -1, so AddItem sees it continue this document's last paragraph
    // rather than keep the source's number.
    if (item->GetSameAsPrev()) item->ParaNo = -1;
    AddItem(source->Items->Get(i), item);
  }
  // The moved items received records of their own; the source's old chain
  // is released here.
  for (TVLCPInfo* cp = source->FirstCP; cp;) {
    TVLCPInfo* next = cp->Next;
    delete cp;
    cp = next;
  }
  // A trailing checkpoint of the source is kept when this document has none.
  if (source->NotAddedCP) {
    if (!NotAddedCP) {
      NotAddedCP = source->NotAddedCP;
      ++CPCount;
    } else {
      delete source->NotAddedCP;
    }
  }
  // Entries are dropped before Clear, so Clear frees none of the items that now belong here.
  // Zeroing the chain and the count keeps Clear from touching records already deleted or handed
  // over.
  source->Items->Clear();
  source->FirstCP = source->LastCP = source->NotAddedCP = nullptr;
  source->CPCount = 0;
  source->Clear();
}

void TCustomVLData::NotifyItemsInserting(TCustomVLData* vlData, bool safe) {
  for (Integer i = 0; i < GetItemCount(); ++i) {
    AnsiString text = Items->Get(i);
    // Each item may rewrite its text for the receiving document, and the result is stored back in
    // place.
    GetItem(i)->Inserting(vlData, text, safe);
    Items->Put(i, text);
  }
}

bool TCustomVLData::CanConcateItems(Integer itemNo, TCustomVLItemInfo* item1,
                                    TCustomVLItemInfo* item2, bool ignoreParaBreak) {
  if (!item1 || !item2) return false;
  const bool empty1 = Items->Ref(itemNo).empty();
  // At the last item there is no follower, so its emptiness counts as false.
  const bool empty2 = itemNo + 1 < GetItemCount() && Items->Ref(itemNo + 1).empty();
  return CanJoinTexts(item1, item2, empty1, empty2, ignoreParaBreak);
}

bool TCustomVLData::CanJoinTexts(TCustomVLItemInfo* item1, TCustomVLItemInfo* item2, bool empty1, bool empty2,
                                 bool ignoreParaBreak) {
  if (!item1 || !item2 || item1->StyleNo < 0 || item2->StyleNo < 0) return false;
  // Two text items join when either is empty and the second continues the paragraph or the break
  // is ignored, whatever their styles. Otherwise they need the same StyleNo, a continuation, equal
  // Unicode-ness, hint and tag, no checkpoint on the second, and an unprotected style. Example:
  // "ab" in style 1 followed by "" in style 2 joins.
  if ((empty1 || empty2) && (ignoreParaBreak || item2->GetSameAsPrev())) return true;
  if (item1->StyleNo != item2->StyleNo) return false;
  if (!item2->GetSameAsPrev() && !ignoreParaBreak) return false;
  TVLStyle* style = GetStyle();
  const Integer s1 = GetItemActualStyle(item1), s2 = GetItemActualStyle(item2);
  if (style && style->TextStyles->Items(s1)->Unicode != style->TextStyles->Items(s2)->Unicode)
    return false;
  if (item1->Hint != item2->Hint || !AreTagsEqual(item1->Tag, item2->Tag) || item2->Checkpoint)
    return false;
  if (empty1 || empty2 || !style) return true;
  const TVLProtectOptions prot = style->TextStyles->Items(s1)->Protection;
  return !prot.Contains(vlprModifyProtect) && !prot.Contains(vlprConcateProtect);
}

void TCustomVLData::ConcateItems(Integer first, Integer last) {
  if (first < 0) first = 0;
  if (last >= GetItemCount()) last = GetItemCount() - 1;
  if (last <= first) return;
  // From the end back, each item asked to join the run that follows it (the
  // run's text empty or not, as if joined already). A run's text is put
  // together once, when nothing before it joins, and the joined entries
  // leave the list in one pass: joined one by one, a run's text was copied
  // and the list's tail moved for every item.
  std::vector<int> joined;
  // runEnd is the last index of the run now being built backwards, and runEmpty tells whether all
  // of its text is empty.
  Integer runEnd = last;
  bool runEmpty = Items->Ref(last).empty();
  const auto closeRun = [&](Integer head) {
    // The texts of the run's entries are still in the list even when their objects were freed,
    // since entries are deleted only at the end.
    if (head == runEnd) return;
    size_t size = 0;
    for (Integer k = head; k <= runEnd; ++k) size += Items->Ref(k).size();
    AnsiString text;
    text.reserve(size);
    for (Integer k = head; k <= runEnd; ++k) text += Items->Ref(k);
    Items->Put(head, text);
  };
  for (Integer i = last; i > first; --i) {
    TCustomVLItemInfo* prev = GetItem(i - 1);
    TCustomVLItemInfo* item = GetItem(i);
    const bool prevEmpty = Items->Ref(i - 1).empty();
    if (!CanJoinTexts(prev, item, prevEmpty, runEmpty, false)) {
      closeRun(i);
      runEnd = i - 1;
      runEmpty = prevEmpty;
      continue;
    }
    // Example: "ab" style 1, then "" style 2, then "cd" style 1, each continuing the previous one.
    // At i=2 the empty item takes style 1 and "cd" is freed. At i=1 it joins "ab". closeRun(0)
    // then stores "abcd" and entries 1 and 2 go.
    if (prevEmpty && !runEmpty) {
      // The joined text keeps its own style and encoding; the empty item
      // contributed only its place.
      prev->StyleNo = item->StyleNo;
      prev->ItemOptions = static_cast<Byte>((prev->ItemOptions & ~vlioUnicode) | (item->ItemOptions & vlioUnicode));
      prev->Tag = item->Tag;
      prev->Hint = item->Hint;
    }
    runEmpty = prevEmpty && runEmpty;
    Items->PutObject(i, nullptr);
    FreeItem(item, false);
    joined.push_back(i);
  }
  closeRun(first);
  // Indexes were gathered from the end back; they are reversed into ascending order for
  // DeleteMany.
  std::reverse(joined.begin(), joined.end());
  Items->DeleteMany(joined);
}

Byte TCustomVLData::LoadRTF(const String& fileName) {
  TVLRTFReadHook* reader = GetRTFReadProperties();
  if (!reader) return VLRTFNoReader;
  // The index of the last item before reading, or -1 in an empty document, lets the reader's first
  // item join it. Without a reader VLRTFNoReader is returned and nothing changes.
  const Integer before = GetItemCount() - 1;
  Byte result = reader->ReadFromFile(fileName, this);
  ConcateItems(before, GetItemCount() - 1);
  return result;
}

Byte TCustomVLData::LoadRTFFromStream(TStream& stream) {
  TVLRTFReadHook* reader = GetRTFReadProperties();
  if (!reader) return VLRTFNoReader;
  const Integer before = GetItemCount() - 1;
  Byte result = reader->ReadFromStream(stream, this);
  ConcateItems(before, GetItemCount() - 1);
  return result;
}

// ---------------------------------------------------------------------------
// A document of its own

TVLDocumentData::TVLDocumentData(TVLStyle* style) : Style(style) {}

TVLDocumentData::~TVLDocumentData() {
  // The items are cleared in this destructor, while this class's overrides still exist. The marker
  // list is released only afterwards, because clearing still removes markers from it.
  Clear();
  FMarkers.reset();
}

// A standalone document reads RTF through the hook registered with VLRegisterRTFReadHook, which
// may be null.
TVLRTFReadHook* TVLDocumentData::GetRTFReadProperties() { return VLGetRTFReadHook(); }

void TVLDocumentData::ReleaseVLFStyleMaps() {
  FStyleMaps.Text.reset();
  FStyleMaps.Para.reset();
  FStyleMaps.List.reset();
}

TVLMarkerList* TVLDocumentData::GetMarkers(bool allowCreate) {
  // The list is created only when asked for with allowCreate; plain lookups give null until then.
  if (!FMarkers && allowCreate) FMarkers = std::make_unique<TVLMarkerList>();
  return FMarkers.get();
}

void TVLDocumentData::DestroyMarkers() { FMarkers.reset(); }

void TVLDocumentData::DoVLFPictureNeeded(const String& name, Integer tag,
                                         std::unique_ptr<TGraphic>& graphic) {
  // With no handler set, graphic stays as passed, so no picture is supplied.
  if (OnVLFPictureNeeded) OnVLFPictureNeeded(this, name, tag, graphic);
}

void TVLDocumentData::DoVLFControlNeeded(const String& name, Integer tag, TObject*& control) {
  if (OnVLFControlNeeded) OnVLFControlNeeded(this, name, tag, control);
}

void TVLDocumentData::DoVLFImageListNeeded(Integer imageListTag, TComponent*& imageList) {
  if (OnVLFImageListNeeded) OnVLFImageListNeeded(this, imageListTag, imageList);
}

void TVLDocumentData::DoControlAction(TVLControlAction action, Integer itemNo, TObject* control) {
  if (OnControlAction) OnControlAction(this, action, itemNo, control);
}
