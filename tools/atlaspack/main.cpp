// atlaspack: packs PNG frames into atlas pages and writes the atlas texture collection that
// lists them. Frames are trimmed of their transparent margins (the margins are recorded, so a
// sprite still has the frame's full size) and registered under their file names, so numbered
// animation frames (walk0000.png, walk0001.png, ...) step through the atlas by name.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/video/Image.h"
#include "tools/common/RectPacker.h"
#include "tools/common/ToolSupport.h"

namespace fs = std::filesystem;
using namespace quarl;
using namespace quarl::tools;

namespace {

const char* kUsage =
    "usage: atlaspack -o COLLECTION.xml [--prefix TEXT] [--max-size N] [--padding N] INPUT...\n"
    "  Packs PNG frames into pages of at most N x N pixels (N a power of two, default and\n"
    "  largest 2048), each as large as what it holds, and writes the collection and its pages COLLECTION_0.png, COLLECTION_1.png, ...\n"
    "  beside it. An INPUT file is named by its file name, a folder adds every .png below it\n"
    "  named by its path relative to that folder; --prefix is put before every name (frames\n"
    "  are found by the path a scene requests, e.g. --prefix scenes/images/).\n"
    "  --padding  transparent pixels around every frame (default 2)\n"
    "  --help     this text\n";

struct Frame {
  std::string name;
  std::string path;
  video::CImage* image = nullptr;
  // Trimmed rectangle in the frame's own pixels.
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
};

bool isPng(const fs::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

// The smallest rectangle holding every pixel that is not fully transparent; a frame that is
// transparent everywhere keeps one pixel so its rectangle is never empty.
void trim(Frame& frame) {
  const video::CImage* image = frame.image;
  const std::uint32_t w = image->getSize().width, h = image->getSize().height;
  std::uint32_t left = w, top = h, right = 0, bottom = 0;
  for (std::uint32_t y = 0; y < h; ++y) {
    for (std::uint32_t x = 0; x < w; ++x) {
      if (image->getPixel(x, y).getAlpha() == 0) continue;
      left = std::min(left, x);
      right = std::max(right, x + 1);
      top = std::min(top, y);
      bottom = std::max(bottom, y + 1);
    }
  }
  if (left >= right) {
    left = top = 0;
    right = bottom = 1;
  }
  frame.left = left;
  frame.top = top;
  frame.right = right;
  frame.bottom = bottom;
}

bool collectInputs(const std::vector<std::string>& inputs, const std::string& prefix, std::vector<Frame>& frames) {
  bool ok = true;
  for (const std::string& input : inputs) {
    std::error_code ec;
    const fs::path root(input);
    if (fs::is_regular_file(root, ec)) {
      frames.push_back({prefix + root.filename().string(), input});
      continue;
    }
    if (!fs::is_directory(root, ec)) {
      std::fprintf(stderr, "atlaspack: no such file or folder: %s\n", input.c_str());
      ok = false;
      continue;
    }
    std::vector<fs::path> found;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec) && isPng(it->path())) found.push_back(it->path());
    if (ec) {
      std::fprintf(stderr, "atlaspack: cannot list %s: %s\n", input.c_str(), ec.message().c_str());
      ok = false;
    }
    std::sort(found.begin(), found.end());
    for (const fs::path& p : found) frames.push_back({prefix + p.lexically_relative(root).generic_string(), p.string()});
  }
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, prefix;
  std::uint32_t maxSide = 2048, padding = 2;
  std::vector<std::string> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (valueMissing("atlaspack", arg, i + 1 < argc, {"-o", "--output", "--prefix", "--max-size", "--padding"})) {
      std::fputs(kUsage, stderr);
      return 2;
    }
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      output = argv[++i];
    } else if (arg == "--prefix") {
      prefix = argv[++i];
    } else if (arg == "--max-size") {
      if (!parseNumber(argv[++i], 16, 2048, maxSide) || (maxSide & (maxSide - 1)) != 0) {
        std::fprintf(stderr, "atlaspack: --max-size must be a power of two from 16 to 2048\n");
        return 2;
      }
    } else if (arg == "--padding") {
      if (!parseNumber(argv[++i], 0, 64, padding)) {
        std::fprintf(stderr, "atlaspack: --padding must be a number from 0 to 64\n");
        return 2;
      }
    } else if (arg == "--") {
      for (++i; i < argc; ++i) inputs.push_back(argv[i]);
    } else if (!arg.empty() && arg[0] == '-') {
      std::fprintf(stderr, "atlaspack: unknown option %s\n%s", arg.c_str(), kUsage);
      return 2;
    } else {
      inputs.push_back(arg);
    }
  }
  if (output.empty() || inputs.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }

  std::vector<Frame> frames;
  bool ok = collectInputs(inputs, prefix, frames);
  if (ok && frames.empty()) {
    std::fprintf(stderr, "atlaspack: no PNG frames in the inputs\n");
    ok = false;
  }
  std::set<std::string> names;
  for (const Frame& f : frames) {
    if (!names.insert(f.name).second) {
      std::fprintf(stderr, "atlaspack: two frames are named %s\n", f.name.c_str());
      ok = false;
    }
    if (f.name.find_first_of("\"<>&") != std::string::npos || f.name.find('\\') != std::string::npos) {
      std::fprintf(stderr, "atlaspack: %s: frame names may not hold \\ \" < > or &\n", f.name.c_str());
      ok = false;
    }
  }

  std::vector<PackItem> items;
  for (Frame& f : frames) {
    if (!ok) break;
    std::string error;
    f.image = readImageArgb(f.path, error);
    if (!f.image) {
      std::fprintf(stderr, "atlaspack: %s\n", error.c_str());
      ok = false;
      break;
    }
    trim(f);
    PackItem item;
    item.width = f.right - f.left;
    item.height = f.bottom - f.top;
    items.push_back(item);
  }

  std::vector<PackPage> pages;
  std::string error;
  if (ok && !packRectangles(items, maxSide, padding, pages, error)) {
    std::fprintf(stderr, "atlaspack: %s\n", error.c_str());
    ok = false;
  }

  std::vector<std::string> pageFiles;
  std::vector<video::CImage*> pageImages;
  OutputSet outputs;
  if (ok) {
    createPages(pages, SColor(0), output, pageImages, pageFiles);
    for (std::size_t i = 0; i < frames.size(); ++i) {
      const Frame& f = frames[i];
      const PackItem& item = items[i];
      for (std::uint32_t y = 0; y < item.height; ++y)
        for (std::uint32_t x = 0; x < item.width; ++x)
          pageImages[item.page]->setPixel(item.x + x, item.y + y, f.image->getPixel(f.left + x, f.top + y));
    }
    if (!addPages(outputs, output, pageImages, pageFiles, error)) {
      std::fprintf(stderr, "atlaspack: %s\n", error.c_str());
      ok = false;
    }
  }

  if (ok) {
    std::string xml = "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<AtlasTextureCollection>\n";
    for (const std::string& page : pageFiles) xml += "\t<a f=\"" + xmlEscape(page) + "\" />\n";
    // Listed by name so that the file does not change when the packing order does.
    std::vector<std::size_t> order(frames.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return frames[a].name < frames[b].name; });
    for (std::size_t i : order) {
      const Frame& f = frames[i];
      const PackItem& item = items[i];
      const std::uint32_t w = f.image->getSize().width, h = f.image->getSize().height;
      xml += "\t<t n=\"" + xmlEscape(f.name) + "\" i=\"" + std::to_string(item.page) + "\" r=\"" +
             std::to_string(item.x) + "," + std::to_string(item.y) + "," + std::to_string(item.x + item.width) + "," +
             std::to_string(item.y + item.height) + "\" b=\"" + std::to_string(f.left) + "," + std::to_string(f.top) +
             "\" a=\"" + std::to_string(w - f.right) + "," + std::to_string(h - f.bottom) + "\" />\n";
    }
    xml += "</AtlasTextureCollection>\n";
    // The collection last: it takes its place only after the pages it describes.
    if (!outputs.addBytes(output, xml, error) || !outputs.commit(error)) {
      std::fprintf(stderr, "atlaspack: %s\n", error.c_str());
      ok = false;
    }
  }

  for (Frame& f : frames)
    if (f.image) f.image->drop();
  for (video::CImage* image : pageImages) image->drop();
  return ok ? 0 : 1;
}
