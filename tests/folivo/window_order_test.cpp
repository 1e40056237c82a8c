// Folivo and Merlo_Server work for a full-screen Orvex that covers the task bar: what they open
// for a window of theirs that stays on top stays on top with it, or one click on Orvex hides it.
#include "folivo_fixture.h"

#include "list_export/excel_out_form.h"
#include "list_export/print_form.h"
#include "list_export/print_page_form.h"
#include "platform/window_order.h"
#include "records/export_request/export_request_parse.h"

#include <QApplication>
#include <QColorDialog>
#include <QDialog>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <functional>

#include <memory>

namespace folivo {
namespace {

bool onTop(const QWidget &window) { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }

struct OwnerCase {
    const char *name;
    bool ownerOnTop;
    bool ownerIsAChild;   // the owner named is a control inside the window
    bool stays;
};

TEST(WindowOrder, AWindowStaysOnTopWhenItsOwnersWindowDoes)
{
    const OwnerCase cases[] = {
        {"owner on top", true, false, true},
        {"a control of a window on top", true, true, true},
        {"owner not on top", false, false, false},
        {"a control of a window not on top", false, true, false},
    };
    for (const OwnerCase &c : cases) {
        SCOPED_TRACE(c.name);
        QWidget owner;
        owner.setWindowFlag(Qt::WindowStaysOnTopHint, c.ownerOnTop);
        auto *control = new QWidget(&owner);
        QDialog box;
        platform::stayOnTopWithOwner(&box, c.ownerIsAChild ? control : &owner);
        EXPECT_EQ(onTop(box), c.stays);
    }
    QDialog alone;
    platform::stayOnTopWithOwner(&alone, nullptr);
    EXPECT_FALSE(onTop(alone)) << "without an owner nothing changes";
}

class FolivoWindows : public FolivoRootTest {};

TEST_F(FolivoWindows, TheDialogAndBothPreviewsStayOnTop)
{
    TExcelOutFrm form(*records::parseExportRequest(QStringLiteral("OPExport#B0\r\n主画面\r\n800\r\n600"),
                                                   [](const QString &) { return true; }));
    EXPECT_TRUE(onTop(form));
    TPrintFrm list(form);
    EXPECT_TRUE(onTop(list));
    TPrintPageFrm page(form);
    EXPECT_TRUE(onTop(page)) << "the screen print's preview too";
}

// A colour panel's dialog holds the form while it is open: it stays on top with it, and what it
// gives is the panel's colour.
TEST_F(FolivoWindows, AColourPanelsDialogStaysOnTopWithTheForm)
{
    TExcelOutFrm form(*records::parseExportRequest(QStringLiteral("OPExport#B0\r\n主画面\r\n800\r\n600"),
                                                   [](const QString &) { return true; }));
    form.show();
    auto *panel = form.findChild<QPushButton *>(QStringLiteral("Panel1"));
    ASSERT_NE(panel, nullptr);
    bool dialogOnTop = false;
    bool cameUp = false;
    std::function<void(int)> answer = [&](int triesLeft) {
        QTimer::singleShot(10, &form, [&, triesLeft] {
            if (auto *dialog = qobject_cast<QColorDialog *>(QApplication::activeModalWidget())) {
                cameUp = true;
                dialogOnTop = onTop(*dialog);
                dialog->setCurrentColor(QColor(0x33, 0x66, 0x99));
                dialog->accept();
            } else if (triesLeft > 0) {
                answer(triesLeft - 1);
            }
        });
    };
    answer(500);
    panel->click();
    ASSERT_TRUE(cameUp) << "no colour dialog came up";
    EXPECT_TRUE(dialogOnTop);
    EXPECT_TRUE(panel->styleSheet().contains(QStringLiteral("#336699"))) << "the panel shows the chosen colour: "
                                                                        << panel->styleSheet().toStdString();
}

} // namespace
} // namespace folivo
