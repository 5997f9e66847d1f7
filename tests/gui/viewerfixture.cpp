/*
 * Stands in for the viewer's dialogs with answers the test sets, and records each request it gets.
 * The Viewer fixture hands a TestUi to a new main window and keeps a raw pointer to it. load then
 * opens a generated layout, whose bill of materials chooseLastBom picks.
 */
#include "viewerfixture.h"

#include <QTest>

namespace parvix::test {

bool TestUi::confirm(const QString& q) {
    questions << q;
    // Once the queued answers run out, every further question is confirmed.
    if (answers.empty())
        return true;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

bool TestUi::chooseInputs(ChoiceModel& m) {
    if (choose)
        return choose(m);
    // Without a chooser from the test, the dialog counts as accepted only when a neutral entry is
    // already selected.
    return m.neutralSelected() >= 0;
}

bool TestUi::choosePrinter(QPrinter& printer, const QString&) {
    printDialogs.push_back(printer.pageLayout().orientation());
    return print && print(printer);
}

std::optional<ExportChoice> TestUi::chooseExport(const ExportRequest& request) {
    exportRequests.push_back(request);
    return exportTo ? exportTo(request) : std::nullopt;
}

QString makeLayout(const QTemporaryDir& dir, gen::Options o) {
    // A zero seed becomes 3; any other seed is kept.
    o.seed = o.seed ? o.seed : 3;
    return QString::fromStdString(gen::writeFolder(o, dir.path().toStdString()));
}

bool chooseLastBom(ChoiceModel& m) {
    m.BListBoxClick(static_cast<int>(m.BListBox().size()) - 1);
    m.BNZip_OKClick();
    return m.poll() == 1;
}

void Viewer::SetUp() {
    auto ui = std::make_unique<TestUi>();
    mUi = ui.get();
    mMain = std::make_unique<TMainForm>(QStringList{}, std::move(ui));
    mMain->show();
    QTest::qWait(5); // first activation: the one-time notice
}

void Viewer::load(gen::Options o) {
    const QString neutral = makeLayout(mDir, o);
    mUi->choose = chooseLastBom;
    mMain->GlobFileOpen(neutral);
}

} // namespace parvix::test
