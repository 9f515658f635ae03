// Counts heap allocations while tweens run.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "platform/tween/Tweens.h"
#include "support/AllocationCounter.h"
#include "support/TestSupport.h"

using namespace hop;

namespace {

TEST(TweenAllocationTest, RunningFinishingAndLoopingTweensAllocateNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "allocation counting is off under the sanitizer";
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    static float values[64];
    int callbacks = 0;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = Engine::ActiveScene()->CreateObject("O");
        Transform& t = o->GetTransform();
        Tweens::MoveLocal(t, {1, 2, 0}, 0.5f + 0.01f * static_cast<float>(i)).SetLoops(-1, LoopType::Yoyo);
        Tweens::RotateLocal(t, {0, 0, 360}, 1, RotateMode::LocalAxisAdd).SetLoops(-1);
        Tweens::PunchScale(t, {0.3f, 0.3f, 0}, 0.2f, 6, 0.5f).SetLoops(-1);
        Sequence s = Sequence::Create();
        s.Append(Tweens::Path(t, {{0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 0.4f, PathType::CatmullRom))
            .AppendCallback([&callbacks] { ++callbacks; })
            .Join(Tweens::To<float>([i] { return values[i]; }, [i](float v) { values[i] = v; }, 1, 0.3f))
            .SetLoops(-1, i % 2 ? LoopType::Yoyo : LoopType::Restart);
        // These finish inside the counted frames and are reclaimed there.
        Tweens::To<float>([i] { return values[i + 1]; }, [i](float v) { values[i + 1] = v; }, 5,
                          0.2f * static_cast<float>(i % 5 + 1))
            .SetDelay(0.1f)
            .OnComplete([&callbacks] { ++callbacks; });
    }
    hoptest::RunFrames(2);
    hoptest::AllocationCounter::Start();
    hoptest::RunFrames(120);
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    EXPECT_GT(callbacks, 40);
    EXPECT_EQ(Tweens::ActiveCount(), 40 * 4);
    Engine::Reset();
}

// Slots are made the first time they are taken; the room reserved for them (a sequence's first
// children included) is there before, so taking a fresh slot allocates nothing.
TEST(TweenAllocationTest, TweensInSlotsNeverTakenBeforeAllocateNothing) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "allocation counting is off under the sanitizer";
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    Transform& t = Engine::ActiveScene()->CreateObject("O")->GetTransform();
    Tweens::MoveLocal(t, {1, 0, 0}, 1);  // the pool exists from here on
    hoptest::RunFrames(1);
    const int before = Tweens::ActiveCount();
    hoptest::AllocationCounter::Start();
    for (int i = 0; i < 200; ++i) Tweens::MoveLocal(t, {0, static_cast<float>(i), 0}, 1);
    for (int i = 0; i < 30; ++i) {
        Sequence s = Sequence::Create();
        for (int c = 0; c < 8; ++c) s.Append(Tweens::Scale(t, {2, 2, 1}, 0.1f));
    }
    EXPECT_EQ(hoptest::AllocationCounter::Stop(), 0);
    EXPECT_EQ(Tweens::ActiveCount(), before + 200 + 30);
    hoptest::RunFrames(3);
    EXPECT_EQ(Tweens::ActiveCount(), before + 200 + 30);
    Engine::Reset();
}

// A sequence of more children than a record holds plays them in order; its slot keeps the larger room,
// so the next sequence as long allocates nothing.
TEST(TweenAllocationTest, ALongSequencePlaysInOrderAndItsSlotKeepsTheRoom) {
    if (!hoptest::AllocationCounter::Available()) GTEST_SKIP() << "allocation counting is off under the sanitizer";
    hoptest::TempDir dir;
    hoptest::LoadEmptyScene(dir);
    static int order[20];
    static int done = 0;
    auto play = [](bool counted) {
        done = 0;
        if (counted) hoptest::AllocationCounter::Start();
        Sequence s = Sequence::Create();
        for (int i = 0; i < 20; ++i) s.AppendCallback([i] { order[done++] = i; }).AppendInterval(0.05f);
        const long made = counted ? hoptest::AllocationCounter::Stop() : 0;
        hoptest::RunFrames(90);
        return made;
    };
    play(false);
    ASSERT_EQ(done, 20);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[i], i);
    EXPECT_EQ(play(true), 0);
    EXPECT_EQ(done, 20);
    Engine::Reset();
}

}  // namespace
