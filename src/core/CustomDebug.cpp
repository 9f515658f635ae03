/*
 * Passes the message on to the engine log at info level.
 */
#include "core/CustomDebug.h"

#include "platform/engine/Log.h"

namespace Root::Scripts {

void CustomDebug::Log(std::string_view message) { hop::Log::Info(message); }

}  // namespace Root::Scripts
