#include "board/SachunsungAI.h"

#include <algorithm>
#include <cstdlib>

namespace volix {
namespace {
constexpr int kStepRow[4] = {-1, 0, 1, 0};
constexpr int kStepCol[4] = {0, 1, 0, -1};
constexpr size_t kFirstSlots = 1024;

// Fields of a packed node.
constexpr uint64_t kOpen = uint64_t{1} << 56;
constexpr uint64_t Pack(int cell, int row, int col, int g, int f, int turn, int dir, int parentDir) {
    return static_cast<uint64_t>(cell) | static_cast<uint64_t>(row) << 16 | static_cast<uint64_t>(col) << 24 |
           static_cast<uint64_t>(g) << 32 | static_cast<uint64_t>(f) << 40 |
           static_cast<uint64_t>(turn) << 48 | static_cast<uint64_t>(dir + 1) << 50 |
           static_cast<uint64_t>(parentDir + 1) << 53;
}
constexpr int CellOf(uint64_t n) {
    return static_cast<int>(n & 0xFFFF);
}
constexpr int RowOf(uint64_t n) {
    return static_cast<int>(n >> 16 & 0xFF);
}
constexpr int ColOf(uint64_t n) {
    return static_cast<int>(n >> 24 & 0xFF);
}
constexpr int GOf(uint64_t n) {
    return static_cast<int>(n >> 32 & 0xFF);
}
constexpr int FOf(uint64_t n) {
    return static_cast<int>(n >> 40 & 0xFF);
}
constexpr int TurnOf(uint64_t n) {
    return static_cast<int>(n >> 48 & 0x3);
}
constexpr int DirOf(uint64_t n) {
    return static_cast<int>(n >> 50 & 0x7) - 1;
}
constexpr int ParentDirOf(uint64_t n) {
    return static_cast<int>(n >> 53 & 0x7) - 1;
}
}  // namespace

SachunsungAI& SachunsungAI::GetInstance() {
    static SachunsungAI instance;
    return instance;
}

void SachunsungAI::InitMapSize(int row, int col) {
    m_nMaxRow = row;
    m_nMaxCol = col;
    stride_ = col + 2;
    step_ = {-stride_, 1, stride_, -1};
    const size_t cells = static_cast<size_t>(row + 2) * stride_;
    m_MapList.assign(cells, 0);
    for (int r = 0; r < row; ++r) std::fill_n(m_MapList.begin() + Index(r, 0), col, uint8_t{1});
    cellNodes_.assign(cells, CellNodes{});
    lastClosed_.assign(cells * 5, 0);
    stamp_ = 0;
    if (slots_.size() < kFirstSlots) {
        slots_.resize(kFirstSlots);
        closed_.resize(kFirstSlots);
    }
}

void SachunsungAI::SetMoveAble(int row, int col, bool able) {
    m_MapList[Index(row, col)] = able ? 1 : 0;
}

std::optional<std::vector<Coord>> SachunsungAI::FindPath(int sRow, int sCol, int eRow, int eCol) {
    std::vector<Coord> path;
    if (!FindPath(sRow, sCol, eRow, eCol, &path)) return std::nullopt;
    return path;
}

bool SachunsungAI::FindPath(int sRow, int sCol, int eRow, int eCol, std::vector<Coord>* out) {
    SetMoveAble(sRow, sCol, true);
    SetMoveAble(eRow, eCol, true);
    const bool found = Search(sRow, sCol, eRow, eCol, out);
    SetMoveAble(sRow, sCol, false);
    SetMoveAble(eRow, eCol, false);
    if (!found) closedCount_ = 0;
    return found;
}

std::vector<Node> SachunsungAI::ClosedNodes() const {
    std::vector<Node> result;
    result.reserve(closedCount_);
    for (int i = 0; i < closedCount_; ++i) {
        const uint64_t s = slots_[closed_[i]].node;
        Node n;
        n.row = RowOf(s);
        n.col = ColOf(s);
        n.dir = DirOf(s);
        if (n.dir >= 0) {
            n.parent_row = n.row - kStepRow[n.dir];
            n.parent_col = n.col - kStepCol[n.dir];
        }
        n.parent_dir = ParentDirOf(s);
        n.f = FOf(s);
        n.g = GOf(s);
        n.h = n.f - n.g;
        n.turn = TurnOf(s);
        result.push_back(n);
    }
    return result;
}

void SachunsungAI::Grow() {
    const size_t size = std::max(slots_.size() * 2, kFirstSlots);
    // Should growing fail, the next search clears every bucket.
    minF_ = 0;
    maxF_ = kMaxF - 1;
    slots_.resize(size);
    closed_.resize(size);
}

bool SachunsungAI::Search(int sRow, int sCol, int eRow, int eCol, std::vector<Coord>* out) {
    for (int f = minF_; f <= maxF_; ++f) bucketTop_[f] = -1;
    minF_ = 0;
    maxF_ = -1;
    closedCount_ = 0;
    if (++stamp_ == 0) {
        for (CellNodes& c : cellNodes_) c.stamp = 0;
        stamp_ = 1;
    }
    const int startH = std::abs(sRow - eRow) + std::abs(sCol - eCol);
    if (startH >= kMaxF) return false;  // no child could be made
    if (slots_.size() < 8) Grow();

    const uint32_t stamp = stamp_;
    const int startCell = Index(sRow, sCol);
    const int endCell = Index(eRow, eCol);
    const int step[4] = {step_[0], step_[1], step_[2], step_[3]};
    const uint8_t* walk = m_MapList.data();
    CellNodes* cells = cellNodes_.data();
    uint64_t* lastClosed = lastClosed_.data();
    int* top = bucketTop_.data();
    Slot* slots = slots_.data();
    int* closed = closed_.data();
    int capacity = static_cast<int>(slots_.size());

    uint64_t cur = Pack(startCell, sRow, sCol, 0, startH, 0, -1, -1);
    slots[0].node = cur;
    int current = 0;
    int count = 1;
    int closedCount = 0;
    // Every child has the f of its parent or two more, so f keeps the start's parity and the least f
    // of the open nodes never falls: it is the f of the node being expanded.
    int maxF = startH;

    for (;;) {
        if (count + 4 > capacity) {
            Grow();
            slots = slots_.data();
            closed = closed_.data();
            capacity = static_cast<int>(slots_.size());
        }
        closed[closedCount++] = current;
        const int p = CellOf(cur);
        const int curDir = DirOf(cur);
        const int curTurn = TurnOf(cur);
        const int curRow = RowOf(cur);
        const int curCol = ColOf(cur);
        const int curF = FOf(cur);
        lastClosed[p * 5 + curDir + 1] = cur;

        // Directions tried: never straight back, and only straight on once three segments are used.
        unsigned dirs = curDir < 0 ? 0xFu : curTurn > 2 ? 1u << curDir : 0xFu & ~(1u << (curDir ^ 2));
        dirs &= walk[p + step[0]] | walk[p + step[1]] << 1 | walk[p + step[2]] << 2 | walk[p + step[3]] << 3;
        // A step away from the end cell adds one to h, a step towards it takes one off.
        const unsigned away = static_cast<unsigned>(curRow <= eRow) | (curCol >= eCol) << 1 |
                              (curRow >= eRow) << 2 | (curCol <= eCol) << 3;
        // What every child shares: g one more, the parent's dir.
        const uint64_t common =
            ((cur & (uint64_t{0xFF} << 32)) + (uint64_t{1} << 32)) | static_cast<uint64_t>(curDir + 1) << 53;

        // The children, in the order made; the newest of f curF and of curF + 2.
        const int firstKid = count;
        uint64_t kidNode[4];
        CellNodes* kidCell[4];
        int kids = 0;
        int low = -1;
        int high = -1;
        while (dirs != 0) {
            const int d = __builtin_ctz(dirs);
            dirs &= dirs - 1;
            const int cell = p + step[d];
            const unsigned isHigh = (away >> d) & 1;
            const int f = curF + 2 * static_cast<int>(isHigh);
            CellNodes& on = cells[cell];
            if (on.stamp == stamp) {
                // The first open node on the cell, in list order, is the oldest still open.
                int i = on.head;
                while (i >= 0 && !(slots[i].node & kOpen)) i = slots[i].nextOnCell;
                on.head = i;
                if (i >= 0 && FOf(slots[i].node) < f) continue;
            } else {
                on.stamp = stamp;
                on.head = -1;
            }
            if (f >= kMaxF) continue;  // cannot happen on a board: g and h are bounded by its size
            if (cell == endCell) {
                // A step onto the end cell keeps the least f and is the newest node of it, so the
                // next pick would take it: the search ends here.
                minF_ = curF;
                maxF_ = maxF;
                closedCount_ = closedCount;
                if (out == nullptr) return true;
                out->clear();
                out->emplace_back(eRow, eCol, d);
                // Each step back takes the newest closed node matching the parent's cell and direction.
                int parentCell = p;
                int parentDir = curDir;
                int guard = closedCount + 1;
                for (;;) {
                    if (guard-- == 0) {
                        out->clear();
                        return false;
                    }
                    const uint64_t node = lastClosed[parentCell * 5 + parentDir + 1];
                    const int nodeDir = DirOf(node);
                    out->emplace_back(RowOf(node), ColOf(node), nodeDir);
                    if (CellOf(node) == startCell) return true;
                    parentCell = CellOf(node) - step[nodeDir];
                    parentDir = ParentDirOf(node);
                }
            }
            kidNode[kids] =
                common | static_cast<uint64_t>(cell) | static_cast<uint64_t>(curRow + kStepRow[d]) << 16 |
                static_cast<uint64_t>(curCol + kStepCol[d]) << 24 | static_cast<uint64_t>(f) << 40 |
                static_cast<uint64_t>(curTurn + (d != curDir ? 1 : 0)) << 48 |
                static_cast<uint64_t>(d + 1) << 50;
            kidCell[kids] = &on;
            (isHigh ? high : low) = kids;
            ++kids;
        }
        count += kids;

        // The pick: the newest open node of the least f. When that is a child just made, it goes
        // straight on without ever entering the open lists.
        int picked = low;
        if (picked < 0 && top[curF] < 0) picked = high;
        for (int k = 0; k < kids; ++k) {
            if (k == picked) continue;
            const int index = firstKid + k;
            const int f = FOf(kidNode[k]);
            Slot& slot = slots[index];
            slot.node = kidNode[k] | kOpen;
            slot.nextInBucket = top[f];
            top[f] = index;
            slot.nextOnCell = -1;
            CellNodes& on = *kidCell[k];
            if (on.head < 0) {
                on.head = index;
            } else {
                slots[on.tail].nextOnCell = index;
            }
            on.tail = index;
            maxF = std::max(maxF, f);
        }
        if (picked >= 0) {
            current = firstKid + picked;
            cur = kidNode[picked];
            slots[current].node = cur;
            continue;
        }
        int f = curF;
        while (f <= maxF && top[f] < 0) f += 2;
        if (f > maxF) {
            minF_ = curF;
            maxF_ = maxF;
            return false;
        }
        current = top[f];
        top[f] = slots[current].nextInBucket;
        cur = slots[current].node & ~kOpen;
        slots[current].node = cur;
    }
}

}  // namespace volix
