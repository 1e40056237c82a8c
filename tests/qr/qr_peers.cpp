/*
 * Writes QR matrices to image files and hands work to child processes, so that tests can compare
 * the results. writePgm is writePgmRow with one matrix, and zbarDecode passes such a file to
 * zbarimg by its path. zbarDecode and runPython both go through runTool, which tells only whether
 * the child came to a normal end, so each of them checks the exit code itself. No state is kept
 * between calls.
 */
#include "qr_peers.h"

#include <QFile>
#include <QProcess>

namespace qrtest {

namespace {

constexpr int kQuiet = 4;

// Sets exitCode only when it returns a value; a child that does not start, overruns or crashes
// gives nullopt. A non-zero exit still returns the output.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments, const QByteArray &input,
                                  int *exitCode)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(kPeerTimeoutMs))
        return std::nullopt;
    process.write(input);
    // The end of input lets a child that reads stdin to its end, such as a Python loop over
    // sys.stdin, finish.
    process.closeWriteChannel();
    if (!process.waitForFinished(kPeerTimeoutMs)) {
        process.kill();
        process.waitForFinished(kPeerTimeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

} // namespace

bool writePgmRow(const std::vector<qr::ModuleMatrix> &matrices, const QString &path, int scale)
{
    int height = 0;
    int width = 0;
    for (const auto &m : matrices) {
        height = std::max(height, m.size() + 2 * kQuiet);
        width += m.size() + 2 * kQuiet;
    }
    // All white at first, so the quiet zones and the space below shorter symbols need no drawing.
    QByteArray pixels(static_cast<qsizetype>(width) * height * scale * scale, char(255));
    const int stride = width * scale;
    // Counted in modules, quiet zones included: after a 21-module symbol the next starts at 29, or
    // pixel 116 at scale 4.
    int left = 0;
    for (const auto &m : matrices) {
        for (int r = 0; r < m.size(); ++r)
            for (int c = 0; c < m.size(); ++c) {
                if (!m.dark(r, c))
                    continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        pixels[((r + kQuiet) * scale + dy) * stride + (left + c + kQuiet) * scale + dx] = 0;
            }
        left += m.size() + 2 * kQuiet;
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(QStringLiteral("P5\n%1 %2\n255\n").arg(stride).arg(height * scale).toLatin1());
    file.write(pixels);
    return file.error() == QFile::NoError;
}

bool writePgm(const qr::ModuleMatrix &matrix, const QString &path, int scale)
{
    return writePgmRow({matrix}, path, scale);
}

std::optional<QByteArray> zbarDecode(const QString &imagePath)
{
    int exitCode = -1;
    auto out = runTool(QStringLiteral("zbarimg"),
                       {QStringLiteral("--nodbus"), QStringLiteral("-q"), QStringLiteral("--raw"),
                        QStringLiteral("-Sbinary"), imagePath},
                       {}, &exitCode);
    if (!out || exitCode != 0)
        return std::nullopt;
    return out;
}

std::optional<QByteArray> runPython(const QString &script, const QByteArray &input)
{
    int exitCode = -1;
    auto out = runTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), script}, input, &exitCode);
    if (!out || exitCode != 0)
        return std::nullopt;
    return out;
}

std::vector<std::string> matrixRows(const qr::ModuleMatrix &matrix)
{
    std::vector<std::string> rows;
    for (int r = 0; r < matrix.size(); ++r) {
        std::string row;
        for (int c = 0; c < matrix.size(); ++c)
            row += matrix.dark(r, c) ? '1' : '0';
        rows.push_back(row);
    }
    return rows;
}

} // namespace qrtest
