/*
 * Simulates one emitter's pieces from birth to removal. play() only arms the state; the work
 * happens in step(), which ages and moves the living, drops the expired, then calls spawn() for
 * the burst and the rate. Random values come from one seeded state, so the order of uniform()
 * calls is part of the result: adding or reordering one changes every later piece.
 */
#include "runtime/particles.h"

#include <algorithm>
#include <cmath>

namespace quorane {
namespace {
constexpr float kDegrees = 3.14159265358979f / 180.f;
}

float Particle::opacity(float fade) const {
    if (fade <= 0 || life <= 0) return age < life ? 1.f : 0.f;
    // With life 2 and fade 0.3 the fade takes 0.6 s: age 1.7 gives 0.5, and younger ages exceed 1
    // and are clamped.
    const float left = (life - age) / (life * fade);
    return std::clamp(left, 0.f, 1.f);
}

// A zero seed is replaced because xorshift never leaves zero.
ParticleEmitter::ParticleEmitter(ParticleSettings settings, std::uint32_t seed)
    : settings_(std::move(settings)), state_(seed ? seed : 0x9e3779b9u) {
    // spawn() indexes colors by size() - 1, which would wrap on an empty list.
    if (settings_.colors.empty()) settings_.colors.push_back(Color{1, 1, 1, 1});
}

void ParticleEmitter::play() {
    playing_ = true;
    burstPending_ = settings_.burst > 0;
    playedFor_ = 0;
    owed_ = 0;
    ++generation_;
}

void ParticleEmitter::stop() {
    if (!playing_) return;
    playing_ = false;
    burstPending_ = false;
    ++generation_;
}

void ParticleEmitter::clear() {
    stop();
    if (!particles_.empty()) {
        // stop() counts nothing once emission has ended, so removing leftover pieces needs its own
        // count.
        ++generation_;
        if (owner_) owner_->mark(Change::Paint);
    }
    particles_.clear();
}

// xorshift32: small, fast and the same on every device.
float ParticleEmitter::uniform() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return float(state_ >> 8) / float(1u << 24);
}

float ParticleEmitter::jitter(float value, float fraction) {
    return value * (1.f + fraction * (2.f * uniform() - 1.f));
}

void ParticleEmitter::spawn(float width, float height) {
    // At the cap a birth is dropped, not postponed: step() still deducts it from owed_.
    if (particles_.size() >= settings_.maxParticles) return;
    const ParticleSettings& s = settings_;
    Particle p;
    p.x = width * (s.originX + s.areaW * (uniform() - 0.5f));
    p.y = height * (s.originY + s.areaH * (uniform() - 0.5f));
    const float angle = (s.direction + s.spread * (uniform() - 0.5f)) * kDegrees;
    const float speed = std::max(0.f, jitter(s.speed, s.speedJitter));
    p.vx = std::cos(angle) * speed;
    p.vy = std::sin(angle) * speed;
    p.size = std::max(1.f, jitter(s.size, s.sizeJitter));
    p.angle = 360.f * uniform();
    p.spinRate = s.spin * (2.f * uniform() - 1.f);
    p.life = std::max(0.05f, jitter(s.lifetime, s.lifetimeJitter));
    p.stretch = s.shape == ParticleSettings::Shape::Rect ? 0.5f + uniform() : 1.f;
    p.color = s.colors[std::min(s.colors.size() - 1, std::size_t(uniform() * float(s.colors.size())))];
    particles_.push_back(p);
    ++emitted_;
}

void ParticleEmitter::step(float dt, float width, float height) {
    if (!isPlaying() || dt < 0) return;
    if (owner_) owner_->mark(Change::Paint);  // its pieces move, come or go
    // Ageing and motion of the living first; the newly born start from their birth place.
    const float keep = std::max(0.f, 1.f - settings_.drag * dt);
    for (Particle& p : particles_) {
        p.age += dt;
        p.vy += settings_.gravity * dt;
        p.vx *= keep;
        p.vy *= keep;
        p.x += p.vx * dt;
        p.y += p.vy * dt;
        p.angle += p.spinRate * dt;
    }
    std::erase_if(particles_, [](const Particle& p) { return p.age >= p.life; });

    if (playing_) {
        if (burstPending_) {
            burstPending_ = false;
            for (int i = 0; i < settings_.burst; ++i) spawn(width, height);
        }
        float emitFor = dt;
        // The last step emits only for the time left in the duration.
        if (settings_.duration > 0) emitFor = std::max(0.f, std::min(dt, settings_.duration - playedFor_));
        playedFor_ += dt;
        owed_ += settings_.rate * emitFor;
        // The fraction carries over: 1.5 owed births one now and leaves 0.5 for the next step.
        for (; owed_ >= 1.f; owed_ -= 1.f) spawn(width, height);
        if (settings_.duration > 0 ? playedFor_ >= settings_.duration : settings_.rate <= 0) {
            playing_ = false;
            owed_ = 0;
        }
    }
    ++generation_;
}

}  // namespace quorane
