/*
 * Hands targetFrameRate, 60 unless the component's fields set another, to the engine once, when
 * the component is created.
 */
#include "core/Framerate.h"

#include "platform/engine/Fields.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"

namespace Root::Scripts {

HOP_REGISTER_COMPONENT(Framerate);

void Framerate::Fields(hop::FieldVisitor& v) { v("targetFrameRate", targetFrameRate); }

void Framerate::OnCreated() { hop::Time::SetTargetFrameRate(targetFrameRate); }

}  // namespace Root::Scripts
