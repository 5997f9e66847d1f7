#pragma once

/// @brief State of the "Select BOM and Neutral File" dialog: the bill-of-materials list (left,
/// first entry "(Do not use BOM)") and the neutral-file list (right), each entry with its header
/// text; the two list hints; the clicks since the last poll and the OK and Cancel flags. The
/// dialog widget only displays this and forwards its events; the input set fills it and reads
/// the choice.
///
/// A dialog drives it like this: a click on an entry calls BListBoxClick/NListBoxClick, the
/// buttons call BNZip_OKClick/BNZip_CancelClick, and after every event poll() refreshes the hints
/// and tells whether the wait is over (1 = OK, 0 = Cancel, -1 = keep waiting). The hints are
/// meant to stay up for 30 seconds while the dialog is open.

#include <QString>

#include <vector>

namespace parvix {

class ChoiceModel {
public:
    /// One candidate: a file or member name and, for archive members, the first 252 bytes of
    /// the member followed by "..." (255 blanks for a member shorter than 255 bytes; empty in a
    /// folder).
    struct Entry {
        QString name;
        QString header;
    };

    static const QString kCaption;  ///< "Select BOM and Neutral File"
    static const QString kBomLabel; ///< "Bill of Material"
    static const QString kNeuLabel; ///< "Neutral File"
    static const QString kNoBom;    ///< "(Do not use BOM)"

    /// Both lists as a new choice starts: only "(Do not use BOM)", nothing selected, no click,
    /// both flags 0, both hints empty.
    ChoiceModel();
    void reset();

    void addBom(Entry entry) { mBList.push_back(std::move(entry)); }
    void addNeutral(Entry entry) { mNList.push_back(std::move(entry)); }

    const std::vector<Entry>& BListBox() const noexcept { return mBList; }
    const std::vector<Entry>& NListBox() const noexcept { return mNList; }

    /// Selected index of each list, -1 for none.
    int bomSelected() const noexcept { return mBSelected; }
    int neutralSelected() const noexcept { return mNSelected; }
    /// Selection set by the program (preselection); records no click. Out of range: no selection.
    void selectBom(int index);
    void selectNeutral(int index);

    // --- the dialog's events ---
    /// A click on an entry of the bill-of-materials list: selects it and records the click.
    /// Outside the entries the selection stays and the click is recorded with that selection.
    void BListBoxClick(int index);
    void NListBoxClick(int index);
    /// OK counts only while a neutral entry is selected.
    void BNZip_OKClick();
    void BNZip_CancelClick();

    // --- polled by the wait ---
    /// The bill-of-materials list's index clicked since the last call (-1: none); resets it.
    int BStatus();
    /// Likewise for the neutral list.
    int NStatus();
    /// -1 when neither button was pressed since the last call; else 1 for OK (also when both
    /// were pressed) or 0 for Cancel, and both flags are reset.
    int clickstatus();

    /// One pass of the wait: refreshes the hints from the clicks (NStatus, BStatus), then returns
    /// clickstatus().
    int poll();

    /// "<name>:\r<header>" of the neutral entry the user is looking at: the one selected, else
    /// the first, its name shown with control characters escaped (displayName()). This is what
    /// "Show Neutral File Header" shows after the load.
    const QString& neutralHint() const noexcept { return mNHint; }
    /// After a click in the bill-of-materials list: "<name>:\r<header>" of the selected entry
    /// (its name escaped likewise), empty for "(Do not use BOM)"; unchanged without a click.
    /// Shown by "Show BOM Header".
    const QString& bomHint() const noexcept { return mBHint; }
    void clearHints();

private:
    std::vector<Entry> mBList;
    std::vector<Entry> mNList;
    int mBSelected = -1;
    int mNSelected = -1;
    int mBTag = -1;
    int mNTag = -1;
    int mOk = 0;
    int mCancel = 0;
    QString mBHint;
    QString mNHint;
};

} // namespace parvix
