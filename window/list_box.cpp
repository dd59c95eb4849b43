/*
 * Shows the files of one folder in a list view over a small model, which holds the folder once and
 * the bare names beside it. New entries replace the old through a model reset, and paths, texts
 * and item handles are then looked up by row. Selection belongs to the view's selection model, not
 * to the entries. A row number or handle kept across a reset can therefore mean another file, or
 * none.
 */
#include "list_box.h"

#include <QItemSelection>
#include <QItemSelectionModel>
#include <utility>

namespace kestrin::window {

void FolderEntries::Reset(std::string folder, std::vector<std::string> names) {
    beginResetModel();
    folder_ = std::move(folder);
    // Reads the member because the parameter has just been moved from.
    folderText_ = QString::fromStdString(folder_);
    names_ = std::move(names);
    endResetModel();
}

// The row must be from 0 to one less than the count, as the index is not checked. Folder "/pics/"
// and name "a.bmp" give "/pics/a.bmp".
std::string FolderEntries::Path(int row) const {
    return folder_ + names_[static_cast<std::size_t>(row)];
}

QString FolderEntries::Text(int row) const {
    return folderText_ + QString::fromStdString(names_[static_cast<std::size_t>(row)]);
}

int FolderEntries::rowCount(const QModelIndex& parent) const {
    // A valid parent is an entry, and entries have no children in a flat list.
    return parent.isValid() ? 0 : static_cast<int>(names_.size());
}

QVariant FolderEntries::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole)) {
        return {};
    }
    return Text(index.row());
}

QString TListBoxItem::text() const {
    return list_->Text(row_);
}

bool TListBoxItem::isSelected() const {
    return list_->IsSelected(row_);
}

TListBox::TListBox(QWidget* parent) : QListView(parent), entries_(new FolderEntries(this)) {
    setModel(entries_);
    // Connected after setModel, which gives the view a new selection model.
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TListBox::itemSelectionChanged);
}

void TListBox::SetEntries(std::string folder, std::vector<std::string> names) {
    // The reset clears the selection without emitting selectionChanged, so itemSelectionChanged
    // does not announce it.
    entries_->Reset(std::move(folder), std::move(names));
}

void TListBox::Clear() {
    entries_->Reset({}, {});
}

int TListBox::count() const {
    return entries_->rowCount();
}

std::string TListBox::Path(int row) const {
    return entries_->Path(row);
}

QString TListBox::Text(int row) const {
    return entries_->Text(row);
}

bool TListBox::IsSelected(int row) const {
    return selectionModel()->isSelected(entries_->index(row));
}

void TListBox::SetSelected(int row, bool selected) {
    selectionModel()->select(entries_->index(row), selected ? QItemSelectionModel::Select
                                                            : QItemSelectionModel::Deselect);
}

// Ranges can come in any order, so each row gets a flag and the flags are read from the top. With
// 8 rows, ranges 5 to 6 and 1 to 1 give 1, 5, 6.
std::vector<int> TListBox::SelectedRows() const {
    // From the selection's ranges: asking row by row would search the
    // ranges once for each of thousands of rows.
    std::vector<char> selected(static_cast<std::size_t>(count()), 0);
    const QItemSelection selection = selectionModel()->selection();
    for (const QItemSelectionRange& range : selection) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            selected[static_cast<std::size_t>(row)] = 1;
        }
    }
    std::vector<int> rows;
    for (std::size_t row = 0; row < selected.size(); ++row) {
        if (selected[row] != 0) {
            rows.push_back(static_cast<int>(row));
        }
    }
    return rows;
}

QList<TListBoxItem> TListBox::selectedItems() const {
    QList<TListBoxItem> items;
    for (const int row : SelectedRows()) {
        items.push_back(item(row));
    }
    return items;
}

QRect TListBox::visualItemRect(const TListBoxItem& item) const {
    return visualRect(entries_->index(item.Row()));
}

int TListBox::currentRow() const {
    // An invalid current index has row -1, which stands for no current row.
    return currentIndex().row();
}

void TListBox::SetCurrentRow(int row, QItemSelectionModel::SelectionFlags command) {
    selectionModel()->setCurrentIndex(entries_->index(row), command);
}

}  // namespace kestrin::window
