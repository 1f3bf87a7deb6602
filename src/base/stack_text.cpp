/*
 * Turns captured frame addresses into readable traceback text. On non-Windows systems, dladdr
 * names each frame's object file and nearest symbol, and the C++ ABI demangler makes the symbol
 * readable. On Windows only raw addresses are printed.
 */
#include "base/stack_text.h"

#include <cstdint>
#include <cstdlib>

#ifndef _WIN32
#include <cxxabi.h>
#include <dlfcn.h>
#endif

namespace orvane::app {

namespace {

QString hex(std::uintptr_t value) {
    return QStringLiteral("0x") + QString::number(value, 16);
}

// Builds one line of text for a single frame.
QString frame_line(void* frame, bool innermost) {
    const auto address = reinterpret_cast<std::uintptr_t>(frame);
#ifndef _WIN32
    // A return address may already lie in the next function when the call was the last
    // instruction of its own (a throw, say): the call itself is one byte before.
    const std::uintptr_t call = innermost ? address : address - 1;
    Dl_info info{};
    // dladdr fails for addresses outside any loaded object. Those frames fall through to a bare
    // address.
    if (dladdr(reinterpret_cast<void*>(call), &info) && info.dli_fname) {
        const QString object = QString::fromLocal8Bit(info.dli_fname);
        if (info.dli_sname && info.dli_saddr) {
            const auto start = reinterpret_cast<std::uintptr_t>(info.dli_saddr);
            // Gives lines such as "app(main+0x1a) [0x401a3a]". The offset is taken from the
            // unadjusted address, while the lookup used the adjusted one.
            return QStringLiteral("%1(%2+%3) [%4]")
                .arg(object, demangled(info.dli_sname), hex(address - start), hex(address));
        }
        const auto base = reinterpret_cast<std::uintptr_t>(info.dli_fbase);
        // When there is no symbol, the offset is measured from the object's load base.
        return QStringLiteral("%1(+%2) [%3]").arg(object, hex(address - base), hex(address));
    }
#else
    (void)innermost;
#endif
    return QStringLiteral("[%1]").arg(hex(address));
}

}  // namespace

QString demangled(const char* name) {
#ifndef _WIN32
    int status = 0;
    // The demangler returns a buffer from malloc, or null when the name is not mangled, in which
    // case status is nonzero. free(nullptr) does nothing.
    char* readable = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    QString text = QString::fromLatin1(status == 0 && readable ? readable : name);
    std::free(readable);
    return text;
#else
    return QString::fromLatin1(name);
#endif
}

QString stack_text(void* const* frames, int count) {
    QString text = QStringLiteral("Traceback (most recent call last):");
    // Counting down from count-1 puts the outermost frame first. Only frames[0] is treated as the
    // innermost frame and is not adjusted.
    for (int i = count - 1; i >= 0; --i)
        text += QStringLiteral("\n  ") + frame_line(frames[i], i == 0);
    return text;
}

}  // namespace orvane::app
