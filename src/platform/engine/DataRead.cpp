#include "platform/engine/DataRead.h"

#include "platform/engine/Json.h"

namespace hop {

bool ReadDataFile(const std::string& file, const FieldsFunction& fields, const std::string& notAnObject,
                  std::string& error, std::vector<UnknownDataKey>* unknown) {
    JsonDoc j;
    if (!LoadJsonFile(file, j, error)) return false;
    if (!j.Root().IsObject()) {
        error = file + ": " + notAnObject;
        return false;
    }
    try {
        JsonReader r(j.Root(), file);
        if (unknown) r.TrackUnknownKeys();
        fields(r);
        if (unknown) *unknown = r.UnknownKeysFound();
    } catch (const DataError& e) {
        error = e.what();
        return false;
    }
    return true;
}

bool ReadRecordText(const std::string& text, const FieldsFunction& fields, std::vector<std::string>& badFields) {
    if (text.empty()) return false;  // no record yet (a fresh store): nothing to parse
    JsonDoc j;
    std::string error;
    if (!ParseJson(text, j, error) || !j.Root().IsObject()) return false;
    JsonReader r(j.Root(), "record");
    r.ReadFieldByField(&badFields);
    try {
        fields(r);
    } catch (const DataError&) {
        // Only single values are read field by field; a list or object of the wrong kind is not.
        return false;
    }
    return true;
}

}  // namespace hop
