/*
 * Reads a stage's map cells into a small preview and draws it with reusable tile views.
 * ReadMiniMap does the reading without touching the scene: it turns codes into tiles and notes
 * walls, mission and any fault. Build takes that result, hides what the last build showed, then
 * shows one pooled view per tile in reading order and adds icons for the letter faces. Views stay
 * in m_TileList between builds, while the icons are destroyed and made again.
 */
#include "board/MiniMap.h"

#include <charconv>

#include "board/MapText.h"
#include "board/TileInfo.h"
#include "core/MapFields.h"
#include "core/Message.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "ui/Sprite.h"

namespace volix {

namespace {

// A cell's code: a decimal integer, blanks around it allowed (a line may end in "\r").
std::optional<int> ParseCode(std::string_view text) {
    // Blanks must go first because from_chars does not skip them. It takes no leading '+' either,
    // so "+5" is not a code here.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, value);
    // Text left over after the digits makes the cell invalid, so "7x" gives no value rather than
    // 7.
    if (text.empty() || error != std::errc() || at != end) return std::nullopt;
    return value;
}

bool In(int code, int from, int to) {
    return code >= from && code <= to;
}

}  // namespace

MiniMapRead ReadMiniMap(const std::vector<std::string>& cells, int blockCount) {
    MiniMapRead read;
    constexpr int kCells = Constants::kMAX_ROW * Constants::kMAX_COL;
    // A short list is only noted here; the loop still reads the cells that exist, so a partial
    // preview can be drawn. Cells beyond the grid size are ignored.
    if (static_cast<int>(cells.size()) < kCells)
        read.fault =
            "map text has " + std::to_string(cells.size()) + " cells, needs " + std::to_string(kCells);
    int faces = 0;
    for (int r = 0; r < Constants::kMAX_ROW; ++r) {
        for (int c = 0; c < Constants::kMAX_COL; ++c) {
            const std::size_t at = static_cast<std::size_t>(r * Constants::kMAX_COL + c);
            if (at >= cells.size()) return read;
            const std::optional<int> code = ParseCode(cells[at]);
            if (!code) {
                // This replaces a fault about a short list, so the message names what really ended
                // the reading.
                read.fault = "map cell " + std::to_string(at) + " is not a number (" +
                             std::to_string(cells.size()) + " cells)";
                return read;
            }
            // Counts cells whose code parsed, including those that give no tile below.
            read.cellsRead = static_cast<int>(at) + 1;
            const int v = *code;
            Tile tile;
            if (v == 0 || v == 200 || v == 300 || v == 1000) {
                // Two face cells in a row share a number, and numbers cycle from 1 to blockCount.
                // With blockCount 3 the first six face cells get 1, 1, 2, 2, 3, 3 and the seventh
                // gets 1 again. A count below 1 gives face 1 throughout, which also avoids a
                // modulo by zero.
                const int face = blockCount < 1 ? 1 : (faces / 2) % blockCount + 1;
                ++faces;
                tile.Init(face, r, c, v, true, false);
            } else if (v == 100 || v == 101) {
                tile.Init(v, r, c, v, false, false);
                if (v == 101) read.walls = true;
            } else if (In(v, 400, 403)) {
                tile.Init(v, r, c, v, false, false);
            } else if (In(v, 500, 503) || In(v, 600, 604) || In(v, 700, 703) || In(v, 800, 803) ||
                       In(v, 900, 903)) {
                tile.Init(v, r, c, v, true, false);
                // The last mission cell in reading order decides: a 700 followed by a 900 ends as
                // mission 3, the other way round as 2.
                if (In(v, 700, 703)) read.mission = 2;
                if (In(v, 900, 903)) read.mission = 3;
            } else {
                // Other codes leave the cell empty, yet the reading goes on.
                continue;
            }
            read.cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = tile;
        }
    }
    return read;
}

std::string ConvertMissionTypeToText(int aMissionType) {
    const Message& texts = Message::Ins();
    switch (aMissionType) {
        case 1:
            return texts.MISSION_TEXT_1;
        case 2:
            return texts.MISSION_TEXT_2;
        case 3:
            return texts.MISSION_TEXT_3;
        default:
            return {};
    }
}

// Appends each new view to m_TileList, so a later build can reuse it. Returns null without a live
// root.
TileInfo* MiniMapBuilder::MakeView() {
    engine::GameObject* parent = root.Get();
    if (parent == nullptr) return nullptr;
    engine::GameObject& object =
        tileTemplate ? ui::Instantiate(*tileTemplate, parent) : parent->AddChild("Tile");
    // The template may already carry a TileInfo; one is added only when it does not.
    TileInfo* view = object.Get<TileInfo>();
    if (view == nullptr) view = &object.Add<TileInfo>();
    m_TileList.emplace_back(view);
    return view;
}

void MiniMapBuilder::MakePool(int count) {
    for (int i = 0; i < count; ++i)
        if (TileInfo* view = MakeView()) view->GetGameObject().SetActive(false);
}

// Can be called again for another stage. Everything left from the build before is cleared or
// hidden before the new tiles are placed.
MiniMapBuilder::Built MiniMapBuilder::Build(r_stage_info& stage, const std::string& atlas,
                                            const Frames& frames) {
    Built built;
    built.read = ReadMiniMap(MapFields(stage._map_info()), stage._block_count());
    // A fault does not stop the build: the cells read before it are still drawn.
    if (!built.read.fault.empty()) engine::LogWarning("stage preview: " + built.read.fault);
    built.frame = built.read.walls ? frames.wall : frames.plain;
    m_MapArray = built.read.cells;
    m_ArrMap = {};
    // Every pooled view is hidden first, so a stage with fewer tiles leaves none of the old ones
    // showing.
    for (auto& view : m_TileList)
        if (view) view->GetGameObject().SetActive(false);
    QuestTileNo.clear();
    for (auto& marker : questMarkers)
        if (marker) engine::Destroy(marker.Get());
    questMarkers.clear();
    int n = 0, markers = 0;
    for (int r = 0; r < Constants::kMAX_ROW; ++r)
        for (int c = 0; c < Constants::kMAX_COL; ++c) {
            const std::optional<Tile>& tile =
                m_MapArray[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
            if (!tile) continue;
            // `n` counts the tiles placed so far and is also the pool index. Once it reaches the
            // pool's size, MakeView grows the pool by one, so a small MakePool count costs only
            // later creation.
            TileInfo* view = n < static_cast<int>(m_TileList.size())
                                 ? m_TileList[static_cast<std::size_t>(n)].Get()
                                 : MakeView();
            if (view == nullptr) continue;
            engine::GameObject& widget = view->GetGameObject();
            widget.SetActive(true);
            // A pooled view may have stood for another cell before, so place, name and scale are
            // all set again.
            widget.SetLocalPosition({Constants::MiniMapX(c), Constants::MiniMapY(r), 0});
            widget.SetName(std::to_string(r) + "-" + std::to_string(c));
            widget.SetLocalScale({0.3f, 0.3f, 1});
            view->InitForMiniMap(*tile, atlas);
            // Depths go 3, 6, 9 and so on, which keeps later tiles above earlier ones with two
            // free depths between neighbours.
            view->SetDepth(3 * (n + 1));
            // The search keeps one icon per number, however many tiles carry it.
            if (tile->m_nType == Constants::kTILE_QUEST_V &&
                std::find(QuestTileNo.begin(), QuestTileNo.end(), tile->m_nNo) == QuestTileNo.end()) {
                QuestTileNo.push_back(tile->m_nNo);
                if (markerTemplate && root) {
                    engine::GameObject& marker = ui::Instantiate(*markerTemplate, root.Get());
                    marker.SetName(std::to_string(tile->m_nNo));
                    // Icons stand in a row 60 apart, at x = 65, 125, 185. `markers` rises only
                    // when an icon was made, so the row has no gaps.
                    marker.SetLocalPosition({65.0f + 60.0f * static_cast<float>(markers), 426, 0});
                    marker.SetLocalRotation(0);
                    marker.SetLocalScale({0.5f, 0.5f, 1});
                    if (ui::Sprite* sprite = marker.Get<ui::Sprite>()) {
                        if (!atlas.empty()) sprite->SetAtlas(atlas);
                        sprite->SetSpriteName(std::to_string(tile->m_nNo));
                    }
                    questMarkers.emplace_back(&marker);
                    ++markers;
                }
            }
            m_ArrMap[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = view;
            ++n;
        }
    // Written even after a fault; with no mission cell read it is the default 1.
    stage._mission_type(built.read.mission);
    return built;
}

}  // namespace volix
