// The main window's commands, menus and tool bars: date navigation, the
// journal selector, the font and style boxes, the date and time stamps, the
// tree and calendar toggles, help and the tool-bar layout.
#include "app/QYAddJournal.h"
#include "app/QYAutoSave.h"
#include "app/QYEditor.h"
#include "app/QYJournals.h"
#include "app/QYMain.h"
#include "app/QYPrintPreview.h"
#include "app/QYProfile.h"
#include "app/QYStartup.h"
#include "app/QYToolBarLayout.h"
#include "platform/gui/UrgentKey.h"
#include "platform/gui/WindowFocus.h"

#include "actions/VLActionsColor.h"
#include "actions/VLActionsEdit.h"
#include "actions/VLActionsFind.h"
#include "actions/VLActionsFontDlg.h"
#include "actions/VLActionsFontStyle.h"
#include "actions/VLActionsHyperlink.h"
#include "actions/VLActionsInsert.h"
#include "actions/VLActionsList.h"
#include "actions/VLActionsDocument.h"
#include "actions/VLActionsFile.h"
#include "actions/VLActionsPara.h"
#include "actions/VLActionsParaDlg.h"
#include "platform/base/DateTime.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Printers.h"
#include "platform/os/ShellOpen.h"
#include "platform/os/SysPaths.h"
#include "richtext/editor/VellumEdit.h"
#include "richtext/model/VLStyle.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

// The maker's web site, opened by the home-page command and quoted in the message that command
// shows when no browser opens it.
const char* const MakerWebSite = "https://www.brixane.example/quillory";

// While set, the picker and calendar are being set by the program.
bool SettingDateControls = false;

// The current journal, when journals are loaded.
TOpenJournal* Current() { return JournalsLoaded ? CurrentJournal : nullptr; }

// The editor window of the current journal, or nullptr when the journals are not loaded or that
// journal has no window; each handler below tests it before using it.
TformQuilloryEditor* CurrentWindow() { return Current() ? Current()->EditorWindow : nullptr; }

// The setting of a toggled left-column panel, written at once.
void ToggleSetting(bool& setting, const char* key) {
  // The flag in ProfileSettings is flipped before it is stored, so ArrangeLeftColumn, which the
  // toggle commands call next, already sees the new value.
  setting = !setting;
  SetProfileValue(key, pvBoolean, setting);
}

// Clears a flag however a handler ends.
struct TFlagGuard {
  // Sets the flag on construction and clears it on destruction, so an early return or an exception
  // still clears it. Each handler that uses it tests the flag and returns before making a guard,
  // so a guard never finds its flag already set by another.
  explicit TFlagGuard(bool& flag) : Flag(flag) { Flag = true; }
  ~TFlagGuard() { Flag = false; }
  bool& Flag;
};

}  // namespace

// Kind 1 gives the long date, kind 2 the short time, kind 3 both joined by one blank, each framed
// by the star markers. For kind 2 at a quarter past two in the afternoon, with a ShortTimeFormat
// of "hh:nn", the result is "* * *  14:15  * * *".
String DateTimeStampText(int kind, TDateTime moment) {
  String when;
  switch (kind) {
    case 1: when = FormatDateTime(FormatSettings.LongDateFormat, moment); break;
    case 2: when = FormatDateTime(FormatSettings.ShortTimeFormat, moment); break;
    case 3:
      when = FormatDateTime(FormatSettings.LongDateFormat, moment) + " " +
             FormatDateTime(FormatSettings.ShortTimeFormat, moment);
      break;
    // An unknown kind gives an empty string, and InsertStamp inserts nothing when it gets one.
    default: return String();
  }
  return "* * *  " + when + "  * * *";
}

// The caption for the same kinds 1 to 3 as DateTimeStampText; InsertStamp hands it to the editor
// with the stamp's text.
String DateTimeStampCaption(int kind) {
  switch (kind) {
    case 1: return "Date Stamp";
    case 2: return "Time Stamp";
    case 3: return "Date & Time Stamp";
    default: return String();
  }
}

// A null journal gives an empty name. Slashes, backslashes and colons become blanks, so a journal
// named "Home/Work" is offered as "Home Work" followed by a blank and its entry's date.
String SuggestedCopyName(const TOpenJournal* journal) {
  if (!journal) return String();
  String name = journal->JournalName;
  // Characters no file name may hold become blanks.
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ':') c = ' ';
  // Kind 1 is a topic journal, whose entry has no date, so its name is used alone.
  if (journal->JournalKind == 1) return name;
  // The date uses the fixed yyyy-mm-dd pattern rather than the locale's format, so the name never
  // picks up the locale's date separator and names of one journal sort by date.
  return name + " " + FormatDateTime("yyyy-mm-dd", journal->EntryDate);
}

// Unlike the file name, the title keeps the journal name unchanged and writes a dated entry's date
// in the locale's long date format.
String CopyTitle(const TOpenJournal* journal) {
  if (!journal) return String();
  if (journal->JournalKind == 1) return journal->JournalName;
  return FormatDateTime(FormatSettings.LongDateFormat, journal->EntryDate);
}

// Saves the current entry with smAuto and answers true when that works. When it fails, the user is
// asked: Yes answers true, and the caller goes on and drops the unsaved text; No answers false,
// and each caller returns without moving.
bool LeaveCurrentEntry() {
  if (SaveEntry(CurrentJournal, smAuto)) return true;
  // The text is not in the table: leaving would throw it away.
  return MessageBox("This entry could not be saved.\r\nLeave it anyway and lose the changes?",
                    "Entry Not Saved", MB_YESNO | MB_ICONEXCLAMATION) == IDYES;
}

// ---------------------------------------------------------------------------
// Building.

void TformQuilloryMain::BuildCommands() {
  // Wraps a function without arguments into the TNotifyEvent that NewAction takes; the Sender is
  // ignored.
  auto make = [this](const char* name, const char* caption, const char* hint, TShortCut shortcut,
                     std::function<void()> run) {
    return NewAction(name, caption, hint, shortcut, [run](TObject*) { run(); });
  };
  ActionNewJournal = make("ActionNewJournal", "&New Journal", "create a new journal", scNone,
                          [this] { ActionNewJournalExecute(this); });
  // Save and Delete call free functions, so their lambdas capture nothing.
  ActionSave = make("ActionSave", "&Save", "save entry", scCtrl | 'S', [] { ActionSaveExecute(); });
  ActionDelete = make("ActionDelete", "&Delete", "delete entry", scCtrl | 'D', [] { ActionDeleteExecute(); });
  ActionDatePrevious = make("ActionDatePrevious", "Date &Previous", "previous day", scAlt | 'P',
                            [this] { ActionDatePreviousExecute(this); });
  ActionDateToday = make("ActionDateToday", "&Today", "today", scAlt | 'T', [this] { ActionDateTodayExecute(this); });
  ActionDateNext = make("ActionDateNext", "Date &Next", "next day", scAlt | 'N', [this] { ActionDateNextExecute(this); });
  ActionDateStamp = make("ActionDateStamp", "Insert Date Stamp", "insert date stamp", scCtrl | scShift | 'D',
                         [this] { InsertStamp(1); });
  // The Tag holds the same kind number, 1, 2 or 3, that the command passes to InsertStamp.
  ActionDateStamp->Tag = 1;
  ActionTimeStamp = make("ActionTimeStamp", "Insert Time Stamp", "insert time stamp", scCtrl | scShift | 'T',
                         [this] { InsertStamp(2); });
  ActionTimeStamp->Tag = 2;
  ActionDateTimeStamp = make("ActionDateTimeStamp", "Insert Date and Time Stamp", "insert date and time stamp",
                             scCtrl | scShift | 'B', [this] { InsertStamp(3); });
  ActionDateTimeStamp->Tag = 3;
  ActionHideShowEntryTree = make("ActionHideShowEntryTree", "Toggle Entry Tree", "show or hide the entry tree",
                                 scCtrl | scShift | 'E', [this] { ActionHideShowEntryTreeExecute(this); });
  ActionShowHideMonthCalendar =
      make("ActionShowHideMonthCalendar", "Toggle Month &Calendar", "show or hide the month calendar",
           scCtrl | scShift | 'M', [this] { ActionShowHideMonthCalendarExecute(this); });
  ActionEntryTreeFullExpand = make("ActionEntryTreeFullExpand", "Expand All", "expand the entry tree", scNone,
                                   [this] { ActionEntryTreeFullExpandExecute(this); });
  ActionEntryTreeFullCollapse = make("ActionEntryTreeFullCollapse", "Collapse All", "collapse the entry tree",
                                     scNone, [this] { ActionEntryTreeFullCollapseExecute(this); });
  ActionJumpWindow = make("ActionJumpWindow", "Switch Tree and Editor", "switch between the tree and the editor",
                          VK_F5, [this] { ActionJumpWindowExecute(this); });
  ActionPrinterSetupDialog = make("ActionPrinterSetupDialog", "Printer Set&up...", "choose the printer or a PDF file", scNone,
                                  [this] { ActionPrinterSetupDialogExecute(this); });
  // BuildSpelling runs here so that ActionSpell and ActionThesaurus exist before the Tools menu,
  // the standard tool bar and SetJournalCommandsEnabled use them.
  BuildSpelling();
  HelpContents = make("HelpContents", "Quillory &Help", "help", VK_F1, [this] { HelpContentsExecute(this); });
  ActionGotoBrixaneWebSite = make("ActionGotoBrixaneWebSite", "Brixane Home page", "the maker's web site", scNone,
                                  [this] { ActionGotoBrixaneWebSiteExecute(this); });

  // The editing commands act on the focused editor.
  auto editing = [this](TvlAction* a, const char* name) {
    // The name matters later: tool buttons are named "tb" plus this name, and the menu code below
    // finds items by the name of their action.
    a->SetName(name);
    a->SetActionList(ActionList);
    return a;
  };
  // Each editing action is owned by the main window and joined to its action list.
  TvlAction* undo = editing(new TvlActionUndo(this), "vlActionUndo");
  TvlAction* redo = editing(new TvlActionRedo(this), "vlActionRedo");
  TvlAction* cut = editing(new TvlActionCut(this), "vlActionCut");
  TvlAction* copy = editing(new TvlActionCopy(this), "vlActionCopy");
  TvlAction* paste = editing(new TvlActionPaste(this), "vlActionPaste");
  TvlAction* selectAll = editing(new TvlActionSelectAll(this), "vlActionSelectAll");
  TvlAction* find = editing(new TvlActionFind(this), "vlActionFind");
  TvlAction* findNext = editing(new TvlActionFindNext(this), "vlActionFindNext");
  TvlAction* replace = editing(new TvlActionReplace(this), "vlActionReplace");
  TvlAction* bold = editing(new TvlActionFontBold(this), "vlActionFontBold");
  TvlAction* italic = editing(new TvlActionFontItalic(this), "vlActionFontItalic");
  TvlAction* underline = editing(new TvlActionFontUnderline(this), "vlActionFontUnderline");
  TvlAction* strike = editing(new TvlActionFontStrikeout(this), "vlActionFontStrikeout");
  TvlAction* color = editing(new TvlActionFontColor(this), "vlActionFontColor");
  TvlAction* left = editing(new TvlActionAlignLeft(this), "vlActionAlignLeft");
  TvlAction* center = editing(new TvlActionAlignCenter(this), "vlActionAlignCenter");
  TvlAction* right = editing(new TvlActionAlignRight(this), "vlActionAlignRight");
  TvlAction* justify = editing(new TvlActionAlignJustify(this), "vlActionAlignJustify");
  TvlAction* indentInc = editing(new TvlActionIndentInc(this), "vlActionIndentInc");
  TvlAction* indentDec = editing(new TvlActionIndentDec(this), "vlActionIndentDec");
  // The desktop's usual keys. The editor answers its own editing keys
  // (Ctrl+Z, Ctrl+C, …) while it has the focus; the menus name them all.
  undo->SetShortCut(scCtrl | 'Z');
  redo->SetShortCut(scCtrl | 'Y');
  // Ctrl+Shift+Z is a second key for Redo, beside Ctrl+Y.
  redo->SetSecondaryShortCuts({scCtrl | scShift | 'Z'});
  cut->SetShortCut(scCtrl | 'X');
  copy->SetShortCut(scCtrl | 'C');
  paste->SetShortCut(scCtrl | 'V');
  selectAll->SetShortCut(scCtrl | 'A');
  find->SetShortCut(scCtrl | 'F');
  findNext->SetShortCut(VK_F3);
  bold->SetShortCut(scCtrl | 'B');
  italic->SetShortCut(scCtrl | 'I');
  underline->SetShortCut(scCtrl | 'U');
  // Captions whose letters would repeat another's in the same menu.
  replace->SetCaption("R&eplace...");
  color->SetCaption("Text C&olor...");
  indentInc->SetCaption("I&ncrease Indent");

  // --- menus
  MainMenu = new TMainMenu(this);
  MainMenu->SetName("MainMenu");
  // Makes a submenu with the caption given, adds it under parent and answers it so that items can
  // be filled in.
  auto menu = [](TMenuItem* parent, const char* caption) {
    auto* m = new TMenuItem(nullptr);
    m->SetCaption(caption);
    parent->Add(m);
    return m;
  };
  // A nullptr entry becomes a "-" separator. Any other entry is bound to its action, which
  // supplies the item's caption, key and enabled state.
  auto items = [this](TMenuItem* parent, std::initializer_list<TBasicAction*> actions) {
    for (TBasicAction* a : actions) {
      auto* m = new TMenuItem(nullptr);
      if (a) m->SetAction(a);
      else m->SetCaption("-");
      parent->Add(m);
      // The lock's item is heard however busy the program is, as its key.
      if (a == ActionLock) ClickRunsUrgentKey(m);
    }
  };
  // The top-level menus are found again further down by their exact captions ("&File", "&Insert",
  // "Fo&rmat"), so a caption changed here has to change in those lookups too.
  TMenuItem* root = MainMenu->Items();
  // Save a Copy is inserted later at index 3 of this menu, so that it lands after New Journal,
  // Save and Delete; a change to this order moves it.
  items(menu(root, "&File"), {ActionNewJournal, ActionSave, ActionDelete, nullptr, ActionPrinterSetupDialog,
                              nullptr, ActionToggleReadOnly, ActionChangePassword, ActionHide, ActionLock, nullptr,
                              ActionExit});
  // Paste Special appears only in the Edit menu, not on the pop-up menu or the tool bars.
  TvlAction* pasteSpecial = editing(new TvlActionPasteSpecial(this), "vlActionPasteSpecial");
  items(menu(root, "&Edit"), {undo, redo, nullptr, cut, copy, paste, pasteSpecial, selectAll, nullptr, find, findNext,
                              replace});
  // Alt+O is the cover's Open and Alt+T the Today command: the menus that
  // would take those letters use others.
  {
    // The Format menu: the dialogs first, then colours, then the single
    // commands grouped so that no two items of one menu share a letter.
    TvlAction* fontDialog = editing(new TvlActionFontEx(this), "vlActionFontEx");
    TvlAction* paragraph = editing(new TvlActionParagraph(this), "vlActionParagraph");
    TvlAction* borders = editing(new TvlActionParaBorder(this), "vlActionParaBorder");
    TvlAction* backColor = editing(new TvlActionFontBackColor(this), "vlActionFontBackColor");
    TvlAction* paraColor = editing(new TvlActionParaColor(this), "vlActionParaColor");
    TvlAction* allCaps = editing(new TvlActionFontAllCaps(this), "vlActionFontAllCaps");
    TvlAction* overline = editing(new TvlActionFontOverline(this), "vlActionFontOverline");
    TvlAction* grow = editing(new TvlActionFontGrow(this), "vlActionFontGrow");
    TvlAction* shrink = editing(new TvlActionFontShrink(this), "vlActionFontShrink");
    TvlAction* growPoint = editing(new TvlActionFontGrowOnePoint(this), "vlActionFontGrowOnePoint");
    TvlAction* shrinkPoint = editing(new TvlActionFontShrinkOnePoint(this), "vlActionFontShrinkOnePoint");
    TvlAction* single = editing(new TvlActionLineSpacing100(this), "vlActionLineSpacing100");
    TvlAction* oneHalf = editing(new TvlActionLineSpacing150(this), "vlActionLineSpacing150");
    TvlAction* twice = editing(new TvlActionLineSpacing200(this), "vlActionLineSpacing200");
    TvlAction* wordWrap = editing(new TvlActionWordWrap(this), "vlActionWordWrap");
    paraColor->SetCaption("Paragraph Back&ground Color...");
    // This caption is what the later blocks search for to add lists, the fill colour and the
    // read-only flags.
    TMenuItem* format = menu(root, "Fo&rmat");
    // The trailing nullptr makes a separator between the colour commands and the submenus that
    // follow.
    items(format, {fontDialog, paragraph, borders, nullptr, color, backColor, paraColor, nullptr});
    items(menu(format, "Font St&yle"), {bold, italic, underline, strike, allCaps, overline});
    items(menu(format, "Font Si&ze"), {grow, shrink, growPoint, shrinkPoint});
    items(menu(format, "&Alignment"), {left, right, center, justify});
    items(menu(format, "Line Spa&cing"), {single, oneHalf, twice});
    items(format, {nullptr, indentInc, indentDec, wordWrap});
  }
  // Holds only the stamps for now; the file, picture, line, link, page-break and symbol items are
  // appended further down.
  items(menu(root, "&Insert"), {ActionDateStamp, ActionTimeStamp, ActionDateTimeStamp});
  items(menu(root, "&Date"), {ActionDatePrevious, ActionDateToday, ActionDateNext});
  items(menu(root, "&View"), {ActionHideShowEntryTree, ActionShowHideMonthCalendar, ActionEntryTreeFullExpand,
                              ActionEntryTreeFullCollapse, ActionJumpWindow, nullptr, ShowActivityDisplayWindow});
  // BuildOptionsCommands, called after the menu bar is set, adds its commands to this menu.
  items(menu(root, "Tool&s"), {ActionSpell, ActionThesaurus, ActionSpellSetup});
  items(menu(root, "&Help"), {HelpContents, ActionGotoBrixaneWebSite, nullptr, ActionAbout});
  // Links, pictures, lines, page breaks, lists and the background: groups of
  // the Insert and Format menus, and buttons on the format bar.
  TvlAction* link = editing(new TvlActionInsertHyperlink(this), "vlActionInsertHyperlink");
  TvlAction* picture = editing(new TvlActionInsertPicture(this), "vlActionInsertPicture");
  TvlAction* bullets = editing(new TvlActionParaBullets(this), "vlActionParaBullets");
  TvlAction* numbering = editing(new TvlActionParaNumbering(this), "vlActionParaNumbering");
  {
    TvlAction* file = editing(new TvlActionInsertFile(this), "vlActionInsertFile");
    TvlAction* line = editing(new TvlActionInsertHLine(this), "vlActionInsertHLine");
    TvlAction* pageBreak = editing(new TvlActionInsertPageBreak(this), "vlActionInsertPageBreak");
    TvlAction* removeBreak = editing(new TvlActionRemovePageBreak(this), "vlActionRemovePageBreak");
    link->SetShortCut(scCtrl | 'K');
    TvlAction* background = editing(new TvlActionColor(this), "vlActionColor");
    TvlAction* properties = editing(new TvlActionItemProperties(this), "vlActionItemProperties");
    TvlAction* backgroundDialog = editing(new TvlActionBackground(this), "vlActionBackground");
    // An entry leaves the program as a copy: a web page, RTF, text, or a
    // format of the installed document converter.
    auto* exportCopy = static_cast<TvlActionExport*>(editing(new TvlActionExport(this), "vlActionExport"));
    // The formats offered are a web page with or without CSS, RTF, ANSI or Unicode text, and the
    // formats of the installed document converter.
    exportCopy->Filter = {ffeHTMLCSS, ffeHTML, ffeRTF, ffeTextANSI, ffeTextUnicode, ffeOfficeConverters};
    exportCopy->SetCaption("Save a Copy of This &Entry...");
    // The copy is offered as "<journal> <yyyy-mm-dd>" in the user's Documents,
    // titled (a web page, a book) by the entry's date as its window is.
    ActionList->OnExecute = [exportCopy](TBasicAction* a, bool&) {
      if (a != exportCopy || !Current()) return;
      exportCopy->FileName = SuggestedCopyName(Current());
      exportCopy->FileTitle = CopyTitle(Current());
      exportCopy->InitialDir = GetDocumentsFolder();
    };
    // Access letters that Bold, Increase Indent, Align Center, Paragraph and
    // the text and paragraph background colours hold.
    bullets->SetCaption("Bulle&ts");
    numbering->SetCaption("Nu&mbering");
    background->SetCaption("Backgro&und Color...");
    backgroundDialog->SetCaption("Background Imag&e...");
    properties->SetCaption("Ob&ject Properties...");
    // The top-level menus are matched by caption; each matching menu gets its additions once.
    for (int i = 0; i < root->Count(); ++i) {
      TMenuItem* m = root->Items(i);
      // Appended after the stamps, behind a separator, so the Insert menu begins with the three
      // stamps.
      if (m->GetCaption() == "&Insert") items(m, {nullptr, file, picture, line, link, nullptr, pageBreak, removeBreak});
      if (m->GetCaption() == "&File") {
        auto* item = new TMenuItem(nullptr);
        item->SetAction(exportCopy);
        // Index 3 counts from 0: New Journal, Save and Delete stay above the copy command.
        m->Insert(3, item);  // after New, Save and Delete
      }
      // Appended after Word Wrap, at the end of the Format menu.
      if (m->GetCaption() == "Fo&rmat") items(m, {nullptr, bullets, numbering, nullptr, background, backgroundDialog, properties});
    }
  }
  {
    // The list gallery follows the Bullets and Numbering toggles on the
    // Format menu; B is Borders' letter there.
    TvlAction* gallery = editing(new TvlActionParaList(this), "vlActionParaList");
    // Bulleted and numbered lists share a gallery dialog, inserted after the Numbering item.
    gallery->SetCaption("Bu&llets and Numbering...");
    // Looks for the Format menu, then for the item whose action is Numbering, and inserts the
    // gallery right after it; if Numbering is not found, nothing is added.
    for (int i = 0; i < root->Count(); ++i) {
      TMenuItem* format = root->Items(i);
      if (format->GetCaption() != "Fo&rmat") continue;
      for (int j = 0; j < format->Count(); ++j)
        if (format->Items(j)->GetAction() == numbering) {
          auto* item = new TMenuItem(nullptr);
          item->SetAction(gallery);
          format->Insert(j + 1, item);
          break;
        }
    }
  }
  // A symbol goes in after the link among the inserted things; the fill
  // colour after the paragraph's background colour.
  {
    TvlAction* symbol = editing(new TvlActionInsertSymbol(this), "vlActionInsertSymbol");
    TvlAction* fill = editing(new TvlActionFillColor(this), "vlActionFillColor");
    fill->SetCaption("F&ill Color...");
    // Inserts a after the first item whose action has the given name. When no item matches,
    // nothing is inserted and no error is raised.
    auto after = [](TMenuItem* m, const char* name, TBasicAction* a) {
      for (int i = 0; i < m->Count(); ++i)
        if (m->Items(i)->GetAction() && m->Items(i)->GetAction()->GetName() == name) {
          auto* item = new TMenuItem(nullptr);
          item->SetAction(a);
          m->Insert(i + 1, item);
          return;
        }
    };
    for (int i = 0; i < root->Count(); ++i) {
      if (root->Items(i)->GetCaption() == "&Insert") after(root->Items(i), "vlActionInsertHyperlink", symbol);
      if (root->Items(i)->GetCaption() == "Fo&rmat") after(root->Items(i), "vlActionParaColor", fill);
    }
  }
  // Greyed in a read-only entry, each saying why when its key is pressed
  // there all the same: the format commands, Undo and Redo.
  std::function<void(TMenuItem*)> inPlace = [&inPlace](TMenuItem* m) {
    // Goes down into submenus (Font Style, Font Size, Alignment, Line Spacing) and marks each leaf
    // item. Items whose action is not a TvlAction, such as separators, are skipped by the
    // dynamic_cast.
    for (int k = 0; k < m->Count(); ++k)
      if (m->Items(k)->Count() > 0) {
        inPlace(m->Items(k));
      } else if (auto* a = dynamic_cast<TvlAction*>(m->Items(k)->GetAction())) {
        // Runs after the lists, fill colour and background commands were added to Format, so they
        // are marked too; an item added to Format after this point would not be.
        a->ChangesDocument = true;
        a->ChangesInPlace = true;
      }
  };
  for (int i = 0; i < root->Count(); ++i)
    if (root->Items(i)->GetCaption() == "Fo&rmat") inPlace(root->Items(i));
  // Undo and Redo sit in the Edit menu, which the walk above does not visit, so they are marked
  // here.
  for (TvlAction* a : {undo, redo}) {
    a->ChangesDocument = true;
    a->ChangesInPlace = true;
  }
  // The menu bar is set before BuildOptionsCommands runs, and after the read-only marking, so the
  // commands it adds are not marked.
  SetMenu(MainMenu);
  BuildOptionsCommands();

  // The editors' context menu: clipboard, the three font styles, the stamps and the read-only
  // toggle.
  PopupMenu1 = new TPopupMenu(this);
  PopupMenu1->SetName("PopupMenu1");
  items(PopupMenu1->Items(), {cut, copy, paste, nullptr, bold, italic, underline, nullptr, ActionDateStamp,
                              ActionTimeStamp, ActionDateTimeStamp, nullptr, ActionToggleReadOnly});

  // --- tool bars
  auto bar = [this](const char* name) {
    auto* b = new TToolBar(this);
    b->SetName(name);
    b->SetParent(ControlBar);
    b->SetShowCaptions(true);
    return b;
  };
  // Buttons are named "tb" plus their action's name; those names are what a saved layout lists as
  // hidden items. Separators get no name, so the layout code skips them.
  auto buttons = [this](TToolBar* b, std::initializer_list<TBasicAction*> actions) {
    for (TBasicAction* a : actions) {
      auto* button = new TToolButton(this);
      if (a) {
        button->SetName(String("tb") + a->GetName());
        button->SetAction(a);
        // Like the menu item, the lock's button is heard however busy the program is.
        if (a == ActionLock) ClickRunsUrgentKey(button);
      } else {
        button->SetStyle(tbsSeparator);
      }
      button->SetParent(b);
    }
  };
  tbStandard = bar("tbStandard");
  buttons(tbStandard, {ActionNewJournal, ActionSave, ActionDelete, nullptr, undo, redo, nullptr, cut, copy, paste,
                       nullptr, ActionSpell, ActionLock});

  tbFormat = bar("tbFormat");
  tbFontName = new TComboBox(this);
  tbFontName->SetName("tbFontName");
  // With an edit field: it shows the caret's font also when that font is
  // not installed and so has no line in the list.
  tbFontName->SetStyle(csDropDown);
  // The list is sorted and filled from the fonts installed on the screen.
  tbFontName->SetSorted(true);
  tbFontName->Items().Assign(&Screen->Fonts());
  tbFontName->SetWidth(170);
  tbFontName->SetParent(tbFormat);
  // Only a pick from the list applies a font; tbFontNameClick also needs an item index of 0 or
  // more, so a typed name does nothing.
  tbFontName->OnSelect = [this](TObject* s) { tbFontNameClick(s); };
  tbFontSize = new TEdit(this);
  tbFontSize->SetName("tbFontSize");
  // "11" matches the default of ChosenFontSize and the up-down's starting position.
  tbFontSize->SetText("11");
  tbFontSize->SetWidth(40);
  tbFontSize->SetParent(tbFormat);
  // Enter applies the size and clears the key, so the edit does not handle it further. Any key
  // other than a digit or backspace is dropped; tbFontSizeApply still checks the number's range.
  tbFontSize->OnKeyPress = [this](TObject*, char16_t& key) {
    if (key == '\r') {
      tbFontSizeApply();
      key = 0;
      // The size is set: typing goes on in the text.
      if (TformQuilloryEditor* w = CurrentWindow()) w->FocusEditor();
    } else if (!(key >= '0' && key <= '9') && key != '\b') {
      key = 0;
    }
  };
  // Leaving the field applies what was typed in it.
  tbFontSize->OnExit = [this](TObject*) { tbFontSizeApply(); };
  tbFontSize->OnClick = [this](TObject*) { tbFontSizeApply(); };
  tbUpDownFontSize = new TUpDown(this);
  tbUpDownFontSize->SetName("tbUpDownFontSize");
  // The range 1 to 250 is the same that tbFontSizeApply accepts.
  tbUpDownFontSize->SetMin(1);
  tbUpDownFontSize->SetMax(250);
  tbUpDownFontSize->SetPosition(11);
  tbUpDownFontSize->SetParent(tbFormat);
  // The up-down writes its position into tbFontSize, and its OnClick then applies that text.
  tbUpDownFontSize->SetAssociate(tbFontSize);
  tbUpDownFontSize->OnClick = [this](TObject*, TUDBtnType) { tbFontSizeApply(); };
  cbTextStyles = new TComboBox(this);
  cbTextStyles->SetName("cbTextStyles");
  // A list the user cannot type in: a style is applied by its name, so only names from the sheet
  // can be chosen.
  cbTextStyles->SetStyle(csDropDownList);
  cbTextStyles->SetWidth(170);
  cbTextStyles->SetParent(tbFormat);
  cbTextStyles->OnSelect = [this](TObject* s) { cbTextStylesClick(s); };
  cbParagraphStyles = new TComboBox(this);
  cbParagraphStyles->SetName("cbParagraphStyles");
  cbParagraphStyles->SetStyle(csDropDownList);
  cbParagraphStyles->SetWidth(170);
  cbParagraphStyles->SetParent(tbFormat);
  cbParagraphStyles->OnSelect = [this](TObject* s) { cbParagraphStylesClick(s); };
  buttons(tbFormat, {bold, italic, underline, nullptr, left, center, right, nullptr, ActionDateStamp,
                     ActionTimeStamp, ActionDateTimeStamp});

  // A second call appends to the same bar after the stamps: lists, then picture and link.
  buttons(tbFormat, {nullptr, bullets, numbering, nullptr, picture, link});
  tbDates = bar("tbDates");
  buttons(tbDates, {ActionDatePrevious, ActionDateToday, ActionDateNext});
  QuilloryDate = new TDateTimePicker(this);
  QuilloryDate->SetName("QuilloryDate");
  // The picker shows the long date format.
  QuilloryDate->SetDateFormat(dfLong);
  QuilloryDate->SetWidth(230);
  QuilloryDate->SetParent(tbDates);
  // OnChange also fires when the program sets the date; the SettingDateControls flag lets
  // QuilloryDateChange ignore those changes.
  QuilloryDate->OnChange = [this](TObject* s) { QuilloryDateChange(s); };
  cbSelectJournal = new TComboBox(this);
  cbSelectJournal->SetName("cbSelectJournal");
  cbSelectJournal->SetStyle(csDropDownList);
  cbSelectJournal->SetWidth(200);
  cbSelectJournal->SetParent(tbDates);
  cbSelectJournal->OnSelect = [this](TObject* s) { cbSelectJournalClick(s); };

  // MonthCalendar is dereferenced here, so it has to exist before BuildCommands runs.
  MonthCalendar->OnDblClick = [this](TObject* s) { MonthCalendarDblClick(s); };
  // The find, print and table commands add their menu items and buttons first, so that
  // ArrangeToolBars lays out the bars with all their buttons.
  BuildFindAndPrintCommands();
  BuildTableCommands();
  ArrangeToolBars();

  // These hooks let other code save or load the layout file through this window.
  AppHooks().SaveToolBarLayout = [this](const String& file) {
    SaveToolBarLayoutFile(file, CurrentToolBarLayout(this));
  };
  AppHooks().LoadToolBarLayout = [this](const String& file) {
    TToolBarLayout layout;
    // The file is read into layout with the default layout passed beside it, and the result is
    // applied to this window.
    LoadToolBarLayoutFile(file, DefaultToolBarLayout(), layout);
    ApplyToolBarLayout(this, layout);
  };
}

// ---------------------------------------------------------------------------
// Tool-bar layout.

namespace {
// The bars in a fixed order: standard, format, dates. Every caller dereferences them, so they must
// exist.
std::vector<TToolBar*> Bars(TformQuilloryMain* main) { return {main->tbStandard, main->tbFormat, main->tbDates}; }
}  // namespace

// All three bars visible, in that order, with no hidden buttons.
TToolBarLayout DefaultToolBarLayout() {
  return {{{"tbStandard", true, {}}, {"tbFormat", true, {}}, {"tbDates", true, {}}}};
}

// The bars are sorted by their current Top, so the saved order is the order on screen; stable_sort
// keeps the fixed order for equal tops. Only named controls are recorded as hidden.
TToolBarLayout CurrentToolBarLayout(TformQuilloryMain* main) {
  std::vector<TToolBar*> bars = Bars(main);
  std::stable_sort(bars.begin(), bars.end(), [](TToolBar* a, TToolBar* b) { return a->GetTop() < b->GetTop(); });
  TToolBarLayout layout;
  for (TToolBar* b : bars) {
    TToolBarLayoutBar entry{b->GetName(), b->GetVisible(), {}};
    for (int i = 0; i < b->ControlCount(); ++i) {
      TControl* c = b->Controls(i);
      if (!c->GetVisible() && !c->GetName().empty()) entry.HiddenItems.push_back(c->GetName());
    }
    layout.Bars.push_back(entry);
  }
  return layout;
}

// Each bar of the layout is found by name, and names that match no bar are ignored. Tops are
// handed out in the layout's order, and a hidden bar adds no height. With dates (25 high),
// standard (30) and format (28), all visible, they get tops 0, 25 and 55, and ArrangeToolBars then
// stacks them in that order.
void ApplyToolBarLayout(TformQuilloryMain* main, const TToolBarLayout& layout) {
  int top = 0;
  for (const TToolBarLayoutBar& entry : layout.Bars) {
    for (TToolBar* b : Bars(main)) {
      if (b->GetName() != entry.Name) continue;
      b->SetVisible(entry.Visible);
      for (int i = 0; i < b->ControlCount(); ++i) {
        TControl* c = b->Controls(i);
        if (c->GetName().empty()) continue;
        c->SetVisible(std::find(entry.HiddenItems.begin(), entry.HiddenItems.end(), c->GetName()) ==
                      entry.HiddenItems.end());
      }
      // The bar is unaligned before its Top is set, because an alTop control is placed by its
      // parent and a Top set while aligned would not hold.
      b->SetAlign(alNone);
      b->SetTop(top);
      top += b->GetVisible() ? b->GetHeight() : 0;
    }
  }
  main->ArrangeToolBars();
}

// Sorts by Top, then puts each bar at the full width of ControlBar, one under the other from 0,
// where a hidden bar takes no height. Setting alTop afterwards, in that order, lets the parent
// keep the stack. With visible heights 30 and 26 and one hidden bar, ControlBar becomes 56 high;
// with all bars hidden it is 1, never 0.
void TformQuilloryMain::ArrangeToolBars() {
  std::vector<TToolBar*> bars = Bars(this);
  std::stable_sort(bars.begin(), bars.end(), [](TToolBar* a, TToolBar* b) { return a->GetTop() < b->GetTop(); });
  int top = 0;
  for (TToolBar* b : bars) {
    b->SetAlign(alNone);
    b->SetBounds(0, top, ControlBar->GetWidth(), b->GetHeight());
    if (b->GetVisible()) top += b->GetHeight();
  }
  for (TToolBar* b : bars) b->SetAlign(alTop);
  ControlBar->SetHeight(std::max(top, 1));
}

// ---------------------------------------------------------------------------
// Journals and dates.

void TformQuilloryMain::ActionNewJournalExecute(TObject*) {
  // Without the dialog the command does nothing.
  if (!dlgAddJournal) return;
  // The timer is paused while the modal dialog is up and resumed after it closes.
  PauseTimer();
  // The current entry is saved before the dialog opens; the result of the save is not checked.
  SaveEntry(CurrentJournal, smAuto);
  const bool ok = dlgAddJournal->ShowModal() == mrOk;
  const String name = ok ? dlgAddJournal->eJournalName->GetText() : String();
  const Byte kind = dlgAddJournal->cbJournalType->GetItemIndex() == 1 ? 1 : 0;
  // NewJournal is called even on Cancel; its last argument is false then, and also when the name
  // is empty.
  NewJournal(name, kind, ok && !name.empty());
  ResumeTimer();
}

// shown is true only when the window already holds the stored, unmodified, fully read and
// undamaged entry of the same stored date. Only then is the load skipped; otherwise the caret is
// kept for the entry left, and the date is loaded.
void ShowJournalEntry(TOpenJournal* j, TDateTime date) {
  const bool shown = !j->Document->Modified && j->EntryStored && !j->EntryUnread && !j->EntryDamaged &&
                     StoredEntryDate(j, j->EntryDate) == StoredEntryDate(j, date);
  CurrentJournal = j;
  if (!shown) {
    KeepCaretPlace(j);
    LoadEntry(j, date);
  }
  if (j->EditorWindow) j->EditorWindow->BringToFront();
}

// Nothing happens when the journals are closed or the user chooses to stay on an unsaved entry; an
// ID that FindOrOpenJournal cannot find also leaves things as they are, after the save.
void TformQuilloryMain::GoToJournalDate(Integer journalID, TDateTime date) {
  if (!JournalsLoaded || !LeaveCurrentEntry()) return;
  if (TOpenJournal* j = FindOrOpenJournal(journalID)) ShowJournalEntry(j, date);
}

namespace {
// Shared by Previous, Today, Next and the calendar's double-click. It stops when there is no
// current journal or the user chooses to stay.
void MoveCurrentTo(TDateTime date) {
  TOpenJournal* j = Current();
  if (!j || !LeaveCurrentEntry()) return;
  // The day left has its caret back when it is shown again.
  KeepCaretPlace(j);
  LoadEntry(j, date);
}
}  // namespace

void TformQuilloryMain::ActionDatePreviousExecute(TObject*) {
  // floor drops the time of day before one day is taken off: an EntryDate of 45000.75 becomes
  // 45000, then 44999.
  if (Current()) MoveCurrentTo(std::floor(CurrentJournal->EntryDate) - 1);
}

// Unlike Previous and Next, it does not test Current() itself; MoveCurrentTo does.
void TformQuilloryMain::ActionDateTodayExecute(TObject*) { MoveCurrentTo(std::floor(Date())); }

void TformQuilloryMain::ActionDateNextExecute(TObject*) {
  if (Current()) MoveCurrentTo(std::floor(CurrentJournal->EntryDate) + 1);
}

// Changes made by the program are ignored, and so is a pick of the day already shown, which would
// only reload the same entry.
void TformQuilloryMain::QuilloryDateChange(TObject*) {
  if (SettingDateControls || !Current()) return;
  const TDateTime picked = std::floor(QuilloryDate->GetDate());
  if (picked == std::floor(CurrentJournal->EntryDate)) return;
  TOpenJournal* j = CurrentJournal;
  if (!LeaveCurrentEntry()) {
    // Staying: the picker shows the entry's date again.
    TFlagGuard guard(SettingDateControls);
    QuilloryDate->SetDate(j->EntryDate);
    return;
  }
  // The caret is kept for the entry left, so it comes back when that day is shown again.
  KeepCaretPlace(j);
  LoadEntry(j, picked);
}

void TformQuilloryMain::MonthCalendarDblClick(TObject*) { MoveCurrentTo(std::floor(MonthCalendar->GetDate())); }

void TformQuilloryMain::cbSelectJournalClick(TObject*) {
  // The index maps into SelectJournalLines, whose second element is the journal's ID; -1 or an
  // index past its end is ignored.
  const int index = cbSelectJournal->GetItemIndex();
  if (index < 0 || index >= static_cast<int>(SelectJournalLines.size())) return;
  const Integer id = SelectJournalLines[static_cast<size_t>(index)].second;
  if (!JournalsLoaded || !LeaveCurrentEntry()) return;
  // The journal opens at its own EntryDate, the day it last showed, not at the date of the journal
  // left.
  if (TOpenJournal* j = FindOrOpenJournal(id)) ShowJournalEntry(j, j->EntryDate);
  // The keys go back to the caret, as after Open, also once the list the
  // choice was made in has closed.
  FocusAfterPopups([] {
    if (TformQuilloryEditor* w = JournalsLoaded ? CurrentEditorWindow() : nullptr) w->FocusCaret();
  });
}

// ---------------------------------------------------------------------------
// Stamps, fonts and styles.

bool TformQuilloryMain::TellReadOnlyStampKey(TShortCut key) {
  // Only a read-only entry in a window counts, and scNone never matches a stamp's key.
  TformQuilloryEditor* w = JournalsLoaded ? CurrentWindow() : nullptr;
  if (!w || !w->ReadOnly() || key == scNone) return false;
  for (TAction* a : {ActionDateStamp, ActionTimeStamp, ActionDateTimeStamp})
    if (a && a->GetShortCut() == key) {
      TellReadOnly();
      return true;
    }
  return false;
}

bool TformQuilloryMain::TellReadOnlyCommandKey(TShortCut key) {
  // The greyed commands of the action list are tried first, then the stamps.
  return TellReadOnlyKey(ActionList, key) || TellReadOnlyStampKey(key);
}

// The moment is taken when the command runs. With no window, a read-only entry or an unknown kind,
// nothing goes in.
void TformQuilloryMain::InsertStamp(int kind) {
  if (!JournalsLoaded) return;
  TformQuilloryEditor* w = CurrentWindow();
  const String text = DateTimeStampText(kind, Now());
  if (!w || w->ReadOnly() || text.empty()) return;
  w->InsertStamp(text, DateTimeStampCaption(kind));
}

void TformQuilloryMain::tbFontNameClick(TObject*) {
  // Changes made while the style controls are being written are ignored, and the guard keeps the
  // apply and focus steps below from running this again.
  if (UpdatingStyleControls) return;
  TFlagGuard guard(UpdatingStyleControls);
  TformQuilloryEditor* w = CurrentWindow();
  if (tbFontName->GetItemIndex() >= 0 && w) {
    // ChosenFontName is set before ApplyChosenFont reads it, with ConvertFontName telling the
    // editor to change only the font name.
    ChosenFontName = tbFontName->Items()[tbFontName->GetItemIndex()];
    w->ApplyChosenFont(ConvertFontName);
  }
  // The focus goes back to the editor even when no font was chosen.
  if (w) w->FocusEditor();
}

void TformQuilloryMain::tbFontSizeApply() {
  if (UpdatingStyleControls) return;
  TFlagGuard guard(UpdatingStyleControls);
  const String text = tbFontSize->GetText();
  // Text that is not a number gives 0. "0", "300" and an empty field are refused and
  // ChosenFontSize keeps its value; "12" sets it to 12 and applies it.
  const Integer size = StrToIntDef(text, 0);
  // A size of 0 would make text that cannot be seen.
  if (text.empty() || size < 1 || size > 250) return;
  ChosenFontSize = size;
  if (TformQuilloryEditor* w = CurrentWindow()) w->ApplyChosenFont(ConvertFontSize);
}

// The style is applied by its name in the list; when the window has no style of that name, a
// message is shown.
void TformQuilloryMain::cbTextStylesClick(TObject*) {
  if (UpdatingStyleControls) return;
  TFlagGuard guard(UpdatingStyleControls);
  TformQuilloryEditor* w = CurrentWindow();
  if (cbTextStyles->GetItemIndex() >= 0 && w) {
    if (!w->ApplyTextStyleNamed(cbTextStyles->Items()[cbTextStyles->GetItemIndex()]))
      MessageBox("StyleNotFound", "Quillory", MB_OK);
  }
  // Even when nothing was applied, the editor gets the focus back and its window comes to the
  // front.
  if (w) {
    w->FocusEditor();
    w->BringToFront();
  }
}

void TformQuilloryMain::cbParagraphStylesClick(TObject*) {
  if (UpdatingStyleControls) return;
  TFlagGuard guard(UpdatingStyleControls);
  TformQuilloryEditor* w = CurrentWindow();
  if (cbParagraphStyles->GetItemIndex() >= 0 && w) {
    if (!w->ApplyParaStyleNamed(cbParagraphStyles->Items()[cbParagraphStyles->GetItemIndex()]))
      MessageBox("Style Not Found", "Quillory", MB_OK);
  }
  if (w) {
    w->FocusEditor();
    w->BringToFront();
  }
}

// Both boxes are cleared first, so they stay empty when there is no window or style sheet. Only
// the styles marked Standard are listed, in the sheet's order.
void TformQuilloryMain::FillStyleBoxes() {
  // Also while the journals are being loaded: each load fills them.
  TformQuilloryEditor* w = CurrentJournal ? CurrentJournal->EditorWindow : nullptr;
  cbTextStyles->Items().Clear();
  cbParagraphStyles->Items().Clear();
  if (!w || !w->QuilloryStyle) return;
  TVLStyle& sheet = *w->QuilloryStyle;
  for (Integer i = 0; i < sheet.TextStyles->Count(); ++i)
    if (sheet.TextStyles->Items(i)->Standard) cbTextStyles->Items().Add(sheet.TextStyles->Items(i)->StyleName);
  for (Integer i = 0; i < sheet.ParaStyles->Count(); ++i)
    if (sheet.ParaStyles->Items(i)->Standard) cbParagraphStyles->Items().Add(sheet.ParaStyles->Items(i)->StyleName);
  cbTextStyles->Refresh();
  cbParagraphStyles->Refresh();
}

// ---------------------------------------------------------------------------
// Left column, focus, spelling, printer, help.

namespace {
// The entries narrowed or widened by the left column: a view whose caret
// lies out of sight, in the entry's text or in a cell at any depth, stays
// where the user took it (a view showing its caret keeps it shown, as in
// any narrower window).
class TColumnViews {
public:
  // Records each loaded editor whose caret is out of sight, with its scroll offsets, and holds its
  // view while this object lives. The toggle commands make it before the layout change and drop it
  // after.
  TColumnViews() {
    for (TOpenJournal* j = JournalsLoaded ? FirstJournal : nullptr; j; j = j->Next)
      if (TformQuilloryEditor* w = j->EditorWindow; w && !CaretShown(w->QuilloryText)) {
        TVLEditVLData& d = *w->QuilloryText->EditData();
        FViews.push_back({w->QuilloryText, TPoint(d.GetHOffset(), d.GetVOffset()),
                          std::make_unique<TVLEditVLData::THoldView>(d)});
      }
  }
  // ProcessMessages lets the new width take effect, then each recorded view is scrolled back where
  // its offsets moved. The hold objects are released only after this body, when FViews is
  // destroyed.
  ~TColumnViews() {
    if (FViews.empty()) return;
    // The entries take their new width once the layout has run.
    Application->ProcessMessages();
    for (TView& v : FViews) {
      TVLEditVLData& d = *v.Editor->EditData();
      if (d.GetHOffset() != v.At.X) v.Editor->HScrollTo(v.At.X);
      if (d.GetVOffset() != v.At.Y) v.Editor->ScrollTo(v.At.Y);
    }
  }

private:
  // The caret point of the innermost editor, which may be a cell, is mapped into the outer
  // editor's client area. It counts as shown when x lies in [0, width) and the caret's height
  // reaches into [0, height): a caret 16 high at y = -10 ends at 6, so it counts as shown.
  static bool CaretShown(TCustomVellumEdit* root) {
    TCustomVellumEdit* inner = root->GetInnermostEditor();
    TPoint p;
    if (!inner || !root->Showing() || inner->EditData()->CaretHeight <= 0 || !inner->Showing() ||
        !inner->EditData()->GetCaretClientPoint(p))
      return false;
    const TPoint at = root->ScreenToClient(inner->ClientToScreen(p));
    return at.X >= 0 && at.X < root->ClientWidth() && at.Y + inner->EditData()->CaretHeight > 0 &&
           at.Y < root->ClientHeight();
  }
  struct TView {
    TCustomVellumEdit* Editor;
    TPoint At;
    std::unique_ptr<TVLEditVLData::THoldView> Still;
  };
  std::vector<TView> FViews;
};
}  // namespace

void TformQuilloryMain::ActionHideShowEntryTreeExecute(TObject*) {
  // Made before the toggle so that it records the views as they were; it is destroyed after
  // ArrangeLeftColumn, when the method ends.
  const TColumnViews views;
  ToggleSetting(ProfileSettings.ShowEntryTree, "ShowEntryTree");
  ArrangeLeftColumn();
}

void TformQuilloryMain::ActionShowHideMonthCalendarExecute(TObject*) {
  const TColumnViews views;
  ToggleSetting(ProfileSettings.ShowMonthCalendar, "ShowMonthCalendar");
  ArrangeLeftColumn();
}

void TformQuilloryMain::ActionEntryTreeFullExpandExecute(TObject*) {
  // The tree is hidden while every node expands, then shown again.
  tEntryTree->SetVisible(false);
  tEntryTree->FullExpand();
  tEntryTree->SetVisible(true);
}

void TformQuilloryMain::ActionEntryTreeFullCollapseExecute(TObject*) {
  tEntryTree->SetVisible(false);
  tEntryTree->FullCollapse();
  tEntryTree->SetVisible(true);
}

void TformQuilloryMain::ActionJumpWindowExecute(TObject*) {
  // Only when the tree is showing. The focus moves from the editor to the tree or back; when
  // neither has it, nothing happens.
  if (!pEntryTree->Showing()) return;
  TformQuilloryEditor* w = CurrentWindow();
  if (w && w->EditorFocused()) tEntryTree->SetFocus();
  else if (w && tEntryTree->Focused()) w->FocusEditor();
}

void TformQuilloryMain::ActionPrinterSetupDialogExecute(TObject*) {
  PauseTimer();
  TPrinterSetupDialog dialog(this);
  dialog.Execute();
  // The printer may have changed, so the print commands' hints are written again.
  ShowPrintTarget();
  ResumeTimer();
}

void TformQuilloryMain::ShowPrintTarget() {
  PrintHint = PrintHintText();
  // Commands that do not exist yet are skipped.
  for (TAction* a : {ActionPrint, ActionPrintPagePerDay, ActionPrintPageFilled})
    if (a) a->SetHint(PrintHint);
}

// Opens the help at a fixed context number.
void TformQuilloryMain::HelpContentsExecute(TObject*) { Application->HelpContext(57); }

void TformQuilloryMain::ActionGotoBrixaneWebSiteExecute(TObject*) {
  // When the desktop opens the page, nothing more is done.
  if (ShellOpen(MakerWebSite)) return;
  // Without a web browser the desktop takes the address and does nothing.
  MessageBox(String("The web page could not be opened: no web browser is set up to open it.\r\n\r\n") +
                 "Its address is " + MakerWebSite + ".",
             "Home Page", MB_OK | MB_ICONINFORMATION);
}

// ---------------------------------------------------------------------------
// Enabling and state.

void TformQuilloryMain::SetJournalCommandsEnabled(bool enabled) {
  // These actions are dereferenced without a check, so they must already be made when this runs.
  for (TAction* a : {ActionSave, ActionDelete, ActionSpell, ActionThesaurus})
    a->SetEnabled(enabled);
  for (TControl* c : {static_cast<TControl*>(tbFontName), static_cast<TControl*>(tbFontSize),
                      static_cast<TControl*>(cbTextStyles), static_cast<TControl*>(cbParagraphStyles)})
    if (c) c->SetEnabled(enabled);
  // (Not the lock: it is heard whatever is open, Manage Journals too.)
  for (TAction* a : {ActionDateStamp, ActionTimeStamp, ActionDateTimeStamp, ActionHide,
                     ActionDatePrevious, ActionDateToday, ActionDateNext, ActionNewJournal})
    a->SetEnabled(enabled);
  // Commands of other units, when they exist.
  for (const char* name : {"ActionToggleReadOnly", "ActionBackup", "ActionPrint", "ActionPreview", "ActionGlobalFind",
                           "ActionPreviewPagePerDay", "ActionPreviewPageFilled", "ActionPrintPagePerDay",
                           "ActionPrintPageFilled", "ActionJournalManager"})
    if (auto* a = dynamic_cast<TAction*>(FindComponent(name))) a->SetEnabled(enabled);
  // What opens a journal: nothing may while the journals are closed.
  for (TWinControl* c : {static_cast<TWinControl*>(cbSelectJournal), static_cast<TWinControl*>(QuilloryDate),
                         static_cast<TWinControl*>(MonthCalendar), static_cast<TWinControl*>(tEntryTree)})
    if (c) c->SetEnabled(enabled);
}

// An empty text clears the panel when the entry is not modified.
void TformQuilloryMain::ShowModifiedState(bool modified) { SetStatusText(spState, modified ? "modified" : ""); }
