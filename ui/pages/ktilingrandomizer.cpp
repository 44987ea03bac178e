#include "ui/pages/ktilingrandomizer.h"

#include <memory>
#include <random>

KRandomSource KTilingRandomizer::MakeDefaultSource() {
  std::random_device device;
  // Shared, so that copies of the returned source continue one sequence instead of repeating it.
  auto engine = std::make_shared<std::mt19937>(device());
  return [engine]() {
    std::uniform_int_distribution<unsigned> draw(0u, 2147483647u);
    return draw(*engine);
  };
}
