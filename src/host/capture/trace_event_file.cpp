#include "host/capture/trace_event_file.hpp"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace dravel {

std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

namespace {

// Ticks as whole nanoseconds, truncated.
std::uint64_t nanoseconds(Ticks t) {
  // ticks_per_second is 1,501,915,325 x 1,000, so a remainder below one second
  // times 10^6 stays far inside 64 bits.
  constexpr Ticks ticks_per_thousand_seconds = ticks_per_second / 1000;
  const Ticks seconds = t / ticks_per_second;
  return seconds * 1'000'000'000 + (t % ticks_per_second) * 1'000'000 / ticks_per_thousand_seconds;
}

std::string microseconds_text(std::uint64_t nanoseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(nanoseconds / 1000),
                static_cast<unsigned long long>(nanoseconds % 1000));
  return text;
}

// The nanoseconds a reader gets back from the text when it parses the microseconds
// as a double and truncates their product with 1,000, as Perfetto does: now and
// then one short, where the decimal has no exact binary value.
std::uint64_t truncating_read(std::uint64_t nanoseconds) {
  const std::string text = microseconds_text(nanoseconds);
  double microseconds = 0;
  std::from_chars(text.data(), text.data() + text.size(), microseconds);
  return std::uint64_t(microseconds * 1000.0);
}

}  // namespace

std::string trace_microseconds(Ticks t) { return microseconds_text(nanoseconds(t)); }

void TraceArgs::key(std::string_view name) {
  if (!fields_.empty()) fields_ += ',';
  fields_ += json_string(name) + ':';
}

TraceArgs& TraceArgs::add(std::string_view name, std::uint64_t value) {
  key(name);
  fields_ += std::to_string(value);
  return *this;
}

TraceArgs& TraceArgs::add(std::string_view name, double value) {
  key(name);
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  fields_ += text;
  return *this;
}

TraceArgs& TraceArgs::add(std::string_view name, std::string_view text) {
  key(name);
  fields_ += json_string(text);
  return *this;
}

TraceArgs& TraceArgs::add(std::string_view name, const TraceArgs& object) {
  key(name);
  fields_ += object.json();
  return *this;
}

TraceEventFile::TraceEventFile(const std::filesystem::path& file) : out_(file) {
  write("{\"displayTimeUnit\":\"ms\",\"traceEvents\":[\n");
}

void TraceEventFile::write(std::string_view text) {
  out_.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

void TraceEventFile::event(std::string_view fields) {
  if (!first_) write(",\n");
  first_ = false;
  write("{");
  write(fields);
  write("}");
}

void TraceEventFile::name_process(int pid, std::string_view name) {
  event("\"ph\":\"M\",\"name\":\"process_name\",\"pid\":" + std::to_string(pid) +
        ",\"args\":" + TraceArgs().add("name", name).json());
}

void TraceEventFile::name_track(int pid, int tid, std::string_view name) {
  event("\"ph\":\"M\",\"name\":\"thread_name\",\"pid\":" + std::to_string(pid) + ",\"tid\":" + std::to_string(tid) +
        ",\"args\":" + TraceArgs().add("name", name).json());
  // Tracks in the order they were named, not by their names.
  event("\"ph\":\"M\",\"name\":\"thread_sort_index\",\"pid\":" + std::to_string(pid) +
        ",\"tid\":" + std::to_string(tid) + ",\"args\":" + TraceArgs().add("sort_index", std::uint64_t(tid)).json());
}

void TraceEventFile::slice(int pid, int tid, std::string_view name, Ticks begin, Ticks end, const TraceArgs& args) {
  // A slice ends on the nanosecond where the next one that abuts it begins. A
  // truncating reader may read that start a nanosecond early; the slice then gives
  // up its last nanosecond, so that no reader sees the two overlap.
  const std::uint64_t from = nanoseconds(begin), to = nanoseconds(std::max(begin, end));
  std::uint64_t duration = to - from;
  if (duration > 0 && truncating_read(from) + truncating_read(duration) > truncating_read(to)) --duration;
  std::string fields = "\"ph\":\"X\",\"name\":" + json_string(name) + ",\"pid\":" + std::to_string(pid) +
                       ",\"tid\":" + std::to_string(tid) + ",\"ts\":" + microseconds_text(from) +
                       ",\"dur\":" + microseconds_text(duration);
  if (!args.empty()) fields += ",\"args\":" + args.json();
  event(fields);
}

void TraceEventFile::instant(int pid, int tid, std::string_view name, Ticks at, const TraceArgs& args) {
  std::string fields = "\"ph\":\"i\",\"s\":\"p\",\"name\":" + json_string(name) + ",\"pid\":" + std::to_string(pid) +
                       ",\"tid\":" + std::to_string(tid) + ",\"ts\":" + trace_microseconds(at);
  if (!args.empty()) fields += ",\"args\":" + args.json();
  event(fields);
}

std::optional<std::string> TraceEventFile::finish() {
  if (!finished_) write("\n]}\n");
  finished_ = true;
  return out_.close();
}

}  // namespace dravel
