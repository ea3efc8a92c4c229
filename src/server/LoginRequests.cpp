/*
 * Sends the login and player-data requests and turns the JSON replies into the manager's in-memory
 * records. Each request is a coroutine that fills a ServerCall with a page, form fields, reply
 * checks and callbacks, then awaits Send. A reply check returns either a RowError or a closure,
 * and only the login closure changes the stored player, stage, character and collection data. The
 * player-data request takes its uid from the record that login stores, so login has to come first
 * for a real uid to be sent.
 */
#include "core/JsonRows.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

// Sets the buff level to 0 after parsing, so a level sent in the row never reaches the caller.
RowResult<p_info> GameDataManager::ReadAndSetPlayerInfo(const nlohmann::json& data) {
    auto info = RowFromJson<p_info>(data, JsonRead::AllKeys);
    if (!info) return info;
    info.value()._buff_level(0);
    return info;
}

namespace {

// What a login reply holds, read whole before anything is applied.
struct LoginReply {
    p_info player;
    std::vector<p_stage_info> stages;
    std::vector<p_character_info> characters;
    std::vector<p_collection_info> collections;
};

// Row -1 in an error means the table itself is absent, not an array or empty. Rows after the first
// are ignored.
RowResult<p_info> FirstPlayerRow(const nlohmann::json& reply) {
    const auto table = reply.find("p_info");
    if (table == reply.end() || !table->is_array()) return RowError{"p_info", -1, {}, "missing table"};
    if (table->empty()) return RowError{"p_info", -1, {}, "no player row"};
    auto info = GameDataManager::ReadAndSetPlayerInfo(table->front());
    if (!info) {
        // The row reader sees a single object, so the table name and row index are filled in here.
        RowError error = info.error();
        error.table = "p_info";
        error.row = 0;
        return error;
    }
    return info;
}

// Stops at the first table that fails and returns its error, so a caller never gets a partly
// filled LoginReply.
RowResult<LoginReply> ReadLoginReply(const nlohmann::json& reply) {
    LoginReply read;
    auto player = FirstPlayerRow(reply);
    if (!player) return player.error();
    read.player = std::move(player).value();
    auto stages = RowsFromJsonTable<p_stage_info>(reply, "p_stage_info");
    if (!stages) return stages.error();
    auto characters = RowsFromJsonTable<p_character_info>(reply, "p_character_info");
    if (!characters) return characters.error();
    auto collections = RowsFromJsonTable<p_collection_info>(reply, "p_collection_info");
    if (!collections) return collections.error();
    read.stages = std::move(stages).value();
    read.characters = std::move(characters).value();
    read.collections = std::move(collections).value();
    return read;
}

// Keeps an existing list object and replaces its contents, so code sharing that list sees the new
// rows: 3 old rows and 2 new ones leave 2. A null list is created first.
template <class Row>
void RefillInPlace(RowList<Row>& list, std::vector<Row> rows) {
    if (!list) list = NewRowList<Row>();
    list->clear();
    for (Row& row : rows) list->push_back(std::move(row));
}

}  // namespace

Routine GameDataManager::PlayerLogin(std::function<void()> OnPlayerLoginFinish) {
    // Cleared up front so that a failed repeat login does not leave an earlier success showing.
    playerLoginSucceeded = false;
    ServerCall call;
    call.page = "Login/PlayerLogin";
    call.fields = [this] {
        id = deviceID = DevicePrefixNow();
        // Relies on deviceID having been set just above; without a sign-in uid, both fields carry
        // the same value.
        loginID = signInUid ? *signInUid : deviceID;
        storeType = "play";
        return FormFields{
            {"id", id}, {"device_id", deviceID}, {"login_id", loginID}, {"store_type", storeType}};
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    // Captures the callback by value, so a retry does not depend on this coroutine's frame.
    call.retry = [this, OnPlayerLoginFinish] { StartRoutine(RePlayerLogin(OnPlayerLoginFinish)); };
    // Filled by the second part's check and emptied by its closure, both by reference; it lives in
    // this frame, which lasts while Send is awaited.
    LoginReply reply;
    call.parts = {
        // A refused login carries no player: applying it would leave a made-up record behind.
        {"",
         [](const nlohmann::json& whole) -> PartResult {
             // Code 1 or no code at all passes; code 0, for example, is refused.
             if (const auto rt = ReplyCode(whole); rt && *rt != 1)
                 return RowError{"RT", 0, "rt", "login refused with code " + std::to_string(*rt)};
             return std::function<void()>([] {});
         }},
        {"",
         [this, &reply](const nlohmann::json& whole) -> PartResult {
             auto read = ReadLoginReply(whole);
             if (!read) return read.error();
             reply = std::move(read).value();
             return std::function<void()>([this, &reply] {
                 // Unlike the lists, the player record is a new object, so a pointer copied
                 // earlier still refers to the old one.
                 PlayerInfo = std::make_shared<p_info>(std::move(reply.player));
                 RefillInPlace(PlayerStageInfoList, std::move(reply.stages));
                 RefillInPlace(PlayerCharacterInfoList, std::move(reply.characters));
                 RefillInPlace(PlayerCollectionInfoList, std::move(reply.collections));
                 // Set last, once all four records are in place.
                 playerLoginSucceeded = true;
             });
         }},
    };
    call.done = [&] {
        if (OnPlayerLoginFinish) OnPlayerLoginFinish();
    };
    co_await Send(call);
}

// Hands Restart a factory, not a running routine, so the new attempt builds its own ServerCall and
// reply.
Routine GameDataManager::RePlayerLogin(std::function<void()> OnPlayerLoginFinish) {
    return Restart([this, OnPlayerLoginFinish] { return PlayerLogin(OnPlayerLoginFinish); });
}

void GameDataManager::GetPlayerData(std::function<void()> OnGetPlayerDataFinish) {
    StartRoutine(CoGetPlayerData(std::move(OnGetPlayerDataFinish)));
}

Routine GameDataManager::CoGetPlayerData(std::function<void()> OnGetPlayerDataFinish) {
    ServerCall call;
    call.page = "Login/GetPlayerData";
    call.fields = [this] {
        // Sends uid 0 when no player record has been loaded.
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)}};
    };
    call.failEvent = EVENT_TYPE::LOADING_INACTIVE;
    call.retry = [this, OnGetPlayerDataFinish] { StartRoutine(ReGetPlayerData(OnGetPlayerDataFinish)); };
    // The row is checked but not kept: the save and the in-memory record stay the one truth
    // between updates, and the save is not written from here.
    call.parts = {{"", [](const nlohmann::json& whole) -> PartResult {
                       // Applies the same player-row check as login, but does not look at the
                       // other tables.
                       if (auto row = FirstPlayerRow(whole); !row) return row.error();
                       return std::function<void()>([] {});
                   }}};
    call.done = [&] {
        if (OnGetPlayerDataFinish) OnGetPlayerDataFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReGetPlayerData(std::function<void()> OnGetPlayerDataFinish) {
    return Restart([this, OnGetPlayerDataFinish] { return CoGetPlayerData(OnGetPlayerDataFinish); });
}

}  // namespace volix
