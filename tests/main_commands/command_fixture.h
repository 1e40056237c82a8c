// A main window in panel mode, shown and past its start timer, with stand-ins for the desktop's
// programs on the search path and a loopback server for Connect.
#pragma once

#include "platform/ini_file.h"
#include "platform/machine_root.h"
#include "screen_runtime/screen_window/display.h"
#include "shell/orvex/forms.h"
#include "shell/orvex/loaded_project.h"
#include "shell/orvex/main_form.h"
#include "shell/orvex/orvex_globals.h"
#include "shell/orvex/orvex_images.h"
#include "shell/registers/system_registers.h"
#include "tests/support/project_builder/project_builder.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QPointer>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

namespace command_fixture {

namespace pb = project_builder;

// The first default program of each item, as a script that notes how it was started.
inline const char *const kDesktopTools[] = {"hardinfo", "gnome-system-monitor", "gnome-disks", "gnome-control-center",
                                            "remmina", "xchm", "guvcview", "gnome-calculator"};

class MainWindowCommands : public ::testing::Test {
protected:
    // Tests of items without their programs install none.
    virtual bool installTools() const { return true; }

    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (dir_.path() + "/config").toUtf8());
        qputenv("ZEMLOR_MESSAGE_LOG", messageLog().toUtf8());
        qputenv("ZEMLOR_PROGRAM_FOLDER", (dir_.path() + "/programs").toUtf8());
        savedPath_ = qgetenv("PATH");
        QDir().mkpath(toolFolder());
        if (installTools()) {
            for (const char *tool : kDesktopTools)
                writeTool(QLatin1String(tool));
        }
        qputenv("PATH", toolFolder().toUtf8());
        ASSERT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
        qputenv("ZEMLOR_LINK_PORT", QByteArray::number(server_.serverPort()));

        // Without full-screen display and autostart the start timer does not press Connect.
        platform::IniFile ini(platform::programFolder() + QStringLiteral("Orvex.ini"));
        ini.writeBool(QStringLiteral("Configure"), QStringLiteral("FullShow"), false);
        ASSERT_TRUE(ini.save());

        startWindow();
    }

    // The forms made afresh, the main window shown and past its start timer.
    void startWindow()
    {
        if (form != nullptr)
            orvex::destroyForms();
        orvex::createForms(1);
        form = orvex::forms().MainForm;
        orvex::globals().chineseUI = false;
        loadProject(0);
        form->show();
        ASSERT_TRUE(QTest::qWaitFor([this] { return bar("ToolBar0")->isVisible(); }, 5000))
            << "the start timer shows the command surface";
    }

    void TearDown() override
    {
        orvex::globals().forcedClose = true;
        orvex::destroyForms();
        orvex::loadedProject() = orvex::LoadedProject{};
        orvex::wordImage().write(registers::kInternalArea, registers::kProjectLanguage, 0);
        orvex::globals().currentAccessLevel = 255;
        orvex::globals().forcedClose = false;
        qputenv("PATH", savedPath_);
        for (const char *name : {"ZEMLOR_ROOT", "XDG_CONFIG_HOME", "ZEMLOR_MESSAGE_LOG", "ZEMLOR_PROGRAM_FOLDER", "ZEMLOR_LINK_PORT"})
            qunsetenv(name);
    }

    static void loadProject(int extraLanguages)
    {
        pb::Project project;
        project.screens = {pb::Screen{.number = 1, .elements = {pb::TextElement{}}}};
        orvex::LoadedProject &loaded = orvex::loadedProject();
        loaded.setImage(pb::LoadedImage(project));
        loaded.header = project::parseProjectHeader(loaded.image()).value();
        loaded.header.extraLanguageCount = static_cast<uint8_t>(extraLanguages);
        loaded.screenSize = {480, 272};
        loaded.loaded = true;
    }

    void showScreen()
    {
        orvex::globals().CurrentScreen = 1;
        form->screenHost()->setVisible(true);   // as after a load
        form->PageRefresh();
        ASSERT_NE(form->CurrentDisplay(), nullptr);
    }

    QString toolFolder() const { return dir_.path() + "/tools"; }
    QString toolLog() const { return dir_.path() + "/tools.log"; }
    QString messageLog() const { return dir_.path() + "/messages.log"; }
    QString shellOpenLog() const { return platform::runtimeFolder() + "shell-open.log"; }

    void writeTool(const QString &name)
    {
        QFile file(toolFolder() + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(("#!/bin/sh\necho \"" + name + " $*\" >> '" + toolLog() + "'\n").toUtf8());
        file.close();
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }

    static QString read(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    QString messages() const { return read(messageLog()); }
    // A program started detached writes its line a moment later.
    bool toolStarted(const QString &name) const
    {
        return QTest::qWaitFor([&] { return read(toolLog()).contains(name + " "); }, 5000);
    }

    // The main window's own item: a shown screen window has items of its own (its "W2" opens the
    // database backup).
    QAction *action(const char *name) const
    {
        for (QAction *a : form->findChildren<QAction *>(QLatin1String(name))) {
            bool inScreen = false;
            for (QObject *p = a->parent(); p != nullptr; p = p->parent())
                inScreen = inScreen || qobject_cast<orvex::TOPDisplay *>(p) != nullptr;
            if (!inScreen)
                return a;
        }
        return nullptr;
    }
    QToolBar *bar(const char *name) const { return form->findChild<QToolBar *>(QLatin1String(name)); }
    int projectLanguage() const { return orvex::wordImage().read(registers::kInternalArea, registers::kProjectLanguage); }

    // Runs the command and notes the modal window it opened, which is closed again at once.
    QString triggerNotingModal(QAction *command)
    {
        QString modal;
        QTimer::singleShot(0, form, [&modal] {
            if (QWidget *w = QApplication::activeModalWidget()) {
                modal = w->objectName();
                w->close();
            }
        });
        command->trigger();
        QCoreApplication::processEvents();
        return modal;
    }

    QTemporaryDir dir_;
    QByteArray savedPath_;
    QTcpServer server_;
    orvex::TMainForm *form = nullptr;
};

} // namespace command_fixture
