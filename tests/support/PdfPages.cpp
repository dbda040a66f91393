/*
 * Reads PDF files for tests through the pdftotext, pdfimages and pdftoppm command-line tools and
 * checks how their pages were drawn. PdfLayout turns the tool's bounding-box HTML into words with
 * boxes in points, numbered by page from 1. Pages are drawn into images, either one at a time or
 * all at once through PdfPageImages. EachWordOnItsPage then walks the words, drawing a page only
 * when the word's page changes, and applies a check to each word's box converted to pixels.
 * InkShift compares two drawings of a page by their dark-pixel profiles.
 */
#include "support/PdfPages.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>

namespace qytest {

namespace {

// Waits at most 60 seconds and returns only standard output. A tool that fails to start or runs
// too long yields what was read so far, often nothing, so callers see an empty result rather than
// an error.
QByteArray Run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return p.readAllStandardOutput();
}

// `&amp;` is replaced last, so an escaped `&amp;lt;` becomes the text `&lt;` rather than `<`.
std::string Unescape(QString s) {
  s.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&apos;", "'").replace("&amp;", "&");
  return s.toStdString();
}

}  // namespace

// Copies the words in document order. An empty prefix matches every word.
std::vector<TPdfWord> TPdfLayout::Starting(const std::string& prefix) const {
  std::vector<TPdfWord> out;
  for (const TPdfWord& w : Words)
    if (w.Text.rfind(prefix, 0) == 0) out.push_back(w);
  return out;
}

// Returns the first exact match; the pointer stays valid only while Words is not changed.
const TPdfWord* TPdfLayout::Find(const std::string& text) const {
  for (const TPdfWord& w : Words)
    if (w.Text == text) return &w;
  return nullptr;
}

// Gives null for a null word, for a pointer before the array, and for the last word.
const TPdfWord* TPdfLayout::Next(const TPdfWord* w) const {
  if (!w || w < Words.data() || w + 1 >= Words.data() + Words.size()) return nullptr;
  return w + 1;
}

// Each page tag appends a size, and the words after it take the count of sizes seen as their page.
// The first page's words therefore get 1, and a word before any page tag would get 0.
TPdfLayout PdfLayout(const std::string& file, bool raw) {
  TPdfLayout out;
  QStringList args = {"-bbox", QString::fromStdString(file), "-"};
  if (raw) args.prepend("-raw");
  const QString html = QString::fromUtf8(Run("pdftotext", args));
  static const QRegularExpression tag(
      R"re(<page width="([\d.]+)" height="([\d.]+)">|<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (auto it = tag.globalMatch(html); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    // Group 1 is filled only by the page alternative of the expression.
    if (!m.captured(1).isEmpty()) {
      out.PageSizes.push_back({m.captured(1).toDouble(), m.captured(2).toDouble()});
      continue;
    }
    TPdfWord w;
    w.Page = static_cast<int>(out.PageSizes.size());
    w.XMin = m.captured(3).toDouble();
    w.YMin = m.captured(4).toDouble();
    w.XMax = m.captured(5).toDouble();
    w.YMax = m.captured(6).toDouble();
    w.Text = Unescape(m.captured(7));
    out.Words.push_back(w);
  }
  return out;
}

// Header and separator rows fail the number test on the first field. Mask rows describe another
// image's transparency and are skipped. The values taken are page, width, height and the
// horizontal and vertical pixels per inch.
std::vector<TPdfImage> PdfImages(const std::string& file) {
  std::vector<TPdfImage> out;
  const QString list = QString::fromUtf8(Run("pdfimages", {"-list", QString::fromStdString(file)}));
  // page num type width height color comp bpc enc interp object ID x-ppi y-ppi size ratio
  for (const QString& line : list.split('\n')) {
    const QStringList f = line.simplified().split(' ');
    bool number = false;
    const int page = f.value(0).toInt(&number);
    if (!number || f.size() < 14 || f.value(2) == "smask" || f.value(2) == "mask") continue;
    out.push_back({page, f[3].toInt(), f[4].toInt(), f[12].toDouble(), f[13].toDouble()});
  }
  return out;
}

std::string PdfText(const std::string& file, bool layout) {
  QStringList args;
  if (layout) args << "-layout";
  args << QString::fromStdString(file) << "-";
  const QByteArray text = Run("pdftotext", args);
  // The bytes are returned as the tool wrote them, without decoding.
  return std::string(text.constData(), static_cast<size_t>(text.size()));
}

QImage PdfPageImage(const std::string& file, int page, int dpi) {
  QTemporaryDir dir;
  if (!dir.isValid()) return QImage();
  const QString prefix = dir.filePath("page");
  // With -singlefile the tool writes exactly prefix.png, with no page number added. The image is
  // loaded before the temporary directory is removed; a failed drawing gives a null image.
  Run("pdftoppm", {"-png", "-r", QString::number(dpi), "-f", QString::number(page), "-l", QString::number(page),
                   "-singlefile", QString::fromStdString(file), prefix});
  return QImage(prefix + ".png");
}

namespace {

// Grey below 128 of 255 counts as ink.
bool Dark(const QImage& page, int x, int y) { return qGray(page.pixel(x, y)) < 128; }
// A thin line drawn smaller than a pixel comes out grey.
bool Ruled(const QImage& page, int x, int y) { return qGray(page.pixel(x, y)) < 192; }

// The box is clipped to the page first; a box wholly outside gives 0. For example, 20 dark pixels
// in a 10 by 4 box give 0.5.
double DarkShare(const QImage& page, const QRect& box) {
  const QRect r = box & page.rect();
  long dark = 0;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) dark += Dark(page, x, y);
  const long all = static_cast<long>(r.width()) * r.height();
  return all > 0 ? static_cast<double>(dark) / static_cast<double>(all) : 0.0;
}

// Each page drawn once, in the order the words ask for them.
std::vector<std::string> EachWordOnItsPage(const TPdfLayout& layout, const std::function<QImage(int)>& pageImage,
                                           const std::function<std::string(const QImage&, const TPdfWord&)>& fault) {
  std::vector<std::string> out;
  QImage page;
  // Starting at 0 makes the first word, whose page is at least 1, draw its page. A page that
  // cannot be drawn is reported once, and its words are skipped.
  int shown = 0;
  for (const TPdfWord& w : layout.Words) {
    if (w.Page != shown) {
      shown = w.Page;
      page = pageImage(shown);
      if (page.isNull()) out.push_back("page " + std::to_string(shown) + " not drawn");
    }
    if (page.isNull()) continue;
    const std::string f = fault(page, w);
    if (!f.empty()) out.push_back(w.Text + " (page " + std::to_string(w.Page) + ", " + f + ")");
  }
  return out;
}

}  // namespace

// Points become pixels at dpi/72, rounded. One is taken from the far corner because QRect's corner
// points are inclusive. At 144 dpi, XMin 10.3 gives 21 and XMax 20 gives a right edge of 39.
QRect WordBox(const TPdfWord& word, double dpi) {
  const auto px = [dpi](double points) { return static_cast<int>(points * dpi / 72 + 0.5); };
  return QRect(QPoint(px(word.XMin), px(word.YMin)), QPoint(px(word.XMax) - 1, px(word.YMax) - 1));
}

double InkShare(const QImage& page, const TPdfWord& word, int dpi) { return DarkShare(page, WordBox(word, dpi)); }

// x1 is exclusive and y1 inclusive, both clamped to the page. A column counts when every pixel
// from y0 to y1 is at least grey. Starting last at -10 lets column 0 begin a rule, and adjacent
// columns merge: columns 5, 6, 7 and 10 give rules at 5 and 10.
std::vector<int> VerticalRules(const QImage& page, int x0, int x1, int y0, int y1) {
  std::vector<int> rules;
  x0 = std::max(0, x0);
  x1 = std::min(page.width(), x1);
  y0 = std::max(0, y0);
  y1 = std::min(page.height() - 1, y1);
  if (y1 < y0) return rules;
  int last = -10;
  for (int x = x0; x < x1; ++x) {
    bool across = true;
    for (int y = y0; y <= y1 && across; ++y) across = Ruled(page, x, y);
    if (!across) continue;
    // One rule, however many pixels wide.
    if (x - last > 1) rules.push_back(x);
    last = x;
  }
  return rules;
}

std::vector<std::string> WordInkFaults(const TPdfLayout& layout, const std::function<QImage(int)>& pageImage,
                                       double dpi) {
  return EachWordOnItsPage(layout, pageImage, [dpi](const QImage& page, const TPdfWord& w) -> std::string {
    const QRect box = WordBox(w, dpi);
    const double share = DarkShare(page, box);
    if (share > 0.5) return "a bar, " + std::to_string(share).substr(0, 4) + " dark";
    if (share == 0) return "no ink";
    // A letter never runs through the whole height of its box (ascent to
    // descent); a border does.
    if (box.width() > 2 && !VerticalRules(page, box.left() + 1, box.right(), box.top(), box.bottom()).empty())
      return "a rule through it";
    return std::string();
  });
}

std::vector<std::string> WordsClippedAway(const TPdfLayout& layout, const std::function<QImage(int)>& pageImage,
                                          double dpi) {
  return EachWordOnItsPage(layout, pageImage, [dpi](const QImage& page, const TPdfWord& w) -> std::string {
    const QRect box = WordBox(w, dpi) & page.rect();
    const QList<uint> letters = QString::fromStdString(w.Text).toUcs4();
    const int n = static_cast<int>(letters.size());
    // Empty text, or a box wholly off the page, is not reported as a fault.
    if (n == 0 || box.isEmpty()) return std::string();
    std::u32string blank;
    for (int k = 0; k < n; ++k) {
      // A letter's share of the box, uniform: a glyph's side bearings are
      // narrower than a letter.
      const int x0 = box.left() + box.width() * k / n, x1 = std::max(x0 + 1, box.left() + box.width() * (k + 1) / n);
      int lo = 255, hi = 0;
      const bool grey = page.format() == QImage::Format_Grayscale8;
      for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = x0; x < x1; ++x) {
          // Grayscale pages are read straight from the scan line; other formats go through qGray.
          const int g = grey ? page.constScanLine(y)[x] : qGray(page.pixel(x, y));
          lo = std::min(lo, g);
          hi = std::max(hi, g);
        }
      // (Dark letters on a dark ground differ by little; a ground clipped
      // bare is flat.)
      if (hi - lo < 16) blank += static_cast<char32_t>(letters[k]);
    }
    return blank.empty() ? std::string() : "no ink at " + QString::fromStdU32String(blank).toStdString();
  });
}

std::function<QImage(int)> PdfPageImages(const std::string& file, int dpi) {
  auto dir = std::make_shared<QTemporaryDir>();
  if (!dir->isValid()) return [](int) { return QImage(); };
  // In grey, uncompressed: a report of many pages is drawn in a second.
  Run("pdftoppm", {"-gray", "-r", QString::number(dpi), QString::fromStdString(file), dir->filePath("page")});
  // pdftoppm pads the page numbers to the width of the last.
  std::map<int, QString> pages;
  for (const QString& name : QDir(dir->path()).entryList({"page-*.pgm"}, QDir::Files))
    pages[name.mid(5, name.size() - 9).toInt()] = dir->filePath(name);
  // The function holds the directory through the shared pointer, so the files stay until its last
  // copy is gone. An unknown page gives a null image.
  return [dir, pages](int page) {
    const auto it = pages.find(page);
    return it == pages.end() ? QImage() : QImage(it->second);
  };
}

std::pair<double, double> InkShift(const QImage& page, const QImage& other, double dpi, double reach) {
  const int w = std::min(page.width(), other.width()), h = std::min(page.height(), other.height());
  std::vector<long> columns[2] = {std::vector<long>(static_cast<size_t>(w)), std::vector<long>(static_cast<size_t>(w))};
  std::vector<long> rows[2] = {std::vector<long>(static_cast<size_t>(h)), std::vector<long>(static_cast<size_t>(h))};
  for (int k = 0; k < 2; ++k) {
    const QImage& image = k == 0 ? page : other;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (Dark(image, x, y)) {
          ++columns[k][static_cast<size_t>(x)];
          ++rows[k][static_cast<size_t>(y)];
        }
  }
  // The search reach is given in points and converted to pixels: 3 points at 144 dpi allow shifts
  // from -6 to 6.
  const int most = static_cast<int>(reach * dpi / 72);
  // The shift s of the second profile that leaves the least difference.
  const auto best = [most](const std::vector<long>& a, const std::vector<long>& b) {
    int found = 0;
    long least = -1;
    for (int s = -most; s <= most; ++s) {
      long differ = 0;
      for (int i = 0; i < static_cast<int>(a.size()); ++i) {
        const int j = i + s;
        differ += std::abs(a[static_cast<size_t>(i)] - (j >= 0 && j < static_cast<int>(b.size()) ? b[static_cast<size_t>(j)] : 0));
      }
      // Only a strictly smaller difference replaces the best, so a tie keeps the most negative
      // shift. A positive shift means the second image's ink lies further right or down.
      if (least < 0 || differ < least) least = differ, found = s;
    }
    return found;
  };
  // Returns the shifts in points, horizontal then vertical: 2 pixels at 144 dpi is 1 point.
  return {best(columns[0], columns[1]) * 72.0 / dpi, best(rows[0], rows[1]) * 72.0 / dpi};
}

std::vector<std::string> WordsPrintedAsBars(const std::string& file, int dpi) {
  const TPdfLayout layout = PdfLayout(file);
  return EachWordOnItsPage(
      layout, [&](int page) { return PdfPageImage(file, page, dpi); },
      [dpi](const QImage& page, const TPdfWord& w) -> std::string {
        const double share = InkShare(page, w, dpi);
        // std::to_string writes six decimals, so 0.734 is reported as "0.73".
        return share > 0.5 ? std::to_string(share).substr(0, 4) : std::string();
      });
}

}  // namespace qytest
