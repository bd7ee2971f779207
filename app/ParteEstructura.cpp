// The " Table Information " tab: clicking a table loads its fields, indexes, triggers
// and row count here; the Fields tab's add, edit and drop change the table by
// rebuilding it (common/Reconstruccion); the Indexes and Triggers tabs create, drop and
// show their objects, with the statements of common/ObjetosSQL.
#include "app/ParteEstructura.h"

#include "common/Completado.h"
#include "common/Configuracion.h"
#include "common/Estructura.h"
#include "common/ObjetosSQL.h"
#include "common/Reconstruccion.h"
#include "data/AppError.h"
#include "data/SqliteQuery.h"
#include "dialogs/UFAdvertenciaEdicion.h"
#include "dialogs/UFMemoSQL.h"
#include "dialogs/UFNuevoCampo.h"
#include "dialogs/UFNuevoIndice.h"
#include "dialogs/UFNuevoTrigger.h"
#include "printing/PrinterObj.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/Prompts.h"
#include "widgets/ReportList.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// The caption of the list's selected row; empty when none is selected.
QString seleccionada(const ReportList *lista) {
    const int fila = lista->filaSeleccionada();
    return fila < 0 ? QString() : lista->fila(fila).caption;
}

} // namespace

// Builds the widgets before anything else, because the connects below need LabelTotalRecords and
// the buttons to exist. The counter's three callbacks all write to LabelTotalRecords, and the
// counter runs on the connection c.LConn.
ParteEstructura::ParteEstructura(MarcoVentana &marco, const ComponentesVentana &c)
    : marco_(marco), c_(c), contador_(c.LConn) {
    construir();
    // The worker's total is shown as plain text. The format is reset because
    // ActualizarTotalRegistros may have left the label in rich text for its "(count)" link.
    contador_.listo = [this](qint64 total) {
        LabelTotalRecords->setTextFormat(Qt::PlainText);
        LabelTotalRecords->setText(QString::number(total));
    };
    // What the worker's connection cannot see (a temporary table, say) is counted here.
    contador_.fallo = [this](const QString &) { contarEnPrincipal(); };
    // Recounts the table last counted, but only while connected and only if a table was counted.
    // alConectar clears tablaContada_, so a recount asked after reconnecting does nothing until a
    // table is shown.
    contador_.recontar = [this] {
        if (c_.LConn.connected() && !tablaContada_.isEmpty())
            ActualizarTotalRegistros(tablaContada_);
    };
    // The only link the label gets is the "(count)" one set while a transaction is open. Clicking
    // it counts on the main connection, under a busy cursor, since that count blocks the window.
    connect(LabelTotalRecords, &QLabel::linkActivated, this, [this] {
        CursorEspera espera;
        contarEnPrincipal();
    });
    connect(BNuevoCampo, &QToolButton::clicked, this, comando([this] { BNuevoCampoClick(); }));
    connect(BEditarCampo, &QToolButton::clicked, this, comando([this] { BEditarCampoClick(); }));
    connect(BBorrarCampo, &QToolButton::clicked, this, comando([this] { BBorrarCampoClick(); }));
    connect(BNuevoIndice, &QToolButton::clicked, this, comando([this] { BNuevoIndiceClick(); }));
    connect(BBorrarIndice, &QToolButton::clicked, this, comando([this] { BBorrarIndiceClick(); }));
    connect(BNuevoTrigger, &QToolButton::clicked, this, comando([this] { BNuevoTriggerClick(); }));
    connect(BBorrarTrigger, &QToolButton::clicked, this, comando([this] { BBorrarTriggerClick(); }));
    connect(BImprimirCampos, &QToolButton::clicked, this, comando([this] { BImprimirCamposClick(); }));
    // The Fields tab is the one shown first.
    PageControl2->setCurrentWidget(TabSheetFields);
}

QVector<PaginaParte> ParteEstructura::paginas() const {
    return {{TabSheetEstructura, QStringLiteral(" Table Information ")}};
}

// A new connection forgets the counted table and both labels. It then turns on or off every
// control in escritura_ at once, according to whether the file is read-only.
void ParteEstructura::alConectar() {
    tablaContada_.clear();
    LabelTotalRecords->clear();
    LabelTableName->clear();
    HabilitarEscritura(escritura_, !c_.LConn.readOnlyFile());
}

// Only the three lists are emptied here; the name and count labels are cleared on the next
// alConectar.
void ParteEstructura::alDesconectar() {
    JvLVFields->limpiar();
    JvLVIndices->limpiar();
    JvLVTriggers->limpiar();
}

void ParteEstructura::construir() {
    TabSheetEstructura = nombrar(new QWidget, "TabSheetEstructura");
    auto *v = new QVBoxLayout(TabSheetEstructura);
    v->setContentsMargins(6, 6, 6, 6);
    auto *info = new QGridLayout;
    info->addWidget(nombrar(new QLabel(QStringLiteral("Table Name:"), TabSheetEstructura), "Label8"), 0, 0);
    LabelTableName = negrita("LabelTableName", TabSheetEstructura);
    info->addWidget(LabelTableName, 0, 1);
    info->addWidget(nombrar(new QLabel(QStringLiteral("Total Records:"), TabSheetEstructura), "Label7"), 1, 0);
    LabelTotalRecords = negrita("LabelTotalRecords", TabSheetEstructura);
    // Lets the "(count)" link set by ActualizarTotalRegistros be activated by mouse or keyboard;
    // plain numbers are unaffected.
    LabelTotalRecords->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    info->addWidget(LabelTotalRecords, 1, 1);
    // Column 1 stretches, so the bold values take the spare width and the captions stay narrow.
    info->setColumnStretch(1, 1);
    v->addLayout(info);

    PageControl2 = nombrar(new QTabWidget(TabSheetEstructura), "PageControl2");
    // Builds one tab page: the given buttons in a column on the left, pushed to the top by a
    // stretch, and a new ReportList on the right taking the rest. The list is written through
    // `lista` so the caller's member is set. The page is added to PageControl2 in call order:
    // Fields, Indexes, Triggers.
    auto pagina = [this](const char *name, const QString &title, ReportList **lista, const char *listName,
                         const QVector<ColumnaLista> &cols, std::initializer_list<QToolButton *> botones) {
        auto *page = nombrar(new QWidget, name);
        auto *h = new QHBoxLayout(page);
        h->setContentsMargins(4, 4, 4, 4);
        auto *col = new QVBoxLayout;
        for (QToolButton *b : botones) {
            // The buttons are made with TabSheetEstructura as their parent (tmp) and moved into
            // the page here.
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

    // The pop-up menus of the three lists, each item wired to its command.
    PopupMenuFields = nombrar(new QMenu(TabSheetEstructura), "PopupMenuFields");
    // escritura_ gathers every button and menu item that changes the database, so
    // HabilitarEscritura can switch them together. "View Trigger" is left out, so it stays usable
    // on a read-only file.
    escritura_ << BNuevoCampo << BBorrarCampo << BEditarCampo << BNuevoIndice << BBorrarIndice << BNuevoTrigger
               << BBorrarTrigger;
    escritura_ << accionComando(PopupMenuFields, QStringLiteral("Add New Field"), "AddNewField1",
                                [this] { BNuevoCampoClick(); });
    escritura_ << accionComando(PopupMenuFields, QStringLiteral("Edit Field"), "EditField1",
                                [this] { BEditarCampoClick(); });
    escritura_ << accionComando(PopupMenuFields, QStringLiteral("Drop Field"), "DropField1",
                                [this] { BBorrarCampoClick(); });
    PopupMenuIndices = nombrar(new QMenu(TabSheetEstructura), "PopupMenuIndices");
    escritura_ << accionComando(PopupMenuIndices, QStringLiteral("Add Index"), "AddIndex1", [this] { AddIndex1Click(); });
    escritura_ << accionComando(PopupMenuIndices, QStringLiteral("Drop Index"), "DropIndex1",
                                [this] { DropIndex1Click(); });
    PopupMenuTriggers = nombrar(new QMenu(TabSheetEstructura), "PopupMenuTriggers");
    escritura_ << accionComando(PopupMenuTriggers, QStringLiteral("Add Trigger"), "AddTrigger1",
                                [this] { AddTrigger1Click(); });
    escritura_ << accionComando(PopupMenuTriggers, QStringLiteral("Drop Trigger"), "DropTrigger1",
                                [this] { DropTrigger1Click(); });
    PopupMenuTriggers->addSeparator();
    accionComando(PopupMenuTriggers, QStringLiteral("View Trigger"), "ViewTrigger1", [this] { ViewTrigger1Click(); });
    // Each list gets its own pop-up menu at the right-click point, with the position mapped from
    // the list's viewport to the screen. The pair is copied into plain locals m and l for the
    // lambda to capture, since C++17 lambdas cannot capture structured bindings.
    for (auto [list, menu] : {std::pair{JvLVFields, PopupMenuFields}, std::pair{JvLVIndices, PopupMenuIndices},
                              std::pair{JvLVTriggers, PopupMenuTriggers}}) {
        list->setContextMenuPolicy(Qt::CustomContextMenu);
        QMenu *m = menu;
        ReportList *l = list;
        connect(l, &QWidget::customContextMenuRequested, this,
                [m, l](const QPoint &pos) { m->exec(l->viewport()->mapToGlobal(pos)); });
    }
    // The tab widget takes all the height left under the name and count grid.
    v->addWidget(PageControl2, 1);
}

void ParteEstructura::MostrarTabla(const QString &tabla) {
    // CargarIndices also refills c_.ListaIndices, the shared list that CargarCampos reads for the
    // Unique flags. The name label is set only after all four loads have run.
    CargarIndices(tabla);
    CargarCampos(tabla); // the Unique flags need this table's indexes loaded first
    CargarTriggers(tabla);
    ActualizarTotalRegistros(tabla);
    LabelTableName->setText(tabla);
}

void ParteEstructura::ActualizarTotalRegistros(const QString &tabla) {
    // The table is stored first, so contarEnPrincipal, the "(count)" link and recontar all count
    // the same table. The tooltip is cleared so an earlier error or transaction hint does not
    // stay.
    tablaContada_ = tabla;
    LabelTotalRecords->setToolTip(QString());
    // Three outcomes. The worker takes the count, and "(counting…)" shows until listo or fallo. Or
    // a transaction is open, and a link offers the count. Otherwise the count runs here, at once,
    // on the main connection.
    if (contador_.contar(SQLContarRegistros(tabla))) {
        LabelTotalRecords->setTextFormat(Qt::PlainText);
        LabelTotalRecords->setText(QStringLiteral("(counting") + QChar(0x2026) + QLatin1Char(')'));
    } else if (c_.LConn.inTransaction()) {
        // The worker would not see the transaction's changes; counting here reads the
        // whole table while the window waits, so only when asked.
        LabelTotalRecords->setTextFormat(Qt::RichText);
        LabelTotalRecords->setText(QStringLiteral("<a href=\"count\">(count)</a>"));
        LabelTotalRecords->setToolTip(QStringLiteral("A transaction is open: the count reads through it"));
    } else {
        contarEnPrincipal();
    }
}

// Counts tablaContada_ on the main connection. A failure leaves the label empty, with the error
// text as its tooltip rather than a message box.
void ParteEstructura::contarEnPrincipal() {
    LabelTotalRecords->setTextFormat(Qt::PlainText);
    try {
        LabelTotalRecords->setText(QString::number(ContarRegistros(tablaContada_)));
    } catch (const AppError &e) {
        LabelTotalRecords->clear();
        LabelTotalRecords->setToolTip(e.texto());
    }
}

qint64 ParteEstructura::ContarRegistros(const QString &tabla) {
    // Counts through LQueryEjecutador1, the executor also used for indexes, triggers and the
    // rebuild.
    return ::ContarRegistros(c_.LQueryEjecutador1, tabla);
}

void ParteEstructura::CargarIndices(const QString &tabla) {
    // The shared index list is emptied before being refilled for `tabla`, and the list widget is
    // cleared before its rows are set.
    c_.ListaIndices.clear();
    JvLVIndices->limpiar();
    JvLVIndices->setCampos(::CargarIndices(c_.LQueryEjecutador1, tabla, c_.ListaIndices));
}

void ParteEstructura::CargarCampos(const QString &tabla) {
    // Reads the fields through LConn, marking them against the indexes CargarIndices just put in
    // c_.ListaIndices. Calling it first would use the previous table's indexes.
    const ListaCampos campos = ::CargarCampos(c_.LConn, tabla, c_.ListaIndices);
    JvLVFields->setCampos(campos);
}

void ParteEstructura::CargarTriggers(const QString &tabla) {
    JvLVTriggers->limpiar();
    JvLVTriggers->setCampos(::CargarTriggers(c_.LQueryEjecutador1, tabla));
}

// ---- Field changes ----------------------------------------------------------------

void ParteEstructura::recargarTabla(const QString &tabla) {
    CargarIndices(tabla);
    CargarCampos(tabla);
    CargarTriggers(tabla); // triggers are made again by the rebuild, or could not be
    // After a rebuild the structure lists are reloaded from the database. The table's data is then
    // opened again, because its columns may have changed.
    marco_.AbrirDatosTabla(tabla);
}

void ParteEstructura::BNuevoCampoClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (!marco_.hayTablaSeleccionada()) {
        prompts().mensaje(QStringLiteral("No table selected"));
        return;
    }
    // The table name is taken before the dialog runs, so adding and reloading both act on the same
    // table. The reload runs whatever AgregarCampo returns.
    const QString tabla = c_.TablaActual;
    AgregarCampo(tabla);
    recargarTabla(tabla);
}

void ParteEstructura::BEditarCampoClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    const int fila = JvLVFields->filaSeleccionada();
    if (fila < 0)
        return;
    Configuracion &config = marco_.configuracion();
    // The warning shows unless the Misc "ShowWarnMessage" setting reads exactly "0"; any other
    // value, including an empty one, shows it. The dialog is given the configuration itself.
    if (config.leerTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage")) != QLatin1String("0")) {
        TFAdvertenciaEdicion aviso(config, marco_.ventana());
        prompts().ejecutar(aviso);
    }
    const QString tabla = c_.TablaActual;
    if (EditarCampo(tabla, fila))
        recargarTabla(tabla);
}

void ParteEstructura::BBorrarCampoClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    const int fila = JvLVFields->filaSeleccionada();
    if (fila < 0)
        return;
    // A table with one field cannot lose it, so the drop is refused before any question is asked.
    if (JvLVFields->filas() < 2) {
        prompts().mensaje(QStringLiteral("You cannot leave a table without any field"));
        return;
    }
    const QString tabla = c_.TablaActual;
    if (BorrarCampo(JvLVFields->fila(fila).caption, tabla))
        recargarTabla(tabla);
}

bool ParteEstructura::AgregarCampo(const QString &tabla) {
    // The dialog adds its row straight into JvLVFields (through ListaPrincipal). The field list is
    // snapshotted first, and an unchanged row count afterwards means nothing was added. The braces
    // end the dialog before the rebuild starts.
    const ListaCampos antes = JvLVFields->campos();
    const int fila = JvLVFields->filaSeleccionada();
    {
        TFNuevoCampo dialogo(marco_.ventana());
        dialogo.Origen = QStringLiteral("FPrincipal");
        dialogo.Modo = QStringLiteral("alta");
        dialogo.ListaPrincipal = JvLVFields;
        prompts().ejecutar(dialogo);
    }
    if (JvLVFields->filas() == antes.size())
        return false;
    return reconstruir(CambioCampos::Agregar, tabla, antes, fila);
}

bool ParteEstructura::EditarCampo(const QString &tabla, int fila) {
    const ListaCampos antes = JvLVFields->campos();
    {
        TFNuevoCampo dialogo(marco_.ventana());
        // The dialog edits row `fila` of JvLVFields in place. `antes` keeps the fields as they
        // were, so the rebuild can compare old and new and restore them if it is called off.
        dialogo.PrepararEdicion(JvLVFields, fila);
        prompts().ejecutar(dialogo);
        if (!dialogo.Aceptado)
            return false;
    }
    return reconstruir(CambioCampos::Editar, tabla, antes, fila);
}

bool ParteEstructura::BorrarCampo(const QString &campo, const QString &tabla) {
    if (!prompts().confirmar(QStringLiteral("Are you sure you want to drop field \"") + campo + QStringLiteral("\" ?")))
        return false;
    // The snapshot is taken before the row is removed, so the rebuild sees the original fields and
    // the list without the dropped one.
    const ListaCampos antes = JvLVFields->campos();
    const int fila = JvLVFields->filaSeleccionada();
    JvLVFields->eliminarFila(fila);
    return reconstruir(CambioCampos::Borrar, tabla, antes, fila);
}

bool ParteEstructura::reconstruir(CambioCampos cambio, const QString &tabla, const ListaCampos &original, int fila) {
    // A changed grid row goes in before the rebuild: the rebuilt table may number its
    // rows anew, and the row's key would then name another row.
    const bool publicada = marco_.PublicarFilaPendiente();
    const QStringList partes = publicada ? PartesNoExpresables(marco_.ObtenerSQLCreacion(tabla)) : QStringList();
    // If the post failed, or the user declines to lose the parts the rebuild cannot express, the
    // list gets back its original fields and selected row, and the table is left untouched.
    if (!publicada || (!partes.isEmpty() && !prompts().confirmar(PreguntaPartesPerdidas(tabla, partes)))) {
        JvLVFields->setCampos(original);
        JvLVFields->seleccionarFila(fila);
        return false;
    }
    // The plan comes from the original fields and the list as the dialog or the drop left it.
    const PlanReconstruccion plan = ArmarPlanReconstruccion(cambio, tabla, original, JvLVFields->campos());

    // The busy cursor from the moment nothing more is asked; an added field's CREATE
    // statement is shown first.
    std::unique_ptr<CursorEspera> espera;
    // Only an added field shows its CREATE statement, through mostrar. The busy cursor starts
    // after that message is closed, so it never sits over the message. Other changes start the
    // cursor at once.
    std::function<void(const QString &)> mostrar;
    if (cambio == CambioCampos::Agregar)
        mostrar = [&espera](const QString &create) {
            prompts().mensaje(create);
            espera = std::make_unique<CursorEspera>();
        };
    else
        espera = std::make_unique<CursorEspera>();
    const ResultadoReconstruccion r = EjecutarReconstruccion(c_.LConn, c_.LQueryEjecutador1, plan, mostrar);
    // The cursor ends before any message below is shown.
    espera.reset();

    // A failed rebuild shows its error and returns false. A successful one still returns true when
    // some parts were not kept; those are listed to the user first.
    if (!r.hecho) {
        prompts().mensaje(r.error);
        return false;
    }
    if (!r.noConservados.isEmpty())
        prompts().mensaje(MensajeNoConservados(tabla, r.noConservados));
    return true;
}

// ---- Indexes and triggers -------------------------------------------------------------

// Asks `pregunta`; on Yes runs `sql`, and when that fails says `fallo` (SQLite's own
// text is not shown). True only when the statement ran.
bool ParteEstructura::borrarObjeto(const QString &pregunta, const QString &sql, const QString &fallo) {
    if (!prompts().confirmar(pregunta))
        return false;
    try {
        // The statement goes through the window's EjecutarSentencia. Only AppError is caught here;
        // anything else reaches the caller.
        marco_.EjecutarSentencia(sql);
    } catch (const AppError &) {
        prompts().mensaje(fallo);
        return false;
    }
    return true;
}

void ParteEstructura::BNuevoIndiceClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (!marco_.hayTablaSeleccionada()) {
        prompts().mensaje(QStringLiteral("No table selected"));
        return;
    }
    {
        // This dialog gets both the connection and the query executor, and is run through its own
        // Ejecutar rather than prompts().
        TFNuevoIndice dialogo(c_.LConn, c_.LQueryEjecutador1, marco_.ventana());
        dialogo.Tabla = c_.TablaActual;
        dialogo.Ejecutar();
    }
    // Reloaded however the dialog was closed, by Create or by Close.
    CargarIndices(c_.TablaActual);
}

void ParteEstructura::BBorrarIndiceClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (JvLVIndices->filaSeleccionada() < 0)
        return;
    // The name comes from the selected row's caption. The index list is reloaded only when the
    // drop actually ran.
    if (BorrarIndice(seleccionada(JvLVIndices)))
        CargarIndices(c_.TablaActual);
}

bool ParteEstructura::BorrarIndice(const QString &nombre) {
    return borrarObjeto(QStringLiteral("Are you sure you want to drop index \"") + nombre + QStringLiteral("\" ?"),
                        ArmarDropIndex(nombre), QStringLiteral("Cannot drop the index"));
}

// ---- Triggers ---------------------------------------------------------------------------

void ParteEstructura::BNuevoTriggerClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (!marco_.hayTablaSeleccionada()) {
        prompts().mensaje(QStringLiteral("No table selected"));
        return;
    }
    {
        TFNuevoTrigger dialogo(c_.LQueryEjecutador1, marco_.ventana());
        // Every field caption in the Fields list is offered to the trigger dialog as a column, so
        // the Fields list must show the current table.
        for (int i = 0; i < JvLVFields->filas(); ++i)
            dialogo.AgregarColumna(JvLVFields->fila(i).caption);
        dialogo.Tabla = c_.TablaActual;
        // The body's NEW and OLD name the trigger's table.
        OpcionesCompletado op;
        op.tablaTrigger = c_.TablaActual;
        // The body's editor completes from the schema c_.Esquema, following the configured
        // automatic completion.
        dialogo.MemoSQL->usarCompletado(&c_.Esquema, CompletadoAutomatico(marco_.configuracion()), op);
        prompts().ejecutar(dialogo);
    }
    // A new trigger shows at once, as a new index does.
    CargarTriggers(c_.TablaActual);
}

void ParteEstructura::BBorrarTriggerClick() {
    if (RechazadoSoloLectura(c_.LConn))
        return;
    if (JvLVTriggers->filaSeleccionada() < 0)
        return;
    // As with indexes, the trigger list is reloaded only when the DROP ran.
    if (BorrarTrigger(seleccionada(JvLVTriggers)))
        CargarTriggers(c_.TablaActual);
}

bool ParteEstructura::BorrarTrigger(const QString &nombre) {
    return borrarObjeto(QStringLiteral("Are you sure you want to drop trigger \"") + nombre + QStringLiteral("\" ?"),
                        ArmarDropTrigger(nombre), QStringLiteral("Cannot drop the trigger"));
}

void ParteEstructura::ViewTrigger1Click() {
    const int fila = JvLVTriggers->filaSeleccionada();
    if (fila < 0)
        return;
    // Show only: whatever is edited in the viewer is dropped with it.
    TFMemoSQL::MostrarSQL(JvLVTriggers->fila(fila).cell(0));
}

// ---- Printed field list ----------------------------------------------------------------

void ParteEstructura::BImprimirCamposClick() {
    // The Fields list is printed as currently shown, under a heading built from c_.TablaActual.
    marco_.imprimir([&](TPrinterObj &p) {
        p.PrintListView(QStringLiteral("Table Name: ") + c_.TablaActual + QStringLiteral(" - List of fields"),
                        *JvLVFields, Qt::white, Qt::white, Qt::white, 0);
    });
}
