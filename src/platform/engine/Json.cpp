#include "platform/engine/Json.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Resources.h"

namespace hop {

static std::string LineAndColumn(const std::string& text, size_t pos) {
    pos = std::min(pos, text.size());
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(pos), '\n'));
    size_t lineStart = pos == 0 ? std::string::npos : text.rfind('\n', pos - 1);
    size_t col = lineStart == std::string::npos ? pos + 1 : pos - lineStart;
    return "line " + std::to_string(line) + ", column " + std::to_string(col);
}

// The parser's message without its "[json.exception...] " prefix.
static std::string Reason(const Json::exception& e) {
    std::string what = e.what();
    if (what.rfind("[json.exception.", 0) == 0) {
        size_t end = what.find("] ");
        if (end != std::string::npos) what = what.substr(end + 2);
    }
    if (what.rfind("parse error", 0) == 0) {
        size_t colon = what.find(": ");
        if (colon != std::string::npos) what = what.substr(colon + 2);
    }
    return what;
}

bool ParseJson(const std::string& text, Json& out, std::string& error) {
    try {
        out = Json::parse(text);
        return true;
    } catch (const Json::parse_error& e) {
        error = LineAndColumn(text, e.byte > 0 ? e.byte - 1 : 0) + ": " + Reason(e);
    } catch (const Json::exception& e) {
        // A number too large for a double ("number overflow parsing '1e400'"): the parser gives no
        // place, so the first occurrence of the quoted token stands for it.
        std::string what = Reason(e);
        size_t q = what.find('\'');
        size_t q2 = q == std::string::npos ? q : what.find('\'', q + 1);
        size_t at = q2 == std::string::npos ? std::string::npos : text.find(what.substr(q + 1, q2 - q - 1));
        error = (at == std::string::npos ? std::string() : LineAndColumn(text, at) + ": ") + what;
    }
    out = Json();
    return false;
}

bool LoadJsonFile(const std::string& file, Json& out, std::string& error) {
    std::string text, why;
    if (ReadFile(file, text, why) != ReadResult::Ok) {
        error = file + ": cannot be read (" + why + ")";
        return false;
    }
    if (!ParseJson(text, out, error)) {
        error = file + ": " + error;
        return false;
    }
    return true;
}

// ---- reader ----

static std::string EscapePointerToken(const std::string& s) {
    std::string r;
    for (char c : s) {
        if (c == '~') r += "~0";
        else if (c == '/') r += "~1";
        else r += c;
    }
    return r;
}

JsonReader::JsonReader(const Json& root, std::string where, std::vector<PendingRef>* refs, GameObject* owner,
                       std::string pointer)
    : FieldVisitor(Mode::Load), pointer_(std::move(pointer)), where_(std::move(where)), refs_(refs), owner_(owner) {
    Push(&root, nullptr, -1);
}

JsonReader::Frame& JsonReader::Push(const Json* node, const char* key, ptrdiff_t index) {
    if (depth_ == stack_.size()) stack_.emplace_back();
    Frame& f = stack_[depth_++];
    f.node = node;
    f.key = key;
    f.index = index;
    f.used.clear();
    f.tracked = -1;
    f.keyBitsMade = false;
    return f;
}

// One of 64 bits for a key, from its first two characters.
static uint64_t KeyBit(const char* key) {
    const unsigned a = static_cast<unsigned char>(key[0]), b = a ? static_cast<unsigned char>(key[1]) : 0u;
    return uint64_t{1} << ((a * 7u + b) & 63u);
}

std::string JsonReader::Pointer() const {
    std::string p = pointer_;
    for (size_t i = 1; i < depth_; ++i) {
        const Frame& f = stack_[i];
        if (f.key) p += "/" + EscapePointerToken(f.key);
        else if (f.index >= 0) p += "/" + std::to_string(f.index);
    }
    return p;
}

std::string JsonReader::Place(const char* name) const {
    std::string p = Pointer();
    if (name) p += "/" + EscapePointerToken(name);
    return where_ + ": " + (p.empty() ? "/" : p);
}

void JsonReader::Throw(const char* name, const std::string& what) const { throw DataError(Place(name) + ": " + what); }

void JsonReader::Fail(const std::string& message) { Throw(nullptr, message); }
void JsonReader::FailAt(const char* name, const std::string& message) { Throw(name, message); }

const Json* JsonReader::Child(const char* name) {
    Frame& f = Top();
    if (!name) return f.node;  // array element: the frame is the element itself
    if (!f.node->is_object()) return nullptr;
    if (!f.keyBitsMade) {
        f.keyBits = 0;
        for (auto k = f.node->begin(); k != f.node->end(); ++k) f.keyBits |= KeyBit(k.key().c_str());
        f.keyBitsMade = true;
    }
    if (!(f.keyBits & KeyBit(name))) return nullptr;
    auto it = f.node->find(name);
    if (it == f.node->end()) return nullptr;
    f.used.push_back(&*it);
    if (it->is_null()) {
        if (badFields_) Throw(name, "null");
        return nullptr;
    }
    return &*it;
}

template <class F>
void JsonReader::Guard(const char* name, F&& read) {
    if (!badFields_) return read();
    try {
        read();
    } catch (const DataError&) {
        badFields_->push_back(name ? name : Place(nullptr));
    }
}

void JsonReader::Value(const char* name, bool& v) {
    Guard(name, [&] {
        const Json* j = Child(name);
        if (!j) return;
        if (!j->is_boolean()) Throw(name, "expected true or false");
        v = j->get<bool>();
    });
}

// A JSON number as a float: false when it lies beyond the float range (it would become infinity).
static bool ToFloat(const Json& j, float& out) {
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

template <class F>
void JsonReader::Number(const char* name, F& v) {
    const Json* j = Child(name);
    if (!j) return;
    if (!j->is_number()) Throw(name, "expected a number");
    if constexpr (std::is_integral_v<F>) {
        // Range first: converting a number that does not fit is undefined.
        constexpr double lo = static_cast<double>(std::numeric_limits<F>::min());
        constexpr double hi = -lo;  // 2^(bits-1), one past the largest value
        if (j->is_number_float()) {
            if (badFields_) Throw(name, "expected a whole number");
            double d = j->get<double>();
            if (!(d >= lo && d < hi)) Throw(name, "number out of range");
            if (d != std::trunc(d)) Throw(name, "expected a whole number");
            v = static_cast<F>(d);
        } else if (j->is_number_unsigned()) {
            uint64_t u = j->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<F>::max())) Throw(name, "number out of range");
            v = static_cast<F>(u);
        } else {
            int64_t i = j->get<int64_t>();
            if (i < static_cast<int64_t>(std::numeric_limits<F>::min()) ||
                i > static_cast<int64_t>(std::numeric_limits<F>::max()))
                Throw(name, "number out of range");
            v = static_cast<F>(i);
        }
    } else if constexpr (std::is_same_v<F, float>) {
        if (!ToFloat(*j, v)) Throw(name, "number out of range");
    } else {
        v = j->get<double>();
    }
}

void JsonReader::Value(const char* name, int32_t& v) {
    Guard(name, [&] { Number(name, v); });
}
void JsonReader::Value(const char* name, int64_t& v) {
    Guard(name, [&] { Number(name, v); });
}
void JsonReader::Value(const char* name, float& v) {
    Guard(name, [&] { Number(name, v); });
}
void JsonReader::Value(const char* name, double& v) {
    Guard(name, [&] { Number(name, v); });
}

void JsonReader::Value(const char* name, std::string& v) {
    Guard(name, [&] {
        const Json* j = Child(name);
        if (!j) return;
        if (!j->is_string()) Throw(name, "expected a text");
        v = j->get<std::string>();
    });
}

enum class FloatList { Ok, Shape, Range };

static FloatList ReadFloats(const Json& j, float* out, size_t minN, size_t maxN, size_t& n) {
    if (!j.is_array() || j.size() < minN || j.size() > maxN) return FloatList::Shape;
    n = j.size();
    for (size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) return FloatList::Shape;
        if (!ToFloat(j[i], out[i])) return FloatList::Range;
    }
    return FloatList::Ok;
}

void JsonReader::Floats(const char* name, const Json& j, float* out, size_t minN, size_t maxN, size_t& n,
                        const char* shape) {
    switch (ReadFloats(j, out, minN, maxN, n)) {
        case FloatList::Ok:
            return;
        case FloatList::Shape:
            Throw(name, shape);
        case FloatList::Range:
            Throw(name, "number out of range");
    }
}

void JsonReader::Value(const char* name, Vec2& v) {
    Guard(name, [&] {
        const Json* j = Child(name);
        if (!j) return;
        float f[2];
        size_t n;
        Floats(name, *j, f, 2, 2, n, "expected [x, y]");
        v = {f[0], f[1]};
    });
}

void JsonReader::Value(const char* name, Vec3& v) {
    Guard(name, [&] {
        const Json* j = Child(name);
        if (!j) return;
        float f[3] = {0, 0, 0};
        size_t n;
        Floats(name, *j, f, 2, 3, n, "expected [x, y] or [x, y, z]");
        v = {f[0], f[1], f[2]};
    });
}

void JsonReader::Value(const char* name, Quat& v) {
    Guard(name, [&] {
        const Json* j = Child(name);
        if (!j) return;
        float f[4] = {0, 0, 0, 0};
        size_t n;
        if (j->is_number()) {
            float z;
            if (!ToFloat(*j, z)) Throw(name, "number out of range");
            v = Quat::Euler(0, 0, z);
            return;
        }
        Floats(name, *j, f, 3, 4, n, "expected Euler degrees [x, y, z], a z angle, or [x, y, z, w]");
        v = n == 3 ? Quat::Euler(f[0], f[1], f[2]) : Quat(f[0], f[1], f[2], f[3]).Normalized();
    });
}

void JsonReader::Value(const char* name, Color& v) {
    Guard(name, [&] {
        const Json* j = Child(name);
        if (!j) return;
        if (j->is_string()) {
            if (!Color::FromHex(j->get<std::string>().c_str(), v))
                Throw(name, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return;
        }
        float f[4] = {1, 1, 1, 1};
        size_t n;
        Floats(name, *j, f, 3, 4, n, "expected a colour \"#rrggbb\" or [r, g, b, a]");
        v = {f[0], f[1], f[2], f[3]};
    });
}

void JsonReader::Enum(const char* name, int32_t& v, std::span<const char* const> names) {
    const Json* j = Child(name);
    if (!j) return;
    if (j->is_number()) {
        Number(name, v);
        return;
    }
    std::string list;
    for (const char* n : names) list += (list.empty() ? "" : ", ") + std::string(n);
    if (!j->is_string()) Throw(name, "expected one of " + list + " (or its number)");
    const std::string& given = j->get_ref<const std::string&>();
    for (size_t i = 0; i < names.size(); ++i)
        if (given == names[i]) {
            v = static_cast<int32_t>(i);
            return;
        }
    Throw(name, "unknown name \"" + given + "\"; expected one of " + list);
}

void JsonReader::ObjectRef(const char* name, RefSlot slot) {
    const Json* j = Child(name);
    if (!j) return;
    if (!j->is_string()) Throw(name, "expected an object path such as \"../Pin\"");
    if (!refs_) Throw(name, "object references are not allowed here");
    refs_->push_back({slot, j->get<std::string>(), owner_, Place(name)});
}

bool JsonReader::AssetPath(const char* name, std::string& path) {
    const Json* j = Child(name);
    if (!j) return false;
    if (!j->is_string()) Throw(name, "expected an asset path such as \"templates/Coin\"");
    path = j->get<std::string>();
    return true;
}

bool JsonReader::BeginStruct(const char* name) {
    const Json* j = Child(name);
    if (!j) return false;
    if (!j->is_object()) Throw(name, "expected an object { ... }");
    Frame& f = Push(j, name, -1);
    if (tracking_) {
        f.tracked = static_cast<int>(tracked_.size());
        tracked_.push_back({j, Pointer(), {}});
    }
    return true;
}

void JsonReader::EndStruct() {
    Frame& f = Top();
    if (f.tracked >= 0) tracked_[static_cast<size_t>(f.tracked)].used = f.used;
    --depth_;
}

bool JsonReader::BeginArray(const char* name, size_t& count) {
    const Json* j = Child(name);
    if (!j) return false;
    if (!j->is_array()) Throw(name, "expected a list [ ... ]");
    count = j->size();
    Push(j, name, -1);
    return true;
}

void JsonReader::BeginElement(size_t index) {
    const Json* element = &(*Top().node)[index];
    Push(element, nullptr, static_cast<ptrdiff_t>(index));
}

void JsonReader::EndElement() { --depth_; }
void JsonReader::EndArray() { --depth_; }

// Calls out(key) for each key of node found in neither list.
template <class Out>
static void EachUnused(const Json& node, const std::vector<const Json*>& used, const std::vector<std::string>& ignore,
                       Out&& out) {
    if (!node.is_object()) return;
    for (auto it = node.begin(); it != node.end(); ++it) {
        const std::string& k = it.key();
        if (std::find(used.begin(), used.end(), &it.value()) != used.end()) continue;
        if (std::find(ignore.begin(), ignore.end(), k) != ignore.end()) continue;
        out(k);
    }
}

void JsonReader::UnknownKeys(std::vector<std::string>& out, const std::vector<std::string>& ignore) const {
    const Frame& f = Top();
    EachUnused(*f.node, f.used, ignore, [&](const std::string& k) { out.push_back(k); });
}

void JsonReader::TrackUnknownKeys() {
    if (tracking_) return;
    tracking_ = true;
    Frame& f = Top();
    f.tracked = static_cast<int>(tracked_.size());
    tracked_.push_back({f.node, Pointer(), {}});
}

std::vector<UnknownDataKey> JsonReader::UnknownKeysFound() const {
    std::vector<UnknownDataKey> out;
    for (size_t i = 0; i < tracked_.size(); ++i) {
        const Tracked& t = tracked_[i];
        // An object still being read has its asked-for keys on the stack.
        const std::vector<const Json*>* used = &t.used;
        for (size_t d = 0; d < depth_; ++d)
            if (stack_[d].tracked == static_cast<int>(i)) used = &stack_[d].used;
        EachUnused(*t.node, *used, {}, [&](const std::string& k) {
            out.push_back({t.pointer.empty() ? "/" : t.pointer, k});
        });
    }
    return out;
}

// ---- writer ----

JsonWriter::JsonWriter() : FieldVisitor(Mode::Save), root_(Json::object()) {}

void JsonWriter::Put(const char* name, Json value) {
    Json& top = stack_.empty() ? root_ : *stack_.back();
    if (name) top[name] = std::move(value);
    else top.push_back(std::move(value));
}

void JsonWriter::Enum(const char* name, int32_t& v, std::span<const char* const> names) {
    if (v >= 0 && static_cast<size_t>(v) < names.size()) Put(name, names[static_cast<size_t>(v)]);
    else Put(name, v);
}

void JsonWriter::Value(const char* name, Quat& v) { Put(name, Json::array({v.x, v.y, v.z, v.w})); }

// Path from one object to another through their common ancestor ("../../Pin/Tip").
static std::string RelativePath(const GameObject* from, const GameObject* to) {
    std::vector<const Transform*> up;
    for (const Transform* t = &to->GetTransform(); t; t = t->Parent()) up.push_back(t);
    std::string prefix;
    for (const Transform* t = &from->GetTransform(); t; t = t->Parent()) {
        auto it = std::find(up.begin(), up.end(), t);
        if (it != up.end()) {
            std::string down;
            for (auto d = it; d != up.begin();) {
                --d;
                if (!down.empty()) down += "/";
                down += (*d)->GetGameObject()->Name();
            }
            if (prefix.empty() && down.empty()) return ".";
            if (down.empty()) prefix.pop_back();
            return prefix + down;
        }
        prefix += "../";
    }
    return "/" + to->Path();
}

void JsonWriter::ObjectRef(const char* name, RefSlot slot) {
    GameObject* g = slot.current(slot.ref);
    if (!g) {
        Put(name, Json(nullptr));
        return;
    }
    bool inside = false;
    if (subtree_)
        for (const Transform* t = &g->GetTransform(); t; t = t->Parent())
            if (t == &subtree_->GetTransform()) inside = true;
    Put(name, inside && owner_ ? RelativePath(owner_, g) : "/" + g->Path());
}

bool JsonWriter::AssetPath(const char* name, std::string& path) {
    Put(name, path.empty() ? Json(nullptr) : Json(path));
    return false;
}

// Nested values are built in place; the stack holds pointers to the node being filled, which stay
// valid because a node is only appended to while it is on top.
bool JsonWriter::BeginStruct(const char* name) {
    Put(name, Json::object());
    Json& top = stack_.empty() ? root_ : *stack_.back();
    stack_.push_back(name ? &top[name] : &top.back());
    return true;
}
void JsonWriter::EndStruct() { stack_.pop_back(); }

bool JsonWriter::BeginArray(const char* name, size_t& count) {
    Put(name, Json::array());
    Json& top = stack_.empty() ? root_ : *stack_.back();
    stack_.push_back(name ? &top[name] : &top.back());
    return true;
}
void JsonWriter::EndArray() { stack_.pop_back(); }

}  // namespace hop

namespace hop {
std::string FieldVisitor::AssetPathOf(const Asset* a) { return a ? a->Path() : std::string(); }
}  // namespace hop
