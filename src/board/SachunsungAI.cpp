#include "board/SachunsungAI.h"

#include <algorithm>
#include <cstdlib>
#include <type_traits>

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

// Directions a node may try, by its turn and dir + 1 (bits 48-52 of the node): never straight back,
// and only straight on once three segments are used.
constexpr std::array<uint8_t, 20> kTried = [] {
    std::array<uint8_t, 20> tried{};
    for (int dir = -1; dir < 4; ++dir)
        for (int turn = 0; turn < 4; ++turn)
            tried[(dir + 1) * 4 + turn] = static_cast<uint8_t>(dir < 0    ? 0xF
                                                               : turn > 2 ? 1 << dir
                                                                          : 0xF & ~(1 << (dir ^ 2)));
    return tried;
}();
}  // namespace

SachunsungAI& SachunsungAI::GetInstance() {
    static SachunsungAI instance;
    return instance;
}

void SachunsungAI::InitMapSize(int row, int col) {
    m_nMaxRow = row;
    m_nMaxCol = col;
    stride_ = col + 2;
    const size_t cells = static_cast<size_t>(row + 2) * stride_;
    m_MapList.assign(cells, 0);
    for (int r = 0; r < row; ++r)
        for (int c = 0; c < col; ++c) SetMoveAble(r, c, true);
    cellNodes_.assign(cells, CellNodes{});
    stamp_ = 0;
    if (slots_.size() < kFirstSlots) {
        slots_.resize(kFirstSlots);
        closed_.resize(kFirstSlots);
    }
}

void SachunsungAI::SetMoveAble(int row, int col, bool able) {
    const int i = Index(row, col);
    uint8_t* map = m_MapList.data();
    // Each neighbour sees this cell in the step opposite to the one that leads to it.
    const uint8_t set = able ? 0xFF : 0;
    auto mark = [set](uint8_t& flags, uint8_t bit) {
        flags = static_cast<uint8_t>((flags & ~bit) | (bit & set));
    };
    mark(map[i], kSelf);
    mark(map[i - stride_], 1 << 2);
    mark(map[i + 1], 1 << 3);
    mark(map[i + stride_], 1 << 0);
    mark(map[i - 1], 1 << 1);
}

std::optional<std::vector<Coord>> SachunsungAI::FindPath(int sRow, int sCol, int eRow, int eCol) {
    std::vector<Coord> path;
    if (!FindPath(sRow, sCol, eRow, eCol, &path)) return std::nullopt;
    return path;
}

bool SachunsungAI::FindPath(int sRow, int sCol, int eRow, int eCol, std::vector<Coord>* out) {
    // Only the end cell is opened: no path of three segments comes back to its start, so the search
    // never asks whether the start cell is walkable. Both ends count as tiles afterwards.
    SetMoveAble(eRow, eCol, true);
    const bool found = Search(sRow, sCol, eRow, eCol, out);
    SetMoveAble(eRow, eCol, false);
    if (IsMoveAble(sRow, sCol)) SetMoveAble(sRow, sCol, false);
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
    const int stride = stride_;
    const int endCell = Index(eRow, eCol);
    const uint8_t* walk = m_MapList.data();
    CellNodes* cells = cellNodes_.data();
    int* top = bucketTop_.data();
    Slot* slots = slots_.data();
    int* closed = closed_.data();
    int capacity = static_cast<int>(slots_.size());
    // A step changes cell, row and col by fixed amounts, adds one to g and sets its dir: one addition
    // per child.
    const int stepCell[4] = {-stride, 1, stride, -1};
    const uint64_t stepNode[4] = {
        static_cast<uint64_t>(-stride + (int64_t{-1} << 16) + (int64_t{1} << 32) + (int64_t{1} << 50)),
        static_cast<uint64_t>(1 + (int64_t{1} << 24) + (int64_t{1} << 32) + (int64_t{2} << 50)),
        static_cast<uint64_t>(stride + (int64_t{1} << 16) + (int64_t{1} << 32) + (int64_t{3} << 50)),
        static_cast<uint64_t>(-1 + (int64_t{-1} << 24) + (int64_t{1} << 32) + (int64_t{4} << 50)),
    };
    constexpr uint64_t kKept = (uint64_t{1} << 50) - 1;  // cell, row, col, g, f and turn
    const uint64_t endRow = static_cast<uint64_t>(eRow) << 16;
    const uint64_t endCol = static_cast<uint64_t>(eCol) << 24;

    uint64_t cur = Pack(Index(sRow, sCol), sRow, sCol, 0, startH, 0, -1, -1);
    slots[0].node = cur;
    int current = 0;
    int count = 1;
    int closedCount = 0;
    // Every child has the f of its parent or two more, so f keeps the start's parity and the least f
    // of the open nodes never falls: it is the f of the node being expanded.
    int maxF = startH;
    int endDir = -1;

    // Room for a node's children before it is expanded.
    auto makeRoom = [&] {
        if (count + 4 <= capacity) return;
        Grow();
        slots = slots_.data();
        closed = closed_.data();
        capacity = static_cast<int>(slots_.size());
    };
    for (;;) {
        makeRoom();
        closed[closedCount++] = current;
        int p = CellOf(cur);
        const int curDir = DirOf(cur);
        int curF = FOf(cur);
        cells[p].lastParentDir[curDir + 1] = static_cast<int8_t>(ParentDirOf(cur));

        // The steps this node may take onto walkable cells, in the order tried.
        const unsigned straightTried = kTried[cur >> 48 & 0x1F];
        unsigned tried = straightTried & walk[p];
        if (curDir >= 0 && tried == 1u << curDir) {
            // Along a corridor, node after node: the one child goes straight on onto a cell this
            // search has not reached and, unless an open node of its parent's f waits, is picked and
            // expanded at once. Its turn and directions stay those of its parent.
            const int step = stepCell[curDir];
            const uint64_t stepped = stepNode[curDir] - (static_cast<uint64_t>(curDir + 1) << 50);
            const uint64_t endBits = curDir == 0 || curDir == 2 ? endRow : endCol;
            const uint64_t lineMask =
                curDir == 0 || curDir == 2 ? uint64_t{0xFF} << 16 : uint64_t{0xFF} << 24;
            const bool awayWhenBelow = curDir == 0 || curDir == 3;  // north and west: away while <= the end's
            if (ParentDirOf(cur) != curDir) {
                // The first child of the run gets the parent's dir once; after that a step keeps it.
                // Nothing reads the parent's dir of cur past this point.
                cur = (cur & ~(uint64_t{7} << 53)) | static_cast<uint64_t>(curDir + 1) << 53;
            }
            for (;;) {
                const int cell = p + step;
                const uint64_t line = cur & lineMask;
                const bool isHigh = awayWhenBelow ? line <= endBits : line >= endBits;
                CellNodes& on = cells[cell];
                if (on.stamp == stamp || cell == endCell || curF + 2 >= kMaxF || (isHigh && top[curF] >= 0))
                    break;
                on.stamp = stamp;
                on.head = -1;
                cur = cur + stepped + (static_cast<uint64_t>(isHigh) << 41);
                current = count++;
                slots[current].node = cur;
                makeRoom();
                closed[closedCount++] = current;
                p = cell;
                curF += isHigh ? 2 : 0;
                cells[p].lastParentDir[curDir + 1] = static_cast<int8_t>(curDir);
                tried = straightTried & walk[p];
                if (tried != 1u << curDir) break;
            }
        }
        // A child: the parent's cell, row, col, g, f and turn moved by its step, a new segment
        // counted, then its dir and the parent's dir.
        const uint64_t base = (cur & kKept) + (uint64_t{1} << 48) + (static_cast<uint64_t>(curDir + 1) << 53);
        const uint64_t rowBits = cur & (uint64_t{0xFF} << 16);
        const uint64_t colBits = cur & (uint64_t{0xFF} << 24);
        // The children, in the order made; the newest of f curF and of curF + 2 stay at hand.
        const int firstKid = count;
        int low = -1, high = -1;
        uint64_t lowNode = 0, highNode = 0;
        // One direction, written out for each so that its offsets are constants.
        auto tryStep = [&](auto direction) -> bool {
            constexpr int d = decltype(direction)::value;
            if (!(tried & (1u << d))) return false;
            const int cell = p + (d == 0 ? -stride : d == 1 ? 1 : d == 2 ? stride : -1);
            // A step away from the end cell adds one to h, a step towards it takes one off.
            const bool isHigh = d == 0   ? rowBits <= endRow
                                : d == 1 ? colBits >= endCol
                                : d == 2 ? rowBits >= endRow
                                         : colBits <= endCol;
            const int f = curF + (isHigh ? 2 : 0);
            CellNodes& on = cells[cell];
            if (on.stamp == stamp) {
                // The first open node on the cell, in list order, is the oldest still open.
                int i = on.head;
                while (i >= 0 && !(slots[i].node & kOpen)) i = slots[i].nextOnCell;
                on.head = i;
                if (i >= 0 && FOf(slots[i].node) < f) return false;
            } else {
                on.stamp = stamp;
                on.head = -1;
            }
            if (f >= kMaxF) return false;  // cannot happen on a board: g and h are bounded by its size
            if (cell == endCell) {
                endDir = d;
                return true;
            }
            const uint64_t node = base + stepNode[d] + (static_cast<uint64_t>(isHigh) << 41) -
                                  (d == curDir ? uint64_t{1} << 48 : 0);
            const int index = count++;
            slots[index].node = node;
            if (isHigh) {
                high = index;
                highNode = node;
            } else {
                low = index;
                lowNode = node;
            }
            return false;
        };
        if (tryStep(std::integral_constant<int, 0>{}) || tryStep(std::integral_constant<int, 1>{}) ||
            tryStep(std::integral_constant<int, 2>{}) || tryStep(std::integral_constant<int, 3>{}))
            break;

        // The pick: the newest open node of the least f. When that is a child just made, it goes
        // straight on without ever entering the open lists.
        int picked = low;
        uint64_t pickedNode = lowNode;
        if (picked < 0 && top[curF] < 0) {
            picked = high;
            pickedNode = highNode;
        }
        for (int index = firstKid; index < count; ++index) {
            if (index == picked) continue;
            Slot& slot = slots[index];
            const uint64_t node = slot.node | kOpen;
            slot.node = node;
            const int f = FOf(node);
            slot.nextInBucket = top[f];
            top[f] = index;
            slot.nextOnCell = -1;
            CellNodes& on = cells[CellOf(node)];
            if (on.head < 0) {
                on.head = index;
            } else {
                slots[on.tail].nextOnCell = index;
            }
            on.tail = index;
            maxF = std::max(maxF, f);
        }
        if (picked >= 0) {
            current = picked;
            cur = pickedNode;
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

    // A step onto the end cell keeps the least f and is the newest node of it, so the next pick
    // would take it: the search ends here.
    minF_ = FOf(cur);
    maxF_ = maxF;
    closedCount_ = closedCount;
    if (out == nullptr) return true;
    // Each step back takes the newest closed node matching the parent's cell and direction; that
    // node sits on the key's own cell and enters it by the key's own dir, so only its parent's dir
    // needs looking up. The path has at most one cell per expanded node and the end cell.
    out->resize(static_cast<size_t>(closedCount) + 2);
    Coord* const first = out->data();
    Coord* const last = first + closedCount + 2;
    Coord* at = first;
    *at++ = Coord(eRow, eCol, endDir);
    const int startCell = Index(sRow, sCol);
    int cell = CellOf(cur);
    int row = RowOf(cur);
    int col = ColOf(cur);
    int dir = DirOf(cur);
    auto finish = [&](bool found) {
        out->resize(found ? static_cast<size_t>(at - first) : 0);
        return found;
    };
    while (dir >= 0) {
        // One segment at a time: while the direction holds, the next cell back is known before its
        // entry is read, so the reads of a long segment overlap.
        const int segment = dir;
        const int backCell = stepCell[segment], backRow = kStepRow[segment], backCol = kStepCol[segment];
        int parentDir = segment;
        while (parentDir == segment) {
            if (at == last) return finish(false);
            *at++ = Coord(row, col, segment);
            if (cell == startCell) return finish(true);
            parentDir = cells[cell].lastParentDir[segment + 1];
            cell -= backCell;
            row -= backRow;
            col -= backCol;
        }
        dir = parentDir;
    }
    // Only the start cell is entered by no step.
    if (cell != startCell || at == last) return finish(false);
    *at++ = Coord(row, col, -1);
    return finish(true);
}

}  // namespace volix
