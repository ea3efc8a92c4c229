/*
 * Shuffles the board, lists the pairs that can still be joined, and points one out as a hint.
 * CheckRemovableCount sits at the centre: it tests for a win, lists pairs, and with none left can
 * start StartTileShuffle, which closes the tiles, exchanges them and calls it again. isNowShuffle
 * carries the outcome between the two: cleared, the shuffle goes on to open the tiles; still set,
 * it ends without opening them. Counters for deals and stuck play keep this loop from running on.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "board/ShuffleRules.h"
#include "board/TileKinds.h"
#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace volix {

using namespace board_detail;

// ---- shuffles ----

bool TileManager::HasShuffleTargets() const {
    // Uses the same TakesPart test as StartTileShuffle, so false means a shuffle would have
    // nothing to exchange.
    for (const auto& row : m_ArrMap)
        for (const TileInfo* tile : row)
            if (tile != nullptr && ShuffleRules::TakesPart(tile->m_nType, tile->m_bRemovable, gameStart))
                return true;
    return false;
}

void TileManager::onBtnShuffle() {
    if (m_nRemainCount != 0 && !beakItem) StartRoutine(StartTileShuffle());
}

// The shuffle that uses up an item: one per accepted press, up to 3, after which a press opens a
// popup and costs nothing.
void TileManager::onBtnShuffle2() {
    if (!isItemBreakable) return;
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (GameOver() || m_nRemainCount == 0 || Services().PlayerItemCount(ITEM_TYPE::SHUFFLE) < 1) return;
    if (used_shuffle_item_count == 3) {
        ItemCountPopup();
        return;
    }
    ++used_shuffle_item_count;
    Services().UsingItems(ITEM_TYPE::SHUFFLE);
    StartRoutine(StartTileShuffle());
}

Routine TileManager::StartTileShuffle() {
    while (isNowPause) co_await NextFrame();
    isNowShuffle = true;
    Services().SetItemButtonInactive(true);
    if (gameStart) ++dealShuffles_;
    std::vector<TileInfo*> targets;
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && ShuffleRules::TakesPart(tile->m_nType, tile->m_bRemovable, gameStart)) {
                targets.push_back(tile);
                tile->TileClose(gameStart);
            }
    co_await ExchangeTiles(&targets, gameStart);
    if (gameStart) {
        CheckRemovableCount();
        co_await NextFrame();
    } else {
        // Kinds may sit on other tiles after the exchange, so both lists are built again from
        // m_nType, and blindIndex is clamped to the new size.
        bombTileList.clear();
        blindTileList.clear();
        for (TileInfo* tile : targets) {
            if (TileKinds::IsBomb(tile->m_nType)) bombTileList.push_back(tile);
            if (TileKinds::IsBlind(tile->m_nType)) blindTileList.push_back(tile);
        }
        blindIndex = ShuffleRules::ClampBlindIndex(blindIndex, static_cast<int>(blindTileList.size()));
        co_await GermShuffle();
        CheckRemovableCount();
        co_await NextFrame();
    }
    // CheckRemovableCount can clear the flag when it finds a pair. If it started another shuffle
    // instead, opening the tiles is left to that run.
    if (isNowShuffle) co_return;
    co_await FinishDeal(std::move(targets));
}

// Makes one exchange per frame for 0.4 seconds of unscaled time, about 20 at 50 frames a second.
// An empty list returns first, as there is no index to draw from it.
Routine TileManager::ExchangeTiles(std::vector<TileInfo*>* targets, bool deal) {
    if (targets->empty()) co_return;
    for (float elapsed = 0; elapsed < 0.4f; elapsed += static_cast<float>(GetEngine().GetTime().unscaledDeltaTime)) {
        ShuffleRules::Exchange(*targets, RandomBelow(static_cast<int>(targets->size())), deal);
        co_await NextFrame();
    }
}

// Takes the tiles by value so the routine owns them across its waits. On a deal the tiles open
// first, and the clock starts after the item options have called back.
Routine TileManager::FinishDeal(std::vector<TileInfo*> targets) {
    while (!bStartAniEnd) co_await NextFrame();
    for (TileInfo* tile : targets) tile->TileOpen();
    co_await Seconds(0.5);
    if (gameStart) {
        const int wait = NewWait();
        Services().RunItemOptionInit(WaitCallback(wait));
        co_await Until([this, wait] { return WaitDone(wait); });
        StartTimer();
    }
    if (isItemBonus) co_return;
    co_await Seconds(0.9);
    Post(EVENT_TYPE::USE_ITEM_SHUFFLE_END);
}

// ---- move listing and guide ----

void TileManager::CheckRemovableCount() {
    bool won = false;
    // With germs in the list their health decides here; otherwise the remaining count does. Bowls
    // that are all inactive also win, even with tiles left.
    if (!germTileList.empty()) {
        won = std::all_of(germTileList.begin(), germTileList.end(),
                          [](TileInfo* g) { return g->m_nHealth <= 0; });
    } else {
        won = m_nRemainCount == 0;
    }
    if (!won && !bowlTileList.empty())
        won = std::none_of(bowlTileList.begin(), bowlTileList.end(),
                           [](TileInfo* b) { return b->GetGameObject().ActiveInHierarchy(); });
    if (won) {
        StartRoutine(SuccessGameOver());
        return;
    }
    const auto listing =
        ListJoinablePairs([this](int r, int c) { return m_ArrMap[r][c]; }, *m_Algorithm, guidePosition);
    if (listing.sawKey) isUnlocked = false;
    SelectGuidTile();
    if (listing.count > 0) {
        m_LabelRemovableCount = std::to_string(listing.count);
        // A germ jump under way keeps the board held until the germs have landed.
        if (germJumps_ == 0) isNowShuffle = false;
        m_nShuffleCount = 0;
        stuckShuffles_ = 0;
        return;
    }
    // During play, a first and second listing without a pair call for a shuffle; the third, with
    // the clock running, brings the free eraser if no germ is shown. If beakItem is then set, the
    // inner call raises the count from 0 to 1 and onBtnShuffle refuses, so the recursion ends.
    ++m_nShuffleCount;
    if (m_nShuffleCount == 3 && isTimerStart) {
        m_nShuffleCount = 0;
        const bool germsHidden =
            std::none_of(germTileList.begin(), germTileList.end(), [](TileInfo* g) { return g->IsShown(); });
        if (germTileList.empty() || germsHidden) {
            isNowShuffle = false;
            isItemBonus = true;
            ItemBeakButtonClick(ITEM_BEAK_USE_TYPE::STUCK);
            if (beakItem) stuckShuffles_ = 0;
            CheckRemovableCount();
            return;
        }
    }
    // A shuffle that cannot move anything, a deal that has tried long enough, or play shuffles that
    // keep finding no pair (a living germ gets no free eraser) are not repeated: the stage goes on
    // with the clock running (the deal starts it) and the stuck rule or the clock ends it.
    if (m_nRemainCount != 0 && !beakItem &&
        (!HasShuffleTargets() || (gameStart && dealShuffles_ >= kMaxDealShuffles) ||
         (!gameStart && stuckShuffles_ >= kMaxStuckShuffles))) {
        isNowShuffle = false;
        // A deal given up leaves the stuck rule of play to count its own listings from zero.
        if (gameStart) m_nShuffleCount = 0;
        return;
    }
    if (!gameStart && m_nRemainCount != 0 && !beakItem) ++stuckShuffles_;
    onBtnShuffle();
}

void TileManager::SelectGuidTile() {
    RestartGuideTile();
    if (m_RootMap->ChildCount() > 1 && !guidePosition.empty())
        guideCoroutine = StartRoutine(GuideTile(guidePosition.front(), false));
}

void TileManager::RestartGuideTile() {
    if (!guideCoroutine.Status()) return;
    StopRoutineIfRunning(guideCoroutine);
    if (tmeTile1 != nullptr && tmeTile2 != nullptr) {
        tmeTile1->GetGameObject().SetLocalScale({1, 1, 1});
        tmeTile2->GetGameObject().SetLocalScale({1, 1, 1});
    }
}

// guide is a copy, so a new listing may replace guidePosition during the wait. The item form sets
// isNowPause, which also holds back StartTileShuffle, until its animation calls back.
Routine TileManager::GuideTile(m_TileGuidePosition guide, bool isItem) {
    if (isItem) {
        isNowPause = true;
        const int wait = NewWait();
        Services().ItemEffectAnimation(ITEM_TYPE::HINT, WaitCallback(wait));
        co_await Until([this, wait] { return WaitDone(wait); });
        isNowPause = false;
    } else {
        co_await Seconds(Constants::TILE_GUIDE_DELAY);
    }
    LastGuideTile(guide);
}

void TileManager::LastGuideTile(const m_TileGuidePosition& guide) {
    isHint = true;
    tmeTile1 = tmeTile2 = nullptr;
    // The cells are read after the delay, when either tile may have gone. tmeTile1 and tmeTile2
    // then stay null, and RestartGuideTile leaves the scales alone.
    TileInfo* first = m_ArrMap[guide.row][guide.col];
    TileInfo* second = m_ArrMap[guide.row2][guide.col2];
    if (first == nullptr || second == nullptr) {
        engine::LogInfo("This tile is already Destroyed! : " + std::to_string(guide.row) + "-" +
                        std::to_string(guide.col));
        return;
    }
    tmeTile1 = first;
    tmeTile2 = second;
    first->SetHintState();
    second->SetHintState();
}

}  // namespace volix
