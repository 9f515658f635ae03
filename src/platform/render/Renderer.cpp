/*
 * Keeps the process-wide list of enabled renderers and works out the colour, picture and squash
 * they are drawn with. OnEnabled appends to the list and OnDisabled fills the gap with the last
 * entry, while registryIndex_ ties each object to its slot. The colour and picture lookups ask the
 * property block first and the material second.
 */
#include "platform/render/Renderer.h"

#include "platform/engine/Fields.h"

namespace hop {

namespace {
std::vector<Renderer*>& Registry() {
    static std::vector<Renderer*> list = [] {
        std::vector<Renderer*> fresh;
        fresh.reserve(2048);  // switching renderers on in play does not grow it
        return fresh;
    }();
    return list;
}
// Incremented before use, so the first renderer gets 1; numbers are not handed out again, which
// keeps the draw order's tie-break fixed.
uint64_t g_created = 0;
}  // namespace

Renderer::Renderer() : creation_(++g_created) {}

Renderer::~Renderer() {
    // Removal runs OnDisabled first; this only guards objects torn down without it.
    if (registryIndex_ >= 0) OnDisabled();
}

void Renderer::RendererFields(FieldVisitor& v) {
    v("material", material);
    v("sortingOrder", sortingOrder);
    v("compression", compression);
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block) {
    block_ = block;
    hasBlock_ = true;
    ++blockRevision_;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out) const {
    if (hasBlock_) out = block_;
    else out.Clear();
}

// The revision is left as it was, so code that watches it for changes must also ask
// HasPropertyBlock.
void Renderer::RemovePropertyBlock() {
    block_.Clear();
    hasBlock_ = false;
}

void Renderer::SetBlendShapeWeight(int index, float weight) {
    if (index >= 0 && index < static_cast<int>(blendWeights_.size()))
        blendWeights_[static_cast<size_t>(index)] = weight;
}

float Renderer::GetBlendShapeWeight(int index) const {
    return index >= 0 && index < static_cast<int>(blendWeights_.size()) ? blendWeights_[static_cast<size_t>(index)]
                                                                        : 0.0f;
}

Color Renderer::MaterialColor() const {
    Color c;
    if (hasBlock_ && block_.GetColor(Shader::kColor, c)) return c;
    return material ? material->Color() : Color::White();
}

// own is returned only when there is no material; with one set, its MainTexture is returned as it
// is.
std::shared_ptr<Texture> Renderer::MaterialTexture(const std::shared_ptr<Texture>& own) const {
    std::shared_ptr<Texture> t;
    if (hasBlock_ && block_.GetTexture(Shader::kMainTex, t)) return t;
    return material ? material->MainTexture() : own;
}

// Weights are stored unclamped, so they are limited here. With compression 0.5, weight 50 gives 1
// - 0.5 * 50 / 100 = 0.75 and weight 100 gives 0.5.
float Renderer::VerticalSquash() const {
    float w = Mathf::Clamp(blendWeights_[1], 0.0f, 100.0f);
    return 1.0f - Mathf::Clamp01(compression) * w / 100.0f;
}

void Renderer::OnEnabled() {
    if (registryIndex_ >= 0) return;
    registryIndex_ = static_cast<int32_t>(Registry().size());
    Registry().push_back(this);
}

// Removal takes constant time but changes the order: taking A out of A, B, C leaves C, B. Code
// looping over All must therefore not disable renderers on the way. If this is the last entry it
// is written onto itself, which is why registryIndex_ is set to -1 only at the end.
void Renderer::OnDisabled() {
    if (registryIndex_ < 0) return;
    auto& list = Registry();
    Renderer* last = list.back();
    list[static_cast<size_t>(registryIndex_)] = last;
    last->registryIndex_ = registryIndex_;
    list.pop_back();
    registryIndex_ = -1;
}

const std::vector<Renderer*>& Renderer::All() { return Registry(); }

}  // namespace hop
