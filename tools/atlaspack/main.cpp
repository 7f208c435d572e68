// atlaspack: packs PNG frames into atlas pages and writes the atlas texture collection that
// lists them. Frames are trimmed of their transparent margins (the margins are recorded, so a
// sprite still has the frame's full size) and registered under their file names, so numbered
// animation frames (walk0000.png, walk0001.png, ...) step through the atlas by name. Frames can
// be put in groups with pages of their own, so that a game decodes only the pages of the groups
// it draws. Each frame's edge pixels are repeated into the padding around it.
#include <fnmatch.h>

#include <algorithm>
#include <cstdint>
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
    "usage: atlaspack -o COLLECTION.xml [--prefix TEXT] [--max-size N] [--padding N]\n"
    "                 [--page-group PATTERNS]... [--expect-pages N] INPUT...\n"
    "  Packs PNG frames into pages of at most N x N pixels (N a power of two, default and\n"
    "  largest 2048), each as large as what it holds, and writes the collection and its pages\n"
    "  COLLECTION_0.png, COLLECTION_1.png, ... beside it. An INPUT file is named by its file\n"
    "  name, a folder adds every .png below it named by its path relative to that folder;\n"
    "  --prefix is put before every name (frames are found by the path a scene requests,\n"
    "  e.g. --prefix scenes/images/).\n"
    "  --padding       pixels between frames and around them (default 2); each frame's\n"
    "                  edge pixels are repeated into the half of them next to it, so\n"
    "                  that filtering at its edge never blends in a transparent pixel\n"
    "  --page-group    comma-separated glob patterns (e.g. f_wheat*.png,*_hover*) matched\n"
    "                  against a frame's file name without its folders; each option makes one\n"
    "                  group, a frame joins the first group that matches it and the frames of\n"
    "                  no group are shared. Every group gets pages of its own: the shared pages\n"
    "                  first, then each group's in option order; a group of no frame has none\n"
    "  --expect-pages  fail, writing nothing, unless exactly N pages are made\n"
    "  --help          this text\n";

struct Frame {
  std::string name;
  std::string path;
  video::CImage* image = nullptr;
  // Trimmed rectangle in the frame's own pixels.
  std::uint32_t left = 0, top = 0, right = 0, bottom = 0;
  // 0 for the shared pages, g + 1 for the g-th --page-group.
  std::size_t group = 0;
};

using PatternList = std::vector<std::string>;

// The patterns of one --page-group; false when the list or one of its patterns is empty.
bool splitPatterns(const std::string& text, PatternList& patterns) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string pattern = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (pattern.empty()) return false;
    patterns.push_back(pattern);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

std::size_t groupOf(const Frame& frame, const std::vector<PatternList>& groups) {
  const std::string file = fs::path(frame.path).filename().string();
  for (std::size_t g = 0; g < groups.size(); ++g)
    for (const std::string& pattern : groups[g])
      if (fnmatch(pattern.c_str(), file.c_str(), 0) == 0) return g + 1;
  return 0;
}

// Packs each group on pages of its own, the shared group's first; a group of no frame makes no
// page. items[i] belongs to frames[i] and gets its page number across all groups.
bool packGroups(const std::vector<Frame>& frames, std::size_t groupCount, std::vector<PackItem>& items,
                std::uint32_t maxSide, std::uint32_t padding, std::vector<PackPage>& pages, std::string& error) {
  for (std::size_t g = 0; g <= groupCount; ++g) {
    std::vector<std::size_t> members;
    std::vector<PackItem> groupItems;
    for (std::size_t i = 0; i < frames.size(); ++i)
      if (frames[i].group == g) {
        members.push_back(i);
        groupItems.push_back(items[i]);
      }
    if (members.empty()) continue;
    std::vector<PackPage> groupPages;
    if (!packRectangles(groupItems, maxSide, padding, groupPages, error)) return false;
    const std::uint32_t first = static_cast<std::uint32_t>(pages.size());
    for (std::size_t k = 0; k < members.size(); ++k) {
      items[members[k]] = groupItems[k];
      items[members[k]].page += first;
    }
    pages.insert(pages.end(), groupPages.begin(), groupPages.end());
  }
  return true;
}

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

// Puts the frame's pixels on its page and repeats its edge pixels into a ring that many pixels
// wide around it. Bilinear filtering at a frame's edge reaches half a texel past it: were that texel
// transparent, an opaque picture drawn at any scale but one would fade along its edges, and two
// pictures meeting edge to edge would show a dark line where they join. Frames lie the padding
// apart, so each takes the half next to it. Beside a transparent edge pixel the ring stays plain
// transparent.
void copyFrame(const Frame& frame, const PackItem& item, std::uint32_t ring, video::CImage* page) {
  const std::int64_t r = ring, w = item.width, h = item.height;
  for (std::int64_t y = -r; y < h + r; ++y) {
    const std::uint32_t sourceY = frame.top + static_cast<std::uint32_t>(std::clamp<std::int64_t>(y, 0, h - 1));
    for (std::int64_t x = -r; x < w + r; ++x) {
      const std::uint32_t sourceX = frame.left + static_cast<std::uint32_t>(std::clamp<std::int64_t>(x, 0, w - 1));
      SColor pixel = frame.image->getPixel(sourceX, sourceY);
      const bool edge = x < 0 || y < 0 || x >= w || y >= h;
      if (edge && pixel.getAlpha() == 0) pixel = SColor(0);
      page->setPixel(static_cast<std::uint32_t>(item.x + x), static_cast<std::uint32_t>(item.y + y), pixel);
    }
  }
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
  std::uint32_t maxSide = 2048, padding = 2, expectPages = 0;
  std::vector<std::string> inputs;
  std::vector<PatternList> groups;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (valueMissing("atlaspack", arg, i + 1 < argc,
                     {"-o", "--output", "--prefix", "--max-size", "--padding", "--page-group", "--expect-pages"})) {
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
    } else if (arg == "--page-group") {
      groups.emplace_back();
      if (!splitPatterns(argv[++i], groups.back())) {
        std::fprintf(stderr, "atlaspack: --page-group needs patterns separated by single commas, got \"%s\"\n", argv[i]);
        return 2;
      }
    } else if (arg == "--expect-pages") {
      if (!parseNumber(argv[++i], 1, 1000, expectPages)) {
        std::fprintf(stderr, "atlaspack: --expect-pages must be a number from 1 to 1000\n");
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
    f.group = groupOf(f, groups);
    PackItem item;
    item.width = f.right - f.left;
    item.height = f.bottom - f.top;
    items.push_back(item);
  }

  std::vector<PackPage> pages;
  std::string error;
  if (ok && !packGroups(frames, groups.size(), items, maxSide, padding, pages, error)) {
    std::fprintf(stderr, "atlaspack: %s\n", error.c_str());
    ok = false;
  }
  // The build lists every page file it expects; another count would leave one stale or unlisted.
  if (ok && expectPages != 0 && pages.size() != expectPages) {
    std::fprintf(stderr, "atlaspack: %s: made %zu pages, expected %u (--expect-pages)\n", output.c_str(), pages.size(),
                 expectPages);
    ok = false;
  }

  std::vector<std::string> pageFiles;
  std::vector<video::CImage*> pageImages;
  OutputSet outputs;
  if (ok) {
    createPages(pages, SColor(0), output, pageImages, pageFiles);
    for (std::size_t i = 0; i < frames.size(); ++i) copyFrame(frames[i], items[i], padding / 2, pageImages[items[i].page]);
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
