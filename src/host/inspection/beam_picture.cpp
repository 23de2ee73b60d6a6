/*
 * Paints a decoded frame as a picture with one row per scan line, finds the entry under a point of
 * it and words the entries as text. Drawing goes from ticks to pixels through beam_place(), hit
 * testing back through beam_time_at(). The same filter governs both, so that a hidden entry cannot
 * be picked. Hits and neighbour lists are indices into the frame's vectors and hold only while
 * those stay unchanged.
 */
#include "host/inspection/beam_picture.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace dravel {
namespace {

constexpr std::uint32_t visible_colour = 0x283246;
constexpr std::uint32_t blanking_colour = 0x0E1014;
constexpr std::uint32_t visible_grid_colour = 0x343F56;
constexpr std::uint32_t blanking_grid_colour = 0x1C1F26;
constexpr std::uint32_t sync_colour = 0x2A1E3A;
constexpr std::uint32_t retrace_colour = 0x5A2A2A;
constexpr std::uint32_t unrecorded_colour = 0x050505;
// A column carries the grid when its first dot is a multiple of 100, so grid_dots must be a
// multiple of beam_dots_per_pixel for each grid line to show.
constexpr int grid_lines = 50, grid_dots = 100;
constexpr unsigned wait_opacity = 110, handler_opacity = 130;  // of 256
// How many pixels from a point a mark under it may be.
constexpr int reach = 4;

int x_of(Ticks at) { return beam_place(at).dot / beam_dots_per_pixel; }
int y_of(Ticks at) { return beam_place(at).line; }

std::uint32_t background(int x, int y) {
  const int dot = x * beam_dots_per_pixel;
  const bool grid = y % grid_lines == 0 || dot % grid_dots == 0;
  // The order decides: retrace wins where its lines cross the sync dots, and neither band shows
  // the grid.
  if (y >= beam_vertical_retrace_first && y <= beam_vertical_retrace_last) return retrace_colour;
  if (dot >= beam_horizontal_sync_first && dot <= beam_horizontal_sync_last) return sync_colour;
  if (y < beam_visible_lines && dot < beam_visible_dots) return grid ? visible_grid_colour : visible_colour;
  return grid ? blanking_grid_colour : blanking_colour;
}

class Canvas {
 public:
  explicit Canvas(std::uint32_t* pixels) : pixels_(pixels) {}
  // `colour` over the pixel, opaque at `opacity` 256.
  void put(int x, int y, std::uint32_t colour, unsigned opacity = 256) {
    // Marks near an edge reach outside the picture; their outer pixels are dropped here, so the
    // callers need not clip.
    if (x < 0 || x >= beam_picture_width || y < 0 || y >= beam_picture_height) return;
    std::uint32_t& pixel = pixels_[std::size_t(y) * beam_picture_width + std::size_t(x)];
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      // Each channel is weighted in 256ths: 200 over 40 at opacity 110 is (22000 + 5840) >> 8 =
      // 108. An opacity above 256 would wrap the unsigned 256 - opacity.
      const unsigned over = colour >> shift & 0xFF, under = pixel >> shift & 0xFF;
      mixed |= ((over * opacity + under * (256 - opacity)) >> 8) << shift;
    }
    pixel = mixed;
  }
  // The pixels a span of time covers, line by line.
  void span(Ticks from, Ticks to, std::uint32_t colour, unsigned opacity = 256) {
    // Both ends are included, and the rows between the first and the last run the full width. Each
    // pixel is put once, so a translucent span has an even tint.
    for (int y = y_of(from); y <= y_of(to); ++y) {
      const int first = y == y_of(from) ? x_of(from) : 0;
      const int last = y == y_of(to) ? x_of(to) : beam_picture_width - 1;
      for (int x = first; x <= last; ++x) put(x, y, colour, opacity);
    }
  }
  // `half_width` pixels either side of the access's own, a line above and below.
  void write_mark(int x, int y, int half_width, std::uint32_t colour, unsigned opacity) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -half_width; dx <= half_width; ++dx) put(x + dx, y + dy, colour, opacity);
  }
  // A hollow box, its middle row open between the ends: at half_width 2 it paints 12 of the 15
  // pixels that a write fills.
  void read_mark(int x, int y, int half_width, std::uint32_t colour, unsigned opacity) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -half_width; dx <= half_width; ++dx)
        if (dy != 0 || dx == -half_width || dx == half_width) put(x + dx, y + dy, colour, opacity);
  }
  void tick(int x, int y, std::uint32_t colour) {
    for (int dy = -1; dy <= 1; ++dy) put(x, y + dy, colour);
  }

 private:
  std::uint32_t* pixels_;
};

// The larger of the two offsets, so `reach` bounds a square: 3 across and 2 down is 3.
int distance(int x, int y, Ticks at) { return std::max(std::abs(x - x_of(at)), std::abs(y - y_of(at))); }

// The first entry of `list` (in time order) at or after `t`.
template <typename List>
std::size_t first_from(const List& list, Ticks t) {
  // An index, equal to list.size() when every entry is earlier.
  return std::size_t(std::partition_point(list.begin(), list.end(), [t](const auto& e) { return e.at < t; }) -
                     list.begin());
}

std::string hex(unsigned value, int digits) {
  char text[16];
  std::snprintf(text, sizeof text, "%0*Xh", digits, value);
  return text;
}

std::string when(Ticks at) {
  const std::uint64_t ns = beam_nanoseconds(at);
  const BeamPlace p = beam_place(at);
  char text[64];
  std::snprintf(text, sizeof text, "%llu.%03llu us (line %d, dot %d)", static_cast<unsigned long long>(ns / 1000),
                static_cast<unsigned long long>(ns % 1000), p.line, p.dot);
  return text;
}

const char* by_whom(bool in_interrupt) { return in_interrupt ? "an interrupt handler" : "the foreground"; }

}  // namespace

std::uint32_t beam_device_colour(PortDevice device) {
  // The first group that holds the device decides; a device in none of them gets the grey below.
  for (const BeamDeviceGroup& group : beam_device_groups)
    if (group.devices & beam_device_bit(device)) return group.colour;
  return 0x909090;
}

void draw_beam_picture(const BeamFrame& f, const BeamFilter& filter, std::uint32_t* out) {
  Canvas canvas(out);
  // Later steps paint over earlier ones. The background is opaque and covers every pixel, so
  // whatever the buffer held before does not matter.
  for (int y = 0; y < beam_picture_height; ++y)
    for (int x = 0; x < beam_picture_width; ++x) canvas.put(x, y, background(x, y));
  // span() includes its end, hence the - 1; the test keeps 0 - 1 from being computed.
  if (f.recorded_from > 0) canvas.span(0, f.recorded_from - 1, unrecorded_colour);
  if (f.recorded_to < ticks_per_frame) canvas.span(f.recorded_to, ticks_per_frame - 1, unrecorded_colour);
  if (filter.waits)
    for (const BeamFrame::Wait& w : f.waits)
      canvas.span(w.from, w.to, w.in_interrupt ? beam_handler_wait_colour : beam_wait_colour, wait_opacity);
  // The handlers' first, fainter, so that the foreground's stand out above them.
  for (const bool in_interrupt : {true, false})
    for (const BeamFrame::Access& a : f.accesses) {
      if (a.in_interrupt != in_interrupt || !filter.shows(a.device)) continue;
      const std::uint32_t colour = beam_device_colour(a.device);
      const unsigned opacity = a.in_interrupt ? handler_opacity : 256;
      const int half_width = a.in_interrupt ? 1 : 2;
      if (a.write)
        canvas.write_mark(x_of(a.at), y_of(a.at), half_width, colour, opacity);
      else
        canvas.read_mark(x_of(a.at), y_of(a.at), half_width, colour, opacity);
    }
  if (filter.interrupts)
    for (const BeamFrame::Interrupt& i : f.interrupts) canvas.tick(x_of(i.at), y_of(i.at), beam_interrupt_colour);
}

Ticks beam_time_at(int x, int y) {
  // A point outside the picture counts as the nearest edge, which beam_hit() relies on when y -
  // reach is negative. The result is the pixel's first tick.
  x = std::clamp(x, 0, beam_picture_width - 1);
  y = std::clamp(y, 0, beam_picture_height - 1);
  return Ticks(y) * ticks_per_line + Ticks(x * beam_dots_per_pixel) * ticks_per_dot;
}

BeamHit beam_hit(const BeamFrame& f, const BeamFilter& filter, int x, int y) {
  // Only rows within `reach` of y can hold a hit, so the time order narrows the search to those
  // rows and distance() settles the columns.
  const Ticks from = beam_time_at(0, y - reach), to = beam_time_at(beam_picture_width - 1, y + reach);
  BeamHit hit;
  // One more than `reach`, so that the strict comparison admits a distance of 4 but not 5. On a
  // tie the earlier entry stays.
  int nearest = reach + 1;
  for (std::size_t i = first_from(f.accesses, from); i < f.accesses.size() && f.accesses[i].at <= to; ++i) {
    const int d = distance(x, y, f.accesses[i].at);
    if (filter.shows(f.accesses[i].device) && d < nearest) {
      nearest = d;
      hit = {BeamHit::Kind::access, i};
    }
  }
  // An access within reach wins even over a nearer interrupt, and either wins over a wait.
  if (hit.kind != BeamHit::Kind::none) return hit;
  if (filter.interrupts)
    for (std::size_t i = first_from(f.interrupts, from); i < f.interrupts.size() && f.interrupts[i].at <= to; ++i) {
      const int d = distance(x, y, f.interrupts[i].at);
      if (d < nearest) {
        nearest = d;
        hit = {BeamHit::Kind::interrupt, i};
      }
    }
  if (hit.kind != BeamHit::Kind::none || !filter.waits) return hit;
  // A handler's wait lies inside the foreground's: the one named is the last begun.
  const Ticks at = beam_time_at(x, y);
  // Sorted by first read, so counting down meets the last begun first. A wait can be hit up to a
  // dot beyond either end; the slack is added on each side of the comparison, as subtracting it
  // could go below 0 at the frame's start.
  for (std::size_t i = f.waits.size(); i-- > 0;)
    if (f.waits[i].from <= at + ticks_per_dot && at <= f.waits[i].to + ticks_per_dot) return {BeamHit::Kind::wait, i};
  return hit;
}

std::vector<std::size_t> beam_accesses_around(const BeamFrame& f, const BeamFilter& filter, Ticks at,
                                              std::size_t each_side) {
  std::vector<std::size_t> before, after;
  const std::size_t middle = first_from(f.accesses, at);
  // Walking back collects the latest first, hence the reversal below. An access exactly at `at`
  // falls in the `after` half. Filtered accesses do not count towards each_side, and a side that
  // runs short is not made up from the other.
  for (std::size_t i = middle; i-- > 0 && before.size() < each_side;)
    if (filter.shows(f.accesses[i].device)) before.push_back(i);
  for (std::size_t i = middle; i < f.accesses.size() && after.size() < each_side; ++i)
    if (filter.shows(f.accesses[i].device)) after.push_back(i);
  std::reverse(before.begin(), before.end());
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

std::string describe_access(const BeamFrame::Access& a) {
  const std::string device(port_device_names[std::size_t(a.device)]);
  return (a.write ? "wrote " + hex(a.value, 2) + " to " : "read " + hex(a.value, 2) + " from ") + hex(a.port, 3) +
         " (" + device + "), " + by_whom(a.in_interrupt) + ", at " + when(a.at);
}

std::string describe_interrupt(const BeamFrame::Interrupt& i) {
  return "IRQ " + std::to_string(i.irq) + " taken at " + when(i.at);
}

std::string describe_wait(const BeamFrame::Wait& w) {
  std::string text = "wait on " + hex(w.port, 3) + " for (value & " + hex(w.mask, 2) + ") = " + hex(w.want, 2) + ", " +
                     by_whom(w.in_interrupt) + ": ";
  // The count covers the whole wait, with its reads in other frames, whereas the two times below
  // are cut to this frame.
  text += w.ended ? std::to_string(w.reads) + (w.reads == 1 ? " read" : " reads") : "still waiting";
  text += ", from " + when(w.from) + (w.began_before ? " (begun in a frame before)" : "");
  text += " to " + when(w.to) + (w.ends_after ? " (ends in a frame after)" : "");
  return text;
}

std::string describe_frame(const BeamFrame& f) {
  std::string text = "Frame " + std::to_string(f.frame);
  if (f.recorded_from >= f.recorded_to) return text + ", not recorded: the program is in a wait begun before";
  if (f.recorded_from > 0) text += ", recorded from line " + std::to_string(beam_place(f.recorded_from).line);
  if (f.recorded_to < ticks_per_frame)
    return text + ", as far as the beam has come: line " + std::to_string(beam_place(f.recorded_to).line);
  // The recording reaches the frame's end here. If it also covers the start and the frame is still
  // incomplete, an open wait is the only cause left, as the last line says. A recording begun
  // inside the frame leaves it incomplete too, so that case returns without naming a wait.
  if (f.complete || f.recorded_from > 0) return text;
  return text + ", the wait at its end still going on";
}

// Counts the whole frame, whatever filter the picture uses. Zero takes the plural, as in "0
// reads".
std::string describe_counts(const BeamFrame& f) {
  std::size_t writes = 0;
  for (const BeamFrame::Access& a : f.accesses) writes += a.write;
  const auto count = [](std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
  };
  return count(f.accesses.size(), "port access", "port accesses") + " (" + count(writes, "write", "writes") + ", " +
         count(f.accesses.size() - writes, "read", "reads") + "), " +
         count(f.interrupts.size(), "interrupt", "interrupts") + ", " + count(f.waits.size(), "wait", "waits");
}

}  // namespace dravel
