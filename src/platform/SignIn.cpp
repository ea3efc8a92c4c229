#include "platform/SignIn.h"

#include <charconv>

#include "platform/DataFile.h"

namespace volix::platform {

namespace {

// Google account ids are 21 decimal digits; a stand-in id looks the same to the game.
std::string StoredGoogleId(const std::filesystem::path& dataFolder) {
    return KeepStableValue(
        StandInFolder(dataFolder) / "google_account_id",
        [](const std::string& v) { return v.size() == 21 && AllDigits(v); }, [] { return RandomDigits(21); });
}

std::uint64_t StoredTwitterId(const std::filesystem::path& dataFolder) {
    std::string text = KeepStableValue(
        StandInFolder(dataFolder) / "twitter_account_id",
        [](const std::string& v) { return v.size() == 18 && AllDigits(v); }, [] { return RandomDigits(18); });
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
        if (done) done(SignInResult::Succeeded(StoredGoogleId(dataFolder_)));
    });
}

DesktopTwitterLogin::DesktopTwitterLogin(std::filesystem::path dataFolder)
    : dataFolder_(std::move(dataFolder)) {}

std::optional<TwitterAccount> DesktopTwitterLogin::CurrentAccount() const {
    return current_;
}

void DesktopTwitterLogin::LogIn(SignInCallback done) {
    queue_.Post([this, done = std::move(done)] {
        current_ = TwitterAccount{StoredTwitterId(dataFolder_), "desktop"};
        if (done) done(SignInResult::Succeeded(std::to_string(current_->userId)));
    });
}

}  // namespace volix::platform
