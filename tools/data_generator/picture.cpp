// The show's picture: a sunset over a neon grid, mountains and stars, drawn with
// integer arithmetic, then run-length compressed.
//
// The palette is laid out in the order the show fades it. The title scene blackens
// entries 255 down to 17, one a frame, so the stars go first, then the sky from the
// top down, the mountains, the floor from the horizon towards the viewer, the sun
// from its top down, and last the glowing horizon line from its ends towards the
// centre. The phone scene lights entries 16 upward, two a frame: the same picture
// comes back as a sunrise, from the centre of the horizon outward and upward.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "data_files.hpp"

namespace dravel::data {
namespace {

constexpr int width = 320;
constexpr int height = 200;
constexpr int horizon_y = 136;

// Colours, numbered in the order the fade takes them (last first). Once the picture
// is drawn, the colours it uses are packed in this order onto entries 16 upward.
constexpr int glow_first = 0;  // 40 colours, horizon centre first
constexpr int glow_count = 40;
constexpr int sun_first = 40;    // 48 colours, bottom row first
constexpr int floor_first = 88;  // 28 distance bands of (line, ground), nearest first
constexpr int floor_bands = 28;
constexpr int mountain_first = 144;  // 12 colours
constexpr int sky_first = 156;       // sky levels, horizon first
constexpr int sky_count = 114;
constexpr int star_first = sky_first + sky_count;  // 4 colours, dimmest first
constexpr int colour_count = star_first + 4;
constexpr int first_entry = 16;
constexpr int text_colour = 15;
constexpr int shadow_colour = 8;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// Linear blend of a and b, at t / scale.
Rgb blend(Rgb a, Rgb b, int t, int scale) {
  return {a.r + (b.r - a.r) * t / scale, a.g + (b.g - a.g) * t / scale, a.b + (b.b - a.b) * t / scale};
}

// A colour on a gradient of key colours placed at ascending positions.
template <std::size_t N>
Rgb gradient(const std::array<std::pair<int, Rgb>, N>& keys, int position) {
  for (std::size_t i = 1; i < N; ++i) {
    if (position <= keys[i].first) {
      return blend(keys[i - 1].second, keys[i].second, position - keys[i - 1].first, keys[i].first - keys[i - 1].first);
    }
  }
  return keys[N - 1].second;
}

// A small deterministic pseudo-random source (32-bit linear congruential).
struct Random {
  std::uint32_t state = 0;
  int next(int range) {
    state = state * 1664525u + 1013904223u;
    return int((state >> 16) % std::uint32_t(range));
  }
};

// A ridge line: 321 heights by midpoint displacement, roughness halving per octave.
std::array<int, width + 1> ridge(std::uint32_t seed, int amplitude) {
  std::array<int, 513> h{};
  Random random{seed};
  for (int step = 512, a = amplitude; step > 1; step /= 2, a = a * 13 / 20) {
    for (int i = step / 2; i < 513; i += step) {
      h[i] = (h[i - step / 2] + h[i + step / 2]) / 2 + random.next(2 * a + 1) - a;
    }
  }
  std::array<int, width + 1> out{};
  for (int x = 0; x <= width; ++x) out[x] = h[x * 512 / width];
  return out;
}

constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

struct Picture {
  std::array<Rgb, colour_count> colours{};
  std::array<std::uint16_t, width * height> pixels{};
};

void make_colours(Picture& p) {
  for (int k = 0; k < glow_count; ++k) {
    p.colours[glow_first + k] = blend({63, 60, 63}, {40, 8, 46}, k * k, (glow_count - 1) * (glow_count - 1));
  }
  // Sun: entry sun_first + k colours the k-th row up from the horizon.
  const std::array<std::pair<int, Rgb>, 3> sun_keys{{{0, {63, 10, 40}}, {24, {63, 34, 22}}, {47, {63, 60, 22}}}};
  for (int k = 0; k < 48; ++k) p.colours[sun_first + k] = gradient(sun_keys, k);

  for (int b = 0; b < floor_bands; ++b) {  // b = 0 nearest the viewer
    const int scale = (floor_bands - 1) * (floor_bands - 1);
    const int far = scale - (floor_bands - 1 - b) * (floor_bands - 1 - b);  // fog thickens fast
    p.colours[floor_first + 2 * b] = blend({63, 18, 56}, {24, 5, 32}, far, scale);
    p.colours[floor_first + 2 * b + 1] = blend({2, 0, 7}, {16, 3, 25}, far, scale);
  }
  const std::array<Rgb, 12> mountains{{{3, 0, 8},
                                       {4, 0, 10},
                                       {5, 1, 12},
                                       {7, 1, 16},
                                       {44, 12, 42},  // near rim
                                       {10, 3, 22},
                                       {12, 3, 25},
                                       {15, 4, 29},
                                       {19, 6, 34},
                                       {34, 10, 44},  // far rim
                                       {0, 0, 0},
                                       {0, 0, 0}}};
  for (int k = 0; k < 12; ++k) p.colours[mountain_first + k] = mountains[k];

  // Sky: entry sky_first + k is the k-th level up from the horizon.
  constexpr int top = sky_count - 1;
  const std::array<std::pair<int, Rgb>, 5> sky_keys{{{0, {63, 38, 26}},
                                                     {top * 16 / 79, {52, 14, 40}},
                                                     {top * 34 / 79, {30, 6, 38}},
                                                     {top * 56 / 79, {10, 2, 24}},
                                                     {top, {1, 0, 6}}}};
  for (int k = 0; k < sky_count; ++k) p.colours[sky_first + k] = gradient(sky_keys, k);

  const std::array<Rgb, 4> stars{{{18, 18, 28}, {30, 30, 42}, {44, 44, 54}, {63, 63, 63}}};
  for (int k = 0; k < 4; ++k) p.colours[star_first + k] = stars[k];
}

std::uint16_t sky_colour(int x, int y) {
  // Level 0 at the horizon up to 79 at the top, dithered between neighbours.
  const int fine = (horizon_y - 1 - y) * (sky_count - 1) * 16 / (horizon_y - 1);
  const int level = std::min(sky_count - 1, (fine + bayer4[y & 3][x & 3]) >> 4);
  return std::uint16_t(sky_first + level);
}

void draw_sky_and_stars(Picture& p) {
  for (int y = 0; y < horizon_y; ++y) {
    for (int x = 0; x < width; ++x) p.pixels[y * width + x] = sky_colour(x, y);
  }
  Random random{1991};
  for (int n = 0; n < 170; ++n) {
    const int x = random.next(width);
    const int y = random.next(100);
    if (random.next(100) < y) continue;  // fewer stars towards the horizon
    const int brightness = random.next(16) < 12 ? random.next(3) : 3;
    p.pixels[y * width + x] = std::uint16_t(star_first + brightness);
    if (brightness == 3 && x > 0 && x < width - 1 && y > 0) {  // a small cross of light
      for (int d : {-1, 1}) {
        p.pixels[y * width + x + d] = star_first + 1;
        p.pixels[(y + d) * width + x] = star_first + 1;
      }
    }
  }
}

void draw_sun(Picture& p) {
  constexpr int cx = 160, cy = 142, radius = 50;
  // Horizontal gaps in the lower half, widening towards the horizon.
  constexpr std::array<std::pair<int, int>, 5> gaps{{{113, 1}, {118, 2}, {123, 2}, {127, 3}, {131, 4}}};
  for (int y = cy - radius; y < horizon_y; ++y) {
    const bool gap =
        std::any_of(gaps.begin(), gaps.end(), [y](auto g) { return y >= g.first && y < g.first + g.second; });
    if (gap) continue;
    for (int x = cx - radius; x <= cx + radius; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius) {
        p.pixels[y * width + x] = std::uint16_t(sun_first + (horizon_y - 1 - y));
      }
    }
  }
}

void draw_mountains(Picture& p) {
  const auto far = ridge(7, 26);
  const auto near = ridge(23, 14);
  for (int x = 0; x < width; ++x) {
    const int from_centre = std::abs(x - 160);
    // Both ranges open into a valley where the sun sets.
    const int far_valley = std::max(0, 46 - 46 * from_centre * from_centre / (92 * 92));
    const int near_valley = std::max(0, 26 - 26 * from_centre * from_centre / (140 * 140));
    const int far_top = std::clamp(94 + far[x] + far_valley, 84, horizon_y);
    const int near_top = std::clamp(116 + near[x] + near_valley, 100, horizon_y);
    for (int y = far_top; y < horizon_y; ++y) {
      const int depth = y - far_top;
      const int entry = depth == 0 ? 9 : depth < 4 ? 8 : depth < 9 ? 7 : depth < 15 ? 6 : 5;
      p.pixels[y * width + x] = std::uint16_t(mountain_first + entry);
    }
    for (int y = near_top; y < horizon_y; ++y) {
      const int depth = y - near_top;
      const int entry = depth == 0 ? 4 : depth < 3 ? 3 : depth < 7 ? 2 : depth < 12 ? 1 : 0;
      p.pixels[y * width + x] = std::uint16_t(mountain_first + entry);
    }
  }
}

void draw_floor(Picture& p) {
  constexpr int depth_scale = 2048, cell = 8, focal = 96;
  for (int y = horizon_y; y < height; ++y) {
    const int dy = std::max(1, y - horizon_y);
    const int z = depth_scale / dy;
    const bool cross_line = z / cell != (depth_scale / (dy + 1)) / cell || dy == 1;
    const int band = std::min(floor_bands - 1, (height - 1 - y) * floor_bands / (height - horizon_y - 1));
    for (int x = 0; x < width; ++x) {
      const int world_x = (x - 160) * z;
      const int world_next = (x + 1 - 160) * z;
      const int cells = focal * cell;
      const bool along_line = (world_x >= 0 ? world_x / cells : (world_x - cells + 1) / cells) !=
                              (world_next >= 0 ? world_next / cells : (world_next - cells + 1) / cells);
      const bool line = cross_line || along_line;
      p.pixels[y * width + x] = std::uint16_t(floor_first + 2 * band + (line ? 0 : 1));
    }
  }
}

void draw_horizon_glow(Picture& p) {
  for (int y = horizon_y - 2; y <= horizon_y + 2; ++y) {
    for (int x = 0; x < width; ++x) {
      const int d = std::abs(x - 160) * 2 + 24 * std::abs(y - horizon_y);
      if (d < 320) p.pixels[y * width + x] = std::uint16_t(glow_first + d * glow_count / 320);
    }
  }
}

Picture draw_picture() {
  Picture p;
  make_colours(p);
  draw_sky_and_stars(p);
  draw_sun(p);
  draw_mountains(p);
  draw_floor(p);
  draw_horizon_glow(p);
  return p;
}

// Literal bytes, and runs of 0xFF, count, value; a literal 0xFF is the run FF 01 FF.
void compress(const Bytes& raw, Bytes& out) {
  for (std::size_t i = 0; i < raw.size();) {
    std::size_t run = 1;
    while (i + run < raw.size() && raw[i + run] == raw[i] && run < 255) ++run;
    if (run >= 4 || raw[i] == 0xFF) {
      out.insert(out.end(), {0xFF, std::uint8_t(run), raw[i]});
      i += run;
    } else {
      out.push_back(raw[i++]);
    }
  }
}

}  // namespace

Bytes make_picture() {
  const Picture picture = draw_picture();
  // Pack the colours in use onto consecutive entries from 16, in fade order.
  std::array<int, colour_count> entry_of{};
  std::array<Rgb, 256> palette{};
  palette[shadow_colour] = {10, 10, 10};
  palette[text_colour] = {56, 63, 63};
  int next_entry = first_entry;
  for (int colour = 0; colour < colour_count && next_entry < 256; ++colour) {
    if (std::find(picture.pixels.begin(), picture.pixels.end(), colour) == picture.pixels.end()) continue;
    palette[next_entry] = picture.colours[colour];
    entry_of[colour] = next_entry++;
  }
  Bytes raw = {'D', 'R', 'A', 'V', 'E', 'L', 0x01, 0x40, 0xC8, 0x00};  // name, 320 x 200
  for (const Rgb& c : palette) raw.insert(raw.end(), {std::uint8_t(c.r), std::uint8_t(c.g), std::uint8_t(c.b)});
  for (std::uint16_t colour : picture.pixels) raw.push_back(std::uint8_t(entry_of[colour]));
  Bytes file = {'D', 'R', 'V', 'P', 'I', 'C'};
  compress(raw, file);
  return file;
}

}  // namespace dravel::data
