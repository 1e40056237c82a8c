/*
 * Writes the symbols of a split text as lines of text, one " 0" or " 1" per pixel. For each
 * symbol, symbolListing cuts out its bytes with pieceOf, encodes them with the header from
 * appendFor, and appends the encoder's matrix with its quiet zone. The matrix is overwritten by
 * the next symbol, so it has to be listed before encode runs again.
 */
#include "screen_runtime/qr/symbol_listing.h"

namespace qr {

namespace {

constexpr int kQuietModules = 4;

// layout.mode indexes the names directly, so it must be 0, 1 or 2.
std::string modeLine(const SplitLayout &layout)
{
    static constexpr const char *kNames[] = {"Single Mode (Count = ", "Connect Mode (Count = ", "Plus Mode (Count = "};
    return kNames[layout.mode] + std::to_string(layout.count) + ")";
}

std::string quietLine(int width)
{
    std::string line;
    for (int i = 0; i < width; ++i)
        line += " 0";
    return line;
}

std::string moduleLine(const ModuleMatrix &m, int row, int pxmag)
{
    const std::string quiet = quietLine(kQuietModules * pxmag);
    std::string line = quiet;
    for (int c = 0; c < m.size(); ++c)
        for (int k = 0; k < pxmag; ++k)
            line += m.dark(row, c) ? " 1" : " 0";
    return line + quiet;
}

// A 21-module symbol at pxmag 2 gives (21 + 8) * 2 = 58 pixels per line and 58 lines, after two
// empty lines that set it apart.
void appendSymbol(std::vector<std::string> &lines, const ModuleMatrix &m, int pxmag)
{
    const int width = (m.size() + 2 * kQuietModules) * pxmag;
    lines.emplace_back();
    lines.emplace_back();
    for (int i = 0; i < kQuietModules * pxmag; ++i)
        lines.push_back(quietLine(width));
    for (int r = 0; r < m.size(); ++r)
        for (int k = 0; k < pxmag; ++k)
            lines.push_back(moduleLine(m, r, pxmag));
    for (int i = 0; i < kQuietModules * pxmag; ++i)
        lines.push_back(quietLine(width));
}

} // namespace

std::optional<StructuredAppend> appendFor(const SplitLayout &layout, int s)
{
    if (layout.qrMode() != TQRMode::qrConnect)
        return std::nullopt;
    return StructuredAppend{s, layout.count, layout.parity};
}

std::span<const uint8_t> pieceOf(std::span<const uint8_t> data, const SplitLayout &layout, int s)
{
    // offsets holds one more entry than there are symbols, in rising order. With offsets 0, 10,
    // 25, symbol 2 starts at 10 and is 15 bytes long.
    const auto from = static_cast<size_t>(layout.offsets[static_cast<size_t>(s - 1)]);
    const auto to = static_cast<size_t>(layout.offsets[static_cast<size_t>(s)]);
    return data.subspan(from, to - from);
}

std::vector<std::string> symbolListing(SymbolEncoder &encoder, std::span<const uint8_t> data,
                                       const SplitLayout &layout, const SymbolSettings &settings, int pxmag)
{
    // One size line serves the whole listing because all symbols share the same version and pxmag.
    const int width = (modulesPerSide(settings.version) + 2 * kQuietModules) * pxmag;
    std::vector<std::string> lines{"P1", modeLine(layout), std::to_string(width) + " " + std::to_string(width)};
    for (int s = 1; s <= layout.count; ++s) {
        const auto piece = pieceOf(data, layout, s);
        if (piece.size() > static_cast<size_t>(kMaxPieceBytes) || !encoder.encode(piece, settings, appendFor(layout, s)))
            break;
        appendSymbol(lines, encoder.matrix(), pxmag);
    }
    return lines;
}

} // namespace qr
