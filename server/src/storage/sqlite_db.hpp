#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tidewell::server::sqlite {

// Thrown inside the SQLite layer only; the storage turns it into an Error value.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    [[nodiscard]] int code() const { return m_code; }
    [[nodiscard]] bool is_constraint() const { return (m_code & 0xff) == SQLITE_CONSTRAINT; }

private:
    int m_code;
};

// A prepared statement, reset after each use by its Query.
class Statement {
public:
    Statement(sqlite3* db, std::string_view sql);

    void bind(int index, std::int64_t value);
    void bind(int index, std::string_view text);
    void bind(int index, std::span<const unsigned char> blob);
    void bind_null(int index);

    // True while a row is ready.
    bool step();
    void run(); // steps to completion
    void reset();

    [[nodiscard]] std::int64_t column_int(int index) const;
    [[nodiscard]] std::string column_text(int index) const;
    [[nodiscard]] bool column_is_null(int index) const;

private:
    struct Finalize {
        void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalize> m_statement;
};

// Resets its statement when it goes out of scope, so the next user finds it clean.
class Query {
public:
    explicit Query(Statement& statement) : m_statement(statement) {}
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query(Query&&) = delete;
    Query& operator=(Query&&) = delete;
    ~Query() { m_statement.reset(); }
    Statement* operator->() { return &m_statement; }

private:
    Statement& m_statement;
};

// One connection with its cache of prepared statements.
class Database {
public:
    static std::unique_ptr<Database> open(const std::string& path, bool read_only);

    void exec(const char* sql);
    // Prepared once per connection, then reused.
    Query query(const char* sql);
    [[nodiscard]] std::int64_t last_insert_rowid() const;

private:
    struct Close {
        void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
    };
    explicit Database(sqlite3* db) : m_db(db) {}
    std::unique_ptr<sqlite3, Close> m_db;
    std::map<const char*, std::unique_ptr<Statement>> m_statements;
};

} // namespace tidewell::server::sqlite
