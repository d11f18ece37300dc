#pragma once

namespace engine {

enum class Ease { Linear, OutQuad, InOutQuad, OutBack };

// Maps linear progress t in [0, 1] to eased progress; OutBack overshoots a little past 1.
float Evaluate(Ease ease, float t);

}  // namespace engine
