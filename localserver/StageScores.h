#pragma once

// The stage scores of the stage leaderboard (table stage_score in the server's own file).

#include <string>

namespace volix::localserver {

class ServerState;

// Keeps the better of the stored and the given score of one player on one stage.
bool AddStageScore(ServerState& state, int uid, int stageId, const std::string& nickname, int characterId,
                   long long score);

}  // namespace volix::localserver
