/*
 * Creates the main window's actions, menus and a hidden toolbar, and offers enable switches and a
 * command dispatcher to the rest of the GUI. Most actions are only created and placed here; the
 * behaviour wired here is the zoom presets, which set the command panel's zoom spin box, the
 * arrangement of the MDI area's windows, the help and info dialogs, and toolbar buttons that
 * trigger their actions. createActions must run before createMenus and createSpeedPanel, which use
 * its action pointers. run maps a HostCommand onto a command-panel call, a window call or an
 * action trigger.
 */
#include "mainactions.h"

#include "commandpanel.h"
#include "exports.h"
#include "platform/platform.h"
#include "texts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace parvix {

namespace {

// The status tip is set only for a non-empty hint; the action is owned by `parent`.
QAction* action(QObject* parent, const QString& text, const QString& hint = {}) {
    auto* a = new QAction(text, parent);
    if (!hint.isEmpty())
        a->setStatusTip(hint);
    return a;
}

} // namespace

// Owned by the main window; the actions must exist before the menus and toolbar are built and
// before the help and info connections below.
MainActions::MainActions(QMainWindow& window, QMdiArea& area, CommandPanel& commands)
    : QObject(&window), mCommands(commands), mWindow(window) {
    createActions(area);
    createMenus(window);
    createSpeedPanel(window);
    connect(HelpItem, &QAction::triggered, this, [this, &window] { showHelp(window); });
    connect(InfoItem, &QAction::triggered, this, [this, &window] { showInfo(window); });
}

void MainActions::createActions(QMdiArea& area) {
    FileOpenItem = action(this, QStringLiteral("&Open"), QStringLiteral("open a layout"));
    OpenWirItem = action(this, QStringLiteral("Open *.&wir file"));
    OpenWirItem->setVisible(false);
    FileCloseItem = action(this, QStringLiteral("&Close"), QStringLiteral("close the layout"));
    for (std::size_t i = 0; i < ExportItems.size(); ++i) {
        const ExportFormat format = exportFormatOf(i);
        // The hint names the title without its last word, lower-cased: a title "Netlist file"
        // gives "write the layout's netlist to a file".
        ExportItems[i] =
            action(this, exportTitle(format) + QStringLiteral("..."),
                   QStringLiteral("write the layout's %1 to a file")
                       .arg(exportTitle(format).section(QLatin1Char(' '), 0, -2).toLower()));
    }
    CompareItem = action(this, QStringLiteral("Co&mpare with..."),
                         QStringLiteral("compare the layout with an older revision"));
    CompareOffItem = action(this, QStringLiteral("Compare o&ff"),
                            QStringLiteral("end the comparison with the older revision"));
    // Starts disabled; ShowButtons never enables it.
    CompareOffItem->setEnabled(false);
    PrinterSetupItem =
        action(this, QStringLiteral("Printer &Setup.."), QStringLiteral("setup printer"));
    PrintViewItem =
        action(this, QStringLiteral("&Print View"), QStringLiteral("print active window"));
    PrintLayerItem = action(this, QStringLiteral("Print Layer"));
    FileExitItem = action(this, QStringLiteral("E&xit"));
    CopyItem = action(this, QStringLiteral("&Copy"), QStringLiteral("Copy To Clipboard"));
    ShowNeutralHeaderItem = action(this, QStringLiteral("Show Neutral File Header"));
    ShowBomHeaderItem = action(this, QStringLiteral("Show BOM Header"));
    SearchItem = action(this, QStringLiteral("Search..."),
                        QStringLiteral("search parts, pins, nets, values, part numbers and types"));
    SearchItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    SearchNextItem = action(this, QStringLiteral("Show next result"));
    SearchNextItem->setShortcut(QKeySequence(Qt::Key_F3));
    SearchPreviousItem = action(this, QStringLiteral("Show previous result"));
    SearchPreviousItem->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    CompInfoOnItem = action(this, QStringLiteral("Component info &on"));
    CompInfoOffItem = action(this, QStringLiteral("Component info o&ff"));
    CompInfoMovableItem = action(this, QStringLiteral("Component info movable"));
    ViewBOM1 = action(this, QStringLiteral("View &BOM"));
    MarkPin1Item = action(this, QStringLiteral("Mark Pin 1 (all comp)"));
    SettingsItem = action(this, QStringLiteral("&Settings"));
    ResetPlacesItem = action(this, QStringLiteral("Reset window places"),
                             QStringLiteral("forget where the windows were put"));
    SettingsItem->setVisible(false);
    const QStringList zooms = {QStringLiteral("&100%"), QStringLiteral("150%"),
                               QStringLiteral("&200%"), QStringLiteral("250%"),
                               QStringLiteral("&300%")};
    // Preset i sets 100 + 50 i percent, so index 4 is 300 %, the one run uses for ZoomTo300. The
    // value goes through the spin box, so its own handler applies the zoom. The array must not be
    // longer than the five captions.
    for (std::size_t i = 0; i < ZoomItems.size(); ++i) {
        ZoomItems[i] = action(this, zooms[static_cast<qsizetype>(i)]);
        const int value = 100 + 50 * static_cast<int>(i);
        connect(ZoomItems[i], &QAction::triggered, this,
                [this, value] { mCommands.ZoomSpinEdit->setValue(value); });
    }
    ExtendedAreaItem = action(this, QStringLiteral("Extended Display Area (on next file open)"));
    ExtendedAreaItem->setCheckable(true);
    CascadeItem = action(this, QStringLiteral("Ca&scade"));
    TileItem = action(this, QStringLiteral("&Tile"));
    ArrangeItem = action(this, QStringLiteral("&arrange symbols"));
    MinimizeAllItem = action(this, QStringLiteral("&minimize all"));
    const QStringList rotations = {QStringLiteral("Optimal"), QStringLiteral("0°"),
                                   QStringLiteral("90°"), QStringLiteral("180°"),
                                   QStringLiteral("270°")};
    // Captions in this order, so index 1 is "0°", the item run triggers for OpenWindow; the array
    // must not be longer than the five captions.
    for (std::size_t i = 0; i < WindowOpenItems.size(); ++i)
        WindowOpenItems[i] = action(this, rotations[static_cast<qsizetype>(i)]);
    WindowCloseItem = action(this, QStringLiteral("&Close"));
    SideBySideItem = action(this, QStringLiteral("Top and &bottom side by side"));
    LinkItem = action(this, QStringLiteral("&Link windows"));
    LinkItem->setCheckable(true);
    Layers1 = action(this, texts::kLayersInactive);
    SpeedpanelItem = action(this, QStringLiteral("&Speedpanel"));
    SpeedpanelItem->setCheckable(true);
    HelpItem = action(this, QStringLiteral("Help"));
    HotkeysItem = action(this, QStringLiteral("Hotkeys"));
    InfoItem = action(this, QStringLiteral("Inf&o"));

    connect(CascadeItem, &QAction::triggered, &area, &QMdiArea::cascadeSubWindows);
    connect(TileItem, &QAction::triggered, &area, &QMdiArea::tileSubWindows);
    // Minimised windows go left to right in the area's list order, bottom edges on the viewport's
    // bottom, each starting where the previous one's width ended; other windows stay put.
    connect(ArrangeItem, &QAction::triggered, this, [&area] {
        // Minimised windows in a row along the bottom of the frame.
        int x = 0;
        for (QMdiSubWindow* sub : area.subWindowList())
            if (sub->isMinimized()) {
                sub->move(x, area.viewport()->height() - sub->height());
                x += sub->width();
            }
    });
    connect(MinimizeAllItem, &QAction::triggered, this, [&area] {
        const auto subs = area.subWindowList();
        // Minimised from the back of the list forward.
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            (*it)->showMinimized();
    });
}

// Not modal and deleted on close, so every trigger opens another window; the browser opens
// external links itself.
void MainActions::showHelp(QMainWindow& window) {
    auto* help = new QDialog(&window);
    help->setAttribute(Qt::WA_DeleteOnClose);
    help->setWindowTitle(texts::kProgramName + QStringLiteral(" Help"));
    auto* layout = new QVBoxLayout(help);
    auto* browser = new QTextBrowser(help);
    browser->setOpenExternalLinks(true);
    browser->setSource(QUrl(platform::helpPage()));
    layout->addWidget(browser);
    help->resize(700, 600);
    help->show();
}

void MainActions::showInfo(QMainWindow& window) {
    // Modal: exec blocks until the box is closed, and the stack object then goes away.
    QMessageBox box(&window);
    box.setWindowTitle(texts::kInfoCaption);
    box.setText(QStringLiteral("%1 %2\nPrinted-circuit-board layout viewer")
                    .arg(texts::kProgramName, texts::kVersion));
    box.exec();
}

void MainActions::createMenus(QMainWindow& window) {
    QMenuBar* bar = window.menuBar();
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->addAction(FileOpenItem);
    RecentMenu = file->addMenu(QStringLiteral("&Recent layouts"));
    file->addAction(OpenWirItem);
    file->addAction(FileCloseItem);
    file->addSeparator();
    ExportMenu = file->addMenu(QStringLiteral("&Export"));
    for (QAction* a : ExportItems)
        ExportMenu->addAction(a);
    file->addAction(CompareItem);
    file->addAction(CompareOffItem);
    file->addSeparator();
    file->addAction(PrinterSetupItem);
    file->addAction(PrintViewItem);
    file->addAction(PrintLayerItem);
    file->addSeparator();
    file->addAction(FileExitItem);

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->addAction(CopyItem);
    edit->addAction(ShowNeutralHeaderItem);
    edit->addAction(ShowBomHeaderItem);
    edit->addSeparator();
    edit->addAction(SearchItem);
    edit->addAction(SearchNextItem);
    edit->addAction(SearchPreviousItem);

    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->addAction(CompInfoOnItem);
    tools->addAction(CompInfoOffItem);
    tools->addAction(CompInfoMovableItem);
    tools->addAction(ViewBOM1);
    tools->addAction(MarkPin1Item);
    tools->addAction(SettingsItem);
    tools->addSeparator();
    tools->addAction(ResetPlacesItem);

    ZoomMenu = bar->addMenu(QStringLiteral("&Zoom"));
    for (QAction* a : ZoomItems)
        ZoomMenu->addAction(a);
    ZoomMenu->addSeparator();
    ZoomMenu->addAction(ExtendedAreaItem);

    QMenu* windows = bar->addMenu(QStringLiteral("&Window"));
    windows->addAction(CascadeItem);
    windows->addAction(TileItem);
    windows->addAction(ArrangeItem);
    windows->addAction(MinimizeAllItem);
    WindowOpenMenu = windows->addMenu(QStringLiteral("&Open"));
    for (QAction* a : WindowOpenItems)
        WindowOpenMenu->addAction(a);
    windows->addAction(WindowCloseItem);
    windows->addSeparator();
    windows->addAction(SideBySideItem);
    windows->addAction(LinkItem);

    // These two sit on the menu bar as plain actions, not as menus.
    bar->addAction(Layers1);
    bar->addAction(SpeedpanelItem);

    QMenu* help = bar->addMenu(QStringLiteral("?"));
    help->addAction(HelpItem);
    help->addAction(HotkeysItem);
    help->addAction(InfoItem);
}

void MainActions::createSpeedPanel(QMainWindow& window) {
    SpeedPanel = window.addToolBar(QStringLiteral("SpeedPanel"));
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setMovable(false);
    const auto button = [&](QStyle::StandardPixmap icon, const QString& hint) {
        auto* b = new QToolButton(SpeedPanel);
        b->setIcon(window.style()->standardIcon(icon));
        b->setStatusTip(hint);
        b->setToolTip(hint);
        SpeedPanel->addWidget(b);
        return b;
    };
    OpenBtn = button(QStyle::SP_DialogOpenButton, QStringLiteral("open a layout"));
    CopyBtn = button(QStyle::SP_FileDialogDetailedView, QStringLiteral("copy window to clipboard"));
    // Hidden at start, matching the unchecked speed-panel item, whose toggles then show and hide
    // it.
    SpeedPanel->setVisible(false);
    connect(OpenBtn, &QToolButton::clicked, FileOpenItem, &QAction::trigger);
    connect(CopyBtn, &QToolButton::clicked, CopyItem, &QAction::trigger);
    connect(SpeedpanelItem, &QAction::toggled, SpeedPanel, &QToolBar::setVisible);
}

// Enables or disables every control that needs a loaded board.
void MainActions::ShowButtons(bool on) {
    const CommandPanel& c = mCommands;
    for (QWidget* w : std::initializer_list<QWidget*>{
             c.LayerSpinEdit, c.RedrawButton, c.RedrawAllButton, c.ZoomSpinEdit, c.ZoomIn,
             c.ZoomOut, c.DrawNetButton, c.FindButton, c.PinCombo, c.NetCombo, c.SearchEdit})
        w->setEnabled(on);
    for (QAction* a :
         {PrintViewItem, CompInfoOnItem, CompInfoOffItem, CompInfoMovableItem, WindowCloseItem,
          OpenWirItem, SearchItem, SearchNextItem, SearchPreviousItem})
        a->setEnabled(on);
    for (QAction* a : ExportItems)
        a->setEnabled(on);
    ExportMenu->setEnabled(on);
    CompareItem->setEnabled(on);
    ZoomMenu->setEnabled(on);
    WindowOpenMenu->setEnabled(on);
    // The Wir check box is only ever disabled here; switching on leaves it as it is.
    if (!on)
        c.WirCheckBox->setEnabled(false);
}

// `any` means at least one board window is open.
void MainActions::UpdateMenuItems(bool any) {
    for (QAction* a : {FileCloseItem, CopyItem, CascadeItem, TileItem, ArrangeItem, MinimizeAllItem,
                       SideBySideItem, LinkItem})
        a->setEnabled(any);
    CopyBtn->setEnabled(any);
}

// Two commands are direct calls; the others trigger the menu action, so the same handlers run as
// for a menu click. DrawNet does nothing here.
void MainActions::run(HostCommand command) {
    QAction* item = nullptr;
    switch (command) {
    case HostCommand::TopOrBottomLayer:
        return mCommands.layerLabelClicked();
    case HostCommand::MaximiseMainWindow:
        return mWindow.showMaximized();
    case HostCommand::ZoomTo300:
        // Index 4 is the 300 % preset.
        item = ZoomItems[4];
        break;
    case HostCommand::MarkFirstPins:
        item = MarkPin1Item;
        break;
    case HostCommand::CopyView:
        item = CopyItem;
        break;
    case HostCommand::TileWindows:
        item = TileItem;
        break;
    case HostCommand::OpenWindow:
        item = WindowOpenItems[1]; // "0°"
        break;
    case HostCommand::CloseWindow:
        item = WindowCloseItem;
        break;
    case HostCommand::ViewBom:
        item = ViewBOM1;
        break;
    case HostCommand::DrawNet:
        break;
    }
    if (item)
        item->trigger();
}

} // namespace parvix
