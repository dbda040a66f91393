/*
 * Puts a device-context drawing interface on top of QPainter: fonts, pens, brushes and a canvas
 * that draws figures, text and images pixel by pixel as that interface expects. TFont keeps plain
 * attributes and builds its shared TFontData only when asked, looking it up first in a
 * process-wide cache keyed by those attributes. Unknown family names are first mapped to the
 * family the system really draws. TCanvas either wraps a caller's QPainter or opens its own on a
 * paint device at first use, and places its window/viewport mapping ahead of the painter's
 * original transform. On paged devices plain text is held in a glyph batch, so every other drawing
 * call goes through RequirePainter, which flushes that batch first. SaveDC and RestoreDC stack the
 * canvas's mapping and background state together with the painter's own save and restore.
 */
#include "platform/gui/Graphics.h"

#include "platform/base/CodePages.h"
#include "platform/gui/GuiPrivate.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SymbolEncoding.h"
#include "platform/gui/TextMeasure.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <set>
#include <unordered_map>

namespace {

// Under a mapping that shrinks (the print preview draws printer pixels at
// screen size), a band thinner than a pixel would fall between pixel centres
// and vanish, and grid lines would come and go with their position: such a
// band is widened to one device pixel. A band on the edge of the clip (a
// table's outer border) keeps that pixel inside it.
void FillVisible(QPainter* p, const QRect& r, const QColor& color) {
  const QTransform& t = p->worldTransform();
  // Only a transform whose most complex part is a scale is corrected; rotations, shears, pure
  // translations and the identity draw the band as given, and an empty rectangle falls through to
  // a fill that draws nothing.
  if (t.type() != QTransform::TxScale || r.isEmpty()) {
    p->fillRect(r, color);
    return;
  }
  const QRectF d = t.mapRect(QRectF(r));
  // A band that already covers at least one device pixel each way needs no widening.
  if (d.width() >= 1 && d.height() >= 1) {
    p->fillRect(r, color);
    return;
  }
  // Edges are rounded to device pixels, and the far edge is kept at least one past the near one: a
  // band mapped to 10.3..10.6 becomes 10..11.
  double left = std::round(d.left()), top = std::round(d.top());
  double right = std::max(std::round(d.right()), left + 1), bottom = std::max(std::round(d.bottom()), top + 1);
  if (p->hasClipping()) {
    const QRectF c = t.mapRect(p->clipBoundingRect());
    const double clipRight = std::round(c.right()), clipBottom = std::round(c.bottom());
    // A one-pixel band pushed past the clip's right edge is moved back to end on that edge, but
    // only if the clip edge still reaches the band's original left pixel: with the clip ending at
    // 200 and the band mapped to 199.7..199.9, rounding gives 200..201, and the band is moved to
    // 199..200.
    if (right > clipRight && right - left == 1 && clipRight - 1 >= std::floor(d.left())) {
      right = clipRight;
      left = right - 1;
    }
    if (bottom > clipBottom && bottom - top == 1 && clipBottom - 1 >= std::floor(d.top())) {
      bottom = clipBottom;
      top = bottom - 1;
    }
  }
  // The fill is done in device coordinates with an identity transform, and restore puts the
  // caller's transform back.
  p->save();
  p->setWorldTransform(QTransform());
  p->fillRect(QRectF(left, top, right - left, bottom - top), color);
  p->restore();
}

// Pixel patterns of styled one-pixel pens: on, off, on, off, ...
const std::vector<int>& DashPattern(TPenStyle style) {
  // Lengths are in device pixels. The vectors are function statics, so the returned references
  // stay valid for the whole run.
  static const std::vector<int> dash{18, 6};
  static const std::vector<int> dot{3, 3};
  static const std::vector<int> dashDot{9, 6, 3, 6};
  static const std::vector<int> dashDotDot{9, 3, 3, 3, 3, 3};
  static const std::vector<int> solid{};
  switch (style) {
    case psDash: return dash;
    case psDot: return dot;
    case psDashDot: return dashDot;
    case psDashDotDot: return dashDotDot;
    // An empty pattern means solid; psSolid, psInsideFrame and any other style land here.
    default: return solid;
  }
}

// Printers and PDF writers report their own resolution; screens and images
// are 96 pixels per inch for documents.
bool IsPagedDevice(QPaintDevice* dev) {
  // A null device counts as not paged.
  return dev && (dev->devType() == QInternal::Printer || dynamic_cast<QPagedPaintDevice*>(dev) != nullptr);
}

// The raster operation composition modes only take effect on Qt's raster engine, so callers test
// this before choosing them.
bool IsRaster(QPainter* p) { return p->paintEngine() && p->paintEngine()->type() == QPaintEngine::Raster; }

Qt::BrushStyle HatchOf(TBrushStyle style) {
  switch (style) {
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::BDiagPattern;
    case bsBDiagonal: return Qt::FDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    case bsClear: return Qt::NoBrush;
    // bsSolid and any style not listed fill solid.
    default: return Qt::SolidPattern;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// TFont

TFont::TFont()
    : FName("Arial"),
      FHeight(-MulDiv(8, ScreenPixelsPerInch, 72)),
      FColor(clWindowText),
      FCharset(DEFAULT_CHARSET),
      FPitch(fpDefault),
      FPixelsPerInch(ScreenPixelsPerInch) {}

// Copies FData as well, so the copy shares the built font data. OnChange is not in the list, so
// the copy does not take over the source's handler.
TFont::TFont(const TFont& other)
    : TPersistent(),
      FName(other.FName),
      FHeight(other.FHeight),
      FStyle(other.FStyle),
      FColor(other.FColor),
      FCharset(other.FCharset),
      FPitch(other.FPitch),
      FPixelsPerInch(other.FPixelsPerInch),
      FWidth(other.FWidth),
      FData(other.FData) {}

// Goes through Assign rather than copying fields, so the target keeps its own FPixelsPerInch, the
// height is converted to it, and OnChange fires.
TFont& TFont::operator=(const TFont& other) {
  if (this != &other) Assign(other);
  return *this;
}

TFont::~TFont() = default;

void TFont::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TFont*>(Source)) {
    if (src == this) return;
    FName = src->FName;
    // A source at another resolution is carried over by point size: height -16 at 96 ppi is 12
    // points, which on a 300 ppi target becomes -MulDiv(12, 300, 72) = -50.
    FHeight = src->FPixelsPerInch == FPixelsPerInch ? src->FHeight
                                                    : -MulDiv(src->GetSize(), FPixelsPerInch, 72);
    FStyle = src->FStyle;
    FColor = src->FColor;
    FCharset = src->FCharset;
    FPitch = src->FPitch;
    FWidth = src->FWidth;
    Changed();
    return;
  }
  TPersistent::Assign(Source);
}

// Dropping FData makes the next Data() call find or build the font for the new attributes.
void TFont::Changed() {
  FData.reset();
  if (OnChange) OnChange(this);
}

void TFont::SetName(const String& name) {
  // An empty name is ignored, so a font always keeps some family name.
  if (name.empty() || name == FName) return;
  FName = name;
  Changed();
}

// A negative height (character height) gives a positive size: -16 at 96 ppi is 12 points. A
// positive cell height gives a negative size.
Integer TFont::GetSize() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

void GetSystemFont(TFont& font) {
  const QFont f = QGuiApplication::font();
  font.SetName(FromQ(f.family()));
  // A Qt font carries either a pixel size or a point size; pixelSize() is positive only in the
  // first case.
  if (f.pixelSize() > 0)
    font.SetHeight(-f.pixelSize());
  else
    font.SetSize(static_cast<Integer>(std::lround(f.pointSizeF())));
}

// 12 points at 96 ppi gives SetHeight(-16), a character height.
void TFont::SetSize(Integer points) { SetHeight(-MulDiv(points, FPixelsPerInch, 72)); }

void TFont::SetHeight(Integer height) {
  if (height == FHeight) return;
  FHeight = height;
  Changed();
}

void TFont::SetStyle(TFontStyles style) {
  if (style == FStyle) return;
  FStyle = style;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == FColor) return;
  FColor = color;
  // Colour takes no part in the built QFont, so the cached data is kept and only OnChange is
  // called.
  if (OnChange) OnChange(this);
}

void TFont::SetCharset(TFontCharset charset) {
  if (charset == FCharset) return;
  FCharset = charset;
  Changed();
}

void TFont::SetPitch(TFontPitch pitch) {
  if (pitch == FPitch) return;
  FPitch = pitch;
  Changed();
}

void TFont::SetPixelsPerInch(Integer ppi) {
  // A zero or negative resolution is ignored. The height stays in pixels, so the reported size
  // changes: -16 is 12 points at 96 ppi and 6 points at 192.
  if (ppi <= 0 || ppi == FPixelsPerInch) return;
  FPixelsPerInch = ppi;
  Changed();
}

void TFont::SetWidth(Integer averageCharWidth) {
  // Negative widths are clamped to 0, which Data() treats as the font's natural width.
  if (averageCharWidth < 0) averageCharWidth = 0;
  if (averageCharWidth == FWidth) return;
  FWidth = averageCharWidth;
  Changed();
}

bool TFont::IsEqual(const TFont& other) const {
  // FPixelsPerInch is not compared, so fonts with the same pixel height at different resolutions
  // count as equal.
  return SameText(FName, other.FName) && FHeight == other.FHeight && FStyle == other.FStyle &&
         FColor == other.FColor && FCharset == other.FCharset && FPitch == other.FPitch && FWidth == other.FWidth;
}

// Both accessors build the font data on first use through Data().
String TFont::ResolvedName() const { return Data()->ResolvedFamily; }

const QFont& TFont::QtFont() const { return Data()->Font; }

namespace {

// The fonts made so far by their attributes: a style switch while painting
// finds its font again without building a QFont and its key.
struct TFontAttrs {
  // Holds only the attributes Data() uses to build the QFont. Colour and charset are left out, so
  // fonts that differ only in those share one entry.
  String Name;
  Integer Height, PixelsPerInch, Width;
  unsigned Style;
  int Pitch;
  bool operator==(const TFontAttrs& o) const {
    return Height == o.Height && PixelsPerInch == o.PixelsPerInch && Width == o.Width && Style == o.Style &&
           Pitch == o.Pitch && Name == o.Name;
  }
};

struct TFontAttrsHash {
  size_t operator()(const TFontAttrs& a) const {
    // Starts from the name's hash and folds each number in by multiplying by 1000003 and XOR-ing.
    size_t h = std::hash<String>()(a.Name);
    for (size_t v : {size_t(a.Height), size_t(a.PixelsPerInch), size_t(a.Width), size_t(a.Style), size_t(a.Pitch)})
      h = h * 1000003u ^ v;
    return h;
  }
};

std::mutex& FontAttrsLock() {
  // A function static is created on first call, and that creation is thread-safe in C++11.
  static std::mutex m;
  return m;
}

std::unordered_map<TFontAttrs, std::shared_ptr<const TFontData>, TFontAttrsHash>& FontsByAttrs() {
  // Entries are only ever added here, so each distinct attribute set built stays cached for the
  // life of the process. Guarded by FontAttrsLock().
  static std::unordered_map<TFontAttrs, std::shared_ptr<const TFontData>, TFontAttrsHash> fonts;
  return fonts;
}

// The family text of the named font is drawn in. A name that is not an
// installed family is matched once to the one the system draws in its
// place (an alias, or a substitute), and only so many names are matched,
// each a search of the system's fonts: past them, the system's general
// family. Any number of unknown names (a document's font table of
// thousands) then costs a bounded number of searches and holds one font of
// each family drawn, not one each. The symbol fonts keep their names, which
// say how their codes are shown.
QString DrawnFamily(const String& name) {
  constexpr size_t kMatchedNames = 512;
  const QString family = ToQ(name);
  // An empty name, or a symbol font name, is returned as it is, without a database lookup.
  if (family.isEmpty() || SymbolCodeFontOf(name.c_str()) != TSymbolCodeFont::None) return family;
  static std::mutex lock;
  static std::unordered_map<String, QString> drawn;
  {
    std::lock_guard<std::mutex> guard(lock);
    // The installed family list is read once, on first use inside the lock, and case-folded so
    // names match regardless of case.
    static const std::set<QString> installed = [] {
      std::set<QString> names;
      for (const QString& f : QFontDatabase::families()) names.insert(f.toCaseFolded());
      return names;
    }();
    // Installed names are returned as given, keeping the caller's spelling.
    if (installed.count(family.toCaseFolded())) return family;
    if (auto it = drawn.find(name); it != drawn.end()) return it->second;
    static const QString general = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // After 512 names have been matched, any further unknown name gets the general system family
    // and is not stored.
    if (drawn.size() >= kMatchedNames) return general;
  }
  // Matching happens outside the lock. Two threads may match the same name at once; emplace keeps
  // whichever result was stored first and returns that one.
  const QString matched = QFontInfo(QFont(family)).family();
  std::lock_guard<std::mutex> guard(lock);
  // An empty match falls back to the requested name.
  return drawn.emplace(name, matched.isEmpty() ? family : matched).first->second;
}

}  // namespace

const std::shared_ptr<const TFontData>& TFont::Data() const {
  // FData is a cache on a const object; Changed() clears it.
  if (FData) return FData;
  unsigned styleBits = 0;
  // Each style sets the bit at its enum value, so the key does not depend on how the style set is
  // laid out.
  for (TFontStyle st : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
    if (FStyle.Contains(st)) styleBits |= 1u << static_cast<unsigned>(st);
  TFontAttrs attrs{FName, FHeight, FPixelsPerInch, FWidth, styleBits, static_cast<int>(FPitch)};
  {
    // The lock is held only for the lookup. Building the QFont below happens outside it, so two
    // threads may build the same font and store both; emplace keeps the first.
    std::lock_guard<std::mutex> guard(FontAttrsLock());
    auto it = FontsByAttrs().find(attrs);
    if (it != FontsByAttrs().end()) {
      FData = it->second;
      return FData;
    }
  }
  QFont f;
  f.setFamilies({DrawnFamily(FName)});
  // Kerning and hinting are switched off, so glyph advances do not vary with size or device.
  f.setKerning(false);
  f.setHintingPreference(QFont::PreferNoHinting);
  f.setWeight(FStyle.Contains(fsBold) ? QFont::Bold : QFont::Normal);
  f.setItalic(FStyle.Contains(fsItalic));
  if (FPitch == fpFixed) {
    f.setFixedPitch(true);
    f.setStyleHint(QFont::TypeWriter);
  }
  // Either sign gives the pixel size. Zero means 12 points, which is MulDiv(12, 96, 72) = 16
  // pixels at 96 ppi.
  Integer pixels = FHeight < 0 ? -FHeight : FHeight;
  if (pixels == 0) pixels = MulDiv(12, FPixelsPerInch, 72);  // the default character height
  f.setPixelSize(std::max(1, pixels));
  if (FHeight > 0) {
    // A positive height is the cell height (ascent + descent): scale the
    // character height so that the cell comes out at that height.
    QFont probe = f;
    // The cell height is measured at 1000 pixels and the size is scaled to match. If the cell at
    // 1000 pixels is 1150 and FHeight is 23, the pixel size becomes MulDiv(23, 1000, 1150) = 20.
    probe.setPixelSize(1000);
    auto probeData = FontDataFor(probe);
    if (probeData->Height > 0) f.setPixelSize(std::max(1, MulDiv(FHeight, 1000, probeData->Height)));
  }
  if (FWidth > 0) {
    auto natural = FontDataFor(f);
    // The stretch is a percentage of the natural average width at the final pixel size: FWidth 6
    // against a natural 8 gives 75, clamped to 1..4000.
    if (natural->AveCharWidth > 0) f.setStretch(std::clamp(MulDiv(FWidth, 100, natural->AveCharWidth), 1, 4000));
  }
  // Decorations are drawn by our own text drawing; the data carries them.
  f.setUnderline(FStyle.Contains(fsUnderline));
  f.setStrikeOut(FStyle.Contains(fsStrikeOut));
  FData = FontDataFor(f);
  std::lock_guard<std::mutex> guard(FontAttrsLock());
  // If another thread stored this key first, emplace keeps that entry. This font still holds its
  // own equivalent data.
  FontsByAttrs().emplace(std::move(attrs), FData);
  return FData;
}

// Copies the four fields directly, with no change notification.
void TPen::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TPen*>(Source)) {
    Color = src->Color;
    Width = src->Width;
    Style = src->Style;
    Mode = src->Mode;
    return;
  }
  TPersistent::Assign(Source);
}

// Copies colour and style directly, with no change notification.
void TBrush::Assign(const TPersistent* Source) {
  if (auto src = dynamic_cast<const TBrush*>(Source)) {
    Color = src->Color;
    Style = src->Style;
    return;
  }
  TPersistent::Assign(Source);
}

// ---------------------------------------------------------------------------
// TCanvas

struct TCanvas::TState {
  // The mapping and background state that SaveDC pushes and RestoreDC pops. Pen, brush and font
  // are not part of it.
  TPoint WindowOrg, ViewportOrg;
  TSize WindowExt, ViewportExt;
  int MapMode;
  Integer CharExtra;
  int TextAlign, BkMode;
  TColor BkColor;
  // The brush the background was last taken from: a brush changed since
  // the state was saved gives the background anew.
  TColor BkBrushColor;
  TBrushStyle BkBrushStyle;
  TPoint BrushOrg;
  int StretchMode;
  // Records whether QPainter::save() was called with this entry, so RestoreDC calls restore() only
  // for entries that have a painter save to match.
  bool PainterSaved;
};

TCanvas::TCanvas() = default;

TCanvas::TCanvas(QPainter* painter) { SetHandle(painter); }

TCanvas::TCanvas(QPaintDevice* device) { SetDevice(device); }

TCanvas::~TCanvas() {
  // Held text is drawn first, while the painter is still active, and only then is an owned painter
  // ended.
  Flush();
  ReleaseHandle();
}

// Flushes first, so anything the caller draws directly on the returned painter lands after the
// batched text.
QPainter* TCanvas::Handle() { return RequirePainter(); }

void TCanvas::Flush() {
  // Text is drawn only on an active painter. Otherwise the batch is kept as it is.
  if (FTextBatch && !FTextBatch->Empty() && FPainter && FPainter->isActive()) FTextBatch->Flush(*FPainter);
}

void TCanvas::SetHandle(QPainter* painter) {
  // Text held for the old painter is drawn on it before the switch.
  Flush();
  ReleaseHandle();
  FPainter = painter;
  FTextBatch.reset();
  FSaved.clear();
  FWindowOrg = FViewportOrg = TPoint();
  // The mapping is reset to the identity. The painter's transform is not touched, because it
  // equals the base captured below.
  FWindowExt = FViewportExt = TSize(1, 1);
  FMapMode = MM_TEXT;
  if (painter) {
    const QTransform t = painter->worldTransform();
    // The painter's current transform becomes the base. ApplyMapping multiplies the canvas mapping
    // by it, so logical coordinates go through the mapping first and the caller's transform after.
    FBase[0] = t.m11();
    FBase[1] = t.m12();
    FBase[2] = t.m21();
    FBase[3] = t.m22();
    FBase[4] = t.dx();
    FBase[5] = t.dy();
    FHasBaseTransform = !t.isIdentity();
    // Antialiasing is switched off so figures fill whole pixels; text keeps antialiasing.
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::TextAntialiasing, true);
    QPaintDevice* dev = painter->device();
    // Only paged devices set the resolution and get text batching. For other painters the canvas
    // keeps its previous FPixelsPerInch.
    if (IsPagedDevice(dev)) {
      SetPixelsPerInch(dev->logicalDpiY());
      FTextBatch = std::make_unique<TGlyphBatch>();
    }
  }
}

void TCanvas::SetDevice(QPaintDevice* device) {
  // Releases any owned painter and resets the state. The painter on the new device is opened only
  // when Painter() is first needed.
  SetHandle(nullptr);
  FDevice = device;
  if (device) {
    SetPixelsPerInch(IsPagedDevice(device) ? device->logicalDpiY() : ScreenPixelsPerInch);
  }
}

QPaintDevice* TCanvas::Device() const {
  if (FDevice) return FDevice;
  return FPainter ? FPainter->device() : nullptr;
}

void TCanvas::ReleaseHandle() {
  // Only a painter this canvas opened is ended. A caller's painter is left as it is.
  if (FOwnPainter) {
    Flush();
    FTextBatch.reset();
    if (FOwnPainter->isActive()) FOwnPainter->end();
    FOwnPainter.reset();
    FPainter = nullptr;
    // Saved states refer to painter saves that ended with the painter, so they are dropped.
    FSaved.clear();
  }
}

void TCanvas::SetPixelsPerInch(Integer ppi) {
  if (ppi <= 0) return;
  FPixelsPerInch = ppi;
  // The font follows the canvas resolution.
  Font.SetPixelsPerInch(ppi);
}

QPainter* TCanvas::RequirePainter() {
  // Every drawing call other than batched text goes through here, so held text is drawn before it
  // and the order on the page matches the order of calls.
  Flush();
  return Painter();
}

QPainter* TCanvas::Painter() {
  // Does not flush: DrawTextRun uses this to add text to the batch without drawing what was held
  // before it.
  if (FPainter) return FPainter;
  if (!FDevice) return nullptr;
  FOwnPainter = std::make_unique<QPainter>();
  // If begin() fails, nothing is kept, so the next call tries again.
  if (!FOwnPainter->begin(FDevice)) {
    FOwnPainter.reset();
    return nullptr;
  }
  FPainter = FOwnPainter.get();
  FPainter->setRenderHint(QPainter::Antialiasing, false);
  FPainter->setRenderHint(QPainter::TextAntialiasing, true);
  if (IsPagedDevice(FDevice)) FTextBatch = std::make_unique<TGlyphBatch>();
  // An owned painter starts with no caller transform, so the base is the identity.
  FHasBaseTransform = false;
  std::fill(std::begin(FBase), std::end(FBase), 0.0);
  FBase[0] = FBase[3] = 1.0;
  // Applies any mapping set before the painter existed.
  ApplyMapping();
  return FPainter;
}

void TCanvas::ApplyMapping() {
  if (!FPainter) return;
  double sx = 1, sy = 1;
  // Extents count only in MM_ANISOTROPIC. A zero window extent leaves the scale at 1 rather than
  // dividing by zero.
  if (FMapMode == MM_ANISOTROPIC && FWindowExt.cx != 0 && FWindowExt.cy != 0) {
    sx = static_cast<double>(FViewportExt.cx) / FWindowExt.cx;
    sy = static_cast<double>(FViewportExt.cy) / FWindowExt.cy;
  }
  // With window extent 1000, viewport extent 100, window origin 500 and viewport origin 10: sx =
  // 0.1, dx = 10 - 50 = -40, so logical 500 maps to 10.
  const QTransform mapping(sx, 0, 0, sy, FViewportOrg.X - FWindowOrg.X * sx, FViewportOrg.Y - FWindowOrg.Y * sy);
  const QTransform base(FBase[0], FBase[1], FBase[2], FBase[3], FBase[4], FBase[5]);
  FPainter->setWorldTransform(mapping * base);
}

// Uses the canvas mapping only, not the caller's base transform. With the mapping above, logical
// 500 gives (500 - 500) * 0.1 + 10 = 10.
TPoint TCanvas::LPtoDP(TPoint p) const {
  double sx = 1, sy = 1;
  if (FMapMode == MM_ANISOTROPIC && FWindowExt.cx != 0 && FWindowExt.cy != 0) {
    sx = static_cast<double>(FViewportExt.cx) / FWindowExt.cx;
    sy = static_cast<double>(FViewportExt.cy) / FWindowExt.cy;
  }
  return {static_cast<Integer>(std::lround((p.X - FWindowOrg.X) * sx + FViewportOrg.X)),
          static_cast<Integer>(std::lround((p.Y - FWindowOrg.Y) * sy + FViewportOrg.Y))};
}

TPoint TCanvas::DPtoLP(TPoint p) const {
  double sx = 1, sy = 1;
  // The inverse of LPtoDP. Here zero viewport extents leave the scale at 1.
  if (FMapMode == MM_ANISOTROPIC && FViewportExt.cx != 0 && FViewportExt.cy != 0) {
    sx = static_cast<double>(FWindowExt.cx) / FViewportExt.cx;
    sy = static_cast<double>(FWindowExt.cy) / FViewportExt.cy;
  }
  return {static_cast<Integer>(std::lround((p.X - FViewportOrg.X) * sx + FWindowOrg.X)),
          static_cast<Integer>(std::lround((p.Y - FViewportOrg.Y) * sy + FWindowOrg.Y))};
}

// Pen modes become raster operations on image devices; other devices (the
// printer) have none, and draw as the plain pen.
void TCanvas::ApplyRop(QPainter* p, bool usePenMode) {
  // With usePenMode false, or on a non-raster engine, plain source-over is set. pmCopy, pmNop,
  // pmBlack and pmWhite fall to the default as well; the last two are handled by PenModeColor.
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  if (usePenMode && IsRaster(p)) {
    switch (Pen.Mode) {
      case pmXor: mode = QPainter::RasterOp_SourceXorDestination; break;
      case pmNotXor: mode = QPainter::RasterOp_NotSourceXorDestination; break;
      case pmNot: mode = QPainter::RasterOp_NotDestination; break;
      case pmNotCopy: mode = QPainter::RasterOp_NotSource; break;
      case pmMerge: mode = QPainter::RasterOp_SourceOrDestination; break;
      case pmMask: mode = QPainter::RasterOp_SourceAndDestination; break;
      case pmNotMerge: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
      case pmNotMask: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
      case pmMaskPenNot: mode = QPainter::RasterOp_SourceAndNotDestination; break;
      case pmMaskNotPen: mode = QPainter::RasterOp_NotSourceAndDestination; break;
      case pmMergePenNot: mode = QPainter::RasterOp_SourceOrNotDestination; break;
      case pmMergeNotPen: mode = QPainter::RasterOp_NotSourceOrDestination; break;
      default: break;
    }
  }
  p->setCompositionMode(mode);
}

namespace {
// The colour a pen-mode figure is drawn in where the mode fixes it.
QColor PenModeColor(TPenMode mode, TColor color) {
  if (mode == pmBlack) return Qt::black;
  if (mode == pmWhite) return Qt::white;
  return QColorOf(color);
}
}  // namespace

void TCanvas::SyncBrushBackground() {
  // The background colour and mode are taken from the brush again only when the brush has changed
  // since the last sync. After a solid red brush gives opaque red, SetBkColor(blue) stays in force
  // until the brush colour or style changes.
  if (Brush.Color == FAppliedBrushColor && Brush.Style == FAppliedBrushStyle) return;
  FAppliedBrushColor = Brush.Color;
  FAppliedBrushStyle = Brush.Style;
  FBkColor = Brush.Color;
  FBkMode = Brush.Style == bsSolid ? OPAQUE : TRANSPARENT;
}

void TCanvas::FillPixels(QPainter* p, const TRect& r, TColor color) {
  // TRect's right and bottom are exclusive: Width() pixels are filled from Left.
  if (IsRectEmpty(r)) return;
  FillVisible(p, QRect(r.Left, r.Top, r.Width(), r.Height()), QColorOf(color));
}

void TCanvas::FillBrushRect(QPainter* p, const TRect& r) {
  // A hatched brush first lays an opaque background if the synced mode asks for one, then draws
  // the hatch lines over it from the canvas brush origin.
  if (IsRectEmpty(r) || Brush.Style == bsClear) return;
  const QRect qr(r.Left, r.Top, r.Width(), r.Height());
  if (Brush.Style == bsSolid) {
    FillVisible(p, qr, QColorOf(Brush.Color));
    return;
  }
  SyncBrushBackground();
  if (FBkMode == OPAQUE) FillVisible(p, qr, QColorOf(FBkColor));
  QBrush brush(QColorOf(Brush.Color), HatchOf(Brush.Style));
  p->setBrushOrigin(FBrushOrg.X, FBrushOrg.Y);
  p->fillRect(qr, brush);
}

// A one-pixel pen line from a to b (b itself only with includeEnd), or a
// wide line; dotted and dashed patterns are laid pixel by pixel so that they
// land on the same pixels on every device.
void TCanvas::DrawStyledLine(QPainter* p, TPoint a, TPoint b, bool includeEnd) {
  if (Pen.Style == psClear || Pen.Mode == pmNop) return;
  // A zero or negative pen width draws as one pixel, and dash styles only apply at one pixel.
  const QColor color = PenModeColor(Pen.Mode, Pen.Color);
  const Integer width = std::max(1, Pen.Width);
  const std::vector<int>& pattern = width == 1 ? DashPattern(Pen.Style) : DashPattern(psSolid);
  // Diagonal wide lines go to Qt with round caps, offset by half a pixel so the line runs through
  // pixel centres. includeEnd has no effect on them.
  if (width > 1 && a.X != b.X && a.Y != b.Y) {
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawLine(QPointF(a.X + 0.5, a.Y + 0.5), QPointF(b.X + 0.5, b.Y + 0.5));
    return;
  }
  if (width > 1) {
    // Horizontal or vertical wide line: a band centred on the line.
    const Integer lo = -(width - 1) / 2;
    // [first, last) in the line's direction. From 5 back to 2 without the end gives first 3 and
    // last 6, so pixels 3, 4 and 5.
    auto span = [includeEnd](Integer from, Integer to, Integer& first, Integer& last) {
      // Pixels from `from` towards `to`, `to` itself only with includeEnd.
      if (from <= to) {
        first = from;
        last = includeEnd ? to + 1 : to;
      } else {
        first = includeEnd ? to : to + 1;
        last = from + 1;
      }
    };
    Integer first, last;
    if (a.Y == b.Y) {
      span(a.X, b.X, first, last);
      if (last > first) FillVisible(p, QRect(first, a.Y + lo, last - first, width), color);
    } else {
      span(a.Y, b.Y, first, last);
      if (last > first) FillVisible(p, QRect(a.X + lo, first, width, last - first), color);
    }
    return;
  }
  // One-pixel line: walk the pixels (Bresenham), applying the pattern.
  QPolygon points;
  const Integer dx = std::abs(b.X - a.X), dy = std::abs(b.Y - a.Y);
  const Integer sx = a.X < b.X ? 1 : -1, sy = a.Y < b.Y ? 1 : -1;
  // One pixel per step along the longer axis, plus the end pixel when it is included.
  Integer steps = std::max(dx, dy) + (includeEnd ? 1 : 0);
  if (!pattern.empty() && (dx == 0 || dy == 0)) {
    // Across or down: the pattern's runs as rectangles, the same pixels as
    // the walk below (table grids are drawn of these, by the hundred).
    const bool across = dy == 0;
    const Integer step = across ? sx : sy;
    const Integer start = across ? a.X : a.Y;
    // Only the part that can show is walked, from a whole period before it
    // (a table's outer grid line runs far outside the window).
    Integer i = 0;
    // The shortcut needs a translation-only transform to find the visible area in logical
    // coordinates. Otherwise the whole line is walked.
    if (p->transform().type() <= QTransform::TxTranslate && p->device()) {
      QRect shown(0, 0, p->device()->width(), p->device()->height());
      shown.translate(-static_cast<int>(p->transform().dx()), -static_cast<int>(p->transform().dy()));
      if (p->hasClipping()) shown &= p->clipBoundingRect().toAlignedRect();
      const Integer cross = across ? a.Y : a.X;
      const Integer lo = across ? shown.left() : shown.top(), hi = across ? shown.right() : shown.bottom();
      // A line whose cross coordinate is outside the visible area draws nothing.
      if (shown.isEmpty() || cross < (across ? shown.top() : shown.left()) ||
          cross > (across ? shown.bottom() : shown.right()))
        return;
      // The steps i whose pixel start + step * i lies in lo..hi.
      const Integer iLo = step > 0 ? lo - start : start - hi, iHi = step > 0 ? hi - start : start - lo;
      if (iHi < 0 || iLo >= steps) return;
      Integer period = 0;
      for (int n : pattern) period += n;
      // Starting on a whole period keeps the pattern's phase: a dash period is 24, so from step
      // 100 the walk begins at 96 with the first run.
      if (iLo > 0 && period > 0) i = iLo / period * period;
      steps = std::min(steps, iHi + 1);
    }
    size_t seg = 0;
    while (i < steps) {
      // The last run is cut at the end of the line.
      const Integer n = std::min<Integer>(pattern[seg], steps - i);
      if (seg % 2 == 0 && n > 0) {
        const Integer from = start + step * i, to = from + step * (n - 1);
        const Integer lo = std::min(from, to);
        FillVisible(p, across ? QRect(lo, a.Y, n, 1) : QRect(a.X, lo, 1, n), color);
      }
      // Stepping by at least 1 stops a zero-length entry from stalling the loop.
      i += std::max<Integer>(n, 1);
      seg = (seg + 1) % pattern.size();
    }
    return;
  }
  // Bresenham's error term. The pattern counts pixels along the walk, whatever the slope.
  Integer err = dx - dy;
  Integer x = a.X, y = a.Y;
  size_t seg = 0;
  int left = pattern.empty() ? 0 : pattern[0];
  points.reserve(steps);
  for (Integer i = 0; i < steps; ++i) {
    // Even entries of the pattern are drawn runs and odd entries are gaps.
    const bool on = pattern.empty() || seg % 2 == 0;
    if (on) points.append(QPoint(x, y));
    if (!pattern.empty() && --left == 0) {
      seg = (seg + 1) % pattern.size();
      left = pattern[seg];
    }
    const Integer e2 = 2 * err;
    if (e2 > -dy) {
      err -= dy;
      x += sx;
    }
    if (e2 < dx) {
      err += dx;
      y += sy;
    }
  }
  if (points.isEmpty()) return;
  // Solid axis-aligned one-pixel lines are filled as one rectangle spanning the walked pixels, so
  // the end pixel follows includeEnd.
  if (a.Y == b.Y && pattern.empty()) {
    const Integer x1 = std::min(points.first().x(), points.last().x());
    const Integer x2 = std::max(points.first().x(), points.last().x());
    FillVisible(p, QRect(x1, a.Y, x2 - x1 + 1, 1), color);
    return;
  }
  if (a.X == b.X && pattern.empty()) {
    const Integer y1 = std::min(points.first().y(), points.last().y());
    const Integer y2 = std::max(points.first().y(), points.last().y());
    FillVisible(p, QRect(a.X, y1, 1, y2 - y1 + 1), color);
    return;
  }
  // A cosmetic pen stays one device pixel wide under any transform.
  QPen pen(color, 1, Qt::SolidLine, Qt::FlatCap);
  pen.setCosmetic(true);
  p->setPen(pen);
  p->drawPoints(points);
}

void TCanvas::MoveTo(Integer x, Integer y) { PenPos = TPoint(x, y); }

void TCanvas::LineTo(Integer x, Integer y) {
  // The end pixel is left out, and PenPos moves to it even when no painter can be opened.
  if (QPainter* p = RequirePainter()) {
    ApplyRop(p, true);
    DrawStyledLine(p, PenPos, TPoint(x, y), false);
    p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  }
  PenPos = TPoint(x, y);
}

void TCanvas::Polyline(const std::vector<TPoint>& points) {
  if (points.size() < 2) return;
  QPainter* p = RequirePainter();
  if (!p) return;
  ApplyRop(p, true);
  // Each segment leaves out its own end, which is the next segment's first pixel, so only the
  // final point is left undrawn. PenPos is not changed.
  for (size_t i = 1; i < points.size(); ++i) DrawStyledLine(p, points[i - 1], points[i], false);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Figures Qt draws itself: the pen and brush become Qt's, aliased.
void TCanvas::ShapeWithQt(const std::function<void(QPainter*)>& paint, bool usePen, bool useBrush) {
  QPainter* p = RequirePainter();
  // pmNop draws nothing at all, fill included.
  if (!p || Pen.Mode == pmNop) return;
  ApplyRop(p, true);
  if (usePen && Pen.Style != psClear) {
    const Integer width = std::max(1, Pen.Width);
    QPen pen(PenModeColor(Pen.Mode, Pen.Color), width, Qt::SolidLine, width == 1 ? Qt::FlatCap : Qt::RoundCap,
             Qt::RoundJoin);
    const auto& pattern = width == 1 ? DashPattern(Pen.Style) : DashPattern(psSolid);
    // Qt reads dash lengths in pen widths, which equal pixels here because the pattern is only
    // used at width 1.
    if (!pattern.empty()) pen.setDashPattern(QList<qreal>(pattern.begin(), pattern.end()));
    p->setPen(pen);
  } else {
    p->setPen(Qt::NoPen);
  }
  if (useBrush && Brush.Style != bsClear) {
    // pmBlack and pmWhite force the fill colour as well as the pen colour.
    QColor color = Pen.Mode == pmBlack || Pen.Mode == pmWhite ? PenModeColor(Pen.Mode, Brush.Color)
                                                               : QColorOf(Brush.Color);
    p->setBrush(QBrush(color, HatchOf(Brush.Style)));
    p->setBrushOrigin(FBrushOrg.X, FBrushOrg.Y);
    SyncBrushBackground();
    // A hatched fill shows the background colour between its lines only when the synced background
    // mode is opaque.
    p->setBackgroundMode(Brush.Style != bsSolid && FBkMode == OPAQUE ? Qt::OpaqueMode : Qt::TransparentMode);
    p->setBackground(QColorOf(FBkColor));
  } else {
    p->setBrush(Qt::NoBrush);
  }
  paint(p);
  // Resets the background mode and composition mode so later drawing starts from plain
  // source-over.
  p->setBackgroundMode(Qt::TransparentMode);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void TCanvas::Polygon(const std::vector<TPoint>& points) {
  // Two points are accepted and drawn as a degenerate polygon; the fill uses the odd-even rule.
  if (points.size() < 2) return;
  QPolygon poly;
  for (const TPoint& pt : points) poly.append(QPoint(pt.X, pt.Y));
  ShapeWithQt([&](QPainter* p) { p->drawPolygon(poly, Qt::OddEvenFill); }, true, true);
}

void TCanvas::PolyBezier(const std::vector<TPoint>& points) {
  // The first point and then three points per curve. Points left over after the last full triple
  // are ignored, and no brush is used.
  if (points.size() < 4) return;
  QPainterPath path(QPointF(points[0].X, points[0].Y));
  for (size_t i = 1; i + 2 < points.size(); i += 3) {
    path.cubicTo(QPointF(points[i].X, points[i].Y), QPointF(points[i + 1].X, points[i + 1].Y),
                 QPointF(points[i + 2].X, points[i + 2].Y));
  }
  ShapeWithQt([&](QPainter* p) { p->drawPath(path); }, true, false);
}

void TCanvas::DrawPenFrame(QPainter* p, Integer x1, Integer y1, Integer x2, Integer y2) {
  const Integer w = std::max(1, Pen.Width);
  const QColor color = PenModeColor(Pen.Mode, Pen.Color);
  // Styled one-pixel frames are four lines, each leaving out its end, so every corner pixel is
  // drawn once and the pattern runs around the frame.
  if (w == 1 && !DashPattern(Pen.Style).empty()) {
    DrawStyledLine(p, TPoint(x1, y1), TPoint(x2 - 1, y1), false);
    DrawStyledLine(p, TPoint(x2 - 1, y1), TPoint(x2 - 1, y2 - 1), false);
    DrawStyledLine(p, TPoint(x2 - 1, y2 - 1), TPoint(x1, y2 - 1), false);
    DrawStyledLine(p, TPoint(x1, y2 - 1), TPoint(x1, y1), false);
    return;
  }
  const Integer width = x2 - x1, height = y2 - y1;
  if (width <= 0 || height <= 0) return;
  // A pen thick enough to meet itself fills the whole area: w 3 with width 6 gives 6 >= 6.
  if (2 * w >= width || 2 * w >= height) {
    FillVisible(p, QRect(x1, y1, width, height), color);
    return;
  }
  // Four bands that do not overlap, so XOR frames invert each pixel once.
  FillVisible(p, QRect(x1, y1, width, w), color);
  FillVisible(p, QRect(x1, y2 - w, width, w), color);
  FillVisible(p, QRect(x1, y1 + w, w, height - 2 * w), color);
  FillVisible(p, QRect(x2 - w, y1 + w, w, height - 2 * w), color);
}

// The corners may be given in any order.
void TCanvas::Rectangle(Integer x1, Integer y1, Integer x2, Integer y2) {
  QPainter* p = RequirePainter();
  if (!p || Pen.Mode == pmNop) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  ApplyRop(p, true);
  const bool brush = Brush.Style != bsClear;
  if (Pen.Style == psClear) {
    // No frame: the fill stops one pixel short on the right and bottom.
    if (brush) FillBrushRect(p, TRect(x1, y1, x2 - 1, y2 - 1));
  } else {
    const Integer w = std::max(1, Pen.Width);
    Integer l = x1, t = y1, r = x2, b = y2;
    // The pen is centred on the outline: w 3 grows each side by 1, w 4 grows left and top by 1 and
    // right and bottom by 2. psInsideFrame keeps the frame inside the given corners.
    if (Pen.Style != psInsideFrame && w > 1) {
      // The pen is centred on the rectangle's outline.
      l -= (w - 1) / 2;
      t -= (w - 1) / 2;
      r += w / 2;
      b += w / 2;
    }
    // The fill covers only the area inside the frame, so the two do not overlap under XOR modes.
    if (brush) FillBrushRect(p, TRect(l + w, t + w, r - w, b - w));
    DrawPenFrame(p, l, t, r, b);
  }
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// cornerW and cornerH are the full sizes of the corner ellipse; halving gives Qt's radii, so 10
// becomes 5.
void TCanvas::RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer cornerW, Integer cornerH) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Integer inset = Pen.Style == psInsideFrame ? std::max(1, Pen.Width) / 2 : 0;
  // The rectangle is shrunk by one pixel so the outline ends on x2 - 1 and y2 - 1, like Rectangle.
  // psInsideFrame pulls it in further by half the pen width.
  const QRectF r(x1 + inset, y1 + inset, x2 - x1 - 1 - 2 * inset, y2 - y1 - 1 - 2 * inset);
  ShapeWithQt([&](QPainter* p) { p->drawRoundedRect(r, cornerW / 2.0, cornerH / 2.0); }, true, true);
}

void TCanvas::Ellipse(Integer x1, Integer y1, Integer x2, Integer y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Integer inset = Pen.Style == psInsideFrame ? std::max(1, Pen.Width) / 2 : 0;
  const QRect r(x1 + inset, y1 + inset, x2 - x1 - 1 - 2 * inset, y2 - y1 - 1 - 2 * inset);
  ShapeWithQt([&](QPainter* p) { p->drawEllipse(r); }, true, true);
}

void TCanvas::FillRect(const TRect& r) {
  // Fills with the brush only, and draws no frame.
  QPainter* p = RequirePainter();
  if (!p) return;
  // Drawn with plain source-over, whatever the pen mode.
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  FillBrushRect(p, r);
}

void TCanvas::FrameRect(const TRect& r) {
  QPainter* p = RequirePainter();
  // A one-pixel frame in the brush colour; the brush's hatch is not used.
  if (!p || IsRectEmpty(r) || Brush.Style == bsClear) return;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  const QColor c = QColorOf(Brush.Color);
  FillVisible(p, QRect(r.Left, r.Top, r.Width(), 1), c);
  // A rectangle 2 high gets only its top and bottom rows, and one 1 high only its top row.
  if (r.Height() > 1) FillVisible(p, QRect(r.Left, r.Bottom - 1, r.Width(), 1), c);
  if (r.Height() > 2) {
    FillVisible(p, QRect(r.Left, r.Top + 1, 1, r.Height() - 2), c);
    if (r.Width() > 1) FillVisible(p, QRect(r.Right - 1, r.Top + 1, 1, r.Height() - 2), c);
  }
}

void TCanvas::DrawFocusRect(const TRect& r) {
  QPainter* p = RequirePainter();
  // Needs the raster engine for XOR, and draws nothing on other devices.
  if (!p || IsRectEmpty(r) || !IsRaster(p)) return;
  // Every other pixel of the frame, inverted.
  QPolygon points;
  auto add = [&](Integer x, Integer y) {
    // Only pixels where x + y is even are drawn, so drawing the same rectangle twice restores it.
    if (((x + y) & 1) == 0) points.append(QPoint(x, y));
  };
  for (Integer x = r.Left; x < r.Right; ++x) {
    add(x, r.Top);
    if (r.Bottom - 1 > r.Top) add(x, r.Bottom - 1);
  }
  for (Integer y = r.Top + 1; y < r.Bottom - 1; ++y) {
    add(r.Left, y);
    if (r.Right - 1 > r.Left) add(r.Right - 1, y);
  }
  p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
  QPen pen(Qt::white, 1);
  pen.setCosmetic(true);
  p->setPen(pen);
  p->drawPoints(points);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Only QImage devices give their pixels back, so GetPixel and CopyRect work only on image
// canvases.
QImage* TCanvas::ImageDevice() const {
  QPaintDevice* dev = Device();
  if (dev && dev->devType() == QInternal::Image) return static_cast<QImage*>(dev);
  return nullptr;
}

TColor TCanvas::GetPixel(Integer x, Integer y) {
  QImage* img = ImageDevice();
  if (!img) return clNone;
  // Maps through the canvas mapping only; points outside the image give clNone.
  const TPoint d = LPtoDP(TPoint(x, y));
  if (!img->valid(d.X, d.Y)) return clNone;
  const QRgb rgb = img->pixel(d.X, d.Y);
  return RGB(qRed(rgb), qGreen(rgb), qBlue(rgb));
}

void TCanvas::SetPixel(Integer x, Integer y, TColor color) {
  QPainter* p = RequirePainter();
  if (!p) return;
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  // Draws with the current transform and plain source-over, whatever the pen mode.
  p->fillRect(QRect(x, y, 1, 1), QColorOf(color));
}

// --- text ---

Integer TCanvas::DrawTextRun(Integer x, Integer y, const WideString& text, const Integer* dx, const TRect* opaque,
                             const TRect* clip) {
  const TSecretTextScope secret(SensitiveText);
  const auto& fd = *Font.Data();
  // Text placed by its left edge is measured as it is drawn when held back.
  const bool measureFirst = dx || (FTextAlign & (TA_UPDATECP | TA_CENTER));
  Integer width = 0;
  if (dx) {
    // dx must hold one advance per character of text.
    for (size_t i = 0; i < text.size(); ++i) width += dx[i];
  } else if (measureFirst) {
    width = TextWidthOf(fd, text.data(), text.size(), FCharExtra);
  }
  QPainter* p = Painter();
  // With no painter the width is still returned, so callers can lay out text anyway.
  if (!p) return measureFirst ? width : TextWidthOf(fd, text.data(), text.size(), FCharExtra);
  SyncBrushBackground();
  if (FTextAlign & TA_UPDATECP) {
    x = PenPos.X;
    y = PenPos.Y;
  }
  const int horz = FTextAlign & TA_CENTER;
  // TA_CENTER with width 40 at x 100 starts the text at 80.
  if (horz == TA_CENTER) x -= width / 2;
  else if (horz == TA_RIGHT) x -= width;
  const int vert = FTextAlign & TA_BASELINE;
  if (vert == TA_BASELINE) y -= fd.Ascent;
  else if (vert == TA_BOTTOM) y -= fd.Height;
  // Right-aligned text moves the current position to its left edge, while other text moves it to
  // its right edge.
  if (FTextAlign & TA_UPDATECP) PenPos.X = horz == TA_RIGHT ? x : x + width;

  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
  const bool rtl = (FTextAlign & TA_RTLREADING) != 0 || FRtlOutput;
  const QColor color = QColorOf(Font.GetColor());
  // Plain text on a printer joins the text held back before it.
  Integer drawnWidth = 0;
  // Only plain text is held back: no clip, no background, transparent mode, not sensitive and left
  // to right. If Add refuses, the text is drawn at once below.
  if (FTextBatch && !clip && !opaque && FBkMode != OPAQUE && !SensitiveText && !rtl &&
      FTextBatch->Add(*p, Font.Data(), x, y, text.data(), text.size(), FCharExtra, dx, color, drawnWidth))
    return measureFirst ? width : drawnWidth;
  if (!measureFirst) width = TextWidthOf(fd, text.data(), text.size(), FCharExtra);
  // Held text is drawn first, so it stays under this run.
  Flush();
  if (clip) {
    p->save();
    // The clip is intersected inside save/restore and so applies to this run only.
    p->setClipRect(QRect(clip->Left, clip->Top, clip->Width(), clip->Height()), Qt::IntersectClip);
  }
  if (opaque) {
    FillPixels(p, *opaque, FBkColor);
  } else if (FBkMode == OPAQUE && !text.empty()) {
    // An opaque background covers the text cell from its top to the font's full height.
    FillPixels(p, TRect(x, y, x + width, y + fd.Height), FBkColor);
  }
  DrawShapedText(*p, fd, x, y, text.data(), text.size(), FCharExtra, dx, color, rtl);
  if (clip) p->restore();
  return width;
}

void TCanvas::TextOut(Integer x, Integer y, const String& text) { TextOutW(x, y, Utf8ToWide(text)); }

void TCanvas::TextOutW(Integer x, Integer y, const WideString& text) {
  const Integer width = DrawTextRun(x, y, text, nullptr, nullptr, nullptr);
  // Without TA_UPDATECP, PenPos goes to the given x plus the width, whatever the alignment.
  if (!(FTextAlign & TA_UPDATECP)) PenPos = TPoint(x + width, y);
}

void TCanvas::TextRect(const TRect& r, Integer x, Integer y, const String& text) {
  SyncBrushBackground();
  // The background comes from the brush: opaque unless the brush is clear, in the brush colour
  // once synced.
  ExtTextOut(x, y, ETO_CLIPPED | (Brush.Style != bsClear ? ETO_OPAQUE : 0), &r, Utf8ToWide(text), nullptr);
}

void TCanvas::ExtTextOut(Integer x, Integer y, int options, const TRect* rect, const WideString& text,
                         const Integer* dx) {
  SyncBrushBackground();
  const TRect* opaque = (options & ETO_OPAQUE) && rect ? rect : nullptr;
  const TRect* clip = (options & ETO_CLIPPED) && rect ? rect : nullptr;
  // An opaque rectangle with no text and no clip is only filled.
  if (opaque && !clip && text.empty()) {
    if (QPainter* p = RequirePainter()) FillPixels(p, *opaque, FBkColor);
    return;
  }
  // Set only for the length of this call, so that DrawTextRun picks up the option.
  FRtlOutput = (options & ETO_RTLREADING) != 0;
  DrawTextRun(x, y, text, dx, opaque, clip);
  FRtlOutput = false;
}

TSize TCanvas::TextExtentW(const WideString& text) {
  const TSecretTextScope secret(SensitiveText);
  const auto& fd = *Font.Data();
  // The height is the font's full cell height, whatever the text.
  return TSize(TextWidthOf(fd, text.data(), text.size(), FCharExtra), fd.Height);
}

Integer TCanvas::TextWidthW(const WideString& text) { return TextExtentW(text).cx; }

TSize TCanvas::TextExtent(const String& text) { return TextExtentW(Utf8ToWide(text)); }

Integer TCanvas::TextWidth(const String& text) { return TextExtent(text).cx; }

Integer TCanvas::TextHeight(const String& text) { return TextExtent(text).cy; }

bool TCanvas::GetTextExtentExPoint(const WideString& text, Integer maxExtent, Integer* fit,
                                   std::vector<Integer>* dx, TSize* size) {
  const TSecretTextScope secret(SensitiveText);
  const auto& fd = *Font.Data();
  std::vector<Integer> local;
  std::vector<Integer>& extents = dx ? *dx : local;
  // Extents are cumulative, so the last one is the whole width. FitCount picks how many characters
  // fit in maxExtent.
  TextExtents(fd, text.data(), text.size(), FCharExtra, extents);
  if (fit) *fit = FitCount(extents, maxExtent);
  if (size) *size = TSize(extents.empty() ? 0 : extents.back(), fd.Height);
  return true;
}

bool TCanvas::GetCharacterPlacement(const WideString& text, TCharacterPlacement& placement) {
  const TSecretTextScope secret(SensitiveText);
  const auto& fd = *Font.Data();
  auto shaped = ShapeText(fd, text, (FTextAlign & TA_RTLREADING) != 0);
  const size_t n = text.size();
  placement.Order = shaped->VisualOrder;
  placement.Dx.resize(n);
  placement.Class.resize(n);
  Integer width = 0;
  for (size_t i = 0; i < n; ++i) {
    // Extra spacing follows every character (cluster), as in measuring.
    placement.Dx[i] = shaped->Advances[i] + (shaped->ClusterStart[i] ? FCharExtra : 0);
    // Every right-to-left character is given the Hebrew class, whatever its script.
    placement.Class[i] = shaped->RightToLeft[i] ? GCPCLASS_HEBREW : GCPCLASS_LATIN;
    width += placement.Dx[i];
  }
  placement.Width = width;
  return true;
}

bool TCanvas::GetTextMetrics(TTextMetric& tm) {
  const auto& fd = *Font.Data();
  tm = TTextMetric();
  tm.tmHeight = fd.Height;
  tm.tmAscent = fd.Ascent;
  tm.tmDescent = fd.Descent;
  tm.tmInternalLeading = fd.InternalLeading;
  tm.tmExternalLeading = fd.ExternalLeading;
  tm.tmAveCharWidth = fd.AveCharWidth;
  tm.tmMaxCharWidth = fd.MaxCharWidth;
  tm.tmWeight = fd.Weight;
  tm.tmItalic = Font.GetStyle().Contains(fsItalic) ? 1 : 0;
  tm.tmUnderlined = Font.GetStyle().Contains(fsUnderline) ? 1 : 0;
  tm.tmStruckOut = Font.GetStyle().Contains(fsStrikeOut) ? 1 : 0;
  // Low bit set for variable pitch, as the device-context convention has it.
  tm.tmPitchAndFamily = fd.FixedPitch ? 0 : 1;
  tm.tmCharSet = Font.GetCharset();
  // Both aspects report the canvas resolution.
  tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = FPixelsPerInch;
  return true;
}

bool TCanvas::GetOutlineTextMetrics(TOutlineTextMetric& otm) {
  const auto& fd = *Font.Data();
  otm = TOutlineTextMetric();
  GetTextMetrics(otm.otmTextMetrics);
  otm.otmAscent = fd.Ascent;
  // Descent is given as a negative number, and the underline position is negated, as these outline
  // fields expect.
  otm.otmDescent = -fd.Descent;
  otm.otmsUnderscoreSize = fd.UnderlineThickness;
  otm.otmsUnderscorePosition = -fd.UnderlinePosition;
  // The strikeout size reuses the underline thickness.
  otm.otmsStrikeoutSize = fd.UnderlineThickness;
  otm.otmsStrikeoutPosition = fd.StrikeOutPosition;
  otm.otmEMSquare = fd.EmSquare;
  // Fails only when the font has no raw font data behind it; the fields are filled either way.
  return fd.Raw.isValid();
}

Integer TCanvas::SetTextCharacterExtra(Integer extra) {
  const Integer old = FCharExtra;
  FCharExtra = extra;
  return old;
}

int TCanvas::SetTextAlign(int flags) {
  const int old = FTextAlign;
  FTextAlign = flags;
  return old;
}

int TCanvas::SetBkMode(int mode) {
  // Syncs first, so a mode set now is not overwritten until the brush changes. Other modes are
  // ignored, but the old mode is still returned.
  SyncBrushBackground();
  const int old = FBkMode;
  if (mode == OPAQUE || mode == TRANSPARENT) FBkMode = mode;
  return old;
}

int TCanvas::GetBkMode() {
  SyncBrushBackground();
  return FBkMode;
}

TColor TCanvas::SetBkColor(TColor color) {
  SyncBrushBackground();
  const TColor old = FBkColor;
  FBkColor = color;
  return old;
}

TColor TCanvas::GetBkColor() {
  SyncBrushBackground();
  return FBkColor;
}

void TCanvas::SetBrushOrg(Integer x, Integer y) { FBrushOrg = TPoint(x, y); }

TCanvas::TTools TCanvas::GetTools() const {
  // The applied brush values travel too, so restoring them does not make the next sync overwrite
  // the restored background. The font is not part of the tools.
  return TTools{Pen.Color, Pen.Width, Pen.Style, Pen.Mode, Brush.Color, Brush.Style, FBrushOrg, FBkMode, FBkColor,
                FAppliedBrushColor, FAppliedBrushStyle, FTextAlign, FCharExtra, CopyMode, FStretchMode};
}

void TCanvas::SetTools(const TTools& tools) {
  Pen.Color = tools.PenColor;
  Pen.Width = tools.PenWidth;
  Pen.Style = tools.PenStyle;
  Pen.Mode = tools.PenMode;
  Brush.Color = tools.BrushColor;
  Brush.Style = tools.BrushStyle;
  FBrushOrg = tools.BrushOrg;
  FBkMode = tools.BkMode;
  FBkColor = tools.BkColor;
  FAppliedBrushColor = tools.BkBrushColor;
  FAppliedBrushStyle = tools.BkBrushStyle;
  FTextAlign = tools.TextAlign;
  FCharExtra = tools.CharExtra;
  CopyMode = tools.CopyMode;
  FStretchMode = tools.StretchMode;
}

// --- graphics ---

void TCanvas::Draw(Integer x, Integer y, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  // The graphic draws itself through this canvas, at its natural size here and into r in
  // StretchDraw.
  graphic->Draw(*this, Bounds(x, y, graphic->GetWidth(), graphic->GetHeight()));
}

void TCanvas::StretchDraw(const TRect& r, TGraphic* graphic) {
  if (!graphic || graphic->GetEmpty()) return;
  graphic->Draw(*this, r);
}

void TCanvas::DrawImage(const TRect& dest, const QImage& image, const TRect& srcRect) {
  QPainter* p = RequirePainter();
  if (!p || image.isNull() || IsRectEmpty(dest)) return;
  const QRect d(dest.Left, dest.Top, dest.Width(), dest.Height());
  const QRect s(srcRect.Left, srcRect.Top, srcRect.Width(), srcRect.Height());
  QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
  const bool raster = IsRaster(p);
  switch (CopyMode) {
    // Blackness and whiteness fill the destination on any device and ignore the image.
    case cmBlackness: p->fillRect(d, Qt::black); return;
    case cmWhiteness: p->fillRect(d, Qt::white); return;
    // Inverting the destination needs the raster engine; other devices draw nothing.
    case cmDstInvert:
      if (raster) {
        p->setCompositionMode(QPainter::RasterOp_NotDestination);
        p->fillRect(d, Qt::white);
        p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      }
      return;
    // On non-raster devices these copy modes fall back to a plain source-over copy.
    case cmSrcInvert: if (raster) mode = QPainter::RasterOp_SourceXorDestination; break;
    case cmSrcAnd: if (raster) mode = QPainter::RasterOp_SourceAndDestination; break;
    case cmSrcPaint: if (raster) mode = QPainter::RasterOp_SourceOrDestination; break;
    case cmNotSrcCopy: if (raster) mode = QPainter::RasterOp_NotSource; break;
    case cmSrcErase: if (raster) mode = QPainter::RasterOp_SourceAndNotDestination; break;
    case cmNotSrcErase: if (raster) mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
    case cmMergePaint: if (raster) mode = QPainter::RasterOp_NotSourceOrDestination; break;
    default: break;
  }
  p->setCompositionMode(mode);
  // Smoothing is used only in HALFTONE mode and only when the image is scaled.
  p->setRenderHint(QPainter::SmoothPixmapTransform, FStretchMode == HALFTONE && d.size() != s.size());
  // An opaque copy through a clip of several rectangles (a window with a
  // child over it) is blended span by span, on other threads; one
  // rectangle at a time it is copied line by line.
  if (raster && mode == QPainter::CompositionMode_SourceOver && !image.hasAlphaChannel() && d.size() == s.size() &&
      p->hasClipping() && p->transform().type() <= QTransform::TxTranslate) {
    const QRegion clip = p->clipRegion();
    if (clip.rectCount() > 1) {
      p->save();
      // Each clip rectangle is cut to the destination, and the matching source part is found by
      // shifting it by the source-to-destination offset. This holds because the transform is at
      // most a translation.
      for (const QRect& r : clip) {
        const QRect part = r & d;
        if (part.isEmpty()) continue;
        p->setClipRect(part);
        p->drawImage(part, image, part.translated(s.topLeft() - d.topLeft()));
      }
      p->restore();
      p->setCompositionMode(QPainter::CompositionMode_SourceOver);
      return;
    }
  }
  p->drawImage(d, image, s);
  p->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

int TCanvas::SetStretchBltMode(int mode) {
  const int old = FStretchMode;
  // Any mode other than HALFTONE becomes COLORONCOLOR.
  FStretchMode = mode == HALFTONE ? HALFTONE : COLORONCOLOR;
  return old;
}

void TCanvas::CopyRect(const TRect& dest, TCanvas* source, const TRect& srcRect) {
  if (!source) return;
  QImage* img = source->ImageDevice();
  if (!img) return;
  // The source's pixels are its device pixels: map the logical rectangle.
  const TPoint a = source->LPtoDP(srcRect.TopLeft()), b = source->LPtoDP(srcRect.BottomRight());
  if (source == this) {
    // Copying within one image works from a snapshot, so the copy does not read pixels it has
    // already written.
    const QImage copy = img->copy();
    DrawImage(dest, copy, TRect(a, b));
  } else {
    DrawImage(dest, *img, TRect(a, b));
  }
}

// --- clipping, state and mapping ---

namespace {
int RegionKind(QPainter* p) {
  // No clipping means the whole device, which counts as one rectangle.
  if (!p->hasClipping()) return SIMPLEREGION;
  const QRegion r = p->clipRegion();
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QRect LogicalDeviceRect(QPainter* p) {
  QPaintDevice* dev = p->device();
  // The device rectangle is mapped back into logical coordinates. A transform that cannot be
  // inverted, such as a zero scale, gives the device rectangle as it is.
  const QRect devRect(0, 0, dev ? dev->width() : 0, dev ? dev->height() : 0);
  bool invertible = false;
  const QTransform inv = p->worldTransform().inverted(&invertible);
  return invertible ? inv.mapRect(devRect) : devRect;
}
}  // namespace

int TCanvas::IntersectClipRect(Integer left, Integer top, Integer right, Integer bottom) {
  QPainter* p = RequirePainter();
  if (!p) return RGN_ERROR;
  // Reversed edges give an empty rectangle, which leaves an empty clip.
  const QRect r(left, top, std::max(0, right - left), std::max(0, bottom - top));
  if (p->hasClipping()) {
    p->setClipRect(r, Qt::IntersectClip);
  } else {
    // With no clip yet, the device area in logical coordinates stands for the current clip, so the
    // result stays within the device.
    p->setClipRect(r.intersected(LogicalDeviceRect(p)), Qt::ReplaceClip);
  }
  return RegionKind(p);
}

int TCanvas::ExcludeClipRect(Integer left, Integer top, Integer right, Integer bottom) {
  QPainter* p = RequirePainter();
  if (!p) return RGN_ERROR;
  // Excluding needs a region to subtract from, so the whole device area is used when nothing is
  // clipped.
  const QRegion current = p->hasClipping() ? p->clipRegion() : QRegion(LogicalDeviceRect(p));
  p->setClipRegion(current.subtracted(QRegion(left, top, right - left, bottom - top)), Qt::ReplaceClip);
  return RegionKind(p);
}

int TCanvas::SelectClipRect(const TRect* r) {
  QPainter* p = RequirePainter();
  if (!p) return RGN_ERROR;
  if (!r) {
    // A null rectangle removes clipping altogether.
    p->setClipping(false);
    return SIMPLEREGION;
  }
  p->setClipRect(QRect(r->Left, r->Top, r->Width(), r->Height()), Qt::ReplaceClip);
  return RegionKind(p);
}

TRect TCanvas::ClipRect() {
  QPainter* p = RequirePainter();
  if (!p) return TRect();
  // Right and bottom are exclusive. Without a clip, the device area in logical coordinates is
  // returned.
  const QRect r = p->hasClipping() ? p->clipBoundingRect().toAlignedRect() : LogicalDeviceRect(p);
  return TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height());
}

int TCanvas::SaveDC() {
  QPainter* p = RequirePainter();
  // Syncs the background first, so the saved state is the one in force for the current brush.
  SyncBrushBackground();
  if (p) p->save();
  FSaved.push_back(TState{FWindowOrg, FViewportOrg, FWindowExt, FViewportExt, FMapMode, FCharExtra, FTextAlign,
                          FBkMode, FBkColor, FAppliedBrushColor, FAppliedBrushStyle, FBrushOrg, FStretchMode,
                          p != nullptr});
  // The new depth, counted from 1; RestoreDC takes it back.
  return static_cast<int>(FSaved.size());
}

bool TCanvas::RestoreDC(int index) {
  const int count = static_cast<int>(FSaved.size());
  int keep;
  // A negative index counts back from the top: -1 pops the last save. A positive index restores
  // the state saved by the call that returned it: with 3 saves, RestoreDC(2) keeps 1. An index of
  // 0 fails.
  if (index < 0) keep = count + index;
  else keep = index - 1;
  if (keep < 0 || keep >= count) return false;
  // Held text is drawn before the painter's clip and transform are rolled back, so it keeps the
  // ones it was issued under.
  Flush();
  while (static_cast<int>(FSaved.size()) > keep) {
    const TState s = FSaved.back();
    FSaved.pop_back();
    if (s.PainterSaved && FPainter) FPainter->restore();
    FWindowOrg = s.WindowOrg;
    FViewportOrg = s.ViewportOrg;
    FWindowExt = s.WindowExt;
    FViewportExt = s.ViewportExt;
    FMapMode = s.MapMode;
    FCharExtra = s.CharExtra;
    FTextAlign = s.TextAlign;
    FBkMode = s.BkMode;
    FBkColor = s.BkColor;
    FAppliedBrushColor = s.BkBrushColor;
    FAppliedBrushStyle = s.BkBrushStyle;
    FBrushOrg = s.BrushOrg;
    FStretchMode = s.StretchMode;
  }
  // Builds the painter transform again from the restored mapping and the current base.
  ApplyMapping();
  return true;
}

void TCanvas::SetWindowOrgEx(Integer x, Integer y, TPoint* old) {
  if (old) *old = FWindowOrg;
  FWindowOrg = TPoint(x, y);
  // The painter is opened, and any held text flushed, before the new mapping takes effect, so
  // earlier text keeps the old mapping.
  RequirePainter();
  ApplyMapping();
}

void TCanvas::SetViewportOrgEx(Integer x, Integer y, TPoint* old) {
  if (old) *old = FViewportOrg;
  FViewportOrg = TPoint(x, y);
  RequirePainter();
  ApplyMapping();
}

int TCanvas::SetMapMode(int mode) {
  const int old = FMapMode;
  // Any mode other than MM_ANISOTROPIC becomes MM_TEXT. The extents are kept but ignored until
  // anisotropic mode is set again.
  FMapMode = mode == MM_ANISOTROPIC ? MM_ANISOTROPIC : MM_TEXT;
  RequirePainter();
  ApplyMapping();
  return old;
}

void TCanvas::SetWindowExtEx(Integer cx, Integer cy, TSize* old) {
  if (old) *old = FWindowExt;
  // Outside MM_ANISOTROPIC, the old extent is still reported but the new one is not stored.
  if (FMapMode != MM_ANISOTROPIC) return;
  FWindowExt = TSize(cx, cy);
  RequirePainter();
  ApplyMapping();
}

void TCanvas::SetViewportExtEx(Integer cx, Integer cy, TSize* old) {
  if (old) *old = FViewportExt;
  if (FMapMode != MM_ANISOTROPIC) return;
  FViewportExt = TSize(cx, cy);
  RequirePainter();
  ApplyMapping();
}
