#pragma once
// Particle effects: an element that carries an emitter shows small pieces (confetti, sparks) that are born
// at an area of the element, fly out, fall under gravity, spin and fade. The scene set-up says what the
// effect looks like (`<particles burst="150" duration="1" .../>` inside the element); the app only plays
// and stops it. Particles live on the frame's time, so the simulated device replays them exactly.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "runtime/ui.h"

namespace quorane {

struct ParticleSettings {
    int burst = 0;              // particles born at once when the effect starts playing
    float rate = 0;             // further particles per second while it plays
    float duration = 0;         // seconds of emission after play(); 0: until stop() (only with a rate)
    float lifetime = 2;         // seconds a particle lives
    float lifetimeJitter = 0.3f;  // fraction of the lifetime that varies from one particle to the next
    float speed = 900;          // pixels per second at birth
    float speedJitter = 0.5f;   // fraction of the speed that varies
    float direction = -90;      // degrees, 0 to the right, -90 up
    float spread = 60;          // degrees around the direction
    float gravity = 1400;       // pixels per second², downwards
    float drag = 0.8f;          // fraction of the velocity lost per second
    float size = 22;            // pixels
    float sizeJitter = 0.4f;
    float spin = 540;           // degrees per second, at most, either way
    float fade = 0.3f;          // the last fraction of a particle's life in which it fades out
    float originX = 0.5f, originY = 0.5f;  // where particles are born, 0..1 of the element's rectangle
    float areaW = 0, areaH = 0;            // the size of the birth area, 0..1 of the element's rectangle
    enum class Shape { Rect, Circle } shape = Shape::Rect;
    std::vector<Color> colors{Color{1, 1, 1, 1}};
    std::size_t maxParticles = 2000;  // a bound on what lives at once, whatever the settings ask
    friend bool operator==(const ParticleSettings&, const ParticleSettings&) = default;
};

struct Particle {
    float x = 0, y = 0;    // canvas pixels relative to the element's rectangle
    float vx = 0, vy = 0;  // pixels per second
    float size = 0;
    float angle = 0;       // degrees
    float spinRate = 0;
    float age = 0, life = 1;
    float stretch = 1;     // width over height of a rectangle piece
    Color color;
    // 1 while young, down to 0 in the fading end of its life.
    float opacity(float fade) const;
};

class ParticleEmitter {
public:
    explicit ParticleEmitter(ParticleSettings settings, std::uint32_t seed = 1);

    // Starts emitting: the burst at once (at the next step), then the rate for the duration.
    void play();
    // Stops emitting; particles already born live out their lives.
    void stop();
    // Stops and removes every particle at once.
    void clear();
    // Playing: emitting, or particles of the last play still alive.
    bool isPlaying() const { return playing_ || !particles_.empty(); }
    bool emitting() const { return playing_; }
    // Particles alive now, and born since the emitter was made.
    std::size_t alive() const { return particles_.size(); }
    std::size_t emitted() const { return emitted_; }

    // Advances the effect by dt seconds over an element of the given size (canvas pixels).
    void step(float dt, float width, float height);

    const std::vector<Particle>& particles() const { return particles_; }
    const ParticleSettings& settings() const { return settings_; }
    // Counts the steps that changed what is drawn (for redraw decisions).
    std::uint64_t generation() const { return generation_; }
    // The element it draws over, marked for drawing whenever its pieces come, move or go.
    void attach(Element* owner) { owner_ = owner; }

private:
    float uniform();  // 0..1
    float jitter(float value, float fraction);
    void spawn(float width, float height);

    ParticleSettings settings_;
    std::uint32_t state_;
    std::vector<Particle> particles_;
    bool playing_ = false;
    bool burstPending_ = false;
    float playedFor_ = 0;
    float owed_ = 0;  // fractional particles the rate owes
    std::size_t emitted_ = 0;
    std::uint64_t generation_ = 0;
    Element* owner_ = nullptr;
};

}  // namespace quorane
