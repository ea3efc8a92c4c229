#pragma once

#include <string>

namespace volix::engine {
class Engine;
}

namespace volix {

class MainSceneManager;

// The world-rank screen and the leaderboard in the main scene's panel table, their links to the
// shell and the title's loaders, and the profile uid of their rows.
void InstallRankingsWiring(engine::Engine& engine);

// The showcase's ranking panels ("worldrank", "worldrank_ready", "worldrank_reward", "ranking",
// "ranking_star", "ranking_country"); false for another name.
bool OpenRankingsShowcasePanel(const std::string& panel, MainSceneManager& main);

}  // namespace volix
