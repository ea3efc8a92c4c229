/*
 * Fills one row of the leaderboard list. OnCreate looks up the row's widgets once, and Init may
 * then be called again for each redraw, so it sets every visible part anew instead of relying on
 * the previous state. The ranking type picks between the stage and the star panel, and isPlayer
 * picks the sprites. A click on the row starts the routine that opens the profile.
 */
#include "rankings/RankingItemCtr.h"

#include "rankings/RankingRules.h"
#include "rankings/RankingsLinks.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"

namespace volix {

using engine::GameObject;

void RankingItemCtr::OnCreate() {
    GameObject& self = GetGameObject();
    // The same object is looked up twice, once to show or hide it and once for its sprite.
    goStageClear = ui::Find<GameObject>(&self, "RightInfo/LastClearStage");
    lastClearStageBG = ui::Find<ui::Sprite>(&self, "RightInfo/LastClearStage");
    stargeLabel = ui::Find<ui::Label>(&self, "RightInfo/LastClearStage/Label");
    goGetStar = ui::Find<GameObject>(&self, "RightInfo/GetStar");
    starCountBG = ui::Find<ui::Sprite>(&self, "RightInfo/GetStar");
    starCountLabel = ui::Find<ui::Label>(&self, "RightInfo/GetStar/Label");
    rankingLabel = ui::Find<ui::Label>(&self, "RankLabel");
    characterSprite = ui::Find<ui::Sprite>(&self, "RightInfo/Character");
    nickName = ui::Find<ui::Label>(&self, "RightInfo/Name");
    grid = ui::Find<ui::Grid>(&self, "RightInfo/Star");
    background = self.Get<ui::Sprite>();
    if (GameObject* stars = ui::Find<GameObject>(&self, "RightInfo/Star"))
        for (std::size_t i = 0; i < star.size() && i < stars->ChildCount(); ++i) {
            star[i] = engine::Handle<GameObject>(stars->Child(i));
            stars->Child(i)->SetActive(false);
        }
}

void RankingItemCtr::Init(const b_player_ranking& row, bool isPlayer, int rankingType) {
    GameObject& self = GetGameObject();
    // Needed because ListOff hides the rows before each redraw.
    self.SetActive(true);
    player_uid = row._player_uid();
    // Exactly one of the two panels is shown: stars for type 2, the cleared stage for other types.
    if (goStageClear) goStageClear->SetActive(rankingType != 2);
    if (goGetStar) goGetStar->SetActive(rankingType == 2);
    if (background)
        background->SetSpriteName(isPlayer ? PLAYER_BACKGROUND_SP_NAME : DEFAULT_BACKGROUND_SP_NAME);
    const char* groups = isPlayer ? PLAYER_STAGE_BG_NAME : DEFAULT_STAGE_BG_NAME;
    if (lastClearStageBG) lastClearStageBG->SetSpriteName(groups);
    if (starCountBG) starCountBG->SetSpriteName(groups);
    for (auto& s : star)
        if (s) s->SetActive(false);
    if (stargeLabel) stargeLabel->SetText("Stage - " + std::to_string(row._clear_stage_count()));
    if (nickName) nickName->SetText(row._nickname());
    // Rank 0 marks a player without a placing: the rank becomes a dash and the star count reads 0,
    // whatever total the row carries.
    if (row._user_rank() == 0) {
        if (rankingLabel) rankingLabel->SetText("-");
        if (starCountLabel) starCountLabel->SetText("0");
    } else {
        if (rankingLabel) rankingLabel->SetText(std::to_string(row._user_rank()));
        if (starCountLabel) starCountLabel->SetText(rankings::GroupedNumber(row._total_star_count()));
    }
    if (characterSprite) {
        // The atlas depends on the character, so it is set before the sprite name that is looked
        // up in it.
        characterSprite->SetAtlas(RankingsLinks::Get().CharacterAtlas(row._character_id()));
        characterSprite->SetSpriteName(std::to_string(row._character_id()));
        characterSprite->MakePixelPerfect();
        characterSprite->GetGameObject().SetLocalScale({0.7f, 0.7f, 1});
    }
    // A ranked row without a character gets one star; otherwise the grade counts. Grade 3 lights
    // indexes 0, 1 and 2, and a grade above 5 lights all five.
    const int stars = row._character_id() != 0 || row._user_rank() == 0 ? row._character_grade() : 1;
    for (std::size_t i = 0; i < star.size(); ++i)
        if (star[i]) star[i]->SetActive(static_cast<int>(i) < stars);
    if (grid) grid->Reposition();
    engine::Handle<RankingItemCtr> me(this);
    // Assigned, not added, so repeated Init calls don't stack up handlers.
    ui::EventListener::Get(self).onClick = [me](GameObject& go) {
        if (me) me->UserInfoView(&go);
    };
}

void RankingItemCtr::UserRankPercent(float percent) {
    SetRankText(rankings::PercentText(percent));
}

void RankingItemCtr::SetRankText(const std::string& text) {
    if (rankingLabel) rankingLabel->SetText(text);
}

void RankingItemCtr::UserInfoView(GameObject* go) {
    StartRoutine(rankings::ProfileOpen(go, *this));
}

}  // namespace volix
