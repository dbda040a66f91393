// RTF output of the non-text items: pictures as PNG or JPEG blips (metafile
// bytes as they are), image-list bullets, rules, list-marker text and
// controls, and the PNG encoding the pictures need.
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/gui/Controls.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Jpeg.h"
#include "richtext/model/VLData.h"
#include "richtext/model/VLExport.h"
#include "richtext/model/VLFMisc.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLUni.h"

#include <array>
#include <cmath>

namespace {

void W(TStream& s, const AnsiString& t) { s.WriteBytes(t); }
AnsiString I(Integer v) { return std::to_string(v); }

// The reflected CRC-32 table PNG chunks use, built once on first call.
const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

// Starts from all ones and inverts the result, as PNG's CRC requires; bytes before from are
// skipped.
uint32_t Crc(const AnsiString& data, size_t from) {
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < data.size(); ++i)
    c = CrcTable()[(c ^ static_cast<unsigned char>(data[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Big-endian, as PNG and zlib need: 13 is written as 00 00 00 0D.
void Put32(AnsiString& s, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// The length counts the data only; the CRC covers the type and the data.
void Chunk(AnsiString& png, const char* type, const AnsiString& data) {
  Put32(png, static_cast<uint32_t>(data.size()));
  AnsiString body = type;
  body += data;
  png += body;
  Put32(png, Crc(body, 0));
}

// A zlib stream of stored (uncompressed) blocks: no compression library is
// needed, and every reader inflates it.
AnsiString StoredZlib(const AnsiString& raw) {
  AnsiString z;
  // Each stored block adds 5 header bytes to its data; the rest is room for the zlib header and
  // trailer.
  z.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
  // 0x7801 is a zlib header for deflate with a 32K window; 30721 divides by 31, as the check bits
  // require.
  z += '\x78';
  z += '\x01';
  size_t pos = 0;
  // do-while, so empty data still gets one final, empty block. 70000 bytes become blocks of 65535
  // and 4465 bytes.
  do {
    const size_t n = std::min<size_t>(65535, raw.size() - pos);
    const bool last = pos + n >= raw.size();
    // Block header byte: bit 0 marks the final block, type 00 is stored. LEN and then its
    // complement NLEN follow, low byte first.
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, pos, n);
    pos += n;
  } while (pos < raw.size());
  // Adler-32 of the uncompressed data, modulo 65521, is the zlib trailer.
  uint32_t a = 1, b = 0;
  for (char ch : raw) {
    a = (a + static_cast<unsigned char>(ch)) % 65521;
    b = (b + a) % 65521;
  }
  Put32(z, (b << 16) | a);
  return z;
}

AnsiString BitmapToPNG(TBitmap& bmp) {
  // Forced to 24 bits, so each scanline holds 3 bytes per pixel.
  bmp.SetPixelFormat(pf24bit);
  const Integer w = bmp.GetWidth(), h = bmp.GetHeight();
  AnsiString raw;
  raw.reserve(static_cast<size_t>(h) * (static_cast<size_t>(w) * 3 + 1));
  for (Integer y = 0; y < h; ++y) {
    // Every PNG row starts with a filter type byte; 0 means no filter.
    raw += '\0';
    const auto* row = static_cast<const unsigned char*>(bmp.ScanLine(y));
    for (Integer x = 0; x < w; ++x) {
      // Each pixel's three bytes are written in reverse order.
      raw += static_cast<char>(row[3 * x + 2]);
      raw += static_cast<char>(row[3 * x + 1]);
      raw += static_cast<char>(row[3 * x]);
    }
  }
  // The fixed PNG signature.
  AnsiString png = "\x89PNG\r\n\x1a\n";
  AnsiString ihdr;
  Put32(ihdr, static_cast<uint32_t>(w));
  Put32(ihdr, static_cast<uint32_t>(h));
  // Bit depth 8 and color type 2 (RGB), then compression, filter and interlace methods 0.
  ihdr += AnsiString("\x08\x02\x00\x00\x00", 5);
  Chunk(png, "IHDR", ihdr);
  Chunk(png, "IDAT", StoredZlib(raw));
  Chunk(png, "IEND", AnsiString());
  return png;
}

// The goal size is 15 twips per pixel: a 100-pixel width becomes \picwgoal1500.
void WriteBlip(TStream& stream, const char* kind, Integer w, Integer h, const AnsiString& bytes) {
  W(stream, AnsiString("\\") + kind + "\\picw" + I(w) + "\\pich" + I(h) + "\\picwgoal" + I(w * 15) +
                "\\pichgoal" + I(h * 15) + " ");
  W(stream, VLFStringToHex(bytes));
}

// The 22 bytes that follow this key are dropped before a \wmetafile8 is written.
bool IsPlaceableWMF(const AnsiString& b) {
  return b.size() >= 22 && static_cast<unsigned char>(b[0]) == 0xD7 &&
         static_cast<unsigned char>(b[1]) == 0xCD && static_cast<unsigned char>(b[2]) == 0xC6 &&
         static_cast<unsigned char>(b[3]) == 0x9A;
}

}  // namespace

AnsiString VLGraphicToPNG(const TGraphic& graphic) {
  TBitmap bmp;
  bmp.Assign(&graphic);
  return BitmapToPNG(bmp);
}

void VLSaveImageToRTF(TStream& stream, const TGraphic& graphic, Integer width, Integer height,
                      double twipsPerPixel) {
  // An empty graphic writes nothing, not even the \pict group.
  if (graphic.GetEmpty()) return;
  W(stream, "{\\pict");
  const auto* meta = dynamic_cast<const TMetafile*>(&graphic);
  // The scale is shown size over own size in percent. For a plain metafile the own size comes from
  // its metafile extent: mm*72/127 turns hundredths of a millimetre into twips, and dividing by
  // twipsPerPixel gives pixels. Example: 2540 at 15 twips per pixel is 96 pixels, and 48 shown
  // gives \picscalex50.
  auto scale = [&](Integer shown, Integer own, Integer mm, const char* word) {
    // A shown size of 0, as for bullets and marker pictures, writes no scale.
    if (shown <= 0 || own <= 0) return;
    Integer w0 = own;
    if (meta && mm > 0 && !meta->Enhanced)
      w0 = static_cast<Integer>(std::lround(mm * 72.0 / (127.0 * twipsPerPixel)));
    if (w0 > 0) W(stream, AnsiString(word) + I(static_cast<Integer>(std::lround(shown * 100.0 / w0))));
  };
  scale(width, graphic.GetWidth(), meta ? meta->GetMMWidth() : 0, "\\picscalex");
  scale(height, graphic.GetHeight(), meta ? meta->GetMMHeight() : 0, "\\picscaley");
  if (meta) {
    const AnsiString bytes = meta->SaveToBytes();
    if (meta->Enhanced) {
      // Metafiles keep their own bytes; \picw and \pich carry the metafile extent, not pixels.
      W(stream, "\\emfblip\\picw" + I(meta->GetMMWidth()) + "\\pich" + I(meta->GetMMHeight()) + " ");
      W(stream, VLFStringToHex(bytes));
    } else {
      W(stream, "\\wmetafile8\\picw" + I(meta->GetMMWidth()) + "\\pich" + I(meta->GetMMHeight()) + " ");
      W(stream, VLFStringToHex(IsPlaceableWMF(bytes) ? bytes.substr(22) : bytes));
    }
  } else if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(&graphic)) {
    // JPEG bytes go out as they are.
    WriteBlip(stream, "jpegblip", jpeg->GetWidth(), jpeg->GetHeight(), jpeg->SaveToBytes());
  } else {
    // Every other graphic is drawn into a bitmap and written as PNG.
    TBitmap bmp;
    bmp.Assign(&graphic);
    WriteBlip(stream, "pngblip", bmp.GetWidth(), bmp.GetHeight(), BitmapToPNG(bmp));
  }
  W(stream, "}");
}

void VLSaveImageListImageToRTF(TStream& stream, TComponent* imageList, Integer imageIndex,
                               double /*twipsPerPixel*/) {
  auto* il = dynamic_cast<TCustomImageList*>(imageList);
  // Anything other than an image list, or an index outside it, writes nothing.
  if (!il || imageIndex < 0 || imageIndex >= il->Count()) return;
  TBitmap bmp;
  il->GetBitmap(imageIndex, &bmp);
  W(stream, "{\\pict");
  WriteBlip(stream, "pngblip", bmp.GetWidth(), bmp.GetHeight(), BitmapToPNG(bmp));
  W(stream, "}");
}

AnsiString VLRTFMarkerFontWords(TVLListLevel& level, TVLStyle* style, const TVLRTFSaveTables& t) {
  TFont& font = *level.GetFont();
  AnsiString r;
  const Integer fno = t.FontTable.IndexOf(font.GetName(), VLRTFMarkerFontCharset(font, t));
  // The font is left out when the table does not hold it with this charset.
  if (fno >= 0) r += "\\f" + I(fno);
  const TFontStyles st = font.GetStyle();
  if (st.Contains(fsBold)) r += "\\b";
  if (st.Contains(fsItalic)) r += "\\i";
  if (st.Contains(fsUnderline)) r += "\\ul";
  if (st.Contains(fsStrikeOut)) r += "\\strike";
  // \fs is in half points.
  r += "\\fs" + I(font.GetSize() * 2);
  const Byte cs = font.GetCharset();
  // Charset 1 and the charset of text style 0 write no \lang.
  if (cs != 1 && style && cs != style->TextStyles->Items(0)->Charset)
    r += "\\lang" + I(CharsetToLanguage(cs));
  // The default window text color writes no \cf, so the reader's default applies.
  if (font.GetColor() != clWindowText) r += "\\cf" + I(VLRTFColorIndex(t.ColorList, font.GetColor()));
  return r;
}

// ---------------------------------------------------------------------------
// Items

void TVLGraphicItemInfo::SaveRTF(TStream& stream, TCustomVLData* /*vlData*/, Integer /*itemNo*/,
                                 const AnsiString& /*text*/, Integer /*level*/,
                                 TVLRTFSaveTables& tables) {
  if (Image) VLSaveImageToRTF(stream, *Image, ImageWidth, ImageHeight, tables.TwipsPerPixel);
}

void TVLBulletItemInfo::SaveRTF(TStream& stream, TCustomVLData* /*vlData*/, Integer /*itemNo*/,
                                const AnsiString& /*text*/, Integer /*level*/,
                                TVLRTFSaveTables& tables) {
  VLSaveImageListImageToRTF(stream, ImageList, ImageIndex, tables.TwipsPerPixel);
}

void TVLBreakItemInfo::FillRTFTables(TVLColorList& colorList, TVLIntegerList& /*counts*/,
                                     TCustomVLData* /*vlData*/) {
  colorList.AddUnique(Color);
}

void TVLBreakItemInfo::SaveRTF(TStream& stream, TCustomVLData* /*vlData*/, Integer /*itemNo*/,
                               const AnsiString& /*text*/, Integer level, TVLRTFSaveTables& tables) {
  // 0 is outside tables; 1 is a cell at the first nesting depth; deeper levels give \itapN.
  const AnsiString n = level == 0 ? AnsiString() : level == 1 ? AnsiString("\\intbl\\itap1")
                                                              : "\\itap" + I(level);
  // The rule is an empty paragraph in a 3-point font with a single bottom border. The final \pard
  // stops its border from reaching the next paragraph.
  W(stream, "\\pard" + n + "\\plain\\fs6\\brdrb\\brdrs\\brdrw" +
                I(VLRTFTwips(LineWidth, tables.TwipsPerPixel)) + "\\brdrcf" +
                I(VLRTFColorIndex(tables.ColorList, Color)) + "\\par\\pard" + n);
}

bool TVLMarkerItemInfo::RTFRestartsList(TVLStyle* style) {
  // Only a reset of a numbered level restarts a list. A counting image list does not, since its
  // number picks an image.
  if (!Reset || ListNo < 0 || Level < 0) return false;
  TVLListLevel* lvl = GetLevelInfo(style);
  return lvl && lvl->HasNumbering() && lvl->ListType != vllstImageListCounter;
}

void TVLMarkerItemInfo::FillRTFTables(TVLColorList& /*colorList*/, TVLIntegerList& counts,
                                      TCustomVLData* vlData) {
  // Counts one restart for the list; list numbers beyond the counts list are ignored.
  if (ListNo >= counts.Count() || !RTFRestartsList(vlData->GetStyle())) return;
  counts.Put(ListNo, counts[ListNo] + 1);
}

void TVLMarkerItemInfo::SaveRTF(TStream& stream, TCustomVLData* vlData, Integer /*itemNo*/,
                                const AnsiString& /*text*/, Integer /*level*/,
                                TVLRTFSaveTables& tables) {
  TVLStyle* style = vlData->GetStyle();
  TVLListLevel* lvl = GetLevelInfo(style);
  if (!lvl) return;
  TVLMarkerList* markers = vlData->GetMarkers(false);
  const Integer counter = markers ? markers->CounterOf(this) : 1;
  switch (lvl->ListType) {
    // Picture and image-list levels write the image itself, with no listtext.
    case vllstPicture:
      if (lvl->HasPicture()) VLSaveImageToRTF(stream, *lvl->GetPicture()->GetGraphic(), 0, 0, tables.TwipsPerPixel);
      return;
    case vllstImageList:
      VLSaveImageListImageToRTF(stream, lvl->ImageList, lvl->ImageIndex, tables.TwipsPerPixel);
      return;
    case vllstImageListCounter:
      VLSaveImageListImageToRTF(stream, lvl->ImageList, lvl->ImageIndex + counter - 1,
                                tables.TwipsPerPixel);
      return;
    default: break;
  }
  AnsiString markerText;
  // A Unicode bullet comes from the level's wide format string. Any other marker is the displayed
  // string, read in the code page of the level font's charset.
  if (lvl->ListType == vllstUnicodeBullet) {
    markerText = VLRawUnicodeToRTF(WideStringToRawUnicode(lvl->FormatStringW), tables.DocCodePage, false);
  } else {
    const AnsiString shown = markers ? markers->DisplayStringOf(this) : AnsiString();
    markerText = VLAnsiToRTF(shown, CharsetToCodePage(lvl->GetFont()->GetCharset()),
                             tables.DocCodePage, false);
  }
  // The items after a restart go on under its override: readers that keep
  // an override's items apart as a list of their own (an office suite's
  // copies) then number them on from the restart, not from the list's first
  // items.
  // Where a restart is a list of its own, only the items of its level and
  // below count under it: one above goes back to the list it came from,
  // which counts on there as the entry does.
  Integer ls = 1;
  if (ListNo >= 0 && ListNo < tables.ListOverrideOffsetsList2.Count()) {
    // Each restart moves the list on to its next override number. Example: offset 5 becomes 6 at a
    // restart, and the items after it keep \ls6.
    if (RTFRestartsList(style))
      tables.ListOverrideOffsetsList2.Put(ListNo, tables.ListOverrideOffsetsList2[ListNo] + 1);
    ls = tables.ListOverrideOffsetsList2[ListNo];
    if (vlData->GetRTFOptions().Contains(vlrtfRestartsAsLists) && ListNo < tables.ListOverrideOffsetsList1.Count()) {
      auto& runs = tables.RestartRuns[ListNo];
      while (!runs.empty() && Level < runs.back().second) runs.pop_back();
      if (RTFRestartsList(style)) runs.emplace_back(ls, Level);
      ls = runs.empty() ? tables.ListOverrideOffsetsList1[ListNo] : runs.back().first;
    }
  }
  // The marker text sits in a \listtext group; \ls and \ilvl follow it and tie the paragraph to
  // its list and level.
  W(stream, "{\\listtext\\pard\\plain" + VLRTFMarkerFontWords(*lvl, style, tables) + " " + markerText +
                "\\tab}\\ls" + I(ls) + "\\ilvl" + I(Level));
}

void TVLControlItemInfo::SaveRTF(TStream& stream, TCustomVLData* vlData, Integer /*itemNo*/,
                                 const AnsiString& /*text*/, Integer /*level*/,
                                 TVLRTFSaveTables& tables) {
  // The application's RTF for the control, when it gives one, is written instead of anything else.
  const AnsiString text = vlData->SaveComponentToFile(String(), Control, vlsfRTF);
  if (!text.empty()) {
    W(stream, text);
    return;
  }
  // Without the application's text the control goes out as a picture of
  // itself, when it can paint itself.
  auto* custom = dynamic_cast<TCustomControl*>(Control);
  if (!custom || custom->GetWidth() <= 0 || custom->GetHeight() <= 0) return;
  // A control of zero size writes nothing. Otherwise it paints itself onto a white-filled bitmap
  // of its own size.
  TBitmap bmp(custom->GetWidth(), custom->GetHeight());
  bmp.Canvas()->Brush.Color = clWhite;
  bmp.Canvas()->FillRect(TRect(0, 0, custom->GetWidth(), custom->GetHeight()));
  custom->PaintTo(bmp.Canvas());
  // 0 and 0 write no scale, so the picture keeps the control's pixel size.
  VLSaveImageToRTF(stream, bmp, 0, 0, tables.TwipsPerPixel);
}
