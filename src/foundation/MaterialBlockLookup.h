#pragma once
// Per-renderer shader property overrides without material copies, handed to each renderer at most
// once per frame. Setters change the renderer's cached block at once and queue the renderer; the
// flush, once per frame, gives every queued block to its renderer (or clears it when the renderer is
// gone). A renderer's block is created on its first set and kept, with every value ever set on it,
// for the life of the process.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Utility::RenderUtils {

class MaterialBlockLookup {
public:
    using Block = std::shared_ptr<hop::MaterialPropertyBlock>;

    // Starts the per-frame flush; runs by itself once the first scene has loaded (later calls do nothing).
    static void Init();

    // The renderer's cached block, or a new empty one (not stored) when it has none.
    static Block FetchBlock(hop::Renderer* renderer);

    static void SetFloat(hop::Renderer* renderer, int32_t shaderConst, float value);
    static void SetColor(hop::Renderer* renderer, int32_t shaderConst, hop::Color color);
    static void SetVector4(hop::Renderer* renderer, int32_t shaderConst, hop::Vec4 vector);
    static void SetTexture(hop::Renderer* renderer, int32_t shaderConst, std::shared_ptr<hop::Texture> texture);
    static void SetFloat(const std::vector<hop::Renderer*>& renderers, int32_t shaderConst, float value);
    static void SetColor(const std::vector<hop::Renderer*>& renderers, int32_t shaderConst, hop::Color color);
    static void SetVector4(const std::vector<hop::Renderer*>& renderers, int32_t shaderConst, hop::Vec4 vector);

    // Removes each renderer's block from the renderer at once (it draws with its plain material);
    // the cached block and any queued hand-over stay.
    static void ResetBlock(const std::vector<hop::Renderer*>& renderers);

    // The flush: hands every queued block to its renderer, or clears the block of a removed one.
    static void UpdateCoroutine();

private:
    // Renderers by engine identity: slot and generation, so a reused slot is another renderer.
    static uint64_t Key(const hop::Renderer* renderer);
    struct Entry {
        hop::Ref<hop::Renderer> renderer;
        Block block;
    };
    static std::unordered_map<uint64_t, Entry>& Lookup();
    static std::map<uint64_t, Entry>& InsertQueue();
    template <class Apply>
    static void Set(hop::Renderer* renderer, Apply apply);
};

}  // namespace Utility::RenderUtils
