#pragma once

/// @brief The program's one exception family: a user-facing message plus where it happened.

#include <QString>

#include <stdexcept>
#include <string>

namespace parvix {

/// @brief Base of every error we raise. `message()` is what the user reads; `source()` names the
/// file, member or unit it came from and `line()` the 1-based line there (0 when unknown).
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message, QString source = {}, int line = 0);

    const QString& message() const noexcept { return mMessage; }
    const QString& source() const noexcept { return mSource; }
    int line() const noexcept { return mLine; }

private:
    QString mMessage;
    QString mSource;
    int mLine;
};

/// @brief Misuse of the buffered line reader (an assertion in the reader's own terms). The source
/// is the unit "readlnstream", the line is the line of our code that checked it.
class ReaderError : public Error {
public:
    ReaderError(const QString& message, int codeLine) : Error(message, "readlnstream", codeLine) {}
};

/// @brief A table that cannot be read on: missing column, short line, bad number. The message
/// already names the file and the line.
class FormatError : public Error {
public:
    using Error::Error;
};

/// @brief A file or archive that cannot be found or opened.
class FileError : public Error {
public:
    using Error::Error;
};

/// @brief An archive that is no ZIP archive, is damaged, or one of whose members cannot be
/// extracted. The source is the archive's path; the message names it and the member.
class ArchiveError : public FileError {
public:
    using FileError::FileError;
};

/// @brief An encrypted archive member that the password in use does not decrypt (the caller may
/// ask the user for another password and try again).
class WrongPasswordError : public ArchiveError {
public:
    using ArchiveError::ArchiveError;
};

/// @brief Ends a load without a further message (the user cancelled, or a message was already
/// shown). The loading sequence catches it and stops quietly.
class LoadAbort : public Error {
public:
    LoadAbort() : Error(QStringLiteral("load aborted")) {}
};

} // namespace parvix
