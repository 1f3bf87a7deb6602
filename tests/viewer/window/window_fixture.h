#pragma once

#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "support/wait_until.h"
#include "viewer/window/main_window.h"

namespace orvane::testing {

// A window over its own settings file, with a scratch folder for images.
class WindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Copies a fixture of tests/fixtures/viewer into the scratch folder (under sub when given).
    QString copy(const QString& fixture_name, const QString& as, const QString& sub = {});
    QString folder(const QString& sub = {}) const;
    // The window shows a record of path (decoded or failed).
    bool shows(const QString& path, int ms = 8000);

    QTemporaryDir scratch;
    QTemporaryDir config;
    std::unique_ptr<viewer::MainWindow> w;
};

}  // namespace orvane::testing
