/*
 * Draws one row of the world-rank board, either from a server row or, when there is none, from the
 * player's own data. OnCreate finds the widgets by path and hides the stars; Init then repaints
 * the row and can be called again with other data. UserRankPercent writes to the same label as the
 * rank, so it has to come after Init or its text is overwritten. Each widget is checked before
 * use, so a missing one leaves the others drawn.
 */
#include "rankings/WorldRankingItemCtr.h"

#include "rankings/RankingRules.h"
#include "rankings/RankingsLinks.h"
#include "server/GameDataManager.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;

void WorldRankingItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    rankingLabel = ui::Find<ui::Label>(&self, "RankLabel");
    rankingIcon = ui::Find<ui::Sprite>(&self, "RankIcon");
    characterSprite = ui::Find<ui::Sprite>(&self, "RightInfo/Character");
    nickName = ui::Find<ui::Label>(&self, "RightInfo/Name");
    scoreLabel = ui::Find<ui::Label>(&self, "RightInfo/Score/ScoreLabel");
    scoreBG = ui::Find<ui::Sprite>(&self, "RightInfo/Score");
    background = self.Get<ui::Sprite>();
    grid = ui::Find<ui::Grid>(&self, "RightInfo/Star");
    if (GameObject* stars = ui::Find<GameObject>(&self, "RightInfo/Star"))
        for (std::size_t i = 0; i < star.size() && i < stars->ChildCount(); ++i) {
            star[i] = engine::Handle<GameObject>(stars->Child(i));
            stars->Child(i)->SetActive(false);
        }
}

// Shows the first `count` stars and hides the others: 3 leaves indices 0 to 2 on, 0 hides them
// all, and anything above 5 shows all five.
void WorldRankingItemCtr::ShowStars(int count) {
    for (std::size_t i = 0; i < star.size(); ++i)
        if (star[i]) star[i]->SetActive(static_cast<int>(i) < count);
}

void WorldRankingItemCtr::Init(const std::optional<b_player_ranking_worldrank>& row, bool isPlayer) {
    GameDataManager& data = GameDataManager::Ins();
    const int ownUid = data.PlayerInfo ? data.PlayerInfo->_player_uid() : 0;
    if (background) background->SetSpriteName(isPlayer ? "weekly_ranking_list2" : "weekly_ranking_list");
    if (scoreBG) scoreBG->SetSpriteName(isPlayer ? "weekly_ranking_score2" : "weekly_ranking_score");
    // The player's row carries the player's own uid even without a server row; 0 stands for an
    // unknown player or an empty row.
    player_uid = isPlayer ? ownUid : row ? row->player_uid : 0;
    ShowStars(0);
    int characterId = 0;
    if (row) {
        m_Ranking = row->user_rank;
        if (rankingLabel) rankingLabel->SetText(std::to_string(row->user_rank));
        if (rankingIcon) {
            if (row->user_rank <= 3) {
                rankingIcon->GetGameObject().SetActive(true);
                if (row->user_rank == 1) rankingIcon->SetSpriteName("ranking_gold_icon");
                if (row->user_rank == 2) rankingIcon->SetSpriteName("ranking_silver_icon");
                if (row->user_rank == 3) rankingIcon->SetSpriteName("ranking_bronze_icon");
            } else {
                rankingIcon->GetGameObject().SetActive(false);
            }
        }
        if (scoreLabel) scoreLabel->SetText(rankings::GroupedNumber(row->max_score));
        if (nickName) nickName->SetText(row->nickname);
        characterId = row->character_id;
        // A server row has no grade, so it is looked up by character id in the reference list; an
        // id that is not found there keeps one star.
        int grade = 1;
        if (characterId != 0 && data.RefCharacterNorm)
            for (const r_character_norm& norm : *data.RefCharacterNorm)
                if (norm._character_id() == characterId) grade = norm._character_grade();
        ShowStars(characterId != 0 ? grade : 1);
    } else {
        if (rankingLabel) rankingLabel->SetText("-");
        if (scoreLabel) scoreLabel->SetText("0");
        if (nickName) nickName->SetText(data.PlayerInfo ? data.PlayerInfo->_nickname() : std::string());
        // Without a main character the row shows character 0 and one star.
        int grade = 1;
        if (data.PlayerCharacterInfoList)
            for (const p_character_info& c : *data.PlayerCharacterInfoList)
                if (c._is_select() == 1) {
                    characterId = c._character_id();
                    grade = c._character_grade();
                }
        // Here the grade is that of the player's selected character, not the reference grade used
        // for server rows.
        ShowStars(grade);
    }
    if (characterSprite) {
        // The atlas is set before the sprite name looked up in it, and the 0.7 scale comes after
        // the sprite has its natural size.
        characterSprite->SetAtlas(RankingsLinks::Get().CharacterAtlas(characterId));
        characterSprite->SetSpriteName(std::to_string(characterId));
        characterSprite->MakePixelPerfect();
        characterSprite->GetGameObject().SetLocalScale({0.7f, 0.7f, 1});
    }
    // The number of active stars may have changed, so the grid lays them out again.
    if (grid) grid->Reposition();
}

void WorldRankingItemCtr::UserRankPercent(float percent) {
    if (rankingLabel) rankingLabel->SetText(rankings::PercentText(percent));
}

}  // namespace volix
