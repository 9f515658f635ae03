#pragma once
// JSON readers and writers for FieldVisitor, on nlohmann's JSON: the platform's own, and the programs'
// and tests'. Game code reads data through DataRead.h and Template.h; its targets refuse nlohmann's
// headers, so this one does not compile there.

#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/engine/DataRead.h"
#include "platform/engine/Fields.h"

namespace hop {

using Json = nlohmann::json;

// A parsed JSON text held flat, for the readers of data files: its values in one array, the members of
// each list or object side by side in another, every text and key in one character store (each text
// followed by a NUL). An object's keys stay in file order; a key given twice holds the last value given,
// at the first one's place. Parsing allocates a few growing arrays, not a node per value.
enum class JsonKind : uint8_t { Null, Bool, Unsigned, Integer, Float, String, Array, Object };

struct JsonNode {
    JsonKind kind = JsonKind::Null;
    bool flag = false;  // a bool's value
    uint32_t size = 0;  // a text's length, or the members of a list or object
    uint32_t at = 0;    // a text's first character, or a list's or object's first member
    union {
        uint64_t u;
        int64_t i;
        double d;
        uint64_t keys;  // an object's: a bit per key (JsonKeyBit)
    } number{};
};

struct JsonMember {
    uint32_t key = 0, keyLength = 0;  // an object's key in the character store
    uint32_t tag = 0;                 // JsonKeyTag of the key: most keys looked for differ from it
    uint32_t value = 0;               // the member's node
};

// One of 64 bits for a key, from its first two characters: a name whose bit an object lacks is not
// among its keys (most fields a component declares are not in its file).
inline uint64_t JsonKeyBit(const char* key) {
    const unsigned a = static_cast<unsigned char>(key[0]), b = a ? static_cast<unsigned char>(key[1]) : 0u;
    return uint64_t{1} << ((a * 7u + b) & 63u);
}

// A few of a key's characters and its length in 32 bits.
inline uint32_t JsonKeyTag(const char* key, size_t length) {
    if (length == 0) return 0;
    const auto c = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(key[i])); };
    return static_cast<uint32_t>(length) << 24 ^ c(0) ^ c(length / 2) << 8 ^ c(length - 1) << 16;
}

class JsonDoc;

// A value in a JsonDoc (empty: no value, as a key that is not there). Valid while the document lives.
class JsonValue {
public:
    JsonValue() = default;
    JsonValue(const JsonDoc* doc, const JsonNode* node) : doc_(doc), node_(node) {}
    explicit operator bool() const { return node_ != nullptr; }
    // The same node, whatever view it was reached through.
    const JsonNode* Node() const { return node_; }
    JsonKind Kind() const { return node_->kind; }
    bool IsNull() const { return node_->kind == JsonKind::Null; }
    bool IsBool() const { return node_->kind == JsonKind::Bool; }
    bool IsNumber() const {
        return node_->kind == JsonKind::Unsigned || node_->kind == JsonKind::Integer || node_->kind == JsonKind::Float;
    }
    // Written with a fraction or an exponent, or a whole number beyond 64 bits.
    bool IsFloat() const { return node_->kind == JsonKind::Float; }
    bool IsUnsigned() const { return node_->kind == JsonKind::Unsigned; }
    bool IsString() const { return node_->kind == JsonKind::String; }
    bool IsArray() const { return node_->kind == JsonKind::Array; }
    bool IsObject() const { return node_->kind == JsonKind::Object; }
    bool Bool() const { return node_->flag; }
    // Any number as a double.
    double Double() const {
        return node_->kind == JsonKind::Float      ? node_->number.d
               : node_->kind == JsonKind::Unsigned ? static_cast<double>(node_->number.u)
                                                   : static_cast<double>(node_->number.i);
    }
    int64_t Int() const { return node_->number.i; }        // JsonKind::Integer (negative whole numbers)
    uint64_t Unsigned() const { return node_->number.u; }  // JsonKind::Unsigned
    inline std::string_view Text() const;
    inline const char* CText() const;  // NUL-terminated (a text holding a NUL ends there)
    // Members of a list or object (0 for other values).
    size_t Size() const { return node_->kind == JsonKind::Array || node_->kind == JsonKind::Object ? node_->size : 0; }
    // A list's element or an object's value, in order.
    inline JsonValue operator[](size_t i) const;
    inline std::string_view Key(size_t i) const;  // an object's i-th key
    inline const char* CKey(size_t i) const;
    // An object's keys as bits (JsonKeyBit), 0 for other values.
    uint64_t KeyBits() const { return node_->kind == JsonKind::Object ? node_->number.keys : 0; }
    // An object's value under key; empty when there is none, or this is no object.
    JsonValue Find(std::string_view key) const {
        const size_t i = FindIndex(key);
        return i == kNone ? JsonValue() : (*this)[i];
    }
    static constexpr size_t kNone = ~size_t{0};
    // The member index of key in an object, or kNone.
    size_t FindIndex(std::string_view key) const;

private:
    const JsonDoc* doc_ = nullptr;
    const JsonNode* node_ = nullptr;
};

class JsonDoc {
public:
    // The top value; empty before a successful parse.
    JsonValue Root() const { return nodes_.empty() ? JsonValue() : JsonValue(this, nodes_.data()); }
    void Clear() {
        nodes_.clear();
        members_.clear();
        chars_.clear();
    }

private:
    friend class JsonValue;
    friend class JsonDocBuilder;
    std::vector<JsonNode> nodes_;
    std::vector<JsonMember> members_;
    std::string chars_;
};

std::string_view JsonValue::Text() const { return {doc_->chars_.data() + node_->at, node_->size}; }
const char* JsonValue::CText() const { return doc_->chars_.data() + node_->at; }
JsonValue JsonValue::operator[](size_t i) const { return {doc_, &doc_->nodes_[doc_->members_[node_->at + i].value]}; }
std::string_view JsonValue::Key(size_t i) const {
    const JsonMember& m = doc_->members_[node_->at + i];
    return {doc_->chars_.data() + m.key, m.keyLength};
}
const char* JsonValue::CKey(size_t i) const { return doc_->chars_.data() + doc_->members_[node_->at + i].key; }

// Parses text; on error sets error to "line L, column C: what" and leaves out empty.
bool ParseJson(std::string_view text, JsonDoc& out, std::string& error);
// Reads and parses a file; on error sets error to "FILE: cannot be read (why)" or
// "FILE: line L, column C: what". Never throws for any text.
bool LoadJsonFile(const std::string& file, JsonDoc& out, std::string& error);
// Between the two forms.
Json ToJson(JsonValue v);
void FromJson(const Json& j, JsonDoc& out);

// What a reader gave the fields of one object of a file, call by call: each visitor call, whether its key
// was there and what it set. The next instance of the same node replays it (FieldReplay) instead of
// looking every field up in the JSON again; its values are the reader's own results, bit for bit.
struct FieldTape {
    enum class Op : uint8_t {
        Bool,
        Int32,
        Int64,
        Float,
        Double,
        Text,
        Vec2,
        Vec3,
        Quat,
        Color,
        Enum,
        Ref,
        Asset,
        BeginStruct,
        EndStruct,
        BeginArray,
        BeginElement,
        EndElement,
        EndArray
    };
    struct Entry {
        const char* name = nullptr;
        Op op = Op::Bool;
        bool present = false;
        // Where its value is: in words (one, or two for the vectors, quaternions and colours), or in texts
        // for Text, Asset and Ref (its path, and at at + 1 its place).
        uint32_t at = 0;
    };
    std::vector<Entry> entries;
    std::vector<uint64_t> words;
    std::vector<std::string> texts;
    std::vector<std::string> unknown;  // the object's keys that no field asked for
    bool done = false;                 // the whole read was taken down
};

// A template's parsed file (Template::Tree()). From its second instancing on, the readers of its nodes
// record what they read (tapes, by node); later instances replay that.
struct JsonTree {
    JsonDoc doc;
    JsonValue Root() const { return doc.Root(); }
    mutable uint32_t instanced = 0;
    mutable std::unordered_map<const JsonNode*, FieldTape> tapes;
};

// A replay that does not follow its tape (the fields asked for differ from those recorded): the caller
// reads the file instead.
struct FieldTapeMismatch {};

// Thrown while reading data; message is "place: what".
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The same into nlohmann's form (settings, scripts, event lines): the same parser and messages.
bool ParseJson(std::string_view text, Json& out, std::string& error);
bool LoadJsonFile(const std::string& file, Json& out, std::string& error);

struct PendingRef {
    RefSlot slot;
    std::string path;
    GameObject* owner;
    std::string where;
};

class JsonReader final : public FieldVisitor {
public:
    // refs: where object references are recorded for later resolution (null: refs are an error).
    // where: the file name for messages; pointer: the JSON pointer of root inside that file. Both are
    // kept as views: their texts must outlive the reader.
    JsonReader(JsonValue root, std::string_view where, std::vector<PendingRef>* refs = nullptr,
               GameObject* owner = nullptr, std::string_view pointer = "");

    void Value(const char* name, bool& v) override;
    void Value(const char* name, int32_t& v) override;
    void Value(const char* name, int64_t& v) override;
    void Value(const char* name, float& v) override;
    void Value(const char* name, double& v) override;
    void Value(const char* name, std::string& v) override;
    void Value(const char* name, Vec2& v) override;
    void Value(const char* name, Vec3& v) override;
    void Value(const char* name, Quat& v) override;
    void Value(const char* name, Color& v) override;
    // A name from names (exact), or any whole number (kept as it is: callers check the range they need).
    void Enum(const char* name, int32_t& v, std::span<const char* const> names) override;
    void ObjectRef(const char* name, RefSlot slot) override;
    bool AssetPath(const char* name, std::string& path) override;
    bool BeginStruct(const char* name) override;
    void EndStruct() override;
    bool BeginArray(const char* name, size_t& count) override;
    void BeginElement(size_t index) override;
    void EndElement() override;
    void EndArray() override;
    void Fail(const std::string& message) override;
    void FailAt(const char* name, const std::string& message) override;

    // Every key of the current object that no field asked for (typos in data files).
    void UnknownKeys(std::vector<std::string>& out, const std::vector<std::string>& ignore) const;

    // From here on, notes the unknown keys of the current object and of every object read inside it.
    void TrackUnknownKeys();
    // The keys noted, by object in file order (an object before the objects inside it).
    std::vector<UnknownDataKey> UnknownKeysFound() const;

    // Stored records: a value that cannot be read keeps its field's value and adds the field's name to
    // badFields instead of ending the read. Such a record is written by the game, so a null or a whole
    // number written with a fraction ("5.0") counts as unreadable too.
    void ReadFieldByField(std::vector<std::string>* badFields) { badFields_ = badFields; }

    // From here on, every visitor call is taken down in tape (not with ReadFieldByField).
    void Record(FieldTape* tape) { tape_ = tape; }

private:
    void EnumValue(const char* name, int32_t& v, std::span<const char* const> names);
    template <class T>
    void Note(FieldTape::Op op, const char* name, const T& v);
    // Takes down the call just made (whether its key was found); the entry, for its value's place.
    FieldTape::Entry& NoteMark(FieldTape::Op op, const char* name);
    void NoteText(FieldTape::Op op, const char* name, std::string_view text, std::string place = {});
    JsonValue Child(const char* name);
    std::string Place(const char* name) const;
    [[noreturn]] void Throw(const char* name, const std::string& what) const;
    template <class F>
    void Number(const char* name, F& v);
    // Reads the list under name into out (minN to maxN finite floats) or throws with shape as the reason.
    void Floats(const char* name, JsonValue j, float* out, size_t minN, size_t maxN, size_t& n, const char* shape);
    // Runs read; reading field by field, a failure notes the field instead of ending the read.
    template <class F>
    void Guard(const char* name, F&& read);

    // The members of an object asked for, by index: a bit each for the first 64, a list beyond.
    struct Used {
        uint64_t bits = 0;
        std::vector<uint32_t> more;
        void Add(size_t i);
        bool Has(size_t i) const;
        void Clear() {
            bits = 0;
            more.clear();
        }
    };
    // The place of a frame in its parent (its key or its index) is kept instead of its JSON pointer,
    // which is put together only for a message.
    struct Frame {
        JsonValue node;
        const char* key = nullptr;  // under its parent's key; else the element at index, or (-1) neither
        ptrdiff_t index = -1;
        Used used;
        int tracked = -1;  // index into tracked_, or -1
    };
    struct Tracked {
        JsonValue node;
        std::string pointer;
        Used used;  // set when the object is done with
    };
    // The first frames live in the reader itself (a component's fields rarely nest deeper), so a reader
    // allocates nothing for them.
    static constexpr size_t kInlineFrames = 6;
    Frame& At(size_t i) { return i < kInlineFrames ? inline_[i] : deeper_[i - kInlineFrames]; }
    const Frame& At(size_t i) const { return i < kInlineFrames ? inline_[i] : deeper_[i - kInlineFrames]; }
    Frame& Top() { return At(depth_ - 1); }
    const Frame& Top() const { return At(depth_ - 1); }
    // A frame on top; frames are kept when popped, so their lists keep their room.
    Frame& Push(JsonValue node, const char* key, ptrdiff_t index);
    std::string Pointer() const;
    std::array<Frame, kInlineFrames> inline_;
    std::vector<Frame> deeper_;
    size_t depth_ = 0;
    std::string_view pointer_;  // of root in its file
    bool tracking_ = false;
    std::vector<Tracked> tracked_;
    std::vector<std::string>* badFields_ = nullptr;
    std::string_view where_;
    std::vector<PendingRef>* refs_;
    GameObject* owner_;
    FieldTape* tape_ = nullptr;
    bool found_ = false;  // whether the last Child() found a value
};

// Gives a component (or an object node) the fields a JsonReader recorded in tape; object references go to
// refs as the reader would have put them. Throws FieldTapeMismatch when the calls differ from the tape's
// or a field reports a problem (the file's reader then gives the message).
class FieldReplay final : public FieldVisitor {
public:
    FieldReplay(const FieldTape& tape, std::vector<PendingRef>* refs, GameObject* owner)
        : FieldVisitor(Mode::Load), tape_(tape), refs_(refs), owner_(owner) {}
    // Every call of the tape replayed.
    bool Done() const { return at_ == tape_.entries.size(); }

    void Value(const char* name, bool& v) override;
    void Value(const char* name, int32_t& v) override;
    void Value(const char* name, int64_t& v) override;
    void Value(const char* name, float& v) override;
    void Value(const char* name, double& v) override;
    void Value(const char* name, std::string& v) override;
    void Value(const char* name, Vec2& v) override;
    void Value(const char* name, Vec3& v) override;
    void Value(const char* name, Quat& v) override;
    void Value(const char* name, Color& v) override;
    void Enum(const char* name, int32_t& v, std::span<const char* const> names) override;
    void ObjectRef(const char* name, RefSlot slot) override;
    bool AssetPath(const char* name, std::string& path) override;
    bool BeginStruct(const char* name) override;
    void EndStruct() override;
    bool BeginArray(const char* name, size_t& count) override;
    void BeginElement(size_t index) override;
    void EndElement() override;
    void EndArray() override;
    void Fail(const std::string& message) override;
    void FailAt(const char* name, const std::string& message) override;

private:
    const FieldTape::Entry& Next(FieldTape::Op op, const char* name);
    template <class T>
    void Set(FieldTape::Op op, const char* name, T& v);
    const FieldTape& tape_;
    size_t at_ = 0;
    std::vector<PendingRef>* refs_;
    GameObject* owner_;
};

class JsonWriter final : public FieldVisitor {
public:
    JsonWriter();
    Json& Result() { return root_; }
    // Object references: by default the target's scene path ("/Root/Child"). With a subtree set,
    // targets inside it are written relative to owner, so a copy of the subtree points into itself.
    void SetRefContext(const GameObject* subtreeRoot, const GameObject* owner) {
        subtree_ = subtreeRoot;
        owner_ = owner;
    }

    void Value(const char* name, bool& v) override { Put(name, v); }
    void Value(const char* name, int32_t& v) override { Put(name, v); }
    void Value(const char* name, int64_t& v) override { Put(name, v); }
    void Value(const char* name, float& v) override { Put(name, v); }
    void Value(const char* name, double& v) override { Put(name, v); }
    void Value(const char* name, std::string& v) override { Put(name, v); }
    void Value(const char* name, Vec2& v) override { Put(name, Json::array({v.x, v.y})); }
    void Value(const char* name, Vec3& v) override { Put(name, Json::array({v.x, v.y, v.z})); }
    void Value(const char* name, Quat& v) override;
    void Value(const char* name, Color& v) override { Put(name, Json::array({v.r, v.g, v.b, v.a})); }
    // The name; a number that has none stays a number.
    void Enum(const char* name, int32_t& v, std::span<const char* const> names) override;
    void ObjectRef(const char* name, RefSlot slot) override;
    bool AssetPath(const char* name, std::string& path) override;
    bool BeginStruct(const char* name) override;
    void EndStruct() override;
    bool BeginArray(const char* name, size_t& count) override;
    void BeginElement(size_t index) override {}
    void EndElement() override {}
    void EndArray() override;
    void Fail(const std::string&) override {}

private:
    void Put(const char* name, Json value);
    Json root_;
    std::vector<Json*> stack_;
    const GameObject* subtree_ = nullptr;
    const GameObject* owner_ = nullptr;
};

}  // namespace hop
