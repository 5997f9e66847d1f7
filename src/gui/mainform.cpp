#include "mainform.h"

#include "bomneuselectform.h"
#include "guiinteraction.h"
#include "mdichild.h"
#include "optionsform.h"
#include "platform/platform.h"
#include "texts.h"

#include "core/export/partlist.h"
#include "core/model/rounding.h"
#include "core/render/viewgeometry.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cstdio>

namespace parvix {

namespace {

QAction* action(QObject* parent, const QString& text, const QString& hint = {}) {
    auto* a = new QAction(text, parent);
    if (!hint.isEmpty())
        a->setStatusTip(hint);
    return a;
}

template <class W> W* hinted(W* w, const QString& hint) {
    w->setStatusTip(hint);
    w->setToolTip(hint);
    return w;
}

/// Sets a check box without running its change handler twice when nothing changes.
void setTicked(QCheckBox* box, bool on) {
    if (box->isChecked() != on)
        box->setChecked(on);
}

} // namespace

TMainForm::TMainForm(QStringList arguments, std::unique_ptr<GuiInteraction> ui)
    : mArguments(std::move(arguments)),
      mUi(ui ? std::move(ui) : std::make_unique<GuiInteraction>()) {
    // FormCreate
    mFormsCreated = false;
    mUi->attach(this);
    setWindowTitle(texts::kMainCaption);
    setObjectName(QStringLiteral("TMainForm"));
    mMdi = new QMdiArea(this);
    mMdi->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    mMdi->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setCentralWidget(mMdi);
    createActions();
    createMenus();
    createCommandPanel();
    createStatusBar();
    createLayerPanel();
    connect(mMdi, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // The area reports its window again whenever the main window gets the focus back (after
        // a dialog, or from another program); only a change of board window is an activation.
        if (sub)
            if (auto* child = qobject_cast<TMDIChild*>(sub->widget()); child != mLastActivated)
                activated(child);
        UpdateMenuItems();
    });

    board.reset();
    setViewControlsVisible(false);
    setStatusText(1, texts::kNoLayer);
    mCommandLineFlag = !mArguments.isEmpty() && QFileInfo(mArguments.first()).isFile();
    ShowButtons(false);
    UpdateMenuItems();

    // The other windows of the program, in their order: the about box is made when asked for,
    // then the parts list, the options and the choice dialog.
    createBomWindow();
    OptionsForm = new TForm3(this);
    mChoiceDialog = new TBomNeuSelectForm(this);
    qApp->installEventFilter(this);

    mStartupTimer = new QTimer(this);
    mStartupTimer->setInterval(1000);
    connect(mStartupTimer, &QTimer::timeout, this, &TMainForm::startupTick);
    mStartupTimer->start();
    resize(1200, 850);
    mFormsCreated = true;
}

TMainForm::~TMainForm() {
    qApp->removeEventFilter(this);
    // Take the board windows down while this window is still whole: their destruction signals
    // would otherwise reach a half-destroyed main window.
    mMdi->disconnect(this);
    for (TMDIChild* child : boardWindows())
        child->disconnect(this);
    delete mMdi;
    mMdi = nullptr;
    delete BomWindow;
}

// --- construction ---

void TMainForm::createActions() {
    FileOpenItem = action(this, QStringLiteral("&Open"), QStringLiteral("open a layout"));
    OpenWirItem = action(this, QStringLiteral("Open *.&wir file"));
    OpenWirItem->setVisible(false);
    FileCloseItem = action(this, QStringLiteral("&Close"), QStringLiteral("close the layout"));
    PrinterSetupItem =
        action(this, QStringLiteral("Printer &Setup.."), QStringLiteral("setup printer"));
    PrintViewItem =
        action(this, QStringLiteral("&Print View"), QStringLiteral("print active window"));
    PrintLayerItem = action(this, QStringLiteral("Print Layer"));
    FileExitItem = action(this, QStringLiteral("E&xit"));
    CopyItem = action(this, QStringLiteral("&Copy"), QStringLiteral("Copy To Clipboard"));
    ShowNeutralHeaderItem = action(this, QStringLiteral("Show Neutral File Header"));
    ShowBomHeaderItem = action(this, QStringLiteral("Show BOM Header"));
    CompInfoOnItem = action(this, QStringLiteral("Component info &on"));
    CompInfoOffItem = action(this, QStringLiteral("Component info o&ff"));
    CompInfoMovableItem = action(this, QStringLiteral("Component info movable"));
    ViewBOM1 = action(this, QStringLiteral("View &BOM"));
    MarkPin1Item = action(this, QStringLiteral("Mark Pin 1 (all comp)"));
    SettingsItem = action(this, QStringLiteral("&Settings"));
    SettingsItem->setVisible(false);
    const QStringList zooms = {QStringLiteral("&100%"), QStringLiteral("150%"),
                               QStringLiteral("&200%"), QStringLiteral("250%"),
                               QStringLiteral("&300%")};
    for (int i = 0; i < 5; ++i) {
        ZoomItems[static_cast<std::size_t>(i)] = action(this, zooms[i]);
        const int value = 100 + 50 * i;
        connect(ZoomItems[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, value] { ZoomSpinEdit->setValue(value); });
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
    for (int i = 0; i < 5; ++i) {
        WindowOpenItems[static_cast<std::size_t>(i)] = action(this, rotations[i]);
        const int rotation = i == 0 ? -1 : 90 * (i - 1);
        connect(WindowOpenItems[static_cast<std::size_t>(i)], &QAction::triggered, this,
                [this, rotation] { openWindow(rotation); });
    }
    WindowCloseItem = action(this, QStringLiteral("&Close"));
    Layers1 = action(this, QStringLiteral("Layers-"));
    SpeedpanelItem = action(this, QStringLiteral("&Speedpanel"));
    SpeedpanelItem->setCheckable(true);
    HelpItem = action(this, QStringLiteral("Help"));
    HotkeysItem = action(this, QStringLiteral("Hotkeys"));
    InfoItem = action(this, QStringLiteral("Inf&o"));

    connect(FileOpenItem, &QAction::triggered, this, &TMainForm::FileOpenItemClick);
    connect(FileCloseItem, &QAction::triggered, this, &TMainForm::FileCloseItemClick);
    connect(FileExitItem, &QAction::triggered, this, &QWidget::close);
    connect(CopyItem, &QAction::triggered, this, &TMainForm::copyToClipboard);
    connect(PrinterSetupItem, &QAction::triggered, this, [this] {
        printer().setPageOrientation(QPageLayout::Landscape);
        QPageSetupDialog(&printer(), this).exec();
    });
    connect(PrintViewItem, &QAction::triggered, this, [this] {
        TMDIChild* w = activeBoardWindow();
        if (!w)
            return;
        QPrintDialog dialog(&printer(), this);
        if (dialog.exec() == QDialog::Accepted)
            printView(w, printer());
    });
    connect(PrintLayerItem, &QAction::triggered, this, [this] {
        TMDIChild* w = activeBoardWindow();
        if (!w)
            return;
        QPageSetupDialog(&printer(), this).exec(); // printing follows either way
        printLayer(w, printer());
    });
    connect(ShowNeutralHeaderItem, &QAction::triggered, this,
            [this] { showMessage(mLastChoice.neutralHint()); });
    connect(ShowBomHeaderItem, &QAction::triggered, this, [this] {
        showMessage(mLastChoice.bomHint().isEmpty() ? texts::kNoBomAvailable
                                                    : mLastChoice.bomHint());
    });
    connect(ViewBOM1, &QAction::triggered, this, [this] {
        if (board.ValuesHidden || !BomWindow)
            return;
        BomList->sortItems(0, Qt::AscendingOrder);
        BomWindow->show();
        BomWindow->raise();
    });
    connect(MarkPin1Item, &QAction::triggered, this, &TMainForm::MarkPin1allcomp1Click);
    connect(SettingsItem, &QAction::triggered, this, [this] { OptionsForm->show(); });
    connect(CascadeItem, &QAction::triggered, mMdi, &QMdiArea::cascadeSubWindows);
    connect(TileItem, &QAction::triggered, mMdi, &QMdiArea::tileSubWindows);
    connect(ArrangeItem, &QAction::triggered, this, [this] {
        // Minimised windows in a row along the bottom of the frame.
        int x = 0;
        for (QMdiSubWindow* sub : mMdi->subWindowList())
            if (sub->isMinimized()) {
                sub->move(x, mMdi->viewport()->height() - sub->height());
                x += sub->width();
            }
    });
    connect(MinimizeAllItem, &QAction::triggered, this, [this] {
        const auto subs = mMdi->subWindowList();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            (*it)->showMinimized();
    });
    connect(WindowCloseItem, &QAction::triggered, this, &TMainForm::WindowClose1Click);
    connect(Layers1, &QAction::triggered, this, &TMainForm::toggleLayerPanelMenu);
    connect(SpeedpanelItem, &QAction::toggled, this,
            [this](bool on) { SpeedPanel->setVisible(on); });
    connect(HelpItem, &QAction::triggered, this, &TMainForm::showHelp);
    connect(HotkeysItem, &QAction::triggered, this, [this] { showMessage(texts::kHotkeys); });
    connect(InfoItem, &QAction::triggered, this, &TMainForm::showInfo);
}

void TMainForm::createMenus() {
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->addAction(FileOpenItem);
    file->addAction(OpenWirItem);
    file->addAction(FileCloseItem);
    file->addSeparator();
    file->addAction(PrinterSetupItem);
    file->addAction(PrintViewItem);
    file->addAction(PrintLayerItem);
    file->addSeparator();
    file->addAction(FileExitItem);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->addAction(CopyItem);
    edit->addAction(ShowNeutralHeaderItem);
    edit->addAction(ShowBomHeaderItem);

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->addAction(CompInfoOnItem);
    tools->addAction(CompInfoOffItem);
    tools->addAction(CompInfoMovableItem);
    tools->addAction(ViewBOM1);
    tools->addAction(MarkPin1Item);
    tools->addAction(SettingsItem);

    ZoomMenu = menuBar()->addMenu(QStringLiteral("&Zoom"));
    for (QAction* a : ZoomItems)
        ZoomMenu->addAction(a);
    ZoomMenu->addSeparator();
    ZoomMenu->addAction(ExtendedAreaItem);

    QMenu* window = menuBar()->addMenu(QStringLiteral("&Window"));
    window->addAction(CascadeItem);
    window->addAction(TileItem);
    window->addAction(ArrangeItem);
    window->addAction(MinimizeAllItem);
    WindowOpenMenu = window->addMenu(QStringLiteral("&Open"));
    for (QAction* a : WindowOpenItems)
        WindowOpenMenu->addAction(a);
    window->addAction(WindowCloseItem);

    menuBar()->addAction(Layers1);
    menuBar()->addAction(SpeedpanelItem);

    QMenu* help = menuBar()->addMenu(QStringLiteral("?"));
    help->addAction(HelpItem);
    help->addAction(HotkeysItem);
    help->addAction(InfoItem);
}

void TMainForm::createCommandPanel() {
    SpeedPanel = addToolBar(QStringLiteral("SpeedPanel"));
    SpeedPanel->setObjectName(QStringLiteral("SpeedPanel"));
    SpeedPanel->setMovable(false);
    OpenBtn = new QToolButton(this);
    OpenBtn->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    hinted(OpenBtn, QStringLiteral("open a layout"));
    CopyBtn = new QToolButton(this);
    CopyBtn->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    hinted(CopyBtn, QStringLiteral("copy window to clipboard"));
    SpeedPanel->addWidget(OpenBtn);
    SpeedPanel->addWidget(CopyBtn);
    SpeedPanel->setVisible(false);
    connect(OpenBtn, &QToolButton::clicked, this, &TMainForm::FileOpenItemClick);
    connect(CopyBtn, &QToolButton::clicked, this, &TMainForm::copyToClipboard);

    auto* bar = new QToolBar(QStringLiteral("CommandPanel"), this);
    bar->setObjectName(QStringLiteral("CommandPanelBar"));
    bar->setMovable(false);
    addToolBar(Qt::BottomToolBarArea, bar);
    CommandPanel = new QFrame(bar);
    CommandPanel->setObjectName(QStringLiteral("CommandPanel"));
    mCommandPanelAction = bar->addWidget(CommandPanel);
    auto* rows = new QVBoxLayout(CommandPanel);
    rows->setContentsMargins(2, 2, 2, 2);
    rows->setSpacing(2);
    auto* row = new QHBoxLayout;
    rows->addLayout(row);

    PinsCheckBox = hinted(new QCheckBox(QStringLiteral("Pins"), CommandPanel),
                          QStringLiteral("show pins in active window"));
    PinsCheckBox->setChecked(true);
    PadsCheckBox = hinted(new QCheckBox(QStringLiteral("Pads"), CommandPanel),
                          QStringLiteral("show pads in active window"));
    ViasCheckBox = hinted(new QCheckBox(QStringLiteral("Vias"), CommandPanel),
                          QStringLiteral("show vias in active window"));
    WirCheckBox = hinted(new QCheckBox(QStringLiteral("Wires"), CommandPanel),
                         QStringLiteral("show wiring in active window"));
    WirCheckBox->setChecked(true);
    DesigCheckBox = new QCheckBox(QStringLiteral("Desig"), CommandPanel);
    ValCheckbox = new QCheckBox(QStringLiteral("Values"), CommandPanel);
    ValCheckbox->setEnabled(false);
    FlipCheckBox = new QCheckBox(QStringLiteral("Don't flip last layer"), CommandPanel);
    BWCheckBox = new QCheckBox(QStringLiteral("Black&&White"), CommandPanel);
    ZoomSpinEdit = hinted(new QSpinBox(CommandPanel), QStringLiteral("set zoom - try mouse wheel"));
    ZoomSpinEdit->setRange(100, 600);
    ZoomSpinEdit->setSingleStep(50);
    ZoomSpinEdit->setValue(100);
    ZoomIn = hinted(new QToolButton(CommandPanel), QStringLiteral("try mouse wheel"));
    ZoomIn->setText(QStringLiteral("+"));
    ZoomIn->setCheckable(true);
    ZoomOut = hinted(new QPushButton(QStringLiteral("-"), CommandPanel),
                     QStringLiteral("try mousewheel"));
    RedrawButton = new QPushButton(QStringLiteral("Redraw"), CommandPanel);
    RedrawAllButton = new QPushButton(QStringLiteral("Redraw all"), CommandPanel);
    Layer = hinted(new QPushButton(QStringLiteral("Lay"), CommandPanel),
                   QStringLiteral("try mouse wheel"));
    Layer->setFlat(true);
    LayerSpinEdit =
        hinted(new QSpinBox(CommandPanel),
               QStringLiteral("set layer in active window - try mouse wheel with left ctrl"));
    LayerSpinEdit->setRange(1, 1);
    LayerSpinEdit->setValue(1);
    PinCombo = hinted(new QComboBox(CommandPanel), QStringLiteral("choose pin / part"));
    PinCombo->setEditable(true);
    PinCombo->setInsertPolicy(QComboBox::NoInsert);
    PinCombo->setEditText(QStringLiteral("( Pin / Part Name )"));
    PinCombo->setMinimumContentsLength(14);
    FindButton = new QPushButton(QStringLiteral("Find Pin/Part"), CommandPanel);
    NetCombo = hinted(new QComboBox(CommandPanel), QStringLiteral("choose net"));
    NetCombo->setEditable(true);
    NetCombo->setInsertPolicy(QComboBox::NoInsert);
    NetCombo->setEditText(QStringLiteral("( Net Name )"));
    NetCombo->setMinimumContentsLength(14);
    DrawNetButton = new QToolButton(CommandPanel);
    DrawNetButton->setText(QStringLiteral("Draw Net"));
    DrawNetButton->setCheckable(true);
    EraseOnDraw = new QCheckBox(QStringLiteral("Erase on Draw Net"), CommandPanel);
    EraseOnDraw->setChecked(true);
    ShowMarked = new QCheckBox(QStringLiteral("Show marked thru layers"), CommandPanel);
    lowlight = new QCheckBox(QStringLiteral("lowlight"), CommandPanel);

    // Two rows, so that the bar fits a normal screen: the view toggles and zoom, then find and
    // net drawing.
    for (QWidget* w : std::initializer_list<QWidget*>{
             PinsCheckBox, PadsCheckBox, ViasCheckBox, WirCheckBox, DesigCheckBox, ValCheckbox,
             FlipCheckBox, BWCheckBox, ZoomSpinEdit, ZoomIn, ZoomOut, RedrawButton,
             RedrawAllButton})
        row->addWidget(w);
    row->addStretch();
    auto* second = new QHBoxLayout;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Layer, LayerSpinEdit, PinCombo, FindButton, NetCombo,
                                         DrawNetButton, EraseOnDraw, ShowMarked, lowlight})
        second->addWidget(w);
    second->addStretch();
    rows->addLayout(second);

    connect(PinsCheckBox, &QCheckBox::toggled, this, &TMainForm::pinsChanged);
    connect(PadsCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (TMDIChild* w = activeBoardWindow()) {
            w->ShowPads = on;
            w->redraw();
        }
    });
    connect(ViasCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (TMDIChild* w = activeBoardWindow()) {
            w->ShowVias = on;
            w->redraw();
        }
    });
    connect(WirCheckBox, &QCheckBox::toggled, this, &TMainForm::wiresChanged);
    connect(DesigCheckBox, &QCheckBox::toggled, this, &TMainForm::desigChanged);
    connect(ValCheckbox, &QCheckBox::toggled, this, [this] { redrawActive(); });
    connect(FlipCheckBox, &QCheckBox::toggled, this, &TMainForm::flipChanged);
    connect(BWCheckBox, &QCheckBox::toggled, this, [this](bool on) {
        if (TMDIChild* w = activeBoardWindow()) {
            w->Pcb.BlackWhite = on ? 1 : 0;
            w->redraw();
        }
    });
    connect(ZoomSpinEdit, &QSpinBox::valueChanged, this, &TMainForm::zoomValueChanged);
    connect(ZoomOut, &QPushButton::clicked, this, &TMainForm::ZoomOutClick);
    connect(RedrawButton, &QPushButton::clicked, this, [this] {
        DrawNetButton->setChecked(false);
        redrawActive();
    });
    connect(RedrawAllButton, &QPushButton::clicked, this, [this] {
        DrawNetButton->setChecked(false);
        state.SelectedPin = kNone;
        redrawAll();
    });
    connect(Layer, &QPushButton::clicked, this, &TMainForm::layerLabelClicked);
    connect(LayerSpinEdit, &QSpinBox::valueChanged, this, &TMainForm::layerValueChanged);
}

void TMainForm::createStatusBar() {
    static const int widths[7] = {150, 100, 170, 150, 150, 150, 50};
    static const char* const initial[7] = {"",     "no layer", "Pin (Net)", "nrv no.",
                                           "bez.", "value",    "Koord"};
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromLatin1(initial[i]), this);
        label->setFrameShape(QFrame::Panel);
        label->setFrameShadow(QFrame::Sunken);
        label->setMinimumWidth(widths[i]);
        label->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        StatusPanels[static_cast<std::size_t>(i)] = label;
        statusBar()->addWidget(label, i == 6 ? 1 : 0);
    }
    ProgressPanel = new QProgressBar(this);
    ProgressPanel->setObjectName(QStringLiteral("ProgressPanel"));
    ProgressPanel->setRange(0, 0); // the count of elements is not known ahead
    ProgressPanel->setTextVisible(true);
    ProgressPanel->setMinimumWidth(260);
    ProgressPanel->setVisible(false);
    statusBar()->addPermanentWidget(ProgressPanel);
}

void TMainForm::createLayerPanel() {
    Layerpanel = new QFrame(mMdi);
    Layerpanel->setObjectName(QStringLiteral("Layerpanel"));
    Layerpanel->setFrameShape(QFrame::Box);
    Layerpanel->setAutoFillBackground(true);
    Layerpanel->setStatusTip(QStringLiteral("Double click to change colors"));
    auto* column = new QVBoxLayout(Layerpanel);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("  Additional Layers"), Layerpanel));
    head->addStretch();
    auto* hide = new QPushButton(QStringLiteral("-"), Layerpanel);
    auto* close = new QPushButton(QStringLiteral("X"), Layerpanel);
    hide->setFixedWidth(24);
    close->setFixedWidth(24);
    head->addWidget(hide);
    head->addWidget(close);
    column->addLayout(head);
    LayerCLBox = new QListWidget(Layerpanel);
    LayerCLBox->setObjectName(QStringLiteral("LayerCLBox"));
    LayerCLBox->setStatusTip(QStringLiteral("Double click to change color"));
    column->addWidget(LayerCLBox);
    auto* buttons = new QHBoxLayout;
    AddLayButton = new QPushButton(QStringLiteral("OK"), Layerpanel);
    AddLayButton->setEnabled(false);
    ShowDirectly = new QCheckBox(QStringLiteral("Show directly"), Layerpanel);
    ShowDirectly->setChecked(true);
    auto* selectAll = new QPushButton(QStringLiteral("Select all"), Layerpanel);
    auto* unselectAll = new QPushButton(QStringLiteral("Unselect all"), Layerpanel);
    buttons->addWidget(AddLayButton);
    buttons->addWidget(ShowDirectly);
    column->addLayout(buttons);
    auto* selection = new QHBoxLayout;
    selection->addWidget(selectAll);
    selection->addWidget(unselectAll);
    column->addLayout(selection);
    Layerpanel->setGeometry(8, 8, 270, 330);
    Layerpanel->setVisible(false);

    const auto redrawCommand = [this] {
        DrawNetButton->setChecked(false);
        redrawActive();
    };
    connect(LayerCLBox, &QListWidget::itemChanged, this, [this, redrawCommand](QListWidgetItem*) {
        for (int i = 0; i < LayerCLBox->count(); ++i) {
            const QListWidgetItem* item = LayerCLBox->item(i);
            const Index layer = item->data(Qt::UserRole).toInt();
            if (layer >= 0 && layer < board.LayerList.size())
                board.LayerList[layer].Shown = item->checkState() == Qt::Checked ? 1 : 0;
        }
        if (ShowDirectly->isChecked())
            redrawCommand();
    });
    connect(LayerCLBox, &QListWidget::itemDoubleClicked, this,
            [this, redrawCommand](QListWidgetItem* item) {
                const Index layer = item->data(Qt::UserRole).toInt();
                if (layer < 0 || layer >= board.LayerList.size())
                    return;
                const QColor chosen = QColorDialog::getColor(mLastLayerColor, this);
                if (!chosen.isValid())
                    return;
                mLastLayerColor = chosen;
                board.LayerList[layer].Color = tColorOf(chosen);
                fillLayerPanel();
                if (ShowDirectly->isChecked())
                    redrawCommand();
            });
    connect(ShowDirectly, &QCheckBox::toggled, this,
            [this](bool on) { AddLayButton->setEnabled(!on); });
    connect(AddLayButton, &QPushButton::clicked, this, redrawCommand);
    const auto tickAll = [this](bool on) {
        const bool direct = ShowDirectly->isChecked();
        ShowDirectly->setChecked(false);
        for (int i = 0; i < LayerCLBox->count(); ++i)
            LayerCLBox->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        AddLayButton->click();
        ShowDirectly->setChecked(direct);
    };
    connect(selectAll, &QPushButton::clicked, this, [tickAll] { tickAll(true); });
    connect(unselectAll, &QPushButton::clicked, this, [tickAll] { tickAll(false); });
    connect(hide, &QPushButton::clicked, this, [this, redrawCommand] {
        Layerpanel->setVisible(false);
        redrawCommand();
    });
    connect(close, &QPushButton::clicked, this, [this, redrawCommand] {
        Layerpanel->setVisible(false);
        LayerpanelActive = false;
        Layers1->setText(QStringLiteral("Layers-"));
        redrawCommand();
    });
}

void TMainForm::createBomWindow() {
    BomWindow = new QWidget(nullptr, Qt::Window);
    BomWindow->setWindowTitle(texts::kBomCaption);
    auto* column = new QVBoxLayout(BomWindow);
    BomList = new QTreeWidget(BomWindow);
    BomList->setRootIsDecorated(false);
    BomList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    BomList->setHeaderLabels(bomColumnCaptions());
    column->addWidget(BomList);
    BomWindow->resize(900, 500);
}

// --- start-up and activation ---

void TMainForm::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (mFirstActivation) {
        mFirstActivation = false;
        QTimer::singleShot(0, this, &TMainForm::FormActivate);
    }
}

void TMainForm::FormActivate() {
    if (!mArguments.isEmpty() && (mArguments.first() == QStringLiteral("-r") ||
                                  mArguments.first() == QStringLiteral("-R"))) {
        // File-type registration runs here, without the options window, and ends the program.
        const QString error = OptionsForm->Button1Click();
        if (!error.isEmpty())
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
        QApplication::quit();
        return;
    }
    mUi->information(texts::kConfidentialNotice);
}

void TMainForm::startupTick() {
    if (!mFormsCreated || !mCommandLineFlag)
        return;
    mStartupTimer->stop();
    GlobFileOpen(mArguments.first());
}

bool TMainForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Hints of the control under the pointer go to panel 0, not over the panels.
        setStatusText(0, static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const platform::CtrlSide side = platform::ctrlSideOf(*key);
        if (side == platform::CtrlSide::Left || side == platform::CtrlSide::Unknown)
            mLeftCtrlTracked = event->type() == QEvent::KeyPress;
    }
    return QMainWindow::eventFilter(watched, event);
}

bool TMainForm::leftCtrlDown() const {
    // Without a key event seen (the focus was elsewhere), any Ctrl counts as the left one.
    const bool ctrl = QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
    return platform::leftCtrlDown(mLeftCtrlTracked) || (ctrl && !mLeftCtrlTracked);
}

void TMainForm::closeEvent(QCloseEvent* event) {
    if (BomWindow)
        BomWindow->close();
    QMainWindow::closeEvent(event);
}

// --- board windows ---

QList<TMDIChild*> TMainForm::boardWindows() const {
    QList<TMDIChild*> out;
    for (QMdiSubWindow* sub : mMdi->subWindowList(QMdiArea::CreationOrder))
        if (auto* child = qobject_cast<TMDIChild*>(sub->widget()))
            out << child;
    return out;
}

TMDIChild* TMainForm::activeBoardWindow() const {
    // The current window stays current while a dialog or another program has the focus.
    QMdiSubWindow* sub = mMdi->currentSubWindow();
    if (!sub) {
        const auto subs = mMdi->subWindowList();
        if (subs.size() == 1)
            sub = subs.first();
    }
    return sub ? qobject_cast<TMDIChild*>(sub->widget()) : nullptr;
}

TMDIChild* TMainForm::CreateBoardWindow(const QString& caption) {
    auto* child = new TMDIChild(*this);
    child->setWindowTitle(caption);
    QMdiSubWindow* sub = mMdi->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    connect(child, &QObject::destroyed, this, [this] {
        QTimer::singleShot(0, this, [this] {
            // However the last board window went (menu, its own close button), the board
            // commands go with it.
            if (mMdi && boardWindows().isEmpty()) {
                ShowButtons(false);
                setStatusText(1, texts::kNoLayer);
            }
            UpdateMenuItems();
        });
    });
    sub->resize(600, 400);
    sub->show();
    mMdi->setActiveSubWindow(sub);
    return child;
}

void TMainForm::activated(TMDIChild* w) {
    setTicked(PinsCheckBox, w->ShowPins);
    setTicked(ViasCheckBox, w->ShowVias);
    setTicked(PadsCheckBox, w->ShowPads);
    setTicked(DesigCheckBox, w->Pcb.ShowDesig != 0);
    setTicked(WirCheckBox, w->ShowWires);
    setTicked(BWCheckBox, w->Pcb.BlackWhite != 0);
    setTicked(FlipCheckBox, w->Pcb.NoFlip != 0);
    state.LayerSuppress = true;
    LayerSpinEdit->setValue(w->Pcb.Layer);
    state.LayerSuppress = false;
    state.ZoomSuppress = true;
    ZoomSpinEdit->setValue(roundHalfEven(double(w->Pcb.Zoom) * 100.0));
    state.ZoomSuppress = false;
    setStatusText(1, QStringLiteral("Layer %1 of %2").arg(w->Pcb.Layer).arg(board.LayerCount));
    w->setWindowTitle(QStringLiteral("Layer %1     %2")
                          .arg(w->Pcb.Layer)
                          .arg(QFileInfo(board.NeuFileName).fileName()));
    state.CloseGuard = false;
    mLastActivated = w;
}

// --- loading ---

void TMainForm::FileOpenItemClick() {
    if (!boardWindows().isEmpty()) {
        if (!mUi->confirm(texts::kCloseOldFile))
            return;
        mMdi->closeAllSubWindows();
    }
    GlobFileOpen(mArguments.isEmpty() ? QString() : QFileInfo(mArguments.first()).absolutePath());
}

void TMainForm::prepareForLoad() {
    setViewControlsVisible(false);
    resetLists();
    state.clearPins();
    setViewControlsVisible(true);
    ValCheckbox->setChecked(false);
    ValCheckbox->setEnabled(false);
    WirCheckBox->setChecked(false);
    if (BomWindow)
        BomWindow->hide();
}

void TMainForm::GlobFileOpen(const QString& path) {
    LoadOptions options;
    options.extendedArea = ExtendedAreaItem->isChecked();
    LoadResult result = parvix::GlobFileOpen(board, path, *mUi, loadContext, options);
    mLastChoice = result.choice;
    if (result.outcome == LoadOutcome::Failed) {
        mUi->error(result.error);
        return;
    }
    if (result.outcome != LoadOutcome::Loaded)
        return;

    fillBomWindow(result.bom);
    PinCombo->clear();
    for (const std::string& d : result.bom.designators)
        PinCombo->addItem(toQString(d));
    PinCombo->setEditText(QStringLiteral("( Pin / Part Name )"));
    LayerSpinEdit->setRange(1, std::max(1, board.LayerCount));
    LayerSpinEdit->setSingleStep(std::max(0, board.LayerCount - 1));
    WirCheckBox->setEnabled(board.WiringMatched);
    fillLayerPanel();

    // The two windows: the first made shows the bottom layer, the second, in front, layer 1.
    const QString fileName = QFileInfo(board.NeuFileName).fileName();
    for (const WindowSetup& setup : result.view.Windows) {
        TMDIChild* w = CreateBoardWindow(fileName);
        w->CompInfoPanel->setFixedHeight(result.view.CompInfoPanelHeight);
        w->Pcb.Layer = setup.Layer;
        w->setRotation(setup.Rotation);
        w->setWindowTitle(setup.Caption);
    }
    mMdi->tileSubWindows();
    ShowButtons(true);
    Layerpanel->setVisible(true);
    Layerpanel->raise();
    LayerpanelActive = true;
    Layers1->setText(QStringLiteral("Layers+"));

    // The command bar follows the front window; its caption is then the redraw's, with the
    // bill of materials named.
    if (TMDIChild* w = activeBoardWindow())
        activated(w);
    for (TMDIChild* w : boardWindows()) {
        w->ShowWires = false;
        w->Zoom(1.0f);
    }
    mCommandLineFlag = false;
}

void TMainForm::FileCloseItemClick() {
    setViewControlsVisible(false);
    if (!boardWindows().isEmpty())
        mMdi->closeAllSubWindows();
    state.CloseGuard = true;
    board.reset();
    resetLists();
    state.clearPins();
    setStatusText(1, texts::kNoLayer);
    if (BomWindow)
        BomWindow->hide();
    ShowButtons(false);
    UpdateMenuItems();
}

void TMainForm::resetLists() {
    if (BomList)
        BomList->clear();
    LayerCLBox->clear();
    NetCombo->clear();
    NetCombo->setEditText(QStringLiteral("( Net Name )"));
    PinCombo->clear();
    PinCombo->setEditText(QStringLiteral("( Pin / Part Name )"));
}

bool TMainForm::viewControlsVisible() const {
    return mCommandPanelAction->isVisible();
}

void TMainForm::setViewControlsVisible(bool visible) {
    mCommandPanelAction->setVisible(visible);
}

void TMainForm::fillLayerPanel() {
    const QSignalBlocker block(LayerCLBox);
    LayerCLBox->clear();
    for (const LayerPanelItem& entry : board.LayerPanel) {
        auto* item = new QListWidgetItem(toQString(entry.Text), LayerCLBox);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        const TLayerInfo& info = board.LayerList[entry.Layer];
        item->setCheckState(info.Shown ? Qt::Checked : Qt::Unchecked);
        item->setData(Qt::UserRole, entry.Layer);
        QPixmap swatch(10, 10);
        swatch.fill(qColorOf(info.Color));
        item->setIcon(QIcon(swatch));
    }
}

void TMainForm::fillBomWindow(const BomResult& bom) {
    if (!BomList)
        return;
    BomList->clear();
    for (const BomRow& row : bom.rows) {
        QStringList cells{row.caption};
        cells << row.subItems;
        new QTreeWidgetItem(BomList, cells);
    }
}

// --- commands ---

void TMainForm::ShowButtons(bool on) {
    for (QWidget* w : std::initializer_list<QWidget*>{LayerSpinEdit, RedrawButton, RedrawAllButton,
                                                      ZoomSpinEdit, ZoomIn, ZoomOut, DrawNetButton,
                                                      FindButton, PinCombo, NetCombo})
        w->setEnabled(on);
    for (QAction* a : {PrintViewItem, CompInfoOnItem, CompInfoOffItem, CompInfoMovableItem,
                       WindowCloseItem, OpenWirItem})
        a->setEnabled(on);
    ZoomMenu->setEnabled(on);
    WindowOpenMenu->setEnabled(on);
    if (!on)
        WirCheckBox->setEnabled(false);
}

void TMainForm::UpdateMenuItems() {
    const bool any = !mMdi->subWindowList().isEmpty();
    for (QAction* a :
         {FileCloseItem, CopyItem, CascadeItem, TileItem, ArrangeItem, MinimizeAllItem})
        a->setEnabled(any);
    CopyBtn->setEnabled(any);
}

void TMainForm::redrawActive() {
    if (TMDIChild* w = activeBoardWindow())
        w->redraw();
}

void TMainForm::redrawAll() {
    for (TMDIChild* w : boardWindows())
        w->redraw();
}

DrawOptions TMainForm::drawOptions(const TMDIChild& window) {
    DrawOptions o;
    o.ShowPins = window.ShowPins;
    o.ShowVias = window.ShowVias;
    o.ShowPads = window.ShowPads;
    o.ShowWires = window.ShowWires;
    o.WiresTicked = WirCheckBox->isChecked();
    o.LayerPanelActive = LayerpanelActive;
    o.DrawNetDown = DrawNetButton->isChecked();
    o.Lowlight = lowlight->isChecked();
    o.ValuesTicked = ValCheckbox->isChecked();
    o.FoundPart = &state.FoundPart;
    return o;
}

void TMainForm::pinsChanged(bool on) {
    PadsCheckBox->setEnabled(on);
    TMDIChild* w = activeBoardWindow();
    if (!on)
        PadsCheckBox->setChecked(false);
    if (!w)
        return;
    w->ShowPins = on;
    if (!on)
        w->ShowPads = false;
    w->redraw();
}

void TMainForm::desigChanged(bool on) {
    const bool valuesAllowed = on && !board.ValuesHidden;
    ValCheckbox->setEnabled(valuesAllowed);
    if (!valuesAllowed)
        ValCheckbox->setChecked(false);
    if (TMDIChild* w = activeBoardWindow()) {
        w->Pcb.ShowDesig = on ? 1 : 0;
        w->redraw();
    }
}

void TMainForm::wiresChanged(bool on) {
    LayerSpinEdit->setSingleStep(on ? 1 : std::max(0, LayerSpinEdit->maximum() - 1));
    if (TMDIChild* w = activeBoardWindow()) {
        w->ShowWires = on;
        w->redraw();
    }
}

void TMainForm::flipChanged(bool on) {
    QPalette palette = FlipCheckBox->palette();
    palette.setColor(QPalette::WindowText, on ? Qt::red : Qt::black);
    FlipCheckBox->setPalette(palette);
    if (TMDIChild* w = activeBoardWindow()) {
        w->Pcb.NoFlip = on ? 1 : 0;
        if (w->Pcb.Layer == board.LayerCount)
            w->redraw();
    }
}

void TMainForm::zoomValueChanged(int value) {
    TMDIChild* w = activeBoardWindow();
    if (!w || state.ZoomSuppress || value < 10)
        return;
    w->Zoom(float(value) / 100.0f);
}

void TMainForm::ZoomOutClick() {
    TMDIChild* w = activeBoardWindow();
    if (!w || ZoomSpinEdit->value() - 50 < 100)
        return;
    const int hpos = w->scrollX();
    const int vpos = w->scrollY();
    const QSize visible = w->visibleSize();
    const double W = visible.width();
    const double H = visible.height();
    w->scrollTo(0, 0);
    state.ZoomDone = false;
    ZoomSpinEdit->setValue(ZoomSpinEdit->value() - 50);
    const double newValue = ZoomSpinEdit->value();
    const double f = newValue / (newValue + 50.0);
    int sx = std::max(0, roundHalfEven(f * (W / 2 + hpos) - W / 2));
    int sy = std::max(0, roundHalfEven(f * (H / 2 + vpos) - H / 2));
    const QSize surface = w->Pcb1->size();
    const QWidget* outer = w->parentWidget() ? w->parentWidget() : w; // with frame and title
    if (sx + outer->width() > surface.width())
        sx = surface.width() - outer->width();
    if (sy + outer->height() > surface.height())
        sy = surface.height() - outer->height();
    w->scrollTo(std::max(0, sx), std::max(0, sy));
}

void TMainForm::openWindow(int rotation) {
    if (board.BoardOutline.empty())
        return;
    TMDIChild* w = CreateBoardWindow(QFileInfo(board.NeuFileName).fileName());
    w->Pcb.Layer = 1;
    w->setRotation(rotation < 0 ? OptimalRotation(board) : rotation);
    setWindowTitle(QStringLiteral("Layer 1 - ") + board.NeuFileName + QStringLiteral("   ") +
                   board.BomFileName);
    w->Zoom(1.0f);
    ShowButtons(true);
    OpenWirItem->setEnabled(!WirCheckBox->isEnabled());
    setStatusText(1, QStringLiteral("Layer 1 of %1").arg(board.LayerCount));
}

void TMainForm::WindowClose1Click() {
    const auto n = mMdi->subWindowList().size();
    if (n == 0)
        return;
    if (QMdiSubWindow* sub = mMdi->activeSubWindow())
        sub->close();
    if (n == 1) {
        ShowButtons(false);
        setStatusText(1, texts::kNoLayer);
    }
}

void TMainForm::MarkPin1allcomp1Click() {
    const auto isFirstPin = [](const std::string& name) {
        const auto one = name.find("-1");
        if (one != std::string::npos && one + 2 == name.size())
            return true;
        const auto a1 = name.find("-A1");
        return a1 != std::string::npos && a1 + 3 == name.size();
    };
    const auto windows = boardWindows();
    for (TMDIChild* w : windows)
        w->paintOver([&](BoardPainter& painter) {
            board.forEachPin([&](const TPinPoint& pin) {
                if (pin.FirstLayer == w->Pcb.Layer && isFirstPin(pin.PinName))
                    painter.DrawPinMark(pin, 4);
            });
        });
}

void TMainForm::layerValueChanged(int value) {
    TMDIChild* w = activeBoardWindow();
    if (!w)
        return;
    w->Pcb.Layer = value;
    const QString name = value >= 1 && value <= board.LayerNameList.size()
                             ? toQString(board.LayerNameList[value - 1])
                             : QString();
    setStatusText(1,
                  QStringLiteral("Layer %1 of %2 %3").arg(value).arg(board.LayerCount).arg(name));
    if (state.LayerSuppress)
        return;
    w->redraw();
}

void TMainForm::layerLabelClicked() {
    LayerSpinEdit->setValue(LayerSpinEdit->value() >= 2 ? 1 : LayerSpinEdit->maximum());
}

void TMainForm::stepLayer(int delta) {
    LayerSpinEdit->setValue(LayerSpinEdit->value() + delta);
}

void TMainForm::toggleLayerPanelMenu() {
    const bool show = !Layerpanel->isVisible();
    Layerpanel->setVisible(show);
    if (show) {
        LayerpanelActive = true;
        Layers1->setText(QStringLiteral("Layers+"));
        Layerpanel->raise();
    }
    DrawNetButton->setChecked(false);
    redrawActive();
}

void TMainForm::setStatusText(int panel, const QString& text) {
    StatusPanels[static_cast<std::size_t>(panel)]->setText(text);
}

QString TMainForm::statusText(int panel) const {
    return StatusPanels[static_cast<std::size_t>(panel)]->text();
}

void TMainForm::showMessage(const QString& text) {
    mUi->information(text);
}

void TMainForm::showHelp() {
    auto* help = new QDialog(this);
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

void TMainForm::showInfo() {
    QMessageBox box(this);
    box.setWindowTitle(texts::kInfoCaption);
    box.setText(QStringLiteral("%1 %2\nPrinted-circuit-board layout viewer")
                    .arg(texts::kProgramName, texts::kVersion));
    box.exec();
}

QPrinter& TMainForm::printer() {
    if (!mPrinter)
        mPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *mPrinter;
}

void TMainForm::printLayer(TMDIChild* w, QPrinter& target) {
    QPainter painter;
    if (!painter.begin(&target)) {
        mUi->error(QStringLiteral("The printer could not be started."));
        return;
    }
    // A copy of the window's view, fitted to the page: the window's own picture stays as it is.
    TPcb page = w->Pcb;
    page.Printing = 1;
    const QRect area = painter.viewport();
    SetViewBounds(page, board);
    FitScale(page, area.size());
    page.Width = area.width();
    page.Height = area.height();
    w->setWindowTitle(w->redrawCaption());
    const DrawOptions options = drawOptions(*w);
    BoardPainter(painter, board, page, options).redraw();
    painter.end();
}

void TMainForm::printView(TMDIChild* w, QPrinter& target) {
    const bool panelShown = w->CompInfoPanel->isVisible();
    w->CompInfoPanel->hide();
    const QPixmap shot = w->grab();
    w->CompInfoPanel->setVisible(panelShown);
    QPainter painter;
    if (!painter.begin(&target)) {
        mUi->error(QStringLiteral("The printer could not be started."));
        return;
    }
    const QRect area = painter.viewport();
    const QSize fitted = shot.size().scaled(area.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(area.topLeft(), fitted), shot);
    painter.end();
}

void TMainForm::copyToClipboard() {
    TMDIChild* w = activeBoardWindow();
    if (!w)
        return;
    QApplication::clipboard()->setImage(w->Pcb1->image());
    mUi->information(QStringLiteral("Layer %1 copied to clipboard.").arg(w->Pcb.Layer));
}

} // namespace parvix
