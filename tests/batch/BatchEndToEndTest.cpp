/*
 * Takes a generated folder of audio through the whole batch: gathering, warping, saving a Live Set
 * and exporting at one tempo. The stages build on each other, since the order of the gathered
 * files is also the order of the tracks, of the set's audio tracks and of the report rows. Each
 * job is started and then waited for by pumping messages. The expected clips and export decisions
 * come from mainClip and exportTempo, so the test compares what was written with what those
 * functions say.
 */
#include "batch/AudioFiles.h"
#include "batch/TrackList.h"

#include "BatchFixtures.h"
#include "analysis/audio/AudioFormats.h"
#include "support/EncodedAudio.h"
#include "support/TempFolder.h"
#include "support/TestEnvironment.h"
#include "support/Voice.h"
#include "writers/MainClip.h"
#include "writers/PlayableFile.h"

#include <gtest/gtest.h>

#include <map>

using namespace tc::batch;
using tc::StatusLine;

namespace
{
using Folder = tc::test::TempFolder;
using tc::test::reportLines;
using tc::test::setXml;

// How each generated file is written: by a JUCE writer, or by an FFmpeg encoder.
struct Kind
{
    const char* extension;
    const char* muxer;   // null: a JUCE writer
    const char* encoder;
    double rate;
};

const Kind kinds[] = {
    { ".wav", nullptr, nullptr, 44100.0 },        { ".aiff", nullptr, nullptr, 22050.0 },
    { ".flac", nullptr, nullptr, 44100.0 },       { ".ogg", nullptr, nullptr, 44100.0 },
    { ".opus", "ogg", "libopus", 48000.0 },       { ".mp3", "mp3", "libmp3lame", 44100.0 },
    { ".m4a", "ipod", "aac", 44100.0 },
};

// Writes one channel and makes the parent folders as needed. The kind's extension isn't looked at:
// the caller has already put one in the file's name.
bool write (const juce::File& file, const Kind& kind, const std::vector<float>& mono)
{
    file.getParentDirectory().createDirectory();
    juce::AudioBuffer<float> buffer (1, (int) mono.size());
    buffer.copyFrom (0, 0, mono.data(), (int) mono.size());
    if (kind.muxer == nullptr)
        return tc::test::writeAudio (file, buffer, kind.rate);
    // The encoder helper returns an error text, so an empty one means success.
    return tc::test::encodeWithFfmpeg (file, kind.muxer, kind.encoder, buffer, (int) kind.rate).empty();
}

// Walks child elements by name, taking the first match at each step. A step that isn't found gives
// null, and the remaining steps pass the null on. The element returned still belongs to the
// document, which must stay alive while it is used.
juce::XmlElement* at (juce::XmlElement* e, const juce::String& path)
{
    for (const auto& part : juce::StringArray::fromTokens (path, "/", ""))
        e = e != nullptr ? e->getChildByName (part) : nullptr;
    return e;
}

// The lines of a report after its header.
juce::StringArray reportRows (const juce::File& report)
{
    auto lines = reportLines (report);
    lines.remove (0);
    return lines;
}

juce::String resultOf (const juce::String& row)
{
    // Columns are split at tabs, and quotes keep a tab inside a field from splitting it. The
    // result is the seventh column, index 6.
    return juce::StringArray::fromTokens (row, "\t", "\"")[6].unquoted();
}
} // namespace

// Fifty files of every kind, in numbered sub-folders, gathered, warped on the job thread,
// saved as one Live Set and exported, as the batch window does it.
TEST (BatchEndToEnd, FiftyMixedFilesBecomeASetAndExports)
{
    tc::test::temporaryHome();
    // The status, error and report texts below are compared in English.
    tc::test::LanguageScope english (0);
    Folder f;
    const auto drop = f.file ("drop");

    // 43 songs across the formats (the tempos straddle the 20 % rule at 120 BPM), 4 waltzes,
    // a speech, an unreadable and a too-short file, in sub-folders "Disc 1", "Disc 2" and
    // "Disc 10": 50 files in the folder, one of them also given on its own before it.
    const double tempos[] = { 100.0, 112.0, 120.0, 126.0, 138.0, 92.0, 155.0 };
    juce::StringArray missing;
    int songs = 0;
    // Counts songs written, not turns: a kind whose encoder is missing is skipped while i moves
    // on, so there are still 43 songs, with gaps in their numbers. The four JUCE kinds need no
    // encoder, so the loop ends.
    for (int i = 0; songs < 43; ++i)
    {
        const auto& kind = kinds[(size_t) i % std::size (kinds)];
        if (kind.encoder != nullptr && ! tc::test::hasFfmpegEncoder (kind.encoder))
        {
            missing.addIfNotAlreadyThere (kind.encoder);
            continue;
        }
        const juce::String disc = i % 3 == 0 ? "Disc 1" : i % 3 == 1 ? "Disc 2" : "Disc 10";
        // There are seven kinds and seven tempos, so each format keeps one tempo: .wav songs are
        // at 100 BPM, .mp3 songs at 92 and .m4a songs at 155.
        const auto file = drop.getChildFile (disc + "/Song " + juce::String (i + 1) + kind.extension);
        // a kick on every beat: the model reads it at its own tempo, so the 20 % rule is what's tested
        ASSERT_TRUE (write (file, kind, tc::synthetic::groove (tempos[(size_t) i % std::size (tempos)], 10.0, kind.rate, true)))
            << file.getFullPathName();
        ++songs;
    }
    const Kind slowWav { ".wav", nullptr, nullptr, 22050.0 };
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE (write (drop.getChildFile ("Waltzes/Waltz " + juce::String (i + 1) + ".wav"), slowWav,
                            tc::test::barGroove (110.0 + 10.0 * i, 3, 30.0, 22050.0)));
    ASSERT_TRUE (write (drop.getChildFile ("Talk.flac"), slowWav, tc::test::spokenWords (30.0, 6, 22050.0)));
    drop.getChildFile ("Broken.wav").replaceWithText ("not audio at all");
    ASSERT_TRUE (write (drop.getChildFile ("Short.wav"), kinds[0], tc::test::barGroove (120.0, 4, 2.0, 44100.0)));
    drop.getChildFile ("notes.txt").replaceWithText ("not even audio by name");
    // Song 2 comes from i = 1: an AIFF, which needs no FFmpeg encoder, in "Disc 2".
    const auto single = drop.getChildFile ("Disc 2/Song 2.aiff");
    ASSERT_TRUE (single.existsAsFile());

    // Gathering: the single file first, then the folder's others.
    int leftOut = -1;
    // The folder holds the single file too, yet 50 is the full count, so it is listed once, at its
    // first place. notes.txt is neither gathered nor counted in leftOut, which starts at -1 so
    // that the 0 must have been set by this call.
    const auto files = audioFiles ({ single.getFullPathName(), drop.getFullPathName() }, leftOut);
    ASSERT_EQ (files.size(), 50u) << "missing encoders: " << missing.joinIntoString (", ");
    EXPECT_EQ (leftOut, 0);
    EXPECT_EQ (files[0], single);
    EXPECT_EQ (files[1].getRelativePathFrom (drop), "Broken.wav");
    EXPECT_EQ (files[2].getRelativePathFrom (drop), "Disc 1/Song 1.wav");
    // Index 0 is the single file, 1 is Broken.wav and 2 to 16 are the 15 songs of Disc 1. Song 2
    // has already been listed, so Disc 2 starts with Song 5. It comes before "Disc 10" because the
    // numbers in names are compared as numbers.
    EXPECT_EQ (files[17].getRelativePathFrom (drop), "Disc 2/Song 5.opus"); // after Disc 1's 15
    EXPECT_EQ (files.back().getRelativePathFrom (drop), "Waltzes/Waltz 4.wav");

    // Warping, on the job thread, with the main window's marker spacing "every bar".
    TrackList trackList (true);
    // Collects what the list asks to have shown: first the saved set, later the export's folder.
    std::vector<juce::File> shown;
    trackList.reveal = [&shown] (const juce::File& file) { shown.push_back (file); };
    trackList.controls.markerSpacing = 1;
    trackList.addFiles (files, leftOut);
    // Waits up to ten minutes, as fifty files are analysed here.
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList.jobRunning(); }, 600000));
    const auto tracks = trackList.warpedTracks();
    ASSERT_EQ (tracks.size(), 50u);

    // Points into tracks, which stays unchanged until the test ends. File names alone are enough
    // as keys because no two sub-folders share one.
    std::map<juce::String, const tc::Analysis*> byName;
    for (const auto& t : tracks)
        byName[t.file.getFileName()] = &t;
    EXPECT_EQ (byName["Broken.wav"]->error, "Tactora can't read this file.");
    EXPECT_EQ (byName["Short.wav"]->error, "This file is too short to find a beat in (under 4 seconds).");
    // Read as speech by today's model; the batch follows whatever kind it was given.
    EXPECT_NE (byName["Talk.flac"]->grid.kind, tc::Grid::fullTrack);
    // The metre is the model's reading, so one waltz of the four may be heard otherwise.
    int waltzes = 0;
    for (int i = 0; i < 4; ++i)
        waltzes += byName["Waltz " + juce::String (i + 1) + ".wav"]->grid.beatsPerBar == 3 ? 1 : 0;
    EXPECT_GE (waltzes, 3);
    // Broken.wav and Short.wav. The speech was read, so it isn't counted here and does go into the
    // set.
    EXPECT_EQ (trackList.counts().notRead, 2);

    // One Live Set, waltzes in 3/4, at the tempo the warping suggested.
    trackList.chooseWaltzes (true);
    const auto start = trackList.prepareLiveSet();
    ASSERT_TRUE (start.has_value()) << trackList.status.text;
    const auto set = f.file ("out/Batch Set.als");
    set.getParentDirectory().createDirectory();
    // mainClip needs the set's tempo further down to work out the same clips as the saved file.
    const auto options = trackList.setOptions();
    trackList.saveLiveSetAs (set, start->snapshot);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList.jobRunning(); }, 600000));
    EXPECT_EQ (trackList.status, (StatusLine { "Saved Batch Set.als with 48 tracks: open it in Live. 2 left out: see the report next to it.",
                                      tc::space::colours::gold }));

    // Owns the whole tree; the track, clip and marker pointers collected below are only valid
    // while it lives.
    auto root = setXml (set);
    ASSERT_NE (root, nullptr);
    std::vector<juce::XmlElement*> audioTracks;
    for (auto* t : at (root.get(), "LiveSet/Tracks")->getChildWithTagNameIterator ("AudioTrack"))
        audioTracks.push_back (t);
    ASSERT_EQ (audioTracks.size(), 48u);

    const auto audioFolder = f.file ("out/Batch Set Audio");
    // Counts the set's tracks, which leave out the unusable files. Broken.wav at index 1 has none,
    // so the file at index 2 is compared with the set's track 1.
    size_t k = 0;
    for (const auto& track : tracks)
    {
        if (! usable (track))
            continue;
        SCOPED_TRACE (track.file.getFileName().toStdString());
        auto* xml = audioTracks[k];
        juce::String error;
        const auto audio = tc::playableFile (track, audioFolder, error); // reuses the job's copy
        const auto spec = tc::mainClip (track, audio, 4, tc::everyBar, options.tempo);
        EXPECT_EQ (at (xml, "Name/EffectiveName")->getStringAttribute ("Value"), track.file.getFileNameWithoutExtension());
        // The colours repeat after eight tracks: track 8 takes colour 0 again.
        EXPECT_EQ (at (xml, "Color")->getIntAttribute ("Value"), setColours[k % 8]);

        auto* clip = at (xml, "DeviceChain/MainSequencer/Sample/ArrangerAutomation/Events/AudioClip");
        ASSERT_NE (clip, nullptr);
        const auto path = at (clip, "SampleRef/FileRef/Path")->getStringAttribute ("Value");
        EXPECT_TRUE (juce::File (path).existsAsFile()) << path;
        EXPECT_EQ (path, audio.getFullPathName());
        // Holds in both directions: a track that needs a WAV plays the copy in the set's audio
        // folder, and any other track plays its own file from where it lies.
        EXPECT_EQ (juce::File (path).isAChildOf (audioFolder), track.needsWav);

        std::vector<juce::XmlElement*> markers;
        for (auto* m : at (clip, "WarpMarkers")->getChildWithTagNameIterator ("WarpMarker"))
            markers.push_back (m);
        EXPECT_EQ (at (clip, "IsWarped")->getStringAttribute ("Value"), spec.warped ? "true" : "false");
        EXPECT_EQ (at (clip, "TimeSignature/TimeSignatures/RemoteableTimeSignature/Numerator")->getIntAttribute ("Value"),
                   spec.beatsPerBar); // waltzes keep their 3/4
        if (spec.warped)
        {
            // The file has one marker more than the clip asks for, so the loop below goes by the
            // clip's count and leaves the last one uncompared.
            ASSERT_EQ (markers.size(), spec.markerTimes.size() + 1); // and Live's closing one
            for (size_t m = 0; m < spec.markerTimes.size(); ++m)
            {
                EXPECT_NEAR (markers[m]->getDoubleAttribute ("SecTime"), spec.markerTimes[m], 1e-9);
                EXPECT_NEAR (markers[m]->getDoubleAttribute ("BeatTime"), spec.markerBeats[m], 1e-9);
            }
        }
        ++k;
    }

    auto rows = reportRows (f.file ("out/Batch Set report.csv"));
    // The report has a row for every file given, left out or not, so row i belongs to files[i] and
    // tracks[i].
    ASSERT_EQ (rows.size(), 50);
    for (int i = 0; i < 50; ++i)
    {
        EXPECT_TRUE (rows[i].startsWith ("\"" + files[(size_t) i].getFileName() + "\"")) << rows[i];
        EXPECT_EQ (resultOf (rows[i]), usable (tracks[(size_t) i]) ? "in the Live Set" : "left out: " + tracks[(size_t) i].error);
    }

    // Then every track exported at 120 BPM as WAV: those within 20 % of 120, but speech.
    trackList.chooseAllAt (true);
    trackList.typeAllAtTempo ("120");
    const auto exports = f.file ("exports");
    // The export makes its own folder inside this one, as the parent check below shows.
    exports.createDirectory();
    trackList.exportAll (exports);
    ASSERT_TRUE (tc::test::pumpUntil ([&] { return ! trackList.jobRunning(); }, 600000));
    ASSERT_EQ (shown.size(), 2u);
    EXPECT_EQ (shown[0], set);
    const auto batchFolder = shown[1];
    EXPECT_EQ (batchFolder.getParentDirectory(), exports);

    rows = reportRows (batchFolder.getChildFile ("Tactora batch report.csv"));
    ASSERT_EQ (rows.size(), 50);
    int written = 0;
    for (int i = 0; i < 50; ++i)
    {
        const auto& track = tracks[(size_t) i];
        // The expectation comes from the same rule that decides exports, so this checks that job
        // and report follow it, not the rule's own arithmetic.
        const auto rule = exportTempo (track, 120.0);
        const auto result = resultOf (rows[i]);
        SCOPED_TRACE (result.toStdString());
        if (rule.leftOut.isNotEmpty())
        {
            EXPECT_EQ (result, rule.leftOut);
            continue;
        }
        // For an exported track the result column holds the name of the file written, so it can be
        // looked up in the batch folder.
        const auto out = batchFolder.getChildFile (result);
        EXPECT_EQ (out.getFileNameWithoutExtension(), track.file.getFileNameWithoutExtension() + " (Tactora 120 BPM)");
        // Opening the file again shows that it is readable audio and not just a name in the
        // report.
        std::unique_ptr<juce::AudioFormatReader> reader (tc::formats().createReaderFor (out));
        ASSERT_NE (reader, nullptr);
        EXPECT_GT (reader->lengthInSamples, 0);
        ++written;
    }
    // With all encoders present, 31 of the 43 songs are generated at 100 to 138 BPM, so this
    // leaves room for tempos the model reads differently.
    EXPECT_GT (written, 20);
    // Equal counts mean that no WAV lies there without a row, and that no two rows name the same
    // file.
    EXPECT_EQ (batchFolder.findChildFiles (juce::File::findFiles, false, "*.wav").size(), written);
}
