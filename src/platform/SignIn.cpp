/*
 * Answers desktop sign-ins without asking the player anything. A request is queued, and when the
 * queue drains its callback gets a made-up account id. The id comes from a file in the data folder
 * on the first sign-in and is then held in memory, so it stays the same across runs as long as the
 * file can be stored.
 */
#include "platform/SignIn.h"

#include <charconv>

#include "platform/DataFile.h"

namespace volix::platform {

namespace {

// Google account ids are 21 decimal digits; a stand-in id looks the same to the game.
std::string StoredGoogleId(const std::filesystem::path& dataFolder) {
    return KeepStableValue(
        StandInFile(dataFolder, "google_account_id"),
        [](const std::string& v) { return v.size() == 21 && AllDigits(v); }, [] { return RandomDigits(21); });
}

std::uint64_t StoredTwitterId(const std::filesystem::path& dataFolder) {
    std::string text = KeepStableValue(
        StandInFile(dataFolder, "twitter_account_id"),
        [](const std::string& v) { return v.size() == 18 && AllDigits(v); }, [] { return RandomDigits(18); });
    // Eighteen digits stay below 10^18, well within 64 bits, so the conversion cannot overflow.
    std::uint64_t id = 0;
    std::from_chars(text.data(), text.data() + text.size(), id);
    return id;
}

}  // namespace

DesktopGoogleSignIn::DesktopGoogleSignIn(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

void DesktopGoogleSignIn::SignIn(SignInCallback done) {
    queue_.Post([this, done = std::move(done)] {
        signedIn_ = true;
        if (id_.empty()) id_ = StoredGoogleId(dataFolder_);
        if (done) done(SignInResult::Succeeded(id_));
    });
}

DesktopTwitterLogin::DesktopTwitterLogin(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

std::optional<TwitterAccount> DesktopTwitterLogin::CurrentAccount() const {
    return current_;
}

void DesktopTwitterLogin::LogIn(SignInCallback done) {
    queue_.Post([this, done = std::move(done)] {
        // Zero means the id has not been fetched yet, so later logins skip the file.
        if (id_ == 0) id_ = StoredTwitterId(dataFolder_);
        current_ = TwitterAccount{id_, "desktop"};
        if (done) done(SignInResult::Succeeded(std::to_string(current_->userId)));
    });
}

}  // namespace volix::platform
