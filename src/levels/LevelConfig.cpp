/*
 * Carries a level description between its data file and memory, with one set of Fields methods
 * serving both reading and writing. LevelConfig visits its items, and each item visits its
 * rotator, mover and shaker records. Each record keeps a mark of whether the description carried
 * it, which decides whether saving writes it again. Loading fails on what the reader refuses,
 * while unknown keys cost just a warning.
 */
#include "levels/LevelConfig.h"

#include "levels/BackgroundData.h"
#include "platform/engine/DataRead.h"
#include "platform/engine/Log.h"

namespace Root::Scripts::Levels {

void RotatorData::Fields(hop::FieldVisitor& v) {
    _present = true;
    v("Angle", Angle);
    v("Duration", Duration);
    v("Use", Use);
}

void MoverData::Fields(hop::FieldVisitor& v) {
    _present = true;
    v("TargetPos", TargetPos);
    v("Duration", Duration);
    v("Use", Use);
}

void ShakerData::Fields(hop::FieldVisitor& v) {
    _present = true;
    v("Vector3", Vector3);
    v("Duration", Duration);
    v("Vibration", Vibration);
    v("Elasticity", Elasticity);
    v("Use", Use);
}

// The records bring their own present mark, which starts out true, so an item made from freshly
// built records writes all three until SetRecordsPresent says otherwise.
ItemData::ItemData(Levels::PrefabType prefabType_, std::string uniqueId_, hop::Vec3 position_, hop::Quat rotation_,
                   hop::Vec3 scale_, Levels::RotatorData rotatorData_, Levels::MoverData moverData_,
                   Levels::ShakerData shakerData_)
    : prefabType(prefabType_),
      uniqueId(std::move(uniqueId_)),
      position(position_),
      rotation(rotation_),
      scale(scale_),
      rotatorData(rotatorData_),
      moverData(moverData_),
      shakerData(shakerData_) {}

void ItemData::Fields(hop::FieldVisitor& v) {
    // A record left out of the file reads as absent; its Fields marks it present when it is there.
    if (v.Loading()) rotatorData._present = moverData._present = shakerData._present = false;
    v("prefabType", prefabType);
    v("uniqueId", uniqueId);
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
    // A load offers all three records, because what the file holds is not known until the visitor
    // looks; a save asks the marks instead.
    const bool loading = v.Loading();
    if (loading || rotatorData.Present()) v("rotatorData", rotatorData);
    if (loading || moverData.Present()) v("moverData", moverData);
    if (loading || shakerData.Present()) v("shakerData", shakerData);
}

void LevelConfig::Fields(hop::FieldVisitor& v) {
    v("Id", Id);
    v("backgroundData", backgroundData);
    v("IdealNumberShoots", IdealNumberShoots);
    v("ItemDataList", ItemDataList);
}

// Unknown keys are usually a typo or two; a file full of them gets a few lines and a count.
constexpr size_t kUnknownKeyLines = 20;

bool LevelConfig::LoadFile(const std::string& file, std::string& error) {
    std::vector<hop::UnknownDataKey> unknown;
    if (!hop::ReadDataFile(file, *this, "expected a level description { \"ItemDataList\": [ ... ] }", error, &unknown))
        return false;
    // With 23 unknown keys this logs 20 lines and the next warning counts the remaining 3; the
    // load still succeeds.
    for (size_t i = 0; i < unknown.size() && i < kUnknownKeyLines; ++i)
        hop::Log::Warning(file + ": " + unknown[i].place + ": unknown key \"" + unknown[i].key + "\" ignored");
    if (unknown.size() > kUnknownKeyLines)
        hop::Log::Warning(file + ": " + std::to_string(unknown.size() - kUnknownKeyLines) +
                          " more unknown keys ignored");
    return true;
}

}  // namespace Root::Scripts::Levels
