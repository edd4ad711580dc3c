// Writes small seed files for the reader fuzzers into the folder given as argument.

#include "support/EncodedAudio.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: make-seeds FOLDER\n");
        return 2;
    }

    const juce::File dir (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    dir.createDirectory();

    struct Seed
    {
        const char* name;
        const char* muxer;
        const char* encoder;
        int rate, channels;
    };

    const Seed seeds[] = {
        { "opus/stereo.opus", "ogg", "libopus", 48000, 2 },
        { "opus/mono.opus", "ogg", "libopus", 48000, 1 },
        { "system/aac.m4a", "ipod", "aac", 44100, 2 },
        { "system/alac.m4a", "ipod", "alac", 44100, 1 },
        { "system/alac.caf", "caf", "alac", 22050, 2 },
        { "system/tone.wma", "asf", "wmav2", 22050, 1 },
        { "system/tone.aac", "adts", "aac", 22050, 1 },
    };

    int failures = 0;

    for (const auto& s : seeds)
    {
        const auto file = dir.getChildFile (s.name);
        file.getParentDirectory().createDirectory();
        const auto problem = tc::test::encodeWithFfmpeg (file, s.muxer, s.encoder,
                                                         tc::test::testSignal (s.channels, s.rate / 4, s.rate), s.rate);

        if (! problem.empty())
        {
            std::fprintf (stderr, "%s: %s\n", s.name, problem.c_str());
            ++failures;
        }
    }

    return failures == 0 ? 0 : 1;
}
