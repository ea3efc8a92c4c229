/*
 * Fills one podium slot from a ranking row: the nickname, the character picture, the lit stars,
 * and either the cleared stage or the star total. OnCreate looks the widgets up once and blanks
 * them. UpdateTopRankingInfo can then run again for a new row, because it stops the old tween and
 * hides the stars before it shows the new state. A tap on the picture goes through UserInfoView to
 * ProfileOpen, which names this component as the sender.
 */
#include "rankings/RankingTopCtr.h"

#include "rankings/RankingRules.h"
#include "rankings/RankingsLinks.h"
#include "services/EffectManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"

namespace volix {

using engine::GameObject;

void RankingTopCtr::OnCreate() {
    GameObject& self = GetGameObject();
    goStageClear = ui::Find<GameObject>(&self, "LastClearStageLabel");
    stageLabel = ui::Find<ui::Label>(&self, "LastClearStageLabel");
    goGetStar = ui::Find<GameObject>(&self, "GetStar");
    starCountLabel = ui::Find<ui::Label>(&self, "GetStar/Label");
    characterSprite = ui::Find<ui::Sprite>(&self, "Character");
    nickNameLabel = ui::Find<ui::Label>(&self, "NickName");
    // The loop ends at the smaller of the array size and the child count, so a slot with fewer
    // star objects leaves the rest of the handles empty.
    if (GameObject* stars = ui::Find<GameObject>(&self, "Star"))
        for (std::size_t i = 0; i < star.size() && i < stars->ChildCount(); ++i) {
            star[i] = engine::Handle<GameObject>(stars->Child(i));
            stars->Child(i)->SetActive(false);
        }
    if (nickNameLabel) nickNameLabel->SetText("");
    if (stageLabel) stageLabel->SetText("");
}

void RankingTopCtr::UpdateTopRankingInfo(const b_player_ranking& row, int rankingType) {
    player_uid = row._player_uid();
    if (rankingType == 2) {
        if (goStageClear) goStageClear->SetActive(false);
        if (goGetStar) goGetStar->SetActive(true);
        if (starCountLabel) starCountLabel->SetText(rankings::GroupedNumber(row._total_star_count()));
    } else {
        if (goStageClear) goStageClear->SetActive(true);
        if (stageLabel) stageLabel->SetText("Stage - " + std::to_string(row._clear_stage_count()));
        if (goGetStar) goGetStar->SetActive(false);
    }
    // The pulse of the previous row loops without end, and the empty-slot path below returns
    // without replacing it, so it has to stop here.
    tweener.Kill(false);
    if (nickNameLabel) nickNameLabel->SetText(row._nickname());
    ui::Sprite* picture = characterSprite.Get();
    if (picture) picture->SetAtlas(RankingsLinks::Get().CharacterAtlas(row._character_id()));
    for (auto& s : star)
        if (s) s->SetActive(false);
    if (row._character_id() == 0) {
        if (picture) {
            picture->SetSpriteName(EMPTY_CHARACTER_NAME);
            picture->MakePixelPerfect();
        }
        if (star[0]) star[0]->SetActive(true);
        return;
    }
    if (picture) {
        GameObject& go = picture->GetGameObject();
        picture->SetSpriteName(std::to_string(row._character_id()));
        picture->MakePixelPerfect();
        go.SetLocalScale({1, 1, 1});
        tweener = ui::ScaleTo(go, {1.01f, 1.01f, 1}, 0.5f).SetLoops(-1, ui::LoopType::PingPong);
        // The click handler outlives this call, so it keeps a handle and tests it before use.
        engine::Handle<RankingTopCtr> me(this);
        ui::EventListener::Get(go).onClick = [me](GameObject& tapped) {
            if (me) me->UserInfoView(&tapped);
        };
    }
    // A grade of 3 lights indexes 0 to 2; a grade above 5 lights the whole row.
    for (std::size_t i = 0; i < star.size(); ++i)
        if (star[i]) star[i]->SetActive(static_cast<int>(i) < row._character_grade());
}

void RankingTopCtr::UserInfoView(GameObject* go) {
    StartRoutine(rankings::ProfileOpen(go, *this));
}

}  // namespace volix
