/*
 * Logs the player in on the local SQLite save and copies save tables into memory.
 * SQLitePlayerLogin first gets the player from the server login, then Get_Player_Data loads the
 * save and compares its uid with that player. A save with no player row is seeded from memory;
 * another player's save is copied aside, cleared and seeded; then the save is loaded again to
 * confirm the result. The steps talk through shared flags (isCanceled, isDataExists,
 * loadMetOtherPlayer_) and share one connection, dbCon, so the loads must run one after another.
 */
#include <filesystem>
#include <system_error>

#include "core/Define.h"
#include "core/FieldConvert.h"
#include "core/LocalDatabase.h"
#include "core/LocalDatabaseAccess.h"
#include "core/SqlText.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"
#include "server/PlayerSave.h"

namespace volix {

using engine::Routine;

namespace {

// Builds one "INSERT INTO t(c1, ...) VALUES(v1, ...);" line from (column, literal) pairs.
class InsertLine {
public:
    explicit InsertLine(std::string_view table) : table_(table) {}
    InsertLine& Int(std::string_view column, long long value) { return Add(column, std::to_string(value)); }
    InsertLine& Text(std::string_view column, std::string_view value) { return Add(column, SqlText(value)); }
    InsertLine& Date(std::string_view column, const DateTime& value) {
        return Text(column, value.ToString());
    }
    InsertLine& Real(std::string_view column, float value) { return Add(column, FloatText(value)); }
    std::string Line() const {
        return "INSERT INTO " + table_ + "(" + columns_ + ") VALUES(" + values_ + ");\n";
    }

private:
    // The column list and the value list grow together, so the nth value belongs to the nth
    // column. Int("gold", 5) then Int("gem", 2) gives "gold, gem" and "5, 2". The literal is
    // pasted in unchanged, so it must be valid SQL already.
    InsertLine& Add(std::string_view column, const std::string& literal) {
        if (!columns_.empty()) {
            columns_ += ", ";
            values_ += ", ";
        }
        columns_ += column;
        values_ += literal;
        return *this;
    }
    std::string table_, columns_, values_;
};

}  // namespace

// Writes one INSERT per row, the player first, and returns text only; nothing reaches the save
// until the script is run. An empty span adds no lines. These are plain inserts that replace
// nothing, so the tables should not hold the same rows yet.
std::string BuildSeedScript(const p_info& p, std::span<const p_character_info> characters,
                            std::span<const p_mission_progress> missions,
                            std::span<const p_stage_info> stages,
                            std::span<const p_collection_info> collections) {
    std::string script;
    InsertLine player("p_info");
    player.Int("player_uid", p._player_uid())
        .Text("account_id", p._account_id())
        .Text("device_id", p._device_id())
        .Text("nickname", p._nickname())
        .Int("player_rank", p._player_rank())
        .Int("player_exp", p._player_exp())
        .Int("carrier", p._carrier())
        .Int("max_carrier", p._max_carrier())
        .Int("max_carrier_from_store", p._max_carrier_from_store())
        .Int("max_carrier_from_character", p._max_carrier_from_character())
        .Date("carrier_time", p._carrier_time())
        .Date("create_time", p._create_time())
        .Date("connect_time", p._connect_time())
        .Date("ads_time", p._ads_time())
        .Date("carrier_ads_time", p._carrier_ads_time())
        .Int("ads", p._ads())
        .Int("carrier_ads", p._carrier_ads())
        .Int("tutorial", p._tutorial())
        .Int("is_first_gacha", p._is_first_gacha())
        .Int("gold", p._gold())
        .Int("gem", p._gem())
        .Int("star", p._star())
        .Int("v_point", p._v_point())
        .Text("login_type", p._login_type())
        .Text("login_id", p._account_id())  // the table's login id is the account id
        .Text("store_type", p._store_type())
        .Int("hint_item_count", p._hint_item_count())
        .Int("shuffle_item_count", p._shuffle_item_count())
        .Int("beak_item_count", p._beak_item_count())
        .Int("beak3_item_count", p._beak3_item_count())
        .Int("hammer_item_count", p._hammer_item_count())
        .Int("bomb_item_count", p._bomb_item_count())
        .Int("time_add_item_count", p._time_add_item_count())
        .Int("easymode_item_count", p._easymode_item_count())
        .Int("point_add_item_count", p._point_add_item_count())
        .Int("easy_combo_item_count", p._easy_combo_item_count())
        .Int("normal_ticket", p._normal_ticket())
        .Int("premium_ticket", p._premium_ticket());
    script += player.Line();

    for (const p_character_info& c : characters) {
        InsertLine line("p_character_info");
        line.Int("character_uid", c._character_uid())
            .Int("player_uid", c._player_uid())
            .Int("character_id", c._character_id())
            .Int("piece_id", c._piece_id())
            .Int("need_piece", c._need_piece())
            .Int("character_level", c._character_level())
            .Text("character_name", c._character_name())
            .Int("character_type", c._character_type())
            .Int("character_grade", c._character_grade())
            .Int("character_variation", c._character_variation())
            .Int("character_option1", c._character_option1())
            .Int("character_option2", c._character_option2())
            .Int("character_option3", c._character_option3())
            .Int("character_option4", c._character_option4())
            .Int("character_option5", c._character_option5())
            .Int("sub_option1", c._sub_option1())
            .Int("sub_option2", c._sub_option2())
            .Int("sub_option3", c._sub_option3())
            .Text("character_image", c._character_image())
            .Int("max_level_reward", c._max_level_reward())
            .Int("reward_amount", c._reward_amount())
            .Int("theme_id", c._theme_id())
            .Int("piece_count", c._piece_count())
            .Int("is_select", c._is_select())
            .Int("is_select_sub1", c._is_select_sub1())
            .Int("is_select_sub2", c._is_select_sub2())
            .Int("new_get", c._new_get());
        script += line.Line();
    }
    for (const p_mission_progress& m : missions) {
        InsertLine line("p_mission_progress");
        line.Int("idx", 0)
            .Int("player_uid", m._player_uid())
            .Int("mission_id", m._mission_id())
            .Int("current_amount", m._current_amount())
            .Int("condition_amount", m._condition_amount())
            .Int("isRewarded", m._isRewarded())
            .Date("rewardTime", m._rewardTime())
            .Int("new_get", m._new_get());
        script += line.Line();
    }
    for (const p_stage_info& s : stages) {
        InsertLine line("p_stage_info");
        line.Int("player_uid", s._player_uid())
            .Int("stage_id", s._stage_id())
            .Text("stage_name", s._stage_name())
            .Real("clear_time", s._clear_time())
            .Int("get_star", s._get_star())
            .Int("score", s._score())
            .Int("star1_rewarded", s._star1_rewarded())
            .Int("star2_rewarded", s._star2_rewarded())
            .Int("star3_rewarded", s._star3_rewarded())
            .Int("continent_id", s._continent_id())
            .Int("country_id", s._country_id())
            .Int("city_id", s._city_id())
            .Int("isClear", s._isClear());
        script += line.Line();
    }
    for (const p_collection_info& c : collections) {
        InsertLine line("p_collection_info");
        line.Int("player_uid", p._player_uid())  // the player's, whatever the row says
            .Int("collection_id", c._collection_id())
            .Text("collection_type", std::to_string(c._collection_type()))
            .Int("character_id", c._character_id())
            .Int("reward1_id", c._reward1_id())
            .Int("reward1_amount", c._reward1_amount())
            .Int("reward2_id", c._reward2_id())
            .Int("reward2_amount", c._reward2_amount())
            .Int("reward3_id", c._reward3_id())
            .Int("reward3_amount", c._reward3_amount())
            .Date("rewardedTime", c._rewardedTime());
        script += line.Line();
    }
    return script;
}

// Empties the tables but keeps their definitions, so the seed script can insert into them. A list
// of just p_info gives "DELETE FROM p_info;". A table name can't be bound as a parameter and is
// pasted in, so a name that isn't a plain identifier is skipped, and its rows stay.
std::string BuildClearScript(std::span<const std::string> tables) {
    std::string script;
    for (const std::string& table : tables)
        if (sqlite_rows_detail::IsPlainIdentifier(table)) script += "DELETE FROM " + table + ";\n";
    return script;
}

namespace {

// SQLite's own words for the last failure on a connection, with its extended code.
std::string SqliteReason(sqlite3* db) {
    // sqlite3_open_v2 leaves a null handle when it cannot allocate one, and then there is no
    // connection to ask.
    if (db == nullptr) return "out of memory";
    return std::string(sqlite3_errmsg(db)) + " (" + std::to_string(sqlite3_extended_errcode(db)) + ")";
}

// Opens a save for reading. Read-write, though nothing is written: a save whose commit was cut
// short leaves a hot journal, and only a connection that may write rolls it back before the
// first read (a read-only one refuses to read at all).
int OpenSave(const std::filesystem::path& file, sqlite3** db) {
    // Without the create flag a missing file is an error, not a new empty save. Even a failed open
    // can set *db, so the caller closes it either way.
    const int opened = sqlite3_open_v2(file.c_str(), db, SQLITE_OPEN_READWRITE, nullptr);
    // The local server may be writing the same save on loopback.
    if (opened == SQLITE_OK) sqlite3_busy_timeout(*db, 2000);
    return opened;
}

// Every player table of a save ("p_" tables), for starting the save over.
std::vector<std::string> PlayerTables(const std::filesystem::path& file) {
    std::vector<std::string> tables;
    sqlite3* db = nullptr;
    if (OpenSave(file, &db) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        // In LIKE an underscore matches any one character, so it is escaped: p_info matches, while
        // a name such as player does not. The type test leaves out indexes and views.
        if (sqlite3_prepare_v2(
                db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'p\\_%' ESCAPE '\\'",
                -1, &statement, nullptr) == SQLITE_OK) {
            // The text belongs to SQLite and is lost at the next step, so each name is copied into
            // a string.
            while (sqlite3_step(statement) == SQLITE_ROW)
                tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(db);
    return tables;
}

}  // namespace

std::filesystem::path GameDataManager::SaveFile(std::string_view name) const {
    return GetEngine().GetDevice().DataDir() / std::string(name);
}

// Opens the file named by connection as dbCon, closing the earlier connection first so that it is
// not leaked. connection must start with "URI=file:", whose 9 characters are cut off:
// "URI=file:/data/a.sqlite" opens /data/a.sqlite.
bool GameDataManager::OpenForLoad() {
    CloseDB();
    const std::string path = connection.substr(std::string_view("URI=file:").size());
    if (OpenSave(path, &dbCon) != SQLITE_OK) {
        engine::LogError("player database: cannot open the save: " + SqliteReason(dbCon));
        CloseDB();
        return false;
    }
    return true;
}

// Sets list to a new empty list before anything can fail, so callers may dereference it even after
// false. Rows are installed only when the whole table was read. It opens a fresh connection each
// time and leaves it open after reading; the next OpenForLoad or CloseDB closes it.
template <class Row>
bool GameDataManager::LoadTable(const char* table, RowList<Row>& list) {
    list = NewRowList<Row>();
    if (!OpenForLoad()) return false;
    auto rows = ReadTableRows<Row>(dbCon, table);
    if (!rows) {
        engine::LogError("player database: " + rows.error().ToString());
        return false;
    }
    *list = std::move(rows).value();
    return true;
}

// Reports through flags, not a return value. isCanceled means the load failed or met another
// player; isDataExists is set to true here but not cleared, so the caller must clear it first. A
// readable save without a player row then leaves both false, which is how SQLitePlayerLogin knows
// to seed.
Routine GameDataManager::Get_Player_Data(std::string DB_NAME) {
    isCanceled = false;
    loadMetOtherPlayer_ = false;
    co_await engine::NextFrame();
    const std::filesystem::path path = SaveFile(DB_NAME);
    connection = "URI=file:" + path.string();
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        isCanceled = true;
        co_return;
    }
    if (!OpenForLoad()) {
        isCanceled = true;
        co_return;
    }
    if (sqlite3_prepare_v2(dbCon, "SELECT * FROM p_info", -1, &dbCmd, nullptr) != SQLITE_OK) {
        engine::LogError("player database: no player table: " + SqliteReason(dbCon));
        CloseDB();
        isCanceled = true;
        co_return;
    }
    SqliteRowReader<p_info> reader(dbCmd, "p_info");
    for (long index = 0;; ++index) {
        const int step = sqlite3_step(dbCmd);
        if (step == SQLITE_DONE) break;
        // A step that is neither a row nor the end becomes a RowError, so it shares the failure
        // path of an unreadable row.
        auto row = step == SQLITE_ROW ? reader.Read(index)
                                      : RowResult<p_info>(RowError{"p_info", index, {}, SqliteReason(dbCon)});
        if (!row) {
            engine::LogError("player database: " + row.error().ToString());
            CloseDB();
            isCanceled = true;
            co_return;
        }
        // Another player's row: this save is not ours to load.
        if (!PlayerInfo || row.value()._player_uid() != PlayerInfo->_player_uid()) {
            loadMetOtherPlayer_ = true;
            otherPlayerUid_ = row.value()._player_uid();
            isCanceled = true;
            CloseDB();
            co_return;
        }
        isDataExists = true;
        // The buff level is not carried over from the save; a load starts it at 0.
        row.value()._buff_level(0);
        PlayerInfo = std::make_shared<p_info>(std::move(row).value());
    }
    // In the lines below LoadTable stands before "&& whole" so that it runs even after an earlier
    // failure: one bad table doesn't keep the others from loading, yet whole stays false.
    bool whole = LoadTable("p_character_info", PlayerCharacterInfoList);
    {
        // A default attendance is installed even when the table is empty or unreadable, so the
        // pointer isn't null afterwards; of several rows the last counts.
        PlayerEventAttendance = std::make_shared<p_event_attendance>();
        RowList<p_event_attendance> rows;
        whole = LoadTable("p_event_attendance", rows) && whole;
        if (!rows->empty()) *PlayerEventAttendance = rows->back();
    }
    whole = LoadTable("p_event_mission", PlayerEventMissionList) && whole;
    whole = LoadTable("p_mission_progress", PlayerMissionProgressList) && whole;
    whole = LoadTable("p_stage_info", PlayerStageInfoList) && whole;
    CloseDB();
    if (!whole) isCanceled = true;
}

Routine GameDataManager::SQLitePlayerLogin() {
    isDataExists = false;
    localLoginSucceeded = false;
    co_await PlayerLogin(nullptr);
    // Without this run's player there is nothing to compare the save with.
    if (!playerLoginSucceeded) {
        engine::LogWarning("local login: the server login did not succeed");
        co_return;
    }
    co_await Get_Player_Data(PDB_NAME);
    if (isDataExists && !isCanceled) {
        co_await Get_Player_Data(PDB_NAME);
        localLoginSucceeded = isDataExists && !isCanceled;
        co_return;
    }
    const std::filesystem::path save = SaveFile(PDB_NAME);
    std::string script;
    // Three cases meet here. With other uid 42 the save is copied to VOLIX_PlayerDB_42.sqlite and
    // a clear script is begun; a load that failed otherwise ends the login; a readable save
    // without a player row goes on with an empty script. loadMetOtherPlayer_ is tested first
    // because isCanceled is true in that case too.
    if (loadMetOtherPlayer_) {
        // The save is another player's: keep it aside whole, then start this one over, so no
        // table ever holds two players' rows.
        const std::filesystem::path aside =
            SaveFile("VOLIX_PlayerDB_" + std::to_string(otherPlayerUid_) + ".sqlite");
        std::error_code error;
        // Overwriting lets the copy replace an older one for the same uid. If it fails, the login
        // stops with the save unchanged.
        std::filesystem::copy_file(save, aside, std::filesystem::copy_options::overwrite_existing, error);
        if (error) {
            engine::LogError("local login: cannot keep the other player's save aside");
            co_return;
        }
        // Only text so far: the deletes run in the same script as the seed, so a failed login
        // below leaves the old rows in place.
        script = BuildClearScript(PlayerTables(save));
    } else if (isCanceled) {
        engine::LogError("local login: the save is missing or unreadable");
        co_return;
    }
    // The load may have put the save's own lists, possibly empty, in memory; the seed is built
    // from memory, so the login runs again first.
    co_await PlayerLogin(nullptr);
    if (!playerLoginSucceeded) co_return;
    // Daily missions are seeded by the mission loader; the rows the first load read come
    // from this same file and would only be written twice.
    script += BuildSeedScript(*PlayerInfo, *PlayerCharacterInfoList, {}, *PlayerStageInfoList,
                              *PlayerCollectionInfoList);
    // One transaction: a seeding that fails leaves no half save behind, and the final load
    // then finds no row.
    co_await LocalDatabaseAccess::Ins().ChangeDataPDB(cipher::EncryptString_AES(script, Define::Ins()).text,
                                                      nullptr, nullptr);
    // No failure callback was given, so this load is the test of success: if the seeding didn't
    // take effect it finds no row, or still the other player's, and the login is not marked as
    // succeeded.
    co_await Get_Player_Data(PDB_NAME);
    localLoginSucceeded = isDataExists && !isCanceled;
}

void GameDataManager::RequestSaveData(std::function<void()> OnRequestSaveDataFinished) {
    StartRoutine(CoRequestSaveData(std::move(OnRequestSaveDataFinished)));
}

// Refreshes PlayerInfo alone from the save; the other lists are untouched. If the save can't be
// opened or read, the earlier PlayerInfo stays and the callback still runs, so a caller can't take
// it as a sign of success.
Routine GameDataManager::CoRequestSaveData(std::function<void()> OnRequestSaveDataFinished) {
    co_await engine::NextFrame();
    connection = "URI=file:" + SaveFile(PDB_NAME).string();
    if (OpenForLoad()) {
        auto rows = ReadTableRows<p_info>(dbCon, "p_info");
        if (!rows)
            engine::LogError("player database: " + rows.error().ToString());
        else
            for (p_info& row : rows.value()) {
                row._buff_level(0);
                PlayerInfo = std::make_shared<p_info>(std::move(row));
            }
    }
    CloseDB();
    co_await engine::NextFrame();
    if (OnRequestSaveDataFinished) OnRequestSaveDataFinished();
}

}  // namespace volix
