/*
 * Builds the preferences dialog's six tab pages in code, fills them from ProfileSettings and a
 * copy of the main window's default styles when shown, and writes them back when OK is pressed.
 * FormShow takes a snapshot of ProfileSettings into FSaved, and FWorkingStyle receives the main
 * sheet's text, paragraph and list styles. The style editor only changes FWorkingStyle until OK.
 * OK checks every interval and path first, then stores the settings and calls ApplyPreferences,
 * which saves the profile and styles and lays out again the open entries that show standard
 * styles. The cover picture browse button, the draw mode box and Restore Defaults write
 * ProfileSettings at once; Cancel, or closing without OK, restores FSaved.
 * ActionPreferencesExecute is the entry point: it pauses the timer, saves the current entry and
 * shows the dialog modally.
 */
#include "app/QYPreferences.h"

#include "app/QYAutoSave.h"
#include "app/QYBackup.h"
#include "app/QYCover.h"
#include "app/QYEditor.h"
#include "app/QYErrorDisplay.h"
#include "app/QYFormBuild.h"
#include "app/QYJournals.h"
#include "app/QYMain.h"
#include "app/QYShortcut.h"

#include "actions/BaseVLFrm.h"
#include "actions/FontVLFrm.h"
#include "actions/ParaBrdrVLFrm.h"
#include "actions/ParaVLFrm.h"
#include "actions/VLActionsFontDlg.h"
#include "actions/VLActionsParaDlg.h"
#include "actions/VLVellumActionEditor.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "richtext/editor/VellumEdit.h"
#include "richtext/model/VLStyle.h"
#include "richtext/model/VLStyleIni.h"

#include <cmath>

// Set by the constructor and cleared by the destructor. ActionPreferencesExecute does nothing
// while it is null.
TdlgPreferences* dlgPreferences = nullptr;

namespace {
// The commands' parts that turn an accepted dialog into a style's
// attributes, open to the style editor (the dialog's commands are made as
// these).
struct TStyleFontAction : TvlActionFontEx {
  using TvlActionFontEx::TvlActionFontEx;
  using TvlActionFontEx::ConvertTextStyle;
};
// The paragraph command in the same form: its ConvertParaStyle writes the accepted dialog into a
// TParaInfo.
struct TStyleParaAction : TvlActionParagraph {
  using TvlActionParagraph::TvlActionParagraph;
  using TvlActionParagraph::ConvertParaStyle;
};
// The border command in the same form, for a paragraph style's border and background.
struct TStyleBorderAction : TvlActionParaBorder {
  using TvlActionParaBorder::TvlActionParaBorder;
  using TvlActionParaBorder::ConvertParaStyle;
};
// Makes a named, captioned tab sheet owned by owner and places it in control. The constructor
// calls it once for each tab.
TTabSheet* Page(TForm* owner, TPageControl* control, const char* name, const char* caption) {
  auto* page = new TTabSheet(owner);
  page->SetName(name);
  page->SetPageControl(control);
  page->SetCaption(caption);
  return page;
}
}  // namespace

// Makes a 240 by 22 check box at left and top on parent.
TCheckBox* TdlgPreferences::Check(TWinControl* parent, const char* name, const char* caption, int left,
                                  int top) {
  auto* c = MakeControl<TCheckBox>(this, parent, name, left, top, 240, 22);
  c->SetCaption(caption);
  return c;
}

// Builds one Automation row: a check box at x 12, a number edit at 260 tied to an up-down at 310
// that allows 1 to max, and a unit label at 334. The caller passes the check box, edit and up-down
// fields by reference, so this fills them.
void TdlgPreferences::BuildAutomationRow(TCheckBox*& check, TEdit*& edit, TUpDown*& upDown,
                                         const char* checkName, const char* caption, const char* editName,
                                         const char* upDownName, int top, int max) {
  check = Check(tsAutomation, checkName, caption, 12, top);
  edit = MakeControl<TEdit>(this, tsAutomation, editName, 260, top, 50, 22);
  upDown = MakeControl<TUpDown>(this, tsAutomation, upDownName, 310, top, 18, 22);
  upDown->SetMin(1);
  upDown->SetMax(max);
  upDown->SetAssociate(edit);
  // The label's name comes from the edit's name, for example "eAutoSaveIntervalUnit".
  auto* unit = MakeControl<TLabel>(this, tsAutomation, (String(editName) + "Unit").c_str(), 334, top + 3, 60, 18);
  // The unit is chosen from max alone. Rows built with 365 read "days" and rows built with 120
  // read "minutes", so a new row with a minutes limit above 120 would be labelled wrongly.
  unit->SetCaption(max > 120 ? "days" : "minutes");
}

// Registers itself as dlgPreferences, creates every control and wires every handler. Help context
// 86 matches the one HelpBtnClick opens.
TdlgPreferences::TdlgPreferences(TComponent* AOwner) : TForm(AOwner) {
  dlgPreferences = this;
  SetName("dlgPreferences");
  SetCaption("Quillory Preferences");
  SetBorderStyle(bsDialog);
  Position = poMainFormCenter;
  HelpContext = 86;
  SetWidth(560);
  SetHeight(470);
  // Starts hidden; ActionPreferencesExecute shows it modally.
  SetVisible(false);

  PageControl = MakeControl<TPageControl>(this, this, "PageControl", 8, 8, 544, 414);
  tsPersonal = Page(this, PageControl, "tsPersonal", "Personal");
  tsDefaultStyle = Page(this, PageControl, "tsDefaultStyle", "Default Style");
  tsAutomation = Page(this, PageControl, "tsAutomation", "Automation");
  tsStartUp = Page(this, PageControl, "tsStartUp", "StartUp");
  tsDatabase = Page(this, PageControl, "tsDatabase", "Database");
  tsCoverPage = Page(this, PageControl, "tsCoverPage", "Cover Page");

  // Personal
  qy_UserName = MakeControl<TLabeledEdit>(this, tsPersonal, "qy_UserName", 12, 28, 300, 24);
  qy_UserName->EditLabel()->SetCaption("Name");
  qy_UserName->SetHint("name of Quillory user");
  lUserAddress = MakeControl<TLabel>(this, tsPersonal, "lUserAddress", 12, 62, 100, 18);
  lUserAddress->SetCaption("Address");
  qy_UserAddress = MakeControl<TMemo>(this, tsPersonal, "qy_UserAddress", 12, 82, 300, 100);
  qy_UserAddress->SetMaxLength(255);
  qy_UserAddress->SetScrollBars(ssVertical);
  cbDisplayUserName = Check(tsPersonal, "cbDisplayUserName", "Display Name on Cover Page", 12, 194);
  cbDisplayAddress = Check(tsPersonal, "cbDisplayAddress", "Display Address on Cover Page", 12, 220);

  // Default Style
  rgDefaultStyleOptions = MakeControl<TRadioGroup>(this, tsDefaultStyle, "rgDefaultStyleOptions", 8, 8, 520, 64);
  rgDefaultStyleOptions->SetCaption("Default Style Options");
  // Item 0 keeps the journal styles and item 1 replaces them. LoadPreferenceControls and
  // OKBtnClick map KeepJournalStyle to and from these indexes.
  rgDefaultStyleOptions->Items().Add("Keep Existing Journal Styles");
  rgDefaultStyleOptions->Items().Add("Replace Existing Journal Styles");
  pStyleTools = MakeControl<TPanel>(this, tsDefaultStyle, "pStyleTools", 8, 78, 520, 34);
  pStyleTools->SetCaption("");
  bAddStyleItem = MakeControl<TButton>(this, pStyleTools, "bAddStyleItem", 4, 3, 80, 28);
  bAddStyleItem->SetCaption("Add");
  bRenameStyleItem = MakeControl<TButton>(this, pStyleTools, "bRenameStyleItem", 88, 3, 80, 28);
  bRenameStyleItem->SetCaption("Rename");
  bDeleteStyleItem = MakeControl<TButton>(this, pStyleTools, "bDeleteStyleItem", 172, 3, 80, 28);
  bDeleteStyleItem->SetCaption("Delete");
  StylePageControl = MakeControl<TPageControl>(this, tsDefaultStyle, "StylePageControl", 8, 118, 230, 262);
  tsFontStyles = Page(this, StylePageControl, "tsFontStyles", "Font");
  tsParagraphStyles = Page(this, StylePageControl, "tsParagraphStyles", "Paragraph");
  FontListBox = MakeControl<TListBox>(this, tsFontStyles, "FontListBox", 4, 4, 214, 190);
  bChangeFontItem = MakeControl<TButton>(this, tsFontStyles, "bChangeFontItem", 4, 200, 90, 28);
  bChangeFontItem->SetCaption("Font");
  // The button, a double-click and the Enter key (see ListKeyDown) all lead to the same change
  // handler.
  bChangeFontItem->OnClick = [this](TObject* s) { bChangeFontItemClick(s); };
  ParagraphListBox = MakeControl<TListBox>(this, tsParagraphStyles, "ParagraphListBox", 4, 4, 214, 190);
  bChangeParagraphItem = MakeControl<TButton>(this, tsParagraphStyles, "bChangeParagraphItem", 4, 200, 90, 28);
  bChangeParagraphItem->SetCaption("Paragraph");
  bChangeParagraphItem->OnClick = [this](TObject* s) { bChangeParagraphItemClick(s); };
  bChangeParagraphBorderItem =
      MakeControl<TButton>(this, tsParagraphStyles, "bChangeParagraphBorderItem", 100, 200, 90, 28);
  bChangeParagraphBorderItem->SetCaption("Border");
  bChangeParagraphBorderItem->OnClick = [this](TObject* s) { bChangeParagraphBorderItemClick(s); };
  FontListBox->OnDblClick = [this](TObject* s) { bChangeFontItemClick(s); };
  ParagraphListBox->OnDblClick = [this](TObject* s) { bChangeParagraphItemClick(s); };
  // The commands are created as the Style subclasses so that the static_casts in the change
  // handlers can reach the exposed Convert methods.
  vlActionFontEx1 = new TStyleFontAction(this);
  vlActionFontEx1->SetName("vlActionFontEx1");
  vlActionParagraph1 = new TStyleParaAction(this);
  vlActionParagraph1->SetName("vlActionParagraph1");
  vlActionParaBorder1 = new TStyleBorderAction(this);
  vlActionParaBorder1->SetName("vlActionParaBorder1");
  // A read-only editor used only to show samples of the chosen style.
  vleSample = new TVellumEdit(this);
  vleSample->SetName("vleSample");
  vleSample->SetParent(tsDefaultStyle);
  vleSample->SetBounds(246, 118, 282, 262);
  vleSample->SetReadOnly(true);
  // The style sheet the editor works on, owned by the form. The sample editor draws with it, so a
  // sample shows changes that have not yet been applied.
  FWorkingStyle = new TVLStyle(this);
  vleSample->SetStyle(FWorkingStyle);
  bAddStyleItem->OnClick = [this](TObject* s) { bAddStyleItemClick(s); };
  bRenameStyleItem->OnClick = [this](TObject* s) { bRenameStyleItemClick(s); };
  bDeleteStyleItem->OnClick = [this](TObject* s) { bDeleteStyleItemClick(s); };
  // Clicking a line shows its sample. The item index is -1 when no line is selected, and then the
  // sample is left as it is.
  FontListBox->OnClick = [this](TObject*) {
    const int i = FontListBox->GetItemIndex();
    if (i >= 0) ShowTextStyleSample(FontListBox->Items()[i]);
  };
  ParagraphListBox->OnClick = [this](TObject*) {
    const int i = ParagraphListBox->GetItemIndex();
    if (i >= 0) ShowParaStyleSample(ParagraphListBox->Items()[i]);
  };
  // Both lists route keys through ListKeyDown, which acts only for the list on the visible tab.
  FontListBox->OnKeyDown = [this](TObject*, Word& key, TShiftState) { ListKeyDown(FontListBox, key); };
  ParagraphListBox->OnKeyDown = [this](TObject*, Word& key, TShiftState) { ListKeyDown(ParagraphListBox, key); };

  // Automation
  BuildAutomationRow(cbAutoSaveOn, eAutoSaveInterval, udAutoSave, "cbAutoSaveOn", "Auto Save Interval",
                     "eAutoSaveInterval", "udAutoSave", 12, 120);
  // Save, hide and lock intervals are minutes from 1 to 120; the two reminders below are days from
  // 1 to 365.
  BuildAutomationRow(cbAutoHideOn, eAutoHideInterval, udAutoHide, "cbAutoHideOn", "Auto Hide When Idle",
                     "eAutoHideInterval", "udAutoHide", 40, 120);
  // Indented to x 32 so it sits under the auto-hide row it belongs to.
  cbAutoHideMinimize = Check(tsAutomation, "cbAutoHideMinimize", "Minimize on Hide", 32, 66);
  BuildAutomationRow(cbAutoLockOn, eAutoLockInterval, udAutoLock, "cbAutoLockOn", "Auto Lock When Idle",
                     "eAutoLockInterval", "udAutoLock", 94, 120);
  cbAutoLockMinimize = Check(tsAutomation, "cbAutoLockMinimize", "Minimize on Lock", 32, 120);
  BuildAutomationRow(cbBackupReminder, eBackupReminderInterval, udBackupReminderInterval,
                     "cbBackupReminder", "Backup Reminder", "eBackupReminderInterval",
                     "udBackupReminderInterval", 148, 365);
  BuildAutomationRow(cbPasswordChangeReminder, ePasswordChangeInterval, udPasswordChangeInterval,
                     "cbPasswordChangeReminder", "Password Change Reminder", "ePasswordChangeInterval",
                     "udPasswordChangeInterval", 176, 365);
  // These check boxes have no interval; each maps one to one to a ProfileSettings flag in
  // OKBtnClick.
  cbProtectPriorEntries = Check(tsAutomation, "cbProtectPriorEntries", "Protect Prior Entries", 12, 212);
  cbConfirmDelete = Check(tsAutomation, "cbConfirmDelete", "Confirm Delete", 12, 238);
  cbConfirmPrint = Check(tsAutomation, "cbConfirmPrint", "Confirm Print", 12, 264);
  cbSaveWindowPositions =
      Check(tsAutomation, "cbSaveWindowPositions", "Save Quillory Window Positions", 12, 290);

  // StartUp
  rgStartUpFolder = MakeControl<TRadioGroup>(this, tsStartUp, "rgStartUpFolder", 8, 8, 300, 80);
  rgStartUpFolder->SetCaption("Quillory StartUp");
  // Item 0 is StartUpFolder 0, the shortcut in the startup folder. Any other stored value shows
  // item 1.
  rgStartUpFolder->Items().Add("In StartUp Folder");
  rgStartUpFolder->Items().Add("Not In StartUp Folder");

  // Database
  lBackupRestoreLocation = MakeControl<TLabel>(this, tsDatabase, "lBackupRestoreLocation", 12, 12, 300, 18);
  lBackupRestoreLocation->SetCaption("Backup / Restore Location");
  // OK checks this folder through AcceptedPath and AcceptedBackupFolder; the browse button only
  // fills it in.
  eBackupRestoreLocation = MakeControl<TEdit>(this, tsDatabase, "eBackupRestoreLocation", 12, 32, 400, 24);
  pbBrowseBackup = MakeControl<TButton>(this, tsDatabase, "pbBrowseBackup", 420, 30, 90, 28);
  pbBrowseBackup->SetCaption("browse");
  pbBrowseBackup->OnClick = [this](TObject* s) { pbBrowseBackupClick(s); };
  auto* note = MakeControl<TLabel>(this, tsDatabase, "lBackupNote", 12, 66, 500, 40);
  note->SetCaption("Backups are written to this folder and restored from it. It must exist\r\n"
                   "and lie outside the database folder.");

  // Cover Page
  lBitmapLocation = MakeControl<TLabel>(this, tsCoverPage, "lBitmapLocation", 12, 12, 100, 18);
  lBitmapLocation->SetCaption("Location");
  eBitmapLocation = MakeControl<TEdit>(this, tsCoverPage, "eBitmapLocation", 12, 32, 400, 24);
  bBrowse = MakeControl<TButton>(this, tsCoverPage, "bBrowse", 420, 30, 90, 28);
  bBrowse->SetCaption("Browse");
  bBrowse->OnClick = [this](TObject* s) { bBrowseClick(s); };
  lBitmapDrawMode = MakeControl<TLabel>(this, tsCoverPage, "lBitmapDrawMode", 12, 66, 140, 18);
  lBitmapDrawMode->SetCaption("Bitmap Draw Mode");
  cbBitmapDrawMode = MakeControl<TComboBox>(this, tsCoverPage, "cbBitmapDrawMode", 160, 62, 150, 24);
  cbBitmapDrawMode->SetStyle(csDropDownList);
  cbBitmapDrawMode->SetSorted(true);
  for (const char* mode : {"None", "Normal", "Tiled", "Stretched"}) cbBitmapDrawMode->Items().Add(mode);
  cbBitmapDrawMode->OnSelect = [this](TObject* s) { cbBitmapDrawModeSelect(s); };
  // Typing a path repaints the cover preview at once.
  eBitmapLocation->OnChange = [this](TObject*) { SimulatedCoverBitMap->Invalidate(); };
  SimulatedCoverBitMap = MakeControl<TPaintBox>(this, tsCoverPage, "SimulatedCoverBitMap", 12, 96, 400, 280);
  SimulatedCoverBitMap->OnPaint = [this](TObject* s) { SimulatedCoverBitMapPaint(s); };

  // Buttons
  OKBtn = MakeControl<TButton>(this, this, "OKBtn", 200, 432, 80, 28);
  OKBtn->SetCaption("&OK");
  OKBtn->SetDefault(true);
  OKBtn->OnClick = [this](TObject* s) { OKBtnClick(s); };
  CancelBtn = MakeControl<TButton>(this, this, "CancelBtn", 286, 432, 80, 28);
  CancelBtn->SetCaption("&Cancel");
  // Makes the button answer the cancel key, so that key runs CancelBtnClick too.
  CancelBtn->Cancel = true;
  CancelBtn->OnClick = [this](TObject* s) { CancelBtnClick(s); };
  HelpBtn = MakeControl<TButton>(this, this, "HelpBtn", 372, 432, 80, 28);
  HelpBtn->SetCaption("&Help");
  HelpBtn->OnClick = [this](TObject* s) { HelpBtnClick(s); };
  pbSetRefault = MakeControl<TButton>(this, this, "pbSetRefault", 8, 432, 130, 28);
  pbSetRefault->SetCaption("Restore Defaults");
  pbSetRefault->OnClick = [this](TObject* s) { pbSetRefaultClick(s); };
  // A click on the hide up-down keeps the lock interval from falling below the hide interval.
  udAutoHide->OnClick = [this](TObject* s, TUDBtnType) { udAutoHideClick(s); };
  OnShow = [this](TObject* s) { FormShow(s); };
  // Closing the window another way is a Cancel.
  OnClose = [this](TObject*, TCloseAction&) {
    // FShown limits the restore to a showing whose snapshot FormShow took. Clearing it means a
    // later close cannot restore an old snapshot.
    if (FShown && ModalResult != mrOk) ProfileSettings = FSaved;
    FShown = false;
  };
}

TdlgPreferences::~TdlgPreferences() {
  // Clears the global only while it still points here, so another instance registered later keeps
  // its pointer.
  if (dlgPreferences == this) dlgPreferences = nullptr;
}

// The preview is drawn by the same painter the main window's cover uses.
void TdlgPreferences::SimulatedCoverBitMapPaint(TObject*) { PaintCover(formQuilloryMain, SimulatedCoverBitMap); }

void TdlgPreferences::HelpBtnClick(TObject*) { Application->HelpContext(86); }

// ---------------------------------------------------------------------------
// Showing, OK, Cancel and the defaults.

namespace {

// The index is the value stored in BitmapDrawMode, so this order fixes what each stored number
// means.
const char* const kDrawModeNames[] = {"None", "Normal", "Tiled", "Stretched"};

// Linear search that returns the first style whose name is exactly name, or -1. For example, with
// styles Normal, Heading and Quote, "Heading" gives 1 and "heading" gives -1.
template <typename Infos>
Integer StyleIndexNamed(Infos& infos, const String& name) {
  for (Integer i = 0; i < infos.Count(); ++i)
    if (infos.Items(i)->StyleName == name) return i;
  return -1;
}

// Lists only the styles marked Standard. A list line's index can therefore differ from its style's
// index, which is why every handler looks styles up by name.
void FillStyleList(TListBox* list, auto& infos) {
  list->Items().Clear();
  for (Integer i = 0; i < infos.Count(); ++i)
    if (infos.Items(i)->Standard) list->Items().Add(infos.Items(i)->StyleName);
}

// Wraps name in double quotes for messages; an empty name gives "".
String QuotedName(const String& name) { return "\"" + name + "\""; }

}  // namespace

// The snapshot is taken before anything else, so Cancel undoes every direct write made during this
// showing. Without a main form or sheet, the working style keeps whatever it held from the last
// showing.
void TdlgPreferences::FormShow(TObject*) {
  FSaved = ProfileSettings;
  FShown = true;
  TVLStyle* sheet = formQuilloryMain ? formQuilloryMain->QuilloryDefaultStyle : nullptr;
  if (sheet) {
    FWorkingStyle->TextStyles->Assign(sheet->TextStyles.get());
    FWorkingStyle->ParaStyles->Assign(sheet->ParaStyles.get());
    FWorkingStyle->ListStyles->Assign(sheet->ListStyles.get());
  }
  vleSample->Clear();
  vleSample->Format();
  LoadPreferenceControls();
}

// Fills both style lists from FWorkingStyle and every other control from ProfileSettings. Used
// when the dialog is shown and after Restore Defaults.
void TdlgPreferences::LoadPreferenceControls() {
  FillStyleList(FontListBox, *FWorkingStyle->TextStyles);
  FillStyleList(ParagraphListBox, *FWorkingStyle->ParaStyles);
  const TProfileSettings& p = ProfileSettings;
  qy_UserName->SetText(p.UserName);
  qy_UserAddress->SetText(p.UserAddress);
  cbDisplayUserName->SetChecked(p.DisplayUserName);
  cbDisplayAddress->SetChecked(p.DisplayAddress);
  rgDefaultStyleOptions->SetItemIndex(p.KeepJournalStyle ? 0 : 1);
  cbAutoSaveOn->SetChecked(p.AutoSaveOn);
  // Both the up-down position and the edit text are set, so the edit shows the stored number
  // whatever the up-down's range.
  udAutoSave->SetPosition(p.AutoSaveInterval);
  eAutoSaveInterval->SetText(IntToStr(p.AutoSaveInterval));
  cbAutoHideOn->SetChecked(p.AutoHideOn);
  udAutoHide->SetPosition(p.AutoHideInterval);
  eAutoHideInterval->SetText(IntToStr(p.AutoHideInterval));
  cbAutoHideMinimize->SetChecked(p.AutoHideMinimize);
  cbAutoLockOn->SetChecked(p.AutoLockOn);
  // Puts back a minimum that udAutoHideClick may have raised in an earlier showing, so the stored
  // lock interval is shown as it is.
  udAutoLock->SetMin(1);
  udAutoLock->SetPosition(p.AutoLockInterval);
  eAutoLockInterval->SetText(IntToStr(p.AutoLockInterval));
  cbAutoLockMinimize->SetChecked(p.AutoLockMinimize);
  cbBackupReminder->SetChecked(p.BackupReminder);
  udBackupReminderInterval->SetPosition(p.BackupReminderInterval);
  eBackupReminderInterval->SetText(IntToStr(p.BackupReminderInterval));
  cbPasswordChangeReminder->SetChecked(p.PasswordChangeReminder);
  udPasswordChangeInterval->SetPosition(p.PasswordChangeInterval);
  ePasswordChangeInterval->SetText(IntToStr(p.PasswordChangeInterval));
  cbProtectPriorEntries->SetChecked(p.ProtectPriorEntries);
  cbConfirmDelete->SetChecked(p.ConfirmDelete);
  cbConfirmPrint->SetChecked(p.ConfirmPrint);
  cbSaveWindowPositions->SetChecked(p.SaveWindowPositions);
  // Any nonzero StartUpFolder selects "Not In StartUp Folder".
  rgStartUpFolder->SetItemIndex(p.StartUpFolder == 0 ? 0 : 1);
  eBackupRestoreLocation->SetText(p.BackupRestoreLocation);
  eBitmapLocation->SetText(p.BitmapLocation);
  // The mode's name; the last line when the stored mode has none.
  const String mode = p.BitmapDrawMode < 4 ? kDrawModeNames[p.BitmapDrawMode] : String();
  // Starts at the last line and moves to a line whose text equals the mode's name. A stored mode
  // of 7 has no name, nothing matches, and the last sorted line, "Tiled", is selected.
  int line = cbBitmapDrawMode->Items().Count() - 1;
  for (int i = 0; i < cbBitmapDrawMode->Items().Count(); ++i)
    if (cbBitmapDrawMode->Items()[i] == mode) line = i;
  cbBitmapDrawMode->SetItemIndex(line);
  SimulatedCoverBitMap->Invalidate();
}

// Trims the edit's text and parses it as a 64-bit number, so very long digit strings fail the
// range test instead of wrapping. The range is the up-down's current minimum and maximum; for the
// lock row, udAutoHideClick may have raised that minimum to the hide interval. For example, " 30 "
// gives 30, while "0" with a minimum of 1 is refused with a message and focus moves to the edit.
bool TdlgPreferences::ReadInterval(TEdit* edit, TUpDown* upDown, const char* what, const char* unit,
                                   Integer& value) {
  Int64 n = 0;
  const String text = Trim(edit->GetText());
  if (TryStrToInt64(text, n) && n >= upDown->GetMin() && n <= upDown->GetMax()) {
    value = static_cast<Integer>(n);
    return true;
  }
  // A number out of range would lock at every tick or never; text that is
  // no number would end the program.
  MessageBox(String(what) + ": " + QuotedName(edit->GetText()) + " is not a number of " + unit + " from " +
                 IntToStr(upDown->GetMin()) + " to " + IntToStr(upDown->GetMax()) + ".",
             "Quillory Preferences", MB_OK | MB_ICONEXCLAMATION);
  ShowRefused(edit);
  return false;
}

// Brings forward the tab that directly holds the edit, then focuses the edit when it can take
// focus.
void TdlgPreferences::ShowRefused(TEdit* edit) {
  if (TTabSheet* page = dynamic_cast<TTabSheet*>(edit->GetParent())) PageControl->SetActivePage(page);
  if (edit->CanFocus()) edit->SetFocus();
}

// A picture path is tested by actually loading it into a scratch bitmap; a folder path goes to
// SettingsPathProblem. The unchanged test compares exact text, so a stored path typed again with
// another spelling or a trailing delimiter is checked anew.
bool TdlgPreferences::AcceptedPath(TEdit* edit, TSettingsPathKind kind, const char* what,
                                   const String& unchanged) {
  const String path = edit->GetText();
  // No path is a choice (no cover picture, no backup folder yet); a path
  // left as it was is checked where it is used.
  if (Trim(path).empty() || path == unchanged) return true;
  // Used only to test the load; it is dropped on return.
  TBitmap picture;
  const String problem =
      kind == TSettingsPathKind::Picture ? LoadSettingsPicture(path, picture) : SettingsPathProblem(path, kind);
  // A path not there yet may be (a backup stick, the folder the first
  // backup makes): where it is used, its absence is told or skipped.
  if (problem.empty() || problem == SettingsPathMissing) return true;
  MessageBox("The " + String(what) + " " + QuotedName(path) + " cannot be used: " + problem +
                 ".\r\nChoose another one, or leave the box empty.",
             "Quillory Preferences", MB_OK | MB_ICONEXCLAMATION);
  ShowRefused(edit);
  return false;
}

// Refuses a new backup folder that BackupFolderInsideProblem places inside the database folder.
// The refusal is shown with that function's own text.
bool TdlgPreferences::AcceptedBackupFolder() {
  // A backup inside the database folder goes with the database it should
  // save; a folder left as it was is checked where it is used.
  const String path = eBackupRestoreLocation->GetText();
  if (Trim(path).empty() || path == FSaved.BackupRestoreLocation) return true;
  const String problem = BackupFolderInsideProblem(path, DatabaseFolder(), cdfBackup);
  if (problem.empty()) return true;
  MessageBox(problem, "Quillory Preferences", MB_OK | MB_ICONEXCLAMATION);
  ShowRefused(eBackupRestoreLocation);
  return false;
}

// Reads the five intervals and stops at the first refused one, so only one message appears. The
// paths are then checked the same way. Setting ModalResult to mrNone keeps the dialog open, and
// nothing is written to ProfileSettings until every check has passed.
void TdlgPreferences::OKBtnClick(TObject*) {
  TProfileSettings& p = ProfileSettings;
  Integer save = 0, hide = 0, lock = 0, backup = 0, password = 0;
  if (!ReadInterval(eAutoSaveInterval, udAutoSave, "Auto Save Interval", "minutes", save) ||
      !ReadInterval(eAutoHideInterval, udAutoHide, "Auto Hide When Idle", "minutes", hide) ||
      !ReadInterval(eAutoLockInterval, udAutoLock, "Auto Lock When Idle", "minutes", lock) ||
      !ReadInterval(eBackupReminderInterval, udBackupReminderInterval, "Backup Reminder", "days", backup) ||
      !ReadInterval(ePasswordChangeInterval, udPasswordChangeInterval, "Password Change Reminder", "days",
                    password)) {
    ModalResult = mrNone;
    return;
  }
  if (!AcceptedPath(eBitmapLocation, TSettingsPathKind::Picture, "cover picture", FSaved.BitmapLocation) ||
      !AcceptedPath(eBackupRestoreLocation, TSettingsPathKind::Folder, "backup folder",
                    FSaved.BackupRestoreLocation) ||
      !AcceptedBackupFolder()) {
    ModalResult = mrNone;
    return;
  }
  p.BitmapLocation = eBitmapLocation->GetText();
  // Stored without a trailing delimiter. For example, if "D:\Backups" was stored and "D:\Backups\"
  // is typed, the texts differ and the checks above run again.
  p.BackupRestoreLocation = ExcludeTrailingPathDelimiter(eBackupRestoreLocation->GetText());
  p.DisplayUserName = cbDisplayUserName->GetChecked();
  p.DisplayAddress = cbDisplayAddress->GetChecked();
  p.AutoSaveOn = cbAutoSaveOn->GetChecked();
  p.AutoHideOn = cbAutoHideOn->GetChecked();
  p.AutoHideMinimize = cbAutoHideMinimize->GetChecked();
  p.AutoLockOn = cbAutoLockOn->GetChecked();
  p.AutoLockMinimize = cbAutoLockMinimize->GetChecked();
  p.BackupReminder = cbBackupReminder->GetChecked();
  p.PasswordChangeReminder = cbPasswordChangeReminder->GetChecked();
  p.ProtectPriorEntries = cbProtectPriorEntries->GetChecked();
  p.ConfirmDelete = cbConfirmDelete->GetChecked();
  p.ConfirmPrint = cbConfirmPrint->GetChecked();
  p.SaveWindowPositions = cbSaveWindowPositions->GetChecked();
  p.AutoSaveInterval = save;
  p.AutoHideInterval = hide;
  p.AutoLockInterval = lock;
  p.BackupReminderInterval = backup;
  p.PasswordChangeInterval = password;
  // Only item 1 stores 1; item 0 or no selection (-1) stores 0.
  p.StartUpFolder = rgStartUpFolder->GetItemIndex() == 1 ? 1 : 0;
  // Only item 1 means replace. No selection keeps the journal styles.
  p.KeepJournalStyle = rgDefaultStyleOptions->GetItemIndex() != 1;
  p.UserName = qy_UserName->GetText();
  p.UserAddress = qy_UserAddress->GetText();
  // The sorted line's text is matched back to its stored number. With no selection, the stored
  // mode stays as it is.
  const int mode = cbBitmapDrawMode->GetItemIndex();
  if (mode >= 0)
    for (Byte m = 0; m < 4; ++m)
      if (cbBitmapDrawMode->Items()[mode] == kDrawModeNames[m]) p.BitmapDrawMode = m;
  // Applied before ModalResult becomes mrOk, so the OnClose handler sees mrOk and keeps the new
  // settings.
  ApplyPreferences(formQuilloryMain, *FWorkingStyle);
  ModalResult = mrOk;
}

void TdlgPreferences::CancelBtnClick(TObject*) {
  // Undoes the direct writes from the cover browse, the draw mode box and Restore Defaults. The
  // changes in FWorkingStyle are simply not applied.
  ProfileSettings = FSaved;
  ModalResult = mrCancel;
}

void TdlgPreferences::pbSetRefaultClick(TObject*) {
  // Nothing changes unless the answer is Yes.
  if (MessageBox("Ok to restore defaults?", "Confirm Revert Back To Defaults", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  ResetProfileDefaults();
  // The controls are refilled so they show the reset values; Cancel still brings back FSaved.
  LoadPreferenceControls();
}

void TdlgPreferences::bBrowseClick(TObject*) {
  // The bitmap filter limits the choice to .bmp files, and the dialog opens at the current path.
  TOpenPictureDialog dialog(this);
  dialog.Filter = "Bitmap files (*.bmp)|*.BMP";
  dialog.FileName = eBitmapLocation->GetText();
  if (dialog.Execute()) {
    TBitmap picture;
    const String problem = LoadSettingsPicture(dialog.FileName, picture);
    // A file that passes, or one only missing, goes into both the edit and ProfileSettings at
    // once. A refused file leaves both unchanged.
    if (problem.empty() || problem == SettingsPathMissing) {
      eBitmapLocation->SetText(dialog.FileName);
      ProfileSettings.BitmapLocation = dialog.FileName;
    } else {
      MessageBox("The cover picture " + QuotedName(dialog.FileName) + " cannot be used: " + problem + ".",
                 "Quillory Preferences", MB_OK | MB_ICONEXCLAMATION);
    }
  }
  // Repaints even when the dialog was cancelled.
  SimulatedCoverBitMap->Invalidate();
}

// Maps the selected name back to its number and stores it at once. The preview then shows the new
// mode, and Cancel undoes it through FSaved.
void TdlgPreferences::cbBitmapDrawModeSelect(TObject*) {
  const int i = cbBitmapDrawMode->GetItemIndex();
  if (i < 0) return;
  for (Byte m = 0; m < 4; ++m)
    if (cbBitmapDrawMode->Items()[i] == kDrawModeNames[m]) ProfileSettings.BitmapDrawMode = m;
  SimulatedCoverBitMap->Invalidate();
}

void TdlgPreferences::pbBrowseBackupClick(TObject*) {
  String folder = eBackupRestoreLocation->GetText();
  // The edit changes only when a folder is confirmed. The folder is checked when OK is pressed.
  if (SelectDirectory("Backup / Restore Location", "", folder)) eBackupRestoreLocation->SetText(folder);
}

// Takes the hide interval from the edit's text, or from the up-down position when the text is not
// a number. It raises the lock minimum to that value and lifts the lock interval to it when it is
// lower. Text that is not a number counts as 0. For example, with hide 15 and lock 10, lock
// becomes 15.
void TdlgPreferences::udAutoHideClick(TObject*) {
  const Integer hide = StrToIntDef(Trim(eAutoHideInterval->GetText()), udAutoHide->GetPosition());
  udAutoLock->SetMin(hide);
  if (StrToIntDef(Trim(eAutoLockInterval->GetText()), 0) < hide) {
    udAutoLock->SetPosition(hide);
    eAutoLockInterval->SetText(IntToStr(hide));
  }
}

// ---------------------------------------------------------------------------
// The style editor.

bool TdlgPreferences::EditingTextStyles() const { return StylePageControl->GetActivePage() != tsParagraphStyles; }

// Any tab other than Paragraph counts as the text styles.
TListBox* TdlgPreferences::ActiveStyleList() const { return EditingTextStyles() ? FontListBox : ParagraphListBox; }

void TdlgPreferences::ListKeyDown(TListBox* list, Word& key) {
  // Keys from a list on a hidden tab are ignored.
  if (list != ActiveStyleList()) return;
  // Insert adds, F2 renames, Delete deletes and Enter changes the chosen style. A handled key is
  // set to 0 so the list does not also act on it.
  if (key == VK_INSERT) bAddStyleItemClick(list);
  else if (key == VK_F2) bRenameStyleItemClick(list);
  else if (key == VK_DELETE) bDeleteStyleItemClick(list);
  else if (key == VK_RETURN && list == FontListBox) bChangeFontItemClick(list);
  else if (key == VK_RETURN) bChangeParagraphItemClick(list);
  else return;
  key = 0;
}

// Asks again until the name is valid or the user cancels; cancelling answers false. A name that is
// empty or only spaces is refused, as is a name already in list. Keeping the unchanged name is
// accepted, so a rename to the same name passes.
bool TdlgPreferences::AskStyleName(TListBox* list, String& name, const String& unchanged) {
  for (;;) {
    if (!InputQuery("Style Name", "Style Name", name)) return false;
    if (Trim(name).empty()) {
      MessageBox((name.empty() ? String("\"\"") : QuotedName(name)) + " Cannot be blank", "Style Name", MB_OK);
      continue;
    }
    if (name == unchanged) return true;
    bool taken = false;
    // Only the lines in list count, and the comparison is exact text.
    for (int i = 0; i < list->Items().Count(); ++i) taken = taken || list->Items()[i] == name;
    if (!taken) return true;
    MessageBox(QuotedName(name) + " Is Not Unique", "Style Name", MB_OK);
  }
}

// The new style goes at the end of both the list and the working styles. It is marked Standard so
// FillStyleList lists it at the next showing.
void TdlgPreferences::bAddStyleItemClick(TObject*) {
  TListBox* list = ActiveStyleList();
  String name = "New Style Name";
  if (!AskStyleName(list, name, String())) return;
  list->Items().Add(name);
  list->SetItemIndex(list->Items().Count() - 1);
  if (EditingTextStyles()) {
    TFontInfo* style = FWorkingStyle->TextStyles->Add();
    style->StyleName = name;
    style->Standard = true;
    ShowTextStyleSample(name);
  } else {
    TParaInfo* style = FWorkingStyle->ParaStyles->Add();
    style->StyleName = name;
    style->Standard = true;
    ShowParaStyleSample(name);
  }
}

// Replaces the list line in place. It then renames the first working style with the old name, if
// there is one.
void TdlgPreferences::bRenameStyleItemClick(TObject*) {
  TListBox* list = ActiveStyleList();
  const int index = list->GetItemIndex();
  if (index < 0) return;
  const String old = list->Items()[index];
  String name = old;
  if (!AskStyleName(list, name, old)) return;
  list->Items().Put(index, name);
  list->SetItemIndex(index);
  if (EditingTextStyles()) {
    const Integer i = StyleIndexNamed(*FWorkingStyle->TextStyles, old);
    if (i >= 0) FWorkingStyle->TextStyles->Items(i)->StyleName = name;
    ShowTextStyleSample(name);
  } else {
    const Integer i = StyleIndexNamed(*FWorkingStyle->ParaStyles, old);
    if (i >= 0) FWorkingStyle->ParaStyles->Items(i)->StyleName = name;
    ShowParaStyleSample(name);
  }
}

// Deletes after a Yes. Style number 0 is refused and stays in the list. The list line goes even
// when no working style has its name (i below 0), and then only the line is removed.
void TdlgPreferences::bDeleteStyleItemClick(TObject*) {
  TListBox* list = ActiveStyleList();
  const int index = list->GetItemIndex();
  if (index < 0) return;
  const String name = list->Items()[index];
  if (MessageDlg("Are you sure you want to delete " + QuotedName(name) + " Style?", mtWarning,
                 {mbYes, mbNo, mbCancel}) != mrYes)
    return;
  const bool text = EditingTextStyles();
  const Integer i =
      text ? StyleIndexNamed(*FWorkingStyle->TextStyles, name) : StyleIndexNamed(*FWorkingStyle->ParaStyles, name);
  // Style 0 is what every entry falls back to: text style 0 and, since every
  // load applies it, paragraph style 0 as well.
  if (i == 0) {
    MessageBox("Cannot delete " + QuotedName(name) + " style\rThis is the default style", "Delete Style",
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  list->Items().Delete(index);
  if (i > 0) {
    if (text) FWorkingStyle->TextStyles->Delete(i);
    else FWorkingStyle->ParaStyles->Delete(i);
  }
  vleSample->Clear();
  vleSample->Format();
}

namespace {

// The style chosen in list: its name and number in infos; -1 when none is.
template <class Infos>
Integer ChosenStyle(TListBox* list, Infos& infos, String& name) {
  // -1 also comes back when the chosen line's name matches no style.
  const int index = list->GetItemIndex();
  if (index < 0) return -1;
  name = list->Items()[index];
  return StyleIndexNamed(infos, name);
}

}  // namespace

// Loads the font command from the style, opens the font dialog with every property marked valid
// and the style's name as sample text, and on OK converts the answer back into style i. Cancel
// leaves the style untouched, and the dialog is freed on every return.
void TdlgPreferences::bChangeFontItemClick(TObject*) {
  String name;
  const Integer i = ChosenStyle(FontListBox, *FWorkingStyle->TextStyles, name);
  if (i < 0) return;
  TFontInfo& style = *FWorkingStyle->TextStyles->Items(i);
  TvlActionFontEx& a = *vlActionFontEx1;
  style.AssignToFont(a.Font);
  a.Font.SetCharset(style.Charset);
  a.StyleEx = style.StyleEx;
  a.VShift = style.VShift;
  a.CharScale = style.CharScale;
  a.CharSpacing = style.CharSpacing;
  a.ValidProperties = AllFontProperties;
  std::unique_ptr<TfrmVLFont> d(CreateVLForm<TfrmVLFont>(Application));
  d->ColorDialog = GetSharedColorDialog();
  a.FillDialog(*d);
  d->SampleText = name;
  if (d->ShowModal() != mrOk) return;
  a.ReadDialog(*d);
  // The cast holds because vlActionFontEx1 was created as a TStyleFontAction.
  static_cast<TStyleFontAction&>(a).ConvertTextStyle(nullptr, style, i, 0);
  ShowTextStyleSample(name);
}

// Like the font change, but with the paragraph command and dialog. The sample editor's action
// editor is passed to FillDialog.
void TdlgPreferences::bChangeParagraphItemClick(TObject*) {
  String name;
  const Integer i = ChosenStyle(ParagraphListBox, *FWorkingStyle->ParaStyles, name);
  if (i < 0) return;
  TParaInfo& style = *FWorkingStyle->ParaStyles->Items(i);
  TvlActionParagraph& a = *vlActionParagraph1;
  a.ValidProperties = AllParaProperties;
  a.Alignment = style.Alignment;
  a.FirstIndent = style.FirstIndent;
  a.LeftIndent = style.LeftIndent;
  a.RightIndent = style.RightIndent;
  a.SpaceBefore = style.SpaceBefore;
  a.SpaceAfter = style.SpaceAfter;
  // Only a spacing in percent shows in the dialog; another stays as it is.
  a.LineSpacing = style.LineSpacingType == vllsPercent ? style.LineSpacing : (style.LineSpacing == 0 ? 100 : -1);
  // For example, a style spaced in percent at 150 shows 150. One of another type with spacing 0
  // shows 100, and one with spacing 12 gets -1, so line spacing is left out of the valid
  // properties.
  if (a.LineSpacing < 0) a.ValidProperties.Exclude(vlppLineSpacing);
  std::unique_ptr<TfrmVLPara> d(CreateVLForm<TfrmVLPara>(Application));
  a.FillDialog(*d, ActionEditorOf(vleSample));
  if (d->ShowModal() != mrOk) return;
  a.ReadDialog(*d);
  // The cast holds because vlActionParagraph1 was created as a TStyleParaAction.
  static_cast<TStyleParaAction&>(a).ConvertParaStyle(nullptr, style, i, 0);
  ShowParaStyleSample(name);
}

// Copies the style's border and background into the border command, opens its dialog with every
// border property valid, and on OK writes the answer back into style i.
void TdlgPreferences::bChangeParagraphBorderItemClick(TObject*) {
  String name;
  const Integer i = ChosenStyle(ParagraphListBox, *FWorkingStyle->ParaStyles, name);
  if (i < 0) return;
  TParaInfo& style = *FWorkingStyle->ParaStyles->Items(i);
  TvlActionParaBorder& a = *vlActionParaBorder1;
  a.ValidProperties = vlpbAll;
  a.Border.Assign(&style.Border);
  a.Background.Assign(&style.Background);
  std::unique_ptr<TfrmVLParaBrdr> d(CreateVLForm<TfrmVLParaBrdr>(Application));
  a.FillDialog(*d);
  if (d->ShowModal() != mrOk) return;
  a.ReadDialog(*d);
  static_cast<TStyleBorderAction&>(a).ConvertParaStyle(nullptr, style, i, 0);
  ShowParaStyleSample(name);
}

// Lists the style's font, size, modifiers, shift, spacing and scale, each line drawn in text style
// i over paragraph style 0. An unknown name gives one line in style 0.
void TdlgPreferences::ShowTextStyleSample(const String& name) {
  vleSample->Clear();
  const Integer i = StyleIndexNamed(*FWorkingStyle->TextStyles, name);
  if (i < 0) {
    vleSample->AddTextItem("Style Not Found " + QuotedName(name) + " font style", 0, 0);
    vleSample->Format();
    return;
  }
  const TFontInfo* s = FWorkingStyle->TextStyles->Items(i);
  String modifiers;
  if (s->Style.Contains(fsBold)) modifiers += "Bold ";
  if (s->Style.Contains(fsItalic)) modifiers += "Italic ";
  if (s->Style.Contains(fsUnderline)) modifiers += "Underline ";
  if (s->Style.Contains(fsStrikeOut)) modifiers += "Strikout ";
  if (s->StyleEx.Contains(vlfsOverline)) modifiers += "Overline ";
  if (s->StyleEx.Contains(vlfsAllCaps)) modifiers += "All Caps ";
  for (const String& line :
       {"This is a sample of " + QuotedName(name) + " font style", "Font Name: " + s->FontName,
        "Font Size: " + IntToStr(s->Size), "Font Modifiers: " + (modifiers.empty() ? String("None") : modifiers),
        "Vertical Shift: " + IntToStr(s->VShift), "Character Spacing: " + IntToStr(s->CharSpacing),
        "Character Scaling: " + IntToStr(s->CharScale)})
    vleSample->AddTextItem(line, i, 0);
  vleSample->Format();
}

// Draws a heading and a long paragraph in paragraph style i with text style 0, so wrapping,
// indents and spacing show. An unknown name gives one line in style 0.
void TdlgPreferences::ShowParaStyleSample(const String& name) {
  vleSample->Clear();
  const Integer i = StyleIndexNamed(*FWorkingStyle->ParaStyles, name);
  if (i < 0) {
    vleSample->AddTextItem("Style Not Found " + QuotedName(name) + " paragraph style", 0, 0);
    vleSample->Format();
    return;
  }
  vleSample->AddTextItem("This is a sample of " + QuotedName(name) + " paragraph style", 0, i);
  vleSample->AddTextItem(String("This is some text to see how a paragraph will look using the style selected.  ") +
                             "The style selected has certain attributes as to how it will be displayed.  " +
                             "By changing these attributes one can change the appearance of how the text will "
                             "look.  " +
                             "This could be good or it could be bad, depending upon how you look at it.",
                         0, i);
  vleSample->Format();
}

// ---------------------------------------------------------------------------

void ApplyPreferences(TformQuilloryMain* main, TVLStyle& changedStyles) {
  // Repaints the current entry's editor first. A failed profile save is shown rather than thrown,
  // and the steps after it still run.
  if (TOpenJournal* j = JournalsLoaded ? CurrentJournal : nullptr)
    if (j->EditorWindow) j->EditorWindow->Invalidate();
  try {
    SaveProfile([main](const String& text) {
      if (main) main->SetStatusText(spState, text);
    });
  } catch (const std::exception& e) {
    ShowErrorDisplay("Problem Saving Profile", e);
  }
  // Without a main window, only the repaint and the profile save happen.
  if (!main) return;
  main->ShowBackupTarget();
  main->SetStatusText(spCountdown, CountdownText(Now()));
  // The main sheet takes all three style collections from the working copy. It is then written to
  // StyleFilePath when a path is set, and a failed write is shown.
  if (TVLStyle* sheet = main->QuilloryDefaultStyle) {
    sheet->TextStyles->Assign(changedStyles.TextStyles.get());
    sheet->ParaStyles->Assign(changedStyles.ParaStyles.get());
    sheet->ListStyles->Assign(changedStyles.ListStyles.get());
    try {
      if (!StyleFilePath.empty()) VLStyleSaveINI(*sheet, StyleFilePath, VLStyleSectionName, true);
    } catch (const std::exception& e) {
      ShowErrorDisplay("Save Styles", e);
    }
  }
  // Walks every loaded journal. Only editors whose entry date shows standard styles copy those
  // styles and are laid out again.
  for (TOpenJournal* j = JournalsLoaded ? FirstJournal : nullptr; j; j = j->Next) {
    TformQuilloryEditor* w = j->EditorWindow;
    if (!w || !w->QuilloryStyle) continue;
    if (ShowsStandardStyles(j->EntryDate)) {
      CopyStandardStyles(*w->QuilloryStyle);
      // New styles lay the entry out anew where the user left its view.
      const TVLEditVLData::THoldView still{*w->QuilloryText->EditData()};
      w->QuilloryText->Format();
      w->QuilloryText->Invalidate();
    }
  }
  main->FillStyleBoxes();
  main->SetStatusText(spOwner, JournalOwnerText());
}

void ActionPreferencesExecute(TformQuilloryMain* main) {
  // Does nothing until the dialog exists.
  if (!dlgPreferences) return;
  PauseTimer();
  // The destructor resumes the timer on every exit, including an exception from the dialog.
  struct TResume {
    ~TResume() { ResumeTimer(); }
  } resume;
  // Saves the current entry before the dialog can change styles or settings that affect it.
  if (JournalsLoaded && CurrentJournal) SaveEntry(CurrentJournal, smAuto);
  const Byte startUp = ProfileSettings.StartUpFolder;
  dlgPreferences->ShowModal();
  // The shortcut is synced only when the setting changed; a cancelled dialog restores FSaved, so
  // it does not count as a change.
  if (ProfileSettings.StartUpFolder != startUp) SyncStartUpShortcut(ProfileSettings.StartUpFolder);
  if (main) main->Invalidate();
}
