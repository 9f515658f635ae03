/*
 * Keeps a column of tiles showing one background. A Set or SetRandom event leads to SetBackground,
 * which builds the tiles on the first non-null request, then puts the texture and tint on the
 * shared material and sizes and stacks the tiles to fit. The random path picks an id, records it
 * in CurrBackgroundId and looks the data up again. The id and the copy of the list are static, so
 * they outlast a single component.
 */
#include "levels/Backgrounds.h"

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Registry.h"
#include "platform/render/RenderSystem.h"

namespace Root::Scripts::Levels {

HOP_REGISTER_COMPONENT(Backgrounds);

void Backgrounds::Fields(hop::FieldVisitor& v) {
    v("backgroundPrefab", backgroundPrefab);
    v("backgroundMaterial", backgroundMaterial);
    v("textureAmount", textureAmount);
    v("coefX", coefX);
    v("coefY", coefY);
    v("backgroundDataList", backgroundDataList);
}

void Backgrounds::OnCreated() {
    // The static copy lets GetBackgroundDataById work without an instance; a later component's
    // list replaces it.
    _backgroundDataList = backgroundDataList;
    // A background's picture is a large texture; decoded when a level first shows it, it held that
    // frame up by 12-24 ms. All of them are decoded with the first frame instead.
    for (const auto& d : backgroundDataList)
        if (d && d->texture) hop::RenderSystem::Preload(d->texture);
}

void Backgrounds::OnEnabled() {
    Set.Subscribe<&Backgrounds::SetBackground>(this);
    SetRandom.Subscribe<&Backgrounds::SetRandomBackground>(this);
}

void Backgrounds::OnDisabled() {
    // The events are static and outlive the component, so its handlers have to leave them here.
    Set.Unsubscribe<&Backgrounds::SetBackground>(this);
    SetRandom.Unsubscribe<&Backgrounds::SetRandomBackground>(this);
}

const BackgroundData* Backgrounds::GetBackgroundDataById(const std::string& id) {
    for (const auto& d : _backgroundDataList)
        if (d && d->id == id) return d.get();
    return nullptr;
}

void Backgrounds::Init() {
    for (int32_t i = 0; i < textureAmount; ++i) {
        hop::GameObject* tile = hop::Instantiate(backgroundPrefab, &GetTransform());
        hop::Renderer* r = tile ? tile->GetComponent<hop::Renderer>() : nullptr;
        if (tile && !r) hop::Log::Warning("Backgrounds: the tile template has no renderer");
        // A tile without a renderer still takes a slot, so the index stays the tile's place in the
        // column.
        _meshRendererList.emplace_back(r);
    }
}

void Backgrounds::SetBackground(const BackgroundData* data) {
    if (!data) return;
    if (!_alreadyInit) {
        Init();
        _alreadyInit = true;
    }
    float w = 1024, h = 1024;
    if (data->texture) {
        w = static_cast<float>(data->texture->Width());
        h = static_cast<float>(data->texture->Height());
    }
    // With the default factors, 1024 by 1024 pixels gives a tile 1.024 wide and 10.24 high, so the
    // tile at index 3 sits at y 30.72.
    _width = w * coefX;
    _height = h * coefY;
    if (backgroundMaterial) {
        backgroundMaterial->SetMainTexture(data->texture);
        backgroundMaterial->SetColor(data->color);
    }
    for (size_t i = 0; i < _meshRendererList.size(); ++i) {
        hop::Renderer* r = _meshRendererList[i].Get();
        if (!r) continue;
        hop::Transform& t = r->GetTransform();
        t.SetLocalPosition({0, _height * static_cast<float>(i), 0});
        t.SetLocalScale({_width, _height, 1});
        r->SetMaterial(backgroundMaterial);
    }
}

void Backgrounds::SetRandomBackground() {
    const auto& list = _backgroundDataList;
    if (list.empty()) {
        hop::Log::Warning("Backgrounds: no background to choose from");
        return;
    }
    auto draw = [&]() -> const std::string& {
        const auto& d = list[static_cast<size_t>(hop::Random::Range(0, static_cast<int>(list.size())))];
        // draw returns a reference, so the id used for a null entry has to outlive the call.
        static const std::string none;
        return d ? d->id : none;
    };
    if (CurrBackgroundId.empty()) {
        CurrBackgroundId = draw();
    } else {
        // Redrawing until the id differs would never end when every entry carries the current id; the
        // current background then simply stays.
        bool other = false;
        for (const auto& d : list) other = other || (d && d->id != CurrBackgroundId);
        if (other) {
            std::string id;
            // Ends because some entry is known to carry another id.
            do id = draw();
            while (id == CurrBackgroundId);
            CurrBackgroundId = id;
        }
    }
    // Looked up by id, so of several entries sharing one the first is shown.
    SetBackground(GetBackgroundDataById(CurrBackgroundId));
}

}  // namespace Root::Scripts::Levels
