// Reply decipher against its ceiling: OpenSSL's own AES-CBC decrypt and zlib's own raw inflate
// on the same buffers. Every figure is reported per byte of the plain JSON.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <string>

#include "core/Cipher.h"

namespace {

// The AES key has 32 characters, as the AES-256 call below needs, and the fixed salt 16, one
// cipher block. The three time salts add up to 6 + 5 + 5 = 16. All table entries are alike, so the
// chosen time does not change the cost.
volix::CipherKeys BenchKeys() {
    volix::CipherKeys keys;
    keys.aesKey = "0123456789abcdef0123456789ABCDEF";
    keys.salt = "fixed-iv-16bytes";
    for (auto& s : keys.saltBySecond) s = "sssss6";
    for (auto& s : keys.saltByHour) s = "hhhh5";
    for (auto& s : keys.saltByMinute) s = "mmmm5";
    return keys;
}

// Reference-like JSON: rows of numbers and Korean names, a few MB.
std::string SampleJson(size_t bytes) {
    std::string json = "{\"r_stage_info\":[";
    // Appends whole rows until the target is reached, so the text ends slightly above it. The
    // reward product stays within int: 4 MB takes fewer than 40,000 rows, and the limit lies near
    // 271,000.
    for (int i = 0; json.size() < bytes; ++i) {
        json += "{\"stage_id\":" + std::to_string(1100000 + i) + ",\"stage_name\":\"서울 " +
                std::to_string(i % 97) + "번째 여행\",\"time_limit\":" + std::to_string(60 + i % 120) +
                ",\"map\":\"" + std::string(40 + i % 13, static_cast<char>('0' + i % 10)) +
                "\",\"reward\":" + std::to_string((i * 7919) % 100000) + "},";
    }
    // Turns the last row's trailing comma into the closing bracket. This needs at least one row,
    // so bytes must exceed the 17 characters of the opening text.
    json.back() = ']';
    return json + "}";
}

// Keeps the result of each packing step, so each benchmark can start from the exact input its
// stage has inside the full decipher.
struct Fixture {
    std::string plain, deflated, cipherBytes, body;
    const volix::TimeOfDay when{12, 34, 56};
    const volix::CipherKeys keys = BenchKeys();

    explicit Fixture(size_t bytes) : plain(SampleJson(bytes)) {
        // Packs in the reverse of the deciphering order: deflate, encrypt, then Base64. The time
        // and keys used here must be the ones given to DecryptPacket, or the IV would differ.
        deflated = volix::DeflateRaw(plain).text;
        const auto iv = volix::ReplyIv(keys, when).text;
        cipherBytes = volix::AesCbcEncrypt(deflated, keys.aesKey, iv).text;
        body = volix::Base64Encode(cipherBytes);
    }
};

const Fixture& FixtureOf(int64_t megabytes) {
    // Both sizes are built on the first call, before any timed loop. Any argument but 1 gets the 4
    // MB fixture.
    static Fixture one(size_t{1} << 20), four(size_t{4} << 20);
    return megabytes == 1 ? one : four;
}

void BM_DecryptPacket(benchmark::State& state) {
    const auto& f = FixtureOf(state.range(0));
    for (auto _ : state) {
        auto r = volix::cipher::DecryptPacket(f.body, f.when, f.keys);
        // Keeps a failed decipher from being reported as a fast one; only the length is compared.
        if (r.text.size() != f.plain.size()) state.SkipWithError("decipher failed");
        benchmark::DoNotOptimize(r.text.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plain.size()));
}

void BM_OpenSslAesCbcDecrypt(benchmark::State& state) {
    const auto& f = FixtureOf(state.range(0));
    const auto iv = volix::ReplyIv(f.keys, f.when).text;
    // OpenSSL may write up to one block beyond the input length during an update, hence the 16
    // spare bytes.
    std::string out(f.cipherBytes.size() + 16, '\0');
    for (auto _ : state) {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr,
                           reinterpret_cast<const unsigned char*>(f.keys.aesKey.data()),
                           reinterpret_cast<const unsigned char*>(iv.data()));
        int n = 0, tail = 0;
        EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &n,
                          reinterpret_cast<const unsigned char*>(f.cipherBytes.data()),
                          int(f.cipherBytes.size()));
        // Continues at offset n, where the update stopped, and writes what is left after the
        // padding is removed.
        EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + n, &tail);
        EVP_CIPHER_CTX_free(ctx);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plain.size()));
}

void BM_ZlibRawInflate(benchmark::State& state) {
    const auto& f = FixtureOf(state.range(0));
    std::string out(f.plain.size(), '\0');
    for (auto _ : state) {
        z_stream zs{};
        // Negative window bits mean raw deflate with no zlib header or checksum; 15 is the full 32
        // KB window.
        inflateInit2(&zs, -15);
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(f.deflated.data()));
        zs.avail_in = uInt(f.deflated.size());
        zs.next_out = reinterpret_cast<Bytef*>(out.data());
        zs.avail_out = uInt(out.size());
        // The output has room for the whole text, so a single call can finish; any other result
        // means the stream did not end.
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END) state.SkipWithError("inflate failed");
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plain.size()));
}

void BM_Base64Decode(benchmark::State& state) {
    const auto& f = FixtureOf(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(volix::Base64DecodeBytes(f.body).text.data());
    // Counts plain JSON bytes rather than Base64 characters, so the stage times can be added up
    // and set against the full decipher.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(f.plain.size()));
}

}  // namespace

BENCHMARK(BM_DecryptPacket)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSslAesCbcDecrypt)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibRawInflate)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Base64Decode)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
