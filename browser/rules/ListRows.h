#pragma once
// The rows and columns of the information list for one category: which
// records, in which order, with which texts. The list never owns a record;
// a row points into the store.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "contracts/MemoEntry.h"
#include "contracts/PhonebookEntry.h"
#include "store/InfoStore.h"

namespace korven::browser {

class NameBook;

struct ListRow {
    PhonebookEntry* entry = nullptr;  // a phonebook row, or
    MemoEntry* memo = nullptr;        // a memo row
    int placeholder = 0;              // "未知N" number of a nameless entry, else 0
    StoredMessage* message = nullptr;  // or the first part of a message
};

// Rows storage by storage (computer, card memory, SIM1..SIM4) for each
// storage bit of the code's low word; a root shows every storage. Phonebook
// rows keep the store's name order, memos their insertion order. A message
// code gives its folder's messages, one row each. Codes of other kinds give
// no rows.
std::vector<ListRow> listRows(const store::CInfoStore& store, std::uint32_t code);

// The list's columns for the code's kind: the store's table without its fax
// column for the phonebook; for messages storage, number, time, text, state.
std::vector<store::Column> listColumns(const store::CInfoStore& store, std::uint32_t code);

// Texts by string id (the program passes the selected language's table).
using TextLookup = std::function<std::u16string(unsigned id)>;

struct RowTextContext {
    const store::CInfoStore* store = nullptr;  // cycle and weekday names
    TextLookup text;
    bool connected = false;  // without a card, card records read "未连接设备"
    std::shared_ptr<const NameBook> names = nullptr;  // message rows: phonebook names by number
};

// The name of a storage flag ("计算机", "手机存储器", "SIM卡1"..).
std::u16string storageName(std::uint16_t location, const TextLookup& text);
// The text of one cell; empty for a column out of range.
std::u16string cellText(const ListRow& row, int column, const RowTextContext& context);
int columnCountOf(const ListRow& row);

} // namespace korven::browser
