#include <gtest/gtest.h>

#include "ContentSource.h"
#include "ContentTestData.h"

namespace volix::content {
namespace {

using nlohmann::json;

json& PackageRow(json& doc, long long id) {
    for (json& row : doc["r_package_item"])
        if (row["package_id"] == id) return row;
    ADD_FAILURE() << "no package " << id;
    static json none;
    return none;
}

// A package slot after an empty one, and a gem price on any package but the carrier package, are
// refused with the row and key named.
TEST(PackageValidation, SlotGapsAndGemPackagesOtherThanTheCarrierPackageAreRefused) {
    struct Case {
        const char* name;
        void (*breakIt)(json&);
        const char* expected;
    };
    const Case cases[] = {
        {"gap",
         [](json& d) {
             PackageRow(d, 4320501)["item2_id"] = 0;
             PackageRow(d, 4320501)["item2_value"] = 0;
         },
         "key \"item3_id\" follows an empty slot"},
        {"gem package", [](json& d) { PackageRow(d, 4320502)["buy_currency"] = 4110102; },
         "key \"buy_currency\" sells for gems"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json doc = test::BuiltDocument();
        c.breakIt(doc);
        const auto errors = ValidateDocument(doc);
        EXPECT_TRUE(test::HasError(errors, c.expected)) << test::Joined(errors);
    }
    json doc = test::BuiltDocument();
    PackageRow(doc, 4320401)["buy_currency"] = 4110102;
    EXPECT_TRUE(ValidateDocument(doc).empty()) << test::Joined(ValidateDocument(doc));
}

}  // namespace
}  // namespace volix::content
