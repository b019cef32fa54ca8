/*
 * Wraps SQLite's C handles so that destructors release them and errors come back as ArchiveStatus
 * values. Connection::fail turns a result code into a fault and a text for the other classes too.
 * A Statement holds on to its first error until reset, so binds can be chained and the status
 * checked once after stepping. WriteTransaction rolls back unless its commit succeeded.
 */
#include "archive/Sqlite.h"

#include <sqlite3.h>

#include "platform/CodePage.h"

namespace korven::archive {

ArchiveFault faultOfCode(int code) {
    // Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT, 517, masks to
    // 5, SQLITE_BUSY.
    switch (code & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE: return ArchiveFault::None;
    case SQLITE_FULL: return ArchiveFault::DiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return ArchiveFault::Busy;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return ArchiveFault::Damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return ArchiveFault::Unavailable;
    default: return ArchiveFault::Failed;
    }
}

Connection::Connection(const std::string& path) {
    const int code = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (code != SQLITE_OK) status_ = fail(code);
    else sqlite3_extended_result_codes(db_, 1);
}

// close_v2 accepts null and, with statements still unfinalized, puts off the release until the
// last of them is gone.
Connection::~Connection() { sqlite3_close_v2(db_); }

ArchiveStatus Connection::fail(int code) const {
    std::string detail = sqlite3_errstr(code);
    // The connection's message describes its latest error, so it is used only when that is the
    // code at hand.
    if (db_ && sqlite3_errcode(db_) == code) detail = sqlite3_errmsg(db_);
    return {faultOfCode(code), detail};
}

ArchiveStatus Connection::exec(std::string_view sql) {
    // sqlite3_exec needs a closing zero, which a view does not promise.
    const std::string text(sql);
    const int code = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
    return code == SQLITE_OK ? ArchiveStatus::success() : fail(code);
}

ArchiveStatus Connection::queryText(std::string_view sql, std::string& out) {
    Statement s(*this, sql);
    out.clear();
    if (s.step()) out = s.utf8(0);
    return s.status();
}

std::int64_t Connection::lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::changes() const { return sqlite3_changes(db_); }

Statement::Statement(Connection& db, std::string_view sql) : db_(db) {
    const int code = sqlite3_prepare_v2(db.handle(), sql.data(), int(sql.size()), &stmt_, nullptr);
    if (code != SQLITE_OK) status_ = db.fail(code);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::bindUtf8(int index, std::string_view text) {
    if (status_.ok()) {
        // SQLITE_TRANSIENT makes SQLite copy the text; the UTF-16 bind passes a temporary that is
        // gone before the step.
        const int code = sqlite3_bind_text(stmt_, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
        if (code != SQLITE_OK) status_ = db_.fail(code);
    }
    return *this;
}

Statement& Statement::bind(int index, std::u16string_view text) { return bindUtf8(index, platform::toUtf8(text)); }

Statement& Statement::bind(int index, std::int64_t value) {
    if (status_.ok()) {
        const int code = sqlite3_bind_int64(stmt_, index, value);
        if (code != SQLITE_OK) status_ = db_.fail(code);
    }
    return *this;
}

// False means finished or failed; the status tells which.
bool Statement::step() {
    if (!status_.ok()) return false;
    const int code = sqlite3_step(stmt_);
    if (code == SQLITE_ROW) return true;
    if (code != SQLITE_DONE) status_ = db_.fail(code);
    return false;
}

ArchiveStatus Statement::run() {
    while (step()) {}
    return status_;
}

void Statement::reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    // A statement that never compiled keeps its error, so later binds and steps still do nothing.
    if (stmt_) status_ = {};
}

std::int64_t Statement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string Statement::utf8(int column) const {
    // The text is fetched before its length, so that the byte count is that of the UTF-8 form. A
    // NULL column gives an empty string.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, std::size_t(sqlite3_column_bytes(stmt_, column))) : std::string();
}

std::u16string Statement::text(int column) const { return platform::fromUtf8(utf8(column)); }

WriteTransaction::WriteTransaction(Connection& db) : db_(db) {
    // IMMEDIATE takes the write lock at the start, so a wait for another writer happens here and
    // not at the first write.
    status_ = db_.exec("BEGIN IMMEDIATE");
    open_ = status_.ok();
}

WriteTransaction::~WriteTransaction() {
    if (open_) db_.exec("ROLLBACK");
}

ArchiveStatus WriteTransaction::commit() {
    if (!open_) return status_;
    status_ = db_.exec("COMMIT");
    // A failed COMMIT (disk full, busy) leaves the transaction open: the
    // destructor rolls it back.
    if (status_.ok()) open_ = false;
    return status_;
}

}  // namespace korven::archive
