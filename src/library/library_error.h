#pragma once

#include <stdexcept>
#include <string>

#include <QString>

namespace orvane::library {

// Every failure of a catalogue operation. what() is the text the gallery shows after its prefix
// ("Falha na varredura: ", "Não foi possível consultar a biblioteca: ").
class LibraryError : public std::runtime_error {
  public:
    explicit LibraryError(const std::string& message) : std::runtime_error(message) {}
    explicit LibraryError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// SQLite refused a statement; the message is SQLite's own.
class DatabaseError : public LibraryError {
  public:
    using LibraryError::LibraryError;
};

// An operating-system error that ends an operation (a sign test of a source root, a folder that
// cannot be created).
class FileSystemError : public LibraryError {
  public:
    using LibraryError::LibraryError;
};

// A query date bound that is not a YYYY-MM-DD date.
class DateParseError : public LibraryError {
  public:
    using LibraryError::LibraryError;
};

// A query order that is not one of the known orders.
class OrderLookupError : public LibraryError {
  public:
    using LibraryError::LibraryError;
};

// configure_sources refused the chosen folders.
class SourcesRefusedError : public LibraryError {
  public:
    using LibraryError::LibraryError;
};

}  // namespace orvane::library
