#include "platform/gui/Clipbrd.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/DragDrop.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "support/SecretMemory.h"

#include "platform/base/Wipe.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <malloc.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

TEST(ClipboardTest, RegisteredFormatsAreStableAndMapToMimeTypes) {
  const std::pair<const char*, const char*> cases[] = {
      {"Vellum Format", "application/x-vellum-format"},
      {"Rich Text Format", "text/rtf"},
      {"UniformResourceLocator", "text/uri-list"},
      {"HTML Format", "text/html"},
  };
  std::vector<Word> ids;
  for (auto& [name, mime] : cases) {
    Word id = RegisterClipboardFormat(name);
    EXPECT_GE(id, 0xC000);
    EXPECT_EQ(ClipboardFormatMimeType(id), mime);
    EXPECT_EQ(RegisterClipboardFormat(name), id);
    ids.push_back(id);
  }
  EXPECT_EQ(RegisterClipboardFormat("vellum format"), ids[0]);
  EXPECT_EQ(RegisterClipboardFormat(""), 0);
  EXPECT_EQ(ClipboardFormatMimeType(RegisterClipboardFormat("Spell Words/1")), "application/x-quillory-spell-words-1");
}

TEST(ClipboardTest, CustomFormatAndUnicodeTextRoundTripAsOneContent) {
  Word vlf = RegisterClipboardFormat("Vellum Format");
  Word rtf = RegisterClipboardFormat("Rich Text Format");
  // A block with a length prefix and bytes that are not text.
  AnsiString block("\x05\x00\x00\x00\x00\xff\x80\r\n", 9);
  WideString text = u"Entry \u00e9\u4e2d\U0001F600 end";
  Clipboard().Open();
  Clipboard().Clear();
  Clipboard().SetData(vlf, block);
  Clipboard().SetAsUnicodeText(text);
  Clipboard().SetData(rtf, "{\\rtf1 x}");
  EXPECT_EQ(Clipboard().GetData(vlf), block);  // readable while open
  Clipboard().Close();

  EXPECT_TRUE(Clipboard().HasFormat(vlf));
  EXPECT_TRUE(Clipboard().HasFormat(CF_UNICODETEXT));
  EXPECT_TRUE(Clipboard().HasFormat(rtf));
  EXPECT_FALSE(Clipboard().HasFormat(CF_BITMAP));
  EXPECT_EQ(Clipboard().GetData(vlf), block);
  EXPECT_EQ(Clipboard().GetAsUnicodeText(), text);
  EXPECT_EQ(Clipboard().GetAsText(), "Entry \xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80 end");
  EXPECT_EQ(Clipboard().GetData(rtf), "{\\rtf1 x}");

  // Outside Open a single format replaces the whole content.
  Clipboard().SetAsText("plain");
  EXPECT_FALSE(Clipboard().HasFormat(vlf));
  EXPECT_EQ(Clipboard().GetAsUnicodeText(), u"plain");
}

// Whether every unit of a text is zero (wiped where it lay).
bool Wiped(const QString& s) {
  return std::all_of(s.begin(), s.end(), [](QChar c) { return c.unicode() == 0; });
}
bool Wiped(const QByteArray& b) {
  return std::all_of(b.begin(), b.end(), [](char c) { return c == 0; });
}

// Runs a shell command, true when it exits 0.
bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

// What the program put on the clipboard or the primary selection it gives
// up whole: nothing of it can be read after, the text it held (as set, and
// as rendered for a reader) is wiped where it lay, and it owns neither any
// more. What another program offers stays: under X, xclip's (the test
// registered with a display runs that part).
TEST(ClipboardTest, GivingUpLetsGoOfOursAndWipesItAndLeavesAnotherProgramsAlone) {
  const bool x11 = QGuiApplication::platformName() == "xcb";
  const bool xclip = x11 && Shell("command -v xclip > /dev/null 2>&1");
  for (const bool selection : {false, true}) {
    SCOPED_TRACE(selection ? "primary selection" : "clipboard");
    TClipboard& c = selection ? PrimarySelection() : Clipboard();
    if (!c.Available()) continue;  // offscreen has no primary selection
    const char* const name = selection ? "primary" : "clipboard";
    for (const bool lazy : {false, true}) {
      SCOPED_TRACE(lazy ? "rendered when read" : "set as text");
      const String secret = "The secret line \xc3\xa9 of the entry";
      if (lazy)
        c.SetLazyData(CF_UNICODETEXT, [secret] {
          WideString w = u"The secret line \u00e9 of the entry";
          return AnsiString(reinterpret_cast<const char*>(w.data()), w.size() * 2);
        });
      else
        c.SetAsText(secret);
      ASSERT_TRUE(c.Owned());
      ASSERT_EQ(c.GetAsText(), secret);
      // The text as the content holds it, shared with it.
      const QMimeData* held = c.Contents();
      ASSERT_NE(held, nullptr);
      const QString text = held->text();
      const QByteArray bytes = lazy ? held->data("text/plain") : QByteArray();
      ASSERT_FALSE(text.isEmpty());
      c.GiveUp();
      EXPECT_FALSE(c.Owned()) << "the program still owns the " << name;
      EXPECT_EQ(c.GetAsText(), "") << "what the program offered can still be read";
      if (lazy) {
        EXPECT_TRUE(Wiped(bytes)) << "the rendered text given up was not wiped";
      } else {
        EXPECT_TRUE(Wiped(text)) << "the text given up was not wiped: " << text.toStdString();
      }
      if (xclip) {
        std::string read;
        if (FILE* p = popen((std::string("xclip -o -selection ") + name + " 2> /dev/null").c_str(), "r")) {
          char buf[256];
          while (size_t n = std::fread(buf, 1, sizeof buf, p)) read.append(buf, n);
          pclose(p);
        }
        EXPECT_EQ(read, "") << "another program still reads the " << name;
      }
    }
    if (!xclip) continue;
    // Another program's: given up by this one, it stays.
    ASSERT_TRUE(Shell(std::string("printf 'from another program' | xclip -selection ") + name +
                      " -i > /dev/null 2>&1"));
    auto theirs = [&] {
      for (int i = 0; i < 500 && (c.Owned() || c.GetAsText() != "from another program"); ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return !c.Owned() && c.GetAsText() == "from another program";
    };
    ASSERT_TRUE(theirs()) << "xclip did not take the " << name;
    c.GiveUp();
    EXPECT_TRUE(theirs()) << "giving up took another program's " << name;
    // Taken back, so that xclip ends.
    c.SetAsText("ours again");
    c.GiveUp();
  }
}

// The connection to the X server keeps in its own buffers the last bytes it
// carried each way: the start of a text read from another program's
// clipboard, a text served to another program. Once wiped, no copy of
// either is left anywhere in memory (freed memory overwritten by the heap,
// as the program's own heap does).
TEST(ClipboardTest, WindowSystemQueuesKeepNothingOfATransferOnceWiped) {
  if (QGuiApplication::platformName() != "xcb" || !Shell("command -v xclip > /dev/null 2>&1"))
    GTEST_SKIP() << "needs X11 and xclip";
  ::mallopt(M_PERTURB, 0x5a);
  struct TUnperturb {
    ~TUnperturb() { ::mallopt(M_PERTURB, 0); }
  } unperturb;
  const qytest::TSecretText pasted(48, qytest::Latin1Letters), served(48, qytest::Latin1Letters);
  // A text of its line over and over: any piece of it kept holds whole lines.
  const auto repeated = [](const qytest::TSecretText& t, int times) {
    std::string line, all;
    t.Into(line);
    line += '\n';
    // Made in place: a copy left behind as it grew would be the test's own.
    all.reserve(line.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) all += line;
    WipeText(line);
    return all;
  };
  {
    // About 4 KB served to xclip: sent in one request, through the buffer.
    std::string text = repeated(served, 80);
    const size_t size = text.size();
    // (Set again until xclip reads it: the server may not have seen the
    // taking of the clipboard from a program that held it.)
    size_t read = 0;
    for (int i = 0; i < 50 && read != size; ++i) {
      Clipboard().SetAsText(text);
      std::atomic<bool> done{false};
      std::thread reader([&] {
        if (FILE* p = popen("xclip -o -selection clipboard 2> /dev/null | wc -c", "r")) {
          unsigned long n = 0;
          if (std::fscanf(p, "%lu", &n) == 1) read = n;
          pclose(p);
        }
        done = true;
      });
      while (!done) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      reader.join();
    }
    WipeText(text);
    EXPECT_EQ(read, size) << "xclip did not read the text served";
    Clipboard().GiveUp();
  }
  {
    // About 100 KB from xclip, read as a paste reads it.
    std::string text = repeated(pasted, 2000);
    const size_t size = text.size();
    char name[] = "/tmp/qy-pastedXXXXXX";
    const int fd = ::mkstemp(name);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), size), static_cast<ssize_t>(size));
    ::close(fd);
    WipeText(text);
    const bool offered = Shell("xclip -selection clipboard -i " + std::string(name) + " > /dev/null 2>&1");
    ::unlink(name);
    ASSERT_TRUE(offered);
    String got;
    for (int i = 0; i < 500 && got.size() != size; ++i) {
      WipeText(got);
      QCoreApplication::processEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      got = Clipboard().GetAsText();
    }
    EXPECT_EQ(got.size(), size) << "the paste did not read xclip's text";
    WipeText(got);
  }
  // Taken back, so that xclip ends.
  Clipboard().SetAsText("ours again");
  Clipboard().GiveUp();
  const size_t pastedBefore = qytest::CountSecretCopies(pasted), servedBefore = qytest::CountSecretCopies(served);
  WipeWindowSystemQueues();
  EXPECT_EQ(qytest::CountSecretCopies(pasted), 0u) << pastedBefore << " copies of the text pasted before the wipe";
  EXPECT_EQ(qytest::CountSecretCopies(served), 0u) << servedBefore << " copies of the text served before the wipe";
}

TEST(ClipboardTest, PicturesGoThroughBitmaps) {
  TBitmap bmp(4, 3);
  bmp.Canvas()->Brush.Color = clBlue;
  bmp.Canvas()->FillRect(Rect(0, 0, 4, 3));
  Clipboard().Assign(bmp);
  EXPECT_TRUE(Clipboard().HasPicture());
  TBitmap back;
  ASSERT_TRUE(Clipboard().GetBitmap(back));
  EXPECT_EQ(back.GetWidth(), 4);
  EXPECT_EQ(back.ToImage().pixelColor(1, 1), QColor(0, 0, 255));
}

// A program asking for the bitmap as a DIB gets one: a BITMAPINFOHEADER of
// the picture's size, the pixels after it, and set back it is the picture.
TEST(ClipboardTest, AReportedDibHasTheBytesOfThePicture) {
  auto le = [](const AnsiString& b, size_t at, int n) {
    int64_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    return v;
  };
  const std::pair<int, int> sizes[] = {{4, 3}, {1, 1}, {33, 7}};
  for (auto [w, h] : sizes) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    TBitmap bmp(w, h);
    bmp.Canvas()->Brush.Color = clRed;
    bmp.Canvas()->FillRect(Rect(0, 0, w, h));
    Clipboard().Assign(bmp);
    ASSERT_TRUE(Clipboard().HasFormat(CF_DIB));
    const std::vector<Word> formats = Clipboard().Formats();
    EXPECT_NE(std::find(formats.begin(), formats.end(), CF_DIB), formats.end());
    const AnsiString dib = Clipboard().GetData(CF_DIB);
    ASSERT_GE(dib.size(), 40u);
    EXPECT_GE(le(dib, 0, 4), 40);  // header size
    EXPECT_EQ(le(dib, 4, 4), w);
    EXPECT_EQ(std::abs(static_cast<int>(static_cast<int32_t>(le(dib, 8, 4)))), h);
    const int bits = static_cast<int>(le(dib, 14, 2));
    const size_t stride = static_cast<size_t>(((w * bits + 31) / 32) * 4);
    EXPECT_GE(dib.size(), static_cast<size_t>(le(dib, 0, 4)) + stride * static_cast<size_t>(h));

    Clipboard().Clear();
    Clipboard().SetData(CF_DIB, dib);
    TBitmap back;
    ASSERT_TRUE(Clipboard().GetBitmap(back));
    EXPECT_EQ(back.GetWidth(), w);
    EXPECT_EQ(back.GetHeight(), h);
    EXPECT_EQ(back.ToImage().pixelColor(w - 1, h - 1), QColor(255, 0, 0));
  }
  // Bytes that are no DIB put no picture on the clipboard.
  for (const AnsiString& junk : {AnsiString(), AnsiString(39, 'x'), AnsiString("\xff\xff\xff\xff", 4) + AnsiString(60, 0)}) {
    Clipboard().SetAsText("none");
    Clipboard().SetData(CF_DIB, junk);
    EXPECT_FALSE(Clipboard().HasPicture());
  }
}

// A target that takes text and follows the usual effect rule.
class TTextTarget : public TDropTarget {
public:
  int DragEnter(const TDragData& d, TShiftState s, TPoint, int allowed) override { return Decide(d, s, allowed); }
  int DragOver(const TDragData& d, TShiftState s, TPoint, int allowed) override { return Decide(d, s, allowed); }
  void DragLeave() override { ++Left; }
  int Drop(const TDragData& d, TShiftState s, TPoint p, int allowed) override {
    Dropped = d.GetAsText();
    At = p;
    return Decide(d, s, allowed);
  }
  int Decide(const TDragData& d, TShiftState s, int allowed) {
    return d.HasFormat(CF_TEXT) ? ChooseDropEffect(s, allowed, d.FromSameControl) : DROPEFFECT_NONE;
  }
  String Dropped;
  TPoint At;
  int Left = 0;
};

TEST(DragDropTest, DropTargetNegotiatesTheEffectAndReadsTheData) {
  TForm form(nullptr);
  TPanel panel(&form);
  panel.SetParent(&form);
  TTextTarget target;
  RegisterDropTarget(&panel, &target);
  QMimeData text;
  text.setText("dragged words");
  QMimeData image;
  image.setImageData(QImage(2, 2, QImage::Format_RGB32));

  auto send = [&](QEvent::Type type, const QMimeData* data, Qt::DropActions actions, Qt::KeyboardModifiers mods) {
    QDropEvent* e = nullptr;
    if (type == QEvent::DragEnter)
      e = new QDragEnterEvent(QPoint(5, 6), actions, data, Qt::LeftButton, mods);
    else if (type == QEvent::DragMove)
      e = new QDragMoveEvent(QPoint(5, 6), actions, data, Qt::LeftButton, mods);
    else
      e = new QDropEvent(QPointF(5, 6), actions, data, Qt::LeftButton, mods);
    QCoreApplication::sendEvent(WidgetOf(&panel), e);
    std::pair<bool, Qt::DropAction> result{e->isAccepted(), e->dropAction()};
    delete e;
    return result;
  };
  struct Case {
    QEvent::Type type;
    const QMimeData* data;
    Qt::DropActions actions;
    Qt::KeyboardModifiers mods;
    bool accepted;
    Qt::DropAction action;
  };
  const Case cases[] = {
      {QEvent::DragEnter, &text, Qt::CopyAction | Qt::MoveAction, Qt::NoModifier, true, Qt::CopyAction},
      {QEvent::DragMove, &text, Qt::MoveAction | Qt::LinkAction, Qt::NoModifier, true, Qt::LinkAction},
      {QEvent::DragMove, &image, Qt::CopyAction, Qt::NoModifier, false, Qt::CopyAction},
      {QEvent::Drop, &text, Qt::CopyAction, Qt::ControlModifier, true, Qt::CopyAction},
      // A source that only moves gets a link: the drag goes on with its
      // move, the drop is taken without an action so that it keeps its data.
      {QEvent::DragEnter, &text, Qt::MoveAction, Qt::ControlModifier, true, Qt::MoveAction},
      {QEvent::DragMove, &text, Qt::MoveAction, Qt::ControlModifier, true, Qt::MoveAction},
      {QEvent::Drop, &text, Qt::MoveAction, Qt::ControlModifier, true, Qt::IgnoreAction},
      {QEvent::DragEnter, &text, Qt::MoveAction, Qt::NoModifier, true, Qt::MoveAction},
      {QEvent::Drop, &text, Qt::MoveAction, Qt::NoModifier, true, Qt::IgnoreAction},
  };
  for (const Case& c : cases) {
    auto [accepted, action] = send(c.type, c.data, c.actions, c.mods);
    EXPECT_EQ(accepted, c.accepted) << c.type;
    if (accepted) {
      EXPECT_EQ(action, c.action) << c.type;
    }
  }
  EXPECT_EQ(target.Dropped, "dragged words");
  EXPECT_EQ(target.At, Point(5, 6));

  // The effect rule by itself.
  EXPECT_EQ(ChooseDropEffect({}, DROPEFFECT_COPY | DROPEFFECT_MOVE, true), DROPEFFECT_MOVE);
  EXPECT_EQ(ChooseDropEffect({ssCtrl}, DROPEFFECT_COPY | DROPEFFECT_MOVE, true), DROPEFFECT_COPY);
  EXPECT_EQ(ChooseDropEffect({}, DROPEFFECT_COPY | DROPEFFECT_MOVE, false), DROPEFFECT_COPY);
  EXPECT_EQ(ChooseDropEffect({}, DROPEFFECT_LINK, false), DROPEFFECT_LINK);
  EXPECT_EQ(ChooseDropEffect({}, DROPEFFECT_MOVE, true), DROPEFFECT_MOVE);
  EXPECT_EQ(ChooseDropEffect({ssCtrl}, DROPEFFECT_MOVE, true), DROPEFFECT_LINK);
  EXPECT_EQ(ChooseDropEffect({ssCtrl}, DROPEFFECT_MOVE, false), DROPEFFECT_LINK);
  EXPECT_EQ(ChooseDropEffect({}, DROPEFFECT_MOVE, false), DROPEFFECT_LINK);
  RegisterDropTarget(&panel, nullptr);
  EXPECT_FALSE(WidgetOf(&panel)->acceptDrops());
}

TEST(DragDropTest, DragSourceOffersItsFormatsThroughTheHook) {
  TForm form(nullptr);
  TPanel panel(&form);
  panel.SetParent(&form);
  Word vlf = RegisterClipboardFormat("Vellum Format");
  TDragSource source;
  source.SetData(vlf, AnsiString("\x01\x00\x00\x00Z", 5));
  source.SetAsText("Z");
  TInteractionScript script;
  script.Do([&](TInteraction& r) {
    EXPECT_EQ(r.Kind, TInteractionKind::DragDrop);
    EXPECT_EQ(r.Buttons, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    TDragData data(r.Drag);
    EXPECT_EQ(data.GetData(vlf), AnsiString("\x01\x00\x00\x00Z", 5));
    EXPECT_EQ(data.GetAsText(), "Z");
    return DROPEFFECT_MOVE | DROPEFFECT_LINK;  // only allowed effects come back
  });
  EXPECT_EQ(source.Execute(&panel, DROPEFFECT_COPY | DROPEFFECT_MOVE), DROPEFFECT_MOVE);
}

}  // namespace
