// The SDL window behind Window, with the parts the GL context needs: the pixel format the
// window was made with, and making the window again when a context wants another one.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/platform/os/Window.h"

namespace quarl::os::detail {

// The drawing area the window system really gave the window; false where it cannot be asked
// (no X11 window), and SDL's own account then stands.
bool realWindowSize(SDL_Window* window, u32& width, u32& height);
// The window system's own window behind the SDL window (the X window's id); null where there
// is none.
void* nativeWindow(SDL_Window* window);
// Asks for the keyboard focus. On X a window the window manager has just iconified, before SDL
// heard of it, is refused the focus; that refusal ends nothing: the window has no focus to take.
void takeInputFocus(SDL_Window* window);
// The window manager's frame on each side (left, top, right, bottom) as the window system
// says now; for a window that has none yet (never shown), ask lets it ask the manager and wait
// a bounded time for the answer. False where nothing is known: zeros then.
bool frameExtentsOf(SDL_Window* window, bool ask, s32 (&extents)[4]);
// Maps the window (raised) with the picture (ARGB rows from the bottom up, as GL reads them)
// as its background, and waits, bounded, until it is on the screen, frame and all. The
// background made (0 for none) is to be dropped once the frame is presented. False where there
// is no X11 window.
bool mapWithPicture(SDL_Window* window, const u32* argb, u32 width, u32 height, unsigned long& background);
void dropBackground(SDL_Window* window, unsigned long background);

class SdlWindow final : public Window {
public:
  static std::unique_ptr<SdlWindow> make(const WindowParams& params);
  ~SdlWindow() override;

  void show() override;
  void showWithNextFrame() override;
  void hide() override;
  void raise() override;
  void minimize() override;
  bool isMinimized() const override;
  bool isVisible() const override;
  bool hasFocus() const override;
  bool setMode(WindowMode mode) override;
  WindowMode mode() const override { return mode_; }
  void clientSize(u32& width, u32& height) const override;
  void setClientSize(u32 width, u32 height) override;
  void position(s32& x, s32& y) const override;
  void setPosition(s32 x, s32 y) override;
  void setCaption(const wchar* caption) override;
  bool setIconFromFile(const wchar* path) override;
  bool setIconPixels(const u32* argb, u32 width, u32 height) override;
  void setCursorVisible(bool visible) override;
  bool isCursorVisible() const override;
  bool cursorPosition(s32& x, s32& y) const override;
  void setCursorPosition(s32 x, s32 y) override;
  bool setCursorImage(const u32* argb, u32 width, u32 height, s32 hotX, s32 hotY) override;
  void setMouseCapture(bool capture) override;
  bool hasMouseCapture() const override;
  bool pollEvent(Event& out) override;
  bool waitEvent(Event& out, s32 timeoutMs) override;
  bool pushEvent(const Event& event) override;
  void wake() override;
  void* handle() const override { return window; }
  void* nativeHandle() const override { return nativeWindow(window); }
  void frameExtents(s32& left, s32& top, s32& right, s32& bottom) const override;
  bool usableArea(s32& x, s32& y, u32& width, u32& height) const override;

  SDL_Window* sdlWindow() const { return window; }
  bool isOpenGL() const { return openGL; }
  // What was asked of the window's pixel format, and the attempt that found one.
  const GLRequest& requestedFormat() const { return requested; }
  const GLRequest& chosenFormat() const { return chosen; }
  // Makes the SDL window again, OpenGL-ready with another pixel format, keeping its place,
  // size, mode, caption, icon and visibility. False (the old window kept) when no format fits.
  bool rebuildForGL(const GLRequest& request);
  // Whether the window is to be shown with the next frame presented.
  bool waitsForFrame() const { return showAtPresent; }
  // Right before a frame is presented: puts the window waiting for that frame on the screen,
  // the frame (width x height ARGB, rows from the bottom up) painted as it is mapped; right
  // after, SDL is told it is shown.
  void beforePresent(const u32* frame, u32 width, u32 height);
  void afterPresent();
  // A GL context was made on, or deleted from, the SDL window (this one's now or an earlier one).
  void contextMade(SDL_Window* on);
  void contextGone(SDL_Window* on);

private:
  SdlWindow();
  // Makes the SDL window again with the mode, format and size; see rebuildForGL.
  bool remake(WindowMode mode, bool forGL, const GLRequest& request);
  bool translate(const SDL_Event& event, Event& out);
  bool translateWindowEvent(const SDL_WindowEvent& event, Event& out);
  bool translateKeyDown(const SDL_KeyboardEvent& event, Event& out);
  void takeText(const char* utf8, Event& out);
  bool popPushed(Event& out);
  bool popPendingText(Event& out);
  bool ownsWindowId(u32 id) const { return id == windowId; }

  static constexpr u32 kPushedCapacity = 64;
  static constexpr u32 kPendingCapacity = 64;

  SDL_Window* window = nullptr;
  u32 windowId = 0;
  bool videoHeld = false;
  WindowMode mode_ = WindowMode::Windowed;
  bool openGL = false;
  GLRequest requested;
  GLRequest chosen;
  u32 windowedWidth = 0;
  u32 windowedHeight = 0;
  SDL_Surface* icon = nullptr;
  SDL_Cursor* cursor = nullptr;
  bool minimizedReported = false;
  // Until the window is first shown a mode change is made by making the window again: on X a
  // full-screen request to a window not yet mapped waits for the map, and the window would
  // first be seen at its old size.
  bool everShown = false;
  bool showAtPresent = false;
  unsigned long firstBackground = 0;
  // The contexts made on the SDL window and not deleted yet. A window made again keeps its old
  // SDL window, hidden, while contexts remain on it (a driver not released yet): they must
  // still be made current there to free what they hold.
  u32 contexts = 0;
  struct Retired {
    SDL_Window* window;
    u32 contexts;
  };
  std::vector<Retired> retired;

  // The character each key's last key-down typed, given again by its key-up.
  wchar downCharacter[SDL_NUM_SCANCODES] = {};
  // Units of a typed text beyond its first, handed out as key-downs with key 0.
  wchar pendingText[kPendingCapacity] = {};
  u32 pendingCount = 0;
  u32 pendingNext = 0;
  bool pendingShift = false, pendingControl = false, pendingAlt = false;

  std::mutex pushedLock;
  Event pushed[kPushedCapacity];
  u32 pushedFirst = 0;
  u32 pushedCount = 0;
  std::atomic<u32> pushedWaiting{0};
};

// Sets SDL's GL attributes for the format and a compatibility-profile context: on X11 the
// window's visual and the context's frame-buffer configuration are both chosen from them.
void applyGLAttributes(const GLRequest& format);

// Windows .ico (uncompressed 24/32-bit images) or .bmp as an ARGB surface; null when the
// file cannot be read or holds nothing usable.
SDL_Surface* loadIconFile(const char* path);

}  // namespace quarl::os::detail
