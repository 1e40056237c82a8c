// Starts Orvex copies headless in a machine root of the test's own and watches them from outside.
#pragma once

#include "platform/window_marks.h"
#include "tests/support/link_test_server/test_link_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

class OrvexProcessTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        root_ = QDir(dir_.path()).canonicalPath();
        qputenv("ZEMLOR_ROOT", root_.toUtf8());
    }
    void TearDown() override
    {
        for (auto &p : processes_) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
        qunsetenv("ZEMLOR_ROOT");
    }

    QProcess *start(const QString &answers = QString())
    {
        auto process = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEMLOR_ROOT", root_);
        env.insert("ZEMLOR_MESSAGE_LOG", messageLogPath());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Orvex connects at start in panel mode: to a link server of the test that never answers,
        // and with no Merlo_Server of the build started for it.
        env.insert("ZEMLOR_PROGRAM_FOLDER", root_ + "/no-programs");
        env.insert("ZEMLOR_LINK_PORT", QString::number(linkServer_.port()));
        env.insert("XDG_CONFIG_HOME", root_ + "/config");
        env.insert("XDG_RUNTIME_DIR", root_ + "/xdg-runtime");
        QDir().mkpath(root_ + "/xdg-runtime");
        QFile::setPermissions(root_ + "/xdg-runtime", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        if (!answers.isEmpty())
            env.insert("ZEMLOR_MESSAGE_ANSWERS", answers);
        else
            env.remove("ZEMLOR_MESSAGE_ANSWERS");
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ZEMLOR_BIN_DIR "/Orvex"), {});
        EXPECT_TRUE(process->waitForStarted(10000));
        processes_.push_back(std::move(process));
        return processes_.back().get();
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

    static bool closeAndWait(QProcess *p, int ms = 15000)
    {
        p->terminate();
        return p->waitForFinished(ms);
    }

    QString messageLogPath() const { return root_ + "/messages.log"; }
    QString messageLog() const
    {
        QFile f(messageLogPath());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll());
    }
    void writeRegistry(const QByteArray &values) const
    {
        QDir().mkpath(root_ + "/registry/HKEY_LOCAL_MACHINE/Software");
        QFile f(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        f.open(QIODevice::WriteOnly);
        f.write("[Values]\n" + values);
    }
    QString registryText() const
    {
        QFile f(root_ + "/registry/HKEY_LOCAL_MACHINE/Software/Zemlor.ini");
        f.open(QIODevice::ReadOnly);
        return QString::fromUtf8(f.readAll());
    }

    QTemporaryDir dir_;
    QString root_;
    link_testing::TestLinkServer linkServer_;
    std::vector<std::unique_ptr<QProcess>> processes_;
};
