#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace tc::harness
{

/** A subcommand: gets its arguments (after its name) and returns the exit code. Output
    goes to stdout as JSON or plain lines; errors go to stderr. */
using Run = std::function<int (const std::vector<std::string>& args)>;

struct Command
{
    std::string usage;
    Run run;
};

std::map<std::string, Command>& commands();

/** Registers a subcommand from a file-level static, so each command lives in its own file. */
struct Register
{
    Register (const std::string& name, const std::string& usage, Run run);
};

} // namespace tc::harness
