// Content that arrives from the clipboard or a drop, as the editor data
// inserts it: VLF blocks, pictures and dropped files.
#include "richtext/editor/VLEditData.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/gui/Graphics.h"
#include "richtext/editor/VLInsertedFile.h"
#include "richtext/model/VLItem.h"
#include "richtext/model/VLUni.h"
#include "richtext/model/VLPictureLimits.h"
#include "richtext/view/VLCopy.h"

// Unwraps a clipboard VLF block and beeps if it cannot be read. The contents are copied to a
// stream rewound to 0, so InsertVLFFromStream reads from the start.
bool TVLEditVLData::InsertVLFBlock(const AnsiString& block) {
  AnsiString vlf;
  if (!VLReadVLFBlock(block, vlf)) {
    Beep();
    return false;
  }
  TMemoryStream stream;
  stream.WriteBuffer(vlf.data(), static_cast<Int64>(vlf.size()));
  stream.SetPosition(0);
  return InsertVLFFromStream(stream);
}

// Rejects a null or empty graphic. Otherwise the graphic becomes a baseline-aligned item whose
// text is name, and InsertItemAtCaret places it.
bool TVLEditVLData::InsertPictureAtCaret(std::unique_ptr<TGraphic> graphic, const AnsiString& name) {
  if (!graphic || graphic->GetEmpty()) return false;
  AnsiString text = name;
  auto item = TVLGraphicItemInfo::CreateEx(this, std::move(graphic), vlvaBaseline);
  if (!InsertItemAtCaret(text, item.release(), false, false)) return false;
  NotifyChange(true);
  return true;
}

// Sends text and document kinds to their readers. TextAuto uses the Unicode reader only when
// GuessTextFileEncoding returns 1. Any other kind is tried as a picture.
bool TVLEditVLData::InsertDroppedFile(const String& fileName, TVLFileKind kind, const TVLInsertProgress& progress) {
  switch (kind) {
    case TVLFileKind::VLF: return InsertVLFFromFile(fileName, progress);
    case TVLFileKind::RTF: return InsertRTFFromFile(fileName, progress);
    case TVLFileKind::TextEightBit: return InsertTextFromFile(fileName, false);
    case TVLFileKind::TextUnicode: return InsertUnicodeTextFromFile(fileName, false);
    case TVLFileKind::TextAuto:
      return GuessTextFileEncoding(fileName) == 1 ? InsertUnicodeTextFromFile(fileName, false)
                                                  : InsertTextFromFile(fileName, false);
    default: break;
  }
  // A picture of a class of ours by its extension, else any picture the
  // toolkit decodes, as a bitmap.
  try {
    if (kind == TVLFileKind::Picture) {
      // The graphic class comes from the file extension; an unknown class returns false.
      std::unique_ptr<TGraphic> graphic = CreateGraphicOfClassName(GraphicClassForExtension(ExtractFileExt(fileName)));
      if (!graphic) return false;
      graphic->LoadFromFile(fileName);
      if (!graphic->GetEmpty()) return InsertPictureAtCaret(std::move(graphic), AnsiString());
      return false;
    }
    auto bitmap = std::make_unique<TBitmap>();
    // Any other kind is decoded as a bitmap within the pixel limit; a failure returns false.
    if (bitmap->LoadFromAnyImageFile(fileName, VLMaxPicturePixels)) return InsertPictureAtCaret(std::move(bitmap), AnsiString());
  } catch (const std::exception&) {
    // Not a picture.
  }
  return false;
}
