/*
 * Wraps the system clipboard and the primary selection, giving numeric clipboard formats (fixed
 * ones and ones registered by name) a MIME type each, and converting between byte strings and Qt's
 * typed clipboard data. A TClipboard batches changes between nested Open and Close calls in a
 * pending content that the outermost Close commits. Outside Open, each setter builds a fresh
 * content and commits it at once. GiveUp wipes the content this program handed over before letting
 * it go. WipeWindowSystemQueues overwrites the X connection's outgoing and incoming buffers by
 * pushing zero-filled traffic through them.
 */
#include "platform/gui/Clipbrd.h"

#include "platform/gui/LazyMimeDataPrivate.h"

#include "platform/base/Wipe.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/QtText.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QUrl>
#include <QWindow>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <mutex>
#include <type_traits>

namespace {

// A format registered by name; its index in Registered() plus kFirstRegistered is its number.
struct TRegistered {
  String Name;
  String Mime;
};

// Guards Registered() in every function here that reads or appends to it.
std::mutex gFormatsMutex;
// Entries are only ever appended, so a number once handed out keeps naming the same format.
std::vector<TRegistered>& Registered() {
  static std::vector<TRegistered> formats;
  return formats;
}

// Registered formats are numbered upward from here; lookups treat any lower number as not
// registered.
constexpr Word kFirstRegistered = 0xC000;

// ASCII lowercasing byte by byte, used so that format names compare without case.
String Lower(const String& s) {
  String out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Four known names get fixed MIME types; any other name gets a private type, e.g. "My Data 2"
// gives "application/x-quillory-my-data-2".
String MimeForName(const String& name) {
  static const std::pair<const char*, const char*> known[] = {
      {"vellum format", "application/x-vellum-format"},
      {"rich text format", "text/rtf"},
      {"html format", "text/html"},
      {"uniformresourcelocator", "text/uri-list"},
  };
  for (auto& [n, m] : known)
    if (Lower(name) == n) return m;
  String mime = "application/x-quillory-";
  for (char c : Lower(name)) mime += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
  return mime;
}

// Both copy with an explicit size, so bytes after an embedded NUL are kept.
QByteArray Bytes(const AnsiString& s) { return QByteArray(s.data(), static_cast<qsizetype>(s.size())); }
AnsiString FromBytes(const QByteArray& b) { return AnsiString(b.constData(), static_cast<size_t>(b.size())); }

// A device-independent bitmap is a BMP file without its 14-byte file header.
constexpr qsizetype kBmpFileHeader = 14;

// A null image, or one the BMP writer rejects, gives an empty string.
AnsiString ImageToDib(const QImage& image) {
  if (image.isNull()) return {};
  QByteArray bmp;
  QBuffer buffer(&bmp);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "BMP") || bmp.size() <= kBmpFileHeader) return {};
  return FromBytes(bmp.mid(kBmpFileHeader));
}

// Puts a rebuilt 14-byte BMP file header in front of the DIB so Qt's BMP reader can load it;
// malformed input gives a null image.
QImage DibToImage(const AnsiString& dib) {
  auto le32 = [&](size_t at) {
    return static_cast<uint32_t>(static_cast<unsigned char>(dib[at])) |
           static_cast<uint32_t>(static_cast<unsigned char>(dib[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(dib[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(dib[at + 3])) << 24;
  };
  // Fewer than 40 bytes cannot hold the header fields read below.
  if (dib.size() < 40) return {};
  const uint32_t headerSize = le32(0);
  if (headerSize < 40 || headerSize > dib.size()) return {};
  // The pixels follow the header, the colour masks of BI_BITFIELDS and the
  // palette.
  const uint32_t bits = static_cast<uint32_t>(static_cast<unsigned char>(dib[14])) |
                        static_cast<uint32_t>(static_cast<unsigned char>(dib[15])) << 8;
  // Compression 3 is the BI_BITFIELDS case named above.
  const uint32_t compression = le32(16);
  // A count of 0 at 8 bits or fewer means a full palette, e.g. 8 bits gives 256 entries.
  uint32_t colours = le32(32);
  if (colours == 0 && bits <= 8) colours = 1u << bits;
  // Larger palettes are refused, so the offset below stays small.
  if (colours > 256) return {};
  // Only a 40-byte header is followed by three 4-byte masks; larger headers hold them inside.
  const uint64_t masks = compression == 3 && headerSize == 40 ? 12 : 0;
  // For an 8-bit image with a 40-byte header: 14 + 40 + 0 + 256 * 4 = 1078.
  const uint64_t offset = kBmpFileHeader + headerSize + masks + uint64_t(colours) * 4;
  // Pixels cannot start past the end of the rebuilt file.
  if (offset > dib.size() + kBmpFileHeader) return {};
  const uint64_t fileSize = dib.size() + kBmpFileHeader;
  QByteArray file("BM", 2);
  // Three little-endian 32-bit values follow "BM": the file size, the reserved zero and the pixel
  // offset, which makes 14 bytes.
  for (uint64_t v : {fileSize, uint64_t(0), offset})
    for (int i = 0; i < 4; ++i) file.append(static_cast<char>((v >> (8 * i)) & 0xFF));
  file.append(Bytes(dib));
  QImage image;
  // A failed load leaves the image null.
  image.loadFromData(file, "BMP");
  return image;
}

// The content this program last handed to the clipboard and to the
// selection. Where the platform cannot say who owns them (no window
// system), what the toolkit still holds from us is ours.
QPointer<QMimeData>& Committed(bool selection) {
  // Index 0 is the clipboard and 1 the selection. A QPointer clears itself when Qt deletes the
  // data, so a freed content is never taken for ours.
  static QPointer<QMimeData> committed[2];
  return committed[selection ? 1 : 0];
}

QClipboard::Mode ModeOf(bool selection) { return selection ? QClipboard::Selection : QClipboard::Clipboard; }

// Overwrites the bytes a text or byte array shares with its other holders
// (literals, which cannot be written, have no capacity).
void WipeShared(const QByteArray& bytes) {
  // The whole capacity is zeroed through the shared buffer, so every holder of that data sees
  // zeros.
  if (bytes.capacity() > 0) WipeBytes(const_cast<char*>(bytes.constData()), static_cast<size_t>(bytes.capacity()));
}
// Capacity is counted in QChars, two bytes each.
void WipeShared(const QString& text) {
  if (text.capacity() > 0)
    WipeBytes(const_cast<QChar*>(text.constData()), static_cast<size_t>(text.capacity()) * sizeof(QChar));
}

// Wipes what a content holds, in place, so that no copy of a selection
// outlives it in the heap: its text as the toolkit keeps it (UTF-16) and
// every format kept as bytes. Formats not rendered yet are dropped unmade;
// pictures are left as they are.
void WipeContent(QMimeData* data) {
  // A null content is allowed and does nothing.
  if (!data) return;
  // The lazy content gets its own Wipe before the rendered formats are walked.
  if (auto* lazy = dynamic_cast<TLazyMimeData*>(data)) lazy->Wipe();
  // Text and HTML are wiped as the QStrings Qt returns, other formats as bytes; images and URI
  // lists are skipped.
  for (const QString& mime : data->formats()) {
    if (mime == QLatin1String("text/plain"))
      WipeShared(data->text());
    else if (mime == QLatin1String("text/html"))
      WipeShared(data->html());
    else if (!mime.startsWith(QLatin1String("image/")) && mime != QLatin1String("application/x-qt-image") &&
             mime != QLatin1String("text/uri-list"))
      WipeShared(data->data(mime));
  }
}

// The few calls of the X connection's library (libxcb, loaded by the
// toolkit) the wipe needs, looked up at run time as the lock keys' are.
struct TXcb {
  // Only the sequence number is needed to claim a reply.
  struct TCookie {
    unsigned int Sequence;
  };
  // Laid out like libxcb's intern-atom reply, so Atom can be read from it.
  struct TAtomReply {
    uint8_t ResponseType, Pad;
    uint16_t Sequence;
    uint32_t Length, Atom;
  };
  using TFlush = int (*)(void*);
  using TInternAtom = TCookie (*)(void*, uint8_t, uint16_t, const char*);
  using TInternAtomReply = TAtomReply* (*)(void*, TCookie, void**);
  using TChangeProperty = TCookie (*)(void*, uint8_t, uint32_t, uint32_t, uint32_t, uint8_t, uint32_t, const void*);
  using TGetProperty = TCookie (*)(void*, uint8_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  using TGetPropertyReply = void* (*)(void*, TCookie, void**);
  using TDeleteProperty = TCookie (*)(void*, uint32_t, uint32_t);
  using TGetInputFocus = TCookie (*)(void*);
  using TGetInputFocusReply = void* (*)(void*, TCookie, void**);
  // All stay null until Loaded resolves them.
  TFlush Flush = nullptr;
  TInternAtom InternAtom = nullptr;
  TInternAtomReply InternAtomReply = nullptr;
  TChangeProperty ChangeProperty = nullptr;
  TGetProperty GetProperty = nullptr;
  TGetPropertyReply GetPropertyReply = nullptr;
  TDeleteProperty DeleteProperty = nullptr;
  TGetInputFocus GetInputFocus = nullptr;
  TGetInputFocusReply GetInputFocusReply = nullptr;

  // Resolves the symbols once per program. It returns null unless all nine were found, so callers
  // never check a single pointer.
  static const TXcb* Loaded() {
    static const TXcb xcb = [] {
      TXcb x;
      // RTLD_NOLOAD only finds a libxcb already in the process and never loads one.
      void* lib = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
      if (!lib) return x;
      // decay_t drops the reference decltype gives, so dlsym's result is cast to the member's own
      // pointer type.
      auto find = [lib](auto& f, const char* name) { f = reinterpret_cast<std::decay_t<decltype(f)>>(::dlsym(lib, name)); };
      find(x.Flush, "xcb_flush");
      find(x.InternAtom, "xcb_intern_atom");
      find(x.InternAtomReply, "xcb_intern_atom_reply");
      find(x.ChangeProperty, "xcb_change_property");
      find(x.GetProperty, "xcb_get_property");
      find(x.GetPropertyReply, "xcb_get_property_reply");
      find(x.DeleteProperty, "xcb_delete_property");
      find(x.GetInputFocus, "xcb_get_input_focus");
      find(x.GetInputFocusReply, "xcb_get_input_focus_reply");
      return x;
    }();
    const bool all = xcb.Flush && xcb.InternAtom && xcb.InternAtomReply && xcb.ChangeProperty && xcb.GetProperty &&
                     xcb.GetPropertyReply && xcb.DeleteProperty && xcb.GetInputFocus && xcb.GetInputFocusReply;
    return all ? &xcb : nullptr;
  }
};

// libxcb's buffers: 16 KB of requests going out, 4 KB of what comes in.
constexpr uint32_t kXcbOutQueue = 16384;
constexpr uint32_t kXcbInQueue = 4096;
// Bytes the property request takes before its data: 24 plus the zeros fills the 16384-byte queue
// exactly.
constexpr uint32_t kXcbRequestHeader = 24;
// The size of each short reply; 2 * 4096 / 32 gives 256 requests per run.
constexpr uint32_t kXcbReply = 32;

}  // namespace

// Runs only on the xcb platform, with a native connection and every symbol found; on any other
// path it returns without doing anything.
void WipeWindowSystemQueues() {
  if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  const TXcb* xcb = TXcb::Loaded();
  void* c = x11 ? static_cast<void*>(x11->connection()) : nullptr;
  if (!xcb || !c) return;
  // A window never shown, made once for this (it lives as long as the
  // program: a window outliving the toolkit's connection cannot go).
  static QWindow* const blank = [] {
    // Created natively, so it has an X window id without ever being shown.
    auto* w = new QWindow;
    w->create();
    return w;
  }();
  // A zero id means there is no native window, and the function returns below.
  const uint32_t window = static_cast<uint32_t>(blank->winId());
  static const uint32_t property = [&] {
    const char name[] = "_QUILLORY_BLANK";
    // sizeof name - 1 leaves out the terminating NUL. The reply is freed with free, as libxcb
    // requires, and a missing reply leaves the atom 0.
    TXcb::TAtomReply* r = xcb->InternAtomReply(c, xcb->InternAtom(c, 0, sizeof name - 1, name), nullptr);
    const uint32_t atom = r ? r->Atom : 0;
    std::free(r);
    return atom;
  }();
  if (!window || !property) return;
  // Sent with the queue just emptied, a request of exactly its size is
  // copied into the whole of it.
  static const std::vector<char> zeros(kXcbOutQueue - kXcbRequestHeader, '\0');
  // The queue must be empty so that the request lands at its start.
  xcb->Flush(c);
  // Mode 0 replaces the property; each element is 8 bits.
  constexpr uint8_t replace = 0, bytes = 8;
  constexpr uint32_t stringType = 31;
  // The element count is 16384 - 24 = 16360 bytes.
  xcb->ChangeProperty(c, replace, window, property, stringType, bytes, static_cast<uint32_t>(zeros.size()),
                      zeros.data());
  xcb->Flush(c);
  // A long reply read whole fills the incoming buffer from its start; one
  // that comes in pieces may not, so also a run of short replies, asked
  // for together, twice the buffer's size: they come back together.
  void* reply = xcb->GetPropertyReply(
      c, xcb->GetProperty(c, 0, window, property, stringType, 0, static_cast<uint32_t>(zeros.size() / 4)), nullptr);
  // The reply is read whole and thrown away. The GetProperty length is counted in 32-bit units:
  // 16360 / 4 = 4090.
  std::free(reply);
  // Removes the property so the zeros do not stay on the window.
  xcb->DeleteProperty(c, window, property);
  // (Three runs: an event read between them may cut one short.)
  for (int run = 0; run < 3; ++run) {
    std::vector<TXcb::TCookie> asked;
    // 256 replies of 32 bytes make 8192 bytes, twice the incoming buffer.
    for (uint32_t i = 0; i < 2 * kXcbInQueue / kXcbReply; ++i) asked.push_back(xcb->GetInputFocus(c));
    xcb->Flush(c);
    // Each reply is waited for in order and freed.
    for (const TXcb::TCookie& cookie : asked) std::free(xcb->GetInputFocusReply(c, cookie, nullptr));
  }
}

// An empty name gives 0. A name already registered, in any case, gets its earlier number back. The
// first new name gets 0xC000, the next 0xC001.
Word RegisterClipboardFormat(const String& name) {
  if (name.empty()) return 0;
  std::lock_guard<std::mutex> lock(gFormatsMutex);
  auto& formats = Registered();
  for (size_t i = 0; i < formats.size(); ++i)
    if (Lower(formats[i].Name) == Lower(name)) return static_cast<Word>(kFirstRegistered + i);
  formats.push_back({name, MimeForName(name)});
  return static_cast<Word>(kFirstRegistered + formats.size() - 1);
}

// The fixed formats need no lock; an unknown number gives an empty string.
String ClipboardFormatMimeType(Word format) {
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: return "text/plain";
    case CF_BITMAP:
    case CF_DIB: return "application/x-qt-image";
    case CF_HDROP: return "text/uri-list";
    default: break;
  }
  std::lock_guard<std::mutex> lock(gFormatsMutex);
  // i is computed before the range test; a number below kFirstRegistered is caught by the first
  // comparison, not by the size test.
  size_t i = static_cast<size_t>(format) - kFirstRegistered;
  if (format < kFirstRegistered || i >= Registered().size()) return {};
  return Registered()[i].Mime;
}

// Only registered formats have names; fixed ones give an empty string.
String ClipboardFormatName(Word format) {
  std::lock_guard<std::mutex> lock(gFormatsMutex);
  size_t i = static_cast<size_t>(format) - kFirstRegistered;
  if (format < kFirstRegistered || i >= Registered().size()) return {};
  return Registered()[i].Name;
}

namespace clipformat {

// CF_HDROP counts only when at least one URL is a local file; rich text matches under either MIME
// name.
bool Has(const QMimeData* data, Word format) {
  if (!data) return false;
  switch (format) {
    case CF_TEXT:
    case CF_UNICODETEXT: return data->hasText();
    case CF_BITMAP:
    case CF_DIB: return data->hasImage();
    case CF_HDROP:
      for (const QUrl& u : data->urls())
        if (u.isLocalFile()) return true;
      return false;
    default: break;
  }
  String mime = ClipboardFormatMimeType(format);
  if (mime.empty()) return false;
  if (mime == "text/rtf") return data->hasFormat("text/rtf") || data->hasFormat("application/rtf");
  return data->hasFormat(ToQ(mime));
}

AnsiString Get(const QMimeData* data, Word format) {
  if (!data) return {};
  switch (format) {
    case CF_TEXT: return FromQ(data->text());
    case CF_UNICODETEXT: {
      // The UTF-16 units are copied as raw bytes in host order, with no terminator.
      std::u16string w = data->text().toStdU16String();
      return AnsiString(reinterpret_cast<const char*>(w.data()), w.size() * 2);
    }
    case CF_BITMAP:
    case CF_DIB: return data->hasImage() ? ImageToDib(qvariant_cast<QImage>(data->imageData())) : AnsiString();
    // Each local path is followed by one NUL, e.g. "a\0b\0"; URLs that are not local files are
    // skipped.
    case CF_HDROP: {
      AnsiString out;
      for (const QUrl& u : data->urls())
        if (u.isLocalFile()) out += FromQ(u.toLocalFile()) + '\0';
      return out;
    }
    default: break;
  }
  String mime = ClipboardFormatMimeType(format);
  if (mime.empty()) return {};
  // Falls back to the other rich-text name when text/rtf is absent.
  if (mime == "text/rtf" && !data->hasFormat("text/rtf")) return FromBytes(data->data("application/rtf"));
  return FromBytes(data->data(ToQ(mime)));
}

void Set(QMimeData* data, Word format, const AnsiString& bytes) {
  switch (format) {
    case CF_TEXT: data->setText(ToQ(bytes)); return;
    case CF_UNICODETEXT: {
      // Bytes are read low byte first; an odd trailing byte is dropped by the halving.
      std::u16string w(bytes.size() / 2, u'\0');
      for (size_t i = 0; i < w.size(); ++i)
        w[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                     (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
      while (!w.empty() && w.back() == u'\0') w.pop_back();
      data->setText(QString::fromStdU16String(w));
      return;
    }
    case CF_BITMAP:
    case CF_DIB: {
      // A DIB that does not load leaves the content unchanged.
      const QImage image = DibToImage(bytes);
      if (!image.isNull()) data->setImageData(image);
      return;
    }
    default: break;
  }
  String mime = ClipboardFormatMimeType(format);
  if (mime.empty()) return;
  data->setData(ToQ(mime), Bytes(bytes));
  // Other programs look for either name of rich text.
  if (mime == "text/rtf") data->setData("application/rtf", Bytes(bytes));
}

}  // namespace clipformat

// ---------------------------------------------------------------------------

TClipboard::TClipboard(bool selection) : FSelection(selection) {}
TClipboard::~TClipboard() = default;

// One shared instance for the clipboard; PrimarySelection keeps a second one for the selection.
TClipboard& Clipboard() {
  static TClipboard clipboard;
  return clipboard;
}

TClipboard& PrimarySelection() {
  static TClipboard selection(true);
  return selection;
}

// The selection also needs the platform to support one.
bool TClipboard::Available() const {
  QClipboard* cb = QGuiApplication::clipboard();
  return cb && (!FSelection || cb->supportsSelection());
}

const QMimeData* TClipboard::Current() const {
  if (!Available()) return nullptr;
  return QGuiApplication::clipboard()->mimeData(FSelection ? QClipboard::Selection : QClipboard::Clipboard);
}

// Opens nest. Only the outermost Open discards pending data left from before.
void TClipboard::Open() {
  if (FOpenCount++ == 0) FPending.reset();
}

// A Close without Open is ignored. If nothing was set since Open, the clipboard is left untouched.
void TClipboard::Close() {
  if (FOpenCount == 0) return;
  if (--FOpenCount == 0 && FPending) Commit(std::move(FPending));
}

QMimeData* TClipboard::PendingData() const { return FOpenCount > 0 ? FPending.get() : nullptr; }

// While open with something set, reads see the pending content instead of the system's.
const QMimeData* TClipboard::Contents() const { return FOpenCount > 0 && FPending ? FPending.get() : Current(); }

// Null outside Open; callers then build their own content and commit it.
QMimeData* TClipboard::Target() {
  if (FOpenCount > 0) {
    // Setting while open builds on what was set since Open.
    if (!FPending) FPending = std::make_unique<TLazyMimeData>();
    return FPending.get();
  }
  return nullptr;
}

// A lazy target stores the renderer to call when the format is asked for; any other target gets
// the bytes rendered at once.
void TClipboard::SetLazyData(Word format, std::function<AnsiString()> render) {
  QMimeData* target = Target();
  std::unique_ptr<QMimeData> own;
  if (!target) {
    own = std::make_unique<TLazyMimeData>();
    target = own.get();
  }
  if (auto* lazy = dynamic_cast<TLazyMimeData*>(target))
    lazy->SetLazy(format, std::move(render));
  else
    clipformat::Set(target, format, render());
  // Outside Open, this one format replaces the whole clipboard.
  if (own) Commit(std::move(own));
}

// When unavailable, the data is freed with the unique_ptr. The pointer is recorded before Qt takes
// ownership through setMimeData.
void TClipboard::Commit(std::unique_ptr<QMimeData> data) {
  if (!Available()) return;
  Committed(FSelection) = data.get();
  QGuiApplication::clipboard()->setMimeData(data.release(), ModeOf(FSelection));
}

// While open, the pending content is reset to an empty one that Close commits. Outside Open, empty
// content is committed at once.
void TClipboard::Clear() {
  if (FOpenCount > 0) {
    FPending = std::make_unique<TLazyMimeData>();
    return;
  }
  Commit(std::make_unique<QMimeData>());
}

bool TClipboard::Owned() const {
  if (!Available()) return false;
  QClipboard* cb = QGuiApplication::clipboard();
  if (FSelection ? cb->ownsSelection() : cb->ownsClipboard()) return true;
  const QPointer<QMimeData>& ours = Committed(FSelection);
  // A null QPointer never matches, so a deleted content is not taken as ours.
  return ours && cb->mimeData(ModeOf(FSelection)) == ours.data();
}

// Pending data is wiped even when the clipboard is not ours.
void TClipboard::GiveUp() {
  WipeContent(FPending.get());
  FPending.reset();
  // Clearing sets no owner at all, which would also take another program's.
  if (!Owned()) return;
  QClipboard* cb = QGuiApplication::clipboard();
  // Content of ours is wiped before the toolkit frees it. What a control
  // of the toolkit put there may share its text with the control, which
  // would show the wiped text: it is only let go.
  const QMimeData* held = cb->mimeData(ModeOf(FSelection));
  // const_cast because Qt hands out the content as const.
  if (held && held == Committed(FSelection).data()) WipeContent(const_cast<QMimeData*>(held));
  cb->clear(ModeOf(FSelection));
}

bool TClipboard::HasFormat(Word format) const {
  if (FOpenCount > 0 && FPending) return clipformat::Has(FPending.get(), format);
  return clipformat::Has(Current(), format);
}

// Built-in formats come first, then registered ones in order. HasFormat runs after the lock is
// released, because it takes the same non-recursive mutex again through ClipboardFormatMimeType.
std::vector<Word> TClipboard::Formats() const {
  std::vector<Word> out;
  std::vector<Word> candidates = {CF_TEXT, CF_UNICODETEXT, CF_BITMAP, CF_DIB, CF_HDROP};
  {
    std::lock_guard<std::mutex> lock(gFormatsMutex);
    for (size_t i = 0; i < Registered().size(); ++i) candidates.push_back(static_cast<Word>(kFirstRegistered + i));
  }
  for (Word f : candidates)
    if (HasFormat(f)) out.push_back(f);
  return out;
}

// Goes through the CF_TEXT byte conversion of clipformat::Get.
String TClipboard::GetAsText() const { return GetData(CF_TEXT); }

void TClipboard::SetAsText(const String& text) { SetData(CF_TEXT, text); }

// Reads the text directly as UTF-16, not through the byte form GetData returns.
WideString TClipboard::GetAsUnicodeText() const {
  const QMimeData* data = FOpenCount > 0 && FPending ? FPending.get() : Current();
  return data && data->hasText() ? data->text().toStdU16String() : WideString();
}

// Low byte first, matching how clipformat::Set decodes, e.g. u'A' becomes 0x41, 0x00.
void TClipboard::SetAsUnicodeText(const WideString& text) {
  AnsiString bytes;
  for (char16_t c : text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  SetData(CF_UNICODETEXT, bytes);
}

AnsiString TClipboard::GetData(Word format) const {
  if (FOpenCount > 0 && FPending) return clipformat::Get(FPending.get(), format);
  return clipformat::Get(Current(), format);
}

// Inside Open, the format is added to the pending content.
void TClipboard::SetData(Word format, const AnsiString& bytes) {
  if (QMimeData* target = Target()) {
    clipformat::Set(target, format, bytes);
    return;
  }
  // A single format set outside Open replaces the whole content.
  auto data = std::make_unique<QMimeData>();
  clipformat::Set(data.get(), format, bytes);
  Commit(std::move(data));
}

// On false, the bitmap is left untouched.
bool TClipboard::GetBitmap(TBitmap& bitmap) const {
  const QMimeData* data = FOpenCount > 0 && FPending ? FPending.get() : Current();
  if (!data || !data->hasImage()) return false;
  QImage image = qvariant_cast<QImage>(data->imageData());
  if (image.isNull()) return false;
  bitmap.SetImage(image);
  return true;
}

void TClipboard::Assign(const TGraphic& graphic) {
  QImage image = graphic.ToImage();
  if (QMimeData* target = Target()) {
    target->setImageData(image);
    return;
  }
  auto data = std::make_unique<QMimeData>();
  data->setImageData(image);
  Commit(std::move(data));
}
