/*
 * Builds a border-sides dialog. Its first page holds a sample box and a settings box. The sample
 * box has four toggle buttons for the left, top, right and bottom sides, set around a preview. The
 * settings box has a colour combo and an owner-drawn line-width combo. The width samples are
 * painted in the chosen colour, so a colour change repaints them. Ctrl+L, T, R or B flips the
 * matching side through the same click handler a mouse click uses, and that handler ends the
 * button's flat look.
 */
#include "actions/BorderSidesVLFrm.h"

#include "actions/VLALocalize.h"
#include "platform/gui/GfxColors.h"
#include "platform/gui/UrgentKey.h"

namespace {
// A side button's picture: a dotted box with the side drawn solid.
void DrawSideGlyph(TBitmap& b, int side) {
  // The loop steps i through 2, 4, …, 12 and sets one pixel per step on rows 2 and 13 and columns
  // 2 and 13, which gives the dotted 12-pixel box. side indexes the four-entry array directly, so
  // it must be 0 to 3.
  b.SetSize(16, 16);
  TCanvas& c = *b.Canvas();
  c.Brush.Color = clFuchsia;
  c.FillRect(TRect(0, 0, 16, 16));
  c.Brush.Color = clGray;
  for (int i = 2; i < 14; i += 2) {
    c.FillRect(TRect(i, 2, i + 1, 3));
    c.FillRect(TRect(i, 13, i + 1, 14));
    c.FillRect(TRect(2, i, 3, i + 1));
    c.FillRect(TRect(13, i, 14, i + 1));
  }
  c.Brush.Color = clBlack;
  // Entries run left, top, right, bottom, the same order in which the constructor numbers its
  // buttons.
  const TRect sides[4] = {TRect(2, 2, 4, 14), TRect(2, 2, 14, 4), TRect(12, 2, 14, 14), TRect(2, 12, 14, 14)};
  c.FillRect(sides[side]);
  // The bottom-left pixel's colour is transparent.
  c.SetPixel(0, 15, clFuchsia);
}
}  // namespace

TfrmVLBorderSides::TfrmVLBorderSides(TComponent* AOwner) : TfrmVLBase(AOwner) {
  SetText("frmVLBorderSides");
  // A new window reports a client area of its own until it is first placed.
  SetBounds(0, 0, 440, 392);
  SetClientWidth(440);
  SetClientHeight(392);
  KeyPreview = true;
  // Ctrl+T, L, B and R turn the sides on and off here.
  FormKeepsShortCuts(this, {TShortCut(scCtrl | 'T'), TShortCut(scCtrl | 'L'), TShortCut(scCtrl | 'B'), TShortCut(scCtrl | 'R')});
  PageControl1 = PutControl<TPageControl>(this, this, "PageControl1", 8, 8, 424, 342);
  ts1 = new TTabSheet(this);
  ts1->SetName("ts1");
  ts1->SetPageControl(PageControl1);
  ts2 = new TTabSheet(this);
  ts2->SetName("ts2");
  ts2->SetPageControl(PageControl1);
  PageControl1->SetActivePage(ts1);

  gbSample = PutControl<TGroupBox>(this, ts1, "gbSample", 212, 110, 200, 196);
  btnTop = PutControl<TSpeedButton>(this, gbSample, "btnTop", 88, 20, 24, 24);
  btnLeft = PutControl<TSpeedButton>(this, gbSample, "btnLeft", 4, 96, 24, 24);
  btnRight = PutControl<TSpeedButton>(this, gbSample, "btnRight", 172, 96, 24, 24);
  btnBottom = PutControl<TSpeedButton>(this, gbSample, "btnBottom", 88, 164, 24, 24);
  // side counts 0 to 3 over the buttons in left, top, right, bottom order. It picks the glyph and
  // gives each button its own group 1 to 4. With AllowAllUp, each side can go down or up without
  // affecting the others.
  int side = 0;
  for (TSpeedButton* b : {btnLeft, btnTop, btnRight, btnBottom}) {
    b->SetAllowAllUp(true);
    b->SetFlat(true);
    b->SetGroupIndex(side + 1);
    DrawSideGlyph(b->Glyph(), side++);
    // The glyph bitmap is drawn in place, so the button is told afterwards that it changed.
    b->GlyphChanged();
    b->OnClick = [this](TObject* s) { btnClick(s); };
  }
  vl = PutControl<TVellum>(this, gbSample, "vl", 30, 46, 140, 116);
  vl->TopMargin = vl->BottomMargin = 0;
  vl->SetVScrollVisible(false);
  vl->SetHScrollVisible(false);
  vls = new TVLStyle(this);
  vl->SetStyle(vls);

  gbSettings = PutControl<TGroupBox>(this, ts1, "gbSettings", 8, 110, 196, 196);
  lblColor = PutControl<TLabel>(this, gbSettings, "lblColor", 10, 20, 120, 16);
  cmbColor = PutControl<TVLColorCombo>(this, gbSettings, "cmbColor", 10, 38, 150, 24);
  cmbColor->AutoColor = clWindowText;
  // The colour starts with nothing chosen until a value is set on it.
  cmbColor->SetIndeterminate(true);
  cmbColor->OnColorChange = [this](TObject* s) { cmbColorColorChange(s); };
  lblWidth = PutControl<TLabel>(this, gbSettings, "lblWidth", 10, 70, 120, 16);
  cmbWidth = PutControl<TComboBox>(this, gbSettings, "cmbWidth", 10, 88, 150, 24);
  cmbWidth->SetStyle(csOwnerDrawFixed);
  cmbWidth->SetItemHeight(16);
  for (const char* w : {"1", "2", "3", "4", "5", "6"}) cmbWidth->Items().Add(w);
  // Each of the six items is drawn as a line sample. Item index 0 to 5 is passed through, together
  // with the colour currently chosen in cmbColor.
  cmbWidth->OnDrawItem = [this](TWinControl* c, int i, const TRect& r, TOwnerDrawState s) {
    cmbWidthDrawItem(c, i, r, s);
  };
  lblColor->SetFocusControl(cmbColor);
  lblWidth->SetFocusControl(cmbWidth);

  btnOk = PutControl<TButton>(this, this, "btnOk", 276, 358, 75, 25);
  btnOk->ModalResult = mrOk;
  btnOk->SetDefault(true);
  btnCancel = PutControl<TButton>(this, this, "btnCancel", 357, 358, 75, 25);
  btnCancel->ModalResult = mrCancel;
  btnCancel->Cancel = true;
  _cmbWidth = cmbWidth;
}

void TfrmVLBorderSides::Localize() {
  TfrmVLBase::Localize();
  btnOk->SetText(LanguageText(195));
  btnCancel->SetText(LanguageText(196));
}

void TfrmVLBorderSides::cmbWidthDrawItem(TWinControl*, int Index, const TRect& Rect, TOwnerDrawState State) {
  // The highlighted look is passed on only for the selected item. The colour is read at draw time,
  // which is why a colour change invalidates this combo.
  DrawBorderLineSample(*cmbWidth->Canvas(), Rect, Index, cmbColor->GetChosenColor(), State.Contains(odSelected));
}

void TfrmVLBorderSides::cmbColorColorChange(TObject*) { cmbWidth->Invalidate(); }

void TfrmVLBorderSides::btnClick(TObject* Sender) {
  // Only buttons the user has toggled lose their flat look. Untouched ones stay flat.
  if (auto* b = dynamic_cast<TSpeedButton*>(Sender)) b->SetFlat(false);
}

void TfrmVLBorderSides::ToggleSide(TSpeedButton* Button) {
  // OnClick is called by hand so that a keyboard toggle also ends the flat look, as a mouse click
  // does.
  Button->SetDown(!Button->GetDown());
  if (Button->OnClick) Button->OnClick(Button);
}

bool TfrmVLBorderSides::DoKeyDown(Word& Key, TShiftState Shift) {
  // Only Ctrl with B, L, R or T toggles a side. The key is not cleared, so the base class still
  // receives it, and every other key passes straight through.
  if (Shift.Contains(ssCtrl)) {
    switch (Key) {
      case 'B': ToggleSide(btnBottom); break;
      case 'L': ToggleSide(btnLeft); break;
      case 'R': ToggleSide(btnRight); break;
      case 'T': ToggleSide(btnTop); break;
      default: break;
    }
  }
  return TfrmVLBase::DoKeyDown(Key, Shift);
}
