/*
 * Wraps a formatted document (FData) in a scrolling window control: content, file, paint, mouse
 * and key calls are passed on to the data, and the control adds its background, palette handling,
 * an auto-scroll timer, drag and drop, the primary-selection offer and a guard against saving a
 * half-loaded document. FLoadFailed, set by the loaders and reset by Clear, makes every
 * whole-document save return false. MouseDown, MouseMove and MouseUp share FDragArmed and
 * FPressPoint to tell a click on the selection from a drag, and MouseMove sets the AutoScrollDX/DY
 * steps that each timer tick scrolls by. FMouseMoveDepth keeps GenerateMouseMove from starting a
 * move inside another one. The data is created before Init, and the destructor stops the timer and
 * clears the document before the data goes.
 */
#include "richtext/view/Vellum.h"

#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/Menus.h"
#include "richtext/model/VLItem.h"
#include "richtext/model/VLUni.h"
#include "richtext/view/VLCopy.h"
#include "richtext/view/VLMessages.h"
#include "richtext/view/VLSearch.h"

#include <algorithm>

// Creates the standard document data before Init, so the overrides Init reaches, which test FData,
// find it in place.
TCustomVellum::TCustomVellum(TComponent* owner) : TVLScroller(owner) {
  FData = std::make_unique<TVellumVLData>(this);
  Init();
}

// makeData supplies the document data (possibly a derived kind) and receives this control to
// attach it to.
TCustomVellum::TCustomVellum(TComponent* owner,
                             const std::function<std::unique_ptr<TVellumVLData>(TCustomVellum*)>& makeData)
    : TVLScroller(owner) {
  FData = makeData(this);
  Init();
}

void TCustomVellum::Init() {
  DocProperties = std::make_unique<TStringList>();
  FBackground = std::make_unique<TVLBackground>(true);
  // A change to the background image recomputes FullRedraw and the palette state through
  // BackgroundChanged.
  FBackground->Image->OnChange = [this](TObject*) { BackgroundChanged(); };
  FAutoScrollTimer = std::make_unique<TTimer>(nullptr);
  FAutoScrollTimer->SetEnabled(false);
  // Each tick scrolls by the AutoScrollDX/DY steps that MouseMove computes from the pointer's
  // position.
  FAutoScrollTimer->OnTimer = [this](TObject*) { AutoScrollTick(); };
  // With clNone, GetEffectiveColor falls back to the style's color, then to clWindow.
  SetColor(clNone);
  SetBounds(GetLeft(), GetTop(), 100, 40);
  SetBorderStyle(bsSingle);
  // Tab reaches the control, which moves among the document's hyperlinks.
  WantTabs = TabNavigation != vltnNone;
  CreateWnd();
}

TCustomVellum::~TCustomVellum() {
  // Set first: DoEnter, which can still run while the control is destroyed, then skips its
  // invalidation.
  FDestroying = true;
  // The style must not notify a control that is going away.
  if (FStyle) FStyle->RemoveFreeNotification(this);
  // The timer is stopped while FData still exists, since stopping clears a state flag on the data
  // and ticks would scroll it.
  StopAutoScrollTimer();
  // The document goes whatever clearing it asks for (memory may be
  // exhausted): no destructor lets an exception out.
  try {
    Clear();
  } catch (...) {
  }
  // Released last, after Clear has used it.
  FData.reset();
}

// The old style's free notification is removed and the new one's added, so Notification clears
// FStyle if the style is destroyed first.
void TCustomVellum::SetStyle(TVLStyle* value) {
  if (FStyle) FStyle->RemoveFreeNotification(this);
  FStyle = value;
  if (FStyle) FStyle->FreeNotification(this);
  if (Options.Contains(vloFormatInvalidate)) Invalidate();
}

void TCustomVellum::SetVSmallStep(Integer value) {
  // Keeps the vertical range inside a 16-bit thumb position.
  if (value <= 0 || (FData && FData->DocumentHeight / value >= 32001)) return;
  TVLScroller::SetVSmallStep(value);
}

void TCustomVellum::SetBiDiMode(TVLBiDiMode value) {
  // No reformat when the direction is unchanged.
  if (value == GetBiDiMode()) return;
  TVLScroller::SetBiDiMode(value);
  Format();
}

void TCustomVellum::Notification(TComponent* component, TOperation operation) {
  TVLScroller::Notification(component, operation);
  // The drawing lines were laid out with the style that is now gone; Paint shows the no-style
  // notice until a style is set again.
  if (operation == opRemove && component == FStyle) {
    FStyle = nullptr;
    FData->ClearDrawLines();
  }
}

// The background image is taken to be a bitmap.
TBitmap* TCustomVellum::GetBackgroundBitmap() const { return static_cast<TBitmap*>(FBackground->Image.get()); }

void TCustomVellum::SetBackgroundBitmap(const TBitmap* value) {
  TBitmap* bitmap = GetBackgroundBitmap();
  // A null value empties the bitmap (size 0×0) rather than removing it.
  if (value)
    bitmap->Assign(value);
  else
    bitmap->SetSize(0, 0);
  BackgroundChanged();
}

TBackgroundStyle TCustomVellum::GetBackgroundStyle() const { return FBackground->Style; }

void TCustomVellum::SetBackgroundStyle(TBackgroundStyle value) {
  FBackground->Style = value;
  BackgroundChanged();
}

void TCustomVellum::BackgroundChanged() {
  // While a VLF load fills the bitmap, notices are held back; LoadVLFFromStream calls this once
  // afterwards.
  if (!FData || FData->UpdatingBackground) return;
  // A background that scrolling cannot shift makes every scroll a full repaint, and RefreshNested
  // then repaints the cell editor too.
  FullRedraw = FBackground->ScrollRequiresFullRedraw();
  FBackground->UpdatePaletted(DoInPaletteMode);
  if (Options.Contains(vloFormatInvalidate)) Invalidate();
}

void TCustomVellum::UpdatePaletteInfo() {
  FData->UpdateItemsPaletteInfo();
  FBackground->UpdatePaletted(DoInPaletteMode);
  Invalidate();
}

void TCustomVellum::SetDoInPaletteMode(TVLPaletteAction value) {
  if (value == DoInPaletteMode) return;
  DoInPaletteMode = value;
  UpdatePaletteInfo();
}

// The control's own color comes first, then the style's color, then clWindow.
TColor TCustomVellum::GetEffectiveColor() const {
  if (GetColor() != clNone) return GetColor();
  if (FStyle) return FStyle->Color;
  return clWindow;
}

// The hook is made once, on first use; if making it yields none, the shared VLGetRTFReadHook is
// returned, and the RTF loaders test that for null.
TVLRTFReadHook* TCustomVellum::GetRTFReadProperties() {
  if (!FRTFReadProperties) FRTFReadProperties = VLMakeRTFReadHook();
  return FRTFReadProperties ? FRTFReadProperties.get() : VLGetRTFReadHook();
}

// ---- content ----------------------------------------------------------------------------

void TCustomVellum::Format() {
  // Without a style or with a zero step there is nothing to lay out.
  if (VSmallStep == 0 || !FStyle) return;
  FData->Format(false, true, false, 0, FData->GetCanvas(), false, true);
  if (Options.Contains(vloFormatInvalidate)) Invalidate();
}

// Drawing lines go before the items, and an empty document may be saved again.
void TCustomVellum::Clear() {
  ClearDrawLines();
  FData->Clear();
  FLoadFailed = false;
}

void TCustomVellum::ClearDrawLines() {
  // The timer would scroll across drawing lines that are being removed.
  StopAutoScrollTimer();
  FData->ClearDrawLines();
}

void TCustomVellum::Deselect() { FData->Deselect(nullptr, true); }

void TCustomVellum::SelectAll() {
  // The whole document is selected, cells included: an open cell editor
  // gives its cell its items back.
  DestroyInplaceEditor();
  // A block of cells selected goes, as the table stops being the active
  // item: the caret then stands at the selection's end, not at the table.
  if (FData->ActiveItem) FData->SetActiveItem(nullptr);
  // Runs after the active item is cleared, so the caret lands at the end of the whole selection.
  FData->SelectAll();
  // An editor's caret goes to the selection's end, as for any selection.
  FData->SelectionChanged();
  Invalidate();
}

bool TCustomVellum::SelectionExists() { return FData->SelectionExists(true, true); }

void TCustomVellum::GetSelectionBounds(Integer& startItemNo, Integer& startItemOffs, Integer& endItemNo,
                                       Integer& endItemOffs, bool normalize) {
  FData->GetSelectionBounds(startItemNo, startItemOffs, endItemNo, endItemOffs, normalize);
}

void TCustomVellum::SetSelectionBounds(Integer startItemNo, Integer startItemOffs, Integer endItemNo,
                                       Integer endItemOffs) {
  // Text selected is what the next key works on: a block of cells selected
  // beside it goes, and the caret follows the text, not the block's table.
  if (FData->ActiveItem && FData->ActiveItem->PartiallySelected() && !GetInplaceEditor())
    FData->SetActiveItem(nullptr);
  FData->SetSelectionBounds(startItemNo, startItemOffs, endItemNo, endItemOffs);
  Invalidate();
}

// The editor's rectangle is already in screen coordinates, so it is returned as is.
TRect TCustomVellum::GetSelectionRect() {
  // While a cell is edited, its editor holds the selection.
  if (auto* inner = dynamic_cast<TCustomVellum*>(GetInplaceEditor())) return inner->GetSelectionRect();
  TRect r = FData->GetSelectionRect();
  // Both corners are converted separately, turning the data's client rectangle into a screen one.
  const TPoint a = ClientToScreen(r.TopLeft()), b = ClientToScreen(r.BottomRight());
  return TRect(a.X, a.Y, b.X, b.Y);
}

TGraphic* TCustomVellum::GetSelectedImage() { return VLGetSelectedImage(*FData); }
String TCustomVellum::GetSelText() { return WideToUtf8(VLGetSelText(*FData)); }
WideString TCustomVellum::GetSelTextW() { return VLGetSelText(*FData); }

void TCustomVellum::AddTextItem(const String& text, Integer styleNo, Integer paraNo) {
  // Text arrives as UTF-8; the item keeps it in its style's encoding.
  TVLStyle* style = FStyle;
  const WideString w = Utf8ToWide(text);
  // A Unicode style keeps the raw UTF-16 bytes; any other style gets the text converted to the
  // code page of styleNo.
  if (style && style->TextStyles->Items(styleNo)->Unicode)
    FData->AddUnicodeTextItemTag(WideStringToRawUnicode(w), styleNo, paraNo, TVLTag());
  else
    FData->AddTextItem(RawUnicodeToAnsi(WideStringToRawUnicode(w), FData->GetStyleCodePage(styleNo)), styleNo,
                       paraNo);
}

void TCustomVellum::AddItem(const AnsiString& text, TCustomVLItemInfo* item) { FData->AddItem(text, item); }
Integer TCustomVellum::ItemCount() const { return FData->GetItemCount(); }

String TCustomVellum::GetItemTextUtf8(Integer itemNo) const {
  TCustomVLItemInfo* item = FData->GetItem(itemNo);
  // Items with a negative StyleNo hold no text and give an empty string.
  if (item->StyleNo < 0) return String();
  const AnsiString raw = FData->GetItemTextA(itemNo);
  if (item->IsUnicode()) return WideToUtf8(RawUnicodeToWideString(raw));
  // Non-Unicode text is decoded with the code page of the item's actual style, then re-encoded as
  // UTF-8.
  return WideToUtf8(RawUnicodeToWideString(AnsiToRawUnicode(raw, FData->GetStyleCodePage(FData->GetItemActualStyle(item)))));
}
TCustomVLItemInfo* TCustomVellum::GetItem(Integer itemNo) const { return FData->GetItem(itemNo); }

bool TCustomVellum::GetItemCoords(Integer itemNo, Integer& left, Integer& top) {
  const Integer n = FData->GetItem(itemNo)->DrawItemNo;
  // An item without a valid drawing item gives false and leaves left and top untouched.
  if (n < 0 || n >= FData->DrawItems.Count()) return false;
  left = FData->DrawItems[n]->Left;
  top = FData->DrawItems[n]->Top;
  return true;
}

Integer TCustomVellum::GetItemStartOffset(Integer itemNo) const { return FData->GetItemStartOffset(itemNo); }
Integer TCustomVellum::GetItemEndOffset(Integer itemNo) const { return FData->GetItemEndOffset(itemNo); }
Integer TCustomVellum::GetDocumentHeight() const { return FData->DocumentHeight; }
Integer TCustomVellum::GetJumpPointItemNo(Integer jumpId) { return FData->GetJumpPointItemNo(jumpId); }

bool TCustomVellum::ClearSoftPageBreaks() {
  // Returns whether there were soft page breaks, and repaints only in that case.
  const bool had = FData->SoftPageBreaks != nullptr;
  FData->SoftPageBreaks.reset();
  if (had) Invalidate();
  return had;
}

bool TCustomVellum::SearchText(const String& text, bool down, bool matchCase, bool wholeWord) {
  // The data's search takes its arguments in a different order: direction, case, text, whole word.
  return VLSearchText(*FData, down, matchCase, Utf8ToWide(text), wholeWord);
}

// ---- files ------------------------------------------------------------------------------

void TCustomVellum::ApplyLayout(const TVLLayoutInfo& layout) {
  // Kept so that CreateLayoutInfo can tell lengths still as loaded from lengths changed since.
  FLoadedLayout = layout;
  LeftMargin = layout.LeftMargin;
  RightMargin = layout.RightMargin;
  TopMargin = layout.TopMargin;
  BottomMargin = layout.BottomMargin;
  MinTextWidth = layout.MinTextWidth;
  MaxTextWidth = layout.MaxTextWidth;
  // Applied last; it reformats only when the direction differs.
  SetBiDiMode(layout.BiDiMode);
}

TVLLayoutInfo TCustomVellum::CreateLayoutInfo() const {
  TVLLayoutInfo layout;
  layout.LeftMargin = LeftMargin;
  layout.RightMargin = RightMargin;
  layout.TopMargin = TopMargin;
  layout.BottomMargin = BottomMargin;
  layout.MinTextWidth = MinTextWidth;
  layout.MaxTextWidth = MaxTextWidth;
  layout.BiDiMode = GetBiDiMode();
  // Example: a stored LeftMargin of 5000 that reading bounded to 500 is saved as 5000 again while
  // LeftMargin is still 500, but saved as 20 once it has been set to 20.
  if (FLoadedLayout.Loaded) {
    // Lengths that reading had to bound go back as they were stored.
    Integer* const lengths[6] = {&layout.LeftMargin,   &layout.RightMargin,  &layout.TopMargin,
                                 &layout.BottomMargin, &layout.MinTextWidth, &layout.MaxTextWidth};
    const Integer loaded[6] = {FLoadedLayout.LeftMargin,   FLoadedLayout.RightMargin,  FLoadedLayout.TopMargin,
                               FLoadedLayout.BottomMargin, FLoadedLayout.MinTextWidth, FLoadedLayout.MaxTextWidth};
    for (size_t k = 0; k < 6; ++k)
      if (*lengths[k] == loaded[k]) *lengths[k] = FLoadedLayout.StoredLengths[k];
  }
  return layout;
}

bool TCustomVellum::LoadVLFFromStream(TStream& stream) {
  TVLLayoutInfo layout;
  // The reader may replace color; SetColor applies it afterwards, whether or not reading
  // succeeded.
  TColor color = GetColor();
  bool ok = false;
  try {
    // The reader fills the bitmap piecemeal: one notice when it is done.
    FData->UpdatingBackground = true;
    ok = FData->LoadVLFFromStream(stream, color, GetBackgroundBitmap(), &FBackground->Style, &layout);
  } catch (...) {
    // Any exception from reading counts as a failed load and is not passed on.
    ok = false;
  }
  // Reset outside the try, so a thrown read still turns notices back on; BackgroundChanged then
  // handles the finished bitmap once.
  FData->UpdatingBackground = false;
  BackgroundChanged();
  if (layout.Loaded) ApplyLayout(layout);
  else FLoadedLayout = TVLLayoutInfo();
  SetColor(color);
  // A partial document must never be saved over the stored one.
  FLoadFailed = !ok;
  return ok;
}

bool TCustomVellum::LoadVLF(const String& fileName) {
  try {
    TFileStream stream(fileName, fmOpenRead);
    return LoadVLFFromStream(stream);
  } catch (const Exception&) {
    // A file that cannot be opened counts as a failed load too; failures while reading are already
    // handled inside LoadVLFFromStream.
    FLoadFailed = true;
    return false;
  }
}

bool TCustomVellum::SaveVLFToStream(TStream& stream, bool selectionOnly) {
  // After a failed load only a selection may be written, since it does not replace the whole
  // stored document.
  if (FLoadFailed && !selectionOnly) return false;
  // Lives until the save returns; its second argument is true only when the whole document is
  // written.
  const TVLInplaceEditorPause pause(*this, !selectionOnly);
  // A cell's text is still in its busy editor: the document is not whole.
  if (pause.Refused()) return false;
  // Made after the pause, from the control's current lengths.
  const TVLLayoutInfo layout = CreateLayoutInfo();
  return FData->SaveVLFToStream(stream, selectionOnly, GetColor(), GetBackgroundBitmap(), FBackground->Style,
                                &layout);
}

bool TCustomVellum::SaveVLF(const String& fileName, bool selectionOnly) {
  if (FLoadFailed && !selectionOnly) return false;
  const TVLInplaceEditorPause pause(*this, !selectionOnly);
  if (pause.Refused()) return false;
  const TVLLayoutInfo layout = CreateLayoutInfo();
  return FData->SaveVLF(fileName, selectionOnly, GetColor(), GetBackgroundBitmap(), FBackground->Style, &layout);
}

bool TCustomVellum::LoadRTFFromStream(TStream& stream) {
  TVLRTFReadHook* hook = GetRTFReadProperties();
  // The hook reports success as 0; with no hook the load fails. RTF loads leave FLoadFailed as it
  // is.
  return hook && hook->ReadFromStream(stream, FData.get()) == 0;
}

bool TCustomVellum::LoadRTF(const String& fileName) {
  TVLRTFReadHook* hook = GetRTFReadProperties();
  return hook && hook->ReadFromFile(fileName, FData.get()) == 0;
}

bool TCustomVellum::SaveRTFToStream(TStream& stream, bool selectionOnly) {
  if (FLoadFailed && !selectionOnly) return false;
  const TVLInplaceEditorPause pause(*this, !selectionOnly);
  if (pause.Refused()) return false;
  // RTF gets the effective color (style or clWindow fallback), while VLF stores the control's own
  // color, which may be clNone.
  return FData->SaveRTFToStream(stream, selectionOnly, 0, GetEffectiveColor(), GetBackgroundBitmap(), nullptr);
}

bool TCustomVellum::SaveRTF(const String& fileName, bool selectionOnly) {
  if (FLoadFailed && !selectionOnly) return false;
  const TVLInplaceEditorPause pause(*this, !selectionOnly);
  if (pause.Refused()) return false;
  return FData->SaveRTF(fileName, selectionOnly, GetEffectiveColor(), GetBackgroundBitmap());
}

bool TCustomVellum::SaveHTMLFile(const String& fileName, const String& title, const String& imagesPrefix,
                                 TVLSaveOptions options) {
  // HTML and text files always hold the whole document, so a failed load refuses them outright.
  if (FLoadFailed) return false;
  const TVLInplaceEditorPause pause(*this);
  if (pause.Refused()) return false;
  // A fresh counter for each save, passed by reference to the data.
  Integer counter = 0;
  const TVLBackgroundImage background{FBackground->Style, GetBackgroundBitmap()};
  return FData->SaveHTMLFile(fileName, title, imagesPrefix, options, GetEffectiveColor(), counter, LeftMargin,
                             TopMargin, RightMargin, BottomMargin, &background);
}

bool TCustomVellum::SaveCSSHTMLFile(const String& fileName, const String& title, const String& imagesPrefix,
                                    TVLSaveOptions options) {
  if (FLoadFailed) return false;
  const TVLInplaceEditorPause pause(*this);
  if (pause.Refused()) return false;
  Integer counter = 0;
  TColor fileColor = clNone;
  const TVLBackgroundImage background{FBackground->Style, GetBackgroundBitmap()};
  return FData->SaveCSSHTMLFile(fileName, title, imagesPrefix, String(), String(), String(), options,
                                GetEffectiveColor(), fileColor, counter, LeftMargin, TopMargin, RightMargin,
                                BottomMargin, &background);
}

bool TCustomVellum::LoadText(const String& fileName, Integer styleNo, Integer paraNo, bool asSingleParagraph) {
  return FData->LoadText(fileName, styleNo, paraNo, asSingleParagraph);
}

bool TCustomVellum::LoadTextUnicode(const String& fileName, Integer styleNo, Integer paraNo,
                                    bool asSingleParagraph) {
  return FData->LoadTextUnicode(fileName, styleNo, paraNo, asSingleParagraph);
}

bool TCustomVellum::SaveText(const String& fileName, Integer lineWidth) {
  if (FLoadFailed) return false;
  const TVLInplaceEditorPause pause(*this);
  if (pause.Refused()) return false;
  return FData->SaveText(fileName, lineWidth, false);
}

bool TCustomVellum::SaveTextUnicode(const String& fileName, Integer lineWidth) {
  if (FLoadFailed) return false;
  const TVLInplaceEditorPause pause(*this);
  if (pause.Refused()) return false;
  return FData->SaveText(fileName, lineWidth, true);
}

bool TCustomVellum::SaveTextToStream(TStream& stream, bool selectionOnly, bool unicode) {
  if (FLoadFailed && !selectionOnly) return false;
  const TVLInplaceEditorPause pause(*this, !selectionOnly);
  if (pause.Refused()) return false;
  // Stream text saves wrap at a fixed width of 80.
  return FData->SaveTextToStream(String(), stream, 80, selectionOnly, false, unicode, false);
}

bool TCustomVellum::Copy() { return VLCopy(*FData, GetEffectiveColor()); }

// Only the handlers listed are copied; any other handler of this control stays as it was.
void TCustomVellum::AssignEvents(const TCustomVellum& source) {
  OnJump = source.OnJump;
  OnVLMouseMove = source.OnVLMouseMove;
  OnSelect = source.OnSelect;
  OnVLDblClick = source.OnVLDblClick;
  OnVLRightClick = source.OnVLRightClick;
  OnCopy = source.OnCopy;
  OnVLMouseDown = source.OnVLMouseDown;
  OnVLMouseUp = source.OnVLMouseUp;
  OnClick = source.OnClick;
  OnDblClick = source.OnDblClick;
  OnKeyDown = source.OnKeyDown;
  OnKeyUp = source.OnKeyUp;
  OnKeyPress = source.OnKeyPress;
  OnVLFPictureNeeded = source.OnVLFPictureNeeded;
  OnVLFImageListNeeded = source.OnVLFImageListNeeded;
  OnVLFControlNeeded = source.OnVLFControlNeeded;
  OnControlAction = source.OnControlAction;
  OnItemAction = source.OnItemAction;
  OnItemHint = source.OnItemHint;
  OnURLNeeded = source.OnURLNeeded;
  ExportEvents.OnSaveComponentToFile = source.ExportEvents.OnSaveComponentToFile;
  ExportEvents.OnSaveItemToFile = source.ExportEvents.OnSaveItemToFile;
  ExportEvents.OnHTMLSaveImage = source.ExportEvents.OnHTMLSaveImage;
  ExportEvents.OnSaveImage2 = source.ExportEvents.OnSaveImage2;
}

// ---- window ----------------------------------------------------------------------------

void TCustomVellum::ResetScrollPositions() {
  // Only an empty document lets the base reset its scroll positions; otherwise the positions are
  // kept.
  if (!FData || FData->GetItemCount() == 0) TVLScroller::ResetScrollPositions();
}

void TCustomVellum::InitScrollBars() {
  // With items and a style, formatting sets the scroll bars from the layout; otherwise the base
  // sets them up.
  if (FData && FData->GetItemCount() > 0 && FStyle)
    FData->Format(true, false, false, 0, FData->GetCanvas(), false, true);
  else
    TVLScroller::InitScrollBars();
}

void TCustomVellum::Resize() {
  TVLScroller::Resize();
  // A resize reformats to the new width, but only with a style, a positive step and some items.
  if (FData && FStyle && VSmallStep > 0 && FData->GetItemCount() > 0)
    FData->Format(true, false, false, 0, FData->GetCanvas(), false, true);
}

void TCustomVellum::Paint() {
  TCanvas* canvas = Canvas();
  if (!canvas) return;
  const TRect clip = canvas->ClipRect();
  // Without a style the document cannot be drawn: the clip is filled and a notice is painted
  // instead.
  if (!FStyle) {
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = GetEffectiveColor();
    canvas->FillRect(clip);
    canvas->Font.SetName("DejaVu Sans");
    canvas->Font.SetSize(8);
    canvas->Font.SetColor(clWindowText);
    canvas->Brush.Style = bsClear;
    canvas->TextOut(4, 4, "Style is not defined");
    canvas->TextOut(4, 20, "Create a TVLStyle object and assign it to " + GetName() + ".Style");
    return;
  }
  // The document paints the clip through its buffer, and OnPaint runs after it with false as its
  // last argument.
  FData->PaintBuffered(canvas, clip);
  if (OnPaint) OnPaint(this, canvas, false);
}

void TCustomVellum::WndProc(TMessage& message) {
  switch (message.Msg) {
    case WM_COPY: Copy(); return;
    case CM_MOUSELEAVE:
      // Hover state is reset on leaving only when jumps are collected.
      if (Flags & vllfCollectJumps) FData->ResetHoverAndRepaint();
      return;
    case WM_VLEVENT: VLDispatchEvent(*this, message); return;
    case WM_VLDRAGDROP: StartDragging(); return;
    default: TVLScroller::WndProc(message);
  }
}

// The armed press and its pending flag are cleared first, so moves arriving during the drag do not
// start it again.
void TCustomVellum::StartDragging() {
  FDragArmed = false;
  FData->SetState(FData->GetState() & ~vlstDragPending);
  StopAutoScrollTimer();
  TDragSource source;
  TVLTransferTarget target;
  // The lambdas capture source by reference; they are used only within this call, while source is
  // alive.
  target.SetData = [&](Word format, const AnsiString& bytes) { source.SetData(format, bytes); };
  target.SetLazyData = [&](Word format, std::function<AnsiString()> render) {
    source.SetLazyData(format, std::move(render));
  };
  target.SetPicture = [&](const TGraphic& graphic) { source.SetPicture(graphic); };
  // Nothing is dragged when the selection cannot be put on the transfer target.
  if (!VLPutSelection(*FData, GetEffectiveColor(), target)) return;
  // The drag takes the rest of the press: the views this one is open in (a
  // cell's editor in the editors that hold its table) leave the mouse to it.
  for (TWinControl* p = GetParent(); p; p = p->GetParent())
    if (auto* outer = dynamic_cast<TCustomVellum*>(p)) outer->FData->CaptureMouseItem = nullptr;
  // FDragSource points at the local source only while Execute runs, and is cleared on both the
  // normal and the exception path.
  FDragSource = &source;
  int effect = DROPEFFECT_NONE;
  try {
    effect = source.Execute(this, DragEffects());
  } catch (...) {
    FDragSource = nullptr;
    throw;
  }
  FDragSource = nullptr;
  // DragFinished receives the drop effect the drag ended with.
  DragFinished(effect);
}

void TCustomVellum::ClickInsteadOfDrag(int x, int y, bool releasing) {
  // The press on the selection was a click: the selection collapses where
  // the pointer is.
  FDragArmed = false;
  FData->SetState(FData->GetState() & ~vlstDragPending);
  TCustomVLFormattedData* data;
  Integer itemNo, offs;
  bool found;
  // The client point is turned into document coordinates by adding the scroll offsets; a negative
  // itemNo means no item is there.
  VLGetItemAt(*FData, x + FData->GetHOffset(), y + FData->GetVOffset(), data, itemNo, offs, false, found);
  if (itemNo < 0) return;
  // Only control data collapses its selection; any other data found leaves the selection as it
  // was.
  if (auto* target = dynamic_cast<TVLControlData*>(data)) {
    if (releasing) {
      // The view stays under the pointer until the release is handled:
      // moved now, the release would take what scrolled there.
      const Integer left = FData->GetHOffset(), top = FData->GetVOffset();
      target->CollapseSelectionForClick(itemNo, offs);
      // Each offset is restored only if collapsing moved it.
      if (FData->GetHOffset() != left) FData->HScrollTo(left);
      if (FData->GetVOffset() != top) FData->VScrollTo(top);
    } else {
      // The release went elsewhere: no press is left for a moving view to
      // spoil.
      target->SetSelectionBounds(itemNo, offs, itemNo, offs);
    }
    target->Invalidate();
  }
}

void TCustomVellum::DoEnter() {
  TVLScroller::DoEnter();
  // Nothing is repainted for a control being destroyed.
  if (FDestroying) return;
  // The repaint is needed only when the focused and unfocused selection colors differ.
  if (FStyle && FStyle->SelColor != FStyle->InactiveSelColor) Invalidate();
}

void TCustomVellum::DoExit() {
  TVLScroller::DoExit();
  if (FStyle && FStyle->SelColor != FStyle->InactiveSelColor) Invalidate();
}

void TCustomVellum::DoContextPopup(TPoint mousePos, bool& handled) {
  TVLScroller::DoContextPopup(mousePos, handled);
  // A right click on the document raises the menu from MouseUp.
  if (!handled && mousePos.X != -1 && !FPopupFromMouseUp) handled = true;
}

void TCustomVellum::VScrolled() {
  TVLScroller::VScrolled();
  GenerateMouseMove();
  // Checkpoints are checked only on vertical scrolls.
  FData->CheckCheckpointsVisibility();
  RefreshNested(false);
}

void TCustomVellum::HScrolled() {
  TVLScroller::HScrolled();
  GenerateMouseMove();
  RefreshNested(false);
}

void TCustomVellum::RefreshNested(bool refreshSelf) {
  if (refreshSelf) Repaint();
  // Nested editors are repainted only when scrolling forces a full redraw.
  if (FullRedraw)
    if (auto* nested = dynamic_cast<TCustomVellum*>(GetInplaceEditor())) nested->RefreshNested(true);
}

// ---- mouse and keys --------------------------------------------------------------------

void TCustomVellum::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == mbMiddle) {
    // A middle press goes to MiddleClick alone, with no base or data handling.
    MiddleClick(x, y);
    return;
  }
  if (!GetInplaceEditor()) {
    // Without an open cell editor, the focus is marked as coming from the mouse (Tab navigation
    // clears the mark), and a double-click does not take focus.
    FData->SetState(FData->GetState() | vlstFocusOrigin);
    if (!shift.Contains(ssDouble) && CanFocus()) SetFocus();
  }
  TVLScroller::MouseDown(button, shift, x, y);
  // Every press starts unarmed; FPressPoint is the origin DragDetect measures from.
  FDragArmed = false;
  FPressPoint = TPoint(x, y);
  FData->MouseDown(button, shift, x, y);
  // A left press starts the timer at 100 ms; ticks scroll only while a step is nonzero.
  if (button == mbLeft) StartAutoScrollTimer(false);
}

void TCustomVellum::MouseMove(TShiftState shift, int x, int y) {
  ++FMouseMoveDepth;
  // Lowers the depth on every exit from MouseMove, an exception included.
  struct TLeave {
    int& Depth;
    ~TLeave() { --Depth; }
  } leave{FMouseMoveDepth};
  // Example with ClientHeight 300: y = -25 gives -10, y = -5 gives -1, y = 150 gives 0, y = 310
  // gives 1, y = 330 gives 10.
  auto step = [](int v, int size) { return v < -20 ? -10 : v < 0 ? -1 : v > size + 20 ? 10 : v > size ? 1 : 0; };
  AutoScrollDY = step(y, ClientHeight());
  AutoScrollDX = step(x, ClientWidth());
  TVLScroller::MouseMove(shift, x, y);
  // While armed, the move is not passed to the data: a released left button makes it a click, and
  // a move beyond the drag threshold starts the drag.
  if (FDragArmed) {
    if (!shift.Contains(ssLeft))
      ClickInsteadOfDrag(x, y, false);
    else if (DragDetect(FPressPoint, TPoint(x, y)))
      StartDragging();
    return;
  }
  FData->MouseMove(shift, x, y);
}

void TCustomVellum::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  TVLScroller::MouseUp(button, shift, x, y);
  if (button == mbLeft) StopAutoScrollTimer();
  // releasing is true, so the view is kept still until the data handles this release.
  if (FDragArmed && button == mbLeft) ClickInsteadOfDrag(x, y, true);
  FData->MouseUp(button, shift, x, y);
  // A left release may have made a selection worth offering.
  if (button == mbLeft) OfferPrimarySelection();
  if (button == mbRight) {
    bool handled = false;
    // The flag keeps DoContextPopup from marking the click handled, so the menu can appear below.
    FPopupFromMouseUp = true;
    DoContextPopup(TPoint(x, y), handled);
    FPopupFromMouseUp = false;
    TPopupMenu* menu = GetPopupMenu();
    // The menu appears at the pointer, in screen coordinates, only if nobody handled the click and
    // the menu pops up by itself.
    if (!handled && menu && menu->AutoPopup) {
      menu->PopupComponent = this;
      const TPoint p = ClientToScreen(TPoint(x, y));
      menu->Popup(p.X, p.Y);
    }
  }
}

void TCustomVellum::DblClick() {
  TPoint p;
  // Without a recorded double-click point, the current cursor position is used.
  if (!DblClickPoint(p)) {
    GetCursorPos(p);
    p = ScreenToClient(p);
  }
  FData->DblClick(p.X, p.Y);
  TVLScroller::DblClick();
}

bool TCustomVellum::IsCopyShortcut(TShiftState shift, Word key) {
  // Ctrl+C or Ctrl+Insert; Alt excludes both.
  return shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && (key == 'C' || key == VK_INSERT);
}

bool TCustomVellum::IsCutShortcut(TShiftState shift, Word key) {
  // Shift+Delete counts whatever else is held.
  return (shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && key == 'X') ||
         (shift.Contains(ssShift) && key == VK_DELETE);
}

bool TCustomVellum::IsPasteShortcut(TShiftState shift, Word key) {
  // Shift+Insert counts only without Ctrl, since Ctrl+Insert is the copy shortcut.
  return (shift.Contains(ssCtrl) && !shift.Contains(ssAlt) && key == 'V') ||
         (shift.Contains(ssShift) && !shift.Contains(ssCtrl) && key == VK_INSERT);
}

bool TCustomVellum::DoKeyUp(Word& key, TShiftState shift) {
  const bool handled = TVLScroller::DoKeyUp(key, shift);
  // A selection made or changed by the keyboard.
  OfferPrimarySelection();
  return handled;
}

void TCustomVellum::OfferPrimarySelection() {
  TClipboard& primary = PrimarySelection();
  // Nothing is offered without a primary selection to offer to, or with nothing selected.
  if (!primary.Available() || !SelectionExists()) return;
  std::array<Integer, 4> bounds{};
  GetSelectionBounds(bounds[0], bounds[1], bounds[2], bounds[3], true);
  // The same bounds already offered are skipped while the primary selection still holds text; once
  // it has lost its text, the selection is offered again.
  if (bounds == FOfferedSelection && primary.HasFormat(CF_UNICODETEXT)) return;
  const WideString text = VLGetSelText(*FData, true);
  // An empty text is not offered, and the recorded bounds stay as they were.
  if (text.empty()) return;
  primary.SetAsUnicodeText(text);
  FOfferedSelection = bounds;
}

bool TCustomVellum::DoKeyDown(Word& key, TShiftState shift) {
  if (IsCopyShortcut(shift, key)) {
    // Goes through WM_COPY, so WndProc's Copy does the work.
    Perform(WM_COPY);
    return true;
  }
  // With vltnTab, plain Tab moves and Ctrl+Tab falls through; with vltnCtrlTab it is the reverse.
  // Shift moves backwards.
  if (TabNavigation != vltnNone && key == VK_TAB && !shift.Contains(ssAlt)) {
    const bool ctrl = shift.Contains(ssCtrl);
    if ((ctrl && TabNavigation == vltnCtrlTab) || (!ctrl && TabNavigation == vltnTab)) {
      // The focus now comes from the keyboard.
      FData->SetState(FData->GetState() & ~vlstFocusOrigin);
      FData->MoveFocus(shift.Contains(ssShift), this);
      return true;
    }
  }
  // Enter runs the jump of the focused link, if there is one.
  if (key == VK_RETURN && FData->InnerFocusedData) {
    FData->ExecuteFocusedJump();
    return true;
  }
  return TVLScroller::DoKeyDown(key, shift);
}

// ---- auto-scroll ----------------------------------------------------------------------

void TCustomVellum::StartAutoScrollTimer(bool slow) {
  // A running timer keeps its interval, so slow is ignored then.
  if (FAutoScrollTimer->GetEnabled()) return;
  FAutoScrollTimer->SetInterval(slow ? 300 : 100);
  FAutoScrollTimer->SetEnabled(true);
  // The flag is set only while the timer runs; StopAutoScrollTimer clears it.
  FData->SetState(FData->GetState() | vlstPointerMayLeave);
}

void TCustomVellum::StopAutoScrollTimer() {
  // Also copes with a timer that does not exist.
  if (!FAutoScrollTimer || !FAutoScrollTimer->GetEnabled()) return;
  FAutoScrollTimer->SetEnabled(false);
  FData->SetState(FData->GetState() & ~vlstPointerMayLeave);
}

bool TCustomVellum::AutoScrollTimerOn() const { return FAutoScrollTimer->GetEnabled(); }
Cardinal TCustomVellum::AutoScrollInterval() const { return FAutoScrollTimer->GetInterval(); }

void TCustomVellum::AutoScrollTick() {
  // The positions before scrolling decide whether a synthetic move is needed.
  const Integer v = VPos, h = HPos;
  if (AutoScrollDY != 0) VScrollTo(VPos + AutoScrollDY, true);
  if (AutoScrollDX != 0) HScrollTo(HPos + AutoScrollDX);
  // Only an actual scroll produces a move, so the selection follows the content under the pointer.
  if (v != VPos || h != HPos) GenerateMouseMove();
}

void TCustomVellum::GenerateMouseMove() {
  // Within a move, whose handling is not over yet (and may be closing the
  // very cell editor that scrolled).
  if (FMouseMoveDepth > 0) return;
  // Nor while the document is being laid out (a scroll the layout makes):
  // its lines and links are not all there yet.
  if (FData->GetState() & vlstDoNotFormat) return;
  TPoint p;
  if (!GetCursorPos(p)) return;
  p = ScreenToClient(p);
  // A pointer outside the client area produces no move.
  if (p.X < 0 || p.Y < 0 || p.X >= ClientWidth() || p.Y >= ClientHeight()) return;
  MouseMove(KeyboardShiftState(), p.X, p.Y);
}
