/*
 * Turns parsed JSON object nodes into live scene objects, and live objects back into such nodes to
 * copy them. Instancing, scene loading and copying share one builder and one order: create objects
 * and read their fields, resolve the object references gathered on the way, set a new placement
 * where one applies, and activate last. Broken data throws DataError inside the builder; the entry
 * points catch it, remove what was made and report it. The instancing count and the field tapes
 * are kept in a document's JsonTree, so that later builds of a node can replay an earlier read.
 */
#include "platform/engine/Template.h"

#include <charconv>

#include "platform/engine/Engine.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Scene.h"

namespace hop {

Template::Template() : tree_(std::make_unique<JsonTree>()) {}
Template::~Template() = default;

bool Template::LoadFile(const std::string& file, std::string& error) {
    // What was taken down from the nodes of an earlier text is no longer theirs.
    tree_->tapes.clear();
    // The count starts over with the tapes: the first instancing of the new text reads plain JSON,
    // and the second one records.
    tree_->instanced = 0;
    if (!LoadJsonFile(file, tree_->doc, error)) return false;
    if (!tree_->Root().IsObject()) {
        error = file + ": /: expected an object { ... }";
        return false;
    }
    // Set only on success, so after a failed load File() still gives the earlier name.
    file_ = file;
    return true;
}

// ---- layers ----

namespace {
// The table is a function-local static, so it exists on first use, even before Layers::Set has
// run, and then holds just "Default".
std::vector<std::string>& LayerNames() {
    static std::vector<std::string> names{"Default"};
    return names;
}
}  // namespace

void Layers::Set(const std::vector<std::string>& names) {
    LayerNames() = names;
    // Keeps "Default" at index 0. {"Player", "Enemy"} becomes {"Default", "Player", "Enemy"}, so
    // Player is layer 1. An empty list ends up as "Default" alone.
    if (LayerNames().empty() || LayerNames()[0] != "Default") LayerNames().insert(LayerNames().begin(), "Default");
    // Mask() gives each layer one bit of a uint32_t, so an index above 31 could not be shifted.
    // This runs after the insertion, which may itself have pushed the last name out.
    if (LayerNames().size() > 32) LayerNames().resize(32);
}

// A linear search where the first match wins, so of two equal names the later index cannot be
// reached by name. An unknown name gives -1.
int Layers::NameToLayer(std::string_view name) {
    auto& n = LayerNames();
    for (size_t i = 0; i < n.size(); ++i)
        if (n[i] == name) return static_cast<int>(i);
    return -1;
}

std::string Layers::LayerToName(int layer) {
    auto& n = LayerNames();
    return layer >= 0 && static_cast<size_t>(layer) < n.size() ? n[static_cast<size_t>(layer)] : std::string();
}

// Sets one bit per known name: names at layers 0 and 3 give 1 | 8 = 9. Unknown names add nothing,
// so a list without a known name gives 0.
uint32_t Layers::Mask(std::initializer_list<std::string_view> names) {
    uint32_t m = 0;
    for (auto n : names) {
        int l = NameToLayer(n);
        if (l >= 0) m |= 1u << l;
    }
    return m;
}

// ---- instancing ----

class TemplateInstancer {
public:
    explicit TemplateInstancer(Scene& scene) : scene_(scene) {}

    // Builds the object node (at pointer in file) and what it holds.
    // tree: the parsed file node lies in, whose readers' records later instances replay (null: none); its
    // count of instancings is the caller's to raise.
    GameObject* Build(JsonValue node, Transform* parent, const std::string& file, std::string_view pointer,
                      const JsonTree* tree) {
        // Base 0 makes the whole of path_ the node's pointer: "" for a template's root,
        // "/objects/3" for the fourth object of a scene file.
        path_.assign(pointer);
        return Build(node, parent, file, 0, 0, tree);
    }

    // Runs once the whole tree stands, because a reference may name an object that is built after
    // the one holding it. The first path without a target, or target without a fitting component,
    // throws and leaves the rest unresolved; the caller then abandons the build.
    void ResolveRefs() {
        for (PendingRef& r : refs_) {
            GameObject* target = Resolve(r.owner, r.path);
            if (!target) throw DataError(r.where + ": no object at \"" + r.path + "\" from " + r.owner->Path());
            if (!r.slot.assign(r.slot.ref, target))
                throw DataError(r.where + ": object " + target->Path() + " has no component of the field's type");
        }
        refs_.clear();
    }

    // Called after references and placement are set, so that whatever activation starts sees a
    // finished object. A root that is inactive, or sits under an inactive parent, is left as it
    // is.
    static void Activate(GameObject* root) {
        if (root->Alive() && root->ActiveInHierarchy()) root->PropagateActive(true);
    }

    // root is null when Build threw before returning; built_ still knows the objects then. The
    // last loop catches further parentless objects, which occur when one instancer builds several
    // scene roots.
    void Abandon(GameObject* root) {
        // Nothing ran yet: remove silently. The first object made is the root, also when it was not
        // given back (under a parent it would stay there half built).
        if (root) Destroy(root);
        if (!built_.empty()) Destroy(built_.front());
        for (GameObject* o : built_)
            if (o->Alive() && !o->GetTransform().Parent()) Destroy(o);
    }

private:
    // The JSON pointers of the nodes being built are kept in one text, path_: a node's pointer runs
    // from its base to the end, and a child's is appended while it is built.
    std::string Pointer(size_t base) const { return path_.substr(base); }
    // An empty pointer means the document's root, shown as "/" in messages. Callers that append a
    // key of their own use Pointer() instead, which gives "/template" for the root.
    std::string Ptr(size_t base) const { return base == path_.size() ? "/" : Pointer(base); }
    void AppendIndex(const char* list, size_t i) {
        path_ += list;
        char digits[24];
        const auto r = std::to_chars(digits, digits + sizeof digits, i);
        path_.append(digits, r.ptr);
    }

    // Makes one node's object and applies the node to it. With a "template" key the object comes
    // from building that template's root first, and the node's own settings are then laid over it.
    // Throws DataError on bad data; objects made so far stay in built_ for Abandon.
    GameObject* Build(JsonValue node, Transform* parent, const std::string& file, size_t base, int depth,
                      const JsonTree* tree) {
        // Children and templates both add to depth, so this also ends a template that includes
        // itself, which would otherwise recurse until the stack ran out. The outermost node is at
        // 0, and 32 is the last depth accepted.
        if (depth > 32)
            throw DataError(file + ": " + Pointer(base) + ": templates nested too deep (a template includes itself?)");
        if (!node.IsObject()) throw DataError(file + ": " + Ptr(base) + ": expected an object { ... }");
        GameObject* obj = nullptr;
        if (JsonValue tpl = node.Find("template")) {
            if (!tpl.IsString()) throw DataError(file + ": " + Pointer(base) + "/template: expected an asset path");
            auto t = Resources::Load<Template>(tpl.Text());
            if (!t) {
                std::string why = Resources::LastError();
                throw DataError(file + ": " + Pointer(base) + "/template: template \"" + std::string(tpl.Text()) +
                                "\" " + (why.empty() ? "not found" : "unreadable (" + why + ")"));
            }
            // Holds the asset for as long as the instancer exists, since the nodes being read lie
            // in its tree.
            keepAlive_.push_back(t);
            // Raised before the build, so that TapeFor sees this instancing counted. Each nested
            // use counts: the third coin in a scene can already replay what the second one
            // recorded.
            ++t->Tree().instanced;
            // The template's pointers start anew at the present end of path_. Inside "/objects/3"
            // the base becomes 10, and "/objects/3/components/1" is reported as "/components/1" of
            // the template's file. The parent is passed on, so the instance adds no extra object.
            obj = Build(t->Tree().Root(), parent, t->File(), path_.size(), depth + 1, &t->Tree());
        } else {
            std::string_view name = "GameObject";
            if (JsonValue n = node.Find("name"); n && n.IsString()) name = n.Text();
            obj = scene_.CreateObject(std::string(name), parent);
            // Noted before ApplyNode, which may throw. A parent is made before its children, so
            // the first entry is the outermost object, as Abandon relies on.
            built_.push_back(obj);
        }
        ApplyNode(obj, node, file, base, depth, tree);
        return obj;
    }

    // Empty and "." mean the owner itself. "/Level/Door" is looked up from the scene as
    // "Level/Door"; other paths go from the owner's transform. Gives null when nothing is found.
    GameObject* Resolve(GameObject* owner, const std::string& path) {
        if (path.empty() || path == ".") return owner;
        if (path[0] == '/') return scene_.Find(path.substr(1));
        Transform* t = owner->GetTransform().Find(path);
        return t ? t->GetGameObject() : nullptr;
    }

    // The tape of a node read for the second time or later: replayed when complete, else to be recorded.
    FieldTape* TapeFor(const JsonTree* tree, JsonValue node) const {
        // The first instancing records nothing, which spares a template used once the cost of a
        // tape; the second records and the third replays. Object copies pass no tree and so get no
        // tape.
        return replay_ && tree && tree->instanced >= 2 ? &tree->tapes[node.Node()] : nullptr;
    }

    // Reads fields from the node's JSON, or replays what an earlier read of the same node took down; with
    // unknown, also the node's keys that no field asked for.
    template <class Fields>
    void Read(JsonValue node, const std::string& file, GameObject* obj, std::string_view pointer, FieldTape* tape,
              std::vector<std::string>* unknown, Fields&& fields) {
        // A replay calls the same fields function with a visitor fed from the tape, so that
        // function must ask for the same fields in the same order each time. A difference, or
        // entries left over, throws FieldTapeMismatch. The object may be half set by then, so the
        // callers discard the build and start again with replay_ off.
        if (tape && tape->done) {
            FieldReplay r(*tape, &refs_, obj);
            try {
                fields(r);
                if (!r.Done()) throw FieldTapeMismatch{};
            } catch (const FieldTapeMismatch&) {
                tape->done = false;  // taken down again at the next read of the file
                throw;
            }
            if (unknown) *unknown = tape->unknown;
            return;
        }
        JsonReader r(node, file, &refs_, obj, pointer);
        // Taken down in a scratch tape whose room stays, then copied at its size.
        static thread_local FieldTape scratch;
        // A read can start while another one on this thread is still filling the scratch tape. The
        // inner one then records straight into its own tape. As locals of a template, the scratch
        // and its flag exist once per Fields type.
        static thread_local bool scratchInUse = false;
        const bool useScratch = tape && !scratchInUse;
        FieldTape* into = useScratch ? &scratch : tape;
        if (tape) {
            *tape = FieldTape{};
            into->entries.clear();
            into->words.clear();
            into->texts.clear();
            r.Record(into);
        }
        scratchInUse = scratchInUse || useScratch;
        try {
            fields(r);
        } catch (...) {
            // Without this, one failed read would keep the scratch tape marked as taken for the
            // rest of the thread's life.
            if (useScratch) scratchInUse = false;
            throw;
        }
        if (useScratch) {
            scratchInUse = false;
            tape->entries.assign(scratch.entries.begin(), scratch.entries.end());
            tape->words.assign(scratch.words.begin(), scratch.words.end());
            tape->texts.assign(std::make_move_iterator(scratch.texts.begin()),
                               std::make_move_iterator(scratch.texts.end()));
        }
        if (unknown) {
            // "type" is read by ApplyNode itself and not through the visitor, so it would
            // otherwise be reported as unknown.
            static const std::vector<std::string> kNotSettings = {"type", "enabled"};
            r.UnknownKeys(*unknown, kNotSettings);
        }
        if (tape) {
            if (unknown) tape->unknown = *unknown;
            // Set last, so a read that throws midway does not get here and its partial tape is not
            // marked as complete.
            tape->done = true;
        }
    }

    // Reads the node's own fields, then its components, then its children, onto an object that may
    // already carry a template's settings. Components are matched by type, while children are
    // added to those the template made. path_ is back at its entry length on return; after a throw
    // it is not, and the instancer builds nothing more.
    void ApplyNode(GameObject* obj, JsonValue node, const std::string& file, size_t base, int depth,
                   const JsonTree* tree) {
        auto where = [&] { return file + ": " + Ptr(base); };
        Read(node, file, obj, std::string_view(path_).substr(base), TapeFor(tree, node), nullptr, [&](FieldVisitor& r) {
            // Each value starts from what the object has now, so a key the node leaves out keeps
            // the template's or the new object's value.
            std::string name = obj->Name();
            r("name", name);
            obj->SetName(name);
            bool active = obj->ActiveSelf();
            r("active", active);
            // Written straight to the field: activation is left to Activate, once the whole tree
            // is ready.
            obj->activeSelf_ = active;
            if (JsonValue l = node.Find("layer")) {
                if (l.IsString()) {
                    // A layer name is read from the node and not through the visitor, so it is not
                    // on the tape and is looked up afresh for each instance.
                    int li = Layers::NameToLayer(l.Text());
                    if (li < 0) throw DataError(where() + "/layer: unknown layer \"" + std::string(l.Text()) + "\"");
                    obj->layer_ = li;
                } else {
                    int32_t li = obj->layer_;
                    r("layer", li);
                    if (li < 0 || li > 31) throw DataError(where() + "/layer: layer out of range 0..31");
                    obj->layer_ = li;
                }
            }
            std::string tag = obj->Tag();
            r("tag", tag);
            obj->SetTag(tag);
            Transform& t = obj->GetTransform();
            Vec3 p = t.LocalPosition();
            r("position", p);
            t.SetLocalPosition(p);
            Quat q = t.LocalRotation();
            r("rotation", q);
            t.SetLocalRotation(q);
            Vec3 s = t.LocalScale();
            r("scale", s);
            t.SetLocalScale(s);
        });
        const size_t end = path_.size();
        if (JsonValue cs = node.Find("components")) {
            if (!cs.IsArray()) throw DataError(where() + "/components: expected a list [ ... ]");
            for (size_t i = 0; i < cs.Size(); ++i) {
                const JsonValue cj = cs[i];
                path_.resize(end);
                AppendIndex("/components/", i);
                // A view into path_, valid until the path is next changed; messages and the reader
                // use it within this round only.
                const std::string_view cp = std::string_view(path_).substr(base);
                if (!cj.IsObject()) throw DataError(file + ": " + std::string(cp) + ": expected an object { ... }");
                const JsonValue ty = cj.Find("type");
                if (!ty || !ty.IsString())
                    throw DataError(file + ": " + std::string(cp) + "/type: expected the component's type name");
                const std::string_view type = ty.Text();
                const ComponentType* ct = ComponentRegistry::Find(type);
                if (!ct)
                    throw DataError(file + ": " + std::string(cp) + "/type: unknown component type \"" +
                                    std::string(type) + "\"");
                Component* c = nullptr;
                // The first live component of the type is taken, which is how an instance changes
                // its template's component. Two entries of one type in the same list therefore set
                // the same component, the later one on top.
                for (auto& existing : obj->components_)
                    if (existing->Alive() && type == existing->TypeName()) {
                        c = existing.get();
                        break;
                    }
                if (!c) {
                    std::unique_ptr<Component> made = ct->create();
                    c = made.get();
                    obj->AttachComponent(std::move(made), ct->hooks, false);
                }
                std::vector<std::string> unknown;
                Read(cj, file, obj, cp, TapeFor(tree, cj), &unknown, [&](FieldVisitor& cr) {
                    bool enabled = c->Enabled();
                    cr("enabled", enabled);
                    c->enabled_ = enabled;
                    c->Fields(cr);
                });
                if (unknown.empty()) continue;
                // A few lines and a count, however many there are.
                constexpr size_t kLines = 20;
                // With 25 unknown keys this logs 20 lines and then "5 more unknown settings
                // ignored".
                const std::string at = file + ": " + std::string(cp) + ": ";
                for (size_t k = 0; k < unknown.size() && k < kLines; ++k)
                    Log::Warning(at + std::string(type) + " has no setting \"" + unknown[k] + "\" (ignored)");
                if (unknown.size() > kLines)
                    Log::Warning(at + std::to_string(unknown.size() - kLines) + " more unknown settings ignored");
            }
            path_.resize(end);
        }
        if (JsonValue ch = node.Find("children")) {
            if (!ch.IsArray()) throw DataError(where() + "/children: expected a list [ ... ]");
            for (size_t i = 0; i < ch.Size(); ++i) {
                path_.resize(end);
                AppendIndex("/children/", i);
                // The child lies in the same file, so base and tree are passed on unchanged and
                // its pointer grows from this node's.
                Build(ch[i], &obj->GetTransform(), file, base, depth + 1, tree);
            }
            path_.resize(end);
        }
    }

public:
    // Off: every node is read from its file (after a replay did not follow its tape).
    bool replay_ = true;

private:
    Scene& scene_;
    std::string path_;
    std::vector<PendingRef> refs_;
    std::vector<GameObject*> built_;
    std::vector<std::shared_ptr<Template>> keepAlive_;
};

// The shared body of the template overloads. pos and rot may be null, which keeps the template's
// local placement. Gives null without a log line when there is no active scene. A parent that is
// no longer alive is dropped, and the object goes to the scene root.
static GameObject* InstantiateImpl(const Template& t, Transform* parent, const Vec3* pos, const Quat* rot) {
    Scene* scene = Engine::ActiveScene();
    if (!scene) return nullptr;
    if (parent && !parent->GetGameObject()->Alive()) parent = nullptr;
    GameObject* root = nullptr;
    ++t.Tree().instanced;
    // The second round runs only after a tape mismatch and reads everything from JSON. Each round
    // has its own instancer, so no references or objects of the abandoned one carry over.
    for (bool replay : {true, false}) {
        TemplateInstancer inst(*scene);
        inst.replay_ = replay;
        try {
            root = inst.Build(t.Tree().Root(), parent, t.File(), "", &t.Tree());
            inst.ResolveRefs();
            break;
        } catch (const DataError& e) {
            Log::Error(std::string("Template not instantiated: ") + e.what());
            inst.Abandon(root);
            return nullptr;
        } catch (const FieldTapeMismatch&) {
            inst.Abandon(root);
            root = nullptr;
        }
    }
    if (!root) return nullptr;
    // Placement comes before Activate, so that code run by activation finds the object where it
    // was asked for.
    if (pos) root->GetTransform().SetPosition(*pos);
    if (rot) root->GetTransform().SetRotation(*rot);
    TemplateInstancer::Activate(root);
    return root;
}

GameObject* Instantiate(const Template& t, Transform* parent) { return InstantiateImpl(t, parent, nullptr, nullptr); }

// Writes a live object and its live children in the form Build reads. The layer goes out as a
// number and the rotation as the four quaternion parts, so neither depends on names or angle
// conversion.
static Json SaveNode(GameObject* o, const GameObject* root) {
    Json node = Json::object();
    node["name"] = o->Name();
    node["active"] = o->ActiveSelf();
    node["layer"] = o->Layer();
    node["tag"] = o->Tag();
    const Transform& t = o->GetTransform();
    Vec3 p = t.LocalPosition(), s = t.LocalScale();
    Quat q = t.LocalRotation();
    node["position"] = Json::array({p.x, p.y, p.z});
    node["rotation"] = Json::array({q.x, q.y, q.z, q.w});
    node["scale"] = Json::array({s.x, s.y, s.z});
    Json comps = Json::array();
    for (const auto& c : o->Components()) {
        if (!c->Alive()) continue;
        JsonWriter w;
        w.SetRefContext(root, o);
        c->Fields(w);
        Json cj = std::move(w.Result());
        // Set after Fields, so these two win over a component's own field of the same name.
        cj["type"] = c->TypeName();
        cj["enabled"] = c->Enabled();
        comps.push_back(std::move(cj));
    }
    node["components"] = std::move(comps);
    Json children = Json::array();
    for (Transform* ch : t.Children())
        if (ch->GetGameObject()->Alive()) children.push_back(SaveNode(ch->GetGameObject(), root));
    node["children"] = std::move(children);
    return node;
}

GameObject* Instantiate(GameObject* original, Transform* parent) {
    Scene* scene = Engine::ActiveScene();
    if (!scene || !original || !original->Alive()) return nullptr;
    JsonDoc node;
    FromJson(SaveNode(original, original), node);
    TemplateInstancer inst(*scene);
    GameObject* root = nullptr;
    std::string what = "copy of " + original->Path();
    try {
        // The document is local to this call, so no tree is given and nothing is recorded against
        // its nodes. That is also why no FieldTapeMismatch needs catching here.
        root = inst.Build(node.Root(), parent, what, "", nullptr);
        inst.ResolveRefs();
    } catch (const DataError& e) {
        Log::Error(std::string("Object not copied: ") + e.what());
        inst.Abandon(root);
        return nullptr;
    }
    // The saved values are relative to the original's parent. For an original at x = 1 under an
    // unrotated, unscaled parent at x = 5, the copy is moved to 6 instead of staying at 1.
    if (!parent) {
        // At the scene root the copy takes the original's world placement.
        root->GetTransform().SetPosition(original->GetTransform().Position());
        root->GetTransform().SetRotation(original->GetTransform().Rotation());
        root->GetTransform().SetLocalScale(original->GetTransform().LossyScale());
    }
    TemplateInstancer::Activate(root);
    return root;
}

GameObject* Instantiate(const Template& t, Vec3 position, Quat rotation, Transform* parent) {
    return InstantiateImpl(t, parent, &position, &rotation);
}

// One instancer builds all the objects, and references are resolved after the last one, so an
// object can refer to any other in the file. Nothing is activated until every object is built. An
// empty list succeeds.
bool BuildScene(Scene& scene, const Template& sceneFile, std::string& error) {
    const JsonValue objs = sceneFile.Tree().Root().Find("objects");
    if (!objs || !objs.IsArray()) {
        error = sceneFile.File() + ": /objects: expected a list of objects";
        return false;
    }
    ++sceneFile.Tree().instanced;
    std::vector<GameObject*> roots;
    for (bool replay : {true, false}) {
        TemplateInstancer inst(scene);
        inst.replay_ = replay;
        roots.clear();
        try {
            for (size_t i = 0; i < objs.Size(); ++i)
                roots.push_back(
                    inst.Build(objs[i], nullptr, sceneFile.File(), "/objects/" + std::to_string(i), &sceneFile.Tree()));
            inst.ResolveRefs();
            break;
        } catch (const DataError& e) {
            error = e.what();
            // roots holds the objects that were completed; Abandon finds the one that failed
            // halfway, which never got into the list.
            for (GameObject* r : roots) Destroy(r);
            inst.Abandon(nullptr);
            return false;
        } catch (const FieldTapeMismatch&) {
            for (GameObject* r : roots) Destroy(r);
            inst.Abandon(nullptr);
        }
    }
    for (GameObject* r : roots) TemplateInstancer::Activate(r);
    return true;
}

namespace {
// Looks at the root node's own list first and then follows its "template" key. Components of child
// nodes do not count. The depth limit ends a chain that leads back to itself, with false.
bool RootHas(const Template& t, std::string_view type, int depth) {
    const JsonValue root = t.Tree().Root();
    if (!root.IsObject()) return false;
    if (JsonValue c = root.Find("components"); c && c.IsArray())
        for (size_t i = 0; i < c.Size(); ++i)
            if (JsonValue ty = c[i].Find("type"); ty && ty.IsString() && ty.Text() == type) return true;
    if (JsonValue base = root.Find("template"); base && base.IsString() && depth < 16)
        if (auto bt = Resources::Load<Template>(base.Text())) return RootHas(*bt, type, depth + 1);
    return false;
}
}  // namespace

bool RootHasComponent(const Template& t, std::string_view type) { return RootHas(t, type, 0); }

namespace {
void ReadRoot(const Template& t, std::string_view type, const FieldsFunction& fields, bool& found, int depth) {
    const JsonValue root = t.Tree().Root();
    if (!root.IsObject()) return;
    // The base is read before this node's own list, so values written later by the instance
    // replace the base's.
    if (JsonValue base = root.Find("template"); base && base.IsString() && depth < 16)
        if (auto bt = Resources::Load<Template>(base.Text())) ReadRoot(*bt, type, fields, found, depth + 1);
    const JsonValue comps = root.Find("components");
    if (!comps || !comps.IsArray()) return;
    for (size_t i = 0; i < comps.Size(); ++i) {
        const JsonValue c = comps[i];
        const JsonValue ty = c.Find("type");
        if (!ty || !ty.IsString() || ty.Text() != type) continue;
        try {
            const std::string pointer = "/components/" + std::to_string(i);
            // No objects are made here, so the reader gets neither a reference list nor an owner.
            JsonReader r(c, t.File(), nullptr, nullptr, pointer);
            fields(r);
            // Reached only when the whole entry was read. A bad entry is logged and the loop goes
            // on; fields it had already set stay set.
            found = true;
        } catch (const DataError& e) {
            Log::Error(std::string(type) + " settings not read: " + e.what());
        }
    }
}
}  // namespace

bool ReadRootComponent(const Template& t, std::string_view type, const FieldsFunction& fields) {
    bool found = false;
    ReadRoot(t, type, fields, found, 0);
    return found;
}

}  // namespace hop
