#include "cliinteraction.h"

namespace parvix::cli {

bool CliInteraction::confirm(const QString& question) {
    (void)question;
    return showValues;
}

} // namespace parvix::cli
