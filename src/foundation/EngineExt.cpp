/*
 * Gathers helpers for log prefixes, masks, colours, ids and UI rectangles; the only state kept
 * here is the random generator behind the GUIDs. Component and asset names go through the same
 * prefix builder, which drops the namespace. The four edge setters go through the two corner
 * setters, which change size and position together so that the opposite corner stays put.
 */
#include "foundation/EngineExt.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <typeinfo>

#include <cxxabi.h>

#include "platform/engine/Log.h"

namespace Utility {

namespace {

std::string_view WithoutNamespace(std::string_view name) {
    const size_t p = name.rfind("::");
    return p == std::string_view::npos ? name : name.substr(p + 2);
}

// Utility::DebugEnabled on an object called Door gives "DebugEnabled:: (Door) "; the trailing
// blank lets the message follow directly.
void AppendPrefix(std::string& out, std::string_view type, std::string_view name) {
    out += WithoutNamespace(type);
    out += ":: (";
    out += name;
    out += ") ";
}

std::string Prefix(std::string_view type, std::string_view name) {
    std::string out;
    AppendPrefix(out, type, name);
    return out;
}

bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One byte from a pair of characters: hexadecimal digits with optional blanks around them.
std::optional<int> ParseHexByte(std::string_view pair) {
    size_t b = 0, e = pair.size();
    while (b < e && IsBlank(pair[b])) ++b;
    while (e > b && IsBlank(pair[e - 1])) --e;
    // A pair of blanks is no number rather than 0, while a single digit counts alone: "F " gives
    // 15, not 240.
    if (b == e) return std::nullopt;
    int v = 0;
    for (size_t i = b; i < e; ++i) {
        const char c = pair[i];
        int d;
        if (c >= '0' && c <= '9') d = c - '0';
        else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        else return std::nullopt;
        v = v * 16 + d;
    }
    return v;
}

std::string NewGuid() {
    // Seeded once and shared by later calls without a lock, so calls must not overlap between
    // threads.
    static std::mt19937_64 gen(std::random_device{}());
    uint64_t hi = gen(), lo = gen();
    hi = (hi & ~0xF000ull) | 0x4000ull;                         // version 4
    lo = (lo & 0x3FFFFFFFFFFFFFFFull) | 0x8000000000000000ull;  // variant 1
    char buf[37];
    std::snprintf(buf, sizeof buf, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(hi >> 32),
                  static_cast<unsigned>((hi >> 16) & 0xFFFF), static_cast<unsigned>(hi & 0xFFFF),
                  static_cast<unsigned>(lo >> 48), static_cast<unsigned long long>(lo & 0xFFFFFFFFFFFFull));
    return buf;
}

std::string UniqueIdByName(const std::string& name, uint32_t instanceId) {
    // Unsigned addition wraps without undefined behaviour; slot 2 plus 2147483646 is 2147483648,
    // which prints as -2147483648.
    const uint32_t sum = instanceId + static_cast<uint32_t>(hop::Random::Range(0, 2147483647));
    return name + "_" + std::to_string(static_cast<int32_t>(sum));
}

}  // namespace

std::string EngineExt::ComponentName(const hop::Component& component) {
    return Prefix(component.TypeName(), component.Name());
}

void EngineExt::AppendComponentName(std::string& out, const hop::Component& component) {
    AppendPrefix(out, component.TypeName(), component.Name());
}

std::string EngineExt::DataAssetName(const hop::Asset& asset) {
    int status = 0;
    // typeid sees the derived type through the reference, as Asset has virtual methods. The
    // demangled text is malloc memory owned by the caller, hence the free below, which accepts
    // null.
    char* demangled = abi::__cxa_demangle(typeid(asset).name(), nullptr, nullptr, &status);
    std::string type = status == 0 && demangled ? demangled : typeid(asset).name();
    std::free(demangled);
    const std::string& path = asset.Path();
    const size_t slash = path.rfind('/');
    return Prefix(type, slash == std::string::npos ? path : path.substr(slash + 1));
}

void EngineExt::ComponentNotAssigned(const hop::Component& component) {
    hop::Log::Error(ComponentName(component) + "Component not assigned in the inspector");
}

hop::Quat EngineExt::ClampXAxis(hop::Quat q, float minX, float maxX) {
    // Dividing by w leaves x as the tangent of half the angle; w must not be 0.
    q.x /= q.w;
    q.y /= q.w;
    q.z /= q.w;
    q.w = 1.0f;
    // 114.59156 is 2 * 180 / pi: x = 1 gives 90 degrees. Clamped to 45, x becomes tan(22.5
    // degrees), about 0.414.
    float angle = 114.59156f * std::atan(q.x);
    if (angle < minX) angle = minX;
    else if (angle > maxX) angle = maxX;
    q.x = std::tan(0.008726646f * angle);
    return q;
}

bool EngineExt::Contains(uint32_t mask, int32_t layer) {
    // Shifting a 32-bit value by 32 or more is undefined, so 33 is read as 1 and -1 as 31.
    const uint32_t bit = static_cast<uint32_t>(layer) & 31u;
    return (mask >> bit) & 1u;
}

int32_t EngineExt::MaskToLayer(uint32_t mask) {
    if (mask == 0) return INT32_MIN;  // log of 0 is -infinity
    const float value = static_cast<float>(mask);
    // Narrowing to float hides tiny errors in the quotient, so 8 gives 3; it also lifts 0xFFFFFF,
    // whose highest bit is 23, to 24.
    const float log2 = static_cast<float>(std::log(static_cast<double>(value)) / std::log(2.0));
    return static_cast<int32_t>(log2);
}

std::optional<hop::Color> EngineExt::HexToColor(std::string_view hex) {
    // Characters after the sixth are ignored, and alpha is 1: "FF8000" gives about (1, 0.502, 0,
    // 1).
    if (hex.size() < 6) return std::nullopt;
    auto r = ParseHexByte(hex.substr(0, 2));
    auto g = ParseHexByte(hex.substr(2, 2));
    auto b = ParseHexByte(hex.substr(4, 2));
    if (!r || !g || !b) return std::nullopt;
    return hop::Color(static_cast<float>(*r) / 255.0f, static_cast<float>(*g) / 255.0f, static_cast<float>(*b) / 255.0f,
                      1.0f);
}

hop::Color EngineExt::MoveTowards(hop::Color current, hop::Color desired, float speed) {
    using hop::Mathf::MoveTowards;
    // speed is a step per call, passed to each channel with no time factor.
    return {MoveTowards(current.r, desired.r, speed), MoveTowards(current.g, desired.g, speed),
            MoveTowards(current.b, desired.b, speed), MoveTowards(current.a, desired.a, speed)};
}

bool EngineExt::IsActive(const hop::Component* component) {
    return hop::IsAlive(component) && component->IsActiveAndEnabled();
}

bool EngineExt::IsActive(const hop::GameObject* sceneObject) {
    return hop::IsAlive(sceneObject) && sceneObject->ActiveInHierarchy();
}

void EngineExt::Stop(hop::RoutineHandle& routine, hop::Component* host) {
    if (!routine) return;
    if (host) host->StopRoutine(routine);
    else hop::Routines::Stop(routine);
}

std::string EngineExt::GenerateUniqueId(const hop::GameObject& obj) { return obj.Name() + "_" + NewGuid(); }
std::string EngineExt::GenerateUniqueId(const hop::Component& obj) { return obj.Name() + "_" + NewGuid(); }
std::string EngineExt::GenerateUniqueIdByName(const hop::GameObject& obj) {
    return UniqueIdByName(obj.Name(), obj.Slot());
}
std::string EngineExt::GenerateUniqueIdByName(const hop::Component& obj) {
    return UniqueIdByName(obj.Name(), obj.Slot());
}

hop::Vec2 EngineExt::OffsetMin(const hop::RectTransform& rect) {
    const hop::Vec2 p = rect.AnchoredPosition();
    // Position 10, width 100 and pivot 0.5 put the left edge at -40 and the right edge at 60.
    return {p.x - rect.sizeDelta.x * rect.pivot.x, p.y - rect.sizeDelta.y * rect.pivot.y};
}

hop::Vec2 EngineExt::OffsetMax(const hop::RectTransform& rect) {
    const hop::Vec2 p = rect.AnchoredPosition();
    return {p.x + rect.sizeDelta.x * (1 - rect.pivot.x), p.y + rect.sizeDelta.y * (1 - rect.pivot.y)};
}

void EngineExt::SetOffsetMin(hop::RectTransform& rect, hop::Vec2 value) {
    // Taken before the size changes, as OffsetMin reads it. Moving the left edge from -40 to -20
    // cuts the width to 80 and shifts the position from 10 to 20, so the right edge stays at 60.
    const hop::Vec2 d = value - OffsetMin(rect);
    rect.sizeDelta -= d;
    const hop::Vec2 p = rect.AnchoredPosition();
    rect.SetAnchoredPosition({p.x + d.x * (1 - rect.pivot.x), p.y + d.y * (1 - rect.pivot.y)});
}

void EngineExt::SetOffsetMax(hop::RectTransform& rect, hop::Vec2 value) {
    // Moving the right edge from 60 to 80 makes the width 120 and the position 20; the left stays
    // at -40.
    const hop::Vec2 d = value - OffsetMax(rect);
    rect.sizeDelta += d;
    const hop::Vec2 p = rect.AnchoredPosition();
    rect.SetAnchoredPosition({p.x + d.x * rect.pivot.x, p.y + d.y * rect.pivot.y});
}

// The other axis is passed back as read, so its difference is 0 and it does not move.
void EngineExt::SetLeft(hop::RectTransform& rect, float left) { SetOffsetMin(rect, {left, OffsetMin(rect).y}); }
void EngineExt::SetRight(hop::RectTransform& rect, float right) { SetOffsetMax(rect, {-right, OffsetMax(rect).y}); }
void EngineExt::SetTop(hop::RectTransform& rect, float top) { SetOffsetMax(rect, {OffsetMax(rect).x, -top}); }
void EngineExt::SetBottom(hop::RectTransform& rect, float bottom) { SetOffsetMin(rect, {OffsetMin(rect).x, bottom}); }

}  // namespace Utility
