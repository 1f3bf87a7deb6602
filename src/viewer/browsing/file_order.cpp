/*
 * Lists the supported image files of a folder and orders file lists for the viewer. sorted_files
 * builds one SortValue per input file, with the order's value and the natural key of its name. It
 * stable-sorts those values and maps them back to the original strings by position. list_images
 * walks a directory with error codes instead of exceptions: a folder that cannot be opened gives
 * an empty list, and an error mid-way keeps what was gathered.
 */
#include "viewer/browsing/file_order.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "base/log.h"
#include "decoders/format_registry.h"
#include "viewer/browsing/file_stamp.h"
#include "viewer/browsing/natural_key.h"

namespace orvane::viewer {
namespace {

namespace fs = std::filesystem;

// On Windows the path goes through wide characters; elsewhere through Qt's file-name encoding, so
// names survive the round trip with from_fs.
fs::path to_fs(const QString& path) {
#ifdef _WIN32
    return fs::path(path.toStdWString());
#else
    return fs::path(QFile::encodeName(path).toStdString());
#endif
}

QString from_fs(const fs::path& path) {
#ifdef _WIN32
    return QString::fromStdWString(path.native());
#else
    return QFile::decodeName(QByteArray::fromStdString(path.native()));
#endif
}

enum class Order { Name, Date, Size, Type };

// Any unknown key, "nome" included, falls back to name order.
Order order_of(const QString& key) {
    if (key == QLatin1String("data")) return Order::Date;
    if (key == QLatin1String("tamanho")) return Order::Size;
    if (key == QLatin1String("tipo")) return Order::Type;
    return Order::Name;
}

// One file's compared value: a number (time or size), a text (extension), then the name.
struct SortValue {
    // Stays 0 when file_stamp fails, so an unreadable file sorts as time or size zero, first in
    // ascending order.
    double number = 0;
    std::u32string text;
    NaturalKey name;
    // Index into the input list, used to return the caller's own strings after sorting.
    int position = 0;
};

// In name order, number and text are equal for every file, so the natural name key alone decides.
// For dates, 1.5 s before 2.0 s gives -1 before the names are looked at.
int compare_values(const SortValue& a, const SortValue& b) {
    if (a.number != b.number) return a.number < b.number ? -1 : 1;
    if (const int c = a.text.compare(b.text); c != 0) return c < 0 ? -1 : 1;
    return a.name.compare(b.name);
}

}  // namespace

QString normalized_path(const QString& path) {
    if (path.isEmpty()) return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString display_name(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    return name.isEmpty() ? path : name;
}

QStringList sorted_files(const QStringList& files, const QString& sort_key, bool descending) {
    const Order order = order_of(sort_key);
    std::vector<SortValue> values;
    values.reserve(files.size());
    for (int i = 0; i < files.size(); ++i) {
        SortValue v;
        v.position = i;
        v.name = NaturalKey(QFileInfo(files[i]).fileName());
        if (order == Order::Date || order == Order::Size) {
            if (const auto stamp = file_stamp(files[i])) {
                // Nanoseconds become seconds, so two times compare by their number of seconds.
                v.number =
                    order == Order::Date ? double(stamp->mtime_ns) / 1e9 : double(stamp->size);
            }
        } else if (order == Order::Type) {
            const QList<uint> ext = decoders::ext_of(files[i]).toUcs4();
            v.text.assign(ext.begin(), ext.end());
        }
        values.push_back(std::move(v));
    }
    std::stable_sort(values.begin(), values.end(),
                     [descending](const SortValue& a, const SortValue& b) {
                         // Descending swaps the arguments rather than negating the result. Equal
                         // keys then still compare as not less, and the stable sort keeps their
                         // input order.
                         return descending ? compare_values(b, a) < 0 : compare_values(a, b) < 0;
                     });
    QStringList out;
    out.reserve(files.size());
    for (const SortValue& v : values) out.append(files[v.position]);
    return out;
}

QStringList list_images(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    std::error_code ec;
    // The error_code overload reports failure without throwing. An unlistable folder is logged and
    // returns the empty list.
    fs::directory_iterator it(to_fs(folder), ec);
    if (ec) {
        app::Logger("orvanephotos.window")
            .warning(QStringLiteral("não deu para listar %1: %2")
                         .arg(folder, QString::fromLocal8Bit(ec.message().c_str())));
        return out;
    }
    // increment(ec) stores errors instead of throwing; the loop stops on the first one and keeps
    // the files found so far.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) {
            app::Logger("orvanephotos.window")
                .warning(QStringLiteral("não deu para listar %1: %2")
                             .arg(folder, QString::fromLocal8Bit(ec.message().c_str())));
            break;
        }
        std::error_code entry_ec;
        // Follows links to their target; entries whose status cannot be read are skipped, not
        // fatal.
        if (!it->is_regular_file(entry_ec) || entry_ec) continue;  // follows links
        const QString name = from_fs(it->path().filename());
        if (!decoders::is_supported(name)) continue;
        // Built from the folder and name, so the result is absolute and cleaned even for a
        // relative folder.
        out.append(QDir::cleanPath(dir.absoluteFilePath(name)));
    }
    return out;
}

}  // namespace orvane::viewer
