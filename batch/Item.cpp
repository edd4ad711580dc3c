#include "batch/Item.h"

#include <vector>

namespace tc::batch
{

bool usable (const Analysis& analysis) noexcept
{
    return analysis.error.isEmpty() && analysis.grid.beats.size() >= 2;
}

bool usableTrack (const Item& item) noexcept
{
    return item.state == Item::warped && usable (item.analysis);
}

bool isWaltz (const Item& item) noexcept
{
    return usableTrack (item) && item.analysis.grid.kind != Grid::speech && item.analysis.grid.beatsPerBar == 3;
}

void dropBulk (Analysis& analysis) noexcept
{
    // Swapping with empty vectors gives the memory back; clear() would keep it.
    std::vector<float>().swap (analysis.mono);
    std::vector<float>().swap (analysis.frames.beat);
    std::vector<float>().swap (analysis.frames.downbeat);
}

} // namespace tc::batch
