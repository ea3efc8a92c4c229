/*
 * Handles the player's items: showing a pair, removing one pair, removing several pairs, and
 * clearing every tile of one face. The button handlers check stock and limits, count the use and
 * post an event, then either start a routine or arm a mode through beakItem or bombItem, of which
 * arming one clears the other. UseBeak3Item removes its pairs by running UseBeakItem once per
 * round, and the removal routines finish with CheckRemovableCount so the board is judged after the
 * tiles have gone. While isItemBonus is set, the combo code ignores pairs.
 */
#include <functional>
#include <string>
#include <vector>

#include "board/TileKinds.h"
#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"

namespace volix {

using namespace board_detail;

// ---- items ----

void TileManager::ItemHintButtonClick(ITEM_HINT_USE_TYPE aItemUseType) {
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (GameOver()) return;
    // An empty move list has nothing to show: the hint is neither counted nor consumed.
    if (guidePosition.empty()) return;
    isItemBonus = true;
    // Only a normal use needs stock and counts toward the limit: three are accepted, and the next
    // attempt opens the popup. Other use types go straight to showing the pair.
    if (aItemUseType == ITEM_HINT_USE_TYPE::NORMAL) {
        if (Services().PlayerItemCount(ITEM_TYPE::HINT) <= 0) return;
        if (used_hint_item_count == 3) {
            ItemCountPopup();
            return;
        }
        ++used_hint_item_count;
        Post(EVENT_TYPE::USE_ITEM_HINT);
    }
    RestartGuideTile();
    guideCoroutine = StartRoutine(GuideTile(guidePosition.front(), true));
    AddHintTile(guidePosition.front());
}

void TileManager::AddHintTile(const m_TileGuidePosition& pos) {
    // Either cell may be empty, so the list can gain two tiles, one or none. HintTileClear later
    // switches off whatever was recorded.
    if (TileInfo* first = m_ArrMap[pos.row][pos.col]) m_HintTileList.push_back(first);
    if (TileInfo* second = m_ArrMap[pos.row2][pos.col2]) m_HintTileList.push_back(second);
}

void TileManager::HintTileClear() {
    for (TileInfo* tile : m_HintTileList) tile->HintOff();
    m_HintTileList.clear();
}

void TileManager::ItemCountPopup() {
    // The popup can outlive the board, so the callback holds a handle and does nothing once the
    // manager is gone.
    engine::Handle<TileManager> self(this);
    Services().ShowMessagePopup("ITEM_COUNT_POPUP", [self] {
        if (TileManager* manager = self.Get()) manager->ItemCountPopupClose();
    });
    // Game time stands still until ItemCountPopupClose sets the scale back to 1.
    GetEngine().GetTime().timeScale = 0;
    PauseCloseTile();
    // A hint raises this flag before its limit is checked, so a refused one has to lower it here;
    // otherwise later pairs would build no combo.
    isItemBonus = false;
}

void TileManager::ItemCountPopupClose() {
    GetEngine().GetTime().timeScale = 1;
    PauseOpenTile();
}

void TileManager::ItemBeakButtonClick(ITEM_BEAK_USE_TYPE aItemUseType) {
    if (!isItemBreakable) return;
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    // Pressing again while the item is armed changes nothing, so one use can't be counted twice.
    if (beakItem || GameOver()) return;
    EVENT_TYPE event = EVENT_TYPE::NONE;
    switch (aItemUseType) {
        case ITEM_BEAK_USE_TYPE::CHARACTER:
            event = EVENT_TYPE::USE_ITEM_BEAK_CHARACTER;
            break;
        case ITEM_BEAK_USE_TYPE::STUCK:
            event = EVENT_TYPE::USE_ITEM_BEAK_STUCK;
            break;
        case ITEM_BEAK_USE_TYPE::BONUS:
            event = EVENT_TYPE::USE_ITEM_BEAK_BONUS;
            break;
        case ITEM_BEAK_USE_TYPE::NORMAL:
            // Stock and the limit of three apply to this case alone. ComboEffecter's bonus, for
            // example, neither needs nor counts an item.
            if (Services().PlayerItemCount(ITEM_TYPE::BEAK) <= 0) return;
            if (used_eraser_item_count == 3) {
                ItemCountPopup();
                return;
            }
            ++used_eraser_item_count;
            event = EVENT_TYPE::USE_ITME_BEAK;
            break;
    }
    // The flag stays up while the item is armed and is lowered at the end of UseBeakItem, so the
    // removed pair adds nothing to the combo.
    isItemBonus = true;
    Post(event);
    beakItem = true;
    bombItem = false;
    lb_bomb = "Off";
    lb_destroy = "On";
    UnSelectedTile();
}

Routine TileManager::UseBeakItem(TileInfo* info, bool isEraseNow, bool isHamer,
                                 std::function<void()> onItemUseFinish) {
    (void)isEraseNow;
    co_await NextFrame();
    beakItem = false;
    const m_TileGuidePosition* listed = nullptr;
    for (const auto& pair : guidePosition) {
        if ((pair.row == info->m_nRow && pair.col == info->m_nCol) ||
            (pair.row2 == info->m_nRow && pair.col2 == info->m_nCol)) {
            listed = &pair;
            break;
        }
    }
    if (listed != nullptr) {
        // The pair is copied out of the list so that later steps don't depend on the list staying
        // unchanged across a wait.
        const m_TileGuidePosition pair = *listed;
        TileInfo* first = m_ArrMap[pair.row][pair.col];
        TileInfo* second = m_ArrMap[pair.row2][pair.col2];
        // The list may be out of date, so both tiles and the path between them are checked again.
        // If that fails nothing bursts, but the closing steps still run.
        if (first != nullptr && second != nullptr &&
            m_Algorithm->FindPath(pair.row, pair.col, pair.row2, pair.col2, &pathScratch_)) {
            if (isHamer) {
                HammerEffectPool()->SetPos(first->GetGameObject());
                HammerEffectPool()->SetPos(second->GetGameObject());
                co_await RealSeconds(0.05);
            }
            BurstTile(first, second);
        }
    } else {
        // A tile in no listed pair is matched with the first other tile of its face in row order,
        // with no path required. For a tile at (2, 3) with twins at (1, 5) and (4, 0), the one at
        // (1, 5) is taken.
        TileInfo* partner = nullptr;
        for (int r = 0; r < kRows && partner == nullptr; ++r)
            for (int c = 0; c < kCols && partner == nullptr; ++c) {
                TileInfo* tile = m_ArrMap[r][c];
                if (tile != nullptr && tile->m_nNo == info->m_nNo && (r != info->m_nRow || c != info->m_nCol))
                    partner = tile;
            }
        // A frame has passed since the choice, so the tile must still stand in its own cell.
        if (partner != nullptr && m_ArrMap[info->m_nRow][info->m_nCol] == info) {
            if (isHamer) {
                HammerEffectPool()->SetPos(info->GetGameObject());
                HammerEffectPool()->SetPos(partner->GetGameObject());
                co_await RealSeconds(0.05);
            }
            BurstTile(info, partner);
        }
    }
    // Every branch reaches these steps, even when nothing was removed, so the flag, the selection
    // and the caller's callback are always dealt with.
    isItemBonus = false;
    if (!beak3Item) Services().PlaySFX(SFX_ERASER);
    UnSelectedTile();
    if (onItemUseFinish) onItemUseFinish();
    CheckRemovableCount();
}

void TileManager::ItemBeak3ButtonClick() {
    if (!isItemBreakable) return;
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (GameOver() || Services().PlayerItemCount(ITEM_TYPE::BEAK3) <= 0) return;
    if (used_bomb_item_count == 3) {
        ItemCountPopup();
        return;
    }
    ++used_bomb_item_count;
    Post(EVENT_TYPE::USE_ITME_BEAK3);
    StartRoutine(UseBeak3Item(ITEM_BEAK_USE_TYPE::NORMAL));
    UnSelectedTile();
}

std::vector<TileInfo*> TileManager::ListTiles(const std::function<bool(const TileInfo&)>& pick) const {
    std::vector<TileInfo*> list;
    for (const auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr && tile->m_bRemovable && pick(*tile)) list.push_back(tile);
    return list;
}

Routine TileManager::UseBeak3Item(ITEM_BEAK_USE_TYPE aItemUseType) {
    beak3Item = true;
    // The number of pairs follows what is left: 3 breakable tiles give one, 5 give two, and 6 or
    // more give three. A character's skill draws its own number instead.
    int pairs = m_nBreakableCount < 4 ? 1 : (m_nBreakableCount < 6 ? 2 : 3);
    if (aItemUseType == ITEM_BEAK_USE_TYPE::CHARACTER) {
        pairs = skillRandom_.Range(1, 3);
        engine::LogInfo("beakCount: " + std::to_string(pairs));
    }
    // The stage clock waits while this is set, so both exits below must clear it.
    isNowPause = true;
    // The number ties this routine to its own animation: no tile is picked until the callback for
    // that number has been called.
    const int wait = NewWait();
    Services().ItemEffectAnimation(ITEM_TYPE::BEAK3, WaitCallback(wait));
    co_await Until([this, wait] { return WaitDone(wait); });
    for (int i = 0; i < pairs; ++i) {
        // The list is rebuilt each round because the last removal may have changed the board. An
        // empty list ends the item early, with the same clean-up as a full run.
        auto list = ListTiles([](const TileInfo& t) { return TileKinds::IsBreakableKind(t.m_nType); });
        if (list.empty()) {
            Post(EVENT_TYPE::USE_ITEM_BEAK3_END);
            beak3Item = false;
            isNowPause = false;
            co_return;
        }
        // UseBeakItem lowers this flag when it ends, so it is raised again for each pair.
        isItemBonus = true;
        co_await UseBeakItem(list[RandomBelow(static_cast<int>(list.size()))], true, true, nullptr);
        co_await Seconds(0.05);
    }
    while (isNowShuffle) co_await Seconds(0.5);
    co_await Seconds(0.8);
    Post(EVENT_TYPE::USE_ITEM_BEAK3_END);
    beak3Item = false;
    isNowPause = false;
}

void TileManager::ItemBombButtonClick() {
    Services().PlaySFX(SFX_TOUCH_BUTTON);
    if (bombItem || Services().BombItemCount() <= 0) return;
    bombItem = true;
    beakItem = false;
    lb_destroy = "Off";
    lb_bomb = "On";
    UnSelectedTile();
}

Routine TileManager::UseBomeItem(TileInfo* info) {
    // Face and cell are saved first because the tile may no longer be usable after its burst,
    // while the sweep still needs them.
    const int face = info->m_nNo;
    const int row = info->m_nRow, col = info->m_nCol;
    // A germ caught by the bomb dies with it, so the germ win test can still pass.
    if (TileKinds::IsGerm(info->m_nType)) info->m_nHealth = 0;
    BurstTile(info, true);
    co_await Seconds(0.1);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            TileInfo* tile = m_ArrMap[r][c];
            // Each cell is read afresh after the waits, so tiles that vanished meanwhile are
            // passed over. The starting cell is skipped because its burst has already been made.
            if (tile == nullptr || tile->m_nNo != face || (r == row && c == col)) continue;
            if (TileKinds::IsGerm(tile->m_nType)) tile->m_nHealth = 0;
            BurstTile(tile, true);
            co_await Seconds(0.1);
        }
    // The check runs once after the whole sweep, not after each burst, so a half-cleared face is
    // not judged here.
    CheckRemovableCount();
    UnSelectedTile();
}

}  // namespace volix
