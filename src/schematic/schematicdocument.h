#pragma once

/// @brief Opening a schematic PDF for viewing or searching: every way it can fail, told apart,
/// with a message for the user that names the file.

#include <QString>

class QPdfDocument;

namespace parvix::schematic {

enum class OpenResult { Ok, NeedsPassword, WrongPassword, NotPdf, Broken, Missing };

/// Loads the PDF at `path` into `document`, with `password` when it is encrypted (an empty
/// password is none). On failure `*message` (when given) tells the user what is wrong, naming the
/// file: "X is not a PDF file", "X is damaged ...", "X needs a password", "Wrong password for X",
/// "X does not exist ..."; the document is then left closed.
OpenResult openDocument(QPdfDocument& document, const QString& path, const QString& password,
                        QString* message);

} // namespace parvix::schematic
