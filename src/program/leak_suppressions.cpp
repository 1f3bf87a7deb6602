// Read by LeakSanitizer when the program is built with AddressSanitizer; unused otherwise.
#if defined(__SANITIZE_ADDRESS__)

// Qt's D-Bus connection thread leaves libdbus holding the read buffer of its session-bus
// connection when the process ends (allocated in _dbus_read on Qt's own thread, nothing of ours on
// the stack); Qt never shuts libdbus down, so the buffer lives as long as the process. The library
// is named rather than the function: libdbus has no frame pointers, so with the default fast
// unwinding the report's stack ends inside it.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libdbus-1.so\n";
}

#endif
