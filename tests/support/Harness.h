#pragma once

#include <juce_core/juce_core.h>

namespace tc::test
{

/** What a run of tactora-harness gave: its exit code (-1 when it didn't start or finish)
    and its standard output. */
struct HarnessRun
{
    int code = -1;
    juce::String out;
};

/** Runs `tactora-harness COMMAND ARGS...` and waits up to `timeoutMs` for it. Header-only:
    only the test program that builds the harness knows where it is (TACTORA_HARNESS). */
inline HarnessRun runHarness (const juce::String& command, const juce::StringArray& args, int timeoutMs = 120000)
{
    juce::ChildProcess process;
    juce::StringArray line { TACTORA_HARNESS, command };
    line.addArray (args);
    HarnessRun run;
    if (! process.start (line, juce::ChildProcess::wantStdOut))
        return run;
    run.out = process.readAllProcessOutput();
    if (process.waitForProcessToFinish (timeoutMs))
        run.code = (int) process.getExitCode();
    return run;
}

} // namespace tc::test
