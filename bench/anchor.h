// Figures against an anchor measured in the same run: a busy or throttled
// machine slows both alike, so the ratio keeps its verdict where the
// absolute figures wander. Each benchmark times its work and the work it is
// set against alike, in alternating rounds, and reports the ratio as a
// counter beside its own figure.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

namespace bench_anchor {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds one call of work takes: the least over `rounds` rounds of `calls`
// calls, so a round that the machine interrupted does not count.
template <class Work>
double seconds_per_call(Work&& work, int64_t calls, int rounds = 3)
{
    double best = 0;
    for (int round = 0; round < rounds; ++round) {
        const Clock::time_point start = Clock::now();
        for (int64_t i = 0; i < calls; ++i) work();
        const double each = seconds_since(start) / static_cast<double>(calls);
        if (round == 0 || each < best) best = each;
    }
    return best;
}

struct Pair {
    double own;
    double anchor;
};

// The work and its anchor timed alike, in alternating rounds (so a slow
// stretch of the machine falls on both), each the least over its rounds:
// the ratio of the two compares like with like.
template <class Own, class Anchor>
Pair seconds_alike(Own&& own, int64_t own_calls, Anchor&& anchor, int64_t anchor_calls, int rounds = 5)
{
    Pair best{0, 0};
    for (int round = 0; round < rounds; ++round) {
        const double a = seconds_per_call(anchor, anchor_calls, 1);
        const double o = seconds_per_call(own, own_calls, 1);
        if (round == 0 || a < best.anchor) best.anchor = a;
        if (round == 0 || o < best.own) best.own = o;
    }
    return best;
}

// How many times faster than the anchor an iteration ran (the anchor's
// time over the iteration's).
inline void times_faster(benchmark::State& state, const char* name, double anchor_seconds, double own_seconds)
{
    if (own_seconds > 0) state.counters[name] = anchor_seconds / own_seconds;
}

// An iteration's time as a share of the anchor's (1 the same, 0.5 half).
inline void time_share(benchmark::State& state, const char* name, double own_seconds, double anchor_seconds)
{
    if (anchor_seconds > 0) state.counters[name] = own_seconds / anchor_seconds;
}

}  // namespace bench_anchor
