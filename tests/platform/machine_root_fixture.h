// Gives each test a machine root of its own, so that tests never touch a real one.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

class MachineRootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        qputenv("ZEMLOR_ROOT", dir_.path().toUtf8());
    }
    void TearDown() override { qunsetenv("ZEMLOR_ROOT"); }
    QString root() const { return QDir(dir_.path()).canonicalPath(); }

    QTemporaryDir dir_;
};
