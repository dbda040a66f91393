// The HTML writer with CSS: the style sheet inline in the head, linked from
// a file, or as style attributes on every element; text in SPAN elements of
// class VLTS<n> and paragraphs in P elements of class VLPS<n>.
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLHTMLWrite.h"
#include "richtext/model/VLMarkers.h"

namespace {

AnsiString I(Integer v) { return std::to_string(v); }

// An element's class and style, written as one attribute each.
struct TAttrs {
  AnsiString Class;
  AnsiString Style;
  AnsiString Text() const {
    AnsiString r;
    if (!Class.empty()) r = "class=" + Class;
    if (!Style.empty()) AddWithSpace(r, "style=\"" + MakeHTMLAttrStr(Style) + "\"");
    return r;
  }
};

const char* const BackRepeat[] = {"", "no-repeat", "repeat", "repeat", "no-repeat"};
const char* const BackAttachment[] = {"", "fixed", "fixed", "scroll", "fixed"};

}  // namespace

// Returns false only when there is no style, and then writes nothing. The vlsoFirstOnly,
// vlsoMiddleOnly and vlsoLastOnly options split a page across calls: the head, the body and the
// closing tags. Calls that share imgSaveNo and bullets go on numbering images and reusing saved
// bullet files. currentFileColor is left at the background behind the last paragraph written.
bool TCustomVLData::SaveHTMLToStreamCSS(TStream& stream, const String& path, const String& title,
                                        const String& imagesPrefix, const String& extraStyles,
                                        const String& externalCSS, const String& cpPrefix,
                                        TVLSaveOptions options, TColor color, TColor& currentFileColor,
                                        Integer& imgSaveNo, Integer leftMargin, Integer topMargin,
                                        Integer rightMargin, Integer bottomMargin,
                                        const TVLBackgroundImage* background, TVLList* bullets) {
  TVLStyle* style = GetStyle();
  if (!style) return false;
  TVLList ownBullets;
  TVLHTMLSaveContext ctx;
  ctx.Path = path;
  ctx.ImagesPrefix = imagesPrefix;
  ctx.Options = options;
  ctx.imgSaveNo = &imgSaveNo;
  // Without a caller's list, the bullets saved for this call go into a list that lives only as
  // long as the call.
  ctx.Bullets = bullets ? bullets : &ownBullets;
  TVLHTMLWriterCore w(*this, stream, ctx, true);
  // An empty cpPrefix keeps the writer's own prefix for checkpoint anchors.
  if (!cpPrefix.empty()) w.CPPrefix = cpPrefix;
  currentFileColor = color;
  const bool inlineCSS = options.Contains(vlsoInlineCSS);
  const bool noDef = options.Contains(vlsoNoDefCSSStyle);
  // With no part option all three flags are true. vlsoFirstOnly leaves only head, vlsoMiddleOnly
  // only body, and vlsoLastOnly only end.
  const bool head = !options.Contains(vlsoMiddleOnly) && !options.Contains(vlsoLastOnly);
  const bool body = !options.Contains(vlsoFirstOnly) && !options.Contains(vlsoLastOnly);
  const bool end = !options.Contains(vlsoFirstOnly) && !options.Contains(vlsoMiddleOnly);
  if (head) {
    w.Str("<!DOCTYPE html>\r\n<HTML><HEAD><TITLE>" + VLUtf8ToHTML(title) +
          "</TITLE>\r\n<META charset=\"utf-8\">\r\n");
    w.Line("<STYLE type=\"text/css\"><!--");
    w.Line("BODY {");
    // CSS shorthand order: top, right, bottom, left.
    w.Line("  margin: " + I(topMargin) + "px " + I(rightMargin) + "px " + I(bottomMargin) + "px " +
           I(leftMargin) + "px;");
    const AnsiString c = ColorToHtml(color);
    if (!c.empty()) w.Line("  background-color: " + c + ";");
    // An empty name means no background image was saved; background is read only after a name
    // comes back.
    const String bg = w.SaveBackground(background, color);
    if (!bg.empty()) {
      const Integer st = background->Style;
      w.Line("  background-image: url(\"" + VLHTMLFileLocation(bg) + "\");");
      // Both tables are indexed by the background style value; their entry 0 writes an empty
      // value.
      w.Line(AnsiString("  background-repeat: ") + BackRepeat[st] + ";");
      w.Line(AnsiString("  background-attachment: ") + BackAttachment[st] + ";");
      if (background->Style == bsStretched || background->Style == bsCentered)
        w.Line("  background-position: center center;");
    }
    w.Line("}");
    // Class rules go inline in this STYLE element only when there is neither an external sheet nor
    // per-element style attributes.
    if (externalCSS.empty() && !inlineCSS) style->SaveCSS(stream, noDef ? 4 : 0);
    // A STYLE element ends at the first "</": extra rules may not close it.
    w.Line(ReplaceAllOnce(extraStyles, "</", "<\\/"));
    w.Line("--></STYLE>");
    // The LINK follows the STYLE element, so an external rule wins over an equal one written above
    // it.
    if (!externalCSS.empty() && !inlineCSS)
      w.Line("<LINK type=\"text/css\" href=\"" + VLHTMLFileLocation(externalCSS) + "\" rel=STYLESHEET>");
    // The extra HTML hooks are asked by place: 0 inside HEAD, 1 for BODY attributes, 2 right after
    // BODY opens, 3 before it closes.
    w.Str(DoSaveHTMLExtra(0, true));
    w.Line("</HEAD>");
    const AnsiString extra = DoSaveHTMLExtra(1, true);
    w.Line("<BODY" + (extra.empty() ? AnsiString() : " " + extra) + ">");
    w.Str(DoSaveHTMLExtra(2, true));
  }
  if (body) {
    const Integer textCount = style->TextStyles->Count();
    const Integer paraCount = style->ParaStyles->Count();
    // A style number outside the collection falls back to style 0, so a bad ParaNo or StyleNo
    // still finds a style.
    auto textStyle = [&](Integer n) { return style->TextStyles->Items(n >= 0 && n < textCount ? n : 0); };
    auto paraStyle = [&](Integer n) { return style->ParaStyles->Items(n >= 0 && n < paraCount ? n : 0); };
    // Text of style 0 may go without a SPAN only when the default rules carry it: not a link, no
    // background, and vlsoNoDefCSSStyle off.
    const bool plain0 = textCount > 0 && !textStyle(0)->Jump && textStyle(0)->BackColor == clNone && !noDef;
    auto TA = [&](Integer n) {
      TAttrs a;
      if (inlineCSS)
        a.Style = VLTextStyleInlineCSS(*textStyle(n));
      else
        a.Class = "VLTS" + I(n);
      return a;
    };
    auto PA = [&](TCustomVLItemInfo* item) {
      TAttrs a;
      const AnsiString pb = item->GetPageBreakBefore() ? "page-break-before: always;" : "";
      const Integer p = item->ParaNo;
      if (inlineCSS) {
        a.Style = VLParaStyleInlineCSS(*paraStyle(p));
        if (!pb.empty()) AddWithSpace(a.Style, pb);
      } else {
        // Paragraph style 0 gets no class unless vlsoNoDefCSSStyle is set; the default P rule
        // covers it.
        if (p > 0 || noDef) a.Class = "VLPS" + I(p);
        a.Style = pb;
      }
      return a;
    };
    auto openTag = [&](const AnsiString& tag, const TAttrs& a) {
      const AnsiString t = a.Text();
      return "<" + tag + (t.empty() ? AnsiString() : " " + t) + ">";
    };
    // paraOpen tracks an open P. listItemNo is the item that opened the current LI, so its closing
    // extras can be written. spanStyle is the style of the SPAN left open, or -1.
    bool paraOpen = false;
    Integer listItemNo = -1, spanStyle = -1;
    const Integer count = GetItemCount();
    for (Integer i = 0; i < count; ++i) {
      TCustomVLItemInfo* item = GetItem(i);
      // An item that continues the previous one's line writes no paragraph or line-break markup.
      if (!item->GetSameAsPrev()) {
        // A new line in the source goes before a paragraph that follows nothing open, and before
        // each line break.
        if ((!paraOpen && !w.ListItemOpen()) || item->GetBR()) w.Str("\r\n");
        if (item->IsParaStart()) {
          // Only one of an open list item and an open paragraph is closed here; the LI itself is
          // ended by the writer's list handling.
          if (w.ListItemOpen() && listItemNo >= 0) {
            w.Str(w.ParaExtra(listItemNo, false));
          } else if (paraOpen) {
            w.Line("</P>");
            w.Str(w.ParaExtra(i, false));
          }
          paraOpen = false;
          const TColor back = paraStyle(item->ParaNo)->Background.Color;
          // Images and bullets saved later are drawn against the paragraph's own background, or
          // the page color when it has none.
          currentFileColor = back == clNone ? color : back;
          auto* marker = item->StyleNo == vlsListMarker ? static_cast<TVLMarkerItemInfo*>(item) : nullptr;
          TVLListLevel* lvl = marker ? marker->GetLevelInfo(style) : nullptr;
          // A marker whose level cannot be found is written as a plain paragraph, outside any
          // list.
          if (marker && !lvl) {
            w.CloseAllLists();
            listItemNo = -1;
            w.Str(w.ParaExtra(i, true));
            w.Str(openTag("P", PA(item)));
            paraOpen = true;
          } else if (marker && !options.Contains(vlsoMarkersAsText)) {
            w.PrepareListItem(*marker, *lvl);
            w.Str(w.ParaExtra(i, true));
            TVLMarkerList* markers = GetMarkers(false);
            TAttrs a = PA(item);
            AnsiString value;
            // Numbered levels state each item's number, e.g. value=3 for the third item; without a
            // marker list it is 1.
            if (lvl->HasNumbering()) value = " value=" + I(markers ? markers->CounterOf(marker) : 1);
            String location;
            // For a counting image list the image moves with the counter: ImageIndex 2 and counter
            // 3 give image 4.
            if (lvl->ListType == vllstPicture && lvl->HasPicture())
              location = VLSaveBulletForHTML(*this, ctx, nullptr, 0, lvl->GetPicture()->GetGraphic(),
                                             currentFileColor);
            else if (lvl->ListType == vllstImageList || lvl->ListType == vllstImageListCounter)
              location = VLSaveBulletForHTML(
                  *this, ctx, lvl->ImageList,
                  lvl->ImageIndex + (lvl->ListType == vllstImageListCounter
                                         ? (markers ? markers->CounterOf(marker) : 1) - 1
                                         : 0),
                  nullptr, currentFileColor);
            if (!location.empty())
              AddWithSpace(a.Style, "list-style: url('" + VLHTMLFileLocation(location) + "');");
            // The list places the marker and the text; a paragraph's own
            // first-line and left indents would move the text under it.
            const TParaInfo& para = *paraStyle(item->ParaNo);
            if (para.FirstIndent != 0 || para.LeftIndent != 0)
              AddWithSpace(a.Style, "text-indent: inherit; margin-left: 0px;");
            const TVLHTMLWriterCore::TListItemForm form = w.ListItemForm(*marker, *lvl);
            AddWithSpace(a.Style, form.CSS);
            const AnsiString t = a.Text();
            w.Str("<LI" + value + (t.empty() ? AnsiString() : " " + t) + ">" + form.Start);
            w.SetListItemOpen();
            listItemNo = i;
          } else if (marker) {
            w.CloseAllLists();
            listItemNo = -1;
            w.Str(w.ParaExtra(i, true));
            TAttrs a = PA(item);
            // Style 0 has no class here, and inline mode has none either, so the paragraph's full
            // CSS is written inline. The level's indents are then appended after it, and in one
            // style attribute the later declaration wins.
            if ((item->ParaNo == 0 && !noDef) || inlineCSS) {
              a.Class.clear();
              a.Style = VLParaStyleInlineCSS(*paraStyle(item->ParaNo));
              if (item->GetPageBreakBefore()) AddWithSpace(a.Style, "page-break-before: always;");
            }
            AddWithSpace(a.Style, lvl->GetIndentCSSForTextVersion());
            w.Str(openTag("P", a));
            paraOpen = true;
          } else if (item->GetBoolValue(0) && item->StyleNo < 0) {
            // Rules stand between paragraphs and lists, never inside them.
            w.CloseAllLists();
            // No P is opened, so the rule item that follows is written between blocks.
            listItemNo = -1;
          } else {
            w.CloseAllLists();
            listItemNo = -1;
            w.Str(w.ParaExtra(i, true));
            w.Str(openTag("P", PA(item)));
            paraOpen = true;
          }
        } else {
          // A new line inside the same paragraph.
          w.Str("<BR>");
        }
      }
      if (item->Checkpoint) w.Anchor(*item->Checkpoint, true);
      // Non-text items are wrapped in their link, if any. A save hook's text takes the place of
      // the item's own HTML, and the span logic below is skipped.
      if (item->StyleNo < 0) {
        const AnsiString link = w.LinkTag(i, AnsiString());
        if (!link.empty()) w.Str(link);
        AnsiString hooked;
        if (SaveItemToFile(path, i, vlsfHTML, false, hooked))
          w.Str(hooked);
        else
          item->SaveToHTML(stream, this, i, Items->Get(i), ctx, currentFileColor, true);
        if (!link.empty()) w.Str("</A>");
        continue;
      }
      const Integer actual = GetItemActualStyle(item);
      const TFontInfo& f = *textStyle(actual);
      // Text marked for RTF only is left out, unless it is marked for HTML as well.
      if (!f.Options.Contains(vlteoHTMLCode) && f.Options.Contains(vlteoRTFCode)) continue;
      // A link item carries its style class on the A element, so it opens no SPAN.
      const AnsiString link = f.Jump ? w.LinkTag(i, TA(actual).Text()) : AnsiString();
      bool spanOpened = false;
      // A new SPAN opens only when the style changes. When a SPAN of the same style is still open,
      // spanOpened is set so the close check below still runs. Example: two style 3 items in one
      // line open one SPAN and close it after the second.
      if (link.empty() && actual != spanStyle) {
        if (actual != 0 || !plain0 || inlineCSS) {
          w.Str(openTag("SPAN", TA(actual)));
          spanStyle = actual;
          spanOpened = true;
        }
      } else if (link.empty()) {
        spanOpened = true;
      }
      if (!link.empty()) w.Str(link);
      const AnsiString hint = link.empty() ? FormatHint(vlhmHTML, item->Hint) : AnsiString();
      if (!hint.empty()) w.Str("<SPAN " + hint + ">");
      // Raised and lowered text is SUP and SUB as well, for a reader that
      // takes no style sheet (a converter); the style has raised it already.
      const char* shift = f.VShift > 0 ? "SUP" : f.VShift < 0 ? "SUB" : nullptr;
      // The inline style cancels the raise and shrink of SUP and SUB, so the text is not raised
      // twice.
      if (shift) w.Str(AnsiString("<") + shift + " style=\"vertical-align: baseline; font-size: 100%;\">");
      w.Str(w.ItemText(i));
      if (shift) w.Str(AnsiString("</") + shift + ">");
      if (!hint.empty()) w.Str("</SPAN>");
      if (!link.empty()) {
        w.Str("</A>");
      } else if (spanOpened) {
        TCustomVLItemInfo* next = i + 1 < count ? GetItem(i + 1) : nullptr;
        // The SPAN stays open when the next item goes on in the same line as text of the same
        // style. A link never keeps it open.
        const bool keep = !f.Jump && next && next->GetSameAsPrev() && next->StyleNo >= 0 && GetItemActualStyle(next) == actual;
        if (!keep) {
          w.Str("</SPAN>");
          spanStyle = -1;
        }
      }
    }
    // The end of the body closes whatever the last item left open: list item, lists, then
    // paragraph.
    if (w.ListItemOpen() && listItemNo >= 0) w.Str(w.ParaExtra(listItemNo, false));
    w.CloseAllLists();
    if (paraOpen) {
      w.Line("</P>");
      w.Str(w.ParaExtra(count - 1, false));
    }
    // A checkpoint attached to no item is written as an anchor at the end of the body.
    if (NotAddedCP) w.Anchor(*NotAddedCP, false);
  }
  if (end) {
    w.Line("");
    w.Str(DoSaveHTMLExtra(3, true));
    w.Line("</BODY></HTML>");
  }
  return true;
}

// The file is written through an atomic stream and committed only when the save succeeds. The
// file's folder serves as the path, and the bullets are kept per call.
bool TCustomVLData::SaveCSSHTMLFile(const String& fileName, const String& title, const String& imagesPrefix,
                                    const String& extraStyles, const String& externalCSS,
                                    const String& cpPrefix, TVLSaveOptions options, TColor color,
                                    TColor& currentFileColor, Integer& imgSaveNo, Integer leftMargin,
                                    Integer topMargin, Integer rightMargin, Integer bottomMargin,
                                    const TVLBackgroundImage* background) {
  TAtomicFileStream stream(fileName);
  const bool ok = SaveHTMLToStreamCSS(stream, ExtractFilePath(fileName), title, imagesPrefix, extraStyles,
                                      externalCSS, cpPrefix, options, color, currentFileColor, imgSaveNo,
                                      leftMargin, topMargin, rightMargin, bottomMargin, background, nullptr);
  if (ok) stream.Commit();
  return ok;
}
