#pragma once

#include <memory>

#include "draws/GachaHost.h"

namespace volix::engine {
class Engine;
class GameObject;
}  // namespace volix::engine

namespace volix {

class GachaCtr;

// Puts the draw screen's layout into the window (its stand-in content goes) and attaches the
// screen's controller; none when the layout cannot be read.
GachaCtr* FillGachaWindow(engine::GameObject& window);

// "GachaShowcase": the draw screen on sample data, in the state the setting "showcase_panel"
// names: "gacha" (the screen), "gacha_confirm", "gacha_info", "gacha_reveal" (one result shown),
// "gacha_ten" (ten results after a skip).
void RegisterGachaShowcase(engine::Engine& engine, std::shared_ptr<GachaHost> host);

}  // namespace volix
