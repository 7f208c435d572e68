// GL contexts through SDL. The pixel-format search happens when the window is made (X11 fixes
// a window's visual at creation); here the same attributes are set again, because SDL picks
// the context's frame-buffer configuration from the attributes current at this call.
#include "engine/platform/os/GLContext.h"

#include <vector>

#include "engine/platform/os/Error_internal.h"
#include "engine/platform/os/SdlWindow_internal.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>
#include <link.h>

#include <cstring>
#include <string>
#include <vector>
#endif

namespace quarl::os {

#if defined(__SANITIZE_ADDRESS__)
namespace {
// Mesa's driver and the GL dispatch library can lose blocks when the display closes, and are
// unloaded right after: the leak checker then sees frames of no module and cannot be told the
// leak is not ours. Kept loaded, they are named, and the suppressions name them.
void keepGLDriverLoaded() {
  static bool kept = false;
  if (kept) return;
  std::vector<std::string> drivers;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* found) -> int {
        if (info->dlpi_name && (std::strstr(info->dlpi_name, "_dri.so") || std::strstr(info->dlpi_name, "libGLX")))
          static_cast<std::vector<std::string>*>(found)->emplace_back(info->dlpi_name);
        return 0;
      },
      &drivers);
  for (const std::string& driver : drivers)
    if (dlopen(driver.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) kept = true;
}
}  // namespace
#endif

std::unique_ptr<GLContext> GLContext::create(Window& window, const GLRequest& request) {
  auto* sdl = dynamic_cast<detail::SdlWindow*>(&window);
  if (!sdl) {
    detail::setError("Cannot create a GL context: not a system window");
    return nullptr;
  }
  if (!sdl->isOpenGL() || !(sdl->requestedFormat() == request)) {
    if (!sdl->rebuildForGL(request)) return nullptr;
  }
  detail::applyGLAttributes(sdl->chosenFormat());
  SDL_GLContext context = SDL_GL_CreateContext(sdl->sdlWindow());
  if (!context) {
    detail::setError("Cannot create a GL rendering context", SDL_GetError());
    return nullptr;
  }
#if defined(__SANITIZE_ADDRESS__)
  keepGLDriverLoaded();
#endif
  std::unique_ptr<GLContext> result(new GLContext());
  result->window = sdl->sdlWindow();
  result->owner = sdl;
  result->context = context;
  sdl->contextMade(sdl->sdlWindow());

  int value = 0;
  auto read = [&value](SDL_GLattr attribute) -> u32 {
    value = 0;
    return SDL_GL_GetAttribute(attribute, &value) == 0 && value > 0 ? static_cast<u32>(value) : 0;
  };
  GLFormat& format = result->format_;
  format.redBits = read(SDL_GL_RED_SIZE);
  format.greenBits = read(SDL_GL_GREEN_SIZE);
  format.blueBits = read(SDL_GL_BLUE_SIZE);
  format.alphaBits = read(SDL_GL_ALPHA_SIZE);
  format.depthBits = read(SDL_GL_DEPTH_SIZE);
  format.stencilBits = read(SDL_GL_STENCIL_SIZE);
  format.samples = read(SDL_GL_MULTISAMPLEBUFFERS) > 0 ? read(SDL_GL_MULTISAMPLESAMPLES) : 0;
  format.doubleBuffered = read(SDL_GL_DOUBLEBUFFER) != 0;
  return result;
}

GLContext::~GLContext() {
  if (SDL_GL_GetCurrentContext() == context) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
  SDL_GL_DeleteContext(context);
  if (owner) static_cast<detail::SdlWindow*>(owner)->contextGone(static_cast<SDL_Window*>(window));
}

bool GLContext::makeCurrent() {
  if (SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context) != 0) {
    detail::setError("Cannot activate the GL rendering context", SDL_GetError());
    return false;
  }
  return true;
}

void GLContext::releaseCurrent() { SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr); }

bool GLContext::setSwapInterval(s32 interval) {
  if (SDL_GL_SetSwapInterval(interval) != 0) {
    detail::setError("Cannot set the swap interval", SDL_GetError());
    return false;
  }
  return true;
}

void GLContext::swapBuffers() {
  // A window waiting for its first frame is shown with it (one remade since has its own context).
  auto* sdl = static_cast<detail::SdlWindow*>(owner);
  const bool showing = sdl && sdl->sdlWindow() == window && sdl->waitsForFrame();
  if (showing) {
    // The window's first picture is the frame itself: the window is mapped with it.
    int width = 0, height = 0;
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), &width, &height);
    std::vector<u32> frame;
    using ReadPixels = void (*)(int, int, int, int, unsigned, unsigned, void*);
    auto readPixels = reinterpret_cast<ReadPixels>(SDL_GL_GetProcAddress("glReadPixels"));
    if (readPixels && width > 0 && height > 0) {
      frame.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
      constexpr unsigned kBgra = 0x80E1, kArgbWords = 0x8367;  // GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV
      readPixels(0, 0, width, height, kBgra, kArgbWords, frame.data());
    }
    sdl->beforePresent(frame.empty() ? nullptr : frame.data(), static_cast<u32>(width), static_cast<u32>(height));
  }
  SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
  if (showing) sdl->afterPresent();
}

GLContext::Binding GLContext::currentBinding() {
  Binding binding;
  binding.context = SDL_GL_GetCurrentContext();
  if (binding.context) binding.window = SDL_GL_GetCurrentWindow();
  return binding;
}

void GLContext::restoreBinding(const Binding& binding) {
  SDL_GL_MakeCurrent(static_cast<SDL_Window*>(binding.window), static_cast<SDL_GLContext>(binding.context));
}

void* GLContext::getProcAddress(const char* name) { return SDL_GL_GetProcAddress(name); }

}  // namespace quarl::os
