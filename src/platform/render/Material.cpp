/*
 * Gives shader property names integer ids and stores property values in two ways. A property block
 * keeps a flat list keyed by id and kind: its setters go through Slot, which adds a missing entry,
 * and its typed getters through FindValue, which does not. A material keeps its floats by name, so
 * using them creates no id. Both are searched from front to back.
 */
#include "platform/render/Material.h"

#include <unordered_map>

#include "platform/engine/Fields.h"

namespace hop {

int32_t Shader::PropertyToID(std::string_view name) {
    static std::unordered_map<std::string, int32_t> ids{{"_Color", kColor}, {"_MainTex", kMainTex}};
    auto it = ids.find(std::string(name));
    if (it != ids.end()) return it->second;
    // With the two built-in names present, the first new name gets 2 + 1 = 3 and the next 4.
    // Nothing is removed from the map, so no id is given out twice.
    int32_t id = static_cast<int32_t>(ids.size()) + 1;
    ids.emplace(std::string(name), id);
    return id;
}

// The kind is part of the key: a float and a colour under one id are two entries. A later call
// that adds an entry can move the list, so the setters write through the reference at once.
MaterialPropertyBlock::Value& MaterialPropertyBlock::Slot(int32_t id, Kind kind) {
    for (Value& v : values_)
        if (v.id == id && v.kind == kind) return v;
    values_.push_back({id, kind, {0, 0, 0, 0}, nullptr});
    return values_.back();
}

const MaterialPropertyBlock::Value* MaterialPropertyBlock::FindValue(int32_t id, Kind kind) const {
    for (const Value& v : values_)
        if (v.id == id && v.kind == kind) return &v;
    return nullptr;
}

void MaterialPropertyBlock::SetFloat(int32_t id, float value) { Slot(id, Kind::Float).v[0] = value; }

void MaterialPropertyBlock::SetColor(int32_t id, Color c) {
    Value& v = Slot(id, Kind::Color);
    v.v[0] = c.r, v.v[1] = c.g, v.v[2] = c.b, v.v[3] = c.a;
}

void MaterialPropertyBlock::SetVector(int32_t id, Vec4 x) {
    Value& v = Slot(id, Kind::Vector);
    v.v[0] = x.x, v.v[1] = x.y, v.v[2] = x.z, v.v[3] = x.w;
}

void MaterialPropertyBlock::SetTexture(int32_t id, std::shared_ptr<Texture> t) {
    Slot(id, Kind::Texture).texture = std::move(t);
}

// When nothing is found, out keeps its value, so a caller can preset a default; the other typed
// getters do the same.
bool MaterialPropertyBlock::GetFloat(int32_t id, float& out) const {
    const Value* v = FindValue(id, Kind::Float);
    if (v) out = v->v[0];
    return v;
}

bool MaterialPropertyBlock::GetColor(int32_t id, Color& out) const {
    const Value* v = FindValue(id, Kind::Color);
    if (v) out = {v->v[0], v->v[1], v->v[2], v->v[3]};
    return v;
}

bool MaterialPropertyBlock::GetVector(int32_t id, Vec4& out) const {
    const Value* v = FindValue(id, Kind::Vector);
    if (v) out = {v->v[0], v->v[1], v->v[2], v->v[3]};
    return v;
}

bool MaterialPropertyBlock::GetTexture(int32_t id, std::shared_ptr<Texture>& out) const {
    const Value* v = FindValue(id, Kind::Texture);
    if (v) out = v->texture;
    return v;
}

// Any kind counts here, so true does not mean that a particular getter will succeed.
bool MaterialPropertyBlock::HasProperty(int32_t id) const {
    for (const Value& v : values_)
        if (v.id == id) return true;
    return false;
}

void Material::FloatProperty::Fields(FieldVisitor& v) {
    v("name", name);
    v("value", value);
}

void Material::Fields(FieldVisitor& v) {
    v("color", color_);
    v("texture", texture_);
    v("floats", floats_);
}

std::shared_ptr<Material> Material::Create(hop::Color color, std::shared_ptr<Texture> texture) {
    auto m = std::make_shared<Material>();
    m->color_ = color;
    m->texture_ = std::move(texture);
    return m;
}

// A missing name also reads as 0; HasFloat tells the two cases apart.
float Material::GetFloat(std::string_view name) const {
    for (const auto& f : floats_)
        if (f.name == name) return f.value;
    return 0;
}

void Material::SetFloat(std::string_view name, float value) {
    for (auto& f : floats_)
        if (f.name == name) {
            f.value = value;
            return;
        }
    floats_.push_back({std::string(name), value});
}

bool Material::HasFloat(std::string_view name) const {
    for (const auto& f : floats_)
        if (f.name == name) return true;
    return false;
}

}  // namespace hop
