#include "tools/common/RectPacker.h"

#include <algorithm>
#include <numeric>

namespace quarl::tools {

namespace {

std::uint32_t powerOfTwoAtLeast(std::uint32_t n) {
  std::uint32_t p = 1;
  while (p < n) p <<= 1;
  return p;
}

struct Placement {
  std::size_t item;
  std::uint32_t x;
  std::uint32_t y;
};

// Shelf packing of the items in order into a page width x maxHeight; returns what was placed
// and the extent used (padding after the last row and column included).
std::vector<Placement> shelfPack(const std::vector<PackItem>& items, const std::vector<std::size_t>& order,
                                 std::uint32_t width, std::uint32_t maxHeight, std::uint32_t padding,
                                 std::uint32_t& usedWidth, std::uint32_t& usedHeight) {
  std::vector<Placement> placed;
  std::uint32_t x = padding, y = padding, shelfHeight = 0;
  usedWidth = usedHeight = 0;
  for (std::size_t index : order) {
    const PackItem& item = items[index];
    if (x + item.width + padding > width) {
      // Next shelf.
      y += shelfHeight + padding;
      x = padding;
      shelfHeight = 0;
    }
    if (x + item.width + padding > width || y + item.height + padding > maxHeight) continue;
    placed.push_back({index, x, y});
    x += item.width + padding;
    shelfHeight = std::max(shelfHeight, item.height);
    usedWidth = std::max(usedWidth, x);
    usedHeight = std::max(usedHeight, y + item.height + padding);
  }
  return placed;
}

}  // namespace

bool packRectangles(std::vector<PackItem>& items, std::uint32_t maxSide, std::uint32_t padding,
                    std::vector<PackPage>& pages, std::string& error) {
  pages.clear();
  for (const PackItem& item : items) {
    if (item.width + 2 * padding > maxSide || item.height + 2 * padding > maxSide) {
      error = "a rectangle of " + std::to_string(item.width) + " x " + std::to_string(item.height) +
              " does not fit on a page of " + std::to_string(maxSide) + " x " + std::to_string(maxSide) +
              " with a padding of " + std::to_string(padding);
      return false;
    }
  }

  std::vector<std::size_t> remaining(items.size());
  std::iota(remaining.begin(), remaining.end(), 0);
  // Tallest first keeps shelves full; ties keep the input order so the output is reproducible.
  std::stable_sort(remaining.begin(), remaining.end(), [&](std::size_t a, std::size_t b) {
    if (items[a].height != items[b].height) return items[a].height > items[b].height;
    return items[a].width > items[b].width;
  });

  while (!remaining.empty()) {
    std::uint32_t fullWidth = 0, fullHeight = 0;
    const std::size_t mostPlaced = shelfPack(items, remaining, maxSide, maxSide, padding, fullWidth, fullHeight).size();

    // The narrowest page width that still takes as many items gives the smallest page.
    std::vector<Placement> best;
    std::uint64_t bestArea = 0;
    PackPage bestPage;
    for (std::uint32_t width = 16; width <= maxSide; width <<= 1) {
      std::uint32_t usedWidth = 0, usedHeight = 0;
      std::vector<Placement> placed = shelfPack(items, remaining, width, maxSide, padding, usedWidth, usedHeight);
      if (placed.size() < mostPlaced) continue;
      const PackPage page{powerOfTwoAtLeast(std::max<std::uint32_t>(usedWidth, 1)),
                          powerOfTwoAtLeast(std::max<std::uint32_t>(usedHeight, 1))};
      const std::uint64_t area = static_cast<std::uint64_t>(page.width) * page.height;
      // Equal areas: the squarer page.
      const bool better = best.empty() || area < bestArea ||
                          (area == bestArea && std::max(page.width, page.height) < std::max(bestPage.width, bestPage.height));
      if (better) {
        best = std::move(placed);
        bestArea = area;
        bestPage = page;
      }
    }

    const std::uint32_t pageIndex = static_cast<std::uint32_t>(pages.size());
    pages.push_back(bestPage);
    std::vector<bool> done(items.size(), false);
    for (const Placement& p : best) {
      items[p.item].page = pageIndex;
      items[p.item].x = p.x;
      items[p.item].y = p.y;
      done[p.item] = true;
    }
    remaining.erase(std::remove_if(remaining.begin(), remaining.end(), [&](std::size_t i) { return done[i]; }),
                    remaining.end());
  }
  return true;
}

}  // namespace quarl::tools
