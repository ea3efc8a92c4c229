/*
 * Shows the end of a stage: fireworks, result board, stars, rolling score and reward pop-up after
 * a clear, or a defeat board after a failure. OnCreate collects the widgets and hides the screen;
 * InitForClear copies the result into members and starts ShowClear, which runs the effects partly
 * in sequence and partly side by side. InitForFaile needs no sequence and opens its board at once.
 * Both paths end by setting isEnd, after which GetResultPanelOn may leave the screen. The reward
 * cells and the pop-up draw on the same reward record, so that record must be set before either is
 * filled.
 */
#include "play/StageFinishCtr.h"

#include <algorithm>

#include "board/TileManager.h"
#include "core/EventManager.h"
#include "core/Message.h"
#include "core/StageOrder.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "play/GameManager.h"
#include "play/PlayHooks.h"
#include "play/ResultRules.h"
#include "server/GameDataManager.h"
#include "services/EffectManager.h"
#include "services/PopUpManager.h"
#include "services/SoundManager.h"
#include "ui/Controls.h"
#include "ui/Find.h"
#include "ui/Label.h"
#include "ui/Layout.h"
#include "ui/Sprite.h"
#include "ui/StandIns.h"
#include "ui/Tweens.h"
#include "ui/Widget.h"
#include "ui/WidgetSteps.h"

namespace volix {

using engine::GameObject;
using engine::Handle;
using engine::RealSeconds;
using engine::Routine;
using engine::Seconds;
using engine::Vector3;

namespace {

using ui::WidgetSteps::SetText;

// Wraps the widget found in a handle, so users test the handle instead of relying on the layout
// being complete.
template <class T>
Handle<T> Under(GameObject* root, std::string_view path) {
    return Handle<T>(ui::Find<T>(root, path));
}

// Switches the object on first, since an effect may be stored inactive in the layout.
void Play(const Handle<ui::ParticleSystem>& ps) {
    if (ui::ParticleSystem* p = ps.Get()) {
        p->GetGameObject().SetActive(true);
        p->Play();
    }
}

// The character's atlas by name, from the atlas loader the game installed on the popups.
std::string CharacterAtlasOf(int characterId) {
    const auto& hook = PopUpManager::Instance().hooks.characterAtlas;
    return hook ? hook(characterId) : std::string("Character");
}

// The sprite's name is the character's id in decimal. The atlas is set before the name, which
// refers to a picture in it, and the size is fitted last, to the new picture.
void ShowCharacter(const Handle<ui::Sprite>& sprite, int characterId) {
    ui::Sprite* s = sprite.Get();
    if (s == nullptr) return;
    s->SetAtlas(CharacterAtlasOf(characterId));
    s->SetSpriteName(std::to_string(characterId));
    s->MakePixelPerfect();
}

}  // namespace

bool StageFinishCtr::IsRankPlay() {
    if (GameManager* manager = GameManager::Existing()) return manager->GetIsRankPlay();
    // Without the play scene's manager, the hand-over record says what the manager would.
    const auto& into = GameDataManager::Ins().G_IntoPlayScene;
    const r_stage_info* stage = into ? into->GetSelectStageInfo() : nullptr;
    return stage != nullptr && stage->_continent_id() == kWorldRankContinentId;
}

// Prefers the board the manager holds and falls back to a lookup by object name. It can return
// null, and the callers here allow for that.
TileManager* StageFinishCtr::Board() const {
    if (GameManager* manager = GameManager::Existing())
        if (TileManager* board = manager->m_ScriptTileManager.Get()) return board;
    GameObject* object = GetEngine().FindObject("@TileManager");
    return object != nullptr ? object->Get<TileManager>() : nullptr;
}

std::string StageFinishCtr::CharacterAtlasName(int characterId) const {
    return CharacterAtlasOf(characterId);
}

void StageFinishCtr::OnCreate() {
    // Has to come first: everything below works on the handles it fills.
    FindWidgets();
    for (const auto& firework : goFirework)
        if (GameObject* f = firework.Get()) f->SetLocalScale({0, 0, 0});
    // RewardPanelEffect shifts this background for a gem, and CoRewardConfirmButtonClick puts it
    // back to the place noted here.
    if (GameObject* b = bg.Get()) originBG = b->LocalPosition();
    // The screen is hidden by its alpha; InitForClear and InitForFaile raise it.
    if (ui::Panel* p = panel.Get()) p->SetAlpha(0.0f);
    BindButtons();
    if (currencyAtlas.empty()) {
        currencyAtlas = PopUpManager::Instance().hooks.currencyAtlas;
        // The third cell is not in this list because it shows a character's face, whose atlas
        // ShowCharacter sets.
        for (ui::Sprite* s : {rewardSprite[0].Get(), rewardSprite[1].Get(), rankRewardSprite.Get()})
            if (s != nullptr) s->SetAtlas(currencyAtlas);
    }
    ui::WidgetSteps::SetActive(goButtonRoot, false);
    ui::WidgetSteps::SetActive(goResultPanel, false);
    isEnd = false;
    endScore = 0;
    bonusScore = 0;
}

void StageFinishCtr::FindWidgets() {
    GameObject* self = &GetGameObject();
    panel = self->Get<ui::Panel>();
    stageRankingGrid = Under<ui::Grid>(self, "StageRanking/Grid");
    goStageRanking = ui::FindObject(self, "StageRanking");
    goResultPanel = ui::FindObject(self, "ResultPanel");
    // Stars light up in the order of this array, so the object named Star2 is the first one
    // earned.
    const char* stars[3] = {"ResultPanel/StarRibbon/StarPanel/Star2/Star",
                            "ResultPanel/StarRibbon/StarPanel/Star1/Star",
                            "ResultPanel/StarRibbon/StarPanel/Star3/Star"};
    for (int i = 0; i < 3; ++i) {
        starSprite[i] = Under<ui::Sprite>(self, stars[i]);
        GameObject* star = starSprite[i] ? &starSprite[i]->GetGameObject() : nullptr;
        GameObject* burst = star != nullptr ? star->Child(1) : nullptr;
        // The burst is the star's second child; it gets its effect component here when the layout
        // has none.
        if (burst != nullptr)
            starParticle[i] = burst->Get<EffectCtr>() ? burst->Get<EffectCtr>() : &burst->Add<EffectCtr>();
    }
    if (GameObject* effect = ui::FindObject(self, "ResultPanel/StarRibbon/Effect");
        effect && effect->Child(0))
        podParticle = effect->Child(0)->Get<ui::ParticleSystem>();
    stageNameLabel = Under<ui::Label>(self, "ResultPanel/Title/Label");
    stageNumberLabel = Under<ui::Label>(self, "ResultPanel/Title/StampLabel/StageCount");
    goWhiteBoard = ui::FindObject(self, "ResultPanel/WhiteBoard");
    goRewards = ui::FindObject(self, "ResultPanel/WhiteBoard/ResultState/Reward");
    rewardGrid = Under<ui::Grid>(self, "ResultPanel/WhiteBoard/ResultState/Reward/Grid");
    if (GameObject* grid = rewardGrid ? &rewardGrid->GetGameObject() : nullptr) {
        for (int i = 0; i < 3; ++i) {
            GameObject* cell = grid->Child(i);
            if (cell == nullptr) continue;
            goRewardObject[i] = cell;
            // The third cell nests its picture in the frame "PieceBG"; the frame is kept
            // separately because its look follows the character's grade.
            rewardSprite[i] = Under<ui::Sprite>(cell, i == 2 ? "PieceBG/Sprite" : "Sprite");
            rewardLabel[i] = Under<ui::Label>(cell, "RewardBG/Count");
            if (i == 2) rewardPieceSprite = Under<ui::Sprite>(cell, "PieceBG");
        }
    }
    scoreLabel = Under<ui::Label>(self, "ResultPanel/WhiteBoard/ResultState/Score/Count/Label");
    scoreBonusTag = ui::FindObject(self, "ResultPanel/WhiteBoard/ResultState/Score/Count/Bonus");
    scoreBonusPer = Under<ui::Label>(self, "ResultPanel/WhiteBoard/ResultState/Score/Count/Bonus/Percent");
    playerCharacter = Under<ui::Sprite>(self, "ResultPanel/WhiteBoard/ResultState/Character/Character");
    playerCharacter1 = Under<ui::Sprite>(self, "ResultPanel/WhiteBoard/ResultState/Character/CharacterSub1");
    playerCharacter2 = Under<ui::Sprite>(self, "ResultPanel/WhiteBoard/ResultState/Character/CharacterSub2");
    goDefeatBoard = ui::FindObject(self, "ResultPanel/DefeatBoard");
    goRankingNoClearNotice = ui::FindObject(self, "ResultPanel/Ranking/NoClearNotice");
    goButtonRoot = ui::FindObject(self, "ResultPanel/Buttons");
    goReplayButton = ui::FindObject(self, "ResultPanel/Buttons/ReplayButton");
    goExitButton = ui::FindObject(self, "ResultPanel/Buttons/ExitButton");
    goNextButton = ui::FindObject(self, "ResultPanel/Buttons/NextButton");
    goClearPanel = ui::FindObject(self, "ClearPanel");
    // ClearAnimation plays the particles by their index here, not by the number in the name.
    const char* fireworks[4] = {"ClearPanel/Effect/Sub1", "ClearPanel/Effect/Sub2", "ClearPanel/Effect/Sub5",
                                "ClearPanel/Effect/Sub6"};
    for (int i = 0; i < 4; ++i) {
        goFirework[i] = ui::FindObject(self, fireworks[i]);
        particle[i] = Under<ui::ParticleSystem>(goFirework[i].Get(), "Particle");
    }
    starSpread = Under<ui::ParticleSystem>(self, "ClearPanel/Effect/Eff_Star_spread/star");
    goClearEffect = ui::FindObject(self, "ClearSpine");
    goRewardPanel = ui::FindObject(self, "RewardPanel");
    rewardSpr = Under<ui::Sprite>(goRewardPanel.Get(), "Reward/Reward_Spr");
    if (ui::Sprite* icon = rewardSpr.Get()) {
        rewardPieceSpr = Under<ui::Sprite>(&icon->GetGameObject(), "Piece_Spr");
        bg = ui::FindObject(&icon->GetGameObject(), "bg");
    }
    rewardNameLabel = Under<ui::Label>(goRewardPanel.Get(), "Reward/Reward_Name");
    rewardCountLabel = Under<ui::Label>(goRewardPanel.Get(), "Reward/Reward_Count");
    goRewardEffect = ui::FindObject(goRewardPanel.Get(), "Reward/Effect");
    goRewardConfirmButton = ui::FindObject(goRewardPanel.Get(), "Buttons/ConfirmButton");

    goRankResultPanel = ui::FindObject(self, "RankResultPanel");
    rankRewardSprite =
        Under<ui::Sprite>(self, "RankResultPanel/WhiteBoard/ResultState/Reward/Grid/Item/Sprite");
    rankRewardLabel =
        Under<ui::Label>(self, "RankResultPanel/WhiteBoard/ResultState/Reward/Grid/Item/RewardBG/Count");
    rewardBox = ui::FindObject(self, "RankResultPanel/WhiteBoard/ResultState/Reward/Box/Box");
    // Index k is the place of 10^k: ones, tens and hundreds lie under "100", the three higher
    // places under "100000".
    const char* digits[6] = {"100/1", "100/10", "100/100", "100000/1000", "100000/10000", "100000/100000"};
    for (int k = 0; k < 6; ++k)
        rankScore[k] =
            Under<ui::Sprite>(self, std::string("RankResultPanel/StarRibbon/ScoreGrid/") + digits[k]);
    rankMaxScoreLabel = Under<ui::Label>(self, "RankResultPanel/Score/Score");
    maxScoreNew = ui::FindObject(self, "RankResultPanel/Score/New");
    playerRankingLabel = Under<ui::Label>(self, "RankResultPanel/Rank/Ranking");
    playerRankUpLabel = Under<ui::Label>(self, "RankResultPanel/Rank/Rank");
    if (GameObject* effect = ui::FindObject(self, "RankResultPanel/Effect"); effect && effect->Child(0))
        podParticleRank = effect->Child(0)->Get<ui::ParticleSystem>();
    starExplo =
        Under<ui::ParticleSystem>(self, "RankResultPanel/WhiteBoard/ResultState/Reward/Grid/StarExplo");
    goRankExitButton = ui::FindObject(self, "RankResultPanel/Buttons/ExitButton");
    goRankNextButton = ui::FindObject(self, "RankResultPanel/Buttons/NextButton");
    goWeeklyDefeatBoard = ui::FindObject(self, "RankDefeatPanel");
    goRankCloseButton = ui::FindObject(self, "RankDefeatPanel/Buttons/ExitButton");
    goRankRetryButton = ui::FindObject(self, "RankDefeatPanel/Buttons/ReplayButton");
}

// Connects the buttons of the normal, the rank and the weekly defeat panel to shared handlers. The
// closures hold a handle, so a click that arrives after this component is gone does nothing; a
// button missing from the layout is skipped.
void StageFinishCtr::BindButtons() {
    Handle<StageFinishCtr> me(this);
    auto bind = [&](const Handle<GameObject>& go, void (StageFinishCtr::*handler)(GameObject&)) {
        GameObject* object = go.Get();
        ui::Button* button = object != nullptr ? object->Get<ui::Button>() : nullptr;
        if (button == nullptr) return;
        button->onClick.Add([me, handler](GameObject& clicked) {
            if (StageFinishCtr* self = me.Get()) (self->*handler)(clicked);
        });
    };
    bind(goReplayButton, &StageFinishCtr::ReplayerButtonClick);
    bind(goRankNextButton, &StageFinishCtr::ReplayerButtonClick);
    bind(goRankRetryButton, &StageFinishCtr::ReplayerButtonClick);
    bind(goExitButton, &StageFinishCtr::ExitButtonClick);
    bind(goRankExitButton, &StageFinishCtr::ExitButtonClick);
    bind(goRankCloseButton, &StageFinishCtr::ExitButtonClick);
    bind(goNextButton, &StageFinishCtr::NextButtonClick);
    bind(goRewardConfirmButton, &StageFinishCtr::RewardConfirmButtonClick);
}

void StageFinishCtr::ConvertPieceSprite(ui::Sprite* aSprite, int aGrade) {
    static const char* const kFrames[5] = {PIECE_GRADE_1, PIECE_GRADE_2, PIECE_GRADE_3, PIECE_GRADE_4,
                                           PIECE_GRADE_5};
    // Grades 1 to 5 map to frames 0 to 4; for another grade the sprite keeps the frame it has.
    if (aSprite == nullptr || aGrade < 1 || aGrade > 5) return;
    aSprite->SetSpriteName(kFrames[aGrade - 1]);
}

// The three selection flags are tested separately. A slot nobody is selected for keeps its former
// picture.
void StageFinishCtr::FillTeam() {
    const auto& characters = GameDataManager::Ins().PlayerCharacterInfoList;
    if (!characters) return;
    for (const p_character_info& c : *characters) {
        if (c._is_select() == 1) ShowCharacter(playerCharacter, c._character_id());
        if (c._is_select_sub1() == 1) ShowCharacter(playerCharacter1, c._character_id());
        if (c._is_select_sub2() == 1) ShowCharacter(playerCharacter2, c._character_id());
    }
}

// Fills the gold, gem and piece cells from `psr` and hides those without a reward. `refStageInfo`
// must be set beforehand: the gem's picture comes from the stage row, its amount from the reward
// record.
void StageFinishCtr::FillRewardCells() {
    const RewardCells cells = RewardCellsOf(psr);
    GameDataManager& data = GameDataManager::Ins();
    if (cells.gold) {
        if (ui::Sprite* s = rewardSprite[0].Get()) {
            s->SetSpriteName(std::to_string(psr._reward1_id()));
            s->MakePixelPerfect();
        }
        SetText(rewardLabel[0], cells.goldText);
    }
    ui::WidgetSteps::SetActive(goRewardObject[0], cells.gold);
    if (cells.gem && refStageInfo) {
        if (ui::Sprite* s = rewardSprite[1].Get()) {
            s->SetSpriteName(std::to_string(refStageInfo->_reward3_id()));
            s->MakePixelPerfect();
        }
        SetText(rewardLabel[1], cells.gemText);
    }
    ui::WidgetSteps::SetActive(goRewardObject[1], cells.gem);
    bool piece = false;
    if (cells.piece && data.RefCharacterNorm) {
        const auto& rows = *data.RefCharacterNorm;
        // The reward names a piece; the face and grade to show belong to the character whose row
        // has that piece id.
        auto it = std::find_if(rows.begin(), rows.end(),
                               [&](const r_character_norm& r) { return r._piece_id() == psr._reward2_id(); });
        if (it != rows.end()) {
            // A piece without its character row has nothing to show: the cell stays hidden.
            piece = true;
            // Kept for RewardPanelEffect, which shows the same character in the pop-up.
            refCharacter = *it;
            // The frame keeps the cell's size; the face inside it is scaled once (a second scale
            // on the frame would shrink the face with it, to a speck).
            if (ui::Sprite* frame = rewardPieceSprite.Get()) ConvertPieceSprite(frame, it->_character_grade());
            if (ui::Sprite* s = rewardSprite[2].Get()) {
                ShowCharacter(rewardSprite[2], it->_character_id());
                s->GetGameObject().SetLocalScale({0.65f, 0.65f, 0});
            }
            SetText(rewardLabel[2], cells.pieceText);
        } else {
            engine::LogWarning("result: no character for piece " + std::to_string(psr._reward2_id()));
        }
    }
    ui::WidgetSteps::SetActive(goRewardObject[2], piece);
    // Laid out after the cells have been switched, so the grid works with their final state.
    if (ui::Grid* grid = rewardGrid.Get()) grid->Reposition();
    // Uses the local `piece`, not the planned one: a piece whose character was not found must not
    // open an empty reward area.
    ui::WidgetSteps::SetActive(goRewards, cells.gold || cells.gem || piece);
}

void StageFinishCtr::ShowStageRanking(bool show) {
    ui::WidgetSteps::SetActive(goStageRanking, show);
}

void StageFinishCtr::InitForClear(int aGetScore, int aBonusScore, int aGetStar, float aClearTime,
                                  const r_stage_info& aStageInfo) {
    GameDataManager& data = GameDataManager::Ins();
    // The count indexes arrays of three stars, so it is kept within 0 to 3.
    getStarCount = std::clamp(aGetStar, 0, 3);
    // A clear reported without time left was not saved: it shows no rewards, not an earlier clear's.
    psr = (aClearTime > 0 && data.playerStageReward) ? *data.playerStageReward : p_stage_reward{};
    playerStageInfo.reset();
    if (data.PlayerStageInfoList)
        for (const p_stage_info& row : *data.PlayerStageInfoList)
            if (row._stage_id() == aStageInfo._stage_id()) {
                // A copy of the row as it is now. The package offer later reads its clear flag
                // from this copy, so a change to the list in the meantime has no influence on it.
                playerStageInfo = row;
                break;
            }
    // Before FillRewardCells, which reads it for the gem.
    refStageInfo = aStageInfo;
    FillTeam();
    FillRewardCells();
    ui::WidgetSteps::SetActive(goDefeatBoard, false);
    ui::WidgetSteps::SetActive(goWhiteBoard, true);
    ui::WidgetSteps::SetActive(goRankingNoClearNotice, false);
    // Moved to the left to share the row with the next button; InitForFaile hides that one and
    // centres replay.
    if (GameObject* replay = goReplayButton.Get()) replay->SetLocalPosition({-180, 0, 0});
    ui::WidgetSteps::SetActive(goNextButton, true);
    SetText(scoreLabel, "0");
    SetText(stageNameLabel, aStageInfo._stage_name());
    SetText(stageNumberLabel, StageNumberText(aStageInfo._stage_id()));
    if (aClearTime > 0) {
        endScore = aGetScore;
        // This is the total including the bonus, not the bonus alone: ScoreEffect ends on it and
        // takes the difference to `endScore` as the bonus. Without time left both scores keep
        // their former values, 0 after OnCreate.
        bonusScore = aBonusScore;
    }
    // Stays off during the fireworks; ShowClear switches it on.
    ui::WidgetSteps::SetActive(goResultPanel, false);
    ShowStageRanking(false);
    if (ui::Panel* p = panel.Get()) p->SetAlpha(1.0f);
    StartRoutine(ShowClear());
}

// A world-rank stage has its own defeat board and returns early, without stage name or number.
// Other stages use the normal result panel with the defeat board in place of the white one.
void StageFinishCtr::InitForFaile(const r_stage_info& aStageInfo) {
    if (IsRankPlay()) {
        ui::WidgetSteps::SetActive(goDefeatBoard, false);
        ui::WidgetSteps::SetActive(goResultPanel, false);
        ui::WidgetSteps::SetActive(goRankingNoClearNotice, false);
        ui::WidgetSteps::SetActive(goClearPanel, false);
        // The board's present scale is read as the end value before the tween changes it, so the
        // layout decides the final size.
        if (GameObject* board = goWeeklyDefeatBoard.Get())
            ui::ScaleFromTo(*board, {0.7f, 0.7f, 0}, board->LocalScale(), 0.3f);
        if (ui::Panel* p = panel.Get()) p->SetAlpha(1.0f);
        ui::WidgetSteps::SetActive(goWeeklyDefeatBoard, true);
        // Nothing runs after this on a failure, so the screen may be left at once.
        isEnd = true;
        return;
    }
    refStageInfo = aStageInfo;
    SetText(stageNameLabel, aStageInfo._stage_name());
    SetText(stageNumberLabel, StageNumberText(aStageInfo._stage_id()));
    ui::WidgetSteps::SetActive(goDefeatBoard, true);
    ui::WidgetSteps::SetActive(goWhiteBoard, false);
    ui::WidgetSteps::SetActive(goRankingNoClearNotice, false);
    ui::WidgetSteps::SetActive(goClearPanel, false);
    if (GameObject* replay = goReplayButton.Get()) replay->SetLocalPosition({0, 0, 0});
    ui::WidgetSteps::SetActive(goNextButton, false);
    ui::WidgetSteps::SetActive(goResultPanel, false);
    if (GameObject* board = goResultPanel.Get())
        ui::ScaleFromTo(*board, {0.7f, 0.7f, 0}, board->LocalScale(), 0.3f);
    if (ui::Panel* p = panel.Get()) p->SetAlpha(1.0f);
    ui::WidgetSteps::SetActive(goResultPanel, true);
    ui::WidgetSteps::SetActive(goButtonRoot, true);
    isEnd = true;
}

// The timeline of a clear. Routines that are awaited hold it up; those merely started run beside
// it.
Routine StageFinishCtr::ShowClear() {
    Routine fireworks = ClearAnimation();
    co_await std::move(fireworks);
    // Not awaited, so the characters and firecrackers play behind the board as it comes in.
    StartRoutine(ClearEffect());
    co_await Seconds(0.5);
    if (GameObject* board = goResultPanel.Get()) {
        board->SetActive(true);
        // The scale is noted before the tween starts, because it is both the base of the 70 %
        // start and the end value.
        const Vector3 own = board->LocalScale();
        ui::ScaleFromTo(*board, {own.x * 0.7f, own.y * 0.7f, own.z * 0.7f}, own, 0.5f);
        if (ui::Sprite* look = board->Get<ui::Sprite>()) ui::AlphaFromTo(*board, 0.5f, look->Alpha(), 1.0f);
    }
    co_await Seconds(0.15);
    for (int i = 0; i < getStarCount; ++i) {
        if (ui::Sprite* star = starSprite[i].Get()) {
            star->SetSpriteName(starActiveSpriteName[i]);
            star->GetGameObject().SetActive(true);
        }
        // EffectOn waits half a second itself, so a star's burst comes about when the next star
        // lights up. Three stars take 1.5 s.
        StartRoutine(EffectOn(i));
        co_await Seconds(0.5);
    }
    if (getStarCount > 0) Play(podParticle);
    StartRoutine(ScoreEffect());
    // The first score roll lasts 1.8 s, so the buttons appear while the number is still moving;
    // the player need not wait for it.
    co_await RealSeconds(1.5);
    ui::WidgetSteps::SetActive(goButtonRoot, true);
    isEnd = true;
    // Called without a tap so that the package offer comes up even when there was no reward. It
    // also closes the reward panel, which does no harm here: ScoreEffect opens it after its 1.8 s
    // roll and a 0.5 s pause at the earliest, later than this point at 1.5 s.
    StartRoutine(CoRewardConfirmButtonClick(nullptr));
}

// Used by ShowClear and by RequestClearAnimation. The waits add up to 2.7 s, and the first and
// last particles play twice.
Routine StageFinishCtr::ClearAnimation() {
    ui::WidgetSteps::SetActive(goClearPanel, true);
    StartRoutine(SoundManager::Instance().PlaySFX(SoundManager::SFX_FIRE_WORK));
    Play(particle[0]);
    co_await Seconds(0.15);
    Play(particle[1]);
    co_await Seconds(0.15);
    // Looked up after the waits, as the layer may have gone by then.
    if (GameObject* layer = goClearPanel.Get()) {
        if (ui::Panel* p = layer->Get<ui::Panel>()) p->SetAlpha(1.0f);
        if (ui::Animator* animator = layer->Get<ui::Animator>()) animator->SetEnabled(true);
    }
    Play(starSpread);
    Play(particle[2]);
    co_await Seconds(0.15);
    Play(particle[3]);
    co_await Seconds(0.45);
    Play(particle[0]);
    co_await Seconds(0.3);
    Play(particle[3]);
    co_await RealSeconds(1.5);
    ui::WidgetSteps::SetActive(goClearPanel, false);
}

Routine StageFinishCtr::ClearEffect() {
    GameObject* spine = goClearEffect.Get();
    if (spine == nullptr) co_return;
    // Handles rather than pointers, because the list is used again about two seconds later.
    std::vector<Handle<ui::SkeletonAnimation>> charList;
    if (GameObject* chars = spine->Find("Char"))
        for (ui::SkeletonAnimation* s : chars->FindAllInChildren<ui::SkeletonAnimation>(false))
            charList.emplace_back(s);
    spine->SetActive(true);
    for (const auto& s : charList)
        if (s) ui::AlphaFromTo(s->GetGameObject(), 0.0f, 1.0f, 0.5f);
    // A firecracker comes in from `offset` beside its place in `inTime` seconds and later leaves
    // by the same distance.
    struct Fire {
        Handle<ui::SkeletonAnimation> skeleton;
        float offset;
        float inTime;
    };
    auto fire = [&](const char* name, float offset, float inTime) {
        GameObject* go = spine->Find(name);
        // A missing object gives an empty skeleton, and the steps below pass over it.
        return Fire{go ? Handle<ui::SkeletonAnimation>(go->Get<ui::SkeletonAnimation>()) : nullptr, offset,
                    inTime};
    };
    Fire fire_R = fire("Fire_R", 150, 0.5f), fire_L = fire("Fire_L", -150, 0.5f),
         fire_sR = fire("Fire_sR", 80, 1.0f), fire_sL = fire("Fire_sL", -80, 1.0f);
    for (const Fire* f : {&fire_R, &fire_L, &fire_sR, &fire_sL}) {
        if (!f->skeleton) continue;
        GameObject& go = f->skeleton->GetGameObject();
        const Vector3 place = go.LocalPosition();
        // With "Fire_R" at x = 300, it starts at 450 and slides to 300 in half a second; the later
        // move takes it out to 450 again.
        ui::MoveFrom(go, {place.x + f->offset, place.y, place.z}, f->inTime);
    }
    auto pop = [](const Fire& f) {
        if (f.skeleton) f.skeleton->Play("Firecracker", false);
    };
    // The shots fall at 0.25, 0.5, 0.75 and 1.0 s, with the large left one again at 1.5 s. It has
    // just arrived when it first fires, as its way in takes 0.5 s.
    co_await Seconds(0.25);
    pop(fire_sL);
    co_await Seconds(0.25);
    pop(fire_L);
    co_await Seconds(0.25);
    pop(fire_sR);
    co_await Seconds(0.25);
    pop(fire_R);
    co_await Seconds(0.5);
    pop(fire_L);
    co_await Seconds(0.5);
    for (const Fire* f : {&fire_R, &fire_L, &fire_sR, &fire_sL})
        if (f->skeleton) ui::MoveBy(f->skeleton->GetGameObject(), {f->offset, 0, 0}, 1.0f);
    // The characters start to fade halfway through the firecrackers' one-second way out.
    co_await Seconds(0.5);
    for (const auto& s : charList)
        if (s) ui::AlphaTo(s->GetGameObject(), 0.0f, 0.3f);
    // The stand-in skeletons draw boxes where the firecrackers' art would be empty: once faded,
    // the effect goes away.
    co_await Seconds(0.3);
    // The handle is read again after the waits instead of using the pointer from the start.
    if (GameObject* again = goClearEffect.Get()) again->SetActive(false);
}

Routine StageFinishCtr::EffectOn(int i) {
    co_await RealSeconds(0.5);
    if (EffectCtr* burst = starParticle[i].Get()) burst->StartEffect();
    EffectManager::Ins().CameraZigzag(0, 0.4f, 13, 0.5f);
}

// Rolls random numbers of growing length, then settles on the score; with a bonus it rolls a
// second time on top of that score. The reward pop-up follows as the last step.
Routine StageFinishCtr::ScoreEffect() {
    engine::Random& random = engine::SharedRandom();
    const int pureScore = endScore;
    std::string effectScoreText;
    ScoreRoll first(1.8f, DigitCount(pureScore));
    // One number per fixed step, and the roll's clock advances by that same step, so the phase
    // lasts 1.8 s of fixed time.
    while (first.Running()) {
        const int digits = first.Step(engine::Time::FixedDeltaTime());
        const long long r =
            random.Range(static_cast<int>(ScoreRoll::Low(digits)), static_cast<int>(ScoreRoll::High(digits)));
        effectScoreText = N0(r);
        SetText(scoreLabel, effectScoreText);
        co_await engine::FixedStep();
    }
    // The random numbers end anywhere, so the true score is written explicitly.
    SetText(scoreLabel, N0(pureScore));
    co_await RealSeconds(0.5);
    // For example, a score of 12,000 with a total of 15,000: the difference of 3,000 gives a roll
    // of up to four digits, shown added to 12,000, and the label ends on 15,000.
    if (bonusScore >= 1) {
        float rate = 0;
        // Without a board the rate stays 0 and the tag reads "0%".
        if (TileManager* board = Board()) rate = board->bonus_rate;
        SetText(scoreBonusPer, BonusPercentText(rate));
        ui::WidgetSteps::SetActive(scoreBonusTag, true);
        co_await RealSeconds(0.5);
        ScoreRoll second(1.0f, static_cast<int>(std::to_string(bonusScore - pureScore).size()));
        while (second.Running()) {
            const int digits = second.Step(engine::Time::FixedDeltaTime());
            const long long r = random.Range(static_cast<int>(ScoreRoll::Low(digits)),
                                             static_cast<int>(ScoreRoll::High(digits)));
            effectScoreText = N0(pureScore + r);
            SetText(scoreLabel, effectScoreText);
            co_await engine::FixedStep();
        }
        SetText(scoreLabel, N0(bonusScore));
    }
    // The record decides again, by the same rules that filled the cells. The routine then stays
    // here until the pop-up is closed.
    const RewardCells cells = RewardCellsOf(psr);
    if (cells.popup != RewardCells::Popup::None) {
        Routine popup = RewardPanelEffect();
        co_await std::move(popup);
    }
}

// Switches off the sparkle of the grid's first row, for the pop-up's opening and again on its
// confirmation.
void StageFinishCtr::HideRankingParticle() {
    ui::Grid* grid = stageRankingGrid.Get();
    if (grid == nullptr || grid->GetGameObject().ChildCount() == 0) return;
    if (GameObject* sparkle = grid->GetGameObject().Child(0)->Find("Character/Nickname/Sprite/Particle"))
        sparkle->SetActive(false);
}

// Fills and opens the reward pop-up, then waits until something else switches it off;
// CoRewardConfirmButtonClick does that.
Routine StageFinishCtr::RewardPanelEffect() {
    HideRankingParticle();
    GameDataManager& data = GameDataManager::Ins();
    int amount = 0;
    // Pieces are looked up in the same currency table as gems. An unknown id gives an empty name.
    auto currencyName = [&](int id) -> std::string {
        if (data.RefCurrency)
            for (const r_currency& c : *data.RefCurrency)
                if (c._currency_id() == id) return c._currency_name();
        return {};
    };
    // The same order as in RewardCellsOf: a gem reward hides the piece from the pop-up, though its
    // cell still shows.
    if (psr._reward3_id() != 0) {
        if (GameObject* b = bg.Get()) b->SetLocalPosition({-10, -1, 0});
        if (ui::Sprite* s = rewardSpr.Get()) {
            // One sprite serves both kinds of reward, and the piece branch gives it a character
            // atlas, so the currency atlas is set each time.
            s->SetAtlas(currencyAtlas);
            s->SetSpriteName(std::to_string(psr._reward3_id()));
        }
        ui::WidgetSteps::SetActive(rewardPieceSpr, false);
        SetText(rewardNameLabel, currencyName(psr._reward3_id()));
        amount = psr._reward3_amount();
    } else {
        // Set by FillRewardCells when it found the piece's character; otherwise the picture stays
        // as it was.
        if (refCharacter) {
            ShowCharacter(rewardSpr, refCharacter->_character_id());
            ConvertPieceSprite(rewardPieceSpr.Get(), refCharacter->_character_grade());
        }
        ui::WidgetSteps::SetActive(rewardPieceSpr, true);
        SetText(rewardNameLabel, currencyName(psr._reward2_id()));
        amount = psr._reward2_amount();
    }
    SetText(rewardCountLabel, RewardCountText(Message::Ins().COUNT, amount, Message::Ins().GACHA_GET));
    ui::WidgetSteps::SetActive(goRewardPanel, true);
    if (ui::Sprite* s = rewardSpr.Get()) {
        // The size is fitted before the scale is noted, so the icon pops from nothing to its scale
        // in the layout.
        s->MakePixelPerfect();
        GameObject& icon = s->GetGameObject();
        const Vector3 own = icon.LocalScale();
        ui::ScaleFromTo(icon, {0, 0, 0}, own, 0.3f).SetEase(ui::Ease::BackOut);
    }
    ui::WidgetSteps::SetActive(goRewardEffect, true);
    co_await Seconds(0.5);
    // Comes after the icon's 0.3 s pop, so the pop-up cannot be confirmed before the reward has
    // been seen.
    ui::WidgetSteps::SetActive(goRewardConfirmButton, true);
    while (goRewardPanel && goRewardPanel->ActiveSelf()) co_await engine::NextFrame();
}

bool StageFinishCtr::IsRewardPanelOpen() const {
    return goRewardPanel && goRewardPanel->ActiveSelf();
}

void StageFinishCtr::RewardConfirmButtonClick(GameObject& goButton) {
    HideRankingParticle();
    StartRoutine(CoRewardConfirmButtonClick(Handle<GameObject>(goButton)));
}

// Once per component: the count goes up before the hook is tried, so a scene without a store uses
// up the one chance as well and warns a single time.
void StageFinishCtr::OpenPackageStoreOnce() {
    if (packageStoreOpens_ > 0) return;
    ++packageStoreOpens_;
    if (const auto& open = PlayHooks::Ins().openPackageStore)
        open();
    else
        engine::LogWarning("result: no store in this scene for the package offer");
}

Routine StageFinishCtr::CoRewardConfirmButtonClick(Handle<GameObject>) {
    // The panel closes one frame after the tap, not inside the button's own click call.
    co_await engine::NextFrame();
    if (GameObject* b = bg.Get()) b->SetLocalPosition(originBG);
    ui::WidgetSteps::SetActive(goRewardPanel, false);
    // `isClear` is the stamp flag: the package offer follows the first clear of that stage.
    if (playerStageInfo && playerStageInfo->_stage_id() == kStoreStageId && playerStageInfo->_isClear() == 0)
        OpenPackageStoreOnce();
}

// Plays the fireworks alone, without a result board, and then passes a tutorial step to the
// installed callback.
Routine StageFinishCtr::RequestClearAnimation() {
    ui::Panel* p = panel.Get();
    ui::Panel* clearPanel = goClearPanel ? goClearPanel->Get<ui::Panel>() : nullptr;
    if (p != nullptr) {
        p->SetAlpha(1.0f);
        // The clear panel gets depth 6, one above this panel, for the time of the fireworks. The
        // values set afterwards are fixed ones, not the depths found here.
        p->SetDepth(5);
    }
    ShowStageRanking(false);
    if (clearPanel != nullptr) {
        clearPanel->SetDepth(6);
        clearPanel->SetSortingOrder(0);
    }
    Routine fireworks = ClearAnimation();
    co_await std::move(fireworks);
    // Both panels are fetched again, since the pointers from before the fireworks may be stale.
    if (ui::Panel* again = panel.Get()) {
        again->SetAlpha(0.0f);
        again->SetDepth(9);
    }
    ShowStageRanking(true);
    if (ui::Panel* cp = goClearPanel ? goClearPanel->Get<ui::Panel>() : nullptr) {
        cp->SetDepth(0);
        cp->SetSortingOrder(2);
    }
    co_await Seconds(0.2);
    // The scene moves "2_Map" under the board's host, so the board names its root.
    TileManager* board = Board();
    GameObject* map = board != nullptr ? board->m_RootMap : nullptr;
    if (map == nullptr)
        if (GameObject* parent = GetGameObject().Parent()) map = parent->Find("2_Map");
    // The step is the map's fifth child, so the order of the children under the map matters.
    GameObject* step = map != nullptr ? map->Child(4) : nullptr;
    if (step != nullptr && onTutorialFireworksEnd)
        onTutorialFireworksEnd(*step);
    else
        engine::LogWarning("result: no tutorial step to move on after the fireworks");
}

// True means the press was dealt with here or the result panel is up. Before isEnd it starts
// nothing and just reports whether the panel shows.
bool StageFinishCtr::GetResultPanelOn() {
    // A press while a way out already runs is taken here and starts nothing more.
    if (leaving_) return true;
    if (isEnd && BeginLeave()) {
        // Skips ExitButtonClick because the leave has already been claimed; through the handler
        // the second claim would fail and nothing would start.
        StartRoutine(CoExitButtonClick(goExitButton));
        return true;
    }
    return GetResultPanelOn2();
}

bool StageFinishCtr::GetResultPanelOn2() const {
    return goResultPanel && goResultPanel->ActiveSelf();
}

// Replays the clear sequence with three stars. The old count is used to put out the lit stars
// before it is overwritten; scores and rewards remain those of the last result.
void StageFinishCtr::TestEffect() {
    for (int i = 0; i < getStarCount && i < 3; ++i) ui::WidgetSteps::SetActive(starSprite[i], false);
    getStarCount = 3;
    ui::WidgetSteps::SetActive(goResultPanel, false);
    ShowStageRanking(false);
    if (ui::Panel* p = panel.Get()) p->SetAlpha(1.0f);
    StartRoutine(ShowClear());
}

}  // namespace volix
