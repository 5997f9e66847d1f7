#include "settings.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <algorithm>

namespace parvix {

namespace {

// Far more than the settings ever take; a bigger file is left to the INI reader unread here.
constexpr qint64 kMaxFileBytes = 1 << 20;

// Places beyond this many pixels are no screen's: a damaged or foreign value.
constexpr int kMaxCoordinate = 100000;

/// A whole number kept under `key`, or nothing when it is missing or is no number in range.
std::optional<int> readInt(const QSettings& s, const QString& key) {
    bool ok = false;
    const int v = s.value(key).toString().toInt(&ok);
    if (!ok || v < -kMaxCoordinate || v > kMaxCoordinate)
        return std::nullopt;
    return v;
}

} // namespace

QRect placeOnScreens(const QRect& saved, const QList<QRect>& screens) {
    if (screens.isEmpty() || saved.isEmpty())
        return saved;
    // The top strip must show enough to be grabbed and dragged: 30 pixels high, and as wide as
    // the window or 100 pixels, whichever is less.
    const QRect strip(saved.left(), saved.top(), saved.width(), 30);
    const int wanted = std::min(saved.width(), 100);
    const QRect* home = &screens.first();
    qint64 best = -1;
    for (const QRect& screen : screens) {
        const QRect shown = strip & screen;
        if (shown.width() >= wanted && shown.height() >= std::min(30, screen.height()) &&
            saved.width() <= screen.width() && saved.height() <= screen.height())
            return saved;
        const QRect common = saved & screen;
        const qint64 area = common.isEmpty() ? 0 : qint64(common.width()) * common.height();
        if (area > best) {
            best = area;
            home = &screen;
        }
    }
    QRect r(saved.topLeft(), saved.size().boundedTo(home->size()));
    r.moveLeft(std::clamp(r.left(), home->left(), home->right() - r.width() + 1));
    r.moveTop(std::clamp(r.top(), home->top(), home->bottom() - r.height() + 1));
    return r;
}

ViewerSettings::ViewerSettings(QString file) : mFile(std::move(file)) {
    if (!mFile.isEmpty())
        read();
}

QString ViewerSettings::userFile() {
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("parvix.ini"));
}

void ViewerSettings::read() {
    // A settings file is text: a NUL byte means it was overwritten by something else (the INI
    // reader would take what it can of it).
    if (QFile f(mFile);
        f.size() < kMaxFileBytes && f.open(QIODevice::ReadOnly) && f.readAll().contains('\0')) {
        mDamaged = true;
        return;
    }
    const QSettings s(mFile, QSettings::IniFormat);
    if (s.status() != QSettings::NoError) {
        // Unreadable or not settings at all: nothing of it is trusted.
        mDamaged = s.status() == QSettings::FormatError;
        return;
    }

    QStringList recent;
    for (int i = 1; i <= kRecentMax; ++i) {
        const QVariant v = s.value(QStringLiteral("recent/%1").arg(i));
        if (v.typeId() == QMetaType::QString && !v.toString().isEmpty())
            recent << v.toString();
    }
    recent.removeDuplicates();
    mRecent = recent;

    const auto x = readInt(s, QStringLiteral("window/x"));
    const auto y = readInt(s, QStringLiteral("window/y"));
    const auto w = readInt(s, QStringLiteral("window/width"));
    const auto h = readInt(s, QStringLiteral("window/height"));
    if (x && y && w && h && *w > 0 && *h > 0) {
        const QString maximized = s.value(QStringLiteral("window/maximized")).toString();
        mMainWindow = WindowPlace{QRect(*x, *y, *w, *h), maximized == QLatin1String("true")};
    }
    for (int i = 1; i <= kSchematicsMax; ++i) {
        const QVariant layout = s.value(QStringLiteral("schematics/%1/layout").arg(i));
        const QVariant pdf = s.value(QStringLiteral("schematics/%1/pdf").arg(i));
        if (layout.typeId() != QMetaType::QString || pdf.typeId() != QMetaType::QString ||
            layout.toString().isEmpty() || pdf.toString().isEmpty())
            continue;
        const bool known = std::any_of(mSchematics.begin(), mSchematics.end(),
                                       [&](const auto& e) { return e.first == layout.toString(); });
        if (!known)
            mSchematics.append({layout.toString(), pdf.toString()});
    }
    const auto px = readInt(s, QStringLiteral("layerpanel/x"));
    const auto py = readInt(s, QStringLiteral("layerpanel/y"));
    if (px && py && *px >= 0 && *py >= 0)
        mLayerPanel = QPoint(*px, *py);
}

void ViewerSettings::save() {
    if (mFile.isEmpty())
        return;
    QSettings s(mFile, QSettings::IniFormat);
    // Everything anew: whatever else the file held (a damaged part included) goes.
    s.clear();
    for (qsizetype i = 0; i < mRecent.size(); ++i)
        s.setValue(QStringLiteral("recent/%1").arg(i + 1), mRecent[i]);
    if (mMainWindow) {
        const QRect& r = mMainWindow->normal;
        s.setValue(QStringLiteral("window/x"), r.x());
        s.setValue(QStringLiteral("window/y"), r.y());
        s.setValue(QStringLiteral("window/width"), r.width());
        s.setValue(QStringLiteral("window/height"), r.height());
        s.setValue(QStringLiteral("window/maximized"), mMainWindow->maximized);
    }
    if (mLayerPanel) {
        s.setValue(QStringLiteral("layerpanel/x"), mLayerPanel->x());
        s.setValue(QStringLiteral("layerpanel/y"), mLayerPanel->y());
    }
    for (qsizetype i = 0; i < mSchematics.size(); ++i) {
        s.setValue(QStringLiteral("schematics/%1/layout").arg(i + 1), mSchematics[i].first);
        s.setValue(QStringLiteral("schematics/%1/pdf").arg(i + 1), mSchematics[i].second);
    }
    s.sync();
    mDamaged = false;
}

void ViewerSettings::setRecent(QStringList paths) {
    paths.removeDuplicates();
    paths = paths.mid(0, kRecentMax);
    if (paths == mRecent)
        return;
    mRecent = std::move(paths);
    save();
}

void ViewerSettings::setMainWindow(const WindowPlace& place) {
    if (mMainWindow == place)
        return;
    mMainWindow = place;
    save();
}

void ViewerSettings::setLayerPanel(QPoint corner) {
    if (mLayerPanel == corner)
        return;
    mLayerPanel = corner;
    save();
}

void ViewerSettings::forgetPlaces() {
    mMainWindow.reset();
    mLayerPanel.reset();
    save();
}

QString ViewerSettings::schematicFor(const QString& layout) const {
    for (const auto& [kept, pdf] : mSchematics)
        if (kept == layout)
            return pdf;
    return {};
}

void ViewerSettings::setSchematicFor(const QString& layout, const QString& pdf) {
    if (layout.isEmpty() || schematicFor(layout) == pdf)
        return;
    mSchematics.removeIf([&](const auto& e) { return e.first == layout; });
    if (!pdf.isEmpty())
        mSchematics.prepend({layout, pdf});
    while (mSchematics.size() > kSchematicsMax)
        mSchematics.removeLast();
    save();
}

} // namespace parvix
