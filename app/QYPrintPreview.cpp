/*
 * Builds the print preview window and the small progress dialog shown while a journal report is
 * built. The constructor wires ten actions into a main menu, a popup, a toolbar and a close
 * button, and creates three hidden rich-text editors (body, header, footer), each with its own
 * style sheet. A TVLPrint takes the body as its source and paginates it, and the preview control
 * draws its pages. SetUpReportStyles appends styles and stores their indices for whoever fills the
 * documents; FormActivate formats the pages; printing first settles a target; ClearReport
 * overwrites and empties all three documents. Each form's global pointer names the live instance
 * until its destructor clears it.
 */
#include "app/QYPrintPreview.h"

#include "app/QYActivity.h"
#include "app/QYFormBuild.h"
#include "app/QYMain.h"
#include "app/QYProfile.h"

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printers.h"
#include "richtext/editor/VellumEdit.h"
#include "richtext/model/VLStyle.h"
#include "richtext/rtf/VLRTFImport.h"
#include "richtext/table/VLTable.h"
#include "richtext/view/VLPreview.h"
#include "richtext/view/VLPrint.h"

#include <algorithm>

// Set by the constructor; the destructor resets it only while it still names that instance, so a
// newer form's pointer is kept.
TFormPrintPreview* FormPrintPreview = nullptr;
TFormPrintJournalLoadProgress* FormPrintJournalLoadProgress = nullptr;

// Tables are searched first, so each cell's own items are blanked through the same recursion,
// however deeply tables nest. Then every item's text is replaced by spaces of the same length
// ("abc" becomes three spaces), and empty texts are left alone.
void WipeDocument(TCustomVLData& data) {
  for (Integer i = 0; i < data.GetItemCount(); ++i) {
    if (auto* table = dynamic_cast<TVLTableItemInfo*>(data.GetItem(i))) {
      for (Integer r = 0; r < table->RowCount(); ++r)
        for (Integer c = 0; c < table->ColCount(); ++c)
          if (TVLTableCellData* cell = table->GetCell(r, c)) WipeDocument(*cell);
    }
    // The list keeps the string it has and copies into it: the old bytes
    // are overwritten, not left in freed memory.
    const size_t length = data.ItemTextRef(i).size();
    if (length > 0) data.SetItemTextA(i, AnsiString(length, ' '));
  }
  // The items are dropped only after their text has been blanked.
  data.Clear();
}

TFormPrintPreview::TFormPrintPreview(TComponent* AOwner) : TForm(AOwner) {
  FormPrintPreview = this;
  SetName("FormPrintPreview");
  SetCaption("Quillory Print Preview");
  SetWindowState(wsMaximized);
  SetVisible(false);

  ActionList = new TActionList(this);
  // Takes the field by reference so that the new action lands in it; OnExecute ignores its sender
  // and only runs the given body.
  auto action = [this](TAction*& a, const char* name, const char* caption, const char* hint, TShortCut key,
                       std::function<void()> run) {
    a = new TAction(this);
    a->SetName(name);
    a->SetActionList(ActionList);
    a->SetCaption(caption);
    a->SetHint(hint);
    a->SetShortCut(key);
    a->OnExecute = [run](TObject*) { run(); };
  };
  action(ActionPrint, "ActionPrint", "Print", "print", scCtrl | 'P', [this] { ActionPrintExecute(this); });
  action(ActionZoomIn, "ActionZoomIn", "Zoom In", "zoom in", scNone,
         [this] { VLPrintPreview1->SetZoomPercent(VLPrintPreview1->GetZoomPercent() + 5); });
  action(ActionZoomOut, "ActionZoomOut", "Zoom Out", "zoom out", scNone,
         [this] { VLPrintPreview1->SetZoomPercent(std::max<Integer>(5, VLPrintPreview1->GetZoomPercent() - 5)); });
  action(ActionZoomFullPage, "ActionZoomFullPage", "Show Full Page", "show full page", scNone,
         [this] { VLPrintPreview1->SetZoomMode(vlzmFullPage); });
  action(ActionZoomPageWidth, "ActionZoomPageWidth", "Show Page Width", "show page width", scNone,
         [this] { VLPrintPreview1->SetZoomMode(vlzmPageWidth); });
  action(ActionGotoFirstPage, "ActionGotoFirstPage", "Goto First Page", "goto first page", scNone,
         [this] { VLPrintPreview1->First(); });
  action(ActionGotoLastPage, "ActionGotoLastPage", "Goto Last Page", "goto last page", scNone,
         [this] { VLPrintPreview1->Last(); });
  action(ActionGotoNextPage, "ActionGotoNextPage", "Goto Next Page", "goto next page", scNone,
         [this] { VLPrintPreview1->Next(); });
  action(ActionGotoPreviousPage, "ActionGotoPreviousPage", "Goto Previous Page", "goto previous page", scNone,
         [this] { VLPrintPreview1->Prev(); });
  action(ActionPreviewClose, "ActionPreviewClose", "Close", "close", scNone,
         [this] { ActionPreviewCloseExecute(this); });

  // A null entry in the list becomes a separator item captioned "-"; every other entry becomes an
  // item bound to that action.
  auto items = [](TMenuItem* parent, std::initializer_list<TBasicAction*> actions) {
    for (TBasicAction* a : actions) {
      auto* m = new TMenuItem(nullptr);
      if (a) m->SetAction(a);
      else m->SetCaption("-");
      parent->Add(m);
    }
  };
  // Returns the new submenu so that items() can fill it in the same expression.
  auto menu = [](TMenuItem* parent, const char* caption) {
    auto* m = new TMenuItem(nullptr);
    m->SetCaption(caption);
    parent->Add(m);
    return m;
  };
  PreviewMenu = new TMainMenu(this);
  PreviewMenu->SetName("PreviewMenu");
  items(menu(PreviewMenu->Items(), "&File"), {ActionPrint, nullptr, ActionPreviewClose});
  items(menu(PreviewMenu->Items(), "&Zoom"),
        {ActionZoomIn, ActionZoomOut, nullptr, ActionZoomFullPage, ActionZoomPageWidth});
  items(menu(PreviewMenu->Items(), "&Page"),
        {ActionGotoFirstPage, ActionGotoPreviousPage, ActionGotoNextPage, ActionGotoLastPage});
  SetMenu(PreviewMenu);
  PreviewPopup = new TPopupMenu(this);
  PreviewPopup->SetName("PreviewPopup");
  items(PreviewPopup->Items(), {ActionPrint, nullptr, ActionZoomIn, ActionZoomOut, ActionZoomFullPage,
                                ActionZoomPageWidth, nullptr, ActionGotoFirstPage, ActionGotoPreviousPage,
                                ActionGotoNextPage, ActionGotoLastPage, nullptr, ActionPreviewClose});

  tbPreview = new TToolBar(this);
  tbPreview->SetName("tbPreview");
  tbPreview->SetParent(this);
  tbPreview->SetAlign(alTop);
  tbPreview->SetShowCaptions(true);
  // Each button is named "tb" plus its action's name, so ActionPrint gets "tbActionPrint".
  for (TAction* a : {ActionPrint, ActionZoomIn, ActionZoomOut, ActionZoomFullPage, ActionZoomPageWidth,
                     ActionGotoFirstPage, ActionGotoPreviousPage, ActionGotoNextPage, ActionGotoLastPage,
                     ActionPreviewClose}) {
    auto* b = new TToolButton(this);
    b->SetName(String("tb") + a->GetName());
    b->SetAction(a);
    b->SetParent(tbPreview);
  }
  // The main window's printer set-up, from here too.
  if (formQuilloryMain && formQuilloryMain->ActionPrinterSetupDialog) {
    // Added only when the main window exists and has that action.
    auto* b = new TToolButton(this);
    b->SetName("tbActionPrinterSetupDialog");
    b->SetAction(formQuilloryMain->ActionPrinterSetupDialog);
    b->SetParent(tbPreview);
  }

  sbPrintPreview = new TStatusBar(this);
  sbPrintPreview->SetName("sbPrintPreview");
  sbPrintPreview->SetParent(this);
  sbPrintPreview->SetAlign(alBottom);
  // The one panel, index 0, is what OnPagePostpaint writes, PageStatus reads and ClearReport
  // empties.
  sbPrintPreview->Panels().Add()->SetWidth(200);

  pBottom = new TPanel(this);
  pBottom->SetName("pBottom");
  pBottom->SetParent(this);
  pBottom->SetAlign(alBottom);
  pBottom->SetHeight(40);
  pBottom->SetCaption("");
  pbClose = MakeControl<TButton>(this, pBottom, "pbClose", 8, 6, 90, 28);
  pbClose->SetCaption(ActionPreviewClose->GetCaption());
  // As the Cancel button, Escape clicks it, and the click goes through the close action, so
  // ModalResult is set as for Close.
  pbClose->Cancel = true;
  pbClose->OnClick = [this](TObject*) { ActionPreviewClose->Execute(); };

  // The report's documents: laid out for the printer, never shown.
  auto document = [this](TVLStyle*& sheet, TVellumEdit*& editor, const char* sheetName, const char* name) {
    sheet = new TVLStyle(this);
    sheet->SetName(sheetName);
    editor = new TVellumEdit(this);
    editor->SetName(name);
    editor->SetVisible(false);
    editor->SetParent(pBottom);
    editor->SetBounds(0, 0, 600, 400);
    // Paper takes its tables' widths from the text width here: a scroll bar
    // coming with a long report would narrow them against the entry alone.
    editor->SetVScrollVisible(false);
    editor->SetHScrollVisible(false);
    editor->SetStyle(sheet);
    editor->SetDoInPaletteMode(vlpaCreateCopies);
    // Entries come in as stored: links with their targets as text, and
    // what this program cannot show is skipped rather than refused.
    editor->Options.Include(vloTagsArePChars);
    editor->VLFOptions += TVLFOptions{vlfoIgnoreUnknownPicFmt, vlfoIgnoreUnknownCtrls, vlfoConvUnknownStylesToZero,
                                      vlfoConvLargeImageIdxToZero};
    // Imported RTF text and paragraph styles use the add-if-needed mode only when the reader
    // properties are of this kind; otherwise the reader keeps its own settings.
    if (auto* rtf = dynamic_cast<TVLRTFReaderProperties*>(editor->GetRTFReadProperties())) {
      rtf->TextStyleMode = vlrsAddIfNeeded;
      rtf->ParaStyleMode = vlrsAddIfNeeded;
    }
  };
  document(vlStyleBody, vlBody, "vlStyleBody", "vlBody");
  document(vlStyleHeader, vlHeader, "vlStyleHeader", "vlHeader");
  document(vlStyleFooter, vlFooter, "vlStyleFooter", "vlFooter");

  // Held by the form alone, not as a component; the body is its source, and header and footer are
  // attached to it elsewhere.
  VLPrint1 = std::make_unique<TVLPrint>();
  VLPrint1->AssignSource(vlBody);
  // Runs after each page is painted, so the panel shows the page last drawn, for example " page 3
  // of 10".
  VLPrint1->OnPagePostpaint = [this](TVLPrint* sender, Integer pageNo, TCanvas*, bool, const TRect&, const TRect&) {
    sbPrintPreview->Panels()[0]->SetText(" page " + IntToStr(pageNo) + " of " + IntToStr(sender->GetPagesCount()));
  };

  pPreview = new TPanel(this);
  pPreview->SetName("pPreview");
  pPreview->SetParent(this);
  pPreview->SetAlign(alClient);
  pPreview->SetCaption("");
  VLPrintPreview1 = new TVLPrintPreview(this);
  VLPrintPreview1->SetName("VLPrintPreview1");
  VLPrintPreview1->SetParent(pPreview);
  VLPrintPreview1->SetAlign(alClient);
  VLPrintPreview1->SetPopupMenu(PreviewPopup);
  VLPrintPreview1->SetVLPrint(VLPrint1.get());

  // The pages are formatted again each time the window is activated.
  OnActivate = [this](TObject* s) { FormActivate(s); };
}

// VLPrint1, a member, is destroyed before the form's base part, while the preview, created with
// the form as owner, is not. Detaching the preview and the print's source first means neither is
// left pointing at a destroyed object.
TFormPrintPreview::~TFormPrintPreview() {
  if (VLPrintPreview1) VLPrintPreview1->SetVLPrint(nullptr);
  if (VLPrint1) VLPrint1->AssignSource(nullptr);
  if (FormPrintPreview == this) FormPrintPreview = nullptr;
}

// True when a printer object exists and it either has an output file set or finds an installed
// printer.
bool TFormPrintPreview::HasPrinter() {
  TPrinter* p = VLPrint1->GetPrinter();
  return p && (!p->OutputFileName.empty() || p->HasPrinters());
}

// The hint is refreshed even when the choice is cancelled; the target name is then the one
// restored.
bool TFormPrintPreview::ChoosePrintTarget() {
  const bool chosen = ChoosePrintTargetFor(this, VLPrint1->GetPrinter());
  ActionPrint->SetHint(PrintHintText());
  return chosen;
}

// The cases in order: no printer gives false; a printer other than the program's is judged as it
// stands, with no dialog; the program's printer with no file set and an installed printer gives
// true at once. Otherwise any earlier file name is swapped for an unused one and the dialog is
// shown.
bool ChoosePrintTargetFor(TComponent* owner, TPrinter* printer) {
  if (!printer) return false;
  // The dialog sets up the program's printer; a printer of the print
  // component's own is used as it was set up.
  if (printer != Printer()) return !printer->OutputFileName.empty() || printer->HasPrinters();
  const String previous = printer->OutputFileName;
  // A printer prints without a question; a file is asked for each time,
  // under a name no earlier print took, so that no report is replaced
  // without a word (the dialog asks before an existing file is replaced).
  if (previous.empty() && printer->HasPrinters()) return true;
  if (!previous.empty()) printer->OutputFileName = UnusedPdfFileName(previous);
  TPrintDialog dialog(owner);
  // Counts as chosen only when the dialog is accepted and a file or an installed printer is then
  // available.
  const bool chosen = dialog.Execute() && (!printer->OutputFileName.empty() || printer->HasPrinters());
  // A cancelled dialog puts back the file name that was there before, not the unused one proposed.
  if (!chosen) printer->OutputFileName = previous;
  // Runs whatever the outcome, so the main window shows the target now in effect.
  if (formQuilloryMain) formQuilloryMain->ShowPrintTarget();
  return chosen;
}

String PrintHintText() {
  String file;
  const String choice = CurrentPrinterChoice(file);
  // Any choice other than the PDF file is named directly; for the PDF choice, an empty file name
  // gives the no-printer wording.
  if (choice != PdfFileChoice) return "print to " + choice;
  return file.empty() ? String("print to a PDF file (no printer installed)") : "print to PDF file " + file;
}

void TFormPrintPreview::FormActivate(TObject*) {
  // Pages are formatted before UpdateZoom so that the zoom is computed against the current pages.
  VLPrint1->FormatPages();
  VLPrintPreview1->UpdateZoom();
  ActionPrint->SetHint(PrintHintText());
}

void TFormPrintPreview::ActionPrintExecute(TObject*) {
  // The target is settled before the confirmation, so a cancelled choice ends without asking
  // anything more.
  if (!ChoosePrintTarget()) return;
  if (ProfileSettings.ConfirmPrint &&
      MessageBox("Print Journal", "Confirm Print", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  PrintReport();
}

void TFormPrintPreview::PrintReport() {
  // Only std::exception failures are caught and shown; anything else passes up to the caller.
  try {
    VLPrint1->Print("QUILLORY", 1, true);
  } catch (const std::exception& e) {
    MessageBox(PrintProblemText(e), "Print Journal", MB_OK | MB_ICONERROR);
  }
}

void TFormPrintPreview::ActionPreviewCloseExecute(TObject*) {
  // Setting mrOk lets a modal showing of the form end, as Close alone may not.
  ModalResult = mrOk;
  Close();
}

// Empty after ClearReport until a page is painted again.
String TFormPrintPreview::PageStatus() const { return sbPrintPreview->Panels()[0]->GetText(); }

// Every call appends new styles; each index is the sheet's count minus one right after Add. A
// header sheet already holding one text style gives HeaderTextStyle = 1, and a second call adds
// duplicates with new indices.
void TFormPrintPreview::SetUpReportStyles() {
  auto text = [](TVLStyle* sheet, const char* name, Integer size) {
    TFontInfo* f = sheet->TextStyles->Add();
    f->StyleName = name;
    f->FontName = "Arial";
    f->Size = size;
    f->Style = TFontStyles();
    // Journal names and dates in any script.
    f->Unicode = true;
    return sheet->TextStyles->Count() - 1;
  };
  HeaderTextStyle = text(vlStyleHeader, "Header", 14);
  // The body sheet gets its own "Header" text and paragraph styles for headings within the body.
  BodyHeadingTextStyle = text(vlStyleBody, "Header", 14);
  FooterTextStyle = text(vlStyleFooter, "Footer", 8);
  auto para = [](TVLStyle* sheet, const String& name, TVLAlignment alignment) {
    TParaInfo* p = sheet->ParaStyles->Add();
    p->StyleName = name;
    p->Alignment = alignment;
    p->Standard = false;
    return sheet->ParaStyles->Count() - 1;
  };
  auto three = [&](TVLStyle* sheet, const String& prefix, Integer& left, Integer& center, Integer& right) {
    left = para(sheet, prefix + " Left Justify", vlaLeft);
    center = para(sheet, prefix + " Center Justify", vlaCenter);
    right = para(sheet, prefix + " Right Justify", vlaRight);
  };
  three(vlStyleHeader, "Header", HeaderLeftPara, HeaderCenterPara, HeaderRightPara);
  three(vlStyleBody, "Header", BodyLeftPara, BodyCenterPara, BodyRightPara);
  three(vlStyleFooter, "Footer", FooterLeftPara, FooterCenterPara, FooterRightPara);
}

void TFormPrintPreview::ClearReport() {
  // Header and footer are detached before the print is cleared and the editors emptied.
  VLPrint1->SetHeader(nullptr);
  VLPrint1->SetFooter(nullptr);
  VLPrint1->Clear();
  for (TVellumEdit* e : {vlHeader, vlFooter, vlBody}) {
    // Text is overwritten before Clear, and the undo history is then cleared so that no copy of
    // the old text stays there.
    WipeDocument(*e->VLData());
    e->Clear();
    e->ClearUndo();
    e->Format();
    e->ReleasePaintCache();
    e->VLData()->SetSensitive(false);
  }
  // Formatting the now empty body leaves the print with pages that match it.
  VLPrint1->FormatPages();
  // The page picture the preview kept goes too.
  VLPrintPreview1->SetVLPrint(VLPrint1.get());
  sbPrintPreview->Panels()[0]->SetText("");
}

// ---------------------------------------------------------------------------

TFormPrintJournalLoadProgress::TFormPrintJournalLoadProgress(TComponent* AOwner) : TForm(AOwner) {
  // Like the preview, it records itself in its global pointer until its destructor runs.
  FormPrintJournalLoadProgress = this;
  SetName("FormPrintJournalLoadProgress");
  SetCaption("Journal Report Generation Progress");
  SetBorderStyle(bsDialog);
  SetFormStyle(fsStayOnTop);
  // Shown over the journal window while a report is built: the keys typed
  // meanwhile and afterwards stay the journal window's.
  SetTakesKeyboard(false);
  Position = poScreenCenter;
  // Its controls follow the width; the caption is long.
  SetWidth(std::max(360, CaptionFitWidth(GetCaption())));
  SetHeight(110);
  SetVisible(false);

  sbProgress = new TStatusBar(this);
  sbProgress->SetName("sbProgress");
  sbProgress->SetParent(this);
  sbProgress->SetAlign(alBottom);
  sbProgress->Panels().Add()->SetWidth(300);

  pTop = new TPanel(this);
  pTop->SetName("pTop");
  pTop->SetParent(this);
  pTop->SetAlign(alTop);
  pTop->SetHeight(40);
  pTop->SetCaption("");
  ProgressBar1 = new TProgressBar(this);
  ProgressBar1->SetName("ProgressBar1");
  ProgressBar1->SetParent(pTop);
  ProgressBar1->SetAlign(alClient);

  // Placed on the form itself, below the 40-high top panel that holds the progress bar.
  pbCancel = MakeControl<TButton>(this, this, "pbCancel", 140, 48, 80, 28);
  pbCancel->SetCaption("Cancel");
  pbCancel->OnClick = [this](TObject* s) { pbCancelClick(s); };
}

TFormPrintJournalLoadProgress::~TFormPrintJournalLoadProgress() {
  if (FormPrintJournalLoadProgress == this) FormPrintJournalLoadProgress = nullptr;
}

// Only a Yes answer clears ReportRunning; No leaves the report running.
void TFormPrintJournalLoadProgress::pbCancelClick(TObject*) {
  // (A lock or Escape may have stopped it while the question was up.)
  if (MessageBox("Cancel Journal Report Generation?", "Confirm Cancel", MB_YESNO | MB_ICONEXCLAMATION) == IDYES)
    ReportRunning = false;
}
