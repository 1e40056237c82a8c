// Writes the seed inputs of the screen decoder fuzzer: small project images made with the
// project builder. Run it again after the builder grows: write_decoder_corpus <folder>.
#include "tests/support/project_builder/project_builder.h"
#include "tests/support/project_builder/samples.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace pb = project_builder;

// Byte 0 and 1 of the header choose the screens the fuzzer decodes.
std::vector<uint8_t> withScreens(std::vector<uint8_t> image, uint8_t first, uint8_t second)
{
    // Indexing does not check the range, so the image must hold at least two bytes. The parameter
    // is a copy, so an image the caller keeps is unchanged.
    image[0] = first;
    image[1] = second;
    return image;
}

void write(const std::string &folder, const std::string &name, const std::vector<uint8_t> &bytes)
{
    // Binary mode keeps a byte of value 10 from growing into two on Windows. The stream does not
    // create the folder, so it must already exist.
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.write(reinterpret_cast<const char *>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_decoder_corpus <folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The step of 2 gives two seeds: no extra language, then two.
    for (uint8_t languages = 0; languages <= 2; languages += 2) {
        pb::Project project;
        project.extraLanguageCount = languages;
        project.fontTableStart = 3;
        project.screens = {pb::Screen{.number = 1, .title = "Main;Haupt", .elements = pb::OneOfEachKind()}};
        write(folder, "all_kinds_languages_" + std::to_string(languages) + ".bin",
              withScreens(pb::LoadedImage(project), 1, 1));
    }

    pb::Project popUps;
    pb::Screen popUp{.number = 2, .title = "Pop", .popUpFlag = 1, .popUp = {0, 300, 200, 10, 20, 1}};
    popUp.elements = {pb::StateTextElement{.items = {{.text1 = "a"}}}, pb::SoundElement{}};
    popUps.screens = {popUp, pb::Screen{.number = 3, .elements = {pb::SoundElement{}}}};
    popUps.builtinScreens = {pb::Screen{.number = 255, .elements = {pb::TextElement{.text1 = "Menu"}}}};
    // Screen 3 is in the image too, but the header asks only for the pop-up and the built-in
    // screen.
    write(folder, "pop_up_and_builtin.bin", withScreens(pb::LoadedImage(popUps), 2, 255));

    pb::Project cut;
    cut.screens = {pb::Screen{.number = 1, .elements = pb::OneOfEachKind()}};
    auto image = pb::LoadedImage(cut);
    // Multiplying first matters in integer arithmetic: 100 bytes become 66, while 2 / 3 alone
    // would be 0.
    image.resize(image.size() * 2 / 3);
    // The second header byte names screen 2, which this project does not define.
    write(folder, "cut_short.bin", withScreens(image, 1, 2));
    return 0;
}
