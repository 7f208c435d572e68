// The Direct3D 9 video driver (driver type 2), built only for Windows. This header shows no
// Direct3D type: the device and the tests create the driver through these two functions.
#pragma once

#include "engine/platform/CreationParameters.h"

namespace quarl::io {
class IFileSystem;
}  // namespace quarl::io

namespace quarl::video {

class IVideoDriver;

// The driver on the window parameters.windowHandle names (an HWND); null, logged, when
// Direct3D 9 is missing or no device can be made. The caller owns the one reference.
IVideoDriver* createDirect3D9Driver(const SQuarlCreationParameters& parameters, io::IFileSystem* fileSystem);

// Makes createDirect3D9Driver the device's creator for driver type 2. Idempotent.
void installDirect3D9VideoDriver();

}  // namespace quarl::video
