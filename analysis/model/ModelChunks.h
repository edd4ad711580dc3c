#pragma once

#include <cstdint>
#include <vector>

namespace tc::detail
{

constexpr int chunkFrames = 1500;   // frames the model sees at once (30 s)
constexpr int chunkBorder = 6;      // rows discarded at each end of a chunk
constexpr int chunkStep = chunkFrames - 2 * chunkBorder;

/** Start frames of the model's chunks over f frames, first to last. The first start is
    always -6; past one chunk the last start is moved so the last chunk ends the file. */
std::vector<int64_t> chunkStarts (int64_t f);

/** Rows of the chunk starting at s: front padding, the spectrogram rows it covers, and up
    to 6 rows of padding behind. Row i stands for frame s + i. */
int64_t chunkRows (int64_t s, int64_t f);

} // namespace tc::detail
