/*
 * Builds and runs a small frameless window with product and contact lines, placed near the middle
 * of the primary screen. Two of its labels act as links: eventFilter sees their mouse events
 * first, recolours them under the pointer and opens what their text names. The rest of the window
 * is a handle: press, move and release together tell a drag, which moves the window, from a click,
 * which closes it.
 */
#include "shell/orvex/about_form.h"

#include "platform/programs.h"
#include "shell/language_files/form_texts.h"
#include "shell/orvex/orvex_images.h"
#include "shell/registers/system_registers.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace orvex {

namespace {

const QString kTitle = QStringLiteral("Zemlor For NET V5.75");

void setLabelColour(QLabel *label, const char *colour)
{
    label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
}

} // namespace

TZemDebugAboutFrm::TZemDebugAboutFrm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZemDebugAboutFrm"));
    // A shutdown value left from an earlier run must not close this one.
    wordImage().write(registers::kInternalArea, registers::kRemoteShutdown, 0);
    setWindowFlag(Qt::FramelessWindowHint);
    Label1 = new QLabel(kTitle, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ContactLabel = new QLabel(this);
    ContactLabel->setObjectName(QStringLiteral("Label3"));
    HomePageLabel = new QLabel(this);
    HomePageLabel->setObjectName(QStringLiteral("Label4"));
    MarkLabel = new QLabel(this);
    MarkLabel->setObjectName(QStringLiteral("Label5"));
    CompanyLabel = new QLabel(this);
    CompanyLabel->setObjectName(QStringLiteral("Label6"));
    auto *layout = new QVBoxLayout(this);
    for (QLabel *label : {Label1, ContactLabel, HomePageLabel, MarkLabel, CompanyLabel})
        layout->addWidget(label);
    // A window without a frame has no close box of its own, and a click on its background is not
    // a way anyone finds.
    CloseButton = new QPushButton(QStringLiteral("关闭"), this);
    CloseButton->setObjectName(QStringLiteral("CloseButton"));
    // In a QDialog a push button is auto-default unless told otherwise, and Enter would then press
    // it.
    CloseButton->setAutoDefault(false);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(CloseButton, 0, Qt::AlignRight);
    // The caption is the instance mark and the contact lines come from Orvex.ini.
    for (QObject *own : std::initializer_list<QObject *>{this, ContactLabel, HomePageLabel, MarkLabel, CompanyLabel})
        language_files::keepOutOfLanguageFiles(own);
    for (QLabel *label : {ContactLabel, HomePageLabel}) {
        label->setAttribute(Qt::WA_Hover);
        label->installEventFilter(this);
        label->setCursor(Qt::PointingHandCursor);
    }
    // These texts stand until a later setAppInfo call replaces them. The link actions read the
    // labels when clicked, so a new text is also the new target.
    setAppInfo(QStringLiteral("support@zemlor.example"), QStringLiteral("https://zemlor.example"),
               QStringLiteral("Zemlor"), QStringLiteral("Zemlor Automation"));
    resize(360, 180);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // On an available area of 1920 by 1080 at the origin, a window of 360 by 180 goes to x =
        // 780 and y = 450 - 100 = 350.
        move(area.x() + (area.width() - width()) / 2, area.y() + (area.height() - height()) / 2 - 100);
    }
}

void TZemDebugAboutFrm::markInstance(int number)
{
    tag_ = number;
    setWindowTitle(QString::number(number));
}

void TZemDebugAboutFrm::setAppInfo(const QString &email, const QString &homePage, const QString &auxMark,
                                   const QString &company)
{
    ContactLabel->setText(email);
    HomePageLabel->setText(homePage);
    MarkLabel->setText(auxMark);
    CompanyLabel->setText(company);
}

void TZemDebugAboutFrm::contactClicked()
{
    const QString mail = QStringLiteral("mailto:") + ContactLabel->text() + QStringLiteral("?&cc=&bcc=&subject=欢迎使用 Orvex&body=您的意见:%0d");
    platform::shellOpen(mail);
}

void TZemDebugAboutFrm::homePageClicked()
{
    platform::shellOpen(HomePageLabel->text());
}

bool TZemDebugAboutFrm::eventFilter(QObject *watched, QEvent *event)
{
    auto *label = qobject_cast<QLabel *>(watched);
    if (!label)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        setLabelColour(label, "white");
        break;
    case QEvent::Leave:
        setLabelColour(label, "black");
        break;
    case QEvent::MouseButtonRelease:
        if (label == ContactLabel)
            contactClicked();
        else
            homePageClicked();
        // The release ends here: passed on, it could reach mouseReleaseEvent and close the window
        // as a click on its background.
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void TZemDebugAboutFrm::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        moved_ = false;
        // The offset from the frame's corner to the pointer stays fixed for the whole drag:
        // pressed at (500, 400) with the corner at (450, 380), it is (50, 20), and a pointer at
        // (520, 400) puts the corner at (470, 380).
        dragOffset_ = event->globalPosition().toPoint() - frameGeometry().topLeft();
    }
}

void TZemDebugAboutFrm::mouseMoveEvent(QMouseEvent *event)
{
    // A release on one of the link labels never gets to mouseReleaseEvent, so dragging_ alone does
    // not prove that the button is still down.
    if (!dragging_ || !(event->buttons() & Qt::LeftButton))
        return;
    const QPoint place = event->globalPosition().toPoint() - dragOffset_;
    // A hand never holds a mouse quite still: a click that trembles a pixel still closes.
    if (!moved_ && (place - frameGeometry().topLeft()).manhattanLength() < QApplication::startDragDistance())
        return;
    // Once set, this holds until the next press: the window then follows even the smallest step,
    // and the release no longer counts as a click.
    moved_ = true;
    move(place);
}

void TZemDebugAboutFrm::mouseReleaseEvent(QMouseEvent *event)
{
    // Worked out before dragging_ is cleared, since it depends on it.
    const bool wasClick = dragging_ && !moved_;
    dragging_ = false;
    if (wasClick && event->button() == Qt::LeftButton)
        close();
}

} // namespace orvex
