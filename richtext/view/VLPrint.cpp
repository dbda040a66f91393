// Printable documents: layout for the printer and the page cutter.
#include "richtext/view/VLPrint.h"

#include "platform/gui/Printers.h"
#include "richtext/model/VLBack.h"
#include "richtext/model/VLClasses.h"
#include "richtext/model/VLItem.h"
#include "richtext/view/Vellum.h"

#include <algorithm>

// Millimetres become device pixels, less the edge the printer cannot print on, and never below
// zero. 5 * ppi / 127 is ppi / 25.4, the pixels per millimetre. At 600 ppi, 20 mm is about 472
// pixels; with 50 unprintable that leaves 422, measured from where the printer can start drawing.
Integer VLMMToDevice(Integer mm, Integer ppi, Integer unprintable) {
  return std::max<Integer>(0, MulDiv(mm, 5 * ppi, 127) - unprintable);
}

// ---- every printed document --------------------------------------------------------

void TCustomPrintableVLData::GetDrawItemsRange(Integer /*pageNo*/, Integer& first, Integer& firstPart,
                                               Integer& last) {
  // The base range is the whole list of draw items on any page. A firstPart of -1 means the page
  // does not start inside a cut item.
  first = 0;
  firstPart = -1;
  last = DrawItems.Count() - 1;
}

// Keeping its width makes the layout wrap every line at the paper's width, an unwrapped
// paragraph's too.
bool TCustomPrintableVLData::KeepsItsWidth() { return true; }

// This is the width a lone line has in the document shown on screen. It is taken only when the
// printing source is another formatted document that holds this item; otherwise it is 0.
Integer TCustomPrintableVLData::ScreenLineWidth(Integer itemNo) {
  auto* shown = dynamic_cast<TCustomVLFormattedData*>(GetSourceForPrinting());
  return shown && shown != this && itemNo < shown->GetItemCount() ? shown->LoneLineWidth(itemNo) : 0;
}

// The canvas plays no part: the resolution is the one PrintResolution gives.
void TCustomPrintableVLData::GetResolutionInfo(TCanvas* /*canvas*/, TVLResolutionInfo& res) {
  res.Sad = PrintResolution();
}

// ---- header and footer ---------------------------------------------------------------

TVLRectPrintableData::TVLRectPrintableData(TCustomVLData* source, TCustomPrintableVLData* parent)
    : Source(source), Parent(parent) {
  // A header or footer lays out the items of its source, shared with it; its draw items are its
  // own.
  ShareItemsFrom(source);
}

// ---- the printed document -------------------------------------------------------------

TVLMainPrintableData::TVLMainPrintableData(TVLPrint* owner) : Owner(owner) {}

TVLMainPrintableData::~TVLMainPrintableData() {
  // The header and footer go before the body's draw lines; each holds this document as its Parent.
  FHeader.reset();
  FFooter.reset();
  // The items belong to the source: only the draw items go.
  ClearDrawLines();
}

// Everything from the previous source is dropped first, so a null source leaves an empty document
// with no pages. The margins, options and colors are taken from the source at this point.
void TVLMainPrintableData::AssignSource(TCustomVellum* source) {
  Pages.clear();
  ClearDrawLines();
  // What was measured belongs to the old source's items.
  ExtentsCache.Clear();
  SourceData = nullptr;
  if (!source) return;
  // The pages share the document's items: a cell's are in the cell only
  // once its editor is closed.
  source->DestroyInplaceEditor();
  ShareItemsFrom(source->VLData());
  SourceData = source->VLData();
  SourceLeftMargin = source->LeftMargin;
  SourceRightMargin = source->RightMargin;
  SourceTopMargin = source->TopMargin;
  SourceBottomMargin = source->BottomMargin;
  Style = source->GetStyle();
  Options = source->Options;
  BiDiMode = source->VLData()->GetBiDiMode();
  Color = source->GetEffectiveColor();
  Background = source->GetBackground();
  ApplyLayoutInfo(source->LoadedLayout());
}

void TVLMainPrintableData::ApplyLayoutInfo(const TVLLayoutInfo& layout) {
  // A page-start list is used only when the loaded layout starts inside a paragraph and names a
  // marker list. The vlstContinuedList state bit follows it, set or cleared.
  HasPageStartList = layout.StartsInsideParagraph && layout.StartMarkerListNo >= 0;
  PageStartListNo = HasPageStartList ? layout.StartMarkerListNo : -1;
  PageStartListLevel = HasPageStartList ? layout.StartMarkerLevel : -1;
  const Cardinal state = GetState();
  SetState(HasPageStartList ? state | vlstContinuedList : state & ~vlstContinuedList);
}

// Without a page-start list the base rule applies. With one, numbering goes on from the loaded
// list and level, using the start value only for a real list number.
void TVLMainPrintableData::GetStartListLevel(Integer& listNo, Integer& level, bool& useStartFrom) {
  if (!HasPageStartList) {
    TCustomPrintableVLData::GetStartListLevel(listNo, level, useStartFrom);
    return;
  }
  listNo = PageStartListNo;
  level = PageStartListLevel;
  useStartFrom = listNo >= 0;
}

// Turns the page being drawn into a range of items and offsets. Outside drawing, or for a bad
// page, the range stays empty and false comes back. Text items give text offsets; other items give
// 0 at the start and 1 at the end, spanning the whole item.
bool TVLMainPrintableData::GetDrawnPageRange(TVLPageRange& range) {
  range = TVLPageRange();
  if (DrawingPageNo < 1 || DrawingPageNo > PageCount()) return false;
  Integer first, firstPart, last;
  GetDrawItemsRange(DrawingPageNo, first, firstPart, last);
  last = std::min(last, DrawItems.Count() - 1);
  if (first < 0 || first > last) return false;
  const TVLDrawLineInfo* a = DrawItems[first];
  const TVLDrawLineInfo* b = DrawItems[last];
  range.StartItemNo = a->ItemNo;
  range.StartOffs = GetItemStyle(a->ItemNo) >= 0 ? a->TextOffset : 0;
  range.EndItemNo = b->ItemNo;
  range.EndOffs = GetItemStyle(b->ItemNo) >= 0 ? b->TextOffset + b->Length : 1;
  // A part index is given only when the page begins inside a cut item.
  range.StartPart = firstPart >= 0 && a->PartCount() > 0 ? firstPart : -1;
  // StartPart counts from 1, so the last part left on this page is StartPart - 2, counted from 0.
  // A next page starting with its third part (StartPart 3) leaves parts 0 and 1 here, so EndPart
  // is 1.
  if (DrawingPageNo < PageCount()) {
    const TVLPageInfo& next = Pages[static_cast<size_t>(DrawingPageNo)];
    // The next page goes on inside this page's last item.
    if (next.StartPart > 1 && b->PartCount() > 0) range.EndPart = next.StartPart - 2;
  }
  return true;
}

void TVLMainPrintableData::SetHeader(TCustomVLData* source) {
  // Replacing a header drops the old one; a null source leaves the page without one.
  FHeader.reset();
  if (source) FHeader = std::make_unique<TVLRectPrintableData>(source, this);
}

void TVLMainPrintableData::SetFooter(TCustomVLData* source) {
  FFooter.reset();
  if (source) FFooter = std::make_unique<TVLRectPrintableData>(source, this);
}

// clNone makes DrawPage skip the fill, so the canvas shows through.
TColor TVLMainPrintableData::GetColor() { return TransparentBackground ? clNone : Color; }

TCanvas* TVLMainPrintableData::GetCanvas() {
  // While paginating or laying out, measuring goes to that canvas; otherwise it goes to the one
  // the base class gives.
  return FPrinterCanvas ? FPrinterCanvas : TCustomVLFormattedData::GetCanvas();
}

// This is the value DrawPage subtracts from an item's Top to get its device y. StartY 5000,
// TopOffset 300 and DeviceTopMargin 50 give 4650, so an item at Top 5000 lands at 350, just under
// the margins. On the first page the content moves down by the owner's FirstPageOffset.
Integer TVLMainPrintableData::GetPageTopCoord(Integer pageNo) {
  CheckPageNo(pageNo);
  Integer y = Pages[static_cast<size_t>(pageNo - 1)].StartY - TopOffset - DeviceTopMargin;
  if (pageNo == 1) y -= Owner ? Owner->FirstPageOffset : 0;
  return y;
}

// The same, for the items after the part a page starts with, measured from StartY2, where the rest
// of the page's content begins.
Integer TVLMainPrintableData::GetPageTopCoord2(Integer pageNo) {
  CheckPageNo(pageNo);
  Integer y = Pages[static_cast<size_t>(pageNo - 1)].StartY2 - TopOffset - DeviceTopMargin;
  if (pageNo == 1) y -= Owner ? Owner->FirstPageOffset : 0;
  return y;
}

Integer TVLMainPrintableData::GetPrintableAreaLeft(Integer pageNo) {
  // With mirrored margins, even pages swap sides: their left offset comes from the right margin.
  return MirrorMargins && pageNo % 2 == 0 ? MirroredLeftOffset : LeftOffset;
}

Integer TVLMainPrintableData::GetPageContentBottom(Integer /*pageNo*/) {
  // The bottom of the room for content is the same on every page; DrawPage shrinks an uncut
  // picture to it.
  return TopOffset + PrintableHeight - DeviceBottomMargin;
}

void TVLMainPrintableData::CheckPageNo(Integer pageNo) {
  // Pages count from 1.
  if (pageNo < 1 || pageNo > PageCount()) throw EVellumError("Invalid page number is specified for printing");
}

// A page runs from its first draw item up to the one before the next page's first. When the next
// page starts past the first part of an item (StartPart above 1), that item is shared and ends
// this page too. A next page at draw item 40 with StartPart 2 gives last 40; with StartPart 0 or 1
// it gives 39.
void TVLMainPrintableData::GetDrawItemsRange(Integer pageNo, Integer& first, Integer& firstPart, Integer& last) {
  CheckPageNo(pageNo);
  const TVLPageInfo& page = Pages[static_cast<size_t>(pageNo - 1)];
  first = page.StartDrawItemNo;
  firstPart = page.StartPart - 1;
  if (pageNo < PageCount()) {
    const TVLPageInfo& next = Pages[static_cast<size_t>(pageNo)];
    last = next.StartDrawItemNo - 1 + (next.StartPart > 1 ? 1 : 0);
  } else {
    last = DrawItems.Count() - 1;
  }
}

TRect TVLMainPrintableData::SheetRect() const {
  // This is the sheet the printer can draw on, in device pixels, with its origin at the printable
  // corner.
  return TRect(0, 0, PrintableWidth + LeftOffset + RightOffset, PrintableHeight + TopOffset + BottomOffset);
}

TRect TVLMainPrintableData::PaperRect() const {
  const TRect sheet = SheetRect();
  // Without paper sizes at least as large as the sheet (LayOutOn sets them to 0), the sheet stands
  // for the paper. Otherwise the paper reaches past the sheet by the unprintable edges.
  if (PaperWidth < sheet.Width() || PaperHeight < sheet.Height()) return sheet;
  return Bounds(-UnprintableLeft, -UnprintableTop, PaperWidth, PaperHeight);
}

TRect TVLMainPrintableData::PrintAreaRect(Integer pageNo) {
  // The printable area, in sheet coordinates, with the left edge mirrored on even pages when so
  // set.
  return Bounds(GetPrintableAreaLeft(pageNo), TopOffset, PrintableWidth, PrintableHeight);
}

void TVLMainPrintableData::DrawHyperlink(TCustomVLData* source, Integer itemNo, const TRect& r) {
  // Forwarded to the owner's OnDrawHyperlink, if any.
  if (Owner && Owner->OnDrawHyperlink) Owner->OnDrawHyperlink(Owner, source, itemNo, r);
}

void TVLMainPrintableData::FormatHeaderFooter(TVLRectPrintableData* data) {
  // The header and footer are laid out on the printer canvas, which is set only while Paginate
  // runs.
  data->Format(false, true, false, 0, FPrinterCanvas, false, false);
}

void TVLMainPrintableData::PrepareForPrinting(TPrinter* printer) {
  // This needs the printer canvas to be set, as Paginate does before calling. Layout units are 96
  // per inch; the device margins scale the source's screen margins to the printer, so a top margin
  // of 20 at 600 dpi becomes 125.
  Sad.ppixScreen = 96;
  Sad.ppiyScreen = 96;
  Sad.ppixDevice = printer->XDPI();
  Sad.ppiyDevice = printer->YDPI();
  DeviceTopMargin = MulDiv(SourceTopMargin, Sad.ppiyDevice, Sad.ppiyScreen);
  DeviceBottomMargin = MulDiv(SourceBottomMargin, Sad.ppiyDevice, Sad.ppiyScreen);
  FPrinterCanvas->SetPixelsPerInch(Sad.ppiyDevice);

  const Integer pageW = printer->PageWidth(), pageH = printer->PageHeight();
  const Integer offX = printer->PhysicalOffsetX(), offY = printer->PhysicalOffsetY();
  // These are the right and bottom edges the printer cannot reach: what the paper has beyond the
  // printable page and its offset.
  const Integer rightUnprintable = printer->PhysicalWidth() - (pageW + offX);
  const Integer bottomUnprintable = printer->PhysicalHeight() - (pageH + offY);
  UnprintableLeft = offX;
  UnprintableTop = offY;
  PaperWidth = printer->PhysicalWidth();
  PaperHeight = printer->PhysicalHeight();
  LeftOffset = VLMMToDevice(LeftMarginMM, Sad.ppixDevice, offX);
  TopOffset = VLMMToDevice(TopMarginMM, Sad.ppiyDevice, offY);
  RightOffset = VLMMToDevice(RightMarginMM, Sad.ppixDevice, rightUnprintable);
  BottomOffset = VLMMToDevice(BottomMarginMM, Sad.ppiyDevice, bottomUnprintable);
  MirroredLeftOffset = VLMMToDevice(RightMarginMM, Sad.ppixDevice, offX);

  // The header is laid out once, at a height of 1, only to learn its document height. The body
  // then starts no higher than the header's bottom.
  if (FHeader) {
    FHeader->Left = LeftOffset;
    FHeader->Width = pageW - (LeftOffset + RightOffset);
    FHeader->Top = VLMMToDevice(HeaderYMM, Sad.ppiyDevice, offY);
    FHeader->Height = 1;
    FormatHeaderFooter(FHeader.get());
    TopOffset = std::max(TopOffset, FHeader->Top + FHeader->DocumentHeight);
  }
  // The footer is measured at Top 0 first. f is its height plus its distance above the paper's
  // bottom, inside the printable page. FooterYMM 10 at 600 dpi is about 236; less 50 unprintable,
  // plus a height of 200, that gives 386. The footer then starts 386 above the page's bottom, and
  // the body keeps that much free.
  if (FFooter) {
    FFooter->Left = LeftOffset;
    FFooter->Width = pageW - (LeftOffset + RightOffset);
    FFooter->Top = 0;
    FFooter->Height = 1;
    FormatHeaderFooter(FFooter.get());
    const Integer f = MulDiv(FooterYMM, 5 * Sad.ppiyDevice, 127) - bottomUnprintable + FFooter->DocumentHeight;
    FFooter->Top = pageH - f;
    BottomOffset = std::max(BottomOffset, f);
  }
  // Margins wider than the sheet leave no room rather than a negative one.
  PrintableWidth = std::max<Integer>(1, pageW - (LeftOffset + RightOffset));
  PrintableHeight = std::max<Integer>(1, pageH - (TopOffset + BottomOffset));
}

// Lays out the whole document on the printer, cuts it into pages and returns the page count. No
// printer canvas, or no style, means no pages and 0. FPrinterCanvas is cleared after formatting,
// also on an exception, so GetCanvas goes back to the base canvas.
Integer TVLMainPrintableData::Paginate(TPrinter* printer) {
  auto formatting = [this](Integer page, TVLPrintingStep step) {
    if (Owner && Owner->OnFormatting) Owner->OnFormatting(Owner, page, step);
  };
  formatting(0, vlpsStarting);
  Pages.clear();
  FPrinterCanvas = printer ? printer->Canvas() : nullptr;
  PrinterReady = FPrinterCanvas != nullptr;
  if (!FPrinterCanvas || !Style) {
    PrinterReady = PrinterReady && Style;
    FPrinterCanvas = nullptr;
    ClearDrawLines();
    return 0;
  }
  try {
    PrepareForPrinting(printer);
    Format(false, true, false, 0, FPrinterCanvas, false, false);
  } catch (...) {
    FPrinterCanvas = nullptr;
    throw;
  }
  FPrinterCanvas = nullptr;
  if (DrawItems.Count() == 0) return 0;
  // The height a page holds for content: the printable height less the source's top and bottom
  // margins, at least 1.
  FPageHeight = std::max<Integer>(1, PrintableHeight - DeviceTopMargin - DeviceBottomMargin);
  formatting(0, vlpsProceeding);
  FN = 0;
  // Each call to FormatNextPage adds one page or ends the document; FN is where the next page goes
  // on.
  do {
    FormatNextPage();
  } while (FN < DrawItems.Count());
  formatting(PageCount(), vlpsFinished);
  return PageCount();
}

// Lays the document out at a given width on any canvas, without a printer or margins. Pages are
// cut later by CutNextPage, at heights the caller chooses; PrintableHeight stays 1 until then.
void TVLMainPrintableData::LayOutOn(TCanvas* canvas, Integer width) {
  Pages.clear();
  FN = 0;
  FSplitting = false;
  Sad.ppixScreen = Sad.ppiyScreen = 96;
  Sad.ppixDevice = Sad.ppiyDevice = canvas->GetPixelsPerInch();
  // Pages get no top or bottom margin from the view.
  DeviceTopMargin = DeviceBottomMargin = 0;
  LeftOffset = TopOffset = RightOffset = BottomOffset = MirroredLeftOffset = 0;
  UnprintableLeft = UnprintableTop = PaperWidth = PaperHeight = 0;
  PrintableWidth = std::max<Integer>(1, width);
  PrintableHeight = 1;
  PrinterReady = true;
  if (!Style) {
    ClearDrawLines();
    return;
  }
  FPrinterCanvas = canvas;
  try {
    Format(false, true, false, 0, canvas, false, false);
  } catch (...) {
    FPrinterCanvas = nullptr;
    throw;
  }
  FPrinterCanvas = nullptr;
}

bool TVLMainPrintableData::CutNextPage(Integer pageHeight) {
  // There is nothing to cut in an empty document, nor once every draw item lies on a page. The
  // first call, on an empty page list, starts page 1.
  if (DrawItems.Count() == 0 || (!Pages.empty() && FN >= DrawItems.Count())) return false;
  FPageHeight = std::max<Integer>(1, pageHeight);
  PrintableHeight = FPageHeight;
  FormatNextPage();
  return true;
}

// Paragraph spacing is given in device pixels: a SpaceBefore of 12 at 600 dpi is 75. An item with
// no paragraph, or no style, has none.
Integer TVLMainPrintableData::SpaceBeforeOf(Integer drawItemNo) {
  TCustomVLItemInfo* item = GetItem(DrawItems[drawItemNo]->ItemNo);
  if (item->ParaNo < 0 || !Style) return 0;
  return MulDiv(Style->ParaStyles->Items(item->ParaNo)->SpaceBefore, Sad.ppiyDevice, Sad.ppiyScreen);
}

Integer TVLMainPrintableData::SpaceAfterOf(Integer drawItemNo) {
  TCustomVLItemInfo* item = GetItem(DrawItems[drawItemNo]->ItemNo);
  if (item->ParaNo < 0 || !Style) return 0;
  return MulDiv(Style->ParaStyles->Items(item->ParaNo)->SpaceAfter, Sad.ppiyDevice, Sad.ppiyScreen);
}

// The first draw item always starts a line.
bool TVLMainPrintableData::StartsLine(Integer drawItemNo) const {
  return drawItemNo == 0 || DrawItems[drawItemNo]->StartsNewLine;
}

// StartY2 keeps its default here; FormatNextPage sets it when a page starts inside a cut item.
void TVLMainPrintableData::AddPage(Integer startDrawItemNo, Integer startY, Integer startPart) {
  TVLPageInfo page;
  page.StartDrawItemNo = startDrawItemNo;
  page.StartY = startY;
  page.StartPart = startPart;
  Pages.push_back(page);
}

namespace {

Integer PartHeight(TVLDrawLineInfo* d, Integer index) { return d->PartHeight(index); }
Integer PartCount(TVLDrawLineInfo* d) { return d->PartCount(); }

}  // namespace

// Adds the next page. State carried between calls: FN is the next draw item to place, and FY0 the
// document y where the current page's room begins. FReserved is the room the first page gives to
// FirstPageOffset. FSplitting and FSplitHeight track an item being cut into parts across pages.
void TVLMainPrintableData::FormatNextPage() {
  const Integer count = DrawItems.Count();
  auto proceeding = [this](Integer page) {
    if (Owner && Owner->OnFormatting) Owner->OnFormatting(Owner, page, vlpsProceeding);
  };
  // The first call starts page 1 at draw item 0.
  if (Pages.empty()) {
    AddPage(0, 0, 0);
    FY0 = 0;
    FN = 0;
    FReserved = Owner ? Owner->FirstPageOffset : 0;
    FSplitting = false;
  }
  const Integer c = PageCount();
  const Integer p = FPageHeight;
  // c and startsAt refer to the page being filled, the last one when this call began, even after a
  // page is added.
  auto startsAt = [this, c](Integer n) { return Pages[static_cast<size_t>(c - 1)].StartDrawItemNo == n; };

  // The end of the document: where the content stops on the last page.
  auto finish = [&]() {
    // finish takes the bottom of the last line plus its space after, measured from the last page's
    // top (StartY2 when that page starts inside a cut item), and hands it to the owner as
    // LastPageEnd.
    Integer first, last;
    GetLineBounds(count - 1, first, last);
    Integer bottom = 0;
    for (Integer i = first; i <= last; ++i) bottom = std::max(bottom, DrawItems[i]->Top + DrawItems[i]->Height);
    bottom += SpaceAfterOf(count - 1);
    const TVLPageInfo& lastPage = Pages.back();
    Integer end = bottom - (lastPage.StartPart > 0 ? lastPage.StartY2 : lastPage.StartY);
    if (PageCount() == 1 && Owner) end += Owner->FirstPageOffset;
    if (Owner) Owner->LastPageEnd = end;
    proceeding(c);
  };

  // Goes on cutting item FN. SplitAt cuts a part of FSplitHeight and is true while some of the
  // item is still left. The next page then starts in the same draw item, with StartPart set to the
  // part count: the 1-based number of the part it begins with.
  if (FSplitting) {
    TVLDrawLineInfo* d = DrawItems[FN];
    const Integer sb = SpaceBeforeOf(FN), sa = SpaceAfterOf(FN);
    if (d->SplitAt(FSplitHeight)) {
      AddPage(FN, -sb, PartCount(d));
      if (startsAt(FN))
        Pages[static_cast<size_t>(c - 1)].StartY2 = d->Top + d->Height - PartHeight(d, PartCount(d) - 2) - sb;
      proceeding(c);
      FReserved = 0;
      FY0 = 0;
      // The next part gets a whole page, less the space before (StartY is -sb) and the space
      // after.
      FSplitHeight = p + Pages.back().StartY - sa;
      return;
    }
    // The rest fit. FY0 is set so that the item's bottom lies the last part's height plus its
    // space before below the page's top, and the items after it are measured from there.
    if (startsAt(FN)) {
      FY0 = d->Top + d->Height - PartHeight(d, PartCount(d) - 1) - sb;
      Pages[static_cast<size_t>(c - 1)].StartY2 = FY0;
    }
    ++FN;
    FSplitting = false;
  }

  while (FN < count) {
    TVLDrawLineInfo* d = DrawItems[FN];
    TCustomVLItemInfo* item = GetItem(d->ItemNo);
    // A page break before counts only at the first draw item of an item, and not when the page
    // already starts there.
    const bool pageBreak =
        FN > 0 && DrawItems[FN - 1]->ItemNo != d->ItemNo && item->GetPageBreakBefore() && !startsAt(FN);
    const Integer sb = SpaceBeforeOf(FN), sa = SpaceAfterOf(FN);
    // This item can be cut into parts; a page that starts with it starts with its first part.
    // FSplitHeight is the room left on this page below the item's top, less its space after. The
    // item is cut on this page when it begins the page or its first part fits there; otherwise a
    // new page starts with its first part and the whole page goes to it.
    if (d->InitSplit()) {
      if (startsAt(FN)) {
        Pages.back().StartPart = 1;
        Pages.back().StartY = -sb;
      }
      FSplitHeight = FY0 + p - FReserved - d->Top - sa;
      if (!pageBreak && (startsAt(FN) || d->CanSplitFirst(FSplitHeight))) {
        FSplitting = true;
        FormatNextPage();  // cuts the first part on this page
        return;
      }
      AddPage(FN, -sb, 1);
      proceeding(c);
      FY0 = 0;
      FReserved = 0;
      FSplitHeight = p + Pages.back().StartY - sa;
      FSplitting = true;
      return;
    }
    // The item's bottom, with its space after, is checked against the page's bottom, FY0 + p -
    // FReserved. With FY0 0, p 6000 and no reserve, an item at Top 5900 with Height 200 reaches
    // 6100 and starts a new page.
    const Integer h = d->Top + d->Height + sa;
    if (FY0 + p - FReserved < h || pageBreak) {
      // A new page at the start of this line.
      Integer l = FN;
      while (l > 0 && !StartsLine(l)) --l;
      // If the page already starts at that line, a new page there would start at the same place
      // again and nothing would move on. Instead the line keeps this page, and the new page starts
      // at the next line. While a reserve remains, a new page at the same line does gain room,
      // since its reserve is 0.
      if (FReserved <= 0 && startsAt(l)) {
        // One line taller than a page: it keeps a page of its own.
        ++l;
        while (l < count && !StartsLine(l)) ++l;
      }
      if (l < count) {
        // The new page's top is the highest top among the line's items, less the space before.
        Integer y0 = DrawItems[l]->Top;
        for (Integer i = l + 1; i < count && !StartsLine(i); ++i) y0 = std::min(y0, DrawItems[i]->Top);
        AddPage(l, y0 - SpaceBeforeOf(l), 0);
        FY0 = Pages.back().StartY;
        proceeding(c);
        FReserved = 0;
        FN = l;
        return;
      }
      // With no line after the oversized one, the document ends here.
      FN = l;
      finish();
      return;
    }
    ++FN;
  }
  // The draw items ran out, so the rest fits on this page.
  finish();
}
