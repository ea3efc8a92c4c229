/*
 * Plays a live board to game over by feeding pairs from guidePosition into PressCell and
 * ReleaseCell, with engine frames stepped between moves so the board can react.
 */
#pragma once

#include "board/GameData.h"
#include "board/TileManager.h"
#include "engine/Engine.h"
#include "support/EngineTest.h"

namespace volix::test {

// Plays pairs from the board's own move listing until the stage is over; the pairs played.
inline int PlayToTheEnd(engine::Engine& engine, TileManager& board, int maxSteps = 400) {
    int pairs = 0;
    for (int step = 0;
         step < maxSteps && GameData::GetInstance().playState != GameState::PLAY_STATE::GAME_OVER; ++step) {
        const TileManager::m_TileGuidePosition* pick = nullptr;
        for (const auto& pair : board.guidePosition) {
            TileInfo* a = board.At(pair.row, pair.col);
            TileInfo* b = board.At(pair.row2, pair.col2);
            if (a != nullptr && b != nullptr && a->m_bTouchable && b->m_bTouchable) {
                pick = &pair;
                break;
            }
        }
        // A pass that only waits also uses up a step, so maxSteps ends the loop even if no pair
        // ever becomes playable.
        if (pick == nullptr || board.isNowShuffle) {
            StepFrames(engine, 10);
            continue;
        }
        // Copied because pick points into guidePosition and would dangle if the presses below
        // changed that list.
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
