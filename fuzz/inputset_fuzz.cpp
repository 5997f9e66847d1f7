// Fuzz target: the bytes are an archive chosen in the open dialog. Resolves the input set (which
// reads the head of every candidate), opens the neutral and bill-of-materials streams and locates every
// companion table. Any of our errors is a fine outcome; a crash, a sanitizer report or a leak is
// not.

#include "core/errors.h"
#include "core/interaction.h"
#include "core/io/archivesettings.h"
#include "core/io/tstreams.h"
#include "core/io/twstream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace parvix;

namespace {

/// Picks the last entry of each list (the bill of materials too) and presses OK; asks nothing
/// else. A wrong password is tried once more with a different one.
class FuzzInteraction final : public Interaction {
public:
    bool confirm(const QString&) override { return true; }
    void information(const QString&) override {}
    bool chooseInputs(ChoiceModel& m) override {
        m.NListBoxClick(static_cast<int>(m.NListBox().size()) - 1);
        m.BListBoxClick(static_cast<int>(m.BListBox().size()) - 1);
        m.BNZip_OKClick();
        return m.poll() == 1;
    }
    std::optional<QByteArray> askArchivePassword(const QString&) override {
        if (mAsked++ > 0)
            return std::nullopt;
        return QByteArray("another password");
    }

private:
    int mAsked = 0;
};

const QString& archivePath() {
    // The input is written to a file for every run (the archive layer opens archives by name):
    // on a memory file system where there is one, so that no run waits for a disk.
    static QTemporaryDir dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/parvix-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/parvix-fuzz-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("input.zip"));
    return path;
}

void drain(ByteStream* s) {
    char buf[4096];
    while (s && s->read(buf, sizeof buf) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString& path = archivePath();
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    }
    ArchiveSettings settings;
    settings.maxMemberBytes = 1 << 20; // keeps each run small; the bound itself is exercised
    FuzzInteraction ui;
    try {
        tstreams in = tstreams::Create(path, ui, settings);
        drain(&in.openNeutralStream());
        drain(in.openBomStream());
        for (const char* kind : {"brd", "pad", "sym", "Comp", "Props"}) {
            twstream w =
                twstream::Create(in.neutralContainer(), kind, in.neutralName(), ui, settings);
            drain(w.Stream());
        }
    } catch (const LoadAbort&) {
    } catch (const Error&) {
    }
    return 0;
}
