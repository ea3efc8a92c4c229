/*
 * Times the board's path search against a plain reference check on the same 13 by 12 boards, for
 * single pairs and for whole listings. A BenchBoard holds the pieces and the plain check's grid,
 * and Apply copies it into the one SachunsungAI instance the search benchmarks share, so a board
 * has to be applied once it is complete and before its first search. Those benchmarks search
 * untimed first, read the allocation counter and then enter the timed loop; the growth divided by
 * the iterations is the reported rate. The plain benchmarks read their own grid and need no Apply.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <optional>
#include <random>
#include <vector>

#include "../../tests/board/PathCheck.h"
#include "board/MoveListing.h"
#include "board/SachunsungAI.h"

#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts heap allocations so each benchmark can report allocations per search once warm.
static std::atomic<long> g_allocations{0};
// Replaces the global operator for the whole program, so setup and library allocations count too
// and only the difference between two readings is useful. Relaxed order is enough because nothing
// but the number itself is read. A size of 0 asks for 1 byte, since malloc(0) may return null and
// would pass for a failure.
void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Goes through the single-object form, so an array is counted once.
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
// The compiler may pick the sized form, which must also end in free because the memory came from
// malloc.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace volix {
namespace {

using test::Piece;

// A board of pieces with the search grid and the plain check kept in step.
struct BenchBoard {
    std::optional<Piece> cells[13][12];
    test::PlainCheck plain;

    BenchBoard() { plain.empty.assign(156, true); }
    // Writes both grids, which must agree or the two checks would answer for different boards. Row
    // 2, column 7 sets plain entry 2 * 12 + 7 = 31 to false.
    void Put(int r, int c, int face) {
        cells[r][c] = Piece{face, 0, true};
        plain.empty[r * 12 + c] = false;
    }
    // Sets free cells as well as taken ones, so nothing of the board applied before stays in the
    // shared instance.
    void Apply(SachunsungAI& ai) const {
        ai.InitMapSize(13, 12);
        for (int r = 0; r < 13; ++r)
            for (int c = 0; c < 12; ++c) ai.SetMoveAble(r, c, !cells[r][c]);
    }
    // Null for an empty cell, otherwise a pointer into this board that must not outlive it.
    const Piece* operator()(int r, int c) const { return cells[r][c] ? &*cells[r][c] : nullptr; }
};

// Any character but '.' becomes a piece of face 1. Needs 13 rows of at least 12 characters, which
// are not checked.
BenchBoard FromRows(const std::vector<const char*>& rows) {
    BenchBoard board;
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 12; ++c)
            if (rows[r][c] != '.') board.Put(r, c, 1);
    return board;
}

// The pair (2,3) and (2,7) is blocked along its own row and joins through the gap in row 1: one
// step up, four across, one down, so 6 steps in three segments.
const std::vector<const char*> kWorkedExample = {
    "############", "##.......###", "############", "############", "############",
    "############", "############", "############", "############", "############",
    "############", "############", "############",
};

// Up the left column, along the top row and down the right column: 35 steps, three segments.
const std::vector<const char*> kLongPath = {
    "............", ".##########.", ".##########.", ".##########.", ".##########.",
    ".##########.", ".##########.", ".##########.", ".##########.", ".##########.",
    ".##########.", ".##########.", "############",
};

struct PairCase {
    const std::vector<const char*>* rows;
    int sr, sc, er, ec;
};

// The index is the benchmark argument; PairFor sends every argument from 2 up to the refused pair,
// so a new entry here needs its limit raised too.
const PairCase kPairs[] = {
    {&kWorkedExample, 2, 3, 2, 7},
    {&kLongPath, 12, 0, 12, 11},
};

BenchBoard ListingBoard(int kind);

// The refused pair: on the half-empty listing board, the refused pair whose search expands most.
struct RefusedPair {
    BenchBoard board;
    int sr = 0, sc = 0, er = 0, ec = 0;
};
// The choice is made once, on the first call, and leaves its own board applied to the shared
// instance. A caller must therefore apply its board after this call, as BM_FindPath does.
const RefusedPair& Refused() {
    static const RefusedPair refused = [] {
        RefusedPair best;
        best.board = ListingBoard(2);
        SachunsungAI& ai = SachunsungAI::GetInstance();
        best.board.Apply(ai);
        size_t mostWork = 0;
        // Cells are numbered row by row, so 31 is row 2, column 7. Starting b after a visits each
        // unordered pair once: 156 * 155 / 2 = 12090 pairs.
        for (int a = 0; a < 156; ++a)
            for (int b = a + 1; b < 156; ++b) {
                if (!best.board(a / 12, a % 12) || !best.board(b / 12, b % 12)) continue;
                if (best.board.plain.Joinable(a / 12, a % 12, b / 12, b % 12)) continue;
                ai.FindPath(a / 12, a % 12, b / 12, b % 12, nullptr);
                // A failed search forgets its lists, so measure the work by a second run's time proxy:
                // the number of walkable cells around the two ends.
                size_t work = 0;
                for (int r = 0; r < 13; ++r)
                    for (int c = 0; c < 12; ++c) work += !best.board(r, c) && (r == a / 12 || c == a % 12);
                if (work > mostWork) {
                    mostWork = work;
                    best.sr = a / 12, best.sc = a % 12, best.er = b / 12, best.ec = b % 12;
                }
            }
        return best;
    }();
    return refused;
}

PairCase PairFor(int which, BenchBoard& board) {
    if (which < 2) {
        board = FromRows(*kPairs[which].rows);
        return kPairs[which];
    }
    const RefusedPair& refused = Refused();
    board = refused.board;
    return {nullptr, refused.sr, refused.sc, refused.er, refused.ec};
}

void BM_FindPath(benchmark::State& state) {
    BenchBoard board;
    const PairCase pair = PairFor(static_cast<int>(state.range(0)), board);
    SachunsungAI& ai = SachunsungAI::GetInstance();
    board.Apply(ai);
    std::vector<Coord> path;
    // The longest path here has 35 steps, so 64 places keep the vector from growing inside the
    // timed loop.
    path.reserve(64);
    // Lets the search's own buffers grow before the counter is read, so the rate shows the warm
    // state.
    bool found = ai.FindPath(pair.sr, pair.sc, pair.er, pair.ec, &path);
    const long before = g_allocations.load();
    for (auto _ : state) {
        found = ai.FindPath(pair.sr, pair.sc, pair.er, pair.ec, &path);
        benchmark::DoNotOptimize(found);
    }
    // Shows as 1 or 0, so a case that gives the wrong answer is visible beside its time.
    state.counters["found"] = found;
    state.counters["allocs_per_search"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindPath)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"worked_long_refused"});

void BM_PlainCheck(benchmark::State& state) {
    BenchBoard board;
    const PairCase pair = PairFor(static_cast<int>(state.range(0)), board);
    for (auto _ : state) {
        bool found = board.plain.Joinable(pair.sr, pair.sc, pair.er, pair.ec);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_PlainCheck)->Arg(0)->Arg(1)->Arg(2)->ArgNames({"worked_long_refused"});

// Full board of 3 or 20 faces, or a half-empty board of 20 faces, dealt from a fixed seed.
BenchBoard ListingBoard(int kind) {
    // The fixed seed gives each run of a build the same boards, also when the library calls a
    // benchmark again to settle its iteration count.
    std::mt19937 rng(1234);
    BenchBoard board;
    const int faces = kind == 0 ? 3 : 20;
    std::vector<int> deal;
    // Deals faces in twos, so each has an even count: 3 faces get 52 tiles each; with 20, faces 1
    // to 18 get 8 tiles and the last two get 6.
    for (int i = 0; i < 156; ++i) deal.push_back(1 + (i / 2) % faces);
    std::shuffle(deal.begin(), deal.end(), rng);
    std::vector<int> cells(156);
    for (int i = 0; i < 156; ++i) cells[i] = i;
    std::shuffle(cells.begin(), cells.end(), rng);
    // The half board takes the first 78 of the shuffled cells and faces, so a face may be left
    // with an odd count there.
    const int count = kind == 2 ? 78 : 156;
    for (int i = 0; i < count; ++i) board.Put(cells[i] / 12, cells[i] % 12, deal[i]);
    return board;
}

void BM_CheckRemovableCount(benchmark::State& state) {
    BenchBoard board = ListingBoard(static_cast<int>(state.range(0)));
    SachunsungAI& ai = SachunsungAI::GetInstance();
    board.Apply(ai);
    std::vector<m_TileGuidePosition> pairs;
    // Enough for every same-face pair, joined or not: the 3-face board has the most, 3 * (52 * 51
    // / 2) = 3978.
    pairs.reserve(4096);
    PairListing result = ListJoinablePairs(board, ai, pairs);
    const long before = g_allocations.load();
    for (auto _ : state) {
        result = ListJoinablePairs(board, ai, pairs);
        benchmark::DoNotOptimize(result);
    }
    state.counters["pairs"] = result.count;
    state.counters["allocs_per_listing"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_CheckRemovableCount)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"full3_full20_half20"})
    ->Unit(benchmark::kMicrosecond);

// The same listing with the plain check in place of the search.
void BM_PlainListing(benchmark::State& state) {
    BenchBoard board = ListingBoard(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        int count = 0;
        for (int a = 0; a < 156; ++a) {
            const Piece* pa = board(a / 12, a % 12);
            if (pa == nullptr) continue;
            for (int b = a + 1; b < 156; ++b) {
                const Piece* pb = board(b / 12, b % 12);
                // Faces are compared first because that is far cheaper than a path check and rules
                // out most pairs on the 20-face boards.
                if (pb == nullptr || pb->m_nNo != pa->m_nNo) continue;
                count += board.plain.Joinable(a / 12, a % 12, b / 12, b % 12);
            }
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PlainListing)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->ArgNames({"full3_full20_half20"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace volix

namespace volix {
namespace {

// Every pair of tiles that a path joins on a listing board, whatever their faces: the per-pair cost of
// the search on the paths play really draws, one pair per iteration, next to the plain check. Both full
// boards hold the same cells, so one of them stands for both; on a full board only neighbours join.
struct JoinedPairs {
    BenchBoard board;
    std::vector<std::array<int, 4>> pairs;
};
// The plain check picks the pairs, so the search under test does not choose its own cases.
JoinedPairs JoinedOn(int kind) {
    JoinedPairs joined{ListingBoard(kind), {}};
    for (int a = 0; a < 156; ++a)
        for (int b = a + 1; b < 156; ++b)
            if (joined.board(a / 12, a % 12) && joined.board(b / 12, b % 12) &&
                joined.board.plain.Joinable(a / 12, a % 12, b / 12, b % 12))
                joined.pairs.push_back({a / 12, a % 12, b / 12, b % 12});
    return joined;
}

void BM_FindPathJoinedPairs(benchmark::State& state) {
    const JoinedPairs joined = JoinedOn(static_cast<int>(state.range(0)));
    SachunsungAI& ai = SachunsungAI::GetInstance();
    joined.board.Apply(ai);
    std::vector<Coord> path;
    path.reserve(64);
    // Searches every pair, not just the first, so the buffers have met the most demanding one
    // before counting starts.
    for (const auto& p : joined.pairs) ai.FindPath(p[0], p[1], p[2], p[3], &path);
    size_t next = 0;
    const long before = g_allocations.load();
    for (auto _ : state) {
        const auto& p = joined.pairs[next];
        // Walks the pairs in a circle, so the time is an average over them. The list must not be
        // empty, as the loop reads pairs[next] before any test.
        next = next + 1 == joined.pairs.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(ai.FindPath(p[0], p[1], p[2], p[3], &path));
    }
    state.counters["pairs"] = static_cast<double>(joined.pairs.size());
    state.counters["allocs_per_search"] =
        static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_FindPathJoinedPairs)->Arg(0)->Arg(2)->ArgNames({"full_half"});

void BM_PlainCheckJoinedPairs(benchmark::State& state) {
    const JoinedPairs joined = JoinedOn(static_cast<int>(state.range(0)));
    size_t next = 0;
    for (auto _ : state) {
        const auto& p = joined.pairs[next];
        next = next + 1 == joined.pairs.size() ? 0 : next + 1;
        benchmark::DoNotOptimize(joined.board.plain.Joinable(p[0], p[1], p[2], p[3]));
    }
    state.counters["pairs"] = static_cast<double>(joined.pairs.size());
}
BENCHMARK(BM_PlainCheckJoinedPairs)->Arg(0)->Arg(2)->ArgNames({"full_half"});

}  // namespace
}  // namespace volix
