#include "host/capture/output_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "temp_directory.hpp"

namespace dravel {
namespace {

namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write_text(OutputFile& out, std::string_view text) {
  ASSERT_TRUE(out.write({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}));
}

// Only this run's files beside the output: none once it is done.
std::vector<std::string> names_in(const fs::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string creation_error(const fs::path& path) {
  try {
    OutputFile out(path);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

// A file already there stays whole until the new one is put in place; dropped
// instead, the new one leaves nothing behind.
TEST(OutputFile, ReplacesAFileOnlyWhenPutInPlace) {
  testing::TempDirectory dir;
  const fs::path file = dir.path() / "a.json";
  std::ofstream(file) << "old";
  {
    OutputFile out(file);
    write_text(out, "new");
    EXPECT_EQ(out.close(), std::nullopt);
    EXPECT_EQ(read_text(file), "old");
    EXPECT_EQ(names_in(dir.path()).size(), 2u) << "the part beside it";
    out.abandon();
  }
  EXPECT_EQ(read_text(file), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.json"});
  OutputFile out(file);
  write_text(out, "new");
  EXPECT_EQ(out.put_in_place(), std::nullopt);
  EXPECT_EQ(read_text(file), "new");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a.json"});
}

// Two writers of the same file at once each have a part of their own: the last to
// finish wins, whole.
TEST(OutputFile, TwoWritersAtOnceNeverMix) {
  testing::TempDirectory dir;
  const fs::path file = dir.path() / "t.json";
  OutputFile first(file), second(file);
  EXPECT_NE(first.content_path(), second.content_path());
  for (int i = 0; i < 1000; ++i) {
    write_text(first, "first ");
    write_text(second, "second ");
  }
  EXPECT_EQ(second.put_in_place(), std::nullopt);
  EXPECT_EQ(first.put_in_place(), std::nullopt);
  const std::string text = read_text(file);
  EXPECT_EQ(text.size(), 6000u);
  EXPECT_EQ(text.find("second"), std::string::npos);
}

// A symbolic link stays a link, through a chain and relative to its own folder:
// the file at its end is the one replaced; a link to nothing yet makes that file.
TEST(OutputFile, ALinkStaysAndItsTargetIsReplaced) {
  testing::TempDirectory dir;
  fs::create_directory(dir.path() / "real");
  std::ofstream(dir.path() / "real" / "out.wav") << "old";
  fs::create_symlink("real/out.wav", dir.path() / "step");
  fs::create_symlink(dir.path() / "step", dir.path() / "link.wav");
  fs::create_symlink("real/later.wav", dir.path() / "dangling.wav");
  for (const char* name : {"link.wav", "dangling.wav"}) {
    OutputFile out(dir.path() / name);
    write_text(out, name);
    EXPECT_EQ(out.put_in_place(), std::nullopt);
    EXPECT_TRUE(fs::is_symlink(dir.path() / name)) << name;
    EXPECT_EQ(read_text(dir.path() / name), name);
  }
  EXPECT_TRUE(fs::is_symlink(dir.path() / "step"));
  EXPECT_EQ(read_text(dir.path() / "real" / "out.wav"), "link.wav");
  EXPECT_EQ(names_in(dir.path() / "real"), (std::vector<std::string>{"later.wav", "out.wav"}));

  fs::create_symlink("loop", dir.path() / "loop");
  EXPECT_NE(creation_error(dir.path() / "loop").find("Too many levels of symbolic links"), std::string::npos);
}

// A FIFO is written as the bytes come, and is still a FIFO afterwards.
TEST(OutputFile, AFifoIsWrittenDirectly) {
  testing::TempDirectory dir;
  const fs::path fifo = dir.path() / "fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string got;
  std::thread reader([&] { got = read_text(fifo); });
  {
    OutputFile out(fifo);
    write_text(out, "through");
    EXPECT_FALSE(out.can_rewrite());
    EXPECT_EQ(out.put_in_place(), std::nullopt);
  }
  reader.join();
  EXPECT_EQ(got, "through");
  EXPECT_TRUE(fs::is_fifo(fifo));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"fifo"});
}

// A device node of the test's own (as root: mknod needs the privilege), the null
// device's numbers: written into, never renamed over.
TEST(OutputFile, ADeviceStaysADevice) {
  testing::TempDirectory dir;
  const fs::path node = dir.path() / "null";
  if (mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "mknod needs root here";
  OutputFile out(node);
  write_text(out, "gone");
  EXPECT_TRUE(out.rewrite(0, std::vector<std::uint8_t>{1, 2}));
  EXPECT_EQ(out.put_in_place(), std::nullopt);
  EXPECT_TRUE(fs::is_character_file(node));
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"null"});
}

// Names that cannot be written say so with the system's reason, before anything
// is written.
TEST(OutputFile, WhatCannotBeWrittenIsRefusedWithTheReason) {
  testing::TempDirectory dir;
  EXPECT_EQ(creation_error(dir.path() / "none" / "a.png"),
            "cannot create " + (dir.path() / "none" / "a.png").string() + ": No such file or directory");
  EXPECT_EQ(creation_error(dir.path()), "cannot create " + dir.path().string() + ": Is a directory");
  EXPECT_TRUE(names_in(dir.path()).empty());
}

// Standard output while the test holds it: a pipe takes the bytes and stays open
// after the output is closed; a terminal is refused.
TEST(OutputFile, StandardOutputIsAPipeNotATerminal) {
  const int saved = dup(STDOUT_FILENO);
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  dup2(pipe_fds[1], STDOUT_FILENO);
  close(pipe_fds[1]);
  {
    OutputFile out("-");
    EXPECT_EQ(out.name(), "standard output");
    write_text(out, "to the pipe");
    EXPECT_EQ(out.put_in_place(), std::nullopt);
  }
  EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1) << "standard output still open";

  int terminal = -1, other_end = -1;
  ASSERT_EQ(openpty(&other_end, &terminal, nullptr, nullptr, nullptr), 0);
  dup2(terminal, STDOUT_FILENO);
  const std::string refused = creation_error("-");
  dup2(saved, STDOUT_FILENO);
  for (int fd : {saved, terminal, other_end}) close(fd);

  char got[32] = {};
  EXPECT_EQ(read(pipe_fds[0], got, sizeof got), 11);
  close(pipe_fds[0]);
  EXPECT_EQ(std::string(got), "to the pipe");
  EXPECT_NE(refused.find("terminal"), std::string::npos) << refused;
}

}  // namespace
}  // namespace dravel
