/*
 * Checks the cipher layer from its parts up to whole packets: Base64, AES-CBC, raw deflate, the IV
 * built from a send time, the send-time text and the reading of keys from settings. A packet is
 * text that is deflated, encrypted and then Base64 encoded. A reply takes its IV from the time of
 * day, so both sides need the same time to open it. The failure table feeds each kind of broken
 * input to one call and expects a set error and no text.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "core/Cipher.h"
#include "core/CipherSettings.h"
#include "core/CipherTestKeys.h"

namespace volix {
namespace {

using namespace std::chrono;

const std::string kKorean =
    "기기가 네트워크에 연결되지 않았습니다.\n기기의 네트워크 확인 후 게임을 진행해 주세요.";

// Builds a UTC time point: sys_days turns the date into whole days since the epoch and the clock
// fields are added on top. Nothing is range-checked here, so callers must pass a real date.
SendClock::time_point At(int y, unsigned mo, unsigned d, int h, int mi, int s) {
    return sys_days(year{y} / month{mo} / day{d}) + hours(h) + minutes(mi) + seconds(s);
}

// compress2 writes a zlib stream, which has a header and a checksum around the deflate data.
// compressBound gives the worst-case size for the buffer, and compress2 then sets len to the size
// really used, so the resize cuts off the unused tail.
std::string ZlibHeaded(const std::string& plain) {
    uLongf len = compressBound(plain.size());
    std::string out(len, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &len, reinterpret_cast<const Bytef*>(plain.data()),
              plain.size(), Z_DEFAULT_COMPRESSION);
    out.resize(len);
    return out;
}

// The bytes are read as unsigned char because a signed one from 0x80 up would give a negative
// index. For example, 0x7f takes digits[7] and digits[15] and becomes "7f".
std::string Hex(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Reads two digits per byte, so "2b" becomes 0x2b. The bound i + 1 leaves out an unpaired last
// digit.
std::string Unhex(std::string_view hex) {
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
    return out;
}

TEST(Cipher, Base64MatchesStandardVectors) {
    // The last two rows use bytes above 0x7f to reach the signs / and +. 0xfb 0xef splits into the
    // six-bit values 62, 62 and 60, which gives "++8" and one padding sign.
    const std::pair<const char*, const char*> cases[] = {{"", ""},
                                                         {"f", "Zg=="},
                                                         {"fo", "Zm8="},
                                                         {"foo", "Zm9v"},
                                                         {"foob", "Zm9vYg=="},
                                                         {"fooba", "Zm9vYmE="},
                                                         {"foobar", "Zm9vYmFy"},
                                                         {"\xff\xfe\xfd", "//79"},
                                                         {"\xfb\xef", "++8="}};
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Encode(plain), encoded);
        auto decoded = cipher::Base64Decode(encoded);
        ASSERT_TRUE(decoded) << encoded;
        EXPECT_EQ(decoded.text, plain);
    }
}

TEST(Cipher, AesCbcMatchesKnownAnswer) {
    // AES-128-CBC test vector; our padding adds one full block after the 16-byte plain text.
    const auto key = Unhex("2b7e151628aed2a6abf7158809cf4f3c");
    const auto iv = Unhex("000102030405060708090a0b0c0d0e0f");
    const auto plain = Unhex("6bc1bee22e409f96e93d7e117393172a");
    auto enc = AesCbcEncrypt(plain, key, iv);
    ASSERT_TRUE(enc);
    ASSERT_EQ(enc.text.size(), 32u);
    // Only the first block is compared with the vector. The second block holds the encrypted
    // padding, which the decryption below has to strip again.
    EXPECT_EQ(Hex(enc.text.substr(0, 16)), "7649abac8119b246cee98e9b12e9197d");
    auto dec = AesCbcDecrypt(enc.text, key, iv);
    ASSERT_TRUE(dec);
    EXPECT_EQ(dec.text, plain);
}

// Sends multi-byte UTF-8 through each pair: AES without and with a time, a whole reply, deflate
// alone and Base64 alone. The reply is made from a TimeOfDay and opened with a full time point of
// the same 13:05:42, so both forms must lead to the same IV.
TEST(Cipher, KoreanTextSurvivesEveryRoundTrip) {
    const auto keys = test::MakeTestCipherKeys();
    const TimeOfDay t{13, 5, 42};

    auto wrapped = cipher::EncryptString_AES(kKorean, keys);
    ASSERT_TRUE(wrapped);
    auto unwrapped = cipher::DecryptString_AES(wrapped.text, keys);
    ASSERT_TRUE(unwrapped);
    EXPECT_EQ(unwrapped.text, kKorean);

    auto timed = cipher::EncryptString_AES(kKorean, t, keys);
    ASSERT_TRUE(timed);
    EXPECT_EQ(cipher::DecryptString_AES(timed.text, t, keys).text, kKorean);

    auto reply = cipher::EncryptReply(kKorean, t, keys);
    ASSERT_TRUE(reply);
    EXPECT_EQ(cipher::DecryptPacket(reply.text, At(2020, 2, 13, 13, 5, 42), keys).text, kKorean);

    auto compressed = cipher::CompressToDeflate(kKorean);
    ASSERT_TRUE(compressed);
    EXPECT_EQ(cipher::DeCompressionFromDeflate(compressed.text).text, kKorean);

    EXPECT_EQ(cipher::Base64Decode(Base64Encode(kKorean)).text, kKorean);
}

// Opens the packet layer by layer instead of calling DecryptPacket, so a change made to both
// directions at once still fails here. The IV is keys.salt, with no time involved.
TEST(Cipher, EncryptPacketIsDeflateThenAesWithFixedIv) {
    const auto keys = test::MakeTestCipherKeys();
    auto packet = cipher::EncryptPacket(kKorean, keys);
    ASSERT_TRUE(packet);
    auto raw = Base64DecodeBytes(packet.text);
    ASSERT_TRUE(raw);
    auto deflated = AesCbcDecrypt(raw.text, keys.aesKey, keys.salt);
    ASSERT_TRUE(deflated);
    auto plain = InflateRaw(deflated.text);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.text, kKorean);
}

// The IV joins one entry from each table. 05:07:09 gives "s09xyz", "h05ab" and "m07cd", which are
// 6 + 5 + 5 = 16 bytes, the length AES-CBC needs.
TEST(Cipher, ReplyIvTakesSecondHourMinuteInThatOrder) {
    const auto keys = test::MakeTestCipherKeys();
    EXPECT_EQ(ReplyIv(keys, UtcTimeOfDay(At(2020, 2, 13, 23, 59, 59))).text, "s59xyzh23abm59cd");
    EXPECT_EQ(ReplyIv(keys, UtcTimeOfDay(At(2020, 2, 14, 0, 0, 0))).text, "s00xyzh00abm00cd");
    // The 999 milliseconds must still give second 09, so the time is cut and not rounded.
    EXPECT_EQ(ReplyIv(keys, UtcTimeOfDay(At(2020, 2, 14, 5, 7, 9) + milliseconds(999))).text,
              "s09xyzh05abm07cd");

    // A reply made for 23:59:59 opens only with that send time.
    auto reply = cipher::EncryptReply("{\"RT\":[{\"rt\":1}]}", TimeOfDay{23, 59, 59}, keys);
    ASSERT_TRUE(reply);
    // Another year opens the reply just as well, because only the time of day enters the IV.
    EXPECT_EQ(cipher::DecryptPacket(reply.text, At(2031, 12, 31, 23, 59, 59), keys).text,
              "{\"RT\":[{\"rt\":1}]}");
    // In CBC a wrong IV garbles only the first block, so the padding at the end of a longer text
    // can still look right. The refusal may then have to come from inflating.
    EXPECT_FALSE(cipher::DecryptPacket(reply.text, At(2031, 12, 31, 0, 0, 0), keys));

    auto midnight = cipher::EncryptReply("x", TimeOfDay{0, 0, 0}, keys);
    EXPECT_EQ(cipher::DecryptPacket(midnight.text, At(2024, 2, 29, 0, 0, 0), keys).text, "x");
}

TEST(Cipher, SendTimeHasOneFixedForm) {
    EXPECT_EQ(FormatSendTime(At(2020, 2, 13, 5, 7, 9)), "02/13/2020 05:07:09");
    EXPECT_EQ(FormatSendTime(At(1999, 12, 31, 23, 59, 59) + milliseconds(700)), "12/31/1999 23:59:59");
    EXPECT_EQ(ParseSendTime("02/13/2020 05:07:09"), At(2020, 2, 13, 5, 7, 9));
    // Refused are a one-digit month, a day that February lacks, hour 24, dashes, a trailing blank,
    // empty text and a T before the time.
    for (const char* bad : {"2/13/2020 05:07:09", "02/30/2020 05:07:09", "02/13/2020 24:00:00",
                            "02-13-2020 05:07:09", "02/13/2020 05:07:09 ", "", "02/13/2020T05:07:09"})
        EXPECT_FALSE(ParseSendTime(bad)) << bad;
}

// One failing call with the error it must report. run is a plain function pointer, so its lambdas
// cannot capture and get the keys as an argument; a case that needs faulty keys changes a copy.
struct FailureCase {
    const char* name;
    CipherError expected;
    CipherResult (*run)(const CipherKeys&);
};

const FailureCase kFailures[] = {
    {"NotBase64Character", CipherError::kBadBase64,
     [](const CipherKeys& k) { return cipher::DecryptString_AES("abc$", k); }},
    {"NotBase64Length", CipherError::kBadBase64,
     [](const CipherKeys& k) { return cipher::DecryptPacket("abcde", TimeOfDay{}, k); }},
    {"PaddingInTheMiddle", CipherError::kBadBase64,
     [](const CipherKeys&) { return cipher::Base64Decode("Zg==Zm9v"); }},
    {"LineBreakInBase64", CipherError::kBadBase64,
     [](const CipherKeys&) { return cipher::Base64Decode("Zm9v\nYmFy"); }},
    {"KeyTooShort", CipherError::kBadKeyLength,
     [](const CipherKeys& k) {
         auto bad = k;
         // 15 bytes, one short of the smallest AES key.
         bad.aesKey = "short-key-15byt";
         return cipher::EncryptString_AES("x", bad);
     }},
    {"KeyEmptyOnDecrypt", CipherError::kBadKeyLength,
     [](const CipherKeys& k) {
         auto bad = k;
         bad.aesKey.clear();
         // The text is encrypted with the good keys first, so only the decryption meets the empty
         // key.
         return cipher::DecryptString_AES(cipher::EncryptString_AES("x", k).text, bad);
     }},
    {"FixedIvTooLong", CipherError::kBadIvLength,
     [](const CipherKeys& k) {
         auto bad = k;
         // The test salt is 16 bytes long, so this makes 17, while a CBC IV must be exactly one
         // block.
         bad.salt += "!";
         return cipher::EncryptPacket("x", bad);
     }},
    {"EmptyReplyTableEntry", CipherError::kBadIvLength,
     [](const CipherKeys& k) {
         auto bad = k;
         // Without the five characters for minute 30 the IV of 01:30:02 is 11 bytes long. The time
         // used below has to fall in this minute, or the gap would go unnoticed.
         bad.saltByMinute[30].clear();
         return cipher::DecryptPacket(cipher::EncryptReply("x", TimeOfDay{1, 30, 2}, k).text,
                                      TimeOfDay{1, 30, 2}, bad);
     }},
    {"TimeOutOfRange", CipherError::kBadTime,
     [](const CipherKeys& k) {
         // "AAAA" decodes to 3 bytes, which is no whole block either, so the expected error also
         // shows that the time is checked first.
         return cipher::DecryptString_AES("AAAA", TimeOfDay{24, 0, 0}, k);
     }},
    {"NotWholeBlocks", CipherError::kBadBlockLength,
     [](const CipherKeys& k) { return cipher::DecryptString_AES(Base64Encode(std::string(15, 'a')), k); }},
    {"EmptyCipherText", CipherError::kBadBlockLength,
     [](const CipherKeys& k) { return cipher::DecryptString_AES("", k); }},
    {"WrongKeyBreaksPadding", CipherError::kBadPadding,
     [](const CipherKeys& k) {
         auto other = k;
         // The length is valid, so the wrong key has to show in the padding. Garbled bytes end in
         // valid padding about once in 256 times, so another key or text here could change the
         // outcome.
         other.aesKey = "ffffffffffffffffffffffffffffffff";
         return cipher::DecryptString_AES(cipher::EncryptString_AES(kKorean, k).text, other);
     }},
    {"ZlibHeadedStream", CipherError::kBadDeflate,
     [](const CipherKeys&) { return cipher::DeCompressionFromDeflate(Base64Encode(ZlibHeaded(kKorean))); }},
    {"TruncatedDeflate", CipherError::kBadDeflate,
     [](const CipherKeys&) {
         // The stream is cut before its end although much of the text can already be inflated.
         // That part must not be handed back as a result.
         auto d = DeflateRaw(std::string(5000, 'q') + kKorean);
         return cipher::DeCompressionFromDeflate(Base64Encode(d.text.substr(0, d.text.size() - 3)));
     }},
    {"BytesAfterDeflateEnd", CipherError::kBadDeflate,
     [](const CipherKeys&) {
         // The stream itself ends properly, so the inflating side has to notice the input left
         // over.
         return cipher::DeCompressionFromDeflate(Base64Encode(DeflateRaw("abc").text + "zz"));
     }},
    {"PacketWhosePlainIsNotDeflate", CipherError::kBadDeflate,
     [](const CipherKeys& k) {
         // The time matches on both sides, so decryption succeeds and the error comes from
         // inflating. The low three bits of 0xff announce a block type that deflate reserves.
         auto notDeflated = cipher::EncryptString_AES("\xff\xff\xff\xff plain", TimeOfDay{3, 4, 5}, k);
         return cipher::DecryptPacket(notDeflated.text, TimeOfDay{3, 4, 5}, k);
     }},
};

// GoogleTest finds this by argument-dependent lookup and shows the case name in its messages
// instead of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class CipherFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(CipherFailure, ReportsTheReasonAndNoText) {
    const auto result = GetParam().run(test::MakeTestCipherKeys());
    EXPECT_FALSE(result.ok());
    EXPECT_EQ(result.error, GetParam().expected) << ToString(result.error);
    // An empty text keeps a half-decoded one from reaching a caller that does not look at the
    // error.
    EXPECT_TRUE(result.text.empty());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cipher, CipherFailure, ::testing::ValuesIn(kFailures),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Cipher, LargeTextInflatesWhole) {
    std::string big;
    // Stops once the text has reached 3 << 20 = 3145728 bytes. Such repetitive rows deflate to a
    // small part of their size, so inflating has to cope with output many times longer than its
    // input.
    for (int i = 0; big.size() < (3u << 20); ++i)
        big += "{\"stage_id\":" + std::to_string(i) + ",\"name\":\"" + kKorean + "\"},";
    const auto keys = test::MakeTestCipherKeys();
    auto reply = cipher::EncryptReply(big, TimeOfDay{12, 0, 1}, keys);
    ASSERT_TRUE(reply);
    auto back = cipher::DecryptPacket(reply.text, TimeOfDay{12, 0, 1}, keys);
    ASSERT_TRUE(back);
    EXPECT_EQ(back.text, big);
}

// Reads the real settings file, so an edit there that breaks the keys or the time tables fails
// here. The reply for 23:59:59 uses the last entry of each table.
TEST(CipherSettings, ShippedKeysAreWholeAndWork) {
    std::ifstream in(std::string(VOLIX_SOURCE_DIR) + "/assets/config/volix.json");
    ASSERT_TRUE(in);
    const auto settings = nlohmann::json::parse(in);
    std::string error;
    auto keys = CipherKeysFromSettings(settings, &error);
    ASSERT_TRUE(keys) << error;
    EXPECT_TRUE(ReplyTablesWhole(*keys));
    auto reply = cipher::EncryptReply(kKorean, TimeOfDay{23, 59, 59}, *keys);
    ASSERT_TRUE(reply);
    EXPECT_EQ(cipher::DecryptPacket(reply.text, TimeOfDay{23, 59, 59}, *keys).text, kKorean);
}

TEST(CipherSettings, RejectsMissingOrMisshapenSettings) {
    const auto good = nlohmann::json::parse(R"({"aes_key":"k","salt":"s"})");
    auto withTables = good;
    withTables["salt_by_hour"] = std::vector<std::string>(24, "a");
    withTables["salt_by_minute"] = std::vector<std::string>(60, "b");
    withTables["salt_by_second"] = std::vector<std::string>(60, "c");
    // One-letter values pass here, because this step asks for the entries and for tables of 24, 60
    // and 60 texts. ReplyTablesWhole refuses them: three one-letter entries make an IV of 3 bytes,
    // not 16.
    EXPECT_TRUE(CipherKeysFromSettings(withTables));
    EXPECT_FALSE(ReplyTablesWhole(*CipherKeysFromSettings(withTables)));

    auto shortTable = withTables;
    shortTable["salt_by_hour"] = std::vector<std::string>(23, "a");
    auto notText = withTables;
    notText["aes_key"] = 5;
    auto missing = withTables;
    missing.erase("salt");
    // good has no time tables, so despite its name it belongs among the refused. The empty array
    // covers settings that are not an object.
    for (const auto& bad : {good, shortTable, notText, missing, nlohmann::json::array()}) {
        std::string error;
        EXPECT_FALSE(CipherKeysFromSettings(bad, &error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace volix
