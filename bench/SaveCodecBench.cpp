// Encode and Decode of a large save: one record with 100,000 waiting cells and 20,000 loose pieces, the
// other five fresh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "LargeSave.h"
#include "economy/SaveObjectCodec.h"

namespace {

// The save is built before the loop, so its cost stays out of the timing. Each pass fills a new
// vector, so allocating and freeing the output is part of the measured time.
void BM_EncodeLargeSave(benchmark::State& state) {
    const SaveObject save = LargeSave();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = save_codec::Encode(save);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    // Throughput takes the last pass's size for every pass, which holds because the save is const:
    // 3 passes of 5,000,000 bytes count as 15,000,000.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeLargeSave)->Unit(benchmark::kMillisecond);

void BM_DecodeLargeSave(benchmark::State& state) {
    // Encoded once, outside the timed loop.
    const std::vector<std::uint8_t> bytes = save_codec::Encode(LargeSave());
    for (auto _ : state) {
        save_codec::DecodeResult result = save_codec::Decode(bytes);
        // An empty save means decoding failed. SkipWithError only marks the run as failed, so the
        // break is needed to leave the loop before the save is dereferenced.
        if (!result.save) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        benchmark::DoNotOptimize(result.save->levels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeLargeSave)->Unit(benchmark::kMillisecond);

// The same stream through the general way in, which saves written by others take.
void BM_DecodeLargeSaveGraph(benchmark::State& state) {
    // Built exactly as in BM_DecodeLargeSave, so a difference between the two results comes from
    // the decoding path and not from the input.
    const std::vector<std::uint8_t> bytes = save_codec::Encode(LargeSave());
    for (auto _ : state) {
        save_codec::DecodeResult result = save_codec::DecodeGraph(bytes);
        if (!result.save) {
            state.SkipWithError(result.error.c_str());
            break;
        }
        // Handing out the pointer keeps the optimizer from discarding the decoded levels as
        // unused.
        benchmark::DoNotOptimize(result.save->levels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeLargeSaveGraph)->Unit(benchmark::kMillisecond);

}  // namespace
