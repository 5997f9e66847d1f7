#include "archivesettings.h"

#include <QtGlobal>

namespace parvix {

namespace {

// The one place the program's own archives' password lives; everything else asks the settings.
QByteArray builtInPassword() {
    return QByteArrayLiteral("Rrqgaxchomdxkmfgqojxkts");
}

} // namespace

ArchiveSettings::ArchiveSettings()
    : password(builtInPassword()), maxMemberBytes(kDefaultMaxMemberBytes) {}

ArchiveSettings ArchiveSettings::fromEnvironment() {
    ArchiveSettings s;
    const QByteArray fromEnv = qgetenv(kPasswordVariable);
    if (!fromEnv.isEmpty())
        s.password = fromEnv;
    return s;
}

} // namespace parvix
