#pragma once
// Reading JSON data into a type's fields (FieldVisitor), for code that never touches JSON itself.

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Fields.h"

namespace hop {

// A key that no field asked for: the JSON pointer of its object ("/" for the top) and the key.
struct UnknownDataKey {
    std::string place;
    std::string key;
};

using FieldsFunction = std::function<void(FieldVisitor&)>;

// Reads the JSON object in file into fields. False, with error "FILE: cannot be read (why)",
// "FILE: line L, column C: what", "FILE: " + notAnObject, or "FILE: place: what" for a field of the
// wrong kind. unknown, when given, is set to the keys that no field asked for, in the object and in
// every object read inside it, in file order.
bool ReadDataFile(const std::string& file, const FieldsFunction& fields, const std::string& notAnObject,
                  std::string& error, std::vector<UnknownDataKey>* unknown = nullptr);

// Reads a stored record, a JSON object text, field by field: a value that cannot be read (of the wrong
// kind, out of range, null, or a whole number written with a fraction) keeps its field's value and adds
// the field's name to badFields. False when the text is not a JSON object, or a list or object in it is
// of the wrong kind.
bool ReadRecordText(const std::string& text, const FieldsFunction& fields, std::vector<std::string>& badFields);

template <HasFields T>
bool ReadDataFile(const std::string& file, T& into, const std::string& notAnObject, std::string& error,
                  std::vector<UnknownDataKey>* unknown = nullptr) {
    return ReadDataFile(
        file, [&](FieldVisitor& v) { into.Fields(v); }, notAnObject, error, unknown);
}
template <HasFields T>
bool ReadRecordText(const std::string& text, T& into, std::vector<std::string>& badFields) {
    return ReadRecordText(
        text, [&](FieldVisitor& v) { into.Fields(v); }, badFields);
}

}  // namespace hop
