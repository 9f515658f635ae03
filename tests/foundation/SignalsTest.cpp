/*
 * Checks signals that pass values to subscribed observers until a subscription is disposed.
 * Subscribe takes the observer by reference and returns a handle, Fire calls OnNext on the current
 * subscribers, and Dispose on the handle ends the delivery. The observers here just record what
 * they receive, so the tests compare the recorded sequences.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/Signals.h"

using namespace SignalsFramework;

namespace {

template <class T>
struct Recorder : IObserver<T> {
    std::vector<T> values;
    int errors = 0, completions = 0;
    void OnNext(T v) override { values.push_back(v); }
    void OnError() override { ++errors; }
    void OnCompleted() override { ++completions; }
};

TEST(SignalsTest, FireReachesCurrentSubscribersUntilDisposed) {
    Signal<int32_t> signal;
    signal.Fire(1);  // no subscribers: nothing happens
    Recorder<int32_t> first, second;
    Subscription s1 = signal.Subscribe(first);
    signal.Fire(2);
    Subscription s2 = signal.Subscribe(second);
    signal.Fire(3);
    s1.Dispose();
    signal.Fire(4);
    s1.Dispose();  // twice: nothing more
    signal.Fire(5);
    EXPECT_EQ(first.values, (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(second.values, (std::vector<int32_t>{3, 4, 5}));
    // The counts can't be negative, so a sum of 0 proves that firing and disposing raised neither
    // an error nor a completion.
    EXPECT_EQ(first.errors + first.completions + second.errors + second.completions, 0);
}

TEST(SignalsTest, ZeroAndTwoValueSignals) {
    Signal<> pinged;
    Recorder<Unit> units;
    pinged.Subscribe(units);  // the handle is dropped; the subscription stays
    pinged.Fire();
    pinged.Fire();
    EXPECT_EQ(units.values.size(), 2u);

    Signal<std::string, float> scored;
    struct PairRecorder : IObserver<NonAllocTuple<std::string, float>> {
        std::vector<std::pair<std::string, float>> got;
        // Both fired values arrive packed in one tuple, and its two fields are copied into a pair
        // for the comparison.
        void OnNext(NonAllocTuple<std::string, float> v) override { got.emplace_back(v.X1, v.X2); }
    } pairs;
    scored.Subscribe(pairs);
    scored.Fire("coin", 2.5f);
    EXPECT_EQ(pairs.got, (std::vector<std::pair<std::string, float>>{{"coin", 2.5f}}));
}

TEST(SignalsTest, ObserverDisposingDuringAFireStillGetsThatValueOnly) {
    Signal<int32_t> signal;
    struct Once : IObserver<int32_t> {
        Subscription sub;
        std::vector<int32_t> got;
        void OnNext(int32_t v) override {
            got.push_back(v);
            // This removes the observer while the signal is still delivering; the one subscribed
            // after it must not be skipped.
            sub.Dispose();
        }
    } once;
    Recorder<int32_t> other;
    once.sub = signal.Subscribe(once);
    signal.Subscribe(other);
    signal.Fire(1);
    signal.Fire(2);
    EXPECT_EQ(once.got, (std::vector<int32_t>{1}));
    EXPECT_EQ(other.values, (std::vector<int32_t>{1, 2}));
}

TEST(SignalsTest, DisposingAfterTheSignalIsGoneIsHarmless) {
    Recorder<int32_t> r;
    Subscription s;
    {
        // The inner scope destroys the signal first, so the handle outlives it and Dispose has no
        // signal left to act on.
        Signal<int32_t> signal;
        s = signal.Subscribe(r);
    }
    s.Dispose();
    EXPECT_TRUE(s.Disposed());
}

}  // namespace
