// Packed archive writer shared by qcapack and the tests.
#include "tools/qcapack/PackedWriter.h"

namespace quarl::tools {

namespace {

// Writes the low 16 bits low byte first: 0x1234 becomes 0x34, 0x12.
void putU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
  out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

// Writes four bytes, low byte first: 0x11223344 becomes 44 33 22 11.
void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  putU16(out, v & 0xFFFF);
  putU16(out, v >> 16);
}

}  // namespace

void scramblePacked(std::uint8_t* bytes, std::size_t count, std::uint32_t offset, const std::string& password) {
  if (password.empty()) return;
  const std::size_t length = password.size();
  // The key position follows from the file offset, so a caller can scramble any slice on its own.
  // With password "abc", offset 16 starts at 'a' and offset 20 starts at (20 - 16) % 3 = 1, which
  // is 'b'.
  std::size_t k = static_cast<std::uint32_t>(offset - kPackedHeaderSize) % length;
  for (std::size_t i = 0; i < count; ++i) {
    bytes[i] ^= static_cast<std::uint8_t>(password[k]);
    if (++k == length) k = 0;
  }
}

std::string checkPackedName(const std::string& name) {
  if (name.empty()) return "empty name";
  if (name.size() > 0xFFFF) return "name longer than 65535 bytes";
  if (name.find('\0') != std::string::npos) return "name holds a NUL byte";
  if (name.find('\\') != std::string::npos) return "name holds a backslash; use '/'";
  // The name[1] test rejects drive-style names such as "C:x".
  if (name[0] == '/' || (name.size() >= 2 && name[1] == ':')) return "absolute name";
  std::size_t start = 0;
  // Using <= lets a name ending in '/' yield a final empty component: "a/" splits into "a" and "",
  // and is rejected, as is "a//b".
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string::npos) end = name.size();
    const std::string part = name.substr(start, end - start);
    if (part == ".." || part == ".") return "name holds a '.' or '..' component";
    if (part.empty()) return "name holds an empty component";
    start = end + 1;
  }
  return std::string();
}

// Each entry costs 10 directory bytes: a 2-byte name length, a 4-byte offset and a 4-byte size.
// For example, one entry "a.txt" holding 3 bytes totals 16 + 10 + 5 + 3 = 34.
std::uint64_t packedArchiveSize(const std::vector<std::string>& names, const std::vector<std::uint64_t>& dataSizes) {
  std::uint64_t total = kPackedHeaderSize;
  for (const std::string& name : names) total += 10 + name.size();
  for (std::uint64_t size : dataSizes) total += size;
  return total;
}

bool buildPackedArchive(const std::vector<PackedEntry>& entries, const std::string& password,
                        std::vector<std::uint8_t>& out, std::string& error) {
  out.clear();
  // The sum is kept in 64 bits so that large inputs cannot wrap before the size check.
  std::uint64_t total = kPackedHeaderSize;
  for (const PackedEntry& e : entries) {
    if (e.name.size() > 0xFFFF) {
      error = "name longer than 65535 bytes: " + e.name.substr(0, 64) + "...";
      return false;
    }
    total += e.data.size() + 10 + e.name.size();
  }
  if (total > kMaxPackedArchiveSize) {
    error = "archive would be larger than 2 GiB";
    return false;
  }

  out.reserve(static_cast<std::size_t>(total));
  // The header is the 4-byte magic, the directory offset, the entry count and a zero word, 16
  // bytes in all.
  out.assign({'Q', 'C', 'A', 0});
  putU32(out, 0);  // directory offset, known once the data is laid out
  putU32(out, static_cast<std::uint32_t>(entries.size()));
  putU32(out, 0);

  std::vector<std::uint32_t> offsets;
  for (const PackedEntry& e : entries) {
    // The offsets fit in 32 bits because the total was checked against kMaxPackedArchiveSize.
    offsets.push_back(static_cast<std::uint32_t>(out.size()));
    out.insert(out.end(), e.data.begin(), e.data.end());
  }
  const std::uint32_t directory = static_cast<std::uint32_t>(out.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const PackedEntry& e = entries[i];
    putU16(out, static_cast<std::uint32_t>(e.name.size()));
    out.insert(out.end(), e.name.begin(), e.name.end());
    putU32(out, offsets[i]);
    putU32(out, static_cast<std::uint32_t>(e.data.size()));
  }
  // Patches the directory offset into bytes 4 to 7, low byte first. In the 34-byte example the
  // directory starts at 19.
  for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>((directory >> (8 * i)) & 0xFF);

  // The data and the directory are scrambled together and the header stays plain. Starting at
  // offset 16 makes the first scrambled byte take password[0].
  scramblePacked(out.data() + kPackedHeaderSize, out.size() - kPackedHeaderSize, kPackedHeaderSize, password);
  error.clear();
  return true;
}

}  // namespace quarl::tools
