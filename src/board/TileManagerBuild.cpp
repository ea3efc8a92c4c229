/*
 * Turns the loaded map grid into tile views, with one build path shared by the stage and the
 * lesson. CreateTile and CreateTileForTutorial both call BuildBoard, which walks the grid row by
 * row, makes a view for each occupied cell, tells the path search which cells are open, and files
 * removable tiles into lists by kind. Work that needs the whole board comes after that walk: the
 * totals, the ordering of letters and germs, and the swap pass over the dealt faces.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "board/MapLoader.h"
#include "board/ShuffleRules.h"
#include "board/TileKinds.h"
#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/GameObject.h"
#include "ui/Atlas.h"
#include "ui/Controls.h"

namespace volix {

using namespace board_detail;

// ---- board build ----

void TileManager::CreateTile() {
    questTileList.clear();
    BuildBoard(*m_RootMap, false);
}

void TileManager::CreateTileForTutorial(engine::GameObject* aRootObject) {
    BuildBoard(*aRootObject, true);
    ShowLessonPairCount();
    // The bomb list is filled inside BuildBoard, so this test has to follow it; a lesson without
    // bombs starts no clock.
    if (!bombTileList.empty()) StartRoutine(LessonBombClock());
}

void TileManager::BuildBoard(engine::GameObject& root, bool lesson) {
    // The loop below writes only occupied cells, so pointers from an earlier board would survive
    // in the empty ones without this reset.
    for (auto& row : m_ArrMap) row.fill(nullptr);
    int depth = 0;
    int icons = 0;
    TileGrid& grid = MapLoader::Instance().m_MapArray;
    ItemOptionFlags& flags = Services().OptionFlags();
    // An atlas that cannot be read leaves the template's own, so the board still shows its tiles.
    m_TileAtlas = Services().GetTileAtlas();
    if (!m_TileAtlas.empty() && !ui::AtlasLibrary::Get(m_TileAtlas)) m_TileAtlas.clear();
    MakeSelectors();
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            auto& tile = grid[r][c];
            if (!tile) {
                // An empty cell is open to paths at once. It gets no view and uses up no depth, so
                // the third tile made has depth 6 however many gaps come before it.
                m_Algorithm->SetMoveAble(r, c, true);
                continue;
            }
            if (lesson) tile->m_bIsTutorial = true;
            engine::GameObject& object =
                m_PrefabTile ? ui::Instantiate(*m_PrefabTile, &root) : root.AddChild("");
            object.SetName(std::to_string(r) + "-" + std::to_string(c));
            object.SetLocalPosition(
                {static_cast<float>(Constants::TileX(c)), static_cast<float>(Constants::TileY(r)), 0});
            TileInfo& view = object.Add<TileInfo>();
            tiles_.push_back(&view);
            view.Init(*tile, m_TileAtlas);
            if (tile->m_nType == Constants::kTILE_WALL) isWall = true;
            view.SetDepth(depth);
            if (lesson) {
                BindTouch(view, "onBtnSelectedTileTest1Tutorial", "onBtnSelectedTileTest2Tutorial");
            } else {
                BindTouch(view, "onBtnSelectedTileTest1", "onBtnSelectedTileTest2");
            }
            // The kind tests form one chain, so a tile joins at most one list. Tiles that can't be
            // removed stay out of the counts and lose their press feedback instead. A lesson
            // leaves the blind, bomb and germ flags alone, while letters and unknown tiles set
            // theirs in both modes.
            if (view.m_bRemovable) {
                m_nRemainCount += 1;
                if (TileKinds::IsBreakableKind(view.m_nType)) m_nBreakableCount += 1;
                const int code = view.m_nType;
                if (TileKinds::IsLetter(code)) {
                    view.QuestOff();
                    questTileList.push_back(&view);
                    flags.isAlphabet = true;
                } else if (code == Constants::kTILE_BLIND) {
                    blindTileList.push_back(&view);
                    if (!lesson) flags.isBlind = true;
                } else if (code == Constants::kTILE_UNKNOWN) {
                    flags.isQuestion = true;
                } else if (TileKinds::IsBomb(code)) {
                    bombTileList.push_back(&view);
                    if (!lesson) flags.isBomb = true;
                } else if (TileKinds::IsGerm(code)) {
                    germTileList.push_back(&view);
                    if (!lesson) flags.isGerm = true;
                } else if (TileKinds::IsBowl(code)) {
                    bowlTileList.push_back(&view);
                }
            } else if (auto* feedback = object.Get<ui::ButtonScale>()) {
                feedback->SetEnabled(false);
            }
            // Targets are counted by distinct number, not by tile: starting from an empty list,
            // quest tiles numbered 4, 4 and 7 give two targets, with icons in slots 0 and 1.
            if (tile->m_nType == Constants::kTILE_QUEST_V &&
                std::find(QuestTileNo.begin(), QuestTileNo.end(), tile->m_nNo) == QuestTileNo.end()) {
                QuestTileNo.push_back(tile->m_nNo);
                ++targetTileCount;
                widgets.MakeTargetIcon(m_PrefabTileTarget.get(), tile->m_nNo, icons++, m_TileAtlas);
            }
            m_Algorithm->SetMoveAble(r, c, false);
            m_ArrMap[r][c] = &view;
            depth += 3;
        }
    }
    ShowRemainCount();
    totalTileCount = m_nRemainCount;
    if (isWall) goWallActive = true;
    auto byCode = [](const TileInfo* a, const TileInfo* b) { return a->m_nType < b->m_nType; };
    // Every letter was switched off as it was filed, so only the lowest two codes light up here.
    // The stable sort keeps letters of equal code in board order.
    if (!questTileList.empty()) {
        questIndex = 0;
        std::stable_sort(questTileList.begin(), questTileList.end(), byCode);
        questTileList[0]->QuestOn();
        // A lone letter has no partner to turn up with it.
        if (questTileList.size() > 1) questTileList[1]->QuestOn();
    }
    if (!germTileList.empty()) std::stable_sort(germTileList.begin(), germTileList.end(), byCode);

    // Only removable tiles with a dealt face take part, so walls and special faces never reach the
    // swap pass.
    std::vector<TileInfo*> faces;
    for (auto& row : m_ArrMap)
        for (TileInfo* view : row)
            if (view != nullptr && view->m_bRemovable && TileKinds::IsDealtFace(view->m_nNo))
                faces.push_back(view);
    ShuffleRules::SwapPass(faces, [this](int n) { return RandomBelow(n); });
}

}  // namespace volix
