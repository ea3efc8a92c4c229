#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/PlayerRecord.h"
#include "core/PlayerRows.h"

// The save script that seeds a new player database from the server's rows.

namespace volix {

// INSERT statements, each ended by ";" and a line break: the player row (login_id takes the
// account id), then the characters, missions, stages and collections in list order. Every
// text goes in through the quoting helper.
std::string BuildSeedScript(const p_info& player, std::span<const p_character_info> characters,
                            std::span<const p_mission_progress> missions,
                            std::span<const p_stage_info> stages,
                            std::span<const p_collection_info> collections);

// "DELETE FROM t;" for each of the given player tables, so a save can start over in the same
// transaction as its seeding.
std::string BuildClearScript(std::span<const std::string> tables);

}  // namespace volix
