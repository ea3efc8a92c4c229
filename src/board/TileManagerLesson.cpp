/*
 * Runs the tile board while a lesson is on it. A press goes through PressStarts and then either
 * selects a tile or, for a matching pair with an open path, reaches BurstTileForTutorial. That
 * updates the counters, hides the tiles, may start shuffle, lock and combo routines, and clicks
 * the lesson script on when its current step is met. Burst lesson tiles stay in m_ArrMap, so the
 * pair count and the shuffle skip them by asking whether they are shown.
 */
#include <algorithm>

#include "board/MoveListing.h"
#include "board/ShuffleRules.h"
#include "board/TileKinds.h"
#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/GameObject.h"
#include "ui/Sprite.h"

namespace volix {

using namespace board_detail;

// ---- lesson boards ----

engine::GameObject* TileManager::LessonRoot(TileInfo* tile) {
    // The root is the tile's grandparent: tile, then tile list, then lesson. A tile less than two
    // levels deep gives null, which IsLesson and ClickLesson both accept.
    engine::GameObject* parent = tile->GetGameObject().Parent();
    return parent != nullptr ? parent->Parent() : nullptr;
}

bool TileManager::IsLesson(engine::GameObject* root, const char* name) {
    return root != nullptr && root->Name() == name;
}

void TileManager::ClickLesson(engine::GameObject* root) {
    if (root == nullptr) return;
    if (TutorialCtrBase* lesson = root->Get<TutorialCtrBase>()) lesson->ClickTutorial(root);
}

void TileManager::PressLessonTile(TileInfo* tile) {
    if (tile != nullptr && tile->touchArea && tile->IsShown()) onBtnSelectedTileTest1Tutorial(tile);
}

void TileManager::ReleaseLessonTile(TileInfo* tile) {
    if (tile != nullptr && tile->IsShown()) onBtnSelectedTileTest2Tutorial(tile);
}

// With nothing selected T becomes the selection; a different m_nNo moves the selection to T; an
// equal m_nNo with a path bursts the pair. Without a path the old selection stays, except in
// PF_Tutorial_1, whereas the stage handler would move it to T.
void TileManager::onBtnSelectedTileTest1Tutorial(TileInfo* T) {
    if (!PressStarts(T, true)) return;
    TileInfo* S = m_SelectedTile;
    if (S == nullptr) {
        SelectedTileTest1Tutorial(T);
        if (IsLesson(LessonRoot(T), "PF_Tutorial_5")) ClickLesson(LessonRoot(T));
        return;
    }
    // The release of the first tile switched its touch off, so it comes back on here before the
    // branches below return.
    S->touchArea = true;
    if (S->m_nNo != T->m_nNo) {
        UnSelectedTile();
        SelectedTileTest1Tutorial(T);
        return;
    }
    // A tile shares its own m_nNo, so without this test a second press on it would look for a path
    // to itself.
    if (S == T) return;
    if (m_Algorithm->FindPath(S->m_nRow, S->m_nCol, T->m_nRow, T->m_nCol, &pathScratch_)) {
        nodes = pathScratch_;
        BurstTileForTutorial(S, T);
        return;
    }
    if (Services().VibOnOff()) Services().Vibrate();
    if (IsLesson(LessonRoot(T), "PF_Tutorial_1")) {
        // PF_Tutorial_1 takes the blocked pair as a step done. With the flags cleared, a later
        // burst of these two tiles takes the stage's DestroyTile route in BurstTileForTutorial.
        S->m_bIsTutorial = false;
        T->m_bIsTutorial = false;
        ClickLesson(LessonRoot(T));
        UnSelectedTileForTutorial();
    }
}

void TileManager::onBtnSelectedTileTest2Tutorial(TileInfo* T) {
    if (m_SelectedTile != nullptr && T->m_bRemovable) SelectedTileTest2Tutorial(T);
}

void TileManager::SelectedTileTest2Tutorial(TileInfo* T) {
    // The lesson's own marker stands in for the stage marker; a combo still shows the combo marker.
    engine::GameObject* marker = comboCount <= 0 ? LessonSelector(T) : comboTileSelector;
    SelectedTileTest2With(T, marker, {-5.0f, 30.0f, 0.0f});
}

// Drops the selection and sets the marker scales back to 1, since a tween cut short can leave them
// larger. touchArea is not changed here; the lesson's press handler has switched it on before it
// comes this way.
void TileManager::UnSelectedTileForTutorial() {
    if (TileInfo* S = m_SelectedTile) {
        S->TileScaleInit(S);
        for (engine::GameObject* marker : {m_TileSelector, comboTileSelector})
            if (marker != nullptr) marker->SetLocalScale({1, 1, 1});
        HideLessonSelectorBeside(S);
    }
    if (comboTileSelector != nullptr) comboTileSelector->SetActive(false);
    m_SelectedTile = nullptr;
}

// Bursts a joined pair on a lesson board. The early returns matter: surviving germs, two tiles
// without the lesson flag and the first steps of PF_Tutorial_1 leave before the combo, lock and
// letter handling at the end.
void TileManager::BurstTileForTutorial(TileInfo* info1, TileInfo* info2) {
    Services().PlaySFX(SFX_TILE_BURST);
    if (info1 == nullptr) return;
    engine::GameObject* root = LessonRoot(info1);
    if (TileKinds::IsGerm(info1->m_nType)) {
        HitGermPair(info1, info2);
        if (info1->m_nHealth > 0) {
            StartRoutine(GermShuffle(info1, info2, false));
            UnSelectedTileForTutorial();
            if (IsLesson(root, "PF_Tutorial_7") && root->Get<TutorialCtrBase>() != nullptr &&
                root->Get<TutorialCtrBase>()->mainIndex == 3)
                ClickLesson(root);
            return;
        }
        const bool allDead = std::none_of(germTileList.begin(), germTileList.end(),
                                          [](TileInfo* g) { return g->m_nHealth > 0; });
        if (IsLesson(root, "PF_Tutorial_7") && root->Get<TutorialCtrBase>() != nullptr &&
            root->Get<TutorialCtrBase>()->mainIndex == 6 && allDead) {
            UnSelectedTileForTutorial();
            germTileList.clear();
            ClickLesson(root);
        }
    }
    CountRemoved(info1->m_nType, 2);
    if (!info1->m_bIsTutorial && !info2->m_bIsTutorial) {
        m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
        m_Algorithm->SetMoveAble(info2->m_nRow, info2->m_nCol, true);
        DestroyTile(info1, info2);
        return;
    }
    if (IsLesson(root, "PF_Tutorial_1") && root->Get<TutorialCtrBase>() != nullptr &&
        root->Get<TutorialCtrBase>()->mainIndex < 7) {
        info1->m_bIsTutorial = false;
        info2->m_bIsTutorial = false;
        ClickLesson(root);
        UnSelectedTileForTutorial();
        return;
    }
    // The count is taken after both tiles are hidden and their cells opened, so 0 means that no
    // pair is left to join.
    const bool stuck = DestroyTileForTutorial(info1, info2) == 0;
    // As on the stage, a joined pair ends the selection: a selection left on the hidden first tile
    // would join the next tile of its face alone, and its marker would stay drawn.
    UnSelectedTileForTutorial();
    if (stuck && m_nBreakableCount > 0 && IsLesson(root, "PF_Tutorial_1") && m_ScriptTutorialCtr != nullptr &&
        m_ScriptTutorialCtr->mainIndex > 7)
        StartRoutine(ShuffleStuckLessonBoard());
    if (TileKinds::IsKey(info1->m_nType) && !isUnlocked) StartRoutine(UnLockForTutorial(info1->m_nType));
    StopRoutineIfRunning(comboCoroutine);
    if (!isItemBonus) {
        comboCoroutine = StartRoutine(comboCheckerForTutorial());
        ComboEffecterForTutorial(info2, comboCount);
    }
    if (IsLesson(root, "PF_Tutorial_1") && m_ScriptTutorialCtr != nullptr &&
        m_ScriptTutorialCtr->mainIndex > 7 && m_nBreakableCount == 0) {
        // After step 7 of PF_Tutorial_1 the script moves on once no breakable tile is left. The
        // shuffle above asks for a count above 0 and this for exactly 0, so one burst cannot start
        // both.
        ClickLesson(root);
    } else if (IsLesson(root, "PF_Tutorial_4") && m_nRemainCount == 2) {
        bowlTileList.clear();
        ClickLesson(root);
    }
    if (TileKinds::IsLetter(info1->m_nType) && TileKinds::IsLetter(info2->m_nType)) {
        NextQuestTile();
        if (IsLesson(root, "PF_Tutorial_8") && info1->m_nType == 604) ClickLesson(root);
    }
}

// Bursts a single tile. Its cell is opened and the tile destroyed before ShowLessonPairCount, so
// the new count already sees the gap.
void TileManager::BurstTileForTutorial(TileInfo* info1, bool sound) {
    if (sound) Services().PlaySFX(SFX_TILE_BURST);
    m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
    ExplosionEffectForTutorial(info1, nullptr);
    info1->DestroyTile();
    HideLessonSelectorBeside(info1);
    ShowLessonPairCount();
    if (info1->m_nType == Constants::kTILE_KEY1 && !isUnlocked) StartRoutine(UnLockForTutorial(500));
    engine::GameObject* root = LessonRoot(info1);
    if (IsLesson(root, "PF_Tutorial_2") && m_ScriptTutorialCtr != nullptr &&
        m_ScriptTutorialCtr->mainIndex == 4) {
        engine::GameObject* list = root->Find("TileList_0");
        // A missing tile counts as gone, as does a missing list, so the step waits just for tiles
        // that are there and active. With 2-2 hidden and 4-2 still active, the script is not
        // clicked yet.
        auto gone = [list](const char* name) {
            engine::GameObject* tile = list != nullptr ? list->Find(name) : nullptr;
            return tile == nullptr || !tile->ActiveInHierarchy();
        };
        if (gone("2-2") && gone("4-2")) ClickLesson(root);
    }
}

int TileManager::DestroyTileForTutorial(TileInfo* info1, TileInfo* info2) {
    // Lesson tiles burst and hide but keep their views: the lesson script owns the board. Their
    // cells open to paths, or a freely played lesson board would run out of pairs.
    m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
    m_Algorithm->SetMoveAble(info2->m_nRow, info2->m_nCol, true);
    ExplosionEffectForTutorial(info1, info2);
    info1->DestroyTile();
    info2->DestroyTile();
    HideLessonSelectorBeside(info2);
    return ShowLessonPairCount();
}

namespace {
// A lesson tile that burst keeps its cell but is gone.
TileInfo* LessonTileShown(TileInfo* tile) {
    return tile != nullptr && (!tile->m_bIsTutorial || tile->IsShown()) ? tile : nullptr;
}
}  // namespace

// Lists the pairs into a local vector, so guidePosition stays as it was. The callers use the
// returned count to tell whether the board is stuck.
int TileManager::ShowLessonPairCount() {
    auto shown = [this](int r, int c) { return LessonTileShown(m_ArrMap[r][c]); };
    std::vector<m_TileGuidePosition> pairs;
    const int count = ListJoinablePairs(shown, *m_Algorithm, pairs).count;
    m_LabelRemovableCount = std::to_string(count);
    return count;
}

Routine TileManager::ShuffleStuckLessonBoard() {
    isNowShuffle = true;
    std::vector<TileInfo*> targets;
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (LessonTileShown(tile) != nullptr && ShuffleRules::TakesPart(tile->m_nType, tile->m_bRemovable, true)) {
                targets.push_back(tile);
                tile->TileClose(false);
            }
    // Two faces alike always join on an open board, so a few rounds find a pair.
    for (int round = 0; round < 20 && !targets.empty(); ++round) {
        // Twenty rounds of about 0.4 seconds limit the wait to some 8 seconds, and the first round
        // that yields a pair ends it. Without targets the loop is skipped and the flag drops at
        // once.
        co_await ExchangeTiles(&targets, true);
        if (ShowLessonPairCount() > 0) break;
    }
    for (TileInfo* tile : targets) tile->TileOpen();
    isNowShuffle = false;
}

Routine TileManager::UnLockForTutorial(int keyNum) {
    return OpenLocks(keyNum, true);
}

Routine TileManager::comboCheckerForTutorial() {
    return RunComboWindow(&comboTimeForTutorial, comboTimeLimitForTutorial);
}

// A combo under 2 shows nothing. The effect goes under the "Effect" child beside the tile, or
// under m_RootEffect when there is none.
void TileManager::ComboEffecterForTutorial(TileInfo* tile, int comboCnt) {
    if (comboCnt < 2 || tile == nullptr) return;
    engine::GameObject* parent = tile->GetGameObject().Parent();
    engine::GameObject* effects = parent != nullptr ? parent->Find("Effect") : nullptr;
    engine::GameObject& object =
        CopyEffectTemplate(m_ComboEffect, effects != nullptr ? *effects : *m_RootEffect, "ComboEffect");
    object.SetLocalPosition(tile->GetGameObject().LocalPosition());
    object.SetLocalRotation(0);
    object.SetLocalScale({1, 1, 1});
    ComboEffect* found = object.Get<ComboEffect>();
    ComboEffect& effect = found != nullptr ? *found : object.Add<ComboEffect>();
    static constexpr float kPlaces[3][3] = {{-20, 0, 0}, {-80, -20, 0}, {-140, -80, -20}};
    LayOutDigits(effect, comboCnt, kPlaces);
    ++lessonEffects;
}

// Removes the manager's raw pointers to tiles under this list. Call it before the list is
// destroyed, since under() asks the tiles for their game objects; a pointer left behind would
// dangle in a later loop over the map or the lists.
void TileManager::ForgetLessonTiles(const engine::GameObject& list) {
    auto under = [&list](const TileInfo* tile) {
        return tile != nullptr && tile->GetGameObject().IsChildOf(list);
    };
    auto drop = [&under](std::vector<TileInfo*>& tiles) { std::erase_if(tiles, under); };
    // The lesson board holds only this list's tiles, so its counts start over with the next map.
    m_nRemainCount = 0;
    m_nBreakableCount = 0;
    for (auto& row : m_ArrMap)
        for (TileInfo*& cell : row)
            if (under(cell)) cell = nullptr;
    for (std::vector<TileInfo*>* tiles : {&tiles_, &m_HintTileList, &questTileList, &blindTileList,
                                          &bombTileList, &germTileList, &bowlTileList})
        drop(*tiles);
    for (TileInfo** tile : {&m_SelectedTile, &tmeTile1, &tmeTile2})
        if (under(*tile)) *tile = nullptr;
    // A burst plays under its tile's list, so pooled effects die with the list too.
    auto effectUnder = [&list](const auto* effect) {
        return effect != nullptr && effect->GetGameObject().IsChildOf(list);
    };
    std::erase_if(exploPoolList, effectUnder);
    for (auto& lines : burstLineList) std::erase_if(lines, effectUnder);
    std::erase_if(comboEffectList, effectUnder);
    std::erase_if(hammerPoolList, effectUnder);
}

bool TileManager::LessonBombsLeft() const {
    return std::any_of(bombTileList.begin(), bombTileList.end(),
                       [](const TileInfo* b) { return b->IsShown(); });
}

Routine TileManager::LessonBombClock() {
    // Run out, a bomb loses two seconds a tick, so the lesson's last seconds pass in half a second.
    constexpr int kRunOutTicks = 20;
    lessonBombsRunOut_ = false;
    while (LessonBombsLeft()) {
        // Looping over a copy keeps the iteration valid if bombTileList changes while a bomb is
        // handled.
        for (TileInfo* bomb : std::vector<TileInfo*>(bombTileList)) {
            // Until lessonBombsRunOut_ is set, a bomb at or below kLessonBombHold is held there
            // and gets no more ticks.
            if (!bomb->IsShown() || (!lessonBombsRunOut_ && bomb->m_fTimer <= kLessonBombHold)) continue;
            bool out = false;
            // One call per pass in normal time, up to 20 once run out. A bomb that goes off on the
            // third call stops there and is counted once.
            for (int tick = 0; tick < (lessonBombsRunOut_ ? kRunOutTicks : 1) && !out; ++tick)
                out = bomb->BombTimer();
            if (!out) continue;
            m_Algorithm->SetMoveAble(bomb->m_nRow, bomb->m_nCol, true);
            CountRemoved(bomb->m_nType, 1);
            bomb->DestroyTile();
            HideLessonSelectorBeside(bomb);
        }
        co_await Seconds(0.1);
    }
}

Routine TileManager::RequestBombExplosion(engine::GameObject* root) {
    co_await BombExplosionForTutorial(root);
}

Routine TileManager::BombExplosionForTutorial(engine::GameObject* root) {
    return BombSmoke(root != nullptr ? root : m_RootEffect, true);
}

}  // namespace volix
