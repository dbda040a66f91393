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

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QImage>
#include <QClipboard>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QProgressDialog>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <fstream>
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

// Bytes the process has read from files and pipes so far.
std::int64_t BytesRead() {
  std::ifstream in("/proc/self/io");
  std::string key;
  std::int64_t n = 0;
  while (in >> key >> n)
    if (key == "rchar:") return n;
  return -1;
}

// The routes a file takes into "ab|cd", not yet modified: the messages
// shown (after the file dialog).
enum TRoute { ByInsertFile, ByDrop, ByPaste, RouteCount };
const char* const RouteNames[RouteCount] = {"Insert > File", "dropped", "pasted as a file"};

// A drag of the file from a file manager, dropped on the entry.
void DropFile(TVellumEdit* e, const std::string& path) {
  QWidget* w = WidgetOf(e);
  QMimeData data;
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
  const QPoint p(w->width() / 2, w->height() / 2);
  QDragEnterEvent enter(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &enter);
  ASSERT_TRUE(enter.isAccepted()) << "the entry did not take the drag of a file";
  QDragMoveEvent move(p, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &move);
  QDropEvent drop(QPointF(p), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(w, &drop);
}

std::vector<String> Put(TEditorBench& b, TRoute route, const std::string& path) {
  if (route == ByInsertFile) return InsertFile(b, {ffiVLF, ffiRTF, ffiTextAuto}, path);
  TEditorBench::Fill(b.Edit, "abcd");
  b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0) + 2);
  b.Edit->Modified = false;
  TInteractionScript script;
  script.Answer(IDOK);
  if (route == ByDrop) {
    DropFile(b.Edit, path);
  } else {
    // As a file manager's copy puts it: a list of file addresses.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QGuiApplication::clipboard()->setMimeData(mime);
    b.Edit->Paste();
  }
  EXPECT_EQ(script.Unexpected, 0);
  std::vector<String> messages;
  for (const TInteraction& shown : script.Shown) messages.push_back(shown.Text);
  return messages;
}

// A file inserted, pasted as a file or dropped on the entry is checked alike
// on every route, by the same words: what is too long is refused by name
// from its length, what is not of the kind its name or first bytes say, by
// name, and neither is read beyond its first bytes; a document that cannot
// be read is named; what may go in goes in. A pasted or dropped Vellum file
// of hundreds of MB was read whole, then nothing went in, without a word.
TEST(LongRTFInsert, AFileIsCheckedAlikeAndRefusedByNameOnEveryRoute) {
  qytest::TempDir dir;
  const auto holed = [&](const char* name, const std::string& head, Int64 size) {
    const std::string path = (dir / name).string();
    qytest::WriteFileBytes(path, head);
    EXPECT_EQ(::truncate(path.c_str(), size), 0);
    return path;
  };
  // Past the limits by a byte, the rest a hole in the file, never read.
  const std::string longVLF = holed("long.vlf", "-8 1 3 1\r\n", VLMaxInsertedRTFBytes + 1);
  const std::string longRTF = holed("long.rtf", "{\\rtf1 never}", VLMaxInsertedRTFBytes + 1);
  const std::string longText = holed("long.txt", std::string(1 << 20, 'a'), VLMaxInsertedRTFBytes + 1);
  const std::string longPicture = holed("long.png", std::string("\x89PNG\r\n\x1a\n", 8), VLMaxPictureFileBytes + 1);
  const std::string film = holed("film.vlf", "\x1A\x45\xDF\xA3 not a document", VLMaxInsertedRTFBytes + 1);
  const std::string damaged = (dir / "damaged.vlf").string(), unknown = (dir / "notes.xyz").string();
  qytest::WriteFileBytes(damaged, "-8 1 3\r\n0 2147483647 0 0 0 0\r\nxyz\r\n");
  std::mt19937 random(5);
  std::string noise(4096, '\0');
  for (char& c : noise) c = static_cast<char>(random());
  qytest::WriteFileBytes(unknown, noise);
  const std::string smallVLF = (dir / "small.vlf").string(), smallRTF = (dir / "small.rtf").string(),
                    smallText = (dir / "small.txt").string();
  qytest::WriteFileBytes(smallVLF, "-8 1 3\r\n0 1 0 0 0 0\r\nxyz\r\n");
  qytest::WriteFileBytes(smallRTF, "{\\rtf1\\ansi hello}");
  qytest::WriteFileBytes(smallText, "from a file");
  const std::string rtfSays = "it is 65 MB long; " + std::string(Limit);
  const std::string noKind = "it is not a picture, a text file, an RTF file or a Vellum Format file.";
  struct TCase {
    const char* Name;
    std::string Path;
    // What is said after "The file NAME was not inserted: " on each route;
    // empty: it goes in, and nothing is said. nullptr: no such route.
    const char* Says[RouteCount];
    std::string Text;  // in the entry when it went in
    bool Unread;       // refused from its first bytes
  } cases[] = {
      {"a Vellum document past the limit", longVLF,
       {"it is 65 MB long; Vellum Format documents longer than 64 MB are not inserted.",
        "it is 65 MB long; Vellum Format documents longer than 64 MB are not inserted.",
        "it is 65 MB long; Vellum Format documents longer than 64 MB are not inserted."},
       "", true},
      {"RTF past the limit", longRTF, {rtfSays.c_str(), rtfSays.c_str(), rtfSays.c_str()}, "", true},
      {"text past the limit", longText,
       {"it is 65 MB long; text documents longer than 64 MB are not inserted.",
        "it is 65 MB long; text documents longer than 64 MB are not inserted.",
        "it is 65 MB long; text documents longer than 64 MB are not inserted."},
       "", true},
      {"a picture past the limit", longPicture,
       {nullptr, "it is 257 MB long; pictures longer than 256 MB are not inserted.",
        "it is 257 MB long; pictures longer than 256 MB are not inserted."},
       "", true},
      {"no Vellum document under the name", film,
       {"it is not a Vellum Format file.", "it is not a Vellum Format file.", "it is not a Vellum Format file."}, "",
       true},
      {"a damaged Vellum document", damaged,
       {"it could not be read as a Vellum Format file; it may be damaged or cut short.",
        "it could not be read as a Vellum Format file; it may be damaged or cut short.",
        "it could not be read as a Vellum Format file; it may be damaged or cut short."},
       "", false},
      {"a file of no kind", unknown, {"it is not a Vellum Format file.", noKind.c_str(), noKind.c_str()}, "", false},
      {"a Vellum document", smallVLF, {"", "", ""}, "xyz", false},
      {"an RTF document", smallRTF, {"", "", ""}, "hello", false},
      {"a text file", smallText, {"", "", ""}, "from a file", false},
  };
  for (const TCase& c : cases)
    for (int r = 0; r < RouteCount; ++r) {
      if (!c.Says[r]) continue;
      SCOPED_TRACE(std::string(c.Name) + ", " + RouteNames[r]);
      TEditorBench b;
      const std::int64_t before = BytesRead();
      const std::vector<String> messages = Put(b, TRoute(r), c.Path);
      const std::int64_t read = BytesRead() - before;
      if (!*c.Says[r]) {
        EXPECT_EQ(messages, std::vector<String>{});
        EXPECT_NE(TEditorBench::Text(b.Edit).find(c.Text), String::npos) << TEditorBench::Text(b.Edit);
        EXPECT_EQ(TEditorBench::Text(b.Edit).size(), 4 + c.Text.size()) << TEditorBench::Text(b.Edit);
        EXPECT_TRUE(b.Edit->Modified);
        continue;
      }
      EXPECT_EQ(messages, std::vector<String>{"The file " + c.Path + " was not inserted: " + c.Says[r]});
      EXPECT_EQ(TEditorBench::Text(b.Edit), "abcd");
      EXPECT_FALSE(b.Edit->Modified);
      // A file is not read: its first bytes at most (and whatever else the
      // process reads meanwhile).
      if (c.Unread && before >= 0) {
        EXPECT_LT(read, std::int64_t(4) << 20) << "the file was read before it was refused";
      }
    }
}

// What is no file of ours reaches the limit too: a converter's RTF, and
// RTF on the clipboard.
TEST(LongRTFInsert, RTFPastTheLimitIsRefusedAtOnceFromAConverterAndTheClipboard) {
  qytest::TempDir dir;
  // The converter's output is RTF past the limit.
  qytest::WriteFileBytes(dir / "in.big", "{\\rtf1 never}");
  TConvertersIni description("[Limits]\nOutput=1024\n[Big]\nExtensions=big\n"
                           "Import=sh -c \"cat $0; head -c " + std::to_string(VLMaxInsertedRTFBytes) +
                           " /dev/zero\" %1\n");
  struct TCase {
    const char* Name;
    std::function<std::vector<String>(TEditorBench&)> Insert;
    std::string Says;
  } cases[] = {
      {"Insert > File, converted",
       [&](TEditorBench& b) { return InsertFile(b, {ffiOfficeConverters}, (dir / "in.big").string()); },
       "The file " + (dir / "in.big").string() + " was not inserted: converted to RTF, it is 65 MB long; " + Limit},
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
       std::string("The text was not pasted: the copy on the clipboard is 65 MB long; ") + Limit},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorBench b;
    EXPECT_EQ(c.Insert(b), std::vector<String>{c.Says});
    EXPECT_EQ(TEditorBench::Text(b.Edit), "abcd");
    EXPECT_FALSE(b.Edit->Modified);
  }
}

// The steps of a long insertion, as the progress window's looks at the
// input show them: the bar's share of each step, and whether the document
// read back has begun to join the entry.
enum TStep { Read, Write, ReadBack, Join, Layout, End, StepCount };
const char* const StepNames[StepCount] = {"read", "written", "read back", "joined to the entry", "laid out",
                                          "at the end"};

// A document of the kind, at Path, and where its steps end on the bar (per
// mille): a VLF document is not written, its bytes are read before it is.
struct TLongDocument {
  const char* Kind;
  TvlFileImportFilter Filter;
  std::string Path;
  int ReadEnds, WriteEnds;
  bool Has(TStep s) const { return s != Write || WriteEnds > ReadEnds; }
};

// Counts the window's looks at the input (every pass of the event loop
// while it is up) by the step they came in, before and after a press, and
// presses at the nth look of a step.
struct TLooks {
  TVellumEdit* Edit = nullptr;
  const TLongDocument* Doc = nullptr;
  TStep PressIn = StepCount;
  int PressAt = 0;
  std::function<void(QProgressDialog*)> Press;
  QPointer<QProgressDialog> Window;
  // The entry's items while the document is read back: more is the join.
  Integer ReadBackItems = -1;
  int Before[StepCount] = {}, After[StepCount] = {};
  bool Pressed = false;
  int Seen = -1, WentBack = 0;
  TStep StepOf(int value) {
    if (value >= 1000) return End;
    if (value >= 500) return Layout;
    if (value >= Doc->WriteEnds) {
      if (ReadBackItems < 0) ReadBackItems = Edit->ItemCount();
      return Edit->ItemCount() > ReadBackItems ? Join : ReadBack;
    }
    return value >= Doc->ReadEnds ? Write : Read;
  }
  void Look() {
    if (!Window) Window = ShownProgress();
    // Cancelled, the window hides at once and its bar starts anew.
    if (!Window || Window->value() < 0) return;
    const int value = Window->value();
    const TStep step = StepOf(value);
    if (Pressed) {
      ++After[step];
      return;
    }
    ++Before[step];
    WentBack += value < Seen;
    Seen = std::max(Seen, value);
    if (step == PressIn && Before[step] == PressAt) {
      Pressed = true;
      // From the event loop the look runs, as the user's input comes.
      QTimer::singleShot(0, Window, [this] { Press(Window); });
    }
  }
};

// Keys given as the window system gives them: to the window that has the
// keyboard focus.
void Typed(const std::vector<Qt::Key>& keys) {
  QWindow* focus = QGuiApplication::focusWindow();
  ASSERT_NE(focus, nullptr) << "no window has the keyboard focus";
  for (Qt::Key k : keys) QTest::keyClick(focus, k);
}

// A long document goes in under a progress window. Cancel clicked or
// Escape pressed at any step of it (while the document is read, written,
// read back, joined to the entry, laid out, and at the bar's end) leaves
// the entry as it was (and shown as it was meanwhile, under the window):
// its text, its undo (the word typed before it comes off with one undo)
// and unmodified, without a word; and soon: no later step begins, and a
// step that can stop does so at once (a layout is finished, then undone).
// Not cancelled, it goes in whole, the window looking at the input all
// along (several looks in every step), its bar never going back, and its
// Cancel greyed at the end. Keys typed meanwhile (a space, Return,
// letters) go to the window and do nothing.
TEST(LongRTFInsert, CancelOrEscapeAtAnyMomentLeavesTheEntryAndItsUndoAsTheyWere) {
  qytest::TempDir dir;
  const std::string rtf = (dir / "long.rtf").string(), vlf = (dir / "long.vlf").string();
  qytest::WriteFileBytes(rtf, TextRTF(5 << 20));
  {
    // Saved as the journal saves its entries: with its styles.
    TEditorBench b;
    b.Edit->VLFOptions = TVLFOptions{vlfoSavePicturesBody, vlfoSaveBinary, vlfoSaveTextStyles, vlfoSaveParaStyles};
    ASSERT_TRUE(b.Edit->LoadRTF(rtf));
    ASSERT_TRUE(b.Edit->SaveVLF(vlf, false));
  }
  ASSERT_GT(fs::file_size(vlf), size_t(4) << 20);
  const TLongDocument docs[] = {{"RTF", ffiRTF, rtf, 150, 250}, {"VLF", ffiVLF, vlf, 50, 50}};
  // Looks the window takes at least in every step (each step asks at
  // every 64 KB or 4096 items; the document has dozens of those in each).
  constexpr int EnoughLooks = 8;
  // Passes of the event loop after a press in a step that stops at once:
  // those of the look it came in.
  constexpr int StoppingLooks = 6;
  enum TWay { Click, Escape, Keys, None };
  struct TCase {
    const TLongDocument* Doc;
    TStep In;
    int At;
    TWay Way;
    TRoute Route = ByInsertFile;
  };
  std::vector<TCase> cases;
  for (const TLongDocument& d : docs) {
    cases.push_back({&d, StepCount, 0, None});
    cases.push_back({&d, Read, 3, Keys});
    for (TStep s : {Read, Write, ReadBack, Join, Layout, End})
      for (TWay way : {Click, Escape})
        if (d.Has(s)) cases.push_back({&d, s, s == End ? 1 : 3, way});
    // Dropped or pasted as a file, it goes in as chosen by Insert > File.
    cases.push_back({&d, StepCount, 0, None, ByDrop});
    cases.push_back({&d, ReadBack, 3, Click, ByDrop});
    cases.push_back({&d, StepCount, 0, None, ByPaste});
    cases.push_back({&d, Read, 3, Click, ByPaste});
  }
  for (const TCase& c : cases) {
    const std::string name = std::string(c.Doc->Kind) + (c.Route == ByInsertFile ? "" : std::string(", ") + RouteNames[c.Route]) +
                             (c.Way == None ? ", not cancelled" : c.Way == Keys ? ", keys typed"
                              : std::string(c.Way == Click ? ", Cancel clicked " : ", Escape ") +
                                    (c.In == End ? "" : "while it is ") + StepNames[c.In]);
    SCOPED_TRACE(name);
    TEditorBench b;
    TEditorBench::Fill(b.Edit, "abcd");
    b.Edit->SetCaret(0, b.Edit->GetItemStartOffset(0) + 2);
    b.Edit->InsertText("X");
    b.Edit->Modified = false;
    auto* action = new TvlActionInsertFile(b.Form);
    action->SetControl(b.Edit);
    action->Filter = {c.Doc->Filter};
    // The entry goes on showing under the progress window, as it was.
    QWidget* view = WidgetOf(b.Edit);
    const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int showings = 0, sameShowings = 0;
    struct TGreyWatch : QObject {
      bool Greyed = false;
      bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::EnabledChange && !static_cast<QWidget*>(o)->isEnabled()) Greyed = true;
        return false;
      }
    } grey;
    TLooks looks;
    looks.Edit = b.Edit;
    looks.Doc = c.Doc;
    looks.PressIn = c.In;
    looks.PressAt = c.At;
    looks.Press = [&](QProgressDialog* p) {
      if (c.Way == Click) {
        if (auto* button = p->findChild<QPushButton*>()) button->click();
      } else if (c.Way == Escape) {
        Typed({Qt::Key_Escape});
      } else {
        Typed({Qt::Key_Space, Qt::Key_Return, Qt::Key_Z, Qt::Key_Z});
      }
    };
    QObject context;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &context, [&] {
      looks.Look();
      if (!looks.Window || looks.Pressed) return;
      if (auto* button = looks.Window->findChild<QPushButton*>()) button->installEventFilter(&grey);
      if (showings < 3) {
        ++showings;
        sameShowings += view->grab().toImage().convertToFormat(QImage::Format_RGB32) == shown;
      }
    });
    TInteractionScript script;
    if (c.Route == ByInsertFile) {
      ChooseFile(script, c.Doc->Path);
      action->Update();
      EXPECT_TRUE(action->Execute());
    } else if (c.Route == ByDrop) {
      DropFile(b.Edit, c.Doc->Path);
    } else {
      auto* mime = new QMimeData;
      mime->setUrls({QUrl::fromLocalFile(QString::fromStdString(c.Doc->Path))});
      QGuiApplication::clipboard()->setMimeData(mime);
      b.Edit->Paste();
    }
    QObject::disconnect(QAbstractEventDispatcher::instance(), nullptr, &context, nullptr);
    // Nothing is said but the file dialog of Insert > File.
    const size_t dialogs = c.Route == ByInsertFile ? 1 : 0;
    EXPECT_EQ(script.Shown.size(), dialogs) << (script.Shown.size() > dialogs ? script.Shown[dialogs].Text : String());
    EXPECT_EQ(script.Unexpected, 0);
    EXPECT_GT(showings, 0);
    EXPECT_EQ(sameShowings, showings) << "the entry did not show as it was under the progress window";
    std::string counts;
    for (int s = Read; s < StepCount; ++s)
      if (c.Doc->Has(TStep(s)))
        counts += std::string(s == Read ? "" : ", ") + StepNames[s] + " " + std::to_string(looks.Before[s]) + "+" +
                  std::to_string(looks.After[s]);
    SCOPED_TRACE("looks while the document was " + counts);
    std::printf("%s: looks (before+after the press) while %s\n", name.c_str(), counts.c_str());
    const String text = TEditorBench::Text(b.Edit);
    if (c.Way == Click || c.Way == Escape) {
      EXPECT_TRUE(looks.Pressed) << "the insertion ended before its " << c.At << " looks while it was "
                                 << StepNames[c.In];
      EXPECT_TRUE(text == "abXcd") << "the press left " << text.size() << " characters: " << text.substr(0, 40);
      EXPECT_FALSE(b.Edit->Modified);
      // No later step begins; one that can stop does so at the look the
      // press came in, one that cannot (the join, the layout) ends.
      for (int s = c.In + 1; s < StepCount; ++s) {
        EXPECT_EQ(looks.After[s], 0) << "the insertion went on to be " << StepNames[s] << " after the press";
      }
      if (c.In != Join && c.In != Layout) {
        EXPECT_LE(looks.After[c.In], StoppingLooks) << "the insertion went on being " << StepNames[c.In]
                                                    << " after the press";
      }
    } else {
      for (int s = Read; s < StepCount; ++s) {
        if (c.Doc->Has(TStep(s))) {
          EXPECT_GE(looks.Before[s] + looks.After[s], s == End ? 1 : EnoughLooks)
              << "the window did not look at the input while the document was " << StepNames[s];
        }
      }
      EXPECT_EQ(looks.WentBack, 0) << "the bar went back " << looks.WentBack << " times";
      EXPECT_TRUE(grey.Greyed) << "Cancel was offered with the document in";
      EXPECT_GT(text.size(), size_t(3) << 20) << "the keys typed cancelled the insertion";
      EXPECT_EQ(text.rfind("abX", 0), 0u);
      EXPECT_EQ(text.find("zz"), String::npos) << "the letters typed went into the entry";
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
