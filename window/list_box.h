#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QListView>
#include <QString>
#include <string>
#include <vector>

namespace kestrin::window {

class TListBox;

// The paths of files in one folder, kept as the folder and each file's name.
// A folder of thousands of bitmaps then costs one string per entry and no
// item objects, and the text of an entry is made only when it is shown.
class FolderEntries : public QAbstractListModel {
    Q_OBJECT

  public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces the entries: `folder` (separator included) before each name.
    void Reset(std::string folder, std::vector<std::string> names);
    std::string Path(int row) const;
    QString Text(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::string folder_;
    QString folderText_;
    std::vector<std::string> names_;
};

// One row of a TListBox, read as a list widget's item is read.
class TListBoxItem {
  public:
    TListBoxItem() = default;

    QString text() const;
    bool isSelected() const;
    int Row() const { return row_; }
    // `list->item(row)->text()` then reads as it does with a list widget.
    const TListBoxItem* operator->() const { return this; }

  private:
    friend class TListBox;
    TListBoxItem(const TListBox* list, int row) : list_(list), row_(row) {}

    const TListBox* list_ = nullptr;
    int row_ = -1;
};

// A list of file paths in one folder, any number of them selected.
class TListBox : public QListView {
    Q_OBJECT

  public:
    explicit TListBox(QWidget* parent = nullptr);

    // Replaces the entries: `folder` (separator included) before each name.
    void SetEntries(std::string folder, std::vector<std::string> names);
    void Clear();
    int count() const;
    // The entry's path as the folder search gave it.
    std::string Path(int row) const;
    QString Text(int row) const;
    bool IsSelected(int row) const;
    void SetSelected(int row, bool selected);
    // The selected rows, top to bottom.
    std::vector<int> SelectedRows() const;

    // Rows read as a list widget's items are read.
    TListBoxItem item(int row) const { return {this, row}; }
    QList<TListBoxItem> selectedItems() const;
    QRect visualItemRect(const TListBoxItem& item) const;
    int currentRow() const;
    // Makes the row the current one, changing the selection as `command` says.
    void SetCurrentRow(int row, QItemSelectionModel::SelectionFlags command);

  signals:
    void itemSelectionChanged();

  private:
    FolderEntries* entries_;
};

}  // namespace kestrin::window
