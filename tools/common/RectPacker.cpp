#include "tools/common/RectPacker.h"

#include <algorithm>
#include <numeric>

namespace quarl::tools {

namespace {

struct Placement {
  std::size_t item;
  std::uint32_t x;
  std::uint32_t y;
};

// Skyline packing of the items in order into a page width x maxHeight: each item goes where its
// bottom edge ends highest up (then furthest left) on the outline of what is already placed, so
// short items fill the space beside tall ones instead of leaving a shelf's height empty above
// them. Returns what was placed and the extent used (padding after the last row and column
// included).
std::vector<Placement> skylinePack(const std::vector<PackItem>& items, const std::vector<std::size_t>& order,
                                   std::uint32_t width, std::uint32_t maxHeight, std::uint32_t padding,
                                   std::uint32_t& usedWidth, std::uint32_t& usedHeight) {
  // The outline: segments from x to the next segment's x (the last one to the page's width), each
  // at the height below which everything is taken.
  struct Segment {
    std::uint32_t x;
    std::uint32_t y;
  };
  std::vector<Segment> skyline{{padding, padding}};
  std::vector<Placement> placed;
  usedWidth = usedHeight = 0;
  for (std::size_t index : order) {
    const PackItem& item = items[index];
    const std::uint32_t w = item.width + padding, h = item.height + padding;
    std::size_t best = skyline.size();
    std::uint32_t bestY = 0;
    for (std::size_t i = 0; i < skyline.size(); ++i) {
      const std::uint32_t x = skyline[i].x;
      if (x + w > width) break;
      // The item rests on the highest segment under its span.
      std::uint32_t y = 0;
      for (std::size_t j = i; j < skyline.size() && skyline[j].x < x + w; ++j) y = std::max(y, skyline[j].y);
      if (y + h > maxHeight) continue;
      if (best == skyline.size() || y + h < bestY + h) {
        best = i;
        bestY = y;
      }
    }
    if (best == skyline.size()) continue;
    const std::uint32_t x = skyline[best].x;
    placed.push_back({index, x, bestY});
    usedWidth = std::max(usedWidth, x + w);
    usedHeight = std::max(usedHeight, bestY + h);
    // The segments under the item's span give way to one at its top; the part of the last one
    // beyond the span stays.
    std::size_t end = best;
    while (end < skyline.size() && skyline[end].x < x + w) ++end;
    const std::uint32_t restY = skyline[end - 1].y;
    const bool restRemains = end == skyline.size() ? x + w < width : skyline[end].x > x + w;
    skyline.erase(skyline.begin() + static_cast<std::ptrdiff_t>(best), skyline.begin() + static_cast<std::ptrdiff_t>(end));
    std::size_t at = best;
    skyline.insert(skyline.begin() + static_cast<std::ptrdiff_t>(at++), Segment{x, bestY + h});
    if (restRemains) skyline.insert(skyline.begin() + static_cast<std::ptrdiff_t>(at), Segment{x + w, restY});
  }
  return placed;
}

// The page for the next items: as many of them as fit in maxWidth x maxHeight, on the smallest
// page among the widths tried that take that many (equal areas: the squarer page). A page is as
// large as what it holds, padding included: every page is decoded and uploaded whole, so a 1366 x
// 768 backdrop takes a page of its own size, not one of 2048 x 1024.
struct PagePlan {
  std::vector<Placement> placed;
  PackPage page;
  std::uint64_t area = 0;
};

PagePlan planPage(const std::vector<PackItem>& items, const std::vector<std::size_t>& order, std::uint32_t maxWidth,
                  std::uint32_t maxHeight, std::uint32_t padding) {
  std::uint32_t fullWidth = 0, fullHeight = 0;
  const std::size_t mostPlaced = skylinePack(items, order, maxWidth, maxHeight, padding, fullWidth, fullHeight).size();
  PagePlan best;
  // Widths from 16 up in steps of a quarter of each power of two.
  std::vector<std::uint32_t> widths;
  for (std::uint32_t power = std::min<std::uint32_t>(16, maxWidth); power <= maxWidth; power <<= 1)
    for (std::uint32_t quarter = 0; quarter < 4; ++quarter)
      if (power + quarter * (power / 4) <= maxWidth) widths.push_back(power + quarter * (power / 4));
  for (const std::uint32_t width : widths) {
    std::uint32_t usedWidth = 0, usedHeight = 0;
    std::vector<Placement> placed = skylinePack(items, order, width, maxHeight, padding, usedWidth, usedHeight);
    if (placed.empty() || placed.size() < mostPlaced) continue;
    const PackPage page{std::max<std::uint32_t>(usedWidth, 1), std::max<std::uint32_t>(usedHeight, 1)};
    const std::uint64_t area = static_cast<std::uint64_t>(page.width) * page.height;
    const bool better = best.placed.empty() || area < best.area ||
                        (area == best.area && std::max(page.width, page.height) < std::max(best.page.width, best.page.height));
    if (better) {
      best.placed = std::move(placed);
      best.page = page;
      best.area = area;
    }
  }
  return best;
}

std::vector<std::size_t> withoutPlaced(const std::vector<std::size_t>& order, const std::vector<Placement>& placed,
                                       std::size_t itemCount) {
  std::vector<bool> done(itemCount, false);
  for (const Placement& p : placed) done[p.item] = true;
  std::vector<std::size_t> rest;
  for (std::size_t i : order)
    if (!done[i]) rest.push_back(i);
  return rest;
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
    const PagePlan plan = planPage(items, remaining, maxSide, maxSide, padding);
    const std::uint32_t pageIndex = static_cast<std::uint32_t>(pages.size());
    pages.push_back(plan.page);
    for (const Placement& p : plan.placed) {
      items[p.item].page = pageIndex;
      items[p.item].x = p.x;
      items[p.item].y = p.y;
    }
    remaining = withoutPlaced(remaining, plan.placed, items.size());
  }
  return true;
}

}  // namespace quarl::tools
