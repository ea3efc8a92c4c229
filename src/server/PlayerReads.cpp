/*
 * Loads the player's tables from the local SQLite save into the manager's shared lists and
 * records. Each Get_ call starts a routine that describes its read (statement, table, columns,
 * optional seed) and passes it to ReadList or ReadOne. Both go through ReadWithSeed, which reads
 * on a short-lived connection and, when a table with a seed is empty, writes the seed through
 * LocalDatabaseAccess and reads again. Rows travel in a shared optional that stays unset on
 * failure; the manager then keeps its old data and the caller's action does not run.
 */
#include <sqlite3.h>

#include "core/Cipher.h"
#include "core/Define.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqlText.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;

namespace {

// Each read has a connection of its own, so reads under way at once never share one.
class ReadConnection {
public:
    // Read-only without the create flag, so a missing file is an error instead of a new empty
    // database.
    explicit ReadConnection(const std::filesystem::path& file) {
        if (sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
            // SQLite can hand back a handle even when opening fails. Its message must be copied
            // before the close frees it, and db_ goes back to null so Rows can tell the connection
            // is unusable.
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot open the save";
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        // A seed script may be writing on its own connection.
        sqlite3_busy_timeout(db_, 2000);
    }
    // Closing a null handle does nothing, so a failed open needs no check here.
    ~ReadConnection() { sqlite3_close(db_); }
    ReadConnection(const ReadConnection&) = delete;
    ReadConnection& operator=(const ReadConnection&) = delete;

    template <class Row>
    RowResult<std::vector<Row>> Rows(const std::string& sql, std::string_view table,
                                     std::span<const std::string_view> only) {
        const std::string name(table);
        // A failed open surfaces here, at the first read, since the constructor only stores its
        // message.
        if (!db_) return RowError{name, -1, {}, error_};
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr) != SQLITE_OK) {
            // After a failed prepare the statement is null and finalizing it is a no-op, so
            // sqlite3_errmsg still describes the prepare.
            sqlite3_finalize(statement);
            return RowError{name, -1, {}, sqlite3_errmsg(db_)};
        }
        // The rows are read in full before the statement is finalized, and the statement must be
        // finalized before the connection closes: sqlite3_close refuses while one is open.
        auto rows = SqliteRowReader<Row>(statement, name, only).ReadAll();
        sqlite3_finalize(statement);
        return rows;
    }

private:
    sqlite3* db_ = nullptr;
    std::string error_;
};

// A read's statement and columns, and how an empty table is seeded (no seed: none).
template <class Row>
struct SaveRead {
    std::string sql;
    // The table name and column span are views that must outlive the routine's waits. The reads
    // below pass literals and constexpr arrays, which do.
    std::string_view table;
    std::span<const std::string_view> only;
    // Called only after a first read that succeeded with no rows. An empty script means there is
    // nothing to seed yet.
    std::function<std::string()> seed;
};

constexpr std::string_view kMailColumns[] = {
    "mail_uid",  "player_uid",    "send_player_uid", "item_id",    "item_name",  "amount",
    "send_date", "item_get_date", "expiration_date", "is_receive", "item_title", "new_get"};
constexpr std::string_view kMissionColumns[] = {
    "player_uid", "mission_id", "current_amount", "condition_amount", "isRewarded", "rewardTime", "new_get"};
constexpr std::string_view kNewCheckColumns[] = {"player_uid", "character_new", "mail_new", "mission_new"};

}  // namespace

// Reads the rows of `read`, seeding an empty table once; none when a read failed.
template <class Row>
static Routine ReadWithSeed(GameDataManager& manager, SaveRead<Row> read,
                            std::shared_ptr<std::optional<std::vector<Row>>> out) {
    co_await engine::NextFrame();
    const auto file = manager.GetEngine().GetDevice().DataDir() / GameDataManager::PDB_NAME;
    // The connection is a temporary that closes at the end of this statement, so this read holds
    // no lock while the seed script writes.
    auto rows = ReadConnection(file).Rows<Row>(read.sql, read.table, read.only);
    // A failed read skips seeding, so an error is not mistaken for an empty table.
    if (rows && rows.value().empty() && read.seed) {
        const std::string script = read.seed();
        if (!script.empty()) {
            // Every insert is guarded by its key, so runs that found the table empty together
            // add its rows once; a failing script is tried once, and the table then reads empty.
            const std::string table(read.table);
            // The callback owns a copy of the table name and only logs. The routine goes on to the
            // second read whether or not the script worked.
            Routine seeding = LocalDatabaseAccess::Ins().ChangeDataPDB(
                cipher::EncryptString_AES(script, Define::Ins()).text, nullptr, [table](const DbResult&) {
                    engine::LogError("player database: seeding " + table + " failed");
                });
            co_await std::move(seeding);
            // This result replaces the first one, even if it is an error or still empty. There is
            // no loop, so one request seeds at most once.
            rows = ReadConnection(file).Rows<Row>(read.sql, read.table, read.only);
        }
    }
    if (!rows) {
        engine::LogError("player database: " + rows.error().ToString());
        // Leaving the optional unset is the failure signal. A set optional with an empty vector
        // means the table was read and holds nothing.
        co_return;
    }
    *out = std::move(rows).value();
}

namespace {

// Runs a list read and, once whole, replaces the list and runs the action.
template <class Row>
Routine ReadList(GameDataManager& manager, SaveRead<Row> read, RowList<Row>& target,
                 std::function<void()> action) {
    auto rows = std::make_shared<std::optional<std::vector<Row>>>();
    Routine reading = ReadWithSeed(manager, std::move(read), rows);
    co_await std::move(reading);
    if (!*rows) co_return;
    // A new vector is installed instead of refilling the old one, so code still holding the
    // previous shared pointer keeps its rows unchanged.
    target = std::make_shared<std::vector<Row>>(std::move(**rows));
    if (action) action();
}

// The same for a one-row target: the last row read, a blank record when the table is empty.
template <class Row>
Routine ReadOne(GameDataManager& manager, SaveRead<Row> read, std::shared_ptr<Row>& target,
                std::function<void()> action) {
    auto rows = std::make_shared<std::optional<std::vector<Row>>>();
    Routine reading = ReadWithSeed(manager, std::move(read), rows);
    co_await std::move(reading);
    if (!*rows) co_return;
    // The statements passed here have no ORDER BY, so with several rows the one kept is whichever
    // SQLite returned last. For a read with a seed, the blank record appears only when seeding
    // left the table empty.
    target = std::make_shared<Row>((*rows)->empty() ? Row{} : (*rows)->back());
    if (action) action();
}

// "INSERT INTO t(columns) SELECT values WHERE NOT EXISTS (SELECT 1 FROM t WHERE guard);"
std::string GuardedInsert(std::string_view table, std::string_view columns, const std::string& values,
                          const std::string& guard) {
    // Values and guard are pasted in as SQL, so texts must already be quoted by the caller. Table
    // p_today_check, values "7, 0, 0" and an empty guard end in "SELECT 7, 0, 0 WHERE NOT EXISTS
    // (SELECT 1 FROM p_today_check);", which inserts only while the table has no row at all.
    std::string line = "INSERT INTO " + std::string(table) + "(" + std::string(columns) + ") SELECT " +
                       values + " WHERE NOT EXISTS (SELECT 1 FROM " + std::string(table);
    if (!guard.empty()) line += " WHERE " + guard;
    return line + ");\n";
}

}  // namespace

// The seed functions call this while building their script, after the first read, so they use the
// player record held at that moment and not the one held when the request began.
int GameDataManager::PlayerUidNow() const {
    return PlayerInfo ? PlayerInfo->_player_uid() : 0;
}

// The Get_ functions start their routine and return without waiting for it, so the refreshed data
// is to be used from the action. A routine that needs the result in sequence can await the CoGet_
// form.
void GameDataManager::Get_Player_Mailbox(std::function<void()> action) {
    StartRoutine(CoGet_Player_Mailbox(std::move(action)));
}

Routine GameDataManager::CoGet_Player_Mailbox(std::function<void()> action) {
    // Expiry dates are stored as the game clock's local time, so they are compared with it (not
    // with SQLite's clock, which knows neither the game's zone nor a fixed test clock).
    const std::string now = DateTime::FromLocalTime(GetEngine().GetClock().LocalNow()).ToString();
    // The comparison is strict: a mail expiring exactly at `now` is left out, as is one with a
    // null expiration_date. There is no seed because an empty mailbox is an ordinary result.
    SaveRead<p_mailbox_info> read{
        "SELECT * FROM p_mailbox_info WHERE is_receive = 0 AND " + SqlText(now) + " < expiration_date;",
        "p_mailbox_info", kMailColumns, nullptr};
    co_await ReadList(*this, std::move(read), PlayerMailBoxInfoList, std::move(action));
}

void GameDataManager::Get_Player_Mission_Progress(std::function<void()> action) {
    StartRoutine(CoGet_Player_Mission_Progress(std::move(action)));
}

Routine GameDataManager::CoGet_Player_Mission_Progress(std::function<void()> action) {
    // Seeding happens only when the whole table is empty. A table with even one row is not topped
    // up with missions it lacks.
    SaveRead<p_mission_progress> read{
        "SELECT * FROM p_mission_progress", "p_mission_progress", kMissionColumns, [this] {
            const std::string uid = std::to_string(PlayerUidNow());
            // Taken once before the loop, so all seeded rows share the same rewardTime.
            const std::string now =
                SqlText(DateTime::FromLocalTime(GetEngine().GetClock().LocalNow()).ToString());
            std::string script;
            // Without the reference missions the script stays empty and nothing is written. The
            // read then yields an empty list, and a later call can still seed.
            if (!RefMissionList) return script;
            for (const r_mission& mission : *RefMissionList) {
                const std::string id = std::to_string(mission._mission_id());
                // One insert per mission, guarded by its own id, so a repeated id adds one row.
                // Player 7 and mission 3 with condition 10 give "0, 7, 3, 0, 10, 0, <now>, 0"
                // under the guard "mission_id = 3".
                script +=
                    GuardedInsert("p_mission_progress",
                                  "idx, player_uid, mission_id, current_amount, condition_amount, "
                                  "isRewarded, rewardTime, new_get",
                                  "0, " + uid + ", " + id + ", 0, " +
                                      std::to_string(mission._condition_amount()) + ", 0, " + now + ", 0",
                                  "mission_id = " + id);
            }
            return script;
        }};
    co_await ReadList(*this, std::move(read), PlayerMissionProgressList, std::move(action));
}

void GameDataManager::Get_Player_Today_Check(std::function<void()> action) {
    StartRoutine(CoGet_Player_Today_Check(std::move(action)));
}

Routine GameDataManager::CoGet_Player_Today_Check(std::function<void()> action) {
    // One-row tables are guarded on any row: the save is one player's.
    SaveRead<p_today_check> read{"SELECT * FROM p_today_check", "p_today_check", {}, [this] {
                                     return GuardedInsert("p_today_check",
                                                          "player_uid, isdaycheck, accumulate_days",
                                                          std::to_string(PlayerUidNow()) + ", 0, 0", "");
                                 }};
    // The target is the manager's own member, held by reference across the waits, so the manager
    // must outlive the routine.
    co_await ReadOne(*this, std::move(read), PlayerTodayCheck, std::move(action));
}

void GameDataManager::Get_Player_NewCheck(std::function<void()> action) {
    StartRoutine(CoGet_Player_NewCheck(std::move(action)));
}

Routine GameDataManager::CoGet_Player_NewCheck(std::function<void()> action) {
    SaveRead<p_newcheck> read{
        "SELECT * FROM p_newcheck", "p_newcheck", kNewCheckColumns, [this] {
            // The insert fills six columns while kNewCheckColumns lists four: event_mission_new
            // and planner_new are written here but are not in the list given to the reader.
            return GuardedInsert(
                "p_newcheck",
                "player_uid, character_new, mail_new, mission_new, event_mission_new, planner_new",
                std::to_string(PlayerUidNow()) + ", 0, 0, 0, 0, 0", "");
        }};
    co_await ReadOne(*this, std::move(read), PlayerNewCheck, std::move(action));
}

void GameDataManager::Get_Player_CollectionNewCheck(int type, int newcheck, std::function<void()> action) {
    StartRoutine(CoGet_Player_CollectionNewCheck(type, newcheck, std::move(action)));
}

Routine GameDataManager::CoGet_Player_CollectionNewCheck(int, int, std::function<void()> action) {
    SaveRead<p_collection_newcheck> read{
        "SELECT * FROM p_collection_newcheck", "p_collection_newcheck", {}, [this] {
            // The empty guard keeps this table at one row: once any row exists, running the script
            // again adds nothing.
            return GuardedInsert("p_collection_newcheck",
                                 "player_uid, normal_new, country_new, theme_new, landmark_new, level_new",
                                 std::to_string(PlayerUidNow()) + ", 0, 0, 0, 0, 0", "");
        }};
    co_await ReadOne(*this, std::move(read), PlayerCollectionNewcheck, std::move(action));
}

void GameDataManager::Get_Player_Collection(std::function<void()> action) {
    StartRoutine(CoGet_Player_Collection(std::move(action)));
}

Routine GameDataManager::CoGet_Player_Collection(std::function<void()> action) {
    // Without a seed, an empty table is a successful read: the list becomes an empty vector, not
    // null, and the action still runs.
    SaveRead<p_collection_info> read{"SELECT * FROM p_collection_info", "p_collection_info", {}, nullptr};
    co_await ReadList(*this, std::move(read), PlayerCollectionInfoList, std::move(action));
}

void GameDataManager::Get_Player_vpoint(std::function<void()> action) {
    StartRoutine(CoGet_Player_vpoint(std::move(action)));
}

Routine GameDataManager::CoGet_Player_vpoint(std::function<void()> action) {
    // Rows keep the order SQLite returns them in. The statement sets none, so code using the list
    // should not rely on positions.
    SaveRead<p_vpoint_shop> read{"SELECT * FROM p_vpoint_shop", "p_vpoint_shop", {}, nullptr};
    co_await ReadList(*this, std::move(read), PlayerVpointShopList, std::move(action));
}

void GameDataManager::Get_Player_Package_Shop(std::function<void()> action) {
    StartRoutine(CoGet_Player_Package_Shop(std::move(action)));
}

Routine GameDataManager::CoGet_Player_Package_Shop(std::function<void()> action) {
    // The statement has no filter, so the list holds the table's full contents and replaces the
    // previous list as a whole.
    SaveRead<p_package_shop> read{"SELECT * FROM p_package_shop", "p_package_shop", {}, nullptr};
    co_await ReadList(*this, std::move(read), PlayerPackageShopList, std::move(action));
}

}  // namespace volix
