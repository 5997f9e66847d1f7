/*
 * Carries out the command-line answers: progress goes to standard error only when flagged, and
 * every confirmation returns showValues.
 */
#include "cliinteraction.h"

#include <cstdio>

namespace parvix::cli {

void CliInteraction::showProgress(const QString& text) {
    if (progressOnTerminal)
        std::fprintf(stderr, "\r%s", text.toLocal8Bit().constData());
}

void CliInteraction::hideProgress() {
    if (progressOnTerminal)
        std::fputs("\r\033[K", stderr);
}

bool CliInteraction::confirm(const QString& question) {
    (void)question;
    return showValues;
}

} // namespace parvix::cli
