// The first sheet of an Excel workbook as text cells: .xls through freexl, .xlsx read here.
#pragma once

#include "platform/interface_language.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <map>
#include <span>
#include <stop_token>

namespace lookup {

// Rows and columns count from 0 and may have gaps; a cell that is absent reads as empty.
struct Sheet {
    std::map<uint32_t, std::map<uint32_t, QString>> rows;

    QString cell(uint32_t row, uint32_t column) const;
};

// Bounds against a workbook made to exhaust memory: no member over 64 MiB unpacked, at most
// two million cells.
inline constexpr size_t kMaxMemberBytes = 64u << 20;
inline constexpr size_t kMaxCells = 2'000'000;

// A number cell as the text an operator reads in the sheet: integral values without a
// fraction ("70000", not "70000.0"), others with up to 15 significant digits.
QString numberText(double value);

// The error texts are in the language given; what a library below says (libarchive, Qt's XML
// reader, the system) stays as it says it.
using platform::Language;

// The first sheet of an Office Open XML workbook held in memory.
std::expected<Sheet, QString> readXlsxSheet(std::span<const uint8_t> bytes, Language language);
// freexl's code in words, with the code; the reader's refusals say these.
QString freexlReason(int code, Language language);
// freexl 1.0 answers a workbook of more shared strings than this with success and no handle.
inline constexpr size_t kFreexlMaxStrings = 1u << 20;
QString xlsNotOpenedReason(Language language);

// The first sheet of a BIFF workbook file, read by freexl in this process. freexl reads past its
// buffers on some crafted files, so only the reader program `xls_reader` calls this.
std::expected<Sheet, QString> readXlsSheetHere(const QString &path, Language language);
// The first sheet of a BIFF workbook file, read by the reader program beside this one (reader
// names another, for tests), so that whatever freexl does with a crafted file stays in that
// process: its crash, a wrong exit or an answer past the bounds is an error with the reason.
// A reader still at work after the deadline, or when stop is requested, is ended.
inline constexpr std::chrono::milliseconds kReaderDeadline{30'000};
std::expected<Sheet, QString> readXlsSheet(const QString &path, Language language, const QString &reader = {},
                                           std::stop_token stop = {},
                                           std::chrono::milliseconds deadline = kReaderDeadline);
// The reader program's path: `xls_reader` in the folder of the running program.
QString xlsReaderProgram();

// What the reader program hands over: per cell its row, its column and the byte count of its
// UTF-8 text (32 bits each, little-endian), then the text; nothing else. At most kMaxCells cells
// and kMaxSheetBytes in all.
inline constexpr size_t kMaxSheetBytes = 256u << 20;
std::expected<QByteArray, QString> encodeSheet(const Sheet &sheet, Language language);
std::expected<Sheet, QString> decodeSheet(std::span<const uint8_t> bytes, Language language);
// Either kind, told apart by the file's first bytes, not by its name.
std::expected<Sheet, QString> readFirstSheet(const QString &path, Language language, std::stop_token stop = {});

} // namespace lookup
