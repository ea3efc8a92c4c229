/*
 * Installs, reads and writes the local SQLite files from coroutines of a scene component. A
 * download goes to a side file that is renamed over the target only once it is accepted, so a
 * broken transfer leaves the file in use untouched. The install and load routines clear
 * lastOutcome after their first frame and record a failure in it through Fail. Save scripts leave
 * lastOutcome alone and report through their callbacks. The SQL work itself is done by the free
 * functions of LocalDatabase.
 */
#include "core/LocalDatabaseAccess.h"

#include <system_error>

#include "core/Define.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Singleton.h"
#include "platform/WebRequest.h"

namespace volix {

namespace {

// A missing or unreadable file counts as 0 bytes, so the size test takes it as too short.
std::uintmax_t FileSize(const std::filesystem::path& file) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(file, ec);
    return ec ? 0 : size;
}

void RemoveFile(const std::filesystem::path& file) {
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// A save that was asked for is written even when its routine is ended early (its host
// destroyed by a scene load within the frame's wait): only the callbacks are dropped then.
class PendingSave {
public:
    PendingSave(std::filesystem::path file, std::string script)
        : file_(std::move(file)), script_(std::move(script)) {}
    PendingSave(const PendingSave&) = delete;
    PendingSave& operator=(const PendingSave&) = delete;
    // Runs the script only when Run was not reached, as when the routine is destroyed during its
    // wait. The result can then only be logged.
    ~PendingSave() {
        if (done_) return;
        const DbResult result = Run();
        if (!result) engine::LogError("save script failed: " + result.what);
    }
    DbResult Run() {
        // Set before the script runs, so the destructor does not try a failed save a second time.
        done_ = true;
        return RunSaveScript(file_, script_);
    }

private:
    std::filesystem::path file_;
    std::string script_;
    bool done_ = false;
};

}  // namespace

LocalDatabaseAccess& LocalDatabaseAccess::Ins() {
    return engine::FindOrCreate<LocalDatabaseAccess>("LocalDB", false);
}

std::filesystem::path LocalDatabaseAccess::DataFile(const char* name) const {
    return GetEngine().GetDevice().DataDir() / name;
}

bool LocalDatabaseAccess::HasDataFolder() {
    if (!GetEngine().GetDevice().DataDir().empty()) return true;
    Fail("no data folder for the local databases");
    return false;
}

void LocalDatabaseAccess::Fail(std::string what) {
    engine::LogError(what);
    lastOutcome = DbResult::Fail(0, std::move(what));
}

engine::Routine LocalDatabaseAccess::DownloadUntil(const char* name, bool needWhole) {
    const std::filesystem::path target = DataFile(name);
    std::filesystem::path staging = target;
    // Appended to the full name, as in VOLIX_LocalDB.sqlite.download, which keeps the side file in
    // the target's own folder and the later rename a move within it.
    staging += ".download";
    const std::string url = Define::Ins().cdnPath + kDownloadFolder + name;
    // The pause doubles after each failed attempt: with five attempts the waits are 1, 2, 4 and 8
    // seconds, and none follows the last.
    double delay = kFirstRetryDelaySeconds;
    for (int attempt = 1; attempt <= kDownloadAttempts; ++attempt) {
        platform::WebRequestOptions options;
        options.saveTo = staging;
        auto request = platform::WebRequest::Get(url, options);
        co_await request;
        if (!request.Ok()) {
            engine::LogWarning(std::string("download of ") + name + " failed: " + request.Error());
        } else if (needWhole && !IsWholeReferenceDbSize(FileSize(staging))) {
            engine::LogWarning(std::string("download of ") + name + " is too short");
        } else {
            std::error_code ec;
            std::filesystem::rename(staging, target, ec);
            if (!ec) co_return;
            engine::LogWarning(std::string("cannot put ") + name + " in place: " + ec.message());
        }
        // Reached after a failed request, a short file or a failed rename, so no partial file is
        // left behind.
        RemoveFile(staging);
        if (attempt < kDownloadAttempts) {
            co_await engine::RealSeconds(delay);
            delay *= 2;
        }
    }
    Fail(std::string("no usable ") + name + " after " + std::to_string(kDownloadAttempts) + " downloads");
}

engine::Routine LocalDatabaseAccess::InstallDB(int currentReleaseVer) {
    co_await engine::NextFrame();
    lastOutcome = {};
    if (!HasDataFolder()) co_return;
    const std::filesystem::path file = DataFile(DB_NAME);
    connection = "URI=file:" + file.string();
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
        if (IsWholeReferenceDbSize(FileSize(file))) {
            DbResult error;
            const auto version = ReadReferenceDbVersion(file, &error);
            // An unreadable version ends the install as a failure; the file stays and nothing is
            // downloaded.
            if (!version) {
                Fail("reference database: " + error.what);
                co_return;
            }
            if (*version == currentReleaseVer) co_return;
            // The old database stays in place during this download and is still there if every
            // attempt fails.
            co_await DownloadUntil(DB_NAME, true);
            co_return;
        }
        RemoveFile(file);
    }
    co_await DownloadUntil(DB_NAME, false);
    co_await engine::NextFrame();
}

engine::Routine LocalDatabaseAccess::InstallPDB(std::function<void()> _action) {
    (void)_action;
    co_await engine::NextFrame();
    lastOutcome = {};
    if (!HasDataFolder()) co_return;
    std::error_code ec;
    // An existing player file is kept whatever its size, because a download would replace the
    // player's saves.
    if (std::filesystem::exists(DataFile(PDB_NAME), ec)) co_return;
    co_await DownloadUntil(PDB_NAME, false);
    co_await engine::NextFrame();
}

void LocalDatabaseAccess::ChangeData(std::string _sql, std::function<void()> _action,
                                     ScriptFailure _onFailure) {
    StartRoutine(ChangeDataPDB(std::move(_sql), std::move(_action), std::move(_onFailure)));
}

engine::Routine LocalDatabaseAccess::ChangeDataPDB(std::string _sql, std::function<void()> _action,
                                                   ScriptFailure _onFailure) {
    const std::filesystem::path file = DataFile(PDB_NAME);
    connection = "URI=file:" + file.string();
    auto script = cipher::DecryptString_AES(_sql, Define::Ins());
    if (!script) {
        const DbResult result =
            DbResult::Fail(0, std::string("save script does not unwrap: ") + ToString(script.error));
        engine::LogError(result.what);
        co_await engine::NextFrame();
        if (_onFailure) _onFailure(result);
        co_return;
    }
    // Must exist before the wait below: from here on, ending the routine early still writes the
    // script through the destructor.
    PendingSave save(file, std::move(script.text));
    co_await engine::NextFrame();
    const DbResult result = save.Run();
    if (!result) {
        engine::LogError("save script failed: " + result.what);
        if (_onFailure) _onFailure(result);
        co_return;
    }
    if (_action) _action();
}

engine::Routine LocalDatabaseAccess::LoadRefInitData(RefDocumentHandler handOver) {
    co_await engine::NextFrame();
    lastOutcome = {};
    if (!HasDataFolder()) co_return;
    const std::filesystem::path file = DataFile(DB_NAME);
    connection = "URI=file:" + file.string();
    auto data = ReadRefInitData(file, Define::Ins());
    if (!data) {
        Fail("reference data: " + data.what);
        co_return;
    }
    // An empty handler counts as a refusal. The handler gets a view into data, which dies with
    // this routine, so it must copy what it keeps.
    if (!handOver || !handOver(data.data->document)) Fail("reference data: the document was not taken");
}

}  // namespace volix
