/*
 * Turns text into its wire form and back: raw DEFLATE, AES-CBC and Base64 on the way out, the
 * reverse on the way in. The packet and string functions at the end choose an IV and whether to
 * compress, then call EncryptWithIv or DecryptWithIv, which chain the steps and stop at the first
 * failure. The IV is either the fixed salt or one that ReplyIv joins from three tables by time of
 * day, so both ends must agree on the send time to the second. Failures come back as a
 * CipherResult with an error code and empty text.
 */
#include "core/Cipher.h"

#include <openssl/evp.h>
#include <zlib.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/InflateAtMost.h"

namespace volix {

namespace {

// A reply or the reference data is a few MB; anything past this is a broken or hostile stream.
constexpr size_t kMaxInflatedBytes = size_t{256} << 20;
// AES works on 16-byte blocks whatever the key size, and a CBC IV is one block long.
constexpr size_t kAesBlock = 16;

constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The reverse of the alphabet, built at compile time: 'A' gives 0, 'a' 26, '0' 52 and '/' 63.
// Bytes outside the alphabet, '=' among them, give -1.
struct Base64Table {
    std::array<int8_t, 256> value{};
    constexpr Base64Table() {
        // Filled with -1 first because 0 is a real value, that of 'A'.
        for (auto& v : value) v = -1;
        for (int i = 0; i < 64; ++i)
            value[static_cast<unsigned char>(kBase64Alphabet[i])] = static_cast<int8_t>(i);
    }
};
constexpr Base64Table kBase64Table;

// The key length alone selects AES-128, AES-192 or AES-256. Null means an unusable length, which
// callers report as kBadKeyLength.
const EVP_CIPHER* AesCbcForKey(size_t keyBytes) {
    switch (keyBytes) {
        case 16:
            return EVP_aes_128_cbc();
        case 24:
            return EVP_aes_192_cbc();
        case 32:
            return EVP_aes_256_cbc();
        default:
            return nullptr;
    }
}

// Lets CipherCtx free the context on every early return of AesCbc.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree>;

const unsigned char* Bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
unsigned char* Bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// One routine for both directions. Lengths are checked before OpenSSL is called, because it reads
// the key and IV through bare pointers and cannot see how long they are.
CipherResult AesCbc(std::string_view input, std::string_view key, std::string_view iv, bool encrypt) {
    const EVP_CIPHER* algo = AesCbcForKey(key.size());
    if (!algo) return CipherResult::Fail(CipherError::kBadKeyLength);
    if (iv.size() != kAesBlock) return CipherResult::Fail(CipherError::kBadIvLength);
    // Padding adds at least one byte, so valid cipher text is never empty. Empty plain text is
    // accepted and encrypts to one 16-byte block.
    if (!encrypt && (input.empty() || input.size() % kAesBlock != 0))
        return CipherResult::Fail(CipherError::kBadBlockLength);
    // OpenSSL takes lengths as int, and the output may be one block longer than the input, so room
    // for that block is kept below INT_MAX.
    if (input.size() > static_cast<size_t>(INT_MAX) - kAesBlock)
        return CipherResult::Fail(CipherError::kTooLarge);

    CipherCtx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return CipherResult::Fail(CipherError::kInternal);
    if (EVP_CipherInit_ex(ctx.get(), algo, nullptr, Bytes(key), Bytes(iv), encrypt ? 1 : 0) != 1)
        return CipherResult::Fail(CipherError::kInternal);

    // The spare block holds the padding. Encrypting 20 bytes, Update writes 16 and Final 16, 32 in
    // all; decrypting those 32, Update writes 16 and Final the last 4.
    std::string out(input.size() + kAesBlock, '\0');
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), Bytes(out), &written, Bytes(input), static_cast<int>(input.size())) != 1)
        return CipherResult::Fail(CipherError::kInternal);
    int tail = 0;
    // When decrypting, this call checks and removes the padding, so a failure here is reported as
    // kBadPadding.
    if (EVP_CipherFinal_ex(ctx.get(), Bytes(out) + written, &tail) != 1)
        return CipherResult::Fail(encrypt ? CipherError::kInternal : CipherError::kBadPadding);
    out.resize(static_cast<size_t>(written) + static_cast<size_t>(tail));
    return CipherResult{std::move(out)};
}

}  // namespace

const char* ToString(CipherError error) {
    // There is no default case, so a compiler can warn when a new error lacks a text. The return
    // after the switch covers values outside the enum.
    switch (error) {
        case CipherError::kNone:
            return "ok";
        case CipherError::kBadBase64:
            return "input is not Base64";
        case CipherError::kBadKeyLength:
            return "key is not 16, 24 or 32 bytes";
        case CipherError::kBadIvLength:
            return "IV is not 16 bytes";
        case CipherError::kBadTime:
            return "time of day out of range";
        case CipherError::kBadBlockLength:
            return "cipher text is not a whole number of blocks";
        case CipherError::kBadPadding:
            return "bad padding (wrong key or IV)";
        case CipherError::kBadDeflate:
            return "data is not a raw DEFLATE stream";
        case CipherError::kTooLarge:
            return "data too large";
        case CipherError::kInternal:
            return "cipher library error";
    }
    return "unknown cipher error";
}

TimeOfDay UtcTimeOfDay(SendClock::time_point t) {
    using namespace std::chrono;
    // Rounding is towards the past, not towards zero, so times before the epoch work too: one
    // second before it falls on the previous day at 23:59:59.
    const auto secs = floor<seconds>(t);
    const auto day = floor<days>(secs);
    const hh_mm_ss<seconds> hms(secs - day);
    return TimeOfDay{static_cast<int>(hms.hours().count()), static_cast<int>(hms.minutes().count()),
                     static_cast<int>(hms.seconds().count())};
}

CipherResult ReplyIv(const CipherKeys& keys, TimeOfDay t) {
    // The range check must come before the fields are used as array indexes. A leap second, 60, is
    // refused.
    if (t.hour < 0 || t.hour >= 24 || t.minute < 0 || t.minute >= 60 || t.second < 0 || t.second >= 60)
        return CipherResult::Fail(CipherError::kBadTime);
    // The order is second, hour, minute. For 07:05:42 the IV is saltBySecond[42] + saltByHour[7] +
    // saltByMinute[5].
    std::string iv = keys.saltBySecond[static_cast<size_t>(t.second)];
    iv += keys.saltByHour[static_cast<size_t>(t.hour)];
    iv += keys.saltByMinute[static_cast<size_t>(t.minute)];
    // Table entries may differ in length; only the joined length has to be 16.
    if (iv.size() != kAesBlock) return CipherResult::Fail(CipherError::kBadIvLength);
    return CipherResult{std::move(iv)};
}

std::string FormatSendTime(SendClock::time_point t) {
    using namespace std::chrono;
    const auto secs = floor<seconds>(t);
    const auto day = floor<days>(secs);
    const year_month_day ymd(day);
    const TimeOfDay tod = UtcTimeOfDay(t);
    char buf[32];
    // Month comes before day, and fractions of a second are dropped. For a four-digit year this
    // gives the 19 characters that ParseSendTime accepts.
    std::snprintf(buf, sizeof buf, "%02u/%02u/%04d %02d:%02d:%02d", static_cast<unsigned>(ymd.month()),
                  static_cast<unsigned>(ymd.day()), static_cast<int>(ymd.year()), tod.hour, tod.minute,
                  tod.second);
    return buf;
}

std::optional<SendClock::time_point> ParseSendTime(std::string_view text) {
    // Exactly "MM/dd/yyyy HH:mm:ss".
    static constexpr std::string_view kShape = "00/00/0000 00:00:00";
    if (text.size() != kShape.size()) return std::nullopt;
    // A '0' in the shape stands for any digit; every other character must match exactly. After
    // this loop num can convert without further checks.
    for (size_t i = 0; i < kShape.size(); ++i) {
        const bool digitWanted = kShape[i] == '0';
        const bool isDigit = text[i] >= '0' && text[i] <= '9';
        if (digitWanted != isDigit || (!digitWanted && text[i] != kShape[i])) return std::nullopt;
    }
    auto num = [&](size_t pos, size_t len) {
        int v = 0;
        for (size_t i = pos; i < pos + len; ++i) v = v * 10 + (text[i] - '0');
        return v;
    };
    using namespace std::chrono;
    const int month = num(0, 2), dayOfMonth = num(3, 2), yearNum = num(6, 4);
    const int hour = num(11, 2), minute = num(14, 2), second = num(17, 2);
    const year_month_day ymd{year{yearNum}, std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(dayOfMonth)}};
    // ok() refuses dates that do not exist, such as month 13 or 30 February; the time fields are
    // checked by hand.
    if (!ymd.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    return sys_days(ymd) + hours(hour) + minutes(minute) + seconds(second);
}

std::string Base64Encode(std::string_view bytes) {
    std::string out;
    // Every started group of 3 bytes takes 4 characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.resize((bytes.size() + 2) / 3 * 4);
    size_t o = 0, i = 0;
    const auto* in = Bytes(bytes);
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes are packed into 24 bits and cut into four 6-bit indexes, highest first:
        // "Man" gives 19, 22, 5, 46, which is "TWFu".
        const uint32_t v = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = kBase64Alphabet[(v >> 6) & 63];
        out[o++] = kBase64Alphabet[v & 63];
    }
    // One or two bytes can remain. One byte gives two characters and "==", as "M" gives "TQ==";
    // two bytes give three characters and "=".
    const size_t rest = bytes.size() - i;
    if (rest > 0) {
        uint32_t v = uint32_t{in[i]} << 16;
        if (rest == 2) v |= uint32_t{in[i + 1]} << 8;
        out[o++] = kBase64Alphabet[(v >> 18) & 63];
        out[o++] = kBase64Alphabet[(v >> 12) & 63];
        out[o++] = rest == 2 ? kBase64Alphabet[(v >> 6) & 63] : '=';
        out[o++] = '=';
    }
    return out;
}

CipherResult Base64DecodeBytes(std::string_view text) {
    // Empty text passes this test and decodes to an empty result, not an error.
    if (text.size() % 4 != 0) return CipherResult::Fail(CipherError::kBadBase64);
    size_t pad = 0;
    // Only the last two characters can count as padding. An '=' anywhere else maps to -1 in the
    // table and fails below.
    if (!text.empty() && text.back() == '=') pad = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;

    std::string out;
    out.resize(text.size() / 4 * 3 - pad);
    const auto* in = Bytes(text);
    // A padded last group is kept out of the main loop, since it yields only one or two bytes.
    const size_t fullQuads = text.empty() ? 0 : text.size() / 4 - (pad ? 1 : 0);
    size_t o = 0;
    for (size_t q = 0; q < fullQuads; ++q) {
        const unsigned char* p = in + q * 4;
        const int a = kBase64Table.value[p[0]], b = kBase64Table.value[p[1]];
        const int c = kBase64Table.value[p[2]], d = kBase64Table.value[p[3]];
        // The OR is negative as soon as one of the values is -1, so a single test covers all four.
        if ((a | b | c | d) < 0) return CipherResult::Fail(CipherError::kBadBase64);
        const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6) | uint32_t(d);
        out[o++] = static_cast<char>(v >> 16);
        out[o++] = static_cast<char>(v >> 8);
        out[o++] = static_cast<char>(v);
    }
    if (pad) {
        const unsigned char* p = in + fullQuads * 4;
        const int a = kBase64Table.value[p[0]], b = kBase64Table.value[p[1]];
        // With two '=' the third character carries no data and counts as 0. With one it is
        // decoded: "TWE=" gives "Ma".
        const int c = pad == 1 ? kBase64Table.value[p[2]] : 0;
        if ((a | b | c) < 0) return CipherResult::Fail(CipherError::kBadBase64);
        const uint32_t v = (uint32_t(a) << 18) | (uint32_t(b) << 12) | (uint32_t(c) << 6);
        out[o++] = static_cast<char>(v >> 16);
        if (pad == 1) out[o++] = static_cast<char>(v >> 8);
    }
    return CipherResult{std::move(out)};
}

CipherResult DeflateRaw(std::string_view bytes) {
    z_stream zs{};
    // Negative window bits mean raw DEFLATE without header or checksum; InflateRawAtMost has to
    // use the same setting.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return CipherResult::Fail(CipherError::kInternal);
    // deflateBound gives the largest possible output, so one call with Z_FINISH is enough and no
    // loop is needed.
    std::string out(deflateBound(&zs, static_cast<uLong>(bytes.size())), '\0');
    zs.next_in = const_cast<Bytef*>(Bytes(bytes));
    zs.avail_in = static_cast<uInt>(bytes.size());
    zs.next_out = Bytes(out);
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    // Tested after deflateEnd, so the zlib state is released on failure as well.
    if (rc != Z_STREAM_END) return CipherResult::Fail(CipherError::kInternal);
    return CipherResult{std::move(out)};
}

// Inflates into a buffer that doubles as needed but never grows past most. It succeeds only if the
// input is exactly one complete stream.
CipherResult InflateRawAtMost(std::string_view bytes, std::size_t most) {
    z_stream zs{};
    if (inflateInit2(&zs, -15) != Z_OK) return CipherResult::Fail(CipherError::kInternal);
    // Calls inflateEnd on every way out of the function.
    struct End {
        z_stream* s;
        ~End() { inflateEnd(s); }
    } end{&zs};

    // The output size is unknown; a plain malloc'd buffer grows by realloc without zero-filling
    // or copying (large blocks are remapped), and the text is built once at the end.
    struct Free {
        void operator()(char* p) const { std::free(p); }
    };
    // Starts at four times the input, at least 4096 and at most the limit: with a high limit, 1000
    // bytes start at 4096 and 3000 at 12000.
    size_t capacity = std::min(most, std::max<size_t>(bytes.size() * 4, 4096));
    std::unique_ptr<char, Free> buffer(static_cast<char*>(std::malloc(capacity)));
    if (!buffer) return CipherResult::Fail(CipherError::kTooLarge);
    zs.next_in = const_cast<Bytef*>(Bytes(bytes));
    zs.avail_in = static_cast<uInt>(bytes.size());
    size_t produced = 0;
    for (;;) {
        if (produced == capacity) {
            // The buffer is full, the stream has not ended and the limit is reached, so the data
            // is refused.
            if (capacity >= most) return CipherResult::Fail(CipherError::kTooLarge);
            const size_t grown = std::min(most, capacity * 2);
            char* moved = static_cast<char*>(std::realloc(buffer.get(), grown));
            if (!moved) return CipherResult::Fail(CipherError::kTooLarge);
            // After a successful realloc the old pointer is no longer valid, so it is released
            // without being freed. If realloc fails, buffer still owns the old block and frees it.
            buffer.release();
            buffer.reset(moved);
            capacity = grown;
        }
        // Set again on each round because realloc may have moved the block.
        zs.next_out = reinterpret_cast<Bytef*>(buffer.get() + produced);
        zs.avail_out = static_cast<uInt>(capacity - produced);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced = capacity - zs.avail_out;
        if (rc == Z_STREAM_END) {
            // Bytes after the end of the stream mean it was not the stream we expected.
            if (zs.avail_in != 0) return CipherResult::Fail(CipherError::kBadDeflate);
            return CipherResult{std::string(buffer.get(), produced)};
        }
        // No progress with room left and no input means the stream stops too early. Z_BUF_ERROR
        // with a full buffer is no failure: the loop goes round and grows it.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && zs.avail_out != 0)
            return CipherResult::Fail(CipherError::kBadDeflate);  // truncated
        if (rc != Z_OK && rc != Z_BUF_ERROR) return CipherResult::Fail(CipherError::kBadDeflate);
    }
}

CipherResult InflateRaw(std::string_view bytes) {
    return InflateRawAtMost(bytes, kMaxInflatedBytes);
}

CipherResult AesCbcEncrypt(std::string_view plain, std::string_view key, std::string_view iv) {
    return AesCbc(plain, key, iv, true);
}

CipherResult AesCbcDecrypt(std::string_view cipher, std::string_view key, std::string_view iv) {
    return AesCbc(cipher, key, iv, false);
}

namespace cipher {

namespace {

CipherResult EncryptWithIv(std::string_view text, std::string_view iv, bool compress,
                           const CipherKeys& keys) {
    // Declared outside the if because text is pointed at it and must stay valid until the
    // encryption below is done.
    std::string deflated;
    if (compress) {
        // Compression comes before encryption, since cipher text has no patterns left to compress.
        auto d = DeflateRaw(text);
        if (!d) return d;
        deflated = std::move(d.text);
        text = deflated;
    }
    auto enc = AesCbcEncrypt(text, keys.aesKey, iv);
    if (!enc) return enc;
    return CipherResult{Base64Encode(enc.text)};
}

CipherResult DecryptWithIv(std::string_view text, std::string_view iv, bool inflate, const CipherKeys& keys) {
    // Check the key material first, so a bad setting is reported as such whatever the input.
    if (!AesCbcForKey(keys.aesKey.size())) return CipherResult::Fail(CipherError::kBadKeyLength);
    if (iv.size() != kAesBlock) return CipherResult::Fail(CipherError::kBadIvLength);
    auto raw = Base64DecodeBytes(text);
    if (!raw) return raw;
    auto plain = AesCbcDecrypt(raw.text, keys.aesKey, iv);
    // Returns here both on failure, passing the error on, and when the caller wants no inflate
    // step.
    if (!plain || !inflate) return plain;
    return InflateRaw(plain.text);
}

}  // namespace

CipherResult EncryptPacket(std::string_view text, const CipherKeys& keys) {
    return EncryptWithIv(text, keys.salt, true, keys);
}

CipherResult DecryptPacket(std::string_view text, TimeOfDay sendTime, const CipherKeys& keys) {
    auto iv = ReplyIv(keys, sendTime);
    if (!iv) return iv;
    return DecryptWithIv(text, iv.text, true, keys);
}

CipherResult DecryptPacket(std::string_view text, SendClock::time_point sendTime, const CipherKeys& keys) {
    // Only the UTC time of day matters; the date has no effect on the IV.
    return DecryptPacket(text, UtcTimeOfDay(sendTime), keys);
}

// Uses the same ReplyIv as DecryptPacket, so a reply can be read back only with the same keys and
// a time that selects the same IV.
CipherResult EncryptReply(std::string_view text, TimeOfDay sendTime, const CipherKeys& keys) {
    auto iv = ReplyIv(keys, sendTime);
    if (!iv) return iv;
    return EncryptWithIv(text, iv.text, true, keys);
}

CipherResult EncryptString_AES(std::string_view text, const CipherKeys& keys) {
    return EncryptWithIv(text, keys.salt, false, keys);
}

// Reads what the EncryptString_AES overload without a time wrote. Text written with a time needs
// the matching overload, because the IV differs.
CipherResult DecryptString_AES(std::string_view text, const CipherKeys& keys) {
    return DecryptWithIv(text, keys.salt, false, keys);
}

CipherResult EncryptString_AES(std::string_view text, TimeOfDay t, const CipherKeys& keys) {
    auto iv = ReplyIv(keys, t);
    if (!iv) return iv;
    return EncryptWithIv(text, iv.text, false, keys);
}

CipherResult DecryptString_AES(std::string_view text, TimeOfDay t, const CipherKeys& keys) {
    auto iv = ReplyIv(keys, t);
    if (!iv) return iv;
    return DecryptWithIv(text, iv.text, false, keys);
}

CipherResult DecryptString_AES(std::string_view text, SendClock::time_point t, const CipherKeys& keys) {
    return DecryptString_AES(text, UtcTimeOfDay(t), keys);
}

// No key is involved: Base64 is undone first, then the raw stream is inflated. CompressToDeflate
// does the same steps in reverse.
CipherResult DeCompressionFromDeflate(std::string_view text) {
    auto raw = Base64DecodeBytes(text);
    if (!raw) return raw;
    return InflateRaw(raw.text);
}

CipherResult CompressToDeflate(std::string_view text) {
    auto d = DeflateRaw(text);
    if (!d) return d;
    return CipherResult{Base64Encode(d.text)};
}

CipherResult Base64Decode(std::string_view text) {
    return Base64DecodeBytes(text);
}

}  // namespace cipher

}  // namespace volix
