#pragma once

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "engine/Engine.h"
#include "support/TempDir.h"
#include "ui/Atlas.h"

namespace volix::test {

// An assets folder of its own for the loader tests: holders and atlases written as a case needs
// them, the engine's resources pointed at it.
class LoaderAssets {
public:
    explicit LoaderAssets(engine::Engine& engine) : engine_(engine) {
        std::filesystem::create_directories(dir_.Path() / "prefabs");
        std::filesystem::create_directories(dir_.Path() / "atlases");
        engine_.GetResources().Open(dir_.Path());
        ui::AtlasLibrary::Clear();
    }
    // The engine is gone by now (the fixture ends it first); the atlas cache outlives it.
    ~LoaderAssets() { ui::AtlasLibrary::Clear(); }

    void Write(const std::string& path, const std::string& text) {
        engine_.GetResources().ClearCache();
        std::ofstream(dir_.Path() / path) << text;
    }
    void Atlas(const std::string& name, std::initializer_list<const char*> sprites) {
        std::string body;
        for (const char* sprite : sprites) {
            if (!body.empty()) body += ",";
            body += "\"" + std::string(sprite) + "\":{\"size\":[10,10]}";
        }
        Write("atlases/" + name + ".json", "{\"name\":\"" + name + "\",\"sprites\":{" + body + "}}");
    }
    void Holder(const std::string& prefab, const std::string& atlas) {
        Write("prefabs/" + prefab + ".json",
              "{\"name\":\"" + prefab + "\",\"sprite\":{\"atlas\":\"" + atlas + "\"}}");
    }
    void Template(const std::string& prefab) {
        Write("prefabs/" + prefab + ".json", "{\"name\":\"" + prefab + "\"}");
    }

private:
    engine::Engine& engine_;
    TempDir dir_;
};

}  // namespace volix::test
