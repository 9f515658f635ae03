/*
 * Implements the object tree, the life cycle of components and the scheduling of their hooks.
 * Transforms link objects by raw pointers and derive world values from local ones along the parent
 * chain, while the scene's object list owns the objects. A component gets OnCreated once its
 * object is active in a scene, OnEnabled when it begins running, OnFirstFrame from RunFirstFrames,
 * and after that its per-step hooks from ordered lists that RunList walks. Switching objects or
 * components on and off ends in SetRunning, which keeps the running flag and those lists in step.
 * Destroy marks things dead and sends the closing hooks, but their memory stays until Reclaim or
 * DestroyAll, so a hook may destroy components during a walk.
 */
#include "platform/engine/Scene.h"

#include <algorithm>
#include <exception>
#include <string>

#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Routine.h"

namespace hop {

// ---- Transform ----

void Transform::DetachFromParent() {
    if (!parent_) return;
    auto& sib = parent_->children_;
    sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
    parent_ = nullptr;
    Touch();
}

// Refuses a parent that is this transform or lies below it, since the loops that climb parent_
// would then not end. With worldPositionStays false the local values are kept, so the object moves
// in the world along with its new parent.
void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    if (parent == parent_ || parent == this) return;
    for (Transform* p = parent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // World values and the active state are read before the link changes, because afterwards they
    // would be worked out from the new parents.
    Vec3 wp = Position();
    Quat wr = Rotation();
    Vec3 ws = LossyScale();
    bool wasActive = owner_->ActiveInHierarchy();
    DetachFromParent();
    parent_ = parent;
    Touch();
    if (parent) parent->children_.push_back(this);
    if (worldPositionStays) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent ? parent->LossyScale() : Vec3::One();
        // Local scale is world scale divided by the parent's, axis by axis: world 2 under a parent
        // of 4 gives 0.5. An axis where the parent's scale is 0 takes the world value undivided.
        localScale_ = {ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y, ps.z != 0 ? ws.z / ps.z : ws.z};
        Touch();
    }
    // Moving under an inactive parent, or out from one, changes the effective state without
    // touching activeSelf_, so the components have to be told here.
    bool nowActive = owner_->ActiveInHierarchy();
    if (wasActive != nowActive) owner_->PropagateActive(nowActive);
}

// Follows the path one part at a time from this transform. Empty parts and "." are skipped, so
// "a//b" equals "a/b" and an empty path gives this transform itself; ".." above a root gives null.
// At each level the first live child of that name is taken, with no return to a later namesake if
// the rest of the path fails. Inactive objects are found too.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            cur = cur->parent_;
            if (!cur) return nullptr;
            continue;
        }
        const Transform* next = nullptr;
        for (Transform* c : cur->children_)
            if (c->owner_->Alive() && c->owner_->Name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

int Transform::SiblingIndex() const {
    if (!parent_) return 0;
    auto& sib = parent_->children_;
    return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

// The world rotation and scale are products taken from the root down, ((root * a) * b) * ...: the
// chain is gathered first so that the loops multiply in that order. Chains deeper than this go by
// recursion, which multiplies in the same order.
namespace {
constexpr int kChainRoom = 32;

// The transform and its parents, itself first; 0 when there are more than kChainRoom.
int Gather(const Transform* t, const Transform* (&chain)[kChainRoom]) {
    int n = 0;
    for (; t; t = t->Parent()) {
        // 0 can only mean a chain that is too deep, as callers pass a transform and so a chain
        // that fits has at least one entry. The root ends up at chain[n - 1].
        if (n == kChainRoom) return 0;
        chain[n++] = t;
    }
    return n;
}
}  // namespace

Vec3 Transform::Position() const {
    if (!parent_) return localPosition_;
    // A stamp of 0 means the cached value has not been filled yet. Otherwise it is reused until
    // ChangedSince reports a change after the stamp at which it was stored.
    if (positionAt_ == 0 || ChangedSince(positionAt_)) {
        position_ = parent_->TransformPoint(localPosition_);
        positionAt_ = s_stamp;
    }
    return position_;
}

void Transform::SetPosition(Vec3 p) { Assign(localPosition_, parent_ ? parent_->InverseTransformPoint(p) : p); }

Quat Transform::Rotation() const {
    if (!parent_) return localRotation_;
    if (rotationAt_ != 0 && !ChangedSince(rotationAt_)) return rotation_;
    const Transform* chain[kChainRoom];
    const int n = Gather(this, chain);
    Quat q;
    if (n == 0) {
        // Reached only with more than kChainRoom transforms in the chain, so parent_ is not null.
        // The parent gathers for itself: at depth 33 its own chain of 32 fits and the recursion
        // stops after one level.
        q = parent_->Rotation() * localRotation_;
    } else {
        q = chain[n - 1]->localRotation_;
        for (int i = n - 2; i >= 0; --i) q = q * chain[i]->localRotation_;
    }
    rotation_ = q;
    rotationAt_ = s_stamp;
    return q;
}

// World rotation is parent * local, so the local one is the parent's inverse * world, in that
// order, as quaternion products do not commute.
void Transform::SetRotation(Quat q) { Assign(localRotation_, parent_ ? parent_->Rotation().Inverse() * q : q); }

// Multiplies the scales axis by axis and leaves rotation out, so under a rotated parent with
// uneven scale the result is an approximation. It is worked out anew on each call, unlike position
// and rotation.
Vec3 Transform::LossyScale() const {
    const Transform* chain[kChainRoom];
    const int n = Gather(this, chain);
    if (n == 0) return Vec3::Scale(parent_->LossyScale(), localScale_);
    Vec3 s = chain[n - 1]->localScale_;
    for (int i = n - 2; i >= 0; --i) s = Vec3::Scale(s, chain[i]->localScale_);
    return s;
}

// Each level scales, then rotates, then moves the point, from this transform up to the root. With
// scale 2, position (1,0,0), no rotation and no parent, (3,0,0) becomes (7,0,0).
Vec3 Transform::TransformPoint(Vec3 local) const {
    Vec3 p = local;
    for (const Transform* t = this; t; t = t->parent_)
        p = t->localRotation_ * Vec3::Scale(t->localScale_, p) + t->localPosition_;
    return p;
}

// Gives the results of TransformPoint, Rotation and LossyScale from a single gathering of the
// chain. The point is carried from this transform to the root, while rotation and scale are
// multiplied from the root down.
void Transform::World(Vec3 localPoint, Vec3& point, Quat& rotation, Vec3& lossyScale) const {
    const Transform* chain[kChainRoom];
    const int n = Gather(this, chain);
    if (n == 0) {
        point = TransformPoint(localPoint);
        rotation = Rotation();
        lossyScale = LossyScale();
        return;
    }
    Vec3 p = localPoint;
    for (int i = 0; i < n; ++i)
        p = chain[i]->localRotation_ * Vec3::Scale(chain[i]->localScale_, p) + chain[i]->localPosition_;
    Quat q = chain[n - 1]->localRotation_;
    Vec3 s = chain[n - 1]->localScale_;
    for (int i = n - 2; i >= 0; --i) {
        q = q * chain[i]->localRotation_;
        s = Vec3::Scale(s, chain[i]->localScale_);
    }
    point = p;
    rotation = q;
    lossyScale = s;
}

// Undoes TransformPoint from the root down: the parents first, then at each level the move, the
// rotation and the scale. With scale 2 and position (1,0,0), (7,0,0) goes back to (3,0,0). An axis
// scaled by 0 cannot be undone and gives 0.
Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    p = localRotation_.Inverse() * (p - localPosition_);
    return {localScale_.x != 0 ? p.x / localScale_.x : 0, localScale_.y != 0 ? p.y / localScale_.y : 0,
            localScale_.z != 0 ? p.z / localScale_.z : 0};
}

// ---- GameObject ----

GameObject::GameObject(std::string name) : name_(std::move(name)), transform_(this) {}

GameObject::~GameObject() = default;

bool GameObject::ActiveInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->Parent())
        if (!t->GetGameObject()->activeSelf_) return false;
    return true;
}

// Under an inactive parent only the flag changes, as the effective state is false before and
// after. PropagateActive reads the flag later, when the parent is switched on.
void GameObject::SetActive(bool active) {
    if (activeSelf_ == active || !Alive()) return;
    bool was = ActiveInHierarchy();
    activeSelf_ = active;
    bool now = ActiveInHierarchy();
    if (was != now) PropagateActive(now);
}

// Handles this object's components before its children. Children whose own flag is off are skipped
// with all below them, since a change further up leaves them inactive either way.
void GameObject::PropagateActive(bool becameActive) {
    if (becameActive) ActivateComponents();
    else DeactivateComponents();
    // Indexed with the size read again each time, because a hook may add children and make the
    // vector move its contents.
    for (size_t i = 0; i < transform_.children_.size(); ++i) {
        GameObject* c = transform_.children_[i]->owner_;
        if (c->Alive() && c->activeSelf_) c->PropagateActive(becameActive);
    }
}

void GameObject::ActivateComponents() {
    if (!scene_) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (!c->Alive()) continue;
        if (!c->created_) {
            // Set before the call, so that activating the object again from inside OnCreated does
            // not send OnCreated twice.
            c->created_ = true;
            c->OnCreated();
            // OnCreated can destroy the component or switch its object off, so everything is
            // checked again before it is set running. It may also have enabled itself, which is
            // why running_ is tested below.
            if (!c->Alive() || !Alive() || !ActiveInHierarchy()) continue;
        }
        if (c->enabled_ && !c->running_) scene_->SetRunning(c, true);
        if (!Alive() || !ActiveInHierarchy()) return;
    }
}

void GameObject::DeactivateComponents() {
    if (!scene_) return;
    for (size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->Alive() && c->running_) scene_->SetRunning(c, false);
    }
}

// Takes ownership of the component. Without notify, or while the object is inactive, created_
// stays false and ActivateComponents sends OnCreated at a later activation.
void GameObject::AttachComponent(std::unique_ptr<Component> c, uint8_t hooks, bool notify) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    raw->hooks_ = hooks;
    components_.push_back(std::move(c));
    if (notify && scene_ && ActiveInHierarchy()) {
        raw->created_ = true;
        raw->OnCreated();
        if (raw->Alive() && raw->enabled_ && ActiveInHierarchy() && !raw->running_) scene_->SetRunning(raw, true);
    }
}

// Returns null for a type name that is not registered. Otherwise the pointer belongs to the
// object, and OnCreated may already have run when it is returned.
Component* GameObject::AddComponentByName(std::string_view typeName) {
    const ComponentType* t = ComponentRegistry::Find(typeName);
    if (!t) return nullptr;
    std::unique_ptr<Component> c = t->create();
    Component* raw = c.get();
    AttachComponent(std::move(c), t->hooks, true);
    return raw;
}

std::string GameObject::Path() const {
    std::string p = name_;
    for (const Transform* t = transform_.Parent(); t; t = t->Parent()) p = t->GetGameObject()->Name() + "/" + p;
    return p;
}

static void CollectSubtree(GameObject* o, std::vector<GameObject*>& out) {
    out.push_back(o);
    for (Transform* c : o->GetTransform().Children())
        if (c->GetGameObject()->Alive()) CollectSubtree(c->GetGameObject(), out);
}

// Destroys the object and its live subtree. OnDisabled runs while all of them still count as
// alive; OnDestroyed runs once all of them are dead, so no such hook sees a half-removed subtree.
// Repeating the call on a dead object does nothing.
void Destroy(GameObject* object) {
    if (!object || !object->Alive()) return;
    std::vector<GameObject*> all;
    CollectSubtree(object, all);
    Scene* scene = object->scene_;
    // Disabled while everything is still reachable, then removed, then told.
    for (GameObject* o : all)
        for (auto& c : o->components_)
            if (c->Alive() && c->running_ && scene) scene->SetRunning(c.get(), false);
    std::vector<Component*> created;
    for (GameObject* o : all) {
        for (auto& c : o->components_) {
            if (!c->Alive()) continue;
            // Components that did not get OnCreated are left out, so the two hooks come in pairs.
            if (c->created_) created.push_back(c.get());
            Routines::StopAll(c.get());
            c->Kill();
        }
        o->Kill();
    }
    for (Component* c : created) c->OnDestroyed();
    // Only the top object is unlinked, so that the surviving parent keeps no pointer to memory
    // Reclaim will free. The dead descendants stay linked to one another and go together.
    object->transform_.DetachFromParent();
    if (scene) scene->deadObjects_ = true;
}

void Destroy(Component* component) {
    if (!component || !component->Alive()) return;
    GameObject* o = component->gameObject_;
    Scene* scene = o ? o->scene_ : nullptr;
    if (component->running_ && scene) scene->SetRunning(component, false);
    Routines::StopAll(component);
    component->Kill();
    if (component->created_) component->OnDestroyed();
    // The owner is noted so that Reclaim goes through its components; until then the dead one
    // stays in the vector.
    if (scene) scene->MarkDirty(o);
}

// ---- Component ----

Component::~Component() = default;

const std::string& Component::Name() const { return gameObject_->Name(); }

bool Component::IsActiveAndEnabled() const {
    return enabled_ && Alive() && gameObject_ && gameObject_->ActiveInHierarchy();
}

// On an inactive object, or before OnCreated, just the flag is stored, and ActivateComponents acts
// on it later.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled || !Alive()) return;
    enabled_ = enabled;
    Scene* scene = gameObject_ ? gameObject_->scene_ : nullptr;
    if (!scene || !gameObject_->ActiveInHierarchy() || !created_) return;
    if (enabled && !running_) scene->SetRunning(this, true);
    else if (!enabled && running_) scene->SetRunning(this, false);
}

// When refused, the routine's frame is destroyed with the parameter without having run, since a
// routine starts suspended, and the handle returned tests false. A disabled component on an active
// object may still start routines.
RoutineHandle Component::StartRoutine(Routine routine) {
    if (!Alive() || !gameObject_ || !gameObject_->ActiveInHierarchy()) {
        Log::Warning(std::string("Routine not started: ") + TypeName() + " is on an inactive or removed object");
        return {};
    }
    return Routines::Start(this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    Routines::Stop(handle);
    handle = {};
}

void Component::StopAllRoutines() { Routines::StopAll(this); }

// ---- Scene ----

Scene::~Scene() { DestroyAll(); }

GameObject* Scene::CreateObject(std::string name, Transform* parent) {
    auto o = std::make_unique<GameObject>(std::move(name));
    GameObject* raw = o.get();
    raw->scene_ = this;
    objects_.push_back(std::move(o));
    // Linked directly rather than through SetParent: the object has no components to notify, and
    // its fresh local values are meant relative to the parent.
    if (parent) {
        raw->transform_.parent_ = parent;
        raw->transform_.Touch();
        parent->children_.push_back(&raw->transform_);
    }
    return raw;
}

// The first live root with the name settles the result: if the rest of the path is not found below
// it, later roots of the same name are not tried.
GameObject* Scene::Find(std::string_view path) const {
    size_t slash = path.find('/');
    std::string_view root = path.substr(0, slash);
    for (const auto& o : objects_) {
        if (!o->Alive() || o->transform_.Parent() || o->Name() != root) continue;
        if (slash == std::string_view::npos) return o.get();
        Transform* t = o->transform_.Find(path.substr(slash + 1));
        return t ? t->GetGameObject() : nullptr;
    }
    return nullptr;
}

void Scene::Roots(std::vector<GameObject*>& out) const {
    for (const auto& o : objects_)
        if (o->Alive() && !o->transform_.Parent()) out.push_back(o.get());
}

size_t Scene::ObjectCount() const {
    size_t n = 0;
    for (const auto& o : objects_)
        if (o->Alive()) ++n;
    return n;
}

void Scene::SetRunning(Component* c, bool running) {
    if (running) {
        // Set before OnEnabled, so the hook may already put its own hooks to sleep; Sleep ignores
        // components that are not running.
        c->running_ = true;
        c->OnEnabled();
        if (!c->Alive() || !c->running_) return;
        if (c->started_) AddToLists(c);
        else pendingStart_.push_back(Ref<Component>(c));
    } else {
        c->running_ = false;
        // Unlisted before OnDisabled, so that a component enabled again inside that hook keeps its
        // new place in the lists.
        RemoveFromLists(c);
        c->OnDisabled();
    }
}

// Room for a level's components and the screens shown over it: starting or switching them on in play
// does not grow the lists.
Scene::Scene(std::string path) : path_(std::move(path)) {
    for (auto& list : lists_) list.reserve(1024);
    pendingStart_.reserve(1024);
    startBatch_.reserve(1024);
    dirty_.reserve(256);
}

namespace {
// Indexed by the List enum, so the order must stay frame, late frame, physics.
constexpr uint8_t kListBit[3] = {kHookFrame, kHookLateFrame, kHookPhysics};
}

// Gives the component a new, highest place number, shared by its entries in the lists, so
// appending keeps each list sorted by seq. Sleeping hooks are left out until Wake. A component
// that is already listed stays where it is, which covers one that was switched off and on within
// OnFirstFrame.
void Scene::AddToLists(Component* c) {
    if (c->listed_) return;
    c->listSeq_ = ++lastSeq_;
    for (int k = 0; k < 3; ++k) {
        const uint8_t bit = kListBit[k];
        if ((c->hooks_ & bit) && !(c->asleep_ & bit)) {
            lists_[k].push_back({c, c->listSeq_});
            c->listed_ |= bit;
        }
    }
}

void Scene::RemoveFromLists(Component* c) {
    for (int k = 0; k < 3; ++k)
        if (c->listed_ & kListBit[k]) Unlist(c, k);
    // Sleep does not outlast a stop: a component switched on again starts with its hooks awake.
    c->asleep_ = 0;
}

// Binary search for the first entry whose seq is not below the one given, which serves both as the
// place to look and as the point to insert. It relies on holes keeping their seq.
std::vector<Scene::Listed>::iterator Scene::PlaceOf(std::vector<Listed>& list, uint64_t seq) {
    return std::lower_bound(list.begin(), list.end(), seq, [](const Listed& e, uint64_t s) { return e.seq < s; });
}

void Scene::Unlist(Component* c, int which) {
    auto& list = lists_[which];
    auto at = PlaceOf(list, c->listSeq_);
    // Emptied rather than erased, because erasing would shift the entries that walks in progress
    // address by index.
    if (at != list.end() && at->c == c) at->c = nullptr;
    c->listed_ &= static_cast<uint8_t>(~kListBit[which]);
    listHoles_[which] = true;
}

// Back into its place: the hole it left if the list was not compacted since, else inserted there. A walk
// in progress keeps visiting the same entries, and reaches this one if its place lies ahead.
void Scene::Relist(Component* c, int which) {
    auto& list = lists_[which];
    auto at = PlaceOf(list, c->listSeq_);
    c->listed_ |= kListBit[which];
    if (at != list.end() && at->seq == c->listSeq_) {
        at->c = c;
        return;
    }
    const auto index = static_cast<size_t>(at - list.begin());
    list.insert(at, {c, c->listSeq_});
    // Corrects each walk in progress, nested ones included. With at 5 and end 8, inserting at 3
    // gives at 6 and end 9, so the current entry stays current and the new one waits for the next
    // walk. Inserting at 7 leaves at alone and makes end 9, so it is visited in this walk. The
    // lastSeq test matters when the index equals end: only places given out before the walk began
    // belong to it.
    for (Walk* w = walks_[which]; w; w = w->outer) {
        if (index <= w->at) ++w->at;
        if (index <= w->end && c->listSeq_ <= w->lastSeq) ++w->end;
    }
}

// Takes a running component out of the given hook's list while leaving it enabled. Before the
// first frame only the flag is noted, and AddToLists then leaves that hook out.
void Scene::Sleep(Component* c, uint8_t hook) {
    if (!(c->hooks_ & hook) || (c->asleep_ & hook) || !c->running_) return;
    c->asleep_ |= hook;
    for (int k = 0; k < 3; ++k)
        if ((hook & kListBit[k]) && (c->listed_ & kListBit[k])) Unlist(c, k);
}

void Scene::Wake(Component* c, uint8_t hook) {
    if (!(c->asleep_ & hook)) return;
    c->asleep_ &= static_cast<uint8_t>(~hook);
    if (!c->started_ || !c->running_ || !c->Alive()) return;  // listed when it starts
    for (int k = 0; k < 3; ++k)
        if ((hook & kListBit[k]) && !(c->listed_ & kListBit[k])) Relist(c, k);
}

void Component::SleepHook(HookFlags hook) {
    if (Scene* scene = gameObject_ ? gameObject_->scene_ : nullptr) scene->Sleep(this, hook);
}

void Component::WakeHook(HookFlags hook) {
    if (Scene* scene = gameObject_ ? gameObject_->scene_ : nullptr) scene->Wake(this, hook);
}

// Calls fn on each component listed when the walk began, skipping holes. A std::exception from one
// component is logged and the walk goes on with the next. Positions are indexes because a hook may
// grow the list and move its storage.
template <class Fn>
void Scene::RunList(List which, const char* hook, Fn fn) {
    auto& list = lists_[which];
    // The components listed while it runs (started or enabled in a hook) are visited from the next walk.
    Walk walk{0, list.size(), lastSeq_, walks_[which]};
    walks_[which] = &walk;
    for (; walk.at < walk.end; ++walk.at) {
        Component* c = list[walk.at].c;
        if (!c) continue;
        try {
            fn(c);
        } catch (const std::exception& ex) {
            Log::Error(std::string(c->TypeName()) + "." + hook + " failed: " + ex.what());
        }
    }
    walks_[which] = walk.outer;
    // Compacted only when the outermost walk ends, since an outer walk of the same list still
    // counts on its indexes.
    if (listHoles_[which] && !walk.outer) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const Listed& e) { return !e.c; }), list.end());
        listHoles_[which] = false;
    }
}

void Scene::RunFirstFrames() {
    if (pendingStart_.empty()) return;
    // Swapping with the empty batch lets components enabled during OnFirstFrame queue in
    // pendingStart_ for the next call without disturbing this loop. Both vectors keep their
    // capacity.
    startBatch_.swap(pendingStart_);
    for (auto& ref : startBatch_) {
        Component* c = ref.Get();
        if (!c || c->started_ || !c->running_) continue;
        // Set before the hook, so a failing OnFirstFrame is not tried again; the component is
        // still listed afterwards if it is alive and running.
        c->started_ = true;
        try {
            c->OnFirstFrame();
        } catch (const std::exception& ex) {
            Log::Error(std::string(c->TypeName()) + ".OnFirstFrame failed: " + ex.what());
        }
        if (c->Alive() && c->running_) AddToLists(c);
    }
    startBatch_.clear();
}

void Scene::RunPhysicsStep() {
    RunList(kPhysics, "OnPhysicsStep", [](Component* c) { c->OnPhysicsStep(); });
}
void Scene::RunFrame() {
    RunList(kFrame, "OnFrame", [](Component* c) { c->OnFrame(); });
}
void Scene::RunLateFrame() {
    RunList(kLate, "OnLateFrame", [](Component* c) { c->OnLateFrame(); });
}

void Scene::SendFocus(bool hasFocus) {
    // Indexed loops, as a handler may create objects or components; those added at the end are
    // reached in the same pass.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (!o->Alive() || !o->ActiveInHierarchy()) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->Alive() && c->running_) c->OnFocus(hasFocus);
        }
    }
}

void Scene::SendPause(bool paused) {
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* o = objects_[i].get();
        if (!o->Alive() || !o->ActiveInHierarchy()) continue;
        for (size_t k = 0; k < o->components_.size(); ++k) {
            Component* c = o->components_[k].get();
            if (c->Alive() && c->running_) c->OnPause(paused);
        }
    }
}

// Frees what Destroy left behind, after which pointers to dead objects and components dangle. The
// dirty list goes first because it holds raw object pointers, which would be invalid once objects_
// is cleaned. An object listed there twice does no harm: the second pass finds nothing to erase.
void Scene::Reclaim() {
    for (GameObject* o : dirty_) {
        if (!o->Alive()) continue;  // reclaimed with its object below
        auto& cs = o->components_;
        cs.erase(std::remove_if(cs.begin(), cs.end(), [](const auto& c) { return !c->Alive(); }), cs.end());
    }
    dirty_.clear();
    if (!deadObjects_) return;
    deadObjects_ = false;
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), [](const auto& o) { return !o->Alive(); }),
                   objects_.end());
}

void Scene::DestroyAll() {
    std::vector<GameObject*> roots;
    Roots(roots);
    // A root already destroyed by an earlier root's hooks is still in memory here, and Destroy
    // returns at once for it.
    for (GameObject* r : roots) Destroy(r);
    // The lists hold raw pointers, so they are emptied before the objects are freed.
    for (auto& l : lists_) l.clear();
    pendingStart_.clear();
    dirty_.clear();
    objects_.clear();
}

}  // namespace hop
