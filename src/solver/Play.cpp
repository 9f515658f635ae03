/*
 * Plays pulls, which are timed finger drags, in the headless game and judges how each one ends.
 * StartLevel comes first and sets the goal and flags that the later calls share, so one level is
 * handled at a time. PlayPull chooses the press point, queues the events, runs to the release and
 * watches the flight; it records what it chose in the Pull, from which ReplayPull can repeat it.
 * PullEvents feeds both the game's input and ScriptJson, which keeps a written script equal to
 * what was played.
 */
#include "solver/Play.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "app/App.h"
#include "ball/Player.h"
#include "controls/ControlPin.h"
#include "controls/TrampolineDefault.h"
#include "core/GameSettings.h"
#include "levels/ConfigBuilderManager.h"
#include "levels/LevelConfig.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/engine/Json.h"
#include "platform/engine/Resources.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Time.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/UiSystem.h"

namespace hop::solve {

namespace {

using Root::Scripts::GameSettings;
using Root::Scripts::Character::Player;
using Root::Scripts::Character::State;
using Root::Scripts::Control::ControlPin;
using Root::Scripts::Control::TrampolineDefault;

constexpr float kRestSpeed = 0.05f;
// Slow frames needed in a row; one faster frame starts the count again.
constexpr int kRestFrames = 8;
// Rest is not counted earlier, so a ball that has barely begun to move is not taken for one that
// has landed.
constexpr int kMinFramesAfterRelease = 15;
constexpr int kNoLaunchFrames = 10;
constexpr int kStuckFrames = 150;            // still that long with no pin to pull: stuck
constexpr int kMaxFramesAfterRelease = 720;  // 12 s in the air or rolling
constexpr float kFingerMargin = 8;           // px the finger keeps from the screen's edge

// With the start's rest at y = 1, the ball is given up below y = -1.5.
constexpr float kFallMargin = 2.5f;  // this far below the start's rest, the ball is lost

Vec3 g_goal;
// Valid only once g_floorSet is true, which the level's first pull sees to.
float g_floor = 0;  // the ball's rest on the start trampoline
bool g_floorSet = false;
bool g_hasGoal = false;
bool g_moving = false;

State BallState() { return Player::Instance() ? Player::Instance()->CurrentState() : State::Undefined; }
Vec3 BallPos() { return Player::Instance() ? Player::Instance()->GetTransform().Position() : Vec3{}; }
float BallSpeed() {
    const Rigidbody* b = Player::Instance() ? Player::Instance()->Body() : nullptr;
    return b ? b->Velocity().Length() : 0.0f;
}

}  // namespace

Vec3 BallPosition() { return BallPos(); }

// Returns an index in FindAll order, or -1. The first trampoline with an enabled pin decides
// alone: if it is blocked or the ball is too far away, later ones are not tried.
int PullableTrampoline() {
    Scene* scene = Engine::ActiveScene();
    if (!scene) return -1;
    std::vector<TrampolineDefault*> trampolines;
    scene->FindAll(trampolines);
    const GameSettings* gs = GameSettings::Instance();
    if (!gs) return -1;
    for (size_t i = 0; i < trampolines.size(); ++i) {
        ControlPin* pin = trampolines[i]->GetControlPin();
        if (!pin || !pin->Enable()) continue;
        if (pin->IsBlock()) return -1;
        // The ball is measured against a point below the pin: with the pin at y = 3 and a drag
        // limit of 1, it must lie within the push radius of y = 2.
        Vec3 probe = pin->GetTransform().Position() - Vec3{0, gs->DragDownLimit(), 0};
        return (BallPos() - probe).Length() < gs->EnableRadiusForPush() ? static_cast<int>(i) : -1;
    }
    return -1;
}

namespace {

// Takes the result by value, so maxY and trampoline filled in by the caller are kept.
Result Finish(Result r, Outcome o, int frames) {
    r.outcome = o;
    r.frame = Frame();
    Vec3 p = BallPos();
    r.x = p.x;
    r.y = p.y;
    r.launches = ControlPin::LaunchAmount();
    r.frames = frames;
    return r;
}

// After Finish: the level completes after its delay and the ball lies in the basket.
Result WatchFinish(Result r, int frames) {
    const GameSettings* gs = GameSettings::Instance();
    // A delay of 2 s gives 2 * 60 + 30 = 150 frames, the last 30 being slack.
    const int limit = static_cast<int>(std::ceil((gs ? gs->CompleteLevelDelay() : 2.0f) * 60)) + 30;
    for (int i = 0; i < limit && BallState() != State::Complete; ++i, ++frames) HeadlessFrame();
    if (BallState() != State::Complete) return Finish(r, Outcome::Timeout, frames);
    Vec3 p = BallPos();
    // In the basket means less than 0.8 to either side of the goal and up to 1 above it. A level
    // without a goal item skips this test.
    bool inBasket = !g_hasGoal || (std::fabs(p.x - g_goal.x) < 0.8f && p.y > g_goal.y && p.y < g_goal.y + 1.0f);
    // A completed level with the ball outside the basket or still moving counts as Stuck, not as a
    // win.
    return Finish(r, inBasket && BallSpeed() < kRestSpeed ? Outcome::Win : Outcome::Stuck, frames);
}

// Runs frame by frame from the release until one outcome fits. The game's own verdicts are read
// first, so a finish is never mistaken for a fall or a rest.
Result WatchFlight(int launchesBefore) {
    Result r;
    int still = 0;
    for (int f = 1; f <= kMaxFramesAfterRelease; ++f) {
        HeadlessFrame();
        r.maxY = std::max(r.maxY, BallPos().y);
        State s = BallState();
        if (s == State::Finish || s == State::Complete) return WatchFinish(r, f);
        if (s == State::Destroy || s == State::Failed) return Finish(r, Outcome::Fail, f);
        // Nothing below the start catches the ball: it is lost long before the game says Failed.
        if (BallPos().y < g_floor - kFallMargin) return Finish(r, Outcome::Fail, f);
        // launchesBefore was read before the release, so an unchanged count after 10 frames means
        // the pull launched nothing.
        if (f >= kNoLaunchFrames && ControlPin::LaunchAmount() == launchesBefore)
            return Finish(r, Outcome::NoLaunch, f);
        still = f >= kMinFramesAfterRelease && BallSpeed() < kRestSpeed ? still + 1 : 0;
        if (still >= kRestFrames) {
            // Asked again on every further still frame, as a pin may become pullable only later;
            // after 150 still frames the ball is stuck.
            int t = PullableTrampoline();
            if (t >= 0) {
                r.trampoline = t;
                return Finish(r, Outcome::Rest, f);
            }
            if (still >= kStuckFrames) return Finish(r, Outcome::Stuck, f);
        }
    }
    return Finish(r, Outcome::Timeout, kMaxFramesAfterRelease);
}

// A coordinate as the script file will hold it: one decimal, read back as the file's reader reads it,
// so the events played here and the ones replayed from the file are the same floats.
std::string CoordText(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.1f", std::round(v * 10) / 10);
    return b;
}
float Coord(double v) { return static_cast<float>(std::strtod(CoordText(v).c_str(), nullptr)); }

struct TimedEvent {
    int64_t frame;
    PointerEvent event;
};

// Frame 100 with 3 moves and hold 2 gives down at 100, moves at 101 to 103 and up at 105. The hold
// is at least 1, so the release never shares a frame with the last move.
std::vector<TimedEvent> PullEvents(const Pull& p) {
    std::vector<TimedEvent> out;
    out.push_back({p.frame, {PointerType::Down, {Coord(p.x), Coord(p.y)}}});
    Vec2 at = out.back().event.position;
    for (int k = 1; k <= p.moves; ++k) {
        // Each point is computed from the start, so rounding does not add up: from 0 with dx 0.26
        // the second point is 0.5, where stepping from the rounded 0.3 would give 0.6.
        at = {Coord(p.x + static_cast<double>(p.dx) * k), Coord(p.y + static_cast<double>(p.dy) * k)};
        out.push_back({p.frame + k, {PointerType::Move, at}});
    }
    out.push_back({p.frame + p.moves + std::max(p.hold, 1), {PointerType::Up, at}});
    return out;
}

void AppendPull(const Pull& p) {
    // The first pull after StartLevel fixes the floor, so the ball must be resting at its start by
    // then.
    if (!g_floorSet) g_floor = BallPos().y, g_floorSet = true;
    for (const TimedEvent& e : PullEvents(p)) GameInput().Append(e.frame, e.event);
}

// Must match the frame of the Up event in PullEvents, since PlayPull starts watching the flight
// from it.
int64_t ReleaseFrame(const Pull& p) { return p.frame + p.moves + std::max(p.hold, 1); }

}  // namespace

const char* OutcomeName(Outcome o) {
    switch (o) {
        case Outcome::Rest:
            return "rest";
        case Outcome::Win:
            return "win";
        case Outcome::Fail:
            return "fail";
        case Outcome::Stuck:
            return "stuck";
        case Outcome::NoLaunch:
            return "no launch";
        case Outcome::Timeout:
            return "timeout";
        case Outcome::Crash:
            return "crash";
    }
    return "?";
}

bool StartLevel(const Options& options, std::string& error) {
    if (int rc = StartGame(options); rc != 0) {
        error = "the game did not start (exit code " + std::to_string(rc) + ")";
        return false;
    }
    namespace L = Root::Scripts::Levels;
    auto level = Resources::Load<L::LevelConfig>(L::ConfigBuilderManager::LevelPath(options.level.value_or(1)));
    if (!level) {
        error = "level " + std::to_string(options.level.value_or(1)) + " not readable: " + Resources::LastError();
        return false;
    }
    g_hasGoal = false;
    g_moving = false;
    g_floorSet = false;
    for (const L::ItemData& d : level->ItemDataList) {
        // g_goal keeps its old value when the level has no goal item, so it is read only if
        // g_hasGoal is set.
        if (d.UniqueId() == "Goal") g_goal = d.Position(), g_hasGoal = true;
        g_moving = g_moving || (d.MoverData().Present() && d.MoverData().Use) ||
                   (d.RotatorData().Present() && d.RotatorData().Use);
    }
    return true;
}

void EndLevel(const Options& options) { EndGame(options, 0); }

int64_t Frame() { return Time::FrameCount(); }

void RunFrames(int64_t n) {
    for (int64_t i = 0; i < n; ++i) HeadlessFrame();
}

// A frame already reached or passed runs nothing.
void RunTo(int64_t frame) { RunFrames(frame - Frame()); }

bool HasMovingParts() { return g_moving; }

// Reads wait, moves, dx, dy and hold from pull and writes frame, x and y back, which ReplayPull
// and ScriptJson need.
Result PlayPull(Pull& pull) {
    const int64_t start = Frame();
    RunFrames(pull.wait);
    pull.frame = std::max<int64_t>(Frame() + 1, kFirstPressFrame);
    // Stops one frame short of the press, so the ball's position is read as late as possible while
    // the press can still be queued.
    RunTo(pull.frame - 1);
    // Down at the ball, shifted so that the whole drag stays on the screen.
    Vec2 at = UiSystem::WorldToScreen(BallPos());
    const float w = static_cast<float>(Screen::Width()), h = static_cast<float>(Screen::Height());
    const float moves = static_cast<float>(pull.moves);
    const float endX = at.x + pull.dx * moves, endY = at.y + pull.dy * moves;
    // At width 1000 a drag from 900 by +150 would end at 1050; the limit is 992, so the press
    // moves 58 left to 842. The whole drag shifts, keeping its length and direction.
    at.x += std::max(0.0f, kFingerMargin - std::min(at.x, endX)) -
            std::max(0.0f, std::max(at.x, endX) - (w - kFingerMargin));
    at.y += std::max(0.0f, kFingerMargin - std::min(at.y, endY)) -
            std::max(0.0f, std::max(at.y, endY) - (h - kFingerMargin));
    pull.x = at.x;
    pull.y = at.y;
    AppendPull(pull);
    const int launches = ControlPin::LaunchAmount();
    RunTo(ReleaseFrame(pull));
    Result r = WatchFlight(launches);
    // WatchFlight counts from the release; this adds the waiting and pulling before it.
    r.frames += static_cast<int32_t>(ReleaseFrame(pull) - start);
    return r;
}

// restFrame is an absolute frame number, not a count, and the outcome is not judged.
void ReplayPull(const Pull& pull, int64_t restFrame) {
    AppendPull(pull);
    RunTo(restFrame);
}

// The pulls must already carry their frame and press point. dx and dy are written with six
// significant digits, while the events are computed from the unrounded values.
std::string ScriptJson(const std::vector<Pull>& pulls, int64_t frames) {
    // The layout of tools/make-pull-script.py, with the pulls as [frame, moves, dx, dy, hold, x, y].
    auto num = [](double v) {
        char b[32];
        std::snprintf(b, sizeof b, "%g", v);
        return std::string(b);
    };
    std::string out = "{\n \"frames\": " + std::to_string(frames) + ",\n \"pulls\": [\n";
    for (size_t i = 0; i < pulls.size(); ++i) {
        const Pull& p = pulls[i];
        out += "  [" + std::to_string(p.frame) + ", " + std::to_string(p.moves) + ", " + num(p.dx) + ", " + num(p.dy) +
               ", " + std::to_string(p.hold) + ", " + CoordText(p.x) + ", " + CoordText(p.y) + "]" +
               (i + 1 < pulls.size() ? ",\n" : "\n");
    }
    out += " ],\n \"events\": [\n";
    // Indexed by the value of PointerType, so the order must follow that enum.
    static const char* kTypes[] = {"down", "move", "up"};
    bool first = true;
    for (const Pull& p : pulls)
        for (const TimedEvent& e : PullEvents(p)) {
            out += std::string(first ? "" : ",\n") + "  {\"frame\": " + std::to_string(e.frame) + ", \"type\": \"" +
                   kTypes[static_cast<int>(e.event.type)] + "\", \"x\": " + CoordText(e.event.position.x) +
                   ", \"y\": " + CoordText(e.event.position.y) + "}";
            // The flag spans all pulls, because their events form one list with a comma before
            // every entry but the first.
            first = false;
        }
    out += "\n ]\n}\n";
    return out;
}

}  // namespace hop::solve
