#include "board/SachunsungAI.h"

#include <algorithm>
#include <cstdlib>

namespace volix {
namespace {
constexpr int kStepRow[4] = {-1, 0, 1, 0};
constexpr int kStepCol[4] = {0, 1, 0, -1};
}  // namespace

SachunsungAI& SachunsungAI::GetInstance() {
    static SachunsungAI instance;
    return instance;
}

void SachunsungAI::InitMapSize(int row, int col) {
    m_nMaxRow = row;
    m_nMaxCol = col;
    m_MapList.assign(static_cast<size_t>(row) * col, 1);
    cellHead_.assign(m_MapList.size(), -1);
    cellTail_.assign(m_MapList.size(), -1);
    cellStamp_.assign(m_MapList.size(), 0);
    lastClosed_.assign(m_MapList.size() * 5, -1);
    lastClosedStamp_.assign(m_MapList.size() * 5, 0);
    stamp_ = 0;
    if (slots_.size() < 1024) slots_.resize(1024);
    if (closed_.size() < 1024) closed_.resize(1024);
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
    if (!found) {
        slotCount_ = 0;
        closedCount_ = 0;
    }
    return found;
}

std::vector<Node> SachunsungAI::ClosedNodes() const {
    std::vector<Node> result;
    for (int i = 0; i < closedCount_; ++i) result.push_back(slots_[closed_[i]].node);
    return result;
}

int SachunsungAI::AddNode(const Node& node) {
    const int index = slotCount_++;
    if (index >= static_cast<int>(slots_.size())) slots_.resize(slots_.size() * 2);
    Slot& slot = slots_[index];
    slot.node = node;
    slot.open = true;
    slot.nextOnCell = -1;
    // Open nodes of one f form a stack: the newest is the one the pick rule takes first.
    slot.nextInBucket = bucketTop_[node.f];
    bucketTop_[node.f] = index;
    if (node.f > maxF_) maxF_ = node.f;
    const int cell = Index(node.row, node.col);
    if (cellStamp_[cell] != stamp_) {
        cellStamp_[cell] = stamp_;
        cellTail_[cell] = -1;
    }
    if (cellTail_[cell] < 0) {
        cellHead_[cell] = index;
    } else {
        slots_[cellTail_[cell]].nextOnCell = index;
    }
    cellTail_[cell] = index;
    ++openCount_;
    return index;
}

void SachunsungAI::Close(int index) {
    if (closedCount_ >= static_cast<int>(closed_.size())) closed_.resize(closed_.size() * 2);
    closed_[closedCount_++] = index;
    const Node& node = slots_[index].node;
    const int key = Index(node.row, node.col) * 5 + node.dir + 1;
    lastClosed_[key] = index;
    lastClosedStamp_[key] = stamp_;
}

int SachunsungAI::OldestOpenOnCell(int cell) {
    if (cellStamp_[cell] != stamp_) return -1;
    int index = cellHead_[cell];
    while (index >= 0 && !slots_[index].open) index = slots_[index].nextOnCell;
    cellHead_[cell] = index;
    if (index < 0) cellTail_[cell] = -1;
    return index;
}

int SachunsungAI::PickOpen() {
    // Children never have a smaller f than the node just expanded, so the least f only grows.
    while (minF_ <= maxF_ && bucketTop_[minF_] < 0) ++minF_;
    return bucketTop_[minF_];
}

bool SachunsungAI::Search(int sRow, int sCol, int eRow, int eCol, std::vector<Coord>* out) {
    slotCount_ = 0;
    closedCount_ = 0;
    for (int f = minF_; f <= maxF_; ++f) bucketTop_[f] = -1;
    if (++stamp_ == 0) {
        std::fill(cellStamp_.begin(), cellStamp_.end(), 0);
        std::fill(lastClosedStamp_.begin(), lastClosedStamp_.end(), 0);
        stamp_ = 1;
    }
    minF_ = 0;
    maxF_ = 0;
    openCount_ = 0;

    Node start;
    start.row = sRow;
    start.col = sCol;
    start.h = std::abs(sRow - eRow) + std::abs(sCol - eCol);
    start.f = start.h;
    slots_[0].node = start;
    slots_[0].open = false;
    slots_[0].nextInBucket = slots_[0].nextOnCell = -1;
    slotCount_ = 1;
    int current = 0;

    for (;;) {
        Close(current);
        const Node cur = slots_[current].node;
        for (int d = 0; d < 4; ++d) {
            if (d != cur.dir && cur.turn > 2) continue;
            const int row = cur.row + kStepRow[d];
            const int col = cur.col + kStepCol[d];
            if (row < 0 || col < 0 || row >= m_nMaxRow || col >= m_nMaxCol) continue;
            const int cell = Index(row, col);
            if (!m_MapList[cell]) continue;
            if (row == cur.parent_row && col == cur.parent_col) continue;
            const int h = std::abs(row - eRow) + std::abs(col - eCol);
            const int f = cur.g + 1 + h;
            const int existing = OldestOpenOnCell(cell);
            if (existing >= 0 && slots_[existing].node.f < f) continue;
            if (f >= kMaxF) continue;  // cannot happen on a board: g and h are bounded by its size
            Node child;
            child.row = row;
            child.col = col;
            child.g = cur.g + 1;
            child.h = h;
            child.f = f;
            child.parent_row = cur.row;
            child.parent_col = cur.col;
            child.parent_dir = cur.dir;
            child.dir = d;
            child.turn = cur.turn + (d != cur.dir ? 1 : 0);
            AddNode(child);
        }
        if (openCount_ == 0) return false;
        const int picked = PickOpen();
        Slot& slot = slots_[picked];
        if (slot.node.row == eRow && slot.node.col == eCol) return Rebuild(picked, sRow, sCol, out);
        bucketTop_[slot.node.f] = slot.nextInBucket;
        slot.open = false;
        --openCount_;
        current = picked;
    }
}

bool SachunsungAI::Rebuild(int endIndex, int sRow, int sCol, std::vector<Coord>* out) const {
    if (out == nullptr) return true;
    out->clear();
    const Node* node = &slots_[endIndex].node;
    out->emplace_back(node->row, node->col, node->dir);
    // Each step back takes the newest closed node matching the parent's cell and direction.
    int guard = closedCount_ + 1;
    while (!(node->row == sRow && node->col == sCol)) {
        const int key = Index(node->parent_row, node->parent_col) * 5 + node->parent_dir + 1;
        if (node->parent_row < 0 || lastClosedStamp_[key] != stamp_ || guard-- == 0) {
            out->clear();
            return false;
        }
        node = &slots_[lastClosed_[key]].node;
        out->emplace_back(node->row, node->col, node->dir);
    }
    return true;
}

}  // namespace volix
