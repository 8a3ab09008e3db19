#pragma once

// Ours and the LittleCMS peer in turn on every iteration, so that a change of the machine's speed
// within the run falls on both sides alike; the row gives both times and their ratio.

#include <benchmark/benchmark.h>

#include <chrono>

template <class Ours, class Theirs>
void VhBenchAlternate(benchmark::State& state, Ours&& ours, Theirs&& theirs)
{
    using Clock = std::chrono::steady_clock;
    double oursSeconds = 0.0;
    double theirSeconds = 0.0;
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        ours();
        const Clock::time_point middle = Clock::now();
        theirs();
        const Clock::time_point end = Clock::now();
        oursSeconds += std::chrono::duration<double>(middle - start).count();
        theirSeconds += std::chrono::duration<double>(end - middle).count();
    }
    const double iterations = double(state.iterations());
    state.counters["oursMs"] = oursSeconds / iterations * 1e3;
    state.counters["lcmsMs"] = theirSeconds / iterations * 1e3;
    state.counters["ratio"] = theirSeconds / oursSeconds;
}
