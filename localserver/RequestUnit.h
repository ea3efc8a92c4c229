#pragma once

// One framed request's writes to the players' saves. While a unit is current on the thread, a
// save written by a page stays in one open transaction until the frame has built the whole
// reply; the frame then adds the record of the reply and commits, or rolls everything back, so
// a reply that cannot be made leaves nothing written and a repeat of the packet finds the reply
// it was sent.

#include <sqlite3.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace volix::localserver {

class SaveConnections;

class RequestUnit {
public:
    // `stateFile` (may be empty) is attached as "state" to every save the unit opens; the saves
    // come from `connections` when given.
    explicit RequestUnit(std::filesystem::path stateFile, SaveConnections* connections = nullptr);
    ~RequestUnit();
    RequestUnit(const RequestUnit&) = delete;
    RequestUnit& operator=(const RequestUnit&) = delete;

    // The thread's unit, or null outside a framed request.
    static RequestUnit* Current();

    // The unit's connection to the save `file`, its write transaction open; null on a failure,
    // with `error` set.
    sqlite3* Save(const std::filesystem::path& file, std::string& error);
    // The unit's connection to `file` when it has opened one, else null.
    sqlite3* Opened(const std::filesystem::path& file) const;
    // A connection of the unit that has the server's file attached, or null.
    sqlite3* WithState() const;
    // True when a connection of the unit has read or written the server's file: the server's own
    // connection cannot commit to it until the unit ends.
    bool HoldsState() const;

    // True when anything the unit holds or committed was changed, or `MarkChanged` was called.
    bool Changed() const;
    void MarkChanged() { changedElsewhere_ = true; }

    // Commits every open transaction; false (with `error`) when one could not be committed.
    bool Commit(std::string& error);
    // Rolls back everything still open.
    void Rollback();

private:
    struct Open {
        std::filesystem::path file;
        sqlite3* db = nullptr;
        long long changesBefore = 0;  // a kept connection counts the changes of earlier requests
        bool Changed() const { return sqlite3_total_changes64(db) != changesBefore; }
    };
    std::filesystem::path stateFile_;
    SaveConnections* connections_ = nullptr;
    std::vector<Open> open_;
    bool changedElsewhere_ = false;
    RequestUnit* previous_ = nullptr;
};

// Runs `work` inside a savepoint of an open transaction: kept when it returns true, undone
// when it returns false or throws.
bool InSavepoint(sqlite3* db, const std::function<bool(sqlite3*)>& work);

}  // namespace volix::localserver
