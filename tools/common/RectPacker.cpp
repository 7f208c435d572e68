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

// The page for the next items: as many of them as fit in maxWidth x maxHeight, on the smallest
// power-of-two page among the widths that take that many (equal areas: the squarer page).
struct PagePlan {
  std::vector<Placement> placed;
  PackPage page;
  std::uint64_t area = 0;
};

PagePlan planPage(const std::vector<PackItem>& items, const std::vector<std::size_t>& order, std::uint32_t maxWidth,
                  std::uint32_t maxHeight, std::uint32_t padding) {
  std::uint32_t fullWidth = 0, fullHeight = 0;
  const std::size_t mostPlaced = shelfPack(items, order, maxWidth, maxHeight, padding, fullWidth, fullHeight).size();
  PagePlan best;
  for (std::uint32_t width = std::min<std::uint32_t>(16, maxWidth); width <= maxWidth; width <<= 1) {
    std::uint32_t usedWidth = 0, usedHeight = 0;
    std::vector<Placement> placed = shelfPack(items, order, width, maxHeight, padding, usedWidth, usedHeight);
    if (placed.empty() || placed.size() < mostPlaced) continue;
    const PackPage page{powerOfTwoAtLeast(std::max<std::uint32_t>(usedWidth, 1)),
                        powerOfTwoAtLeast(std::max<std::uint32_t>(usedHeight, 1))};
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
    PagePlan plan = planPage(items, remaining, maxSide, maxSide, padding);
    // A page filled little beyond its half is half empty: half the page, with what does not fit
    // on it moved to a page of its own, is smaller when the two together take less area (every
    // page is decoded and uploaded whole). Halved in height first, then in width.
    std::uint64_t smallest = plan.area;
    const PackPage halves[] = {{plan.page.width, plan.page.height / 2}, {plan.page.width / 2, plan.page.height}};
    for (const PackPage& half : halves) {
      if (half.width == 0 || half.height == 0) continue;
      PagePlan part = planPage(items, remaining, half.width, half.height, padding);
      const std::vector<std::size_t> rest = withoutPlaced(remaining, part.placed, items.size());
      if (part.placed.empty() || rest.empty()) continue;
      const PagePlan next = planPage(items, rest, maxSide, maxSide, padding);
      if (next.placed.size() == rest.size() && part.area + next.area < smallest) {
        smallest = part.area + next.area;
        plan = std::move(part);
      }
    }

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
