#pragma once
// ParticleSystem: a component that emits and simulates particles, headless; the render layer draws
// Particles() with `sprite` in `sortingOrder`.
//
// Emission runs for `duration` seconds (again and again when `looping`), at `rateOverTime` particles
// a second plus `bursts` at given times. Each particle starts from the emitter's shape with a random
// lifetime, speed, size, rotation and rotation speed from the (min, max) ranges, falls with `gravity`
// and takes its size and colour over life from the keys (multipliers of its start values).
// Storage is fixed at `maxParticles`: a running system allocates nothing per frame.
//
// IsPlaying() is true from Play() until emission has ended (non-looping duration over, or Stop) and
// the last particle has died; an effect that has finished reads as not playing.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/EnumNames.h"
#include "platform/engine/Math.h"
#include "platform/particles/ParticleMemory.h"

namespace hop {

class FieldVisitor;

struct Particle {
    Vec3 position;  // in the emitter's space: world, or the emitter object's local space
    Vec3 velocity;  // units per second, same space
    float size;
    Color color;
    float rotation;  // degrees about the view axis
    float age;       // seconds lived
    float lifetime;  // seconds it lives in all
};

enum class ParticleShape : int32_t {
    Cone,    // 3D: directions within `angle` degrees of local +y, from a disc of `radius` across it
    Fan,     // 2D: directions within `angle` degrees of local +y in the x-y plane, from a line of half-width `radius`
             // along x
    Circle,  // 2D: outward in every direction of the x-y plane, from within `radius`
    Sphere,  // 3D: outward in every direction, from within `radius`
};

constexpr const char* kParticleShapeNames[] = {"Cone", "Fan", "Circle", "Sphere"};
static_assert(NamesEveryValue(kParticleShapeNames, ParticleShape::Sphere));
constexpr std::span<const char* const> EnumNames(ParticleShape) { return kParticleShapeNames; }

enum class SimulationSpace : int32_t {
    Local,  // particles move with the emitter object
    World,  // particles stay where they were emitted
};

constexpr const char* kSimulationSpaceNames[] = {"Local", "World"};
static_assert(NamesEveryValue(kSimulationSpaceNames, SimulationSpace::World));
constexpr std::span<const char* const> EnumNames(SimulationSpace) { return kSimulationSpaceNames; }

enum class ParticleStop : int32_t {
    StopEmitting,          // alive particles live out their lifetime
    StopEmittingAndClear,  // and are removed at once
};

struct ParticleBurst {
    float time = 0;          // seconds into each emission cycle
    int32_t count = 10;      // particles per burst
    int32_t cycles = 1;      // bursts in a row
    float interval = 0.01f;  // seconds between them
    void Fields(FieldVisitor& v);
};

struct ParticleSizeKey {
    float time = 0;  // fraction of the particle's life, 0..1
    float size = 1;  // multiplier of its start size
    void Fields(FieldVisitor& v);
};

struct ParticleColorKey {
    float time = 0;  // fraction of the particle's life, 0..1
    Color color;     // multiplier of its start colour
    void Fields(FieldVisitor& v);
};

class ParticleSystem : public Component {
public:
    HOP_COMPONENT(ParticleSystem)
    // Settings (template data). Ranges are (min, max).
    float duration = 1;  // seconds of one emission cycle
    bool looping = false;
    bool playOnAwake = true;  // plays as soon as it exists on an active object
    float startDelay = 0;     // seconds from Play to the first emission
    Vec2 lifetime{1, 1};      // seconds
    Vec2 startSpeed{2, 2};    // units per second
    Vec2 startSize{0.2f, 0.2f};
    Vec2 startRotation{0, 0};  // degrees
    Vec2 rotationSpeed{0, 0};  // degrees per second
    Color startColor;
    std::vector<ParticleSizeKey> sizeOverLife;    // none: constant
    std::vector<ParticleColorKey> colorOverLife;  // none: constant
    Vec3 gravity{0, 0, 0};                        // world units per second squared
    float rateOverTime = 10;                      // particles per second
    std::vector<ParticleBurst> bursts;
    ParticleShape shape = ParticleShape::Cone;
    float angle = 25;  // degrees
    float radius = 0;  // units
    int32_t maxParticles = 1000;
    SimulationSpace simulationSpace = SimulationSpace::Local;
    // For the drawer: "circle", "square", "star" or a texture asset path, and the draw order.
    std::string sprite = "circle";
    int32_t sortingOrder = 0;
    // Over the UI: drawn after every canvas (effects played at UI elements) instead of in the world.
    bool overUI = false;

    void Fields(FieldVisitor& v) override;

    // Starts emitting from the beginning of the cycle; does nothing while already emitting.
    void Play();
    void Stop(ParticleStop how = ParticleStop::StopEmitting);
    // Removes the alive particles; emission goes on.
    void Clear();
    // Emits count particles now (within maxParticles), playing or not.
    void Emit(int32_t count);
    // Advances emission and particles by dt seconds; the component does this every frame.
    void Simulate(float dt);
    // Emits what is due at the current playback time without advancing it (the bursts at time 0 just
    // after Play). A system created during a physics step runs its first frame only in the next
    // frame; placed and primed like this, its first particles are drawn in the frame it started.
    void EmitDue();

    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Seconds into the current emission cycle.
    float PlaybackTime() const { return time_; }
    int32_t ParticleCount() const { return static_cast<int32_t>(particles_.size()); }
    // Sizes and colours over life are worked out when read (nothing headless reads them).
    using ParticleList = std::vector<Particle, ParticleAllocator<Particle>>;
    const ParticleList& Particles() const {
        if (unshaped_) Shape();
        return particles_;
    }

    // Where world-space particles start, from the emitter's world point (unchanged by default). The
    // drawing installs one that returns where the emitter is drawn: a trail behind a body drawn between
    // physics steps then starts at the body as seen, not up to a step ahead of it.
    using EmitterPlacement = Vec3 (*)(const GameObject* emitter, Vec3 world);
    static void SetEmitterPlacement(EmitterPlacement place) { s_place = place; }

    void OnCreated() override;
    void OnFrame() override;

private:
    struct Seed {
        float size;
        Color color;
        float rotationSpeed;
    };
    void Reserve();
    void Spawn(int32_t count);
    void EmitOver(float dt);
    float SizeAt(float f) const;
    Color ColorAt(float f) const;
    // Gives the first unshaped_ particles the size and colour of their age.
    void Shape() const;

    static inline EmitterPlacement s_place = nullptr;
    mutable ParticleList particles_;
    std::vector<Seed, ParticleAllocator<Seed>> seeds_;
    // The first particles, aged by the last Simulate, whose size and colour are not yet worked out
    // (those spawned since have theirs).
    mutable size_t unshaped_ = 0;
    std::vector<int32_t> burstCycles_;  // bursts fired in the current cycle, per entry of `bursts`
    float time_ = 0;
    float delayLeft_ = 0;
    float rateCarry_ = 0;
    bool playing_ = false;
    bool emitting_ = false;
};

}  // namespace hop
