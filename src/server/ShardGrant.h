#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/DateTime.h"
#include "core/PlayerRows.h"
#include "core/RefCharacterRows.h"
#include "core/RefStoreRows.h"

// The one rule by which rolled, dropped or bought shards reach a player: added to the held row
// under its cap, parked whole in the mailbox over it, or a new row for a character not held.
// It works on a copy of the character list that the caller puts in place once its script is
// committed, so a failed save changes nothing in memory.

namespace volix {

struct ShardGrantRefs {
    int playerUid = 0;
    std::span<const r_character_norm> characterNorms;
    std::span<const r_currency> currencies;
    std::span<const r_need_piece> needShards;
    DateTime now;
    // The overflow mail's title and expiry.
    std::string overflowTitle;
    DateTime expiry;
};

struct ShardGrantResult {
    enum class Kind { Nothing, Added, Mailed, Created };
    Kind kind = Kind::Nothing;
    // Why nothing was granted; empty otherwise.
    std::string problem;
    bool Overflow() const { return kind == Kind::Mailed; }
};

// Grants `amount` shards of `shardId`, mailed under `name` when over the cap. Appends its
// statements to `script` and changes `characters`, the caller's working copy. `capped` false
// skips the cap test (the tutorial's shards).
ShardGrantResult GrantShards(int shardId, std::string_view name, int amount, const ShardGrantRefs& refs,
                             std::vector<p_character_info>& characters, std::string& script,
                             bool capped = true);

// A new, unsaved (id 0) character row for `norm` at `level` holding `shards`.
p_character_info NewCharacterRow(const r_character_norm& norm, int needShards, int level, int shards,
                                 int playerUid);

// The one insert of a character row, ended by ";" and a line break.
std::string InsertCharacterLine(const p_character_info& c);

// After the commit: rows the grant created (id 0) take the id the save gave them.
void TakeSavedCharacterUids(std::vector<p_character_info>& characters, const std::filesystem::path& save);

}  // namespace volix
