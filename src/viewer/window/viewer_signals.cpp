/*
 * Registers RecordPtr so queued connections can carry it between threads.
 */
#include "viewer/window/viewer_signals.h"

namespace orvane::viewer {

ViewerSignals::ViewerSignals(QObject* parent) : QObject(parent) {
    qRegisterMetaType<orvane::viewer::RecordPtr>("orvane::viewer::RecordPtr");
}

}  // namespace orvane::viewer
