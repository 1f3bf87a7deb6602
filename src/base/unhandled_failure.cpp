/*
 * Reports exceptions that reach std::terminate, together with where they were thrown.
 * install_unhandled_failure_hook puts on_terminate in front of any earlier terminate handler.
 * on_terminate passes the current exception to report_unhandled, which logs the output of
 * describe_failure and also writes it to standard error. describe_failure looks up the stack
 * recorded for the thrown object and falls back to the current stack.
 */
#include "base/unhandled_failure.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include <cxxabi.h>

#include "base/log.h"
#include "base/raised_stack.h"
#include "base/stack_text.h"

namespace orvane::app {
namespace {

// The thrown object's own address (libstdc++ keeps exactly that pointer in an exception_ptr).
const void* thrown_object(const std::exception_ptr& failure) {
#if defined(__GLIBCXX__)
    // The copy below is valid only while an exception_ptr is exactly one pointer, and this check
    // stops the build if it is not.
    static_assert(sizeof(std::exception_ptr) == sizeof(void*));
    const void* object = nullptr;
    std::memcpy(&object, &failure, sizeof object);
    return object;
#else
    (void)failure;
    return nullptr;
#endif
}

// The handler that was installed before ours. on_terminate calls it after reporting.
std::terminate_handler previous_handler = nullptr;

[[noreturn]] void on_terminate() {
    // current_exception is null when terminate runs without an active exception. In that case
    // nothing is reported.
    if (auto failure = std::current_exception()) report_unhandled(failure);
    if (previous_handler) previous_handler();
    // Reached only if the previous handler returns, because a terminate handler must not return.
    std::abort();
}

}  // namespace

QString describe_failure(std::exception_ptr failure) {
    QString what;
    try {
        // Rethrowing lets the catch clauses sort the failure by type. A std::exception gives
        // "type: message", and anything else gives just its type name.
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        what = demangled(typeid(e).name()) + QStringLiteral(": ") + QString::fromUtf8(e.what());
    } catch (...) {
        // This ABI call gives the type of the exception being handled even when it derives from
        // nothing standard.
        const std::type_info* type = abi::__cxa_current_exception_type();
        what = type ? demangled(type->name()) : QStringLiteral("exceção desconhecida");
    }
    // Where it was thrown; failing that (a throw not recorded), where it was caught.
    QString stack = raised_stack(thrown_object(failure));
    // This is the stack of the caller, which is inside the terminate handler when called from
    // on_terminate.
    if (stack.isEmpty()) stack = current_stack();
    return stack + QLatin1Char('\n') + what;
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
    // Installing the hook twice would otherwise store on_terminate as its own predecessor and make
    // it call itself without end.
    if (old != on_terminate) previous_handler = old;
}

}  // namespace orvane::app
