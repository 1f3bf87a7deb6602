#include "base/unhandled_failure.h"

#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include <cxxabi.h>
#include <execinfo.h>

#include "base/log.h"

namespace orvane::app {
namespace {

QString demangle(const char* name) {
    int status = 0;
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString text = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
}

QString stack_text() {
    void* frames[64];
    const int count = backtrace(frames, 64);
    char** symbols = backtrace_symbols(frames, count);
    QString text = QStringLiteral("Traceback (most recent call last):");
    for (int i = count - 1; i >= 0; --i) {
        text += QStringLiteral("\n  ") + QString::fromLocal8Bit(symbols ? symbols[i] : "?");
    }
    std::free(symbols);
    return text;
}

std::terminate_handler previous_handler = nullptr;

[[noreturn]] void on_terminate() {
    if (auto failure = std::current_exception()) report_unhandled(failure);
    if (previous_handler) previous_handler();
    std::abort();
}

}  // namespace

QString describe_failure(std::exception_ptr failure) {
    QString what;
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = demangle(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        what = type ? demangle(type->name()) : QStringLiteral("exceção desconhecida");
    }
    return stack_text() + QLatin1Char('\n') + what;
}

void report_unhandled(std::exception_ptr failure) {
    const QString text = describe_failure(failure);
    Logger(QStringLiteral("orvanephotos")).error(QStringLiteral("erro não tratado:\n") + text);
    const QByteArray bytes = (text + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

void install_unhandled_failure_hook() {
    std::terminate_handler old = std::set_terminate(on_terminate);
    if (old != on_terminate) previous_handler = old;
}

}  // namespace orvane::app
