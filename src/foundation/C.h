#pragma once
// Debug-only logging. Utility::C exists only in debug builds (HOPLINE_DEBUG); call it through the
// macros, which vanish with their arguments elsewhere:
//   C_LOG("spawned " + name);   C_LOG_WARNING(text, this);   C_LOG_ERROR(text);

#if HOPLINE_DEBUG
#include <string_view>

#include "platform/engine/Object.h"

namespace Utility {

class C {
public:
    // context names the engine object the line is about; the engine log has no place to show it.
    static void Log(std::string_view message, const hop::Object* context = nullptr);
    static void LogWarning(std::string_view message, const hop::Object* context = nullptr);
    static void LogError(std::string_view message, const hop::Object* context = nullptr);
};

}  // namespace Utility

#define C_LOG(...) ::Utility::C::Log(__VA_ARGS__)
#define C_LOG_WARNING(...) ::Utility::C::LogWarning(__VA_ARGS__)
#define C_LOG_ERROR(...) ::Utility::C::LogError(__VA_ARGS__)
#else
#define C_LOG(...) ((void)0)
#define C_LOG_WARNING(...) ((void)0)
#define C_LOG_ERROR(...) ((void)0)
#endif
