#pragma once
// The rows of the information list as a table model over the store: row
// texts are made when the view asks for them, so a large phonebook appears
// at once.
#include <QAbstractTableModel>
#include <vector>

#include "browser/rules/ListRows.h"

namespace korven::browser {

class InfoListModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // New rows in the store's order, then sorted as the last sort() asked.
    void reset(std::vector<ListRow> rows, std::vector<store::Column> columns, RowTextContext context);
    // Before the store frees records: the rows of that record (or of every
    // record of that kind, when record is null) go first.
    void dropRows(store::RecordKind kind, const void* record);
    const ListRow* rowAt(int row) const;
    const std::vector<store::Column>& columns() const { return columns_; }
    // Every cell of a row, for the clipboard.
    std::vector<std::u16string> rowTexts(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Rows can be dragged (onto the category tree); the view starts a drag
    // only from items that say so.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // By a column's texts (numbers in them compared as numbers); column -1
    // is the store's own order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return sortColumn_; }

private:
    // The rows in the order given, with their places in the store's order.
    void arrange();

    std::vector<ListRow> rows_;
    std::vector<std::size_t> storeOrder_;  // of each row in rows_
    int sortColumn_ = -1;
    Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
    std::vector<store::Column> columns_;
    RowTextContext context_;
};

} // namespace korven::browser
