#include "host/capture/trace_event_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace dravel {
namespace {

TEST(TraceEventFile, VirtualTimeInMicroseconds) {
  const struct {
    Ticks ticks;
    const char* text;
  } cases[] = {
      {0, "0.000"},
      {ticks_per_second, "1000000.000"},
      {ticks_per_frame, "14268.123"},          // 359,200 dots at 25.175 MHz
      {ticks_per_pit_clock, "0.838"},          // one 1,193,180 Hz clock
      {3 * 3600 * ticks_per_second + 1, "10800000000.000"},  // hours stay exact
  };
  for (const auto& c : cases) EXPECT_EQ(trace_microseconds(c.ticks), c.text) << c.ticks;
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
