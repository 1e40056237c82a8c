// The outside tools the QR tests check against: zbarimg as the scanner, python3-qrcode as a second
// encoder. Both run as child processes with bounded waits.
#pragma once

#include "screen_runtime/qr/module_matrix.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace qrtest {

inline constexpr int kPeerTimeoutMs = 60000;

// The matrix with a four-module quiet zone, scale pixels per module, as a binary PGM file.
bool writePgm(const qr::ModuleMatrix &matrix, const QString &path, int scale = 4);

// Several symbols side by side in one PGM, for a Structured Append sequence.
bool writePgmRow(const std::vector<qr::ModuleMatrix> &matrices, const QString &path, int scale = 4);

// The bytes zbarimg decodes from an image, without any charset conversion; nullopt when it
// finds no symbol, fails or times out.
std::optional<QByteArray> zbarDecode(const QString &imagePath);

// Runs the system python3 with the script, feeding input on stdin; nullopt on failure or timeout.
std::optional<QByteArray> runPython(const QString &script, const QByteArray &input);

// Rows of "0"/"1" characters, one string per module row.
std::vector<std::string> matrixRows(const qr::ModuleMatrix &matrix);

} // namespace qrtest
