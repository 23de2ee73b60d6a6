#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/capture/output_file.hpp"
#include "platform/virtual_time.hpp"

namespace dravel {

// The arguments of one event: a JSON object built field by field.
class TraceArgs {
 public:
  TraceArgs& add(std::string_view name, std::uint64_t value);
  TraceArgs& add(std::string_view name, double value);
  TraceArgs& add(std::string_view name, std::string_view text);
  // A nested object, e.g. counts by device.
  TraceArgs& add(std::string_view name, const TraceArgs& object);
  bool empty() const { return fields_.empty(); }
  std::string json() const { return "{" + fields_ + "}"; }

 private:
  void key(std::string_view name);
  std::string fields_;
};

// A file in the Trace Event format, the JSON object with a "traceEvents" array
// that Perfetto and Chromium's trace viewer open, written to its output as the run
// goes (output_file.hpp) and put in place once finished; dropped before, it leaves
// the file under its name as it was. Events sit on tracks (a process and a thread id each);
// times are microseconds of the virtual PC's clock, so a trace of the same run is
// the same file every time.
class TraceEventFile {
 public:
  // Throws std::runtime_error "cannot create FILE: reason".
  explicit TraceEventFile(const std::filesystem::path& file);
  TraceEventFile(const TraceEventFile&) = delete;
  TraceEventFile& operator=(const TraceEventFile&) = delete;

  void name_process(int pid, std::string_view name);
  void name_track(int pid, int tid, std::string_view name);
  // A slice from `begin` to `end`: read as whole nanoseconds, rounded or
  // truncated, it never reaches into a slice that begins at `end` or later.
  void slice(int pid, int tid, std::string_view name, Ticks begin, Ticks end, const TraceArgs& args = {});
  // A moment, drawn across the whole process.
  void instant(int pid, int tid, std::string_view name, Ticks at, const TraceArgs& args = {});

  // Closes the JSON and the file, still under its part; the failure, if writing
  // went wrong.
  std::optional<std::string> finish();
  // The finished file into place; the failure, if any.
  std::optional<std::string> put_in_place() { return out_.put_in_place(); }

 private:
  void event(std::string_view fields);
  void write(std::string_view text);

  OutputFile out_;
  bool first_ = true;
  bool finished_ = false;
};

// `text` as a JSON string, quotes included.
std::string json_string(std::string_view text);
// Ticks as microseconds with three decimals (nanosecond resolution).
std::string trace_microseconds(Ticks t);

}  // namespace dravel
