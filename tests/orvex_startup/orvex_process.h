// Starts Orvex copies headless in a machine root of the test's own and watches them from outside.
#pragma once

#include "platform/window_marks.h"
#include "tests/support/link_test_server/test_link_server.h"
#include "tests/support/program_process.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

class OrvexProcessTest : public ProgramProcessTest {
protected:
    // programs: where Orvex finds the programs it starts; extra: variables set last.
    QProcess *start(const QString &answers = QString(), const QString &programs = QString(),
                    const QProcessEnvironment &extra = QProcessEnvironment())
    {
        QProcessEnvironment env = programEnvironment();
        // Orvex connects at start in panel mode: to a link server of the test that never answers,
        // and unless told otherwise with no Merlo_Server of the build started for it.
        env.insert("ZEMLOR_PROGRAM_FOLDER", programs.isEmpty() ? root_ + "/no-programs" : programs);
        env.insert("ZEMLOR_LINK_PORT", QString::number(linkServer_.port()));
        env.insert("XDG_CONFIG_HOME", root_ + "/config");
        env.insert("XDG_RUNTIME_DIR", root_ + "/xdg-runtime");
        QDir().mkpath(root_ + "/xdg-runtime");
        QFile::setPermissions(root_ + "/xdg-runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!answers.isEmpty())
            env.insert("ZEMLOR_MESSAGE_ANSWERS", answers);
        else
            env.remove("ZEMLOR_MESSAGE_ANSWERS");
        for (const QString &name : extra.keys())
            env.insert(name, extra.value(name));
        return launch(QStringLiteral("Orvex"), {}, env);
    }

    // True once a live process holds the instance mark n.
    static bool waitForInstance(int n, int ms = 15000)
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (platform::WindowMark::exists("TZemDebugAboutFrm", QString::number(n)))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    // True once the message log holds the text.
    bool waitForMessage(const QString &text, int ms = 15000) const
    {
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            if (messageLog().contains(text))
                return true;
            QThread::msleep(20);
        }
        return false;
    }

    link_testing::TestLinkServer linkServer_;
};
