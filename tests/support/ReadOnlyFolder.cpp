/*
 * Drops write permission with mode 0555, probes by creating a file and, only if that still
 * succeeds, sets the immutable flag, which the destructor clears before it restores the mode.
 */
#include "support/ReadOnlyFolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tc::test
{
namespace
{
bool setImmutable (const juce::File& folder, bool on)
{
    const int fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done)
    {
        // Changes one bit of the flags just read, so the folder's other attributes survive.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close (fd);
    return done;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder (const juce::File& f) : folder (f)
{
    ::chmod (folder.getFullPathName().toRawUTF8(), 0555);
    if (! holds())
        immutable = setImmutable (folder, true);
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // The flag goes first, because an immutable folder refuses chmod as well.
    if (immutable)
        setImmutable (folder, false);
    ::chmod (folder.getFullPathName().toRawUTF8(), 0755);
}

bool ReadOnlyFolder::holds() const
{
    const auto probe = folder.getChildFile (".read-only-probe");
    // Tries a real creation, since the mode alone says nothing about root.
    const int fd = ::open (probe.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return true;
    ::close (fd);
    ::unlink (probe.getFullPathName().toRawUTF8());
    return false;
}

} // namespace tc::test
