#pragma once
// Renderer: the base of everything drawn in the world. Drawn while enabled on an active object, in
// layers by world z (farther first: larger z), then by sorting order (higher on top), then by creation.
// The effective colour is the renderer's own colour times "_Color" of its property block, or else
// times its material's colour; the picture is "_MainTex" of the block, or else the material's texture,
// or else the renderer's own.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/render/Material.h"

namespace hop {

class Renderer : public Component {
public:
    ~Renderer() override;

    const std::shared_ptr<Material>& GetMaterial() const { return material; }
    void SetMaterial(std::shared_ptr<Material> m) { material = std::move(m); }
    int32_t SortingOrder() const { return sortingOrder; }
    void SetSortingOrder(int32_t order) { sortingOrder = order; }

    // Values applied on top of the material. SetPropertyBlock copies the block; GetPropertyBlock
    // copies it out (empty when there is none).
    void SetPropertyBlock(const MaterialPropertyBlock& block);
    void GetPropertyBlock(MaterialPropertyBlock& out) const;
    void RemovePropertyBlock();
    bool HasPropertyBlock() const { return hasBlock_; }
    const MaterialPropertyBlock& PropertyBlock() const { return block_; }
    // Counts the blocks handed over with SetPropertyBlock.
    int64_t PropertyBlockRevision() const { return blockRevision_; }

    // Blend-shape weights 0..100 by index. Weight 1 squashes the drawing vertically towards its bottom
    // edge (100: by `compression`, a fraction of its height).
    void SetBlendShapeWeight(int index, float weight);
    float GetBlendShapeWeight(int index) const;

    // Effective colour multiplier and picture from the block and the material (see above).
    Color MaterialColor() const;
    std::shared_ptr<Texture> MaterialTexture(const std::shared_ptr<Texture>& own) const;
    // Vertical scale from blend shape 1: 1 at rest.
    float VerticalSquash() const;

    void OnEnabled() override;
    void OnDisabled() override;

    // Enabled renderers of the process, in no particular order.
    static const std::vector<Renderer*>& All();
    uint64_t CreationIndex() const { return creation_; }

    std::shared_ptr<Material> material;
    int32_t sortingOrder = 0;
    float compression = 0.5f;

protected:
    Renderer();
    // The common settings; subclasses call it from their Fields.
    void RendererFields(FieldVisitor& v);

private:
    MaterialPropertyBlock block_;
    bool hasBlock_ = false;
    int64_t blockRevision_ = 0;
    std::array<float, 4> blendWeights_{};
    uint64_t creation_;
    int32_t registryIndex_ = -1;
};

}  // namespace hop
