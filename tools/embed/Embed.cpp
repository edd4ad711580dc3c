// Turns files made at build time into BinaryData.h/.cpp: for each NAME=PATH argument,
// BinaryData::NAME (const char*) and BinaryData::NAMESize (int).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Builds both texts in memory and writes them only after every input has been read, so an
// unreadable file leaves the earlier output as it was. Returns 2 for bad arguments and 1 for a
// file it can't read or write.
int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::fprintf (stderr, "usage: Embed OUTDIR NAME=PATH...\n");
        return 2;
    }
    const std::string dir = argv[1];
    std::string header = "#pragma once\n\nnamespace BinaryData\n{\n";
    std::string source = "#include \"BinaryData.h\"\n\nnamespace BinaryData\n{\n";

    for (int a = 2; a < argc; ++a)
    {
        const std::string arg = argv[a];
        // The first '=' splits, so PATH may hold more of them. NAME is pasted into the code as it
        // is and has to be a C++ identifier.
        const auto eq = arg.find ('=');
        if (eq == std::string::npos)
            return 2;
        const std::string name = arg.substr (0, eq), path = arg.substr (eq + 1);
        std::ifstream in (path, std::ios::binary);
        if (! in)
        {
            std::fprintf (stderr, "Embed: cannot read %s\n", path.c_str());
            return 1;
        }
        const std::vector<unsigned char> bytes ((std::istreambuf_iterator<char> (in)), {});

        // The extern matters for the size: a const int at namespace scope would otherwise be local
        // to BinaryData.cpp.
        header += "    extern const char* " + name + ";\n    extern const int " + name + "Size;\n";
        source += "static const unsigned char " + name + "_data[] = {";
        for (size_t i = 0; i < bytes.size(); ++i)
        {
            source += (i % 24 == 0 ? "\n" : "") + std::to_string (bytes[i]) + ",";
        }
        // The closing 0 keeps the array from being empty for an empty file and ends text with a
        // null; NAMESize doesn't count it.
        source += "0};\nconst char* " + name + " = reinterpret_cast<const char*> (" + name + "_data);\n";
        source += "const int " + name + "Size = " + std::to_string (bytes.size()) + ";\n\n";
    }
    header += "}\n";
    source += "}\n";

    for (const auto& [file, text] : { std::pair { dir + "/BinaryData.h", header }, std::pair { dir + "/BinaryData.cpp", source } })
    {
        // Written beside the target and renamed over it, so that no reader meets half a file. The
        // close comes before the test because it flushes, and a full disk may show only then.
        std::ofstream out (file + ".tmp", std::ios::binary);
        out << text;
        out.close();
        if (! out || std::rename ((file + ".tmp").c_str(), file.c_str()) != 0)
        {
            std::fprintf (stderr, "Embed: cannot write %s\n", file.c_str());
            return 1;
        }
    }
    return 0;
}
