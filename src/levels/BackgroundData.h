#pragma once
// One background: the picture tiled behind a level and its tint (assets/backgrounds/<Name>.json).

#include <memory>
#include <string>

#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"
#include "platform/graphics/Texture.h"

namespace Root::Scripts::Levels {

class BackgroundData final : public hop::Asset {
public:
    std::string id;
    std::shared_ptr<hop::Texture> texture;
    hop::Color color = hop::Color::White();

    void Fields(hop::FieldVisitor& v) override;
};

// Trace form: the background's id, or null.
void TraceArg(std::string& out, const BackgroundData* data);

}  // namespace Root::Scripts::Levels
