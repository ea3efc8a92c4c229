#pragma once

// The game accounts of the stand-in server: one row per player with the device prefix, the
// login type and login id it was made with, the nickname and the player record. The protocol
// names a player only by the uid it sends; on this loopback-only stand-in that is accepted.

#include <sqlite3.h>

#include <optional>
#include <string>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRecord.h"

namespace volix::localserver {

struct Account {
    int uid = 0;
    std::string accountId;  // the id sent at creation
    std::string deviceId;   // the device's 10-character prefix
    std::string loginType;  // "guest", "google", "facebook" or "twitter"
    std::string nickname;
    p_info player;
};

std::vector<Account> AccountsOfDevice(sqlite3* db, const std::string& devicePrefix);
std::optional<Account> AccountByUid(sqlite3* db, int uid);
// The account made with this id at creation, which is unique among accounts.
std::optional<Account> AccountById(sqlite3* db, const std::string& accountId);
// The account a login names: by login id (whole, or its first 10 characters for the kinds that
// store a cut id), else the device's accounts, the guest one first.
std::optional<Account> AccountForLogin(sqlite3* db, const std::string& loginId,
                                       const std::string& devicePrefix);
std::optional<Account> AccountByLogin(sqlite3* db, const std::string& loginId, const std::string& loginType);
bool NicknameTaken(sqlite3* db, const std::string& nickname);
// A nickname holding a word of the short banned list (letters compared without case).
bool HasBannedWord(const std::string& nickname);

// Inserts the account with a new player record; the uid is filled in. False on a database error.
bool InsertAccount(sqlite3* db, Account& account, const DateTime& now);
bool UpdateAccount(sqlite3* db, const Account& account);
bool DeleteAccount(sqlite3* db, int uid);

}  // namespace volix::localserver
