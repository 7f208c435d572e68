// SDL keys to Windows virtual-key codes, which the engine and the game compare against.
#pragma once

#include <SDL.h>

#include "engine/core/Types.h"

namespace quarl::os::detail {

struct VirtualKey {
  u32 code;       // 0 when the key has no virtual-key code
  bool extended;  // Windows' extended-key flag (the grey cursor block, right Ctrl and Alt, ...)
};

// Letters, digits and punctuation follow the keyboard layout (the key that types 'A' is
// 'A' wherever it sits); every other key is known by its position. With Num Lock off the
// numeric keypad gives the cursor keys, as on Windows.
VirtualKey virtualKeyOf(const SDL_Keysym& key);

// The character Windows types for keys that SDL reports no text for: Enter, Backspace, Tab,
// Escape and the Ctrl+letter control codes. 0 for any other key.
wchar controlCharacterOf(const SDL_Keysym& key);

}  // namespace quarl::os::detail
