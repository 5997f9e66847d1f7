#pragma once

/// @brief The main window's status bar: seven text panels (0 hints, 1 the layer, 2 to 5 the
/// pointer readout, 6 the coordinates or a measurement) and the progress panel of a load.

#include <QElapsedTimer>
#include <QString>

#include <array>

class QLabel;
class QProgressBar;
class QStatusBar;

namespace parvix {

class StatusPanels {
public:
    static constexpr int kCount = 7;

    /// Adds the panels, with their initial texts, to `bar`, which owns them.
    explicit StatusPanels(QStatusBar& bar);

    void setText(int panel, const QString& text);
    QString text(int panel) const;

    /// The progress panel with a text such as "Analyzed 3000 geometrical elements", painted at
    /// once (the load does not return to the event loop while it reads), at most once every
    /// kProgressPaintMs.
    void showProgress(const QString& text);
    void hideProgress();
    bool progressVisible() const;

private:
    static constexpr qint64 kProgressPaintMs = 40;

    std::array<QLabel*, kCount> mPanels{};
    QProgressBar* mProgress = nullptr;
    QElapsedTimer mProgressPainted; ///< since the progress panel was last painted
};

} // namespace parvix
