#pragma once

/// @brief Shared helpers for the tests: scripted user interaction, streams over strings, fixture
/// paths and temporary folders.

#include "boardgen.h"
#include "core/interaction.h"
#include "core/io/bytestream.h"
#include "core/io/choicemodel.h"
#include "core/model/board.h"

#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace parvix::test {

/// Answers questions from a script (Yes when the script is used up, unless told otherwise) and
/// records everything the load showed or set.
class ScriptedInteraction : public Interaction {
public:
    std::deque<bool> answers;
    bool defaultAnswer = true;

    QStringList questions;
    QStringList messages;
    QStringList captions;
    std::vector<bool> viewBomEnabled;
    std::vector<std::string> netNames;
    int pinReferenceClears = 0;
    int busyOn = 0;
    int busyOff = 0;
    QStringList progressTexts;
    int progressHidden = 0;

    bool confirm(const QString& question) override;
    void information(const QString& message) override { messages << message; }
    void setMainCaption(const QString& caption) override { captions << caption; }
    void setViewBomEnabled(bool enabled) override { viewBomEnabled.push_back(enabled); }
    void setNetNames(const std::vector<std::string>& names) override { netNames = names; }
    void clearPinReferences() override { ++pinReferenceClears; }
    bool busyNow = false; ///< the pointer shape last set
    void setBusy(bool busy) override {
        ++(busy ? busyOn : busyOff);
        busyNow = busy;
    }
    void showProgress(const QString& text) override { progressTexts << text; }
    void hideProgress() override { ++progressHidden; }

    /// The open dialog's answer (nothing = Cancel) and the requests it was shown with.
    std::optional<QString> fileToChoose;
    std::vector<OpenFileRequest> fileRequests;
    std::optional<QString> chooseFile(const OpenFileRequest& request) override;

    /// Plays the user in the choice dialog: clicks entries and buttons on the model. Without
    /// one, OK is pressed on the preselection. Each wait records a copy of the model as shown.
    std::function<void(ChoiceModel&)> choose;
    std::vector<ChoiceModel> choiceWaits;
    bool chooseInputs(ChoiceModel& model) override;

    /// Passwords typed when asked, in order (then the prompt is cancelled); the archives asked for.
    std::deque<QByteArray> passwords;
    QStringList passwordPrompts;
    std::optional<QByteArray> askArchivePassword(const QString& archivePath) override;
};

/// One way a layout can be stored: its naming form, in a folder or in an archive.
struct LayoutForm {
    const char* name;
    gen::Naming naming;
    bool archive;
};
inline void PrintTo(const LayoutForm& f, std::ostream* os) {
    *os << f.name;
}
/// The three naming forms, each from a folder and from an archive.
inline const std::vector<LayoutForm>& allLayoutForms() {
    static const std::vector<LayoutForm> forms = {
        {"RteFolder", gen::Naming::Rte, false},       {"RteTxtFolder", gen::Naming::RteTxt, false},
        {"PinsFolder", gen::Naming::Pins, false},     {"RteArchive", gen::Naming::Rte, true},
        {"RteTxtArchive", gen::Naming::RteTxt, true}, {"PinsArchive", gen::Naming::Pins, true}};
    return forms;
}

/// Writes a generated layout into `folder`: its tables loose, or as the archive `archiveName`
/// encrypted with the default archive password. Returns the path to open.
QString writeLayout(const gen::Options& options, const QString& folder, bool archive,
                    const QString& archiveName = QStringLiteral("board.zip-px"));

/// Writes a generated layout's tables into a temporary folder and loads it into `board`. Returns
/// the load's error text, empty when it loaded.
QString loadGeneratedLayout(Board& board, const gen::Options& options);
/// The same for a four-layer layout of these sizes, with its bill of materials or not.
QString loadGeneratedLayout(Board& board, std::uint64_t seed, int parts, int pins, int vias,
                            std::int64_t lines, bool bom);

/// A memory stream over the bytes of a string.
std::unique_ptr<MemoryStream> streamOf(const std::string& bytes);
/// A stream over the bytes of a string that hands them out only by reading, as a file does.
std::unique_ptr<ByteStream> readingStreamOf(const std::string& bytes);

/// Path of a file under tests/data.
QString dataPath(const QString& relative);

/// Writes bytes to a file (creating folders); returns its path.
QString writeFile(const QString& path, const std::string& bytes);

/// Reads a whole file.
std::string readFile(const QString& path);

/// The same table (lines ending in CR LF) with an unknown column before all others: no column
/// stands at its standard position any more, and every line keeps its fields (one empty field
/// more).
std::string withColumnInFront(const std::string& table);

} // namespace parvix::test
