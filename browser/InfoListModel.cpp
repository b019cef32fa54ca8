/*
 * Sorts and serves the rows of the information list. A reset takes rows in the store's order and
 * numbers them, and every later arrangement moves the rows together with those numbers, so the
 * store's order can be brought back without asking the store. Sorting compares the same cell texts
 * the view shows. Rows only point at store records, so a record's row has to be dropped before the
 * record is freed.
 */
#include "browser/InfoListModel.h"

#include <QCollator>
#include <algorithm>
#include <numeric>

namespace korven::browser {
namespace {

// Runs of digits compare as numbers ("2" before "10"), whatever the locale
// (the C locale's collation has no numeric mode); other runs by the locale.
int compareNatural(const QString& a, const QString& b, const QCollator& collator) {
    // Both texts are walked in step, one run of digits or of other characters at a time, and the
    // first run that differs decides. "Room 2" and "Room 10" share the run "Room ", then 2 against
    // 10 puts "Room 2" first.
    qsizetype i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        const bool digitA = a[i].isDigit(), digitB = b[j].isDigit();
        qsizetype ei = i, ej = j;
        while (ei < a.size() && a[ei].isDigit() == digitA) ++ei;
        while (ej < b.size() && b[ej].isDigit() == digitB) ++ej;
        const QStringView runA = QStringView(a).mid(i, ei - i), runB = QStringView(b).mid(j, ej - j);
        int c = 0;
        if (digitA && digitB) {
            // Without leading zeros, the longer number is the larger one.
            QStringView x = runA, y = runB;
            while (x.size() > 1 && x.front() == u'0') x = x.mid(1);
            while (y.size() > 1 && y.front() == u'0') y = y.mid(1);
            // The digits are never converted to an integer, so a long phone number cannot
            // overflow. "007" and "7" count as equal here, and the comparison goes on with the
            // next runs.
            c = x.size() != y.size() ? (x.size() < y.size() ? -1 : 1) : x.compare(y);
        } else {
            c = collator.compare(runA, runB);
        }
        if (c != 0) return c < 0 ? -1 : 1;
        i = ei;
        j = ej;
    }
    // All the shared runs were equal, so the text with something left is the larger: "Tom" comes
    // before "Tom 2".
    return i < a.size() ? 1 : j < b.size() ? -1 : 0;
}

}  // namespace

// The rows must arrive in the store's order, because their positions here become their places in
// it. The sort column and direction outlive the reset.
void InfoListModel::reset(std::vector<ListRow> rows, std::vector<store::Column> columns, RowTextContext context) {
    beginResetModel();
    rows_ = std::move(rows);
    storeOrder_.resize(rows_.size());
    std::iota(storeOrder_.begin(), storeOrder_.end(), std::size_t{0});
    columns_ = std::move(columns);
    context_ = std::move(context);
    // A sort column the new list doesn't have falls back to the store's order; otherwise arrange()
    // would ask for the text of a missing column.
    if (sortColumn_ >= int(columns_.size())) sortColumn_ = -1;
    arrange();
    endResetModel();
}

// The order changes as a layout change, not as a reset, so the selection and the current row
// follow their records to the new places.
void InfoListModel::sort(int column, Qt::SortOrder order) {
    sortColumn_ = column >= 0 && column < int(columns_.size()) ? column : -1;
    sortOrder_ = order;
    // This signal has to come before the persistent indexes are read: a selection model may turn
    // its ranges into persistent indexes when it hears it.
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<const void*> records;  // what each persistent index showed
    for (const QModelIndex& index : before) {
        const ListRow* r = rowAt(index.row());
        records.push_back(r ? (r->entry  ? static_cast<const void*>(r->entry)
                               : r->memo ? static_cast<const void*>(r->memo)
                                         : static_cast<const void*>(r->message))
                            : nullptr);
    }
    arrange();
    QModelIndexList after;
    for (std::size_t i = 0; i < records.size(); ++i) {
        int row = -1;
        // A null record is not looked for. It would otherwise match the first row that has an
        // empty pointer of some kind.
        for (int k = 0; k < int(rows_.size()) && records[i]; ++k) {
            const ListRow& r = rows_[std::size_t(k)];
            if (r.entry == records[i] || r.memo == records[i] || r.message == records[i]) {
                row = k;
                break;
            }
        }
        after.push_back(row < 0 ? QModelIndex() : index(row, before[int(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Works out which old row goes to each new place, then rebuilds both vectors from that. With
// storeOrder_ {2, 0, 1} and no sort column, order becomes {1, 2, 0} and the places come out as 0,
// 1, 2. Callers announce the change to the views.
void InfoListModel::arrange() {
    std::vector<std::size_t> order(rows_.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    if (sortColumn_ < 0) {
        std::sort(order.begin(), order.end(),
                  [&](std::size_t a, std::size_t b) { return storeOrder_[a] < storeOrder_[b]; });
    } else {
        std::vector<QString> keys;
        keys.reserve(rows_.size());
        // The texts are made once for each row; made inside the comparison they would be built
        // again for each pair compared.
        for (const ListRow& r : rows_) keys.push_back(QString::fromStdU16String(cellText(r, sortColumn_, context_)));
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        const bool down = sortOrder_ == Qt::DescendingOrder;
        // Equal texts keep the store's order either way.
        std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            const int c = compareNatural(keys[a], keys[b], collator);
            if (c != 0) return down ? c > 0 : c < 0;
            return storeOrder_[a] < storeOrder_[b];
        });
    }
    std::vector<ListRow> rows;
    std::vector<std::size_t> places;
    rows.reserve(rows_.size());
    places.reserve(rows_.size());
    for (std::size_t i : order) {
        rows.push_back(rows_[i]);
        places.push_back(storeOrder_[i]);
    }
    rows_ = std::move(rows);
    storeOrder_ = std::move(places);
}

namespace {

// Null when the row shows a record of another kind, which is how dropRows() passes such rows over.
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
        // The position is taken before the erase, which invalidates the iterator.
        const int at = int(it - rows_.begin());
        beginRemoveRows({}, at, at);
        rows_.erase(it);
        // The gap this leaves, such as {0, 2, 3}, does no harm: the places are only compared with
        // each other.
        storeOrder_.erase(storeOrder_.begin() + at);
        endRemoveRows();
        return;
    }
    // Without a row to drop there is no reset, which would cost the view its selection for
    // nothing.
    if (std::none_of(rows_.begin(), rows_.end(), affected)) return;
    beginResetModel();
    std::vector<ListRow> kept;
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (affected(rows_[i])) continue;
        kept.push_back(rows_[i]);
        places.push_back(storeOrder_[i]);
    }
    rows_ = std::move(kept);
    storeOrder_ = std::move(places);
    endResetModel();
}

// The pointer leads into rows_, so it holds only until the next reset, sort or drop.
const ListRow* InfoListModel::rowAt(int row) const {
    return row >= 0 && std::size_t(row) < rows_.size() ? &rows_[std::size_t(row)] : nullptr;
}

std::vector<std::u16string> InfoListModel::rowTexts(int row) const {
    std::vector<std::u16string> cells;
    if (const ListRow* r = rowAt(row))
        for (int c = 0; c < int(columns_.size()); ++c) cells.push_back(cellText(*r, c, context_));
    return cells;
}

// The table is flat: a valid parent is a cell, and cells have no children.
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
