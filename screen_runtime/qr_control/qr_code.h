// TQRCode: a picture control that shows the text of its Code as one or more QR Code symbols.
#pragma once

#include "screen_runtime/qr/code_split.h"
#include "screen_runtime/qr/symbol_encoder.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace platform {
class ClipboardWatch;
}

namespace orvex {

class SymbolCanvas;
class VectorCanvas;

using qr::TQRMode;
// setNumbering checks the number against 0..3, so a further enumerator needs that bound raised as
// well.
enum class TNumbering : int { nbrNone = 0, nbrHead = 1, nbrTail = 2, nbrIfVoid = 3 };
enum class TLocation : int { locLeft = 0, locCenter = 1, locRight = 2 };
// picEMF and picWMF keep a vector picture (SVG) in place of the Windows metafiles.
enum class TPictures : int { picBMP = 0, picEMF = 1, picWMF = 2 };

// Setters store a property and, in most cases, call PaintSymbol, which renews the picture that
// paintEvent copies to the screen. The text passes through three stages: code_ as it was given,
// data_ as prepared for encoding, and layout_ as divided among the symbols. A setter ignores a
// value outside its checked range without an error, so a caller that must know reads the property
// back.
class TQRCode : public QWidget {
    Q_OBJECT
public:
    explicit TQRCode(QWidget *parent = nullptr);
    // Defined in the source file because the unique_ptr members point to classes that are only
    // declared here, and deleting them needs the full types.
    ~TQRCode() override;

    // Code holds bytes of the project code page (GBK), as element texts do.
    const QByteArray &Code() const { return code_; }
    void setCode(const QByteArray &code);
    void setCodeText(const QString &text);     // converted to the project code page
    bool BinaryOperation() const { return binaryOperation_; }
    void setBinaryOperation(bool on);
    // Comes from the last split, so it can differ from the mode that was requested.
    TQRMode Mode() const { return layout_.qrMode(); }
    void setMode(TQRMode mode);
    int Count() const { return layout_.count; }
    void setCount(int count);
    int Column() const { return layout_.column; }
    void setColumn(int column);
    TNumbering Numbering() const { return numbering_; }
    void setNumbering(TNumbering numbering);
    const QString &CommentUp() const { return commentUp_; }
    void setCommentUp(const QString &comment);
    const QString &CommentDown() const { return commentDown_; }
    void setCommentDown(const QString &comment);
    TLocation CommentUpLoc() const { return commentUpLoc_; }
    void setCommentUpLoc(TLocation location);
    TLocation CommentDownLoc() const { return commentDownLoc_; }
    void setCommentDownLoc(TLocation location);
    int SymbolLeft() const { return symbolLeft_; }
    // Takes any number of pixels, unlike setPxmag, which keeps to 1..10; the same holds for the
    // top position and the four spaces.
    void setSymbolLeft(int pixels);
    int SymbolTop() const { return symbolTop_; }
    void setSymbolTop(int pixels);
    int SymbolSpaceUp() const { return spaceUp_; }
    void setSymbolSpaceUp(int pixels);
    int SymbolSpaceDown() const { return spaceDown_; }
    void setSymbolSpaceDown(int pixels);
    int SymbolSpaceLeft() const { return spaceLeft_; }
    void setSymbolSpaceLeft(int pixels);
    int SymbolSpaceRight() const { return spaceRight_; }
    void setSymbolSpaceRight(int pixels);
    int Version() const { return version_; }
    void setVersion(int version);
    int Emode() const { return emode_; }
    void setEmode(int emode);
    int Eclevel() const { return eclevel_; }
    void setEclevel(int level);
    int Masktype() const { return masktype_; }
    void setMasktype(int mask);
    int Pxmag() const { return pxmag_; }
    void setPxmag(int pixels);
    int Angle() const { return angle_; }
    void setAngle(int angle);
    bool Reverse() const { return reverse_; }
    void setReverse(bool on);
    bool Match() const { return match_; }
    void setMatch(bool on);
    bool Transparent() const { return transparent_; }
    void setTransparent(bool on);
    const QFont &ComFont() const { return comFont_; }
    void setComFont(const QFont &font);
    const QColor &SymbolColor() const { return symbolColor_; }
    void setSymbolColor(const QColor &colour);
    const QColor &BackColor() const { return backColor_; }
    void setBackColor(const QColor &colour);
    TPictures SymbolPicture() const { return symbolPicture_; }
    void setSymbolPicture(TPictures picture);
    bool SymbolEnabled() const { return symbolEnabled_; }
    void setSymbolEnabled(bool on);
    bool SymbolDebug() const { return symbolDebug_; }
    void setSymbolDebug(bool on) { symbolDebug_ = on; }
    bool ClearOption() const { return clearOption_; }
    void setClearOption(bool on);
    // The watch object itself is the flag: it exists exactly while watching is on.
    bool ClipWatch() const { return clipWatch_ != nullptr; }
    void setClipWatch(bool on);

    // Counts the prepared bytes, which need not be as many as those in Code().
    int Len() const { return static_cast<int>(data_.size()); }
    bool Binary() const { return binary_; }
    int Parity() const { return layout_.parity; }
    int EmodeR() const { return emodeR_; }
    int MasktypeR() const { return masktypeR_; }
    int Capacity() const;
    // Width of the light border on one side, 4 modules. SymbolWidth() already includes it on both
    // sides.
    int QuietZone() const { return 4 * pxmag_; }
    int SymbolWidth() const;
    int SymbolHeight() const { return SymbolWidth(); }
    // The spaces lie outside the quiet zone: a symbol 58 pixels wide with 5 to the left and 3 to
    // the right takes 66.
    int SymbolWidthS() const { return SymbolWidth() + spaceLeft_ + spaceRight_; }
    int SymbolHeightS() const { return SymbolHeight() + spaceUp_ + spaceDown_; }
    int SymbolWidthA() const;
    int SymbolHeightA() const;
    // Not const, because it divides the text again and encodes each symbol into the shared
    // encoder, replacing the matrix held there.
    QStringList PBM();
    bool SymbolDisped() const { return symbolDisped_; }

    // The picture the control shows; for picEMF and picWMF also the vector picture (SVG).
    const QImage &picture() const { return picture_; }
    // SVG bytes, empty while the bitmap kind is chosen or no vector picture exists.
    QByteArray metafile() const;
    // Why the last painting stopped before its symbols: the split check's message, else empty.
    const QString &paintError() const { return paintError_; }

    // Setters call this after storing their value, so an override already finds the new properties
    // in place.
    virtual void PaintSymbol();
    virtual void ClearSymbol();
    virtual void CopyToClipboard();
    // The clipboard watch pastes through this method too, so an override also changes what happens
    // when the clipboard does.
    virtual void PasteFromClipboard();
    // Forwards to the virtual PaintSymbol, so overriding that one covers both.
    virtual void RepaintSymbol() { PaintSymbol(); }

signals:
    // watch is true when the change comes from the clipboard watch.
    void OnChangeCode(bool watch);
    void OnChangedCode(bool watch);
    void OnPaintSymbol(bool watch);
    void OnPaintedSymbol(bool watch);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Grid {
        int left = 0;
        int top = 0;
    };

    // Must run after a change to code_ or binaryOperation_ and before painting, or data_ would
    // still belong to the old text.
    void prepareData();
    qr::SymbolSettings symbolSettings() const;
    // Brings layout_ up to date with the present text and settings; false means there is no
    // division to encode.
    bool splitData();
    Grid unturnedGrid() const;
    // Tests the chosen kind only. Whether a vector picture exists is a separate question, so users
    // of metafile_ check both.
    bool metafilePicture() const { return symbolPicture_ != TPictures::picBMP; }
    void beginPicture(const Grid &grid);
    void drawSymbol(int s, const Grid &grid);
    void drawModules(int x0, int y0);
    void drawComments(int s, int left, int top);
    QString numberedComment(const QString &comment, int s) const;
    void endPicture(bool painted);
    void clipboardChanged();

    QByteArray code_;
    std::vector<uint8_t> data_;
    qr::SplitLayout layout_;                          // the last split: Count and Mode as they came out
    // The request is kept apart from layout_ so that a split which comes out differently does not
    // replace it; setMode clamps this value, not the last result.
    int requestedCount_ = 1;
    TQRMode requestedMode_ = TQRMode::qrSingle;
    bool binaryOperation_ = false;
    bool binary_ = false;
    TNumbering numbering_ = TNumbering::nbrIfVoid;
    QString commentUp_;
    QString commentDown_;
    TLocation commentUpLoc_ = TLocation::locLeft;
    TLocation commentDownLoc_ = TLocation::locLeft;
    int symbolLeft_ = 0;
    int symbolTop_ = 0;
    int spaceUp_ = 0;
    int spaceDown_ = 0;
    int spaceLeft_ = 0;
    int spaceRight_ = 0;
    int version_ = 1;
    int emode_ = qr::kAutomaticMode;
    int eclevel_ = 0;
    int masktype_ = qr::kAutomaticMask;
    int pxmag_ = 1;
    int angle_ = 0;
    bool reverse_ = false;
    // Never true together with transparent_: the setter of each clears the other when it is turned
    // on.
    bool match_ = false;
    bool transparent_ = false;
    QFont comFont_;
    QColor symbolColor_ = Qt::black;
    QColor backColor_ = Qt::white;
    // Other than picBMP only while match_ is true, a rule kept by setMatch, setTransparent and
    // setSymbolPicture together.
    TPictures symbolPicture_ = TPictures::picBMP;
    bool symbolEnabled_ = true;
    bool symbolDebug_ = false;
    bool clearOption_ = false;
    // Starts as automatic, meaning no class is known yet; Capacity() then falls back to
    // alphanumeric.
    int emodeR_ = qr::kAutomaticMode;
    int masktypeR_ = qr::kAutomaticMask;
    bool symbolDisped_ = false;
    // True only inside clipboardChanged; passed on as the argument of the change signals.
    bool watch_ = false;
    QString paintError_;

    // A null image means there is nothing to show, the state ClearSymbol leaves behind.
    QImage picture_;
    std::unique_ptr<VectorCanvas> metafile_;
    // Has a meaning only while metafile_ is set; ClearSymbol drops the picture and leaves this
    // value behind.
    QSize metafileSize_;
    std::unique_ptr<SymbolCanvas> canvas_;            // open only while one painting runs
    std::unique_ptr<SymbolCanvas> bitmapCanvas_;
    std::unique_ptr<platform::ClipboardWatch> clipWatch_;
    std::unique_ptr<qr::SymbolEncoder> encoder_;      // 40 KiB of fixed buffers, made once
};

} // namespace orvex
