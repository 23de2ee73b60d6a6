#pragma once

// A port trace as every machine makes it, with its shortcuts or without: each
// access but the reads that repeat the one just before (the same port read again
// with no other access between), which are the reads an idle skip may leave out.
// What such a loop saw shows in its first read and in the time of the access that
// follows it.

#include <cstddef>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine.hpp"

namespace dravel::testing {

class LoopTrace {
 public:
  void add(const std::vector<PortAccess>& trace) {
    for (const PortAccess& access : trace) {
      const bool repeat = !access.write && last_ && !last_->write && last_->port == access.port &&
                          last_->in_interrupt == access.in_interrupt;
      last_ = access;
      if (!repeat) accesses_.push_back(access);
    }
  }
  const std::vector<PortAccess>& accesses() const { return accesses_; }

 private:
  std::optional<PortAccess> last_;
  std::vector<PortAccess> accesses_;
};

// Where two traces part, in words; empty when they are the same.
inline std::string first_difference(const std::vector<PortAccess>& a, const std::vector<PortAccess>& b) {
  const auto text = [](const std::vector<PortAccess>& trace, std::size_t i) {
    if (i >= trace.size()) return std::string("the end");
    const PortAccess& p = trace[i];
    char line[100];
    std::snprintf(line, sizeof line, "%s %04X %02X at tick %llu%s", p.write ? "out" : "in", p.port, p.value,
                  static_cast<unsigned long long>(p.time), p.in_interrupt ? " in a handler" : "");
    return std::string(line);
  };
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
    if (i >= a.size() || i >= b.size() || !(a[i] == b[i]))
      return "access " + std::to_string(i) + ": " + text(a, i) + " against " + text(b, i);
  return {};
}

}  // namespace dravel::testing
