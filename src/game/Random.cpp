#include "game/Random.h"

#include <chrono>
#include <memory>
#include <random>

namespace game {

std::function<float()> clockSeededUniform()
{
    const auto seed = static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count());
    auto engine = std::make_shared<std::mt19937>(seed);
    return [engine] {
        // 24 random bits scaled by 2^-24: every value is exact in a float and below 1.
        return static_cast<float>((*engine)() >> 8) * (1.0f / 16777216.0f);
    };
}

}  // namespace game
