// The profile store's file copies: the staged document to and from the disk in 4096-byte
// blocks, and the reader of the scrambled form (repeating-key XOR with a CRC-32 trailer).
// Nothing writes the scrambled form; a file in it can only come from elsewhere.
#pragma once

#include "engine/core/ReadFile.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/WriteFile.h"

namespace quarl::content {

// The CRC-32 of zlib and PNG, continued from crc over count bytes: crc32(0, ...) starts one.
u32 crc32(u32 crc, const u8* bytes, u32 count);

// Copies source from its position to the end into destination. With a non-empty key and not
// plain, the source is a scrambled file: its bytes are unscrambled (the key position runs on
// across blocks), the 4-byte trailer is not copied, and *trailerMatched (when given) is set to
// whether the trailer equals the CRC-32 of the copied document; a source too short to hold the
// trailer copies nothing and does not match. Without the key the flag is left as it was.
// False when the destination does not take every byte.
bool readScrambled(io::IReadFile* source, io::IWriteFile* destination, const stringc& key, bool plain,
                   bool* trailerMatched);

// Copies source from its position to the end into destination as it is. False at the first
// write that the destination does not take whole.
bool copyPlain(io::IReadFile* source, io::IWriteFile* destination);

}  // namespace quarl::content
