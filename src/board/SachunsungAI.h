#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace volix {

// Step directions, in the order the search tries them.
enum class kDIRECTION : int { NORTH = 0, EAST = 1, SOUTH = 2, WEST = 3 };

// One cell of a returned path; dir is the step that entered the cell, -1 for the start cell.
struct Coord {
    int row = 0;
    int col = 0;
    int dir = -1;
    Coord() = default;
    Coord(int row_, int col_, int dir_) : row(row_), col(col_), dir(dir_) {}
    bool operator==(const Coord&) const = default;
};

// One search node.
struct Node {
    int row = 0, col = 0;
    int parent_row = -1, parent_col = -1;
    int parent_dir = -1;
    int f = 0, g = 0, h = 0;
    int dir = -1;
    int turn = 0;
};

// The pair search: a best-first search with a Manhattan estimate over the board's walkable grid,
// limited to paths of at most three straight segments. Which path comes back is fixed by the
// direction order, the rejection tests, the pick rule (least f, the newest among equals) and the
// rebuild from the closed list. It runs once per same-face pair after every board change, so the
// lists live in fixed tables reused from search to search: open nodes kept in stacks by f, the
// oldest open node of each cell one link away, the grid ringed with blocked cells, each cell's
// walkable neighbours in one byte, and straight runs down corridors expanded without the open lists.
class SachunsungAI {
public:
    SachunsungAI() { bucketTop_.fill(-1); }
    static SachunsungAI& GetInstance();

    // Grids up to 250 rows and columns.
    void InitMapSize(int row, int col);
    void SetMoveAble(int row, int col, bool able);
    bool IsMoveAble(int row, int col) const { return (m_MapList[Index(row, col)] & kSelf) != 0; }
    int MaxRow() const { return m_nMaxRow; }
    int MaxCol() const { return m_nMaxCol; }

    // Path from the end cell back to the start cell, or none.
    std::optional<std::vector<Coord>> FindPath(int sRow, int sCol, int eRow, int eCol);
    // The same without allocating once warm; out (may be null) receives the path when one exists.
    bool FindPath(int sRow, int sCol, int eRow, int eCol, std::vector<Coord>* out);

    // Nodes expanded by the last search, oldest first (for tests of the pick order).
    std::vector<Node> ClosedNodes() const;

private:
    static constexpr int kMaxF = 256;
    static constexpr uint8_t kSelf = 0x10;  // the cell's own walkable flag; bit d: the neighbour in step d

    // Cells are numbered on the grid with its ring: (row + 1) * stride_ + col + 1.
    int Index(int row, int col) const { return (row + 1) * stride_ + col + 1; }
    bool Search(int sRow, int sCol, int eRow, int eCol, std::vector<Coord>* out);
    void Grow();

    int m_nMaxRow = 0;
    int m_nMaxCol = 0;
    // Per cell its own walkable flag and its four neighbours', with a ring of blocked cells round the
    // board: a node reads where it may step in one load, with no branch per direction.
    std::vector<uint8_t> m_MapList;
    int stride_ = 2;  // cells from one row to the next

    // One search node packed in a word, written and read whole: the search is one long chain of
    // make-a-child, pick-it, read-it-back, and a word forwards straight from store to load.
    // Bits: cell 0-15, row 16-23, col 24-31, g 32-39, f 40-47, turn 48-49, dir + 1 50-52,
    // parent's dir + 1 53-55, open 56. The parent cell is one step back against dir.
    struct Slot {
        uint64_t node;
        int32_t nextInBucket;  // the next older open node of the same f
        int32_t nextOnCell;    // the next newer node on the same cell
    };
    // Per cell: its nodes of this search, from the oldest that may still be open to the newest.
    struct CellNodes {
        uint32_t stamp = 0;  // nodes are of this search only when it matches stamp_
        int32_t head = -1;
        int32_t tail = -1;
        // By entering direction (-1 to 3), the parent's dir of the newest closed node: all the
        // rebuild needs for its next step back. Not stamped: the rebuild only reads entries of
        // nodes this search expanded.
        int8_t lastParentDir[5] = {-1, -1, -1, -1, -1};
    };

    // Search state, reused between searches; slots_ and closed_ grow, never shrink.
    std::vector<Slot> slots_;  // every node of the search, in the order made
    std::vector<int> closed_;  // expanded nodes, in order
    int closedCount_ = 0;
    std::vector<CellNodes> cellNodes_;
    uint32_t stamp_ = 0;
    std::array<int, kMaxF> bucketTop_{};
    int minF_ = 0;  // buckets outside minF_..maxF_ are empty between searches
    int maxF_ = -1;
};

}  // namespace volix
