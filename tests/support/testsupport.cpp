/*
 * Test helpers for scripted dialogs, generated layouts, streams, files and tables.
 * ScriptedInteraction answers dialogs for tests: it records every question, file request, input
 * wait and password prompt, then answers from queues and fields the test fills in. writeLayout and
 * the loadGeneratedLayout overloads write a generated layout to a folder or archive.
 * loadGeneratedLayout also loads it into a Board through GlobFileOpen and returns an empty string
 * on success. Other helpers wrap bytes as streams, read and write files, and add a column to
 * "!"-separated CR LF tables.
 */
#include "testsupport.h"

#include "core/io/archivesettings.h"
#include "core/load/loadsequence.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <stdexcept>

namespace parvix::test {

// Queued answers are used in order. Once the queue is empty, every further question gets
// defaultAnswer.
bool ScriptedInteraction::confirm(const QString& question) {
    questions << question;
    if (answers.empty())
        return defaultAnswer;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

std::optional<QString> ScriptedInteraction::chooseFile(const OpenFileRequest& request) {
    fileRequests.push_back(request);
    return fileToChoose;
}

// Without a choose callback, the OK button is pressed. Only a poll result of 1 counts as inputs
// chosen.
bool ScriptedInteraction::chooseInputs(ChoiceModel& model) {
    choiceWaits.push_back(model);
    if (choose)
        choose(model);
    else
        model.BNZip_OKClick();
    // The modal wait: it ends on the first poll that sees OK or Cancel.
    const int result = model.poll();
    return result == 1;
}

std::optional<QByteArray> ScriptedInteraction::askArchivePassword(const QString& archivePath) {
    passwordPrompts << archivePath;
    // An empty password queue answers with no password at all.
    if (passwords.empty())
        return std::nullopt;
    QByteArray p = passwords.front();
    passwords.pop_front();
    return p;
}

QString writeLayout(const gen::Options& options, const QString& folder, bool archive,
                    const QString& archiveName) {
    if (!archive)
        return QString::fromStdString(gen::writeFolder(options, folder.toStdString()));
    // The archive is written with the password a default ArchiveSettings holds. The path returned
    // is the archive file in the folder.
    gen::ZipOptions zip;
    zip.password = ArchiveSettings().password.toStdString();
    const QString path = QDir(folder).filePath(archiveName);
    gen::writeArchive(options, path.toStdString(), zip);
    return path;
}

std::unique_ptr<MemoryStream> streamOf(const std::string& bytes) {
    return std::make_unique<MemoryStream>(
        QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

std::unique_ptr<ByteStream> readingStreamOf(const std::string& bytes) {
    // Reading exposes only ByteStream's read, position and size, each passed on to a MemoryStream
    // of the same bytes.
    class Reading final : public ByteStream {
    public:
        explicit Reading(const std::string& bytes) : mBytes(streamOf(bytes)) {}
        std::int64_t read(char* buffer, std::int64_t count) override {
            return mBytes->read(buffer, count);
        }
        std::int64_t position() const override { return mBytes->position(); }
        std::int64_t size() const override { return mBytes->size(); }

    private:
        std::unique_ptr<MemoryStream> mBytes;
    };
    return std::make_unique<Reading>(bytes);
}

QString dataPath(const QString& relative) {
    return QDir(QStringLiteral(PARVIX_TEST_DATA_DIR)).filePath(relative);
}

QString writeFile(const QString& path, const std::string& bytes) {
    // Parent folders are made first. A file that cannot be opened throws. The path is returned so
    // a call can be used inline.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write " + path.toStdString());
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    return path;
}

std::string readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + path.toStdString());
    return f.readAll().toStdString();
}

// Adds an empty column after the first field of every row, and a named column EXTRA in the header.
// "A!X" becomes "A!EXTRA!X". "B!1" becomes "B!!1". A row without "!", such as "Z", becomes "Z!".
// Every row ends with CR LF, even a last row that had none. A trailing CR LF adds no empty row.
std::string withColumnInFront(const std::string& table) {
    std::string out;
    std::size_t start = 0;
    while (start < table.size()) {
        std::size_t end = table.find("\r\n", start);
        if (end == std::string::npos)
            end = table.size();
        std::string row = table.substr(start, end - start);
        const std::size_t bang = row.find('!');
        const std::string inserted = row.rfind("A!", 0) == 0 ? "EXTRA!" : "!";
        if (bang == std::string::npos)
            row += "!";
        else
            row.insert(bang + 1, inserted);
        out += row + "\r\n";
        start = end + 2;
    }
    return out;
}

QString loadGeneratedLayout(Board& board, const gen::Options& options) {
    // The generated files live in a temporary folder that is removed when this returns.
    QTemporaryDir dir;
    const QString path =
        QString::fromStdString(gen::writeFolder(options, dir.path().toStdString()));
    ScriptedInteraction ui;
    LoadContext context;
    const LoadResult r = GlobFileOpen(board, path, ui, context);
    if (r.outcome == LoadOutcome::Loaded)
        return QString();
    // A failed load with no error text still returns "not loaded", so an empty result always means
    // the layout loaded.
    return r.error.isEmpty() ? QStringLiteral("not loaded") : r.error;
}

QString loadGeneratedLayout(Board& board, std::uint64_t seed, int parts, int pins, int vias,
                            std::int64_t lines, bool bom) {
    gen::Options o;
    o.seed = seed;
    // Generated layouts from this overload always have four layers.
    o.layers = 4;
    o.parts = parts;
    o.pins = pins;
    o.vias = vias;
    o.lines = lines;
    o.bom = bom;
    return loadGeneratedLayout(board, o);
}

} // namespace parvix::test
