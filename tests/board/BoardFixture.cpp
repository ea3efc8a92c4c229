/*
 * Builds a stage from map text on a fresh board controller, steps it by fixed frames and plays it
 * through taps. BuildStage has to come first, directly or through StartStage, because it sets the
 * board pointer the other helpers use. Events gather in one list from then on and are not cleared
 * here, so a test that wants a change compares counts before and after.
 */
#include "BoardFixture.h"

#include "board/GameData.h"
#include "engine/GameObject.h"

namespace volix::test {

std::string BoardTest::Map(const std::vector<std::vector<int>>& rows) {
    // This word fills the header line; the codes start on the second line.
    std::string text = "map";
    for (size_t r = 0; r < 13; ++r) {
        text += "\n";
        for (size_t c = 0; c < 12; ++c) {
            if (c > 0) text += ",";
            // Short or absent rows are padded with -1, so {{}, {0, 0}} gives an empty row 0, then
            // a row of two 0 codes and ten -1.
            text += std::to_string(r < rows.size() && c < rows[r].size() ? rows[r][c] : -1);
        }
    }
    return text;
}

void BoardTest::StartStage(const std::string& mapText, int blockCount, float clearTime, float t3, float t2) {
    BuildStage(mapText, blockCount, clearTime, t3, t2);
    // Gives up after 3600 frames; with bannerEndsAtOnce cleared the clock cannot start here and
    // the assertion fails.
    for (int i = 0; i < 60 * 60 && !board->isTimerStart; ++i) StepFrames(1);
    ASSERT_TRUE(board->isTimerStart) << "the deal did not start the clock";
}

void BoardTest::BuildStage(const std::string& mapText, int blockCount, float clearTime, float t3, float t2) {
    services.stage._stage_id(1001);
    services.stage._stage_name("Test Stage");
    services.stage._map_info(mapText);
    services.stage._block_count(blockCount);
    services.stage._stage_clear_time(clearTime);
    services.stage._stage_3To2_time(t3);
    services.stage._stage_2To1_time(t2);
    GameData::GetInstance().playState = GameState::PLAY_STATE::MAIN;
    engine::GameObject& object = GetEngine().CreateObject("@TileManager");
    board = &object.Add<TileManager>();
    board->SetServices(&services);
    board->m_PrefabTile = tilePrefab;
    auto& bus = EventManager::Ins();
    // Listening starts before Init, so events sent during the build are recorded too.
    for (int e = 1; e < kEventTypeCount; ++e)
        bus.AddListener(static_cast<EVENT_TYPE>(e),
                        OnEvent(*board, [this](EVENT_TYPE type, engine::Component*, const EventParams&) {
                            events.push_back(type);
                        }));
    board->Init();
    GameData::GetInstance().playState = GameState::PLAY_STATE::PLAY;
    if (!bannerEndsAtOnce) return;
    board->StartOn();
}

void BoardTest::HoldClock() {
    board->StopRoutine(board->TimeRoutine);
    StepFrames(1);
}

void BoardTest::Tap(int row, int col) {
    board->PressCell(row, col);
    board->ReleaseCell(row, col);
}

bool BoardTest::Over() const {
    return GameData::GetInstance().playState == GameState::PLAY_STATE::GAME_OVER;
}

int BoardTest::CountEvents(EVENT_TYPE type) const {
    int n = 0;
    for (EVENT_TYPE e : events) n += e == type;
    return n;
}

int BoardTest::PlayToEnd(double gap, int maxSteps) {
    int pairs = 0;
    // maxSteps bounds the passes of this loop, not frames: one pass may step 3, 5 or 30 frames, or
    // a whole gap.
    for (int step = 0; step < maxSteps && !Over(); ++step) {
        if (board->isNowShuffle || board->beak3Item) {
            StepFrames(5);
            continue;
        }
        if (board->beakItem) {
            TileInfo* target = nullptr;
            for (int r = 0; r < 13 && target == nullptr; ++r)
                for (int c = 0; c < 12 && target == nullptr; ++c) {
                    TileInfo* t = board->At(r, c);
                    if (t != nullptr && t->m_bRemovable && TileKinds::IsBreakableKind(t->m_nType)) target = t;
                }
            if (target == nullptr) break;
            // Drops a selection left from before, so that the tap starts afresh.
            board->UnSelectedTile();
            Tap(target->m_nRow, target->m_nCol);
            StepFrames(3);
            continue;
        }
        const TileManager::m_TileGuidePosition* pick = nullptr;
        for (const auto& pair : board->guidePosition) {
            TileInfo* a = board->At(pair.row, pair.col);
            TileInfo* b = board->At(pair.row2, pair.col2);
            if (a != nullptr && b != nullptr && a->m_bTouchable && b->m_bTouchable && a->touchArea &&
                b->touchArea) {
                pick = &pair;
                break;
            }
        }
        if (pick == nullptr) {
            StepFrames(30);
            continue;
        }
        // Copied because pick points into guidePosition, which the taps may change.
        const auto pair = *pick;
        board->UnSelectedTile();
        Tap(pair.row, pair.col);
        Tap(pair.row2, pair.col2);
        // Counts pairs tapped, without checking that they left the board; eraser taps are not
        // counted.
        ++pairs;
        StepSeconds(gap);
    }
    StepFrames(5);
    return pairs;
}

}  // namespace volix::test
