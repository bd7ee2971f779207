// The main window's frame: its layout, menu, status bar, panel toggles, start-up and
// shut-down. The window is built in code; every control carries its member's name as
// objectName so tests and accessibility tools find it.
#include "app/UFPrincipal.h"

#include "common/UComun.h"
#include "data/AppError.h"
#include "widgets/ClicDerecho.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/Paneles.h"
#include "widgets/Prompts.h"
#include "widgets/QueryModel.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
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
        const QPixmap icon(QStringLiteral(":/tarnwick/tarnwick64.png"));
        p.drawPixmap(QRect(16, 4, 64, 64), icon);
        QFont f = font();
        f.setPixelSize(30);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x1f, 0x3f, 0x73));
        p.drawText(QRect(92, 4, width() - 92, 40), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Tarnwick"));
        QFont s = font();
        s.setPixelSize(12);
        p.setFont(s);
        p.setPen(QColor(0x50, 0x50, 0x50));
        p.drawText(QRect(94, 42, width() - 94, 22), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("SQLite 3 database manager"));
    }
};

const char *const kMisc = "Misc";

} // namespace

// Resources live in a static library; their registration must be asked for by name.
static void registrarRecursos() { Q_INIT_RESOURCE(tarnwick); }

QIcon TFPrincipal::IconoPrograma() {
    registrarRecursos();
    // The drawing scales to any size where an SVG icon engine is installed; the pictures
    // serve everywhere else.
    QIcon icono;
    icono.addFile(QStringLiteral(":/tarnwick/tarnwick.svg"));
    icono.addFile(QStringLiteral(":/tarnwick/tarnwick64.png"));
    icono.addFile(QStringLiteral(":/tarnwick/tarnwick256.png"));
    return icono;
}

TFPrincipal::TFPrincipal(const QStringList &args, QWidget *parent) : QMainWindow(parent) {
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
    construirAreaTrabajo();
    lay->addWidget(PanelGlobalMenu);
    lay->addWidget(PanelGlobal);
    construirBarraEstado();
    conectarPanelSQL();
    conectarLecturaSQL();
    conectarEstructura();
    conectarObjetos();
    conectarTablas();
    conectarImpresion();
    conectarAyuda();
    conectarBase();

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
    // lists all live in the work area; the result grid's model goes after its grid.
    delete PanelGlobal;
    PanelGlobal = nullptr;
    delete ModeloSQL;
    ModeloSQL = nullptr;
    // The members go last, in reverse order: the table model, the data set, the queries
    // and the connection.
}

// ---- Building the window ------------------------------------------------------------

void TFPrincipal::construirMenu() {
    QMenuBar *mb = menuBar();
    mb->setObjectName(QStringLiteral("MainMenu1"));
    const auto accion = accionComando;
    QMenu *file = mb->addMenu(QStringLiteral("File"));
    file->setObjectName(QStringLiteral("File1"));
    NewDatabase1 = accion(file, QStringLiteral("New Database"), "NewDatabase1", [this] { CrearBase(); });
    file->addSeparator();
    Open1 = accion(file, QStringLiteral("Open..."), "Open1", [this] { AbrirDialogoBase(); });
    Reopen1 = file->addMenu(QStringLiteral("Reopen"));
    Reopen1->setObjectName(QStringLiteral("Reopen1"));
    Close1 = accion(file, QStringLiteral("Close"), "Close1", [this] { CerrarBase(); });
    file->addSeparator();
    Export1 = accion(file, QStringLiteral("Export"), "Export1", [] {});
    file->addSeparator();
    Exit1 = accion(file, QStringLiteral("Exit"), "Exit1", [this] { close(); });

    QMenu *view = mb->addMenu(QStringLiteral("View"));
    view->setObjectName(QStringLiteral("View1"));
    TableList1 = accion(view, QStringLiteral("Table List"), "TableList1", [this] { alternar(Splitter3, PanelTablas); });
    TableList1->setShortcut(QKeySequence(Qt::Key_F11));
    SQLQueryPanel1 = accion(view, QStringLiteral("SQL Query Panel"), "SQLQueryPanel1",
                            [this] { alternar(PanelSQLQuery, Splitter1); });
    SQLQueryPanel1->setShortcut(QKeySequence(Qt::Key_F10));

    QMenu *help = mb->addMenu(QStringLiteral("Help"));
    help->setObjectName(QStringLiteral("Help1"));
    Associatefileextensions1 = accion(help, QStringLiteral("Associate file extensions"), "Associatefileextensions1", [] {});
    help->addSeparator();
    Checkforanewversion1 = accion(help, QStringLiteral("Check for a new version"), "Checkforanewversion1", [] {});
    help->addSeparator();
    About1 = accion(help, QStringLiteral("About"), "About1", [] {});
}

void TFPrincipal::construirInicio() {
    PanelGlobalMenu = nombrar(new QWidget(this), "PanelGlobalMenu");
    PanelGlobalMenu->installEventFilter(this);

    PanelGlobalOpciones = nombrar(new QFrame(PanelGlobalMenu), "PanelGlobalOpciones");
    auto *box = static_cast<QFrame *>(PanelGlobalOpciones);
    box->setFrameShape(QFrame::Box);
    box->setLineWidth(1);
    box->setAutoFillBackground(true);
    QPalette pal = box->palette();
    pal.setColor(QPalette::Window, Qt::white);
    box->setPalette(pal);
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
            comando([this] { AbrirArchivoBase(UltimaBaseAbierta()); }));
}

QWidget *TFPrincipal::construirPanelTablas() {
    PanelTablas = nombrar(new QWidget(PanelGlobal), "PanelTablas");
    PanelTablas->setFixedWidth(143);
    auto *v = new QVBoxLayout(PanelTablas);
    v->setContentsMargins(2, 2, 0, 2);
    v->setSpacing(2);

    auto *arriba = new QWidget(PanelTablas);
    auto *va = new QVBoxLayout(arriba);
    va->setContentsMargins(0, 0, 0, 0);
    va->setSpacing(2);
    JvXPToolButton3 = cabeceraConCierre(va, arriba, QStringLiteral("Tables"), QStringLiteral("Close Table List"),
                                        "JvXPToolButton3");
    LBTablas = listaSimple(arriba, "LBTablas", QStringLiteral("Tables"));
    LBTablas->setContextMenuPolicy(Qt::CustomContextMenu);
    va->addWidget(LBTablas, 1);
    BNuevaTabla = boton(QStringLiteral("Add New Table"), "BNuevaTabla", arriba, QStringLiteral("Nueva tabla"));
    va->addWidget(BNuevaTabla);
    arriba->setMinimumHeight(100);
    v->addWidget(arriba, 1);

    PanelViews = nombrar(new QWidget(PanelTablas), "PanelViews");
    PanelViews->setFixedHeight(170);
    JvxSplitter2 = nombrar(new PanelSplitter(Qt::Horizontal, PanelViews, false, 80, 100, PanelTablas), "JvxSplitter2");
    v->addWidget(JvxSplitter2);
    auto *vb = new QVBoxLayout(PanelViews);
    vb->setContentsMargins(0, 0, 0, 0);
    vb->setSpacing(2);
    vb->addWidget(new QLabel(QStringLiteral("Views"), PanelViews));
    LBViews = listaSimple(PanelViews, "LBViews", QStringLiteral("Views"));
    LBViews->setContextMenuPolicy(Qt::CustomContextMenu);
    vb->addWidget(LBViews, 1);
    BNuevoView = boton(QStringLiteral("Add New View"), "BNuevoView", PanelViews);
    vb->addWidget(BNuevoView);
    v->addWidget(PanelViews);

    connect(JvXPToolButton3, &QToolButton::clicked, this, [this] {
        PanelTablas->hide();
        Splitter3->hide();
    });

    // Pop-up menus of the two lists.
    PopUpMenuTablas = nombrar(new QMenu(this), "PopUpMenuTablas");
    const auto item = accionComando;
    item(PopUpMenuTablas, QStringLiteral("Add Table"), "Agregartabla1", [] {});
    PopUpMenuTablas->addSeparator();
    item(PopUpMenuTablas, QStringLiteral("Empty Table"), "Vaciartabla1", [] {});
    item(PopUpMenuTablas, QStringLiteral("Delete Table"), "Borrartabla1", [] {});
    PopUpMenuTablas->addSeparator();
    item(PopUpMenuTablas, QStringLiteral("Rename Table"), "RenameTable1", [] {});
    item(PopUpMenuTablas, QStringLiteral("Duplicate Table"), "DuplicateTable1", [] {});
    PopUpMenuTablas->addSeparator();
    item(PopUpMenuTablas, QStringLiteral("Refresh Table List"), "RefreshTableList1", [this] { RefrescarTablas(); });
    item(PopUpMenuTablas, QStringLiteral("Show Create Table SQL"), "ShowCreateTableSQL1", [] {});
    ConservarSeleccionAlClicDerecho(LBTablas);
    connect(LBTablas, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        LBTablasContextPopup(pos);
        PopUpMenuTablasPopup();
        PopUpMenuTablas->exec(LBTablas->viewport()->mapToGlobal(pos));
    });

    PopupMenuViews = nombrar(new QMenu(this), "PopupMenuViews");
    item(PopupMenuViews, QStringLiteral("Add View"), "AddView1", [] {});
    item(PopupMenuViews, QStringLiteral("Delete View"), "DropView1", [] {});
    PopupMenuViews->addSeparator();
    item(PopupMenuViews, QStringLiteral("Show View SQL"), "ShowViewStatement1", [] {});
    item(PopupMenuViews, QStringLiteral("Refresh Views List"), "RefreshViews1", [this] { RefreshViews1Click(); });
    ConservarSeleccionAlClicDerecho(LBViews);
    connect(LBViews, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        LBViewsContextPopup(pos);
        PopupMenuViewsPopup();
        PopupMenuViews->exec(LBViews->viewport()->mapToGlobal(pos));
    });
    return PanelTablas;
}

QWidget *TFPrincipal::construirPestanaBase() {
    TabSheetDataBase = nombrar(new QWidget, "TabSheetDataBase");
    auto *v = new QVBoxLayout(TabSheetDataBase);
    v->setContentsMargins(8, 8, 8, 8);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Total Tables:"), TabSheetDataBase));
    LabelTotalTables = negrita("LabelTotalTables", TabSheetDataBase);
    top->addWidget(LabelTotalTables);
    top->addStretch(1);
    v->addLayout(top);

    auto *mant = new QGridLayout;
    BIntegrityCheck = boton(QStringLiteral("Integrity Check"), "BIntegrityCheck", TabSheetDataBase);
    BVacuum = boton(QStringLiteral("Vacuum"), "BVacuum", TabSheetDataBase, QStringLiteral("Compact and Repair Database"));
    auto *l23 = nombrar(new QLabel(QStringLiteral("The command does an integrity check of the entire database. It looks for "
                                                  "out-of-order records, missing pages, malformed records, and corrupt indices."),
                                   TabSheetDataBase), "Label23");
    auto *l14 = nombrar(new QLabel(QStringLiteral("The VACUUM command cleans the main database by copying its contents to a "
                                                  "temporary database file and reloading the original database file from the "
                                                  "copy. This eliminates free pages, aligns table data to be contiguous, and "
                                                  "otherwise cleans up the database file structure."),
                                   TabSheetDataBase), "Label14");
    l23->setWordWrap(true);
    l14->setWordWrap(true);
    mant->addWidget(BIntegrityCheck, 0, 0, Qt::AlignLeft);
    mant->addWidget(l23, 1, 0);
    mant->addWidget(BVacuum, 0, 1, Qt::AlignLeft);
    mant->addWidget(l14, 1, 1);
    mant->setColumnStretch(0, 1);
    mant->setColumnStretch(1, 1);
    v->addLayout(mant);

    auto *grupo = nombrar(new QGroupBox(QStringLiteral(" Additional Database Information "), TabSheetDataBase),
                          "GroupBoxInfo");
    auto *g = new QGridLayout(grupo);
    g->setHorizontalSpacing(6);
    struct Fila { const char *caption; QLabel **label; const char *labelName; QToolButton **button; const char *buttonName; };
    const Fila izquierda[] = {
        {"Synchronous:", &LabelSynchronous, "LabelSynchronous", &BCambiarSynchronous, "BCambiarSynchronous"},
        {"Count Changes:", &LabelCountChanges, "LabelCountChanges", &BCambiarCountChanges, "BCambiarCountChanges"},
        {"Auto Vacuum:", &LabelAutoVacuum, "LabelAutoVacuum", &BCambiarAutoVacuum, "BCambiarAutoVacuum"},
        {"Page Size:", &LabelPageSize, "LabelPageSize", &BCambiarPageSize, "BCambiarPageSize"},
        {"Schema Version:", &LabelSchemaVersion, "LabelSchemaVersion", nullptr, nullptr},
    };
    const Fila derecha[] = {
        {"Full Column Names", &LabelFullColumnNames, "LabelFullColumnNames", &BCambiarFullColumnNames, "BCambiarFullColumnNames"},
        {"Short Column Names:", &LabelShortColumnNames, "LabelShortColumnNames", &BCambiarShortColumnNames,
         "BCambiarShortColumnNames"},
        {"Cache Size", &LabelCacheSize, "LabelCacheSize", &BCambiarCacheSize, "BCambiarCacheSize"},
        {"Default Cache Size:", &LabelDefaultCacheSize, "LabelDefaultCacheSize", &BCambiarDefaultCacheSize,
         "BCambiarDefaultCacheSize"},
        {"User Version:", &LabelUserVersion, "LabelUserVersion", &BCambiarUserVersion, "BCambiarUserVersion"},
    };
    auto poner = [&](const Fila &f, int row, int col) {
        if (f.button) {
            *f.button = glifo(QStyle::SP_FileDialogDetailedView, QStringLiteral("Change ") + QString::fromLatin1(f.caption).remove(QLatin1Char(':')),
                              f.buttonName, grupo, 18);
            g->addWidget(*f.button, row, col);
        }
        g->addWidget(new QLabel(QString::fromLatin1(f.caption), grupo), row, col + 1);
        *f.label = negrita(f.labelName, grupo);
        g->addWidget(*f.label, row, col + 2);
    };
    for (int i = 0; i < 5; ++i) {
        poner(izquierda[i], i, 0);
        poner(derecha[i], i, 3);
    }
    g->setColumnStretch(2, 1);
    g->setColumnStretch(5, 1);
    BRefreshDatabaseInfo = boton(QStringLiteral("Refresh information"), "BRefreshDatabaseInfo", grupo);
    g->addWidget(BRefreshDatabaseInfo, 5, 0, 1, 3, Qt::AlignLeft);
    connect(BRefreshDatabaseInfo, &QPushButton::clicked, this, comando([this] { RefrescarInfoBase(); }));
    v->addWidget(grupo);
    v->addStretch(1);
    return TabSheetDataBase;
}

QWidget *TFPrincipal::construirPestanaEstructura() {
    TabSheetEstructura = nombrar(new QWidget, "TabSheetEstructura");
    auto *v = new QVBoxLayout(TabSheetEstructura);
    v->setContentsMargins(6, 6, 6, 6);
    auto *info = new QGridLayout;
    info->addWidget(nombrar(new QLabel(QStringLiteral("Table Name:"), TabSheetEstructura), "Label8"), 0, 0);
    LabelTableName = negrita("LabelTableName", TabSheetEstructura);
    info->addWidget(LabelTableName, 0, 1);
    info->addWidget(nombrar(new QLabel(QStringLiteral("Total Records:"), TabSheetEstructura), "Label7"), 1, 0);
    LabelTotalRecords = negrita("LabelTotalRecords", TabSheetEstructura);
    info->addWidget(LabelTotalRecords, 1, 1);
    info->setColumnStretch(1, 1);
    v->addLayout(info);

    PageControl2 = nombrar(new QTabWidget(TabSheetEstructura), "PageControl2");
    auto pagina = [this](const char *name, const QString &title, ReportList **lista, const char *listName,
                         const QVector<ColumnaLista> &cols, std::initializer_list<QToolButton *> botones) {
        auto *page = nombrar(new QWidget, name);
        auto *h = new QHBoxLayout(page);
        h->setContentsMargins(4, 4, 4, 4);
        auto *col = new QVBoxLayout;
        for (QToolButton *b : botones) {
            b->setParent(page);
            col->addWidget(b);
        }
        col->addStretch(1);
        h->addLayout(col);
        *lista = nombrar(new ReportList(page), listName);
        (*lista)->setAccessibleName(title);
        (*lista)->setColumnas(cols);
        h->addWidget(*lista, 1);
        PageControl2->addTab(page, title);
        return page;
    };
    QWidget *tmp = TabSheetEstructura;
    BNuevoCampo = glifo(QStyle::SP_FileDialogNewFolder, QStringLiteral("Add New Field"), "BNuevoCampo", tmp);
    BBorrarCampo = glifo(QStyle::SP_TrashIcon, QStringLiteral("Drop Selected Field"), "BBorrarCampo", tmp);
    BEditarCampo = glifo(QStyle::SP_FileDialogContentsView, QStringLiteral("Edit Selected Field"), "BEditarCampo", tmp);
    BImprimirCampos = glifo(QStyle::SP_FileIcon, QStringLiteral("Print Fields"), "BImprimirCampos", tmp);
    TabSheetFields = pagina("TabSheetFields", QStringLiteral("Fields"), &JvLVFields, "JvLVFields", columnasListaCampos(),
                            {BNuevoCampo, BBorrarCampo, BEditarCampo, BImprimirCampos});
    BNuevoIndice = glifo(QStyle::SP_FileDialogNewFolder, QStringLiteral("Add New Index"), "BNuevoIndice", tmp);
    BBorrarIndice = glifo(QStyle::SP_TrashIcon, QStringLiteral("Drop Selected Index"), "BBorrarIndice", tmp);
    TabSheetIndexes = pagina("TabSheetIndexes", QStringLiteral("Indexes"), &JvLVIndices, "JvLVIndices",
                             {{"Index Name", 150}, {"Action", 250}}, {BNuevoIndice, BBorrarIndice});
    BNuevoTrigger = glifo(QStyle::SP_FileDialogNewFolder, QStringLiteral("Add New Trigger"), "BNuevoTrigger", tmp);
    BBorrarTrigger = glifo(QStyle::SP_TrashIcon, QStringLiteral("Drop Selected Trigger"), "BBorrarTrigger", tmp);
    TabSheetTriggers = pagina("TabSheetTriggers", QStringLiteral("Triggers"), &JvLVTriggers, "JvLVTriggers",
                              {{"Trigger Name", 150}, {"Action", 250}}, {BNuevoTrigger, BBorrarTrigger});

    // The menus' items exist now; the field, index and trigger commands behind them are
    // not built yet, so they do nothing.
    auto item = [](QMenu *m, const QString &text, const char *name) {
        m->addAction(text)->setObjectName(QString::fromLatin1(name));
    };
    PopupMenuFields = nombrar(new QMenu(this), "PopupMenuFields");
    item(PopupMenuFields, QStringLiteral("Add New Field"), "AddNewField1");
    item(PopupMenuFields, QStringLiteral("Edit Field"), "EditField1");
    item(PopupMenuFields, QStringLiteral("Drop Field"), "DropField1");
    PopupMenuIndices = nombrar(new QMenu(this), "PopupMenuIndices");
    item(PopupMenuIndices, QStringLiteral("Add Index"), "AddIndex1");
    item(PopupMenuIndices, QStringLiteral("Drop Index"), "DropIndex1");
    PopupMenuTriggers = nombrar(new QMenu(this), "PopupMenuTriggers");
    item(PopupMenuTriggers, QStringLiteral("Add Trigger"), "AddTrigger1");
    item(PopupMenuTriggers, QStringLiteral("Drop Trigger"), "DropTrigger1");
    PopupMenuTriggers->addSeparator();
    item(PopupMenuTriggers, QStringLiteral("View Trigger"), "ViewTrigger1");
    for (auto [list, menu] : {std::pair{JvLVFields, PopupMenuFields}, std::pair{JvLVIndices, PopupMenuIndices},
                              std::pair{JvLVTriggers, PopupMenuTriggers}}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu *m = menu;
        ReportList *l = list;
        connect(l, &QWidget::customContextMenuRequested, this,
                [m, l](const QPoint &pos) { m->exec(l->viewport()->mapToGlobal(pos)); });
    }
    v->addWidget(PageControl2, 1);
    return TabSheetEstructura;
}

QWidget *TFPrincipal::construirPestanaDatos() {
    TabSheetDatos = nombrar(new QWidget, "TabSheetDatos");
    auto *v = new QVBoxLayout(TabSheetDatos);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    Panel15 = nombrar(new QWidget(TabSheetDatos), "Panel15");
    Panel15->setFixedHeight(45);
    auto *h = new QHBoxLayout(Panel15);
    h->setContentsMargins(6, 4, 6, 4);
    Panel17 = nombrar(new QFrame(Panel15), "Panel17");
    static_cast<QFrame *>(Panel17)->setFrameShape(QFrame::StyledPanel);
    Panel17->setAutoFillBackground(true);
    QPalette pal = Panel17->palette();
    pal.setColor(QPalette::Window, QColor(239, 238, 240));
    Panel17->setPalette(pal);
    auto *hn = new QHBoxLayout(Panel17);
    hn->setContentsMargins(2, 2, 2, 2);
    SMDBNavigator1 = nombrar(new DBNavigator(Panel17), "SMDBNavigator1");
    hn->addWidget(SMDBNavigator1);
    h->addWidget(Panel17);
    BImprimirDatos = glifo(QStyle::SP_FileIcon, QStringLiteral("Print Data"), "BImprimirDatos", Panel15);
    h->addWidget(BImprimirDatos);
    h->addStretch(1);
    h->addWidget(nombrar(new QLabel(QStringLiteral("Max Records:"), Panel15), "Label5"));
    EditMaxRecords = nombrar(new QLineEdit(Panel15), "EditMaxRecords");
    EditMaxRecords->setAccessibleName(QStringLiteral("Max Records:"));
    EditMaxRecords->setFixedWidth(80);
    h->addWidget(EditMaxRecords);
    BCambiarMaxRecords = boton(QStringLiteral("Apply"), "BCambiarMaxRecords", Panel15);
    h->addWidget(BCambiarMaxRecords);
    v->addWidget(Panel15);
    AreaDatos = nombrar(new QWidget(TabSheetDatos), "AreaDatos");
    auto *area = new QVBoxLayout(AreaDatos);
    area->setContentsMargins(0, 0, 0, 0);
    DBGDatos = nombrar(new DataGrid(AreaDatos), "DBGDatos");
    DBGDatos->setAccessibleName(QStringLiteral("Table Data"));
    area->addWidget(DBGDatos);
    v->addWidget(AreaDatos, 1);
    // Row position (150 px), edit state (50 px) and, over the rest, the read-only notice.
    StatusBarTableData = nombrar(new QStatusBar(TabSheetDatos), "StatusBarTableData");
    StatusBarTableData->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto *l = new QLabel(StatusBarTableData);
        l->setObjectName(QStringLiteral("StatusBarTableDataPanel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        if (i == 0)
            l->setFixedWidth(150);
        else if (i == 1)
            l->setMinimumWidth(50);
        StatusBarTableData->addWidget(l, i == 2 ? 1 : 0);
        panelesDatos_[i] = l;
    }
    v->addWidget(StatusBarTableData);
    conectarPestanaDatos();
    return TabSheetDatos;
}

QWidget *TFPrincipal::construirPestanaSQL() {
    TabSheetSQLExecution = nombrar(new QWidget, "TabSheetSQLExecution");
    auto *v = new QVBoxLayout(TabSheetSQLExecution);
    v->setContentsMargins(4, 4, 4, 0);
    v->setSpacing(2);
    auto *arriba = new QWidget(TabSheetSQLExecution);
    arriba->setFixedHeight(80);
    auto *va = new QVBoxLayout(arriba);
    va->setContentsMargins(0, 0, 0, 0);
    auto *rotuloUltima = new QLabel(QStringLiteral("Last SQL Query Executed:"), arriba);
    va->addWidget(rotuloUltima);
    MemoLastSQLQuery = nombrar(new QPlainTextEdit(arriba), "MemoLastSQLQuery");
    MemoLastSQLQuery->setAccessibleName(rotuloUltima->text());
    MemoLastSQLQuery->setReadOnly(true);
    QFont bold = fuenteVentana();
    bold.setBold(true);
    MemoLastSQLQuery->setFont(bold);
    MemoLastSQLQuery->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    va->addWidget(MemoLastSQLQuery, 1);
    v->addWidget(arriba);
    v->addWidget(nombrar(new PanelSplitter(Qt::Horizontal, arriba, true, 40, 60, TabSheetSQLExecution), "JvxSplitter1"));

    AreaGrillaSQL = nombrar(new QWidget(TabSheetSQLExecution), "AreaGrillaSQL");
    auto *g = new QGridLayout(AreaGrillaSQL);
    g->setContentsMargins(0, 0, 0, 0);
    LabelNoData = nombrar(new QLabel(QStringLiteral("No Data"), AreaGrillaSQL), "LabelNoData");
    QFont nd = fuenteVentana();
    nd.setBold(true);
    LabelNoData->setFont(nd);
    QPalette p = LabelNoData->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    LabelNoData->setPalette(p);
    LabelNoData->setAlignment(Qt::AlignCenter);
    g->addWidget(LabelNoData, 0, 0);
    DBGSQL = nombrar(new DataGrid(AreaGrillaSQL), "DBGSQL");
    DBGSQL->setAccessibleName(QStringLiteral("Last SQL Execution"));
    g->addWidget(DBGSQL, 0, 0);
    v->addWidget(AreaGrillaSQL, 1);
    StatusBarLastSQL = nombrar(new QLabel(TabSheetSQLExecution), "StatusBarLastSQL");
    StatusBarLastSQL->setFrameShape(QFrame::StyledPanel);
    v->addWidget(StatusBarLastSQL);
    return TabSheetSQLExecution;
}

QWidget *TFPrincipal::construirPanelSQL() {
    PanelSQLQuery = nombrar(new QWidget(PanelGlobal), "PanelSQLQuery");
    PanelSQLQuery->setFixedHeight(124);
    auto *h = new QHBoxLayout(PanelSQLQuery);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);

    PanelMemoSQL = nombrar(new QWidget(PanelSQLQuery), "PanelMemoSQL");
    auto *v = new QVBoxLayout(PanelMemoSQL);
    v->setContentsMargins(2, 2, 2, 2);
    v->setSpacing(2);
    auto *barra = new QHBoxLayout;
    JvXPToolButton1 = nombrar(new CloseButton(QStringLiteral("Close SQL Panel"), PanelMemoSQL), "JvXPToolButton1");
    barra->addWidget(JvXPToolButton1);
    BEjecutarSQL = boton(QStringLiteral("Execute"), "BEjecutarSQL", PanelMemoSQL, QStringLiteral("Execute SQL Query"));
    BOpenSQL = boton(QStringLiteral("Open"), "BOpenSQL", PanelMemoSQL, QStringLiteral("Open SQL Query"));
    BSaveSQL = boton(QStringLiteral("Save"), "BSaveSQL", PanelMemoSQL, QStringLiteral("Save SQL Query"));
    BImprimirSQL = boton(QStringLiteral("Print"), "BImprimirSQL", PanelMemoSQL, QStringLiteral("Print SQL Query"));
    BMostrarHistory = boton(QStringLiteral("History"), "BMostrarHistory", PanelMemoSQL, QStringLiteral("Show SQL History"));
    BPararSQL = boton(QStringLiteral("Stop"), "BPararSQL", PanelMemoSQL, QStringLiteral("Stop the running query (Esc)"));
    BEjecutarSQL->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    BPararSQL->setIcon(style()->standardIcon(QStyle::SP_MediaStop));
    BOpenSQL->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    BSaveSQL->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    for (QPushButton *b : {BEjecutarSQL, BPararSQL, BOpenSQL, BSaveSQL, BImprimirSQL, BMostrarHistory})
        barra->addWidget(b);
    barra->addStretch(1);
    v->addLayout(barra);
    MemoSQL = nombrar(new SqlEditor(PanelMemoSQL), "MemoSQL");
    MemoSQL->setAccessibleName(QStringLiteral("SQL"));
    v->addWidget(MemoSQL, 1);
    h->addWidget(PanelMemoSQL, 1);

    PanelSQLHistory = nombrar(new QWidget(PanelSQLQuery), "PanelSQLHistory");
    PanelSQLHistory->setFixedWidth(271);
    Splitter2 = nombrar(new PanelSplitter(Qt::Vertical, PanelSQLHistory, false, 60, 200, PanelSQLQuery), "Splitter2");
    h->addWidget(Splitter2);
    auto *vh = new QVBoxLayout(PanelSQLHistory);
    vh->setContentsMargins(2, 2, 2, 2);
    vh->setSpacing(2);
    JvXPToolButton2 = cabeceraConCierre(vh, PanelSQLHistory, QStringLiteral("SQL Session History"),
                                        QStringLiteral("Close SQL History"), "JvXPToolButton2");
    LBSQLHistory = listaSimple(PanelSQLHistory, "LBSQLHistory", QStringLiteral("SQL Session History"));
    vh->addWidget(LBSQLHistory, 1);
    h->addWidget(PanelSQLHistory);

    connect(JvXPToolButton1, &QToolButton::clicked, this, [this] { OcultarPanelSQL(); });
    connect(JvXPToolButton2, &QToolButton::clicked, this, [this] {
        PanelSQLHistory->hide();
        Splitter2->hide();
    });
    connect(BMostrarHistory, &QPushButton::clicked, this, [this] {
        PanelSQLHistory->show();
        Splitter2->show();
    });
    return PanelSQLQuery;
}

void TFPrincipal::construirAreaTrabajo() {
    PanelGlobal = nombrar(new QWidget(this), "PanelGlobal");
    auto *v = new QVBoxLayout(PanelGlobal);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *arriba = new QWidget(PanelGlobal);
    auto *h = new QHBoxLayout(arriba);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(construirPanelTablas());
    Splitter3 = nombrar(new PanelSplitter(Qt::Vertical, PanelTablas, true, 60, 200, arriba), "Splitter3");
    h->addWidget(Splitter3);

    PageControl1 = nombrar(new QTabWidget(arriba), "PageControl1");
    PageControl1->addTab(construirPestanaBase(), QStringLiteral("Database"));
    PageControl1->addTab(construirPestanaEstructura(), QStringLiteral(" Table Information "));
    PageControl1->addTab(construirPestanaDatos(), QStringLiteral(" Table Data "));
    PageControl1->addTab(construirPestanaSQL(), QStringLiteral("Last SQL Execution"));
    h->addWidget(PageControl1, 1);
    v->addWidget(arriba, 1);

    construirPanelSQL();
    Splitter1 = nombrar(new PanelSplitter(Qt::Horizontal, PanelSQLQuery, false, 60, 120, PanelGlobal), "Splitter1");
    v->addWidget(Splitter1);
    v->addWidget(PanelSQLQuery);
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

void TFPrincipal::alternar(QWidget *a, QWidget *b) {
    a->setVisible(a->isHidden());
    b->setVisible(b->isHidden());
}

void TFPrincipal::OcultarPanelSQL() {
    Splitter1->hide();
    PanelSQLQuery->hide();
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
    CargarHistorialInicio();
    PageControl1->setCurrentWidget(TabSheetDataBase);
    PageControl2->setCurrentWidget(TabSheetFields);
    ponerEstado(1, QStringLiteral("Disconected"));
    // No result yet: the "No Data" label shows instead of the grid.
    DBGSQL->hide();
    PanelGlobal->hide();
    PanelGlobalMenu->show();
    PanelSQLQuery->setVisible(Config.leerBool(QString::fromLatin1(kMisc), QStringLiteral("ShowSQLPanel"), true));
    ActualizarUltimaBase();
    Splitter1->setVisible(!PanelSQLQuery->isHidden());
    PanelSQLHistory->setVisible(Config.leerBool(QString::fromLatin1(kMisc), QStringLiteral("ShowSQLHistory"), true));
    Splitter2->setVisible(!PanelSQLHistory->isHidden());
    // The row limit; an unreadable value falls back to the default.
    SoloNumeros(EditMaxRecords);
    EditMaxRecords->setMaxLength(10);
    qint64 max = Config.leerEntero(QString::fromLatin1(kMisc), QStringLiteral("MaxRecords"), 1000);
    if (max < 0 || max > std::numeric_limits<int>::max())
        max = 1000;
    EditMaxRecords->setText(QString::number(max));
    LTable1.setMaxRecords(int(max));
    AbrirArchivoParametro(args);
}

void TFPrincipal::AbrirArchivoParametro(const QStringList &args) {
    for (const QString &a : args) {
        if (!a.isEmpty() && QFileInfo(a).isFile()) {
            AbrirArchivoBase(a);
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
    // The row limit in force (not what the entry shows).
    const int limite = LTable1.maxRecords();
    GuardarHistorialSalida();
    QCoreApplication::processEvents();
    Config.escribirBool(QString::fromLatin1(kMisc), QStringLiteral("ShowSQLPanel"), !PanelSQLQuery->isHidden());
    Config.escribirBool(QString::fromLatin1(kMisc), QStringLiteral("ShowSQLHistory"), !PanelSQLHistory->isHidden());
    Config.escribirEntero(QString::fromLatin1(kMisc), QStringLiteral("MaxRecords"), limite);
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
    const bool abierta = AbrirArchivoBase(path);
    // Closing the previous database may have added an entry above the chosen one.
    if (!abierta)
        return; // the user kept the open database: the list stays as it was
    const int ahora = JvMRUManager1.items().indexOf(path);
    JvMRUManager1.quitarEn(ahora);
    ReconstruirMenuReabrir();
}
