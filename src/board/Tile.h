#pragma once

#include <array>
#include <optional>

#include "core/Constants.h"

namespace volix {

// One converted map cell.
struct Tile {
    int m_nNo = 0;
    int m_nRow = 0;
    int m_nCol = 0;
    int m_nType = 0;
    bool m_bRemovable = false;
    bool m_bIsTutorial = false;

    void Init(int no, int row, int col, int type, bool removable, bool tutorial) {
        m_nNo = no;
        m_nRow = row;
        m_nCol = col;
        m_nType = type;
        m_bRemovable = removable;
        m_bIsTutorial = tutorial;
    }
};

// What a play shuffle carries from one tile view to another.
struct TileOption {
    int m_nNo = 0;
    int m_nType = 0;
    bool m_bRemovable = false;
    int m_nHealth = 0;
    float m_fTimer = 0.0f;

    void Init(int no, int type, bool remove, int health, float time) {
        m_nNo = no;
        m_nType = type;
        m_bRemovable = remove;
        m_nHealth = health;
        m_fTimer = time;
    }
};

// The loader's 13 by 12 grid; an empty cell holds none.
using TileGrid = std::array<std::array<std::optional<Tile>, Constants::kMAX_COL>, Constants::kMAX_ROW>;

}  // namespace volix
