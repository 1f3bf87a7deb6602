#pragma once

#include <memory>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "gallery/gallery.h"
#include "support/env_guard.h"

namespace orvane::testing {

// A gallery over a catalogue and a thumbnail cache of its own, in a temporary home whose
// folders hold generated photos.
class GalleryTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    QString home(const QString& sub = {}) const;
    QString database() const { return scratch.filePath(QStringLiteral("biblioteca.sqlite3")); }
    QString cache() const { return scratch.filePath(QStringLiteral("miniaturas")); }
    // `count` photos named "<stem>_0001.<ext>"… in home/<folder>; returns their paths.
    QStringList make_photos(const QString& folder, const QString& stem, int count,
                            const QString& ext = QStringLiteral("jpg"));
    // Makes the folders the catalogue's sources and scans them, before any gallery exists.
    void catalogue(const QStringList& folders);
    // Creates the gallery (hidden) and waits for its first page.
    void open_gallery(bool wait = true);
    // Waits until the latest query has been answered and painted into the model.
    bool settled(int ms = 10000);
    QString status() const;

    QTemporaryDir scratch;
    std::unique_ptr<EnvGuard> home_guard;
    std::unique_ptr<EnvGuard> config_guard;
    std::unique_ptr<gallery::Gallery> g;
};

}  // namespace orvane::testing
