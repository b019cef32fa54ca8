#include "browser/InfoListModel.h"

#include <algorithm>

namespace korven::browser {

void InfoListModel::reset(std::vector<ListRow> rows, std::vector<store::Column> columns, RowTextContext context) {
    beginResetModel();
    rows_ = std::move(rows);
    columns_ = std::move(columns);
    context_ = std::move(context);
    endResetModel();
}

namespace {

const void* recordOf(const ListRow& row, store::RecordKind kind) {
    switch (kind) {
    case store::RecordKind::Entry: return row.entry;
    case store::RecordKind::Memo: return row.memo;
    case store::RecordKind::Message: return row.message;
    }
    return nullptr;
}

}  // namespace

void InfoListModel::dropRows(store::RecordKind kind, const void* record) {
    const auto affected = [&](const ListRow& row) {
        const void* shown = recordOf(row, kind);
        return shown && (!record || shown == record);
    };
    if (record) {
        // One record: its row goes alone, the others stay on screen.
        const auto it = std::find_if(rows_.begin(), rows_.end(), affected);
        if (it == rows_.end()) return;
        const int at = int(it - rows_.begin());
        beginRemoveRows({}, at, at);
        rows_.erase(it);
        endRemoveRows();
        return;
    }
    if (std::none_of(rows_.begin(), rows_.end(), affected)) return;
    beginResetModel();
    std::erase_if(rows_, affected);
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

Qt::ItemFlags InfoListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid()) f |= Qt::ItemIsDragEnabled;
    return f;
}

} // namespace korven::browser
