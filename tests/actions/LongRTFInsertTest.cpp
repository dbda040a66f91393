// RTF too long to be held is refused by name at once on every route that
// reads it, the entry as it was; a long one below the limit goes in under a
// progress window whose Cancel leaves the entry and its undo as they were,
// in time that grows with its size.
#include "actions/VLActionsInsert.h"
#include "platform/gui/Clipbrd.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Dialogs.h"
#include "platform/os/SysPaths.h"
#include "richtext/view/VLCopy.h"
#include "support/TestSupport.h"
#include "support/WorkCost.h"

#include "EditorBench.h"
#include "FileDialogSupport.h"

#include <QApplication>
#include <QImage>
#include <QClipboard>
#include <QMimeData>
#include <QUrl>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A journal's kind of text, about bytes long.
std::string TextRTF(size_t bytes) {
  std::mt19937 r(7);
  const char* words[] = {"journal", "entry", "today", "the", "weather", "was", "quiet", "and", "caf\\'e9", "river"};
  std::string s = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times;}{\\f1\\fswiss Arial;}}\n";
  while (s.size() < bytes) {
    s += "\\pard\\plain\\f" + std::to_string(r() % 2) + "\\fs24 ";
    for (int w = 0; w < 16; ++w) {
      const bool bold = r() % 20 == 0;
      s += bold ? std::string("{\\b ") + words[r() % 10] + "} " : std::string(words[r() % 10]) + " ";
    }
    s += "\\par\n";
  }
  return s + "}";
}

// RTF that starts as RTF and runs one byte past the limit (the rest a hole
// in the file, never read).
void WriteTooLong(const fs::path& path) {
  qytest::WriteFileBytes(path, "{\\rtf1 never}");
  ASSERT_EQ(::truncate(path.c_str(), VLMaxInsertedRTFBytes + 1), 0);
}

// Insert > File of path through the filter's first entry into "ab|cd", not
// yet modified; the messages shown after the file dialog.
std::vector<String> InsertFile(TEditorBench& b, TvlFileImportFilterSet filter, const std::string& path) {
  TEditorBench::Fill(b.Edit, "abcd");
  b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0) + 2);
  b.Edit->Modified = false;
  auto* action = new TvlActionInsertFile(b.Form);
  action->SetControl(b.Edit);
  action->Filter = filter;
  TInteractionScript script;
  ChooseFile(script, path);
  script.Answer(IDOK);
  action->Update();
  EXPECT_TRUE(action->Execute());
  std::vector<String> messages;
  for (size_t i = 1; i < script.Shown.size(); ++i) messages.push_back(script.Shown[i].Text);
  return messages;
}

const char* const Limit = "RTF documents longer than 64 MB are not inserted.";

TEST(LongRTFInsert, RTFPastTheLimitIsRefusedByNameAtOnceOnEveryRoute) {
  qytest::TempDir dir;
  WriteTooLong(dir / "long.rtf");
  const std::string file = (dir / "long.rtf").string();
  // The converter's output is RTF past the limit.
  qytest::WriteFileBytes(dir / "in.big", "{\\rtf1 never}");
  TConvertersIni description("[Limits]\nOutput=1024\n[Big]\nExtensions=big\n"
                           "Import=sh -c \"cat $0; head -c " + std::to_string(VLMaxInsertedRTFBytes) +
                           " /dev/zero\" %1\n");
  struct TCase {
    const char* Name;
    std::function<std::vector<String>(TEditorBench&)> Insert;
    std::string Says;
    bool Unread;  // nothing of it in hand before the refusal
  } cases[] = {
      {"Insert > File, RTF", [&](TEditorBench& b) { return InsertFile(b, {ffiRTF}, file); },
       "The file " + file + " was not inserted: it is 65 MB long; " + Limit, true},
      {"Insert > File, the Vellum entry", [&](TEditorBench& b) { return InsertFile(b, {ffiVLF}, file); },
       "The file " + file + " was not inserted: it is 65 MB long; " + Limit, true},
      {"Insert > File, converted",
       [&](TEditorBench& b) { return InsertFile(b, {ffiOfficeConverters}, (dir / "in.big").string()); },
       "The file " + (dir / "in.big").string() + " was not inserted: converted to RTF, it is 65 MB long; " + Limit,
       false},
      {"a file pasted (as dropped)",
       [&](TEditorBench& b) {
         TEditorBench::Fill(b.Edit, "abcd");
         b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0) + 2);
         b.Edit->Modified = false;
         auto* mime = new QMimeData;
         mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(file))});
         QGuiApplication::clipboard()->setMimeData(mime);
         TInteractionScript script;
         script.Answer(IDOK);
         b.Edit->Paste();
         std::vector<String> messages;
         for (const TInteraction& shown : script.Shown) messages.push_back(shown.Text);
         return messages;
       },
       "The file " + file + " was not inserted: it is 65 MB long; " + Limit, true},
      {"a paste",
       [&](TEditorBench& b) {
         TEditorBench::Fill(b.Edit, "abcd");
         b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0) + 2);
         b.Edit->Modified = false;
         std::string rtf = "{\\rtf1 never}";
         rtf.resize(static_cast<size_t>(VLMaxInsertedRTFBytes) + 1, ' ');
         Clipboard().SetData(RegisterClipboardFormat(RTFClipboardFormatName), rtf);
         TInteractionScript script;
         script.Answer(IDOK);
         b.Edit->Paste();
         std::vector<String> messages;
         for (const TInteraction& shown : script.Shown) messages.push_back(shown.Text);
         return messages;
       },
       std::string("The text was not pasted: the copy on the clipboard is 65 MB long; ") + Limit, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorBench b;
    std::vector<String> messages;
    // A file is not read: a second of work is far more than its refusal
    // costs, and less than reading it would.
    const qytest::TWorkCost cost = qytest::MeasureWork([&] { messages = c.Insert(b); });
    EXPECT_EQ(messages, std::vector<String>{c.Says});
    EXPECT_EQ(TEditorBench::Text(b.Edit), "abcd");
    EXPECT_FALSE(b.Edit->Modified);
    if (c.Unread) {
      EXPECT_LT(cost.CpuSeconds, 1.0);
    }
  }
}

// A long document goes in under a progress window. Cancel clicked or
// Escape pressed at any moment of it (while the RTF is read, written, read
// back, joined to the entry, laid out, and at the bar's end) leaves the
// entry as it was (and shown as it was meanwhile, under the window): its
// text, its undo (the word typed before it comes off with one undo) and
// unmodified, without a word, and soon: the work after the press costs a
// share of a whole insertion. Not cancelled, it goes in whole, the window
// asking all along (no stretch of the work without a look at the keys and
// the mouse), its bar never going back, and its Cancel greyed at the end.
TEST(LongRTFInsert, CancelOrEscapeAtAnyMomentLeavesTheEntryAndItsUndoAsTheyWere) {
  qytest::TempDir dir;
  const std::string path = (dir / "long.rtf").string();
  qytest::WriteFileBytes(path, TextRTF(5 << 20));
  enum TWay { Click, Escape, None };
  struct TMoment {
    const char* Name;
    int From;      // per mille of the bar
    double Share;  // the work after the press costs under 1/Share of a whole insertion
  };
  // A layout is not stopped half way: the rest of it is done, then undone
  // (the document joins the entry just before it).
  const TMoment moments[] = {{"while the RTF is read", 0, 6},   {"while it is written", 160, 6},
                             {"while it is read back", 300, 6}, {"as it joins the entry", 495, 1.5},
                             {"while it is laid out", 600, 1.5}, {"at the end", 1000, 4}};
  struct TCase {
    const char* Name;
    int From;
    double Share;
    TWay Way;
  };
  std::vector<TCase> cases;
  for (const TMoment& m : moments)
    for (TWay way : {Click, Escape}) cases.push_back({m.Name, m.From, m.Share, way});
  cases.push_back({"never", -1, 1, None});
  double wholeSeconds = 0;
  // The whole insertion first: the cost the others are weighed against.
  std::rotate(cases.begin(), cases.end() - 1, cases.end());
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Name) + (c.Way == Click ? ", Cancel clicked" : c.Way == Escape ? ", Escape" : ""));
    TEditorBench b;
    TEditorBench::Fill(b.Edit, "abcd");
    b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0) + 2);
    b.Edit->InsertText("X");
    b.Edit->Modified = false;
    auto* action = new TvlActionInsertFile(b.Form);
    action->SetControl(b.Edit);
    action->Filter = {ffiRTF};
    int seen = -1, pressedAt = -1;
    double pressedCpu = 0;
    // The entry goes on showing under the progress window, as it was.
    QWidget* view = WidgetOf(b.Edit);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int showings = 0, sameShowings = 0, wentBack = 0;
    // The longest stretch of work without a look at the input, and whether
    // Cancel was offered once the bar was full.
    double lastLookCpu = -1, longestStretch = 0;
    struct TGreyWatch : QObject {
      bool Greyed = false;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange && !static_cast<QWidget*>(o)->isEnabled()) Greyed = true;
        return false;
      }
    } grey;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
      QProgressDialog* p = ShownProgress();
      if (!p) return;
      const double now = qytest::detail::ThreadCpuSeconds();
      if (lastLookCpu >= 0) longestStretch = std::max(longestStretch, now - lastLookCpu);
      lastLookCpu = now;
      wentBack += p->value() < seen;
      seen = std::max(seen, p->value());
      if (p->value() == 1000)
        if (auto* button = p->findChild<QPushButton*>()) button->installEventFilter(&grey);
      if (pressedAt < 0 && showings < 3) {
        ++showings;
        sameShowings += view->grab().toImage().convertToFormat(QImage::Format_RGB32) == shown;
      }
      if (c.Way == None || pressedAt >= 0 || p->value() < c.From) return;
      pressedAt = p->value();
      pressedCpu = qytest::detail::ThreadCpuSeconds();
      if (c.Way == Escape) {
        QTest::keyClick(p, Qt::Key_Escape);
      } else if (auto* button = p->findChild<QPushButton*>()) {
        button->click();
      }
    });
    timer.start();
    TInteractionScript script;
    ChooseFile(script, path);
    script.Answer(IDOK);
    action->Update();
    const double startCpu = qytest::detail::ThreadCpuSeconds();
    EXPECT_TRUE(action->Execute());
    const double endCpu = qytest::detail::ThreadCpuSeconds();
    timer.stop();
    EXPECT_EQ(script.Shown.size(), 1u) << (script.Shown.size() > 1 ? script.Shown[1].Text : String());
    EXPECT_GE(seen, c.From);
    EXPECT_GT(showings, 0);
    EXPECT_EQ(sameShowings, showings) << "the entry did not show as it was under the progress window";
    const String text = TEditorBench::Text(b.Edit);
    if (c.Way != None) {
      EXPECT_GE(pressedAt, c.From);
      EXPECT_TRUE(text == "abXcd") << text.substr(0, 40);
      EXPECT_FALSE(b.Edit->Modified);
      if (pressedAt >= 0) {
        std::printf("%s at %d: %.2f s after the press, of %.2f s\n", c.Name, pressedAt, endCpu - pressedCpu,
                    wholeSeconds);
        EXPECT_LT(endCpu - pressedCpu, wholeSeconds / c.Share)
            << "the press took effect after " << endCpu - pressedCpu << " s of a " << wholeSeconds << " s insertion";
      }
    } else {
      wholeSeconds = endCpu - startCpu;
      std::printf("the whole insertion: %.2f s, its longest stretch without a look: %.2f s\n", wholeSeconds,
                  longestStretch);
      EXPECT_LT(longestStretch, wholeSeconds / 8) << "the window did not look at the input for " << longestStretch
                                                   << " s of a " << wholeSeconds << " s insertion";
      EXPECT_EQ(wentBack, 0) << "the bar went back " << wentBack << " times";
      EXPECT_TRUE(grey.Greyed) << "Cancel was offered with the document in";
      EXPECT_GT(text.size(), size_t(3) << 20);
      EXPECT_EQ(text.rfind("abX", 0), 0u);
      EXPECT_TRUE(b.Edit->Modified);
      b.Edit->Undo();
      EXPECT_EQ(TEditorBench::Text(b.Edit), "abXcd");
    }
    b.Edit->Undo();
    EXPECT_EQ(TEditorBench::Text(b.Edit), "abcd");
  }
}

// The insertion costs no more per byte with its progress at sixteen times the
// bytes (sizes far apart: a busy machine's cache misses grow the larger's
// cost well past the sizes' ratio, still far short of quadratic).
TEST(LongRTFInsert, TimeGrowsWithTheSize) {
  qytest::TempDir dir;
  std::unique_ptr<TEditorBench> bench;
  TvlActionInsertFile* action = nullptr;
  constexpr int kMB = 1;
  const qytest::TGrowth growth = qytest::MeasureGrowth(kMB, 16 * kMB, [&](int mb) -> std::function<void()> {
    const std::string path = (dir / ("long" + std::to_string(mb) + ".rtf")).string();
    if (!fs::exists(path)) qytest::WriteFileBytes(path, TextRTF(size_t(mb) << 20));
    bench = std::make_unique<TEditorBench>();
    TEditorBench::Fill(bench->Edit, "abcd");
    bench->Edit->SetCaret(0, bench->Edit->GetItemStartOffset(0) + 2);
    action = new TvlActionInsertFile(bench->Form);
    action->SetControl(bench->Edit);
    action->Filter = {ffiRTF};
    return [&, path] {
      TInteractionScript script;
      ChooseFile(script, path);
      action->Update();
      action->Execute();
      EXPECT_EQ(script.Shown.size(), 1u);
    };
  }, 2);
  std::printf("%d and %d MB: %.2f and %.2f s\n", kMB, 16 * kMB, growth.SmallSeconds, growth.LargeSeconds);
  EXPECT_LT(growth.Ratio(), qytest::LinearGrowthBound(1, 16))
      << growth.SmallSeconds << " s, then " << growth.LargeSeconds << " s at sixteen times the bytes";
}

}  // namespace
