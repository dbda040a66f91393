#include "richtext/editor/VLInsertedFile.h"

#include "platform/base/CodePages.h"
#include "platform/base/Streams.h"
#include "platform/base/SysUtils.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/ProgressWindow.h"
#include "richtext/editor/VLEditData.h"
#include "richtext/model/VLFMisc.h"
#include "richtext/model/VLPictureLimits.h"
#include "richtext/model/VLUni.h"

#include <algorithm>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

String VLFFormatName = "Vellum Format";

namespace {

enum class TTextBytes { EightBit, Utf8, Utf16 };

// Whether the file's bytes may be text of that kind: no text holds NULs or
// control characters other than tabs and line and page breaks; UTF-8 is
// well formed, UTF-16 pairs its surrogates. The first MiB tells.
bool HoldsText(const String& name, TTextBytes kind) {
  constexpr size_t Head = 1 << 20;
  AnsiString bytes = VLFileHead(name, Head);
  const bool whole = bytes.size() < Head;
  const auto control = [](unsigned c) { return c < 0x20 && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r' && c != 0x1A; };
  if (kind == TTextBytes::Utf16) {
    if (whole && bytes.size() % 2 != 0) return false;
    bool high = false;  // a high surrogate waits for its low one
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
      const unsigned u = static_cast<Byte>(bytes[i]) | static_cast<Byte>(bytes[i + 1]) << 8;
      const bool low = u >= 0xDC00 && u <= 0xDFFF;
      if (control(u) || high != low) return false;
      high = u >= 0xD800 && u <= 0xDBFF;
    }
    return !high || !whole;
  }
  if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) bytes.erase(0, 3);
  if (std::any_of(bytes.begin(), bytes.end(), [&](char c) { return control(static_cast<Byte>(c)); })) return false;
  if (kind == TTextBytes::EightBit) return true;
  // A character the cut at the end of the head split is no fault.
  if (!whole) {
    size_t end = bytes.size();
    while (end > 0 && bytes.size() - end < 3 && (static_cast<Byte>(bytes[end - 1]) & 0xC0) == 0x80) --end;
    if (end > 0 && static_cast<Byte>(bytes[end - 1]) >= 0xC0) bytes.resize(end - 1);
  }
  return IsUtf8(bytes);
}

// Bytes of another kind than the one chosen would come in as garbage:
// true when they may be of that kind. Pictures tell by decoding.
bool OfKind(const String& name, TVLFileKind kind) {
  switch (kind) {
    case TVLFileKind::RTF: return VLFileStartsAsRTF(name);
    // A VLF document starts with a record's header line.
    case TVLFileKind::VLF: return VLFStartsAsDocument(VLFileHead(name, 4096));
    case TVLFileKind::TextEightBit: return HoldsText(name, TTextBytes::EightBit);
    case TVLFileKind::TextUnicode: return HoldsText(name, TTextBytes::Utf16);
    case TVLFileKind::TextAuto:
      return HoldsText(name, GuessTextFileEncoding(name) == 1 ? TTextBytes::Utf16 : TTextBytes::EightBit);
    default: return true;
  }
}

// Only a regular file is read, and no more of it than a picture may take: a
// named pipe or a device would hold the program. Refusal then says what is
// there instead.
bool ReadPictureBytes(const String& FileName, AnsiString& Bytes, String* Refusal) {
  String why;
  const int fd = OpenRegularFile(FileName, O_RDONLY | O_CLOEXEC, 0, why);
  if (fd < 0) {
    if (Refusal) *Refusal = why;
    return false;
  }
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= VLMaxPictureFileBytes;
  if (ok) {
    Bytes.resize(static_cast<size_t>(st.st_size));
    ok = ReadUpTo(fd, Bytes.data(), Bytes.size()) == Bytes.size();
  }
  ::close(fd);
  return ok;
}

bool StartsWith(const AnsiString& Bytes, std::initializer_list<unsigned char> Magic) {
  if (Bytes.size() < Magic.size()) return false;
  size_t i = 0;
  for (unsigned char m : Magic)
    if (static_cast<unsigned char>(Bytes[i++]) != m) return false;
  return true;
}

String Megabytes(Int64 n) { return IntToStr((n + (Int64(1) << 20) - 1) >> 20); }

}  // namespace

String VLFileHead(const String& fileName, size_t count) {
  // Only a regular file: a named pipe would hold the program here.
  const int fd = OpenRegularFile(fileName, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return String();
  String head(count, '\0');
  head.resize(ReadUpTo(fd, head.data(), count));
  ::close(fd);
  return head;
}

bool VLFileStartsAsRTF(const String& fileName) {
  String head = VLFileHead(fileName, 8);
  if (head.rfind("\xEF\xBB\xBF", 0) == 0) head.erase(0, 3);
  return head.rfind("{\\rtf", 0) == 0;
}

bool VLFileHoldsUtf8Text(const String& fileName) { return HoldsText(fileName, TTextBytes::Utf8); }

TVLFileKind VLFileKindOf(const String& fileName, TVLFileKind chosen) {
  if (VLFileStartsAsRTF(fileName)) return TVLFileKind::RTF;
  const String ext = LowerCase(std::filesystem::path(fileName).extension().string());
  if (ext == ".rtf") return TVLFileKind::RTF;
  if (ext == ".vlf") return TVLFileKind::VLF;
  const bool text =
      chosen == TVLFileKind::TextAuto || chosen == TVLFileKind::TextEightBit || chosen == TVLFileKind::TextUnicode;
  if (ext == ".txt" && !text) return TVLFileKind::TextAuto;
  if (chosen == TVLFileKind::Other && !ext.empty() && !GraphicClassForExtension(ext).empty())
    return TVLFileKind::Picture;
  return chosen;
}

String VLFileKindName(TVLFileKind kind) {
  switch (kind) {
    case TVLFileKind::VLF: return "a " + VLFFormatName + " file";
    case TVLFileKind::RTF: return "an RTF file";
    case TVLFileKind::Picture: return "a picture";
    case TVLFileKind::Other: return "a picture, a text file, an RTF file or a " + VLFFormatName + " file";
    default: return "a text file";
  }
}

String VLInsertedFileRefusal(const String& fileName, TVLFileKind kind) {
  // Nothing but a regular file is read, not even its first bytes (a named
  // pipe would hold the program for ever).
  if (const String problem = RegularFileProblem(fileName); !problem.empty()) return problem + ".";
  struct stat st {};
  const Int64 size = ::stat(fileName.c_str(), &st) == 0 ? static_cast<Int64>(st.st_size) : 0;
  // RTF too long to be held is not read at all.
  if (kind == TVLFileKind::RTF)
    if (const String tooLong = VLRTFTooLongText(size, "it is "); !tooLong.empty()) return tooLong;
  // Bytes of another kind would come in as garbage: refused, as a file
  // that cannot be read is.
  if (!OfKind(fileName, kind)) return "it is not " + VLFileKindName(kind) + ".";
  // Our own documents and text are held to the same length as RTF (only
  // their first bytes are read to tell what they are); a picture to what a
  // picture may take.
  switch (kind) {
    case TVLFileKind::VLF: return VLDocumentTooLongText(size, "it is ", VLFFormatName);
    case TVLFileKind::TextAuto:
    case TVLFileKind::TextEightBit:
    case TVLFileKind::TextUnicode: return VLDocumentTooLongText(size, "it is ", "text");
    case TVLFileKind::Picture:
    case TVLFileKind::Other:
      if (size > VLMaxPictureFileBytes)
        return "it is " + Megabytes(size) + " MB long; pictures longer than " + Megabytes(VLMaxPictureFileBytes) +
               " MB are not inserted.";
      return String();
    default: return String();
  }
}

String VLFileNotInsertedText(const String& fileName, const String& why) {
  return "The file " + fileName + " was not inserted: " + why;
}

String VLFileNotReadText(TVLFileKind kind) {
  // A file of no kind that decoded as no picture is none of them.
  if (kind == TVLFileKind::Other) return "it is not " + VLFileKindName(kind) + ".";
  return "it could not be read as " + VLFileKindName(kind) + "; it may be damaged or cut short.";
}

std::unique_ptr<TGraphic> LoadPictureFile(const String& FileName, String* Refusal) {
  AnsiString bytes;
  if (!ReadPictureBytes(FileName, bytes, Refusal) || !VLPictureWithinLimits(bytes)) return nullptr;
  try {
    std::unique_ptr<TGraphic> graphic;
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF})) graphic = CreateGraphicOfClassName("TJPEGImage");
    else if (StartsWith(bytes, {'B', 'M'})) graphic = CreateGraphicOfClassName("TBitmap");
    if (graphic) {
      TMemoryStream stream;
      stream.WriteBuffer(bytes.data(), static_cast<Int64>(bytes.size()));
      stream.SetPosition(0);
      graphic->LoadFromStream(stream);
    } else {
      auto bitmap = std::make_unique<TBitmap>();
      if (!bitmap->LoadFromAnyImageBytes(bytes, std::filesystem::path(FileName).extension().string(),
                                         VLMaxPicturePixels))
        return nullptr;
      graphic = std::move(bitmap);
    }
    if (graphic->GetEmpty()) return nullptr;
    return graphic;
  } catch (const std::exception&) {
    return nullptr;
  }
}

bool VLInsertUnderProgress(Int64 bytes, const std::function<bool(const std::function<bool(double)>&)>& insert,
                           bool& cancelled) {
  cancelled = false;
  if (bytes < VLProgressFromBytes) return insert({});
  TProgressWindow progress(Application ? Application->GetTitle() : String(), "Inserting the document\u2026", 0);
  const bool ok = insert([&progress](double done) {
    progress.SetProgress(done);
    const bool goOn = progress.Pump();
    // The last question: the document is in, and stays.
    if (goOn && done >= 1) progress.EndCancel();
    return goOn;
  });
  cancelled = progress.Cancelled();
  return ok;
}
