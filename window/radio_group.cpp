/*
 * Builds a column of radio buttons whose ids in the button group equal their item indexes. The
 * group holds the selection, and each toggle moves the tab stop to match it.
 */
#include "radio_group.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

namespace kestrin::window {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int itemIndex,
                         QWidget* parent)
    : QGroupBox(caption, parent), items_(items), group_(new QButtonGroup(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 2, 4, 2);
    column->setSpacing(0);
    for (int i = 0; i < items_.size(); ++i) {
        // A caption is shown as written: "&" makes no keyboard accelerator.
        QString shown = items_[i];
        // The replacement works on a copy: "R&D" goes to the button as "R&&D", while items_ keeps
        // "R&D".
        auto* button = new QRadioButton(shown.replace('&', "&&"), this);
        group_->addButton(button, i);
        column->addWidget(button, 1);
        buttons_.push_back(button);
        connect(button, &QAbstractButton::toggled, this, [this] { KeepTabStopOnSelection(); });
    }
    SetItemIndex(itemIndex);
    // Needed when itemIndex selects nothing, since no toggle then sets the tab stop.
    KeepTabStopOnSelection();
}

void TRadioGroup::KeepTabStopOnSelection() {
    // With nothing selected, ItemIndex is -1 and max makes it 0, the first button.
    const std::size_t stop = static_cast<std::size_t>(std::max(ItemIndex(), 0));
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
        buttons_[i]->setFocusPolicy(i == stop ? Qt::StrongFocus : Qt::ClickFocus);
    }
}

int TRadioGroup::ItemIndex() const {
    return group_->checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    // An index out of range leaves the selection as it was.
    if (index >= 0 && index < items_.size()) {
        buttons_[static_cast<std::size_t>(index)]->setChecked(true);
    }
}

QString TRadioGroup::SelectedCaption() const {
    const int index = ItemIndex();
    return index < 0 ? QString() : items_[index];
}

}  // namespace kestrin::window
