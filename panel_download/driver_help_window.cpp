/*
 * Shows eight drawn pages as labels stacked on one spot and lets the user click through them. A
 * mouse press on a label reaches the event filter, which passes on the label's tag so that the
 * page is hidden and the one beneath appears. Pressing page 8 unlocks the restart button and
 * brings all pages back. Each show event locks the button and restores the pages again.
 */
#include "panel_download/driver_help_window.h"

#include "platform/programs.h"

#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>

namespace morvane {

namespace {

constexpr int kPageWidth = 500;
constexpr int kPageHeight = 444;

// The pages' captions, one step each.
const char *const kCaptions[8] = {
    "1. 按住 Shift 键点击\"重启\"",
    "2. 选择\"疑难解答\"",
    "3. 选择\"高级选项\" → \"启动设置\"",
    "4. 按 7 键：禁用驱动程序强制签名",
    "5. 打开\"设备管理器\"，找到 USB 串行设备",
    "6. 右键\"更新驱动程序\"，浏览本机上的驱动",
    "7. 选择 HMI 驱动所在的文件夹",
    "8. 出现警告时选择\"始终安装此驱动程序软件\"",
};

// Draws the page at run time, its number in large type above its caption. The number must be 1 to
// 8, since it indexes the captions as number - 1 without a check.
QPixmap page(int number)
{
    QPixmap pixmap(kPageWidth, kPageHeight);
    pixmap.fill(QColor(0, 84, 166));
    QPainter painter(&pixmap);
    painter.setPen(Qt::white);
    QFont big = painter.font();
    big.setPointSize(72);
    painter.setFont(big);
    painter.drawText(QRect(0, 40, kPageWidth, 200), Qt::AlignCenter, QString::number(number));
    QFont caption = painter.font();
    caption.setPointSize(14);
    painter.setFont(caption);
    painter.drawText(QRect(20, 260, kPageWidth - 40, 160), Qt::AlignCenter | Qt::TextWordWrap, QString::fromUtf8(kCaptions[number - 1]));
    return pixmap;
}

} // namespace

TWin10DrHELP::TWin10DrHELP(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Win10DrHELP"));
    setWindowTitle(QStringLiteral("WIN10驱动安装帮助"));
    setModal(true);
    auto *stack = new QWidget(this);
    stack->setFixedSize(kPageWidth, kPageHeight);
    // Stacked on one spot, IMGw1 on top: a picture raised later lies above the earlier ones.
    for (int i = 7; i >= 0; --i) {
        auto *picture = new QLabel(stack);
        picture->setObjectName(QStringLiteral("IMGw%1").arg(i + 1));
        picture->setPixmap(page(i + 1));
        picture->setGeometry(0, 0, kPageWidth, kPageHeight);
        // The tag is both the page number for IMGw1Click and the mark by which the event filter
        // knows a page.
        picture->setProperty("tag", i + 1);
        picture->installEventFilter(this);
        picture->raise();
        pictures_[static_cast<size_t>(i)] = picture;
    }
    BitBtn1 = new QPushButton(QStringLiteral("我已经看完帮助，现在高级重启系统安装"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(stack);
    layout->addWidget(BitBtn1);
}

void TWin10DrHELP::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // move() takes the top-left corner, so half the dialog's size comes off the screen's centre:
    // on 1920 x 1080 a 520 x 500 dialog goes to (700, 290).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    FormShow();
}

void TWin10DrHELP::FormShow()
{
    BitBtn1->setEnabled(false);
    for (QLabel *picture : pictures_)
        picture->show();
}

void TWin10DrHELP::IMGw1Click(int tag)
{
    // Keeps tag - 1 inside the array; a property that is no number arrives here as 0.
    if (tag < 1 || tag > 8)
        return;
    pictures_[static_cast<size_t>(tag - 1)]->hide();
    if (tag == 8) {
        BitBtn1->setEnabled(true);
        // show() leaves the stacking order alone, so page 1 is on top again.
        for (QLabel *picture : pictures_)
            picture->show();
    }
}

void TWin10DrHELP::BitBtn1Click() { platform::requestAdvancedRestart(); }

int TWin10DrHELP::shownPage() const
{
    // isVisibleTo() ignores whether the dialog itself is on screen, so the answer also holds
    // before it is shown. The slots run in page order, as the stack does from the top, so the
    // first hit is the page the user sees.
    for (size_t i = 0; i < pictures_.size(); ++i) {
        if (pictures_[i]->isVisibleTo(this))
            return static_cast<int>(i) + 1;
    }
    return 0;
}

bool TWin10DrHELP::restartEnabled() const { return BitBtn1->isEnabled(); }

bool TWin10DrHELP::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        if (const auto tag = watched->property("tag"); tag.isValid()) {
            IMGw1Click(tag.toInt());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace morvane
