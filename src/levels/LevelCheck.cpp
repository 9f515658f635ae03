/*
 * Checks a level's description and the clones built from it, and returns the problems as messages
 * tied to an item index, or to -1 for the whole level. CheckLevelRules, which the builder runs
 * after a build, covers the number of starts and goals, scales and durations. CheckBuiltLevel
 * pairs items with clones, then adds those rules and the geometric tests: bounds, overlaps, what
 * lies above the goal, and pin gaps. Both read the builder's current clones, so the builder must
 * have built this same description beforehand.
 */
#include "levels/LevelCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/StartMarker.h"
#include "elements/Finish.h"
#include "elements/HitElements.h"
#include "levels/ConfigBuilderManager.h"
#include "platform/engine/GameObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/rope/Rope.h"

namespace Root::Scripts::Levels {

namespace {

constexpr float kBallDiameter = 0.6f;
// Overlaps shallower than this are contact, not a layout fault (walls stacked end to end).
constexpr float kOverlapTolerance = 0.02f;
// A gap to a wall up to this wide counts as closed.
constexpr float kClosedGap = 0.02f;

// Two decimals for messages; a number too long for the buffer is cut off but still terminated.
std::string Num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", v);
    return b;
}

// One item with its clone and the colliders that count, gathered once for the tests in
// CheckBuiltLevel. The pointers are borrowed from the scene, so it must not be kept after the
// check.
struct BuiltItem {
    int32_t index;
    hop::GameObject* root;
    std::vector<hop::Collider*> colliders;
    bool wall = false;  // upright or tilted bars and ledges: what pins may lean on
    bool trampoline = false;
};

template <class T>
bool HasBelow(const hop::GameObject* g) {
    std::vector<T*> found;
    g->GetComponentsInChildren(found, true);
    return !found.empty();
}

}  // namespace

// Returns one entry for each item, null where there is no clone. With items A, X, B and X unknown,
// the clones a, b become a, null, b, because next moves on only for an item whose template is
// found.
std::vector<hop::GameObject*> BuiltClones(const LevelConfig& config, ConfigBuilderManager& builder) {
    // The builder skips items whose template is unknown; the other clones follow the list in order.
    std::vector<hop::GameObject*> out(config.ItemDataList.size(), nullptr);
    const auto& clones = builder.Items();
    size_t next = 0;
    for (size_t i = 0; i < out.size() && next < clones.size(); ++i)
        if (builder.GetTemplateByUniqueId(config.ItemDataList[i].UniqueId())) out[i] = clones[next++].Get();
    return out;
}

std::vector<hop::Collider*> ItemColliders(const hop::GameObject* clone) {
    std::vector<hop::Collider*> all, out;
    if (!clone) return out;
    clone->GetComponentsInChildren(all, true);
    const bool trampoline = HasBelow<hop::Rope>(clone);
    // On a clone with a rope the triggers are left out, so they neither widen its bounds nor count
    // as overlaps.
    for (hop::Collider* c : all)
        if (c->Enabled() && !(trampoline && c->IsTrigger())) out.push_back(c);
    return out;
}

bool ItemBounds(const hop::GameObject* clone, hop::Vec3& min, hop::Vec3& max) {
    bool any = false;
    for (hop::Collider* c : ItemColliders(clone)) {
        hop::Vec3 mn, mx;
        hop::Physics::WorldBounds(*c, mn, mx);
        // The first box replaces whatever the caller passed in; later ones widen it. With no
        // collider, min and max stay untouched and the result is false.
        min = any ? hop::Vec3{std::min(min.x, mn.x), std::min(min.y, mn.y), std::min(min.z, mn.z)} : mn;
        max = any ? hop::Vec3{std::max(max.x, mx.x), std::max(max.y, mx.y), std::max(max.z, mx.z)} : mx;
        any = true;
    }
    return any;
}

std::vector<LevelProblem> CheckLevelRules(const LevelConfig& config, ConfigBuilderManager& builder) {
    std::vector<LevelProblem> out;
    auto report = [&](int32_t item, std::string m) { out.push_back({item, std::move(m)}); };
    if (config.ItemDataList.empty()) report(-1, "the level has no items");

    // One start, one goal, counted on the clones (the builder skips items of unknown templates).
    size_t starts = 0, goals = 0;
    for (const auto& clone : builder.Items()) {
        const hop::GameObject* g = clone.Get();
        if (!g) continue;
        // Each clone adds at most 1, however many markers it holds.
        starts += HasBelow<StartMarker>(g);
        goals += HasBelow<Elements::Finish>(g);
    }
    if (starts != 1)
        report(-1, starts == 0 ? "no start trampoline" : std::to_string(starts) + " start trampolines (one is needed)");
    if (goals != 1) report(-1, goals == 0 ? "no goal" : std::to_string(goals) + " goals (one is needed)");

    for (size_t i = 0; i < config.ItemDataList.size(); ++i) {
        const ItemData& d = config.ItemDataList[i];
        const auto index = static_cast<int32_t>(i);
        const hop::Vec3 sc = d.Scale();
        // Negating the whole test also reports NaN, for which the comparisons are false.
        if (!(sc.x > 0 && sc.y > 0 && sc.z > 0))
            report(index,
                   "scale [" + Num(sc.x) + ", " + Num(sc.y) + ", " + Num(sc.z) + "] is not above 0 on every axis");
        auto duration = [&](bool used, float seconds, const char* record) {
            if (used && !(seconds > 0))
                report(index, std::string(record) + " Duration " + Num(seconds) + " is not above 0 s");
        };
        duration(d.RotatorData().Present() && d.RotatorData().Use, d.RotatorData().Duration, "rotatorData");
        duration(d.MoverData().Present() && d.MoverData().Use, d.MoverData().Duration, "moverData");
        duration(d.ShakerData().Present() && d.ShakerData().Use, d.ShakerData().Duration, "shakerData");
    }
    return out;
}

std::vector<LevelProblem> CheckBuiltLevel(const LevelConfig& config, ConfigBuilderManager& builder) {
    std::vector<LevelProblem> out;
    auto report = [&](int32_t item, std::string m) { out.push_back({item, std::move(m)}); };

    std::vector<BuiltItem> built;
    const std::vector<hop::GameObject*> clones = BuiltClones(config, builder);
    for (size_t i = 0; i < clones.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        hop::GameObject* g = clones[i];
        // Without a clone there is nothing to measure; the item is reported here only when its id
        // is unknown.
        if (!g) {
            if (!builder.GetTemplateByUniqueId(config.ItemDataList[i].UniqueId()))
                report(index, "unknown item id \"" + config.ItemDataList[i].UniqueId() + "\"");
            continue;
        }
        BuiltItem b{index, g, ItemColliders(g)};
        b.wall = g->GetComponent<Elements::Wall>() || g->GetComponent<Elements::Platform>();
        b.trampoline = HasBelow<hop::Rope>(g);
        built.push_back(std::move(b));
    }

    std::vector<LevelProblem> rules = CheckLevelRules(config, builder);
    out.insert(out.end(), rules.begin(), rules.end());
    // These point into built, so nothing may be added to it from here on.
    std::vector<const BuiltItem*> goals;
    for (const BuiltItem& b : built)
        if (HasBelow<Elements::Finish>(b.root)) goals.push_back(&b);

    // Within the camera's width.
    for (const BuiltItem& b : built) {
        hop::Vec3 mn, mx;
        if (ItemBounds(b.root, mn, mx) && (mn.x < -kLevelHalfWidth - 0.05f || mx.x > kLevelHalfWidth + 0.05f))
            report(b.index, "reaches past the camera's width (x " + Num(mn.x) + " to " + Num(mx.x) +
                                ", the view shows -3.20 to 3.20)");
    }

    // Overlaps between items. A trampoline's pins may sit against a wall; everything else stays clear.
    for (size_t i = 0; i < built.size(); ++i)
        for (size_t j = i + 1; j < built.size(); ++j) {
            const BuiltItem& a = built[i];
            const BuiltItem& b = built[j];
            // Pairs of walls are passed over as well, so bars may cross. Two trampolines are still
            // compared.
            if ((a.trampoline && b.wall) || (a.wall && b.trampoline) || (a.wall && b.wall)) continue;
            float depth = 0;
            for (hop::Collider* ca : a.colliders)
                for (hop::Collider* cb : b.colliders) {
                    // Two triggers may share space; a trigger against a solid still counts.
                    if (ca->IsTrigger() && cb->IsTrigger()) continue;
                    hop::Vec3 amin, amax, bmin, bmax;
                    hop::Physics::WorldBounds(*ca, amin, amax);
                    hop::Physics::WorldBounds(*cb, bmin, bmax);
                    // Bounds apart in x or y rule out contact, so Penetration runs only for pairs
                    // that are close.
                    if (amax.x < bmin.x || bmax.x < amin.x || amax.y < bmin.y || bmax.y < amin.y) continue;
                    // Keeps the deepest contact, so a pair of items gives one message at most,
                    // placed on the later item.
                    depth = std::max(depth, hop::Physics::Penetration(*ca, *cb));
                }
            if (depth > kOverlapTolerance)
                report(b.index, "overlaps item " + std::to_string(a.index) + " (" +
                                    config.ItemDataList[a.index].UniqueId() + ") by " + Num(depth));
        }

    // The goal open from above: no solid part of another item straight over its mouth.
    if (goals.size() == 1) {
        const BuiltItem& goal = *goals.front();
        const hop::Vec3 p = goal.root->GetTransform().Position();
        bool covered = false;
        for (const BuiltItem& b : built) {
            if (&b == &goal) continue;
            for (hop::Collider* c : b.colliders) {
                if (c->IsTrigger()) continue;
                hop::Vec3 mn, mx;
                hop::Physics::WorldBounds(*c, mn, mx);
                // Covered means a solid with its underside above the goal's origin that reaches
                // within 0.2 of it sideways. For a goal at x 1.0, a bar from 1.1 to 2.0 covers it
                // and one from 1.3 to 2.0 does not.
                covered = covered || (mn.y > p.y && mn.x < p.x + 0.2f && mx.x > p.x - 0.2f);
            }
        }
        if (covered) report(goal.index, "the goal is covered from above");
    }

    // End pins beside upright walls: closed or wider than the ball.
    for (const BuiltItem& t : built) {
        if (!t.trampoline) continue;
        std::vector<hop::Rope*> ropes;
        t.root->GetComponentsInChildren(ropes, true);
        for (hop::Rope* rope : ropes)
            for (hop::GameObject* pin : {rope->StartPin(), rope->EndPin()}) {
                auto* cap = pin ? pin->GetComponent<hop::SphereCollider>() : nullptr;
                if (!cap) continue;
                const hop::Vec3 c = cap->WorldCenter();
                for (const BuiltItem& w : built) {
                    // Asks for Wall itself, because the wall flag is also set for platforms.
                    if (!w.root->GetComponent<Elements::Wall>()) continue;
                    for (hop::Collider* col : w.colliders) {
                        auto* box = dynamic_cast<hop::BoxCollider*>(col);
                        if (!box || box->IsTrigger()) continue;
                        const hop::Transform& tr = box->GetTransform();
                        // The x part of the turned up axis is the sine of the sideways tilt, so a
                        // wall leaning more than about 0.6 degrees is skipped, while one turned
                        // upside down still passes.
                        if (std::fabs((tr.Rotation() * hop::Vec3::Up()).x) > 0.01f) continue;
                        const hop::Vec3 half = box->Size() * 0.5f;
                        // In the box's own space the half size can be compared without applying
                        // scale or rotation.
                        const hop::Vec3 local = tr.InverseTransformPoint(c);
                        const float dx = std::max(0.0f, std::fabs(local.x) - half.x);
                        const float dy = std::max(0.0f, std::fabs(local.y) - half.y);
                        // The pin's centre lies above or below the wall's ends, so there is no
                        // sideways gap to measure.
                        if (dy > 0) continue;
                        // dx is turned back into world units before the radius comes off. With a
                        // box 1 wide scaled by 0.4 and a pin centre 1.0 away, local x is 2.5, dx
                        // is 2.0 and the distance 0.8; a radius of 0.2 leaves a gap of 0.6, which
                        // is reported.
                        const float gap = dx * tr.LossyScale().x - cap->WorldRadius();
                        // Reports gaps between 0.02 and 0.65. A negative gap means the pin reaches
                        // into the wall, which counts as closed.
                        if (gap > kClosedGap && gap < kBallDiameter + 0.05f)
                            report(t.index, "an end pin is " + Num(gap) + " from the wall (item " +
                                                std::to_string(w.index) + "): close the gap or leave more than " +
                                                Num(kBallDiameter + 0.05f));
                    }
                }
            }
    }
    return out;
}

}  // namespace Root::Scripts::Levels
