// Members are found whatever the case of their names, and never outside the folder.
#include "archive_peers.h"
#include "shell/archive/member_lookup.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// FindMember gets the folder and a wanted name, and the test compares the whole path it returns,
// so the spelling on disk counts and not the spelling asked for.
TEST(FindMember, IgnoresCaseAndPrefersTheExactSpelling)
{
    QTemporaryDir run;
    ASSERT_TRUE(run.isValid());
    const QString root = run.path();
    // Two of these names differ only in case, so the temporary folder has to be on a file system
    // that keeps them as separate files.
    for (const char *name : {"GUI.bin", "Sub-macro #1.bin", "P3_1.Bmp", "p3_1.bmp", "Größe/Ärger.Bmp", "pics/s1.wav"})
        archive_test::writeFile(root + QLatin1Char('/') + QString::fromUtf8(name), QByteArrayLiteral("x"));

    // P3_1.bmp equals neither spelling exactly; P sorts before p, so P3_1.Bmp is the one expected.
    const struct {
        const char *name;
        const char *wanted;
        const char *found;   // relative to the folder, or null for none
    } cases[] = {
        {"exact", "GUI.bin", "GUI.bin"},
        {"other case", "gui.BIN", "GUI.bin"},
        {"macro file", "SUB-MACRO #1.BIN", "Sub-macro #1.bin"},
        {"exact spelling wins over another one", "p3_1.bmp", "p3_1.bmp"},
        {"first in name order otherwise", "P3_1.bmp", "P3_1.Bmp"},
        {"beyond ASCII, in the folder too", "größe/ärger.bmp", "Größe/Ärger.Bmp"},
        {"Windows separator", "PICS\\S1.WAV", "pics/s1.wav"},
        {"missing", "Clock.bin", nullptr},
        {"parent step", "../x", nullptr},
        {"absolute", "/etc/passwd", nullptr},
        {"empty", "", nullptr},
    };
    for (const auto &c : cases) {
        // QString compares null and empty as equal, so a miss may come back as either.
        const QString expected = c.found ? root + QLatin1Char('/') + QString::fromUtf8(c.found) : QString();
        EXPECT_EQ(shell::FindMember(root, QString::fromUtf8(c.wanted)), expected) << c.name;
    }
}

} // namespace
