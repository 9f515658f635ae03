/*
 * Emits, ages and moves particles on the CPU. OnFrame drives Simulate, which drops dead particles
 * and moves the rest; EmitOver then turns the elapsed time into counts for Spawn, which appends
 * new ones. particles_ and seeds_ match index by index, so both must change together. Size and
 * colour of aged particles wait for Shape, and unshaped_ says how many at the front still need it.
 * After emission ends, playing_ stays set until the list is empty.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/engine/Fields.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Random.h"
#include "platform/engine/Registry.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"

namespace hop {

HOP_REGISTER_COMPONENT(ParticleSystem);

namespace {

// Emission cycles played through in one frame at most (a very short looping cycle skips ahead).
constexpr int kMaxCyclesPerStep = 8;

// Accepts the two ends in either order; equal ends return at once and draw no random number.
float RangeOf(Vec2 r) { return r.x == r.y ? r.x : Random::Range(std::min(r.x, r.y), std::max(r.x, r.y)); }

}  // namespace

void ParticleBurst::Fields(FieldVisitor& v) {
    v("time", time);
    v("count", count);
    v("cycles", cycles);
    v("interval", interval);
}

void ParticleSizeKey::Fields(FieldVisitor& v) {
    v("time", time);
    v("size", size);
}

void ParticleColorKey::Fields(FieldVisitor& v) {
    v("time", time);
    v("color", color);
}

void ParticleSystem::Fields(FieldVisitor& v) {
    if (unshaped_) Shape();  // the keys may change: the live particles keep the look they had
    v("duration", duration);
    v("looping", looping);
    v("playOnAwake", playOnAwake);
    v("startDelay", startDelay);
    v("lifetime", lifetime);
    v("startSpeed", startSpeed);
    v("startSize", startSize);
    v("startRotation", startRotation);
    v("rotationSpeed", rotationSpeed);
    v("startColor", startColor);
    v("sizeOverLife", sizeOverLife);
    v("colorOverLife", colorOverLife);
    v("gravity", gravity);
    v("rateOverTime", rateOverTime);
    v("bursts", bursts);
    v("shape", shape);
    v("angle", angle);
    v("radius", radius);
    v("maxParticles", maxParticles);
    v("simulationSpace", simulationSpace);
    v("sprite", sprite);
    v("sortingOrder", sortingOrder);
    v("overUI", overUI);
}

void ParticleSystem::OnCreated() {
    Reserve();
    if (playOnAwake) Play();
}

void ParticleSystem::OnFrame() { Simulate(Time::DeltaTime()); }

// Only grows. Spawn caps the count at maxParticles, so its push_backs do not reallocate; a
// negative maximum counts as 0.
void ParticleSystem::Reserve() {
    const size_t n = static_cast<size_t>(std::max(maxParticles, 0));
    if (particles_.capacity() < n) particles_.reserve(n);
    if (seeds_.capacity() < n) seeds_.reserve(n);
}

// Restarts the clock, delay and burst counts but keeps particles still alive from an earlier run.
void ParticleSystem::Play() {
    if (emitting_) return;
    Reserve();
    playing_ = emitting_ = true;
    time_ = 0;
    delayLeft_ = std::max(startDelay, 0.0f);
    rateCarry_ = 0;
    burstCycles_.assign(bursts.size(), 0);
}

void ParticleSystem::Stop(ParticleStop how) {
    emitting_ = false;
    if (how == ParticleStop::StopEmittingAndClear) Clear();
    if (particles_.empty()) playing_ = false;
}

void ParticleSystem::Clear() {
    particles_.clear();
    // Shape would index past the emptied lists if this count stayed.
    unshaped_ = 0;
    seeds_.clear();
    if (!emitting_) playing_ = false;
}

void ParticleSystem::Emit(int32_t count) {
    Spawn(count);
    if (!particles_.empty()) playing_ = true;
}

// Interpolates between keys, which must be in ascending time, and holds the end values outside
// them. With keys (0, 1) and (0.5, 3), f = 0.25 gives 2 and f = 0.8 gives 3.
float ParticleSystem::SizeAt(float f) const {
    if (sizeOverLife.empty()) return 1;
    if (f <= sizeOverLife.front().time) return sizeOverLife.front().size;
    for (size_t i = 1; i < sizeOverLife.size(); ++i) {
        const ParticleSizeKey &a = sizeOverLife[i - 1], &b = sizeOverLife[i];
        if (f <= b.time)
            return b.time > a.time ? Mathf::LerpUnclamped(a.size, b.size, (f - a.time) / (b.time - a.time)) : b.size;
    }
    return sizeOverLife.back().size;
}

// Multiplies the stored start values, not the current ones, so repeated calls do not compound.
// Simulate removes particles that reach their lifetime and Spawn keeps lifetime above zero, so f
// stays below 1.
void ParticleSystem::Shape() const {
    for (size_t i = 0; i < unshaped_; ++i) {
        Particle& p = particles_[i];
        const Seed& s = seeds_[i];
        const float f = p.age / p.lifetime;
        p.size = s.size * SizeAt(f);
        p.color = s.color * ColorAt(f);
    }
    unshaped_ = 0;
}

Color ParticleSystem::ColorAt(float f) const {
    if (colorOverLife.empty()) return Color::White();
    if (f <= colorOverLife.front().time) return colorOverLife.front().color;
    for (size_t i = 1; i < colorOverLife.size(); ++i) {
        const ParticleColorKey &a = colorOverLife[i - 1], &b = colorOverLife[i];
        if (f <= b.time)
            return b.time > a.time ? Color::Lerp(a.color, b.color, (f - a.time) / (b.time - a.time)) : b.color;
    }
    return colorOverLife.back().color;
}

void ParticleSystem::Spawn(int32_t count) {
    Reserve();
    const int32_t room = std::max(maxParticles, 0) - static_cast<int32_t>(particles_.size());
    count = std::min(count, room);
    if (count <= 0) return;
    const Transform& t = GetTransform();
    const bool world = simulationSpace == SimulationSpace::World;
    const float half = std::clamp(angle, 0.0f, 180.0f) * kDeg2Rad;
    for (int32_t i = 0; i < count; ++i) {
        Vec3 dir, offset;
        switch (shape) {
            case ParticleShape::Cone: {
                // Drawing the cosine evenly, not the angle, spreads directions evenly over the
                // cone's cap instead of crowding them at the axis.
                float cosT = Mathf::LerpUnclamped(std::cos(half), 1.0f, Random::Value());
                float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
                float phi = Random::Value() * 2 * kPi;
                dir = {sinT * std::cos(phi), cosT, sinT * std::sin(phi)};
                // The square root makes positions even over the disc's area; a plain random radius
                // would crowd the centre. Sphere takes a cube root for the same reason, by volume.
                float r = radius * std::sqrt(Random::Value()), a = Random::Value() * 2 * kPi;
                offset = {r * std::cos(a), 0, r * std::sin(a)};
                break;
            }
            case ParticleShape::Fan: {
                float th = Random::Range(-half, half);
                dir = {-std::sin(th), std::cos(th), 0};
                offset = {Random::Range(-radius, radius), 0, 0};
                break;
            }
            case ParticleShape::Circle: {
                float a = Random::Value() * 2 * kPi;
                dir = {std::cos(a), std::sin(a), 0};
                offset = dir * (radius * std::sqrt(Random::Value()));
                break;
            }
            case ParticleShape::Sphere: {
                float z = Random::Range(-1.0f, 1.0f), a = Random::Value() * 2 * kPi;
                float s = std::sqrt(std::max(0.0f, 1 - z * z));
                dir = {s * std::cos(a), s * std::sin(a), z};
                offset = dir * (radius * std::cbrt(Random::Value()));
                break;
            }
        }
        Vec3 velocity = dir * RangeOf(startSpeed);
        Particle p{};
        if (world) {
            // World particles are transformed once, here, so later moves of the emitter leave them
            // alone; s_place shifts only the point, not the velocity.
            Vec3 at = t.TransformPoint(offset);
            p.position = s_place ? s_place(GetGameObject(), at) : at;
        } else {
            p.position = offset;
        }
        p.velocity = world ? t.TransformDirection(velocity) : velocity;
        p.lifetime = std::max(RangeOf(lifetime), 1e-3f);
        p.rotation = RangeOf(startRotation);
        Seed s{RangeOf(startSize), startColor, RangeOf(rotationSpeed)};
        // Done here because unshaped_ does not count particles appended after the ageing pass.
        p.size = s.size * SizeAt(0);
        p.color = s.color * ColorAt(0);
        particles_.push_back(p);
        seeds_.push_back(s);
    }
}

void ParticleSystem::EmitOver(float dt) {
    if (delayLeft_ > 0) {
        delayLeft_ -= dt;
        if (delayLeft_ > 0) return;
        // What is left of the step after the delay goes to emission: 0.1 s of delay and dt 0.25
        // leave 0.15.
        dt = -delayLeft_;
        delayLeft_ = 0;
    }
    if (burstCycles_.size() != bursts.size()) burstCycles_.resize(bursts.size(), 0);
    const float cycle = std::max(duration, 1e-3f);
    // Each pass runs to the end of dt or of the cycle, whichever is nearer. Looping over 1 s with
    // time_ 0.75 and dt 0.5, the first pass covers 0.25 and the second leaves time_ at 0.25.
    for (int pass = 0; emitting_ && pass < kMaxCyclesPerStep; ++pass) {
        const float step = std::min(dt, cycle - time_);
        const float end = time_ + step;
        // The fraction is carried over: at 10 a second and steps of 0.25 s, 2.5 spawns 2 and keeps
        // 0.5, and the next step spawns 3.
        rateCarry_ += std::max(rateOverTime, 0.0f) * step;
        const auto byRate = static_cast<int32_t>(rateCarry_);
        rateCarry_ -= static_cast<float>(byRate);
        Spawn(byRate);
        for (size_t b = 0; b < bursts.size(); ++b) {
            const ParticleBurst& burst = bursts[b];
            // Fires every shot due by end, so a long step catches up: time 0.5, cycles 3 and
            // interval 0.1 fire at about 0.5, 0.6 and 0.7. A shot counts as fired even when Spawn
            // has no room for it.
            while (burstCycles_[b] < std::max(burst.cycles, 1) &&
                   burst.time + static_cast<float>(burstCycles_[b]) * burst.interval <= end) {
                ++burstCycles_[b];
                Spawn(burst.count);
            }
        }
        time_ = end;
        dt -= step;
        if (time_ < cycle) break;
        if (looping) {
            time_ = 0;
            std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
            if (dt <= 0) break;
        } else {
            time_ = cycle;
            emitting_ = false;
        }
    }
}

void ParticleSystem::EmitDue() {
    if (!emitting_) return;
    // A zero step adds nothing by rate but fires the bursts due at time_; their counts keep the
    // next Simulate from firing them again.
    EmitOver(0);
    if (!particles_.empty()) playing_ = true;
}

void ParticleSystem::Simulate(float dt) {
    if (!playing_ || dt <= 0) return;
    // Local particles need gravity in the emitter's axes, worked out anew each call so that it
    // still pulls world-down when the emitter turns.
    const Vec3 g =
        simulationSpace == SimulationSpace::World ? gravity : GetTransform().InverseTransformDirection(gravity);
    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // Order does not matter to the drawer: the last one takes the place.
            particles_[i] = particles_.back();
            particles_.pop_back();
            seeds_[i] = seeds_.back();
            seeds_.pop_back();
            // i stays put, so the particle moved into the gap is aged in this pass too.
            continue;
        }
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.rotation += seeds_[i].rotationSpeed * dt;
        ++i;
    }
    unshaped_ = particles_.size();
    if (emitting_) EmitOver(dt);
    if (!emitting_ && particles_.empty()) playing_ = false;
}

}  // namespace hop
