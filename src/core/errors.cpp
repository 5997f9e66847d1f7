/*
 * Builds an Error, handing the message to std::runtime_error as UTF-8 what() text while keeping
 * the QString, source and line.
 */
#include "errors.h"

namespace parvix {

Error::Error(const QString& message, QString source, int line)
    : std::runtime_error(message.toStdString()), mMessage(message), mSource(std::move(source)),
      mLine(line) {}

} // namespace parvix
