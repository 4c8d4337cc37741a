/*
 * A thin RAII layer over the SQLite C API. Database owns one connection and a cache of prepared
 * statements for it, and Statement binds and steps one of them. Any non-OK code becomes a thrown
 * SqliteError carrying the connection's message. query hands out a Query guard over a cached
 * Statement, and the guard's destruction resets the statement for the next caller.
 */
#include "storage/sqlite_db.hpp"

namespace tidewell::server::sqlite {
namespace {

[[noreturn]] void fail(sqlite3* db, int code) {
    // With a connection, sqlite3_errmsg gives the most specific text; without one, only the
    // generic text for the code is available.
    throw SqliteError(code, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code));
}

} // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : m_db(db) {
    sqlite3_stmt* raw = nullptr;
    const int code = sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()),
                                        SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // The handle is owned before the code is checked, so it is finalized even when preparation
    // fails and fail throws.
    m_statement.reset(raw);
    if (code != SQLITE_OK) {
        fail(db, code);
    }
}

void Statement::bind(int index, std::int64_t value) {
    if (const int code = sqlite3_bind_int64(m_statement.get(), index, value); code != SQLITE_OK) {
        fail(m_db, code);
    }
}

void Statement::bind(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so the string_view may end right after
    // binding; the same holds for blobs.
    const int code = sqlite3_bind_text64(m_statement.get(), index, text.data(), text.size(),
                                         SQLITE_TRANSIENT, SQLITE_UTF8);
    if (code != SQLITE_OK) {
        fail(m_db, code);
    }
}

void Statement::bind(int index, std::span<const unsigned char> blob) {
    const int code =
        sqlite3_bind_blob64(m_statement.get(), index, blob.data(), blob.size(), SQLITE_TRANSIENT);
    if (code != SQLITE_OK) {
        fail(m_db, code);
    }
}

void Statement::bind_null(int index) {
    if (const int code = sqlite3_bind_null(m_statement.get(), index); code != SQLITE_OK) {
        fail(m_db, code);
    }
}

bool Statement::step() {
    const int code = sqlite3_step(m_statement.get());
    if (code == SQLITE_ROW) {
        return true;
    }
    if (code == SQLITE_DONE) {
        return false;
    }
    // Any code other than ROW or DONE throws, so a true or false return always means a normal
    // step.
    fail(m_db, code);
}

void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() {
    sqlite3_reset(m_statement.get());
    // Clearing the bindings sets every parameter to NULL, so a value bound for one use never
    // carries into the next.
    sqlite3_clear_bindings(m_statement.get());
}

std::int64_t Statement::column_int(int index) const {
    return sqlite3_column_int64(m_statement.get(), index);
}

std::string Statement::column_text(int index) const {
    const auto* text = sqlite3_column_text(m_statement.get(), index);
    const auto size = sqlite3_column_bytes(m_statement.get(), index);
    // A NULL column and an empty string both come back empty; column_is_null tells them apart.
    if (text == nullptr) {
        return {};
    }
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)};
}

bool Statement::column_is_null(int index) const {
    return sqlite3_column_type(m_statement.get(), index) == SQLITE_NULL;
}

std::unique_ptr<Database> Database::open(const std::string& path, bool read_only) {
    sqlite3* raw = nullptr;
    const int flags =
        (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
        SQLITE_OPEN_NOMUTEX;
    const int code = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
    // sqlite3_open_v2 can return a handle even on failure, so the handle is wrapped first and
    // closed when fail throws.
    std::unique_ptr<Database> db(new Database(raw)); // NOLINT(cppcoreguidelines-owning-memory)
    if (code != SQLITE_OK) {
        fail(raw, code);
    }
    sqlite3_extended_result_codes(raw, 1);
    // Readers and the writer may meet on the WAL's checkpoint; wait instead of failing.
    db->exec("PRAGMA busy_timeout = 5000");
    return db;
}

void Database::exec(const char* sql) {
    char* message = nullptr;
    const int code = sqlite3_exec(m_db.get(), sql, nullptr, nullptr, &message);
    if (code != SQLITE_OK) {
        std::string text = message != nullptr ? message : sqlite3_errstr(code);
        sqlite3_free(message);
        throw SqliteError(code, text);
    }
}

Query Database::query(const char* sql) {
    // The cache is keyed by the pointer, not the SQL text. The same literal reuses its statement,
    // while equal text at another address prepares a new one.
    auto& slot = m_statements[sql];
    if (!slot) {
        slot = std::make_unique<Statement>(m_db.get(), sql);
    }
    return Query(*slot);
}

std::int64_t Database::last_insert_rowid() const {
    return sqlite3_last_insert_rowid(m_db.get());
}

} // namespace tidewell::server::sqlite
