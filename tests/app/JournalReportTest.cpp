// Journal reports and the password report: headings, footer and page
// layout in the preview and in a printed PDF, damaged entries, cancel, and
// the password's text gone once the preview closes.
#include "FindReportSupport.h"
#include "PrintedPagesSupport.h"
#include "TableWindowSupport.h"

#include "actions/ColorVLFrm.h"
#include "actions/SymbolVLFrm.h"
#include "actions/VLActionsTable.h"

#include "app/QYAutoSave.h"
#include "app/QYJournalReport.h"
#include "app/QYPassword.h"
#include "platform/base/DateTime.h"
#include "platform/db/DBPassword.h"
#include "platform/gui/Printers.h"
#include "app/QYEntryStore.h"
#include "richtext/model/VLItem.h"
#include "richtext/model/VLMarkers.h"
#include "richtext/model/VLStyle.h"
#include "richtext/table/VLTable.h"
#include "support/PdfPages.h"
#include "richtext/view/VLPreview.h"
#include "richtext/view/VLPrint.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QMetaObject>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <sstream>
#include <unordered_map>

using namespace qytest;

namespace {

// The selection dialog confirmed as it stands.
TInteractionScript::TAction ConfirmSelection() {
  return [](TInteraction& r) {
    static_cast<TDlgRecordSelection*>(r.Form)->pbOk->Click();
    return static_cast<int>(mrOk);
  };
}

class JournalReportTest : public ::testing::Test {
protected:
  JournalReportTest() {
    ProfileSettings.ConfirmPrint = false;
    Pdf.OutputFileName = (Dir.path() / "report.pdf").string();
    W.Preview->VLPrint1->PrinterOverride = &Pdf;
    A = W.Journal("Alpha");
    B = W.Journal("Beta");
    W.Store({{A, D1, TFindReportWorld::EntryVLF({"First day text."})},
             {B, D2, TFindReportWorld::EntryVLF({"Second day text."})},
             {A, D3, TFindReportWorld::EntryVLF({"Third day text."})}});
    JournalsLoaded = true;
  }
  ~JournalReportTest() override { W.Preview->VLPrint1->PrinterOverride = nullptr; }

  // The text of the PDF, pages separated by form feeds.
  String PdfText() {
    const std::string out = (Dir.path() / "report.txt").string();
    const std::string cmd = "pdftotext -layout '" + Pdf.OutputFileName + "' '" + out + "'";
    if (std::system(cmd.c_str()) != 0) return "pdftotext failed";
    std::ifstream in(out);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  static size_t Pos(const String& text, const String& what) { return text.find(what); }
  static int Pages(const String& text) {
    int n = 0;
    for (char c : text) n += c == '\f';
    return n;
  }

  TempDir Dir;
  TPrinter Pdf;
  TFindReportWorld W;
  Integer A = 0, B = 0;
  const double D1 = EncodeDate(2009, 6, 1), D2 = EncodeDate(2009, 6, 2), D3 = EncodeDate(2009, 6, 3);
};

TEST_F(JournalReportTest, PrintedSelectionHasHeadingsAndFooterInOrder) {
  struct TCase {
    TReportLayout Layout;
    int Pages;
  };
  for (const TCase& c : {TCase{rlPagePerDay, 3}, TCase{rlPageFilled, 1}}) {
    SCOPED_TRACE(c.Layout == rlPagePerDay ? "page per day" : "pages filled");
    std::remove(Pdf.OutputFileName.c_str());
    TInteractionScript script;
    script.Do(ConfirmSelection());
    BuildJournalReport(roPrint, rsSelection, c.Layout);
    EXPECT_EQ(script.Unexpected, 0);
    const String text = PdfText();
    EXPECT_EQ(Pages(text), c.Pages) << text;
    const String h1 = "ALPHA", d1 = FormatDateTime(FormatSettings.LongDateFormat, D1);
    const String d2 = FormatDateTime(FormatSettings.LongDateFormat, D2), d3 = FormatDateTime(FormatSettings.LongDateFormat, D3);
    // Headings and texts in date order.
    const std::vector<String> order = {d1, "First day text.", "BETA", d2, "Second day text.", d3, "Third day text."};
    size_t at = 0;
    for (const String& s : order) {
      const size_t p = text.find(s, at);
      ASSERT_NE(p, String::npos) << "missing or out of order: " << s << "\n" << text;
      at = p;
    }
    EXPECT_NE(Pos(text, h1), String::npos);
    EXPECT_NE(Pos(text, "printed: "), String::npos);
    EXPECT_NE(Pos(text, JournalOwnerText()), String::npos);
    if (c.Layout == rlPagePerDay) {
      // Every page ends with the footer; each entry has a page of its own.
      size_t page = 0;
      for (int i = 0; i < 3; ++i) {
        const size_t end = text.find('\f', page);
        const String one = text.substr(page, end - page);
        EXPECT_NE(one.find("printed: "), String::npos) << one;
        EXPECT_NE(one.find(std::vector<String>{"First", "Second", "Third"}[static_cast<size_t>(i)]), String::npos);
        page = end + 1;
      }
    }
    // Nothing stays behind in the preview window.
    EXPECT_EQ(W.Preview->vlBody->ItemCount(), 0);
    EXPECT_EQ(W.Preview->VLPrint1->GetPagesCount(), 0);
  }
}

TEST_F(JournalReportTest, PreviewShowsPagesHeadingsAndTheDamagedEntryLine) {
  String damaged = TFindReportWorld::EntryVLF({"never shown"});
  damaged.resize(damaged.size() / 3);
  const double d4 = EncodeDate(2009, 6, 4);
  W.Store({{B, d4, damaged}});
  const Integer t = W.Journal("Ideas", 1);
  W.Store({{t, TopicEntryDate, TFindReportWorld::EntryVLF({"Topic text."})}});

  struct TSeen {
    int Pages = 0;
    std::vector<String> Headings;
    String Status;
    bool Body = false;
  } seen;
  TInteractionScript script;
  script.Do(ConfirmSelection());
  script.Do([&](TInteraction& r) {
    auto* p = static_cast<TFormPrintPreview*>(r.Form);
    seen.Pages = p->VLPrint1->GetPagesCount();
    for (Integer i = 0; i < p->vlBody->ItemCount(); ++i)
      if (auto* table = dynamic_cast<TVLTableItemInfo*>(p->vlBody->GetItem(i))) {
        const String left = WideToUtf8(RawUnicodeToWideString(table->GetCell(0, 0)->GetItemTextA(0)));
        const String right = WideToUtf8(RawUnicodeToWideString(table->GetCell(0, 1)->GetItemTextA(0)));
        seen.Headings.push_back(left + "|" + right);
      }
    seen.Body = p->vlBody->ItemCount() > 0;
    p->ActionGotoLastPage->Execute();
    p->Repaint();
    QCoreApplication::processEvents();
    seen.Status = p->PageStatus();
    return static_cast<int>(mrOk);
  });
  BuildJournalReport(roPreview, rsSelection, rlPagePerDay);
  EXPECT_EQ(script.Unexpected, 0);
  EXPECT_EQ(seen.Pages, 5);
  const String fmt = FormatSettings.LongDateFormat;
  EXPECT_EQ(seen.Headings,
            (std::vector<String>{"ALPHA|" + FormatDateTime(fmt, D1), "BETA|" + FormatDateTime(fmt, D2),
                                 "ALPHA|" + FormatDateTime(fmt, D3), "BETA|" + FormatDateTime(fmt, d4),
                                 "IDEAS|* Topic Journal"}));
  EXPECT_EQ(ReportEntriesPlaced, 4);
  EXPECT_EQ(ReportEntriesSkipped, 1);
  const std::vector<String> log = W.LogLines();
  EXPECT_NE(std::find(log.begin(), log.end(), "entry of " + DateToStr(d4) + " could not be read"), log.end());
}

TEST_F(JournalReportTest, CancelAndRefusalsShowNothing) {
  struct TCase {
    const char* Name;
    std::function<void(TInteractionScript&)> Script;
    TReportOutput Output;
  };
  const std::vector<TCase> cases = {
      {"cancel while loading",
       [this](TInteractionScript& s) {
         s.Do([this](TInteraction& r) {
           // Cancel arrives with the first row's messages.
           QMetaObject::invokeMethod(
               QCoreApplication::instance(), [this] { W.Progress->pbCancel->Click(); }, Qt::QueuedConnection);
           static_cast<TDlgRecordSelection*>(r.Form)->pbOk->Click();
           return static_cast<int>(mrOk);
         });
         s.Answer(IDYES);
       },
       roPreview},
      {"the journal locked while loading",
       [](TInteractionScript& s) {
         s.Do([](TInteraction& r) {
           QMetaObject::invokeMethod(
               QCoreApplication::instance(), [] { JournalsLoaded = false; }, Qt::QueuedConnection);
           static_cast<TDlgRecordSelection*>(r.Form)->pbOk->Click();
           return static_cast<int>(mrOk);
         });
       },
       roPrint},
      {"the program exiting while loading",
       [this](TInteractionScript& s) {
         s.Do([this](TInteraction& r) {
           QMetaObject::invokeMethod(
               QCoreApplication::instance(), [this] { W.Main->Closing = true; }, Qt::QueuedConnection);
           static_cast<TDlgRecordSelection*>(r.Form)->pbOk->Click();
           return static_cast<int>(mrOk);
         });
       },
       roPreview},
      {"printing not confirmed",
       [](TInteractionScript& s) {
         ProfileSettings.ConfirmPrint = true;
         s.Do(ConfirmSelection());
         s.Answer(IDNO);
       },
       roPrint},
      {"selection cancelled", [](TInteractionScript& s) { s.Answer(mrCancel); }, roPreview},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::remove(Pdf.OutputFileName.c_str());
    TInteractionScript script;
    c.Script(script);
    BuildJournalReport(c.Output, rsSelection, rlPagePerDay);
    ProfileSettings.ConfirmPrint = false;
    JournalsLoaded = true;
    W.Main->Closing = false;
    EXPECT_EQ(script.Unexpected, 0);
    for (const TInteraction& r : script.Shown) EXPECT_NE(r.Form, W.Preview.get());
    EXPECT_FALSE(std::filesystem::exists(Pdf.OutputFileName));
    EXPECT_FALSE(W.Progress->GetVisible());
    EXPECT_EQ(W.Preview->vlBody->ItemCount(), 0);
  }
}

// Escape, or a lock asked for by its key, while the report's pages are laid
// out (the window answers the keys meanwhile): the report stops, nothing is
// shown nor printed, and the lock comes as the layout ends.
TEST_F(JournalReportTest, EscapeOrALockWhileThePagesAreLaidOutStopsTheReport) {
  // An entry of many paragraphs: its layout tells how it goes more than once.
  {
    TEntryDocument doc;
    doc.Style.TextStyles->Items(0)->Unicode = true;
    for (int i = 0; i < 12000; ++i)
      doc.Data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide("Paragraph " + IntToStr(i) + " of the long day.")), 0, 0,
                                     TVLTag());
    TMemoryStream m;
    doc.SaveVLF(m);
    W.Store({{A, EncodeDate(2009, 6, 4), String(m.Memory(), static_cast<size_t>(m.GetSize()))}});
  }
  ASSERT_TRUE(W.ShowActive());
  const struct {
    const char* Name;
    Qt::Key Key;
    Qt::KeyboardModifiers Mods;
    bool Locks;
    // A window manager may give the progress window the keyboard.
    bool ToProgress;
  } cases[] = {
      {"Escape", Qt::Key_Escape, Qt::NoModifier, false, false},
      {"Ctrl+L", Qt::Key_L, Qt::ControlModifier, true, false},
      {"Ctrl+L to the progress window", Qt::Key_L, Qt::ControlModifier, true, true},
  };
  for (const auto& c : cases) {
    for (TReportOutput output : {roPreview, roPrint}) {
      SCOPED_TRACE(std::string(c.Name) + (output == roPreview ? ", preview" : ", print"));
      std::remove(Pdf.OutputFileName.c_str());
      JournalsLoaded = true;
      const int locks = LocksDone();
      bool pressed = false;
      QTimer presser;
      QObject::connect(&presser, &QTimer::timeout, [&] {
        if (pressed || W.Progress->sbProgress->Panels()[0]->GetText() != "Laying out the pages...") return;
        pressed = true;
        if (c.ToProgress) qytest::TWindowSeam::Activate(WidgetOf(W.Progress.get())->window());
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        if (c.ToProgress) to = WidgetOf(W.Progress.get())->window();
        QTest::keyClick(to ? to : WidgetOf(W.Main)->window(), c.Key, c.Mods);
      });
      presser.start(0);
      TInteractionScript script;
      script.Do(ConfirmSelection());
      BuildJournalReport(output, rsSelection, rlPageFilled);
      presser.stop();
      ASSERT_TRUE(pressed) << "the layout never let the key through";
      for (const TInteraction& r : script.Shown) EXPECT_NE(r.Form, W.Preview.get()) << "the report was shown";
      EXPECT_FALSE(std::filesystem::exists(Pdf.OutputFileName)) << "the report was printed";
      EXPECT_FALSE(W.Progress->GetVisible());
      TFindReportWorld::PumpUntil([&] { return !c.Locks || LocksDone() > locks; }, 30000);
      EXPECT_EQ(LocksDone() > locks, c.Locks);
      EXPECT_FALSE(LockWaiting());
    }
  }
}

// What the question a Cancel asks came up over.
struct TCancelQuestion {
  String Caption;
  std::string Over = "no window";  // the window it belongs to
  bool StaysOnTop = false;
  bool StackedAbove = false;  // above the progress window, as a window manager stacks them
  bool Previewed = false;
};

// The toolkit's own message boxes, as the user sees them; forms shown
// modally are answered by forms.
class TRealBoxes : public TInteractionHook {
public:
  explicit TRealBoxes(std::function<int(TInteraction&)> forms)
      : FForms(std::move(forms)), FPrevious(SetInteractionHook(this)) {}
  ~TRealBoxes() override { SetInteractionHook(FPrevious); }
  int Run(TInteraction& r) override {
    if (r.Kind == TInteractionKind::ShowModal) return FForms(r);
    SetInteractionHook(FPrevious);
    const int result = InteractionHook().Run(r);
    SetInteractionHook(this);
    return result;
  }

private:
  std::function<int(TInteraction&)> FForms;
  TInteractionHook* FPrevious;
};

// A preview of the stored entries, cancelled while it loads by a click on
// the progress window's Cancel, the question answered Yes by its key.
TCancelQuestion CancelWhileLoading(TFindReportWorld& W) {
  TCancelQuestion seen;
  QWidget* progress = WidgetOf(W.Progress.get())->window();
  auto nameOf = [&](QWindow* w) -> std::string {
    if (!w) return "no window";
    if (w == progress->windowHandle()) return "the progress window";
    if (w == W.Window()->windowHandle()) return "the main window";
    return "another window";
  };
  TRealBoxes hook([&](TInteraction& r) {
    if (auto* selection = dynamic_cast<TDlgRecordSelection*>(r.Form)) {
      selection->pbOk->Click();
      return static_cast<int>(mrOk);
    }
    seen.Previewed = seen.Previewed || r.Form == W.Preview.get();
    return static_cast<int>(mrOk);
  });
  // The box, once up: looked at, then answered where the keyboard is.
  auto answer = [&] {
    QPointer<QWidget> box = QApplication::activeModalWidget();
    if (!qobject_cast<QMessageBox*>(box)) return;
    seen.Caption = box->windowTitle().toStdString();
    seen.Over = nameOf(box->windowHandle() ? box->windowHandle()->transientParent() : nullptr);
    seen.StaysOnTop = (box->windowFlags() & Qt::WindowStaysOnTopHint) != 0;
    if (TFindReportWorld::WindowManagerRunning())
      seen.StackedAbove = QTest::qWaitFor([&] { return TFindReportWorld::StackedAbove(box, progress); }, 60000);
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target && target->window() == box ? target : box.data(), Qt::Key_Y);
    // A key the box did not take leaves it to the test to close.
    QTimer::singleShot(5000, box, [box] {
      if (box && box->isVisible()) static_cast<QMessageBox*>(box.data())->done(QMessageBox::No);
    });
  };
  // The click, once the progress window is up; the box comes up inside it.
  bool clicked = false;
  QTimer clicker;
  QObject::connect(&clicker, &QTimer::timeout, [&] {
    if (clicked || !progress->isVisible()) return;
    clicked = true;
    QTimer::singleShot(0, answer);
    QTest::mouseClick(WidgetOf(W.Progress->pbCancel), Qt::LeftButton);
  });
  clicker.start(0);
  BuildJournalReport(roPreview, rsSelection, rlPagePerDay);
  clicker.stop();
  return seen;
}

TEST_F(JournalReportTest, TheCancelQuestionComesUpInFrontOfTheProgressWindow) {
  ASSERT_TRUE(W.ShowActive());
  const TCancelQuestion seen = CancelWhileLoading(W);
  EXPECT_EQ(seen.Caption, "Confirm Cancel");
  EXPECT_EQ(seen.Over, "the progress window");
  EXPECT_TRUE(seen.StaysOnTop) << "a box under a window that stays on top is hidden by it";
  // Answered Yes: nothing is shown.
  EXPECT_FALSE(seen.Previewed);
  EXPECT_FALSE(W.Progress->GetVisible());
}

// The same under a window manager, which stacks the question above the
// progress window.
TEST(Framed, TheCancelQuestionIsStackedAboveTheProgressWindow) {
  if (!TFindReportWorld::WindowManagerRunning())
    GTEST_SKIP() << "no window manager stacks the windows here (run through the _framed test, which starts "
                    "Xvfb with openbox)";
  TFindReportWorld W;
  const Integer a = W.Journal("Alpha");
  W.Store({{a, EncodeDate(2009, 6, 1), TFindReportWorld::EntryVLF({"One."})},
           {a, EncodeDate(2009, 6, 2), TFindReportWorld::EntryVLF({"Two."})},
           {a, EncodeDate(2009, 6, 3), TFindReportWorld::EntryVLF({"Three."})}});
  JournalsLoaded = true;
  W.Main->SetBounds(40, 40, 900, 650);
  ASSERT_TRUE(W.ShowActive());
  const TCancelQuestion seen = CancelWhileLoading(W);
  EXPECT_EQ(seen.Caption, "Confirm Cancel");
  EXPECT_TRUE(seen.StackedAbove) << "the question is under the progress window";
  EXPECT_FALSE(seen.Previewed);
}

TEST_F(JournalReportTest, PasswordReportShowsThePasswordAndLeavesNoCopy) {
  std::unique_ptr<TChangePasswordDlg> dialog(new TChangePasswordDlg(nullptr));
  // A new journal has no password, whatever an earlier test left.
  WipeString(JournalPassword);
  std::vector<String> lines;
  String footer;
  auto capture = [&](TInteraction& r) {
    auto* p = dynamic_cast<TFormPrintPreview*>(r.Form);
    if (!p) {
      ADD_FAILURE() << "expected the preview, got " << r.Caption;
      return static_cast<int>(mrCancel);
    }
    lines.clear();
    TCustomVLData& body = *p->vlBody->VLData();
    for (Integer i = 0; i < body.GetItemCount(); ++i)
      lines.push_back(WideToUtf8(RawUnicodeToWideString(body.GetItemTextA(i))));
    EXPECT_GE(p->VLPrint1->GetPagesCount(), 1);
    return static_cast<int>(mrOk);
  };
  TInteractionScript script;
  // The change: existing (none) and the new password twice, then its message.
  script.Do([](TInteraction& r) {
    auto* d = static_cast<TChangePasswordDlg*>(r.Form);
    d->eExistingPassword->SetText("");
    d->eNewPassword->SetText("Tr0ub4dor&3");
    d->eRepeatNewPassword->SetText("Tr0ub4dor&3");
    return static_cast<int>(mrOk);
  });
  script.Answer(IDOK);
  script.Do(capture);
  ASSERT_TRUE(ChangePassword());
  EXPECT_EQ(script.Unexpected, 0);
  ASSERT_EQ(lines.size(), 15u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1].rfind("* Quillory provides this feature", 0), 0u);
  EXPECT_EQ(lines[13], JournalOwnerText());
  EXPECT_EQ(lines[14], "Password: Tr0ub4dor&3");
  // The window holds no copy once closed: documents and pages empty.
  for (TVellumEdit* e : {W.Preview->vlBody, W.Preview->vlHeader, W.Preview->vlFooter}) EXPECT_EQ(e->ItemCount(), 0);
  EXPECT_EQ(W.Preview->VLPrint1->GetPagesCount(), 0);

  // The command gives the same page again.
  JournalsLoaded = true;
  std::vector<String> first = lines;
  script.Do(capture);
  BuildPasswordReport();
  EXPECT_EQ(lines, first);
  // Without a password there is no report, only a word why.
  WipeString(JournalPassword);
  TInteractionScript none;
  none.Answer(IDOK);
  BuildPasswordReport();
  ASSERT_EQ(none.Shown.size(), 1u);
  EXPECT_EQ(none.Shown[0].Kind, TInteractionKind::MessageBox);
  EXPECT_NE(none.Shown[0].Text.find("no password"), String::npos);
}


// An entry holding one item of every kind, in order: text, a link, a
// centred, double-bordered paragraph with 16 pixels (12 points) before it,
// a picture, a table, a list, a rule and a page break.
String EntryOfEveryKind() {
  VLRegisterTableItem();
  TEntryDocument doc;
  TVLStyle& s = doc.Style;
  s.TextStyles->Items(0)->Unicode = true;
  TFontInfo* link = s.TextStyles->Add();
  link->Assign(s.TextStyles->Items(0));
  link->Jump = true;
  TParaInfo* centred = s.ParaStyles->Add();
  centred->Alignment = vlaCenter;
  centred->SpaceBefore = 16;
  centred->Border.Style = vlbDouble;
  centred->Border.Width = 1;
  centred->Border.InternalWidth = 3;
  centred->Border.Color = clBlack;
  centred->Border.BorderOffsets.Top = centred->Border.BorderOffsets.Bottom = 4;
  TVLListInfo* list = s.ListStyles->Add();
  TVLListLevel* level = list->Levels->Add();
  level->ListType = vllstDecimal;
  level->FormatString = "%0:s.";
  TVLDocumentData& d = doc.Data;
  auto text = [&d](const String& t, Integer style, Integer para, const String& target = String()) {
    TVLTag tag;
    tag.Str = target;
    d.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(t)), style, para, tag);
    return d.GetItemCount() - 1;
  };
  text("Opening words", 0, 0);
  text("Before the", 0, 0);
  text("LinkedWords", 1, -1, "https://example.org/");
  text("after the link", 0, -1);
  text("Centred words", 0, s.ParaStyles->Count() - 1);
  auto* picture = new TVLGraphicItemInfo(&d);
  picture->StyleNo = vlsPicture;
  picture->ParaNo = 0;
  picture->ImageWidth = 60;
  picture->ImageHeight = 40;
  auto image = std::make_unique<TBitmap>(60, 40);
  image->Canvas()->Brush.Color = 0x0000FF;
  image->Canvas()->FillRect(TRect(0, 0, 60, 40));
  image->Canvas()->ReleaseHandle();
  picture->Image = std::move(image);
  d.AddItem("", picture);
  text("Pictured", 0, -1);
  auto table = TVLTableItemInfo::CreateEx(2, 2, &d);
  for (Integer r = 0; r < 2; ++r)
    for (Integer c = 0; c < 2; ++c) {
      TVLTableCellData* cell = table->GetCell(r, c);
      cell->Clear();
      cell->AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide("Cell" + std::to_string(r * 2 + c + 1))), 0, 0,
                                  TVLTag());
    }
  table->ParaNo = 0;
  d.AddItem("", table.release());
  d.SetListMarker(d.GetItemCount(), 0, 0, 1, 0, false);
  text("Listed words", 0, -1);
  auto* rule = new TVLBreakItemInfo(&d);
  rule->StyleNo = vlsBreak;
  rule->ParaNo = 0;
  rule->LineWidth = 2;
  d.AddItem("", rule);
  d.SetPageBreakBefore(text("After the break", 0, 0), true);
  TMemoryStream out;
  doc.SaveVLF(out);
  return String(out.Memory(), static_cast<size_t>(out.GetSize()));
}

// Rows of img between y0 and y1 that are dark across most of the span
// x0..x1, grouped: the number of separate horizontal lines drawn there.
int HorizontalLines(const QImage& img, int x0, int x1, int y0, int y1) {
  int lines = 0;
  bool inLine = false;
  for (int y = std::max(0, y0); y < std::min(img.height(), y1); ++y) {
    int dark = 0;
    for (int x = x0; x < x1; ++x) dark += qGray(img.pixel(x, y)) < 128;
    const bool line = dark > (x1 - x0) * 8 / 10;
    if (line && !inLine) ++lines;
    inLine = line;
  }
  return lines;
}

enum class TTableKind { Merged, Nested, Filled };

// An entry of a line, a one-row table of three cells made as a new table is
// (its first two cells merged, tables nested two deep in its last cell, or
// light colours filling the table and a cell), and with closing a line
// after the table.
String EntryWithTable(TTableKind kind, const String& name, bool closing) {
  VLRegisterTableItem();
  TEntryDocument doc;
  doc.Style.TextStyles->Items(0)->Unicode = true;
  auto text = [](TCustomVLData& into, const String& t) {
    into.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(t)), 0, 0, TVLTag());
  };
  const TvlActionInsertTable insert(nullptr);
  auto table = [&](Integer cols, TCustomVLData* into, const String& prefix) {
    auto t = TVLTableItemInfo::CreateEx(1, cols, into);
    insert.AssignToTable(*t);
    for (Integer c = 0; c < cols; ++c) {
      t->GetCell(0, c)->Clear();
      text(*t->GetCell(0, c), prefix + std::to_string(c + 1));
    }
    t->ParaNo = 0;
    return t;
  };
  text(doc.Data, name + " opens");
  auto outer = table(3, &doc.Data, name);
  switch (kind) {
    case TTableKind::Merged: outer->MergeCells(0, 0, 2, 1); break;
    case TTableKind::Nested: {
      // Two tables one after the other in the cell, each holding one, and
      // words under them, as a converted document may bring them.
      TVLTableCellData* cell = outer->GetCell(0, 2);
      for (const char* prefix : {"mid", "next"}) {
        auto middle = table(2, cell, prefix);
        TVLTableCellData* holder = middle->GetCell(0, 1);
        holder->AddItem("", table(1, holder, "deep").release());
        cell->AddItem("", middle.release());
      }
      text(*cell, "under");
      break;
    }
    case TTableKind::Filled:
      outer->Color = static_cast<TColor>(0xE0F0F0);
      outer->GetCell(0, 1)->Color = static_cast<TColor>(0xC0F0C0);
      break;
  }
  doc.Data.AddItem("", outer.release());
  if (closing) text(doc.Data, name + " closes");
  TMemoryStream out;
  doc.SaveVLF(out);
  return String(out.Memory(), static_cast<size_t>(out.GetSize()));
}

// Text printed after a table, in its own entry and in the entries after it,
// is ink in the shape of its letters, not bars filled under them; so are
// the tables' own words and the headings.
TEST_F(JournalReportTest, TextAfterTablesPrintsAsLettersNotBars) {
  const double d4 = EncodeDate(2009, 6, 4);
  std::vector<TFindReportWorld::TRow> rows;
  const std::pair<TTableKind, const char*> kinds[] = {
      {TTableKind::Merged, "Merged"}, {TTableKind::Nested, "Nested"}, {TTableKind::Filled, "Filled"}};
  double day = d4;
  for (const auto& [kind, name] : kinds) {
    rows.push_back({A, day++, EntryWithTable(kind, name, kind != TTableKind::Merged)});
    rows.push_back({B, day++, TFindReportWorld::EntryVLF({String("Plain after ") + name, "Second plain line"})});
  }
  W.Store(rows);
  for (TReportLayout layout : {rlPageFilled, rlPagePerDay}) {
    SCOPED_TRACE(layout == rlPageFilled ? "pages filled" : "page per day");
    std::remove(Pdf.OutputFileName.c_str());
    TInteractionScript script;
    script.Do(ConfirmSelection());
    BuildJournalReport(roPrint, rsSelection, layout);
    EXPECT_EQ(script.Unexpected, 0);
    const std::string text = qytest::PdfText(Pdf.OutputFileName);
    for (const char* s : {"Merged3", "Plain after Merged", "Nested closes", "deep1", "under", "Filled closes",
                          "Plain after Filled", "Second plain line"})
      EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
    EXPECT_EQ(qytest::WordsPrintedAsBars(Pdf.OutputFileName), std::vector<std::string>());
  }
}

TEST_F(JournalReportTest, AnEntryOfEveryKindPrintsWholeWithItsParagraphFormatting) {
  const double d4 = EncodeDate(2009, 6, 4);
  W.Store({{B, d4, EntryOfEveryKind()}});
  TInteractionScript script;
  script.Do(ConfirmSelection());
  BuildJournalReport(roPrint, rsSelection, rlPageFilled);
  EXPECT_EQ(script.Unexpected, 0);
  EXPECT_EQ(ReportEntriesSkipped, 0);
  // Laid out as printed: a table's cells row by row.
  const std::string text = qytest::PdfText(Pdf.OutputFileName, true);
  EXPECT_EQ(text.find("could not be read"), std::string::npos) << text;
  size_t at = text.find("Third day text.");
  ASSERT_NE(at, std::string::npos) << text;
  for (const char* s : {"Opening words", "Before the", "LinkedWords", "after the link", "Centred words", "Pictured",
                        "Cell1", "Cell2", "Cell3", "Cell4", "Listed words", "After the break"}) {
    const size_t p = text.find(s, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << s << "\n" << text;
    at = p;
  }
  // The list keeps its number; the page break its page.
  EXPECT_NE(text.find("1.", text.find("Cell4")), std::string::npos);
  const qytest::TPdfLayout pdf = qytest::PdfLayout(Pdf.OutputFileName);
  const qytest::TPdfWord* centred = pdf.Find("Centred");
  const qytest::TPdfWord* opening = pdf.Find("Opening");
  const qytest::TPdfWord* before = pdf.Find("Before");
  const qytest::TPdfWord* after = pdf.Find("After");
  ASSERT_TRUE(centred && opening && before && after);
  EXPECT_GT(after->Page, centred->Page);
  // Centred between equal margins.
  ASSERT_EQ(W.Preview->VLPrint1->Data().LeftMarginMM, W.Preview->VLPrint1->Data().RightMarginMM);
  const double pageWidth = pdf.PageSizes.at(static_cast<size_t>(centred->Page - 1)).first;
  const qytest::TPdfWord* second = pdf.Next(centred);
  ASSERT_TRUE(second && second->Text == "words");
  EXPECT_NEAR((centred->XMin + second->XMax) / 2, pageWidth / 2, 6.0);
  // 12 points before it, besides the line's own height and the border.
  const double pitch = before->YMin - opening->YMin;
  EXPECT_GT(centred->YMin - before->YMin, pitch + 11);
  // The double border: two lines above the paragraph and two below it,
  // across the width between the margins.
  const int dpi = 144;
  const QImage page = qytest::PdfPageImage(Pdf.OutputFileName, centred->Page, dpi);
  ASSERT_FALSE(page.isNull());
  auto px = [dpi](double points) { return static_cast<int>(points * dpi / 72); };
  const int x0 = px(opening->XMin + 10), x1 = px(pageWidth - opening->XMin - 10);
  EXPECT_EQ(HorizontalLines(page, x0, x1, px(centred->YMin - 14), px(centred->YMin)), 2);
  EXPECT_EQ(HorizontalLines(page, x0, x1, px(centred->YMax), px(centred->YMax + 14)), 2);
  // The picture's red.
  int red = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) {
      const QRgb c = page.pixel(x, y);
      red += qRed(c) > 200 && qGreen(c) < 60 && qBlue(c) < 60;
    }
  EXPECT_GT(red, px(40) * px(30));
}


TEST_F(JournalReportTest, AnRTFEntryPrintsItsLinkAndCentredParagraph) {
  const double d4 = EncodeDate(2009, 6, 4);
  const String rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Plain start\\par "
      "See {\\field{\\*\\fldinst HYPERLINK \"https://example.org/\"}{\\fldrslt LinkedRTF}} here\\par "
      "\\qc Centred RTF words\\par\\ql Last line\\par}";
  W.Store({{B, d4, rtf, "RTF"}});
  TInteractionScript script;
  script.Do(ConfirmSelection());
  BuildJournalReport(roPrint, rsSelection, rlPageFilled);
  EXPECT_EQ(ReportEntriesSkipped, 0);
  const std::string text = qytest::PdfText(Pdf.OutputFileName);
  size_t at = text.find("Third day text.");
  for (const char* s : {"Plain start", "LinkedRTF", "here", "Centred RTF words", "Last line"}) {
    const size_t p = text.find(s, at);
    ASSERT_NE(p, std::string::npos) << "missing or out of order: " << s << "\n" << text;
    at = p;
  }
  const qytest::TPdfLayout pdf = qytest::PdfLayout(Pdf.OutputFileName);
  const qytest::TPdfWord* centred = pdf.Find("Centred");
  ASSERT_NE(centred, nullptr);
  const qytest::TPdfWord* last = pdf.Next(pdf.Next(centred));
  ASSERT_TRUE(last && last->Text == "words");
  EXPECT_NEAR((centred->XMin + last->XMax) / 2, pdf.PageSizes.at(0).first / 2, 6.0);
}


// ---- the printed page beside the screen ------------------------------------------------

namespace printed = qytest::printed;

// What the screen shows of an entry is what its printed pages show, in the
// preview and in a PDF, printed alone and in a report of pages filled.
TEST(PrintedPages, ShowWhatTheScreenShows) {
  struct TWorld : TMouseOn<TFindReportWorld> {
    TWorld() {
      ProfileSettings.ConfirmPrint = false;
      Pdf.OutputFileName = (Dir.path() / "entry.pdf").string();
      Preview->VLPrint1->PrinterOverride = &Pdf;
      Main->SetBounds(0, 0, 1400, 900);
      J = OpenWindow("Diary", 0);
      ShowActive();
      // The window as large as asked: a small screen's placement at the
      // start keeps it within the screen.
      Window()->resize(1400, 900);
      Settle();
      J->EditorWindow->SetWindowState(wsMaximized);
      J->EditorWindow->FocusEditor();
      Settle();
    }
    ~TWorld() { Preview->VLPrint1->PrinterOverride = nullptr; }
    TVellumEdit* Edit() const { return Editor(J); }
    // The next day's entry, which a report of pages filled prints after the
    // one edited: a line and a table of two columns as wide as the line.
    // Its words as the screen would show them go into `words`.
    void StoreNextDay(printed::TScreen& words) {
      VLRegisterTableItem();
      TEntryDocument doc;
      doc.Style.TextStyles->Items(0)->Unicode = true;
      const auto add = [&](TCustomVLData& data, const std::string& cell, const std::string& text) {
        data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(text)), 0, 0, TVLTag());
        std::istringstream in(text);
        for (std::string word; in >> word;) words.Words.push_back({word, cell, 0});
      };
      add(doc.Data, "next day", "The next day begins");
      auto t = TVLTableItemInfo::CreateEx(1, 2, &doc.Data);
      const TvlActionInsertTable insert(nullptr);
      insert.AssignToTable(*t);
      t->BestWidth = -100;
      const char* cells[] = {"next left", "next right column words"};
      for (Integer c = 0; c < 2; ++c) {
        TVLTableCellData* cell = t->GetCell(0, c);
        cell->Clear();
        add(*cell, printed::CellName("next day", 0, 0, c), cells[c]);
      }
      words.Tables.push_back({"next day/t0", 1, 2, {0.5}, false, printed::ShownCells(*t, "next day/t0"),
                              printed::TableExtraPoints(*t)});
      t->ParaNo = 0;
      doc.Data.AddItem("", t.release());
      add(doc.Data, "next day", "and ends");
      TMemoryStream out;
      doc.SaveVLF(out);
      NextDay = std::floor(J->EntryDate) + 1;
      Store({{J->JournalID, NextDay, String(out.Memory(), static_cast<size_t>(out.GetSize()))}});
    }
    double NextDay = 0;
    // A click on the entry's first line, which leaves any cell.
    bool ClickBody() {
      TVLEditVLData& d = *Edit()->EditData();
      const TVLDrawLineInfo& first = *d.DrawItems[0];
      return Click(Edit(), QPoint(first.Left - d.GetHOffset() + 3, first.Top - d.GetVOffset() + first.Height / 2));
    }
    bool Tables(int depth, Integer rows, Integer cols) {
      for (int k = 1; k < depth; ++k)
        if (!InsertTable(1, 2)) return false;
      return InsertTable(rows, cols);
    }
    // Insert > Symbol: the character in the dialog's font, as Unicode.
    bool Symbol(Word code) {
      TInteractionScript script;
      script.Do([=](TInteraction& r) {
        auto* f = dynamic_cast<TfrmVLInsertSymbol*>(r.Form);
        if (!f) return static_cast<int>(mrCancel);
        Word shown = 0;
        String font;
        TFontCharset charset = 0;
        f->GetResult(shown, font, charset);
        f->Init(code, font, DEFAULT_CHARSET);
        return static_cast<int>(mrOk);
      });
      return Menu("vlActionInsertSymbol") && script.Pending() == 0;
    }
    // Format > Font Colour, a colour of its palette: the colour of the text
    // typed next (or another command's colour pop-up, as Format >
    // Paragraph Colour's).
    bool FontColour(TColor colour, const char* command = "vlActionFontColor") {
      if (!Menu(command)) return false;
      for (int i = 0; i < Screen->FormCount(); ++i)
        if (auto* popup = dynamic_cast<TfrmColor*>(Screen->Forms(i)); popup && popup->GetVisible())
          for (TSpeedButton* b : popup->Buttons)
            if (b && static_cast<TColor>(b->Tag) == colour) {
              QTest::mouseClick(WidgetOf(b), Qt::LeftButton);
              return Settle();
            }
      return false;
    }
    // The border right of the first column dragged by dx pixels.
    bool DragFirstBorder(Integer dx) {
      TVLTableItemInfo* t = FirstTableIn(Edit());
      if (!t) return false;
      TVLEditVLData& d = *Edit()->EditData();
      const TVLDrawLineInfo& li = *d.DrawItems[t->DrawItemNo];
      const TVLTableCellData* a = t->GetCell(0, 0);
      const TVLTableCellData* b = t->GetCell(0, 1);
      const QPoint local(li.Left - d.GetHOffset() + (a->Left + a->Width + b->Left) / 2,
                         li.Top - d.GetVOffset() + a->Top + a->Height / 2);
      const QPoint from = ClientWidgetOf(Edit())->mapToGlobal(local);
      return Mouse(QEvent::MouseMove, from) && DragBetween(from, from + QPoint(dx, 0));
    }

    qytest::TempDir Dir;
    TPrinter Pdf;
    TOpenJournal* J = nullptr;
  };
  struct TCase {
    const char* Name;
    std::function<bool(TWorld&)> Make;
  };
  const TCase cases[] = {
      {"a list in a cell, the cell editor open",
       [](TWorld& w) {
         return w.Type("body line") && w.Key(Qt::Key_Return) && w.Tables(1, 2, 2) && w.Type("alpha") &&
                w.Menu("vlActionParaBullets") && w.Key(Qt::Key_Tab) && w.Type("beta") &&
                w.Menu("vlActionParaNumbering");
       }},
      {"a list in a cell three tables deep",
       [](TWorld& w) {
         return w.Type("body line") && w.Key(Qt::Key_Return) && w.Tables(3, 2, 2) && w.Type("gamma") &&
                w.Menu("vlActionParaBullets") && w.Key(Qt::Key_Tab) && w.Type("delta") &&
                w.Menu("vlActionParaNumbering") && w.ClickBody();
       }},
      {"a table whose column border was dragged",
       [](TWorld& w) {
         return w.Type("Plain first line.") && w.Key(Qt::Key_Return) && w.InsertTable(1, 2, true) &&
                w.Type("A1 left") && w.Key(Qt::Key_Tab) && w.Type("B1 right side words") && w.DragFirstBorder(214) &&
                w.ClickBody();
       }},
      {"a table nested three deep with long words at text size 18",
       [](TWorld& w) {
         return w.ChangeTextStyleSize("18") && w.Type("Deep start") && w.Key(Qt::Key_Return) && w.Tables(3, 1, 2) &&
                w.Type("deep one two lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor") &&
                w.ClickBody();
       }},
      {"a table wider than the paper",
       [](TWorld& w) {
         return w.Type("Wide start") && w.Key(Qt::Key_Return) && w.InsertTable(1, 4, true) && w.Type("first column words") &&
                w.Key(Qt::Key_Tab) && w.Type("second") && w.Key(Qt::Key_Tab) && w.Type("third column") &&
                w.Key(Qt::Key_Tab) && w.Type("fourth") && w.ClickBody();
       }},
      {"curly apostrophes and words beyond ASCII at line ends",
       [](TWorld& w) {
         std::string text;
         const char* words[] = {"It\u2019s", "weird", "that", "we", "didn\u2019t", "arrive", "at", "the", "caf\u00e9",
                                "in", "\u0141\u00f3d\u017a", "today."};
         for (int k = 0; k < 14; ++k)
           for (const char* word : words) text += std::string(word) + (k % 3 == 0 && word[0] == 'w' ? "  " : " ");
         return w.Type(text);
       }},
      {"curly apostrophes inserted as symbols at line ends",
       [](TWorld& w) {
         // Each apostrophe is an item of its own, in the symbol's style.
         for (int k = 0; k < 30; ++k)
           if (!(w.Type("It") && w.Symbol(0x2019) && w.Type("s weird that we didn") && w.Symbol(0x2019) &&
                 w.Type("t arrive " + std::string(static_cast<size_t>(k % 7 + 1), 'x') + " ")))
             return false;
         return true;
       }},
      {"an unwrapped line two and a half windows long before a table and a right-aligned line",
       [](TWorld& w) {
         std::string line;
         for (int k = 0; line.size() < 600; ++k) line += "unwrapped" + std::to_string(k) + " ";
         return w.Menu("vlActionWordWrap") && w.Type(line) && w.Key(Qt::Key_Return) && w.Tables(1, 2, 2) &&
                w.Type("tc1") && w.Key(Qt::Key_Tab) && w.Type("tc2") && w.ClickBody() && w.Key(Qt::Key_End) &&
                w.Key(Qt::Key_Return) && w.Type("right end") && w.Menu("vlActionAlignRight");
       }},
      {"date and time stamps (letter-spaced capitals) with words right after them, in the body and in a cell",
       [](TWorld& w) {
         return w.Type("Before") && w.Key(Qt::Key_Return) && w.Menu("ActionDateTimeStamp") && w.Type("after words") &&
                w.Key(Qt::Key_Return) && w.Tables(1, 1, 2) && w.Menu("ActionDateStamp") && w.Type("inside") &&
                w.ClickBody();
       }},
      {"a numbered list before and after a time stamp (its markers in their own font, not letter-spaced)",
       [](TWorld& w) {
         return w.Menu("vlActionParaNumbering") && w.Type("first") && w.Key(Qt::Key_Return) && w.Type("second") &&
                w.Key(Qt::Key_Return) && w.Menu("ActionTimeStamp") && w.Key(Qt::Key_Return) && w.Type("third");
       }},
      {"a dragged table with lists and tables two deep in its cells after the text size was raised to 18",
       [](TWorld& w) {
         if (!(w.Type("A few lines of the day.") && w.Key(Qt::Key_Return) && w.Type("Then a table:") &&
               w.Key(Qt::Key_Return) && w.InsertTable(2, 2, true) && w.Type("A1 left") && w.Key(Qt::Key_Tab) &&
               w.Type("B1 right side words") && w.Key(Qt::Key_Tab) && w.Type("A2 cell") && w.Key(Qt::Key_Tab) &&
               w.Type("B2 cell") && w.DragFirstBorder(209)))
           return false;
         TVLTableItemInfo* t = FirstTableIn(w.Edit());
         return w.Edit()->ClientWidth() > 1300 && w.ClickAt(qytest::CellPointOnScreen(w.Edit(), t, 1, 0, 2)) &&
                w.Key(Qt::Key_End) &&
                w.Key(Qt::Key_Return) && w.Type("alpha item") && w.Menu("vlActionParaBullets") &&
                w.Key(Qt::Key_Return) && w.Type("second bullet") &&
                w.ClickAt(qytest::CellPointOnScreen(w.Edit(), t, 1, 1, 2)) && w.Key(Qt::Key_End) &&
                w.Key(Qt::Key_Return) && w.Type("beta item") && w.Menu("vlActionParaNumbering") &&
                w.Key(Qt::Key_Return) && w.Type("gamma item") && w.Key(Qt::Key_Return) && w.InsertTable(2, 2) &&
                w.Type("d2a") && w.Key(Qt::Key_Tab) && w.Type("d2b") && w.Key(Qt::Key_Tab) && w.Type("d2c") &&
                w.Key(Qt::Key_Tab) && w.Type("d2d") && w.Key(Qt::Key_Return) && w.InsertTable(2, 2) &&
                w.Type("deep one two lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor") &&
                w.Key(Qt::Key_Tab) && w.Type("d3b") && w.ClickBody() && w.ChangeTextStyleSize("18", true);
       }},
      {"a long word typed into a table three deep in a dragged table's narrow column and deleted again",
       [](TWorld& w) {
         if (!(w.ChangeTextStyleSize("18", true) && w.InsertTable(2, 2, true) && w.Type("A1 left") &&
               w.Key(Qt::Key_Tab) && w.Type("B1 right side words") && w.Key(Qt::Key_Tab) && w.Type("A2 cell") &&
               w.Key(Qt::Key_Tab) && w.Type("B2 cell") && w.DragFirstBorder(209)))
           return false;
         TVLTableItemInfo* t = FirstTableIn(w.Edit());
         return w.ClickAt(qytest::CellPointOnScreen(w.Edit(), t, 1, 0, 2)) && w.Key(Qt::Key_End) &&
                w.Key(Qt::Key_Return) && w.Type("alpha item") && w.Menu("vlActionParaBullets") &&
                w.Key(Qt::Key_Return) && w.Type("second bullet") &&
                w.ClickAt(qytest::CellPointOnScreen(w.Edit(), t, 1, 1, 2)) && w.Key(Qt::Key_End) &&
                w.Key(Qt::Key_Return) && w.InsertTable(2, 2) && w.Type("d2a") && w.Key(Qt::Key_Tab) &&
                w.Type("d2b") && w.Key(Qt::Key_Tab) && w.Type("d2c") && w.Key(Qt::Key_Tab) && w.Type("d2d") &&
                w.Key(Qt::Key_Return) && w.InsertTable(2, 2) &&
                w.Type("deep one two lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor") &&
                w.Key(Qt::Key_Tab) && w.Type("d3b") && w.Type(" Antidisestablishmentarianism") &&
                w.Key(Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier) && w.Key(Qt::Key_Delete);
       }},
      {"the same date stamped in the body and in the cells of a table (letter-spaced capitals repeated)",
       [](TWorld& w) {
         return w.Menu("ActionDateTimeStamp") && w.Type("first") && w.Key(Qt::Key_Return) && w.Menu("ActionDateStamp") &&
                w.Key(Qt::Key_Return) && w.Tables(1, 1, 2) && w.Menu("ActionDateStamp") && w.Type("cell") &&
                w.Key(Qt::Key_Tab) && w.Menu("ActionDateTimeStamp") && w.ClickBody() && w.Key(Qt::Key_End) &&
                w.Menu("ActionDateStamp");
       }},
      {"words of two runs (half bold, half larger) after smaller words on their line",
       [](TWorld& w) {
         return w.Type("small words then Half") && w.Menu("vlActionFontBold") && w.Type("bold and") &&
                w.Menu("vlActionFontBold") && w.Menu("vlActionFontGrow") && w.Menu("vlActionFontGrow") &&
                w.Type(" LARGER") && w.Menu("vlActionFontShrink") && w.Menu("vlActionFontShrink") && w.Type("tail end");
       }},
      {"white words on the page and a word in a colour of its own",
       [](TWorld& w) {
         return w.Type("seen then ") && w.FontColour(clWhite) && w.Type("unseen white words") &&
                w.FontColour(static_cast<TColor>(0x800080)) && w.Type(" coloured");
       }},
      {"a coloured paragraph holding a table whose row is cut over two pages",
       [](TWorld& w) {
         if (!(w.Type("coloured start") && w.Key(Qt::Key_Return) && w.InsertTable(1, 2))) return false;
         for (int k = 0; k < 70; ++k)
           if (!(w.Type("cellline" + std::to_string(k)) && w.Key(Qt::Key_Return))) return false;
         return w.Type("last line") && w.ClickBody() && w.Key(Qt::Key_A, Qt::ControlModifier) &&
                w.FontColour(static_cast<TColor>(0x00FFFF), "vlActionParaColor") && w.ClickBody();
       }},
      {"an unedited entry after a change of the default style",
       [](TWorld& w) {
         return w.ChangeTextStyleSize("18") && w.Type("Sized words stay") && (SaveEntry(w.J, smAuto), true) &&
                w.ChangeTextStyleSize("12");
       }},
  };
  const double dpi = 144;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWorld w;
    ASSERT_TRUE(c.Make(w));
    printed::TScreen screen;
    printed::ReadScreen(*w.Edit()->VLData(), "", screen);
    ASSERT_FALSE(screen.Words.empty());
    // Pages filled hold the next day's entry too, laid out at its own width.
    printed::TScreen both = screen;
    w.StoreNextDay(both);
    for (TReportLayout layout : {rlPagePerDay, rlPageFilled}) {
      SCOPED_TRACE(layout == rlPagePerDay ? "the entry alone" : "pages filled");
      std::remove(w.Pdf.OutputFileName.c_str());
      TInteractionScript print;
      if (layout == rlPageFilled) print.Do(ConfirmSelection());
      // File > Print (Ctrl+P), or Print Selection, Pages Filled.
      ASSERT_TRUE(w.Menu(layout == rlPagePerDay ? "ActionPrint" : "ActionPrintPageFilled"));
      EXPECT_EQ(print.Unexpected, 0);
      const qytest::TPdfLayout pdf = qytest::PdfLayout(w.Pdf.OutputFileName);
      ASSERT_FALSE(pdf.Words.empty());
      const auto pdfPage = [&](int page) { return qytest::PdfPageImage(w.Pdf.OutputFileName, page, static_cast<int>(dpi)); };
      std::vector<std::vector<qytest::TPdfWord>> pieces;
      EXPECT_EQ(printed::Differences(layout == rlPagePerDay ? screen : both, pdf, pdfPage, dpi, &pieces),
                std::vector<std::string>())
          << qytest::PdfText(w.Pdf.OutputFileName, true);
      // Broken only where the line has no room for them whole.
      EXPECT_EQ(printed::UnreadableWords(layout == rlPagePerDay ? screen : both, pieces,
                                         printed::LineWidthOnPaper(pdf, *w.Preview->VLPrint1)),
                std::vector<std::string>())
          << qytest::PdfText(w.Pdf.OutputFileName, true);
      EXPECT_EQ(printed::OffThePrintableArea(pdf, *w.Preview->VLPrint1), std::vector<std::string>());
      // No letter clipped away, every page's header and footer. (White
      // words on the page show no ink: left aside.)
      const qytest::TPdfLayout inked = printed::WithoutFaint(layout == rlPagePerDay ? screen : both, pdf, pieces);
      EXPECT_EQ(qytest::WordsClippedAway(inked, pdfPage, dpi), std::vector<std::string>());
      EXPECT_EQ(printed::PageFramesOnPaper(pdf, *w.Preview->VLPrint1, printed::FooterWords(JournalOwnerText()),
                                           layout == rlPagePerDay, pdfPage, dpi),
                std::vector<std::string>());
      // The heading's date, right of the journal's name.
      const String date = FormatDateTime(FormatSettings.LongDateFormat, w.J->EntryDate);
      EXPECT_NE(qytest::PdfText(w.Pdf.OutputFileName).find(date), std::string::npos) << date;
      if (layout == rlPageFilled) {
        const String next = FormatDateTime(FormatSettings.LongDateFormat, w.NextDay);
        EXPECT_NE(qytest::PdfText(w.Pdf.OutputFileName).find(next), std::string::npos) << next;
      }
      EXPECT_EQ(qytest::WordInkFaults(inked, pdfPage, dpi), std::vector<std::string>());
      // The preview draws the same pages: every printed word and marker
      // there, in letters, not under a border.
      std::vector<QImage> shown;
      TInteractionScript preview;
      if (layout == rlPageFilled) preview.Do(ConfirmSelection());
      preview.Do([&](TInteraction& r) {
        auto* p = dynamic_cast<TFormPrintPreview*>(r.Form);
        if (!p) return static_cast<int>(mrCancel);
        for (Integer n = 1; n <= p->VLPrint1->GetPagesCount() && n <= static_cast<Integer>(pdf.PageSizes.size()); ++n) {
          const auto& size = pdf.PageSizes[static_cast<size_t>(n - 1)];
          const int width = static_cast<int>(size.first * dpi / 72 + 0.5), height = static_cast<int>(size.second * dpi / 72 + 0.5);
          TBitmap page(width, height);
          p->VLPrint1->DrawPreview(n, page.Canvas(), TRect(0, 0, width, height));
          shown.push_back(page.Canvas()->ImageDevice()->copy());
          page.Canvas()->ReleaseHandle();
        }
        return static_cast<int>(mrOk);
      });
      ASSERT_TRUE(w.Menu(layout == rlPagePerDay ? "ActionPreview" : "ActionPreviewPageFilled"));
      ASSERT_EQ(shown.size(), pdf.PageSizes.size());
      const auto previewPage = [&](int page) { return shown[static_cast<size_t>(page - 1)]; };
      EXPECT_EQ(qytest::WordInkFaults(inked, previewPage, dpi), std::vector<std::string>()) << "in the preview";
      // The preview's text lands where the paper's does.
      for (int n = 1; n <= static_cast<int>(shown.size()); ++n) {
        const auto [right, down] = qytest::InkShift(pdfPage(n), previewPage(n), dpi);
        EXPECT_TRUE(std::abs(right) <= 1 && std::abs(down) <= 1)
            << "page " << n << ": the preview draws " << right << " pt right and " << down << " pt down of the paper";
      }
    }
  }
}

}  // namespace

namespace {

// A random entry for the printed-page sweep: paragraphs at text sizes 8 to
// 36 (left, right, centred, unwrapped and long), lists, pictures (some
// wider than the paper), and tables one to
// three deep, merged, with dragged column widths, lists in their cells and
// tables wider than the paper. Every word is unique and noted with the cell
// that holds it, in reading order.
struct TRandomEntry {
  explicit TRandomEntry(unsigned seed, int& wordNo) : Rng(seed), Art(seed + 7919), Drag(seed + 104729), Blank(seed + 15485863), WordNo(wordNo) {
    VLRegisterTableItem();
    TVLStyle& s = Doc.Style;
    s.TextStyles->Items(0)->Unicode = true;
    for (Integer size : {8, 10, 12, 14, 18, 24, 36}) {
      TFontInfo* f = s.TextStyles->Add();
      f->Assign(s.TextStyles->Items(0));
      f->Size = size;
      if (size == 14) f->Style = TFontStyles{fsBold};
    }
    for (TVLAlignment a : {vlaRight, vlaCenter, vlaLeft}) s.ParaStyles->Add()->Alignment = a;
    s.ParaStyles->Items(s.ParaStyles->Count() - 1)->Options.Include(vlpaoNoWrap);
    for (TVLListType type : {vllstLowerAlpha, vllstDecimal}) {
      TVLListLevel* level = s.ListStyles->Add()->Levels->Add();
      level->ListType = type;
      level->FormatString = "%0:s.";
      level->LeftIndent = 24;
      level->MarkerIndent = 6;
    }
    Fill(Doc.Data, "", 0, 2 + Pick(5));
    // Now and then a table across the line whose first column was dragged
    // wide, with tables two or three deep in its narrow column at 18 to 36
    // points (from numbers of its own: the rest of a seed stays as it was).
    if (Drag() % 3 == 0) DraggedTable(Doc.Data, seed);
  }

  int Pick(int n) { return static_cast<int>(Rng() % static_cast<unsigned>(n)); }
  // Pictures draw from their own numbers: the words and tables of a seed
  // stay those it held before entries had pictures.
  int PickArt(int n) { return static_cast<int>(Art() % static_cast<unsigned>(n)); }
  // Unique, of letters that no font joins into one glyph.
  std::string Word() {
    std::string w;
    for (int n = WordNo++;; n /= 20) {
      w += "abcdeghjkmnopqrstuwy"[n % 20];
      if (n < 20) break;
    }
    // A letter the number never holds ends it.
    const int extra = Pick(Pick(6) == 0 ? 14 : 6);
    if (extra > 0) w += 'v';
    for (int k = 0; k < extra; ++k) w += "abcdeghjkmnopqrstuwy"[Pick(20)];
    return "x" + w;
  }
  void Text(TCustomVLData& data, const std::string& cell, int words, Integer para) {
    const Integer style = 1 + Pick(7);
    std::string text;
    for (int k = 0; k < words; ++k) {
      const std::string w = Word();
      Words.push_back({w, cell, 0, 0, Indent});
      text += (k ? " " : "") + w;
    }
    data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(text)), style, para, TVLTag());
  }
  void Paragraph(TCustomVLData& data, const std::string& cell) {
    const int kind = Pick(10);
    const Integer para = kind < 5 ? 0 : kind < 6 ? 1 : kind < 7 ? 2 : kind < 9 ? 0 : 3;
    // A list's text stands at its level's indent.
    Indent = kind == 7 || kind == 8 ? 24 * 72.0 / ScreenPixelsPerInch : 0;
    if (kind == 7 || kind == 8) {
      data.SetListMarker(data.GetItemCount(), kind - 7, 0, 1, 0, false);
      Text(data, cell, 1 + Pick(4), -1);
    } else {
      Text(data, cell, para == 3 ? 20 + Pick(40) : 1 + Pick(12), para);
    }
    if (PickArt(5) == 0) Picture(data, cell, PickArt(2) ? -1 : 0);
    // Runs of other sizes going on in the line.
    for (int k = Pick(3); k > 0; --k) {
      const std::string w = Word();
      Words.push_back({w, cell, 0, 0, Indent});
      data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(" " + w)), 1 + Pick(7), -1, TVLTag());
    }
  }
  // A picture going on in the line or starting a paragraph; now and then
  // wider than the paper.
  void Picture(TCustomVLData& data, const std::string& cell, Integer para) {
    auto image = std::make_unique<TBitmap>(PickArt(4) == 0 ? 700 + PickArt(1200) : 4 + PickArt(200), 4 + PickArt(60));
    image->Image().fill(QColor(40 + PickArt(120), 80, 160));
    auto item = TVLGraphicItemInfo::CreateEx(&data, std::move(image), PickArt(2) ? vlvaBaseline : vlvaMiddle);
    item->ParaNo = para;
    double& floor = PictureFloors[cell];
    floor = std::max(floor, printed::PictureFloor(*item, para < 0 ? Indent : 0));
    data.AddItem("", item.release());
    ++Pictures;
  }
  void Table(TCustomVLData& data, const std::string& cell, int depth) {
    const Integer rows = 1 + Pick(3), cols = 1 + Pick(4);
    auto t = TVLTableItemInfo::CreateEx(rows, cols, &data);
    const TvlActionInsertTable insert(nullptr);
    insert.AssignToTable(*t);
    if (Pick(3) == 0) t->BestWidth = 700 + Pick(900);
    if (rows > 1 && cols > 1 && Pick(2) == 0) t->MergeCells(0, 0, 2, 1 + Pick(2));
    for (Integer c = 0; c < cols; ++c)
      if (Pick(3) == 0)
        for (Integer r = 0; r < rows; ++r)
          if (TVLTableCellData* one = t->GetCell(r, c)) one->BestWidth = 100 + Pick(400);
    const size_t k = Tables[cell]++;
    const std::string name = cell + "/t" + std::to_string(k);
    Shown.push_back({name, rows, cols, {}, false, printed::ShownCells(*t, name), printed::TableExtraPoints(*t)});
    for (Integer r = 0; r < rows; ++r)
      for (Integer c = 0; c < cols; ++c)
        if (TVLTableCellData* one = t->GetCell(r, c)) {
          one->Clear();
          Fill(*one, printed::CellName(cell, k, r, c), depth + 1, 1 + Pick(2));
        }
    t->ParaNo = 0;
    data.AddItem("", t.release());
  }
  // Words of the dragged tables: unique by the entry's seed.
  std::string DragWord(unsigned seed) {
    std::string w = "z";
    for (unsigned n = seed * 1000 + DragWords++;; n /= 20) {
      w += "abcdeghjkmnopqrstuwy"[n % 20];
      if (n < 20) break;
    }
    w += 'v';
    for (unsigned k = 2 + Drag() % 9; k > 0; --k) w += "abcdeghjkmnopqrstuwy"[Drag() % 20];
    return w;
  }
  void DragText(TCustomVLData& data, const std::string& cell, unsigned seed, int words, bool large) {
    const Integer style = large ? 5 + static_cast<Integer>(Drag() % 3) : 3;
    std::string text;
    for (int k = 0; k < words; ++k) {
      const std::string w = DragWord(seed);
      Words.push_back({w, cell, 0});
      text += (k ? " " : "") + w;
    }
    data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(text)), style, 0, TVLTag());
  }
  void DragNested(TCustomVLData& data, const std::string& cell, unsigned seed, int depth) {
    const Integer cols = 2 + static_cast<Integer>(Drag() % 2);
    // Now and then a column added after them, left empty and dragged wider
    // (its own stream: the other draws stay as they were).
    const bool blank = Blank() % 3 == 0;
    auto t = TVLTableItemInfo::CreateEx(2, cols + (blank ? 1 : 0), &data);
    const TvlActionInsertTable insert(nullptr);
    insert.AssignToTable(*t);
    // A border of the nested table dragged a little.
    if (Drag() % 2) t->GetCell(0, 0)->BestWidth = 40 + static_cast<Integer>(Drag() % 80);
    if (blank)
      for (Integer r = 0; r < 2; ++r) {
        t->GetCell(r, cols)->Clear();
        t->GetCell(r, cols)->BestWidth = 60 + static_cast<Integer>(Blank() % 80);
      }
    const size_t k = Tables[cell]++;
    const std::string name = cell + "/t" + std::to_string(k);
    Shown.push_back({name, 2, t->ColCount(), {}, false, printed::ShownCells(*t, name), printed::TableExtraPoints(*t)});
    for (Integer r = 0; r < 2; ++r)
      for (Integer c = 0; c < cols; ++c) {
        TVLTableCellData* one = t->GetCell(r, c);
        one->Clear();
        const std::string at = printed::CellName(cell, k, r, c);
        DragText(*one, at, seed, 1 + static_cast<int>(Drag() % (r == 1 && c == cols - 1 ? 12 : 3)), true);
        if (r == 1 && c == cols - 1 && depth < 3) {
          DragNested(*one, at, seed, depth + 1);
          DragText(*one, at, seed, 1, false);
        }
      }
    t->ParaNo = 0;
    data.AddItem("", t.release());
  }
  void DraggedTable(TCustomVLData& data, unsigned seed) {
    const Integer cols = 2 + static_cast<Integer>(Drag() % 2);
    auto t = TVLTableItemInfo::CreateEx(2, cols, &data);
    const TvlActionInsertTable insert(nullptr);
    insert.AssignToTable(*t);
    t->BestWidth = -100;
    for (Integer r = 0; r < 2; ++r) t->GetCell(r, 0)->BestWidth = 500 + static_cast<Integer>(Drag() % 400);
    const size_t k = Tables[""]++;
    const std::string name = "/t" + std::to_string(k);
    Shown.push_back({name, 2, cols, {}, false, printed::ShownCells(*t, name), printed::TableExtraPoints(*t)});
    for (Integer r = 0; r < 2; ++r)
      for (Integer c = 0; c < cols; ++c) {
        TVLTableCellData* one = t->GetCell(r, c);
        one->Clear();
        const std::string at = printed::CellName("", k, r, c);
        DragText(*one, at, seed, 1 + static_cast<int>(Drag() % 4), c == 0 || Drag() % 2);
        if (r == 1 && c == cols - 1) {
          DragNested(*one, at, seed, 2);
          DragText(*one, at, seed, 1, false);
        }
      }
    t->ParaNo = 0;
    data.AddItem("", t.release());
    DragText(data, "", seed, 2, false);
  }
  void Fill(TCustomVLData& data, const std::string& cell, int depth, int count) {
    for (int k = 0; k < count; ++k)
      if (depth < 3 && Pick(depth == 0 ? 3 : 4) == 0) Table(data, cell, depth);
      else Paragraph(data, cell);
    // A document never ends in a table.
    if (data.GetItemCount() == 0 || data.GetItemStyle(data.GetItemCount() - 1) < 0) Paragraph(data, cell);
  }
  String VLF() {
    TMemoryStream out;
    Doc.SaveVLF(out);
    return String(out.Memory(), static_cast<size_t>(out.GetSize()));
  }

  std::mt19937 Rng, Art, Drag, Blank;
  int& WordNo;
  unsigned DragWords = 0;
  TEntryDocument Doc;
  std::vector<printed::TShownWord> Words;
  std::map<std::string, size_t> Tables;
  std::vector<printed::TShownTable> Shown;
  std::unordered_map<std::string, double> PictureFloors;
  double Indent = 0;
  int Pictures = 0;
};

// Where each word of screen lies on paper: its pieces ("a|b" when broken
// over lines; empty when not on paper whole), where each piece begins, and
// whether it goes on in the line of the word before it in its cell.
struct TWordOnPaper {
  std::string Pieces;
  std::vector<double> Lefts;
  bool GoesOn = false;
};
std::vector<TWordOnPaper> WordsOnPaper(const printed::TScreen& screen, const qytest::TPdfLayout& pdf) {
  std::vector<std::vector<qytest::TPdfWord>> pieces;
  printed::Differences(screen, pdf, [](int) { return QImage(); }, 144, &pieces);
  std::vector<TWordOnPaper> out(screen.Words.size());
  std::map<std::string, size_t> lastInCell;
  for (size_t i = 0; i < screen.Words.size(); ++i) {
    for (const qytest::TPdfWord& piece : pieces[i]) {
      out[i].Pieces += (out[i].Pieces.empty() ? "" : "|") + piece.Text;
      out[i].Lefts.push_back(piece.XMin);
    }
    const auto before = lastInCell.find(screen.Words[i].Cell);
    if (before != lastInCell.end() && !pieces[i].empty() && !pieces[before->second].empty()) {
      const qytest::TPdfWord &a = pieces[before->second].back(), &b = pieces[i].front();
      out[i].GoesOn = printed::SameLine(a, b) && b.XMin >= a.XMax - 1;
    }
    lastInCell[screen.Words[i].Cell] = i;
  }
  return out;
}

// Each entry of a report printed alone through the same path (the entry
// table holding only it, the report laid out alike): its words lie in the
// same lines, pieces and places as in the report, whatever else that
// holds; with only, that entry alone. Returns where they do not.
std::vector<std::string> PrintedAsAlone(TFindReportWorld& w, TPrinter& printer,
                                        const std::vector<TFindReportWorld::TRow>& rows,
                                        const printed::TScreen& report, const qytest::TPdfLayout& reportPdf,
                                        TReportLayout layout, std::optional<size_t> only) {
  std::vector<std::string> out;
  const std::vector<TWordOnPaper> inReport = WordsOnPaper(report, reportPdf);
  const std::string file = printer.OutputFileName;
  for (size_t e = 0; e < rows.size(); ++e) {
    if (only && e != *only) continue;
    const std::string entry = "entry " + std::to_string(e);
    printed::TScreen alone;
    std::vector<size_t> at;
    for (size_t i = 0; i < report.Words.size(); ++i)
      if (const std::string& cell = report.Words[i].Cell; cell == entry || cell.rfind(entry + "/", 0) == 0) {
        alone.Words.push_back(report.Words[i]);
        at.push_back(i);
      }
    TQuery wipe;
    BindToDatabase(wipe);
    wipe.SQL.Add("DELETE FROM Quillory");
    wipe.ExecSQL();
    w.Store({rows[e]});
    printer.OutputFileName = file + ".alone" + std::to_string(e);
    w.Preview->VLPrint1->PrinterOverride = &printer;
    TInteractionScript script;
    script.Do(ConfirmSelection());
    BuildJournalReport(roPrint, rsSelection, layout);
    w.Preview->VLPrint1->PrinterOverride = nullptr;
    const std::vector<TWordOnPaper> onItsOwn = WordsOnPaper(alone, qytest::PdfLayout(printer.OutputFileName, true));
    int told = 0;
    for (size_t j = 0; j < at.size() && told < 4; ++j) {
      const TWordOnPaper &r = inReport[at[j]], &a = onItsOwn[j];
      if (r.Pieces.empty() || a.Pieces.empty()) continue;
      const std::string word = "\"" + alone.Words[j].Text + "\" of " + entry;
      std::string fault;
      if (r.Pieces != a.Pieces) {
        fault = word + " prints as " + r.Pieces + " in the report, " + a.Pieces + " alone";
      } else if (r.GoesOn != a.GoesOn) {
        fault = word + (r.GoesOn ? " goes on in the line before it" : " begins a line") + " in the report, not alone";
      } else {
        for (size_t k = 0; k < r.Lefts.size() && fault.empty(); ++k)
          if (std::abs(r.Lefts[k] - a.Lefts[k]) > 0.5)
            fault = word + " begins at x " + std::to_string(r.Lefts[k]).substr(0, 5) + " in the report, " +
                    std::to_string(a.Lefts[k]).substr(0, 5) + " alone";
      }
      if (!fault.empty()) {
        out.push_back(fault);
        ++told;
      }
    }
  }
  printer.OutputFileName = file;
  return out;
}

// An entry prints in the report as it prints alone, whatever the entries
// around it hold: a table across the line whose first column was dragged
// (its widths in the window's pixels) before an entry long enough to need
// more than the window's height.
TEST(PrintedPages, AnEntryPrintsAsAloneWhateverFollowsIt) {
  qytest::TempDir dir;
  TPrinter pdfPrinter;
  pdfPrinter.OutputFileName = (dir.path() / "report.pdf").string();
  TFindReportWorld w;
  ProfileSettings.ConfirmPrint = false;
  VLRegisterTableItem();
  const Integer journal = w.Journal("Long");
  printed::TScreen expected;
  const auto add = [&](TCustomVLData& data, const std::string& cell, const std::string& text) {
    data.AddUnicodeTextItemTag(WideStringToRawUnicode(Utf8ToWide(text)), 0, 0, TVLTag());
    std::istringstream in(text);
    for (std::string word; in >> word;) expected.Words.push_back({word, cell, 0});
  };
  const auto vlf = [](TEntryDocument& doc) {
    TMemoryStream out;
    doc.SaveVLF(out);
    return String(out.Memory(), static_cast<size_t>(out.GetSize()));
  };
  TEntryDocument dragged;
  dragged.Style.TextStyles->Items(0)->Unicode = true;
  add(dragged.Data, "entry 0", "A short day");
  auto t = TVLTableItemInfo::CreateEx(1, 3, &dragged.Data);
  const TvlActionInsertTable insert(nullptr);
  insert.AssignToTable(*t);
  t->BestWidth = -100;
  t->GetCell(0, 0)->BestWidth = 150;
  const char* cells[] = {"narrow dragged column", "middle words here", "right column words"};
  for (Integer c = 0; c < 3; ++c) {
    t->GetCell(0, c)->Clear();
    add(*t->GetCell(0, c), printed::CellName("entry 0", 0, 0, c), cells[c]);
  }
  t->ParaNo = 0;
  dragged.Data.AddItem("", t.release());
  add(dragged.Data, "entry 0", "and its end");
  TEntryDocument longer;
  longer.Style.TextStyles->Items(0)->Unicode = true;
  // The checker tells words apart by their text.
  for (int k = 0; k < 60; ++k) {
    const std::string n = std::to_string(k);
    add(longer.Data, "entry 1", "line" + n + " of" + n + " the" + n + " long" + n + " day" + n);
  }
  const std::vector<TFindReportWorld::TRow> rows = {{journal, EncodeDate(2011, 3, 1), vlf(dragged)},
                                                    {journal, EncodeDate(2011, 3, 2), vlf(longer)}};
  w.Store(rows);
  JournalsLoaded = true;
  w.Preview->VLPrint1->PrinterOverride = &pdfPrinter;
  TInteractionScript script;
  script.Do(ConfirmSelection());
  BuildJournalReport(roPrint, rsSelection, rlPageFilled);
  w.Preview->VLPrint1->PrinterOverride = nullptr;
  ASSERT_EQ(script.Unexpected, 0);
  const qytest::TPdfLayout pdf = qytest::PdfLayout(pdfPrinter.OutputFileName, true);
  EXPECT_EQ(printed::Differences(expected, pdf, [](int) { return QImage(); }, 144), std::vector<std::string>());
  EXPECT_EQ(PrintedAsAlone(w, pdfPrinter, rows, expected, pdf, rlPageFilled, 0), std::vector<std::string>())
      << qytest::PdfText(pdfPrinter.OutputFileName, true);
}

// Entries the test did not choose, several in a report of pages filled (or a
// page each), printed to a PDF: every word of every entry is on a page whole
// (or broken only over the lines of a column narrower than it), inside the
// printable area, in order within its cell, and every heading keeps its
// date. QY_PRINT_SWEEP=<n> runs n more seeds, QY_PRINT_SEED=<s> only seed s.
TEST(PrintedPages, KeepEveryWordOfEntriesNobodyChose) {
  // The first seeds, whatever they hold, and reports that printed a letter
  // past its cell (1007) and past the paper (1033): lists in cells narrower
  // than a marker and a letter; columns at the paper's edges narrower than
  // a list number (1356) or a right-aligned letter (1559); and words the
  // checker must find: one pdftotext joins to the next cell's word at a
  // page's foot (1140), and short words broken over the lines of one narrow
  // column (1777), and one it joins to the next column's list number
  // ("xamvhscb" | "a.", 1377); a picture lost (7037) and a word three
  // tables deep broken among columns a letter or two wide (7038); tables
  // nested three deep that cannot hold their letters in the line with the
  // gap between columns kept (letters past the line, 30065; columns of
  // letters that touch, 30069); lists whose markers asked for room twice,
  // so that their neighbours' words broke (40268, 40424); a table nested in
  // a column that asked for its floor and, laid out there, asked a few
  // pixels more (42562); a list marker in a table scaled to the screen's
  // resolution, printed against its text (42608).
  std::vector<unsigned> seeds = {1,    2,    3,     4,     5,     6,     7,     8,     1007,  1033,  1140,  1356,
                                 1377, 1559, 1777, 7037, 7038, 30065, 30069, 40268, 40424, 42562, 42608};
  if (const char* one = std::getenv("QY_PRINT_SEED")) seeds = {static_cast<unsigned>(std::atoi(one))};
  // QY_PRINT_FIRST=<s> starts the run at seed s, without the fixed ones.
  const char* first = std::getenv("QY_PRINT_FIRST");
  if (first) seeds.clear();
  if (const char* n = std::getenv("QY_PRINT_SWEEP"))
    for (unsigned k = 0; k < static_cast<unsigned>(std::atoi(n)); ++k)
      seeds.push_back((first ? static_cast<unsigned>(std::atoi(first)) : 1000) + k);
  int faulty = 0;
  for (unsigned seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    qytest::TempDir dir;
    TPrinter pdfPrinter;
    pdfPrinter.OutputFileName = (dir.path() / "sweep.pdf").string();
    TFindReportWorld w;
    ProfileSettings.ConfirmPrint = false;
    w.Preview->VLPrint1->PrinterOverride = &pdfPrinter;
    const Integer journal = w.Journal("Sweep");
    printed::TScreen expected;
    std::vector<String> dates;
    int wordNo = 0;
    std::vector<TFindReportWorld::TRow> rows;
    const int entries = 2 + static_cast<int>(seed % 3);
    size_t pictures = 0;
    for (int e = 0; e < entries; ++e) {
      TRandomEntry entry(seed * 100 + static_cast<unsigned>(e), wordNo);
      pictures += static_cast<size_t>(entry.Pictures);
      const double date = EncodeDate(2011, 3, static_cast<Word>(e + 1));
      rows.push_back({journal, date, entry.VLF()});
      dates.push_back(FormatDateTime(FormatSettings.LongDateFormat, date));
      for (auto& word : entry.Words) {
        word.Cell = "entry " + std::to_string(e) + word.Cell;
        expected.Words.push_back(word);
      }
      for (auto& table : entry.Shown) {
        table.Cell = "entry " + std::to_string(e) + table.Cell;
        for (printed::TShownCell& cell : table.Cells) cell.Name = "entry " + std::to_string(e) + cell.Name;
        expected.Tables.push_back(table);
      }
      for (const auto& [cell, floor] : entry.PictureFloors) expected.PictureFloors["entry " + std::to_string(e) + cell] = floor;
    }
    w.Store(rows);
    JournalsLoaded = true;
    TInteractionScript script;
    script.Do(ConfirmSelection());
    BuildJournalReport(roPrint, rsSelection, seed % 2 ? rlPageFilled : rlPagePerDay);
    w.Preview->VLPrint1->PrinterOverride = nullptr;
    ASSERT_EQ(script.Unexpected, 0);
    const qytest::TPdfLayout pdf = qytest::PdfLayout(pdfPrinter.OutputFileName, true);
    ASSERT_FALSE(pdf.Words.empty());
    std::vector<std::string> faults =
        printed::WordsKeptOnPaper(expected, pdf, *w.Preview->VLPrint1, pdfPrinter.OutputFileName);
    for (const std::string& f : printed::PicturesOnPaper(pdfPrinter.OutputFileName, *w.Preview->VLPrint1, pictures))
      faults.push_back(f);
    const std::string text = qytest::PdfText(pdfPrinter.OutputFileName);
    for (const String& date : dates)
      if (text.find(date) == std::string::npos) faults.push_back("the heading's date " + date + " is not on paper");
    // Printing alone costs a report an entry: the fixed seeds print one
    // entry of each alone, a long run every entry.
    const std::optional<size_t> alone =
        std::getenv("QY_PRINT_SWEEP") ? std::nullopt : std::optional<size_t>(seed % rows.size());
    const TReportLayout layout = seed % 2 ? rlPageFilled : rlPagePerDay;
    for (const std::string& f : PrintedAsAlone(w, pdfPrinter, rows, expected, pdf, layout, alone))
      faults.push_back("not as printed alone: " + f);
    if (!faults.empty()) ++faulty;
    // QY_PRINT_KEEP=<folder> keeps the PDFs of the reports that lose words.
    if (const char* keep = std::getenv("QY_PRINT_KEEP"); keep && !faults.empty()) {
      const std::string to = std::string(keep) + "/seed" + std::to_string(seed);
      std::filesystem::copy_file(pdfPrinter.OutputFileName, to + ".pdf", std::filesystem::copy_options::overwrite_existing);
      // And its entries printed alone.
      for (size_t e = 0; e < rows.size(); ++e)
        if (const std::string alone = pdfPrinter.OutputFileName + ".alone" + std::to_string(e); std::filesystem::exists(alone))
          std::filesystem::copy_file(alone, to + "-alone" + std::to_string(e) + ".pdf",
                                     std::filesystem::copy_options::overwrite_existing);
    }
    EXPECT_EQ(faults, std::vector<std::string>()) << qytest::PdfText(pdfPrinter.OutputFileName, true);
  }
  EXPECT_EQ(faulty, 0) << "of " << seeds.size() << " reports";
}

}  // namespace
