/*
 * Implements Storage over one SQLite file. open creates the folder, sets up and migrates a writer
 * connection, purges expired sessions and opens a pool of read-only connections; the constructor
 * then starts the writer thread. Reads take a pooled connection under m_readers_mutex, run their
 * query on the calling thread and hand it back. Writes are wrapped by enqueue_write into WriteJobs
 * on m_queue. writer_loop drains up to kMaxBatch of them per turn, and commit_batch runs them in
 * one transaction, each in its own savepoint, before calling their completions. close stops new
 * writes, lets the writer drain and join, then refuses further reads.
 */
#include "storage/sqlite_storage.hpp"

#include "logging.hpp"

#include <filesystem>
#include <span>

namespace tidewell::server {
namespace {

using sqlite::Database;
using sqlite::SqliteError;

// A failure that belongs to one write and not to its batch (e.g. an email already taken).
struct JobFailure {
    // Handed unchanged to the failing job's completion; create_account throws it with
    // ErrorKind::conflict for a taken email.
    Error error;
};

// Upper bound on jobs per transaction: with 2500 queued, writer_loop commits 1024, then 1024, then
// 452 in three turns.
constexpr std::size_t kMaxBatch = 1024;

// Versioned migrations: PRAGMA user_version counts how many have been applied.
constexpr const char* kMigrations[] = {
    R"sql(
    CREATE TABLE users (
        id INTEGER PRIMARY KEY,
        email TEXT NOT NULL UNIQUE,
        password_hash TEXT NOT NULL,
        created_at INTEGER NOT NULL
    );
    CREATE TABLE sessions (
        token_hash BLOB PRIMARY KEY,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        created_at INTEGER NOT NULL,
        refreshed_at INTEGER NOT NULL,
        expires_at INTEGER NOT NULL
    ) WITHOUT ROWID;
    CREATE INDEX sessions_by_user ON sessions(user_id);
    CREATE TABLE user_state (
        user_id INTEGER PRIMARY KEY REFERENCES users(id) ON DELETE CASCADE,
        state TEXT NOT NULL DEFAULT 'null',
        onboarding TEXT NOT NULL DEFAULT 'null',
        updated_at INTEGER NOT NULL
    );
    )sql",
};

// Reads the applied count from user_version and runs each later entry of kMigrations in its own
// transaction together with the version bump, so the schema only ever advances by whole steps;
// from version 0 with one entry it runs kMigrations[0] and sets user_version to 1.
void migrate(Database& db) {
    std::int64_t version = 0;
    {
        auto query = db.query("PRAGMA user_version");
        if (query->step()) {
            version = query->column_int(0);
        }
    }
    const auto target = static_cast<std::int64_t>(std::size(kMigrations));
    // A count above the known migrations means a schema this code does not know, so it stops
    // instead of running against it.
    if (version > target) {
        throw SqliteError(SQLITE_ERROR, "the database was written by a newer version (schema " +
                                            std::to_string(version) + ")");
    }
    for (; version < target; ++version) {
        // IMMEDIATE takes the write lock at BEGIN, so the step cannot be interrupted by another
        // writer halfway.
        db.exec("BEGIN IMMEDIATE");
        try {
            db.exec(
                kMigrations[version]); // NOLINT(cppcoreguidelines-pro-bounds-constant-array-index)
            db.exec(("PRAGMA user_version = " + std::to_string(version + 1)).c_str());
            db.exec("COMMIT");
        } catch (...) {
            // Undoes the partial step and rethrows so open reports it; user_version stays at the
            // last whole step.
            db.exec("ROLLBACK");
            throw;
        }
    }
}

// Passes the 32 hash bytes to bind as a byte span, the form in which the token_hash column is
// written and queried.
std::span<const unsigned char> bytes(const TokenHash& hash) {
    return {hash.data(), hash.size()};
}

// Wall-clock seconds since the epoch, the unit of the created_at, updated_at and expires_at
// columns.
std::int64_t unix_now() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Runs inside the caller's write job, so the purge and the insert share its savepoint. The purge
// treats the new session's created_at as now: created_at 1000 removes this user's sessions with
// expires_at 1000 or less.
void insert_session(Database& db, std::int64_t user_id, const NewSession& session) {
    // Expired sessions of this user go when a new one arrives, so the table stays small.
    {
        auto purge = db.query("DELETE FROM sessions WHERE user_id = ?1 AND expires_at <= ?2");
        purge->bind(1, user_id);
        purge->bind(2, session.created_at);
        purge->run();
    }
    // ?3 is bound once and fills both created_at and refreshed_at, so a new session starts as just
    // refreshed.
    auto insert = db.query("INSERT INTO sessions (token_hash, user_id, created_at, refreshed_at, "
                           "expires_at) VALUES (?1, ?2, ?3, ?3, ?4)");
    insert->bind(1, bytes(session.token_hash));
    insert->bind(2, user_id);
    insert->bind(3, session.created_at);
    insert->bind(4, session.expires_at);
    insert->run();
}

} // namespace

Result<std::unique_ptr<SqliteStorage>> SqliteStorage::open(const std::string& data_dir,
                                                           unsigned reader_connections) {
    std::error_code ec;
    std::filesystem::create_directories(data_dir, ec);
    if (ec) {
        return Error{ErrorKind::internal,
                     "cannot create data folder " + data_dir + ": " + ec.message()};
    }
    const auto path = (std::filesystem::path(data_dir) / "tidewell.sqlite3").string();
    try {
        auto writer = Database::open(path, false);
        // WAL lets the read-only connections keep reading while the writer commits.
        writer->exec("PRAGMA journal_mode = WAL");
        // FULL makes every commit durable in WAL mode, not only across process crashes.
        writer->exec("PRAGMA synchronous = FULL");
        // SQLite enforces foreign keys only on connections that enable them; the ON DELETE CASCADE
        // clauses of the schema depend on it.
        writer->exec("PRAGMA foreign_keys = ON");
        migrate(*writer);
        {
            // Purges expired sessions of every user, since insert_session clears only the sessions
            // of the user who gets a new one.
            auto purge = writer->query("DELETE FROM sessions WHERE expires_at <= ?1");
            purge->bind(1, unix_now());
            purge->run();
        }
        std::vector<std::unique_ptr<Database>> readers;
        // At least one reader is opened, so a reader_connections of 0 still leaves read a
        // connection to wait for.
        for (unsigned i = 0; i < std::max(1U, reader_connections); ++i) {
            readers.push_back(Database::open(path, true));
        }
        // The constructor is private, which make_unique cannot reach, hence the direct new.
        return std::unique_ptr<SqliteStorage>(
            new SqliteStorage(std::move(writer), std::move(readers))); // NOLINT
    } catch (const SqliteError& error) {
        return Error{ErrorKind::internal, "cannot open " + path + ": " + error.what()};
    }
}

SqliteStorage::SqliteStorage(std::unique_ptr<Database> writer,
                             std::vector<std::unique_ptr<Database>> readers)
    : m_writer(std::move(writer)), m_readers(std::move(readers)) {
    // Started last, once m_writer and the pool are set; it runs until close sets m_closing and the
    // queue is empty.
    m_writer_thread = std::thread([this] { writer_loop(); });
}

// Closing here joins the writer thread before the members it uses are destroyed.
SqliteStorage::~SqliteStorage() {
    close();
}

// A second call returns at once on m_closing. Jobs queued before the flag are still committed,
// because writer_loop exits only on an empty queue; later enqueue_write calls fail with
// unavailable.
void SqliteStorage::close() {
    {
        const std::lock_guard lock(m_queue_mutex);
        if (m_closing) {
            return;
        }
        m_closing = true;
    }
    // Wakes the writer if it waits on an empty queue, so it sees m_closing and returns.
    m_queue_ready.notify_all();
    if (m_writer_thread.joinable()) {
        m_writer_thread.join();
    }
    {
        // The server has finished its requests by now; later reads are refused.
        const std::lock_guard lock(m_readers_mutex);
        // Set only after the join, so reads keep working while the last writes drain.
        m_closed = true;
    }
    // Wakes every reader waiting for a connection so each sees m_closed and fails with
    // unavailable.
    m_reader_free.notify_all();
}

template <class T>
void SqliteStorage::enqueue_write(std::function<T(Database&)> apply, Completion<T> done) {
    // apply fills this value and finish later reads it; both closures hold the same shared
    // optional because they are called separately by commit_batch.
    auto outcome = std::make_shared<std::optional<T>>();
    WriteJob job{
        [apply = std::move(apply), outcome](Database& db) { *outcome = apply(db); },
        [outcome, done](std::optional<Error> error) {
            if (error) {
                done(std::move(*error));
                return;
            }
            // Reached only without an error, which means apply returned normally and set *outcome.
            done(std::move(**outcome));
        },
    };
    {
        const std::lock_guard lock(m_queue_mutex);
        if (!m_closing) {
            m_queue.push_back(std::move(job));
            m_queue_ready.notify_one();
            return;
        }
    }
    // Called after the lock is released, so a completion that enqueues again does not block on
    // m_queue_mutex.
    done(Error{ErrorKind::unavailable, "storage is closed"});
}

template <class T>
void SqliteStorage::read(const std::function<T(Database&)>& apply, const Completion<T>& done) {
    std::unique_ptr<Database> connection;
    {
        std::unique_lock lock(m_readers_mutex);
        m_reader_free.wait(lock, [this] { return m_closed || !m_readers.empty(); });
        if (m_closed) {
            lock.unlock();
            done(Error{ErrorKind::unavailable, "storage is closed"});
            return;
        }
        // Moved out of the pool so no other reader uses it while apply runs outside the lock.
        connection = std::move(m_readers.back());
        m_readers.pop_back();
    }
    std::optional<Result<T>> outcome;
    try {
        outcome.emplace(apply(*connection));
    } catch (const SqliteError& error) {
        // Only SqliteError becomes an internal Error; the connection goes back to the pool either
        // way.
        outcome.emplace(Error{ErrorKind::internal, error.what()});
    }
    {
        const std::lock_guard lock(m_readers_mutex);
        m_readers.push_back(std::move(connection));
    }
    // Wakes one reader waiting in the wait above, now that a connection is back.
    m_reader_free.notify_one();
    done(std::move(*outcome));
}

// When the queue holds at most kMaxBatch jobs it is taken whole, so writes that arrived during the
// previous commit share the next transaction.
void SqliteStorage::writer_loop() {
    std::vector<WriteJob> batch;
    for (;;) {
        {
            std::unique_lock lock(m_queue_mutex);
            m_queue_ready.wait(lock, [this] { return m_closing || !m_queue.empty(); });
            // The wait returns with an empty queue only once m_closing is set, so the thread ends
            // only after every queued job is committed.
            if (m_queue.empty()) {
                return; // closing and drained
            }
            if (m_queue.size() <= kMaxBatch) {
                // The swap leaves m_queue holding the previous, cleared batch vector and reuses
                // its capacity.
                batch.swap(m_queue);
            } else {
                batch.assign(std::make_move_iterator(m_queue.begin()),
                             std::make_move_iterator(m_queue.begin() + kMaxBatch));
                // The rest stays queued in order for the next turn.
                m_queue.erase(m_queue.begin(), m_queue.begin() + kMaxBatch);
            }
        }
        // Runs outside the lock so callers can keep queueing while the transaction commits.
        commit_batch(batch);
        batch.clear();
    }
}

void SqliteStorage::commit_batch(std::vector<WriteJob>& batch) {
    // Each entry starts empty and becomes an Error if its job fails or the whole transaction
    // fails; finish gets it only after COMMIT or ROLLBACK has run.
    std::vector<std::optional<Error>> outcomes(batch.size());
    try {
        m_writer->exec("BEGIN IMMEDIATE");
        for (std::size_t i = 0; i < batch.size(); ++i) {
            // A savepoint per job: one failing write does not undo the others.
            m_writer->exec("SAVEPOINT job");
            try {
                batch[i].apply(*m_writer);
                m_writer->exec("RELEASE job");
            } catch (const JobFailure& failure) {
                outcomes[i] = failure.error;
                // ROLLBACK TO undoes only this job's changes but keeps the savepoint open, so
                // RELEASE drops it before the next job opens its own.
                m_writer->exec("ROLLBACK TO job; RELEASE job");
            } catch (const SqliteError& error) {
                outcomes[i] = Error{ErrorKind::internal, error.what()};
                m_writer->exec("ROLLBACK TO job; RELEASE job");
            }
        }
        m_writer->exec("COMMIT");
    } catch (const SqliteError& error) {
        log::error(std::string("storage: batch commit failed: ") + error.what());
        try {
            m_writer->exec("ROLLBACK");
        } catch (const SqliteError&) {
            // No transaction was open; nothing to undo.
        }
        // Jobs keep their own error and all others get the batch error: of three jobs where the
        // second hit a conflict, the first and third report the commit failure.
        for (auto& outcome : outcomes) {
            if (!outcome) {
                outcome = Error{ErrorKind::internal, error.what()};
            }
        }
    }
    // Completions run on the writer thread, so a slow done delays the next batch.
    for (std::size_t i = 0; i < batch.size(); ++i) {
        batch[i].finish(std::move(outcomes[i]));
    }
}

void SqliteStorage::create_account(std::string email, std::string password_hash, NewSession session,
                                   Completion<User> done) {
    // Inserts the user and the first session in one job, so a conflict or failure leaves neither
    // row behind.
    enqueue_write<User>(
        [email = std::move(email), hash = std::move(password_hash), session](Database& db) {
            {
                // DO NOTHING turns a taken email into zero changed rows instead of a SqliteError,
                // which the changes() check reports as conflict.
                auto insert = db.query(
                    "INSERT INTO users (email, password_hash, created_at) VALUES (?1, ?2, ?3) "
                    "ON CONFLICT (email) DO NOTHING");
                insert->bind(1, email);
                insert->bind(2, hash);
                insert->bind(3, session.created_at);
                insert->run();
            }
            auto changes = db.query("SELECT changes()");
            changes->step();
            if (changes->column_int(0) == 0) {
                throw JobFailure{{ErrorKind::conflict, "email taken"}};
            }
            // last_insert_rowid is read right after the users insert, giving the new user's id.
            User user{db.last_insert_rowid(), email};
            insert_session(db, user.id, session);
            return user;
        },
        std::move(done));
}

void SqliteStorage::find_credentials(std::string email,
                                     Completion<std::optional<Credentials>> done) {
    // email is captured by reference, which holds because read runs apply before it returns.
    read<std::optional<Credentials>>(
        [&email](Database& db) -> std::optional<Credentials> {
            auto query = db.query("SELECT id, email, password_hash FROM users WHERE email = ?1");
            query->bind(1, email);
            // The email is matched exactly as given.
            if (!query->step()) {
                return std::nullopt;
            }
            return Credentials{{query->column_int(0), query->column_text(1)},
                               query->column_text(2)};
        },
        done);
}

void SqliteStorage::update_password_hash(std::int64_t user_id, std::string password_hash,
                                         Completion<Unit> done) {
    enqueue_write<Unit>(
        [user_id, hash = std::move(password_hash)](Database& db) {
            // An unknown user_id changes no rows and still completes with Unit.
            auto update = db.query("UPDATE users SET password_hash = ?2 WHERE id = ?1");
            update->bind(1, user_id);
            update->bind(2, hash);
            update->run();
            return Unit{};
        },
        std::move(done));
}

void SqliteStorage::create_session(std::int64_t user_id, NewSession session,
                                   Completion<Unit> done) {
    enqueue_write<Unit>(
        [user_id, session](Database& db) {
            insert_session(db, user_id, session);
            return Unit{};
        },
        std::move(done));
}

void SqliteStorage::find_session(TokenHash token_hash, std::int64_t now,
                                 Completion<std::optional<SessionInfo>> done) {
    read<std::optional<SessionInfo>>(
        [&token_hash, now](Database& db) -> std::optional<SessionInfo> {
            // The JOIN also requires the user row to exist; expired rows are filtered out by now,
            // not deleted here.
            auto query = db.query("SELECT u.id, u.email, s.expires_at, s.refreshed_at "
                                  "FROM sessions s JOIN users u ON u.id = s.user_id "
                                  "WHERE s.token_hash = ?1 AND s.expires_at > ?2");
            query->bind(1, bytes(token_hash));
            query->bind(2, now);
            if (!query->step()) {
                return std::nullopt;
            }
            return SessionInfo{{query->column_int(0), query->column_text(1)},
                               query->column_int(2),
                               query->column_int(3)};
        },
        done);
}

void SqliteStorage::refresh_session(TokenHash token_hash, std::int64_t now, std::int64_t expires_at,
                                    Completion<Unit> done) {
    enqueue_write<Unit>(
        [token_hash, now, expires_at](Database& db) {
            // The expires_at > now guard leaves an already expired session untouched; the job
            // completes with Unit whether or not a row matched.
            auto update = db.query("UPDATE sessions SET refreshed_at = ?2, expires_at = ?3 "
                                   "WHERE token_hash = ?1 AND expires_at > ?2");
            update->bind(1, bytes(token_hash));
            update->bind(2, now);
            update->bind(3, expires_at);
            update->run();
            return Unit{};
        },
        std::move(done));
}

void SqliteStorage::delete_session(TokenHash token_hash, Completion<Unit> done) {
    enqueue_write<Unit>(
        [token_hash](Database& db) {
            // Deleting an unknown hash is not an error.
            auto remove = db.query("DELETE FROM sessions WHERE token_hash = ?1");
            remove->bind(1, bytes(token_hash));
            remove->run();
            return Unit{};
        },
        std::move(done));
}

void SqliteStorage::load_state(std::int64_t user_id, Completion<StoredState> done) {
    read<StoredState>(
        [user_id](Database& db) {
            auto query = db.query("SELECT state, onboarding FROM user_state WHERE user_id = ?1");
            query->bind(1, user_id);
            StoredState stored;
            // With no user_state row yet, StoredState keeps its defaults, the text "null" for both
            // fields.
            if (query->step()) {
                stored.state = query->column_text(0);
                stored.onboarding = query->column_text(1);
            }
            return stored;
        },
        done);
}

void SqliteStorage::save_state(std::int64_t user_id, StatePatch patch, Completion<Unit> done) {
    enqueue_write<Unit>(
        [user_id, patch = std::move(patch)](Database& db) {
            // An absent field binds NULL and keeps the stored text; JSON null is the text "null".
            auto upsert =
                db.query("INSERT INTO user_state (user_id, state, onboarding, updated_at) "
                         "VALUES (?1, coalesce(?2, 'null'), coalesce(?3, 'null'), ?4) "
                         "ON CONFLICT (user_id) DO UPDATE SET state = coalesce(?2, state), "
                         "onboarding = coalesce(?3, onboarding), updated_at = ?4");
            upsert->bind(1, user_id);
            if (patch.state) {
                upsert->bind(2, *patch.state);
            } else {
                upsert->bind_null(2);
            }
            // With only state present, ?3 is NULL: a new row gets onboarding 'null', an existing
            // row keeps its onboarding.
            if (patch.onboarding) {
                upsert->bind(3, *patch.onboarding);
            } else {
                upsert->bind_null(3);
            }
            // Taken when the job runs on the writer thread, not when save_state was called.
            upsert->bind(4, unix_now());
            upsert->run();
            return Unit{};
        },
        std::move(done));
}

} // namespace tidewell::server
