#pragma once
// The level description: which templates a level clones, where, and how they move, turn and shake.
// Stored as assets/Levels/Level_<n>.json (docs/levels.md is the reference for writing one by hand).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/EnumNames.h"
#include "platform/engine/Math.h"
#include "platform/engine/Resources.h"

namespace Root::Scripts::Levels {

class BackgroundData;

// The group an item belongs to; selects the parent of its clone.
enum class PrefabType : int32_t { Undefined = 0, Trampoline = 1, InteractiveElement = 2, Platform = 3 };

constexpr const char* kPrefabTypeNames[] = {"Undefined", "Trampoline", "InteractiveElement", "Platform"};
static_assert(hop::NamesEveryValue(kPrefabTypeNames, PrefabType::Platform));
constexpr std::span<const char* const> EnumNames(PrefabType) { return kPrefabTypeNames; }

// Whether a value read from data names one of the four groups.
constexpr bool IsKnownPrefabType(PrefabType t) { return static_cast<int32_t>(t) >= 0 && static_cast<int32_t>(t) <= 3; }

// The settings records remember whether a description actually carried them, so that the builder can
// tell a record left out of a file from one written with default values.

struct RotatorData {
    RotatorData() = default;
    RotatorData(hop::Vec3 angle, float duration, bool use) : Angle(angle), Duration(duration), Use(use) {}

    hop::Vec3 Angle{0, 0, 360};
    float Duration = 2;
    bool Use = false;

    bool Present() const { return _present; }
    void Fields(hop::FieldVisitor& v);

private:
    bool _present = true;
    friend class ItemData;
};

struct MoverData {
    MoverData() = default;
    MoverData(hop::Vec2 targetPos, float duration, bool use) : TargetPos(targetPos), Duration(duration), Use(use) {}

    hop::Vec2 TargetPos;
    float Duration = 2;
    bool Use = false;

    bool Present() const { return _present; }
    void Fields(hop::FieldVisitor& v);

private:
    bool _present = true;
    friend class ItemData;
};

struct ShakerData {
    ShakerData() = default;
    ShakerData(hop::Vec3 vector3, float duration, int32_t vibration, float elasticity, bool use)
        : Vector3(vector3), Duration(duration), Vibration(vibration), Elasticity(elasticity), Use(use) {}

    hop::Vec3 Vector3;
    float Duration = 0;
    int32_t Vibration = 0;
    float Elasticity = 0;
    bool Use = false;

    bool Present() const { return _present; }
    void Fields(hop::FieldVisitor& v);

private:
    bool _present = true;
    friend class ItemData;
};

// One placed item; read-only once made.
class ItemData {
public:
    ItemData() = default;
    ItemData(Levels::PrefabType prefabType, std::string uniqueId, hop::Vec3 position, hop::Quat rotation,
             hop::Vec3 scale, Levels::RotatorData rotatorData, Levels::MoverData moverData,
             Levels::ShakerData shakerData);

    Levels::PrefabType PrefabType() const { return prefabType; }
    const std::string& UniqueId() const { return uniqueId; }
    hop::Vec3 Position() const { return position; }
    hop::Quat Rotation() const { return rotation; }
    hop::Vec3 Scale() const { return scale; }
    const Levels::RotatorData& RotatorData() const { return rotatorData; }
    const Levels::MoverData& MoverData() const { return moverData; }
    const Levels::ShakerData& ShakerData() const { return shakerData; }

    // The level editor places items and chooses which settings records an item carries.
    void SetPosition(hop::Vec3 p) { position = p; }
    void SetRotation(hop::Quat q) { rotation = q; }
    void SetScale(hop::Vec3 s) { scale = s; }
    void SetRecordsPresent(bool rotator, bool mover, bool shaker) {
        rotatorData._present = rotator;
        moverData._present = mover;
        shakerData._present = shaker;
    }

    // Writing visits only the records the item carries.
    void Fields(hop::FieldVisitor& v);

private:
    Levels::PrefabType prefabType = Levels::PrefabType::Undefined;
    std::string uniqueId;
    hop::Vec3 position;
    hop::Quat rotation;
    hop::Vec3 scale = hop::Vec3::One();
    Levels::RotatorData rotatorData;
    Levels::MoverData moverData;
    Levels::ShakerData shakerData;
};

class LevelConfig final : public hop::Asset {
public:
    LevelConfig() = default;
    LevelConfig(std::string id, std::vector<ItemData> itemDataList)
        : Id(std::move(id)), ItemDataList(std::move(itemDataList)) {}

    std::string Id;
    std::shared_ptr<Levels::BackgroundData> backgroundData;
    int32_t IdealNumberShoots = 0;
    std::vector<ItemData> ItemDataList;

    void Fields(hop::FieldVisitor& v) override;
    // Reads the file as any data asset does, and warns about keys no field reads (typos by hand).
    bool LoadFile(const std::string& file, std::string& error) override;
};

}  // namespace Root::Scripts::Levels
