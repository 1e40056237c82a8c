// The .xls reader program: freexl reads the workbook here, in a process of its own, and the cells
// go to standard output as decodeSheet takes them. An error is said on standard error with status
// 2; whatever freexl does with a crafted file ends with this process.
#include "records/lookup_table/workbook_sheet.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::fputs("usage: xls_reader <workbook.xls> zh|en\n", stderr);
        return 2;
    }
    const lookup::Language language = std::strcmp(argv[2], "zh") == 0 ? lookup::Language::Chinese : lookup::Language::English;
    const auto fail = [](const QString &why) {
        const QByteArray text = why.toUtf8();
        std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stderr);
        return 2;
    };
    const auto sheet = lookup::readXlsSheetHere(QString::fromLocal8Bit(argv[1]), language);
    if (!sheet)
        return fail(sheet.error());
    const auto bytes = lookup::encodeSheet(*sheet, language);
    if (!bytes)
        return fail(bytes.error());
    const auto size = static_cast<size_t>(bytes->size());
    if (std::fwrite(bytes->constData(), 1, size, stdout) != size || std::fflush(stdout) != 0)
        return fail(QStringLiteral("cannot write the cells: ") + QString::fromLocal8Bit(std::strerror(errno)));
    return 0;
}
