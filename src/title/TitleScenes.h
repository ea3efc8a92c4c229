#pragma once

#include <functional>

namespace volix::engine {
class Engine;
class GameObject;
}  // namespace volix::engine

namespace volix {

// What the program adds to the title's "UI Root" from neighbouring screens (the web-view popup)
// before the title's controller is made.
using TitleParts = std::function<void(engine::GameObject& uiRoot)>;

// "StartScene", the launch road; and "TitleShowcase", the same layout with sample data and no
// server, one panel shown by the setting "title_panel" (login, nickname, error, overlay, terms).
void RegisterTitleScenes(engine::Engine& engine, TitleParts parts);

}  // namespace volix
