// The window shell: GLFW window, OpenGL 3 context, the ImGui backends, and
// the loop that draws a frame only when one is due (input, a requested
// repaint, the settle frame after input) and otherwise sleeps
// in glfwWaitEvents, so that an idle window costs nothing. Buttons and keys
// reach ImGui one transition per frame (window_events.hpp).
#include "app/shell/shell.hpp"

#include <GLFW/glfw3.h>
#ifdef _WIN32
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>
#endif
#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>
#include <imgui.h>

#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "app/shell/capture.hpp"
#include "app/shell/display_scale.hpp"
#include "app/shell/font_texture.hpp"
#include "app/shell/window_events.hpp"
#include "app/ui/fonts.hpp"
#include "app/ui/keyboard.hpp"
#include "app/ui/text.hpp"
#include "app/ui/theme.hpp"
#include "layout/palette.hpp"
#include "platform/window_style.hpp"

namespace app::shell {
namespace {

// Behind the panels, seen only while the first frame is on its way.
constexpr layout::Srgb kClear = layout::palette::kPanelFill;
constexpr float kClearRgb[3] = {kClear.r / 255.0f, kClear.g / 255.0f, kClear.b / 255.0f};

// The Windows title bar takes the top panel's fill and text colours.
constexpr platform::TitleBarColour title_bar_colour(layout::Srgb c) { return {c.r, c.g, c.b}; }

// The X11 class and instance of the window: the name of veloran.desktop,
// whose StartupWMClass matches it (the title changes with the date).
constexpr const char* kDesktopClass = "veloran";

struct ContextVersion {
  int major = 3;
  int minor = 3;
  bool core = true;
  const char* glsl = "#version 330 core";
};

// OpenGL 3.3 core, else 3.0 (older drivers).
constexpr ContextVersion kContextVersions[] = {{3, 3, true, "#version 330 core"},
                                               {3, 0, false, "#version 130"}};

// The window with the first context version the system gives; null when none.
GLFWwindow* create_window(const WindowOptions& options, const char*& glsl) {
  for (const ContextVersion& v : kContextVersions) {
    glfwDefaultWindowHints();
    // The size is in points: the system's display scale makes it larger.
    glfwWindowHint(GLFW_SCALE_TO_MONITOR, GLFW_TRUE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, v.major);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, v.minor);
    if (v.core) {
      glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
      glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
    }
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kDesktopClass);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kDesktopClass);
    if (GLFWwindow* window = glfwCreateWindow(options.width, options.height, options.title.c_str(),
                                              nullptr, nullptr)) {
      glsl = v.glsl;
      return window;
    }
  }
  return nullptr;
}

// The window's native handle for the title bar: the HWND on Windows, none elsewhere.
void* native_handle([[maybe_unused]] GLFWwindow* window) {
#ifdef _WIN32
  return glfwGetWin32Window(window);
#else
  return nullptr;
#endif
}

void set_icon(GLFWwindow* window, const WindowOptions& options) {
  const std::size_t expected = std::size_t(options.icon_size) * options.icon_size * 4;
  if (options.icon_size <= 0 || options.icon_rgba.size() != expected) return;
  GLFWimage icon{options.icon_size, options.icon_size,
                 const_cast<unsigned char*>(options.icon_rgba.data())};
  glfwSetWindowIcon(window, 1, &icon);
}

// One frame: App::update, the glyphs it added to the atlas uploaded, render,
// the screenshot.
FrameRequests draw_frame(GLFWwindow* window, App& app, const WindowEvents& events,
                         const FrameInput& input) {
  ImGuiIO& io = ImGui::GetIO();
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  apply_buttons(events);
  ui::begin_keyboard_frame(io);
  use_points(io, window, pixels_per_point(window));
  ImGui::NewFrame();
  FrameRequests requests;
  app.update(input, requests);
  ImGui::Render();
  update_font_texture(io);

  int width = 0, height = 0;
  glfwGetFramebufferSize(window, &width, &height);
  glViewport(0, 0, width, height);
  glClearColor(kClearRgb[0], kClearRgb[1], kClearRgb[2], 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (requests.screenshot)
    deliver_screenshot(*requests.screenshot, capture_framebuffer(width, height));
  glfwSwapBuffers(window);
  return requests;
}

constexpr double kNever = std::numeric_limits<double>::infinity();

// Why the window could not be had when the backends would not start.
constexpr std::string_view kNoRenderer = "the OpenGL 3 renderer could not be started";

// GLFW's own words for its last error.
std::string glfw_error() {
  const char* description = nullptr;
  glfwGetError(&description);
  return description ? description : "GLFW could not be started";
}

void run_frames(GLFWwindow* window, App& app, WindowEvents& events,
                const std::function<void()>& after_first_frame) {
  double repaint_at = kNever;  // glfwGetTime() of the repaint a frame asked for
  bool again = true;           // draw without waiting: the first frame, settle frames
  bool first = true;
  while (!glfwWindowShouldClose(window)) {
    const double wait = repaint_at - glfwGetTime();
    if (again || !events.queue.empty() || wait <= 0)
      glfwPollEvents();
    else if (wait == kNever)
      glfwWaitEvents();
    else
      glfwWaitEventsTimeout(wait);
    if (glfwWindowShouldClose(window)) break;
    const bool input = events.count > 0 || !events.queue.empty();
    if (!again && !input && glfwGetTime() < repaint_at) continue;
    events.count = 0;
    const FrameInput fed = feed_next_frame(window, events);
    // A delay asked for is counted from the frame's start, so that a repaint
    // every 50 ms means 20 frames a second however long a frame takes.
    const double started = glfwGetTime();
    const FrameRequests requests = draw_frame(window, app, events, fed);
    if (first && after_first_frame) after_first_frame();
    first = false;
    repaint_at = requests.repaint_after_secs ? started + *requests.repaint_after_secs : kNever;
    if (requests.close) glfwSetWindowShouldClose(window, GLFW_TRUE);
    // After input one more frame lets hover settle; queued transitions each
    // get a frame of their own.
    again = input || !events.queue.empty();
  }
}

}  // namespace

std::optional<std::string> run(const std::string& /*app_name: GLFW has no use for it*/,
                               const WindowOptions& options, const std::function<App()>& create) {
  // The App comes first, so that a start-up scan runs while the window and
  // the font atlas are being made.
  std::optional<App> app(create());
  platform::hold_controller_library();
  if (!glfwInit()) return glfw_error();
  const char* glsl = nullptr;
  GLFWwindow* window = create_window(options, glsl);
  if (!window) {
    std::string error = glfw_error();
    glfwTerminate();
    return error;
  }
  const float scale = pixels_per_point(window);
  glfwSetWindowSizeLimits(window, points_to_window(window, options.min_width, scale),
                          points_to_window(window, options.min_height, scale), GLFW_DONT_CARE,
                          GLFW_DONT_CARE);
  set_icon(window, options);
  glfwMakeContextCurrent(window);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;  // nothing of the window is persisted
  io.LogFilename = nullptr;
  ui::enable_keyboard(io);
  WindowEvents events;
  bool started = ImGui_ImplGlfw_InitForOpenGL(window, true);
  if (started) install_event_callbacks(window, events);
  started = started && ImGui_ImplOpenGL3_Init(glsl);
  if (started) {
    auto fonts = ui::install_fonts(io, scale);
    ui::apply_theme(ImGui::GetStyle());
    platform::style_title_bar(native_handle(window), title_bar_colour(layout::palette::kBarFill),
                              title_bar_colour(layout::palette::kText));
    run_frames(window, *app, events, options.after_first_frame);
    app.reset();
    ImGui_ImplOpenGL3_Shutdown();
    remove_event_callbacks(window, events);
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext(context);  // the atlas goes before the font files it was built from
  } else {
    if (io.BackendPlatformUserData) {
      remove_event_callbacks(window, events);
      ImGui_ImplGlfw_Shutdown();
    }
    ImGui::DestroyContext(context);
  }
  glfwDestroyWindow(window);
  glfwTerminate();
  if (!started) return std::string(kNoRenderer);
  return std::nullopt;
}

}  // namespace app::shell
