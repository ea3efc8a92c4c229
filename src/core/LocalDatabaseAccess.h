#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "core/LocalDatabase.h"
#include "engine/Component.h"
#include "engine/Routine.h"

namespace volix {

// Owns the two database files of the data folder: installs the reference database and the
// player template from the content server, runs the save scripts, and hands the reference
// document over. One per scene, on "LocalDB".
class LocalDatabaseAccess : public engine::Component {
public:
    static LocalDatabaseAccess& Ins();

    static constexpr const char* DB_NAME = kReferenceDbName;
    static constexpr const char* PDB_NAME = kPlayerDbName;

    // Called when a save script fails, with the SQLite code and the failing statement.
    using ScriptFailure = std::function<void(const DbResult&)>;
    // Takes the reference document; true when it was taken whole.
    using RefDocumentHandler = std::function<bool(std::string_view document)>;

    // "URI=file:" and the path of the database opened last.
    std::string connection;

    engine::Routine InstallDB(int currentReleaseVer);
    // The callback is kept for its callers and never called.
    engine::Routine InstallPDB(std::function<void()> _action = {});
    // Starts ChangeDataPDB on this component and returns at once.
    void ChangeData(std::string _sql, std::function<void()> _action, ScriptFailure _onFailure = {});
    // One frame later runs the wrapped script as one transaction, then calls _action; on a
    // failure nothing of the script stays applied and _onFailure is called instead.
    engine::Routine ChangeDataPDB(std::string _sql, std::function<void()> _action,
                                  ScriptFailure _onFailure = {});
    // Each operation opens and closes its database within one step; nothing stays open.
    void CloseDB() {}
    engine::Routine LoadRefInitData(RefDocumentHandler handOver);

    // How the last install or load ended: ok, or the reason (our words, no secrets).
    const DbResult& LastOutcome() const { return lastOutcome; }

    // Download attempts before an install gives up, and the first pause between them.
    static constexpr int kDownloadAttempts = 5;
    static constexpr double kFirstRetryDelaySeconds = 1.0;

private:
    std::filesystem::path DataFile(const char* name) const;
    // Fetches a content file until one arrives (a whole one when asked) or the attempts run
    // out; the file in place is replaced only by a download that is kept.
    engine::Routine DownloadUntil(const char* name, bool needWhole);
    void Fail(std::string what);
    bool HasDataFolder();

    DbResult lastOutcome;
};

}  // namespace volix
