#pragma once

#include "storage/sqlite_db.hpp"
#include "storage/storage.hpp"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace tidewell::server {

// The embedded store: one SQLite database in WAL mode in the data folder.
//
// Reads run on the caller's thread on a pooled read-only connection. Writes go through
// one writer thread that takes everything queued and commits it in one transaction
// (group commit), so many requests share one fsync; each write completes only after
// its commit is on disk.
class SqliteStorage final : public Storage {
public:
    static Result<std::unique_ptr<SqliteStorage>> open(const std::string& data_dir,
                                                       unsigned reader_connections);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;
    SqliteStorage(SqliteStorage&&) = delete;
    SqliteStorage& operator=(SqliteStorage&&) = delete;

    void create_account(std::string email, std::string password_hash, NewSession session,
                        Completion<User> done) override;
    void find_credentials(std::string email, Completion<std::optional<Credentials>> done) override;
    void update_password_hash(std::int64_t user_id, std::string password_hash,
                              Completion<Unit> done) override;
    void create_session(std::int64_t user_id, NewSession session, Completion<Unit> done) override;
    void find_session(TokenHash token_hash, std::int64_t now,
                      Completion<std::optional<SessionInfo>> done) override;
    void refresh_session(TokenHash token_hash, std::int64_t now, std::int64_t expires_at,
                         Completion<Unit> done) override;
    void delete_session(TokenHash token_hash, Completion<Unit> done) override;
    void load_state(std::int64_t user_id, Completion<StoredState> done) override;
    void save_state(std::int64_t user_id, StatePatch patch, Completion<Unit> done) override;
    void close() override;

private:
    struct WriteJob {
        std::function<void(sqlite::Database&)> apply;     // inside the batch's transaction
        std::function<void(std::optional<Error>)> finish; // after the commit (or failure)
    };

    SqliteStorage(std::unique_ptr<sqlite::Database> writer,
                  std::vector<std::unique_ptr<sqlite::Database>> readers);

    template <class T>
    void enqueue_write(std::function<T(sqlite::Database&)> apply, Completion<T> done);
    template <class T>
    void read(const std::function<T(sqlite::Database&)>& apply, const Completion<T>& done);

    void writer_loop();
    void commit_batch(std::vector<WriteJob>& batch);

    std::unique_ptr<sqlite::Database> m_writer;

    std::mutex m_queue_mutex;
    std::condition_variable m_queue_ready;
    std::vector<WriteJob> m_queue;
    bool m_closing = false;
    std::thread m_writer_thread;

    std::mutex m_readers_mutex;
    std::condition_variable m_reader_free;
    std::vector<std::unique_ptr<sqlite::Database>> m_readers;
    bool m_closed = false;
};

} // namespace tidewell::server
