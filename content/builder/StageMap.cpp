/*
 * Builds stage boards backwards from an empty area and then proves them with a separate forward
 * search. GenerateBoard feeds one random sequence to repeated TryBuild attempts, which place pairs
 * from the last removal to the first, and it hands out a board only after SolveBoard has cleared
 * it too. Both directions, and CanJoin, rest on the same Reach flood, so they agree on which cells
 * can be joined. FormatMapText and ParseMapText carry a board to and from text. A cell is the
 * index row * 12 + column, and code -1 marks an empty one.
 */
#include "StageMap.h"

#include <algorithm>
#include <unordered_set>

#include "board/MapText.h"
#include "board/TileKinds.h"
#include "core/MapFields.h"

namespace volix::content {

namespace {

constexpr int kDr[4] = {-1, 0, 1, 0};
constexpr int kDc[4] = {0, 1, 0, -1};

bool IsFace(int code) {
    return TileKinds::IsFaceKind(code);
}
bool IsKey(int code) {
    return TileKinds::IsKnownKey(code);
}
bool IsLetter(int code) {
    return TileKinds::IsKnownLetter(code);
}
bool IsPairedSpecial(int code) {
    return TileKinds::IsSpecialKind(code);
}
bool IsRemovable(int code) {
    return IsFace(code) || IsPairedSpecial(code);
}

// Small deterministic generator: the same recipe gives the same board on every platform.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    std::uint64_t Next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // A limit of 0 or 1 gives 0 without drawing a number, so it leaves the sequence where it was.
    int Below(int n) { return n <= 1 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

template <typename T>
void Shuffle(std::vector<T>& v, Rng& rng) {
    // Fisher-Yates from the end. std::shuffle would not do, because its results for one generator
    // differ between standard libraries.
    for (int i = static_cast<int>(v.size()) - 1; i > 0; --i) std::swap(v[i], v[rng.Below(i + 1)]);
}

// Segments needed to reach each empty cell from `a` (99 past three), and the occupied cells met
// within three segments: the tiles `a` can be joined with.
std::vector<int> Reach(const std::array<bool, kCells>& blocked, int a, std::array<int, kCells>& dist) {
    dist.fill(99);
    std::array<bool, kCells> hit{};
    std::vector<int> out;
    // Every cell enters the queue at most once, so a fixed ring of 156 slots is enough.
    std::array<int, kCells> queue;
    int head = 0, tail = 0;
    queue[tail++] = a;
    dist[a] = 0;
    // Breadth first by segments: a cell at distance d sends a ray each way, and new cells on it
    // get d + 1. Straight lines from the start give 1, one turn gives 2 and two turns give 3.
    // Cells at 3 send no rays, which caps a path at three segments.
    while (head < tail) {
        int c = queue[head++];
        int d = dist[c];
        if (d >= 3) continue;
        for (int dir = 0; dir < 4; ++dir) {
            int r = c / kCols + kDr[dir], col = c % kCols + kDc[dir];
            while (r >= 0 && r < kRows && col >= 0 && col < kCols) {
                int n = r * kCols + col;
                // An occupied cell ends the ray and is reported once, while its distance stays 99.
                // The start is exempt because it may be occupied itself.
                if (n != a && blocked[n]) {
                    if (!hit[n]) {
                        hit[n] = true;
                        out.push_back(n);
                    }
                    break;
                }
                // A cell reached with fewer segments covers this direction with its own ray, so
                // going on gains nothing. A cell at exactly d + 1 must not stop the ray, as cells
                // behind it may still be unreached.
                if (dist[n] < d + 1) break;
                if (dist[n] > d + 1) {
                    dist[n] = d + 1;
                    queue[tail++] = n;
                }
                r += kDr[dir];
                col += kDc[dir];
            }
        }
    }
    return out;
}

std::vector<int> ReachableTiles(const std::array<bool, kCells>& blocked, int a) {
    std::array<int, kCells> dist;
    return Reach(blocked, a, dist);
}

// The board edge counts as closed, so a corner cell has at most 2 free sides.
int FreeNeighbours(const std::array<bool, kCells>& blocked, int c) {
    int n = 0;
    for (int dir = 0; dir < 4; ++dir) {
        int r = c / kCols + kDr[dir], col = c % kCols + kDc[dir];
        if (r >= 0 && r < kRows && col >= 0 && col < kCols && !blocked[r * kCols + col]) ++n;
    }
    return n;
}

// Depth-first search with backtracking, where codes_ is the board after the moves taken so far.
// The node count, visited boards and order are not reset, so one Solver serves one Run.
class Solver {
public:
    Solver(const BoardCodes& codes, int budget) : codes_(codes), budget_(budget) {}

    SolveResult Run() {
        SolveResult result;
        result.solved = Search();
        result.nodes = nodes_;
        if (result.solved) {
            // order_ is filled while the successful calls return, last pair first, hence the
            // reverse copy.
            result.order.assign(order_.rbegin(), order_.rend());
        } else {
            result.reason = nodes_ > budget_ ? "search budget spent" : "no order clears the board";
        }
        return result;
    }

private:
    struct Move {
        int a, b, rank;
    };

    bool Search() {
        // Past the budget the pending calls give up as well, and Run uses the same comparison to
        // tell a spent budget from an exhausted search.
        if (++nodes_ > budget_) return false;
        bool anyLeft = false;
        // Starts above the letter codes and drops to the lowest one still on the board, the only
        // letter that may be played now.
        int letter = 10000;
        for (int c : codes_) {
            if (IsRemovable(c)) anyLeft = true;
            if (IsLetter(c)) letter = std::min(letter, c);
        }
        if (!anyLeft) return true;
        // A board seen before has already failed, since success would have ended the search. The
        // same removals in another order lead back to the same board, so this saves repeated work.
        if (!visited_.insert(Hash()).second) return false;

        std::array<bool, kCells> blocked;
        for (int i = 0; i < kCells; ++i) blocked[i] = codes_[i] != -1;
        std::vector<Move> moves;
        for (int a = 0; a < kCells; ++a) {
            int ca = codes_[a];
            if (!IsRemovable(ca) || (IsLetter(ca) && ca != letter)) continue;
            for (int b : ReachableTiles(blocked, a)) {
                // A pair can be found from both of its ends; only the find from the lower index is
                // kept.
                if (b <= a) continue;
                int cb = codes_[b];
                bool pairs = IsFace(ca) ? IsFace(cb) : cb == ca;
                if (!pairs) continue;
                // Keys and letters first: they open the board; then the pair with fewest free sides.
                int rank = IsKey(ca) ? 0 : IsLetter(ca) ? 1 : IsPairedSpecial(ca) ? 2 : 3;
                // Free sides add up to 8 at most, below 16, so the kind decides first: a key pair
                // with 2 + 3 free sides ranks 5, a face pair with 0 + 1 ranks 49.
                moves.push_back({a, b, rank * 16 + FreeNeighbours(blocked, a) + FreeNeighbours(blocked, b)});
            }
        }
        // Stable, so that moves of equal rank keep the order in which they were found and the
        // search is repeatable.
        std::stable_sort(moves.begin(), moves.end(),
                         [](const Move& x, const Move& y) { return x.rank < y.rank; });
        for (const Move& m : moves) {
            // The whole board is saved because a key match clears more than its two cells.
            BoardCodes saved = codes_;
            Apply(m.a, m.b);
            if (Search()) {
                order_.push_back({m.a, m.b});
                return true;
            }
            codes_ = saved;
            if (nodes_ > budget_) return false;
        }
        return false;
    }

    void Apply(int a, int b) {
        int code = codes_[a];
        codes_[a] = -1;
        codes_[b] = -1;
        // Matching two keys of code 500 also clears the locks of code 400 and any further 500 on
        // the board.
        if (IsKey(code)) {
            for (int& c : codes_)
                if (c == code || c == code - 100) c = -1;
        }
    }

    std::uint64_t Hash() const {
        std::uint64_t h = 1469598103934665603ull;
        // Adding 2 turns the empty code -1 into 1 before the cast to unsigned.
        for (int c : codes_) h = (h ^ static_cast<std::uint64_t>(c + 2)) * 1099511628211ull;
        return h;
    }

    BoardCodes codes_;
    int budget_;
    int nodes_ = 0;
    std::unordered_set<std::uint64_t> visited_;
    std::vector<std::pair<int, int>> order_;
};

enum class Tag { kFace, kKey, kLetter, kBowl, kBomb, kGerm };

struct Slot {
    Tag tag = Tag::kFace;
    int code = 0;
};

// Makes one attempt and returns nullopt as soon as something does not fit. The numbers drawn stay
// spent, so a repeated call with the same rng continues the sequence.
std::optional<GeneratedBoard> TryBuild(const StageRecipe& recipe, int pairs, Rng& rng) {
    const int lockCount = recipe.lockKinds * recipe.locksPerKind;
    const int cellsNeeded = 2 * pairs + recipe.stones + recipe.walls + lockCount;
    const int maxRows = std::clamp(recipe.maxRows, 3, kRows), maxCols = std::clamp(recipe.maxCols, 4, kCols);
    int width = maxCols;
    // Aims at a quarter more cells than needed, rounded up to whole rows. For 20 pairs alone, 40
    // cells become 50, which is 5 rows of 10. For 4 pairs, the minimum of 3 rows leaves room to
    // spare, and the width then shrinks in steps of two from 10 to 4.
    int height = std::clamp((cellsNeeded * 5 / 4 + width - 1) / width, 3, maxRows);
    if (height * width < cellsNeeded) return std::nullopt;
    while (width > 4 && height * (width - 2) >= cellsNeeded * 5 / 4) width -= 2;
    const int r0 = (kRows - height) / 2, c0 = (kCols - width) / 2;

    // The area, thinned symmetrically down to the cells needed.
    std::vector<int> area;
    for (int r = r0; r < r0 + height; ++r)
        for (int c = c0; c < c0 + width; ++c) area.push_back(r * kCols + c);
    std::vector<bool> inMask(kCells, false);
    for (int c : area) inMask[c] = true;
    int extra = static_cast<int>(area.size()) - cellsNeeded;
    std::vector<int> leftHalf;
    for (int c : area)
        if (c % kCols < c0 + width / 2) leftHalf.push_back(c);
    Shuffle(leftHalf, rng);
    for (int c : leftHalf) {
        if (extra < 2) break;
        // Reflects the column within the area: with c0 = 1 and width 10, column 1 goes with column
        // 10. Dropping both keeps the outline symmetric.
        int mirror = (c / kCols) * kCols + (2 * c0 + width - 1 - c % kCols);
        inMask[c] = inMask[mirror] = false;
        extra -= 2;
    }
    // An odd surplus cannot be dropped in twos, so the first cell left, from the top, goes alone.
    if (extra == 1) {
        for (int c : area)
            if (inMask[c]) {
                inMask[c] = false;
                break;
            }
    }
    std::vector<int> maskCells;
    for (int c = 0; c < kCells; ++c)
        if (inMask[c]) maskCells.push_back(c);
    Shuffle(maskCells, rng);

    BoardCodes codes;
    codes.fill(-1);
    std::array<bool, kCells> blocked{};
    size_t next = 0;
    // next walks once through the shuffled cells and deals them to stones, walls, locks and
    // finally pairs, so no cell is given out twice.
    for (int i = 0; i < recipe.stones; ++i, ++next) codes[maskCells[next]] = 100;
    for (int i = 0; i < recipe.walls; ++i, ++next) codes[maskCells[next]] = 101;
    // Stones and walls stand throughout play and block from the first step. Lock cells are set
    // aside but stay open until their key pair is placed.
    for (size_t i = 0; i < next; ++i) blocked[maskCells[i]] = true;
    std::vector<int> lockKindCodes = {400, 401, 402, 403};
    Shuffle(lockKindCodes, rng);
    lockKindCodes.resize(std::clamp(recipe.lockKinds, 0, 4));
    std::vector<std::vector<int>> lockCells(lockKindCodes.size());
    for (size_t k = 0; k < lockKindCodes.size(); ++k)
        for (int i = 0; i < recipe.locksPerKind; ++i, ++next) lockCells[k].push_back(maskCells[next]);
    std::vector<int> remaining(maskCells.begin() + static_cast<long>(next), maskCells.end());

    // Which reverse step places which kind of pair. Later reverse steps are removed earlier.
    std::vector<Slot> slots(pairs);
    std::vector<int> free(pairs);
    for (int i = 0; i < pairs; ++i) free[i] = i;
    Shuffle(free, rng);
    // Hands out a random unused step not below minStep, or -1 when there is none. Each step is
    // given once.
    auto take = [&](int minStep) -> int {
        for (size_t i = 0; i < free.size(); ++i)
            if (free[i] >= minStep) {
                int s = free[i];
                free.erase(free.begin() + static_cast<long>(i));
                return s;
            }
        return -1;
    };
    for (size_t k = 0; k < lockKindCodes.size(); ++k) {
        // Keys come from the upper half of the steps, so they are removed in the first half of
        // play: with 20 pairs, steps 10 to 19 are the first ten removals. They choose first,
        // before other kinds can use up those steps.
        int s = take(pairs / 2);
        if (s < 0) return std::nullopt;
        slots[s] = {Tag::kKey, lockKindCodes[k] + 100};
    }
    if (recipe.letters > 0) {
        // The letter goal is read from 600 on, so a stage's letters always run from 600.
        std::vector<int> letterCodes;
        for (int i = std::clamp(recipe.letters, 2, 5) - 1; i >= 0; --i) letterCodes.push_back(600 + i);
        std::vector<int> steps;
        for (size_t i = 0; i < letterCodes.size(); ++i) {
            int s = take(0);
            if (s < 0) return std::nullopt;
            steps.push_back(s);
        }
        std::sort(steps.begin(), steps.end());
        // Codes run downwards while steps run upwards. With three letters the lowest step gets 602
        // and the highest 600, so play, which goes from high steps to low, meets 600 first.
        for (size_t i = 0; i < steps.size(); ++i) slots[steps[i]] = {Tag::kLetter, letterCodes[i]};
    }
    auto placeKind = [&](int count, Tag tag, int base) {
        for (int i = 0; i < count; ++i) {
            int s = take(0);
            if (s < 0) return false;
            slots[s] = {tag, base + rng.Below(4)};
        }
        return true;
    };
    if (!placeKind(recipe.bowlPairs, Tag::kBowl, 700) || !placeKind(recipe.bombPairs, Tag::kBomb, 800) ||
        !placeKind(recipe.germPairs, Tag::kGerm, 900))
        return std::nullopt;

    GeneratedBoard board;
    std::vector<std::pair<int, int>> built;
    for (int step = 0; step < pairs; ++step) {
        const Slot& slot = slots[step];
        // The locks go up before the key pair is placed, because they still stand when that pair
        // is removed. Its path must therefore avoid them.
        if (slot.tag == Tag::kKey) {
            // From here back to the start of play the locks of this kind stand on the board.
            for (size_t k = 0; k < lockKindCodes.size(); ++k)
                if (lockKindCodes[k] + 100 == slot.code)
                    for (int c : lockCells[k]) {
                        blocked[c] = true;
                        codes[c] = lockKindCodes[k];
                    }
        }
        // Most enclosed cells first, so that no empty cell is walled in before it gets a partner.
        std::vector<std::pair<int, int>> order;
        // The random part stays below 64, so it only breaks ties: one free side weighs 64 to 127,
        // two weigh 128 to 191.
        for (int c : remaining) order.push_back({FreeNeighbours(blocked, c) * 64 + rng.Below(64), c});
        std::sort(order.begin(), order.end());
        bool placed = false;
        for (const auto& [weight, a] : order) {
            std::array<int, kCells> dist;
            Reach(blocked, a, dist);
            std::vector<int> partners;
            // At this step, blocked holds what still stands when this pair is removed in play.
            // Cells of pairs yet to be placed are empty by then, so a path may cross them. This is
            // what makes the reversed order playable.
            for (int b : remaining)
                if (b != a && dist[b] <= 3) partners.push_back(b);
            if (partners.empty()) continue;
            std::sort(partners.begin(), partners.end(),
                      [&](int x, int y) { return FreeNeighbours(blocked, x) < FreeNeighbours(blocked, y); });
            // A random pick among the three most enclosed partners varies the boards while still
            // using up tight cells early.
            int b = partners[rng.Below(std::min<int>(3, static_cast<int>(partners.size())))];
            blocked[a] = blocked[b] = true;
            int code = slot.tag == Tag::kFace ? 0 : slot.code;
            codes[a] = codes[b] = code;
            remaining.erase(std::find(remaining.begin(), remaining.end(), a));
            remaining.erase(std::find(remaining.begin(), remaining.end(), b));
            built.push_back({a, b});
            placed = true;
            break;
        }
        if (!placed) return std::nullopt;
    }

    // Ice, question and blind tiles are face tiles in another dress; the order above still holds.
    std::vector<int> faces;
    for (int c = 0; c < kCells; ++c)
        if (codes[c] == 0) faces.push_back(c);
    Shuffle(faces, rng);
    size_t f = 0;
    // The counts are single tiles, not pairs, and may be odd, since face tiles pair across their
    // kinds. Each loop ends early when the faces run out.
    for (int i = 0; i < recipe.ice && f < faces.size(); ++i) codes[faces[f++]] = 200;
    for (int i = 0; i < recipe.question && f < faces.size(); ++i) codes[faces[f++]] = 300;
    for (int i = 0; i < recipe.blind && f < faces.size(); ++i) codes[faces[f++]] = 1000;

    board.codes = codes;
    board.pairs = pairs;
    board.removalOrder.assign(built.rbegin(), built.rend());
    return board;
}

}  // namespace

const std::vector<int>& AllTileCodes() {
    static const std::vector<int> codes = {-1,  0,   100, 101, 200, 300, 400, 401, 402, 403, 500,
                                           501, 502, 503, 600, 601, 602, 603, 604, 700, 701, 702,
                                           703, 800, 801, 802, 803, 900, 901, 902, 903, 1000};
    return codes;
}

std::string FormatMapText(const std::string& header, const BoardCodes& codes) {
    std::string text = header;
    for (int r = 0; r < kRows; ++r) {
        // The line feed goes before each row, so the text ends without one. A header with its own
        // line feed would break reading, as only one line is skipped.
        text += '\n';
        for (int c = 0; c < kCols; ++c) {
            if (c) text += ',';
            text += std::to_string(codes[r * kCols + c]);
        }
    }
    return text;
}

std::optional<BoardCodes> ParseMapText(const std::string& text, std::string* error) {
    const auto fields = MapFields(text);
    BoardCodes codes;
    // Fields past the 156th are ignored. The array starts unset and is returned only after each
    // cell has been filled.
    for (int i = 0; i < kCells; ++i) {
        if (i >= static_cast<int>(fields.size())) {
            if (error) *error = "the map has " + std::to_string(fields.size()) + " codes, 156 needed";
            return std::nullopt;
        }
        int value = 0;
        if (!MapText::ParseCode(fields[i], value)) {
            if (error) *error = "code " + std::to_string(i) + " (\"" + fields[i] + "\") is not an integer";
            return std::nullopt;
        }
        // The board would leave an unknown code empty; in our own maps it is a typing slip.
        if (value != -1 && !TileKinds::IsKnownKind(value)) {
            if (error)
                *error = "code " + std::to_string(i) + " is " + std::to_string(value) + ", not a tile kind";
            return std::nullopt;
        }
        codes[i] = value;
    }
    return codes;
}

bool CanJoin(const std::array<bool, kCells>& blocked, int a, int b) {
    if (a == b || a < 0 || b < 0 || a >= kCells || b >= kCells) return false;
    std::array<bool, kCells> probe = blocked;
    // Marking b as occupied makes Reach report it as a hit, whatever its state in blocked.
    probe[b] = true;
    auto hits = ReachableTiles(probe, a);
    return std::find(hits.begin(), hits.end(), b) != hits.end();
}

SolveResult SolveBoard(const BoardCodes& codes, int nodeBudget) {
    // Room for codes 0 to 1000; the kind test keeps -1 from being used as an index.
    std::array<int, 1001> counts{};
    for (int c : codes)
        if (IsPairedSpecial(c)) ++counts[c];
    // The counts are checked before the search, so an impossible board gets an exact reason and
    // costs no nodes.
    for (int c = 500; c <= 903; ++c)
        if (counts[c] % 2 != 0) {
            SolveResult r;
            r.reason = "code " + std::to_string(c) + " appears an odd number of times";
            return r;
        }
    for (int c = 600; c <= 604; ++c)
        if (counts[c] > 2) {
            SolveResult r;
            r.reason = "letter " + std::to_string(c) + " appears more than twice";
            return r;
        }
    int faces = 0;
    for (int c : codes)
        if (IsFace(c)) ++faces;
    if (faces % 2 != 0) {
        SolveResult r;
        r.reason = "an odd number of face tiles";
        return r;
    }
    return Solver(codes, nodeBudget).Run();
}

std::optional<GeneratedBoard> GenerateBoard(const StageRecipe& recipe, std::string* error) {
    Rng rng(recipe.seed);
    StageRecipe r = recipe;
    int pairs = recipe.pairs;
    // The random sequence runs on between attempts, so each tries something new while the seed
    // fixes the whole series. For 20 pairs, attempt 8 asks for 19 and attempt 80 for 10; attempt
    // 88 would ask for 9, below half, and ends the loop.
    for (int attempt = 0; attempt < 160; ++attempt) {
        // A crowded recipe gives up a pair at a time, and past a few pairs its stones and walls.
        if (attempt > 0 && attempt % 8 == 0) --pairs;
        if (attempt == 40) r.stones = r.walls = 0;
        if (pairs < std::max(2, recipe.pairs / 2)) break;
        auto board = TryBuild(r, pairs, rng);
        if (!board) continue;
        // A board the solver cannot clear within its default budget is dropped as well, even
        // though it was built with a removal order.
        if (!SolveBoard(board->codes).solved) continue;
        return board;
    }
    if (error) *error = "no solvable board fits the recipe of seed " + std::to_string(recipe.seed);
    return std::nullopt;
}

}  // namespace volix::content
