#include "shell/FrameLayout.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace childframe {

std::vector<int> FitPaneDocks(const std::vector<int>& wanted, int room, double share, int least, int sash,
                              int mainLeast)
{
    std::vector<int> sizes(wanted.size());
    if (wanted.empty()) return sizes;
    least = std::max(0, least);
    const int sashes = std::max(0, sash) * static_cast<int>(wanted.size());
    int cap = std::max(0, static_cast<int>(std::floor(room * (1.0 - share))) - sashes);
    // The main view's least useful size first, while the docks keep their least.
    if (mainLeast > 0)
        cap = std::min(cap, std::max(room - sashes - mainLeast, least * static_cast<int>(wanted.size())));
    long total = 0;
    for (size_t i = 0; i < wanted.size(); ++i) {
        sizes[i] = std::max(least, wanted[i]);
        total += sizes[i];
    }
    if (total <= cap) return sizes;
    // Too much for the room: each in proportion to what it wants, none below the least (unless
    // even the least sizes do not fit, when the room is shared evenly).
    const int n = static_cast<int>(sizes.size());
    if (static_cast<long>(least) * n >= cap) {
        std::fill(sizes.begin(), sizes.end(), cap / n);
        return sizes;
    }
    const double k = static_cast<double>(cap - least * n) / static_cast<double>(total - static_cast<long>(least) * n);
    for (int& s : sizes) s = least + static_cast<int>(std::floor((s - least) * k));
    return sizes;
}

ToolbarFit FitToolbar(int natural, int available, int least)
{
    if (natural <= available) return {natural, false};
    return {std::max(least, available), true};
}

std::vector<int> ShareToolbarLine(const std::vector<int>& naturals, int available)
{
    std::vector<int> lengths(naturals.size(), 0);
    std::vector<size_t> open;
    for (size_t i = 0; i < naturals.size(); ++i) open.push_back(i);
    int left = std::max(0, available);
    // Give the short ones their length, then share again among the rest, until none fits.
    while (!open.empty()) {
        const int share = left / static_cast<int>(open.size());
        std::vector<size_t> longer;
        for (size_t i : open) {
            if (naturals[i] <= share) {
                lengths[i] = naturals[i];
                left -= naturals[i];
            } else {
                longer.push_back(i);
            }
        }
        if (longer.size() == open.size()) {
            // The rest share evenly; the first ones take the pixels of the remainder.
            int extra = left - share * static_cast<int>(longer.size());
            for (size_t i : longer) lengths[i] = share + (extra-- > 0 ? 1 : 0);
            break;
        }
        open = std::move(longer);
    }
    return lengths;
}

} // namespace childframe
