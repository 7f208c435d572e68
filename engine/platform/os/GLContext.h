// An OpenGL rendering context on a window: always a compatibility profile (the drivers use
// the fixed-function pipeline), with the pixel format the window was made with.
#pragma once

#include <memory>

#include "engine/core/Types.h"
#include "engine/platform/os/Window.h"

namespace quarl::os {

// The pixel format actually obtained, read back from the current context.
struct GLFormat {
  u32 redBits = 0;
  u32 greenBits = 0;
  u32 blueBits = 0;
  u32 alphaBits = 0;
  u32 depthBits = 0;
  u32 stencilBits = 0;
  u32 samples = 0;  // 0 without multisampling
  bool doubleBuffered = false;
};

class GLContext {
public:
  // Creates the context on the window and makes it current on the calling thread. A window
  // made for another pixel format (or for no OpenGL at all) is made again first, so its
  // handle changes. Null, with lastError() set, when no context can be had.
  static std::unique_ptr<GLContext> create(Window& window, const GLRequest& request);
  // Deletes the context; it is no longer current anywhere afterwards. Must go before its window.
  ~GLContext();
  GLContext(const GLContext&) = delete;
  GLContext& operator=(const GLContext&) = delete;

  const GLFormat& format() const { return format_; }

  bool makeCurrent();
  // Leaves the calling thread with no current context.
  void releaseCurrent();
  // 1 waits for the vertical blank at each swap, 0 does not; false when the system refuses.
  bool setSwapInterval(s32 interval);
  void swapBuffers();

  // Whatever context is current on the calling thread (none: both null), so that work on
  // another context can put it back afterwards.
  struct Binding {
    void* window = nullptr;
    void* context = nullptr;
  };
  static Binding currentBinding();
  // Makes the bound context current again (none for an empty binding).
  static void restoreBinding(const Binding& binding);

  // An OpenGL entry point by name, or null. Only meaningful for entry points the context's
  // version or extensions offer: some systems hand out an address for any name.
  static void* getProcAddress(const char* name);

  // The system's context (an SDL_GLContext) for the native-handle record.
  void* handle() const { return context; }

private:
  GLContext() {}

  void* window = nullptr;   // SDL_Window
  Window* owner = nullptr;  // the layer's window it was made on
  void* context = nullptr;  // SDL_GLContext
  GLFormat format_;
};

}  // namespace quarl::os
