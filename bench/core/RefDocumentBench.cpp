// The launch's reference load: unwrap the reference row's text and parse the document, on a
// document of several MB. Reported per byte of document.
#include <benchmark/benchmark.h>

#include <string>

#include "core/Cipher.h"
#include "core/RefDocument.h"

namespace {

// Sizes every table alike, then puts text only into the stage and tip rows; the other tables keep
// default rows, so the parser still has to go through them.
volix::RefTables ManyRows(int rowsPerTable) {
    volix::RefTables t;
    volix::ForEachRefTable(
        t, [&](std::string_view, auto& list) { list.resize(static_cast<size_t>(rowsPerTable)); });
    for (int i = 0; i < rowsPerTable; ++i) {
        auto& stage = t.RefStageInfoList[static_cast<size_t>(i)];
        stage._stage_id(200110101 + i);
        stage._stage_name("홍콩 " + std::to_string(i));
        // Each map is a short size line and 300 copies of one digit, which changes from row to
        // row: row 12 repeats '2'.
        stage._map_info(std::string("13,12\n") + std::string(300, static_cast<char>('0' + i % 10)));
        t.RefTipList[static_cast<size_t>(i)]._tip_text("팁 " + std::to_string(i) + "\n두 줄");
    }
    return t;
}

struct Document {
    std::string text;
    std::string wrapped;
    volix::CipherKeys keys;
    const volix::TimeOfDay when{13, 5, 42};

    // The text is built in the initialiser list, so it is ready when the body encrypts it. The
    // benchmark must decrypt with this same time and these keys.
    Document() : text(volix::WriteRefDocument(ManyRows(1000))) {
        keys.aesKey = "0123456789abcdef0123456789ABCDEF";
        keys.salt = "fixed-iv-16bytes";
        for (auto& s : keys.saltBySecond) s = "sssss6";
        for (auto& s : keys.saltByHour) s = "hhhh5";
        for (auto& s : keys.saltByMinute) s = "mmmm5";
        wrapped = volix::cipher::EncryptString_AES(text, when, keys).text;
    }
};

const Document& Doc() {
    // Built on the first call, which both benchmarks make before their timed loop.
    static const Document doc;
    return doc;
}

void BM_ParseRefDocument(benchmark::State& state) {
    const auto& d = Doc();
    for (auto _ : state) {
        auto parsed = volix::ParseRefDocument(d.text);
        if (!parsed) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parsed);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.text.size()));
    state.counters["doc_MB"] = double(d.text.size()) / (1 << 20);
}

// Runs on the same document as the parse alone, so the difference between the two times is the
// cost of unwrapping.
void BM_UnwrapAndParseRefDocument(benchmark::State& state) {
    const auto& d = Doc();
    for (auto _ : state) {
        auto plain = volix::cipher::DecryptString_AES(d.wrapped, d.when, d.keys);
        auto parsed = volix::ParseRefDocument(plain.text);
        if (!parsed) state.SkipWithError("parse failed");
        benchmark::DoNotOptimize(parsed);
    }
    // Counts the plain text, not the longer wrapped form, to keep both rates comparable.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(d.text.size()));
}

}  // namespace

BENCHMARK(BM_ParseRefDocument)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UnwrapAndParseRefDocument)->Unit(benchmark::kMillisecond);
