#pragma once

// The sample content's source: one JSON file per hand-written reference table under
// content/data/, plus world.json, from which the stages (with generated maps), the landmark
// texts and the country collections are made, and version.json.

#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/Cipher.h"
#include "core/TemplateSlots.h"

namespace volix::content {

struct ContentVersion {
    int sqliteVer = 1;  // version of the reference database file, announced by the server
    int refVer = 1;
    TimeOfDay ts;  // the moment whose reply IV enciphers the reference data
};

struct ContentSource {
    nlohmann::json document;  // the reference document: the 26 tables
    ContentVersion version;
};

// Reads and assembles the source. Every problem found is appended to `errors` (file, table,
// row and key named); the result is none when any was found.
std::optional<ContentSource> LoadContentSource(const std::filesystem::path& dataDir,
                                               std::vector<std::string>& errors);

// The generated part: stages of every country from the world template, with their maps,
// the world-rank stage, the landmark texts and the country collections.
void GenerateWorldTables(const nlohmann::json& world, nlohmann::json& document,
                         std::vector<std::string>& errors);

// Checks the assembled document: every table present, every key of every row present with
// its type, keys unique, references resolved, every map well formed and solvable.
std::vector<std::string> ValidateDocument(const nlohmann::json& document);

// The object templates the game keeps: each slot's file must ship under `prefabsDir`.
std::vector<std::string> ValidateTemplateSlots(std::span<const TemplateSlot> slots,
                                               const std::filesystem::path& prefabsDir);

}  // namespace volix::content
