/*
 * Runs asset bundle downloads against a loopback HTTP server and checks when the network, the
 * cache or an error supplies the answer. Fetch starts the download as a routine on an engine
 * component and steps frames until it ends. The tests then compare the result with the server's
 * hit counter and the number of files in the cache folder, so an unwanted download or a leftover
 * file is noticed.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>

#include "platform/AssetBundles.h"
#include "platform/Platform.h"
#include "support/EngineTest.h"
#include "support/LoopbackServer.h"
#include "support/WebSteps.h"

namespace volix {
namespace {

// The two assets are written out of alphabetical order, so the later check on AssetNames shows
// that the names come back sorted.
constexpr const char* kBundle =
    R"({"assets":{"assets/atlas/b/two.prefab":{"name":"two"},"assets/atlas/a/one.prefab":{"name":"one"}}})";

// Has no behaviour of its own; it exists because a routine is started on a component.
class Host : public engine::Component {};

// A bundle server on loopback that counts its hits; "/v2" serves the second version.
class AssetBundlesTest : public test::EngineTest {
protected:
    AssetBundlesTest() {
        server.Http().Get("/bundle", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content(kBundle, "application/octet-stream");
        });
        server.Http().Get("/junk", [this](const httplib::Request&, httplib::Response& res) {
            ++hits;
            res.set_content("not a bundle", "application/octet-stream");
        });
        // The routes are registered before the server starts. EXPECT is used because gtest's
        // ASSERT macros cannot appear in a constructor.
        EXPECT_TRUE(server.Start());
        host = &GetEngine().CreateObject("Host").Add<Host>();
    }
    // Runs before the members and the engine in the base class are destroyed, and drops the
    // platform state so that the next test starts afresh.
    ~AssetBundlesTest() override { platform::Platform::Reset(); }

    // The routine writes into the shared result, which is returned only after stepping has ended,
    // so callers normally see a finished download.
    std::shared_ptr<platform::AssetBundleFetch> Fetch(const std::string& url, std::uint32_t version) {
        auto out = std::make_shared<platform::AssetBundleFetch>();
        engine::RoutineHandle running = host->StartRoutine(platform::FetchAssetBundle(url, version, out));
        EXPECT_TRUE(test::StepFramesUntil(GetEngine(), [&] { return running.IsDone(); }));
        return out;
    }
    std::size_t CachedFiles() {
        std::size_t n = 0;
        // With an error code the iterator does not throw when the cache folder does not exist; the
        // loop is then empty and the count 0.
        std::error_code ec;
        for (const auto& entry :
             std::filesystem::directory_iterator(platform::AssetBundleCacheFolder(), ec)) {
            (void)entry;
            ++n;
        }
        return n;
    }

    test::LoopbackServer server;
    // Atomic because the HTTP handlers run on the server's threads while the test reads it on its
    // own.
    std::atomic<int> hits{0};
    Host* host = nullptr;
};

TEST_F(AssetBundlesTest, CacheNameComesFromAddressAndVersionOnly) {
    const std::string name =
        platform::AssetBundleCacheName("http://h/AssetBundle/Android/../../etc/passwd", 3);
    // The name is joined to the cache folder, so a slash or ".." taken over from the address could
    // lead outside it.
    EXPECT_EQ(name.find('/'), std::string::npos);
    EXPECT_EQ(name.find(".."), std::string::npos);
    EXPECT_TRUE(name.ends_with("-v3.bundle")) << name;
    EXPECT_EQ(name, platform::AssetBundleCacheName("http://h/AssetBundle/Android/../../etc/passwd", 3));
    EXPECT_NE(name, platform::AssetBundleCacheName("http://h/AssetBundle/Android/../../etc/passwd", 4));
    EXPECT_NE(name, platform::AssetBundleCacheName("http://h/AssetBundle/Android/tile.bundle", 3));
}

TEST_F(AssetBundlesTest, FetchedOnceThenServedFromTheCacheUntilTheVersionChanges) {
    auto first = Fetch(server.Url("/bundle"), 1);
    ASSERT_TRUE(first->bundle) << first->error;
    EXPECT_FALSE(first->fromCache);
    EXPECT_EQ(first->bundle->AssetNames(),
              (std::vector<std::string>{"assets/atlas/a/one.prefab", "assets/atlas/b/two.prefab"}));
    ASSERT_NE(first->bundle->LoadAsset("assets/atlas/b/two.prefab"), nullptr);
    EXPECT_EQ((*first->bundle->LoadAsset("assets/atlas/b/two.prefab"))["name"], "two");
    // Assets are found by their full path only; the bare file name gives null.
    EXPECT_EQ(first->bundle->LoadAsset("two.prefab"), nullptr);

    auto again = Fetch(server.Url("/bundle"), 1);
    ASSERT_TRUE(again->bundle);
    EXPECT_TRUE(again->fromCache);
    // Still 1: the second fetch did not reach the server at all.
    EXPECT_EQ(hits, 1);

    auto newer = Fetch(server.Url("/bundle"), 2);
    ASSERT_TRUE(newer->bundle);
    EXPECT_FALSE(newer->fromCache);
    EXPECT_EQ(hits, 2);
    EXPECT_EQ(CachedFiles(), 1u);  // the first version is dropped
}

TEST_F(AssetBundlesTest, FailedOrDamagedFetchGivesAReasonAndCachesNothing) {
    auto missing = Fetch(server.Url("/none"), 1);
    // No route is registered for this path, so the server answers 404.
    EXPECT_FALSE(missing->bundle);
    EXPECT_EQ(missing->error, "HTTP 404");
    auto junk = Fetch(server.Url("/junk"), 1);
    EXPECT_FALSE(junk->bundle);
    EXPECT_NE(junk->error.find("not an asset bundle"), std::string::npos) << junk->error;
    EXPECT_EQ(CachedFiles(), 0u);
    // Nothing answers on this port. The wording of a connection error is not fixed, so only its
    // presence is checked.
    test::RefusingPort port;
    auto refused = Fetch(port.Url("/bundle"), 1);
    EXPECT_FALSE(refused->bundle);
    EXPECT_FALSE(refused->error.empty());
}

TEST_F(AssetBundlesTest, DamagedCacheFileIsFetchedAgain) {
    ASSERT_TRUE(Fetch(server.Url("/bundle"), 1)->bundle);
    const auto file =
        platform::AssetBundleCacheFolder() / platform::AssetBundleCacheName(server.Url("/bundle"), 1);
    // The temporary stream closes at the end of the statement, so the broken JSON is on disk
    // before the next fetch reads it.
    std::ofstream(file, std::ios::trunc) << "{";
    auto again = Fetch(server.Url("/bundle"), 1);
    ASSERT_TRUE(again->bundle);
    EXPECT_FALSE(again->fromCache);
    EXPECT_EQ(hits, 2);
}

}  // namespace
}  // namespace volix
