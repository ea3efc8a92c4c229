/*
 * Draws one reward band: its rank label and five reward slots, each an icon, an amount and a piece
 * marker. OnCreate finds the widgets by slot number, and Init fills them from a band row, hiding
 * the slots that have no reward. Init can be called again, since it sets the visibility of slot
 * and marker both ways. SecondRank and LastReward adjust the look for a band's place in the list.
 */
#include "rankings/WeeklyRewardCtr.h"

#include "rankings/RankingRules.h"
#include "rankings/RankingsLinks.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;

namespace {
// Reward ids below this value are treated as character pieces, the value itself and those above it
// as currencies.
constexpr int kFirstCurrencyId = 4000000;
}

void WeeklyRewardCtr::OnCreate() {
    GameObject& self = GetGameObject();
    rankLabel = ui::Find<ui::Label>(&self, "Rank");
    rankIcon = ui::Find<ui::Sprite>(&self, "Rank/RankIcon");
    for (std::size_t j = 0; j < 5; ++j) {
        const std::string slot = "Grid/Reward" + std::to_string(j + 1);
        rewardIcon[j] = ui::Find<ui::Sprite>(&self, slot + "/Icon");
        rewardCount[j] = ui::Find<ui::Label>(&self, slot + "/Count");
        rewardPiece[j] = ui::Find<ui::Sprite>(&self, slot + "/Piece");
    }
}

void WeeklyRewardCtr::Init(const r_ranking_reward& band, int firstRank) {
    if (firstRank != 0 && rankLabel) rankLabel->SetText(rankings::RewardBandLabel(band, firstRank));
    const auto slots = rankings::RewardSlots(band);
    GameDataManager& data = GameDataManager::Ins();
    for (std::size_t j = 0; j < 5; ++j) {
        const auto [id, amount] = slots[j];
        ui::Sprite* icon = rewardIcon[j].Get();
        // The icon's parent is the slot object, which is shown or hidden as a whole; a slot whose
        // icon was not found is passed over.
        GameObject* slot = icon != nullptr ? icon->GetGameObject().Parent() : nullptr;
        if (slot == nullptr) continue;
        // Id 0 means no reward here. The loop goes on, since a later slot may still hold one.
        if (id == 0) {
            slot->SetActive(false);
            continue;
        }
        slot->SetActive(true);
        if (id < kFirstCurrencyId) {
            // The reward gives a piece id, but pictures are named by character id, so the table is
            // searched for the owner. With several matches the last one counts; with none,
            // character 0 and grade 1 are used.
            const r_character_norm* character = nullptr;
            if (data.RefCharacterNorm)
                for (const r_character_norm& norm : *data.RefCharacterNorm)
                    if (norm._piece_id() == id) character = &norm;
            const int characterId = character != nullptr ? character->_character_id() : 0;
            icon->SetAtlas(RankingsLinks::Get().CharacterAtlas(characterId));
            icon->SetSpriteName(std::to_string(characterId));
            icon->MakePixelPerfect();
            icon->GetGameObject().SetLocalScale({0.4f, 0.4f, 1});
            if (ui::Sprite* piece = rewardPiece[j].Get()) {
                piece->GetGameObject().SetActive(true);
                piece->SetSpriteName(
                    "piece_" + std::to_string(character != nullptr ? character->_character_grade() : 1));
            }
        } else {
            icon->SetAtlas(RankingsLinks::Get().CurrencyAtlas());
            icon->SetSpriteName(std::to_string(id));
            icon->MakePixelPerfect();
            icon->GetGameObject().SetLocalScale({0.8f, 0.8f, 1});
            // Switched off explicitly, because an earlier Init may have shown a piece in this
            // slot.
            if (ui::Sprite* piece = rewardPiece[j].Get()) piece->GetGameObject().SetActive(false);
        }
        if (ui::Label* count = rewardCount[j].Get()) count->SetText(std::to_string(amount));
    }
}

void WeeklyRewardCtr::SecondRank() {
    if (rankIcon) rankIcon->GetGameObject().SetActive(true);
}

void WeeklyRewardCtr::LastReward() {
    if (GameObject* line = ui::Find<GameObject>(&GetGameObject(), "Line")) line->SetActive(false);
}

}  // namespace volix
