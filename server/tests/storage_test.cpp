/*
 * Tests SqliteStorage through its callback interface. Every operation takes a completion callback,
 * and wait_for turns it into a blocking call by fulfilling a promise. The fixture opens storage in
 * a TempDir, and reopen destroys and reopens it so that tests can check what survived. The cases
 * cover one account per email, session expiry, refresh and revocation, partial state patches, many
 * concurrent writers, and refusal after close.
 */
#include "server_process.hpp"
#include "storage/sqlite_storage.hpp"

#include <future>
#include <gtest/gtest.h>
#include <thread>

namespace tidewell::server {
namespace {

using testing::TempDir;

// Calls one storage operation and waits for its completion.
template <class T, class Call> Result<T> wait_for(Call call) {
    // The lambda holds the promise by reference, which works only because future.get below waits
    // for the callback. A callback that never runs blocks the test forever, and a second call
    // makes set_value throw.
    std::promise<Result<T>> promise;
    auto future = promise.get_future();
    call([&promise](Result<T> result) { promise.set_value(std::move(result)); });
    return future.get();
}

// Every byte of the token equals the seed, so seeds 1 and 2 give distinct tokens.
TokenHash token(unsigned char seed) {
    TokenHash hash{};
    hash.fill(seed);
    return hash;
}

class SqliteStorageTest : public ::testing::Test {
protected:
    void SetUp() override { reopen(); }

    void reopen() {
        // The old instance is destroyed before the same folder is opened again, so two instances
        // never hold it at once.
        m_storage.reset();
        auto opened = SqliteStorage::open(m_dir.path().string(), 2);
        ASSERT_TRUE(opened.ok()) << opened.error().message;
        m_storage = std::move(opened).value();
    }

    User create(const std::string& email, unsigned char seed) {
        auto user = wait_for<User>([&](auto done) {
            // Each account comes with a session {token, 100, 1000}. The expiry test shows it is
            // live for a "now" up to 999 and gone at 1000.
            m_storage->create_account(email, "hash", {token(seed), 100, 1000}, done);
        });
        EXPECT_TRUE(user.ok());
        // A default User lets the test carry on after the failed expectation has been recorded.
        return user.ok() ? user.value() : User{};
    }

    StoredState load(std::int64_t user_id) {
        return wait_for<StoredState>([&](auto done) { m_storage->load_state(user_id, done); })
            .value();
    }

    void save(std::int64_t user_id, StatePatch patch) {
        auto saved = wait_for<Unit>(
            [&](auto done) { m_storage->save_state(user_id, std::move(patch), done); });
        ASSERT_TRUE(saved.ok()) << saved.error().message;
    }

    TempDir m_dir;
    std::unique_ptr<SqliteStorage> m_storage;
};

TEST_F(SqliteStorageTest, AnEmailCanBeRegisteredOnce) {
    const auto first = create("ann@example.com", 1);
    EXPECT_GT(first.id, 0);
    auto again = wait_for<User>([&](auto done) {
        m_storage->create_account("ann@example.com", "other", {token(2), 100, 1000}, done);
    });
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().kind, ErrorKind::conflict);
    // The refused account left no session behind.
    auto orphan = wait_for<std::optional<SessionInfo>>(
        [&](auto done) { m_storage->find_session(token(2), 200, done); });
    EXPECT_FALSE(orphan.value().has_value());
}

TEST_F(SqliteStorageTest, SessionsExpireAndCanBeRevoked) {
    const auto user = create("ann@example.com", 1);
    auto find = [&](std::int64_t now) {
        return wait_for<std::optional<SessionInfo>>(
                   [&](auto done) { m_storage->find_session(token(1), now, done); })
            .value();
    };
    ASSERT_TRUE(find(999).has_value());
    EXPECT_EQ(find(999)->user.id, user.id);
    // Expiry is exclusive: at now == 1000 the session is already gone.
    EXPECT_FALSE(find(1000).has_value());

    // The refresh moves expiry to 5000, so 4999 is live again.
    ASSERT_TRUE(wait_for<Unit>([&](auto done) {
                    m_storage->refresh_session(token(1), 900, 5000, done);
                }).ok());
    EXPECT_TRUE(find(4999).has_value());

    ASSERT_TRUE(wait_for<Unit>([&](auto done) { m_storage->delete_session(token(1), done); }).ok());
    // After deletion, no "now", even one before expiry, finds the session.
    EXPECT_FALSE(find(1).has_value());
}

TEST_F(SqliteStorageTest, APatchReplacesOnlyTheFieldsItCarries) {
    const auto user = create("ann@example.com", 1);
    // A new account stores the JSON text "null" for both fields, not an empty string.
    EXPECT_EQ(load(user.id).state, "null");
    EXPECT_EQ(load(user.id).onboarding, "null");

    // The first patch member is state and the second is onboarding; nullopt leaves that column
    // untouched.
    save(user.id, {R"({"planner":1})", std::nullopt});
    save(user.id, {std::nullopt, R"({"completed":true})"});
    EXPECT_EQ(load(user.id).state, R"({"planner":1})");
    EXPECT_EQ(load(user.id).onboarding, R"({"completed":true})");

    // The text "null" is a value that overwrites, unlike nullopt, which leaves the field alone.
    save(user.id, {"null", std::nullopt});
    EXPECT_EQ(load(user.id).state, "null");
    EXPECT_EQ(load(user.id).onboarding, R"({"completed":true})");
}

TEST_F(SqliteStorageTest, ConcurrentWritesAllLandAndSurviveReopening) {
    constexpr int kUsers = 8;
    constexpr int kWritesEach = 25;
    std::vector<User> users;
    users.reserve(kUsers);
    for (int i = 0; i < kUsers; ++i) {
        users.push_back(
            create("user" + std::to_string(i) + "@example.com", static_cast<unsigned char>(i + 1)));
    }
    // Many writers at once: the group commit must complete every one of them.
    std::vector<std::thread> writers;
    writers.reserve(users.size());
    for (const auto& user : users) {
        // Each thread writes n = 1..25 in order to its own user, so the last value stored for each
        // user must be n = 25. The id is copied per thread, and & captures the fixture.
        writers.emplace_back([&, id = user.id] {
            for (int n = 1; n <= kWritesEach; ++n) {
                save(id, {"{\"n\":" + std::to_string(n) + "}", std::nullopt});
            }
        });
    }
    for (auto& writer : writers) {
        writer.join();
    }
    // Reopening before the checks shows that every write reached the database, not just a cache in
    // the old instance.
    reopen();
    for (const auto& user : users) {
        EXPECT_EQ(load(user.id).state, "{\"n\":" + std::to_string(kWritesEach) + "}");
    }
}

TEST_F(SqliteStorageTest, ClosedStorageRefusesWork) {
    // After close, reads report ErrorKind::unavailable and writes fail too, rather than either one
    // hanging.
    m_storage->close();
    auto result = wait_for<StoredState>([&](auto done) { m_storage->load_state(1, done); });
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error().kind, ErrorKind::unavailable);
    auto write = wait_for<Unit>([&](auto done) { m_storage->save_state(1, {"{}", {}}, done); });
    EXPECT_FALSE(write.ok());
}

} // namespace
} // namespace tidewell::server
