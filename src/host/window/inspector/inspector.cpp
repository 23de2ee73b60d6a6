#include "host/window/inspector/inspector.hpp"

#include <SDL.h>
#include <imgui.h>
#include <imgui_impl_sdl.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <cfloat>

#include "host/window/inspector/display_panel.hpp"
#include "host/inspection/inspector_feed.hpp"
#include "host/window/inspector/show_panel.hpp"
#include "host/window/inspector/sound_panel.hpp"
#include "host/runs/time_control.hpp"

namespace dravel {
namespace {

constexpr int column_window_pixels = 560;
constexpr int settle_frames = 3;

bool is_f1(const SDL_Event& event) {
  return (event.type == SDL_KEYDOWN || event.type == SDL_KEYUP) && event.key.keysym.scancode == SDL_SCANCODE_F1;
}

bool is_mouse(const SDL_Event& event) {
  return event.type == SDL_MOUSEMOTION || event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP ||
         event.type == SDL_MOUSEWHEEL;
}

bool is_keyboard(const SDL_Event& event) {
  return event.type == SDL_KEYDOWN || event.type == SDL_KEYUP || event.type == SDL_TEXTINPUT;
}

}  // namespace

Inspector::Inspector(SDL_Window* window, SDL_Renderer* renderer, InspectorFeed& feed, TimeControl& time)
    : window_(window), renderer_(renderer), feed_(feed), time_(time) {
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // the layout is fixed; nothing to remember
  ImGui::StyleColorsDark();
  ImGui_ImplSDL2_InitForSDLRenderer(window_);
  ImGui_ImplSDLRenderer_Init(renderer_);
  display_ = std::make_unique<DisplayPanel>(renderer_);
}

Inspector::~Inspector() {
  display_.reset();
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
  ImGui_ImplSDL2_ProcessEvent(&event);
  bool mine = false;
  if (is_mouse(event)) {
    // The mouse over the column is the inspector's; leaving it, it redraws once more.
    int x = 0, width = 0, height = 0;
    SDL_GetMouseState(&x, nullptr);
    SDL_GetWindowSize(window_, &width, &height);
    mine = x >= width - std::min(width, column_window_pixels);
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
  // The window widens by the column, so that the picture keeps its place and
  // size; full screen or maximised (or where the desktop holds the window back),
  // the picture makes room.
  const Uint32 flags = SDL_GetWindowFlags(window_);
  if (flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED)) return;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (open_) {
    widened_by_ = column_window_pixels;
    SDL_SetWindowSize(window_, width + widened_by_, height);
  } else if (widened_by_ > 0) {
    SDL_SetWindowSize(window_, std::max(width - widened_by_, 1), height);
    widened_by_ = 0;
  }
}

int Inspector::column_width(int output_width) const {
  if (!open_) return 0;
  int width = 0, height = 0;
  SDL_GetWindowSize(window_, &width, &height);
  if (width <= 0) return 0;
  return std::min(output_width, column_window_pixels * output_width / width);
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
  SDL_SetRenderDrawColor(renderer_, Uint8(background.x * 255), Uint8(background.y * 255), Uint8(background.z * 255), 255);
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
  draw_show_panel(*snapshot, feed_.survey(), time_, scrubber_);
  ImGui::Separator();
  if (ImGui::BeginTabBar("panels")) {
    if (ImGui::BeginTabItem("Display")) {
      display_->draw(*snapshot);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Sound")) {
      draw_sound_panel(*snapshot);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
  ImGui::End();
}

}  // namespace dravel
