/*
 * Runs the tiles with rules of their own: quest pairs lit in turn, keys that burst their locks,
 * blind tiles that take turns, and germs that jump. A germ jump draws two quadrants, finds a free
 * cell in each, with wider searches when a quadrant is full, and ends in MoveGermPos, which keeps
 * m_ArrMap, the tile and m_Algorithm in step. The blind timer stands still while isNowPause or
 * isNowShuffle is set, and a single germ jump raises the latter.
 */
#include <string>
#include <vector>

#include "board/TileManager.h"
#include "board/TileManagerInternal.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "ui/Tweens.h"

namespace volix {

using namespace board_detail;

// ---- special tiles ----

void TileManager::NextQuestTile() {
    ++questIndex;
    // Quest tiles lie in pairs, so questIndex 1 stands for entries 2 and 3. Past the end of the
    // list nothing is lit.
    const size_t first = 2 * static_cast<size_t>(questIndex);
    if (first < questTileList.size()) {
        questTileList[first]->QuestOn();
        if (first + 1 < questTileList.size()) questTileList[first + 1]->QuestOn();
    }
}

void TileManager::LetterRemoved() {
    // Loops because the next pair may already be gone as well. With six tiles and questIndex 0,
    // hidden entries 0 and 1 light 2 and 3; if those are hidden too, it goes straight on to 4 and
    // 5. It stops at a pair with a tile still shown, or when no full pair is left.
    for (;;) {
        const size_t first = 2 * static_cast<size_t>(questIndex);
        if (first + 1 >= questTileList.size()) return;
        if (questTileList[first]->IsShown() || questTileList[first + 1]->IsShown()) return;
        NextQuestTile();
    }
}

Routine TileManager::UnLock(int keyNum) {
    return OpenLocks(keyNum, false);
}

// A key opens its locks and the other keys of its number, one a frame. A lesson board keeps its
// removed tiles in their cells, hidden, and bursts them its own way.
Routine TileManager::OpenLocks(int keyNum, bool lesson) {
    isUnlocked = true;
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            TileInfo* tile = m_ArrMap[r][c];
            // A keyNum of 205 takes types 105 and 205. The cell is read afresh after each frame's
            // wait, so a tile that has left the board meanwhile is not burst. A lesson must also
            // skip hidden tiles, since they still fill their cells.
            if (tile == nullptr || (lesson && !tile->IsShown()) ||
                (tile->m_nType != keyNum - 100 && tile->m_nType != keyNum))
                continue;
            if (lesson) {
                BurstTileForTutorial(tile, false);
            } else {
                BurstTile(tile, false);
            }
            co_await NextFrame();
        }
    }
    CheckRemovableCount();
    // The listing sees a lesson's burst tiles, which keep their cells: the counter counts without them.
    if (lesson) ShowLessonPairCount();
    UnSelectedTile();
}

Routine TileManager::StartBlindTimer() {
    if (blindTileList.empty()) co_return;
    // The index is kept from an earlier run and may lie outside the present list, so it falls back
    // to 0.
    if (blindIndex < 0 || blindIndex >= static_cast<int>(blindTileList.size())) blindIndex = 0;
    int count = 0;
    bool closed = false;
    blindTileList[blindIndex]->BlindOn();
    co_await Seconds(0.1);
    for (;;) {
        while (isNowPause) co_await Seconds(0.1);
        while (isNowShuffle) co_await Seconds(0.1);
        // The list and its size are read again after the waits, because either may have changed
        // while the routine was suspended.
        if (blindTileList.empty()) co_return;
        const int size = static_cast<int>(blindTileList.size());
        if (blindIndex < 0 || blindIndex >= size) blindIndex = 0;
        TileInfo* turn = blindTileList[blindIndex];
        // A tile under a hint gives up its turn at once. Otherwise a turn lasts ten passes of 0.1
        // seconds: BlindOff comes on the seventh and the next tile follows on the tenth.
        bool pass = turn->m_bIsHintNow;
        if (!pass) {
            ++count;
            if (count >= 7 && !closed && turn->IsShown()) {
                turn->BlindOff();
                closed = true;
            }
            pass = count >= 10;
        }
        bool end = false;
        if (pass) {
            count = 0;
            blindIndex = (blindIndex + 1) % size;
            // The search for a shown tile starts at the next one and goes round the whole list,
            // the current tile included. Coming back to the start means that none is shown, and
            // the timer ends.
            const int remembered = blindIndex;
            while (!blindTileList[blindIndex]->IsShown()) {
                blindIndex = (blindIndex + 1) % size;
                if (blindIndex == remembered) {
                    end = true;
                    break;
                }
            }
            blindTileList[blindIndex]->BlindOn();
            closed = false;
        }
        if (end) co_return;
        co_await Seconds(0.1);
    }
}

// ---- germs ----

Coord TileManager::GetPosInQuad(int quad) {
    constexpr int halfR = kRows / 2, halfC = kCols / 2;
    int rowLo = 0, rowHi = 0, colLo = 0, colHi = 0;
    switch (quad) {
        case 1:
            rowLo = 1, rowHi = halfR, colLo = 1, colHi = halfC;
            break;
        case 2:
            rowLo = halfR, rowHi = kRows - 1, colLo = 1, colHi = halfC;
            break;
        case 3:
            rowLo = 1, rowHi = halfR, colLo = halfC, colHi = kCols - 1;
            break;
        case 4:
            rowLo = halfR, rowHi = kRows - 1, colLo = halfC, colHi = kCols - 1;
            break;
        default:
            return Coord(0, 0, -1);
    }
    const int row = GetEngine().GetRandom().Range(rowLo, rowHi);
    const int col = GetEngine().GetRandom().Range(colLo, colHi);
    return Coord(row, col, -1);
}

// Gives 0 for the outer ring of cells. Inside it, the row half adds 1 or 2 and the column half 0
// or 2, so high rows with high columns give 2 + 2 = 4, the same numbering as in GetPosInQuad.
int TileManager::QuadOf(const Coord& c) {
    constexpr int halfR = kRows / 2, halfC = kCols / 2;
    if (c.row < 1 || c.row >= kRows - 1 || c.col < 1 || c.col >= kCols - 1) return 0;
    return (c.row < halfR ? 1 : 2) + (c.col < halfC ? 0 : 2);
}

// A positive quad searches that quadrant, a negative one everything outside it, outer ring
// included, and 0 the whole board. The cell in other counts as taken. When nothing is free it
// returns false and leaves out as it was.
bool TileManager::FindFreeCellFor(int quad, const Coord* other, Coord& out) {
    std::vector<Coord> free;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c) {
            const Coord cell(r, c, -1);
            if (m_ArrMap[r][c] != nullptr) continue;
            if (other != nullptr && other->row == r && other->col == c) continue;
            if (quad > 0 && QuadOf(cell) != quad) continue;
            if (quad < 0 && QuadOf(cell) == -quad) continue;  // any quadrant but this one
            free.push_back(cell);
        }
    if (free.empty()) return false;
    out = free[RandomBelow(static_cast<int>(free.size()))];
    return true;
}

// The caller must fill out beforehand, normally with the germ's own cell: on a full board both
// searches leave it alone and the germ stays where it is.
void TileManager::FallbackFreeCell(int avoidQuad, const Coord* other, Coord& out) {
    // The drawn quadrant is full: another quadrant first, then any free cell of the board.
    if (FindFreeCellFor(-avoidQuad, other, out) && QuadOf(out) != 0) return;
    FindFreeCellFor(0, other, out);
}

Routine TileManager::GermShuffle(TileInfo* info1, TileInfo* info2, bool totalShuffle) {
    if (!totalShuffle) {
        isNowShuffle = true;
        // Single jumps can overlap, so they are counted, and isNowShuffle falls only when the last
        // one lands. With two under way, the first to finish leaves the count at 1 and the flag
        // up. A total shuffle leaves both to its caller.
        ++germJumps_;
        co_await RealSeconds(0.2);
    }
    for (TileInfo* germ : {info1, info2})
        if (germ->m_nHealth > 0) ui::ScaleTo(germ->GetGameObject(), {0, 0, 0}, 0.1f);
    co_await RealSeconds(0.1);
    const int randQuad1 = GetEngine().GetRandom().Range(1, 5);
    int randQuad2 = GetEngine().GetRandom().Range(1, 5);
    while (randQuad1 == randQuad2) {
        randQuad2 = GetEngine().GetRandom().Range(1, 5);
        co_await NextFrame();
    }
    const Coord keep1(info1->m_nRow, info1->m_nCol, -1);
    const Coord keep2(info2->m_nRow, info2->m_nCol, -1);
    Coord Pos1 = GetPosInQuad(randQuad1);
    // Random draws are capped, with a frame between them, so a crowded quadrant cannot hold the
    // routine for ever. After the cap the quadrant is searched cell by cell.
    for (int draw = 1; m_ArrMap[Pos1.row][Pos1.col] != nullptr && draw < kGermDrawsPerQuadrant; ++draw) {
        co_await NextFrame();
        Pos1 = GetPosInQuad(randQuad1);
    }
    if (m_ArrMap[Pos1.row][Pos1.col] != nullptr && !FindFreeCellFor(randQuad1, nullptr, Pos1)) {
        Pos1 = keep1;
        FallbackFreeCell(randQuad2, nullptr, Pos1);
    }
    Coord Pos2 = GetPosInQuad(randQuad2);
    // The first germ has not moved yet, so the map does not show its target as taken. It must be
    // compared here, or both germs could land in one cell.
    auto taken2 = [&] {
        return m_ArrMap[Pos2.row][Pos2.col] != nullptr || (Pos2.row == Pos1.row && Pos2.col == Pos1.col);
    };
    for (int draw = 1; taken2() && draw < kGermDrawsPerQuadrant; ++draw) {
        co_await NextFrame();
        Pos2 = GetPosInQuad(randQuad2);
    }
    if (taken2() && !FindFreeCellFor(randQuad2, &Pos1, Pos2)) {
        Pos2 = keep2;
        // Avoids the quadrant the first germ really got, which after a fallback need not be
        // randQuad1.
        FallbackFreeCell(QuadOf(Pos1), &Pos1, Pos2);
    }
    if (info1->m_nHealth > 0) MoveGermPos(info1, Pos1);
    if (info2->m_nHealth > 0) MoveGermPos(info2, Pos2);
    // The jump changed the order of tiles in the map, so depths are dealt out again row by row: 3,
    // 6, 9 and so on.
    int depth = 3;
    for (auto& row : m_ArrMap)
        for (TileInfo* tile : row)
            if (tile != nullptr) {
                tile->SetDepth(depth);
                depth += 3;
            }
    ui::TweenHandle grow = ui::ScaleTo(info1->GetGameObject(), {1, 1, 1}, 0.2f);
    grow.SetEase(ui::Ease::BackOut);
    ui::ScaleTo(info2->GetGameObject(), {1, 1, 1}, 0.2f).SetEase(ui::Ease::BackOut);
    co_await grow;
    if (!totalShuffle) {
        --germJumps_;
        if (germJumps_ == 0) isNowShuffle = false;
        CheckRemovableCount();
    }
    info1->touchArea = true;
    info2->touchArea = true;
    co_await NextFrame();
}

Routine TileManager::GermShuffle() {
    // Pairs sit next to each other in the list, and a last tile without a partner is left out.
    // Each jump is awaited, so the next pair sees the cells already taken.
    for (size_t i = 0; 2 * i + 1 < germTileList.size(); ++i) {
        if (germTileList[2 * i]->IsShown())
            co_await GermShuffle(germTileList[2 * i], germTileList[2 * i + 1], true);
    }
    co_await NextFrame();
}

void TileManager::MoveGermPos(TileInfo* info, const Coord& pos) {
    // The old cell is cleared only if it still holds this germ, so a tile that has since taken it
    // is not wiped from the map. Clearing comes before setting, which also makes a move onto the
    // germ's own cell come out right.
    if (m_ArrMap[info->m_nRow][info->m_nCol] == info) {
        m_ArrMap[info->m_nRow][info->m_nCol] = nullptr;
        m_Algorithm->SetMoveAble(info->m_nRow, info->m_nCol, true);
    }
    engine::GameObject& object = info->GetGameObject();
    object.SetLocalPosition(
        {static_cast<float>(Constants::TileX(pos.col)), static_cast<float>(Constants::TileY(pos.row)), 0});
    object.SetName(std::to_string(pos.row) + "-" + std::to_string(pos.col));
    info->TileMove(pos);
    m_Algorithm->SetMoveAble(pos.row, pos.col, false);
    m_ArrMap[pos.row][pos.col] = info;
}

}  // namespace volix
