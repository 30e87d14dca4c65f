// Our save codec beside the reference .NET serializer (Mono, through the test peer) on one large save:
// 100,000 waiting cells and 20,000 loose pieces. Each benchmark times both in the same run and reports the
// reference's time over ours as `ratio` (the goal is 10 or more both ways).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "LargeSave.h"
#include "economy/SaveObjectCodec.h"

namespace {
namespace fs = std::filesystem;

constexpr int kIterations = 10;

struct ReferenceTimes {
    double loadMs = -1;
    double saveMs = -1;
};

// Builds the peer if needed and lets it time the file; negative times when Mono is missing.
ReferenceTimes TimeReference(const fs::path& file) {
    const fs::path out = fs::path(DIGDEEP_BINARY_DIR) / "interop";
    const std::string build =
        std::string(DIGDEEP_SOURCE_DIR) + "/tests/interop/build.sh '" + out.string() + "'";
    if (std::system(build.c_str()) != 0) return {};
    const std::string command = "mono '" + (out / "SavePeer.exe").string() + "' bench '" + file.string() +
                                "' " + std::to_string(kIterations);
    ReferenceTimes times;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        if (std::fscanf(pipe, "load_ms=%lf save_ms=%lf", &times.loadMs, &times.saveMs) != 2) times = {};
        pclose(pipe);
    }
    return times;
}

struct Fixture {
    SaveObject save = LargeSave();
    std::vector<std::uint8_t> bytes = save_codec::Encode(save);
    fs::path file = fs::temp_directory_path() / "digdeep-bench-large.comp3";
    ReferenceTimes reference;
    Fixture() {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        reference = TimeReference(file);
    }
};

Fixture& Shared() {
    static Fixture fixture;
    return fixture;
}

template <class F>
double AverageMs(F&& work) {
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kIterations; ++i) work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() /
           kIterations;
}

void Report(benchmark::State& state, double oursMs, double referenceMs) {
    state.SetIterationTime(oursMs / 1000.0);
    state.counters["ours_ms"] = oursMs;
    state.counters["reference_ms"] = referenceMs;
    state.counters["ratio"] = referenceMs > 0 ? referenceMs / oursMs : 0;
    if (referenceMs < 0)
        state.SetLabel("reference serializer not available (install mono-runtime, mono-mcs)");
}

void BM_SaveLargeAgainstReference(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        double ours = AverageMs([&f] { benchmark::DoNotOptimize(save_codec::Encode(f.save)); });
        Report(state, ours, f.reference.saveMs);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}

void BM_LoadLargeAgainstReference(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        double ours = AverageMs([&f] { benchmark::DoNotOptimize(save_codec::Decode(f.bytes)); });
        Report(state, ours, f.reference.loadMs);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.bytes.size()));
}

BENCHMARK(BM_SaveLargeAgainstReference)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadLargeAgainstReference)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
