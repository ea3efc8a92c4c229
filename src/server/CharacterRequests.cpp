#include <algorithm>

#include "engine/Engine.h"
#include "server/GameDataManager.h"

namespace volix {

using engine::Routine;
using platform::FormFields;

void GameDataManager::CharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish) {
    StartRoutine(CoCharacterInfoRenewal(std::move(OnCharacterInfoRenewalFinish)));
}

Routine GameDataManager::CoCharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish) {
    ServerCall call;
    call.page = "character/GetCharacterInfo";
    call.fields = [this] {
        return FormFields{{"player_uid", std::to_string(PlayerInfo ? PlayerInfo->_player_uid() : 0)}};
    };
    call.retry = [this, OnCharacterInfoRenewalFinish] {
        StartRoutine(ReCharacterInfoRenewal(OnCharacterInfoRenewalFinish));
    };
    call.parts = {TableRows<p_character_info>("p_character_info", [this](std::vector<p_character_info> rows) {
        if (!PlayerCharacterInfoList) PlayerCharacterInfoList = NewRowList<p_character_info>();
        *PlayerCharacterInfoList = std::move(rows);
    })};
    call.done = [&] {
        if (OnCharacterInfoRenewalFinish) OnCharacterInfoRenewalFinish();
    };
    co_await Send(call);
}

Routine GameDataManager::ReCharacterInfoRenewal(std::function<void()> OnCharacterInfoRenewalFinish) {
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
    static constexpr std::string_view kSlotColumns[] = {
        "player_uid", "buff_id", "item_id", "item_amount", "isReward", "start_time", "finish_time"};
    call.parts = {TableRows<p_buff_item>(
        "p_buff_item",
        [this](std::vector<p_buff_item> rows) {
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

void GameDataManager::BuffLevelCheck() {
    if (!RefBuff || RefBuff->empty()) return;
    int made = 0;
    if (PlayerCharacterInfoList)
        for (const auto& character : *PlayerCharacterInfoList)
            if (character._character_level() != 0) ++made;
    std::stable_sort(RefBuff->begin(), RefBuff->end(), [](const r_buff& a, const r_buff& b) {
        return a._buff_condition() < b._buff_condition();
    });
    int reached = 0;
    for (std::size_t i = 0; i < RefBuff->size(); ++i)
        if ((*RefBuff)[i]._buff_condition() <= made) reached = static_cast<int>(i) + 1;
    if (reached > 0 && PlayerInfo) PlayerInfo->_buff_level(reached);
}

}  // namespace volix
