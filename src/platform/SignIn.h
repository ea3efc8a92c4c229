#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/Dispatch.h"

namespace volix::platform {

enum class SignInStatus { Success, Error, Cancelled };

// How a sign-in ended. On success `id` holds the account's id: the stable user id of a Google-style
// account, or the decimal numeric id of a Twitter-style account.
struct SignInResult {
    SignInStatus status = SignInStatus::Error;
    std::string id;
    int errorCode = 0;
    std::string error;

    static SignInResult Succeeded(std::string id) { return {SignInStatus::Success, std::move(id), 0, {}}; }
    static SignInResult Failed(std::string error, int code = 1) {
        return {SignInStatus::Error, {}, code, std::move(error)};
    }
    static SignInResult Cancelled() { return {SignInStatus::Cancelled, {}, 0, {}}; }
};

using SignInCallback = std::function<void(const SignInResult&)>;

struct GoogleSignInConfig {
    bool requestEmail = true;
    bool requestIdToken = true;
    bool useGameSignIn = false;
    std::string webClientId;
};

// A Google-style account sign-in. Its outcome reaches the callback during a poll, never inside SignIn.
class GoogleSignIn {
public:
    virtual ~GoogleSignIn() = default;
    // A configuration given once stays in force for the process.
    virtual bool HasConfiguration() const = 0;
    virtual void SetConfiguration(const GoogleSignInConfig& config) = 0;
    virtual void SignIn(SignInCallback done) = 0;
    virtual void SignOut() = 0;
    virtual void Poll() = 0;
};

struct TwitterAccount {
    std::uint64_t userId = 0;
    std::string userName;
};

// A Twitter-style login. Success gives the account; an error and a cancel both fail the login.
class TwitterLogin {
public:
    virtual ~TwitterLogin() = default;
    virtual void Init() = 0;
    // The account logged in now, if any.
    virtual std::optional<TwitterAccount> CurrentAccount() const = 0;
    // The result's id is the account's numeric id in decimal.
    virtual void LogIn(SignInCallback done) = 0;
    virtual void LogOut() = 0;
    virtual void Poll() = 0;
};

// Desktop stand-in: one stable id per data folder, made on first use; every sign-in succeeds.
class DesktopGoogleSignIn final : public GoogleSignIn {
public:
    explicit DesktopGoogleSignIn(std::filesystem::path dataFolder);
    bool HasConfiguration() const override { return config_.has_value(); }
    void SetConfiguration(const GoogleSignInConfig& config) override { config_ = config; }
    void SignIn(SignInCallback done) override;
    void SignOut() override { signedIn_ = false; }
    void Poll() override { queue_.Drain(); }

    bool SignedIn() const { return signedIn_; }

private:
    std::filesystem::path dataFolder_;
    std::optional<GoogleSignInConfig> config_;
    std::string id_;
    bool signedIn_ = false;
    MainThreadQueue queue_;
};

class DesktopTwitterLogin final : public TwitterLogin {
public:
    explicit DesktopTwitterLogin(std::filesystem::path dataFolder);
    void Init() override {}
    std::optional<TwitterAccount> CurrentAccount() const override;
    void LogIn(SignInCallback done) override;
    void LogOut() override { current_.reset(); }
    void Poll() override { queue_.Drain(); }

private:
    std::filesystem::path dataFolder_;
    std::optional<TwitterAccount> current_;
    std::uint64_t id_ = 0;
    MainThreadQueue queue_;
};

}  // namespace volix::platform
