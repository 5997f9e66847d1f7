/*
 * The dialog's model keeps both lists, their selections, one pending click per list and the OK and
 * Cancel flags. Events set these, and poll reads and clears the clicks and flags while it rebuilds
 * the hints from them.
 */
#include "choicemodel.h"

#include "../interaction.h"
#include "inputnames.h"

namespace parvix {

const QString ChoiceModel::kCaption = QStringLiteral("Select BOM and Neutral File");
const QString ChoiceModel::kBomLabel = QStringLiteral("Bill of Material");
const QString ChoiceModel::kNeuLabel = QStringLiteral("Neutral File");
const QString ChoiceModel::kNoBom = QStringLiteral("(Do not use BOM)");

namespace {

// The name goes through displayName so that control characters in it cannot split the hint.
QString hintOf(const ChoiceModel::Entry& e) {
    return displayName(e.name) + QStringLiteral(":\r") + e.header;
}

bool inRange(int index, std::size_t size) {
    return index >= 0 && static_cast<std::size_t>(index) < size;
}

} // namespace

ChoiceModel::ChoiceModel() {
    reset();
}

void ChoiceModel::reset() {
    mBList.clear();
    mNList.clear();
    // The bill-of-materials list always starts with the "(Do not use BOM)" entry, so its index 0
    // means no bill of materials, and poll clears that hint for it.
    mBList.push_back({kNoBom, {}});
    mBSelected = -1;
    mNSelected = -1;
    mBTag = -1;
    mNTag = -1;
    mOk = 0;
    mCancel = 0;
    clearHints();
}

void ChoiceModel::selectBom(int index) {
    mBSelected = inRange(index, mBList.size()) ? index : -1;
}

void ChoiceModel::selectNeutral(int index) {
    mNSelected = inRange(index, mNList.size()) ? index : -1;
}

void ChoiceModel::BListBoxClick(int index) {
    if (inRange(index, mBList.size()))
        mBSelected = index;
    // The click is recorded with the current selection even when the index is outside the list, so
    // the tag can be -1 or the previous entry.
    mBTag = mBSelected;
}

void ChoiceModel::NListBoxClick(int index) {
    if (inRange(index, mNList.size()))
        mNSelected = index;
    mNTag = mNSelected;
}

void ChoiceModel::BNZip_OKClick() {
    // Without a neutral selection an OK click is dropped, and the wait goes on.
    if (mNSelected >= 0)
        mOk = 1;
}

void ChoiceModel::BNZip_CancelClick() {
    mCancel = 1;
}

int ChoiceModel::BStatus() {
    const int tag = mBTag;
    mBTag = -1;
    return tag;
}

int ChoiceModel::NStatus() {
    const int tag = mNTag;
    mNTag = -1;
    return tag;
}

int ChoiceModel::clickstatus() {
    if (mOk + mCancel == 0)
        return -1;
    const int result = mOk;
    mOk = 0;
    mCancel = 0;
    return result;
}

int ChoiceModel::poll() {
    // The neutral click is only consumed here; the hint follows the selection, or entry 0 when
    // nothing is selected.
    NStatus(); // a click also selects, so the selection tells which entry the user looks at
    if (!mNList.empty())
        mNHint = hintOf(mNList[static_cast<std::size_t>(mNSelected >= 0 ? mNSelected : 0)]);
    const int clicked = BStatus();
    // A click outside the entries leaves the last hint as it was.
    if (inRange(clicked, mBList.size()))
        mBHint = clicked == 0 ? QString() : hintOf(mBList[static_cast<std::size_t>(clicked)]);
    return clickstatus();
}

void ChoiceModel::clearHints() {
    mBHint.clear();
    mNHint.clear();
}

// Decides from the model alone: true only when a neutral entry is selected, whether by
// preselection or by an earlier click.
bool Interaction::chooseInputs(ChoiceModel& model) {
    return model.neutralSelected() >= 0;
}

} // namespace parvix
