#pragma once

#include <cstdint>

#include "platform/virtual_time.hpp"

namespace dravel {

// Turns the sound devices' analog levels over virtual time into host PCM.
class AudioPath {
 public:
  void reset();
};

}  // namespace dravel
