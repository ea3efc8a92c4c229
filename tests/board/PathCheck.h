/*
 * Holds two slow, simple path finders for comparison with the board's real search, and a small
 * tile type for the listing tests. PlainCheck only answers whether two cells can be joined, by
 * trying each row and each column as the middle line. ListSearch returns an actual path and keeps
 * the nodes it expanded, so order and tie-breaking in it are part of the result. Both index their
 * cell vectors as row * cols + column, and the caller must fill them with rows * cols entries
 * first.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <vector>

#include "board/SachunsungAI.h"

namespace volix::test {

// The few tile fields the move listing reads.
struct Piece {
    int m_nNo = 0;
    int m_nType = 0;
    bool m_bRemovable = true;
};

// The plain three-segment check: a path exists when some row or column line links the two cells
// by at most three straight segments through empty cells of the board.
struct PlainCheck {
    int rows = 13;
    int cols = 12;
    std::vector<bool> empty;  // rows * cols

    bool Empty(int r, int c) const { return empty[r * cols + c]; }

    // Walks the corner points in order; every cell but the first and the last must be empty.
    bool Clear(const int (&points)[4][2], int sr, int sc, int er, int ec) const {
        int r = points[0][0], c = points[0][1];
        for (int k = 1; k < 4; ++k) {
            const int tr = points[k][0], tc = points[k][1];
            // Gives -1, 0 or 1 in each direction, so every step moves one cell towards the next
            // point.
            const int dr = (tr > r) - (tr < r), dc = (tc > c) - (tc < c);
            while (r != tr || c != tc) {
                r += dr;
                c += dc;
                // The end cell is exempt only in the third segment. For r == er the line reaches
                // an occupied end in the second segment and is refused; the same corner is found
                // by the column loop with c == sc, which gets there in the third.
                const bool last = (k == 3 && r == er && c == ec && r == tr && c == tc);
                if (last) break;
                if (!Empty(r, c)) return false;
            }
        }
        (void)sr;
        (void)sc;
        return r == er && c == ec;
    }

    // First tries vertical, horizontal, vertical through each row, then horizontal, vertical,
    // horizontal through each column. The lines stay on the board, so no path runs around its
    // outside edge.
    bool Joinable(int sr, int sc, int er, int ec) const {
        for (int r = 0; r < rows; ++r) {
            const int pts[4][2] = {{sr, sc}, {r, sc}, {r, ec}, {er, ec}};
            if (Clear(pts, sr, sc, er, ec)) return true;
        }
        for (int c = 0; c < cols; ++c) {
            const int pts[4][2] = {{sr, sc}, {sr, c}, {er, c}, {er, ec}};
            if (Clear(pts, sr, sc, er, ec)) return true;
        }
        return false;
    }
};

// The search written the long way, with plain ordered lists and linear scans, to hold the fast
// search to exactly the same paths.
struct ListSearch {
    int rows = 13;
    int cols = 12;
    std::vector<bool> walkable;
    std::vector<Node> closed;  // the last search's expanded nodes, in order; emptied when it fails

    std::optional<std::vector<Coord>> FindPath(int sRow, int sCol, int eRow, int eCol) {
        static constexpr int kR[4] = {-1, 0, 1, 0};
        static constexpr int kC[4] = {0, 1, 0, -1};
        std::vector<Node> open;
        closed.clear();
        Node cur;
        cur.row = sRow;
        cur.col = sCol;
        cur.h = std::abs(sRow - eRow) + std::abs(sCol - eCol);
        cur.f = cur.h;
        // Both ends normally hold tiles and have to be opened, or the search could never step onto
        // the end cell. They are closed again on the way out, whether or not a path was found, and
        // whatever they held before.
        walkable[sRow * cols + sCol] = true;
        walkable[eRow * cols + eCol] = true;
        std::optional<std::vector<Coord>> result;
        for (;;) {
            closed.push_back(cur);
            for (int d = 0; d < 4; ++d) {
                // Each change of direction adds one to turn, so a node that has reached 3 can only
                // go straight on.
                if (d != cur.dir && cur.turn > 2) continue;
                const int r = cur.row + kR[d], c = cur.col + kC[d];
                if (r < 0 || c < 0 || r >= rows || c >= cols) continue;
                if (!walkable[r * cols + c]) continue;
                if (r == cur.parent_row && c == cur.parent_col) continue;
                const int h = std::abs(r - eRow) + std::abs(c - eCol);
                const int f = h + cur.g + 1;
                bool reject = false;
                // Only the first open entry for the cell is compared, and only a strictly smaller
                // f turns the new node away. On equal f both stay, so a cell can be open more than
                // once with different directions. Closed nodes are not looked at.
                for (const Node& n : open)
                    if (n.row == r && n.col == c) {
                        reject = n.f < f;
                        break;
                    }
                if (reject) continue;
                Node child;
                child.row = r;
                child.col = c;
                child.g = cur.g + 1;
                child.h = h;
                child.f = f;
                child.parent_row = cur.row;
                child.parent_col = cur.col;
                child.parent_dir = cur.dir;
                child.dir = d;
                child.turn = cur.turn + (d != cur.dir ? 1 : 0);
                open.push_back(child);
            }
            if (open.empty()) {
                closed.clear();
                break;
            }
            int best = 9999;
            size_t pick = 0;
            for (size_t i = 0; i < open.size(); ++i)
                if (open[i].f <= best) {
                    best = open[i].f;
                    pick = i;
                }
            // The end is recognised when it is picked, not when it is added, and it never enters
            // closed.
            if (open[pick].row == eRow && open[pick].col == eCol) {
                std::vector<Coord> path;
                Node n = open[pick];
                path.emplace_back(n.row, n.col, n.dir);
                while (!(n.row == sRow && n.col == sCol)) {
                    // A cell may have been expanded several times, so the direction has to match
                    // too, and the latest match is taken. The path therefore comes out from end to
                    // start.
                    for (auto it = closed.rbegin(); it != closed.rend(); ++it)
                        if (it->row == n.parent_row && it->col == n.parent_col && it->dir == n.parent_dir) {
                            n = *it;
                            break;
                        }
                    path.emplace_back(n.row, n.col, n.dir);
                }
                result = path;
                break;
            }
            cur = open[pick];
            // Erasing keeps the others in the order they were added, which the tie rule above
            // depends on. Swapping with the last entry would break it.
            open.erase(open.begin() + static_cast<long>(pick));
        }
        walkable[sRow * cols + sCol] = false;
        walkable[eRow * cols + eCol] = false;
        return result;
    }
};

}  // namespace volix::test
