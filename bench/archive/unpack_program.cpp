// Our extraction as a program of its own, so that archive_bench sets whole processes side by
// side: archive_unpack ARCHIVE FOLDER; the exit status is the extraction's result.
#include "shell/archive/seven_zip_extract.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3)
        return 4;
    return shell::SevenZipExtract({}, arguments[1], QStringLiteral("*.*"), arguments[2], shell::KeepPaths::Yes,
                                  shell::Recurse::Yes);
}
