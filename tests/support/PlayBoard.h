#pragma once

// Playing a real play scene's board in a test the way a player does.

#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/Engine.h"
#include "support/EngineTest.h"

namespace volix::test {

// Plays pairs from the board's own move listing until the stage is over (or `maxSteps` passed);
// the pairs played. A board left without a pair after its shuffles offers a free eraser, which a
// tap on any tile takes.
inline int PlayToTheEnd(engine::Engine& engine, TileManager& board, int maxSteps = 600) {
    const auto over = [] { return GameData::GetInstance().playState == GameState::PLAY_STATE::GAME_OVER; };
    const auto tap = [&board](int row, int col) {
        board.PressCell(row, col);
        board.ReleaseCell(row, col);
    };
    int pairs = 0;
    for (int step = 0; step < maxSteps && !over(); ++step) {
        const TileManager::m_TileGuidePosition* pick = nullptr;
        for (const auto& pair : board.guidePosition) {
            TileInfo* a = board.At(pair.row, pair.col);
            TileInfo* b = board.At(pair.row2, pair.col2);
            if (a != nullptr && b != nullptr && a->m_bTouchable && b->m_bTouchable) {
                pick = &pair;
                break;
            }
        }
        TileInfo* erasable = nullptr;
        if (pick == nullptr && board.beakItem && !board.isNowShuffle)
            for (int r = 0; r < Constants::kMAX_ROW && erasable == nullptr; ++r)
                for (int c = 0; c < Constants::kMAX_COL && erasable == nullptr; ++c)
                    if (TileInfo* t = board.At(r, c); t != nullptr && t->m_bRemovable && t->m_bTouchable)
                        erasable = t;
        if (erasable != nullptr) {
            board.UnSelectedTile();
            tap(erasable->m_nRow, erasable->m_nCol);
            StepSeconds(engine, 0.5);
            continue;
        }
        if (pick == nullptr || board.isNowShuffle) {
            StepFrames(engine, 10);
            continue;
        }
        const auto pair = *pick;
        board.UnSelectedTile();
        tap(pair.row, pair.col);
        tap(pair.row2, pair.col2);
        ++pairs;
        StepSeconds(engine, 0.5);
    }
    return pairs;
}

}  // namespace volix::test
