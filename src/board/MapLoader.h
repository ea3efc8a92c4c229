#pragma once

#include <memory>
#include <string>

#include "board/MapText.h"
#include "board/Tile.h"
#include "core/SceneRecords.h"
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
    // The same for the board lesson of the tutorial hand-over record; the easy-mode booster does not
    // apply to lessons. A record without a lesson row is logged and leaves the grid as it was.
    engine::Routine ConvertMapFormTextFormatForTutorial(std::shared_ptr<const g_IntoTutorial> tutorial,
                                                        bool worldRank);
};

}  // namespace volix
