#pragma once

#include <chrono>
#include <mutex>
#include <string>

#include "core/DateTime.h"
#include "shell/MainSceneFixture.h"

namespace volix::test {

// The main scene against a second in-process server whose clock the test sets (local time, as
// the server reports it); the game talks to this one only. The device clock is fixed to the
// same moment in UTC+9 and runs on with the frames.
class ClockedMainSceneTest : public MainSceneTest {
protected:
    ClockedMainSceneTest() {
        GetEngine().GetSettings().Set("server_url", clocked.Server().BaseUrl());
        GetEngine().GetSettings().Set("content_url", clocked.Server().BaseUrl());
        Define::Ins().ApplySettings(GetEngine().GetSettings().Values());
        Define::Ins().serverPath = Define::Ins().GameServerUrl();
        SetNow(serverStart);
    }

    // Sets the server's clock and the device's to `local`.
    void SetNow(const DateTime& local) {
        {
            std::lock_guard lock(clockMutex_);
            serverNow_ = local;
        }
        const auto utc = std::chrono::system_clock::time_point(std::chrono::seconds(local.ToUnixSeconds())) -
                         std::chrono::hours(9);
        GetEngine().GetClock().SetFixed(utc, std::chrono::hours(9));
    }
    DateTime ServerNow() const {
        std::lock_guard lock(clockMutex_);
        return serverNow_;
    }

    // A read of the save (rows joined by ';') that waits while the in-process server holds it.
    std::string Read(const std::string& sql) {
        sqlite3* db = nullptr;
        sqlite3_open(Save().c_str(), &db);
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* statement = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK)
            while (sqlite3_step(statement) == SQLITE_ROW) {
                if (!out.empty()) out += ';';
                const auto* text = sqlite3_column_text(statement, 0);
                out += text ? reinterpret_cast<const char*>(text) : "NULL";
            }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }

    const DateTime serverStart{2026, 12, 27, 12, 0, 0};

private:
    mutable std::mutex clockMutex_;
    DateTime serverNow_{2026, 12, 27, 12, 0, 0};

protected:
    LocalServerFixture clocked{[this](localserver::ServerOptions& o) {
        o.savesDir = DataDir();
        o.now = [this] { return ServerNow(); };
    }};
};

}  // namespace volix::test
