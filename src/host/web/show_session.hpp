#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/web/page_host.hpp"
#include "platform/machine.hpp"

namespace dravel {

// One run of the demo for the page: the virtual PC with the page as its front end,
// the data files in /data of the page's file system.
class ShowSession {
 public:
  struct End {
    int status = 0;
    std::string message;  // empty after a normal end
  };

  // What the program waits for at a key wait: the dialogue's two questions.
  enum class Question { none, device, rate };

  ShowSession();

  // Runs the program from DOS's start to its end. It stops for the page at every
  // retrace and key wait (returning to the page, which resumes it from there).
  void run();

  // The dialogue's question while the BIOS waits for a key on the text screen.
  Question question() const;

  PageHost& host() { return host_; }
  Machine& machine() { return *pc_; }
  const std::optional<End>& end() const { return end_; }

 private:
  // The one function the build lets catch, by its mangled name (so never inlined):
  // the program's ends are exceptions, and catching costs speed wherever allowed.
  [[gnu::noinline]] End run_program();

  PageHost host_;
  std::unique_ptr<Machine> pc_;
  std::optional<End> end_;
};

}  // namespace dravel
