#include "browser/InfoListModel.h"

namespace korven::browser {

void InfoListModel::reset(std::vector<ListRow> rows, std::vector<store::Column> columns, RowTextContext context) {
    beginResetModel();
    rows_ = std::move(rows);
    columns_ = std::move(columns);
    context_ = std::move(context);
    endResetModel();
}

const ListRow* InfoListModel::rowAt(int row) const {
    return row >= 0 && std::size_t(row) < rows_.size() ? &rows_[std::size_t(row)] : nullptr;
}

std::vector<std::u16string> InfoListModel::rowTexts(int row) const {
    std::vector<std::u16string> cells;
    if (const ListRow* r = rowAt(row))
        for (int c = 0; c < int(columns_.size()); ++c) cells.push_back(cellText(*r, c, context_));
    return cells;
}

int InfoListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(rows_.size()); }

int InfoListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(columns_.size()); }

QVariant InfoListModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole) return {};
    const ListRow* r = rowAt(index.row());
    if (!r || index.column() < 0 || index.column() >= int(columns_.size())) return {};
    return QString::fromStdU16String(cellText(*r, index.column(), context_));
}

QVariant InfoListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= int(columns_.size())) return {};
    if (role == Qt::DisplayRole) return QString::fromStdU16String(columns_[std::size_t(section)].name);
    return {};
}

} // namespace korven::browser
