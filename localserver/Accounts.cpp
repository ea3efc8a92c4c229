/*
 * Stores, finds and removes account rows in SQLite on a connection the caller supplies; no
 * function here opens or ends a transaction. Lookups go through Select and ReadAccounts, which
 * rebuild an Account from the plain columns plus the player record kept as JSON text. Writes go
 * the other way through UpdateAccount, which InsertAccount also uses once the new uid is known.
 * The columns serve the searches and the JSON holds the rest of the player's state, so values
 * present in both have to be changed together.
 */
#include "Accounts.h"

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>

#include "ReplyRecords.h"
#include "core/JsonRows.h"

namespace volix::localserver {

namespace {

// A prepared statement with bound texts and ints, finalized on scope exit.
class Statement {
public:
    // A failed prepare leaves ok_ false; later binds are then skipped and Step answers
    // SQLITE_ERROR, so callers can chain binds and test only the final result.
    Statement(sqlite3* db, const char* sql) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(s_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Text and Int share one index that starts at 1, so calls must follow the order of the
    // question marks in the SQL. SQLITE_TRANSIENT makes SQLite copy the text, which lets callers
    // bind temporaries such as now.ToString().
    Statement& Text(const std::string& value) {
        ok_ = ok_ && sqlite3_bind_text(s_, ++index_, value.c_str(), static_cast<int>(value.size()),
                                       SQLITE_TRANSIENT) == SQLITE_OK;
        return *this;
    }
    Statement& Int(long long value) {
        ok_ = ok_ && sqlite3_bind_int64(s_, ++index_, value) == SQLITE_OK;
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error.
    int Step() { return ok_ ? sqlite3_step(s_) : SQLITE_ERROR; }
    // For statements that return no rows; a SELECT that finds a row would answer false.
    bool Run() { return Step() == SQLITE_DONE; }
    std::string ColumnText(int column) const {
        const auto* text = sqlite3_column_text(s_, column);
        return text ? reinterpret_cast<const char*>(text) : std::string();
    }
    long long ColumnInt(int column) const { return sqlite3_column_int64(s_, column); }

private:
    sqlite3_stmt* s_ = nullptr;
    int index_ = 0;
    bool ok_ = false;
};

// ReadAccounts reads these by position, 0 to 5, so a change of order here needs the same change
// there.
constexpr const char* kColumns = "player_uid, account_id, device_id, login_type, nickname, player";

std::vector<Account> ReadAccounts(Statement& statement) {
    std::vector<Account> accounts;
    while (statement.Step() == SQLITE_ROW) {
        Account account;
        account.uid = static_cast<int>(statement.ColumnInt(0));
        account.accountId = statement.ColumnText(1);
        account.deviceId = statement.ColumnText(2);
        account.loginType = statement.ColumnText(3);
        account.nickname = statement.ColumnText(4);
        // Exceptions are off, so text that is not JSON gives a discarded value instead of a throw.
        // If no player can be made from the record, the account keeps a default one.
        const auto record = nlohmann::json::parse(statement.ColumnText(5), nullptr, false);
        if (auto player = RowFromJson<p_info>(record)) account.player = std::move(player).value();
        // The uid column wins over whatever uid the stored record holds.
        account.player._player_uid(account.uid);
        accounts.push_back(std::move(account));
    }
    return accounts;
}

// The where and order texts become part of the SQL itself, so they must be fixed strings from this
// code; values from a request go in texts, one for each question mark in order.
std::vector<Account> Select(sqlite3* db, const std::string& where, const std::vector<std::string>& texts,
                            const char* order = "player_uid") {
    const std::string sql =
        std::string("SELECT ") + kColumns + " FROM accounts WHERE " + where + " ORDER BY " + order;
    Statement statement(db, sql.c_str());
    for (const auto& text : texts) statement.Text(text);
    return ReadAccounts(statement);
}

std::string Lower(std::string text) {
    // The unsigned char parameter matters: tolower is undefined for negative values, which the
    // bytes of Korean text can be where char is signed.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

std::vector<Account> AccountsOfDevice(sqlite3* db, const std::string& devicePrefix) {
    return Select(db, "device_id = ?", {devicePrefix});
}

std::optional<Account> AccountByUid(sqlite3* db, int uid) {
    auto accounts = Select(db, "player_uid = ?", {std::to_string(uid)});
    if (accounts.empty()) return std::nullopt;
    return accounts.front();
}

std::optional<Account> AccountById(sqlite3* db, const std::string& accountId) {
    auto accounts = Select(db, "account_id = ?", {accountId});
    if (accounts.empty()) return std::nullopt;
    return accounts.front();
}

std::optional<Account> AccountForLogin(sqlite3* db, const std::string& loginId,
                                       const std::string& devicePrefix) {
    // A sign-in names its account; the guest login names the device.
    if (loginId != devicePrefix) {
        // The id may be stored whole or cut to 10 characters: "123456789012" finds "123456789012"
        // or "1234567890". If both exist, the lower uid comes first. With no match the search goes
        // on to the device's accounts.
        auto byId = Select(db, "account_id = ? OR account_id = ?", {loginId, loginId.substr(0, 10)});
        if (!byId.empty()) return byId.front();
    }
    // A bare device prefix (a device with a stored type but no sign-in this run) lands on the
    // account the device used last, so the player comes back where they left.
    auto ofDevice = Select(db, "device_id = ?", {devicePrefix}, "connect_time DESC, player_uid DESC");
    if (!ofDevice.empty()) return ofDevice.front();
    return std::nullopt;
}

std::optional<Account> AccountByLogin(sqlite3* db, const std::string& loginId, const std::string& loginType) {
    auto accounts = Select(db, "(account_id = ? OR account_id = ?) AND login_type = ?",
                           {loginId, loginId.substr(0, 10), loginType});
    if (accounts.empty()) return std::nullopt;
    return accounts.front();
}

bool NicknameTaken(sqlite3* db, const std::string& nickname) {
    return !Select(db, "nickname = ?", {nickname}).empty();
}

bool HasBannedWord(const std::string& nickname) {
    static const char* const kBanned[] = {"admin", "gm", "운영자", "관리자", "fuck", "시발"};
    const std::string lower = Lower(nickname);
    // A banned word counts anywhere in the name: "BigMan" becomes "bigman", which contains "gm".
    for (const char* word : kBanned)
        if (lower.find(word) != std::string::npos) return true;
    return false;
}

// Works in two steps because the player record contains the uid, which SQLite assigns on insert:
// the row first gets an empty record, then UpdateAccount writes the full one.
bool InsertAccount(sqlite3* db, Account& account, const DateTime& now) {
    Statement insert(
        db,
        "INSERT INTO accounts(account_id, device_id, login_type, login_id, nickname, create_time,"
        " connect_time, player) VALUES(?, ?, ?, ?, ?, ?, ?, '{}')");
    insert.Text(account.accountId).Text(account.deviceId).Text(account.loginType).Text(account.accountId);
    insert.Text(account.nickname).Text(now.ToString()).Text(now.ToString());
    if (!insert.Run()) return false;
    account.uid = static_cast<int>(sqlite3_last_insert_rowid(db));
    // What a new player starts with on this stand-in.
    p_info& p = account.player;
    p._player_uid(account.uid);
    p._account_id(account.accountId);
    p._device_id(account.deviceId);
    p._nickname(account.nickname);
    p._player_rank(1);
    p._carrier(5);
    p._max_carrier(5);
    using SetDate = void (p_info::*)(const DateTime&);
    // The connect time must be set before UpdateAccount, which copies it from the record into its
    // column.
    for (SetDate set :
         {SetDate{&p_info::_carrier_time}, SetDate{&p_info::_create_time}, SetDate{&p_info::_connect_time},
          SetDate{&p_info::_ads_time}, SetDate{&p_info::_carrier_ads_time}})
        (p.*set)(now);
    p._ads(5);
    p._carrier_ads(5);
    p._gold(1000);
    p._gem(100);
    p._login_type(account.loginType);
    p._store_type("play");
    p._hint_item_count(3);
    p._shuffle_item_count(3);
    p._beak_item_count(3);
    p._beak3_item_count(1);
    // One of each booster the ready screen offers.
    p._easymode_item_count(1);
    p._easy_combo_item_count(1);
    p._point_add_item_count(1);
    p._time_add_item_count(1);
    return UpdateAccount(db, account);
}

// The connect_time column is taken from the player record, so AccountForLogin sorts by the same
// time the record holds. The nickname and create_time columns keep their values from the insert.
bool UpdateAccount(sqlite3* db, const Account& account) {
    Statement update(db,
                     "UPDATE accounts SET account_id = ?, device_id = ?, login_type = ?, login_id = ?,"
                     " connect_time = ?, player = ? WHERE player_uid = ?");
    update.Text(account.accountId).Text(account.deviceId).Text(account.loginType).Text(account.accountId);
    update.Text(account.player._connect_time().ToString()).Text(JsonText(RowToJson(account.player)));
    update.Int(account.uid);
    // An UPDATE that matches no row still succeeds in SQLite, so the change count is what turns an
    // unknown uid into false.
    return update.Run() && sqlite3_changes(db) == 1;
}

bool DeleteAccount(sqlite3* db, int uid) {
    Statement remove(db, "DELETE FROM accounts WHERE player_uid = ?");
    remove.Int(uid);
    return remove.Run() && sqlite3_changes(db) == 1;
}

}  // namespace volix::localserver
