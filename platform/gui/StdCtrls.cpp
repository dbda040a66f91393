/*
 * Implements the standard controls on Qt widgets: labels, buttons, edits, memos, check boxes,
 * radio buttons and groups, combo boxes and list boxes. Each constructor creates its widget, hands
 * it to SetWidget and gives a default size; most getters and setters do nothing, or return a
 * default, when there is no widget. TControlItems keeps entries as the widget's own rows, with a
 * parallel vector of object pointers, bounds checks and sorted insertion; the combo and list boxes
 * subclass it with the widget operations. Owner-drawn entries are painted by a delegate that lends
 * its painter to the control's canvas while OnDrawItem runs.
 */
#include "platform/gui/StdCtrls.h"

#include "platform/base/Wipe.h"
#include "platform/gui/ControlsPrivate.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "platform/gui/QtText.h"
#include "platform/gui/SecretText.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QCollator>
#include <QComboBox>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcutEvent>
#include <QStyledItemDelegate>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <cmath>

namespace {

int LocaleCompareNoCase(const String& a, const String& b) {
  // The collator is built once, for the locale current at the first call; compare gives a
  // negative, zero or positive result, and "apple" and "Apple" compare equal.
  static QCollator collator = [] {
    QCollator c{QLocale()};
    c.setCaseSensitivity(Qt::CaseInsensitive);
    return c;
  }();
  return collator.compare(ToQ(a), ToQ(b));
}

void CheckListIndex(int index, int count) {
  // Valid indexes are 0 to count-1: index 3 in a list of 3 throws "List index out of bounds (3)".
  if (index < 0 || index >= count) throw EStringListError("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace

// ---------------------------------------------------------------------------

int TControlItems::Count() const { return ViewCount(); }

String TControlItems::Get(int Index) const {
  CheckListIndex(Index, Count());
  return ViewGet(Index);
}

TObject* TControlItems::GetObject(int Index) const {
  CheckListIndex(Index, Count());
  // FObjects holds one slot per view row: InsertObject, Delete and Clear change both together, so
  // a checked index is valid for both.
  return FObjects[static_cast<size_t>(Index)];
}

void TControlItems::Put(int Index, const String& S) {
  CheckListIndex(Index, Count());
  ViewSet(Index, S);
}

void TControlItems::PutObject(int Index, TObject* AObject) {
  CheckListIndex(Index, Count());
  FObjects[static_cast<size_t>(Index)] = AObject;
}

void TControlItems::InsertObject(int Index, const String& S, TObject* AObject) {
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count())
    throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
  ViewInsert(Index, S);
  // The view changes first, so if ViewInsert throws, FObjects keeps the same length as the view.
  FObjects.insert(FObjects.begin() + Index, AObject);
}

int TControlItems::AddObject(const String& S, TObject* AObject) {
  int index = Count();
  if (Sorted) {
    // After the last entry that sorts before or equal to S.
    int lo = 0, hi = Count();
    while (lo < hi) {
      int mid = (lo + hi) / 2;
      if (LocaleCompareNoCase(ViewGet(mid), S) <= 0)
        lo = mid + 1;
      else
        hi = mid;
    }
    index = lo;
  }
  InsertObject(index, S, AObject);
  // The position the entry actually got, which differs from Count when sorted.
  return index;
}

void TControlItems::Delete(int Index) {
  CheckListIndex(Index, Count());
  ViewDelete(Index);
  FObjects.erase(FObjects.begin() + Index);
}

void TControlItems::Clear() {
  ViewClear();
  FObjects.clear();
}

// ---------------------------------------------------------------------------
// Label

TLabel::TLabel(TComponent* AOwner) : TControl(AOwner) {
  auto* label = new QLabel();
  // Plain text, so markup in a caption shows literally; SetText switches to rich text only for
  // access keys.
  label->setTextFormat(Qt::PlainText);
  SetWidget(label);
  SetBounds(0, 0, 65, 13);
}

String TLabel::GetText() const { return FText; }

namespace {

// A caption with its access key underlined, as markup: "&x" marks x, "&&"
// is one "&". Used where the toolkit would show the "&" itself (a label
// without a control to focus still shows its key, as other labels do).
QString AccessKeyMarkup(const QString& text) {
  // Example: "Save && &Exit" gives "Save &amp; <u>E</u>xit". Only the first key is underlined; a
  // later "&y" just shows "y". A trailing lone "&" is kept as it stands.
  QString out;
  bool marked = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && !marked) {
        marked = true;
        out += "<u>" + QString(text[i]).toHtmlEscaped() + "</u>";
        continue;
      }
    }
    out += QString(text[i]).toHtmlEscaped();
  }
  // pre-wrap keeps runs of spaces and line breaks as plain text would show them.
  return "<span style=\"white-space:pre-wrap\">" + out + "</span>";
}

}  // namespace

void TLabel::SetText(const String& value) {
  // FText keeps the raw caption, "&" marks included; GetText returns it, not the widget's markup.
  FText = value;
  auto* label = static_cast<QLabel*>(Widget());
  if (!label) return;
  // With a control to focus the toolkit underlines the key and handles
  // Alt+key; without one it would show the "&" as it stands.
  if (label->buddy() || value.find('&') == String::npos) {
    label->setTextFormat(Qt::PlainText);
    label->setText(ToQ(value));
  } else {
    label->setTextFormat(Qt::RichText);
    label->setText(AccessKeyMarkup(ToQ(value)));
  }
  AdjustSize();
}

void TLabel::AdjustSize() {
  auto* label = static_cast<QLabel*>(Widget());
  // A wrapping label keeps the width it was given, and only its height follows the text.
  if (!label || !AutoSize || label->wordWrap()) return;
  QSize hint = label->sizeHint();
  SetBounds(GetLeft(), GetTop(), hint.width(), hint.height());
}

void TLabel::SetAlignment(TAlignment value) {
  FAlignment = value;
  if (auto* label = static_cast<QLabel*>(Widget())) {
    // Horizontal alignment only; the text always sits at the top.
    Qt::Alignment h = value == taCenter ? Qt::AlignHCenter : value == taRightJustify ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(h | Qt::AlignTop);
  }
}

bool TLabel::GetWordWrap() const {
  auto* label = static_cast<QLabel*>(Widget());
  return label && label->wordWrap();
}

int TLabel::WrappedTextHeight() const {
  auto* label = static_cast<QLabel*>(Widget());
  if (!label) return GetHeight();
  const int h = label->heightForWidth(GetWidth());
  // A non-positive answer falls back to the size hint's height.
  return h > 0 ? h : label->sizeHint().height();
}

void TLabel::SetWordWrap(bool value) {
  if (auto* label = static_cast<QLabel*>(Widget())) label->setWordWrap(value);
}

void TLabel::SetFocusControl(TWinControl* control) {
  auto* label = static_cast<QLabel*>(Widget());
  if (!label) return;
  // A control made of several widgets hands its focus on to one of them:
  // the key focuses that one (the toolkit passes over a buddy that takes no
  // focus itself).
  QWidget* buddy = control ? WidgetOf(control) : nullptr;
  while (buddy && buddy->focusPolicy() == Qt::NoFocus && buddy->focusProxy()) buddy = buddy->focusProxy();
  label->setBuddy(buddy);
  // Whether markup is needed depends on the buddy just set, so the caption is applied again.
  SetText(FText);
}

// ---------------------------------------------------------------------------
// Buttons

namespace {

// A button's access key does what a click does: the button takes the focus
// as well as pressing (the toolkit would only press it).
class TAccessKeyFocus : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    // An ambiguous key is left to the toolkit, which moves the focus among the widgets sharing it;
    // only buttons reachable by Tab take the focus.
    if (event->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(event)->isAmbiguous())
      if (auto* w = qobject_cast<QWidget*>(watched); w && (w->focusPolicy() & Qt::TabFocus))
        w->setFocus(Qt::ShortcutFocusReason);
    // False lets the shortcut still press the button.
    return false;
  }
};

}  // namespace

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  auto* button = new QPushButton();
  // Parented to the button, so the filter is deleted with it.
  button->installEventFilter(new TAccessKeyFocus(button));
  // Return on a focused button presses it, as on the platform the design knew.
  button->setAutoDefault(true);
  QObject::connect(button, &QPushButton::clicked, button, [this] { GuardedCall([this] { Click(); }); });
  SetWidget(button);
  SetBounds(0, 0, 75, 25);
}

String TButton::GetText() const { return FText; }

void TButton::SetText(const String& value) {
  FText = value;
  if (auto* b = static_cast<QPushButton*>(Widget())) b->setText(ToQ(value));
}

void TButton::SetDefault(bool value) {
  Default = value;
  if (auto* b = static_cast<QPushButton*>(Widget())) b->setDefault(value);
}

bool TButton::Pressed() const {
  auto* b = static_cast<QPushButton*>(Widget());
  return b && b->isDown();
}

void TButton::Click() {
  // The parent form's ModalResult is set before TWinControl::Click runs.
  if (ModalResult != mrNone)
    if (TCustomForm* form = GetParentForm(this)) form->ModalResult = ModalResult;
  TWinControl::Click();
}

TBitBtn::TBitBtn(TComponent* AOwner) : TButton(AOwner) {}

void TBitBtn::SetKind(TBitBtnKind value) {
  struct TKindDef {
    const char* Caption;
    TModalResult Result;
    bool Default;
    bool Cancel;
  };
  // Rows are looked up by the kind's value, so their order must follow TBitBtnKind's.
  static const TKindDef defs[] = {
      {"", mrNone, false, false},          {"OK", mrOk, true, false},         {"Cancel", mrCancel, false, true},
      {"&Help", mrNone, false, false},     {"&Yes", mrYes, true, false},      {"&No", mrNo, false, true},
      {"&Close", mrNone, false, false},    {"Abort", mrAbort, false, true},   {"&Retry", mrRetry, false, false},
      {"&Ignore", mrIgnore, false, false}, {"&All", mrAll, false, false},
  };
  FKind = value;
  // bkCustom returns before the lookup, keeping caption, result, default and cancel flags as they
  // are.
  if (value == bkCustom) return;
  const TKindDef& s = defs[value];
  SetText(s.Caption);
  ModalResult = s.Result;
  SetDefault(s.Default);
  Cancel = s.Cancel;
}

TBitmap& TBitBtn::Glyph() {
  // Created on first use; GlyphChanged does nothing until then.
  if (!FGlyph) FGlyph = std::make_unique<TBitmap>();
  return *FGlyph;
}

void TBitBtn::GlyphChanged() {
  auto* b = static_cast<QPushButton*>(Widget());
  if (!b || !FGlyph) return;
  QImage image = FGlyph->ToImage();
  // A null image clears the icon.
  b->setIcon(image.isNull() ? QIcon() : QIcon(QPixmap::fromImage(image)));
}

// ---------------------------------------------------------------------------
// Edits

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {}

void TCustomEdit::Changed() {
  if (OnChange) OnChange(this);
}

namespace {
// Null when the control has no widget; otherwise it is taken to be the QLineEdit the constructor
// made.
QLineEdit* LineEditOf(const TControl* c) { return static_cast<QLineEdit*>(WidgetOf(c)); }

// UTF-8 of a password written straight into its string, which is never
// reallocated: no converted copy is left behind in freed memory.
String SecretUtf8(const QString& text) {
  // Three bytes per UTF-16 unit is always enough: a BMP character takes at most 3, and a surrogate
  // pair takes 4 from its two units' 6. So the string is never reallocated while it is filled.
  String out(static_cast<size_t>(text.size()) * 3, '\0');
  size_t n = 0;
  const char16_t* u = reinterpret_cast<const char16_t*>(text.utf16());
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t c = u[i];
    // A high surrogate followed by a low one is combined: U+D83D U+DE00 gives 0x10000 + (0x3D <<
    // 10) + 0x200 = 0x1F600. An unpaired surrogate is encoded on its own, in 3 bytes.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000)
      c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
    if (c < 0x80) {
      out[n++] = static_cast<char>(c);
    } else if (c < 0x800) {
      // Example: U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
      out[n++] = static_cast<char>(0xC0 | c >> 6);
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out[n++] = static_cast<char>(0xE0 | c >> 12);
      out[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out[n++] = static_cast<char>(0xF0 | c >> 18);
      out[n++] = static_cast<char>(0x80 | (c >> 12 & 0x3F));
      out[n++] = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      out[n++] = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  // Shrinking keeps the buffer; the tail it leaves holds zeros only.
  out.resize(n);
  return out;
}
}  // namespace

TEdit::TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {
  auto* edit = new QLineEdit();
  // 32767 stands for "no limit"; GetMaxLength turns it back into 0.
  edit->setMaxLength(32767);
  QObject::connect(edit, &QLineEdit::textChanged, edit, [this, edit](const QString& text) {
    GuardedCall([&] {
      if (CharCase != ecNormal) {
        QString cased = CharCase == ecUpperCase ? text.toUpper() : text.toLower();
        if (cased != text) {
          // setText moves the cursor to the end, so its position is kept and put back. The
          // re-entrant call sees already-cased text and fires Changed, so one edit gives one
          // OnChange.
          int pos = edit->cursorPosition();
          edit->setText(cased);  // fires again with the cased text
          edit->setCursorPosition(pos);
          return;
        }
      }
      Changed();
    });
  });
  SetWidget(edit);
  SetBounds(0, 0, 121, 21);
}

String TEdit::GetText() const {
  QLineEdit* e = LineEditOf(this);
  if (!e) return String();
  // Password edits go through SecretUtf8, leaving no reallocated conversion copy behind.
  return FPasswordChar ? SecretUtf8(e->text()) : FromQ(e->text());
}

String TakeEditText(TEdit& edit) {
  QLineEdit* e = LineEditOf(&edit);
  if (!e) return String();
  // The edit's own buffer: once the edit lets go of it (emptying it also
  // drops its undo), this is its last holder and it is wiped in place.
  QString held = e->text();
  // Converted before the edit is cleared, while the characters are still in the buffer.
  String text = SecretUtf8(held);
  e->setText(QString());
  // QChar is two bytes, so the whole capacity is capacity*2 bytes.
  if (held.capacity() > 0) WipeBytes(const_cast<QChar*>(held.constData()), static_cast<size_t>(held.capacity()) * 2);
  return text;
}

void TEdit::SetText(const String& value) {
  if (QLineEdit* e = LineEditOf(this)) e->setText(ToQ(value));
}

int TEdit::GetMaxLength() const {
  QLineEdit* e = LineEditOf(this);
  // 0 means no limit, also when there is no widget.
  return !e || e->maxLength() >= 32767 ? 0 : e->maxLength();
}

void TEdit::SetMaxLength(int value) {
  if (QLineEdit* e = LineEditOf(this)) e->setMaxLength(value <= 0 ? 32767 : value);
}

bool TEdit::GetReadOnly() const {
  QLineEdit* e = LineEditOf(this);
  return e && e->isReadOnly();
}

void TEdit::SetReadOnly(bool value) {
  if (QLineEdit* e = LineEditOf(this)) e->setReadOnly(value);
}

void TEdit::SetPasswordChar(char16_t value) {
  FPasswordChar = value;
  QLineEdit* e = LineEditOf(this);
  if (!e) return;
  e->setEchoMode(value ? QLineEdit::Password : QLineEdit::Normal);
  // The stylesheet takes the masking character as its numeric code.
  e->setStyleSheet(value ? QString("QLineEdit { lineedit-password-character: %1 }").arg(static_cast<int>(value))
                         : QString());
}

// The client rect until SetEditRect has been called.
TRect TEdit::GetEditRect() const { return FHasEditRect ? FEditRect : GetClientRect(); }

void TEdit::SetEditRect(const TRect& rect) {
  FEditRect = rect;
  FHasEditRect = true;
  QLineEdit* e = LineEditOf(this);
  if (!e) return;
  const TRect client = GetClientRect();
  // Each margin is the distance from a client edge to the rect's edge, clamped at 0. Example:
  // client (0,0,100,21) and rect (4,2,96,19) give margins 4, 2, 4, 2.
  auto margin = [](Integer v) { return std::max<Integer>(v, 0); };
  e->setTextMargins(margin(rect.Left - client.Left), margin(rect.Top - client.Top), margin(client.Right - rect.Right),
                    margin(client.Bottom - rect.Bottom));
}

void TEdit::SelectAll() {
  if (QLineEdit* e = LineEditOf(this)) e->selectAll();
}

int TEdit::GetSelStart() const {
  QLineEdit* e = LineEditOf(this);
  if (!e) return 0;
  return e->hasSelectedText() ? e->selectionStart() : e->cursorPosition();
}

void TEdit::SetSelStart(int value) {
  if (QLineEdit* e = LineEditOf(this)) e->setCursorPosition(value);
}

int TEdit::GetSelLength() const {
  QLineEdit* e = LineEditOf(this);
  return e && e->hasSelectedText() ? e->selectionLength() : 0;
}

void TEdit::SetSelLength(int value) {
  // Extends from the current start; setSelection with a negative length selects backwards.
  if (QLineEdit* e = LineEditOf(this)) e->setSelection(GetSelStart(), value);
}

String TEdit::GetSelText() const {
  QLineEdit* e = LineEditOf(this);
  return e ? FromQ(e->selectedText()) : String();
}

TLabeledEdit::TLabeledEdit(TComponent* AOwner) : TEdit(AOwner), FLabel(new TLabel(this)) {
  // The label belongs to this edit, and its access key focuses the edit.
  FLabel->SetFocusControl(this);
}

void TLabeledEdit::SetParent(TWinControl* AParent) {
  TEdit::SetParent(AParent);
  FLabel->SetParent(AParent);
  PlaceLabel();
}

void TLabeledEdit::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  TEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
  // Skips placing while FLabel is not yet set.
  if (FLabel) PlaceLabel();
}

void TLabeledEdit::SetVisible(bool value) {
  TEdit::SetVisible(value);
  FLabel->SetVisible(value);
}

void TLabeledEdit::SetLabelPosition(TLabelPosition value) {
  FLabelPosition = value;
  PlaceLabel();
}

void TLabeledEdit::PlaceLabel() {
  // The label keeps its size. Example for lpLeft: edit at (100,50), height 21, label 40x13 and
  // spacing 3 put the label at (57,54).
  int lw = FLabel->GetWidth(), lh = FLabel->GetHeight();
  switch (FLabelPosition) {
    case lpAbove: FLabel->SetBounds(GetLeft(), GetTop() - lh - LabelSpacing, lw, lh); break;
    case lpBelow: FLabel->SetBounds(GetLeft(), GetTop() + GetHeight() + LabelSpacing, lw, lh); break;
    case lpLeft: FLabel->SetBounds(GetLeft() - lw - LabelSpacing, GetTop() + (GetHeight() - lh) / 2, lw, lh); break;
    case lpRight:
      FLabel->SetBounds(GetLeft() + GetWidth() + LabelSpacing, GetTop() + (GetHeight() - lh) / 2, lw, lh);
      break;
  }
}

// ---------------------------------------------------------------------------
// Memo

namespace {

QPlainTextEdit* MemoOf(const TControl* c) { return static_cast<QPlainTextEdit*>(WidgetOf(c)); }

// The memo's lines: an empty memo has none, and a final line break does not
// start another.
class TMemoLines : public TStrings {
public:
  explicit TMemoLines(TMemo* memo) : FMemo(memo) {}
  // Every call re-reads and splits the whole text.
  int Count() const override { return static_cast<int>(Lines().size()); }
  String Get(int Index) const override {
    auto lines = Lines();
    CheckListIndex(Index, static_cast<int>(lines.size()));
    return FromQ(lines[Index]);
  }
  TObject* GetObject(int) const override { return nullptr; }
  void PutObject(int, TObject*) override {}
  // Each change splits the text, edits the list and writes all of it back through setPlainText,
  // which replaces the whole document.
  void Put(int Index, const String& S) override {
    auto lines = Lines();
    CheckListIndex(Index, static_cast<int>(lines.size()));
    lines[Index] = ToQ(S);
    SetLines(lines);
  }
  void InsertObject(int Index, const String& S, TObject*) override {
    auto lines = Lines();
    if (Index < 0 || Index > lines.size())
      throw EStringListError("List index out of bounds (" + std::to_string(Index) + ")");
    lines.insert(Index, ToQ(S));
    SetLines(lines);
  }
  void Delete(int Index) override {
    auto lines = Lines();
    CheckListIndex(Index, static_cast<int>(lines.size()));
    lines.removeAt(Index);
    SetLines(lines);
  }
  void Clear() override { SetLines({}); }
  void SetText(const String& Value) override { FMemo->SetText(Value); }

private:
  QStringList Lines() const {
    QPlainTextEdit* e = MemoOf(FMemo);
    if (!e) return {};
    QString text = e->toPlainText();
    // An empty memo has no lines, not one empty line.
    if (text.isEmpty()) return {};
    QStringList lines = text.split('\n');
    // "a\nb\n" splits into "a","b","" and drops the last, giving 2 lines; "a\n\n" gives "a" and
    // "".
    if (text.endsWith('\n')) lines.removeLast();
    return lines;
  }
  void SetLines(const QStringList& lines) {
    QPlainTextEdit* e = MemoOf(FMemo);
    // Joined without a final break, so a trailing break is lost on write-back.
    if (e) e->setPlainText(lines.join('\n'));
  }
  TMemo* FMemo;
};

}  // namespace

TMemo::TMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(std::make_unique<TMemoLines>(this)) {
  auto* edit = new QPlainTextEdit();
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [this] {
    GuardedCall([this] {
      // FChanging is set only while EnforceMaxLength writes its cut text; that write must neither
      // re-enter nor fire a second OnChange.
      if (FChanging) return;
      EnforceMaxLength();
      Changed();
    });
  });
  SetWidget(edit);
  SetBounds(0, 0, 185, 89);
  // Both scroll bars start off.
  SetScrollBars(ssNone);
}

TMemo::~TMemo() = default;

String TMemo::GetText() const {
  QPlainTextEdit* e = MemoOf(this);
  if (!e) return {};
  // Line breaks as the design stores them.
  return FromQ(e->toPlainText().replace('\n', QStringLiteral("\r\n")));
}

void TMemo::SetText(const String& value) {
  QPlainTextEdit* e = MemoOf(this);
  if (!e) return;
  QString text = ToQ(value);
  // CRLF is replaced before lone CR, so "a\r\nb\rc" becomes "a\nb\nc" with no doubled breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n');
  e->setPlainText(text);
}

TStrings& TMemo::Lines() { return *FLines; }

void TMemo::SetMaxLength(int value) {
  // Negative values become 0, no limit. A new limit cuts the current text at once, but no OnChange
  // fires for that cut.
  FMaxLength = std::max(0, value);
  EnforceMaxLength();
}

// Typing or pasting past the limit keeps what fits; the characters just
// inserted before the cursor give way first. A line break counts as two
// characters, as the design's memo counts them.
void TMemo::EnforceMaxLength() {
  QPlainTextEdit* e = MemoOf(this);
  if (!e || FMaxLength <= 0) return;
  QString text = e->toPlainText();
  // "ab\ncd" counts as 6.
  auto length = [](const QString& t) { return static_cast<int>(t.size() + t.count('\n')); };
  if (length(text) <= FMaxLength) return;
  int pos = e->textCursor().position();
  // Deletes backwards from the cursor: with limit 5, "abcdef" and the cursor at 3, the "c" goes,
  // leaving "abdef" with the cursor at 2. Once the cursor reaches 0 the text is cut from its end.
  while (length(text) > FMaxLength && !text.isEmpty()) {
    if (pos > 0) {
      text.remove(--pos, 1);
    } else {
      text.chop(1);
    }
  }
  FChanging = true;
  e->setPlainText(text);
  QTextCursor c = e->textCursor();
  // Clamped, as chopping from the end can leave pos past the text.
  c.setPosition(std::min(pos, static_cast<int>(text.size())));
  e->setTextCursor(c);
  FChanging = false;
}

bool TMemo::GetReadOnly() const {
  QPlainTextEdit* e = MemoOf(this);
  return e && e->isReadOnly();
}

void TMemo::SetReadOnly(bool value) {
  if (QPlainTextEdit* e = MemoOf(this)) e->setReadOnly(value);
}

void TMemo::SetScrollBars(TScrollStyle value) {
  FScrollBars = value;
  QPlainTextEdit* e = MemoOf(this);
  if (!e) return;
  bool h = value == ssHorizontal || value == ssBoth;
  bool v = value == ssVertical || value == ssBoth;
  e->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  e->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetAlignment(TAlignment value) {
  FAlignment = value;
  QPlainTextEdit* e = MemoOf(this);
  if (!e) return;
  QTextOption opt = e->document()->defaultTextOption();
  // The document's default option applies to every paragraph.
  opt.setAlignment(value == taCenter ? Qt::AlignHCenter : value == taRightJustify ? Qt::AlignRight : Qt::AlignLeft);
  e->document()->setDefaultTextOption(opt);
}

void TMemo::SetWordWrap(bool value) {
  FWordWrap = value;
  if (QPlainTextEdit* e = MemoOf(this))
    e->setLineWrapMode(value ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void TMemo::SelectAll() {
  if (QPlainTextEdit* e = MemoOf(this)) e->selectAll();
}

int TMemo::GetSelStart() const {
  QPlainTextEdit* e = MemoOf(this);
  // Without a selection this is the cursor position.
  return e ? e->textCursor().selectionStart() : 0;
}

void TMemo::SetSelStart(int value) {
  QPlainTextEdit* e = MemoOf(this);
  if (!e) return;
  QTextCursor c = e->textCursor();
  // characterCount includes the final paragraph separator, so the last valid position is count-1.
  c.setPosition(std::clamp(value, 0, static_cast<int>(e->document()->characterCount()) - 1));
  e->setTextCursor(c);
}

int TMemo::GetSelLength() const {
  QPlainTextEdit* e = MemoOf(this);
  return e ? e->textCursor().selectionEnd() - e->textCursor().selectionStart() : 0;
}

void TMemo::SetSelLength(int value) {
  QPlainTextEdit* e = MemoOf(this);
  if (!e) return;
  QTextCursor c = e->textCursor();
  // The selection is anchored at its current start; a negative value selects backwards, and the
  // end is clamped to the document.
  int start = c.selectionStart();
  c.setPosition(start);
  c.setPosition(std::clamp(start + value, 0, static_cast<int>(e->document()->characterCount()) - 1),
                QTextCursor::KeepAnchor);
  e->setTextCursor(c);
}

String TMemo::GetSelText() const {
  QPlainTextEdit* e = MemoOf(this);
  // QTextCursor gives paragraph breaks as U+2029; they become CRLF, as GetText gives them.
  return e ? FromQ(e->textCursor().selectedText().replace(QChar(0x2029), QStringLiteral("\r\n"))) : String();
}

bool TMemo::QtEvent(QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* ke = static_cast<QKeyEvent*>(event);
    bool isReturn = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
    bool isTab = ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab;
    if ((isReturn && !WantReturns) || (isTab && !WantTabs)) {
      // The base handling gets the key first; if it takes it, the memo does nothing more.
      if (TWinControl::QtEvent(event)) return true;
      // Not for us: the form's default button or the focus chain takes it.
      if (isTab) {
        if (QWidget* w = Widget()) {
          // Tab moves forward and Backtab backward along the focus chain, and the text never gets
          // the key.
          QWidget* next = ke->key() == Qt::Key_Backtab ? w->previousInFocusChain() : w->nextInFocusChain();
          if (next) next->setFocus(Qt::TabFocusReason);
        }
        return true;
      }
      // The same event goes to the form's widget and not to the text, so no line break is
      // inserted.
      if (TCustomForm* form = GetParentForm(this)) QCoreApplication::sendEvent(WidgetOf(form), event);
      return true;
    }
  }
  return TWinControl::QtEvent(event);
}

// ---------------------------------------------------------------------------
// Check box and radio button

namespace {
// A click steps unchecked -> grayed (only when allowed) -> checked ->
// unchecked; grayed set from code goes on to checked.
class TQtCheckBox : public QCheckBox {
public:
  // Tristate stays on so code can set the grayed state even when clicks may not reach it.
  // FAllowGrayed points at the control's field, so SetAllowGrayed takes effect without touching
  // the widget.
  explicit TQtCheckBox(const bool* allowGrayed) : FAllowGrayed(allowGrayed) { setTristate(true); }

protected:
  void nextCheckState() override {
    switch (checkState()) {
      case Qt::Unchecked: setCheckState(*FAllowGrayed ? Qt::PartiallyChecked : Qt::Checked); break;
      case Qt::Checked: setCheckState(Qt::Unchecked); break;
      default: setCheckState(Qt::Checked); break;
    }
  }

private:
  const bool* FAllowGrayed;
};
}  // namespace

TCheckBox::TCheckBox(TComponent* AOwner) : TWinControl(AOwner) {
  auto* box = new TQtCheckBox(&FAllowGrayed);
  // stateChanged also fires when SetState changes the state, so code changes run Click too.
  QObject::connect(box, &QCheckBox::stateChanged, box, [this](int) { GuardedCall([this] { Click(); }); });
  SetWidget(box);
  SetBounds(0, 0, 97, 17);
}

String TCheckBox::GetText() const { return FText; }

void TCheckBox::SetText(const String& value) {
  FText = value;
  if (auto* b = static_cast<QCheckBox*>(Widget())) b->setText(ToQ(value));
}

TCheckBoxState TCheckBox::GetState() const {
  auto* b = static_cast<QCheckBox*>(Widget());
  if (!b) return cbUnchecked;
  switch (b->checkState()) {
    case Qt::Checked: return cbChecked;
    case Qt::PartiallyChecked: return cbGrayed;
    default: return cbUnchecked;
  }
}

void TCheckBox::SetState(TCheckBoxState value) {
  auto* b = static_cast<QCheckBox*>(Widget());
  if (!b) return;
  b->setCheckState(value == cbChecked ? Qt::Checked : value == cbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void TCheckBox::SetAllowGrayed(bool value) { FAllowGrayed = value; }

namespace {
// A caption on the left is the button laid out right to left.
void PlaceCaption(QWidget* w, TAlignment a) {
  // Right-to-left puts the indicator on the right and the caption on its left.
  if (w) w->setLayoutDirection(a == taLeftJustify ? Qt::RightToLeft : Qt::LeftToRight);
}
}  // namespace

void TCheckBox::SetAlignment(TAlignment value) {
  FAlignment = value;
  PlaceCaption(Widget(), value);
}

TRadioButton::TRadioButton(TComponent* AOwner) : TWinControl(AOwner) {
  auto* button = new QRadioButton();
  QObject::connect(button, &QRadioButton::toggled, button, [this](bool on) {
    GuardedCall([&] {
      // Only turning on clicks; unchecking from code is further marked by FSetting.
      if (on && !FSetting) Click();
    });
  });
  SetWidget(button);
  SetBounds(0, 0, 113, 17);
}

String TRadioButton::GetText() const { return FText; }

void TRadioButton::SetText(const String& value) {
  FText = value;
  if (auto* b = static_cast<QRadioButton*>(Widget())) b->setText(ToQ(value));
}

bool TRadioButton::GetChecked() const {
  auto* b = static_cast<QRadioButton*>(Widget());
  return b && b->isChecked();
}

void TRadioButton::SetChecked(bool value) {
  auto* b = static_cast<QRadioButton*>(Widget());
  // Setting the current state again does nothing and fires no click.
  if (!b || b->isChecked() == value) return;
  if (value) {
    // Checked from code: siblings clear and OnClick runs, as a click would.
    b->setChecked(true);
    return;
  }
  // The toolkit never unchecks an exclusive button by itself.
  FSetting = true;
  b->setAutoExclusive(false);
  b->setChecked(false);
  b->setAutoExclusive(true);
  FSetting = false;
}

void TRadioButton::SetAlignment(TAlignment value) {
  FAlignment = value;
  PlaceCaption(Widget(), value);
}

// ---------------------------------------------------------------------------
// Group boxes

TGroupBox::TGroupBox(TComponent* AOwner) : TWinControl(AOwner) {
  SetWidget(new QGroupBox());
  SetBounds(0, 0, 185, 105);
}

String TGroupBox::GetText() const { return FText; }

void TGroupBox::SetText(const String& value) {
  FText = value;
  if (auto* g = static_cast<QGroupBox*>(Widget())) g->setTitle(ToQ(value));
}

TRect TGroupBox::GetClientRect() const {
  auto* g = static_cast<QGroupBox*>(Widget());
  if (!g) return TWinControl::GetClientRect();
  QRect r = g->contentsRect();
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}

TRadioGroup::TRadioGroup(TComponent* AOwner) : TGroupBox(AOwner), FItems(std::make_unique<TStringList>()) {
  // Any change to the item list rebuilds every button.
  FItems->OnChange = [this](TObject*) { Rebuild(); };
}

TRadioGroup::~TRadioGroup() {
  // Unhooked first, so Rebuild cannot run while the group is torn down.
  FItems->OnChange = nullptr;
  FButtons.clear();
}

TStrings& TRadioGroup::Items() { return *FItems; }

TRadioButton* TRadioGroup::Buttons(int index) const {
  CheckListIndex(index, static_cast<int>(FButtons.size()));
  return FButtons[static_cast<size_t>(index)].get();
}

void TRadioGroup::Rebuild() {
  // FUpdating makes the buttons' OnClick return early while they are made and rechecked.
  FUpdating = true;
  FButtons.clear();
  for (int i = 0; i < FItems->Count(); ++i) {
    // Owned by FButtons, with no owner component; the group is only their parent.
    auto button = std::make_unique<TRadioButton>(nullptr);
    button->SetText(FItems->Get(i));
    button->SetParent(this);
    TRadioButton* b = button.get();
    // Each handler captures its own row, which becomes FItemIndex when the user clicks it.
    b->OnClick = [this, i](TObject*) {
      if (FUpdating) return;
      FItemIndex = i;
      Click();
    };
    FButtons.push_back(std::move(button));
  }
  // The index survives a rebuild only if still in range: 3 items with index 2, shrunk to 2 items,
  // give -1.
  if (FItemIndex >= static_cast<int>(FButtons.size())) FItemIndex = -1;
  if (FItemIndex >= 0) FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(true);
  FUpdating = false;
  Arrange();
}

void TRadioGroup::Arrange() {
  if (FButtons.empty()) return;
  TRect r = GetClientRect();
  int cols = std::max(1, FColumns);
  // Buttons fill down each column, then across. Example: 5 buttons in 2 columns give 3 rows, so
  // button 3 goes to column 1, row 0.
  int rows = static_cast<int>((FButtons.size() + static_cast<size_t>(cols) - 1) / static_cast<size_t>(cols));
  int colWidth = r.Width() / cols;
  int rowHeight = std::max(1, r.Height() / std::max(1, rows));
  for (size_t i = 0; i < FButtons.size(); ++i) {
    int col = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
    // Rows are at most 20 high, centred in their share. Example: a 200x90 client with 3 rows gives
    // colWidth 100, rowHeight 30, h 20 and a 5-pixel offset.
    int h = std::min(rowHeight, 20);
    FButtons[i]->SetBounds(r.Left + 8 + col * colWidth, r.Top + row * rowHeight + (rowHeight - h) / 2,
                           std::max(0, colWidth - 8), h);
  }
}

void TRadioGroup::SetItemIndex(int value) {
  // Anything outside -1 to count-1 becomes -1.
  if (value < -1 || value >= static_cast<int>(FButtons.size())) value = -1;
  FUpdating = true;
  if (value >= 0)
    FButtons[static_cast<size_t>(value)]->SetChecked(true);
  else if (FItemIndex >= 0 && FItemIndex < static_cast<int>(FButtons.size()))
    FButtons[static_cast<size_t>(FItemIndex)]->SetChecked(false);
  FUpdating = false;
  FItemIndex = value;
}

void TRadioGroup::SetColumns(int value) {
  // Held between 1 and 16.
  FColumns = std::clamp(value, 1, 16);
  Arrange();
}

bool TRadioGroup::QtEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) Arrange();
  return TGroupBox::QtEvent(event);
}

// ---------------------------------------------------------------------------
// Owner-drawn items

class TComboDelegate : public QStyledItemDelegate {
public:
  TComboDelegate(TWinControl* control, TCanvas* canvas, std::function<TDrawItemEvent&()> handler,
                 std::function<int()> height)
      : FControl(control), FCanvas(canvas), FHandler(std::move(handler)), FHeight(std::move(height)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    TDrawItemEvent& draw = FHandler();
    // The handler is fetched at each paint, so an OnDrawItem set later takes effect; without one
    // the stock painting runs.
    if (!draw) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    TOwnerDrawState state;
    if (option.state & QStyle::State_Selected) state.Include(odSelected);
    if (option.state & QStyle::State_HasFocus) state.Include(odFocused);
    if (!(option.state & QStyle::State_Enabled)) state.Include(odDisabled);
    QRect r = option.rect;
    painter->save();
    // The canvas borrows the painter only during the handler and is detached afterwards; save and
    // restore undo what the handler changed.
    FCanvas->SetHandle(painter);
    // The handler paints the whole cell, the background included.
    FCanvas->Brush.Color = (option.state & QStyle::State_Selected) ? clHighlight : clWindow;
    FCanvas->Font.SetColor((option.state & QStyle::State_Selected) ? clHighlightText : clWindowText);
    // QRect's right and bottom are inclusive: QRect(0,0,100,20) has right 99 and becomes
    // Rect(0,0,100,20).
    GuardedCall([&] { draw(FControl, index.row(), Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), state); });
    FCanvas->SetHandle(nullptr);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The width comes from the default hint, the height from the control's item height at each
    // layout.
    return QSize(s.width(), FHeight());
  }

private:
  TWinControl* FControl;
  TCanvas* FCanvas;
  std::function<TDrawItemEvent&()> FHandler;
  std::function<int()> FHeight;
};

class TListDelegate : public TComboDelegate {
  using TComboDelegate::TComboDelegate;
};

// ---------------------------------------------------------------------------
// Combo box

namespace {

QComboBox* ComboOf(const TControl* c) { return static_cast<QComboBox*>(WidgetOf(c)); }

class TComboItems : public TControlItems {
public:
  explicit TComboItems(TComboBox* combo) : FCombo(combo) {}

protected:
  // 0 when there is no widget.
  int ViewCount() const override { return ComboOf(FCombo) ? ComboOf(FCombo)->count() : 0; }
  String ViewGet(int i) const override { return FromQ(ComboOf(FCombo)->itemText(i)); }
  void ViewSet(int i, const String& s) override { ComboOf(FCombo)->setItemText(i, ToQ(s)); }
  void ViewInsert(int i, const String& s) override {
    QComboBox* c = ComboOf(FCombo);
    // The edit's text is saved first so an insert cannot replace it.
    QString keep = c->isEditable() ? c->currentText() : QString();
    QSignalBlocker block(c);
    c->insertItem(i, ToQ(s));
    // Adding items never changes the text or the selection.
    if (c->isEditable()) {
      // An empty combo makes its first inserted item current; that is undone here, so nothing gets
      // selected.
      if (c->count() == 1) c->setCurrentIndex(-1);
      c->setEditText(keep);
    } else if (c->count() == 1) {
      c->setCurrentIndex(-1);
    }
  }
  void ViewDelete(int i) override {
    QSignalBlocker block(ComboOf(FCombo));
    ComboOf(FCombo)->removeItem(i);
  }
  void ViewClear() override {
    QComboBox* c = ComboOf(FCombo);
    QSignalBlocker block(c);
    // The typed text is kept across clear, and signals stay blocked throughout.
    QString keep = c->isEditable() ? c->currentText() : QString();
    c->clear();
    if (c->isEditable()) c->setEditText(keep);
  }

private:
  TComboBox* FCombo;
};

}  // namespace

namespace {
// A combo box whose closed face an owner-draw handler may paint: the frame
// and the button come from the style, the field from the handler.
class TOwnerFaceCombo : public QComboBox {
public:
  // Returns true when it painted the field, false to leave the stock label.
  std::function<bool(QPainter&, const QRect&)> PaintFace;

protected:
  void paintEvent(QPaintEvent* e) override {
    if (!PaintFace || isEditable()) return QComboBox::paintEvent(e);
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    // The frame is drawn without text or icon, so only the frame and button come from the style
    // and the field is left to the handler.
    QStyleOptionComboBox frame = opt;
    frame.currentText.clear();
    frame.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, frame);
    QRect field = style()->subControlRect(QStyle::CC_ComboBox, &frame, QStyle::SC_ComboBoxEditField, this);
    // Without a handler the face shows the selected line as usual.
    if (!PaintFace(painter, field)) painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
  }
};
}  // namespace

TComboBox::TComboBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TComboItems>(this)), FCanvas(std::make_unique<TCanvas>()) {
  auto* combo = new TOwnerFaceCombo();
  // Owner-drawn styles paint the selected item in the closed face too.
  combo->PaintFace = [this](QPainter& painter, const QRect& r) {
    // Not owner-drawn, no handler or nothing selected: the stock face is painted.
    if ((FStyle != csOwnerDrawFixed && FStyle != csOwnerDrawVariable) || !OnDrawItem || GetItemIndex() < 0)
      return false;
    TOwnerDrawState state;
    state.Include(odComboBoxEdit);
    // A focused face is drawn with the selected, highlighted colours.
    if (Focused()) {
      state.Include(odFocused);
      state.Include(odSelected);
    }
    if (!GetEnabled()) state.Include(odDisabled);
    painter.save();
    FCanvas->SetHandle(&painter);
    FCanvas->Brush.Color = state.Contains(odSelected) ? clHighlight : clWindow;
    FCanvas->Font.SetColor(state.Contains(odSelected) ? clHighlightText : clWindowText);
    GuardedCall([&] {
      OnDrawItem(this, GetItemIndex(), Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1), state);
    });
    FCanvas->SetHandle(nullptr);
    painter.restore();
    return true;
  };
  // Starts editable; SetStyle changes this.
  combo->setEditable(true);
  // Return in the edit never adds the typed text as an item.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setMaxVisibleItems(8);
  // activated fires only for the user's choice from the list, not for SetItemIndex or SetText; the
  // handlers run as Click, OnSelect, OnChange.
  QObject::connect(combo, qOverload<int>(&QComboBox::activated), combo, [this](int) {
    GuardedCall([this] {
      Click();
      if (OnSelect) OnSelect(this);
      if (OnChange) OnChange(this);
    });
  });
  // The line edit exists only while the combo is editable; SetStyle hooks each new one the same
  // way.
  auto hookEdit = [this, combo] {
    if (QLineEdit* edit = combo->lineEdit())
      QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString&) {
        GuardedCall([this] {
          if (!FChanging && OnChange) OnChange(this);
        });
      });
  };
  hookEdit();
  SetWidget(combo);
  SetBounds(0, 0, 145, 21);
  // The lambdas read OnDrawItem and FItemHeight at paint and layout time, not now.
  combo->setItemDelegate(new TComboDelegate(
      this, FCanvas.get(), [this]() -> TDrawItemEvent& { return OnDrawItem; }, [this] { return FItemHeight; }));
}

TComboBox::~TComboBox() = default;

TStrings& TComboBox::Items() { return *FItems; }

int TComboBox::GetItemIndex() const {
  QComboBox* c = ComboOf(this);
  if (!c) return -1;
  // Typed text that is no entry selects nothing.
  if (c->isEditable() && c->currentIndex() >= 0 && c->itemText(c->currentIndex()) != c->currentText()) return -1;
  return c->currentIndex();
}

void TComboBox::SetItemIndex(int value) {
  QComboBox* c = ComboOf(this);
  if (!c) return;
  // Out-of-range values become -1, which also clears an editable combo's text.
  if (value < -1 || value >= c->count()) value = -1;
  QSignalBlocker block(c);
  c->setCurrentIndex(value);
  if (value < 0 && c->isEditable()) c->setEditText(QString());
}

String TComboBox::GetText() const {
  QComboBox* c = ComboOf(this);
  return c ? FromQ(c->currentText()) : String();
}

void TComboBox::SetText(const String& value) {
  QComboBox* c = ComboOf(this);
  if (!c) return;
  QSignalBlocker block(c);
  if (c->isEditable()) {
    c->setEditText(ToQ(value));
    // An entry is selected only on an exact, case-sensitive match; otherwise the typed text stands
    // alone.
    int i = c->findText(ToQ(value));
    if (i >= 0) c->setCurrentIndex(i);
  } else {
    // A text that is no entry selects nothing.
    c->setCurrentIndex(c->findText(ToQ(value)));
  }
}

void TComboBox::SetStyle(TComboBoxStyle value) {
  FStyle = value;
  QComboBox* c = ComboOf(this);
  if (!c) return;
  // Read before switching, so an editable style gets the same text back.
  String text = GetText();
  bool editable = value == csDropDown || value == csSimple;
  c->setEditable(editable);
  if (editable) {
    c->setInsertPolicy(QComboBox::NoInsert);
    if (QLineEdit* edit = c->lineEdit())
      QObject::connect(edit, &QLineEdit::textEdited, edit, [this](const QString&) {
        GuardedCall([this] {
          if (!FChanging && OnChange) OnChange(this);
        });
      });
    SetText(text);
  }
}

bool TComboBox::GetSorted() const { return FItems->Sorted; }

void TComboBox::SetSorted(bool value) {
  if (value == FItems->Sorted) return;
  FItems->Sorted = value;
  // Turning sorting off keeps the current order.
  if (!value) return;
  std::vector<std::pair<String, TObject*>> entries;
  for (int i = 0; i < FItems->Count(); ++i) entries.emplace_back(FItems->Get(i), FItems->GetObject(i));
  String text = GetText();
  FItems->Clear();
  // Each entry goes back in through AddObject, which places it by the sorted search.
  for (auto& [s, o] : entries) FItems->AddObject(s, o);
  if (FStyle == csDropDown) SetText(text);
}

// 8 when there is no widget.
int TComboBox::GetDropDownCount() const { return ComboOf(this) ? ComboOf(this)->maxVisibleItems() : 8; }
void TComboBox::SetDropDownCount(int value) {
  if (QComboBox* c = ComboOf(this)) c->setMaxVisibleItems(std::max(1, value));
}

void TComboBox::SetItemHeight(int value) {
  FItemHeight = std::max(1, value);
  if (QComboBox* c = ComboOf(this)) c->update();
}

int TComboBox::GetMaxLength() const {
  QComboBox* c = ComboOf(this);
  // 0 means no limit, also with no edit.
  return c && c->lineEdit() && c->lineEdit()->maxLength() < 32767 ? c->lineEdit()->maxLength() : 0;
}

void TComboBox::SetMaxLength(int value) {
  QComboBox* c = ComboOf(this);
  if (c && c->lineEdit()) c->lineEdit()->setMaxLength(value <= 0 ? 32767 : value);
}

bool TComboBox::GetDroppedDown() const {
  QComboBox* c = ComboOf(this);
  return c && c->view() && c->view()->isVisible();
}

void TComboBox::SetDroppedDown(bool value) {
  QComboBox* c = ComboOf(this);
  if (!c) return;
  if (value) {
    // OnDropDown runs before the list opens, OnCloseUp after it closes.
    if (OnDropDown) OnDropDown(this);
    c->showPopup();
  } else {
    c->hidePopup();
    if (OnCloseUp) OnCloseUp(this);
  }
}

void TComboBox::SelectAll() {
  QComboBox* c = ComboOf(this);
  if (c && c->lineEdit()) c->lineEdit()->selectAll();
}

void TComboBox::Clear() {
  FItems->Clear();
  SetText("");
}

// ---------------------------------------------------------------------------
// List box

namespace {

QListWidget* ListOf(const TControl* c) { return static_cast<QListWidget*>(WidgetOf(c)); }

class TListItems : public TControlItems {
public:
  explicit TListItems(TListBox* list) : FList(list) {}

protected:
  int ViewCount() const override { return ListOf(FList) ? ListOf(FList)->count() : 0; }
  String ViewGet(int i) const override { return FromQ(ListOf(FList)->item(i)->text()); }
  void ViewSet(int i, const String& s) override { ListOf(FList)->item(i)->setText(ToQ(s)); }
  void ViewInsert(int i, const String& s) override {
    QSignalBlocker block(ListOf(FList));
    ListOf(FList)->insertItem(i, ToQ(s));
  }
  void ViewDelete(int i) override {
    QSignalBlocker block(ListOf(FList));
    delete ListOf(FList)->takeItem(i);
  }
  void ViewClear() override {
    QSignalBlocker block(ListOf(FList));
    ListOf(FList)->clear();
  }

private:
  TListBox* FList;
};

}  // namespace

TListBox::TListBox(TComponent* AOwner)
    : TWinControl(AOwner), FItems(std::make_unique<TListItems>(this)), FCanvas(std::make_unique<TCanvas>()) {
  auto* list = new QListWidget();
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  // Fires for the user's moves; SetItemIndex and SetSelected block it.
  QObject::connect(list, &QListWidget::currentRowChanged, list, [this](int) { GuardedCall([this] { Click(); }); });
  QObject::connect(list, &QListWidget::itemDoubleClicked, list,
                   [this](QListWidgetItem*) { GuardedCall([this] { DblClick(); }); });
  SetWidget(list);
  SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() = default;

TStrings& TListBox::Items() { return *FItems; }

int TListBox::GetItemIndex() const {
  QListWidget* l = ListOf(this);
  return l ? l->currentRow() : -1;
}

void TListBox::SetItemIndex(int value) {
  QListWidget* l = ListOf(this);
  if (!l) return;
  if (value < -1 || value >= l->count()) value = -1;
  QSignalBlocker block(l);
  if (FMultiSelect) {
    // With multiple selection, only the current row moves; the selection stays.
    l->setCurrentRow(value, QItemSelectionModel::NoUpdate);
  } else {
    l->setCurrentRow(value);
    // -1 also clears the selection.
    if (value < 0) l->clearSelection();
  }
}

void TListBox::SetMultiSelect(bool value) {
  FMultiSelect = value;
  if (QListWidget* l = ListOf(this))
    l->setSelectionMode(value ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TListBox::GetSelected(int index) const {
  CheckListIndex(index, FItems->Count());
  return ListOf(this)->item(index)->isSelected();
}

void TListBox::SetSelected(int index, bool value) {
  CheckListIndex(index, FItems->Count());
  QListWidget* l = ListOf(this);
  QSignalBlocker block(l);
  if (!FMultiSelect && value) l->setCurrentRow(index);
  l->item(index)->setSelected(value);
}

int TListBox::SelCount() const {
  QListWidget* l = ListOf(this);
  if (!l) return 0;
  // -1 when multiple selection is off, whatever is selected.
  return FMultiSelect ? static_cast<int>(l->selectedItems().size()) : -1;
}

bool TListBox::GetSorted() const { return FItems->Sorted; }

void TListBox::SetSorted(bool value) {
  if (value == FItems->Sorted) return;
  FItems->Sorted = value;
  if (!value) return;
  std::vector<std::pair<String, TObject*>> entries;
  for (int i = 0; i < FItems->Count(); ++i) entries.emplace_back(FItems->Get(i), FItems->GetObject(i));
  FItems->Clear();
  for (auto& [s, o] : entries) FItems->AddObject(s, o);
}

int TListBox::GetTopIndex() const {
  QListWidget* l = ListOf(this);
  if (!l) return 0;
  // The item at the viewport's top-left corner is the first one visible.
  QListWidgetItem* item = l->itemAt(0, 0);
  return item ? l->row(item) : 0;
}

void TListBox::SetTopIndex(int value) {
  QListWidget* l = ListOf(this);
  if (l && value >= 0 && value < l->count()) l->scrollToItem(l->item(value), QAbstractItemView::PositionAtTop);
}

void TListBox::SetOwnerDraw(bool value) {
  QListWidget* l = ListOf(this);
  if (!l) return;
  // The Style field only records the mode; the delegate does the drawing.
  Style = value ? csOwnerDrawFixed : csDropDownList;
  if (value) {
    l->setItemDelegate(new TListDelegate(
        this, FCanvas.get(), [this]() -> TDrawItemEvent& { return OnDrawItem; }, [this] { return FItemHeight; }));
    // All rows share the fixed item height.
    l->setUniformItemSizes(true);
  } else {
    l->setItemDelegate(new QStyledItemDelegate(l));
  }
}

void TListBox::SetItemHeight(int value) {
  FItemHeight = std::max(1, value);
  // Relays the items so rows take the new height.
  if (QListWidget* l = ListOf(this)) l->doItemsLayout();
}

void TListBox::Clear() { FItems->Clear(); }

void TListBox::ClearSelection() {
  if (QListWidget* l = ListOf(this)) l->clearSelection();
}

int TListBox::ItemAtPos(TPoint pos, bool existing) const {
  QListWidget* l = ListOf(this);
  if (!l) return -1;
  // Positions come in the list widget's coordinates and are mapped into the viewport.
  QPoint vp = l->viewport()->mapFrom(l, QPoint(pos.X, pos.Y));
  if (QListWidgetItem* item = l->itemAt(vp)) return l->row(item);
  // With existing false, a point past the items gives count, the position after the last.
  return existing ? -1 : l->count();
}

TRect TListBox::ItemRect(int index) const {
  QListWidget* l = ListOf(this);
  if (!l || index < 0 || index >= l->count()) return {};
  QRect r = l->visualItemRect(l->item(index));
  // Mapped back into the list widget's coordinates, with right and bottom exclusive.
  r.translate(l->viewport()->mapTo(l, QPoint(0, 0)));
  return Rect(r.left(), r.top(), r.right() + 1, r.bottom() + 1);
}
