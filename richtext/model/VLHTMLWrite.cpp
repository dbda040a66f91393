// The plain HTML writer, the parts both HTML writers share, the HTML output
// of the non-text items and the image files written beside the page. The
// page is HTML5 in UTF-8: formatting that older HTML put into FONT tags and
// presentational attributes goes into style attributes.
#include "richtext/model/VLHTMLWrite.h"

#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Jpeg.h"
#include "platform/gui/SymbolEncoding.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLTextItems.h"
#include "richtext/model/VLUni.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

AnsiString I(Integer v) { return std::to_string(v); }
const char* const HexUpper = "0123456789ABCDEF";

// Letters, digits and the URL punctuation listed pass unencoded. The c != 0 test is needed because
// strchr also finds the string's terminating NUL, so a zero byte would otherwise count as a URL
// character.
bool IsUrlChar(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::strchr("-._~:/?@!$&'()*+,;=", c) != nullptr && c != 0;
}

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Any byte that is not a URL character becomes %XX in upper-case hex. Existing escapes are kept:
// "%20" stays as it is, but the percent of "%zz" or of a trailing "%4" becomes "%25". A UTF-8 "é"
// (C3 A9) becomes "%C3%A9".
AnsiString PercentEncode(const AnsiString& s) {
  AnsiString r;
  bool fragment = false;
  for (size_t i = 0; i < s.size(); ++i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == '%' && i + 2 < s.size() && IsHex(s[i + 1]) && IsHex(s[i + 2])) {
      r += '%';
      continue;
    }
    // Only the first "#" stays, as the fragment mark. A later one falls through to the escape
    // below and becomes "%23".
    if (c == '#' && !fragment) {
      fragment = true;
      r += '#';
      continue;
    }
    if (c != '%' && IsUrlChar(c)) {
      r += static_cast<char>(c);
      continue;
    }
    r += '%';
    r += HexUpper[c >> 4];
    r += HexUpper[c & 15];
  }
  return r;
}

// A code point that HTML may not carry, even as a reference.
bool Forbidden(uint32_t cp) {
  // C0 controls are rejected except tab, LF and CR.
  if (cp < 32) return cp != 9 && cp != 10 && cp != 13;
  if (cp >= 0x7F && cp <= 0x9F) return true;
  if (cp >= 0xD800 && cp <= 0xDFFF) return true;
  if (cp >= 0xFDD0 && cp <= 0xFDEF) return true;
  // Masking the low 16 bits with FFFE catches both noncharacters at the end of every plane. For
  // example, 0x1FFFF & 0xFFFE = 0xFFFE, and 0x10FFFE also matches.
  return (cp & 0xFFFE) == 0xFFFE;
}

// UTF-16 text as HTML. pairRule: the blank rule of 8-bit text (every pair
// of blanks becomes "&nbsp; ", the first and last blank "&nbsp;"); else the
// rule of Unicode text (a blank after a blank, or at either end, is
// "&nbsp;"). An end that is not an edge (the text goes on in the next run,
// without a blank there) keeps its blank a plain one.
AnsiString WideToHTML(const WideString& w, bool nbspIfEmpty, bool pairRule, bool edgeBefore = true,
                      bool edgeAfter = true) {
  AnsiString r;
  r.reserve(w.size() + w.size() / 4 + 8);
  // The scan starts as if a blank came before. Under the Unicode rule, this makes a leading blank
  // hard when the text begins at a line edge.
  bool prevSpace = edgeBefore;
  const size_t n = w.size();
  char buf[16];
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = w[i];
    if (c == ' ') {
      bool nbsp;
      // For "a  b", the pair rule gives "a&nbsp; b" because the first blank has a blank after it.
      // The Unicode rule gives "a &nbsp;b" because the second blank follows a blank.
      if (pairRule)
        // Of a run of blanks all but the last are hard, and so are the
        // first and last blank of the text.
        nbsp = (i + 1 < n && w[i + 1] == ' ') || (i == 0 && edgeBefore) || (i + 1 == n && edgeAfter);
      else
        nbsp = prevSpace || (i + 1 == n && edgeAfter);
      r += nbsp ? "&nbsp;" : " ";
      // Any blank, hard or plain, counts as the previous blank for the next one.
      prevSpace = true;
      continue;
    }
    prevSpace = false;
    // Printable ASCII goes out as itself. Only the three characters that could start markup or a
    // reference are escaped; quotes are left to callers that need them.
    if (c < 128 && c >= 32 && c != 127) {
      switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        default: r += static_cast<char>(c);
      }
      continue;
    }
    // A high surrogate followed by a low one is joined into one code point. For example, D83D DE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as "&#128512;".
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (w[i + 1] - 0xDC00);
      ++i;
    }
    // Lone surrogates, noncharacters and disallowed controls all come out as "&#65533;".
    if (Forbidden(c)) c = 0xFFFD;
    // Below 128, only tab, LF and CR get here. Every other control was mapped to U+FFFD above, and
    // DEL is in the forbidden range.
    if (c < 128) {
      r += static_cast<char>(c);
      continue;
    }
    // The reference's digits, without the formatting machinery.
    char* end = buf + sizeof buf;
    // Digits are written backwards from the end of the buffer. The largest code point, 1114111,
    // needs seven digits plus ';', which fits in 16 bytes.
    char* q = end;
    *--q = ';';
    do *--q = static_cast<char>('0' + c % 10);
    while ((c /= 10) != 0);
    r += "&#";
    r.append(q, static_cast<size_t>(end - q));
  }
  // An empty text can become a hard blank so that an empty paragraph keeps its height.
  if (r.empty() && nbspIfEmpty) r = "&nbsp;";
  return r;
}

}  // namespace

// Turns a hyperlink target into an href value, or returns empty when no link should be written.
// Targets without a scheme, such as relative paths or "#id", are kept and only percent-encoded and
// attribute-escaped.
AnsiString VLHTMLLinkTarget(const String& targetIn) {
  String target = Trim(targetIn);
  if (target.empty()) return {};
  size_t colon = target.find(':');
  // n counts the leading characters that may form a URL scheme.
  size_t n = 0;
  while (n < target.size() && (std::isalnum(static_cast<unsigned char>(target[n])) || target[n] == '+' ||
                               target[n] == '-' || target[n] == '.'))
    ++n;
  if (colon != String::npos && n == colon && colon > 0 && std::isalpha(static_cast<unsigned char>(target[0]))) {
    const String scheme = LowerCase(target.substr(0, colon));
    if (scheme.size() == 1) {
      // A drive letter: a local file.
      target = "file:///" + BackslashesToSlashes(target);
    } else if (scheme != "http" && scheme != "https" && scheme != "ftp" && scheme != "mailto" &&
               scheme != "file") {
      // Any scheme other than the five listed gives an empty result, so the caller writes no
      // anchor at all.
      return {};
    }
  }
  return MakeHTMLAttrStr(PercentEncode(target));
}

// Backslashes become slashes before encoding. For example, "img\a b.png" becomes "img/a%20b.png"
// before attribute escaping.
AnsiString VLHTMLFileLocation(const String& location) {
  return MakeHTMLAttrStr(PercentEncode(BackslashesToSlashes(location)));
}

AnsiString VLRawUnicodeToHTML(const AnsiString& raw, bool nbspIfEmpty, bool htmlCode, bool edgeBefore,
                              bool edgeAfter) {
  const WideString w = RawUnicodeToWideString(raw);
  // Text in an HTML-code style is itself markup. It goes out as UTF-8 with no escaping and no
  // blank rules.
  if (htmlCode) return WideToUtf8(w);
  return WideToHTML(w, nbspIfEmpty, false, edgeBefore, edgeAfter);
}

AnsiString VLAnsiToHTML(const AnsiString& s, Cardinal codePage, bool nbspIfEmpty, bool htmlCode, bool edgeBefore,
                        bool edgeAfter) {
  if (htmlCode) return AnsiToUtf8(s, codePage);
  // All-ASCII text is widened byte for byte, skipping the code-page conversion.
  bool ascii = true;
  for (char ch : s)
    if (static_cast<unsigned char>(ch) >= 128) {
      ascii = false;
      break;
    }
  return WideToHTML(ascii ? WideString(s.begin(), s.end()) : AnsiToWide(s, codePage), nbspIfEmpty, true,
                    edgeBefore, edgeAfter);
}

AnsiString VLUtf8ToHTML(const String& s) {
  // Meant for attribute values. Double quotes are turned into references so the result can sit
  // between double quotes.
  AnsiString r = WideToHTML(Utf8ToWide(s), false, false);
  return ReplaceAllOnce(r, "\"", "&quot;");
}

AnsiString VLStyleAttr(const AnsiString& css) {
  // Empty CSS gives no attribute at all. Otherwise the result starts with a blank, so it can
  // follow a tag name directly.
  return css.empty() ? AnsiString() : " style=\"" + MakeHTMLAttrStr(css) + "\"";
}

AnsiString VLTextStyleInlineCSS(const TFontInfo& style) {
  TStringStream s;
  style.SaveCSSToStream(s, nullptr, false);
  // The style's own CSS, trimmed of surrounding whitespace so it can join other declarations in
  // one attribute.
  return Trim(s.DataString());
}

AnsiString VLParaStyleInlineCSS(const TParaInfo& style) {
  TStringStream s;
  style.SaveCSSToStream(s, nullptr, false, false, false);
  return Trim(s.DataString());
}

// ---------------------------------------------------------------------------
// Images

namespace {

// The folder part of an images prefix, kept inside the export's folder: no
// root, no "..", no empty or "." steps.
String SafePrefix(const String& prefix, String& folder) {
  // For example, "img\..\pics/x" splits into img, .., pics and x. The name is "x" and the folder
  // "img/pics/": ".." steps are dropped, not resolved.
  const String p = BackslashesToSlashes(prefix);
  std::vector<String> parts;
  size_t start = 0;
  // The loop runs at least once, so parts is never empty. An empty prefix yields one empty part,
  // so both the name and the folder come out empty.
  while (start <= p.size()) {
    size_t slash = p.find('/', start);
    if (slash == String::npos) slash = p.size();
    parts.push_back(p.substr(start, slash - start));
    start = slash + 1;
  }
  const String name = parts.back();
  parts.pop_back();
  folder.clear();
  for (const String& part : parts)
    if (!part.empty() && part != "." && part != "..") folder += part + "/";
  // A prefix ending in "." or ".." has no usable name, and neither does one ending in a slash.
  return name == "." || name == ".." ? String() : name;
}

bool InsideFolder(const fs::path& folder, const fs::path& file) {
  std::error_code ec;
  // Both paths are resolved as far as they exist. The file's folder must then start with every
  // component of the base folder.
  const fs::path base = fs::weakly_canonical(folder, ec);
  const fs::path target = fs::weakly_canonical(file.parent_path(), ec);
  if (ec) return false;
  auto b = base.begin(), t = target.begin();
  // The comparison is by components, not characters. "/out" holds "/out/img", but not "/outside".
  for (; b != base.end(); ++b, ++t)
    if (t == target.end() || *b != *t) return false;
  return true;
}

void WriteNewFile(const String& fileName, const AnsiString& bytes) {
  std::ofstream f(fileName, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A failure to open or to write throws. The exception leaves SaveImageForHTML before the file is
  // recorded or a location is set.
  if (!f) throw EFCreateError("Cannot create file \"" + fileName + "\"");
}

}  // namespace

void TCustomVLData::SaveImageForHTML(bool asJpeg, const TGraphic& graphic, TVLHTMLSaveContext& ctx,
                                     TColor backColor, String& location) {
  bool doDefault = true;
  TVLExportEvents* ev = GetAbsoluteRootData()->GetExportEvents();
  Integer dummy = 0;
  // Without a caller's counter, numbering uses a local that starts at zero for each image.
  Integer& counter = ctx.imgSaveNo ? *ctx.imgSaveNo : dummy;
  // The handler may supply its own location and clear doDefault, in which case nothing is written
  // here.
  if (ev && ev->OnSaveImage2)
    ev->OnSaveImage2(&graphic, vlsfHTML, ctx.Path, ctx.ImagesPrefix, counter, doDefault, location);
  if (!doDefault) return;
  // The location stays empty on every early return below, and callers take an empty location as
  // "no image".
  location.clear();
  String folder;
  const String name = SafePrefix(ctx.ImagesPrefix, folder);
  String base = ctx.Path;
  if (!base.empty() && base.back() != '/') base += '/';
  if (!folder.empty()) ForceDirectories(base + folder);
  String fileName;
  // Existing files belong to someone else: never replaced.
  if (!GetNextFileName(folder + name, base, asJpeg ? ".jpg" : ".png", counter, false, fileName)) return;
  // A second check on the resolved paths. If the chosen file would land outside the export folder,
  // nothing is written.
  if (!InsideFolder(base.empty() ? fs::path(".") : fs::path(base), fs::path(fileName))) return;
  AnsiString bytes;
  // A JPEG asked to stay JPEG keeps its own bytes. Everything else is drawn onto a 32-bit bitmap
  // and re-encoded.
  if (asJpeg && dynamic_cast<const TJPEGImage*>(&graphic)) {
    bytes = graphic.SaveToBytes();
  } else {
    // The bitmap is at least 1x1 pixels. It is filled first, so whatever the picture leaves
    // undrawn shows the background colour, or white for clNone.
    TBitmap bmp(std::max(1, graphic.GetWidth()), std::max(1, graphic.GetHeight()));
    bmp.SetPixelFormat(pf32bit);
    bmp.Canvas()->Brush.Color = backColor == clNone ? clWhite : backColor;
    bmp.Canvas()->FillRect(TRect(0, 0, bmp.GetWidth(), bmp.GetHeight()));
    bmp.Canvas()->Draw(0, 0, const_cast<TGraphic*>(&graphic));
    if (asJpeg) {
      TJPEGImage jpeg;
      jpeg.Assign(&bmp);
      bytes = jpeg.SaveToBytes();
    } else {
      bytes = bmp.SaveToPNGBytes();
    }
  }
  WriteNewFile(fileName, bytes);
  ctx.WrittenFiles.insert(fileName);
  // The location is relative to the export folder: the cleaned prefix folder plus the new file's
  // name.
  location = folder + ExtractFileName(fileName);
}

// Writes a bullet picture as a JPEG file beside the page and returns its location, or empty on
// failure. Results are cached in ctx.Bullets so each distinct bullet is written once per export.
String VLSaveBulletForHTML(TCustomVLData& data, TVLHTMLSaveContext& ctx, TComponent* imageList,
                           Integer imageIndex, const TGraphic* graphic, TColor backColor) {
  TVLList* cache = ctx.Bullets;
  if (cache)
    for (Integer i = 0; i < cache->Count(); ++i) {
      auto* b = cache->GetAs<TVLHTMLBulletInfo>(i);
      if (b->ImageList == imageList && b->ImageIndex == imageIndex && b->Graphic == graphic &&
          b->BackColor == backColor)
        return b->FileName;
    }
  auto* il = dynamic_cast<TCustomImageList*>(imageList);
  TBitmap bmp;
  if (il) {
    // An index outside the image list gives no file and no IMG tag.
    if (imageIndex < 0 || imageIndex >= il->Count()) return {};
    bmp.SetSize(il->GetWidth(), il->GetHeight());
  } else if (graphic) {
    bmp.SetSize(graphic->GetWidth(), graphic->GetHeight());
  } else {
    return {};
  }
  bmp.SetPixelFormat(pf32bit);
  bmp.Canvas()->Brush.Color = backColor == clNone ? clWhite : backColor;
  bmp.Canvas()->FillRect(TRect(0, 0, bmp.GetWidth(), bmp.GetHeight()));
  if (il)
    il->Draw(bmp.Canvas(), 0, 0, imageIndex, true);
  else
    bmp.Canvas()->Draw(0, 0, const_cast<TGraphic*>(graphic));
  String location;
  // Bullets are always saved as JPEG. The bitmap is not a TJPEGImage, so it is always re-encoded.
  data.SaveImageForHTML(true, bmp, ctx, backColor, location);
  location = BackslashesToSlashes(location);
  // Only successful saves are cached, so a failed save is tried again for the next bullet that
  // needs it.
  if (cache && !location.empty()) {
    auto info = std::make_unique<TVLHTMLBulletInfo>();
    info->FileName = location;
    info->ImageList = imageList;
    info->ImageIndex = imageIndex;
    info->Graphic = graphic;
    info->BackColor = backColor;
    cache->Add(std::move(info));
  }
  return location;
}

// ---------------------------------------------------------------------------
// The shared walker

TVLHTMLWriterCore::TVLHTMLWriterCore(TCustomVLData& data, TStream& stream, TVLHTMLSaveContext& ctx,
                                     bool css)
    : D(data), S(stream), Ctx(ctx), CSS(css), Style(data.GetStyle()) {}

void TVLHTMLWriterCore::Str(const AnsiString& s) { S.WriteBytes(s); }
// Every Line ends with CRLF, matching the line ends written through Str elsewhere.
void TVLHTMLWriterCore::Line(const AnsiString& s) { S.WriteBytes(s + "\r\n"); }

// Writes an empty A element whose id is the checkpoint's name or a numbered id. Each id is
// recorded so that it appears only once on the page.
void TVLHTMLWriterCore::Anchor(const TVLCPInfo& cp, bool lineEndBefore) {
  AnsiString id;
  if (Ctx.Options.Contains(vlsoUseCheckpointsNames) && !cp.Name.empty()) {
    // Characters at or below the blank become underscores, so "Part 1" gives the id "Part_1".
    for (char c : cp.Name) id += static_cast<unsigned char>(c) <= ' ' ? '_' : c;
  } else {
    id = CPPrefix + I(CPCounter);
  }
  // The counter advances for named checkpoints too, so a numbered id reflects the checkpoint's
  // position among all checkpoints.
  ++CPCounter;
  // Ids are unique within a page.
  const AnsiString base = id;
  // A repeated id gets a suffix: the second "x" becomes "x_1", the third "x_2".
  for (Integer n = 1; !FIds.insert(id).second; ++n) id = base + "_" + I(n);
  if (lineEndBefore) Str("\r\n");
  Line("<A id=\"" + VLUtf8ToHTML(id) + "\"></A>");
}

AnsiString TVLHTMLWriterCore::LinkTag(Integer itemNo, const AnsiString& attrs) {
  TCustomVLItemInfo* item = D.GetItem(itemNo);
  // Returns no link when the item's GetBoolValueEx(1, Style) test fails.
  if (!item->GetBoolValueEx(1, Style)) return {};
  String target, extras;
  D.DoWriteHyperlink(item->JumpID, itemNo, vlsfHTML, target, extras);
  const AnsiString href = VLHTMLLinkTarget(target);
  // An empty href means no opening tag. Callers write "</A>" only when this result is non-empty.
  if (href.empty()) return {};
  return "<A" + (attrs.empty() ? AnsiString() : " " + attrs) + " href=\"" + href + "\"" +
         (extras.empty() ? AnsiString() : " " + extras) + ">";
}

namespace {

// For the document converter: each run of hard blanks marked, so that its
// filter makes them the blanks they were (its readers take no-break spaces
// for the user's own), and nothing made up for an empty text.
AnsiString ConverterBlanks(const AnsiString& html) {
  static const AnsiString hard = "&nbsp;";
  if (html.empty()) return "<SPAN class=\"empty-paragraph\"></SPAN>";
  AnsiString r;
  size_t from = 0;
  // For example, "a&nbsp;&nbsp; b" becomes "a<SPAN class="blanks">&nbsp;&nbsp;</SPAN> b": one span
  // covers each unbroken run of references.
  for (size_t at; (at = html.find(hard, from)) != AnsiString::npos;) {
    size_t end = at;
    while (html.compare(end, hard.size(), hard) == 0) end += hard.size();
    r += html.substr(from, at - from) + "<SPAN class=\"blanks\">" + html.substr(at, end - at) + "</SPAN>";
    from = end;
  }
  return r + html.substr(from);
}

}  // namespace

AnsiString TVLHTMLWriterCore::ItemText(Integer itemNo) {
  AnsiString text;
  // An item-save handler that produces text replaces the whole conversion below.
  if (D.SaveItemToFile(Ctx.Path, itemNo, vlsfHTML, false, text)) return text;
  // With converter hints, nbspIfEmpty is off. An empty text then stays empty, so ConverterBlanks
  // can mark it as an empty paragraph.
  const bool hints = Ctx.Options.Contains(vlsoConverterHints);
  TCustomVLItemInfo* item = D.GetItem(itemNo);
  const Integer actual = D.GetItemActualStyle(item);
  const bool htmlCode = Style->TextStyles->Items(actual)->Options.Contains(vlteoHTMLCode);
  const AnsiString& raw = D.Items->Get(itemNo);
  const bool before = BlankEdge(itemNo, true), after = BlankEdge(itemNo, false);
  // A symbol font's codes go out as the characters they show: a browser or
  // converter takes the bytes for Latin-1 letters.
  const String& fontName = Style->TextStyles->Items(actual)->FontName;
  if (!htmlCode && SymbolCodeFontOf(fontName.c_str()) != TSymbolCodeFont::None)
    text = VLRawUnicodeToHTML(
        WideStringToRawUnicode(VLSymbolFontText(raw, item->IsUnicode(), fontName, D.GetStyleCodePage(actual))), !hints,
        false, before, after);
  else if (item->IsUnicode())
    text = VLRawUnicodeToHTML(raw, !hints, htmlCode, before, after);
  else
    text = VLAnsiToHTML(raw, D.GetStyleCodePage(actual), !hints, htmlCode, before, after);
  // HTML-code text is markup already, so its blanks are never marked.
  return hints && !htmlCode ? ConverterBlanks(text) : text;
}

// Reports whether the first character (before) or last character (after) of a text item sits at an
// edge, which makes a blank there hard in WideToHTML.
bool TVLHTMLWriterCore::BlankEdge(Integer itemNo, bool before) {
  // The line starts (ends) here: a blank there would vanish unless hard.
  const Integer next = before ? itemNo : itemNo + 1;
  // An item that is not SameAsPrev starts a line. For the end, a following item that starts a
  // line, or no following item, makes this the line's end.
  if (next >= D.GetItemCount() || !D.GetItem(next)->GetSameAsPrev()) return true;
  // The neighbouring run's text meets this one with a blank of its own.
  const Integer other = before ? itemNo - 1 : itemNo + 1;
  TCustomVLItemInfo* item = D.GetItem(other);
  // A non-text neighbour does not count as an edge, so a blank next to it stays plain.
  if (item->StyleNo < 0) return false;
  const AnsiString& text = D.Items->Get(other);
  // In raw Unicode text a blank is the byte pair 20 00. "Before" reads the last pair of the
  // previous item, "after" the first pair of the next.
  if (item->IsUnicode()) {
    if (text.size() < 2) return false;
    const size_t at = before ? text.size() - 2 : 0;
    return text[at] == ' ' && text[at + 1] == 0;
  }
  // Returning true here makes this run's edge blank hard, so a browser does not fold the two
  // blanks that meet across the runs into one.
  return !text.empty() && (before ? text.back() : text.front()) == ' ';
}

AnsiString TVLHTMLWriterCore::ParaExtra(Integer itemNo, bool isStart) {
  return D.DoSaveParaHTMLExtra(itemNo, isStart, CSS);
}

// Pops open levels deeper than the given depth. Each open item is ended and each written list is
// closed, from the innermost level out.
void TVLHTMLWriterCore::CloseListsTo(size_t depth) {
  bool any = false;
  while (Lists.size() > depth) {
    if (Lists.back().ItemOpen) {
      // The hook runs before "</LI>", so the style-0 wrap closes inside the item it opened in.
      if (BeforeListItemEnds) BeforeListItemEnds();
      Str("</LI>");
    }
    // Placeholder levels wrote no opening tag, so they get no closing tag either.
    if (!Lists.back().Unwritten) {
      Lists.back().Level->SaveHTMLCloseTag(S);
      any = true;
    }
    Lists.pop_back();
  }
  // A single line break follows the whole batch of closing tags.
  if (any) Str("\r\n");
}

// Chooses a CSS marker string and an optional form element for a list item. A default-constructed
// result means the browser's own marker is used.
TVLHTMLWriterCore::TListItemForm TVLHTMLWriterCore::ListItemForm(const TVLMarkerItemInfo& marker,
                                                                 TVLListLevel& level) {
  TListItemForm r;
  // This is the level's own numbering placeholder; for marker level 2 it is "%2:s".
  const AnsiString own = "%" + I(std::max(0, marker.Level)) + ":s";
  const AnsiString& f = level.FormatString;
  // A number followed by a dot is what browsers draw for an ordered list, so nothing extra is
  // written.
  if (level.HasNumbering() && (f == "%s." || f == own + ".")) return r;
  TVLMarkerList* markers = D.GetMarkers(false);
  const WideString shown = VLMarkerDisplayText(markers ? markers->DisplayStringOf(&marker) : AnsiString(),
                                               level.GetFont()->GetName(),
                                               CharsetToCodePage(level.GetFont()->GetCharset()));
  // A bullet written as letters or numbers is drawn as it is, not as a dot.
  if (!level.HasNumbering() && VLMarkerBeyondHTML(f, marker.Level, false, shown) == TVLMarkerBeyondHTML::None)
    return r;
  // A CSS string in ASCII (the attribute's own escaping comes after), a
  // no-break space after the marker as the browser's own markers have.
  AnsiString css = "list-style-type: '";
  char hex[16];
  for (size_t i = 0; i < shown.size(); ++i) {
    char32_t c = shown[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < shown.size() && shown[i + 1] >= 0xDC00 && shown[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (shown[++i] - 0xDC00);
    // A backslash or quote is escaped for the CSS string. Other non-ASCII characters become hex
    // escapes: "•" becomes "\2022 ", where the trailing blank ends the escape.
    if (c == u'\\' || c == u'\'') {
      css += '\\';
      css += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      css += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "\\%X ", static_cast<unsigned>(c));
      css += hex;
    }
  }
  // For a shown marker "1)", this gives "list-style-type: '1)\A0';".
  r.CSS = css + "\\A0';";
  // HTML readers take an item's number from its list alone, never from its
  // style: the empty element names the form for our reader of pages (and
  // for the document converter's filter), so that the page read back keeps
  // "1)" rather than "1.".
  if (f == "%s)" || f == own + ")") r.Start = "<SPAN class=\"list-form-OneParen\"></SPAN>";
  else if (f == "(%s)" || f == "(" + own + ")") r.Start = "<SPAN class=\"list-form-TwoParens\"></SPAN>";
  return r;
}

void TVLHTMLWriterCore::PrepareListItem(const TVLMarkerItemInfo& marker, const TVLListLevel& level) {
  // The number of open levels the item needs: marker level 0 needs one, level 2 needs three.
  const size_t want = static_cast<size_t>(std::max(0, marker.Level)) + 1;
  if (Lists.size() > want) CloseListsTo(want);
  // Another list at this level starts anew; one deeper down goes inside the
  // open item, as the levels of one list do (a second level made a list of
  // its own by another word processor). A level restarted at this item is
  // a list of its own too: readers that ignore an item's value (the
  // document converter's) would count on.
  if (Lists.size() == want && (Lists.back().ListNo != marker.ListNo || Lists.back().Unwritten || marker.Reset))
    CloseListsTo(want - 1);
  // An item already open at the same depth is ended before the next one starts.
  if (Lists.size() == want && Lists.back().ItemOpen) {
    if (BeforeListItemEnds) BeforeListItemEnds();
    Line("</LI>");
    Lists.back().ItemOpen = false;
  }
  TVLListInfo* list = Style->ListStyles->Items(marker.ListNo);
  while (Lists.size() < want) {
    const Integer k = static_cast<Integer>(Lists.size());
    // Each depth takes the marker's own level at its depth. Otherwise it takes the list's level at
    // that index, or its last level when the list has fewer levels.
    const TVLListLevel* lvl = k == marker.Level ? &level
                                                 : list->Levels->Items(std::min(k, list->Levels->Count() - 1));
    // Levels the marker skips become placeholders that write nothing. A level-2 item with no open
    // lists therefore writes one list, not three.
    if (k < marker.Level) {
      Lists.push_back({lvl, marker.ListNo, false, true});
      continue;
    }
    // The nearest written level is found. If its item is open, the wrap is closed before the
    // nested list starts inside that item.
    const auto holder = std::find_if(Lists.rbegin(), Lists.rend(), [](const TOpenLevel& l) { return !l.Unwritten; });
    if (holder != Lists.rend() && holder->ItemOpen && BeforeListItemEnds) BeforeListItemEnds();
    // The list opened for this item starts at its number: a list that goes
    // on after other paragraphs is read with its numbers by readers that
    // ignore an item's value.
    TVLMarkerList* markers = D.GetMarkers(false);
    const Integer start = k == marker.Level && markers ? markers->CounterOf(&marker) : 1;
    TMemoryStream tag;
    lvl->SaveHTMLOpenTag(tag, CSS);
    AnsiString open = tag.Bytes();
    // For counter 4, "<OL ..." becomes "<OL start=4 ...". The attribute is only added to tags
    // beginning with "<OL".
    if (start != 1 && open.rfind("<OL", 0) == 0) open.insert(3, " start=" + I(start));
    Str(open + "\r\n");
    Lists.push_back({lvl, marker.ListNo, false});
  }
}

String TVLHTMLWriterCore::SaveBackground(const TVLBackgroundImage* background, TColor color) {
  // No file is written when there is no image or when the style shows no bitmap.
  if (!background || background->Style == bsNoBitmap || !background->Image ||
      background->Image->GetEmpty())
    return {};
  bool doDefault = true;
  String location;
  // The handler is asked with item number -1. A background not taken by the handler is saved as
  // JPEG.
  D.DoHTMLSaveImage(-1, Ctx.Path, color, doDefault, location);
  if (doDefault) D.SaveImageForHTML(true, *background->Image, Ctx, color, location);
  return location;
}

// ---------------------------------------------------------------------------
// Formatting of runs in the plain writer: size, colour and face in a SPAN
// style, the font styles as B, I, U and S, shifts as SUB and SUP.

namespace {

struct TLook {
  // Size, colour, face, font styles and vertical shift of a run, compared field by field against a
  // base look.
  Integer Size = 10;
  TColor Color = clWindowText;
  String Name;
  TFontStyles Styles;
  Integer VShift = 0;
};

TLook LookOf(const TFontInfo& f) { return {f.Size, f.Color, f.FontName, f.Style, f.VShift}; }
// A TFont carries no shift, so such a run never gets SUB or SUP.
TLook LookOf(const TFont& f) { return {f.GetSize(), f.GetColor(), f.GetName(), f.GetStyle(), 0}; }


AnsiString FrameCSS(const TLook& s, const TLook* b) {
  AnsiString css;
  // Without a base all three properties are written; with a base, only the ones that differ from
  // it.
  if (!b || s.Size != b->Size) AddWithSpace(css, "font-size: " + I(s.Size) + "pt;");
  if (!b || s.Color != b->Color) AddWithSpace(css, "color: " + ColorToHtml(s.Color) + ";");
  if (!b || !SameText(s.Name, b->Name)) {
    AnsiString name;
    for (char c : s.Name) {
      // Quotes and backslashes are escaped for the single-quoted CSS string, so "O'Neil" becomes
      // 'O\'Neil'.
      if (c == '\'' || c == '\\') name += '\\';
      name += c;
    }
    AddWithSpace(css, "font-family: " + VLCSSFontFamily(s.Name, "'" + name + "'") + ";");
  }
  return css;
}

// Opening tags of a run: the base's font styles it lacks are closed first
// (they are the innermost open elements), then its own frame and styles.
AnsiString OpenRun(const TLook& s, const TLook* b, bool subSup) {
  AnsiString r;
  const TFontStyles none;
  if (b) r += VLCloseFontStyleTags(b->Styles, s.Styles);
  const AnsiString css = FrameCSS(s, b);
  if (!css.empty()) r += "<SPAN" + VLStyleAttr(css) + ">";
  r += VLOpenFontStyleTags(s.Styles, b ? b->Styles : none);
  if (subSup && s.VShift < 0) r += "<SUB>";
  if (subSup && s.VShift > 0) r += "<SUP>";
  return r;
}

AnsiString CloseRun(const TLook& s, const TLook* b, bool subSup) {
  AnsiString r;
  const TFontStyles none;
  // Closing runs in the reverse order of OpenRun, so the elements nest: shift tags, own font
  // styles, the SPAN, and then the base's styles are reopened.
  if (subSup && s.VShift < 0) r += "</SUB>";
  if (subSup && s.VShift > 0) r += "</SUP>";
  r += VLCloseFontStyleTags(s.Styles, b ? b->Styles : none);
  // FrameCSS gives the same result it gave in OpenRun, so a SPAN is closed exactly when one was
  // opened.
  if (!FrameCSS(s, b).empty()) r += "</SPAN>";
  if (b) r += VLOpenFontStyleTags(b->Styles, s.Styles);
  return r;
}

// The picture attributes of an IMG tag.
AnsiString ImgAttrs(const TVLRectItemInfo& item, TCustomVLData* vlData, const TVLHTMLSaveContext& ctx,
                    Integer width, Integer height, bool ownSize, const String& alt, bool useCSS) {
  AnsiString r = ctx.Options.Contains(vlsoNoHypertextImageBorders) ? " border=0 " : " ";
  // The size is written when the option asks for it or the item sets its own size, and only when
  // both values are non-negative.
  if ((ctx.Options.Contains(vlsoImageSizes) || ownSize) && width >= 0 && height >= 0)
    r += "width=" + I(width) + " height=" + I(height) + " ";
  r += "alt=\"" + VLUtf8ToHTML(alt) + "\" ";
  if (!item.Hint.empty()) r += FormatHint(vlhmHTML, item.Hint) + " ";
  AnsiString css;
  if (item.VAlign == vlvaMiddle) css = "vertical-align: middle;";
  if (useCSS) {
    AnsiString shift = VLRectVShiftCSS(item, vlData->GetStyle());
    const size_t colon = shift.find(':');
    // The vertical-align value is the text after the first colon of VLRectVShiftCSS's result, with
    // "px" appended.
    if (colon != AnsiString::npos) AddWithSpace(css, "vertical-align: " + Trim(shift.substr(colon + 1)) + "px;");
  }
  if (!css.empty()) r += "style=\"" + css + "\" ";
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// Items

void TVLGraphicItemInfo::SaveToHTML(TStream& stream, TCustomVLData* vlData, Integer itemNo,
                                    const AnsiString& /*text*/, TVLHTMLSaveContext& ctx,
                                    TColor curColor, bool useCSS) {
  if (!Image) return;
  String location;
  const bool useName = !ImageFileName.empty() && ctx.Options.Contains(vlsoUseItemImageFileNames);
  auto ownName = [&] {
    std::error_code ec;
    // The stored file name is made relative to the export folder. When no relative form exists,
    // the name is used as stored.
    const fs::path rel = fs::path(ImageFileName).lexically_relative(ctx.Path.empty() ? "." : ctx.Path);
    return rel.empty() ? String(ImageFileName) : rel.generic_string();
  };
  if (useName) location = ownName();
  bool doDefault = true;
  vlData->DoHTMLSaveImage(itemNo, ctx.Path, curColor, doDefault, location);
  if (doDefault) {
    // With the item's own file names on, a handler that left doDefault set has its location
    // replaced by the item's name.
    if (useName)
      location = ownName();
    else
      // Only a JPEG stays JPEG: any other picture is written losslessly.
      vlData->SaveImageForHTML(dynamic_cast<const TJPEGImage*>(Image.get()) != nullptr, *Image, ctx, curColor,
                               location);
  }
  if (location.empty()) return;
  const Integer w = ImageWidth > 0 ? ImageWidth : Image->GetWidth();
  const Integer h = ImageHeight > 0 ? ImageHeight : Image->GetHeight();
  // A size set on the item makes the width and height attributes appear whatever the options say.
  stream.WriteBytes("<IMG" + ImgAttrs(*this, vlData, ctx, w, h, ImageWidth > 0 || ImageHeight > 0, Alt, useCSS) +
                    "src=\"" + VLHTMLFileLocation(location) + "\">");
}

void TVLBulletItemInfo::SaveToHTML(TStream& stream, TCustomVLData* vlData, Integer itemNo,
                                   const AnsiString& /*text*/, TVLHTMLSaveContext& ctx,
                                   TColor curColor, bool useCSS) {
  String location;
  bool doDefault = true;
  vlData->DoHTMLSaveImage(itemNo, ctx.Path, curColor, doDefault, location);
  if (doDefault) location = VLSaveBulletForHTML(*vlData, ctx, ImageList, ImageIndex, nullptr, curColor);
  if (location.empty()) return;
  auto* il = dynamic_cast<TCustomImageList*>(ImageList);
  // A bullet not from an image list gets sizes of 0. Since ownSize is false, they are written only
  // under vlsoImageSizes.
  stream.WriteBytes("<IMG" + ImgAttrs(*this, vlData, ctx, il ? il->GetWidth() : 0, il ? il->GetHeight() : 0,
                                      false, String(), useCSS) +
                    "src=\"" + VLHTMLFileLocation(location) + "\">");
}

void TVLBreakItemInfo::SaveToHTML(TStream& stream, TCustomVLData* vlData, Integer /*itemNo*/,
                                  const AnsiString& /*text*/, TVLHTMLSaveContext& /*ctx*/,
                                  TColor /*curColor*/, bool /*useCSS*/) {
  const AnsiString color = ColorToHtml(VLBreakColor(*this, vlData->GetStyle()));
  AnsiString css = "height: " + I(LineWidth) + "px; border: none;";
  // Both properties are set because browsers differ on which one colours an HR with no border.
  if (!color.empty()) css += " color: " + color + "; background-color: " + color + ";";
  const AnsiString hint = Hint.empty() ? AnsiString() : " " + FormatHint(vlhmHTML, Hint);
  stream.WriteBytes("<HR style=\"" + css + "\"" + hint + ">");
}

void TVLMarkerItemInfo::SaveToHTML(TStream& stream, TCustomVLData* vlData, Integer itemNo,
                                   const AnsiString& /*text*/, TVLHTMLSaveContext& ctx,
                                   TColor curColor, bool useCSS) {
  // Without this option, list markers come out as LI elements through PrepareListItem instead.
  if (!ctx.Options.Contains(vlsoMarkersAsText)) return;
  TVLStyle* style = vlData->GetStyle();
  TVLListLevel* lvl = GetLevelInfo(style);
  if (!lvl) return;
  TVLMarkerList* markers = vlData->GetMarkers(false);
  const Integer counter = markers ? markers->CounterOf(this) : 1;
  auto write = [&](const AnsiString& s) { stream.WriteBytes(s); };
  if (lvl->ListType == vllstPicture || lvl->ListType == vllstImageList ||
      lvl->ListType == vllstImageListCounter) {
    String location;
    bool doDefault = true;
    vlData->DoHTMLSaveImage(itemNo, ctx.Path, curColor, doDefault, location);
    if (doDefault) {
      if (lvl->ListType == vllstPicture) {
        if (lvl->HasPicture())
          location = VLSaveBulletForHTML(*vlData, ctx, nullptr, 0, lvl->GetPicture()->GetGraphic(), curColor);
      } else {
        // With counter pictures, the image index moves with the item's number. ImageIndex 5 and
        // counter 3 give image 7.
        const Integer index = lvl->ImageIndex + (lvl->ListType == vllstImageListCounter ? counter - 1 : 0);
        location = VLSaveBulletForHTML(*vlData, ctx, lvl->ImageList, index, nullptr, curColor);
      }
    }
    if (location.empty()) return;
    // A marker is given a fixed width when the text indent does not go past the marker's own
    // indent.
    const bool wrap = useCSS && lvl->ListType != vllstPicture && lvl->MarkerIndent >= lvl->LeftIndent;
    if (wrap)
      write("<SPAN style=\"width:" + I(lvl->LeftIndent + lvl->FirstIndent - lvl->MarkerIndent) + "px\">");
    write("<IMG alt=\"\" src=\"" + VLHTMLFileLocation(location) + "\">");
    if (wrap) write("</SPAN>");
    write("\r\n");
    return;
  }
  AnsiString markerText;
  if (lvl->ListType == vllstUnicodeBullet)
    markerText = VLRawUnicodeToHTML(WideStringToRawUnicode(lvl->FormatStringW), false, false);
  else
    markerText = VLRawUnicodeToHTML(
        WideStringToRawUnicode(VLMarkerDisplayText(markers ? markers->DisplayStringOf(this) : AnsiString(),
                                                   lvl->GetFont()->GetName(),
                                                   CharsetToCodePage(lvl->GetFont()->GetCharset()))),
        false, false);
  if (useCSS) {
    AnsiString css = FontToCSS(*lvl->GetFont());
    if (lvl->LeftIndent <= lvl->MarkerIndent)
      css += " width: " + I(lvl->LeftIndent + lvl->FirstIndent - lvl->MarkerIndent) + "px;";
    write("<SPAN" + VLStyleAttr(css) + ">" + markerText);
    write("</SPAN>\r\n");
  } else {
    // The marker's font is written only where it differs from text style 0, and never as SUB or
    // SUP.
    const TLook base = LookOf(*style->TextStyles->Items(0));
    const TLook look = LookOf(*lvl->GetFont());
    write(OpenRun(look, &base, false) + markerText + CloseRun(look, &base, false) + "\r\n");
  }
}

void TVLControlItemInfo::SaveToHTML(TStream& stream, TCustomVLData* vlData, Integer /*itemNo*/,
                                    const AnsiString& /*text*/, TVLHTMLSaveContext& ctx,
                                    TColor /*curColor*/, bool /*useCSS*/) {
  stream.WriteBytes(vlData->SaveComponentToFile(ctx.Path, Control, vlsfHTML));
}

// ---------------------------------------------------------------------------
// The plain writer

namespace {

AnsiString PageHead(const String& title) {
  return "<!DOCTYPE html>\r\n<HTML><HEAD><TITLE>" + VLUtf8ToHTML(title) + "</TITLE>\r\n<META charset=\"utf-8\">\r\n";
}

}  // namespace

bool TCustomVLData::SaveHTMLToStream(TStream& stream, const String& path, const String& title,
                                     const String& imagesPrefix, TVLSaveOptions options, TColor color,
                                     Integer& imgSaveNo, Integer leftMargin, Integer topMargin,
                                     Integer rightMargin, Integer bottomMargin,
                                     const TVLBackgroundImage* background, TVLList* bullets) {
  TVLStyle* style = GetStyle();
  // Text style 0 serves as the base formatting of the page, so a style without any text styles
  // writes nothing.
  if (!style || style->TextStyles->Count() == 0) return false;
  TVLList ownBullets;
  TVLHTMLSaveContext ctx;
  ctx.Path = path;
  ctx.ImagesPrefix = imagesPrefix;
  ctx.Options = options;
  ctx.imgSaveNo = &imgSaveNo;
  // Without a caller's cache, bullet files are shared only within this call.
  ctx.Bullets = bullets ? bullets : &ownBullets;
  TVLHTMLWriterCore w(*this, stream, ctx, false);
  // vlsoFirstOnly writes only the head, vlsoMiddleOnly only the body, and vlsoLastOnly only the
  // closing tags. Several calls can thus build one page.
  const bool head = !options.Contains(vlsoMiddleOnly) && !options.Contains(vlsoLastOnly);
  const bool body = !options.Contains(vlsoFirstOnly) && !options.Contains(vlsoLastOnly);
  const bool end = !options.Contains(vlsoFirstOnly) && !options.Contains(vlsoMiddleOnly);
  if (head) {
    w.Str(PageHead(title));
    // DoSaveHTMLExtra supplies text at four places: inside HEAD, as BODY attributes, after BODY
    // opens, and before it closes.
    w.Str(DoSaveHTMLExtra(0, false));
    w.Line("</HEAD>");
    AnsiString css;
    if (color != clNone) css = "background-color: " + ColorToHtml(color) + ";";
    const String bg = w.SaveBackground(background, color);
    if (!bg.empty()) {
      AddWithSpace(css, "background-image: url('" + VLHTMLFileLocation(bg) + "');");
      // The background scrolls with the text only for bsTiledAndScrolled.
      if (background->Style != bsTiledAndScrolled) AddWithSpace(css, "background-attachment: fixed;");
    }
    // CSS margin order is top, right, bottom, left.
    AddWithSpace(css, "margin: " + I(topMargin) + "px " + I(rightMargin) + "px " + I(bottomMargin) +
                          "px " + I(leftMargin) + "px;");
    const AnsiString extra = DoSaveHTMLExtra(1, false);
    w.Line("<BODY" + VLStyleAttr(css) + (extra.empty() ? AnsiString() : " " + extra) + ">");
    w.Str(DoSaveHTMLExtra(2, false));
  }
  if (body) {
    const TFontInfo& f0 = *style->TextStyles->Items(0);
    const TLook look0 = LookOf(f0);
    const bool wrap0 = !options.Contains(vlsoDefault0Style);
    // Style 0's tags are computed against no base, so every property of style 0 is written.
    const AnsiString open0 = OpenRun(look0, nullptr, true), close0 = CloseRun(look0, nullptr, true);
    bool wrapOpen = false, paraOpen = false;
    // Style 0's formatting wraps the content of each paragraph and list
    // item, so that every element closes inside the one it opened in.
    auto openWrap = [&] {
      if (wrap0 && !wrapOpen) {
        w.Str(open0);
        wrapOpen = true;
      }
    };
    auto closeWrap = [&] {
      if (wrapOpen) {
        w.Str(close0);
        wrapOpen = false;
      }
    };
    // The writer calls this before ending any list item, so the wrap never stays open across
    // "</LI>".
    w.BeforeListItemEnds = closeWrap;
    Integer listItemNo = -1;
    const Integer count = GetItemCount();
    for (Integer i = 0; i < count; ++i) {
      TCustomVLItemInfo* item = GetItem(i);
      // Only items that begin a line open paragraph or list structure. An item that is not a
      // paragraph start only gets a line break.
      if (!item->GetSameAsPrev()) {
        if (item->IsParaStart()) {
          if (w.ListItemOpen() && listItemNo >= 0) {
            closeWrap();
            w.Str(w.ParaExtra(listItemNo, false));
          }
          if (paraOpen) {
            closeWrap();
            w.Line("</DIV>");
            w.Str(w.ParaExtra(i, false));
            paraOpen = false;
          }
        } else {
          w.Line("<BR>");
        }
        // A page break is written only when non-text CSS is forced.
        const AnsiString pageBreak = item->GetPageBreakBefore() && options.Contains(vlsoForceNonTextCSS)
                                         ? AnsiString("page-break-before: always;")
                                         : AnsiString();
        TVLListLevel* lvl = item->StyleNo == vlsListMarker
                                ? static_cast<TVLMarkerItemInfo*>(item)->GetLevelInfo(style)
                                : nullptr;
        if (item->IsParaStart() && lvl && !options.Contains(vlsoMarkersAsText)) {
          auto* marker = static_cast<TVLMarkerItemInfo*>(item);
          w.PrepareListItem(*marker, *lvl);
          w.Str(w.ParaExtra(i, true));
          TVLMarkerList* markers = GetMarkers(false);
          const AnsiString value =
              lvl->HasNumbering() ? " value=" + I(markers ? markers->CounterOf(marker) : 1) : AnsiString();
          AnsiString css = pageBreak;
          const TVLHTMLWriterCore::TListItemForm form = w.ListItemForm(*marker, *lvl);
          AddWithSpace(css, form.CSS);
          w.Str("<LI" + value + VLStyleAttr(css) + ">" + form.Start);
          w.SetListItemOpen();
          listItemNo = i;
          openWrap();
        } else if (item->IsParaStart()) {
          w.CloseAllLists();
          listItemNo = -1;
          // A non-text item for which GetBoolValue(0) holds opens no DIV, while text items always
          // do.
          if (!item->GetBoolValue(0) || item->StyleNo >= 0) {
            w.Str(w.ParaExtra(i, true));
            static const char* const aligns[] = {"", "text-align: right;", "text-align: center;",
                                                 "text-align: justify;"};
            const Integer pc = style->ParaStyles->Count();
            // A paragraph style number outside the table falls back to style 0.
            const TParaInfo& p = *style->ParaStyles->Items(item->ParaNo >= 0 && item->ParaNo < pc ? item->ParaNo : 0);
            // Alignment 0 needs no CSS. Values 1 to 3 index the right, center and justify entries.
            AnsiString css = aligns[p.Alignment];
            if (!pageBreak.empty()) AddWithSpace(css, pageBreak);
            w.Str("<DIV" + VLStyleAttr(css) + ">");
            paraOpen = true;
            openWrap();
          }
        }
      }
      if (item->Checkpoint) w.Anchor(*item->Checkpoint, true);
      const AnsiString link = w.LinkTag(i, AnsiString());
      if (item->StyleNo >= 0) {
        const Integer actual = GetItemActualStyle(item);
        const TFontInfo& f = *style->TextStyles->Items(actual);
        // A run in an RTF-only code style writes nothing to HTML.
        if (!f.Options.Contains(vlteoHTMLCode) && f.Options.Contains(vlteoRTFCode)) continue;
        const TLook look = LookOf(f);
        // A style-0 run inside an open wrap needs no tags of its own, since the wrap already
        // carries that formatting.
        const bool tags = actual != 0 || !wrapOpen;
        if (tags) w.Str(OpenRun(look, wrapOpen ? &look0 : nullptr, true));
        if (!link.empty()) w.Str(link);
        // A hint goes on a SPAN only when there is no link.
        const AnsiString hint = link.empty() ? FormatHint(vlhmHTML, item->Hint) : AnsiString();
        if (!hint.empty()) w.Str("<SPAN " + hint + ">");
        w.Str(w.ItemText(i));
        if (!hint.empty()) w.Str("</SPAN>");
        if (!link.empty()) w.Str("</A>");
        if (tags) w.Str(CloseRun(look, wrapOpen ? &look0 : nullptr, true));
        continue;
      }
      if (item->GetBoolValue(0)) {
        // Rules stand between paragraphs and lists, never inside them.
        closeWrap();
        w.CloseAllLists();
        listItemNo = -1;
      }
      if (!link.empty()) w.Str(link);
      AnsiString hooked;
      if (SaveItemToFile(path, i, vlsfHTML, false, hooked))
        w.Str(hooked);
      else
        item->SaveToHTML(stream, this, i, Items->Get(i), ctx, color, false);
      if (item->StyleNo == vlsBreak) w.Str("\r\n");
      if (!link.empty()) w.Str("</A>");
    }
    if (w.ListItemOpen() && listItemNo >= 0) {
      closeWrap();
      w.Str(w.ParaExtra(listItemNo, false));
    }
    w.CloseAllLists();
    if (paraOpen) {
      closeWrap();
      w.Line("</DIV>");
      // The last paragraph's closing extra is asked for with the last item's number.
      w.Str(w.ParaExtra(count - 1, false));
    }
    // A checkpoint not tied to any item is written at the end of the body.
    if (NotAddedCP) w.Anchor(*NotAddedCP, false);
  }
  if (end) {
    w.Str(DoSaveHTMLExtra(3, false));
    w.Line("</BODY></HTML>");
  }
  return true;
}

bool TCustomVLData::SaveHTMLFile(const String& fileName, const String& title, const String& imagesPrefix,
                                 TVLSaveOptions options, TColor color, Integer& imgSaveNo,
                                 Integer leftMargin, Integer topMargin, Integer rightMargin,
                                 Integer bottomMargin, const TVLBackgroundImage* background) {
  // The file is replaced only when Commit runs, which happens only after a successful write.
  TAtomicFileStream stream(fileName);
  // Images are written relative to the page's own folder, and each call gets its own bullet cache.
  const bool ok = SaveHTMLToStream(stream, ExtractFilePath(fileName), title, imagesPrefix, options, color,
                                   imgSaveNo, leftMargin, topMargin, rightMargin, bottomMargin,
                                   background, nullptr);
  if (ok) stream.Commit();
  return ok;
}
