#include "host/runs/run_input.hpp"

#include <algorithm>

namespace dravel {

void RunInput::forget_from(std::uint64_t frame) {
  auto first_forgotten =
      std::find_if(sent_keys_.begin(), sent_keys_.end(), [frame](const SentKey& sent) { return sent.frame >= frame; });
  sent_keys_.erase(first_forgotten, sent_keys_.end());
}

}  // namespace dravel
