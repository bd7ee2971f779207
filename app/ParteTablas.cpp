// The tables and views lists of the left panel and their pop-up menus: a table click
// (the other parts show the table through the window), the New Table dialog and the
// table's CREATE statement, and the views: the New View dialog, drop, show, and a double
// click that runs the view into the result grid (its statements from common/ObjetosSQL).
#include "app/ParteTablas.h"

#include "common/Estructura.h"
#include "common/ObjetosSQL.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevaTabla.h"
#include "dialogs/UFNuevoView.h"
#include "widgets/ClicDerecho.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/Paneles.h"
#include "widgets/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

ParteTablas::ParteTablas(MarcoVentana &marco, const ComponentesVentana &c) : marco_(marco), c_(c) {
    construir();
    conectar();
}

void ParteTablas::alConectar() {
    LBTablas->clear();
    RefrescarTablas();
    RefrescarViews();
    HabilitarEscritura(escritura_, !c_.LConn.readOnlyFile());
}

void ParteTablas::antesDeDesconectar() {
    LBTablas->clear();
    hayTablaActual_ = false;
}

bool ParteTablas::hayTablas() const { return LBTablas->count() > 0; }

bool ParteTablas::hayTablaSeleccionada() const { return !LBTablas->selectedItems().isEmpty(); }

void ParteTablas::construir() {
    PanelTablas = nombrar(new QWidget, "PanelTablas");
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

    connect(JvXPToolButton3, &QToolButton::clicked, this, [this] { marco_.OcultarListaTablas(); });

    // Pop-up menus of the two lists.
    PopUpMenuTablas = nombrar(new QMenu(PanelTablas), "PopUpMenuTablas");
    const auto item = accionComando;
    escritura_ << BNuevaTabla << BNuevoView
               << item(PopUpMenuTablas, QStringLiteral("Add Table"), "Agregartabla1", [this] { BNuevaTablaClick(); });
    PopUpMenuTablas->addSeparator();
    itemsDeTabla_ << item(PopUpMenuTablas, QStringLiteral("Empty Table"), "Vaciartabla1",
                          [this] { Vaciartabla1Click(); });
    itemsDeTabla_ << item(PopUpMenuTablas, QStringLiteral("Delete Table"), "Borrartabla1",
                          [this] { Borrartabla1Click(); });
    PopUpMenuTablas->addSeparator();
    itemsDeTabla_ << item(PopUpMenuTablas, QStringLiteral("Rename Table"), "RenameTable1",
                          [this] { RenameTable1Click(); });
    itemsDeTabla_ << item(PopUpMenuTablas, QStringLiteral("Duplicate Table"), "DuplicateTable1",
                          [this] { DuplicateTable1Click(); });
    for (QAction *a : itemsDeTabla_)
        escritura_ << a;
    PopUpMenuTablas->addSeparator();
    item(PopUpMenuTablas, QStringLiteral("Refresh Table List"), "RefreshTableList1", [this] { RefrescarTablas(); });
    itemsDeTabla_ << item(PopUpMenuTablas, QStringLiteral("Show Create Table SQL"), "ShowCreateTableSQL1",
                          [this] { ShowCreateTableSQL1Click(); });
    ConservarSeleccionAlClicDerecho(LBTablas);
    connect(LBTablas, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        LBTablasContextPopup(pos);
        PopUpMenuTablasPopup();
        PopUpMenuTablas->exec(LBTablas->viewport()->mapToGlobal(pos));
    });

    PopupMenuViews = nombrar(new QMenu(PanelTablas), "PopupMenuViews");
    escritura_ << item(PopupMenuViews, QStringLiteral("Add View"), "AddView1", [this] { AddView1Click(); });
    itemsDeVista_ << item(PopupMenuViews, QStringLiteral("Delete View"), "DropView1", [this] { DropView1Click(); });
    escritura_ << itemsDeVista_.last();
    PopupMenuViews->addSeparator();
    itemsDeVista_ << item(PopupMenuViews, QStringLiteral("Show View SQL"), "ShowViewStatement1",
                          [this] { ShowViewStatement1Click(); });
    item(PopupMenuViews, QStringLiteral("Refresh Views List"), "RefreshViews1", [this] { RefreshViews1Click(); });
    ConservarSeleccionAlClicDerecho(LBViews);
    connect(LBViews, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        LBViewsContextPopup(pos);
        PopupMenuViewsPopup();
        PopupMenuViews->exec(LBViews->viewport()->mapToGlobal(pos));
    });
}

void ParteTablas::conectar() {
    // A click loads the table; so does moving through the list with the keyboard (a
    // change of the current row while no mouse button is down).
    connect(LBTablas, &QListWidget::itemClicked, this, comando([this] { LBTablasClick(); }));
    connect(LBTablas, &QListWidget::currentRowChanged, this, [this](int) {
        if (QApplication::mouseButtons() == Qt::NoButton)
            ejecutarComando([this] { LBTablasClick(); });
    });
    connect(LBTablas, &QListWidget::itemDoubleClicked, this, comando([this] { LBTablasDblClick(); }));
    connect(BNuevaTabla, &QPushButton::clicked, this, comando([this] { BNuevaTablaClick(); }));
    connect(BNuevoView, &QPushButton::clicked, this, comando([this] { BNuevoViewClick(); }));
    connect(LBViews, &QListWidget::itemDoubleClicked, this, comando([this] { LBViewsDblClick(); }));

    // Return on a list is its double click, on the item the keyboard stands on: a table
    // shows (its rows on the " Table Data " tab), a view runs. The list marks no item
    // when it takes the focus, so the item is selected first.
    auto alPulsarIntro = [this](QListWidget *lista, std::function<void()> orden) {
        auto *intro = new QAction(lista);
        intro->setShortcuts({QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)});
        intro->setShortcutContext(Qt::WidgetShortcut);
        lista->addAction(intro);
        connect(intro, &QAction::triggered, this, comando([lista, orden = std::move(orden)] {
            QListWidgetItem *item = lista->currentItem();
            if (!item)
                return;
            if (!item->isSelected()) {
                QSignalBlocker quieto(lista);
                item->setSelected(true);
            }
            orden();
        }));
    };
    alPulsarIntro(LBTablas, [this] {
        if (LBTablas->currentItem()->text() != c_.TablaActual || !c_.LTable1.active())
            LBTablasClick();
        LBTablasDblClick();
    });
    alPulsarIntro(LBViews, [this] { LBViewsDblClick(); });
}

void ParteTablas::RefrescarTablas() {
    LBTablas->clear();
    QStringList names;
    try {
        names = c_.LConn.tableNames();
    } catch (const AppError &) {
        // An unreadable schema leaves the list empty; the user sees no tables.
    }
    LBTablas->addItems(names);
}

void ParteTablas::RefrescarViews() {
    LBViews->clear();
    LBViews->addItems(NombresViews(c_.LQueryEjecutador1));
}

void ParteTablas::PopUpMenuTablasPopup() {
    const bool sel = !LBTablas->selectedItems().isEmpty();
    const bool escribible = !c_.LConn.readOnlyFile();
    for (QAction *a : itemsDeTabla_)
        a->setEnabled(sel && (escribible || !escritura_.contains(a)));
}

void ParteTablas::LBTablasContextPopup(const QPoint &pos) {
    QListWidgetItem *item = LBTablas->itemAt(pos);
    if (!item)
        return;
    // Already the loaded table: loading it again would only throw away an edit in the
    // data grid.
    if (item->isSelected() && hayTablaActual_ && item->text() == c_.TablaActual)
        return;
    {
        // Selected without the keyboard path's own load; the click below loads it once.
        QSignalBlocker quieto(LBTablas);
        LBTablas->setCurrentItem(item);
        item->setSelected(true);
    }
    ejecutarComando([this] { LBTablasClick(); });
}

void ParteTablas::LBViewsContextPopup(const QPoint &pos) {
    if (QListWidgetItem *item = LBViews->itemAt(pos)) {
        LBViews->setCurrentItem(item);
        item->setSelected(true);
    }
}

void ParteTablas::PopupMenuViewsPopup() {
    const bool sel = !LBViews->selectedItems().isEmpty();
    const bool escribible = !c_.LConn.readOnlyFile();
    for (QAction *a : itemsDeVista_)
        a->setEnabled(sel && (escribible || !escritura_.contains(a)));
}

void ParteTablas::LBTablasClick() {
    CursorEspera espera; // restored also when a step fails
    const QList<QListWidgetItem *> sel = LBTablas->selectedItems();
    if (sel.isEmpty())
        return;
    const QString tabla = sel.first()->text();
    try {
        marco_.AbrirDatosTabla(tabla);
    } catch (const AppError &) {
        // The changed row of the current table could not be posted (or the table did not
        // open): the list goes back to the table whose rows are still shown.
        if (c_.LTable1.active()) {
            const QList<QListWidgetItem *> actual = LBTablas->findItems(c_.TablaActual, Qt::MatchExactly);
            QSignalBlocker quieto(LBTablas);
            LBTablas->setCurrentItem(actual.isEmpty() ? nullptr : actual.first());
        }
        throw;
    }
    c_.TablaActual = tabla;
    hayTablaActual_ = true;
    marco_.MostrarEstructura(tabla);
}

void ParteTablas::LBTablasDblClick() { marco_.mostrarPestana(MarcoVentana::Pestana::Datos); }

void ParteTablas::BNuevaTablaClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    {
        TFNuevaTabla dialogo(c_.LQueryEjecutador1, marco_.ventana());
        prompts().ejecutar(dialogo);
    }
    RefrescarTablas();
    marco_.OcultarBotonesPragma();
}

void ParteTablas::ShowCreateTableSQL1Click() {
    if (!hayTablaActual_) {
        prompts().mensaje(QStringLiteral("Please first select a table"));
        return;
    }
    TFMemoSQL::MostrarSQL(marco_.ObtenerSQLCreacion(c_.TablaActual));
}

// ---- Views ------------------------------------------------------------------------------

namespace {
// The selected view's name; empty when none is selected.
QString vistaSeleccionada(const QListWidget *lista) {
    const QList<QListWidgetItem *> sel = lista->selectedItems();
    return sel.isEmpty() ? QString() : sel.first()->text();
}
} // namespace

void ParteTablas::BNuevoViewClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    {
        TFNuevoView dialogo(c_.LQueryEjecutador1, marco_.ventana());
        prompts().ejecutar(dialogo);
    }
    RefrescarViews();
    marco_.OcultarBotonesPragma();
}

void ParteTablas::DropView1Click() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (LBViews->count() == 0 || LBViews->selectedItems().isEmpty())
        return;
    BorrarView(vistaSeleccionada(LBViews));
    // Also after Cancel; a failed DROP has ended the command before this.
    RefrescarViews();
}

void ParteTablas::BorrarView(const QString &nombre) {
    if (!prompts().confirmar(QStringLiteral("Are you sure you want to drop view \"") + nombre + QStringLiteral("\"?")))
        return;
    marco_.EjecutarSentencia(ArmarDropView(nombre));
}

void ParteTablas::ShowViewStatement1Click() {
    if (LBViews->selectedItems().isEmpty()) {
        prompts().mensaje(QStringLiteral("Please first select a view"));
        return;
    }
    TFMemoSQL::MostrarSQL(marco_.ObtenerSQLCreacion(vistaSeleccionada(LBViews), QStringLiteral("view")));
}

void ParteTablas::LBViewsDblClick() {
    CursorEspera espera;
    if (LBViews->selectedItems().isEmpty())
        return;
    const QString sql = ArmarSelectView(vistaSeleccionada(LBViews));
    // Reports its own errors; the tab and the statement show either way.
    marco_.AbrirEnResultado(sql);
}
