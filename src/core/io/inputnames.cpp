/*
 * Classifies input names by a prefix or suffix, ignoring case, and derives from them a folder's
 * neutral file and a companion table's name. It also escapes names for messages. Each function
 * works on the name text alone, except neutralFileInFolder, which lists the folder.
 */
#include "inputnames.h"

#include <QDir>
#include <QFileInfo>

#include <array>

namespace parvix {

bool isArchivePath(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // Only the four characters from the last dot are compared: "a.ZIPX" gives ".ZIP" and counts,
    // "a.zi" gives ".zi" and does not, and a name with no dot never counts.
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot >= 0 && name.mid(dot, 4).compare(QStringLiteral(".zip"), Qt::CaseInsensitive) == 0;
}

bool isBomName(const QString& name) {
    return name.endsWith(QStringLiteral(".bom"), Qt::CaseInsensitive);
}

bool isRteName(const QString& name) {
    return name.endsWith(QStringLiteral(".rte"), Qt::CaseInsensitive);
}

bool isPinsName(const QString& name) {
    return name.startsWith(QStringLiteral("pins"), Qt::CaseInsensitive);
}

bool isRteTxtName(const QString& name) {
    return name.endsWith(QStringLiteral("_rte.txt"), Qt::CaseInsensitive);
}

bool isNeutralName(const QString& name) {
    return isRteName(name) || isPinsName(name) || isRteTxtName(name);
}

QString neutralFileInFolder(const QString& folder) {
    const QDir dir(folder);
    // The listing and the patterns' order of the choice dialog's folder list.
    const QStringList files =
        dir.entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    // The patterns form the outer loop, so any "*.rte" file wins over every "pins*" file whatever
    // their order by name. Within one pattern, the first name ignoring case wins, and hidden files
    // are listed too.
    for (bool (*fits)(const QString&) : {isRteName, isPinsName, isRteTxtName})
        for (const QString& f : files)
            if (fits(f))
                return dir.absoluteFilePath(f);
    return {};
}

QString companionName(const QString& neutralName, const QString& kind) {
    struct Rule {
        const char* kind;
        const char* pins;   // replaces a leading "pins"
        const char* rteTxt; // replaces a trailing "_rte.txt"
        const char* rte;    // replaces a trailing ".rte"
    };
    // The kind is looked up in this table; an unknown kind matches no row and gives an empty name.
    static constexpr std::array<Rule, 5> rules = {{
        {"sym", "geoms", "_sym.txt", ".sym"},
        {"pad", "pads", "_pad.txt", ".pad"},
        {"brd", "layers", "_brd.txt", ".brd"},
        {"comp", "comps", nullptr, nullptr},
        {"props", "props", nullptr, nullptr},
    }};
    for (const Rule& r : rules) {
        if (kind.compare(QLatin1String(r.kind), Qt::CaseInsensitive) != 0)
            continue;
        // The "pins" test comes first, so "pins.rte" is taken as a pins name: kind "brd" gives
        // "layers.rte", and "pinsBoard" with "pad" gives "padsBoard".
        if (isPinsName(neutralName))
            return QLatin1String(r.pins) + neutralName.mid(4);
        if (isRteTxtName(neutralName))
            return r.rteTxt ? neutralName.chopped(8) + QLatin1String(r.rteTxt) : QString();
        if (isRteName(neutralName))
            return r.rte ? neutralName.chopped(4) + QLatin1String(r.rte) : QString();
        return {};
    }
    return {};
}

QString displayName(const QString& name) {
    QString shown;
    shown.reserve(name.size());
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\n':
            shown += QStringLiteral("\\n");
            break;
        case u'\r':
            shown += QStringLiteral("\\r");
            break;
        case u'\t':
            shown += QStringLiteral("\\t");
            break;
        default:
            if (u < 0x20 || (u >= 0x7f && u < 0xa0))
                shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
            else if (c.category() == QChar::Other_Format || u == 0x2028 || u == 0x2029)
                shown += QStringLiteral("\\u%1").arg(u, 4, 16, QLatin1Char('0'));
            else
                shown += c;
        }
    }
    return shown;
}

} // namespace parvix
