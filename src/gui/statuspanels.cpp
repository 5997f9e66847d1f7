#include "statuspanels.h"

#include "texts.h"

#include "core/query/readout.h"

#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>

namespace parvix {

StatusPanels::StatusPanels(QStatusBar& bar) {
    static const int widths[kCount] = {150, 100, 170, 150, 150, 150, 50};
    const QString initial[kCount] = {
        QString(),          texts::kNoLayer, readout::kPinNet,       readout::kPartNumber,
        readout::kPartName, readout::kValue, QStringLiteral("Koord")};
    for (int i = 0; i < kCount; ++i) {
        auto* label = new QLabel(initial[i], &bar);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(widths[i]);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        mPanels[static_cast<std::size_t>(i)] = label;
        bar.addWidget(label, i == kCount - 1 ? 1 : 0);
    }
    mProgress = new QProgressBar(&bar);
    mProgress->setObjectName(QStringLiteral("ProgressPanel"));
    mProgress->setRange(0, 0); // the count of elements is not known ahead
    mProgress->setTextVisible(true);
    mProgress->setMinimumWidth(260);
    mProgress->setVisible(false);
    bar.addPermanentWidget(mProgress);
}

void StatusPanels::setText(int panel, const QString& text) {
    mPanels.at(static_cast<std::size_t>(panel))->setText(text);
}

QString StatusPanels::text(int panel) const {
    return mPanels.at(static_cast<std::size_t>(panel))->text();
}

void StatusPanels::showProgress(const QString& text) {
    mProgress->setFormat(text);
    // A big board's load reports thousands of counts; a repaint costs about a tenth of a
    // millisecond on the thread that builds the board, so the panel shows one count every
    // kProgressPaintMs (the first one at once).
    if (!mProgress->isVisible() || !mProgressPainted.isValid() ||
        mProgressPainted.elapsed() >= kProgressPaintMs) {
        mProgress->setVisible(true);
        mProgress->repaint();
        mProgressPainted.start();
    }
}

void StatusPanels::hideProgress() {
    mProgress->setVisible(false);
    mProgressPainted.invalidate();
}

bool StatusPanels::progressVisible() const {
    return mProgress->isVisible();
}

} // namespace parvix
