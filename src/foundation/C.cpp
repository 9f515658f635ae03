/*
 * Forwards each message to the engine log at its level, ignoring the context object; debug builds
 * alone compile it.
 */
#include "foundation/C.h"

#if HOPLINE_DEBUG
#include "platform/engine/Log.h"

namespace Utility {

void C::Log(std::string_view message, const hop::Object*) { hop::Log::Info(message); }
void C::LogWarning(std::string_view message, const hop::Object*) { hop::Log::Warning(message); }
void C::LogError(std::string_view message, const hop::Object*) { hop::Log::Error(message); }

}  // namespace Utility
#endif
