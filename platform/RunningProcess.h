#pragma once

namespace tc::platform
{

/** This process's id. */
int currentProcessId() noexcept;

/** Whether a process with this id exists on this machine (one of another user counts).
    False for ids that cannot be processes. Any thread. */
bool processRunning (int pid) noexcept;

} // namespace tc::platform
