// TQRCode's painting: the split, the grid of symbols, their modules and comments, the turn.
#include "screen_runtime/qr_control/qr_code.h"

#include "screen_runtime/qr/symbol_listing.h"
#include "screen_runtime/qr_control/picture_turn.h"
#include "screen_runtime/qr_control/symbol_canvas.h"

#include <QFontMetrics>

#include <algorithm>

namespace orvex {

namespace {

// The size is raised to at least 1 by 1, because an empty QImage is null and cannot be painted on.
// The fill is needed since a new QImage starts with undefined pixels.
QImage blankPicture(QSize size)
{
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

bool quarterTurn(int angle) { return angle == 90 || angle == 270; }

} // namespace

// Every split starts from the Count and Mode last set, not from the previous split's result: a
// paint while the code is still empty would otherwise turn a Count set beforehand into 1 for good.
bool TQRCode::splitData()
{
    layout_.count = requestedCount_;
    layout_.mode = static_cast<int>(requestedMode_);
    qr::splitCode(data_, layout_);
    const auto checked = qr::checkSplit(data_, layout_);
    if (checked)
        return true;
    paintError_ = QString::fromStdString(checked.error().text());
    return false;
}

void TQRCode::PaintSymbol()
{
    if (!symbolEnabled_)
        return;
    symbolDisped_ = false;
    paintError_.clear();
    if (!splitData())
        return;
    emit OnPaintSymbol(watch_);
    picture_ = picture_.isNull() ? blankPicture(size()) : picture_.convertToFormat(QImage::Format_ARGB32);
    // Taken before the resize below: unturnedGrid() works from the width and height of the control
    // as turned, which a quarter turn swaps.
    const Grid grid = unturnedGrid();
    // Without match_ the symbols go into the picture already there, so its turn is undone first
    // and endPicture() turns the whole again.
    if (!match_) {
        picture_ = unturnPicture(picture_, angle_, reverse_);
        if (quarterTurn(angle_))
            resize(height(), width());
    }
    bool painted = false;
    for (int s = 1; s <= layout_.count; ++s) {
        const auto piece = qr::pieceOf(data_, layout_, s);
        // A piece that is too long, or one that fails to encode, ends the loop. Symbols drawn
        // before it stay, and painted tells whether there were any.
        if (piece.size() > static_cast<size_t>(qr::kMaxPieceBytes))
            break;
        const auto encoded = encoder_->encode(piece, symbolSettings(), qr::appendFor(layout_, s));
        if (!encoded)
            break;
        emodeR_ = encoded->emodeR;
        masktypeR_ = encoded->masktypeR;
        // Drawn before the next encode, because drawModules() reads the matrix from the shared
        // encoder_.
        drawSymbol(s, grid);
        painted = true;
    }
    // Called even when nothing was painted, since a picture unturned above must be turned back.
    endPicture(painted);
    emit OnPaintedSymbol(watch_);
    // A text that does not fit must never leave the previous text's symbols on show.
    if (!painted && !symbolDebug_)
        ClearSymbol();
    update();
}

// Where the grid lies in the picture before it is turned to Angle.
TQRCode::Grid TQRCode::unturnedGrid() const
{
    if (match_)
        return {symbolLeft_, symbolTop_};
    switch (angle_) {
    // A quarter turn makes the picture's height the control's width. With width 300, symbolLeft_
    // 10 and SymbolHeightA() 100, the grid's top is 300 - 10 - 100 = 190.
    case 90: return {symbolTop_, width() - symbolLeft_ - SymbolHeightA()};
    case 180: return {width() - symbolLeft_ - SymbolWidthA(), height() - symbolTop_ - SymbolHeightA()};
    case 270: return {height() - symbolTop_ - SymbolWidthA(), symbolLeft_};
    default: return {symbolLeft_, symbolTop_};
    }
}

void TQRCode::beginPicture(const Grid &grid)
{
    if (match_ || metafilePicture()) {
        resize(SymbolWidthA() + symbolLeft_, SymbolHeightA() + symbolTop_);
        picture_ = blankPicture(size());
    }
    // The canvas paints on picture_ itself, so it is made only after picture_ has its final size,
    // and endPicture() must release it before picture_ is replaced.
    bitmapCanvas_ = std::make_unique<BitmapCanvas>(picture_);
    if (metafilePicture()) {
        metafile_ = std::make_unique<VectorCanvas>();
        // The pair holds only references; metafile_ and bitmapCanvas_ must stay alive as long as
        // canvas_ is in use.
        canvas_ = std::make_unique<CanvasPair>(*metafile_, *bitmapCanvas_);
        canvas_->fillRect(QRect(QPoint(0, 0), size()), backColor_);
        return;
    }
    metafile_.reset();
    canvas_ = std::move(bitmapCanvas_);
    if (transparent_)
        return;
    // Without match_ only the grid's own area is filled, which keeps the rest of the existing
    // picture.
    const QRect area = match_ ? QRect(QPoint(0, 0), size()) : QRect(grid.left, grid.top, SymbolWidthA(), SymbolHeightA());
    canvas_->fillRect(area, backColor_);
}

void TQRCode::drawSymbol(int s, const Grid &grid)
{
    // In this mode the symbol counts as displayed though no canvas is ever opened.
    if (symbolDebug_) {
        symbolDisped_ = true;
        return;
    }
    if (s == 1)
        beginPicture(grid);
    // Symbols fill the grid row by row. With 3 columns, s = 5 gives 4 % 3 = 1 and 4 / 3 = 1:
    // second column, second row.
    const int left = (s - 1) % layout_.column * SymbolWidthS() + grid.left;
    const int top = (s - 1) / layout_.column * SymbolHeightS() + grid.top;
    drawModules(left + spaceLeft_ + QuietZone(), top + spaceUp_ + QuietZone());
    drawComments(s, left, top);
    symbolDisped_ = true;
}

// One rectangle per horizontal run of dark modules.
void TQRCode::drawModules(int x0, int y0)
{
    const qr::ModuleMatrix &m = encoder_->matrix();
    for (int r = 0; r < m.size(); ++r) {
        int c = 0;
        while (c < m.size()) {
            if (!m.dark(r, c)) {
                ++c;
                continue;
            }
            const int start = c;
            while (c < m.size() && m.dark(r, c))
                ++c;
            // A run of 7 dark modules at pxmag_ 3 becomes one rectangle 21 wide and 3 high. Light
            // modules are not drawn; what lies beneath shows through.
            canvas_->fillRect(QRect(x0 + start * pxmag_, y0 + r * pxmag_, (c - start) * pxmag_, pxmag_), symbolColor_);
        }
    }
}

QString TQRCode::numberedComment(const QString &comment, int s) const
{
    const QString number = QString::number(s);
    switch (numbering_) {
    // For symbol 2 the comment "Lot" becomes "2 Lot" with nbrHead, "Lot 2" with nbrTail and stays
    // "Lot" with nbrIfVoid; an empty comment becomes "2" in these three modes.
    case TNumbering::nbrHead: return comment.isEmpty() ? number : number + QLatin1Char(' ') + comment;
    case TNumbering::nbrTail: return comment.isEmpty() ? number : comment + QLatin1Char(' ') + number;
    case TNumbering::nbrIfVoid: return comment.isEmpty() ? number : comment;
    case TNumbering::nbrNone: break;
    }
    return comment;
}

void TQRCode::drawComments(int s, int left, int top)
{
    const bool numbered = layout_.count > 1;
    const QString up = numbered ? numberedComment(commentUp_, s) : commentUp_;
    const QString down = numbered ? numberedComment(commentDown_, s) : commentDown_;
    const QFontMetrics metrics(comFont_);
    const auto draw = [&](const QString &text, TLocation location, int y) {
        const int textWidth = metrics.horizontalAdvance(text);
        int offset = 0;
        if (location == TLocation::locCenter)
            offset = (SymbolWidthS() - textWidth) / 2;
        else if (location == TLocation::locRight)
            offset = SymbolWidthS() - textWidth;
        // A text wider than the symbol starts at its left edge and runs over on the right: width
        // 100 and text 130 give a centred offset of -15, raised to 0.
        canvas_->drawText(QRect(left + std::max(0, offset), y, textWidth, metrics.height()), text, comFont_, backColor_);
    };
    const int textHeight = metrics.height();
    // The text sits at the top of the cell, or higher if spaceUp_ is too small for it: space 10
    // and height 16 put it at top - 6, clear of the symbol.
    if (!up.isEmpty())
        draw(up, commentUpLoc_, std::min(top, top + spaceUp_ - textHeight));
    // Likewise at the bottom of the cell, but never above the symbol's lower edge, so a tall text
    // may reach past the cell.
    if (!down.isEmpty())
        draw(down, commentDownLoc_, std::max(top + SymbolHeightS() - textHeight, top + spaceUp_ + SymbolHeight()));
}

void TQRCode::endPicture(bool painted)
{
    // Releasing the canvases ends the painter on picture_, which must happen before the picture is
    // replaced below.
    canvas_.reset();
    bitmapCanvas_.reset();
    if (metafilePicture() && metafile_) {
        metafileSize_ = size() + QSize(1, 1);   // the metafile grows by one unit each way
        return;                                 // and is never turned
    }
    // Nothing was unturned or redrawn in this case, so picture_ still has its earlier turn and
    // must not get a second one.
    if (match_ && !painted)
        return;
    picture_ = turnPicture(picture_, angle_, reverse_);
    if (quarterTurn(angle_))
        resize(height(), width());
}

} // namespace orvex
