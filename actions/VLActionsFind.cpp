/*
 * Provides find, find-next and replace actions that run find and replace dialogs against the
 * editor an action targets. Each search action keeps its links to the searched editor and its
 * dialog through free notifications, so freeing either one clears the pointer. Find and Replace
 * create their dialog on first execution, owned by the editor control's owner, and route its
 * events back to their handlers. Showing either dialog closes the other's dialog, reached through
 * a published link or a component of that class on the same owner. FindNext repeats the Find
 * action's search when text was entered, else runs Find.
 */
#include "actions/VLActionsFind.h"

#include "actions/VLALocalize.h"
#include "platform/base/CodePages.h"
#include "platform/gui/Dialogs.h"

namespace {
template <typename T>
T* Linked(T* published, TComponent* owner) {
  // Uses the published link when it is set; otherwise looks on the owner for a component of class
  // T.
  return published ? published : FindComponentOfClass<T>(owner);
}

// The searched editor's window owns the dialog: a match shown there does
// not bring that window over the dialog. Only the showing reads the owner.
// The texts come from the current language's table.
void ShowOwnedBy(TFindDialog* dialog, TWinControl* editor) {
  dialog->Captions = {LanguageText(579), LanguageText(580), LanguageText(581), LanguageText(582),
                      LanguageText(583), LanguageText(584), LanguageText(585), LanguageText(589),
                      LanguageText(590), LanguageText(586), LanguageText(587), LanguageText(588),
                      LanguageText(196)};
  dialog->OwnerControl = editor;
  dialog->Execute();
  dialog->OwnerControl = nullptr;
}

template <typename T>
void SetLink(TComponent* self, T*& slot, T* value) {
  // Setting the same value changes nothing. Otherwise the old target's free notification is
  // removed before the new one is registered, so only the current target notifies this component.
  if (slot == value) return;
  if (slot) slot->RemoveFreeNotification(self);
  slot = value;
  if (slot) slot->FreeNotification(self);
}
}  // namespace

// Clearing the link removes the editor's free notification, so the editor never calls back into a
// destroyed action.
TvlActionSearchBase::~TvlActionSearchBase() { SetSearchedEditor(nullptr); }

void TvlActionSearchBase::UpdateTarget(TObject* Target) {
  try {
    TVLActionEditor* editor = GetControl(Target);
    // The editor control must have an owner, because the dialog is created with that owner. Any
    // exception during the lookup disables the action instead of propagating.
    SetEnabled(StandardEnabled() && editor && editor->EditorControl()->Owner());
  } catch (...) {
    SetEnabled(false);
  }
}

void TvlActionSearchBase::SetSearchedEditor(TWinControl* control) { SetLink(this, FEditor, control); }

void TvlActionSearchBase::Notification(TComponent* AComponent, TOperation Operation) {
  TvlAction::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Dropping the pointer on removal keeps Search from reaching a freed control.
  if (AComponent == FEditor) FEditor = nullptr;
  DialogGone(AComponent);
}

bool TvlActionSearchBase::Search(TFindDialog* Dialog) {
  TVLActionEditor* editor = EditorOfControl(FEditor);
  if (!editor || !Dialog) return false;
  const String& text = Dialog->FindText;
  // Returns true on a match. On no match it shows the searched text in an information box and
  // returns false; with no editor or dialog it returns false silently.
  if (editor->SearchText(text, FindOptionsToSearchOptions(Dialog->Options))) return true;
  MessageBox(FormatLanguageText(227, {text}), LanguageText(226), MB_OK | MB_ICONINFORMATION);
  return false;
}

// ---------------------------------------------------------------------------

TvlActionFind::TvlActionFind(TComponent* AOwner) : TvlActionSearchBase(AOwner) {
  MessageID = 43;
  Localize();
}

// The dialog is owned by the editor's owner and can outlive this action, so its action, its
// handler (whose lambda captures this) and its free notification are detached here.
TvlActionFind::~TvlActionFind() {
  if (FDialog) {
    FDialog->Action = nullptr;
    FDialog->OnFind = nullptr;
    FDialog->RemoveFreeNotification(this);
  }
  SetActionReplace(nullptr);
}

void TvlActionFind::SetActionReplace(TvlActionReplace* value) { SetLink(this, FActionReplace, value); }

void TvlActionFind::Notification(TComponent* AComponent, TOperation Operation) {
  TvlActionSearchBase::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDialog) FDialog = nullptr;
  if (AComponent == FActionReplace) FActionReplace = nullptr;
}

void TvlActionFind::CloseReplaceDialog() {
  if (TvlActionReplace* r = Linked(FActionReplace, Owner()); r && r->ReplaceDialog()) r->ReplaceDialog()->CloseDialog();
}

void TvlActionFind::ExecuteTarget(TObject* Target) {
  TVLActionEditor* editor = GetControl(Target);
  CloseReplaceDialog();
  // The replace dialog is closed even when no editor resolves.
  if (!editor) return;
  if (!FDialog) {
    FDialog = new TvlaFindDialog(editor->EditorControl()->Owner());
    FDialog->Action = this;
    FDialog->FreeNotification(this);
    FDialog->OnFind = [this](TObject*) { SearchHandler(); };
  }
  // The link is reset on every execution, so a dialog created for one editor searches whichever
  // editor the action last ran on.
  SetSearchedEditor(editor->EditorControl());
  ShowOwnedBy(FDialog, editor->EditorControl());
}

void TvlActionFind::SearchHandler() {
  // Ignores dialog events after the searched editor has been freed.
  if (!SearchedEditor()) return;
  CloseReplaceDialog();
  Search(FDialog);
}

// ---------------------------------------------------------------------------

TvlActionFindNext::TvlActionFindNext(TComponent* AOwner) : TvlAction(AOwner) {
  MessageID = 45;
  Localize();
}

TvlActionFindNext::~TvlActionFindNext() { SetActionFind(nullptr); }

void TvlActionFindNext::SetActionFind(TvlActionFind* value) { SetLink(this, FActionFind, value); }

void TvlActionFindNext::Notification(TComponent* AComponent, TOperation Operation) {
  TvlAction::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FActionFind) FActionFind = nullptr;
}

void TvlActionFindNext::ExecuteTarget(TObject*) {
  TvlActionFind* find = Linked(FActionFind, Owner());
  // With entered text it repeats the search without showing the dialog. With an empty or missing
  // dialog it runs the Find action so the user can enter text.
  if (!find) throw Exception("TvlActionFind object is not assigned!");
  if (find->FindDialog() && !find->FindDialog()->FindText.empty())
    find->SearchHandler();
  else
    find->Execute();
}

// ---------------------------------------------------------------------------

TvlActionReplace::TvlActionReplace(TComponent* AOwner) : TvlActionSearchBase(AOwner) {
  MessageID = 47;
  // Its dialog would replace nothing in a read-only document.
  ChangesDocument = true;
  ChangesInPlace = true;
  Localize();
}

TvlActionReplace::~TvlActionReplace() {
  if (FDialog) {
    FDialog->Action = nullptr;
    FDialog->OnFind = nullptr;
    FDialog->OnReplace = nullptr;
    FDialog->RemoveFreeNotification(this);
  }
  SetActionFind(nullptr);
}

void TvlActionReplace::SetActionFind(TvlActionFind* value) { SetLink(this, FActionFind, value); }

void TvlActionReplace::Notification(TComponent* AComponent, TOperation Operation) {
  TvlActionSearchBase::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == FDialog) FDialog = nullptr;
  if (AComponent == FActionFind) FActionFind = nullptr;
}

void TvlActionReplace::ExecuteTarget(TObject* Target) {
  TVLActionEditor* editor = GetControl(Target);
  // This mirrors Find closing the replace dialog, so only one of the two dialogs is shown at a
  // time.
  if (TvlActionFind* f = Linked(FActionFind, Owner()); f && f->FindDialog()) f->FindDialog()->CloseDialog();
  if (!editor) return;
  if (!FDialog) {
    FDialog = new TvlaReplaceDialog(editor->EditorControl()->Owner());
    FDialog->Action = this;
    FDialog->FreeNotification(this);
    FDialog->OnFind = [this](TObject*) { SearchHandler(); };
    FDialog->OnReplace = [this](TObject*) { ReplaceHandler(); };
  }
  SetSearchedEditor(editor->EditorControl());
  ShowOwnedBy(FDialog, editor->EditorControl());
}

void TvlActionReplace::SearchHandler() {
  if (!SearchedEditor()) return;
  Search(FDialog);
}

bool TvlActionReplace::SelectionMatches(TVLActionEditor* Editor) {
  const String selected = Editor->GetSelText();
  const String& wanted = FDialog->FindText;
  // Case matters only with frMatchCase; otherwise the comparison ignores case.
  if (FDialog->Options & frMatchCase) return selected == wanted;
  return AnsiSameText(selected, wanted);
}

bool TvlActionReplace::ReplaceOne(TVLActionEditor* Editor) {
  const String& text = FDialog->ReplaceText;
  if (OnReplacing) OnReplacing(this, Editor, text);
  // The OnReplacing handler sees the text before it is inserted. The flag passed on is true when
  // frDown is clear. The result says whether the editor carried out the insertion.
  return Editor->InsertText(text, (FDialog->Options & frDown) == 0);
}

void TvlActionReplace::ReplaceHandler() {
  TVLActionEditor* editor = EditorOfControl(SearchedEditor());
  if (!editor || !FDialog) return;
  // A single Replace overwrites the selection only when it matches the find text, then moves on to
  // the next match.
  if (FDialog->Options & frReplace) {
    if (SelectionMatches(editor)) ReplaceOne(editor);
    SearchHandler();
  } else if (FDialog->Options & frReplaceAll) {
    Integer count = 0;
    // A selection that already matches is replaced before the loop, which only reaches later
    // matches.
    if (SelectionMatches(editor) && ReplaceOne(editor)) ++count;
    const String& text = FDialog->FindText;
    // Each search starts past the last replacement, so a replacement that
    // contains the search text is not found again; only replacements the
    // editor carried out are counted.
    while (editor->SearchText(text, FindOptionsToSearchOptions(FDialog->Options)))
      if (ReplaceOne(editor)) ++count;
    // Exactly one replacement uses message 228; any other count, zero included, is formatted into
    // message 229.
    if (ShowReplaceAllSummary)
      MessageBox(count == 1 ? LanguageText(228) : FormatLanguageText(229, {count}), LanguageText(226),
                 MB_OK | MB_ICONINFORMATION);
  }
}
