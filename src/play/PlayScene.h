#pragma once

#include <optional>
#include <string>

namespace volix::engine {
class Engine;
class GameObject;
}  // namespace volix::engine

namespace volix {

class GameManager;
class r_stage_info;

// "PlayScene": the layout, the board and the play-scene manager with their scene-set fields.
// With the setting "play_stage" it first logs in as the title does and hands itself that stage
// (the developer start); "play_show" then drives it to one panel with sample data.
void RegisterPlayScene(engine::Engine& engine);

// The panels "play_show" can drive to.
bool IsPlayShowName(const std::string& name);

// The stage that "play_stage" names, read from its text: the id, or none with the reason.
std::optional<int> ParsePlayStage(const std::string& text, std::string& reason);

// The tile atlas's country of a stage: its own, the weekly world-rank stage takes 21003's.
int TileAtlasCountry(const r_stage_info& stage);

}  // namespace volix
