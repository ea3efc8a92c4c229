/*
 * Runs the whole content build as a chain of steps, each of which returns the report early when it
 * fails. Settings and keys come first, then the source is loaded and checked, and only then is
 * anything written: asset bundles, rivals, the reference database and the player template. Every
 * failure is told through the report's errors, so an empty list is the sign of success. The same
 * loaded document feeds the checks, the row counts and the database writers.
 */
#include "ContentBuild.h"

#include <fstream>
#include <set>
#include <sstream>

#include "AssetBundleBuild.h"
#include "ContentDatabase.h"
#include "ContentSource.h"
#include "RefSchema.h"
#include "RivalsBuild.h"
#include "StageMap.h"
#include "core/CipherSettings.h"
#include "core/RefDocument.h"

namespace volix::content {

namespace {

// Here ok says only that the file opened; an empty file gives an empty text with ok true.
std::string ReadText(const std::filesystem::path& path, bool& ok) {
    std::ifstream in(path, std::ios::binary);
    ok = static_cast<bool>(in);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every tile kind of the board must appear on some stage, or a rule would go untested in play.
void CheckTileCoverage(const nlohmann::json& document, std::vector<std::string>& errors) {
    // A row without map_info, or with a text that does not parse, adds no codes, so its tiles
    // count as absent.
    std::set<int> seen;
    for (const auto& row : document["r_stage_info"])
        if (auto codes = ParseMapText(row.value("map_info", std::string())))
            seen.insert(codes->begin(), codes->end());
    for (int code : AllTileCodes())
        if (!seen.count(code))
            errors.push_back("r_stage_info: no stage holds tile code " + std::to_string(code));
}

}  // namespace

BuildReport BuildContent(const BuildOptions& options) {
    BuildReport report;
    bool ok = false;
    std::string configText = ReadText(options.configFile, ok);
    auto config = nlohmann::json::parse(configText, nullptr, false);
    // A file that did not open gives an empty text, which does not parse either; both cases share
    // this error.
    if (!ok || config.is_discarded()) {
        report.errors.push_back(options.configFile.string() + ": cannot read the settings");
        return report;
    }
    std::string keyError;
    auto keys = CipherKeysFromSettings(config, &keyError);
    if (!keys) {
        report.errors.push_back(options.configFile.string() + ": " + keyError);
        return report;
    }

    auto source = LoadContentSource(options.dataDir, report.errors);
    if (!source) return report;
    report.errors = ValidateDocument(source->document);
    // Adds to the list instead of returning, so document, tile and template problems are all
    // reported in one run before the check below stops it.
    CheckTileCoverage(source->document, report.errors);
    // The settings sit in assets/config, beside the templates in assets/prefabs.
    for (std::string& e :
         ValidateTemplateSlots(kTemplateSlots, options.configFile.parent_path().parent_path() / "prefabs"))
        report.errors.push_back(std::move(e));
    if (!report.errors.empty()) return report;
    // The client's own parser must take the document as it is.
    if (auto parsed = ParseRefDocument(source->document.dump()); !parsed) {
        report.errors.push_back("the client cannot load the document: " + parsed.error().ToString());
        return report;
    }
    // Filled before the writing starts, so a report can carry row counts and errors together.
    for (const TableSpec& t : ReferenceTables())
        report.rowsPerTable.push_back({t.name, source->document[t.name].size()});

    // The schema is read before the first output is written, so a missing one leaves the output
    // directory alone.
    std::string schema = ReadText(options.dataDir / "VOLIX_PlayerDB.sql", ok);
    if (!ok) {
        report.errors.push_back("VOLIX_PlayerDB.sql: cannot be read");
        return report;
    }
    if (!WriteAssetBundles(options.dataDir, options.outDir, report.errors)) return report;
    if (!WriteRivals(options.dataDir, options.outDir, source->document, report.errors)) return report;
    std::string error;
    auto refPath = options.outDir / kReferenceDbName;
    // The template is written only if the reference database succeeded, so error holds the message
    // of the one that failed.
    if (!WriteReferenceDatabase(refPath, source->document, source->version, *keys, &error) ||
        !WritePlayerTemplate(options.outDir / kPlayerDbName, schema, source->document, &error)) {
        report.errors.push_back(error);
        return report;
    }
    std::error_code ec;
    // Uses the overload that does not throw, as the databases are already in place by now.
    report.referenceBytes = static_cast<size_t>(std::filesystem::file_size(refPath, ec));
    report.sqliteVer = source->version.sqliteVer;
    return report;
}

}  // namespace volix::content
