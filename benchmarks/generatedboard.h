#pragma once

// The generator's big board written once to a temporary folder: 20 copper layers, 30,000 parts,
// 120,000 pins, 60,000 vias, 1,500,000 etch elements (about 220 MB of tables).

#include "boardgen.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

namespace parvix::bench {

struct GeneratedBigBoard {
    QTemporaryDir dir;
    QStringList files;
    qint64 bytes = 0;
    GeneratedBigBoard() {
        parvix::gen::Options o = parvix::gen::bigBoard();
        o.seed = 11;
        o.naming = parvix::gen::Naming::RteTxt;
        parvix::gen::writeFolder(o, dir.path().toStdString());
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files)) {
            files << dir.filePath(name);
            bytes += QFileInfo(dir.filePath(name)).size();
        }
    }
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
};

/// The board, generated on first use.
inline const GeneratedBigBoard& generatedBigBoard() {
    static const GeneratedBigBoard b;
    return b;
}

} // namespace parvix::bench
