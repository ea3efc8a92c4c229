/*
 * Checks that a data folder has one lock holder at a time, that a refusal comes with a reason, and
 * that the lock goes with its owner.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/DataDirLock.h"
#include "support/TempDir.h"

namespace volix::engine {
namespace {

using ::testing::HasSubstr;

TEST(DataDirLockTest, OneHolderPerFolderUntilItLetsGo) {
    test::TempDir one, two;
    std::string error;
    std::optional<DataDirLock> first = DataDirLock::Take(one.Path(), &error);
    ASSERT_TRUE(first) << error;

    // A second open of the lock file conflicts even in the same process, as another program's would.
    EXPECT_FALSE(DataDirLock::Take(one.Path(), &error));
    EXPECT_EQ(error, "data folder " + one.Path().string() + " is in use by another volix");

    EXPECT_TRUE(DataDirLock::Take(two.Path(), &error)) << "another folder is free: " << error;

    std::optional<DataDirLock> moved = std::move(first);
    // Destroying the moved-from lock must not release the folder, because ownership now lies with
    // the other object.
    first.reset();
    EXPECT_FALSE(DataDirLock::Take(one.Path())) << "a moved lock is still held";
    // Destroying the real holder is what frees the folder; there is no separate unlock call.
    moved.reset();
    EXPECT_TRUE(DataDirLock::Take(one.Path())) << "free again once its holder is gone";
}

TEST(DataDirLockTest, AFolderWhereNoLockFileCanBeMadeGivesAReason) {
    test::TempDir dir;
    std::string error;
    // The folder itself does not exist, and Take reports this instead of creating it.
    EXPECT_FALSE(DataDirLock::Take(dir.Path() / "missing", &error));
    EXPECT_THAT(error, HasSubstr("cannot make the lock file"));
}

}  // namespace
}  // namespace volix::engine
