#include "inputopen.h"

#include "core/errors.h"
#include "core/io/inputnames.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

namespace parvix::cli {

namespace {

/// Position of the entry named `name` from `from` on: the exact name, else one ignoring case.
int indexOf(const std::vector<ChoiceModel::Entry>& list, const QString& name, int from) {
    for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
        for (int i = from; i < static_cast<int>(list.size()); ++i)
            if (list[static_cast<std::size_t>(i)].name.compare(name, cs) == 0)
                return i;
    return -1;
}

/// The names of the entries from `from` on as a message shows them: escaped, and no more than
/// the first few, followed by the count of the rest.
QString listOf(const std::vector<ChoiceModel::Entry>& list, int from) {
    constexpr qsizetype kShown = 20;
    const qsizetype count = static_cast<qsizetype>(list.size()) - from;
    if (count <= 0)
        return QStringLiteral("none");
    QStringList names;
    for (qsizetype i = 0; i < std::min(count, kShown); ++i)
        names << displayName(list[static_cast<std::size_t>(from + i)].name);
    QString text = names.join(QStringLiteral(", "));
    if (count > names.size())
        text += QStringLiteral(", and %1 more")
                    .arg(QLocale(QLocale::English).toString(count - names.size()));
    return text;
}

} // namespace

bool CliInteraction::chooseInputs(ChoiceModel& m) {
    if (!neutralChoice.isEmpty()) {
        const int i = indexOf(m.NListBox(), neutralChoice, 0);
        if (i < 0)
            throw Error(QStringLiteral("No neutral file \"%1\" to choose; the candidates are: %2")
                            .arg(displayName(neutralChoice), listOf(m.NListBox(), 0)));
        m.NListBoxClick(i);
    } else if (m.neutralSelected() < 0) {
        throw Error(QStringLiteral("Several neutral files; choose one with --neutral: %1")
                        .arg(listOf(m.NListBox(), 0)));
    }
    // "(Do not use BOM)" heads the list whether or not there is a bill of materials.
    if (!bomChoice.isEmpty() && bomChoice != ChoiceModel::kNoBom) {
        const int i = indexOf(m.BListBox(), bomChoice, 1);
        if (i < 0)
            throw Error(
                QStringLiteral("No bill of materials \"%1\" to choose; the candidates are: %2")
                    .arg(displayName(bomChoice), listOf(m.BListBox(), 1)));
        m.BListBoxClick(i);
    } else {
        m.BListBoxClick(0); // "(Do not use BOM)"
    }
    m.BNZip_OKClick();
    return m.poll() == 1;
}

QByteArray passwordFromFile(const QString& passwordFile) {
    QFile f(passwordFile);
    if (!f.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("Cannot read the password file \"%1\": %2")
                            .arg(passwordFile, f.errorString()),
                        passwordFile);
    QByteArray line = f.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    if (line.isEmpty())
        throw FileError(QStringLiteral("The password file \"%1\" is empty").arg(passwordFile),
                        passwordFile);
    return line;
}

ArchiveSettings archiveSettings(const QString& passwordFile) {
    ArchiveSettings s = ArchiveSettings::fromEnvironment();
    if (!passwordFile.isEmpty())
        s.password = passwordFromFile(passwordFile);
    return s;
}

} // namespace parvix::cli
