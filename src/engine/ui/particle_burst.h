#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/ui/sprite.h"

namespace engine {

// A short burst of sparkles drawn over its object. Particles are in the object's local space.
class ParticleBurst : public Component {
public:
    ParticleBurst() : Component(DrawRole::Particles) {}

    struct Particle {
        Vec2 position;
        Vec2 velocity;
        float size = 0;
        float rotation = 0;
        float spin = 0;
        float age = 0;
        float life = 1;
        Color color = Color::White();
    };

    int count = 14;
    float duration = 0.6f;
    float speed = 420.0f;  // layout units per second
    float particleSize = 26.0f;
    std::vector<Color> palette{Color::Hex(0xffd54a), Color::Hex(0xffffff), Color::Hex(0xff8fb1)};
    // A shape or emoji; a star-like diamond by default.
    const Sprite& sprite = sprite_;
    void SetSprite(Sprite sprite);
    uint64_t SpriteHash() const { return spriteHash_; }
    bool playOnStart = true;
    bool destroyWhenDone = false;

    void Start() override;
    void Update() override;
    // Starts a new burst from the object's origin.
    void Play();
    bool Playing() const { return !particles_.empty(); }
    const std::vector<Particle>& Particles() const { return particles_; }

private:
    std::vector<Particle> particles_;
    Sprite sprite_;
    uint64_t spriteHash_ = HashSprite(Sprite{});
};

}  // namespace engine
