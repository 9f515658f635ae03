/*
 * Turns a level into the text of a level file. WriteLevelText runs the level's own Fields over a
 * visitor that appends to a string, so the key order comes from the records. A stack of open
 * containers decides separators, line breaks and indentation, and each value passes through Key
 * before its text is added. Numbers go through LevelNumberText, which gives equal rounded values
 * equal text.
 */
#include "levels/LevelWriter.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "platform/engine/Fields.h"
#include "platform/engine/Trace.h"

namespace Root::Scripts::Levels {

// The format always prints a point, so stripping zeros stops there at the latest: 1.5 goes from
// "1.500" to "1.5", 100 from "100.000" over "100." to "100", and -0.0001 from "-0.000" over "-0"
// to "0". Infinities and NaN, which JSON cannot hold, become 0.
std::string LevelNumberText(double v) {
    if (!std::isfinite(v)) v = 0;
    char b[64];
    std::snprintf(b, sizeof b, "%.3f", v);
    std::string s = b;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

namespace {

std::string Quoted(const std::string& s) {
    std::string out;
    hop::AppendJsonString(out, s);
    return out;
}

// Degrees in (-180, 180], rounded as the file writes them.
double Wrap(double deg) {
    // fmod keeps the sign and leaves less than a full turn, so one correction is enough: 270
    // becomes -90, -270 becomes 90, and -180 becomes 180.
    deg = std::fmod(deg, 360.0);
    if (deg > 180) deg -= 360;
    if (deg <= -180) deg += 360;
    return deg;
}

// The level's own fields and its item list break into lines; everything inside an item stays on one.
class LevelTextWriter final : public hop::FieldVisitor {
public:
    LevelTextWriter() : FieldVisitor(Mode::Save) {}
    std::string text;

    void Value(const char* n, bool& v) override { Put(n, v ? "true" : "false"); }
    void Value(const char* n, int32_t& v) override { Put(n, std::to_string(v)); }
    void Value(const char* n, int64_t& v) override { Put(n, std::to_string(v)); }
    void Value(const char* n, float& v) override { Put(n, LevelNumberText(v)); }
    void Value(const char* n, double& v) override { Put(n, LevelNumberText(v)); }
    void Value(const char* n, std::string& v) override { Put(n, Quoted(v)); }
    void Value(const char* n, hop::Vec2& v) override { Put(n, List({v.x, v.y})); }
    void Value(const char* n, hop::Vec3& v) override { Put(n, List({v.x, v.y, v.z})); }
    void Value(const char* n, hop::Color& v) override { Put(n, List({v.r, v.g, v.b, v.a})); }
    // prefabType stays a number, as the level format has it (the reader takes a name as well).
    void Enum(const char* n, int32_t& v, std::span<const char* const>) override { Value(n, v); }
    void Value(const char* n, hop::Quat& q) override {
        const hop::Vec3 e = q.EulerAngles();
        const double x = Wrap(e.x), y = Wrap(e.y), z = Wrap(e.z);
        // Compares the written text, not the value, so a tilt of 0.0004 degrees left by the
        // quaternion conversion counts as none and the turn stays a single number.
        if (LevelNumberText(x) == "0" && LevelNumberText(y) == "0") Put(n, LevelNumberText(z));
        else Put(n, List({x, y, z}));
    }
    // Writes nothing, not even the key.
    void ObjectRef(const char*, hop::RefSlot) override {}
    bool AssetPath(const char* n, std::string& path) override {
        Put(n, path.empty() ? "null" : Quoted(path));
        return false;
    }
    bool BeginStruct(const char* n) override {
        Open(n, '{');
        return true;
    }
    void EndStruct() override { Close('}'); }
    bool BeginArray(const char* n, size_t&) override {
        Open(n, '[');
        return true;
    }
    // Elements need no text of their own: the value inside one calls Key, which adds the
    // separator.
    void BeginElement(size_t) override {}
    void EndElement() override {}
    void EndArray() override { Close(']'); }
    void Fail(const std::string&) override {}

private:
    struct Frame {
        bool multiline;
        bool empty = true;
    };

    static std::string List(std::initializer_list<double> values) {
        std::string s = "[";
        for (double v : values) {
            if (s.size() > 1) s += ", ";
            s += LevelNumberText(v);
        }
        return s + "]";
    }
    std::string Indent() const { return std::string(2 * stack_.size(), ' '); }
    // Starts a value inside the current container: separator, line break and key as the layout wants.
    void Key(const char* n) {
        // The outermost value has no container, so it gets neither separator nor key.
        if (stack_.empty()) return;
        Frame& f = stack_.back();
        if (!f.empty) text += f.multiline ? ",\n" : ", ";
        else if (f.multiline) text += "\n";
        if (f.multiline) text += Indent();
        f.empty = false;
        if (n) text += Quoted(n) + ": ";
    }
    void Put(const char* n, const std::string& value) {
        Key(n);
        text += value;
    }
    // Key must run before the push, since separator and indent belong to the enclosing container.
    // The stack holds 0 frames when the level object opens and 1 for its item list, so both break
    // into lines; an item opens at 2 and stays on one.
    void Open(const char* n, char bracket) {
        Key(n);
        text += bracket;
        // The level object and its top-level lists are laid out a line per entry.
        stack_.push_back({stack_.size() <= 1});
    }
    void Close(char bracket) {
        // Copied, as the pop destroys the frame. Popping first makes Indent put the bracket at the
        // parent's depth; an empty list closes directly as "[]".
        const Frame f = stack_.back();
        stack_.pop_back();
        if (f.multiline && !f.empty) text += "\n" + Indent();
        text += bracket;
    }

    std::vector<Frame> stack_;
};

}  // namespace

std::string WriteLevelText(LevelConfig& level) {
    LevelTextWriter w;
    // LevelConfig::Fields visits just the members, so the surrounding braces are opened and closed
    // here.
    w.BeginStruct(nullptr);
    level.Fields(w);
    w.EndStruct();
    return w.text + "\n";
}

}  // namespace Root::Scripts::Levels
