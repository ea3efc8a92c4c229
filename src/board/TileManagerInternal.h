#pragma once

// Helpers shared by the board controller's source files (TileManager*.cpp) and nothing else.

#include <string>

#include "board/GameData.h"
#include "core/Constants.h"
#include "engine/Routine.h"

namespace volix::board_detail {

using engine::NextFrame;
using engine::RealSeconds;
using engine::Routine;
using engine::Seconds;
using engine::Until;
using PLAY_STATE = GameState::PLAY_STATE;

constexpr int kRows = Constants::kMAX_ROW;
constexpr int kCols = Constants::kMAX_COL;

bool GameOver();

// Numeric format "N1": one decimal place with digit grouping.
std::string FormatN1(float value);

}  // namespace volix::board_detail
