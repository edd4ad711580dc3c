// logmel-dump IN OUT: the engine's log-mel spectrogram of a raw float32 signal at 22050 Hz,
// written as raw float32 rows of 128 bands, so the training features can be checked
// against the engine number for number.
#include "analysis/model/LogMel.h"

#include <cstdio>
#include <vector>

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: logmel-dump IN.f32 OUT.f32\n");
        return 2;
    }
    std::FILE* in = std::fopen (argv[1], "rb");
    if (in == nullptr)
    {
        std::fprintf (stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<float> x;
    float block[4096];
    for (size_t n; (n = std::fread (block, sizeof (float), 4096, in)) > 0;)
        x.insert (x.end(), block, block + n);
    std::fclose (in);

    const auto spec = tc::detail::logMelSpectrogram (x);
    std::FILE* out = std::fopen (argv[2], "wb");
    if (out == nullptr || std::fwrite (spec.data(), sizeof (float), spec.size(), out) != spec.size())
    {
        std::fprintf (stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return std::fclose (out) == 0 ? 0 : 1;
}
