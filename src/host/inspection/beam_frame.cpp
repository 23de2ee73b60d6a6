/*
 * Cuts one frame out of the machine's running recording and gives its events as times within the
 * frame, beam places and JSON. beam_frame() decodes what was recorded up to `now`; end_waits()
 * later looks up the waits that were still open then and fills in their ends; beam_json() writes
 * the result. The recorded part is half-open, recorded_to being the first tick outside it, whereas
 * a wait's `to` is at most the frame's last tick.
 */
#include "host/inspection/beam_frame.hpp"

#include <algorithm>
#include <cstdio>

#include "host/inspection/json_text.hpp"

namespace dravel {
namespace {

using json::boolean;
using json::List;
using json::quote;

// Per millisecond, so that beam_nanoseconds() multiplies by a million and not a billion, which
// keeps its product a thousand times smaller.
constexpr Ticks ticks_per_millisecond = ticks_per_second / 1000;

// The part of a wait that lies in the frame [start, end), as far as `until`.
BeamFrame::Wait wait_in_frame(const BeamRecording::Wait& w, bool ended, Ticks start, Ticks end, Ticks until) {
  // An open wait has no final read yet, so it runs as far as `until`. Both ends are cut to the
  // frame: a wait first read 10 ticks before `start` and last read 30 after it gets from 0, to 30,
  // began_before true and ends_after false.
  const Ticks last = ended ? w.last_read : until;
  return {
      .from = std::max(w.first_read, start) - start,
      .to = std::min(last, end - 1) - start,
      .first_read = w.first_read,
      .reads = ended ? w.reads : 0,
      .port = w.port,
      .mask = w.mask,
      .want = w.want,
      .in_interrupt = w.in_interrupt,
      .began_before = w.first_read < start,
      .ended = ended,
      .ends_after = ended ? w.last_read >= end : until >= end,
  };
}

bool all_ended(const BeamFrame& f) {
  return std::all_of(f.waits.begin(), f.waits.end(), [](const BeamFrame::Wait& w) { return w.ended; });
}

bool wholly_recorded(const BeamFrame& f) { return f.recorded_from == 0 && f.recorded_to == ticks_per_frame; }

// Integer division and a remainder padded to three digits, so that no floating point rounds it:
// 1005 ns gives 1.005.
std::string microseconds(Ticks in_frame) {
  const std::uint64_t ns = beam_nanoseconds(in_frame);
  char text[32];
  std::snprintf(text, sizeof text, "%llu.%03llu", static_cast<unsigned long long>(ns / 1000),
                static_cast<unsigned long long>(ns % 1000));
  return text;
}

std::string place(Ticks in_frame) {
  const BeamPlace p = beam_place(in_frame);
  return List()
      .add("line", std::uint64_t(p.line))
      .add("dot", std::uint64_t(p.dot))
      .add("us", microseconds(in_frame))
      .object();
}

// An object's place fields, inline: line, dot and microsecond.
List& placed(List& list, Ticks in_frame) {
  const BeamPlace p = beam_place(in_frame);
  return list.add("line", std::uint64_t(p.line)).add("dot", std::uint64_t(p.dot)).add("us", microseconds(in_frame));
}

std::string range(int from, int to) {
  return List().add("from", std::uint64_t(from)).add("to", std::uint64_t(to)).object();
}

}  // namespace

BeamPlace beam_place(Ticks in_frame) {
  return {int(in_frame / ticks_per_line), int(in_frame % ticks_per_line / ticks_per_dot)};
}

std::uint64_t beam_nanoseconds(Ticks in_frame) { return in_frame * 1'000'000 / ticks_per_millisecond; }

BeamFrame beam_frame(const BeamRecording& recording, std::uint64_t frame, Ticks now, const MachineConfig& config) {
  const Ticks start = frame * ticks_per_frame;
  const Ticks end = start + ticks_per_frame;
  const Ticks until = std::min(now, end);
  BeamFrame f;
  f.frame = frame;
  // Both limits are clamped before `start` is taken off: a frame the machine has not reached gets
  // recorded_to 0, and one that ended before the recording began gets recorded_from
  // ticks_per_frame.
  f.recorded_from = std::clamp(recording.since, start, end) - start;
  f.recorded_to = std::max(until, start) - start;

  // The binary search needs the accesses in time order, as does the loop, which stops at the first
  // one at or past `until`.
  const auto first_access = std::partition_point(recording.accesses.begin(), recording.accesses.end(),
                                                 [&](const auto& a) { return a.time < start; });
  for (auto a = first_access; a != recording.accesses.end() && a->time < until; ++a)
    f.accesses.push_back({a->time - start, a->port, a->value, a->write, a->in_interrupt, port_device(a->port, config)});
  const auto first_interrupt = std::partition_point(recording.interrupts.begin(), recording.interrupts.end(),
                                                    [&](const auto& i) { return i.time < start; });
  for (auto i = first_interrupt; i != recording.interrupts.end() && i->time < until; ++i)
    f.interrupts.push_back({i->time - start, i->irq});

  // Tested for overlap, so a wait that spans several frames appears in each of them.
  for (const BeamRecording::Wait& w : recording.waits)
    if (w.last_read >= start && w.first_read < until) f.waits.push_back(wait_in_frame(w, true, start, end, until));
  for (const BeamRecording::OpenWait& o : recording.open)
    if (o.open && o.wait.first_read < until) f.waits.push_back(wait_in_frame(o.wait, false, start, end, until));
  // Ended and open waits come from two lists; beam_hit() counts on the order made here.
  std::sort(f.waits.begin(), f.waits.end(),
            [](const BeamFrame::Wait& a, const BeamFrame::Wait& b) { return a.first_read < b.first_read; });

  f.complete = wholly_recorded(f) && all_ended(f);
  return f;
}

// recorded_from and recorded_to stay as decoded, so a frame decoded before its end stays
// incomplete here and needs beam_frame() again.
bool end_waits(BeamFrame& f, const BeamRecording& recording) {
  const Ticks start = f.frame * ticks_per_frame;
  for (BeamFrame::Wait& w : f.waits) {
    if (w.ended) continue;
    // first_read is not cut to the frame, so together with in_interrupt it still identifies the
    // wait once it has ended.
    const auto ended = std::find_if(recording.waits.begin(), recording.waits.end(), [&](const BeamRecording::Wait& r) {
      return r.first_read == w.first_read && r.in_interrupt == w.in_interrupt;
    });
    // An ended wait takes its end from last_read, so the 0 passed for `until` has no effect.
    // first_read does not change, which keeps the waits sorted.
    if (ended != recording.waits.end()) w = wait_in_frame(*ended, true, start, start + ticks_per_frame, 0);
  }
  f.complete = wholly_recorded(f) && all_ended(f);
  return f.complete;
}

std::string beam_json(const BeamFrame& f) {
  List accesses;
  for (const BeamFrame::Access& a : f.accesses) {
    List access;
    access.add("port", a.port).add("value", a.value).add("write", boolean(a.write));
    access.add("device", quote(port_device_names[std::size_t(a.device)]));
    placed(access, a.at).add("in_interrupt", boolean(a.in_interrupt));
    accesses.item(access.object());
  }
  List interrupts;
  for (const BeamFrame::Interrupt& i : f.interrupts) {
    List interrupt;
    interrupt.add("irq", i.irq);
    interrupts.item(placed(interrupt, i.at).object());
  }
  List waits;
  for (const BeamFrame::Wait& w : f.waits) {
    waits.item(List()
                   .add("port", w.port)
                   .add("mask", w.mask)
                   .add("want", w.want)
                   .add("reads", w.ended ? std::to_string(w.reads) : "null")
                   .add("from", place(w.from))
                   .add("to", place(w.to))
                   .add("in_interrupt", boolean(w.in_interrupt))
                   .add("began_before", boolean(w.began_before))
                   .add("ended", boolean(w.ended))
                   .add("ends_after", boolean(w.ends_after))
                   .object());
  }
  const Ticks recorded_last = f.recorded_to > f.recorded_from ? f.recorded_to - 1 : f.recorded_from;
  return List()
      .add("frame", f.frame)
      .add("lines", std::uint64_t(beam_lines))
      .add("dots_per_line", std::uint64_t(beam_dots))
      .add(
          "visible",
          List().add("lines", std::uint64_t(beam_visible_lines)).add("dots", std::uint64_t(beam_visible_dots)).object())
      .add("vertical_retrace", range(beam_vertical_retrace_first, beam_vertical_retrace_last))
      .add("horizontal_sync", range(beam_horizontal_sync_first, beam_horizontal_sync_last))
      .add("complete", boolean(f.complete))
      .add("recorded", List().add("from", place(f.recorded_from)).add("to", place(recorded_last)).object())
      .add("accesses", accesses.array())
      .add("interrupts", interrupts.array())
      .add("waits", waits.array())
      .object();
}

}  // namespace dravel
