#include "support/wait_until.h"

#include <QElapsedTimer>
#include <QTest>

namespace orvane::testing {

bool wait_until(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > ms) return false;
        QTest::qWait(10);
    }
    return true;
}

}  // namespace orvane::testing
