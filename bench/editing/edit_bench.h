#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "support/median_time.h"
#include "support/test_photo.h"

// The shared start of the editing benchmarks: the run count from the command line and a 6000 x
// 4000 (24 MP) photo-like JPEG, 4:2:0, in a folder of its own.
struct EditBench {
    EditBench(int argc, char** argv) : runs(argc > 1 ? std::max(1, atoi(argv[1])) : 5) {
        orvane::decoders::initialize_codec_library();
        photo = dir.filePath(QStringLiteral("photo.jpg"));
        target = dir.filePath(QStringLiteral("target.jpg"));
        ok = write_test_photo(photo, 6000, 4000, true);
    }

    // The median wall time in milliseconds of `runs` calls of work, each on a fresh copy of the
    // photo at target (the copy is not timed).
    template <typename F>
    double median_on_copy(F&& work) const {
        std::vector<double> times;
        for (int i = 0; i < runs; ++i) {
            QFile::remove(target);
            QFile::copy(photo, target);
            times.push_back(median_ms(1, work));
        }
        std::sort(times.begin(), times.end());
        return times[times.size() / 2];
    }

    int runs;
    QTemporaryDir dir;
    QString photo, target;
    bool ok = false;
};
