#pragma once

// The wire ciphers shared by the client, the local server and the content builder.
// Nothing here touches the engine: callers pass the key material in.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace volix {

// Key material of the packet and string ciphers. The key's ASCII bytes are the AES key
// (16, 24 or 32 bytes), the salt is the fixed IV (16 bytes), and one entry of each reply
// table, joined second + hour + minute, is the 16-byte reply IV.
struct CipherKeys {
    std::string aesKey;
    std::string salt;
    std::array<std::string, 24> saltByHour;
    std::array<std::string, 60> saltByMinute;
    std::array<std::string, 60> saltBySecond;
};

enum class CipherError {
    kNone,
    kBadBase64,       // input is not standard padded Base64
    kBadKeyLength,    // key is not 16, 24 or 32 bytes
    kBadIvLength,     // IV is not 16 bytes
    kBadTime,         // hour, minute or second out of range for the reply tables
    kBadBlockLength,  // cipher text is empty or not a whole number of blocks
    kBadPadding,      // PKCS#7 padding is wrong: usually a wrong key or IV
    kBadDeflate,      // compressed data does not inflate as one raw DEFLATE stream
    kTooLarge,        // inflated text would exceed the size we accept
    kInternal,        // the crypto or zlib library refused for another reason
};

const char* ToString(CipherError error);

// A text on success, or the reason it could not be produced (text empty then).
struct CipherResult {
    std::string text;
    CipherError error = CipherError::kNone;

    bool ok() const { return error == CipherError::kNone; }
    explicit operator bool() const { return ok(); }

    static CipherResult Fail(CipherError e) { return CipherResult{{}, e}; }
};

struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

using SendClock = std::chrono::system_clock;

// UTC time of day of a send time, the moment that picks the reply IV.
TimeOfDay UtcTimeOfDay(SendClock::time_point t);

// saltBySecond[s] + saltByHour[h] + saltByMinute[m]; fails on a bad time or a combined
// length other than 16.
CipherResult ReplyIv(const CipherKeys& keys, TimeOfDay t);

// "MM/dd/yyyy HH:mm:ss" in UTC, independent of any locale.
std::string FormatSendTime(SendClock::time_point t);
// The reverse, for the server side of "st"; none if the text is not in that exact form.
std::optional<SendClock::time_point> ParseSendTime(std::string_view text);

std::string Base64Encode(std::string_view bytes);
// Standard alphabet, "=" padding, no line breaks or other characters.
CipherResult Base64DecodeBytes(std::string_view text);

// Raw DEFLATE (no zlib or gzip header), window bits -15.
CipherResult DeflateRaw(std::string_view bytes);
CipherResult InflateRaw(std::string_view bytes);

// AES-CBC with PKCS#7 padding, key and IV used as given.
CipherResult AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv);
CipherResult AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv);

namespace cipher {

// Request value: UTF-8, raw DEFLATE, AES-CBC with the fixed IV, Base64.
CipherResult EncryptPacket(std::string_view text, const CipherKeys& keys);
// Reply body: Base64, AES-CBC with the reply IV of the send time, raw inflate.
CipherResult DecryptPacket(std::string_view text, SendClock::time_point sendTime, const CipherKeys& keys);
CipherResult DecryptPacket(std::string_view text, TimeOfDay sendTime, const CipherKeys& keys);
// The server's side of a reply, so both ends share one implementation.
CipherResult EncryptReply(std::string_view text, TimeOfDay sendTime, const CipherKeys& keys);

// String cipher: the packet cipher without the compression step.
CipherResult EncryptString_AES(std::string_view text, const CipherKeys& keys);
CipherResult DecryptString_AES(std::string_view text, const CipherKeys& keys);
CipherResult EncryptString_AES(std::string_view text, TimeOfDay t, const CipherKeys& keys);
CipherResult DecryptString_AES(std::string_view text, TimeOfDay t, const CipherKeys& keys);
CipherResult DecryptString_AES(std::string_view text, SendClock::time_point t, const CipherKeys& keys);

// Unenciphered replies.
CipherResult DeCompressionFromDeflate(std::string_view text);
CipherResult CompressToDeflate(std::string_view text);
CipherResult Base64Decode(std::string_view text);

}  // namespace cipher

}  // namespace volix
