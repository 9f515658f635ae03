/*
 * Turns ad types and ad records into the text of trace lines: a type becomes its name as a JSON
 * string, and a record becomes a JSON object that reuses the type's form.
 */
#include "core/Hub.h"

namespace Root::Scripts {

const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::Unknown:
            return "Unknown";
        case AdType::Banner:
            return "Banner";
        case AdType::Interstitial:
            return "Interstitial";
        case AdType::Rewarded:
            return "Rewarded";
    }
    // Reached by a number cast to AdType that matches no enumerator.
    return "Unknown";
}

void TraceArg(std::string& out, AdType type) { hop::AppendJsonString(out, AdTypeName(type)); }

void TraceArg(std::string& out, const AdWatchedData& data) {
    out += "{\"AdType\":";
    TraceArg(out, data.AdType);
    out += ",\"Network\":";
    hop::AppendJsonString(out, data.Network);
    out += ",\"Placement\":";
    hop::AppendJsonString(out, data.Placement);
    out += ",\"Result\":";
    hop::AppendJsonString(out, data.Result);
    out += '}';
}

}  // namespace Root::Scripts
