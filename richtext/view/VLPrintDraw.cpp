// Drawing one page of a printed document on the printer or a preview.
#include "richtext/model/VLBack.h"
#include "richtext/model/VLClasses.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLItem.h"
#include "richtext/model/VLUni.h"
#include "richtext/view/VLPrint.h"

#include <algorithm>
#include <limits>

namespace {

// Layout units at screen resolution become device pixels: at 96 and 600 ppi, 48 become 300.
Integer ToDeviceX(const TVLScreenAndDevice& sad, Integer v) { return MulDiv(v, sad.ppixDevice, sad.ppixScreen); }
Integer ToDeviceY(const TVLScreenAndDevice& sad, Integer v) { return MulDiv(v, sad.ppiyDevice, sad.ppiyScreen); }

// Clears what a page leaves behind, also when drawing fails.
struct TPageGuard {
  TCustomPrintableVLData& Data;
  std::unique_ptr<TBitmap>& PageBack;
  // Runs however DrawPage ends. The page number, drawn item and part go back to -1, the page's
  // background bitmap is freed and measuring resets, so nothing between pages sees a current item.
  ~TPageGuard() {
    Data.DrawingPageNo = -1;
    Data.CurrentDrawItemNo = -1;
    Data.CurrentPart = -1;
    PageBack.reset();
    Data.ResetMeasuring();
  }
};

// Fills the whole bitmap with color.
void FillBitmap(TBitmap& bitmap, TColor color) {
  TCustomPrintableVLData::FillBackground(bitmap.Canvas(), TRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()), color);
}

// Draws the text of a secret document as such, for the page's length.
struct TSecretCanvas {
  TCanvas* Canvas;
  bool Was;
  // An already sensitive canvas stays so, and a secret document makes it so for the page; the
  // destructor puts the earlier flag back.
  TSecretCanvas(TCanvas* canvas, bool secret) : Canvas(canvas), Was(canvas->SensitiveText) {
    canvas->SensitiveText = Was || secret;
  }
  ~TSecretCanvas() { Canvas->SensitiveText = Was; }
};

}  // namespace

// Gives the top and bottom of the whole line holding draw item n, since the items of a line may
// differ in top and height.
void TCustomPrintableVLData::LineSpan(Integer n, Integer& top, Integer& bottom) const {
  Integer first, last;
  GetLineBounds(n, first, last);
  top = DrawItems[first]->Top;
  bottom = top + DrawItems[first]->Height;
  for (Integer i = first + 1; i <= last; ++i) {
    top = std::min(top, DrawItems[i]->Top);
    bottom = std::max(bottom, DrawItems[i]->Top + DrawItems[i]->Height);
  }
}

// Draws the background color and picture, then PagePrepaint, then each draw item of the page's
// range, then PagePostpaint. Items are placed at their Top less topCoord, in device pixels. The
// guard undoes the per-page state even when drawing throws.
void TCustomPrintableVLData::DrawPage(Integer pageNo, TCanvas* canvas, bool preview, bool correction) {
  DrawingPageNo = pageNo;
  TVLStyle* s = GetStyle();
  if (!s) throw EVellumError("Style of printable TVellum component is not assigned");
  const TVLScreenAndDevice sad = PrintResolution();
  const TVLColorMode mode = GetColorMode();
  Integer first, firstPart, last;
  GetDrawItemsRange(pageNo, first, firstPart, last);
  // topCoord moves to GetPageTopCoord2 once the page's first, cut item is drawn.
  Integer topCoord = GetPageTopCoord(pageNo);
  const Integer left = GetPrintableAreaLeft(pageNo);
  canvas->Brush.Style = bsClear;
  TPageGuard guard{*this, FPageBack};
  const bool secret = IsSensitive();
  const TSecretCanvas secretCanvas(canvas, secret);
  ResetMeasuring();

  // The page background.
  const TRect area = Bounds(left, GetPrintableAreaTop(), GetWidth(), GetHeight());
  const TColor color = GetColor();
  if (color != clNone) {
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = ApplyColorModeBack(color, mode);
    canvas->Pen.Color = canvas->Brush.Color;
    canvas->FillRect(area);
    canvas->Brush.Style = bsClear;
  }
  // The background picture goes on the page at device size. A copy at screen size goes into
  // FPageBack for the items drawn through a bitmap; a tiled-and-scrolled background is drawn as
  // plain tiled for the copy, and its style is put back after.
  if (TVLBackground* back = GetPrintBackground(); back && back->Image && back->Style != bsNoBitmap) {
    back->Print(canvas, area, area, sad, color);
    // The same in screen pixels, for the items printed through a bitmap
    // to show what lies under them.
    const Integer w = VLToScreenX(sad, GetWidth()), h = VLToScreenY(sad, GetHeight());
    if (w > 0 && h > 0) {
      FPageBack = std::make_unique<TBitmap>(w, h);
      FillBitmap(*FPageBack, ApplyColorModeBack(color == clNone ? clWhite : color, mode));
      const TBackgroundStyle style = back->Style;
      if (style == bsTiledAndScrolled) back->Style = bsTiled;
      back->Draw(FPageBack->Canvas(), TRect(0, 0, w, h), 0, 0, 0, 0, w, h, clNone, true);
      back->Style = style;
    }
  }
  PagePrepaint(canvas, pageNo, preview, correction);

  // The right edge of the text area in device pixels, for items stretched to it.
  const Integer rightEdge = left + GetWidth() - ToDeviceX(sad, GetRightMargin());
  Integer part = firstPart;
  // part starts as the part the page begins with, or -1 when there is none, and applies to the
  // page's first draw item.
  for (Integer i = first; i <= last && i < DrawItems.Count(); ++i) {
    TVLDrawLineInfo* d = DrawItems[i];
    // The source lost items since the pages were made: what is left of
    // the page cannot be drawn from them.
    if (d->ItemNo >= GetItemCount()) break;
    TCustomVLItemInfo* item = GetItem(d->ItemNo);
    // What an item sets on the canvas ends with it: text after a table or a
    // picture starts from the page's own state (a non-text item may change
    // the font too).
    if ((LinesAfter != kAllLinesAfter || LinesUpTo != kAllLinesUpTo) && item->StyleNo != vlsTable) {
      Integer top, bottom;
      LineSpan(i, top, bottom);
      if (bottom <= LinesAfter || bottom > LinesUpTo) continue;
    }
    const TCanvasToolsKeeper keep(canvas, item->StyleNo < 0);
    CurrentDrawItemNo = i;
    const TVLBiDiMode bidi = VLGetParaBiDiMode(s, item->ParaNo, GetBiDiMode());
    // A cut item that ends the page, and is not also its first, draws its first part, since the
    // page ends inside it.
    if (i == last && i != first && part < 0 && d->PartCount() > 0) part = 0;

    // Paragraph background and border, once per paragraph on the page.
    const bool paraStart = i == first || (DrawItems[i - 1]->ItemNo != d->ItemNo && item->IsParaStart());
    if (paraStart && item->ParaNo >= 0 && item->StyleNo != vlsBreak) {
      TParaInfo* para = s->ParaStyles->Items(item->ParaNo);
      if (para->Border.Style != vlbNone || para->Background.Color != clNone || s->OnDrawParaBack) {
        // The box spans the paragraph's lines as on screen: a list number
        // in a smaller font than its line starts lower than the line.
        // (On the page's own coordinates: an item cut over pages, a
        // table's rows, holds only its part on this page, where it is
        // drawn; all of it would run over the footer.)
        const bool startsInPart = firstPart >= 0 && DrawItems[first]->PartCount() > 0;
        const Integer topCoord2 = startsInPart ? GetPageTopCoord2(pageNo) : topCoord;
        Integer top = std::numeric_limits<Integer>::max(), bottom = std::numeric_limits<Integer>::min();
        // A list's marker and text lie by the level's indents: the box
        // holds them, clear of its lines, as on screen.
        const bool list = item->StyleNo == vlsListMarker;
        // At least one device pixel, or one screen unit in device pixels.
        const Integer clear = list ? std::max<Integer>(ToDeviceX(sad, 1), 1) : 0;
        Integer itemsLeft = d->Left, itemsRight = d->Left + d->Width;
        Integer j = i;
        // Gathers the paragraph's draw items on this page, up to the next paragraph start or the
        // page's end, for the box's height and, for a list, its width.
        do {
          const TVLDrawLineInfo* e = DrawItems[j];
          Integer y = e->Top - (j > first ? topCoord2 : topCoord), h = e->Height + e->ExtraSpaceBelow;
          // A first item that starts in a part takes that part's height from the page's content
          // top (-topCoord as device y). A cut item that ends the page takes its first part.
          if (j == first && startsInPart) {
            y = -topCoord;
            h = e->PartHeight(firstPart);
          } else if (j == last && j != first && e->PartCount() > 0) {
            h = e->PartHeight(0);
          }
          top = std::min(top, y);
          bottom = std::max(bottom, y + h);
          itemsLeft = std::min(itemsLeft, e->Left);
          itemsRight = std::max(itemsRight, e->Left + e->Width);
          ++j;
        } while (j <= last && j < DrawItems.Count() &&
                 !(DrawItems[j - 1]->ItemNo != DrawItems[j]->ItemNo && GetItem(DrawItems[j]->ItemNo)->IsParaStart()));
        // The left edge sits at the margin plus the left indent, moved left by a negative first
        // indent, since a hanging line starts left of the rest.
        Integer paraLeft =
            left + ToDeviceX(sad, GetLeftMargin() + para->LeftIndent + std::min<Integer>(para->FirstIndent, 0));
        Integer paraRight = left + GetWidth() - ToDeviceX(sad, GetRightMargin() + para->RightIndent);
        if (list) {
          paraLeft = std::min(paraLeft, left + itemsLeft - clear);
          paraRight = std::max(paraRight, left + itemsRight + clear);
        }
        TRect r(paraLeft, top, paraRight, bottom);
        // The background is scaled to the device first; DrawParaBack and the border then draw on
        // the device rectangle.
        para->Background.PrepareDrawScaled(r, sad);
        s->DrawParaBack(canvas, item->ParaNo, r, mode, true);
        para->Border.DrawScaled(r, canvas, mode, sad);
        canvas->Brush.Style = bsClear;
      }
    }

    // When GetBoolValueEx(1, s) is true, the item's rectangle on the page goes to DrawHyperlink.
    if (item->GetBoolValueEx(1, s))
      DrawHyperlink(GetSourceForPrinting(), d->ItemNo, Bounds(left + d->Left, d->Top - topCoord, d->Width, d->Height));

    // For text items: apply the style's color and font, tell the data the font changed, let
    // OnDrawTextBack paint behind, then draw the slice of the item's text that this draw item
    // covers.
    if (item->StyleNo >= 0) {
      const Integer styleNo = GetItemActualStyle(item);
      s->ApplyStyleColor(canvas, styleNo, TVLTextDrawStates(), true, mode);
      s->ApplyStyle(canvas, styleNo, bidi);
      CanvasFontChanged();
      if (s->OnDrawTextBack)
        s->DrawTextBack(canvas, this, d->ItemNo, styleNo, left + d->Left, d->Top - topCoord, d->Width, d->Height,
                        TVLTextDrawStates());
      AnsiString text = TextCopy(ItemTextRef(d->ItemNo), d->TextOffset, d->Length, item->ItemOptions);
      // For a secret document, the copy of the text is wiped when it goes out of scope.
      const TWipeTextOnExit<char> wipe(text, secret);
      s->DrawStyleText(text, canvas, styleNo, d->JustifyExtra, left + d->Left, d->Top - topCoord, d->Width,
                       d->Height, TVLTextDrawStates(), true, preview && correction, mode, bidi, this, d->ItemNo,
                       d->TextOffset);
      canvas->Brush.Style = bsClear;
    } else {
      // A part of a cut item starts at the page's content top; an uncut item starts at its own
      // top.
      const Integer y = part > 0 || (part == 0 && i == first) ? -topCoord : d->Top - topCoord;
      // A list marker draws its own text or picture, as on the screen.
      if (item->StyleNo != vlsListMarker && item->GetBoolValueEx(0, s)) {
        Integer w = item->GetImageWidth(s), h = item->GetImageHeight(s);
        auto* multi = dynamic_cast<TVLMultiImagePrintInfo*>(d);
        // A multi-image item cut over pages gives only the current part's height.
        if (multi && part >= 0 && part < static_cast<Integer>(multi->PartsList.size()))
          h = VLToScreenY(sad, multi->PartsList[static_cast<size_t>(part)]->Height);
        // With GetBoolValue(0), the width runs to the text area's right edge, in screen units.
        if (item->GetBoolValue(0)) w = MulDiv(rightEdge - left - d->Left, sad.ppixScreen, sad.ppixDevice);
        if (w > 0 && h > 0) {
          TBitmap bitmap(w, h);
          // CurrentItemY lets CurrentItemOffset and DrawItemBackground place the item while it
          // draws into the bitmap.
          CurrentItemY = y;
          // The bitmap starts out holding what lies under the item inside its border, so the
          // transparent parts of the item show the page.
          DrawPageBackground(VLToScreenX(sad, d->Left) + item->GetBorderWidth(),
                             VLToScreenY(sad, y - GetPrintableAreaTop()) + item->GetBorderHeight(), bitmap, sad, -1,
                             false);
          if (item->PrintToBitmap(&bitmap, preview, this, d, part, mode)) {
            const Integer bx = left + d->Left + ToDeviceX(sad, item->GetBorderWidth());
            const Integer by = y + ToDeviceY(sad, item->GetBorderHeight());
            Integer bw = ToDeviceX(sad, bitmap.GetWidth()), bh = ToDeviceY(sad, bitmap.GetHeight());
            // A picture the layout narrowed to its line (wider than the
            // paper) is drawn at that width, its height in proportion.
            if (const Integer full = ToDeviceX(sad, w + 2 * item->GetBorderWidth()); part < 0 && d->Width < full && full > 0) {
              bh = std::max<Integer>(1, MulDiv(bh, d->Width, full));
              bw = std::max<Integer>(1, MulDiv(bw, d->Width, full));
            }
            // A picture taller than a page that cannot be split has a page
            // of its own; shrink it to that page instead of losing its foot.
            const Integer room = GetPageContentBottom(pageNo) - by;
            // A picture 4000 by 8000 with 6000 of room left becomes 3000 by 6000.
            if (part < 0 && bh > room && room > 0) {
              bw = std::max<Integer>(1, MulDiv(bw, room, bh));
              bh = room;
            }
            canvas->StretchDraw(Bounds(bx, by, bw, bh), &bitmap);
          }
        }
      } else {
        // Other items print themselves; during the call, CurrentPart tells the item which part to
        // print.
        CurrentPart = part;
        item->Print(canvas, left + d->Left, y, item->GetBoolValue(0) ? rightEdge : 0, preview, correction, sad, this,
                    mode);
        CurrentPart = -1;
      }
      // A non-text item may leave another font on the canvas.
      CanvasFontChanged();
    }
    // After the page's first draw item, the rest of the page is measured from StartY2. Only the
    // last item, as set above, is drawn as a part after that.
    if (part >= 0) {
      if (i == first) topCoord = GetPageTopCoord2(pageNo);
      part = -1;
    }
  }
  PagePostpaint(canvas, pageNo, preview);
}

// Adds the current draw item's position, in screen units from the printable area's top, to x and
// y. With no current item they stay as they are.
void TCustomPrintableVLData::CurrentItemOffset(const TVLScreenAndDevice& sad, Integer& x, Integer& y) {
  if (CurrentDrawItemNo < 0 || CurrentDrawItemNo >= DrawItems.Count()) return;
  x += VLToScreenX(sad, DrawItems[CurrentDrawItemNo]->Left);
  y += VLToScreenY(sad, CurrentItemY - GetPrintableAreaTop());
}

// clNone when there is no current item, the item has no paragraph, or the paragraph number lies
// outside the style.
TColor TCustomPrintableVLData::CurrentParaColor() {
  TVLStyle* s = GetStyle();
  TCustomVLItemInfo* item = CurrentDrawnItem();
  if (!s || !item || item->ParaNo < 0 || item->ParaNo >= s->ParaStyles->Count()) return clNone;
  return s->ParaStyles->Items(item->ParaNo)->Background.Color;
}

void TCustomPrintableVLData::FillBackground(TCanvas* canvas, const TRect& r, TColor color) {
  canvas->Brush.Style = bsSolid;
  canvas->Brush.Color = color;
  canvas->Pen.Color = color;
  canvas->FillRect(r);
}

// Null when no item is being drawn, or when its item number lies outside the items.
TCustomVLItemInfo* TCustomPrintableVLData::CurrentDrawnItem() {
  if (CurrentDrawItemNo < 0 || CurrentDrawItemNo >= DrawItems.Count()) return nullptr;
  const Integer itemNo = DrawItems[CurrentDrawItemNo]->ItemNo;
  return itemNo >= 0 && itemNo < GetItemCount() ? GetItem(itemNo) : nullptr;
}

// Layer 0 asks for no item background. Otherwise the item draws its own background into the
// bitmap, its rectangle moved by the bitmap's offset x, y.
void TCustomPrintableVLData::DrawItemBackground(Integer x, Integer y, TBitmap& bitmap, const TVLScreenAndDevice& sad,
                                                Integer layer) {
  TCustomVLItemInfo* item = layer == 0 ? nullptr : CurrentDrawnItem();
  if (!item) return;
  const TVLDrawLineInfo* d = DrawItems[CurrentDrawItemNo];
  const TRect itemRect = Bounds(VLToScreenX(sad, d->Left) - x, VLToScreenY(sad, CurrentItemY - GetPrintableAreaTop()) - y,
                                VLToScreenX(sad, d->Width), VLToScreenY(sad, d->Height));
  item->DrawBackgroundForPrinting(bitmap.Canvas(), TRect(0, 0, bitmap.GetWidth(), bitmap.GetHeight()),
                                                itemRect, GetColorMode(), layer);
}

// Fills a bitmap whose top-left corner sits at x, y on the page, in screen units. It uses the
// current paragraph's color if there is one; else the saved page background picture; else the page
// color, or white. fromItem first moves x, y by the current item's position.
void TCustomPrintableVLData::DrawPageBackground(Integer x, Integer y, TBitmap& bitmap, const TVLScreenAndDevice& sad,
                                                Integer layer, bool fromItem) {
  if (fromItem) CurrentItemOffset(sad, x, y);
  const TColor para = CurrentParaColor();
  if (para == clNone && FPageBack) {
    FillBitmap(bitmap, clWhite);
    bitmap.Canvas()->Draw(-x, -y, FPageBack.get());
  } else {
    TColor color = para;
    if (color == clNone) color = GetColor();
    if (color == clNone) color = clWhite;
    FillBitmap(bitmap, ApplyColorModeBack(color, GetColorMode()));
  }
  DrawItemBackground(x, y, bitmap, sad, layer);
}

// For a header or footer, its paragraph color comes first. If it is transparent, the parent page's
// background under it is used instead, with x and y moved by the difference between the two
// printable areas. Otherwise the base fill runs with layer 0, so the item's background is drawn
// only once, below.
void TVLRectPrintableData::DrawPageBackground(Integer x, Integer y, TBitmap& bitmap, const TVLScreenAndDevice& sad,
                                              Integer layer, bool fromItem) {
  if (fromItem) CurrentItemOffset(sad, x, y);
  const TColor para = CurrentParaColor();
  if (para != clNone) {
    FillBitmap(bitmap, ApplyColorModeBack(para, GetColorMode()));
  } else if (Transparent && Parent) {
    // Outside drawing, page 1 stands for the page; when the parent is not drawing, its page
    // follows this one.
    const Integer page = DrawingPageNo > 0 ? DrawingPageNo : 1;
    const Integer parentPage = Parent->DrawingPageNo > 0 ? Parent->DrawingPageNo : page;
    Parent->DrawPageBackground(x + VLToScreenX(sad, GetPrintableAreaLeft(page) - Parent->GetPrintableAreaLeft(parentPage)),
                               y + VLToScreenY(sad, GetPrintableAreaTop() - Parent->GetPrintableAreaTop()), bitmap, sad,
                               -1, false);
  } else {
    TCustomPrintableVLData::DrawPageBackground(x, y, bitmap, sad, 0, false);
  }
  DrawItemBackground(x, y, bitmap, sad, layer);
}

// The page number is checked first, and the device context is saved so the clipping set in
// PagePrepaint ends with the page.
void TVLMainPrintableData::DrawPage(Integer pageNo, TCanvas* canvas, bool preview, bool correction) {
  CheckPageNo(pageNo);
  // The clipping of the printable area ends with the page.
  struct TRestore {
    TCanvas* C;
    int Saved;
    ~TRestore() { C->RestoreDC(Saved); }
  } restore{canvas, canvas->SaveDC()};
  TCustomPrintableVLData::DrawPage(pageNo, canvas, preview, correction);
}

// The owner's event paints first, with the canvas tools kept. The header and footer are drawn
// next, before the printable area is clipped, since they lie outside it in the margins.
void TVLMainPrintableData::PagePrepaint(TCanvas* canvas, Integer pageNo, bool preview, bool correction) {
  if (Owner && Owner->OnPagePrepaint) {
    const TCanvasToolsKeeper keep(canvas, true);
    Owner->OnPagePrepaint(Owner, pageNo, canvas, preview, SheetRect(), PrintAreaRect(pageNo));
  }
  if (FHeader && FHeader->DrawItems.Count() > 0) FHeader->DrawPage(pageNo, canvas, preview, correction);
  if (FFooter && FFooter->DrawItems.Count() > 0) FFooter->DrawPage(pageNo, canvas, preview, correction);
  if (ClipMargins) {
    const TRect r = PrintAreaRect(pageNo);
    canvas->IntersectClipRect(r.Left, r.Top, r.Right, r.Bottom);
  }
}

// The owner gets a last look at the page after all items, with the canvas tools kept.
void TVLMainPrintableData::PagePostpaint(TCanvas* canvas, Integer pageNo, bool preview) {
  if (Owner && Owner->OnPagePostpaint) {
    const TCanvasToolsKeeper keep(canvas, true);
    Owner->OnPagePostpaint(Owner, pageNo, canvas, preview, SheetRect(), PrintAreaRect(pageNo));
  }
}
