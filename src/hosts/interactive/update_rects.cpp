#include "hosts/interactive/update_rects.h"

#include <algorithm>

namespace veludra {

namespace {

std::int64_t area_of(const PixelRect& rect) { return std::int64_t(rect.width) * rect.height; }

}  // namespace

PixelRect united(const PixelRect& a, const PixelRect& b) {
    if (b.width <= 0 || b.height <= 0) return a;
    if (a.width <= 0 || a.height <= 0) return b;
    const int left = std::min(a.x, b.x);
    const int top = std::min(a.y, b.y);
    const int right = std::max(a.x + a.width, b.x + b.width);
    const int bottom = std::max(a.y + a.height, b.y + b.height);
    return {left, top, right - left, bottom - top};
}

void UpdateRects::add_row(int y, int left, int right) {
    if (left >= right) return;
    if (!rects_.empty()) {
        // Joined with the last rectangle (rows come top to bottom, so the
        // join reaches down to this row), its box sends the pixels beside
        // the two: worth it while they cost no more than a request.
        PixelRect& last = rects_.back();
        const int joined_left = std::min(last.x, left);
        const int joined_right = std::max(last.x + last.width, right);
        const std::int64_t joined = std::int64_t(joined_right - joined_left) * (y + 1 - last.y);
        const std::int64_t added = joined - area_of(last) - (right - left);
        if (added * costs_.pixel_bytes <= costs_.request_bytes) {
            last = {joined_left, last.y, joined_right - joined_left, y + 1 - last.y};
            return;
        }
    }
    push({left, y, right - left, 1});
}

void UpdateRects::push(const PixelRect& rect) {
    rects_.push_back(rect);
    if (rects_.size() <= max_rects) return;
    // Too many to be worth their requests: each pair of neighbours (in the
    // order they came, so mostly one above the other) becomes its box.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < rects_.size(); i += 2) {
        rects_[kept++] = i + 1 < rects_.size() ? united(rects_[i], rects_[i + 1]) : rects_[i];
    }
    rects_.resize(kept);
}

PixelRect UpdateRects::bounds() const {
    PixelRect all{};
    for (const PixelRect& rect : rects_) all = united(all, rect);
    return all;
}

std::int64_t UpdateRects::area() const {
    std::int64_t total = 0;
    for (const PixelRect& rect : rects_) total += area_of(rect);
    return total;
}

std::int64_t UpdateRects::bytes() const {
    return std::int64_t(rects_.size()) * costs_.request_bytes + area() * costs_.pixel_bytes;
}

}  // namespace veludra
