#pragma once

// Playing a real board as a player would, by the pairs its own move listing names. Header-only,
// for the test programs that link the board.

#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/Engine.h"
#include "support/EngineTest.h"

namespace volix::test {

// Plays pairs until the stage is over (or 400 tries), half a second after each pair and ten
// frames while no pair can be played; the pairs played.
inline int PlayPairsToTheEnd(engine::Engine& engine, TileManager& board) {
    int pairs = 0;
    for (int step = 0; step < 400 && GameData::GetInstance().playState != GameState::PLAY_STATE::GAME_OVER;
         ++step) {
        const TileManager::m_TileGuidePosition* pick = nullptr;
        for (const auto& pair : board.guidePosition) {
            TileInfo* a = board.At(pair.row, pair.col);
            TileInfo* b = board.At(pair.row2, pair.col2);
            if (a != nullptr && b != nullptr && a->m_bTouchable && b->m_bTouchable) {
                pick = &pair;
                break;
            }
        }
        if (pick == nullptr || board.isNowShuffle) {
            StepFrames(engine, 10);
            continue;
        }
        const auto pair = *pick;
        board.UnSelectedTile();
        board.PressCell(pair.row, pair.col);
        board.ReleaseCell(pair.row, pair.col);
        board.PressCell(pair.row2, pair.col2);
        board.ReleaseCell(pair.row2, pair.col2);
        ++pairs;
        StepSeconds(engine, 0.5);
    }
    return pairs;
}

}  // namespace volix::test
