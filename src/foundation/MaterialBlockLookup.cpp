/*
 * Keeps one shared block per renderer in a lookup, and a queue of the blocks waiting for the next
 * flush. The public setters all end in Set, which changes the block and enters it in both maps;
 * FlushSystem then drains the queue from the engine's frame hook. Because both maps point to the
 * same block, several sets on a renderer before a flush end in a single SetPropertyBlock that
 * carries them all.
 */
#include "foundation/MaterialBlockLookup.h"

#include "platform/engine/Engine.h"

namespace Utility::RenderUtils {

namespace {
class FlushSystem final : public hop::EngineSystem {
public:
    void OnFrame(float) override { MaterialBlockLookup::UpdateCoroutine(); }
};

const hop::StartupRegistrar g_init(hop::StartupPhase::AfterSceneLoad, [] { MaterialBlockLookup::Init(); });
}  // namespace

void MaterialBlockLookup::Init() {
    // Static, so the address handed to AddSystem stays valid after Init returns.
    static FlushSystem system;
    static bool started = false;
    if (started) return;
    started = true;
    hop::Engine::AddSystem(&system);
}

// The slot fills the upper 32 bits and the generation the lower: slot 3 with generation 2 gives
// 12884901890. The cast comes before the shift so that the slot is not shifted out of a narrower
// type.
uint64_t MaterialBlockLookup::Key(const hop::Renderer* r) { return (uint64_t(r->Slot()) << 32) | r->Gen(); }

std::unordered_map<uint64_t, MaterialBlockLookup::Entry>& MaterialBlockLookup::Lookup() {
    static std::unordered_map<uint64_t, Entry> lookup;
    return lookup;
}

std::map<uint64_t, MaterialBlockLookup::Entry>& MaterialBlockLookup::InsertQueue() {
    // Ordered by key, so a flush goes through the renderers by rising slot.
    static std::map<uint64_t, Entry> queue;
    return queue;
}

MaterialBlockLookup::Block MaterialBlockLookup::FetchBlock(hop::Renderer* renderer) {
    if (renderer) {
        auto it = Lookup().find(Key(renderer));
        if (it != Lookup().end()) return it->second.block;
    }
    return std::make_shared<hop::MaterialPropertyBlock>();
}

template <class Apply>
void MaterialBlockLookup::Set(hop::Renderer* renderer, Apply apply) {
    if (!renderer) return;
    Block block = FetchBlock(renderer);
    apply(*block);
    uint64_t key = Key(renderer);
    // Queuing a renderer again before the flush only overwrites its entry with the same block.
    InsertQueue()[key] = {renderer, block};
    Lookup()[key] = {renderer, block};
}

void MaterialBlockLookup::SetFloat(hop::Renderer* r, int32_t id, float value) {
    Set(r, [&](hop::MaterialPropertyBlock& b) { b.SetFloat(id, value); });
}

void MaterialBlockLookup::SetColor(hop::Renderer* r, int32_t id, hop::Color color) {
    Set(r, [&](hop::MaterialPropertyBlock& b) { b.SetColor(id, color); });
}

void MaterialBlockLookup::SetVector4(hop::Renderer* r, int32_t id, hop::Vec4 vector) {
    Set(r, [&](hop::MaterialPropertyBlock& b) { b.SetVector(id, vector); });
}

void MaterialBlockLookup::SetTexture(hop::Renderer* r, int32_t id, std::shared_ptr<hop::Texture> texture) {
    Set(r, [&](hop::MaterialPropertyBlock& b) { b.SetTexture(id, texture); });
}

void MaterialBlockLookup::SetFloat(const std::vector<hop::Renderer*>& rs, int32_t id, float value) {
    for (hop::Renderer* r : rs) SetFloat(r, id, value);
}

void MaterialBlockLookup::SetColor(const std::vector<hop::Renderer*>& rs, int32_t id, hop::Color color) {
    for (hop::Renderer* r : rs) SetColor(r, id, color);
}

void MaterialBlockLookup::SetVector4(const std::vector<hop::Renderer*>& rs, int32_t id, hop::Vec4 vector) {
    for (hop::Renderer* r : rs) SetVector4(r, id, vector);
}

void MaterialBlockLookup::ResetBlock(const std::vector<hop::Renderer*>& rs) {
    for (hop::Renderer* r : rs)
        if (hop::IsAlive(r)) r->RemovePropertyBlock();
}

void MaterialBlockLookup::UpdateCoroutine() {
    auto& queue = InsertQueue();
    if (queue.empty()) return;
    for (auto& [key, entry] : queue) {
        // The block is shared with Lookup, so clearing it drops the values there too, while the
        // Lookup entry itself stays.
        if (hop::Renderer* r = entry.renderer.Get()) r->SetPropertyBlock(*entry.block);
        else entry.block->Clear();
    }
    queue.clear();
}

}  // namespace Utility::RenderUtils
