// Encode and Decode of a large save: one record with 100,000 waiting cells and 20,000 loose pieces, the
// other five fresh.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "economy/SaveObjectCodec.h"

namespace {

LevelData FreshLevel(std::int32_t index) {
    return LevelData(index, 1, 1, 1, 1, 1, 1, 3.99f, -1.25f, -0.85f, -1.25f, -0.109f, -1.0f, -0.109f, 3.99f,
                     0, {}, {}, {}, {});
}

SaveObject LargeSave() {
    std::vector<LevelData> levels;
    for (std::int32_t index = 1; index <= 6; ++index) levels.push_back(FreshLevel(index));
    LevelData& level = levels[2];
    level.remainingCellsOnFloor = 3;
    level.miners = {MinerData(0), MinerData(2), MinerData(2)};
    constexpr int kFloor = 3;
    constexpr int kWaiting = 100000;
    for (int i = 0; i < kFloor + kWaiting; ++i) {
        const auto column = static_cast<float>(i % 5);
        const auto row = static_cast<float>(i / 5);
        level.cells.push_back({1.1f * column, -7.7f - 1.1f * row, 4.4f, static_cast<PoolTag>(5 + i % 3)});
    }
    for (int i = 0; i < 20000; ++i) {
        const auto f = static_cast<float>(i);
        level.dropedResources.push_back({-1.0f + 0.37f * f, -3.21f + 0.13f * f, 0.05f * f,
                                         i % 3 == 0 ? PoolTag::Resource : PoolTag::Resource2});
    }
    for (int i = 0; i < 16; ++i) {
        level.stackResources.push_back(
            {2.3f, -0.109f + 0.21f * static_cast<float>(i), -0.4f, PoolTag::Resource3});
    }
    return SaveObject(std::move(levels), 3, 123456);
}

void BM_EncodeLargeSave(benchmark::State& state) {
    const SaveObject save = LargeSave();
    std::size_t size = 0;
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = save_codec::Encode(save);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(size));
    state.counters["file_bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_EncodeLargeSave)->Unit(benchmark::kMillisecond);

void BM_DecodeLargeSave(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = save_codec::Encode(LargeSave());
    for (auto _ : state) {
        save_codec::DecodeResult result = save_codec::Decode(bytes);
        if (!result.save) state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.save->levels.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(bytes.size()));
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_DecodeLargeSave)->Unit(benchmark::kMillisecond);

}  // namespace
