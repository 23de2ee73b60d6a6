#include "host/capture/trace_event_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace dravel {
namespace {

TEST(TraceEventFile, VirtualTimeInMicroseconds) {
  const struct {
    Ticks ticks;
    const char* text;
  } cases[] = {
      {0, "0.000"},
      {ticks_per_second, "1000000.000"},
      {ticks_per_frame, "14268.123"},                        // 359,200 dots at 25.175 MHz
      {ticks_per_pit_clock, "0.838"},                        // one 1,193,180 Hz clock
      {3 * 3600 * ticks_per_second + 1, "10800000000.000"},  // hours stay exact
  };
  for (const auto& c : cases) EXPECT_EQ(trace_microseconds(c.ticks), c.text) << c.ticks;
}

// Frames abut: each slice ends where the next begins. Read back as a truncating
// reader reads them (the microseconds as a double, times 1,000, truncated), no
// frame reaches into the next, and none ends more than a nanosecond early.
TEST(TraceEventFile, AbuttingSlicesNeverOverlapWhenTruncated) {
  const auto file = std::filesystem::temp_directory_path() / "dravel_trace_event_abutting_test.json";
  constexpr int frames = 3000;
  {
    TraceEventFile trace(file);
    for (Ticks frame = 0; frame < frames; ++frame)
      trace.slice(1, 1, "frame", frame * ticks_per_frame, (frame + 1) * ticks_per_frame);
    EXPECT_EQ(trace.finish(), std::nullopt);
    EXPECT_EQ(trace.put_in_place(), std::nullopt);
  }
  std::ifstream in(file);
  std::string line;
  const auto truncated = [](const std::string& line, const std::string& key) {
    const std::size_t at = line.find("\"" + key + "\":") + key.size() + 3;
    return std::uint64_t(std::stod(line.substr(at)) * 1000.0);
  };
  std::uint64_t previous_end = 0;
  int slices = 0;
  while (std::getline(in, line)) {
    if (line.find("\"ph\":\"X\"") == std::string::npos) continue;
    const std::uint64_t start = truncated(line, "ts"), end = start + truncated(line, "dur");
    if (slices > 0) {
      EXPECT_LE(previous_end, start) << line;
      EXPECT_LE(start - previous_end, 1u) << line;
    }
    previous_end = end;
    ++slices;
  }
  std::filesystem::remove(file);
  EXPECT_EQ(slices, frames);
}

TEST(TraceEventFile, StringsAreEscaped) {
  EXPECT_EQ(json_string("plain"), "\"plain\"");
  EXPECT_EQ(json_string("a \"b\" \\ c\n\x01"), "\"a \\\"b\\\" \\\\ c\\n\\u0001\"");
}

TEST(TraceEventFile, WritesOneJsonObject) {
  const auto file = std::filesystem::temp_directory_path() / "dravel_trace_event_file_test.json";
  {
    TraceEventFile trace(file);
    trace.name_process(1, "pc");
    trace.slice(1, 2, "frame 0", 0, ticks_per_frame, TraceArgs().add("frame", std::uint64_t(0)));
    trace.instant(1, 2, "scene", ticks_per_second, TraceArgs().add("nested", TraceArgs().add("rate", 25.5)));
    EXPECT_EQ(trace.finish(), std::nullopt);
    EXPECT_EQ(trace.put_in_place(), std::nullopt);
  }
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::filesystem::remove(file);
  EXPECT_EQ(text.str(),
            "{\"displayTimeUnit\":\"ms\",\"traceEvents\":[\n"
            "{\"ph\":\"M\",\"name\":\"process_name\",\"pid\":1,\"args\":{\"name\":\"pc\"}},\n"
            "{\"ph\":\"X\",\"name\":\"frame 0\",\"pid\":1,\"tid\":2,\"ts\":0.000,\"dur\":14268.123,"
            "\"args\":{\"frame\":0}},\n"
            "{\"ph\":\"i\",\"s\":\"p\",\"name\":\"scene\",\"pid\":1,\"tid\":2,\"ts\":1000000.000,"
            "\"args\":{\"nested\":{\"rate\":25.500}}}\n"
            "]}\n");
}

}  // namespace
}  // namespace dravel
