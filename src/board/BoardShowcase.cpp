#include "board/BoardShowcase.h"

#include <string>

#include "board/TileInfo.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "ui/Prefab.h"

namespace volix {

void RegisterBoardShowcaseScene(engine::Engine& engine) {
    engine.RegisterScene("BoardShowcase", [](engine::Engine& e) {
        std::string error;
        if (!ui::BuildSceneFile(e, "BoardShowcase", error)) return;
        engine::GameObject* root = e.FindObject("UI Root");
        auto prefab = ui::Prefab::Load("PF_Tile");
        if (root == nullptr || !prefab) return;
        engine::GameObject& board = root->AddChild("Board");
        board.SetLocalPosition({0, 300, 0});
        const int codes[4][6] = {{0, 0, 300, 1000, 200, 100},
                                 {400, 500, 600, 700, 800, 900},
                                 {0, 0, 0, 0, 0, 0},
                                 {0, 0, 0, 0, 0, 0}};
        int depth = 0;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 6; ++c) {
                engine::GameObject& object = ui::Instantiate(*prefab, &board);
                object.SetLocalPosition({(c - 2.5f) * 89.0f, -r * 124.0f, 0});
                TileInfo& view = object.Add<TileInfo>();
                Tile tile;
                const int code = codes[r][c];
                const int no = code == 0 ? (r * 6 + c) % 12 : code;
                tile.Init(no, r, c, code, true, false);
                view.Init(tile, "Tile_2100" + std::to_string(1 + r));
                view.SetDepth(depth);
                depth += 3;
                if (r == 3 && c == 1) view.SetHintState();
                if (r == 3 && c == 3) view.SetSelectState1();
                if (r == 3 && c == 5) view.TileClose(true);
            }
    });
}

}  // namespace volix
