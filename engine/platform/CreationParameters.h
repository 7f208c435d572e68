// What an application chooses before it creates the device (drivers, window, frame buffer),
// and the names and defaults of the device settings that the file system, the window and the
// profile store read.
#pragma once

#include "engine/core/Types.h"

namespace quarl {

class CPropertyCollection;

// The engine's version text, reported at device creation and carried by every parameter record.
inline constexpr const char* kQuarlVersion = "0.9.5";

// The part of the creation parameters that choose the audio driver; applied separately from
// the rest (the device's setAudioDriverType) and handed to the audio driver's constructor.
struct SAudioDriverParameters {
  // 0 null, 1 OpenAL.
  u32 audioDriverType = 0;
  // Non-zero: the OpenAL driver updates its sounds on its own thread.
  u32 audioThread = 0;
};

// A plain record copied field by field; the device keeps its own copy, which is the one that
// counts.
struct SQuarlCreationParameters {
  SAudioDriverParameters getAudioParameters() const { return {audioDriverType, audioThread}; }

  // 0 null, 1 Direct3D 8, 2 Direct3D 9, 3 OpenGL, 4 OpenGL ES 1, 5 OpenGL ES 2.
  u32 driverType = 0;
  // Client size in pixels; 0xFFFFFFFF with an external window takes that window's size.
  u32 windowWidth = 800;
  u32 windowHeight = 600;
  // 16 or 32: the frame-buffer format and the full-screen display mode.
  u32 bits = 16;
  u8 zBufferBits = 16;
  bool fullscreen = false;
  bool resizable = false;
  bool stencilBuffer = false;
  bool vsync = false;
  // Multisample count.
  u8 antiAlias = 0;
  // Full screen replaces the window size with the desktop resolution.
  bool useDesktopSize = false;
  // Read by nothing; kept, copied and applied like their neighbours.
  bool spareFlag1 = false;
  bool spareFlag2 = true;
  bool spareFlag3 = false;
  bool spareFlag4 = false;
  bool spareFlag5 = false;
  bool highPrecisionFPU = false;
  // An existing window to render into; the device writes its own window here when it makes one.
  void* windowHandle = nullptr;
  u32 audioDriverType = 0;
  u32 audioThread = 0;
  // Set by every constructor, never by the application.
  const char* version = kQuarlVersion;
};

// Names of the device settings (wide-string values).
namespace DeviceSettings {
// With TitleName, names the data folders.
inline constexpr const char* PublisherName = "PublisherName";
inline constexpr const char* TitleName = "TitleName";
// The window class name and the first window caption.
inline constexpr const char* TitleCaption = "TitleCaption";
// Set by the game; the key of the profile store.
inline constexpr const char* ProfilesCryptKey = "ProfilesCryptKey";
}  // namespace DeviceSettings

// Stores the three defaults a fresh device starts with: PublisherName "Quarl", TitleName and
// TitleCaption "Quarl Title".
void setDefaultDeviceSettings(CPropertyCollection& settings);

}  // namespace quarl
