#include "host/runs/tracing_host.hpp"

#include <cstdio>
#include <string_view>

#include "host/runs/port_devices.hpp"
#include "platform/machine.hpp"

namespace dravel {
namespace {

// Track ids within a timeline; the devices follow from `first_device_track`.
constexpr int frames_track = 1;
constexpr int scenes_track = 2;
constexpr int timer_track = 3;
constexpr int services_track = 4;
constexpr int first_device_track = 10;
// The writes listed on a device's slice; the rest are only counted.
constexpr std::size_t listed_writes = 16;

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*X", digits, value);
  return text;
}

// "int 21h 3Fh read file": the interrupt, the function in AH and what it does.
std::string service_name(const ServiceCall& call) {
  const std::uint8_t function = call.given.ah();
  std::string_view what;
  switch (call.number) {
    case 0x10:
      switch (function) {
        case 0x00: what = "set mode"; break;
        case 0x02: what = "set cursor"; break;
        case 0x03: what = "read cursor"; break;
        case 0x0E: what = "teletype"; break;
      }
      break;
    case 0x16:
      switch (function) {
        case 0x00: what = "wait for a key"; break;
        case 0x01: what = "key waiting?"; break;
      }
      break;
    case 0x21:
      switch (function) {
        case 0x09: what = "print string"; break;
        case 0x3D: what = "open file"; break;
        case 0x3E: what = "close file"; break;
        case 0x3F: what = "read file"; break;
        case 0x42: what = "seek"; break;
        case 0x48: what = "allocate memory"; break;
        case 0x49: what = "free memory"; break;
        case 0x4A: what = "resize memory"; break;
        case 0x4C: what = "terminate"; break;
      }
      break;
  }
  std::string name = "int " + hex(call.number, 2) + "h " + hex(function, 2) + "h";
  if (!what.empty()) name += " " + std::string(what);
  return name;
}

TraceArgs registers(const Registers& r) {
  return TraceArgs()
      .add("ax", hex(r.ax, 4))
      .add("bx", hex(r.bx, 4))
      .add("cx", hex(r.cx, 4))
      .add("dx", hex(r.dx, 4))
      .add("ds", hex(r.ds, 4))
      .add("es", hex(r.es, 4));
}

TraceArgs service_args(const ServiceCall& call) {
  return TraceArgs()
      .add("given", registers(call.given))
      .add("returned", registers(call.returned).add("carry", std::uint64_t(call.returned.carry)));
}

std::string scene_name(std::size_t scene) {
  return scene < scene_names.size() ? std::string(scene_names[scene]) : "scene " + std::to_string(scene + 1);
}

// The writes the program made to one device between two retraces.
struct DeviceWrites {
  std::uint64_t count = 0;
  Ticks first = 0, last = 0;
  std::string listed;
};

}  // namespace

void TracingHost::attach(Machine& pc) { begin_timeline(pc, 0); }

void TracingHost::begin_timeline(Machine& pc, std::uint64_t from_frame) {
  machine_ = &pc;
  pc.set_tracing(true);
  ++timeline_;
  frames_seen_ = from_frame;
  drained_at_ = pc.now();
  timer_interrupts_ = pc.pic.taken(0);
  scenes_ = SceneLog{};
  scene_began_.reset();
  std::string name = "Dravel virtual PC";
  if (from_frame > 0) name += " from frame " + std::to_string(from_frame);
  file_.name_process(timeline_, name);
  file_.name_track(timeline_, frames_track, "VGA frames and retraces");
  file_.name_track(timeline_, scenes_track, "scenes");
  file_.name_track(timeline_, timer_track, "timer interrupts (IRQ 0), one slice a frame");
  file_.name_track(timeline_, services_track, "DOS and BIOS calls");
  for (std::size_t d = 0; d < port_device_names.size(); ++d)
    file_.name_track(timeline_, first_device_track + int(d), "port writes: " + std::string(port_device_names[d]));
}

void TracingHost::retrace(std::uint64_t frame_number, Machine& pc) {
  if (&pc != machine_ || !pc.tracing()) begin_timeline(pc, frame_number);
  frames_seen_ = frame_number + 1;
  mark_scene(pc);
  drain(pc);
  const Ticks frame_start = frame_number * ticks_per_frame;
  file_.slice(timeline_, frames_track, "frame " + std::to_string(frame_number), frame_start,
              frame_start + ticks_per_frame, TraceArgs().add("frame", frame_number));
  file_.slice(timeline_, frames_track, "retrace", frame_start + Vga::retrace_start_line * ticks_per_line,
              frame_start + Vga::retrace_end_line * ticks_per_line);
  ForwardingHost::retrace(frame_number, pc);
}

void TracingHost::drain(Machine& pc) {
  const std::vector<PortAccess>& ports = pc.trace();
  std::array<DeviceWrites, std::size_t(PortDevice::count)> foreground{};
  std::array<std::uint64_t, std::size_t(PortDevice::count)> in_interrupts{};
  for (const PortAccess& access : ports) {
    if (!access.write) continue;
    const auto d = std::size_t(port_device(access.port, pc.config()));
    if (access.in_interrupt) {
      ++in_interrupts[d];
      continue;
    }
    DeviceWrites& w = foreground[d];
    if (w.count++ == 0) w.first = access.time;
    w.last = access.time;
    if (w.count <= listed_writes) {
      if (!w.listed.empty()) w.listed += ' ';
      w.listed += hex(access.port, 3) + "=" + hex(access.value, 2);
    }
  }
  for (std::size_t d = 0; d < foreground.size(); ++d) {
    const DeviceWrites& w = foreground[d];
    if (w.count == 0) continue;
    file_.slice(
        timeline_, first_device_track + int(d), std::string(port_device_names[d]) + ": " + std::to_string(w.count),
        w.first, w.last + port_access_ticks,
        TraceArgs().add("writes", w.count).add(w.count > listed_writes ? "first writes" : "port=value", w.listed));
  }

  const std::uint64_t interrupts = pc.pic.taken(0) - timer_interrupts_;
  timer_interrupts_ = pc.pic.taken(0);
  if (interrupts > 0) {
    TraceArgs writes;
    for (std::size_t d = 0; d < in_interrupts.size(); ++d)
      if (in_interrupts[d]) writes.add(port_device_names[d], in_interrupts[d]);
    const std::uint32_t divisor = pc.pit.channel0_divisor();
    file_.slice(timeline_, timer_track, "IRQ 0 x " + std::to_string(interrupts), drained_at_, pc.now(),
                TraceArgs()
                    .add("interrupts", interrupts)
                    .add("divisor", std::uint64_t(divisor))
                    .add("rate_hz", 1'193'180.0 / divisor)
                    .add("port writes by the handlers", writes));
  }

  for (const ServiceCall& call : pc.service_trace())
    file_.slice(timeline_, services_track, service_name(call), call.began, call.ended, service_args(call));

  drained_at_ = pc.now();
  pc.set_tracing(true);  // empties both lists
}

void TracingHost::mode_set(std::uint8_t mode) {
  const std::size_t scene = scenes_.scene_starts().size();
  scenes_.mode_set(mode, frames_seen_);
  if (machine_ && scenes_.scene_starts().size() > scene) {
    const Ticks now = machine_->now();
    end_scene(now);
    scene_began_ = now;
    open_scene_ = scene;
    scene_marked_ = false;
  }
  ForwardingHost::mode_set(mode);
}

// The open scene's start, marked once its set-up is over (the planar scenes set
// mode 12h, then 13h, then unchain it): the mode its first frame shows.
void TracingHost::mark_scene(const Machine& pc) {
  if (!scene_began_ || scene_marked_) return;
  scene_marked_ = true;
  const bool chain4 = pc.vga.sequencer(0x04) & 0x08;
  file_.instant(timeline_, scenes_track, "scene start: " + scene_name(open_scene_), *scene_began_,
                TraceArgs()
                    .add("scene", scene_name(open_scene_))
                    .add("frame", scenes_.scene_starts()[open_scene_])
                    .add("mode", hex(pc.vga.mode(), 2) + "h")
                    .add("chain 4", chain4 ? "on" : "off"));
}

// The open scene's slice, up to `at`.
void TracingHost::end_scene(Ticks at) {
  if (!scene_began_) return;
  file_.slice(timeline_, scenes_track, scene_name(open_scene_), *scene_began_, at,
              TraceArgs().add("first frame", scenes_.scene_starts()[open_scene_]));
  scene_began_.reset();
}

void TracingHost::end_run(Machine& pc) {
  if (&pc != machine_) return;
  mark_scene(pc);
  drain(pc);
  end_scene(pc.now());
}

}  // namespace dravel
