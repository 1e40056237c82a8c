// TQRCode's properties, the data preparation and the clipboard.
#include "screen_runtime/qr_control/qr_code.h"

#include "platform/clipboard.h"
#include "platform/clipboard_watch.h"
#include "platform/code_page.h"
#include "screen_runtime/qr/code_preparation.h"
#include "screen_runtime/qr/symbol_listing.h"
#include "screen_runtime/qr_control/symbol_canvas.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace orvex {

namespace {

// Clipboard format for both vector kinds, picEMF and picWMF.
const QString kVectorPictureType = QStringLiteral("image/svg+xml");

bool inRange(int value, int low, int high) { return value >= low && value <= high; }

} // namespace

TQRCode::TQRCode(QWidget *parent) : QWidget(parent), encoder_(std::make_unique<qr::SymbolEncoder>()) {}

TQRCode::~TQRCode() = default;

void TQRCode::setCode(const QByteArray &code)
{
    // Sent before code_ is replaced, so a directly connected slot that reads Code() still gets the
    // old bytes.
    if (symbolEnabled_)
        emit OnChangeCode(watch_);
    code_ = code;
    prepareData();
    PaintSymbol();
    // By now the new text is stored and prepared and PaintSymbol has returned. With the symbol
    // disabled neither signal is sent, but the text is still taken over.
    if (symbolEnabled_)
        emit OnChangedCode(watch_);
}

void TQRCode::setCodeText(const QString &text) { setCode(QByteArray::fromStdString(platform::toCodePage(text))); }

void TQRCode::prepareData()
{
    const auto *bytes = reinterpret_cast<const uint8_t *>(code_.constData());
    // Preparation starts from the untouched code_ each time, so it can be repeated after the
    // option changes.
    auto prepared = qr::prepareCode(std::span(bytes, static_cast<size_t>(code_.size())), binaryOperation_);
    data_ = std::move(prepared.bytes);
    // The preparation has the last word on the option: BinaryOperation() may then differ from what
    // was set, and the value returned here is also the input for the next text.
    binaryOperation_ = prepared.binaryOperation;
    binary_ = prepared.binary;
}

void TQRCode::setBinaryOperation(bool on)
{
    binaryOperation_ = on;
    prepareData();
    PaintSymbol();
}

void TQRCode::setMode(TQRMode mode)
{
    // The count is fitted to the new mode: a requested 1 becomes 2 for connect and plus, and a
    // count above the mode's limit drops to that limit. A value outside the enum changes nothing.
    switch (mode) {
    case TQRMode::qrSingle: requestedCount_ = 1; break;
    case TQRMode::qrConnect: requestedCount_ = std::clamp(requestedCount_, 2, qr::kMaxConnectSymbols); break;
    case TQRMode::qrPlus: requestedCount_ = std::clamp(requestedCount_, 2, qr::kMaxSymbols); break;
    default: return;
    }
    requestedMode_ = mode;
    // Copied into layout_ at once because Count() and Mode() read from there, not from the
    // requested values.
    layout_.count = requestedCount_;
    layout_.mode = static_cast<int>(mode);
    PaintSymbol();
}

void TQRCode::setCount(int count)
{
    if (!inRange(count, 1, qr::kMaxSymbols))
        return;
    // Both copies change together, the request and the value Count() reports. The mode is left as
    // it is.
    layout_.count = requestedCount_ = count;
    PaintSymbol();
}

void TQRCode::setColumn(int column)
{
    if (!inRange(column, 1, qr::kMaxSymbols))
        return;
    layout_.column = column;
    PaintSymbol();
}

void TQRCode::setNumbering(TNumbering numbering)
{
    if (!inRange(static_cast<int>(numbering), 0, 3))
        return;
    numbering_ = numbering;
    // A single symbol does not depend on the numbering, so the repaint is skipped.
    if (layout_.count > 1)
        PaintSymbol();
}

void TQRCode::setCommentUp(const QString &comment)
{
    commentUp_ = comment;
    PaintSymbol();
}

void TQRCode::setCommentDown(const QString &comment)
{
    commentDown_ = comment;
    PaintSymbol();
}

void TQRCode::setCommentUpLoc(TLocation location)
{
    commentUpLoc_ = location;
    // Without a comment text its position has no visible effect, so nothing is repainted.
    if (!commentUp_.isEmpty())
        PaintSymbol();
}

void TQRCode::setCommentDownLoc(TLocation location)
{
    commentDownLoc_ = location;
    if (!commentDown_.isEmpty())
        PaintSymbol();
}

void TQRCode::setSymbolLeft(int pixels)
{
    symbolLeft_ = pixels;
    PaintSymbol();
}

void TQRCode::setSymbolTop(int pixels)
{
    symbolTop_ = pixels;
    PaintSymbol();
}

void TQRCode::setSymbolSpaceUp(int pixels)
{
    spaceUp_ = pixels;
    PaintSymbol();
}

void TQRCode::setSymbolSpaceDown(int pixels)
{
    spaceDown_ = pixels;
    PaintSymbol();
}

void TQRCode::setSymbolSpaceLeft(int pixels)
{
    spaceLeft_ = pixels;
    PaintSymbol();
}

void TQRCode::setSymbolSpaceRight(int pixels)
{
    spaceRight_ = pixels;
    PaintSymbol();
}

void TQRCode::setVersion(int version)
{
    if (!qr::validVersion(version))
        return;
    version_ = version;
    PaintSymbol();
}

void TQRCode::setEmode(int emode)
{
    if (!inRange(emode, qr::kAutomaticMode, 3))
        return;
    // emodeR_ follows so that Capacity() uses a fixed mode straight away. Setting automatic puts
    // it back to -1, which drops the class reported for an earlier symbol.
    emode_ = emodeR_ = emode;
    PaintSymbol();
}

void TQRCode::setEclevel(int level)
{
    if (!inRange(level, 0, 3))
        return;
    eclevel_ = level;
    PaintSymbol();
}

void TQRCode::setMasktype(int mask)
{
    if (!inRange(mask, qr::kAutomaticMask, 7))
        return;
    masktype_ = masktypeR_ = mask;
    PaintSymbol();
}

void TQRCode::setPxmag(int pixels)
{
    if (!inRange(pixels, 1, 10))
        return;
    pxmag_ = pixels;
    PaintSymbol();
}

void TQRCode::setAngle(int angle)
{
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270)
        return;
    angle_ = angle;
    PaintSymbol();
}

void TQRCode::setReverse(bool on)
{
    reverse_ = on;
    PaintSymbol();
}

void TQRCode::setMatch(bool on)
{
    // Match and Transparent exclude each other, and a vector picture needs Match. Turning Match on
    // therefore clears Transparent, and turning it off falls back to the bitmap.
    match_ = on;
    if (on)
        transparent_ = false;
    else
        symbolPicture_ = TPictures::picBMP;
    PaintSymbol();
}

void TQRCode::setTransparent(bool on)
{
    transparent_ = on;
    // Only turning Transparent on affects the others; turning it off does not bring Match or a
    // vector picture back.
    if (on) {
        match_ = false;
        symbolPicture_ = TPictures::picBMP;
    }
    PaintSymbol();
}

void TQRCode::setComFont(const QFont &font)
{
    comFont_ = font;
    PaintSymbol();
}

void TQRCode::setSymbolColor(const QColor &colour)
{
    symbolColor_ = colour;
    PaintSymbol();
}

void TQRCode::setBackColor(const QColor &colour)
{
    backColor_ = colour;
    PaintSymbol();
}

void TQRCode::setSymbolPicture(TPictures picture)
{
    // Without Match the choice is ignored, which keeps symbolPicture_ at picBMP; the repaint
    // happens either way.
    if (match_ && inRange(static_cast<int>(picture), 0, 2))
        symbolPicture_ = picture;
    PaintSymbol();
}

void TQRCode::setSymbolEnabled(bool on)
{
    // Only the change from off to on repaints. Turning the symbol off leaves the present picture
    // alone.
    const bool turnedOn = on && !symbolEnabled_;
    symbolEnabled_ = on;
    if (turnedOn)
        PaintSymbol();
}

void TQRCode::setClearOption(bool on)
{
    clearOption_ = on;
    // With no symbol on display, switching the option on removes the picture right away, without
    // waiting for the next painting.
    if (on && !symbolDisped_)
        ClearSymbol();
}

void TQRCode::setClipWatch(bool on)
{
    // Setting the same state again must not build a second watch, which would replace the running
    // one.
    if (on == ClipWatch())
        return;
    if (!on) {
        clipWatch_.reset();
        return;
    }
    clipWatch_ = std::make_unique<platform::ClipboardWatch>();
    connect(clipWatch_.get(), &platform::ClipboardWatch::changed, this, &TQRCode::clipboardChanged);
}

void TQRCode::clipboardChanged()
{
    // The flag is up just for the duration of the paste, so the signals setCode emits inside it
    // carry true. This relies on the paste finishing before it returns.
    watch_ = true;
    PasteFromClipboard();
    watch_ = false;
}

qr::SymbolSettings TQRCode::symbolSettings() const
{
    // Project texts are GBK: read as Kanji, its Chinese characters would scan as Japanese ones.
    return {version_, static_cast<qr::ErrorLevel>(eclevel_), emode_, masktype_, qr::AutoKanji::Never};
}

int TQRCode::Capacity() const
{
    // In automatic mode with no class known yet, the capacity is given for class 1, alphanumeric.
    // The result covers all symbols together, so 4 symbols give four times the figure of one.
    const auto cls = static_cast<qr::CharClass>(emodeR_ == qr::kAutomaticMode ? 1 : emodeR_);
    return qr::characterCapacity(version_, static_cast<qr::ErrorLevel>(eclevel_), cls) * layout_.count;
}

// The 8 is a quiet zone of 4 modules on both sides: version 1 has 21 modules, so at pxmag 3 the
// width is (21 + 8) * 3 = 87.
int TQRCode::SymbolWidth() const { return (qr::modulesPerSide(version_) + 8) * pxmag_; }

int TQRCode::SymbolWidthA() const { return std::min(layout_.count, layout_.column) * SymbolWidthS(); }

int TQRCode::SymbolHeightA() const
{
    // Rounds up to whole rows: 5 symbols in 3 columns give (5 + 3 - 1) / 3 = 2 rows. The column
    // must not be 0, and setColumn refuses that.
    return (layout_.count + layout_.column - 1) / layout_.column * SymbolHeightS();
}

QStringList TQRCode::PBM()
{
    // The split has to succeed first, since symbolListing accepts only a checked layout.
    if (!splitData())
        return {};
    QStringList lines;
    for (const std::string &line : qr::symbolListing(*encoder_, data_, layout_, symbolSettings(), pxmag_))
        lines << QString::fromStdString(line);
    return lines;
}

QByteArray TQRCode::metafile() const
{
    return metafile_ && metafilePicture() ? metafile_->document(metafileSize_) : QByteArray();
}

void TQRCode::ClearSymbol()
{
    symbolDisped_ = false;
    picture_ = QImage();
    metafile_.reset();
    update();
}

void TQRCode::CopyToClipboard()
{
    // The bitmap goes out unless a symbol is displayed, a vector kind is chosen and its picture
    // exists.
    if (!symbolDisped_ || !metafilePicture() || !metafile_) {
        platform::setClipboardImage(picture_);
        return;
    }
    if (symbolPicture_ == TPictures::picEMF) {
        platform::setClipboardData(kVectorPictureType, metafile_->document(metafileSize_));
        return;
    }
    // Only picWMF is left here. Its document is made for the screen's resolution, with 96 dpi when
    // there is no screen or it reports none.
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->physicalDotsPerInchX() : 96.0;
    platform::setClipboardData(kVectorPictureType, metafile_->document(metafileSize_, dpi > 0 ? dpi : 96.0));
}

void TQRCode::PasteFromClipboard()
{
    const QString text = platform::clipboardText();
    // An empty clipboard text, as when it holds only an image, leaves the present Code in place.
    if (!text.isEmpty())
        setCodeText(text);
}

void TQRCode::paintEvent(QPaintEvent *)
{
    // Nothing is encoded here: the event copies the finished picture, and after ClearSymbol there
    // is none to copy.
    if (picture_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

} // namespace orvex
