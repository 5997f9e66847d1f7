#pragma once

/// @brief Wrong use of the command line, shared by every command.

#include <QStringList>

#include <stdexcept>

namespace parvix::cli {

/// Wrong use of the command line: the message says what, the usage text follows it.
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The value after option args[i] (advancing i); a UsageError when it is missing.
inline QString optionValue(const QStringList& args, qsizetype& i) {
    if (i + 1 >= args.size())
        throw UsageError(("missing value for " + args[i]).toStdString());
    return args[++i];
}

} // namespace parvix::cli
