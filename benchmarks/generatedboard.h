#pragma once

// The generator's big board written once to a temporary folder: 20 copper layers, 30,000 parts,
// 120,000 pins, 60,000 vias, 1,500,000 etch elements (about 220 MB of tables). Its wiring table
// lists the etch net by net as exports mostly do, or (interleaved) in an order where the net
// changes from one row to the next.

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
    explicit GeneratedBigBoard(bool interleaved = false) {
        parvix::gen::Options o = parvix::gen::bigBoard();
        o.seed = 11;
        o.interleave = interleaved;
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

/// The same board with its etch rows interleaved, generated on first use.
inline const GeneratedBigBoard& generatedInterleavedBigBoard() {
    static const GeneratedBigBoard b(true);
    return b;
}

} // namespace parvix::bench
