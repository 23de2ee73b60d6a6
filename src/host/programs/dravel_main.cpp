// dravel: the demo on the virtual PC, in a window with sound or headless.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/capture.hpp"
#include "host/capture/trace_event_file.hpp"
#include "host/programs/data_directory.hpp"
#include "host/programs/options.hpp"
#include "host/runs/exit_status.hpp"
#include "host/runs/headless_host.hpp"
#include "host/runs/pc_keys.hpp"
#include "host/runs/stop_signals.hpp"
#include "host/runs/tracing_host.hpp"
#include "host/terminal/terminal.hpp"
#include "host/terminal/terminal_console.hpp"
#include "platform/audio_path.hpp"
#include "platform/machine.hpp"
#include "show/entry_point.hpp"
#ifdef DRAVEL_WINDOW
#include "host/runs/seekable_run.hpp"
#include "host/window/window_host.hpp"
#endif

namespace dravel {
namespace {

struct RunEnd {
  int status = 0;
  std::string message;  // for stderr, after the terminal is back
};

// The program as DOS runs it, until it ends one way or another.
RunEnd run_program(Machine& pc) {
  try {
    dravel_entry_point(pc);
    return {front_end_failure_status, "dravel: the program returned without ending through DOS"};
  } catch (const ProgramTerminated& end) {
    return {end.status, {}};
  } catch (const RunStopped& stopped) {
    return {exit_status_of(stopped), stopped.reason.empty() ? std::string() : "dravel: " + stopped.reason};
  } catch (const std::exception& e) {
    return {front_end_failure_status, std::string("dravel: fatal error: ") + e.what()};
  }
}

// A run that failed before the show appeared (a data file missing, too little
// memory, input ended in the dialogue) made no file worth having: it leaves none,
// and the files it would have replaced stay as they were. A run stopped by a
// signal (a status above 128) or by Esc keeps what it recorded.
bool failed_before_the_show(int status, const Capture& capture) {
  return status != 0 && status < 128 && !capture.show_appeared();
}

MachineConfig machine_config(const Options& options, const std::filesystem::path& data_directory) {
  MachineConfig config;
  config.lpt1_port = options.lpt1_port;
  config.lpt2_port = options.lpt2_port;
  config.sound_blaster_base = options.sound_blaster_base;
  config.data_directory = data_directory;
  config.memory_kib = options.memory_kib;
  return config;
}

void start_machine(Machine& pc, const Options& options, bool audio) {
  pc.audio.enable(audio);
  if (options.esc_at_frame) press_esc_at_frame(pc, *options.esc_at_frame);
}

int run(const Options& options) {
  if (options.data_directory) {
    if (const auto problem = data_option_problem(*options.data_directory)) {
      std::cerr << "dravel: --data '" << options.data_directory->string() << "': " << *problem << '\n';
      return usage_status;
    }
  }
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  DataDirectoryChoice data = choose_data_directory(
      options.data_directory, data_places(std::filesystem::current_path(error), program.parent_path()));
  MachineConfig config = machine_config(options, data.directory);

  // Everything that can fail before the run starts fails before the terminal
  // changes.
#ifdef DRAVEL_WINDOW
  std::optional<WindowHost::Display> display;
  if (!options.headless) {
    try {
      display.emplace();
    } catch (const std::exception& e) {
      std::cerr << "dravel: " << e.what() << '\n';
      return front_end_failure_status;
    }
  }
#else
  if (!options.headless) {
    std::cerr << "dravel: built without the window front end; use --headless\n";
    return front_end_failure_status;
  }
#endif
  std::optional<Capture> capture;
  std::optional<TraceEventFile> trace_file;
  try {
    capture.emplace(options.capture, options.esc_at_frame, AudioPath::rate_hz);
    if (options.trace_file) trace_file.emplace(*options.trace_file);
  } catch (const std::exception& e) {
    std::cerr << "dravel: " << e.what() << '\n';
    return front_end_failure_status;
  }

  StopSignals signals;
  RunEnd end;
  std::string summary;
  std::optional<std::string> capture_failure;
  std::vector<std::string> missed_snapshots;
  {
    Terminal terminal(STDIN_FILENO, STDOUT_FILENO);
    signals.set_emergency_restore(terminal.emergency_restore());
    TerminalConsole console(options.keys, terminal, signals);
    std::optional<TracingHost> tracing;
    if (options.headless) {
      HeadlessHost host(console, *capture);
      if (trace_file) tracing.emplace(*trace_file, host);
      auto pc = std::make_unique<Machine>(config, tracing ? static_cast<Host&>(*tracing) : host);
      start_machine(*pc, options, capture->wants_audio());
      if (tracing) tracing->attach(*pc);
      end = run_program(*pc);
      host.take_audio(*pc);
      if (tracing) tracing->end_run(*pc);
      summary = host.scenes().summary(pc->frame_number());
    } else {
#ifdef DRAVEL_WINDOW
      auto host = std::make_unique<WindowHost>(*display, WindowSettings{options.integer_scale, options.fullscreen},
                                               console, *capture);
      if (trace_file) tracing.emplace(*trace_file, *host);
      if (options.seek_frame) host->time_control().seek(*options.seek_frame);
      host->run([&] {
        try {
          run_seekable(
              tracing ? static_cast<Host&>(*tracing) : *host, host->wants_audio(), options.esc_at_frame,
              [&](std::uint64_t frame, Machine& pc, const ReplayingHost& run) { host->live_retrace(frame, pc, run); },
              [&](Host& machine_host, bool from_power_on) {
                auto pc = std::make_unique<Machine>(config, machine_host);
                start_machine(*pc, options, from_power_on && host->wants_audio());
                if (tracing && from_power_on) tracing->attach(*pc);
                end = run_program(*pc);
                host->take_audio(*pc);
                if (tracing) tracing->end_run(*pc);
              });
        } catch (const std::exception& e) {
          end = {front_end_failure_status, std::string("dravel: fatal error: ") + e.what()};
        }
      });
#endif
    }
    if (failed_before_the_show(end.status, *capture)) {
      capture->abandon();
      trace_file.reset();
    } else {
      capture_failure = capture->finish();
      if (trace_file && !capture_failure) capture_failure = trace_file->finish();
    }
    missed_snapshots = capture->missed_snapshots();
    terminal.restore();
    signals.set_emergency_restore({});  // nothing left to put back
  }

  if (data.note) std::cerr << *data.note << '\n';
  if (!end.message.empty()) std::cerr << end.message << '\n';
  if (capture_failure) {
    std::cerr << "dravel: " << *capture_failure << '\n';
    if (end.status == 0) end.status = front_end_failure_status;
  }
  if (!capture_failure) {
    for (const std::string& missed : missed_snapshots) std::cerr << "dravel: " << missed << '\n';
  }
  if (!summary.empty()) std::cerr << summary << '\n';
  return end.status;
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  using dravel::CommandLine;
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  CommandLine command_line = dravel::parse_command_line(arguments);
  switch (command_line.action) {
    case CommandLine::Action::help: std::cout << dravel::help_text(); return 0;
    case CommandLine::Action::version: std::cout << dravel::version_text(); return 0;
    case CommandLine::Action::error: std::cerr << command_line.error << '\n'; return dravel::usage_status;
    case CommandLine::Action::run: break;
  }
  // A reader that goes away (ffmpeg, a closed pipe) is an error to report, not a
  // signal that kills the run with the terminal raw.
  signal(SIGPIPE, SIG_IGN);
  try {
    return dravel::run(command_line.options);
  } catch (const std::exception& e) {
    // Caught here so that the terminal is put back on the way out.
    std::cerr << "dravel: fatal error: " << e.what() << '\n';
    return dravel::front_end_failure_status;
  }
}
