#pragma once

// Stage boards of the sample content: the map text format, an exact three-segment path test,
// a solver that proves a board can be cleared, and the seeded generator that builds boards
// backwards so that they always can.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace volix::content {

inline constexpr int kRows = 13;
inline constexpr int kCols = 12;
inline constexpr int kCells = kRows * kCols;

using BoardCodes = std::array<int, kCells>;

// Map text: a header line, then the 156 codes twelve to a line, lines joined by line feeds.
std::string FormatMapText(const std::string& header, const BoardCodes& codes);
// Reads a map text the way the client does (line 0 skipped, pieces split at commas); none when
// fewer than 156 codes parse, with the reason in `error`.
std::optional<BoardCodes> ParseMapText(const std::string& text, std::string* error = nullptr);

// True when a and b (cell indexes) can be joined by at most three straight segments through
// cells where `blocked` is false; the two end cells themselves are not looked at.
bool CanJoin(const std::array<bool, kCells>& blocked, int a, int b);

struct SolveResult {
    bool solved = false;
    std::vector<std::pair<int, int>> order;  // the pairs of cells, in removal order
    int nodes = 0;                           // search nodes spent
    std::string reason;                      // why not, when not solved
};

// Searches for an order that clears the board. Face tiles (basic, ice, question, blind) can be
// given any arrangement of the dealt faces, so any two of them may pair; special pieces pair
// only with their own code, letters go in code order, a key pair opens the locks of its kind,
// and stones and walls stay. A germ pair counts as cleared by its first match.
SolveResult SolveBoard(const BoardCodes& codes, int nodeBudget = 200000);

// Every code a stage map may hold (the kind table of the board).
const std::vector<int>& AllTileCodes();

struct StageRecipe {
    std::uint32_t seed = 1;
    int pairs = 20;  // pairs of removable tiles wanted (obstacles come on top)
    int stones = 0;
    int walls = 0;
    int lockKinds = 0;  // 0 to 4 kinds of lock, each with its key pair
    int locksPerKind = 2;
    int letters = 0;  // 0, or 2 to 5 letter pairs
    int bowlPairs = 0;
    int bombPairs = 0;
    int germPairs = 0;
    int ice = 0;  // face tiles turned into ice, question and blind tiles
    int question = 0;
    int blind = 0;
    int maxRows = 11;  // extent of the area the tiles may occupy
    int maxCols = 10;
};

struct GeneratedBoard {
    BoardCodes codes{};
    int pairs = 0;  // removable pairs actually placed (may be fewer than asked on a crowded recipe)
    std::vector<std::pair<int, int>> removalOrder;
};

// Deterministic for a recipe. Fails only when no board of at least half the asked pairs fits.
std::optional<GeneratedBoard> GenerateBoard(const StageRecipe& recipe, std::string* error = nullptr);

}  // namespace volix::content
