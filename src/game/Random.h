#pragma once

#include <functional>

namespace game {

// A uniform generator of single-precision values in [0, 1), seeded once from the clock.
std::function<float()> clockSeededUniform();

}  // namespace game
