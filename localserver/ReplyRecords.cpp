/*
 * Stores sent replies in the reply_record table and finds them again by player and packet key.
 * Prepare has to make the table before the other calls can work on it. Add and AddAlone both go
 * through Insert and differ in the schema they name: "state" where the server's file is attached
 * to a save's connection, "main" on the server's own.
 */
#include "ReplyRecords.h"

#include <openssl/evp.h>

#include "ServerState.h"

namespace volix::localserver {

namespace {

// Adds the row and then trims, with no transaction of its own: on false the row may already be in,
// and the caller's transaction has to undo it. The schema goes into the SQL as text because a
// table name cannot be bound.
bool Insert(sqlite3* db, const char* schema, int uid, const std::string& packet, const ReplyText& reply) {
    const std::string table = std::string(schema) + ".reply_record";
    const std::string insert = "INSERT INTO " + table + "(player_uid, packet, body, type) VALUES(?, ?, ?, ?)";
    // The oldest go once a player has more than the kept number.
    const std::string trim = "DELETE FROM " + table +
                             " WHERE player_uid = ?1 AND seq NOT IN (SELECT seq FROM " + table +
                             " WHERE player_uid = ?1 ORDER BY seq DESC LIMIT ?2)";
    sqlite3_stmt* st = nullptr;
    bool ok = sqlite3_prepare_v2(db, insert.c_str(), -1, &st, nullptr) == SQLITE_OK &&
              sqlite3_bind_int(st, 1, uid) == SQLITE_OK &&
              sqlite3_bind_text(st, 2, packet.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_bind_text(st, 3, reply.body.c_str(), static_cast<int>(reply.body.size()),
                                SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_bind_text(st, 4, reply.type.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
              sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    // Cleared because a failed insert skips the second prepare, and the last finalize would then
    // free the same statement twice; finalizing null does nothing.
    st = nullptr;
    // The new row counts among those kept: with seq 1 to 301 for one player, the inner query gives
    // 2 to 301 and row 1 goes.
    ok = ok && sqlite3_prepare_v2(db, trim.c_str(), -1, &st, nullptr) == SQLITE_OK &&
         sqlite3_bind_int(st, 1, uid) == SQLITE_OK &&
         sqlite3_bind_int(st, 2, ReplyRecords::kKeptPerPlayer) == SQLITE_OK &&
         sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}

}  // namespace

std::string PacketKey(const std::string& page, const httplib::Params& params) {
    std::string text = page;
    // The parameters are a multimap sorted by name, so the order in which differently named fields
    // arrive does not change the key.
    for (const auto& [name, value] : params) {
        text += '\n';
        text += name;
        text += '=';
        text += value;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
    static const char* const kHex = "0123456789abcdef";
    std::string hex;
    // High half of the byte first: 0xa7 becomes "a7", and the 32 bytes of SHA-256 become 64
    // characters.
    for (unsigned int i = 0; i < size; ++i) {
        hex += kHex[digest[i] >> 4];
        hex += kHex[digest[i] & 15];
    }
    return hex;
}

std::string JsonText(const nlohmann::json& body) {
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool ReplyRecords::Prepare(ServerState& state) {
    return state.Transaction([](sqlite3* db) {
        return sqlite3_exec(
                   db,
                   "CREATE TABLE IF NOT EXISTS reply_record(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
                   " player_uid INTEGER, packet TEXT, body TEXT, type TEXT);"
                   "CREATE INDEX IF NOT EXISTS reply_record_packet ON reply_record(player_uid, packet);",
                   nullptr, nullptr, nullptr) == SQLITE_OK;
    });
}

// A lookup that fails gives the same empty result as a packet with no record, so the caller cannot
// tell the two apart.
std::optional<ReplyText> ReplyRecords::Find(ServerState& state, int uid, const std::string& packet) const {
    std::optional<ReplyText> found;
    state.Transaction([&](sqlite3* db) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT body, type FROM reply_record WHERE player_uid = ? AND packet = ?",
                               -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_bind_int(st, 1, uid) == SQLITE_OK &&
            sqlite3_bind_text(st, 2, packet.c_str(), -1, SQLITE_TRANSIENT) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW) {
            const auto* body = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            const auto* type = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
            // The body's length comes from SQLite, so a zero byte inside does not cut it short; a
            // NULL column becomes an empty string.
            found = ReplyText{
                body ? std::string(body, static_cast<std::size_t>(sqlite3_column_bytes(st, 0))) : "",
                type ? type : ""};
        }
        sqlite3_finalize(st);
        return true;
    });
    return found;
}

bool ReplyRecords::Add(sqlite3* db, int uid, const std::string& packet, const ReplyText& reply) {
    return Insert(db, "state", uid, packet, reply);
}

bool ReplyRecords::AddAlone(ServerState& state, int uid, const std::string& packet,
                            const ReplyText& reply) const {
    return state.Transaction([&](sqlite3* db) { return Insert(db, "main", uid, packet, reply); });
}

}  // namespace volix::localserver
