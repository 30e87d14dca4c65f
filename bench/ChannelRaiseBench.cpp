// Cost of a raise on a channel, as the game's channels are raised: a handful of listeners, and one that ends
// its listener and subscribes again (a pooled rail going and a new one coming) every time.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/events/Event.h"
#include "engine/events/Subscription.h"

namespace {

void BM_RaiseToListeners(benchmark::State& state) {
    engine::Event<int> channel;
    int sum = 0;
    std::vector<engine::Subscription> subscriptions;
    for (int i = 0; i < state.range(0); ++i)
        subscriptions.push_back(channel.Subscribe([&sum](int v) { sum += v; }));
    for (auto _ : state) channel.Raise(1);
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_RaiseToListeners)->Arg(1)->Arg(8)->Arg(64);

void BM_EndAndSubscribeAgain(benchmark::State& state) {
    engine::Event<int> channel;
    int sum = 0;
    std::vector<engine::Subscription> subscriptions;
    for (int i = 0; i < 64; ++i) subscriptions.push_back(channel.Subscribe([&sum](int v) { sum += v; }));
    for (auto _ : state) {
        subscriptions[32] = channel.Subscribe([&sum](int v) { sum += v; });
        channel.Raise(1);
    }
    benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_EndAndSubscribeAgain);

}  // namespace
