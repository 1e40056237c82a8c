// Writes a project for tests and the demo: make_project demo <archive>, or
// make_project demo --folder <folder> for the members unpacked.
#include "tests/support/project_builder/demo_project.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

namespace {

int usage()
{
    std::cerr << "usage: make_project demo <archive.vn6>\n"
                 "       make_project demo --folder <folder>\n";
    return 2;
}

int writeFolder(const std::filesystem::path &folder, const std::vector<project_builder::Member> &members)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        std::cerr << "make_project: " << folder << ": " << error.message() << "\n";
        return 1;
    }
    for (const auto &m : members) {
        std::ofstream out(folder / m.name, std::ios::binary);
        out.write(reinterpret_cast<const char *>(m.bytes.data()), static_cast<std::streamsize>(m.bytes.size()));
        if (!out) {
            std::cerr << "make_project: " << (folder / m.name) << " could not be written\n";
            return 1;
        }
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3 || std::string_view(argv[1]) != "demo")
        return usage();
    const auto members = project_builder::Members(project_builder::DemoProject());
    if (std::string_view(argv[2]) == "--folder")
        return argc == 4 ? writeFolder(argv[3], members) : usage();
    if (argc != 3)
        return usage();
    const std::string error = project_builder::WriteArchive(argv[2], members);
    if (!error.empty()) {
        std::cerr << "make_project: " << error << "\n";
        return 1;
    }
    return 0;
}
