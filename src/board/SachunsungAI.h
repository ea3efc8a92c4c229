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
// rebuild from the closed list; the open list is kept in buckets so the board listing stays cheap.
class SachunsungAI {
public:
    SachunsungAI() { bucketTop_.fill(-1); }
    static SachunsungAI& GetInstance();

    void InitMapSize(int row, int col);
    void SetMoveAble(int row, int col, bool able);
    bool IsMoveAble(int row, int col) const { return m_MapList[Index(row, col)] != 0; }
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

    int Index(int row, int col) const { return row * m_nMaxCol + col; }
    int AddNode(const Node& node);
    int OldestOpenOnCell(int cell);
    int PickOpen();
    bool Search(int sRow, int sCol, int eRow, int eCol, std::vector<Coord>* out);
    bool Rebuild(int endIndex, int sRow, int sCol, std::vector<Coord>* out) const;
    void Close(int index);

    int m_nMaxRow = 0;
    int m_nMaxCol = 0;
    std::vector<uint8_t> m_MapList;

    // Search state, reused between searches.
    struct Slot {
        Node node;
        int nextInBucket = -1;  // the next older open node of the same f
        int nextOnCell = -1;    // the next newer node on the same cell
        bool open = false;
    };
    std::vector<Slot> slots_;  // every node of the search, in the order made; grows, never shrinks
    int slotCount_ = 0;
    std::vector<int> closed_;  // expanded nodes, in order
    int closedCount_ = 0;
    std::vector<int> cellHead_;
    std::vector<int> cellTail_;
    std::vector<uint32_t> cellStamp_;
    // Newest closed node per cell and entering direction (-1 to 3), as the rebuild looks them up.
    std::vector<int> lastClosed_;
    std::vector<uint32_t> lastClosedStamp_;  // cells whose stamp is not the search's own hold no open node
    uint32_t stamp_ = 0;
    std::array<int, kMaxF> bucketTop_{};
    int minF_ = 0;
    int maxF_ = 0;
    int openCount_ = 0;
};

}  // namespace volix
