#pragma once
// The strip of tiles behind the level: built once, retextured and tinted on request. The level builder
// asks through Set (a given background) and SetRandom (any background but the one in use).

#include <memory>
#include <string>
#include <vector>

#include "levels/BackgroundData.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Template.h"
#include "platform/render/Material.h"
#include "platform/render/Renderer.h"

namespace Root::Scripts::Levels {

class Backgrounds final : public hop::Component {
public:
    HOP_COMPONENT(Backgrounds)
    // One tile; carries a renderer (its picture and tint come from backgroundMaterial).
    std::shared_ptr<hop::Template> backgroundPrefab;
    // Shared by all tiles; receives the texture and tint.
    std::shared_ptr<hop::Material> backgroundMaterial;
    int32_t textureAmount = 20;
    // Tile width and height in world units per texture pixel.
    float coefX = 0.001f;
    float coefY = 0.01f;
    // The backgrounds drawn from at random.
    std::vector<std::shared_ptr<BackgroundData>> backgroundDataList;

    // Id of the background in use ("" before any); lives for the whole run.
    static inline std::string CurrBackgroundId;
    static inline hop::Event<const BackgroundData*> Set{"Backgrounds.Set"};
    static inline hop::Event<> SetRandom{"Backgrounds.SetRandom"};

    // The first entry of the random list with this id, or null.
    static const BackgroundData* GetBackgroundDataById(const std::string& id);

    void SetBackground(const BackgroundData* backgroundData);
    void SetRandomBackground();
    void Init();

    // Size of one tile, in world units.
    float Width() const { return _width; }
    float Height() const { return _height; }
    const std::vector<hop::Ref<hop::Renderer>>& Tiles() const { return _meshRendererList; }

    void Fields(hop::FieldVisitor& v) override;
    void OnCreated() override;
    void OnEnabled() override;
    void OnDisabled() override;

private:
    static inline std::vector<std::shared_ptr<BackgroundData>> _backgroundDataList;

    std::vector<hop::Ref<hop::Renderer>> _meshRendererList;
    float _width = 0;
    float _height = 0;
    bool _alreadyInit = false;
};

}  // namespace Root::Scripts::Levels
