#pragma once

// The replies the server sent to requests that changed anything, per player, kept in the
// server's own file: a packet that comes again (a retry after a lost reply) gets the reply it
// was sent and changes nothing. Only the last few hundred per player are kept.

#include <httplib.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace volix::localserver {

class ServerState;

struct ReplyText {
    std::string body;
    std::string type;  // the content type it goes out with
};

// A packet's identity: the page and every form field as sent, hashed.
std::string PacketKey(const std::string& page, const httplib::Params& params);

// A reply body as text; text of a save that is not valid UTF-8 is replaced, never a failure.
std::string JsonText(const nlohmann::json& body);

class ReplyRecords {
public:
    static constexpr int kKeptPerPlayer = 300;

    // Makes the table in the server's file.
    static bool Prepare(ServerState& state);
    // The reply recorded for `packet` of `uid`, if any.
    std::optional<ReplyText> Find(ServerState& state, int uid, const std::string& packet) const;
    // Records the reply on a connection that has the server's file attached as "state", inside
    // the transaction of the page's writes.
    static bool Add(sqlite3* db, int uid, const std::string& packet, const ReplyText& reply);
    // The same on the server's own connection, for a request that changed only that file.
    bool AddAlone(ServerState& state, int uid, const std::string& packet, const ReplyText& reply) const;
};

}  // namespace volix::localserver
