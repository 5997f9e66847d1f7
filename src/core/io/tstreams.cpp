#include "tstreams.h"

#include "../errors.h"
#include "../interaction.h"
#include "inputnames.h"
#include "neutralinput.h"

#include <QDir>
#include <QFileInfo>

namespace parvix {

const QString tstreams::kNoRteInZip = QStringLiteral("No RTE file found in ZIP file");
const QString tstreams::kNoRteInFolder = QStringLiteral("No neutral file found in folder");

namespace {

constexpr qsizetype kHeaderRead = 255;
constexpr qsizetype kHeaderKept = 252;

/// The header shown with an archive candidate: its first 252 bytes and "...", or 255 blanks when
/// the member is too short to read 255 bytes.
QString headerOf(const QByteArray& bytes) {
    if (bytes.size() < kHeaderRead)
        return QString(kHeaderRead, u' ');
    return QString::fromLatin1(bytes.constData(), kHeaderKept) + QStringLiteral("...");
}

} // namespace

tstreams::tstreams(Interaction& ui, ArchiveSettings& settings) : mUi(&ui), mSettings(&settings) {}
tstreams::tstreams(tstreams&&) noexcept = default;
tstreams& tstreams::operator=(tstreams&&) noexcept = default;
tstreams::~tstreams() = default;

tstreams tstreams::Create(const QString& path, Interaction& ui, ArchiveSettings& settings) {
    tstreams s(ui, settings);
    ui.setBusy(false);

    QString chosen;
    const QFileInfo given(path);
    // A device, a pipe or a dangling link is refused by name rather than opened, or taken for
    // a file that is not there.
    if (!path.isEmpty() && !given.isDir() && (given.exists() || given.isSymLink())) {
        requireRegularFile(path);
        chosen = given.absoluteFilePath();
    } else {
        OpenFileRequest request;
        if (!path.isEmpty())
            request.initialFolder = given.isDir() ? given.absoluteFilePath() : given.absolutePath();
        const std::optional<QString> picked = ui.chooseFile(request);
        if (!picked)
            return s;
        requireRegularFile(*picked);
        chosen = QFileInfo(*picked).absoluteFilePath();
    }

    ChoiceModel& m = s.mChoice;
    if (isArchivePath(chosen))
        s.listArchive(chosen);
    else
        s.listFolder(chosen);

    if (m.NListBox().empty()) {
        ui.information(s.archiveMode() ? kNoRteInZip : kNoRteInFolder);
        return s;
    }
    if (m.NListBox().size() == 1)
        m.selectNeutral(0);
    if (m.BListBox().size() == 1)
        m.selectBom(0);

    // One neutral candidate and nothing but "(Do not use BOM)": nothing to ask.
    const bool ok = m.NListBox().size() + m.BListBox().size() == 2 || ui.chooseInputs(m);
    m.poll();
    if (!ok || m.neutralSelected() < 0) {
        m.clearHints();
        return s;
    }

    const QString neutral = m.NListBox()[static_cast<std::size_t>(m.neutralSelected())].name;
    const bool withBom = m.BListBox().size() > 1 && m.bomSelected() > 0;
    const QString bom =
        withBom ? m.BListBox()[static_cast<std::size_t>(m.bomSelected())].name : QString();
    s.mNeutralName = neutral;
    s.mBomName = bom;
    if (s.archiveMode()) {
        s.mNeutralContainer = chosen;
        if (withBom)
            s.mBomContainer = chosen;
    } else {
        const QDir folder = QFileInfo(chosen).absoluteDir();
        s.mNeutralContainer = folder.filePath(neutral);
        s.mNeutralStream = std::make_unique<FileStream>(s.mNeutralContainer);
        if (withBom) {
            s.mBomContainer = folder.filePath(bom);
            s.mBomStream = std::make_unique<FileStream>(s.mBomContainer);
        }
    }
    ui.setBusy(true);
    return s;
}

void tstreams::listFolder(const QString& chosenFile) {
    const QFileInfo chosen(chosenFile);
    const QStringList files =
        chosen.absoluteDir().entryList(QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
    // Each pattern in turn; a file that fits two patterns is listed twice.
    for (bool (*fits)(const QString&) : {isRteName, isPinsName, isRteTxtName})
        for (const QString& f : files)
            if (fits(f))
                mChoice.addNeutral({f, {}});
    for (const QString& f : files)
        if (isBomName(f))
            mChoice.addBom({f, {}});

    // The chosen file is preselected: the entry of exactly its name, else one that differs only
    // in letter case (a folder may hold "board.RTE" and "board.rte" side by side).
    const QString name = chosen.fileName();
    const auto entryOf = [&](const std::vector<ChoiceModel::Entry>& list, std::size_t from) -> int {
        for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive})
            for (std::size_t i = from; i < list.size(); ++i)
                if (list[i].name.compare(name, cs) == 0)
                    return static_cast<int>(i);
        return -1;
    };
    if (const int i = entryOf(mChoice.NListBox(), 0); i >= 0)
        mChoice.selectNeutral(i);
    if (const int i = entryOf(mChoice.BListBox(), 1); i >= 0)
        mChoice.selectBom(i);
}

void tstreams::listArchive(const QString& chosenFile) {
    mArchive = std::make_unique<Archive>(chosenFile, *mSettings);
    const std::vector<QString>& names = mArchive->memberNames();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        if (name.endsWith(u'/')) // a folder entry, not a file
            continue;
        const bool bom = isBomName(name);
        const bool neutral = isNeutralName(name);
        if (!bom && !neutral)
            continue;
        // Only the bytes shown are read. A password the encryption's check refuses, or one that
        // garbles the decompression of these bytes, shows here; the rest of the member is
        // checked when it is opened.
        const QString header = headerOf(
            headAsking(*mArchive, static_cast<std::int64_t>(i), kHeaderRead, *mUi, *mSettings));
        if (bom)
            mChoice.addBom({name, header});
        if (neutral)
            mChoice.addNeutral({name, header});
    }
}

QByteArray tstreams::extract(std::int64_t index) {
    return extractAsking(*mArchive, index, *mUi, *mSettings);
}

ByteStream& tstreams::openNeutralStream() {
    if (mNeutralName.isEmpty())
        throw LoadAbort();
    if (mNeutralStream)
        return *mNeutralStream;
    if (!archiveMode()) {
        mNeutralStream = std::make_unique<FileStream>(mNeutralContainer);
        return *mNeutralStream;
    }
    const std::optional<std::int64_t> index = mArchive->find(mNeutralName);
    if (!index)
        throw LoadAbort();
    mNeutralStream = std::make_unique<MemoryStream>(extract(*index));
    return *mNeutralStream;
}

ByteStream* tstreams::openBomStream() {
    if (mBomName.isEmpty())
        return nullptr;
    if (mBomStream)
        return mBomStream.get();
    if (!archiveMode()) {
        mBomStream = std::make_unique<FileStream>(mBomContainer);
        return mBomStream.get();
    }
    const std::optional<std::int64_t> index = mArchive->find(mBomName);
    if (!index)
        return nullptr;
    mBomStream = std::make_unique<MemoryStream>(extract(*index));
    return mBomStream.get();
}

void tstreams::closeNeutralStream() {
    mNeutralStream.reset();
}

NeutralInput tstreams::neutralInput() const {
    NeutralInput in;
    in.containerPath = mNeutralContainer;
    in.fileName = mNeutralName;
    in.stream = mNeutralStream.get();
    in.bomName = mBomName;
    return in;
}

} // namespace parvix
