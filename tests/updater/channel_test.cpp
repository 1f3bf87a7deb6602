// The manifest rules: version numbers, trusted installer addresses, and parse_update's order.
#include <optional>

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "base/version.h"
#include "qstring_printer.h"
#include "updater/update_channel.h"

namespace orvane::updater {
namespace {

const UpdateChannel CHANNEL = UpdateChannel::at(
    QUrl(QStringLiteral("https://downloads.orvane.app/downloads/apps/orvane-photos/update.json")));

TEST(VersionTuple, ReadsThreeNumbersAndRefusesEveryOtherForm) {
    EXPECT_EQ(version_tuple(QStringLiteral("1.1.1")), (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(version_tuple(QStringLiteral("99999.0.10")), (std::array<int, 3>{99999, 0, 10}));
    EXPECT_GT(version_tuple(QStringLiteral("1.1.10")), version_tuple(QStringLiteral("1.1.9")));
    for (const char* bad : {"1.2", "v1.2.3", "1.2.3 ", " 1.2.3", "1.2.3\n", "1.2.3.4", "123456.0.0",
                            "1..2", "", "1.2.x", "+1.2.3", "-1.2.3"}) {
        try {
            version_tuple(QString::fromUtf8(bad));
            ADD_FAILURE() << "accepted \"" << bad << '"';
        } catch (const UpdateError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("Versão inválida no canal de atualização."));
        }
    }
    // Digits of other scripts are not decimal digits here.
    EXPECT_THROW(version_tuple(QStringLiteral("\u0661.\u0662.\u0663")), UpdateError);
}

TEST(TrustedUrl, OnlyInstallersInTheOfficialHttpsFolder) {
    const QString base =
        QStringLiteral("https://downloads.orvane.app/downloads/apps/orvane-photos/");
    struct Case {
        QString url;
        bool trusted;
    };
    const Case cases[] = {
        {base + "OrvanePhotos-1.2.0.exe", true},
        {base + "sub/OrvanePhotos-1.2.0.exe", true},
        {"HTTPS://Downloads.Orvane.App/downloads/apps/orvane-photos/a.exe", true},
        {"https://downloads.orvane.app:443/downloads/apps/orvane-photos/a.exe", true},
        {base + "a.EXE", true},
        {base + "a.exe?channel=stable", true},
        {base + "a.exe#", true},
        {"http://downloads.orvane.app/downloads/apps/orvane-photos/a.exe", false},
        {"ftp://downloads.orvane.app/downloads/apps/orvane-photos/a.exe", false},
        {"https://evil.example/downloads/apps/orvane-photos/a.exe", false},
        {"https://downloads.orvane.app.evil.example/downloads/apps/orvane-photos/a.exe", false},
        {"https://downloads.orvane.app:8443/downloads/apps/orvane-photos/a.exe", false},
        {"https://downloads.orvane.app:abc/downloads/apps/orvane-photos/a.exe", false},
        {"https://user@downloads.orvane.app/downloads/apps/orvane-photos/a.exe", false},
        {"https://user:secret@downloads.orvane.app/downloads/apps/orvane-photos/a.exe", false},
        {"https://downloads.orvane.app/downloads/apps/other/a.exe", false},
        {"https://downloads.orvane.app/downloads/apps/orvane-photos-beta/a.exe", false},
        {"https://downloads.orvane.app/Downloads/apps/orvane-photos/a.exe", false},
        {"https://downloads.orvane.app/downloads/apps/orvane-photos", false},
        {base + "../../../evil.exe", false},
        {base + "%2e%2e/%2e%2e/evil.exe", false},
        {base + "..%2F..%2Fevil.exe", false},
        {"https://downloads.orvane.app/downloads%2Fapps%2Forvane-photos/a.exe", false},
        {base + "a.msi", false},
        {base + "a.exe.zip", false},
        {base + "a.exe#x", false},
        {"", false},
        {"OrvanePhotos-1.2.0.exe", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(trusted_url(c.url, CHANNEL), c.trusted) << c.url.toStdString();
}

TEST(TrustedUrl, TheOfficialChannelComesFromTheBuiltInManifestAddress) {
    const UpdateChannel official = UpdateChannel::official();
    EXPECT_EQ(official.manifest_url.toString(), QString::fromUtf8(UPDATE_URL));
    EXPECT_EQ(official.folder, QStringLiteral("/downloads/apps/orvane-photos/"));
    QUrl installer = official.manifest_url.resolved(QUrl(QStringLiteral("OrvanePhotos-9.0.0.exe")));
    EXPECT_TRUE(trusted_url(installer.toString()));
    installer.setScheme(QStringLiteral("http"));
    EXPECT_FALSE(trusted_url(installer.toString()));
}

// A row of the manifest table: the manifest as JSON text, the running version and system, and
// either the error message, or "" for nothing offered, or the expected address for an offer.
struct ManifestCase {
    const char* name = "";
    QByteArray manifest = {};
    QString running = QStringLiteral("1.1.1");
    System system = System::Windows;
    QString error = {};    // failure message
    bool offered = false;  // an update is returned
    QString url = {};      // expected address of an offer
};

QByteArray manifest(const QByteArray& version, const QByteArray& rest = {}) {
    return "{\"version\": \"" + version + "\", \"url\": \"OrvanePhotos-" + version +
           ".exe\", \"sha256\": \"" + QByteArray(64, 'A') + "\", \"size\": 1234" + rest + "}";
}

QByteArray with(const QByteArray& field_json) {
    // A newer manifest where one key is replaced (JSON objects keep the last duplicate key).
    return manifest("1.2.0", ", " + field_json);
}

TEST(ParseUpdate, EveryManifestRuleInItsOrder) {
    const QString version_error = QStringLiteral("Versão inválida no canal de atualização.");
    const QString platform_error = QStringLiteral("A atualização não corresponde ao Windows.");
    const QString url_error = QStringLiteral("O instalador não pertence ao canal oficial HTTPS.");
    const QString sha_error =
        QStringLiteral("A atualização não contém uma verificação de integridade válida.");
    const QString size_error = QStringLiteral("Tamanho inválido do instalador.");
    const QString folder =
        QStringLiteral("https://downloads.orvane.app/downloads/apps/orvane-photos/");
    const QString host = QStringLiteral("https://downloads.orvane.app");

    const ManifestCase cases[] = {
        {"newer",
         manifest("1.2.0"),
         "1.1.1",
         System::Windows,
         {},
         true,
         folder + "OrvanePhotos-1.2.0.exe"},
        {"same version", manifest("1.1.1")},
        {"older", manifest("1.0.9")},
        {"numbers not text", manifest("1.1.10"), "1.1.9", System::Windows, {}, true},
        {"two parts", manifest("1.2"), "1.1.1", System::Windows, version_error},
        {"lettered", manifest("v1.2.0"), "1.1.1", System::Windows, version_error},
        {"missing version", "{\"url\": \"a.exe\"}", "1.1.1", System::Windows, version_error},
        {"numeric version", "{\"version\": 2}", "1.1.1", System::Windows, version_error},
        {"not an object", "[1, 2]", "1.1.1", System::Windows, version_error},
        {"older with a broken url", "{\"version\": \"1.0.0\", \"url\": \"http://x y\"}"},
        {"linux never offers", manifest("9.0.0"), "1.1.1", System::Other},
        {"linux ignores garbage", "[]", "1.1.1", System::Other},
        {"platform linux", with("\"platform\": \"linux\""), "1.1.1", System::Windows,
         platform_error},
        {"platform Windows capital", with("\"platform\": \"Windows\""), "1.1.1", System::Windows,
         platform_error},
        {"platform null", with("\"platform\": null"), "1.1.1", System::Windows, platform_error},
        {"platform windows-x64",
         with("\"platform\": \"windows-x64\""),
         "1.1.1",
         System::Windows,
         {},
         true},
        {"absolute url",
         with("\"url\": \"" + (folder + "x.exe").toUtf8() + "\""),
         "1.1.1",
         System::Windows,
         {},
         true,
         folder + "x.exe"},
        {"rooted url",
         with("\"url\": \"/downloads/apps/orvane-photos/y.EXE\""),
         "1.1.1",
         System::Windows,
         {},
         true,
         host + "/downloads/apps/orvane-photos/y.EXE"},
        {"url http",
         with("\"url\": \"http://downloads.orvane.app/downloads/apps/orvane-photos/x.exe\""),
         "1.1.1", System::Windows, url_error},
        {"url other host",
         with("\"url\": \"https://example.com/downloads/apps/orvane-photos/x.exe\""), "1.1.1",
         System::Windows, url_error},
        {"url port 8443",
         with("\"url\": \"https://downloads.orvane.app:8443/downloads/apps/orvane-photos/x.exe\""),
         "1.1.1", System::Windows, url_error},
        {"url user name",
         with("\"url\": \"https://me@downloads.orvane.app/downloads/apps/orvane-photos/x.exe\""),
         "1.1.1", System::Windows, url_error},
        {"url outside the folder", with("\"url\": \"../x.exe\""), "1.1.1", System::Windows,
         url_error},
        {"url msi", with("\"url\": \"x.msi\""), "1.1.1", System::Windows, url_error},
        {"url fragment", with("\"url\": \"x.exe#run\""), "1.1.1", System::Windows, url_error},
        {"url absent",
         "{\"version\": \"1.2.0\", \"sha256\": \"" + QByteArray(64, 'a') + "\", \"size\": 1}",
         "1.1.1", System::Windows, url_error},
        {"url not text", with("\"url\": 5"), "1.1.1", System::Windows, url_error},
        {"sha256 short", with("\"sha256\": \"" + QByteArray(63, 'a') + "\""), "1.1.1",
         System::Windows, sha_error},
        {"sha256 not hex", with("\"sha256\": \"" + QByteArray(64, 'g') + "\""), "1.1.1",
         System::Windows, sha_error},
        {"sha256 number", with("\"sha256\": 12"), "1.1.1", System::Windows, sha_error},
        {"size 0", with("\"size\": 0"), "1.1.1", System::Windows, size_error},
        {"size -1", with("\"size\": -1"), "1.1.1", System::Windows, size_error},
        {"size fraction", with("\"size\": 1.5"), "1.1.1", System::Windows, size_error},
        // The parsed number is what counts: 1.0 and 1e3 are the integers 1 and 1000.
        {"size written as 1.0", with("\"size\": 1.0"), "1.1.1", System::Windows, size_error},
        {"size written as 1e3", with("\"size\": 1e3"), "1.1.1", System::Windows, size_error},
        {"size written as 1E3", with("\"size\": 1E3"), "1.1.1", System::Windows, size_error},
        {"an escaped key is the same key", with("\"\\u0073ize\": 1.0"), "1.1.1", System::Windows,
         size_error},
        {"size beside a nested size",
         with("\"extra\": {\"size\": 2.5}, \"size\": 10"),
         "1.1.1",
         System::Windows,
         {},
         true},
        {"a later integer size wins",
         manifest("1.2.0", ", \"size\": 1e3, \"size\": 77"),
         "1.1.1",
         System::Windows,
         {},
         true},
        {"not JSON", "{\"version\": ", "1.1.1", System::Windows, "manifesto inválido: "},
        {"size beyond 64 bits", with("\"size\": 1e30"), "1.1.1", System::Windows, size_error},
        {"size true", with("\"size\": true"), "1.1.1", System::Windows, size_error},
        {"size text", with("\"size\": \"10\""), "1.1.1", System::Windows, size_error},
        {"size 512 MiB + 1", with("\"size\": 536870913"), "1.1.1", System::Windows, size_error},
        {"size 512 MiB", with("\"size\": 536870912"), "1.1.1", System::Windows, {}, true},
    };
    for (const ManifestCase& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            const std::optional<Update> update =
                parse_update(c.manifest, c.running, c.system, CHANNEL);
            EXPECT_TRUE(c.error.isEmpty()) << "no failure, expected " << c.error.toStdString();
            EXPECT_EQ(update.has_value(), c.offered);
            if (update && !c.url.isEmpty()) {
                EXPECT_EQ(update->url, c.url);
            }
        } catch (const UpdateError& e) {
            // A message ending in ": " is followed by the JSON parser's own reason.
            if (c.error.endsWith(QStringLiteral(": "))) {
                EXPECT_TRUE(e.message().startsWith(c.error)) << e.message().toStdString();
                EXPECT_GT(e.message().size(), c.error.size());
            } else {
                EXPECT_EQ(e.message(), c.error);
            }
        }
    }
}

TEST(ParseUpdate, AnOfferCarriesTheCheckedFields) {
    QByteArray notes(5000, 'n');
    notes.replace(3999, 1, "\xc3\xa9");  // a two-byte character straddling the cut stays whole
    const QByteArray text =
        "{\"version\": \"1.2.0\", \"url\": \"OrvanePhotos-1.2.0.exe?x=1\", \"sha256\": \"" +
        QByteArray("ABCDEF0123456789").repeated(4) + "\", \"size\": 536870912, \"notes\": \"" +
        notes + "\", \"extra\": [1]}";
    const std::optional<Update> update =
        parse_update(text, QStringLiteral("1.1.1"), System::Windows, CHANNEL);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->version, QStringLiteral("1.2.0"));
    EXPECT_EQ(update->url, QStringLiteral("https://downloads.orvane.app/downloads/apps/"
                                          "orvane-photos/OrvanePhotos-1.2.0.exe?x=1"));
    EXPECT_EQ(update->sha256, QStringLiteral("abcdef0123456789").repeated(4));
    EXPECT_EQ(update->size, MAX_INSTALLER);
    EXPECT_EQ(update->notes.size(), 4000);
    EXPECT_EQ(update->notes.back(), QChar(0xe9));

    EXPECT_TRUE(parse_update(manifest("1.2.0"), QStringLiteral("1.1.1"), System::Windows, CHANNEL)
                    ->notes.isEmpty());
    EXPECT_TRUE(
        parse_update(with("\"notes\": null"), QStringLiteral("1.1.1"), System::Windows, CHANNEL)
            ->notes.isEmpty());
}

}  // namespace
}  // namespace orvane::updater
