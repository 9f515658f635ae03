#include "elements/VisualEffect.h"

#include <algorithm>

#include "platform/engine/Engine.h"
#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"
#include "platform/engine/Template.h"

namespace Root::Scripts::Elements {

HOP_REGISTER_COMPONENT(VisualEffect);

namespace {

// The scene's parked copies, under one inactive holder object (they go with the scene). The pool holds
// the templates it copied: a level's teardown releases unused assets, and a template loaded again at
// another address would otherwise get new copies while the old ones stayed parked for good.
struct Parked {
    std::shared_ptr<const hop::Template> from;
    bool overUI = false;  // its particles drawn over the interface
    hop::Ref<hop::GameObject> copy;
    hop::Vec3 position, scale;  // the template's own placement, for replaying under a parent
    hop::Quat rotation;
};
struct Pool {
    hop::Ref<hop::GameObject> holder;
    std::vector<Parked> copies;  // parked and live
    struct Want {
        std::shared_ptr<const hop::Template> from;
        bool overUI;
        int count;
    };
    std::vector<Want> wanted;  // effects created per template
};
Pool& P() {
    static Pool p;
    return p;
}

hop::GameObject* Holder() {
    Pool& p = P();
    if (hop::GameObject* h = p.holder.Get()) return h;
    p.copies.clear();
    p.wanted.clear();
    p.copies.reserve(64);
    p.wanted.reserve(32);
    hop::Scene* scene = hop::Engine::ActiveScene();
    if (!scene) return nullptr;
    hop::GameObject* h = scene->CreateObject("EffectPool");
    h->SetActive(false);
    h->GetTransform().ReserveChildren(64);
    p.holder = h;
    return h;
}

Parked* Make(const std::shared_ptr<hop::Template>& t, bool overUI) {
    hop::GameObject* holder = Holder();
    if (!holder) return nullptr;
    hop::GameObject* copy = hop::Instantiate(t);
    if (!copy) return nullptr;
    Parked parked{t,
                  overUI,
                  copy,
                  copy->GetTransform().LocalPosition(),
                  copy->GetTransform().LocalScale(),
                  copy->GetTransform().LocalRotation()};
    copy->GetTransform().SetParent(&holder->GetTransform(), false);
    P().copies.push_back(parked);
    return &P().copies.back();
}

bool IsParked(const Parked& c) {
    const hop::GameObject* copy = c.copy.Get();
    const hop::GameObject* holder = P().holder.Get();
    const hop::Transform* parent = copy ? copy->GetTransform().Parent() : nullptr;
    return holder && parent && parent->GetGameObject() == holder;
}

// A parked copy of t taken out of the pool (or a new one), placed under parent as the template places
// its root, or at the scene's top level.
hop::GameObject* Take(const std::shared_ptr<hop::Template>& t, bool overUI, hop::Transform* parent) {
    Pool& p = P();
    Holder();
    p.copies.erase(std::remove_if(p.copies.begin(), p.copies.end(), [](const Parked& c) { return !c.copy; }),
                   p.copies.end());
    Parked* found = nullptr;
    for (Parked& c : p.copies)
        if (c.from == t && c.overUI == overUI && IsParked(c)) {
            found = &c;
            break;
        }
    if (!found) found = Make(t, overUI);
    if (!found) return nullptr;
    hop::GameObject* copy = found->copy.Get();
    hop::Transform& tr = copy->GetTransform();
    tr.SetParent(parent, false);
    tr.SetLocalPosition(found->position);
    tr.SetLocalRotation(found->rotation);
    tr.SetLocalScale(found->scale);
    return copy;
}

void Give(hop::GameObject* copy) {
    hop::GameObject* holder = P().holder.Get();
    bool pooled = false;
    for (const Parked& c : P().copies) pooled = pooled || c.copy.Get() == copy;
    if (!holder || !pooled) {
        hop::Destroy(copy);
        return;
    }
    copy->GetTransform().SetParent(&holder->GetTransform(), false);
}

// Copies of t ready for the effects of its kind made so far (one more effect wants one).
void Want(const std::shared_ptr<hop::Template>& t, bool overUI) {
    if (!Holder()) return;
    Pool& p = P();
    int want = 0;
    for (Pool::Want& w : p.wanted)
        if (w.from == t && w.overUI == overUI) want = ++w.count;
    if (want == 0) {
        p.wanted.push_back({t, overUI, 1});
        want = 1;
    }
    int have = 0;
    for (const Parked& c : p.copies) have += c.from == t && c.overUI == overUI && c.copy;
    if (have < std::min(want, VisualEffect::kPooledCopies)) Make(t, overUI);
}

// Scratch of Begin, with room made at start-up.
std::vector<hop::ParticleSystem*> g_found = [] {
    std::vector<hop::ParticleSystem*> v;
    v.reserve(32);
    return v;
}();

}  // namespace

void VisualEffect::Fields(hop::FieldVisitor& v) {
    v("visualEffectData", visualEffectData);
    v("overUI", overUI);
}

void VisualEffect::OnCreated() {
    _systems.reserve(8);
    // An attached copy becomes one more child of this object.
    GetTransform().ReserveChildren(GetTransform().Children().size() + 1);
    if (visualEffectData && visualEffectData->data) Want(visualEffectData->data, overUI);
}

void VisualEffect::Play() {
    Remove();
    if (_waitCor) StopRoutine(_waitCor);
    _waitCor = {};
    if (!visualEffectData || !visualEffectData->data) return;
    Begin(Take(visualEffectData->data, overUI, &GetTransform()));
}

void VisualEffect::Play(hop::Vec3 position) {
    Remove();
    if (_waitCor) StopRoutine(_waitCor);
    _waitCor = {};
    if (!visualEffectData || !visualEffectData->data) return;
    hop::Vec2 offset = visualEffectData->position;
    hop::Vec3 at{position.x + offset.x, position.y + offset.y, position.z};
    hop::GameObject* copy = Take(visualEffectData->data, overUI, nullptr);
    if (copy) copy->GetTransform().SetPosition(at);
    Begin(copy);
}

void VisualEffect::Begin(hop::GameObject* copy) {
    _obj = copy;
    _systems.clear();
    if (!copy) return;
    visualEffectData->sound.Play();
    // A replayed copy starts over; a new one already plays (its systems play on creation).
    std::vector<hop::ParticleSystem*>& found = g_found;
    found.clear();
    copy->GetComponentsInChildren<hop::ParticleSystem>(found, true);
    for (hop::ParticleSystem* ps : found) {
        if (ps->playOnAwake) {
            ps->Stop(hop::ParticleStop::StopEmittingAndClear);
            ps->Play();
        }
        if (overUI) ps->overUI = true;  // copies for effects over the interface are pooled apart
        // Placed now: the start bursts are drawn in this frame, where the effect was asked for, not a
        // frame later when the new systems first run (by then the ball has moved on).
        ps->EmitDue();
        _systems.emplace_back(ps);
    }
    _waitCor = StartRoutine(WaitWhilePlaying());
}

void VisualEffect::Stop() {
    if (_waitCor) StopRoutine(_waitCor);
    _waitCor = {};
    Remove();
}

void VisualEffect::Remove() {
    if (hop::GameObject* o = _obj.Get()) Give(o);
    _obj = nullptr;
    _systems.clear();
}

hop::Routine VisualEffect::WaitWhilePlaying() {
    while (true) {
        // Done once a full scan finds nothing playing; an empty list never is.
        bool isEnd = false;
        for (const auto& ref : _systems) {
            const hop::ParticleSystem* ps = ref.Get();
            if (ps && ps->IsPlaying()) {
                isEnd = false;
                break;
            }
            isEnd = true;
        }
        co_await hop::NextFrame{};
        if (isEnd) {
            Remove();
            _waitCor = {};
            co_return;
        }
    }
}

}  // namespace Root::Scripts::Elements
