// The audio thread must never allocate. This program replaces the global allocation
// functions (operator new and malloc's family) with ones that count while this thread is
// inside getNextAudioBlock; it is a test program of its own so no other test runs on them.
#include "ui/playback/PlayerRig.h"

#include "analysis/audio/AudioFormats.h"
#include "support/AudioFiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// The replacements below reach glibc's heap through these names; calling malloc from inside the
// replaced malloc would recurse without end.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
// One flag per thread: a read-ahead thread may allocate while a block is pulled without being
// counted.
thread_local bool counting = false;
std::atomic<int> allocations { 0 };

void note()
{
    if (counting)
        ++allocations;
}

void* allocate (size_t size)
{
    note();
    // operator new must return a non-null pointer even for size 0, so it asks for at least one
    // byte. Going straight to __libc_malloc keeps this at one count; the replaced malloc would add
    // a second.
    if (void* p = __libc_malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (size_t size, std::align_val_t alignment)
{
    note();
    void* p = nullptr;
    // posix_memalign demands an alignment of at least a pointer's size: with 8-byte pointers a
    // request for 4 becomes 8. It reports failure by its return value, which is turned into the
    // exception operator new owes its caller.
    if (::posix_memalign (&p, std::max ((size_t) alignment, sizeof (void*)), size == 0 ? 1 : size) != 0)
        throw std::bad_alloc();
    return p;
}
} // namespace

extern "C" void* malloc (size_t size)
{
    note();
    return __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    note();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, size_t size)
{
    note();
    return __libc_realloc (p, size);
}

void* operator new (size_t size) { return allocate (size); }
void* operator new[] (size_t size) { return allocate (size); }
// The nothrow forms hand back null on failure, so they bypass allocate, which throws.
void* operator new (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new[] (size_t size, const std::nothrow_t&) noexcept { note(); return __libc_malloc (size == 0 ? 1 : size); }
void* operator new (size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (size_t size, std::align_val_t a) { return allocateAligned (size, a); }
// Every form of new above takes its memory from glibc's heap, aligned blocks included, so plain
// free suits them all. Releases are not counted.
void operator delete (void* p) noexcept { ::free (p); }
void operator delete[] (void* p) noexcept { ::free (p); }
void operator delete (void* p, size_t) noexcept { ::free (p); }
void operator delete[] (void* p, size_t) noexcept { ::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { ::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { ::free (p); }
void operator delete (void* p, size_t, std::align_val_t) noexcept { ::free (p); }
void operator delete[] (void* p, size_t, std::align_val_t) noexcept { ::free (p); }

namespace
{
using tc::Grid;
using tc::Player;

// One block pulled as the device thread pulls it, with the allocations counted.
void pull (Player& player, juce::AudioBuffer<float>& out)
{
    juce::AudioSourceChannelInfo info (&out, 0, out.getNumSamples());
    // Raised only around the call itself, so the test's own work between blocks stays out of the
    // count.
    counting = true;
    player.getNextAudioBlock (info);
    counting = false;
}

// Proves the counter works, since a zero in the tests below would otherwise mean nothing. One new
// and one malloc make exactly 2, and exchange leaves the counter at zero again.
TEST (PlayerAllocation, CountingSeesAnAllocation)
{
    counting = true;
    auto* p = new int (3);
    void* q = std::malloc (10);
    counting = false;
    delete p;
    std::free (q);
    EXPECT_EQ (allocations.exchange (0), 2);
}

TEST (PlayerAllocation, TheAudioThreadAllocatesNothing)
{
    tc::test::TempFolder folder;
    const auto file = folder.file ("groove.wav");
    const auto groove = tc::synthetic::groove (120.0, 6.0, 44100.0, true);
    ASSERT_TRUE (tc::synthetic::writeWav (file, { groove, groove }, 44100.0));

    Player player;
    player.prepareToPlay (512, 48000.0);   // resampled and read ahead, as on a real device
    player.load (std::unique_ptr<juce::AudioFormatReader> (tc::formats().createReaderFor (file)));
    player.setGrid (tc::test::steadyGrid (120.0, 12));
    player.setLoudness (-11.0f);
    // Taken after the setup: the same capacity at the end shows that the list of clicks never had
    // to grow.
    const auto capacity = player.clicks.capacity();

    juce::AudioBuffer<float> out (2, 512);
    allocations = 0;
    for (int b = 0; b < 20; ++b)   // stopped
        pull (player, out);
    player.play();
    for (int b = 0; b < 600; ++b)
    {
        // The changes fall between blocks, while counting is off, so whatever setGrid allocates on
        // the caller's side is not held against the audio side.
        switch (b)
        {
            case 100: player.musicLevel = 0.3f; break;                              // a ramp
            case 150: player.setGrid (tc::test::steadyGrid (125.0, 12, 0.1)); break; // grid replaced
            case 200: player.metronomeOn = false; break;
            case 220: player.metronomeOn = true; break;
            case 250: player.seek (1.0); break;
            case 300: player.setGrid (tc::test::steadyGrid (6000.0, 600, 1.6)); break; // beats every 10 ms
            case 400: player.metronomeLevel = NAN; break;
            default: break;
        }
        if (b == 350)
        {
            // juce::SpinLock is not re-entrant and this same thread holds it, so a player that
            // waited for the lock would hang here.
            const juce::SpinLock::ScopedLockType busy (player.gridLock);
            pull (player, out);
        }
        else
        {
            pull (player, out);
        }
        // With beats 10 ms apart and clicks of 50 ms, about five sound at once, well under this
        // bound.
        EXPECT_LE (player.clicks.size(), 16u);
        juce::Thread::sleep (1);   // about the device's pace, so the read-ahead keeps up
    }
    EXPECT_EQ (allocations.load(), 0);
    EXPECT_EQ (player.clicks.capacity(), capacity);
    // Shows that music really ran: the seek at block 250 goes back to 1.0 s, and the 350 blocks of
    // 10.67 ms after it add about 3.7 s.
    EXPECT_GT (player.position(), 2.0);
}

TEST (PlayerAllocation, NoDeviceBlockAllocatesAtTheEndOfTheTrack)
{
    tc::test::PlayerRig rig (44100.0, 512, 0.5, 0.3f);
    rig.player.setGrid (tc::test::steadyGrid (120.0, 4));
    rig.player.play();
    allocations = 0;
    // The music is 22050 samples long, so it ends inside the 44th block of 512 and the other 56
    // run past it.
    for (int b = 0; b < 100; ++b)   // runs past the end of the music
    {
        juce::AudioSourceChannelInfo info (&rig.out, 0, rig.block);
        counting = true;
        rig.player.getNextAudioBlock (info);
        counting = false;
    }
    EXPECT_EQ (allocations.load(), 0);
}
} // namespace
