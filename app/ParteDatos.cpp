// The " Table Data " tab: the editable grid over the current table's rows, its navigator,
// the row limit ("Max Records:" and "Apply") and the tab's status bar.
//
// The grid, the model and the navigator all watch LTable1; the handlers below only keep
// the status bar and the long-text editors in step with it. Grid and navigator actions
// report their errors through informarErrorFila; the row keeps the user's values.
// A changed row is posted before anything rereads or drops the rows (another table,
// "Apply", closing the database or the program).
#include "app/ParteDatos.h"

#include "common/Configuracion.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "printing/PrinterObj.h"
#include "widgets/ColoresFijos.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/FilaFiltros.h"
#include "widgets/Glifos.h"
#include "widgets/Paneles.h"
#include "widgets/TableDataController.h"
#include "widgets/TableDataDelegate.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>
#include <tuple>

namespace {

// Unregisters the long-text editors from the grid and lets them go. One of them may still
// have an editor open over a cell: the grid closes that editor itself, so they go later.
void quitarEditoresMemo(DataGrid *grid, QMap<int, QAbstractItemDelegate *> &editores) {
    for (auto it = editores.cbegin(); it != editores.cend(); ++it) {
        if (grid->itemDelegateForColumn(it.key()) == it.value())
            grid->setItemDelegateForColumn(it.key(), nullptr);
        it.value()->deleteLater();
    }
    editores.clear();
}

} // namespace

ParteDatos::ParteDatos(MarcoVentana &marco, const ComponentesVentana &c)
    : ModeloDatos(c.LTable1), marco_(marco), c_(c), cuenta_(c.LConn) {
    construir();
    conectar();
}

ParteDatos::~ParteDatos() {
    c_.LTable1.removeListener(this);
    c_.LConn.registro().quitarOyente(this);
}

void ParteDatos::alDesconectar() {
    olvidarFiltros();
    c_.LTable1.olvidarHistoriales();
    ActualizarDeshacer();
}

QVector<PaginaParte> ParteDatos::paginas() const { return {{TabSheetDatos, QStringLiteral(" Table Data ")}}; }

namespace {
// The row limit; an unreadable value falls back to the default.
int limiteLeido(const Configuracion &config) {
    qint64 max = config.leerEntero(QStringLiteral("Misc"), QStringLiteral("MaxRecords"), 1000);
    if (max < 0 || max > std::numeric_limits<int>::max())
        max = 1000;
    return int(max);
}
void escribirLimite(Configuracion &config, int limite) {
    config.escribirEntero(QStringLiteral("Misc"), QStringLiteral("MaxRecords"), limite);
}
} // namespace

void ParteDatos::leerAjustes(const Configuracion &config) {
    SoloNumeros(EditMaxRecords);
    EditMaxRecords->setMaxLength(10);
    const int max = limiteLeido(config);
    EditMaxRecords->setText(QString::number(max));
    c_.LTable1.setMaxRecords(max);
}

// The row limit in force (not what the entry shows).
void ParteDatos::guardarAjustes(Configuracion &config) const { escribirLimite(config, c_.LTable1.maxRecords()); }

void ParteDatos::guardarAjustesLeidos(Configuracion &config) { escribirLimite(config, limiteLeido(config)); }

void ParteDatos::construir() {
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
    // The navigator's light panel, or its like on a dark palette.
    SeguirPaleta(Panel17, [this] {
        QPalette pal;
        pal.setColor(QPalette::Window, ColorFijo(QColor(239, 238, 240), QApplication::palette(Panel17),
                                                 QPalette::Window, QPalette::WindowText));
        Panel17->setPalette(pal);
    });
    auto *hn = new QHBoxLayout(Panel17);
    hn->setContentsMargins(2, 2, 2, 2);
    SMDBNavigator1 = nombrar(new DBNavigator(Panel17), "SMDBNavigator1");
    hn->addWidget(SMDBNavigator1);
    h->addWidget(Panel17);
    BImprimirDatos = glifo(QStyle::SP_FileIcon, QStringLiteral("Print Data"), "BImprimirDatos", Panel15);
    BImprimirDatos->setIcon(GlifoImprimir());
    h->addWidget(BImprimirDatos);
    h->addStretch(1);
    h->addWidget(nombrar(new QLabel(QStringLiteral("Max Records:"), Panel15), "Label5"));
    EditMaxRecords = nombrar(new QLineEdit(Panel15), "EditMaxRecords");
    EditMaxRecords->setAccessibleName(QStringLiteral("Max Records:"));
    EditMaxRecords->setFixedWidth(80);
    h->addWidget(EditMaxRecords);
    BCambiarMaxRecords = boton(QStringLiteral("Apply"), "BCambiarMaxRecords", Panel15);
    h->addWidget(BCambiarMaxRecords);
    BDeshacer = boton(QStringLiteral("Undo"), "BDeshacer", Panel15);
    BDeshacer->setToolTip(QStringLiteral("Undo the last change (Ctrl+Z)"));
    h->addWidget(BDeshacer);
    BRehacer = boton(QStringLiteral("Redo"), "BRehacer", Panel15);
    BRehacer->setToolTip(QStringLiteral("Redo (Ctrl+Y)"));
    h->addWidget(BRehacer);
    v->addWidget(Panel15);
    AreaDatos = nombrar(new QWidget(TabSheetDatos), "AreaDatos");
    auto *area = new QVBoxLayout(AreaDatos);
    area->setContentsMargins(0, 0, 0, 0);
    area->setSpacing(0);
    // "Filter all columns" on a strip of its own right above the grid.
    auto *tira = nombrar(new QWidget(AreaDatos), "PanelFiltroTodas");
    auto *ht = new QHBoxLayout(tira);
    ht->setContentsMargins(6, 0, 6, 3);
    EditFiltroTodas = NombrarControl(new QLineEdit(tira), "EditFiltroTodas", QStringLiteral("Filter all columns"));
    EditFiltroTodas->setPlaceholderText(QStringLiteral("Filter all columns"));
    EditFiltroTodas->setToolTip(QStringLiteral("Rows where any column contains this text (Ctrl+F)"));
    EditFiltroTodas->setMinimumWidth(160);
    EditFiltroTodas->setMaximumWidth(320);
    ht->addWidget(EditFiltroTodas, 1);
    ht->addStretch(0);
    area->addWidget(tira);
    DBGDatos = nombrar(new DataGrid(AreaDatos), "DBGDatos");
    DBGDatos->setAccessibleName(QStringLiteral("Table Data"));
    area->addWidget(DBGDatos);
    v->addWidget(AreaDatos, 1);
    // Row position (150 px), edit state (50 px) and, over the rest, the read-only notice.
    StatusBarTableData = nombrar(new QStatusBar(TabSheetDatos), "StatusBarTableData");
    StatusBarTableData->setSizeGripEnabled(false);
    for (int i = 0; i < 4; ++i) {
        auto *l = new QLabel(StatusBarTableData);
        l->setObjectName(QStringLiteral("StatusBarTableDataPanel%1").arg(i));
        l->setFrameShape(QFrame::StyledPanel);
        l->setFrameShadow(QFrame::Sunken);
        l->setTextFormat(Qt::PlainText);
        if (i == 0)
            l->setFixedWidth(150);
        else if (i == 1)
            l->setMinimumWidth(50);
        StatusBarTableData->addWidget(l, i == 2 || i == 3 ? 1 : 0);
        panelesDatos_[i] = l;
    }
    v->addWidget(StatusBarTableData);
}

void ParteDatos::conectar() {
    c_.LTable1.afterOpen = [this] { LTable1AfterOpen(); };
    c_.LTable1.beforeClose = [this] { LTable1BeforeClose(); };
    c_.LTable1.afterScroll = [this] { LTable1AfterScroll(); };
    c_.LTable1.beforeInsert = [this] { LTable1BeforeInsert(); };
    c_.LTable1.beforeEdit = [this] { LTable1BeforeEdit(); };
    c_.LTable1.beforeDelete = [this] { LTable1BeforeDelete(); };
    c_.LTable1.beforeCancel = [this] { LTable1BeforeCancel(); };
    c_.LTable1.afterInsert = [this] { LTable1AfterInsert(); };
    c_.LTable1.afterEdit = [this] { LTable1AfterEdit(); };
    c_.LTable1.afterPost = [this] { LTable1AfterPost(); };
    c_.LTable1.afterRefresh = [this] { LTable1AfterRefresh(); };

    // An editable grid: the current cell, not the whole row, is what the user types into.
    DBGDatos->setSeleccionFilaCompleta(false);
    new TableDataController(DBGDatos, &ModeloDatos);
    DBGDatos->marcaFila = [this](int row) {
        if (row != c_.LTable1.currentRow())
            return DataGrid::MarcaFila::Ninguna;
        switch (c_.LTable1.state()) {
        case TableData::State::Editing: return DataGrid::MarcaFila::Editando;
        case TableData::State::Inserting: return DataGrid::MarcaFila::Insertando;
        default: return DataGrid::MarcaFila::Actual;
        }
    };
    SMDBNavigator1->setDataSet(&c_.LTable1);
    // The navigator's buttons never take the focus, so a cell editor still open over the
    // grid would keep what was typed into it out of a Post (and the next move or table
    // click would lose it). Pressing a button first gives the focus back to the grid,
    // which makes the editor hand its text to the row.
    for (int b = 0; b < DBNavigator::NumBotones; ++b)
        connect(SMDBNavigator1->boton(DBNavigator::Boton(b)), &QToolButton::pressed, this,
                [this] { EntregarEditorCelda(); });
    // The two buttons no key of the grid stands for: Ctrl+S posts the row, F5 reads the
    // rows again (the others are the arrows, Insert, Ctrl+Delete, F2 and Esc). Typed into
    // a cell editor, the text reaches the row first.
    for (auto [b, tecla, nombre] : {std::tuple{DBNavigator::Post, QKeySequence(Qt::CTRL | Qt::Key_S), "PostRow1"},
                                    std::tuple{DBNavigator::Refresh, QKeySequence(Qt::Key_F5), "RefreshRows1"}}) {
        QToolButton *boton = SMDBNavigator1->boton(b);
        auto *accion = nombrar(new QAction(boton->toolTip(), DBGDatos), nombre);
        accion->setShortcut(tecla);
        accion->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        DBGDatos->addAction(accion);
        connect(accion, &QAction::triggered, this, [this, boton] {
            EntregarEditorCelda();
            if (boton->isEnabled())
                boton->click();
        });
    }

    conectarFiltros();

    connect(BCambiarMaxRecords, &QPushButton::clicked, this, comando([this] { BCambiarMaxRecordsClick(); }));

    // The grid's own keys: only while the grid itself has the focus, so an open cell
    // editor keeps Ctrl+Z and Ctrl+Y for its text.
    AccionDeshacer = new QAction(QStringLiteral("Undo"), DBGDatos);
    AccionDeshacer->setObjectName(QStringLiteral("AccionDeshacer"));
    AccionDeshacer->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
    AccionDeshacer->setShortcutContext(Qt::WidgetShortcut);
    AccionRehacer = new QAction(QStringLiteral("Redo"), DBGDatos);
    AccionRehacer->setObjectName(QStringLiteral("AccionRehacer"));
    AccionRehacer->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    AccionRehacer->setShortcutContext(Qt::WidgetShortcut);
    DBGDatos->addAction(AccionDeshacer);
    DBGDatos->addAction(AccionRehacer);
    connect(BDeshacer, &QPushButton::clicked, this, comando([this] { BDeshacerClick(); }));
    connect(BRehacer, &QPushButton::clicked, this, comando([this] { BRehacerClick(); }));
    connect(AccionDeshacer, &QAction::triggered, this, comando([this] { BDeshacerClick(); }));
    connect(AccionRehacer, &QAction::triggered, this, comando([this] { BRehacerClick(); }));
    c_.LTable1.addListener(this);
    c_.LConn.registro().agregarOyente(this);
    // The window deletes its controls before its parts: from then on nothing is followed.
    connect(BDeshacer, &QObject::destroyed, this, [this] {
        BDeshacer = nullptr;
        c_.LTable1.removeListener(this);
        c_.LConn.registro().quitarOyente(this);
    });
    ActualizarDeshacer();
    connect(BImprimirDatos, &QToolButton::clicked, this, comando([this] { BImprimirDatosClick(); }));
}

void ParteDatos::AbrirDatosTabla(const QString &tabla) {
    CursorEspera espera;
    // A changed row is posted first; when that fails the error reaches the caller and
    // the table and the row stay as they were.
    c_.LTable1.checkBrowseMode();
    marco_.TerminarLecturaSQL();
    c_.LTable1.close();
    c_.LTable1.setTableName(tabla);
    // The table's filters and sort of this session, if any.
    const auto f = filtrosPorTabla_.find(tabla);
    c_.LTable1.setFiltros(f != filtrosPorTabla_.end() ? f->second : FiltrosTabla());
    LeerVigilado([this] { c_.LTable1.open(); });
}

void ParteDatos::BDeshacerClick() {
    TableData &ds = c_.LTable1;
    if (ds.editing()) {
        // Not yet written: taking it back is dropping it.
        ds.cancel();
    } else if (ds.puedeDeshacer()) {
        CursorEspera espera;
        marco_.TerminarLecturaSQL();
        try {
            ds.deshacer();
        } catch (...) {
            // A refused step is gone from the history: the buttons say so before the message.
            ActualizarDeshacer();
            throw;
        }
    }
    ActualizarDeshacer();
}

void ParteDatos::BRehacerClick() {
    TableData &ds = c_.LTable1;
    if (ds.puedeRehacer() && !ds.editing()) {
        CursorEspera espera;
        marco_.TerminarLecturaSQL();
        try {
            ds.rehacer();
        } catch (...) {
            ActualizarDeshacer();
            throw;
        }
    }
    ActualizarDeshacer();
}

void ParteDatos::ActualizarDeshacer() {
    if (!BDeshacer)
        return;
    const TableData &ds = c_.LTable1;
    const bool deshacer = (ds.editing() && ds.modified()) || ds.puedeDeshacer();
    const bool rehacer = !ds.editing() && ds.puedeRehacer();
    BDeshacer->setEnabled(deshacer);
    BRehacer->setEnabled(rehacer);
    AccionDeshacer->setEnabled(deshacer);
    AccionRehacer->setEnabled(rehacer);
}

void ParteDatos::CrearEditoresMemo() {
    quitarEditoresMemo(DBGDatos, editoresMemo_);
    for (int i = 0; i < c_.LTable1.fieldCount(); ++i) {
        if (c_.LTable1.field(i).kind != FieldKind::LongText)
            continue;
        auto *editor = new TableDataDelegate(DBGDatos);
        editor->setObjectName(QStringLiteral("EditorMemo%1").arg(i));
        DBGDatos->setItemDelegateForColumn(i, editor);
        editoresMemo_.insert(i, editor);
    }
}

void ParteDatos::BCambiarMaxRecordsClick() {
    bool ok = false;
    const int limite = EditMaxRecords->text().toInt(&ok, 10);
    if (!ok)
        return;
    CursorEspera espera;
    // Rereading drops the rows held: a changed row is posted first, and when that fails
    // the limit stays as it was.
    c_.LTable1.checkBrowseMode();
    c_.LTable1.setMaxRecords(limite);
    if (c_.LTable1.active()) {
        c_.LTable1.close();
        c_.LTable1.open();
    }
}

void ParteDatos::EntregarEditorCelda() {
    QWidget *foco = QApplication::focusWidget();
    // The filter row lives in the grid's titles but is no cell editor: it keeps the cursor.
    if (foco && foco != DBGDatos && DBGDatos->isAncestorOf(foco) && !(FiltrosDatos && FiltrosDatos->isAncestorOf(foco)))
        DBGDatos->setFocus();
}

bool ParteDatos::PublicarFilaPendiente() {
    // A menu command leaves the focus where it was: text still in a cell editor must
    // reach the row before it is posted.
    EntregarEditorCelda();
    try {
        CursorEspera espera;
        c_.LTable1.checkBrowseMode();
    } catch (const AppError &e) {
        informarErrorFila(this, c_.LTable1, e);
        return false;
    }
    return true;
}

void ParteDatos::BImprimirDatosClick() {
    marco_.imprimir([&](TPrinterObj &p) {
        p.PrintDataSet(QStringLiteral("Table Name: ") + c_.TablaActual, ModeloDatos, *DBGDatos, Qt::white, Qt::black,
                       Qt::black);
    });
}

// ---- LTable1's events -----------------------------------------------------------------

void ParteDatos::LTable1AfterOpen() {
    CrearEditoresMemo();
    AjustarAnchoColumnas(DBGDatos, 150);
    ponerEstadoDatos(2, c_.LTable1.readOnlyNotice());
    mostrarFiltros();
}

void ParteDatos::LTable1BeforeClose() {
    quitarEditoresMemo(DBGDatos, editoresMemo_);
    // Closing drops a change being made without a cancel: " Editing " must not outlive it.
    ponerEstadoDatos(1, QString());
    ponerEstadoDatos(2, QString());
    ponerEstadoDatos(3, QString());
    cuenta_.cancelar();
}

void ParteDatos::LTable1AfterScroll() {
    ponerEstadoDatos(0, QStringLiteral(" Records: ") + QString::number(c_.LTable1.recNo()) + QLatin1Char('/') +
                            QString::number(c_.LTable1.recordCount()));
}

void ParteDatos::LTable1BeforeInsert() { ponerEstadoDatos(1, QString()); }
void ParteDatos::LTable1BeforeEdit() { ponerEstadoDatos(1, QString()); }
void ParteDatos::LTable1BeforeDelete() { ponerEstadoDatos(1, QString()); }
void ParteDatos::LTable1BeforeCancel() { ponerEstadoDatos(1, QString()); }
void ParteDatos::LTable1AfterInsert() { ponerEstadoDatos(1, QStringLiteral(" Inserting ")); }
void ParteDatos::LTable1AfterEdit() { ponerEstadoDatos(1, QStringLiteral(" Editing ")); }
void ParteDatos::LTable1AfterPost() { ponerEstadoDatos(1, QString()); }
void ParteDatos::LTable1AfterRefresh() { ponerEstadoDatos(1, QString()); }

QString ParteDatos::textoEstadoDatos(int panel) const { return panelesDatos_[panel]->text(); }

void ParteDatos::ponerEstadoDatos(int panel, const QString &text) {
    panelesDatos_[panel]->setText(text);
    panelesDatos_[panel]->setToolTip(text);
}
