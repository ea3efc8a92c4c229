/*
 * Turns touches into selections and removed tiles. BindTouch links a tile's press and release to
 * handlers found by name; the press selects or bursts once PressStarts lets it through, and the
 * release shows the marker or applies an armed item. m_SelectedTile is the state between them: the
 * first tile waits there until a press on a match finds a path. BurstTile then updates the
 * counters, opens the cells in m_Algorithm, has the tiles destroyed and starts what follows, such
 * as locks, letters and combos.
 */
#include <memory>
#include <string>

#include "board/TileKinds.h"
#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/Controls.h"
#include "ui/Sprite.h"
#include "ui/Tweens.h"

namespace volix {

using namespace board_detail;

// ---- touch binding and selection markers ----

TileManager::TileHandler TileManager::TouchHandler(std::string_view name) {
    // Member pointers keyed by exact name; an unknown name gives null, which BindTouch treats as a
    // failed binding.
    static constexpr std::pair<std::string_view, TileHandler> kHandlers[] = {
        {"onBtnSelectedTileTest1", &TileManager::onBtnSelectedTileTest1},
        {"onBtnSelectedTileTest2", &TileManager::onBtnSelectedTileTest2},
        {"onBtnSelectedTileTest1Tutorial", &TileManager::onBtnSelectedTileTest1Tutorial},
        {"onBtnSelectedTileTest2Tutorial", &TileManager::onBtnSelectedTileTest2Tutorial},
    };
    for (const auto& [key, handler] : kHandlers)
        if (key == name) return handler;
    return nullptr;
}

void TileManager::BindTouch(TileInfo& view, std::string_view onPress, std::string_view onRelease) {
    const TileHandler press = TouchHandler(onPress);
    const TileHandler release = TouchHandler(onRelease);
    // Both names must resolve, or the tile gets no handler from this call and the log names the
    // first one that failed.
    if (press == nullptr || release == nullptr) {
        engine::LogError("tile touch: no handler named " +
                         std::string(press == nullptr ? onPress : onRelease));
        return;
    }
    engine::GameObject& object = view.GetGameObject();
    if (object.Get<ui::BoxCollider>() == nullptr) {
        // A view without a template still gets a touch area the size of a tile.
        auto& collider = object.Add<ui::BoxCollider>();
        collider.SetSize(
            {static_cast<float>(Constants::kTILE_WIDTH), static_cast<float>(Constants::kTILE_HEIGHT)});
        collider.SetCenter({-5.8f, 17.0f});
    }
    // The callback can outlive the board or the tile, so it keeps handles and looks both up at
    // each touch instead of holding raw pointers.
    engine::Handle<TileManager> self(this);
    engine::Handle<TileInfo> tile(&view);
    ui::EventListener::Get(object).onPress = [self, tile, press, release](engine::GameObject&, bool down) {
        TileManager* board = self.Get();
        TileInfo* info = tile.Get();
        if (board == nullptr || info == nullptr || !info->IsShown()) return;
        if (!down) {
            (board->*release)(info);
        } else if (info->touchArea) {
            // The switch counts at once, before the collider mirrors it.
            (board->*press)(info);
        }
    };
}

// A marker is taken from the field, then from a child of that name, then made from the prefab or
// as a bare child, so a second call makes no duplicate. A marker that was already there keeps its
// active state.
void TileManager::MakeSelectors() {
    auto make = [this](engine::GameObject*& marker, const std::shared_ptr<const ui::Prefab>& prefab,
                       const char* name) {
        if (marker == nullptr) marker = m_RootMap->Find(name);
        if (marker == nullptr) {
            marker = prefab ? &ui::Instantiate(*prefab, m_RootMap) : &m_RootMap->AddChild(name);
            marker->SetName(name);
            marker->SetActive(false);
        }
        if (auto* sprite = marker->Get<ui::Sprite>(); sprite != nullptr && !m_TileAtlas.empty())
            sprite->SetAtlas(m_TileAtlas);
    };
    make(m_TileSelector, m_PrefabTileSelector, "TileSelector");
    make(comboTileSelector, m_PrefabComboTileSelector, "ComboTileSelector");
}

// The lesson's marker: "TileList_0/TileSelecter" of the lesson under the board root; a lesson
// built elsewhere keeps it beside its tiles.
engine::GameObject* TileManager::LessonSelector(TileInfo* tile) const {
    // Child(4) needs at least five children, hence the count test. The name is spelled
    // TileSelecter here, unlike the stage's TileSelector, and the lookup depends on it.
    if (m_RootMap != nullptr && m_RootMap->ChildCount() > 4)
        if (engine::GameObject* marker = m_RootMap->Child(4)->Find("TileList_0/TileSelecter")) return marker;
    engine::GameObject* list = tile->GetGameObject().Parent();
    return list != nullptr ? list->Find("TileSelecter") : nullptr;
}

void TileManager::HideLessonSelectorBeside(TileInfo* tile) {
    engine::GameObject* list = tile != nullptr ? tile->GetGameObject().Parent() : nullptr;
    engine::GameObject* marker = list != nullptr ? list->Find("TileSelecter") : nullptr;
    if (marker != nullptr && marker->ActiveSelf()) marker->SetActive(false);
}

// Shrinks the marker onto the tile from scale 1.7 in 0.07 seconds and draws it two depths above
// the selected tile's background. Without a selection nothing is shown.
void TileManager::ShowSelector(engine::GameObject* marker, TileInfo* at, engine::Vector3 offset) {
    if (marker == nullptr || m_SelectedTile == nullptr) return;
    marker->SetLocalPosition(at->GetGameObject().LocalPosition() + offset);
    selecterTweener = ui::ScaleFrom(*marker, {1.7f, 1.7f, 1.7f}, 0.07f);
    selecterTweener.SetEase(ui::Ease::CubicIn);
    if (auto* widget = marker->Get<ui::Widget>())
        widget->SetDepth(m_SelectedTile->GetTileBackgroundDepth() + 2);
    marker->SetActive(true);
}

// ---- touches and removal ----

void TileManager::PressCell(int row, int col) {
    // row and col must lie inside m_ArrMap. The tests match those of the touch callback, so a
    // press by cell behaves like a press by touch.
    TileInfo* tile = m_ArrMap[row][col];
    if (tile != nullptr && tile->touchArea && tile->IsShown()) onBtnSelectedTileTest1(tile);
}

void TileManager::ReleaseCell(int row, int col) {
    TileInfo* tile = m_ArrMap[row][col];
    if (tile != nullptr && tile->IsShown()) onBtnSelectedTileTest2(tile);
}

// A press starts alike on both boards: none after the end or during a shuffle, and a covered ice
// tile takes the press as a hit. The stage takes none while a character option plays out.
bool TileManager::PressStarts(TileInfo* T, bool lesson) {
    // The order counts: an ended game leaves nodes as they are, while a later refusal has already
    // cleared the last path. The select sound plays even for a tile that is not touchable.
    if (GameOver()) return false;
    nodes.clear();
    if (isNowShuffle || !T->m_bRemovable) return false;
    if (!lesson) {
        const ItemOptionFlags& flags = Services().OptionFlags();
        if (flags.isSeek || flags.isScavenger || flags.isQuestion || flags.isAlphabet) return false;
    }
    Services().PlaySFX(SFX_TILE_SELECT);
    if (!T->m_bTouchable) {
        if (T->m_nType == Constants::kTILE_ICE && T->m_TileIce != nullptr) T->m_TileIce->Break();
        return false;
    }
    return true;
}

// When S and T are different tiles of equal m_nNo with a path between them, the pair bursts and T
// is not selected. Equal tiles without a path vibrate, and then, as with a different face, T
// becomes the new selection.
void TileManager::onBtnSelectedTileTest1(TileInfo* T) {
    if (!PressStarts(T, false)) return;
    if (TileInfo* S = m_SelectedTile) {
        S->touchArea = true;
        if (S->m_nNo == T->m_nNo) {
            if (S == T) return;
            const bool found =
                m_Algorithm->FindPath(S->m_nRow, S->m_nCol, T->m_nRow, T->m_nCol, &pathScratch_);
            if (found) {
                nodes = pathScratch_;
                // A removed pair's cells are opened before CheckRemovableCount lists, so the new
                // count sees the gap. The selection is dropped last.
                BurstTile(S, T);
                CreateBurstLine(nodes);
                CheckRemovableCount();
                UnSelectedTile();
                return;
            }
            if (Services().VibOnOff()) Services().Vibrate();
        }
        UnSelectedTile();
    }
    SelectedTileTest1(T);
}

void TileManager::onBtnSelectedTileTest2(TileInfo* T) {
    if (m_SelectedTile != nullptr && T->m_bRemovable) SelectedTileTest2(T);
}

void TileManager::SelectedTileTest1(TileInfo* T) {
    if (isNowShuffle || !T->m_bRemovable) return;
    selecterTweener.Kill(false);
    T->SetSelectState1();
    if (m_SelectedTile == nullptr) m_SelectedTile = T;
}

void TileManager::SelectedTileTest2(TileInfo* T) {
    SelectedTileTest2With(T, comboCount <= 0 ? m_TileSelector : comboTileSelector, {-10.0f, 32.0f, 0.0f});
}

void TileManager::SelectedTileTest2With(TileInfo* T, engine::GameObject* marker, engine::Vector3 offset) {
    if (isNowShuffle || !T->m_bRemovable) return;
    if (TileInfo* S = m_SelectedTile) {
        T->SetSelectState2();
        ShowSelector(marker, T, offset);
        // The selected tile takes no further press until a press on another tile or UnSelectedTile
        // switches it back on.
        S->touchArea = false;
    }
    if (beakItem) {
        const int code = T->m_nType;
        // A kind that cannot be broken starts no eraser routine: the selection drops and beakItem
        // stays set.
        if (!TileKinds::IsBreakableKind(code)) {
            UnSelectedTile();
        } else {
            engine::Handle<TileManager> self(this);
            StartRoutine(UseBeakItem(T, true, false, [self] {
                if (TileManager* manager = self.Get()) manager->Post(EVENT_TYPE::USE_ITEM_BEAK_END);
            }));
        }
    }
    if (bombItem) {
        StartRoutine(UseBomeItem(T));
        bombItem = false;
    }
}

void TileManager::UnSelectedTile() {
    if (TileInfo* S = m_SelectedTile) {
        S->TileScaleInit(S);
        S->touchArea = true;
        for (engine::GameObject* marker : {m_TileSelector, comboTileSelector})
            if (marker != nullptr) marker->SetLocalScale({1, 1, 1});
    }
    m_SelectedTile = nullptr;
    for (engine::GameObject* marker : {m_TileSelector, comboTileSelector})
        if (marker != nullptr) marker->SetActive(false);
}

// Hits both germs without changing the counters or the map; BurstTile and its lesson form read
// m_nHealth afterwards to see what died.
void TileManager::HitGermPair(TileInfo* info1, TileInfo* info2) {
    info1->touchArea = false;
    info2->touchArea = false;
    if (info1->tileState == TileInfo::TILE_STATE::HINT) {
        info1->HintOff();
        isHint = false;
        Post(EVENT_TYPE::USE_ITEM_HINT_END);
    }
    info1->AttackGerm();
    info2->AttackGerm();
}

// Removed tiles leave the counters; a lock is no tile to count.
void TileManager::CountRemoved(int code, int tiles) {
    if (TileKinds::IsLock(code)) return;
    // Counters drop by whole tiles, so comparing these floats with 0 is exact: a pair taken from 2
    // leaves 0. Kinds that cannot be broken lower just the remaining count.
    m_nRemainCount -= static_cast<float>(tiles);
    ShowRemainCount();
    if (TileKinds::IsBreakableKind(code)) m_nBreakableCount -= static_cast<float>(tiles);
}

void TileManager::BurstTile(TileInfo* info1, TileInfo* info2) {
    Services().PlaySFX(SFX_TILE_BURST);
    if (info1 == nullptr) return;
    const bool germPair = TileKinds::IsGerm(info1->m_nType);
    if (germPair) {
        HitGermPair(info1, info2);
        StartRoutine(GermShuffle(info1, info2, false));
        // Two living germs end the burst here, with nothing counted. Otherwise deaths are counted
        // one by one: both dead take 2 off, one takes 1.
        if (info1->m_nHealth > 0 && info2->m_nHealth > 0) return;
        if (info1->m_nHealth <= 0) m_nRemainCount -= 1;
        if (info2->m_nHealth <= 0) m_nRemainCount -= 1;
        ShowRemainCount();
    } else {
        CountRemoved(info1->m_nType, 2);
    }
    if (m_nBreakableCount == 0) {
        isItemBreakable = false;
        Services().SetItemButtonInactive(false);
    }
    if (info1->m_bIsTutorial || info2->m_bIsTutorial) {
        DestroyTileForTutorial(info1, info2);
        return;
    }
    m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
    m_Algorithm->SetMoveAble(info2->m_nRow, info2->m_nCol, true);
    DestroyTile(info1, info2);
    if (TileKinds::IsLetter(info1->m_nType) && TileKinds::IsLetter(info2->m_nType)) NextQuestTile();
    if (TileKinds::IsKey(info1->m_nType) && !isUnlocked) StartRoutine(UnLock(info1->m_nType));
    StopRoutineIfRunning(comboCoroutine);
    // The bonus flag set with the free eraser is used up by one pair, which neither starts a combo
    // window nor shows a combo effect.
    if (isItemBonus) {
        isItemBonus = false;
    } else {
        comboCoroutine = StartRoutine(comboChecker());
        lastPairTile_ = info2;
        ComboEffecter(comboCount);
    }
    if (m_nRemainCount < 1) CheckRemovableCount();
}

void TileManager::BurstTile(TileInfo* info1, bool sound) {
    if (sound) Services().PlaySFX(SFX_TILE_BURST);
    // Read before the tile is destroyed, because the letter and key tests come after.
    const int code = info1->m_nType;
    CountRemoved(code, 1);
    if (m_nBreakableCount == 0) {
        isItemBreakable = false;
        Services().SetItemButtonInactive(false);
    }
    m_Algorithm->SetMoveAble(info1->m_nRow, info1->m_nCol, true);
    // A silent bomb removal skips ExplosionEffect: its cell is emptied and the tile destroyed
    // directly.
    if (TileKinds::IsBomb(code) && !sound) {
        m_ArrMap[info1->m_nRow][info1->m_nCol] = nullptr;
        info1->DestroyTile();
    } else {
        DestroyTile(info1);
    }
    // A single removal moves the letters on once both tiles of the current pair are gone, so the
    // bomb item cannot skip a pair.
    if (TileKinds::IsLetter(code)) LetterRemoved();
    if (TileKinds::IsKey(code) && !isUnlocked) StartRoutine(UnLock(code));
    CheckRemovableCount();
}

// The effect is made first, while both tiles still stand. A true result from a tile's own
// DestroyTile ends the hint.
void TileManager::DestroyTile(TileInfo* info, TileInfo* info2) {
    ExplosionEffect(info, info2);
    for (TileInfo* tile : {info, info2}) {
        if (tile->DestroyTile()) {
            isHint = false;
            Post(EVENT_TYPE::USE_ITEM_HINT_END);
        }
        // The cell is cleared only if it still holds this tile, so another tile placed there is
        // not lost.
        if (m_ArrMap[tile->m_nRow][tile->m_nCol] == tile) m_ArrMap[tile->m_nRow][tile->m_nCol] = nullptr;
    }
}

void TileManager::DestroyTile(TileInfo* info) {
    ExplosionEffect(info, nullptr);
    if (info->DestroyTile()) {
        isHint = false;
        Post(EVENT_TYPE::USE_ITEM_HINT_END);
    }
    if (m_ArrMap[info->m_nRow][info->m_nCol] == info) m_ArrMap[info->m_nRow][info->m_nCol] = nullptr;
}

}  // namespace volix
