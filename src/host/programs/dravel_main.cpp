// dravel: the demo on the virtual PC, in a window with sound or headless.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/capture/capture.hpp"
#include "host/capture/trace_event_file.hpp"
#include "host/programs/beam_export_host.hpp"
#include "host/programs/data_directory.hpp"
#include "host/programs/options.hpp"
#include "host/programs/standard_descriptors.hpp"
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
#include "host/programs/window_module_loader.hpp"
#include "host/runs/seekable_run.hpp"
#include "host/runs/time_control.hpp"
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

MachineConfig machine_config(const Options& options, const std::filesystem::path& data_directory) {
  MachineConfig config;
  config.lpt1_port = options.lpt1_port;
  config.lpt2_port = options.lpt2_port;
  config.sound_blaster_base = options.sound_blaster_base;
  config.data_directory = data_directory;
  config.memory_kib = options.memory_kib;
  return config;
}

// What the run needs that can fail, made before the terminal changes: the
// machine's set-up and the files the run writes, and the window's display.
struct RunSetup {
  MachineConfig config;
  std::optional<std::string> data_note;  // where the data was found, when it says so
  std::optional<Capture> capture;
  std::optional<TraceEventFile> trace_file;
#ifdef DRAVEL_WINDOW
  const WindowModule* window = nullptr;
  std::unique_ptr<WindowDisplay> display;
#endif
};

// Checks the options against the machine (the data directory, a display for the
// window) and opens the outputs; 0, or the status to end with after saying why.
int set_up(const Options& options, RunSetup& setup) {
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
  setup.config = machine_config(options, data.directory);
  setup.data_note = data.note;
#ifdef DRAVEL_WINDOW
  if (!options.headless) {
    try {
      setup.window = &load_window_module();
    } catch (const std::exception& e) {
      std::cerr << "dravel: " << e.what() << "; use --headless\n";
      return front_end_failure_status;
    }
    try {
      setup.display = setup.window->open_display();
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
  try {
    setup.capture.emplace(options.capture, options.esc_at_frame, AudioPath::rate_hz);
    if (options.trace_file) setup.trace_file.emplace(*options.trace_file);
  } catch (const std::exception& e) {
    std::cerr << "dravel: " << e.what() << '\n';
    return front_end_failure_status;
  }
  return 0;
}

// One machine from power-on until its program ends, built for `host` (the front
// end's, or the trace's or the beam's in front of it): the options' Esc pressed,
// the sound path on with `audio`, the trace attached where `from_power_on` (a
// seek's replay keeps its own timeline), and the beam's frames. `after` takes what
// the front end needs of the machine (its last sound, its frame count) before the
// trace and the beam take their last.
RunEnd run_machine(const RunSetup& setup, const Options& options, Host& host, bool audio, bool from_power_on,
                   TracingHost* tracing, BeamExportHost* beams, const std::function<void(Machine&)>& after) {
  auto pc = std::make_unique<Machine>(setup.config, host);
  pc->audio.enable(audio);
  if (options.esc_at_frame) press_esc_at_frame(*pc, *options.esc_at_frame);
  if (tracing && from_power_on) tracing->attach(*pc);
  if (beams) beams->attach(*pc);
  RunEnd end = run_program(*pc);
  after(*pc);
  if (tracing) tracing->end_run(*pc);
  if (beams) beams->end_run(*pc);
  return end;
}

// How the run went, for the report once the terminal is back.
struct RunOutcome {
  RunEnd end;
  std::optional<std::string> capture_failure;
  std::vector<std::string> missed_snapshots;
  std::vector<std::string> lost_files;  // dropped by a stop while they were finished
  std::string summary;                  // the headless run's line on its frames and scenes
};

// After the run, its files: finished and put in place, or, after a failure (a file
// asked for and not written among them), all dropped, so that the files under
// their names stay as they were. A stop signal from here on no longer ends the
// process but gives up the video that ffmpeg may still be finishing.
void finish_files(RunOutcome& outcome, RunSetup& setup, StopSignals& signals) {
  Capture& capture = *setup.capture;
  outcome.missed_snapshots = capture.missed_snapshots();
  outcome.capture_failure = capture.failure();
  if (outcome.end.status == 0 && !outcome.missed_snapshots.empty()) outcome.end.status = front_end_failure_status;
  bool keep = !is_failure_status(outcome.end.status) && !outcome.capture_failure;
  if (keep) {
    signals.finishing();
    std::optional<std::string> failure = capture.finish(signals.give_up_fd());
    if (!failure && setup.trace_file) failure = setup.trace_file->finish();
    if (!failure) failure = capture.put_in_place();
    if (!failure && setup.trace_file) failure = setup.trace_file->put_in_place();
    outcome.lost_files = capture.lost_files();
    outcome.capture_failure = failure;
    keep = !failure;
  }
  if (!keep) {
    capture.abandon();
    setup.trace_file.reset();
  }
  if (outcome.end.status == 0 && outcome.capture_failure) outcome.end.status = front_end_failure_status;
  // A stop asked for while the files were finished.
  if (outcome.end.status == 0) outcome.end.status = signals.requested_status();
}

// The run's end on stderr, once the terminal is back; the program's status.
int report(const RunOutcome& outcome, const std::optional<std::string>& data_note) {
  if (data_note) std::cerr << *data_note << '\n';
  if (!outcome.end.message.empty()) std::cerr << outcome.end.message << '\n';
  if (outcome.capture_failure) std::cerr << "dravel: " << *outcome.capture_failure << '\n';
  for (const std::string& missed : outcome.missed_snapshots) std::cerr << "dravel: " << missed << '\n';
  for (const std::string& lost : outcome.lost_files) std::cerr << "dravel: " << lost << '\n';
  if (!outcome.summary.empty()) std::cerr << outcome.summary << '\n';
  return outcome.end.status;
}

// The run on the terminal, headless or in the window, then its files.
RunOutcome run_on_terminal(const Options& options, RunSetup& setup) {
  StopSignals signals;
  RunOutcome outcome;
  Capture& capture = *setup.capture;
  // With the sound on standard output, the PC's text goes to standard error.
  const bool sound_on_standard_output = options.capture.wav == std::filesystem::path("-");
  Terminal terminal(STDIN_FILENO, sound_on_standard_output ? STDERR_FILENO : STDOUT_FILENO);
  signals.set_emergency_restore(terminal.emergency_restore());
  TerminalConsole console(options.keys, terminal, signals);
  std::optional<TracingHost> tracing;
  if (options.headless) {
    HeadlessHost host(console, capture, options.max_seconds.value_or(default_max_seconds));
    if (setup.trace_file) tracing.emplace(*setup.trace_file, host);
    Host& behind_beams = tracing ? static_cast<Host&>(*tracing) : host;
    std::optional<BeamExportHost> beams;
    if (!options.capture.beams.empty()) beams.emplace(capture, behind_beams);
    Host& machine_host = beams ? static_cast<Host&>(*beams) : behind_beams;
    outcome.end = run_machine(setup, options, machine_host, capture.wants_audio(), true, tracing ? &*tracing : nullptr,
                              beams ? &*beams : nullptr, [&](Machine& pc) {
                                host.take_audio(pc);
                                outcome.summary = host.scenes().summary(pc.frame_number());
                              });
  } else {
#ifdef DRAVEL_WINDOW
    const std::unique_ptr<WindowFrontEnd> host = setup.window->make_window(
        *setup.display, WindowSettings{options.integer_scale, options.fullscreen}, console, capture);
    if (setup.trace_file) tracing.emplace(*setup.trace_file, *host);
    if (options.seek_frame) host->time_control().seek(*options.seek_frame);
    const auto program = [&] {
      try {
        run_seekable(
            tracing ? static_cast<Host&>(*tracing) : *host, host->wants_audio(), options.esc_at_frame,
            [&](std::uint64_t frame, Machine& pc, const ReplayingHost& run) { host->live_retrace(frame, pc, run); },
            [&](Host& machine_host, bool from_power_on) {
              outcome.end =
                  run_machine(setup, options, machine_host, from_power_on && host->wants_audio(), from_power_on,
                              tracing ? &*tracing : nullptr, nullptr, [&](Machine& pc) { host->take_audio(pc); });
            });
      } catch (const std::exception& e) {
        outcome.end = {front_end_failure_status, std::string("dravel: fatal error: ") + e.what()};
      }
    };
    // The display gone, the program has stopped along its way out, but this thread
    // is held inside the display's library and cannot unwind to main: the run ends
    // from here, and nothing else runs once what is buffered has gone out.
    const auto display_lost = [&] {
      finish_files(outcome, setup, signals);
      terminal.restore();
      const int status = report(outcome, setup.data_note);
      std::fflush(nullptr);
      _exit(status);
    };
    host->run(program, display_lost);
#endif
  }
  finish_files(outcome, setup, signals);
  terminal.restore();
  signals.set_emergency_restore({});  // nothing left to put back
  return outcome;
}

int run(const Options& options) {
  RunSetup setup;
  if (const int failure = set_up(options, setup)) return failure;
  const RunOutcome outcome = run_on_terminal(options, setup);
  return report(outcome, setup.data_note);
}

}  // namespace
}  // namespace dravel

int main(int argc, char** argv) {
  dravel::reserve_standard_descriptors();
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
