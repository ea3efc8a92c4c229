#pragma once

#include <string>

#include "board/MapText.h"
#include "board/Tile.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

// The scene's map loader: converts the stage being played into its 13 by 12 grid of tiles.
class MapLoader : public engine::Component {
public:
    static MapLoader& Instance();

    TileGrid m_MapArray;
    MapText::ConvertResult lastResult;

    // Waits one frame, then converts; a malformed text is logged and leaves the cells it did not reach.
    engine::Routine ConvertMapFormTextFormat(std::string mapInfo, int blockCount, bool worldRank,
                                             bool easyMode);
};

}  // namespace volix
