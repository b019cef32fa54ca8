#pragma once
// A thin owner of one SQLite connection and its prepared statements: text
// goes in only through bound parameters, errors come back as values.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace korven::archive {

// What went wrong, in the terms a caller acts on.
enum class ArchiveFault : std::uint8_t {
    None,
    DiskFull,  // the file system or the archive's size cap is full
    Busy,  // another writer held the archive past the busy timeout
    Damaged,  // not a database, or its pages fail the check
    Newer,  // written by a later version of the program
    Unavailable,  // cannot be created or opened (permissions, path)
    Off,  // the user turned the archive off
    Failed,  // any other SQLite error
};

struct ArchiveStatus {
    ArchiveFault fault = ArchiveFault::None;
    std::string detail;  // SQLite's own message, for the log and the user

    bool ok() const { return fault == ArchiveFault::None; }
    static ArchiveStatus success() { return {}; }
};

// The fault an SQLite result code stands for.
ArchiveFault faultOfCode(int code);

class Statement;

class Connection {
public:
    // Opens (creating when missing) the file; check status() afterwards.
    explicit Connection(const std::string& path);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    const ArchiveStatus& status() const { return status_; }
    // Runs SQL without parameters (schema, pragmas, transactions only).
    ArchiveStatus exec(std::string_view sql);
    // The first column of the first row of a parameterless query.
    ArchiveStatus queryText(std::string_view sql, std::string& out);
    ArchiveStatus fail(int code) const;
    std::int64_t lastInsertId() const;
    int changes() const;
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
    ArchiveStatus status_;
};

class Statement {
public:
    Statement(Connection& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    const ArchiveStatus& status() const { return status_; }
    Statement& bind(int index, std::u16string_view text);
    Statement& bindUtf8(int index, std::string_view text);
    Statement& bind(int index, std::int64_t value);
    // True while a row is there; at the end or on an error false, and
    // status() tells which.
    bool step();
    // Runs a statement that returns no rows.
    ArchiveStatus run();
    void reset();

    std::int64_t integer(int column) const;
    std::u16string text(int column) const;
    std::string utf8(int column) const;

private:
    Connection& db_;
    sqlite3_stmt* stmt_ = nullptr;
    ArchiveStatus status_;
};

// A write transaction taken at once (BEGIN IMMEDIATE), so two writers
// queue on the busy timeout instead of failing half-way. Rolled back
// unless committed.
class WriteTransaction {
public:
    explicit WriteTransaction(Connection& db);
    ~WriteTransaction();
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    const ArchiveStatus& status() const { return status_; }
    ArchiveStatus commit();

private:
    Connection& db_;
    ArchiveStatus status_;
    bool open_ = false;
};

}  // namespace korven::archive
