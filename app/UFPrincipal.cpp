// The main window's frame: its layout, menu, status bar, panel toggles, start-up and
// shut-down, and what the parts ask of the window. The window is built in code; every
// control carries its member's name as objectName so tests and accessibility tools find
// it.
#include "app/UFPrincipal.h"

#include "app/ParteBase.h"
#include "app/ParteDatos.h"
#include "app/ParteEstructura.h"
#include "app/ParteRegistro.h"
#include "app/ParteSQL.h"
#include "app/ParteTablas.h"
#include "common/Estructura.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "printing/PrinterObj.h"
#include "widgets/ColoresFijos.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/Glifos.h"
#include "widgets/Paneles.h"
#include "widgets/Prompts.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The product logo: the program's icon and its name.
class Logo : public QWidget {
public:
    explicit Logo(QWidget *parent) : QWidget(parent) { setFixedHeight(72); }

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter p(this);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        static const QImage icono = ImagenPng(QStringLiteral(":/tarnwick/tarnwick64.png"));
        p.drawImage(QRect(16, 4, 64, 64), icono);
        QFont f = font();
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        // The logo's colours on the start box, or their like on a dark palette.
        p.setPen(ColorFijo(QColor(0x1f, 0x3f, 0x73), palette(), QPalette::Window, QPalette::WindowText));
        p.drawText(QRect(92, 4, width() - 92, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnwick"));
        QFont s = font();
        s.setPixelSize(12);
        p.setFont(s);
        p.setPen(ColorFijo(QColor(0x50, 0x50, 0x50), palette(), QPalette::Window, QPalette::WindowText));
        p.drawText(QRect(94, 42, width() - 94, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("SQLite 3 database manager"));
    }
};

const char *const kMisc = "Misc";

} // namespace

// A command line of file names only.
static LineaComandos soloArchivos(const QStringList &args) {
    LineaComandos l;
    l.archivos = args;
    return l;
}

// Resources live in a static library; their registration must be asked for by name.
static void registrarRecursos() { Q_INIT_RESOURCE(tarnwick); }

QIcon TFPrincipal::IconoPrograma() {
    registrarRecursos();
    // The drawing scales to any size where Qt reads SVG; the pictures serve everywhere
    // else. Decoding them waits until the window system first asks for the icon.
    return IconoAlPintar([] {
        QIcon icono;
        if (QImageReader::supportedImageFormats().contains("svg"))
            icono.addFile(QStringLiteral(":/tarnwick/tarnwick.svg"));
        for (const char *png : {":/tarnwick/tarnwick64.png", ":/tarnwick/tarnwick256.png"})
            icono.addPixmap(QPixmap::fromImage(ImagenPng(QString::fromLatin1(png))));
        return icono;
    });
}

TFPrincipal::TFPrincipal(const QStringList &args, QWidget *parent) : TFPrincipal(soloArchivos(args), parent) {}

TFPrincipal::TFPrincipal(const LineaComandos &linea, QWidget *parent) : QMainWindow(parent) {
    soloLecturaInicio_ = linea.soloLectura;
    sqlPendiente_ = linea.archivoSQL;
    const QStringList &args = linea.archivos;
    registrarRecursos();
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QStringLiteral("Tarnwick"));
    // Every window of the program, dialogs included, shows the program's icon.
    QApplication::setWindowIcon(IconoPrograma());
    QApplication::setFont(fuenteVentana());
    setFont(fuenteVentana());
    setMinimumSize(640, 505);
    resize(669, 566);
    if (QScreen *s = screen()) {
        const QRect g = s->availableGeometry();
        move(g.center() - QPoint(669 / 2, 566 / 2));
    }

    LConn.afterConnect = [this] { LConnAfterConnect(); };
    LConn.beforeDisconnect = [this] { LConnBeforeDisconnect(); };
    LConn.afterDisconnect = [this] { LConnAfterDisconnect(); };

    construirMenu();
    auto *central = nombrar(new QWidget(this), "ClientArea");
    auto *lay = new QVBoxLayout(central);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    setCentralWidget(central);
    construirInicio();
    // Filled when the work area is built (AsegurarAreaTrabajo).
    PanelGlobal = nombrar(new QWidget(this), "PanelGlobal");
    lay->addWidget(PanelGlobalMenu);
    lay->addWidget(PanelGlobal);
    construirBarraEstado();
    configurarImpresora();

    FormCreate(args);
}

TFPrincipal::~TFPrincipal() {
    // Teardown goes in a fixed order: the widgets point at the data sets and their models,
    // and the data sets' handlers point back at the widgets. Left to C++, the members
    // (models, data sets, connection) would go before the child widgets that use them.
    //
    // The connection's hooks would record the database in the recent list: a window that
    // goes without its own close writes nothing.
    LConn.afterConnect = nullptr;
    LConn.beforeDisconnect = nullptr;
    LConn.afterDisconnect = nullptr;
    // The data sets close while every view of them still exists, through their own
    // handlers (a change being made in the grid is dropped, as on any close).
    LTable1.close();
    LQuerySQL.close();
    LQueryEjecutador1.close();
    // Then the widgets that show them: the grids, their editors, the navigator and the
    // lists all live in the work area; the parts go after their widgets (the grids'
    // models with them).
    delete PanelGlobal;
    PanelGlobal = nullptr;
    partes_.clear();
    registro_.reset();
    sql_.reset();
    datos_.reset();
    estructura_.reset();
    base_.reset();
    tablas_.reset();
    // The members go last, in reverse order: the data set, the queries and the
    // connection.
}

// ---- Building the window ------------------------------------------------------------

void TFPrincipal::construirMenu() {
    QMenuBar *mb = menuBar();
    mb->setObjectName(QStringLiteral("MainMenu1"));
    const auto accion = accionComando;
    // Every item has its Alt+letter; the commonest have the keys every desktop program
    // gives them.
    QMenu *file = mb->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("File1"));
    NewDatabase1 = accion(file, QStringLiteral("&New Database"), "NewDatabase1", [this] { CrearBase(); });
    NewDatabase1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_N));
    file->addSeparator();
    Open1 = accion(file, QStringLiteral("&Open..."), "Open1", [this] { AbrirDialogoBase(); });
    Open1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    OpenReadOnly1 = accion(file, QStringLiteral("Open &Read-Only..."), "OpenReadOnly1", [this] { AbrirDialogoBase(true); });
    OpenReadOnly1->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    Reopen1 = file->addMenu(QStringLiteral("Reo&pen"));
    Reopen1->setObjectName(QStringLiteral("Reopen1"));
    Reopen1->setToolTipsVisible(true);
    Close1 = accion(file, QStringLiteral("&Close"), "Close1", [this] { CerrarBase(); });
    Close1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    file->addSeparator();
    Export1 = accion(file, QStringLiteral("&Export"), "Export1", [this] { Export1Click(); });
    ImportCSV1 = accion(file, QStringLiteral("&Import CSV..."), "ImportCSV1", [this] { ImportCSV1Click(); });
    ExportCSV1 = accion(file, QStringLiteral("Export CS&V..."), "ExportCSV1", [this] { ExportCSV1Click(); });
    // The CSV commands need an open database, and an import one it may change.
    connect(file, &QMenu::aboutToShow, this, [this] {
        ImportCSV1->setEnabled(LConn.connected() && !LConn.readOnlyFile());
        ExportCSV1->setEnabled(LConn.connected());
    });
    file->addSeparator();
    Exit1 = accion(file, QStringLiteral("E&xit"), "Exit1", [this] { close(); });
    Exit1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    QMenu *view = mb->addMenu(QStringLiteral("&View"));
    view->setObjectName(QStringLiteral("View1"));
    // Hiding a panel with no database open still holds for the next one: the work area
    // is built to keep it.
    TableList1 = accion(view, QStringLiteral("&Table List"), "TableList1", [this] {
        AsegurarAreaTrabajo();
        alternar(Splitter3, tablas_->widget());
    });
    TableList1->setShortcut(QKeySequence(Qt::Key_F11));
    SQLQueryPanel1 = accion(view, QStringLiteral("&SQL Query Panel"), "SQLQueryPanel1", [this] {
        AsegurarAreaTrabajo();
        alternar(sql_->widget(), Splitter1);
    });
    SQLQueryPanel1->setShortcut(QKeySequence(Qt::Key_F10));

    QMenu *help = mb->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("Help1"));
    KeyboardShortcuts1 = accion(help, QStringLiteral("&Keyboard Shortcuts"), "KeyboardShortcuts1",
                                [this] { KeyboardShortcuts1Click(); });
    help->addSeparator();
    Associatefileextensions1 = accion(help, QStringLiteral("&Associate file extensions"), "Associatefileextensions1",
                                      [this] { Associatefileextensions1Click(); });
    help->addSeparator();
    Checkforanewversion1 = accion(help, QStringLiteral("Check for a &new version"), "Checkforanewversion1",
                                  [this] { Checkforanewversion1Click(); });
    help->addSeparator();
    About1 = accion(help, QStringLiteral("A&bout"), "About1", [this] { About1Click(); });

    // F6 and Shift+F6 are no menu item: the window holds them.
    SiguienteRegion1 = nombrar(new QAction(QStringLiteral("Next panel"), this), "SiguienteRegion1");
    SiguienteRegion1->setShortcut(QKeySequence(Qt::Key_F6));
    connect(SiguienteRegion1, &QAction::triggered, this, comando([this] { MoverFocoRegion(1); }));
    RegionAnterior1 = nombrar(new QAction(QStringLiteral("Previous panel"), this), "RegionAnterior1");
    RegionAnterior1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F6));
    connect(RegionAnterior1, &QAction::triggered, this, comando([this] { MoverFocoRegion(-1); }));
    addActions({SiguienteRegion1, RegionAnterior1});
}

void TFPrincipal::construirInicio() {
    PanelGlobalMenu = nombrar(new QWidget(this), "PanelGlobalMenu");
    PanelGlobalMenu->installEventFilter(this);

    PanelGlobalOpciones = nombrar(new QFrame(PanelGlobalMenu), "PanelGlobalOpciones");
    auto *box = static_cast<QFrame *>(PanelGlobalOpciones);
    box->setFrameShape(QFrame::Box);
    box->setLineWidth(1);
    box->setAutoFillBackground(true);
    // A white box, or the palette's base colour on a dark one (its labels keep the
    // palette's text colour either way).
    SeguirPaleta(box, [box] {
        QPalette pal;
        pal.setColor(QPalette::Window, ColorFijo(Qt::white, QApplication::palette(box)));
        box->setPalette(pal);
    });
    box->setGeometry(0, 48, 449, 257);

    auto *v = new QVBoxLayout(box);
    v->setContentsMargins(12, 12, 12, 12);
    v->addWidget(new Logo(box));

    PanelBotonesInicio = nombrar(new QWidget(box), "PanelBotonesInicio");
    auto *g = new QGridLayout(PanelBotonesInicio);
    g->setContentsMargins(24, 8, 24, 8);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(10);
    BCrearNuevaBase = boton(QStringLiteral("Create"), "BCrearNuevaBase", PanelBotonesInicio);
    BAbrirBaseExistente = boton(QStringLiteral("Open"), "BAbrirBaseExistente", PanelBotonesInicio);
    BAbrirUltimaBaseAbierta = boton(QStringLiteral("Reopen Last"), "BAbrirUltimaBaseAbierta", PanelBotonesInicio);
    for (QPushButton *b : {BCrearNuevaBase, BAbrirBaseExistente, BAbrirUltimaBaseAbierta})
        b->setFixedSize(100, 26);
    LabelUltimaBaseAbierta = nombrar(new QLabel(PanelBotonesInicio), "LabelUltimaBaseAbierta");
    LabelUltimaBaseAbierta->setTextFormat(Qt::PlainText);
    g->addWidget(BCrearNuevaBase, 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Create New Database..."), PanelBotonesInicio), 0, 1);
    g->addWidget(BAbrirBaseExistente, 1, 0);
    g->addWidget(new QLabel(QStringLiteral("Open an existing database..."), PanelBotonesInicio), 1, 1);
    g->addWidget(BAbrirUltimaBaseAbierta, 2, 0);
    g->addWidget(LabelUltimaBaseAbierta, 2, 1);
    g->setColumnStretch(1, 1);
    v->addWidget(PanelBotonesInicio);
    v->addStretch(1);

    connect(BCrearNuevaBase, &QPushButton::clicked, this, comando([this] { CrearBase(); }));
    connect(BAbrirBaseExistente, &QPushButton::clicked, this, comando([this] { AbrirDialogoBase(); }));
    connect(BAbrirUltimaBaseAbierta, &QPushButton::clicked, this,
            comando([this] {
                const QString ultima = UltimaBaseAbierta();
                AbrirArchivoBase(ultima, ListaRecientes::GuardadaSoloLectura(Config, ultima));
            }));
}

void TFPrincipal::AsegurarAreaTrabajo() {
    if (!areaTrabajoConstruida())
        construirAreaTrabajo();
}

void TFPrincipal::construirAreaTrabajo() {
    MarcoVentana &marco = *this;
    const ComponentesVentana c{LConn, LQueryEjecutador1, LQuerySQL, LTable1, TablaActual, ListaIndices, Esquema};
    tablas_ = std::make_unique<ParteTablas>(marco, c);
    base_ = std::make_unique<ParteBase>(marco, c);
    estructura_ = std::make_unique<ParteEstructura>(marco, c);
    datos_ = std::make_unique<ParteDatos>(marco, c);
    sql_ = std::make_unique<ParteSQL>(marco, c);
    registro_ = std::make_unique<ParteRegistro>(marco, c);
    // On a connect the " Table Information " labels are blanked and the "Database" tab
    // read before the editor is cleared and the lists are read.
    partes_ = {estructura_.get(), base_.get(), sql_.get(), datos_.get(), tablas_.get(), registro_.get()};

    auto *v = new QVBoxLayout(PanelGlobal);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *arriba = new QWidget(PanelGlobal);
    auto *h = new QHBoxLayout(arriba);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(tablas_->widget());
    Splitter3 = nombrar(new PanelSplitter(Qt::Vertical, tablas_->widget(), true, 60, 200, arriba), "Splitter3");
    h->addWidget(Splitter3);

    PageControl1 = nombrar(new QTabWidget(arriba), "PageControl1");
    ParteVentana *const conPestanas[] = {base_.get(), estructura_.get(), datos_.get(), sql_.get(), registro_.get()};
    for (ParteVentana *parte : conPestanas)
        for (const PaginaParte &p : parte->paginas())
            PageControl1->addTab(p.pagina, p.titulo);
    h->addWidget(PageControl1, 1);
    v->addWidget(arriba, 1);

    Splitter1 = nombrar(new PanelSplitter(Qt::Horizontal, sql_->widget(), false, 60, 120, PanelGlobal), "Splitter1");
    v->addWidget(Splitter1);
    v->addWidget(sql_->widget());
    for (ParteVentana *parte : partes_)
        addActions(parte->acciones());
    for (ParteVentana *parte : partes_)
        for (QWidget *w : parte->widgetsEstado())
            statusBar()->addPermanentWidget(w);
    if (ajustesLeidos_)
        aplicarAjustesPartes();
}

void TFPrincipal::construirBarraEstado() {
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar1"));
    sb->setSizeGripEnabled(true);
    const int anchos[3] = {125, 350, 50};
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(sb);
        l->setObjectName(QStringLiteral("StatusBar1Panel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        if (i < 2)
            l->setFixedWidth(anchos[i]);
        else
            l->setMinimumWidth(anchos[i]);
        sb->addWidget(l, i == 2 ? 1 : 0);
        panelesEstado_[i] = l;
    }
}

// ---- Status bar and toggles ---------------------------------------------------------

QString TFPrincipal::textoEstado(int panel) const { return panelesEstado_[panel]->text(); }

void TFPrincipal::ponerEstado(int panel, const QString &text) {
    panelesEstado_[panel]->setText(text);
    panelesEstado_[panel]->setToolTip(text);
}

void TFPrincipal::MoverFocoRegion(int paso) {
    // The start panel's three buttons take Tab alone.
    if (!PanelGlobal->isVisibleTo(this))
        return;
    struct Region {
        QWidget *zona;
        QWidget *destino;
    };
    QVector<Region> regiones;
    // A work area on show is built.
    if (tablas().widget()->isVisibleTo(this))
        regiones.append(Region{tablas().widget(), tablas().LBTablas});
    // The tab bar itself: the arrows then choose the tab, Tab goes into it.
    regiones.append(Region{PageControl1, PageControl1->tabBar()});
    if (sql().widget()->isVisibleTo(this))
        regiones.append(Region{sql().widget(), sql().MemoSQL});
    const QWidget *foco = QApplication::focusWidget();
    int actual = -1;
    for (int i = 0; i < regiones.size(); ++i)
        if (foco && (foco == regiones.at(i).zona || regiones.at(i).zona->isAncestorOf(foco)))
            actual = i;
    const int n = int(regiones.size());
    const int siguiente = actual < 0 ? (paso > 0 ? 0 : n - 1) : (actual + paso + n) % n;
    regiones.at(siguiente).destino->setFocus(paso > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

void TFPrincipal::alternar(QWidget *a, QWidget *b) {
    a->setVisible(a->isHidden());
    b->setVisible(b->isHidden());
}

void TFPrincipal::OcultarPanelSQL() {
    AsegurarAreaTrabajo();
    Splitter1->hide();
    sql_->widget()->hide();
}

void TFPrincipal::OcultarListaTablas() {
    AsegurarAreaTrabajo();
    tablas_->widget()->hide();
    Splitter3->hide();
}

bool TFPrincipal::eventFilter(QObject *o, QEvent *e) {
    if (o == PanelGlobalMenu && e->type() == QEvent::Resize)
        PanelGlobalMenuResize();
    return QMainWindow::eventFilter(o, e);
}

void TFPrincipal::PanelGlobalMenuResize() {
    PanelGlobalOpciones->move(width() / 2 - PanelGlobalOpciones->width() / 2, PanelGlobalOpciones->y());
}

// ---- Start-up and shut-down -----------------------------------------------------------

void TFPrincipal::FormCreate(const QStringList &args) {
    // Relative names resolve against the program directory from here on.
    QDir::setCurrent(DirectorioAplicacion());
    Config.cargar(DirectorioConfiguracion() + QStringLiteral("tarnwick.ini"));
    ListaIndices.clear();
    JvMRUManager1.cargar(Config);
    ReconstruirMenuReabrir();
    historialInicio_ = ParteSQL::LeerHistorialInicio();
    ponerEstado(1, QStringLiteral("Disconected"));
    PanelGlobal->hide();
    PanelGlobalMenu->show();
    ActualizarUltimaBase();
    ajustesLeidos_ = true;
    if (areaTrabajoConstruida())
        aplicarAjustesPartes();
    // A database named here builds the work area as it opens.
    AbrirArchivoParametro(args);
}

void TFPrincipal::aplicarAjustesPartes() {
    sql_->PonerHistorial(historialInicio_);
    PageControl1->setCurrentWidget(base_->widget());
    sql_->widget()->setVisible(Config.leerBool(QString::fromLatin1(kMisc), QStringLiteral("ShowSQLPanel"), true));
    Splitter1->setVisible(!sql_->widget()->isHidden());
    for (ParteVentana *parte : partes_)
        parte->leerAjustes(Config);
}

void TFPrincipal::AbrirArchivoParametro(const QStringList &args) {
    for (const QString &a : args) {
        if (!a.isEmpty() && QFileInfo(a).isFile()) {
            AbrirArchivoBase(a, soloLecturaInicio_);
            return;
        }
    }
}

bool TFPrincipal::ConfirmarSalida() {
    return prompts().confirmar(QStringLiteral("Do you really want to close the application?"));
}

bool TFPrincipal::FormClose() {
    if (!ConfirmarSalida() || !PrepararCierre())
        return false;
    const QString panelSQL = QStringLiteral("ShowSQLPanel");
    if (areaTrabajoConstruida()) {
        sql_->GuardarHistorialSalida();
        QCoreApplication::processEvents();
        Config.escribirBool(QString::fromLatin1(kMisc), panelSQL, !sql_->widget()->isHidden());
        // ShowSQLHistory, then MaxRecords.
        for (ParteVentana *parte : partes_)
            parte->guardarAjustes(Config);
    } else {
        // No part was built this run: what they would have written goes back as it was
        // read, the same keys in the same order, so the file is the same either way.
        ParteSQL::GuardarHistorialSalida(historialInicio_);
        QCoreApplication::processEvents();
        Config.escribirBool(QString::fromLatin1(kMisc), panelSQL, Config.leerBool(QString::fromLatin1(kMisc), panelSQL, true));
        ParteSQL::guardarAjustesLeidos(Config);
        ParteDatos::guardarAjustesLeidos(Config);
    }
    // Closing stores the recent list.
    LConn.disconnect();
    ListaIndices.clear();
    try {
        Config.guardar();
    } catch (const AppError &e) {
        // The window closes anyway; say why the settings were not kept.
        reportarError(e.texto());
    }
    return true;
}

void TFPrincipal::closeEvent(QCloseEvent *e) {
    bool cerrar = false;
    ejecutarComando([&] { cerrar = FormClose(); });
    if (cerrar)
        e->accept();
    else
        e->ignore();
}

// ---- Recent databases ---------------------------------------------------------------

QString TFPrincipal::UltimaBaseAbierta() const {
    return Config.leerTexto(QStringLiteral("MRU"), QStringLiteral("Item_0"));
}

void TFPrincipal::ActualizarUltimaBase() {
    const QString ultima = UltimaBaseAbierta();
    LabelUltimaBaseAbierta->setText(QFileInfo(ultima).fileName());
    LabelUltimaBaseAbierta->setToolTip(ultima);
    BAbrirUltimaBaseAbierta->setEnabled(!ultima.isEmpty());
}

void TFPrincipal::ReconstruirMenuReabrir() {
    Reopen1->clear();
    const QStringList &items = JvMRUManager1.items();
    for (int i = 0; i < items.size(); ++i) {
        QAction *a = Reopen1->addAction(QLatin1Char('&') + QString::number(i + 1) + QLatin1Char('\t') + items.at(i));
        a->setObjectName(QStringLiteral("Reopen_%1").arg(i));
        // An entry last opened read-only opens read-only again, and shows it.
        if (JvMRUManager1.soloLectura(i)) {
            a->setIcon(iconoCandado(palette()));
            a->setToolTip(QStringLiteral("Opens read-only"));
            a->setStatusTip(a->toolTip());
        }
        connect(a, &QAction::triggered, this, comando([this, i] { AbrirReciente(i); }));
    }
    Reopen1->setEnabled(!items.isEmpty());
    Reopen1->menuAction()->setEnabled(!items.isEmpty());
}

void TFPrincipal::AbrirReciente(int indice) {
    const QStringList items = JvMRUManager1.items();
    if (indice < 0 || indice >= items.size())
        return;
    const QString path = items.at(indice);
    const bool abierta = AbrirArchivoBase(path, JvMRUManager1.soloLectura(indice));
    // Closing the previous database may have added an entry above the chosen one.
    if (!abierta)
        return; // the user kept the open database: the list stays as it was
    const int ahora = JvMRUManager1.items().indexOf(path);
    JvMRUManager1.quitarEn(ahora);
    ReconstruirMenuReabrir();
}

// ---- What the parts ask of the window -------------------------------------------------

void TFPrincipal::mostrarPestana(Pestana pestana) {
    AsegurarAreaTrabajo();
    switch (pestana) {
    case Pestana::Base: PageControl1->setCurrentWidget(base_->widget()); break;
    case Pestana::Estructura: PageControl1->setCurrentWidget(estructura_->widget()); break;
    case Pestana::Datos: PageControl1->setCurrentWidget(datos_->widget()); break;
    case Pestana::Resultado: PageControl1->setCurrentWidget(sql_->TabSheetSQLExecution); break;
    case Pestana::RegistroScript: PageControl1->setCurrentWidget(sql_->TabSheetScriptLog); break;
    }
}

QString TFPrincipal::ObtenerSQLCreacion(const QString &nombre, const QString &tipo) {
    return ::ObtenerSQLCreacion(LQueryEjecutador1, nombre, tipo);
}

// Before the work area is built there is no list, no table and no row to post.
bool TFPrincipal::hayTablas() const { return tablas_ && tablas_->hayTablas(); }
bool TFPrincipal::hayTablaSeleccionada() const { return tablas_ && tablas_->hayTablaSeleccionada(); }
bool TFPrincipal::PublicarFilaPendiente() { return !datos_ || datos_->PublicarFilaPendiente(); }
void TFPrincipal::TerminarLecturaSQL() {
    if (sql_)
        sql_->TerminarLecturaSQL();
}
void TFPrincipal::MostrarEstructura(const QString &tabla) { estructura().MostrarTabla(tabla); }
void TFPrincipal::ActualizarTotalRegistros(const QString &tabla) { estructura().ActualizarTotalRegistros(tabla); }
void TFPrincipal::OcultarBotonesPragma() { base().OcultarBotonesPragma(); }
void TFPrincipal::AbrirDatosTabla(const QString &tabla) { datos().AbrirDatosTabla(tabla); }
void TFPrincipal::EjecutarConsulta(const QString &sql) { this->sql().EjecutarConsulta(sql); }
void TFPrincipal::AbrirEnResultado(const QString &sql) { this->sql().AbrirEnResultado(sql); }
