/*
 * Holds the compile-time numbers of the board and turns a row and column into a position on the
 * board or on the minimap. Positions start from the top-left cell and step by a fixed cell size,
 * so the start and size constants must be changed together. Everything is static constexpr, so no
 * object is needed and the values can be used in constant expressions.
 */
#pragma once

namespace volix {

// Board size, board and minimap geometry, tile kind codes and a few board timings.
struct Constants {
    static constexpr int kMAX_ROW = 13;
    static constexpr int kMAX_COL = 12;

    // The position of the cell at row 0, column 0; the other cells are offsets from it.
    static constexpr int kMAP_START_X = -541;
    static constexpr int kMAP_START_Y = 755;
    static constexpr int kTILE_WIDTH = 89;
    static constexpr int kTILE_HEIGHT = 124;

    static constexpr float MINIMAP_START_X = -164.04f;
    static constexpr float MINIMAP_START_Y = 196.88f;
    // The single-precision value just above 30, kept so minimap cells land where they always did.
    static constexpr float MINIMAP_TILE_WIDTH = 30.000002f;
    static constexpr float MINIMAP_TILE_HEIGHT = 37.5f;

    static constexpr float kICE_ACTIVE_TIME = 5.0f;
    static constexpr float kICE_INACTIVE_TIME = 10.0f;
    static constexpr float kICE_BREAK_TIME = 1.5f;
    static constexpr float TILE_GUIDE_DELAY = 9990.5f;
    static constexpr float DESTROY_DELAY = 0.1f;

    // The one negative code, so it cannot collide with the kinds below.
    static constexpr int kTILE_EMPTY = -1;
    static constexpr int kTILE_BASIC = 0;
    static constexpr int kTILE_STONE = 100;
    static constexpr int kTILE_WALL = 101;
    static constexpr int kTILE_ICE = 200;
    static constexpr int kTILE_UNKNOWN = 300;
    // Numbered variants are consecutive within their hundred, so variant n is the first code plus
    // n - 1: kTILE_LOCK3 is 400 + 2 = 402.
    static constexpr int kTILE_LOCK1 = 400;
    static constexpr int kTILE_LOCK2 = 401;
    static constexpr int kTILE_LOCK3 = 402;
    static constexpr int kTILE_LOCK4 = 403;
    static constexpr int kTILE_KEY1 = 500;
    static constexpr int kTILE_KEY2 = 501;
    static constexpr int kTILE_KEY3 = 502;
    static constexpr int kTILE_KEY4 = 503;
    static constexpr int kTILE_QUEST_V = 600;
    static constexpr int kTILE_QUEST_O = 601;
    static constexpr int kTILE_QUEST_L = 602;
    static constexpr int kTILE_QUEST_I = 603;
    static constexpr int kTILE_QUEST_X = 604;
    static constexpr int kTILE_BOWL1 = 700;
    static constexpr int kTILE_BOWL2 = 701;
    static constexpr int kTILE_BOWL3 = 702;
    static constexpr int kTILE_BOWL4 = 703;
    static constexpr int kTILE_BOMB1 = 800;
    static constexpr int kTILE_BOMB2 = 801;
    static constexpr int kTILE_BOMB3 = 802;
    static constexpr int kTILE_BOMB4 = 803;
    static constexpr int kTILE_GERM1 = 900;
    static constexpr int kTILE_GERM2 = 901;
    static constexpr int kTILE_GERM3 = 902;
    static constexpr int kTILE_GERM4 = 903;
    static constexpr int kTILE_BLIND = 1000;

    // Local position of the tile at (row, col) under the board root; row 0 is the top row.
    static constexpr int TileX(int col) { return kMAP_START_X + col * kTILE_WIDTH; }
    // Y falls as the row grows: row 0 gives 755 and row 12 gives 755 - 1488 = -733. The index is
    // not checked, so row 13 gives a place one cell below the board.
    static constexpr int TileY(int row) { return kMAP_START_Y - row * kTILE_HEIGHT; }
    // The same layout in float: column 2 lies about 60 to the right of the start, near -104.04.
    static constexpr float MiniMapX(int col) { return MINIMAP_START_X + MINIMAP_TILE_WIDTH * col; }
    static constexpr float MiniMapY(int row) { return MINIMAP_START_Y - MINIMAP_TILE_HEIGHT * row; }
};

}  // namespace volix
