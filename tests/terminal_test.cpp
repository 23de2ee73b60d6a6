#include "host/terminal/terminal.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/runs/pc_keys.hpp"
#include "host/terminal/cp437.hpp"
#include "host/terminal/terminal_keys.hpp"

namespace dravel {
namespace {

std::string utf8(std::uint8_t byte) {
  std::string out;
  append_cp437_as_utf8(byte, out);
  return out;
}

TEST(Cp437, GlyphsAsUtf8) {
  struct Case {
    std::uint8_t byte;
    const char* expected;
  };
  const Case cases[] = {
      {'A', "A"},       {0x00, " "},      {0x01, "\u263A"}, {0x1F, "\u25BC"}, {0x7F, "\u2302"},
      {0x80, "\u00C7"}, {0x9E, "\u20A7"}, {0xB3, "\u2502"}, {0xC4, "\u2500"}, {0xCD, "\u2550"},
      {0xDB, "\u2588"}, {0xE1, "\u00DF"}, {0xF9, "\u2219"}, {0xFE, "\u25A0"}, {0xFF, "\u00A0"},
  };
  for (const Case& c : cases) EXPECT_EQ(utf8(c.byte), c.expected) << int(c.byte);
}

TEST(Cp437, EveryByteIsOneValidCharacter) {
  for (int b = 0; b < 256; ++b) {
    char32_t c = cp437_to_unicode(std::uint8_t(b));
    EXPECT_TRUE(c >= 0x20 && c != 0x7F && (c < 0x80 || c >= 0xA0)) << b;  // never a control code
    std::string s = utf8(std::uint8_t(b));
    std::size_t expected = c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    EXPECT_EQ(s.size(), expected) << b;
  }
}

TEST(PcKeys, CharactersTypeTheirKeys) {
  struct Case {
    unsigned char c;
    std::uint8_t scan, character;
  };
  const Case cases[] = {
      {'3', 0x04, '3'},   {'6', 0x07, '6'},   {'a', 0x1E, 'a'},   {'A', 0x1E, 'A'},   {'#', 0x04, '#'},
      {' ', 0x39, ' '},   {'\r', 0x1C, 0x0D}, {'\n', 0x1C, 0x0A}, {0x7F, 0x0E, 0x08}, {0x1B, 0x01, 0x1B},
      {0x03, 0x2E, 0x03}, {'\t', 0x0F, 0x09}, {'/', 0x35, '/'},   {'?', 0x35, '?'},   {'~', 0x29, '~'},
  };
  for (const Case& c : cases) {
    auto key = key_for_character(c.c);
    ASSERT_TRUE(key) << int(c.c);
    EXPECT_EQ(key->scan_code, c.scan) << int(c.c);
    EXPECT_EQ(key->char_code, c.character) << int(c.c);
  }
  EXPECT_FALSE(key_for_character(0x00));
  EXPECT_FALSE(key_for_character(0xE9));
}

TEST(PcKeys, ScanCodesGiveCharacters) {
  EXPECT_EQ(character_for_scan_code(0x1E, false, false), 'a');
  EXPECT_EQ(character_for_scan_code(0x1E, true, false), 'A');
  EXPECT_EQ(character_for_scan_code(0x1E, false, true), 0x01);
  EXPECT_EQ(character_for_scan_code(0x02, true, false), '!');
  EXPECT_EQ(character_for_scan_code(scan_code::esc, false, false), 0x1B);
  EXPECT_EQ(character_for_scan_code(scan_code::up, false, false), 0);
  EXPECT_EQ(character_for_scan_code(scan_code::f12, false, false), 0);
}

DecodedKey decode(const std::string& bytes, bool complete) {
  std::vector<std::uint8_t> v(bytes.begin(), bytes.end());
  return decode_terminal_key(v, complete);
}

TEST(TerminalKeys, SequencesBecomeKeys) {
  struct Case {
    const char* bytes;
    bool complete;
    std::size_t length;
    int scan;  // -1: skipped
    int character;
  };
  const Case cases[] = {
      {"3", false, 1, 0x04, '3'},
      {"\x1b", false, 0, -1, 0},      // could be the start of a sequence
      {"\x1b", true, 1, 0x01, 0x1B},  // a lone ESC is Esc
      {"\x1b[A", false, 3, 0x48, 0},  // arrows
      {"\x1b[D", false, 3, 0x4B, 0},
      {"\x1bOB", false, 3, 0x50, 0},     // application cursor mode
      {"\x1b[1;5C", false, 6, 0x4D, 0},  // with a modifier
      {"\x1bOP", false, 3, 0x3B, 0},     // F1
      {"\x1b[15~", false, 5, 0x3F, 0},   // F5
      {"\x1b[21~", false, 5, 0x44, 0},   // F10
      {"\x1b[24~", false, 5, 0x58, 0},   // F12
      {"\x1b[[C", false, 4, 0x3D, 0},    // Linux console F3
      {"\x1b[3~", false, 4, 0x53, 0},    // Delete
      {"\x1b[6~", false, 4, 0x51, 0},    // PgDn
      {"\x1b[1", false, 0, -1, 0},       // unfinished
      {"\x1b[1", true, 1, 0x01, 0x1B},   // ... and nothing more came
      {"\x1b[99~", false, 5, -1, 0},     // no such PC key: skipped whole
      {"\x1bx", false, 1, 0x01, 0x1B},   // ESC then a character: Esc first
      {"\x1b\x1b[A", false, 1, 0x01, 0x1B},
      {"\xc3\xa9", false, 2, -1, 0},  // UTF-8 e-acute: no such key
      {"\xc3", false, 0, -1, 0},
  };
  for (const Case& c : cases) {
    DecodedKey d = decode(c.bytes, c.complete);
    SCOPED_TRACE(testing::PrintToString(std::string(c.bytes)));
    EXPECT_EQ(d.length, c.length);
    if (c.scan < 0) {
      EXPECT_FALSE(d.key);
    } else {
      ASSERT_TRUE(d.key);
      EXPECT_EQ(d.key->scan_code, c.scan);
      EXPECT_EQ(d.key->char_code, c.character);
    }
  }
}

std::string read_all(int fd) {
  std::string out;
  char buffer[4096];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 50) <= 0) break;
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    out.append(buffer, std::size_t(n));
  }
  return out;
}

struct Pipe {
  int read_end = -1, write_end = -1;
  Pipe() {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    read_end = fds[0];
    write_end = fds[1];
  }
  ~Pipe() {
    if (read_end >= 0) close(read_end);
    if (write_end >= 0) close(write_end);
  }
  void close_write() {
    close(write_end);
    write_end = -1;
  }
};

void print(Terminal& t, const std::string& cp437) {
  for (unsigned char c : cp437) t.text_output(c);
}

TEST(Terminal, PlainBytesWhenNotATerminal) {
  Pipe in, out;
  {
    Terminal terminal(in.read_end, out.write_end);
    print(terminal, "A\xC4\xC4\r\nB\n");
    terminal.mode_set(0x13);
    print(terminal, "C");
    terminal.mode_set(0x03);
    print(terminal, "\xFE");
  }
  EXPECT_EQ(read_all(out.read_end), "A\u2500\u2500\r\nB\nC\u25A0\n") << "the last line ended";
}

TEST(Terminal, KeysFromAPipeThenTheEnd) {
  Pipe in, out;
  Terminal terminal(in.read_end, out.write_end);
  ASSERT_EQ(write(in.write_end, "3\x1b[A\x1b", 5), 5);
  in.close_write();
  auto first = terminal.wait_key(-1);
  ASSERT_EQ(first.result, Terminal::Wait::key);
  EXPECT_EQ(first.key.scan_code, 0x04);
  auto second = terminal.wait_key(-1);
  ASSERT_EQ(second.result, Terminal::Wait::key);
  EXPECT_EQ(second.key.scan_code, scan_code::up);
  auto third = terminal.wait_key(-1);  // the ESC at the end of input is Esc
  ASSERT_EQ(third.result, Terminal::Wait::key);
  EXPECT_EQ(third.key.scan_code, scan_code::esc);
  EXPECT_EQ(terminal.wait_key(-1).result, Terminal::Wait::input_ended);
  EXPECT_FALSE(terminal.poll_key());
}

TEST(Terminal, WakeFdEndsAWait) {
  Pipe in, out, wake;
  Terminal terminal(in.read_end, out.write_end);
  ASSERT_EQ(write(wake.write_end, "x", 1), 1);
  EXPECT_EQ(terminal.wait_key(wake.read_end).result, Terminal::Wait::woken);
}

TEST(Terminal, PollKeyDoesNotWaitForInput) {
  Pipe in, out;
  Terminal terminal(in.read_end, out.write_end);
  EXPECT_FALSE(terminal.poll_key());
  ASSERT_EQ(write(in.write_end, "\x1b", 1), 1);
  auto key = terminal.poll_key();  // nothing follows the ESC in time
  ASSERT_TRUE(key);
  EXPECT_EQ(key->scan_code, scan_code::esc);
}

// A pseudo-terminal: the side the program sees and the side a terminal emulator
// would read.
struct Pty {
  int master = -1, slave = -1;
  Pty() {
    EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    fcntl(master, F_SETFL, O_NONBLOCK);
  }
  ~Pty() {
    close(master);
    close(slave);
  }
};

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag && a.c_cflag == b.c_cflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

TEST(Terminal, TakesOverATerminalAndPutsItBack) {
  Pty pty;
  termios before{};
  ASSERT_EQ(tcgetattr(pty.slave, &before), 0);
  std::string output;
  {
    Terminal terminal(pty.slave, pty.slave);
    termios during{};
    tcgetattr(pty.slave, &during);
    EXPECT_FALSE(during.c_lflag & ICANON);
    EXPECT_FALSE(during.c_lflag & ECHO);
    EXPECT_TRUE(during.c_lflag & ISIG);  // Ctrl-C still raises SIGINT
    EXPECT_EQ(during.c_cc[VINTR], before.c_cc[VINTR]);
    EXPECT_EQ(during.c_cc[VSUSP], _POSIX_VDISABLE);  // no stop with the terminal raw
    print(terminal, "menu\r\n");
    terminal.mode_set(0x13);
    print(terminal, "held");  // printed in graphics mode: shown after the run
    terminal.flush();
    output = read_all(pty.master);
  }
  output += read_all(pty.master);
  termios after{};
  ASSERT_EQ(tcgetattr(pty.slave, &after), 0);
  EXPECT_TRUE(same_settings(before, after));

  auto enter = output.find("\x1b[?1049h");
  auto menu = output.find("menu\r\n");
  auto leave = output.find("\x1b[?1049l");
  auto held = output.find("held");
  ASSERT_NE(enter, std::string::npos);
  ASSERT_NE(leave, std::string::npos);
  EXPECT_LT(enter, menu);
  EXPECT_LT(menu, leave);
  EXPECT_LT(leave, held);
}

TEST(Terminal, MessagesAfterTextModeLandOnTheUsersScreen) {
  // The show failed after its graphics modes, or before any (a font missing).
  for (bool with_graphics : {true, false}) {
    Pty pty;
    std::string output;
    {
      Terminal terminal(pty.slave, pty.slave);
      terminal.mode_set(0x03);  // the BIOS at power-on: nothing to put back yet
      print(terminal, "menu\r\n");
      if (with_graphics) {
        terminal.mode_set(0x13);
        terminal.mode_set(0x12);
      }
      terminal.mode_set(0x03);  // the program restores its text screen
      print(terminal, "Cannot open Dravel.005\r\n");
    }
    output = read_all(pty.master);
    SCOPED_TRACE(with_graphics);
    auto menu = output.find("menu");
    auto leave = output.find("\x1b[?1049l");
    ASSERT_NE(leave, std::string::npos);
    EXPECT_LT(menu, leave);
    EXPECT_NE(output.find("Cannot open Dravel.005\r\n", leave), std::string::npos);
    EXPECT_EQ(output.rfind("\x1b[?1049"), leave);  // left once, not entered again
  }
}

TEST(Terminal, WrapsAtEightyColumnsOnATerminal) {
  Pty pty;
  std::string output;
  {
    Terminal terminal(pty.slave, pty.slave);
    print(terminal, std::string(80, '\xC4') + "x");
    terminal.flush();
    output = read_all(pty.master);
  }
  std::string line;
  for (int i = 0; i < 80; ++i) line += "\u2500";
  EXPECT_NE(output.find(line + "\r\nx"), std::string::npos);
}

// Standard error on another file for a test's while: progress and notes go there.
struct StderrOn {
  int saved = dup(STDERR_FILENO);
  explicit StderrOn(int fd) { dup2(fd, STDERR_FILENO); }
  ~StderrOn() {
    dup2(saved, STDERR_FILENO);
    close(saved);
  }
};

TEST(Terminal, ProgressStandsBelowTheMenusWhileInGraphics) {
  Pty pty;
  std::string output;
  {
    StderrOn stderr_on(pty.slave);
    Terminal terminal(pty.slave, pty.slave);
    print(terminal, "menu\r\nYour Choise :");
    terminal.progress("in text mode");  // would break into the menus
    terminal.mode_set(0x13);
    terminal.progress("frame 1");
    terminal.progress("frame 2");
    terminal.mode_set(0x03);
    terminal.progress("frame 3");  // text mode again: the program's last words come
    output = read_all(pty.master);
  }
  EXPECT_EQ(output.find("in text mode"), std::string::npos);
  EXPECT_EQ(output.find("frame 3"), std::string::npos);
  const std::string below_the_prompt = "Your Choise :\r\n";
  const auto first = output.find(below_the_prompt + "\r\x1b[Kframe 1");
  const auto second = output.find("\r\x1b[Kframe 2");
  const auto cleared = output.find("\r\x1b[K\x1b[?1049l");
  ASSERT_NE(first, std::string::npos) << output;
  EXPECT_LT(first, second);
  EXPECT_LT(second, cleared);
  EXPECT_EQ(output.find("\r\n", first + below_the_prompt.size()), std::string::npos)
      << "the line is rewritten in place";
}

TEST(Terminal, NoProgressWhereStandardErrorIsNoTerminal) {
  Pty pty;
  Pipe err;
  {
    StderrOn stderr_on(err.write_end);
    Terminal terminal(pty.slave, pty.slave);
    terminal.mode_set(0x13);
    terminal.progress("frame 1");
    terminal.mode_set(0x03);
  }
  err.close_write();
  EXPECT_EQ(read_all(err.read_end), "");
}

}  // namespace
}  // namespace dravel
