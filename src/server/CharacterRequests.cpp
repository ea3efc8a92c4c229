/*
 * Sends the character requests to the server (roster reload, option item production, slot choice,
 * piece assembly) and works out the buff level locally. For each request, a plain method starts a
 * Co routine that fills a ServerCall and awaits Send. Its `retry` starts the Re routine, which
 * uses Restart to run the Co routine again with the same arguments. Results land in the manager's
 * shared lists, and the caller's callback runs last, so it sees the new state. BuffLevelCheck
 * sends nothing: it needs the roster and RefBuff to be loaded already.
 */
#include <algorithm>

#include "core/ReplyColumns.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "server/ReplyLists.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

void GameDataManager::CharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish) {
    StartRoutine(CoCharacterInfoRenewal(std::move(OnCharacterInfoRenewalFinish)));
}

Routine GameDataManager::CoCharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish) {
    ServerCall call;
    call.page = "character/GetCharacterInfo";
    // Without a player record the request still goes out, with uid 0.
    call.fields = [this] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)}};
    };
    // Holds copies, not references: the retry question may be answered after this coroutine and
    // its parameters are gone.
    call.retry = [this, OnCharacterInfoRenewalFinish] {
        StartRoutine(ReCharacterInfoRenewal(OnCharacterInfoRenewalFinish));
    };
    // The rows are moved into the existing vector, so a screen holding the shared pointer sees the
    // new roster. A new list is made only when there was none; replacing the pointer each time
    // would leave those holders with the old rows.
    call.parts = {TableRows<p_character_info>("p_character_info", [this](std::vector<p_character_info> rows) {
        if (!PlayerCharacterInfoList) PlayerCharacterInfoList = NewRowList<p_character_info>();
        *PlayerCharacterInfoList = std::move(rows);
    })};
    // Capturing by reference works here because `done` runs inside Send, while this frame is
    // suspended in co_await and its locals are alive.
    call.done = [&] {
        if (OnCharacterInfoRenewalFinish) OnCharacterInfoRenewalFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReCharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish) {
    // The lambda makes a fresh Co routine when Restart calls it, so the new run builds its own
    // ServerCall and reads the player uid again.
    return Restart([this, OnCharacterInfoRenewalFinish] {
        return CoCharacterInfoRenewal(OnCharacterInfoRenewalFinish);
    });
}

void GameDataManager::ProduceOptionItem(int buff_id, std::function<void()> OnProduceOptionItemFinish) {
    StartRoutine(CoProduceOptionItem(buff_id, std::move(OnProduceOptionItemFinish)));
}

Routine GameDataManager::CoProduceOptionItem(int buff_id, std::function<void()> OnProduceOptionItemFinish) {
    ServerCall call;
    call.page = "Character/ProduceCharacterOptionItem";
    call.fields = [this, buff_id] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)},
                          {"buff_id", std::to_string(buff_id)}};
    };
    call.retry = [this, buff_id, OnProduceOptionItemFinish] {
        StartRoutine(ReProduceOptionItem(buff_id, OnProduceOptionItemFinish));
    };
    // This local array hides the kSlotColumns that CoCharacterPieceAssemble uses, so a column
    // added here does not reach that method. Being static, it outlives the call.
    static constexpr std::string_view kSlotColumns[] = {
        "player_uid", "buff_id", "item_id", "item_amount", "isReward", "start_time", "finish_time"};
    call.parts = {TableRows<p_buff_item>(
        "p_buff_item",
        [this](std::vector<p_buff_item> rows) {
            // As with the roster, the held list object is kept and its content replaced whole.
            // Rows the reply leaves out are gone afterwards.
            if (!PlayerBuffItemInfoList) PlayerBuffItemInfoList = NewRowList<p_buff_item>();
            *PlayerBuffItemInfoList = std::move(rows);
        },
        kSlotColumns)};
    call.done = [&] {
        if (OnProduceOptionItemFinish) OnProduceOptionItemFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReProduceOptionItem(int buff_id, std::function<void()> OnProduceOptionItemFinish) {
    return Restart([this, buff_id, OnProduceOptionItemFinish] {
        return CoProduceOptionItem(buff_id, OnProduceOptionItemFinish);
    });
}

// Example: conditions 5, 1, 3 are sorted to 1, 3, 5. With four characters of nonzero level, `made`
// is 4, the steps 1 and 3 are reached, and the buff level becomes 2.
void GameDataManager::BuffLevelCheck() {
    if (!RefBuff || RefBuff->empty()) return;
    int made = 0;
    // A row with level 0 is not counted as made. Without a roster the count stays 0, which still
    // reaches a step whose condition is 0 or less.
    if (PlayerCharacterInfoList)
        for (const auto& character : *PlayerCharacterInfoList)
            if (character._character_level() != 0) ++made;
    // Sorts the shared list itself, so its other holders see the new order too. Steps with equal
    // conditions keep their relative order.
    std::stable_sort(RefBuff->begin(), RefBuff->end(), [](const r_buff& a, const r_buff& b) {
        return a._buff_condition() < b._buff_condition();
    });
    int reached = 0;
    // `reached` takes the position of the last step that passes, not a count of passes. The two
    // agree only because the list was sorted just before.
    for (std::size_t i = 0; i < RefBuff->size(); ++i)
        if ((*RefBuff)[i]._buff_condition() <= made) reached = static_cast<int>(i) + 1;
    if (reached > 0 && PlayerInfo) PlayerInfo->_buff_level(reached);
}

namespace {

// Gives the slot's flag to the row of `uid` alone; a uid no row holds leaves the slot empty.
void MoveSlot(std::vector<p_character_info>& rows, int uid, int (p_character_info::*get)() const,
              void (p_character_info::*set)(int)) {
    // Clearing comes before setting, so choosing the character that already holds the slot leaves
    // its flag at 1. In the other order the flag just given would be cleared again.
    for (auto& row : rows)
        if ((row.*get)() == 1) (row.*set)(0);
    // A uid of 0 matches no row, so passing 0 empties the slot. Example: with row 7 flagged, uid 9
    // clears 7 and flags 9, while uid 0 only clears 7.
    for (auto& row : rows)
        if (uid != 0 && row._character_uid() == uid) (row.*set)(1);
}

}  // namespace

void GameDataManager::CharacterSelect(int main_uid, int sub1_uid, int sub2_uid,
                                      std::function<void()> OnCharacterSelectFinish) {
    StartRoutine(CoCharacterSelect(main_uid, sub1_uid, sub2_uid, std::move(OnCharacterSelectFinish)));
}

Routine GameDataManager::CoCharacterSelect(int main_uid, int sub1_uid, int sub2_uid,
                                           std::function<void()> OnCharacterSelectFinish) {
    ServerCall call;
    call.page = "Character/CharacterSelect";
    call.fields = [this, main_uid, sub1_uid, sub2_uid] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)},
                          {"main_character_uid", std::to_string(main_uid)},
                          {"sub1_character_uid", std::to_string(sub1_uid)},
                          {"sub2_character_uid", std::to_string(sub2_uid)}};
    };
    // The reply is not read: the server answers a choice it refuses with an error status, so
    // the slots move only once it took them.
    call.replyKind = CallReply::NotRead;
    call.retry = [this, main_uid, sub1_uid, sub2_uid, OnCharacterSelectFinish] {
        StartRoutine(ReCharacterSelect(main_uid, sub1_uid, sub2_uid, OnCharacterSelectFinish));
    };
    // No roster comes from this reply, so the flags are moved locally to match what was sent.
    call.done = [&] {
        // With a list made here there are no rows to flag, but the callback then finds an empty
        // list instead of null.
        if (!PlayerCharacterInfoList) PlayerCharacterInfoList = NewRowList<p_character_info>();
        auto& rows = *PlayerCharacterInfoList;
        // Getter and setter share one name; the parameter types of MoveSlot pick the right
        // overload. Each slot is handled on its own, so one uid passed for two slots ends up with
        // both flags.
        MoveSlot(rows, main_uid, &p_character_info::_is_select, &p_character_info::_is_select);
        MoveSlot(rows, sub1_uid, &p_character_info::_is_select_sub1, &p_character_info::_is_select_sub1);
        MoveSlot(rows, sub2_uid, &p_character_info::_is_select_sub2, &p_character_info::_is_select_sub2);
        if (OnCharacterSelectFinish) OnCharacterSelectFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReCharacterSelect(int main_uid, int sub1_uid, int sub2_uid,
                                           std::function<void()> OnCharacterSelectFinish) {
    return Restart([this, main_uid, sub1_uid, sub2_uid, OnCharacterSelectFinish] {
        return CoCharacterSelect(main_uid, sub1_uid, sub2_uid, OnCharacterSelectFinish);
    });
}

void GameDataManager::CharacterPieceAssemble(p_character_info character,
                                             std::function<void(int)> OnPieceAssembleFinish) {
    StartRoutine(CoCharacterPieceAssemble(std::move(character), std::move(OnPieceAssembleFinish)));
}

Routine GameDataManager::CoCharacterPieceAssemble(p_character_info character,
                                                  std::function<void(int)> OnPieceAssembleFinish) {
    ServerCall call;
    call.page = "Character/CharacterPieceAssemble";
    // Only the piece id is copied for the form. The whole row stays in `character`, which `retry`
    // needs to start the operation again.
    call.fields = [this, piece = character._piece_id()] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)},
                          {"piece_id", std::to_string(piece)}};
    };
    call.failEvent = EVENT_TYPE::LIGHT_LOADING_INACTIVE;
    call.retry = [this, character, OnPieceAssembleFinish] {
        StartRoutine(ReCharacterPieceAssemble(character, OnPieceAssembleFinish));
    };
    // Declared in the coroutine's frame because the ResultCode part fills it and `done` reads it
    // later. It has to stay alive until Send ends.
    int rt = 0;
    // One reply updates the player's columns, the character, the option items and the event
    // missions. The character row is matched by piece id, not by character uid.
    call.parts = {
        PlayerColumns(PlayerInfo, kAssembleColumns),
        MergeFirstRowPart("p_character_info", PlayerCharacterInfoList,
                          [](const p_character_info& row) { return row._piece_id(); }),
        ListPart("p_buff_item", PlayerBuffItemInfoList, kSlotColumns),
        ListPart("p_event_mission", PlayerEventMissionList),
        ResultCode("rt", rt),
    };
    // The code is passed on as it came, and nothing here branches on it. Telling the outcomes
    // apart is the caller's job.
    call.done = [&] {
        if (OnPieceAssembleFinish) OnPieceAssembleFinish(rt);
    };
    co_await Send(call);
}

Routine GameDataManager::ReCharacterPieceAssemble(p_character_info character,
                                                  std::function<void(int)> OnPieceAssembleFinish) {
    return Restart([this, character, OnPieceAssembleFinish] {
        return CoCharacterPieceAssemble(character, OnPieceAssembleFinish);
    });
}

}  // namespace volix
