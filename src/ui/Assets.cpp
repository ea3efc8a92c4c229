#include "ui/Assets.h"

#include "engine/Engine.h"
#include "engine/Resources.h"

namespace volix::ui {

std::shared_ptr<const std::string> LoadAssetText(const std::string& path, std::string& error) {
    std::shared_ptr<const std::string> text;
    if (engine::Engine* e = engine::Engine::Current()) {
        engine::Resources& resources = e->GetResources();
        // A missing file is asked for again and again (a sprite each frame): check before
        // loading, so the log gets one line from the caller rather than one per frame.
        if (resources.Exists(path)) text = resources.LoadText(path);
    } else {
        engine::Resources shipped;
        shipped.Open(engine::DefaultAssetsDir());
        if (shipped.Exists(path)) text = shipped.LoadText(path);
    }
    if (!text) error = path + ": no such asset";
    return text;
}

}  // namespace volix::ui
