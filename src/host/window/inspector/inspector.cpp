#include "host/window/inspector/inspector.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "host/inspection/inspector_feed.hpp"
#include "host/runs/time_control.hpp"
#include "host/window/inspector/beam_panel.hpp"
#include "host/window/inspector/display_density.hpp"
#include "host/window/inspector/display_panel.hpp"
#include "host/window/inspector/show_panel.hpp"
#include "host/window/inspector/sound_panel.hpp"
#include "host/window/text_scale.hpp"

namespace dravel {
namespace {

// The column at text scale 1, in window pixels: wide enough for display memory
// and the DAC side by side, and tall enough for the show's state, the time
// controls and the display tab's memory, palette and fields without scrolling.
constexpr int column_base_width = 560;
constexpr int column_base_height = 800;
constexpr float text_pixels = 13;  // ImGui's own font is drawn for 13 pixels
// A monospaced font that stays sharp at any size (ImGui's own is a pixel font,
// uneven between multiples of 13), where the system has it.
constexpr const char* font_files[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",  // Debian, Ubuntu
    "/usr/share/fonts/TTF/DejaVuSansMono.ttf",
    "/usr/share/fonts/dejavu-sans-mono-fonts/DejaVuSansMono.ttf",
};
constexpr int settle_frames = 3;
// Where the display does not say how much of it a window may take.
constexpr WindowRect unbounded{-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};

bool is_f1(const SDL_Event& event) {
  return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.scancode == SDL_SCANCODE_F1;
}

// Ctrl+plus (also Ctrl+= and the keypad's plus) 1 step up, Ctrl+minus 1 down,
// Ctrl+0 back to the display's size (0); nothing for other keys.
std::optional<int> text_size_steps(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return std::nullopt;
  if (!(event.key.keysym.mod & KMOD_CTRL)) return std::nullopt;
  switch (event.key.keysym.sym) {
    case SDLK_PLUS:
    case SDLK_EQUALS:
    case SDLK_KP_PLUS: return 1;
    case SDLK_MINUS:
    case SDLK_KP_MINUS: return -1;
    case SDLK_0:
    case SDLK_KP_0: return 0;
    default: return std::nullopt;
  }
}

bool is_mouse(const SDL_Event& event) {
  return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
         event.type == SDL_MOUSEWHEEL;
}

bool is_keyboard(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

// The first of `font_files` there is, if it is a TrueType font (its first four
// bytes 00 01 00 00): on anything else ImGui's font builder would assert.
std::vector<char> read_font_file() {
  for (const char* name : font_files) {
    std::ifstream in(name, std::ios::binary);
    if (!in) continue;
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr char true_type[] = {0, 1, 0, 0};
    if (bytes.size() > 12 && std::equal(std::begin(true_type), std::end(true_type), bytes.begin())) return bytes;
  }
  return {};
}

WindowRect window_rect(SDL_Window* window) {
  WindowRect rect;
  SDL_GetWindowPosition(window, &rect.x, &rect.y);
  SDL_GetWindowSize(window, &rect.width, &rect.height);
  return rect;
}

void move_window(SDL_Window* window, const WindowRect& rect) {
  SDL_SetWindowSize(window, rect.width, rect.height);
  SDL_SetWindowPosition(window, rect.x, rect.y);
}

// Full screen or maximised, the window keeps its size and the picture makes room.
bool window_is_fixed(SDL_Window* window) {
  return SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED);
}

}  // namespace

Inspector::Inspector(SDL_Window* window, SDL_Renderer* renderer, InspectorFeed& feed, TimeControl& time)
    : window_(window), renderer_(renderer), feed_(feed), time_(time) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layout is fixed; nothing to remember
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  font_file_ = read_font_file();
  density_scale_ = scale_for_density(display_dots_per_inch(window_, pixels_per_unit()));
  text_scale_ = density_scale_;
  display_ = std::make_unique<DisplayPanel>(renderer_);
  beam_ = std::make_unique<BeamPanel>(renderer_);
}

Inspector::~Inspector() {
  display_.reset();
  beam_.reset();
  if (column_) SDL_DestroyTexture(column_);
  ImGui_ImplSDLRenderer_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
}

bool Inspector::handle_event(const SDL_Event& event) {
  if (is_f1(event)) {
    if (event.type == SDL_KEYDOWN && !event.key.repeat) toggle();
    return true;
  }
  if (!open_) return false;
  if (const std::optional<int> steps = text_size_steps(event)) {
    if (event.type == SDL_KEYDOWN) change_text_size(*steps);
    return true;
  }
  ImGui_ImplSDL2_ProcessEvent(&event);
  bool mine = false;
  if (is_mouse(event)) {
    // The mouse over the column is the inspector's; leaving it, it redraws once more.
    int x = 0, width = 0, height = 0;
    SDL_GetMouseState(&x, nullptr);
    SDL_GetWindowSize(window_, &width, &height);
    mine = x >= width - std::min(width, column_window_width());
    if (mine || over_column_) frames_to_settle_ = settle_frames;
    over_column_ = mine;
  } else if (is_keyboard(event)) {
    mine = ImGui::GetIO().WantCaptureKeyboard;  // typing a frame number
    if (mine) frames_to_settle_ = settle_frames;
  }
  return mine;
}

void Inspector::toggle() {
  open_ = !open_;
  feed_.set_wanted(open_);
  frames_to_settle_ = settle_frames;
  if (open_) {
    text_scale_ = fitting_scale(text_scale_);
    make_room();
  } else {
    give_back_room();
  }
}

// One size up or down (`steps` 1 or -1), or back to the display's (0); never to
// one whose column would leave no room for the picture.
void Inspector::change_text_size(int steps) {
  const float scale = steps == 0 ? fitting_scale(density_scale_) : zoomed_scale(text_scale_, steps);
  largest_refused_ = steps > 0 && scale > text_scale_ && !fits(scale);
  if (largest_refused_ || scale == text_scale_) return;
  text_scale_ = scale;
  frames_to_settle_ = settle_frames;
  if (room_made_) make_room();
}

int Inspector::column_window_width(float scale) const { return int(std::lround(column_base_width * scale)); }
int Inspector::column_window_width() const { return column_window_width(text_scale_); }

WindowRect Inspector::usable_area() const {
  SDL_Rect bounds{};
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display >= 0 && SDL_GetDisplayUsableBounds(display, &bounds) == 0)
    return {bounds.x, bounds.y, bounds.w, bounds.h};
  return unbounded;
}

WindowFrame Inspector::window_frame() const {
  WindowFrame frame;
  if (SDL_GetWindowBordersSize(window_, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  return frame;
}

bool Inspector::fits(float scale) const {
  return column_fits(column_window_width(scale), usable_area(), window_frame());
}

// `scale`, or the largest size below it that fits (the smallest, if none does).
float Inspector::fitting_scale(float scale) const {
  while (!fits(scale)) {
    const float smaller = zoomed_scale(scale, -1);
    if (smaller == scale) break;
    scale = smaller;
  }
  return scale;
}

// The window widens by the column within the display's usable area. Its place and
// size with the column follow from the window's without it and the text's size
// alone, so that any way back to a size gives that size's window.
void Inspector::make_room() {
  if (window_is_fixed(window_)) return;
  const WindowRect window = window_rect(window_);
  if (!room_made_) {
    before_column_ = window;
  } else if (window.width != with_column_.width || window.height != with_column_.height) {
    // Resized since: the window without the column is what is left of it.
    before_column_ = {window.x, window.y, std::max(window.width - column_window_width(shown_scale_), 1), window.height};
  } else {
    // Moved since: the window without the column moves with it.
    before_column_.x += window.x - with_column_.x;
    before_column_.y += window.y - with_column_.y;
  }
  const int column_height = int(std::lround(column_base_height * text_scale_));
  with_column_ = place_with_column(before_column_, column_window_width(), column_height, usable_area(), window_frame());
  shown_scale_ = text_scale_;
  move_window(window_, with_column_);
  room_made_ = true;
}

// Closing, the window goes back to where it was, or, moved or resized since,
// gives up the column's width.
void Inspector::give_back_room() {
  if (!room_made_) return;
  room_made_ = false;
  if (window_is_fixed(window_)) return;
  const WindowRect window = window_rect(window_);
  if (window == with_column_) {
    move_window(window_, before_column_);
  } else {
    SDL_SetWindowSize(window_, std::max(window.width - column_window_width(shown_scale_), 1), window.height);
  }
}

int Inspector::column_width(int output_width) const {
  if (!open_) return 0;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width <= 0) return 0;
  return std::min(output_width, column_window_width() * output_width / width);
}

float Inspector::pixels_per_unit() const {
  int output_height = 0, window_height = 0;
  SDL_GetRendererOutputSize(renderer_, nullptr, &output_height);
  SDL_GetWindowSize(window_, nullptr, &window_height);
  return output_height > 0 && window_height > 0 ? float(output_height) / float(window_height) : 1;
}

// ImGui's font drawn into its atlas at the text's size in device pixels, so that
// it stays sharp at any scale and density, and the style's sizes scaled with it.
void Inspector::build_font() {
  const float pixels = std::round(text_pixels * text_scale_ * pixels_per_unit());
  if (pixels == font_built_for_) return;
  font_built_for_ = pixels;
  ImGuiIO& io = ImGui::GetIO();
  io.Fonts->Clear();
  ImFontConfig font;
  font.PixelSnapH = true;
  if (!font_file_.empty()) {
    font.FontDataOwnedByAtlas = false;
    io.Fonts->AddFontFromMemoryTTF(font_file_.data(), int(font_file_.size()), pixels, &font);
  } else {
    font.SizePixels = pixels;
    font.OversampleH = font.OversampleV = 1;
    io.Fonts->AddFontDefault(&font);
  }
  io.FontGlobalScale = text_pixels * text_scale_ / pixels;  // in window coordinates
  ImGui_ImplSDLRenderer_DestroyFontsTexture();              // made anew by the next frame
  ImGuiStyle style;
  ImGui::StyleColorsDark(&style);
  style.ScaleAllSizes(text_scale_);
  ImGui::GetStyle() = style;
}

bool Inspector::wants_redraw() const { return open_ && (frames_to_settle_ > 0 || feed_.fresh()); }

void Inspector::render(int output_width, int output_height, int column) {
  if (!open_ || column <= 0) return;
  if (!column_ || column_width_ != column || column_height_ != output_height) {
    if (column_) SDL_DestroyTexture(column_);
    column_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, column, output_height);
    if (column_) SDL_SetTextureBlendMode(column_, SDL_BLENDMODE_NONE);  // opaque: copied, not blended
    column_width_ = column;
    column_height_ = output_height;
    frames_to_settle_ = std::max(frames_to_settle_, 1);
  }
  if (!column_) return;
  if (frames_to_settle_ > 0 || feed_.fresh()) draw_column(output_height, column);
  const SDL_Rect area{output_width - column, 0, column, output_height};
  SDL_RenderCopy(renderer_, column_, nullptr, &area);
}

// ImGui lays the column out from its own origin: its display is the column, and
// the mouse is moved into it from the window's coordinates.
void Inspector::draw_column(int output_height, int column) {
  if (frames_to_settle_ > 0) --frames_to_settle_;
  int window_width = 0, window_height = 0;
  SDL_GetWindowSize(window_, &window_width, &window_height);
  const float scale = window_height > 0 ? float(output_height) / float(window_height) : 1;
  const float width = float(column) / scale, height = float(window_height);
  build_font();
  ImGui_ImplSDLRenderer_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(width, height);
  if (io.MousePos.x > -FLT_MAX) io.MousePos.x -= float(window_width) - width;
  ImGui::NewFrame();
  draw(width, height);
  ImGui::Render();
  SDL_SetRenderTarget(renderer_, column_);
  // The window's background as one fill: SDL's software renderer fills triangles
  // slowly, and ImGui would draw the background as two covering the column.
  const ImVec4 background = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
  SDL_SetRenderDrawColor(renderer_, Uint8(background.x * 255), Uint8(background.y * 255), Uint8(background.z * 255),
                         255);
  SDL_RenderClear(renderer_);
  ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
  SDL_SetRenderTarget(renderer_, nullptr);
}

void Inspector::draw(float width, float height) {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImVec2(width, height));
  ImGui::Begin("Inspector (F1 closes it)", nullptr,
               ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse |
                   ImGuiWindowFlags_NoBackground);
  const MachineSnapshot* snapshot = feed_.take();
  if (!snapshot) {
    ImGui::TextUnformatted("Waiting for the machine's next retrace...");
    ImGui::End();
    return;
  }
  draw_show_panel(*snapshot, feed_.survey(), time_, scrubber_, text_scale_, text_size_line());
  ImGui::Separator();
  if (ImGui::BeginTabBar("panels")) {
    if (ImGui::BeginTabItem("Display")) {
      display_->draw(*snapshot, text_scale_);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Sound")) {
      draw_sound_panel(*snapshot, text_scale_);
      ImGui::EndTabItem();
    }
    // The machine records the beam only while its tab is shown.
    const bool beam_shown = ImGui::BeginTabItem("Beam");
    feed_.set_beam_wanted(beam_shown);
    if (beam_shown) {
      beam_->draw(*snapshot, time_, text_scale_);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
}

// The text's size, and why it goes no larger when Ctrl+plus was refused.
std::string Inspector::text_size_line() const {
  std::string line = "Text: " + std::to_string(int(std::lround(text_scale_ * 100))) + " %";
  if (largest_refused_) return line + ", the largest with room for the picture on this display";
  return line + " (Ctrl+plus, Ctrl+minus, Ctrl+0)";
}

const char* window_title() { return "Dravel (F1: inspector)"; }

std::unique_ptr<WindowInspector> make_inspector(SDL_Window* window, SDL_Renderer* renderer, InspectorFeed& feed,
                                                TimeControl& time) {
  return std::make_unique<Inspector>(window, renderer, feed, time);
}

}  // namespace dravel
