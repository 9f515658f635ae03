#pragma once
// Materials and per-renderer property blocks.
//
// Shader properties are addressed by integer ids from Shader::PropertyToID ("_Color", "_MainTex", ...).
// A Material is a shared asset (assets/materials/Name.json: {"color": "#ffffff", "texture":
// "textures/Sky", "floats": [{"name": "_Glow", "value": 0.5}]}); changing it changes every renderer that
// uses it. A MaterialPropertyBlock holds values that one renderer applies on top of its material, so
// one object can differ without a material copy. The renderers read "_Color" (multiplies their own
// colour) and "_MainTex" (replaces the picture); other values are kept for game code to read.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "platform/graphics/Texture.h"

namespace hop {

class Shader {
public:
    // The same id for the same name for the life of the process; never 0.
    static int32_t PropertyToID(std::string_view name);
    static constexpr int32_t kColor = 1;    // "_Color"
    static constexpr int32_t kMainTex = 2;  // "_MainTex"
};

class MaterialPropertyBlock {
public:
    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, Color value);
    void SetVector(int32_t id, Vec4 value);
    void SetTexture(int32_t id, std::shared_ptr<Texture> value);
    void SetFloat(std::string_view name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetColor(std::string_view name, Color value) { SetColor(Shader::PropertyToID(name), value); }
    void SetVector(std::string_view name, Vec4 value) { SetVector(Shader::PropertyToID(name), value); }
    void SetTexture(std::string_view name, std::shared_ptr<Texture> value) {
        SetTexture(Shader::PropertyToID(name), std::move(value));
    }

    // Reads a value; false when the block has none of that kind under id.
    bool GetFloat(int32_t id, float& out) const;
    bool GetColor(int32_t id, Color& out) const;
    bool GetVector(int32_t id, Vec4& out) const;
    // Texture under id (a null texture counts: it hides the material's picture); false when unset.
    bool GetTexture(int32_t id, std::shared_ptr<Texture>& out) const;
    bool HasProperty(int32_t id) const;

    void Clear() { values_.clear(); }
    bool IsEmpty() const { return values_.empty(); }
    size_t Count() const { return values_.size(); }

private:
    enum class Kind : uint8_t { Float, Color, Vector, Texture };
    struct Value {
        int32_t id;
        Kind kind;
        float v[4];
        std::shared_ptr<Texture> texture;
    };
    Value& Slot(int32_t id, Kind kind);
    const Value* FindValue(int32_t id, Kind kind) const;
    std::vector<Value> values_;
};

class Material final : public Asset {
public:
    struct FloatProperty {
        std::string name;
        float value = 0;
        void Fields(FieldVisitor& v);
    };

    void Fields(FieldVisitor& v) override;
    static std::shared_ptr<Material> Create(hop::Color color = hop::Color::White(),
                                            std::shared_ptr<Texture> texture = nullptr);

    hop::Color Color() const { return color_; }
    void SetColor(hop::Color c) { color_ = c; }
    const std::shared_ptr<Texture>& MainTexture() const { return texture_; }
    void SetMainTexture(std::shared_ptr<Texture> t) { texture_ = std::move(t); }
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    bool HasFloat(std::string_view name) const;

private:
    hop::Color color_ = hop::Color::White();
    std::shared_ptr<Texture> texture_;
    std::vector<FloatProperty> floats_;
};

}  // namespace hop
