// Writes a project for tests and the demo: make_project demo <archive>, or
// make_project demo --folder <folder> for the members unpacked. make_project full writes the demo
// with 238 more screens of 255 elements of every kind: a project at the size a panel holds.
#include "tests/support/project_builder/demo_project.h"
#include "tests/support/project_builder/samples.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

namespace {

int usage()
{
    std::cerr << "usage: make_project demo|full <archive.vn6>\n"
                 "       make_project demo|full --folder <folder>\n";
    return 2;
}

// The result is the exit status for main. A failure stops at that member and leaves the files
// written before it; existing files of the same names are overwritten, others in the folder stay.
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
        // A failed open also sets the stream's fail state, so this one test covers both opening
        // and writing.
        if (!out) {
            std::cerr << "make_project: " << (folder / m.name) << " could not be written\n";
            return 1;
        }
    }
    return 0;
}

project_builder::ProjectPackage fullProject()
{
    project_builder::ProjectPackage package = project_builder::DemoProject();
    const auto kinds = project_builder::OneOfEachKind();
    // The demo already holds screens 1 and 2, so numbering starts at 3; up to 240 it fits the
    // uint8_t number.
    for (int number = 3; number <= 240; ++number) {
        project_builder::Screen screen{.number = static_cast<uint8_t>(number), .title = "Full;Voll"};
        // The current size picks the next element, so the kinds repeat in order until there are
        // 255; the list must not be empty, or the modulo divides by zero.
        while (screen.elements.size() < 255)
            screen.elements.push_back(kinds[screen.elements.size() % kinds.size()]);
        package.project.screens.push_back(std::move(screen));
    }
    return package;
}

} // namespace

int main(int argc, char **argv)
{
    // The count is tested first, so argv[1] and argv[2] are read only when they exist.
    if (argc < 3 || (std::string_view(argv[1]) != "demo" && std::string_view(argv[1]) != "full"))
        return usage();
    const auto members = project_builder::Members(std::string_view(argv[1]) == "full" ? fullProject()
                                                                                       : project_builder::DemoProject());
    if (std::string_view(argv[2]) == "--folder")
        return argc == 4 ? writeFolder(argv[3], members) : usage();
    if (argc != 3)
        return usage();
    // An empty string means success; otherwise it is the text to print.
    const std::string error = project_builder::WriteArchive(argv[2], members);
    if (!error.empty()) {
        std::cerr << "make_project: " << error << "\n";
        return 1;
    }
    return 0;
}
