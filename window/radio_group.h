#pragma once

#include <QGroupBox>
#include <QString>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

namespace kestrin::window {

// A framed caption over one column of radio items, of which one is selected.
class TRadioGroup : public QGroupBox {
    Q_OBJECT

  public:
    TRadioGroup(const QString& caption, const QStringList& items, int itemIndex,
                QWidget* parent = nullptr);

    const QStringList& Items() const { return items_; }
    // The index of the selected item, -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // The caption of the selected item, empty when none is selected.
    QString SelectedCaption() const;
    QRadioButton* Button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

  private:
    // The group is one stop of the tab chain, on its selected item (on the
    // first while none is selected); the arrow keys move between the items.
    void KeepTabStopOnSelection();

    QStringList items_;
    QButtonGroup* group_;
    std::vector<QRadioButton*> buttons_;
};

}  // namespace kestrin::window
