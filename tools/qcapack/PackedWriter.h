// Builds packed archives (qca): a plain 16-byte header, the entries' bytes, then the directory,
// every byte after the header XORed with the password. Free of engine types so that the packing
// tool and the tests share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quarl::tools {

struct PackedEntry {
  std::string name;  // stored byte for byte; callers vet it with checkPackedName
  std::vector<std::uint8_t> data;
};

// XORs bytes that sit at file offset `offset` and on: file byte p takes password byte
// (p - 16) mod length, counted in 32 bits. An empty password changes nothing.
void scramblePacked(std::uint8_t* bytes, std::size_t count, std::uint32_t offset, const std::string& password);

// Why a name should not go into an archive ("" when it is fine): empty, a NUL byte, longer than
// the format's 16-bit length, absolute, a backslash, or a ".." or "." component.
std::string checkPackedName(const std::string& name);

// Writes the archive into out. Names are stored as given (so tests can build hostile
// archives); it fails, with the reason in error, only when the format cannot hold the
// entries: a name over 65535 bytes or an archive past 0x7FFFFFFF bytes.
bool buildPackedArchive(const std::vector<PackedEntry>& entries, const std::string& password,
                        std::vector<std::uint8_t>& out, std::string& error);

// Offsets of the layout buildPackedArchive writes, for tests that patch archives.
constexpr std::uint32_t kPackedHeaderSize = 16;

// The size of the archive holding entries of these names and data sizes, so that a caller can
// refuse inputs too large before it reads them.
std::uint64_t packedArchiveSize(const std::vector<std::string>& names, const std::vector<std::uint64_t>& dataSizes);
// The largest archive the format's 32-bit offsets allow.
constexpr std::uint64_t kMaxPackedArchiveSize = 0x7FFFFFFF;

}  // namespace quarl::tools
