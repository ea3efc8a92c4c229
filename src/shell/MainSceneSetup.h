#pragma once

namespace volix::engine {
class Engine;
}

namespace volix {

// "MainScene": the scene file's layout, the shell's window templates placed under "UI Root"
// ("TopInfo", "Option", "UserProfileInfo", "SystemMessage", "RetireMessage", "PF_ShowLandmark"),
// and the controller with its badges. A window of the scene file for which a template of the
// same name exists ("prefabs/CountrySelect.json") is replaced by that template, in its place;
// the rest stay the file's inactive stand-ins until their screens are built.
void RegisterMainScene(engine::Engine& engine);

}  // namespace volix
