/*
 * Provides a combo box that is an always-visible edit above a list, held in one container widget.
 * Typing selects the first entry equal to the text, ignoring case, and fires OnChange. Clicking an
 * entry copies it into the edit and fires Click. The edit takes the focus for the container, and
 * TEditFocus hands its focus changes on to the control. TSimpleItems maps the TControlItems
 * operations onto the list.
 */
#include "platform/gui/SimpleCombo.h"

#include "platform/gui/GuiPrivate.h"
#include "platform/gui/QtText.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QWidget>

struct TSimpleComboBox::TParts {
  QLineEdit* Edit = nullptr;
  QListWidget* List = nullptr;
  // Gone with the control, before its widgets.
  std::unique_ptr<QObject> Focus;
};

namespace {
// Inserting, deleting and clearing block the list's signals, so item changes made from code do not
// reach the control's handlers.
class TSimpleItems : public TControlItems {
public:
  explicit TSimpleItems(QListWidget* list) : FList(list) {}

protected:
  int ViewCount() const override { return FList->count(); }
  String ViewGet(int i) const override { return FromQ(FList->item(i)->text()); }
  void ViewSet(int i, const String& s) override { FList->item(i)->setText(ToQ(s)); }
  void ViewInsert(int i, const String& s) override {
    QSignalBlocker block(FList);
    FList->insertItem(i, ToQ(s));
  }
  void ViewDelete(int i) override {
    QSignalBlocker block(FList);
    delete FList->takeItem(i);
  }
  void ViewClear() override {
    QSignalBlocker block(FList);
    FList->clear();
  }

private:
  QListWidget* FList;
};

// The focus goes to the edit, not to the box the control is: its coming
// and going is handed to the control, whose enter and exit handlers act on
// what was typed.
class TEditFocus : public QObject {
public:
  TEditFocus(TControl* control, QLineEdit* edit) : FControl(control) { edit->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) DeliverControlEvent(FControl, e);
    // Returning false lets the edit still receive the focus event after the control has seen it.
    return false;
  }

private:
  TControl* FControl;
};
}  // namespace

TSimpleComboBox::TSimpleComboBox(TComponent* AOwner) : TWinControl(AOwner), FParts(std::make_unique<TParts>()) {
  auto* box = new QWidget();
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(1);
  FParts->Edit = new QLineEdit(box);
  FParts->List = new QListWidget(box);
  layout->addWidget(FParts->Edit);
  // Stretch factor 1 gives the list all the spare height; the edit keeps its own.
  layout->addWidget(FParts->List, 1);
  box->setFocusProxy(FParts->Edit);
  FParts->Focus = std::make_unique<TEditFocus>(this, FParts->Edit);
  // Clicking the list leaves the focus in the edit.
  FParts->List->setFocusPolicy(Qt::NoFocus);
  FItems = std::make_unique<TSimpleItems>(FParts->List);
  // textEdited fires only for the user's typing, not for setText, so SetText and SetItemIndex fire
  // no OnChange.
  QObject::connect(FParts->Edit, &QLineEdit::textEdited, box, [this](const QString&) {
    GuardedCall([this] {
      SelectMatching();
      if (OnChange) OnChange(this);
    });
  });
  QObject::connect(FParts->List, &QListWidget::itemClicked, box, [this](QListWidgetItem* item) {
    GuardedCall([this, item] { ClickItem(FParts->List->row(item)); });
  });
  SetWidget(box);
  SetBounds(0, 0, 145, 120);
}

TSimpleComboBox::~TSimpleComboBox() = default;

TStrings& TSimpleComboBox::Items() { return *FItems; }

int TSimpleComboBox::GetItemIndex() const {
  QListWidgetItem* item = FParts->List->currentItem();
  // A current item that is not selected, as after clearSelection, counts as no selection: -1.
  return item && item->isSelected() ? FParts->List->row(item) : -1;
}

void TSimpleComboBox::SetItemIndex(int value) {
  QSignalBlocker block(FParts->List);
  // Out-of-range indexes, -1 included, select nothing and leave the edit's text as it is.
  if (value < 0 || value >= FParts->List->count()) {
    FParts->List->clearSelection();
    FParts->List->setCurrentRow(-1);
    return;
  }
  FParts->List->setCurrentRow(value);
  FParts->List->scrollToItem(FParts->List->item(value));
  // The signal blocker covers only the list, so this setText reaches the edit as usual; it still
  // fires no textEdited.
  FParts->Edit->setText(FParts->List->item(value)->text());
}

String TSimpleComboBox::GetText() const { return FromQ(FParts->Edit->text()); }

void TSimpleComboBox::SetText(const String& value) {
  FParts->Edit->setText(ToQ(value));
  SelectMatching();
}

// Matches whole entries only: "abc" selects "ABC", but "ab" selects nothing, and the list's
// current row becomes -1.
void TSimpleComboBox::SelectMatching() {
  const QString text = FParts->Edit->text();
  QSignalBlocker block(FParts->List);
  for (int i = 0; i < FParts->List->count(); ++i)
    if (FParts->List->item(i)->text().compare(text, Qt::CaseInsensitive) == 0) {
      FParts->List->setCurrentRow(i);
      FParts->List->scrollToItem(FParts->List->item(i));
      return;
    }
  FParts->List->clearSelection();
  FParts->List->setCurrentRow(-1);
}

int TSimpleComboBox::GetSelStart() const {
  // Without a selection the start is the cursor position, and GetSelLength gives 0.
  return FParts->Edit->hasSelectedText() ? FParts->Edit->selectionStart() : FParts->Edit->cursorPosition();
}

int TSimpleComboBox::GetSelLength() const { return static_cast<int>(FParts->Edit->selectedText().size()); }

void TSimpleComboBox::SelectAll() { FParts->Edit->selectAll(); }

void TSimpleComboBox::ClickItem(int index) {
  // Ignores rows outside the list.
  if (index < 0 || index >= FParts->List->count()) return;
  SetItemIndex(index);
  Click();
}
