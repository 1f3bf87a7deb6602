// Where the program finds its resources and its helper programs, for the layouts it runs from:
// the build tree, an installed tree under some prefix, and a folder that keeps everything together.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "base/resource.h"

using namespace orvane::app;

namespace {

// The helper's file name, and the path passed as the build-tree copy of it. That path is only
// compared and is never created.
const QString HELPER = QStringLiteral("orvane-test-helper");
const QString BUILD_HELPER = QStringLiteral("/build/tree/orvane-test-helper");

// A prefix with a bin/ folder and whichever installed parts a case asks for.
struct Tree {
    // As a member, root is created before the constructor body runs, so bin(), data() and
    // libexec() already have a folder to point into.
    QTemporaryDir root;
    QString bin() const { return root.filePath(QStringLiteral("bin")); }
    // The data and libexec folders are reached from bin through relative paths the build defines.
    // QDir::cleanPath removes dot parts and redundant separators before the paths are compared.
    QString data() const {
        return QDir::cleanPath(QDir(bin()).filePath(QStringLiteral(ORVANE_DATA_FROM_BIN)));
    }
    QString libexec() const {
        return QDir::cleanPath(QDir(bin()).filePath(QStringLiteral(ORVANE_LIBEXEC_FROM_BIN)));
    }
    // Each flag adds one part: an assets folder in the data folder, the helper in libexec, the
    // helper beside the program in bin, or an assets folder in bin.
    explicit Tree(bool installed_data, bool installed_helper, bool helper_beside,
                  bool assets_beside) {
        QDir().mkpath(bin());
        if (installed_data) QDir().mkpath(QDir(data()).filePath(QStringLiteral("assets")));
        if (installed_helper) executable(QDir(libexec()).filePath(HELPER));
        if (helper_beside) executable(QDir(bin()).filePath(HELPER));
        if (assets_beside) QDir().mkpath(QDir(bin()).filePath(QStringLiteral("assets")));
    }
    // Makes an empty file with owner read, write and execute permissions, creating its parent
    // folders first.
    static void executable(const QString& path) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

// Which place a case expects: the tree's bin, data or libexec folder, the build-tree helper path,
// or the source folder.
enum class Where { Bin, Data, Libexec, Build, Source };

struct LayoutCase {
    const char* what;
    bool installed_data, installed_helper, helper_beside, assets_beside;
    Where resources, helper;
};

// As these cases expect, resources come from assets beside the program, else from installed data,
// else from the source folder. The helper comes from an executable beside the program, else from
// libexec when it is there or data is installed, else from the build tree.
const LayoutCase CASES[] = {
    {"build tree", false, false, false, false, Where::Source, Where::Build},
    {"installed tree", true, true, false, false, Where::Data, Where::Libexec},
    // An installed program whose helper went missing reports it missing: it never falls back to
    // the build tree that made it.
    {"installed tree without its helper", true, false, false, false, Where::Data, Where::Libexec},
    {"everything beside the program", false, false, true, true, Where::Bin, Where::Bin},
    {"beside wins over installed", true, true, true, true, Where::Bin, Where::Bin},
    {"helper only in libexec", false, true, false, false, Where::Source, Where::Libexec},
};

// The path expected for a place. An empty file asks for the folder itself, as for the resource
// base, and Data and Source ignore the file.
QString expected(const Tree& tree, Where where, const QString& file) {
    switch (where) {
        case Where::Bin:
            return file.isEmpty() ? tree.bin() : QDir(tree.bin()).filePath(file);
        case Where::Data:
            return tree.data();
        case Where::Libexec:
            return QDir(tree.libexec()).filePath(file);
        case Where::Build:
            return BUILD_HELPER;
        case Where::Source:
            return QStringLiteral(ORVANE_SOURCE_DIR);
    }
    return {};
}

TEST(ResourceLayout, ResourcesAndHelpersFollowTheLayoutTheProgramRunsFrom) {
    for (const LayoutCase& c : CASES) {
        SCOPED_TRACE(c.what);
        const Tree tree(c.installed_data, c.installed_helper, c.helper_beside, c.assets_beside);
        EXPECT_EQ(resource_base_for(tree.bin()), expected(tree, c.resources, {}));
        EXPECT_EQ(helper_program_for(tree.bin(), HELPER, BUILD_HELPER),
                  expected(tree, c.helper, HELPER));
    }
}

TEST(ResourceLayout, HelperIsNeverABareNameForPathLookup) {
    const Tree tree(false, false, false, false);
    // With no build-tree path and nothing installed, the result is still the absolute libexec
    // path, never the bare name that a PATH search would take.
    const QString path = helper_program_for(tree.bin(), HELPER, QString());
    EXPECT_TRUE(QDir::isAbsolutePath(path)) << path.toStdString();
    EXPECT_EQ(path, QDir(tree.libexec()).filePath(HELPER));
}

TEST(ResourceLayout, HelperBesideMustBeAnExecutableFile) {
    const Tree tree(true, true, false, false);
    // A folder named like the helper beside the program is not an executable file, so the
    // installed helper in libexec is chosen.
    QDir().mkpath(QDir(tree.bin()).filePath(HELPER));  // a folder of that name
    EXPECT_EQ(helper_program_for(tree.bin(), HELPER, BUILD_HELPER),
              QDir(tree.libexec()).filePath(HELPER));
}

}  // namespace
