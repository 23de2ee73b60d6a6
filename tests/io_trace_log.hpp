#pragma once

// What the program asked of the PC, in order, as readable text: every service call
// (int 10h, 16h, 21h) with the registers that matter, and the port writes of the
// foreground. Kept short enough to read:
// - port reads are left out;
// - consecutive writes to one port make one line, and so do more than a few
//   consecutive writes to the VGA's ports (a palette, say), with their hash;
// - the scenes' VGA writes (while the keyboard interrupt is masked) are left out,
//   as the frame hashes show their effect;
// - interrupt handlers' accesses are not listed one by one: a line says which ports
//   a handler writes, each time that changes (the BIOS tick, then the player's
//   handler, then the BIOS tick again).

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "golden_hash.hpp"
#include "platform/machine.hpp"

namespace dravel::testing {

class IoTraceLog {
 public:
  // Takes what the machine traced since the last call, and empties its trace.
  void take(Machine& pc) {
    const std::vector<PortAccess>& ports = pc.trace();
    std::size_t next = 0;
    for (const ServiceCall& call : pc.service_trace()) {
      for (; next < call.port_accesses_before; ++next) port_access(ports[next]);
      service(pc, call);
    }
    for (; next < ports.size(); ++next) port_access(ports[next]);
    pc.set_tracing(true);
  }

  // The log so far, after a legend.
  std::string text() {
    end_run();
    std::string all =
        "# Service calls and the foreground's port writes, in order; port reads and the\n"
        "# scenes' VGA writes (while IRQ 1 is masked) left out. \"interrupt handler writes\":\n"
        "# the ports written from one end of interrupt to the next, each time that changes.\n";
    for (const std::string& line : lines_) all += line + "\n";
    return all;
  }

 private:
  static constexpr std::uint16_t pic_command_port = 0x20;
  static constexpr std::uint8_t end_of_interrupt = 0x20;
  static constexpr std::uint16_t pic_mask_port = 0x21;
  static constexpr std::uint8_t irq1_bit = 0x02;
  static constexpr std::size_t values_listed = 8;
  static bool vga_port(std::uint16_t port) { return port >= 0x3C0 && port < 0x3E0; }

  void add(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char line[200];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    lines_.push_back(line);
  }

  void port_access(const PortAccess& a) {
    if (a.in_interrupt) return handler_access(a);
    if (!a.write || (scenes_running_ && vga_port(a.port))) return;
    const bool joins =
        !run_.empty() && (run_.back().port == a.port || (vga_port(run_.back().port) && vga_port(a.port)));
    if (!joins) end_run();
    run_.push_back({a.port, a.value});
    if (a.port == pic_mask_port) scenes_running_ = a.value & irq1_bit;
  }

  // A handler ends with its end of interrupt.
  void handler_access(const PortAccess& a) {
    if (!a.write) return;
    handler_ports_.push_back(a.port);
    if (a.port != pic_command_port || a.value != end_of_interrupt) return;
    if (handler_ports_ != last_handler_ports_) {
      end_run();
      std::string ports;
      for (std::uint16_t p : handler_ports_) ports += " " + hex16(p);
      add("  interrupt handler writes%s", ports.c_str());
      last_handler_ports_ = handler_ports_;
    }
    handler_ports_.clear();
  }

  void end_run() {
    if (run_.size() > values_listed) {
      std::string ports;
      Fnv1a values;
      for (const Write& w : run_) {
        if (ports.find(hex16(w.port)) == std::string::npos) ports += " " + hex16(w.port);
        values.add16(w.port);
        values.add_byte(w.value);
      }
      add("out%s: %zu writes, hash %s", ports.c_str(), run_.size(), values.hex().c_str());
    } else {
      for (std::size_t i = 0; i < run_.size();) {
        std::string values;
        std::size_t j = i;
        for (; j < run_.size() && run_[j].port == run_[i].port; ++j) values += " " + hex8(run_[j].value);
        add("out %04X:%s", run_[i].port, values.c_str());
        i = j;
      }
    }
    run_.clear();
  }

  void service(Machine& pc, const ServiceCall& c) {
    end_run();
    const Registers& in = c.given;
    const Registers& out = c.returned;
    const std::string failed = out.carry ? " -> error " + hex16(out.ax) : "";
    switch (c.number << 8 | in.ah()) {
      case 0x1000: return add("int 10h set mode %02X", in.al());
      case 0x1002: return add("int 10h set cursor page %u: row %u column %u", in.bh(), in.dh(), in.dl());
      case 0x1003: return add("int 10h read cursor page %u -> row %u column %u", in.bh(), out.dh(), out.dl());
      case 0x1600: return add("int 16h wait for a key -> %04X", out.ax);
      case 0x2109: return add("int 21h print %s", printed_text(pc, {in.ds, in.dx}).c_str());
      case 0x213D:
        return add("int 21h open \"%s\" access %u%s", name_at(pc, {in.ds, in.dx}).c_str(), in.al(),
                   out.carry ? failed.c_str() : (" -> handle " + std::to_string(out.ax)).c_str());
      case 0x213E: return add("int 21h close handle %u%s", in.bx, failed.c_str());
      case 0x213F:
        return add("int 21h read handle %u: %u bytes to %04X:%04X%s", in.bx, in.cx, in.ds, in.dx,
                   out.carry ? failed.c_str() : (" -> " + std::to_string(out.ax)).c_str());
      case 0x2142:
        return add("int 21h seek handle %u from %u to %u%s", in.bx, in.al(), unsigned(in.cx) << 16 | in.dx,
                   out.carry ? failed.c_str() : (" -> " + std::to_string(unsigned(out.dx) << 16 | out.ax)).c_str());
      case 0x2148:
        return add("int 21h allocate %u paragraphs%s", in.bx,
                   out.carry ? (failed + ", largest " + std::to_string(out.bx)).c_str()
                             : (" -> segment " + hex16(out.ax)).c_str());
      case 0x2149: return add("int 21h free segment %04X%s", in.es, failed.c_str());
      case 0x214A: return add("int 21h resize segment %04X to %u paragraphs%s", in.es, in.bx, failed.c_str());
      case 0x214C: return add("int 21h terminate with status %u", in.al());
      default:
        return add("int %02Xh AX=%04X BX=%04X CX=%04X DX=%04X -> AX=%04X%s", c.number, in.ax, in.bx, in.cx, in.dx,
                   out.ax, out.carry ? " carry" : "");
    }
  }

  // A DOS string: its first line of text (up to 40 characters) and its length up
  // to the '$'.
  static std::string printed_text(Machine& pc, FarPointer at) {
    std::string first_line;
    std::size_t length = 0;
    bool line_ended = false;
    for (; length < 0x10000; ++length) {
      const std::uint8_t c = pc.memory.read8({at.segment, std::uint16_t(at.offset + length)});
      if (c == '$') break;
      const bool line_end = c == '\r' || c == '\n';
      line_ended = line_ended || (line_end && !first_line.empty()) || first_line.size() == 40;
      if (!line_ended && !line_end) first_line += c >= 0x20 && c < 0x7F ? char(c) : '.';
    }
    return "\"" + first_line + "\" (" + std::to_string(length) + " bytes)";
  }

  static std::string name_at(Machine& pc, FarPointer at) {
    std::string name;
    for (std::uint16_t i = 0; i < 128; ++i) {
      const std::uint8_t c = pc.memory.read8({at.segment, std::uint16_t(at.offset + i)});
      if (c == 0) break;
      name += c >= 0x20 && c < 0x7F ? char(c) : '.';
    }
    return name;
  }

  static std::string hex8(std::uint8_t v) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", v);
    return text;
  }
  static std::string hex16(std::uint16_t v) {
    char text[5];
    std::snprintf(text, sizeof text, "%04X", v);
    return text;
  }

  struct Write {
    std::uint16_t port;
    std::uint8_t value;
  };

  std::vector<std::string> lines_;
  std::vector<Write> run_;  // consecutive foreground writes to one port, or to the VGA's
  bool scenes_running_ = false;
  std::vector<std::uint16_t> handler_ports_;
  std::vector<std::uint16_t> last_handler_ports_;
};

}  // namespace dravel::testing
