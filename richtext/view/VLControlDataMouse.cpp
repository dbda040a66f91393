// The mouse in a document owned by a control: selection, hover, clicks.
#include "platform/base/CodePages.h"
#include "platform/gui/Forms.h"
#include "richtext/model/VLFuncs.h"
#include "richtext/model/VLItem.h"
#include "richtext/view/VLControlData.h"
#include "richtext/view/VLScroller.h"

#include <algorithm>

namespace {

// A hyperlink's jump fires the jump event of the formatted document that
// holds it (through its root, the view's data).
const bool GHooksSet = [] {
  // The hook adds GetFirstJumpNo, so the event receives the number the control uses for its jumps,
  // not the one local to the nested document.
  VLItemDocumentHooks().ExecuteJump = [](TCustomVLData* vlData, Integer jumpID) {
    auto* data = dynamic_cast<TVLControlData*>(vlData ? vlData->GetRootData() : nullptr);
    if (data && data->IsOnJumpAssigned()) data->DoJump(jumpID + data->GetFirstJumpNo());
  };
  return true;
}();

}  // namespace

// Jump boxes lie in document coordinates, so the scroll offsets are subtracted to compare them
// with client coordinates. The first box that matches wins, and owner falls back to this control's
// data when the jump has none. With no match both outputs are null and the result is -1.
Integer TVLControlData::JumpAt(Integer x, Integer y, TCustomVLFormattedData*& owner, TVLJumpInfo*& jump) {
  for (const auto& j : Jumps) {
    if (PointInBox(x, y, j->Left - GetHOffset(), j->Top - GetVOffset(), j->Width, j->Height)) {
      owner = j->VLData ? j->VLData : this;
      jump = j.get();
      return j->JumpID;
    }
  }
  owner = nullptr;
  jump = nullptr;
  return -1;
}

// Keeps a dragged point inside the client area. Example: a width of 300 turns x = -20 into 0 and x
// = 350 into 299; with a zero width, std::max makes the range 0 to 0.
void TVLControlData::ClampToVisible(Integer& x, Integer& y) {
  if (GetState() & vlstPointerMayLeave) return;
  x = std::clamp(x, 0, std::max(0, GetWidth() - 1));
  y = std::clamp(y, 0, std::max(0, GetHeight() - 1));
}

// With full redraw the whole control is repainted; otherwise each box carrying that id is
// repainted, grown by 5 pixels on every side.
void TVLControlData::InvalidateJumpRect(Integer jumpId) {
  TVLStyle* style = GetStyle();
  if (style && style->FullRedraw) {
    Invalidate();
  } else {
    for (const auto& j : Jumps)
      if (j->JumpID == jumpId)
        InvalidateRect(TRect(j->Left - GetHOffset() - 5, j->Top - GetVOffset() - 5,
                             j->Left - GetHOffset() + j->Width + 5, j->Top - GetVOffset() + j->Height + 5));
  }
}

void TVLControlData::ResetHoverAndRepaint() {
  if (!(GetLayoutFlags() & vllfCollectJumps)) return;
  // The hovered id is read from HoverData when there is one, because hover is stored on the data
  // that owns the jump.
  const Integer old = HoverData ? HoverData->HoveredJump : HoveredJump;
  ResetHoveredJump();
  if (old >= 0) InvalidateJumpRect(old);
}

void TVLControlData::MouseDown(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Only a double click's own second press is kept from placing the caret.
  if (!shift.Contains(ssDouble)) SetState(GetState() & ~vlstIgnoreMouseUp);
  const Integer dx = x + GetHOffset(), dy = y + GetVOffset();
  // While an item holds the mouse, the press goes to its draw item wherever it lands.
  Integer di = CaptureMouseItem ? CaptureDrawItem : FindDrawItemAtPoint(dx, dy);
  if (!CaptureMouseItem) CaptureDrawItem = di;
  MouseDownDrawItem = di;
  Integer itemNo = -1;
  bool keepSelection = false;
  if (di >= 0) {
    const TVLDrawLineInfo* d = DrawItems[di];
    itemNo = d->ItemNo;
    TCustomVLItemInfo* item = GetItem(itemNo);
    // The item holding the control's open editor (a table whose cell is
    // edited, the caret brought there by keys) keeps the keyboard there:
    // focusing the control would only bounce it back, ending the link mode
    // a Ctrl+press just began.
    auto* host = dynamic_cast<TVLScroller*>(GetHostControl());
    const bool holdsEditor = host && host->GetInplaceEditor() && host->ActiveItem == item;
    if (item != ActiveItem && !holdsEditor && !shift.Contains(ssDouble)) FocusHost();
    // Coordinates are made relative to the draw item. A true result keeps the selection from being
    // collapsed onto the captured item below.
    keepSelection = item->MouseDown(button, shift, dx - d->Left, dy - d->Top, itemNo, this);
  } else if (!shift.Contains(ssDouble)) {
    FocusHost();
  }
  if (IsOnVLMouseDownAssigned()) DoVLMouseDown(button, shift, itemNo, x, y);
  if (button == mbLeft) {
    // The pressed area includes its right and bottom edges.
    PressedJump = -1;
    for (const auto& j : Jumps) {
      const Integer l = j->Left - GetHOffset(), t = j->Top - GetVOffset();
      if (x >= l && x <= l + j->Width && y >= t && y <= t + j->Height) {
        PressedJump = j->JumpID;
        break;
      }
    }
  }
  // With capture, the selection collapses onto the pressed draw item at offset 1 unless the item
  // asked to keep it, and the normal selection handling is skipped.
  if (CaptureMouseItem) {
    if (di >= 0 && !keepSelection) {
      SelStartDrawItem = SelEndDrawItem = di;
      SelStartOffs = SelEndOffs = 1;
      SelectionChanged();
    }
    return;
  }
  TCustomVLData* root = GetAbsoluteRootData();
  if (button != mbLeft || (GetState() & vlstIgnoreMouseUp) || (root->GetState() & vlstDragPending)) return;
  const TVLOptions opts = GetOptions();
  // In single-click mode the double-click event fires on a plain left press, carrying the word
  // under the pointer.
  if (opts.Contains(vloSingleClick) && IsOnVLDblClickAssigned()) {
    TCustomVLFormattedData* data;
    Integer no, styleNo, start;
    WideString word;
    VLGetWordAt(*this, GetCanvas(), x, y, data, no, styleNo, word, start);
    if (no >= 0) DoVLDblClick(WideToUtf8(word), styleNo);
  }
  if (!opts.Contains(vloAllowSelection) || !shift.Contains(ssLeft)) return;
  SetState(GetState() & ~vlstLineSelecting);
  Integer anchor, anchorOffs;
  // The current start becomes the anchor that a Shift press extends from; with no selection, the
  // start moves to the press.
  GetSelStart(anchor, anchorOffs);
  Integer n, o;
  FindDrawItemForSel(dx, dy, n, o, false);
  // A press left of the margin selects lines; on the selection's letters
  // (from the margin on, or a word in a narrow cell reaching into it) it
  // starts a drag.
  if (!shift.Contains(ssShift) && n >= 0 && (dx >= GetLeftMargin() || dx >= DrawItems[n]->Left) &&
      VLIsDrawItemInSelection(*this, n, o) && CanStartDragging()) {
    root->SetState(root->GetState() | vlstDragPending);
    RequestDrag();
    return;
  }
  SelEndDrawItem = n;
  SelEndOffs = o;
  if (!shift.Contains(ssShift) || anchor < 0) {
    SelStartDrawItem = n;
    SelStartOffs = o;
  }
  if (n < 0) {
    SetState(GetState() & ~vlstSelecting);
  } else {
    SetState(GetState() | vlstSelecting);
    SelectingInfo.reset();
    TVLStyle* style = GetStyle();
    // Line selection applies to left-to-right text only, and only when Shift is not held.
    if (GetBiDiMode() != vlbdRightToLeft && dx < GetLeftMargin() && !shift.Contains(ssShift)) {
      SetState(GetState() | vlstLineSelecting);
      VLExpandSelectionToLines(*this, true);
    } else if (style && (style->SelectionMode == vlsmWord || style->SelectionMode == vlsmParagraph)) {
      auto info = std::make_unique<TVLSelectingInfo>();
      info->AnchorOffs = SelStartOffs;
      info->AnchorDrawItem = SelStartDrawItem;
      // Paragraph mode extends at once when Shift is held; word mode records the anchor word's
      // bounds only when the press falls inside a word.
      if (style->SelectionMode == vlsmParagraph) {
        info->Init(3);
        SelectingInfo = std::move(info);
        if (shift.Contains(ssShift)) VLExtendSelectionByWords(*this, static_cast<TVLSelectingInfo&>(*SelectingInfo), dx, dy);
      } else if (VLIsInsideWord(*this, SelStartDrawItem, SelStartOffs)) {
        VLGetWordBounds(*this, SelStartDrawItem, SelStartOffs, info->AnchorWordStart, info->AnchorWordEnd);
        info->Init(0);
        SelectingInfo = std::move(info);
      } else {
        info->Init(2);
        SelectingInfo = std::move(info);
      }
    }
  }
  SelectionChanged();
  Invalidate();
}

// Checks run in this order: capture, an active selection, the left margin, jumps, the item under
// the pointer, a draggable selection, and finally the default cursor.
void TVLControlData::MouseMove(TShiftState shift, Integer x, Integer y) {
  TVLStyle* style = GetStyle();
  if (!style) return;
  const Integer dx = x + GetHOffset(), dy = y + GetVOffset();
  if (CaptureMouseItem) {
    Integer n = CaptureDrawItem;
    // The cached draw item index is checked again, because relayout can renumber draw items; when
    // it no longer shows the captured item, it is looked up by item number.
    if (n < 0 || n >= DrawItems.Count() || GetItem(DrawItems[n]->ItemNo) != CaptureMouseItem)
      CaptureDrawItem = n = FindDrawItemByItem(GetItemNo(CaptureMouseItem));
    const TVLDrawLineInfo* d = n >= 0 ? DrawItems[n] : nullptr;
    if (!d || !CaptureMouseItem->MouseMove(shift, dx - d->Left, dy - d->Top, d->ItemNo, this))
      SetCursor(GetNormalCursor());
    return;
  }
  // The selection is extended in the same three ways as on release, and the control repaints only
  // when it actually moved.
  if (GetState() & vlstSelecting) {
    Integer cx = x, cy = y;
    ClampToVisible(cx, cy);
    const Integer ex = cx + GetHOffset(), ey = cy + GetVOffset();
    bool changed;
    if (GetState() & vlstLineSelecting) {
      changed = VLExtendSelectionTo(*this, ex, ey);
    } else if (auto* info = dynamic_cast<TVLSelectingInfo*>(SelectingInfo.get())) {
      changed = VLExtendSelectionByWords(*this, *info, ex, ey);
    } else {
      Integer n, o;
      FindDrawItemForSel(ex, ey, n, o, false);
      changed = n >= 0 && (n != SelEndDrawItem || o != SelEndOffs);
      if (n >= 0) {
        SelEndDrawItem = n;
        SelEndOffs = o;
      }
    }
    if (changed) {
      SelectionChanged();
      Refresh();
    }
    return;
  }
  if (GetBiDiMode() != vlbdRightToLeft && dx < GetLeftMargin()) {
    SetCursor(style->LineSelectCursor);
    return;
  }
  if (GetLayoutFlags() & vllfCollectJumps) {
    TCustomVLFormattedData* owner;
    TVLJumpInfo* jump;
    const Integer id = JumpAt(x, y, owner, jump);
    // The move event fires when the pointer reaches a different jump. The old jump loses its
    // highlight only if it is another jump, and the new one is highlighted when
    // item->GetBoolValueEx(3, style) is true.
    if (id >= 0) {
      SetCursor(static_cast<TCursor>(jump->Cursor));
      TCustomVLFormattedData* old = HoverData;
      const Integer oldId = old ? old->HoveredJump : -1;
      if (!old || oldId != id) DoVLMouseMove(id + GetFirstJumpNo());
      if (old && oldId != id && (old->GetState() & vlstJumpHovered)) {
        old->SetState(old->GetState() & ~vlstJumpHovered);
        InvalidateJumpRect(oldId);
      }
      owner->HoveredJump = id;
      HoverData = owner;
      const TVLDrawLineInfo* d = owner->DrawItems[jump->DrawItemNo];
      TCustomVLItemInfo* item = owner->GetItem(d->ItemNo);
      item->MouseMove(shift, dx - d->Left, dy - d->Top, d->ItemNo, owner);
      if (!(owner->GetState() & vlstJumpHovered) && item->GetBoolValueEx(3, style)) {
        owner->SetState(owner->GetState() | vlstJumpHovered);
        InvalidateJumpRect(id);
      }
      return;
    }
    // The pointer has left every jump: the highlight is cleared and the move event fires with -1.
    if (HoverData) {
      TCustomVLFormattedData* old = HoverData;
      const Integer oldId = old->HoveredJump;
      old->SetState(old->GetState() & ~vlstJumpHovered);
      InvalidateJumpRect(oldId);
      old->HoveredJump = -1;
      HoverData = nullptr;
      DoVLMouseMove(-1);
    }
  }
  const Integer n = FindDrawItemAtPoint(dx, dy);
  bool handled = false;
  if (n >= 0) {
    const TVLDrawLineInfo* d = DrawItems[n];
    handled = GetItem(d->ItemNo)->MouseMove(shift, dx - d->Left, dy - d->Top, d->ItemNo, this);
  }
  if (handled) return;
  Integer sn, so;
  FindDrawItemForSel(dx, dy, sn, so, false);
  // When a press here would start dragging the selection, the arrow cursor is shown.
  if (sn >= 0 && VLIsDrawItemInSelection(*this, sn, so) && CanStartDragging()) {
    SetCursor(crArrow);
    return;
  }
  if (n < 0 && GetOptions().Contains(vloShowItemHints)) {
    // Off every item: no hint of the item left behind.
    if (TControl* host = GetHostControl()) host->SetHint(String());
    if (Application) Application->CancelHint();
  }
  SetCursor(GetNormalCursor());
}

void TVLControlData::MouseUp(TMouseButton button, TShiftState shift, Integer x, Integer y) {
  // Taken before anything below changes the selection; an existing selection stops click-focus and
  // keeps a jump from firing.
  const bool hadSelection = SelectionExists(true, true);
  const TVLOptions opts = GetOptions();
  // The release ends a double click even when an item took the mouse.
  SetState(GetState() & ~vlstIgnoreMouseUp);
  if (!CaptureMouseItem) {
    // The release ends a drag selection: it extends one last time, the selecting state is cleared,
    // and the select event fires.
    if ((GetState() & vlstSelecting) && button == mbLeft) {
      Integer cx = x, cy = y;
      ClampToVisible(cx, cy);
      const Integer ex = cx + GetHOffset(), ey = cy + GetVOffset();
      if (GetState() & vlstLineSelecting) {
        VLExtendSelectionTo(*this, ex, ey);
      } else if (auto* info = dynamic_cast<TVLSelectingInfo*>(SelectingInfo.get())) {
        VLExtendSelectionByWords(*this, *info, ex, ey);
      } else {
        Integer n, o;
        FindDrawItemForSel(ex, ey, n, o, false);
        if (n >= 0) {
          SelEndDrawItem = n;
          SelEndOffs = o;
        }
      }
      SetState(GetState() & ~(vlstSelecting | vlstLineSelecting));
      SelectingInfo.reset();
      SelectionChanged();
      Invalidate();
      DoSelect();
    } else if (opts.Contains(vloRClickDeselects) && button == mbRight) {
      Integer n, o;
      FindDrawItemForSel(x + GetHOffset(), y + GetVOffset(), n, o, false);
      if (n >= 0 && !VLIsDrawItemInSelection(*this, n, o)) {
        SelStartDrawItem = SelEndDrawItem = n;
        SelStartOffs = SelEndOffs = o;
        SelectionChanged();
        Refresh();
        DoSelect();
      }
    }
  }
  const Integer dx = x + GetHOffset(), dy = y + GetVOffset();
  // The item that holds the mouse hears the release wherever it happens;
  // when it lets the mouse go, the release is a click like any other.
  TCustomVLItemInfo* captured = CaptureMouseItem;
  if (captured) {
    // The captured item hears the release in its own coordinates; if its draw item is gone,
    // capture is dropped.
    const Integer n = FindDrawItemByItem(GetItemNo(captured));
    if (n >= 0)
      captured->MouseUp(button, shift, dx - DrawItems[n]->Left, dy - DrawItems[n]->Top, DrawItems[n]->ItemNo, this);
    else
      CaptureMouseItem = nullptr;
    if (CaptureMouseItem) return;
  }
  const Integer di = FindDrawItemAtPoint(dx, dy);
  Integer itemNo = -1;
  if (di >= 0) {
    const TVLDrawLineInfo* d = DrawItems[di];
    itemNo = d->ItemNo;
    // The captured item already heard this release, so it is not sent to it a second time.
    if (GetItem(itemNo) != captured) GetItem(itemNo)->MouseUp(button, shift, dx - d->Left, dy - d->Top, itemNo, this);
  }
  if (CaptureMouseItem) return;
  // Click-focus happens only when there was no selection before the release, the item's
  // GetBoolValueEx(2, style) is true, and the root allows ClickFocus.
  if (!hadSelection && (button == mbLeft || button == mbRight) && itemNo >= 0 &&
      GetItem(itemNo)->GetBoolValueEx(2, GetStyle())) {
    if (auto* root = dynamic_cast<TVLControlData*>(GetAbsoluteRootData()); root && root->ClickFocus) {
      root->ClearFocus();
      SetFocusedItem(itemNo, this, itemNo);
    }
  }
  if (IsOnVLMouseUpAssigned()) DoVLMouseUp(button, shift, itemNo, x, y);
  if (button == mbRight && IsOnVLRightClickAssigned()) {
    TCustomVLFormattedData* data;
    Integer no, styleNo, start;
    WideString word;
    VLGetWordAt(*this, GetCanvas(), x, y, data, no, styleNo, word, start);
    if (no >= 0) {
      TPoint p(x, y);
      if (TControl* c = GetHostControl()) p = c->ClientToScreen(p);
      DoVLRightClick(WideToUtf8(word), styleNo, p.X, p.Y);
    }
  }
  // A jump fires only when the press and the release fall on the same jump and nothing was
  // selected; otherwise the pressed jump is forgotten.
  if (button == mbLeft && PressedJump >= 0 && IsOnJumpAssigned() && !hadSelection) {
    TCustomVLFormattedData* owner;
    TVLJumpInfo* jump;
    const Integer id = JumpAt(x, y, owner, jump);
    if (id >= 0 && id == PressedJump) {
      PressedJump = -1;
      DoJump(id + GetFirstJumpNo());
    } else {
      PressedJump = -1;
      MouseDownDrawItem = -1;
    }
  }
}

void TVLControlData::DblClick(Integer x, Integer y) {
  // Two presses on a table's border are two border drags, not a word.
  const Integer dx = x + GetHOffset(), dy = y + GetVOffset();
  if (const Integer di = FindDrawItemAtPoint(dx, dy); di >= 0) {
    const TVLDrawLineInfo* d = DrawItems[di];
    if (GetItem(d->ItemNo)->PressStartsSizing(dx - d->Left, dy - d->Top, this)) return;
  }
  const TVLOptions opts = GetOptions();
  // Continues when word selection is on, or when the event is assigned and single-click mode has
  // not already fired it in MouseDown.
  if (!(opts.Contains(vloDblClickSelectsWord) || (!opts.Contains(vloSingleClick) && IsOnVLDblClickAssigned())))
    return;
  TCustomVLFormattedData* data;
  Integer itemNo, styleNo, wordStart;
  WideString word;
  VLGetWordAt(*this, GetCanvas(), x, y, data, itemNo, styleNo, word, wordStart);
  if (itemNo < 0) return;
  if (opts.Contains(vloDblClickSelectsWord) && opts.Contains(vloAllowSelection)) {
    auto* target = dynamic_cast<TVLControlData*>(data);
    if (target) {
      // A word found by a positive or zero style number is selected; a negative style number
      // selects offsets 0 to 1 of the item.
      if (styleNo >= 0 && !word.empty())
        target->SetSelectionBounds(itemNo, wordStart, itemNo, wordStart + static_cast<Integer>(word.size()));
      else if (styleNo < 0)
        target->SetSelectionBounds(itemNo, 0, itemNo, 1);
      // The flag makes the following press carrying ssDouble return from MouseDown before it moves
      // the selection; the next MouseUp clears it.
      target->SetState((target->GetState() | vlstIgnoreMouseUp) & ~vlstSelecting);
    }
    Invalidate();
    SetState(GetState() & ~vlstSelecting);
    if (IsOnVLDblClickAssigned()) DoVLDblClick(WideToUtf8(word), styleNo);
    SetState(GetState() | vlstIgnoreMouseUp);
  } else if (IsOnVLDblClickAssigned()) {
    DoVLDblClick(WideToUtf8(word), styleNo);
  }
}
