#include "levels/LevelConfig.h"

#include <initializer_list>
#include <string_view>

#include "levels/BackgroundData.h"
#include "platform/engine/Json.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"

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

namespace {

// Unknown keys are usually a typo or two; a file full of them gets a few lines and a count.
constexpr int kUnknownKeyLines = 20;

void WarnUnknown(const hop::Json& node, std::string_view file, const std::string& place,
                 std::initializer_list<std::string_view> known, int& warned) {
    if (!node.is_object()) return;
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool found = false;
        for (std::string_view k : known) found = found || it.key() == k;
        if (!found && warned++ < kUnknownKeyLines)
            hop::Log::Warning(std::string(file) + ": " + (place.empty() ? "/" : place) + ": unknown key \"" + it.key() +
                              "\" ignored");
    }
}

}  // namespace

bool LevelConfig::LoadFile(const std::string& file, std::string& error) {
    std::string text, why;
    if (hop::ReadFile(file, text, why) != hop::ReadResult::Ok) {
        error = file + ": cannot be read (" + why + ")";
        return false;
    }
    hop::Json j;
    std::string perr;
    if (!hop::ParseJson(text, j, perr)) {
        error = file + ": " + perr;
        return false;
    }
    if (!j.is_object()) {
        error = file + ": expected a level description { \"ItemDataList\": [ ... ] }";
        return false;
    }
    try {
        hop::JsonReader r(j, file);
        Fields(r);
    } catch (const hop::DataError& e) {
        error = e.what();
        return false;
    }
    int warned = 0;
    WarnUnknown(j, file, "", {"Id", "backgroundData", "IdealNumberShoots", "ItemDataList"}, warned);
    if (auto list = j.find("ItemDataList"); list != j.end() && list->is_array()) {
        for (size_t i = 0; i < list->size(); ++i) {
            const hop::Json& item = (*list)[i];
            std::string place = "/ItemDataList/" + std::to_string(i);
            WarnUnknown(
                item, file, place,
                {"prefabType", "uniqueId", "position", "rotation", "scale", "rotatorData", "moverData", "shakerData"},
                warned);
            if (!item.is_object()) continue;
            if (auto r = item.find("rotatorData"); r != item.end())
                WarnUnknown(*r, file, place + "/rotatorData", {"Angle", "Duration", "Use"}, warned);
            if (auto m = item.find("moverData"); m != item.end())
                WarnUnknown(*m, file, place + "/moverData", {"TargetPos", "Duration", "Use"}, warned);
            if (auto s = item.find("shakerData"); s != item.end())
                WarnUnknown(*s, file, place + "/shakerData", {"Vector3", "Duration", "Vibration", "Elasticity", "Use"},
                            warned);
        }
    }
    if (warned > kUnknownKeyLines)
        hop::Log::Warning(std::string(file) + ": " + std::to_string(warned - kUnknownKeyLines) +
                          " more unknown keys ignored");
    return true;
}

}  // namespace Root::Scripts::Levels
