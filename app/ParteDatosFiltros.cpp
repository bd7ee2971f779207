// The " Table Data " tab's filters and sort: the filter row under the titles, "Filter all
// columns", the title's sort menu and arrow, and the filtered count.
//
// A keystroke in a filter waits 300 ms for the next one (Enter does not wait); then the
// filters are read into SQL (common forms in data/FiltroTabla), and when every one reads
// the rows are read again with them, the changed row posted first. A filter that does
// not read turns its edit red with the reason as its tooltip and nothing is read. While
// rows are read the window stays live: SQLite's progress handler lets repaints, the
// filter edits and Esc through, and a keystroke or Esc ends the read with the rows
// found so far (a keystroke then reads again after its pause). The count of the rows
// let through runs afterwards, off the window's way, and the next read cancels it.
//
// Filters and sort are kept per table for the session; Shift+Refresh clears them,
// closing the database forgets them all.
#include "app/ParteDatos.h"

#include "data/AppError.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/DBNavigator.h"
#include "widgets/DataGrid.h"
#include "widgets/FilaFiltros.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QAction>
#include <QShortcut>
#include <QToolButton>

namespace {

constexpr int kPausaFiltroMs = 300;

QString textoOrden(OrdenFiltro o) {
    switch (o) {
    case OrdenFiltro::Ascendente: return QStringLiteral("Sort Ascending");
    case OrdenFiltro::Descendente: return QStringLiteral("Sort Descending");
    case OrdenFiltro::Tabla: break;
    }
    return QStringLiteral("Table Order");
}

} // namespace

void ParteDatos::conectarFiltros() {
    FiltrosDatos = new FilaFiltros(DBGDatos);
    FiltrosDatos->agregarAlMenu = [this](QMenu *m, int col) { agregarMenuOrden(m, col); };
    connect(FiltrosDatos, &FilaFiltros::editado, this, [this] { programarFiltro(); });
    connect(FiltrosDatos, &FilaFiltros::confirmado, this, comando([this] { AplicarFiltros(); }));
    connect(FiltrosDatos, &FilaFiltros::escapeVacio, this, [this] { interrumpir_ = leyendo_; });
    connect(EditFiltroTodas, &QLineEdit::textEdited, this, [this] { programarFiltro(); });
    connect(EditFiltroTodas, &QLineEdit::returnPressed, this, comando([this] { AplicarFiltros(); }));
    EditFiltroTodas->installEventFilter(this);

    pausaFiltro_.setSingleShot(true);
    pausaFiltro_.setInterval(kPausaFiltroMs);
    connect(&pausaFiltro_, &QTimer::timeout, this, comando([this] { AplicarFiltros(); }));

    // Ctrl+F anywhere in the window, while the tab is shown, puts the cursor into
    // "Filter all columns".
    auto *buscar = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), TabSheetDatos);
    buscar->setObjectName(QStringLiteral("AtajoFiltroTodas"));
    buscar->setContext(Qt::WindowShortcut);
    connect(buscar, &QShortcut::activated, this, [this] {
        EditFiltroTodas->setFocus(Qt::ShortcutFocusReason);
        EditFiltroTodas->selectAll();
    });

    // A left click on a title still does nothing; a right click offers the sort.
    QHeaderView *titulos = DBGDatos->horizontalHeader();
    titulos->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(titulos, &QHeaderView::customContextMenuRequested, this, [this, titulos](const QPoint &p) {
        const int col = titulos->logicalIndexAt(p);
        if (col < 0 || !c_.LTable1.active())
            return;
        QMenu menu(DBGDatos);
        menu.setObjectName(QStringLiteral("MenuOrdenTitulo"));
        agregarMenuOrden(&menu, col);
        menu.exec(titulos->mapToGlobal(p));
    });

    // Shift+Refresh (and Shift+F5) reads the table without its filters and sort; the
    // press comes before the click that refreshes.
    SMDBNavigator1->boton(DBNavigator::Refresh)->installEventFilter(this);
    auto *sinFiltros = nombrar(new QAction(QStringLiteral("Refresh without filters"), DBGDatos), "RefreshSinFiltros1");
    sinFiltros->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F5));
    sinFiltros->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    DBGDatos->addAction(sinFiltros);
    connect(sinFiltros, &QAction::triggered, this, [this] {
        EntregarEditorCelda();
        QToolButton *refrescar = SMDBNavigator1->boton(DBNavigator::Refresh);
        if (!refrescar->isEnabled())
            return;
        olvidarFiltrosTabla();
        refrescar->click();
    });

    // Reads keep the window live; the filter edits still take keys meanwhile.
    esperaLectura_.agregarParada(FiltrosDatos);
    esperaLectura_.agregarParada(EditFiltroTodas);
    c_.LTable1.mientrasLee = [this] {
        esperaLectura_.atender();
        return interrumpir_;
    };
}

void ParteDatos::agregarMenuOrden(QMenu *menu, int col) {
    const FiltrosTabla &f = c_.LTable1.filtros();
    const QString nombre = col >= 0 && col < c_.LTable1.fieldCount() ? c_.LTable1.field(col).name : QString();
    if (nombre.isEmpty())
        return;
    const OrdenFiltro actual = f.columnaOrden == nombre ? f.orden : OrdenFiltro::Tabla;
    const char *nombres[] = {"OrdenAscendente", "OrdenDescendente", "OrdenTabla"};
    int i = 0;
    for (OrdenFiltro o : {OrdenFiltro::Ascendente, OrdenFiltro::Descendente, OrdenFiltro::Tabla}) {
        QAction *a = accionComando(menu, textoOrden(o), nombres[i++], [this, col, o] { OrdenarPor(col, o); });
        a->setCheckable(true);
        a->setChecked(o == actual && (o != OrdenFiltro::Tabla || f.orden == OrdenFiltro::Tabla));
    }
}

std::vector<ColumnaFiltro> ParteDatos::columnasFiltro() const {
    std::vector<ColumnaFiltro> r;
    for (int i = 0; i < c_.LTable1.fieldCount(); ++i)
        r.push_back({c_.LTable1.field(i).name, c_.LTable1.field(i).declaredType});
    return r;
}

FiltrosTabla ParteDatos::filtrosEscritos() const {
    FiltrosTabla f;
    for (int i = 0; i < c_.LTable1.fieldCount() && i < FiltrosDatos->columnas(); ++i) {
        const QString t = FiltrosDatos->texto(i);
        if (!t.trimmed().isEmpty())
            f.columnas[c_.LTable1.field(i).name] = t;
    }
    f.todas = EditFiltroTodas->text();
    f.columnaOrden = c_.LTable1.filtros().columnaOrden;
    f.orden = c_.LTable1.filtros().orden;
    return f;
}

void ParteDatos::programarFiltro() {
    // A read going stops at once; the next one waits for the pause like any other.
    if (leyendo_) {
        interrumpir_ = true;
        releer_ = true;
    }
    pausaFiltro_.start();
}

void ParteDatos::OrdenarPor(int col, OrdenFiltro orden) {
    if (col < 0 || col >= c_.LTable1.fieldCount())
        return;
    FiltrosTabla f = c_.LTable1.filtros();
    f.columnaOrden = orden == OrdenFiltro::Tabla ? QString() : c_.LTable1.field(col).name;
    f.orden = orden;
    c_.LTable1.setFiltros(f);
    AplicarFiltros();
}

void ParteDatos::QuitarFiltros() {
    FiltrosDatos->limpiar();
    EditFiltroTodas->clear();
    c_.LTable1.setFiltros(FiltrosTabla());
    AplicarFiltros();
}

void ParteDatos::AplicarFiltros() {
    pausaFiltro_.stop();
    if (!c_.LTable1.active())
        return;
    if (leyendo_) {
        // Called from inside the read (a pause ran out meanwhile): that read stops and
        // this one follows it.
        interrumpir_ = true;
        releer_ = true;
        return;
    }
    const FiltrosTabla f = filtrosEscritos();
    const ConsultaFiltrada q = ConstruirFiltro(f, columnasFiltro(), c_.LTable1.keyName());
    for (int i = 0; i < FiltrosDatos->columnas() && i < c_.LTable1.fieldCount(); ++i) {
        const auto e = q.errores.find(c_.LTable1.field(i).name);
        FiltrosDatos->marcarError(i, e != q.errores.end() ? e->second : QString());
    }
    if (!q.valida())
        return; // the edits say why; the rows stay as they are
    if (!PublicarFilaPendiente())
        return;
    filtrosPorTabla_[c_.LTable1.tableName()] = f;
    c_.LTable1.setFiltros(f);
    cuenta_.cancelar();
    ponerEstadoDatos(3, QString());
    // A read again keeps the columns as the user sized and chose them.
    const int n = c_.LTable1.fieldCount();
    QVector<int> anchos;
    QVector<bool> ocultas;
    for (int i = 0; i < n; ++i) {
        anchos.append(DBGDatos->columnWidth(i));
        ocultas.append(DBGDatos->isColumnHidden(i));
    }
    LeerVigilado([this] { c_.LTable1.releer(); });
    if (c_.LTable1.fieldCount() == n)
        for (int i = 0; i < n; ++i) {
            DBGDatos->setColumnWidth(i, anchos[i]);
            DBGDatos->setColumnHidden(i, ocultas[i]);
        }
}

void ParteDatos::LeerVigilado(const std::function<void()> &lectura) {
    leyendo_ = true;
    interrumpir_ = false;
    releer_ = false;
    contarAlFin_ = false;
    {
        TramoEspera tramo(esperaLectura_);
        EscEnTodas esc([this] { interrumpir_ = true; });
        struct Fin {
            bool &b;
            ~Fin() { b = false; }
        } fin{leyendo_};
        lectura();
    }
    if (contarAlFin_) {
        contarAlFin_ = false;
        iniciarCuenta();
    }
    if (releer_)
        pausaFiltro_.start(); // keys came during the read: read again after their pause
}

void ParteDatos::mostrarFiltros() {
    const FiltrosTabla &f = c_.LTable1.filtros();
    FiltrosDatos->show();
    // The edits hold what was typed; after a table click they show that table's filters.
    // Keys typed while the rows were read are newer than the read's filters: they stay.
    if (!releer_) {
        for (int i = 0; i < FiltrosDatos->columnas() && i < c_.LTable1.fieldCount(); ++i) {
            const auto t = f.columnas.find(c_.LTable1.field(i).name);
            FiltrosDatos->ponerTexto(i, t != f.columnas.end() ? t->second : QString());
            FiltrosDatos->marcarError(i, QString());
        }
        if (EditFiltroTodas->text() != f.todas)
            EditFiltroTodas->setText(f.todas);
    }
    QHeaderView *titulos = DBGDatos->horizontalHeader();
    const int col = f.orden == OrdenFiltro::Tabla ? -1 : c_.LTable1.fieldIndex(f.columnaOrden);
    titulos->setSortIndicatorShown(col >= 0);
    if (col >= 0)
        titulos->setSortIndicator(col, f.orden == OrdenFiltro::Ascendente ? Qt::AscendingOrder : Qt::DescendingOrder);
    titulos->viewport()->update();
    // Rows shown while the read goes on: the count starts once it has ended (it would
    // compete with the read, and say nothing of a stop still to come).
    if (leyendo_)
        contarAlFin_ = true;
    else
        iniciarCuenta();
}

void ParteDatos::iniciarCuenta() {
    cuenta_.cancelar();
    const FiltrosTabla &f = c_.LTable1.filtros();
    if (!f.filtra()) {
        ponerEstadoDatos(3, c_.LTable1.lecturaInterrumpida() ? QStringLiteral(" Stopped: rows read so far ")
                                                             : QString());
        return;
    }
    const ConsultaFiltrada q = ConstruirFiltro(f, columnasFiltro(), c_.LTable1.keyName());
    if (!q.valida())
        return;
    const QString parada = c_.LTable1.lecturaInterrumpida() ? QStringLiteral(" (stopped)") : QString();
    ponerEstadoDatos(3, QStringLiteral(" Filtered: counting…") + parada);
    // Posted to the window's thread, after the rows are shown.
    cuenta_.iniciar(c_.LTable1.tableName(), q, this, [this, parada](const CuentaFiltrada::Resultado &r) {
        if (r.filtradas < 0)
            ponerEstadoDatos(3, QStringLiteral(" Filtered: not counted (") + r.error + QStringLiteral(")") + parada);
        else
            ponerEstadoDatos(3, QStringLiteral(" Filtered: ") + QString::number(r.filtradas) + QStringLiteral(" of ") +
                                    QString::number(r.total) + QStringLiteral(" records") + parada);
    });
}

void ParteDatos::olvidarFiltrosTabla() {
    filtrosPorTabla_.erase(c_.LTable1.tableName());
    c_.LTable1.setFiltros(FiltrosTabla());
    FiltrosDatos->limpiar();
    EditFiltroTodas->clear();
}

bool ParteDatos::eventFilter(QObject *o, QEvent *e) {
    // The type first: while the navigator is being torn down its buttons still send
    // events here, and asking it for a button then would call into a half-destroyed object.
    if (e->type() == QEvent::MouseButtonPress && o == SMDBNavigator1->boton(DBNavigator::Refresh) &&
        (static_cast<QMouseEvent *>(e)->modifiers() & Qt::ShiftModifier))
        olvidarFiltrosTabla();
    // Esc in "Filter all columns" clears it (an empty one stops a read going).
    if (o == EditFiltroTodas && (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)) {
        const auto *k = static_cast<QKeyEvent *>(e);
        if (k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier) {
            if (e->type() == QEvent::ShortcutOverride) {
                e->accept();
                return true;
            }
            if (EditFiltroTodas->text().isEmpty()) {
                interrumpir_ = leyendo_;
            } else {
                EditFiltroTodas->clear();
                programarFiltro();
            }
            return true;
        }
    }
    return ParteVentana::eventFilter(o, e);
}

void ParteDatos::olvidarFiltros() {
    cuenta_.cancelar();
    filtrosPorTabla_.clear();
    c_.LTable1.setFiltros(FiltrosTabla());
    FiltrosDatos->limpiar();
    FiltrosDatos->hide(); // no titles to stand under until a table is open again
    EditFiltroTodas->clear();
    DBGDatos->horizontalHeader()->setSortIndicatorShown(false);
    ponerEstadoDatos(3, QString());
}
