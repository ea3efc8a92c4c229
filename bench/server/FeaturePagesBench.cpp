// The local server's feature pages as a request runs them, without the HTTP and the cipher: a
// mix of pages that read the reference data, the player's save and the server's own file. The
// shared reference data is parsed once and the saves stay open; the second benchmark reads the
// reference afresh each request and the third opens the saves afresh, as the pages once did.

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <filesystem>
#include <random>

#include "LocalServer.h"
#include "PageRegistry.h"
#include "PlayerSaves.h"
#include "Reference.h"
#include "ServerState.h"

namespace volix::localserver {
namespace {

struct Bench {
    std::filesystem::path dir;
    ServerOptions options;
    std::unique_ptr<LocalServer> server;
    ServerSwitches switches;

    Bench() {
        dir = std::filesystem::temp_directory_path() /
              ("volix-bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir / "saves");
        std::string error;
        OptionsFromSettingsFile(std::filesystem::path(VOLIX_SOURCE_DIR) / "assets/config/volix.json", options,
                                &error);
        options.contentDir = VOLIX_CONTENT_BUILD_DIR;
        options.stateDir = dir / "state";
        options.savesDir = dir / "saves";
        options.log = [](const std::string&) {};
        options.reference = std::make_shared<ReferenceCache>();
        options.connections = std::make_shared<SaveConnections>();
        const auto save = options.savesDir / "VOLIX_PlayerDB.sqlite";
        std::filesystem::copy_file(options.contentDir / "VOLIX_PlayerDB.sqlite", save);
        sqlite3* db = nullptr;
        sqlite3_open(save.c_str(), &db);
        sqlite3_exec(
            db,
            "INSERT INTO p_info(player_uid, nickname, gold, gem, star) VALUES(7, 'bench', 1000, 1000, 100);"
            "INSERT INTO p_stage_info(player_uid, stage_id, clear_time, score, get_star) VALUES"
            " (7, 200110101, 20, 1000, 3), (7, 200110102, 20, 1000, 2);",
            nullptr, nullptr, nullptr);
        sqlite3_close(db);
        server = std::make_unique<LocalServer>(options);
        server->Start(&error);
    }
    ~Bench() {
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // One request of the mix, the n-th.
    bool Run(const ServerOptions& asOptions, std::size_t n) {
        static const std::pair<const char*, std::map<std::string, std::string>> kMix[] = {
            {"Item/ItemBuy",
             {{"player_uid", "7"}, {"item_id", "4310101"}, {"item_cnt", "0"}, {"isPlay", "0"}}},
            {"WorldRank/GetWorldRanking", {{"player_uid", "7"}}},
            {"Collection/CollectionReward",
             {{"player_uid", "7"},
              {"collection_id", "4730001"},
              {"character_id", "0"},
              {"character_level", "0"}}},
            {"TodayCheck/CheckEventAttendance", {{"player_uid", "7"}}},
            {"Mission/GetMissionProgress", {{"player_uid", "7"}}},
        };
        const auto& [page, fields] = kMix[n % std::size(kMix)];
        const PageHandler* handler = server->Pages().Find(page);
        PageRequest request{fields,    {}, DateTime{2026, 12, 23, 10, 0, 0}, server->State(), switches,
                            asOptions, ""};
        return handler && (*handler)(request).status < 500;
    }
};

// The mix with the server's options, less what `without` takes away.
void RunMix(benchmark::State& state, void (*without)(ServerOptions&)) {
    Bench bench;
    ServerOptions options = bench.options;
    if (without) without(options);
    std::size_t n = 0;
    for (auto _ : state)
        if (!bench.Run(options, n++)) state.SkipWithError("a page failed");
}

void BM_MixedFeatureRequest(benchmark::State& state) {
    RunMix(state, nullptr);
}
BENCHMARK(BM_MixedFeatureRequest)->Unit(benchmark::kMillisecond);

void BM_MixedFeatureRequestReadingTheReferenceAfresh(benchmark::State& state) {
    RunMix(state, [](ServerOptions& o) { o.reference = nullptr; });
}
BENCHMARK(BM_MixedFeatureRequestReadingTheReferenceAfresh)->Unit(benchmark::kMillisecond);

void BM_MixedFeatureRequestOpeningTheSavesAfresh(benchmark::State& state) {
    RunMix(state, [](ServerOptions& o) { o.connections = nullptr; });
}
BENCHMARK(BM_MixedFeatureRequestOpeningTheSavesAfresh)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace volix::localserver
