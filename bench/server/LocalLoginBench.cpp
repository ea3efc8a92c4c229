// The local login of a seeded save, without the server login: the two loads of the save that
// a returning player's launch runs.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>

#include "core/LocalDatabase.h"
#include "core/SqliteRows.h"
#include "engine/Engine.h"
#include "server/GameDataManager.h"
#include "server/PlayerSave.h"

namespace volix {
namespace {

// Builds the tables for an empty save. The column lists come from the row types through
// SqlColumnDefinitions, so a field added there reaches the table by itself; login_id and idx are
// the two columns written by hand.
std::string Schema() {
    return "CREATE TABLE p_info(" + SqlColumnDefinitions<p_info>() + ", login_id TEXT);" +
           "CREATE TABLE p_character_info(" + SqlColumnDefinitions<p_character_info>() + ");" +
           "CREATE TABLE p_event_attendance(" + SqlColumnDefinitions<p_event_attendance>() + ");" +
           "CREATE TABLE p_event_mission(" + SqlColumnDefinitions<p_event_mission>() + ");" +
           "CREATE TABLE p_mission_progress(idx INTEGER, " + SqlColumnDefinitions<p_mission_progress>() +
           ");" + "CREATE TABLE p_stage_info(" + SqlColumnDefinitions<p_stage_info>() + ");" +
           "CREATE TABLE p_collection_info(" + SqlColumnDefinitions<p_collection_info>() + ");";
}

// A save of a player well into the game: every stage of ten countries, forty characters and
// the daily missions.
void SeedSave(const std::filesystem::path& file, const p_info& player) {
    sqlite3* db = nullptr;
    sqlite3_open(file.c_str(), &db);
    sqlite3_exec(db, Schema().c_str(), nullptr, nullptr, nullptr);
    // This connection is closed before RunSaveScript is given the same file by path, with the
    // tables already in it.
    sqlite3_close(db);
    std::vector<p_stage_info> stages(1000);
    for (std::size_t i = 0; i < stages.size(); ++i) {
        stages[i]._player_uid(player._player_uid());
        // The ids run without gaps: i = 0 gives 210010100 and i = 999 gives 210011099.
        stages[i]._stage_id(2100101 * 100 + static_cast<int>(i));
        stages[i]._stage_name("도시 " + std::to_string(i));
        stages[i]._clear_time(30.5f + static_cast<float>(i % 60));
        stages[i]._score(10000 + static_cast<int>(i));
        // Stars cycle through 0, 1, 2, 3, so a quarter of the stages have none.
        stages[i]._get_star(static_cast<int>(i % 4));
    }
    std::vector<p_character_info> characters(40);
    for (std::size_t i = 0; i < characters.size(); ++i) {
        characters[i]._character_uid(static_cast<int>(i + 1));
        characters[i]._character_id(1100001 + static_cast<int>(i));
        characters[i]._character_name("캐릭터 " + std::to_string(i));
    }
    std::vector<p_mission_progress> missions(10);
    for (std::size_t i = 0; i < missions.size(); ++i) missions[i]._mission_id(6401010 + static_cast<int>(i));
    RunSaveScript(file, BuildSeedScript(player, characters, missions, stages, {}));
}

void BM_LocalLoginOfASeededSave(benchmark::State& state) {
    // The random suffix gives each run a directory of its own, so benchmarks started side by side
    // do not share a save.
    const auto dir =
        std::filesystem::temp_directory_path() / ("volix-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        // The engine lives in this inner block so that it is destroyed before remove_all deletes
        // its data directory.
        engine::EngineOptions options;
        options.dataDir = dir;
        options.fixedUtc = engine::Clock::TimePoint{};
        engine::Engine engine(options);
        GameDataManager& manager = GameDataManager::Ins();
        auto player = std::make_shared<p_info>();
        player->_player_uid(4242);
        player->_nickname("Bench");
        SeedSave(dir / GameDataManager::PDB_NAME, *player);
        for (auto _ : state) {
            // Each iteration puts the seeded player back, so every login starts from the same
            // PlayerInfo.
            manager.PlayerInfo = player;
            auto load = [&manager]() -> engine::Routine {
                // The second load starts only after the first has finished, because the routine
                // awaits them in turn.
                co_await manager.Get_Player_Data(GameDataManager::PDB_NAME);
                co_await manager.Get_Player_Data(GameDataManager::PDB_NAME);
            };
            // The routine moves on only as the engine ticks, so the measured time is that of all
            // frames until it is done. The loop has no frame limit.
            auto handle = manager.StartRoutine(load());
            while (!handle.IsDone()) engine.Tick(1.0 / 60.0);
            // The 1000 is the number of stages SeedSave writes; change both together.
            if (!manager.isDataExists || manager.isCanceled || manager.PlayerStageInfoList->size() != 1000)
                state.SkipWithError("the save did not load");
        }
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_LocalLoginOfASeededSave)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace volix
