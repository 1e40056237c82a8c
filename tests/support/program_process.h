// Starts the suite's programs as child processes, headless, in a machine root of the test's own,
// and ends whatever is still running when the test ends.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

class ProgramProcessTest : public ::testing::Test {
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

    // What every program started here gets: the test's machine root and message log, offscreen.
    QProcessEnvironment programEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("ZEMLOR_ROOT", root_);
        env.insert("ZEMLOR_MESSAGE_LOG", messageLogPath());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        return env;
    }

    // Starts a program of the build; it is the test's until TearDown.
    QProcess *launch(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(env);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(ZEMLOR_BIN_DIR "/") + program, arguments);
        EXPECT_TRUE(process->waitForStarted(10000));
        processes_.push_back(std::move(process));
        return processes_.back().get();
    }

    // Ends it as a shutdown or a kill does (SIGTERM).
    static bool closeAndWait(QProcess *p, int ms = 15000)
    {
        p->terminate();
        return p->waitForFinished(ms);
    }
    // Closes its main window as the window's close button does, questions and all (SIGUSR1).
    static void closeWindow(QProcess *p) { ::kill(static_cast<pid_t>(p->processId()), SIGUSR1); }
    static bool closeWindowAndWait(QProcess *p, int ms = 15000)
    {
        closeWindow(p);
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
    std::vector<std::unique_ptr<QProcess>> processes_;
};
