/*
 * Turns one piece of bytes into a masked QR module matrix. The data codewords go into data_, each
 * block's error correction into ec_, and the interleaved sequence into final_, which is then laid
 * into matrix_. Each stage reads what the one before left in these members, so the order inside
 * encode is fixed and an encoder can work on one symbol at a time. Bad settings, an overlong piece
 * or a failed data stream end the work before error correction starts.
 */
#include "screen_runtime/qr/symbol_encoder.h"

#include "screen_runtime/qr/mask_penalty.h"
#include "screen_runtime/qr/reed_solomon.h"

namespace qr {

namespace {

bool validSettings(const SymbolSettings &s)
{
    // The level is tested as a number because an enum cast from an int can hold a value with no
    // enumerator, such as 4.
    const int level = static_cast<int>(s.level);
    return validVersion(s.version) && level >= 0 && level <= 3 && s.emode >= kAutomaticMode && s.emode <= 3
        && s.masktype >= kAutomaticMask && s.masktype <= 7;
}

} // namespace

std::expected<EncodedSymbol, EncodeFailure> SymbolEncoder::encode(std::span<const uint8_t> piece,
                                                                  const SymbolSettings &settings,
                                                                  const std::optional<StructuredAppend> &append)
{
    if (!validSettings(settings))
        return std::unexpected(EncodeFailure::BadSettings);
    if (piece.size() > static_cast<size_t>(kMaxPieceBytes))
        return std::unexpected(EncodeFailure::PieceTooLong);
    const auto dataCount = static_cast<size_t>(dataCodewords(settings.version, settings.level));
    const StreamSettings stream{settings.version, settings.level, settings.emode, settings.autoKanji};
    // data_ is sized for the largest symbol, so the stream gets only the part that this version
    // and level can hold.
    const auto emodeR = writeDataStream(std::span(data_).first(dataCount), piece, stream, append);
    if (!emodeR)
        return std::unexpected(emodeR.error());

    const auto sequence = addErrorCorrection(settings.version, settings.level);
    placeFunctionPatterns(matrix_, settings.version);
    placeCodewords(matrix_, sequence);
    const int mask = settings.masktype == kAutomaticMask ? chooseMask() : settings.masktype;
    applyMask(matrix_, mask);
    // Format and version modules are written last: chooseMask scores the matrix while they are
    // still light, and the format needs the mask number.
    writeFormatInformation(matrix_, settings.level, mask);
    writeVersionInformation(matrix_, settings.version);
    return EncodedSymbol{*emodeR, mask};
}

// Cuts the data codewords into blocks, computes each block's error correction and interleaves
// data and error correction column by column across the blocks.
std::span<const uint8_t> SymbolEncoder::addErrorCorrection(int version, ErrorLevel level)
{
    const LevelLayout &layout = levelLayout(version, level);
    const int blocks = layout.blockCount();
    const auto ecLength = static_cast<size_t>(layout.ecPerBlock);
    // Blocks of the first group lie before those of the second in data_. With 2 blocks of 15 and 2
    // of 16, block 3 has inFirst 2 and starts at 2 * 15 + 1 * 16 = 46.
    const auto blockStart = [&layout](int b) {
        const int inFirst = b < layout.first.blocks ? b : layout.first.blocks;
        return static_cast<size_t>(inFirst * layout.first.dataPerBlock + (b - inFirst) * layout.second.dataPerBlock);
    };
    const auto blockLength = [&layout](int b) {
        return b < layout.first.blocks ? layout.first.dataPerBlock : layout.second.dataPerBlock;
    };
    for (int b = 0; b < blocks; ++b)
        reedSolomon(std::span(data_).subspan(blockStart(b), static_cast<size_t>(blockLength(b))),
                    std::span(ec_).subspan(static_cast<size_t>(b) * ecLength, ecLength));

    size_t out = 0;
    const int longest = layout.second.blocks > 0 ? layout.second.dataPerBlock : layout.first.dataPerBlock;
    // Blocks of 2 and 3 codewords come out as a0 b0 a1 b1 b2: the length test skips a block that
    // has already run out.
    for (int i = 0; i < longest; ++i)
        for (int b = 0; b < blocks; ++b)
            if (i < blockLength(b))
                final_[out++] = data_[blockStart(b) + static_cast<size_t>(i)];
    // No length test is needed here, since each block has the same number of error correction
    // codewords.
    for (size_t i = 0; i < ecLength; ++i)
        for (int b = 0; b < blocks; ++b)
            final_[out++] = ec_[static_cast<size_t>(b) * ecLength + i];
    return std::span(final_).first(out);
}

// Scored with the function patterns in place and the format, version and dark modules light;
// on a tie the lower mask wins.
int SymbolEncoder::chooseMask()
{
    const std::array<int, 8> scores = maskPenalties(matrix_);
    int best = 0;
    int bestScore = 0;
    for (int mask = 0; mask < 8; ++mask) {
        const int score = scores[static_cast<size_t>(mask)];
        // Mask 0 is taken unconditionally, so the starting bestScore of 0 is never compared with a
        // real score.
        if (mask == 0 || score < bestScore) {
            best = mask;
            bestScore = score;
        }
    }
    return best;
}

} // namespace qr
