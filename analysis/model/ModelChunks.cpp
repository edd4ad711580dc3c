/*
 * Splits the frames into overlapping chunks whose kept middles cover every frame, and counts each
 * chunk's rows with padding.
 */
#include "analysis/model/ModelChunks.h"

#include <algorithm>

namespace tc::detail
{

std::vector<int64_t> chunkStarts (int64_t f)
{
    std::vector<int64_t> starts { -chunkBorder };
    for (int64_t s = -chunkBorder + chunkStep; s < f - chunkBorder; s += chunkStep)
        starts.push_back (s);
    // For f = 2000 the starts -6, 1482 become -6, 506, so the last chunk's kept rows end at frame
    // 1999.
    if (f > chunkStep)
        starts.back() = f - chunkStep - chunkBorder;
    return starts;
}

int64_t chunkRows (int64_t s, int64_t f)
{
    const int64_t front = std::max<int64_t> (-s, 0);
    const int64_t body = std::min<int64_t> (s + chunkFrames, f) - std::max<int64_t> (s, 0);
    const int64_t back = std::min<int64_t> (std::max<int64_t> (s + chunkFrames - f, 0), chunkBorder);
    return front + std::max<int64_t> (body, 0) + back;
}

} // namespace tc::detail
