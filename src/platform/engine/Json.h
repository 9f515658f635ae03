#pragma once
// JSON readers and writers for FieldVisitor, on nlohmann's JSON: the platform's own, and the programs'
// and tests'. Game code reads data through DataRead.h and Template.h; its targets refuse nlohmann's
// headers, so this one does not compile there.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/engine/DataRead.h"
#include "platform/engine/Fields.h"

namespace hop {

using Json = nlohmann::json;

// A template's parsed file (Template::Tree()).
struct JsonTree {
    Json root;
};

// Thrown while reading data; message is "place: what".
struct DataError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Parses text; on error sets error to "line L, column C: what".
bool ParseJson(const std::string& text, Json& out, std::string& error);
// Reads and parses a file; on error sets error to "FILE: cannot be read (why)" or
// "FILE: line L, column C: what". Never throws for any text.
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
    // where: the file name for messages; pointer: the JSON pointer of root inside that file.
    JsonReader(const Json& root, std::string where, std::vector<PendingRef>* refs = nullptr,
               GameObject* owner = nullptr, std::string pointer = "");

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

private:
    const Json* Child(const char* name);
    std::string Place(const char* name) const;
    [[noreturn]] void Throw(const char* name, const std::string& what) const;
    template <class F>
    void Number(const char* name, F& v);
    // Reads the list under name into out (minN to maxN finite floats) or throws with shape as the reason.
    void Floats(const char* name, const Json& j, float* out, size_t minN, size_t maxN, size_t& n, const char* shape);
    // Runs read; reading field by field, a failure notes the field instead of ending the read.
    template <class F>
    void Guard(const char* name, F&& read);

    // The place of a frame in its parent (its key or its index) is kept instead of its JSON pointer,
    // which is put together only for a message.
    struct Frame {
        const Json* node = nullptr;
        const char* key = nullptr;  // under its parent's key; else the element at index, or (-1) neither
        ptrdiff_t index = -1;
        std::vector<const Json*> used;  // the values asked for
        int tracked = -1;               // index into tracked_, or -1
        // A bit per key of the object (KeyBit), made at its first lookup: most fields a component
        // declares are not in its file, and a name whose bit is clear is not looked up.
        uint64_t keyBits = 0;
        bool keyBitsMade = false;
    };
    struct Tracked {
        const Json* node;
        std::string pointer;
        std::vector<const Json*> used;  // set when the object is done with
    };
    Frame& Top() { return stack_[depth_ - 1]; }
    const Frame& Top() const { return stack_[depth_ - 1]; }
    // A frame on top; frames are kept when popped, so their lists keep their room.
    Frame& Push(const Json* node, const char* key, ptrdiff_t index);
    std::string Pointer() const;
    std::vector<Frame> stack_;
    size_t depth_ = 0;
    std::string pointer_;  // of root in its file
    bool tracking_ = false;
    std::vector<Tracked> tracked_;
    std::vector<std::string>* badFields_ = nullptr;
    std::string where_;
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
