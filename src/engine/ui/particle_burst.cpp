/*
 * Simulates a burst of particles that fly outwards, slow down and fall. Play replaces the whole
 * set with randomised ones, and Update ages and moves them, requesting frames until none is left.
 */
#include "engine/ui/particle_burst.h"

#include <cmath>

#include "engine/core/runtime.h"

namespace engine {

void ParticleBurst::Start() {
    if (playOnStart)
        Play();
}

void ParticleBurst::SetSprite(Sprite sprite) {
    if (sprite == sprite_)
        return;
    sprite_ = std::move(sprite);
    spriteHash_ = HashSprite(sprite_);
    NoteVisualChange();
}

void ParticleBurst::Play() {
    Random& rng = GetRuntime().Rng();
    NoteVisualChange();
    particles_.clear();
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Each particle gets its own slice of the circle and a random place in the first 80% of
        // it, so the ring is uneven but has no large gaps. With 14 particles a slice is about 25.7
        // degrees.
        const float angle = (float(i) + rng.Value() * 0.8f) / float(count) * 6.2831853f;
        const float v = speed * (0.55f + 0.45f * rng.Value());
        p.velocity = {std::cos(angle) * v, std::sin(angle) * v};
        p.size = particleSize * (0.6f + 0.6f * rng.Value());
        p.spin = (rng.Value() - 0.5f) * 720.0f;
        p.life = duration * (0.7f + 0.3f * rng.Value());
        p.color =
            palette.empty() ? Color::White() : palette[size_t(rng.Range(0, int(palette.size())))];
        particles_.push_back(p);
    }
}

void ParticleBurst::Update() {
    if (particles_.empty())
        return;
    const float dt = float(GetRuntime().Clock().deltaTime);
    NoteVisualChange();
    size_t alive = 0;
    for (Particle& p : particles_) {
        p.age += dt;
        if (p.age >= p.life)
            continue;
        p.position += p.velocity * dt;
        p.velocity = p.velocity * (1.0f - 2.5f * dt);  // drag, so sparkles settle
        p.velocity.y -= 300.0f * dt;                   // and fall a little
        p.rotation += p.spin * dt;
        // Survivors move forward over expired particles in the same pass. The write index never
        // passes the one being read, so no unread particle is overwritten.
        particles_[alive++] = p;
    }
    particles_.resize(alive);
    if (alive > 0)
        GetRuntime().RequestFrame();
    if (particles_.empty() && destroyWhenDone)
        Object().Destroy();
}

}  // namespace engine
