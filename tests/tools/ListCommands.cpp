// Lists the commands of the real program's main window, as the program
// itself builds them, for the scripts that run every command:
//   qy_list_commands PROGRAM
// The main window is made offscreen over a new database in the folders of
// the environment (HOME, XDG_*: a scratch HOME of the caller's), the
// database template taken from beside PROGRAM, and a first journal opened
// as a new user opens it (its boxes answered by their default buttons).
// One line a command, fields apart by tabs:
//   NAME  PATH  KEYS  SHORTCUT  STATE
// PATH is the menu's captions ("File > Lock"), "-" for a command of the
// action lists that no menu shows. KEYS are xdotool key names that reach it
// from the main window: Alt and the menu's access letter, then the items'
// access letters ("alt+f l"); where no letter reaches an item (it has none,
// or two enabled items of one menu share it, which only moves between
// them) its shortcut, else the arrows from the menu's first item
// ("alt+f Down Down Return"); "-" where nothing does (a disabled item).
// STATE is "enabled" or "disabled" with the journal open, the caret in today's entry. Commands that end the program,
// start a web browser or replace the database from outside are left out
// (listed with the reason on standard error).
#include "app/QYAddJournal.h"
#include "app/QYDatabase.h"
#include "app/QYEditor.h"
#include "app/QYJournals.h"
#include "app/QYMain.h"
#include "app/QYStartup.h"
#include "platform/base/SysUtils.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"

#include <QApplication>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Left out of the sweeps, with why.
const std::map<std::string, std::string> LeftOut = {
    {"ActionExit", "ends the program"},
    {"ActionRestore", "puts another database in place of this one"},
    {"ActionGotoBrixaneWebSite", "starts a web browser"},
};

// The boxes of a first start answered as Return answers them (the default
// button); the first journal named "Diary" in its dialog.
class TFirstStartAnswers : public TInteractionHook {
public:
  int Run(TInteraction& r) override {
    if (auto* add = dynamic_cast<TdlgAddJournal*>(r.Form)) {
      add->eJournalName->SetText("Diary");
      add->OKBtn->Click();
      return static_cast<int>(add->ModalResult);
    }
    if (r.Kind == TInteractionKind::MessageBox) {
      const int second = (r.Buttons & MB_DEFBUTTON2) != 0;
      switch (r.Buttons & 0xF) {
        case MB_OKCANCEL: return second ? IDCANCEL : IDOK;
        case MB_YESNO: return second ? IDNO : IDYES;
        case MB_YESNOCANCEL: return second ? IDNO : IDYES;
        default: return IDOK;
      }
    }
    std::fprintf(stderr, "qy_list_commands: not answered: \"%s\" %s\n", r.Caption.c_str(), r.Text.c_str());
    return static_cast<int>(mrCancel);
  }
};

// The access letter of a caption ("&&" is a plain "&"), lower case; 0 for none.
char AccessLetter(const String& caption) {
  for (size_t i = 0; i + 1 < caption.size(); ++i)
    if (caption[i] == '&') {
      if (caption[i + 1] == '&') {
        ++i;
        continue;
      }
      return static_cast<char>(std::tolower(static_cast<unsigned char>(caption[i + 1])));
    }
  return 0;
}

String CaptionOf(TMenuItem* item) {
  if (auto* a = dynamic_cast<TCustomAction*>(item->GetAction())) return a->GetCaption();
  return item->GetCaption();
}

bool Shown(TMenuItem* item) {
  if (item->IsLine()) return false;
  if (auto* a = dynamic_cast<TCustomAction*>(item->GetAction())) return a->GetVisible();
  return item->GetVisible();
}

bool Enabled(TMenuItem* item) {
  if (auto* a = dynamic_cast<TCustomAction*>(item->GetAction())) return a->GetEnabled();
  return item->GetEnabled();
}

// The letter that reaches the item among its menu's items, or 0 when none
// does: a menu takes a letter only from its shown, enabled items, and a
// letter two of them share moves between them without running either.
char ReachingLetter(TMenuItem* item) {
  const char letter = AccessLetter(CaptionOf(item));
  if (!letter || !std::isalnum(static_cast<unsigned char>(letter))) return 0;
  TMenuItem* menu = item->Parent();
  int sharing = 0;
  for (int i = 0; menu && i < menu->Count(); ++i) {
    TMenuItem* other = menu->Items(i);
    if (Shown(other) && (Enabled(other) || other->Count() > 0) && AccessLetter(CaptionOf(other)) == letter) ++sharing;
  }
  return sharing == 1 ? letter : 0;
}

// Whether the arrows of an open menu stop at the item: lines and the
// hidden or disabled items are stepped over.
bool Selectable(TMenuItem* item) { return Shown(item) && (Enabled(item) || item->Count() > 0); }

// The arrow keys from an open menu's first item to the item, then Return
// (Right for a sub-menu); "" for a disabled item, which no key runs.
std::string ArrowsTo(TMenuItem* item) {
  if (!Selectable(item)) return "";
  TMenuItem* menu = item->Parent();
  std::string keys;
  for (int i = 0; i < menu->Count() && menu->Items(i) != item; ++i)
    if (Selectable(menu->Items(i))) keys += "Down ";
  return keys + (item->Count() > 0 ? "Right" : "Return");
}

// A shortcut as xdotool names its keys ("ctrl+shift+d", "F5"); "" for none.
std::string ShortcutKeys(TShortCut shortcut) {
  if (!shortcut) return "";
  std::string keys;
  for (char c : ShortCutToText(shortcut)) keys += c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // xdotool's names of the keys whose text differs.
  static const std::map<std::string, std::string> names = {{"del", "Delete"}, {"ins", "Insert"}, {"esc", "Escape"},
                                                           {"enter", "Return"}, {"pgup", "Prior"}, {"pgdn", "Next"},
                                                           {"bksp", "BackSpace"}};
  const size_t last = keys.rfind('+');
  std::string key = last == std::string::npos ? keys : keys.substr(last + 1);
  const std::string mods = last == std::string::npos ? "" : keys.substr(0, last + 1);
  if (auto n = names.find(key); n != names.end()) key = n->second;
  else if (key.size() > 1 && key[0] == 'f' && std::isdigit(static_cast<unsigned char>(key[1]))) key[0] = 'F';
  return mods + key;
}

struct TLine {
  std::string Name, Path, Keys, Shortcut;
  bool Enabled = false;
};

void Walk(TMenuItem* menu, const std::string& path, const std::string& keys, bool reachable,
          std::vector<TLine>& lines, std::set<TBasicAction*>& listed) {
  for (int i = 0; i < menu->Count(); ++i) {
    TMenuItem* item = menu->Items(i);
    if (!Shown(item)) continue;
    const std::string caption = StripHotkey(CaptionOf(item));
    const std::string here = path.empty() ? caption : path + " > " + caption;
    const char letter = ReachingLetter(item);
    // Alt opens a menu of the bar; the items of an open menu take the bare
    // letter, or are reached by the arrows from the first one, which a menu
    // opened by the keyboard holds active.
    std::string key;
    if (letter) key = path.empty() ? std::string("alt+") + letter : std::string(1, letter);
    else if (!path.empty()) key = ArrowsTo(item);
    const bool reached = reachable && !key.empty();
    const std::string to = keys.empty() ? key : keys + " " + key;
    if (item->Count() > 0) {
      Walk(item, here, to, reached, lines, listed);
      continue;
    }
    TBasicAction* action = item->GetAction();
    if (!action) continue;
    listed.insert(action);
    auto* custom = dynamic_cast<TCustomAction*>(action);
    TLine line;
    line.Name = action->GetName();
    line.Path = here;
    line.Shortcut = custom ? ShortcutKeys(custom->GetShortCut()) : "";
    // The shortcut first where the letters do not reach it: the arrows
    // count on the items' states staying as they are here.
    const bool byLetters = reached && to.find("Down") == std::string::npos && to.find("Return") == std::string::npos;
    line.Keys = byLetters ? to : !line.Shortcut.empty() ? line.Shortcut : reached ? to : "";
    line.Enabled = Enabled(item);
    lines.push_back(line);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: qy_list_commands PROGRAM\n");
    return 2;
  }
  QApplication toolkit(argc, argv);
  try {
    Application->Initialize();
    RegisterDocumentFormats();
    RegisterJournalHooks();
    TDatabaseFolders folders = SystemDatabaseFolders();
    folders.ProgramDir = std::filesystem::absolute(argv[1]).parent_path().string();
    CompleteDatabaseFolders(folders);
    SetMainWindowDatabaseFolders(folders);
    TFirstStartAnswers answers;
    SetInteractionHook(&answers);
    if (!CreateStartupWindows()) throw Exception("the start-up was cancelled");
    TformQuilloryMain* main = formQuilloryMain;
    main->Show();
    Application->ProcessMessages();
    main->pbOpenQuilloryClick(nullptr);
    Application->ProcessMessages();
    if (!CurrentJournal || !CurrentJournal->EditorWindow) throw Exception("no journal opened");
    // The keyboard in today's entry, as the sweep leaves it: the editing
    // commands are enabled by the editor that has the focus.
    CurrentJournal->EditorWindow->FocusEditor();
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
    for (int i = 0; i < main->ComponentCount(); ++i)
      if (auto* list = dynamic_cast<TActionList*>(main->Components(i))) list->UpdateActions();

    std::vector<TLine> lines;
    std::set<TBasicAction*> listed;
    Walk(main->MainMenu->Items(), "", "", true, lines, listed);
    // The commands of the action lists that no menu shows: by their keys.
    for (int i = 0; i < main->ComponentCount(); ++i)
      if (auto* list = dynamic_cast<TActionList*>(main->Components(i)))
        for (int k = 0; k < list->ActionCount(); ++k) {
          auto* action = dynamic_cast<TCustomAction*>(list->Actions(k));
          if (!action || listed.count(action)) continue;
          listed.insert(action);
          const std::string keys = ShortcutKeys(action->GetShortCut());
          lines.push_back(TLine{action->GetName(), std::string(1, '-'), keys, keys, action->GetEnabled()});
        }
    for (const TLine& l : lines) {
      if (auto out = LeftOut.find(l.Name); out != LeftOut.end()) {
        std::fprintf(stderr, "left out: %s (%s): %s\n", l.Name.c_str(), l.Path.c_str(), out->second.c_str());
        continue;
      }
      std::printf("%s\t%s\t%s\t%s\t%s\n", l.Name.c_str(), l.Path.c_str(), l.Keys.empty() ? "-" : l.Keys.c_str(),
                  l.Shortcut.empty() ? "-" : l.Shortcut.c_str(), l.Enabled ? "enabled" : "disabled");
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "qy_list_commands: %s\n", e.what());
    return 1;
  }
  std::fflush(stdout);
  // The scratch journal is the caller's to throw away: nothing of it needs
  // saving, and the windows' teardown would only take time.
  std::_Exit(0);
}
