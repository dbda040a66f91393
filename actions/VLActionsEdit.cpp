/*
 * Implements the edit commands (undo, redo, cut, copy, paste, paste special, select all). Each one
 * enables itself in UpdateTarget through UpdateWith, which tests the editor that holds the caret,
 * and works in ExecuteTarget on the editor GetControl returns. Every constructor sets MessageID
 * before calling Localize, so the caption and hint come from that message. Cut and Paste set
 * ChangesDocument, so the base Update greys them in a read-only document.
 */
#include "actions/VLActionsEdit.h"

#include "actions/ListVLFrm.h"
#include "actions/VLALocalize.h"

#include <memory>

namespace {
// The standard rule plus a condition on the editor that holds the caret
// (a cell's while one is edited); a failure disables.
template <typename F>
void UpdateWith(TvlAction* action, bool standard, TObject* Target, F&& condition) {
  // Any exception, whether from finding the editor (GetControl raises EInvalidCast for a
  // non-editor) or from the condition, leaves the command disabled rather than escaping the
  // update.
  try {
    TVLActionEditor* editor = action->GetCaretEditor(Target);
    action->SetEnabled(standard && editor && condition(editor));
  } catch (...) {
    action->SetEnabled(false);
  }
}
}  // namespace

// Constructor for commands that need nothing but a message number; MessageID must be set before
// Localize, which reads the caption from it and the hint from the number after it.
#define QY_ACTION_CTOR(Class, Base, Id)             \
  Class::Class(TComponent* AOwner) : Base(AOwner) { \
    MessageID = Id;                                 \
    Localize();                                     \
  }

QY_ACTION_CTOR(TvlActionUndo, TvlAction, 39)
QY_ACTION_CTOR(TvlActionRedo, TvlAction, 41)
QY_ACTION_CTOR(TvlActionCopy, TvlAction, 31)
QY_ACTION_CTOR(TvlActionPasteSpecial, TvlActionPaste, 35)
QY_ACTION_CTOR(TvlActionSelectAll, TvlAction, 37)

// Greyed in a read-only document, and saying why when asked all the same.
TvlActionCut::TvlActionCut(TComponent* AOwner) : TvlAction(AOwner) {
  MessageID = 29;
  ChangesDocument = true;
  // Cut takes away text that is already there, so its read-only notice says nothing was changed,
  // not that nothing can be put in.
  ChangesInPlace = true;
  Localize();
}

TvlActionPaste::TvlActionPaste(TComponent* AOwner) : TvlAction(AOwner) {
  MessageID = 33;
  ChangesDocument = true;
  Localize();
}

void TvlActionUndo::UpdateTarget(TObject* Target) {
  // A zero undo type means there is nothing to undo, and the command is disabled.
  UpdateWith(this, StandardEnabled(), Target, [](TVLActionEditor* e) { return e->GetUndoType() != 0; });
}
void TvlActionUndo::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* e = GetControl(Target)) e->Undo();
}

void TvlActionRedo::UpdateTarget(TObject* Target) {
  UpdateWith(this, StandardEnabled(), Target, [](TVLActionEditor* e) { return e->GetRedoType() != 0; });
}
void TvlActionRedo::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* e = GetControl(Target)) e->Redo();
}

void TvlActionCut::UpdateTarget(TObject* Target) {
  UpdateWith(this, StandardEnabled(), Target,
             [](TVLActionEditor* e) { return e->SelectionExists() && !e->IsReadOnly(); });
}
void TvlActionCut::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* e = GetControl(Target)) e->CutToClipboard();
}

void TvlActionCopy::UpdateTarget(TObject* Target) {
  UpdateWith(this, StandardEnabled(), Target, [](TVLActionEditor* e) { return e->SelectionExists(); });
}
void TvlActionCopy::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* e = GetControl(Target)) e->Copy();
}

void TvlActionPaste::UpdateTarget(TObject* Target) {
  UpdateWith(this, StandardEnabled(), Target, [](TVLActionEditor* e) { return !e->IsReadOnly() && e->CanPaste(); });
}
void TvlActionPaste::ExecuteTarget(TObject* Target) {
  if (TVLActionEditor* e = GetControl(Target)) e->Paste();
}

void TvlActionPasteSpecial::ExecuteTarget(TObject* Target) {
  TVLActionEditor* editor = GetControl(Target);
  if (!editor) return;
  // The unique_ptr frees the dialog on every return below, the early ones included.
  std::unique_ptr<TfrmVLList> dialog(CreateVLForm<TfrmVLList>(Application));
  dialog->FillPasteFormats(LocalizedVLFNames ? LanguageText(212) : VLFFormatName);
  // With no paste format offered, it returns without showing the dialog at all.
  if (dialog->lst->Items().Count() == 0) return;
  if (dialog->ShowModal() != mrOk) return;
  // Any code outside 1 to 6 pastes nothing.
  switch (dialog->SelectedCode()) {
    case 1: editor->PasteVLF(); break;
    case 2: editor->PasteRTF(); break;
    case 3: editor->PasteText(); break;
    case 4: editor->PasteUnicodeText(); break;
    case 5: editor->PasteBitmap(false); break;
    case 6: editor->PasteMetafile(false); break;
    default: break;
  }
}

void TvlActionSelectAll::ExecuteTarget(TObject* Target) {
  TVLActionEditor* editor = GetControl(Target);
  if (!editor) return;
  editor->SelectAll();
  TWinControl* control = editor->EditorControl();
  // Focus moves only when the control can take it; Invalidate still repaints the new selection
  // either way.
  if (control->CanFocus()) control->SetFocus();
  control->Invalidate();
}
