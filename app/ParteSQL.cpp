// The SQL panel and the "Last SQL Execution" tab: running the editor's text, the result
// grid and its status line, the session history, SQL files, and saving the result as
// XML, HTML or text.
#include "app/ParteSQL.h"

#include "common/Completado.h"
#include "common/Configuracion.h"
#include "common/EsquemaCache.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteQuery.h"
#include "dialogs/UFExportarCSV.h"
#include "widgets/AbrirValor.h"
#include "widgets/ColoresFijos.h"
#include "widgets/Comandos.h"
#include "widgets/Controles.h"
#include "widgets/DataGrid.h"
#include "widgets/Glifos.h"
#include "widgets/Paneles.h"
#include "widgets/Prompts.h"
#include "widgets/QueryModel.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QApplication>
#include <QKeySequence>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Reading the history at start and saving it at exit both use this fixed file name in the
// configuration directory.
QString archivoHistorial() { return DirectorioConfiguracion() + QStringLiteral("vhistory.sql"); }
} // namespace

ParteSQL::ParteSQL(MarcoVentana &marco, const ComponentesVentana &c) : marco_(marco), c_(c) {
    // conectar uses DBGSQL, the panel's buttons and LBSQLHistory, so it may only run after the
    // three construir… calls have created them.
    construirPestana();
    construirPestanaScript();
    construirPanel();
    conectar();
    conectarLectura();
    // No result yet: the "No Data" label shows instead of the grid.
    DBGSQL->hide();
}

// Takes this part off LQuerySQL's listeners, so the query keeps no listener that points at the
// destroyed part.
ParteSQL::~ParteSQL() { c_.LQuerySQL.removeListener(this); }

QVector<PaginaParte> ParteSQL::paginas() const {
    return {{TabSheetSQLExecution, QStringLiteral("Last SQL Execution")},
            {TabSheetScriptLog, QStringLiteral("Script Log")}};
}

namespace {
bool historialVisibleLeido(const Configuracion &config) {
    // A missing key reads as true, so the history panel shows by default.
    return config.leerBool(QStringLiteral("Misc"), QStringLiteral("ShowSQLHistory"), true);
}
void escribirAjustes(Configuracion &config, bool historialVisible) {
    // Both settings are written under "Misc". AutoComplete is written back from the
    // configuration's own value, so saving never changes it.
    config.escribirBool(QStringLiteral("Misc"), QStringLiteral("ShowSQLHistory"), historialVisible);
    config.escribirBool(QStringLiteral("Misc"), QStringLiteral("AutoComplete"), CompletadoAutomatico(config));
}
} // namespace

void ParteSQL::leerAjustes(const Configuracion &config) {
    PanelSQLHistory->setVisible(historialVisibleLeido(config));
    MemoSQL->usarCompletado(&c_.Esquema, CompletadoAutomatico(config));
    // isHidden reflects the explicit hide flag rather than on-screen visibility, so the splitter
    // follows the panel even before the window is shown.
    Splitter2->setVisible(!PanelSQLHistory->isHidden());
}

// Stores the panel's present state, which the History and close buttons may have changed since
// start.
void ParteSQL::guardarAjustes(Configuracion &config) const { escribirAjustes(config, !PanelSQLHistory->isHidden()); }

// Writes back the value already in config, so the stored history setting stays as read, whatever
// the panel shows now.
void ParteSQL::guardarAjustesLeidos(Configuracion &config) { escribirAjustes(config, historialVisibleLeido(config)); }

void ParteSQL::alConectar() {
    // A new connection starts with an empty editor and a reloaded schema cache; this is the same
    // cache the editor's completion was handed in leerAjustes.
    MemoSQL->reemplazarTodo(QString());
    c_.Esquema.cargar();
    ActualizarEstadoTransaccion();
}

void ParteSQL::alDesconectar() {
    // Emptying the cache keeps completion from offering the closed database's names.
    c_.Esquema.vaciar();
    ActualizarEstadoTransaccion();
}

void ParteSQL::construirPestana() {
    TabSheetSQLExecution = nombrar(new QWidget, "TabSheetSQLExecution");
    auto *v = new QVBoxLayout(TabSheetSQLExecution);
    v->setContentsMargins(4, 4, 4, 0);
    v->setSpacing(2);
    auto *arriba = new QWidget(TabSheetSQLExecution);
    // The block with the last query has a fixed 80-pixel height, and the PanelSplitter added below
    // it is given this block.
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
    SeguirPaleta(LabelNoData, [this] {
        QPalette p;
        p.setColor(QPalette::WindowText, ColorFijo(QColor(0, 0, 128), QApplication::palette(LabelNoData),
                                                   QPalette::Window, QPalette::WindowText));
        LabelNoData->setPalette(p);
    });
    LabelNoData->setAlignment(Qt::AlignCenter);
    // LabelNoData and DBGSQL share grid cell (0, 0), so they lie on top of each other. What the
    // user sees depends on which is hidden: the constructor hides DBGSQL.
    g->addWidget(LabelNoData, 0, 0);
    DBGSQL = nombrar(new DataGrid(AreaGrillaSQL), "DBGSQL");
    DBGSQL->setAccessibleName(QStringLiteral("Last SQL Execution"));
    g->addWidget(DBGSQL, 0, 0);
    v->addWidget(AreaGrillaSQL, 1);
    StatusBarLastSQL = nombrar(new QLabel(TabSheetSQLExecution), "StatusBarLastSQL");
    StatusBarLastSQL->setFrameShape(QFrame::StyledPanel);
    v->addWidget(StatusBarLastSQL);
}

void ParteSQL::construirPanel() {
    PanelSQLQuery = nombrar(new QWidget, "PanelSQLQuery");
    // The whole SQL panel has a fixed 124-pixel height, and the history side a fixed 271-pixel
    // width. Only the editor column stretches (factor 1).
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
    BEjecutarTodoSQL = boton(QStringLiteral("Execute All"), "BEjecutarTodoSQL", PanelMemoSQL,
                             QStringLiteral("Execute every statement in the editor"));
    BOpenSQL = boton(QStringLiteral("Open"), "BOpenSQL", PanelMemoSQL, QStringLiteral("Open SQL Query"));
    BSaveSQL = boton(QStringLiteral("Save"), "BSaveSQL", PanelMemoSQL, QStringLiteral("Save SQL Query"));
    BImprimirSQL = boton(QStringLiteral("Print"), "BImprimirSQL", PanelMemoSQL, QStringLiteral("Print SQL Query"));
    BImprimirSQL->setIcon(GlifoImprimir());
    BMostrarHistory = boton(QStringLiteral("History"), "BMostrarHistory", PanelMemoSQL, QStringLiteral("Show SQL History"));
    BPararSQL = boton(QStringLiteral("Stop"), "BPararSQL", PanelMemoSQL, QStringLiteral("Stop the running query (Esc)"));
    BEjecutarSQL->setIcon(IconoEstandar(PanelSQLQuery, QStyle::SP_MediaPlay));
    BPararSQL->setIcon(IconoEstandar(PanelSQLQuery, QStyle::SP_MediaStop));
    BOpenSQL->setIcon(IconoEstandar(PanelSQLQuery, QStyle::SP_DialogOpenButton));
    BSaveSQL->setIcon(IconoEstandar(PanelSQLQuery, QStyle::SP_DialogSaveButton));
    BEjecutarTodoSQL->setIcon(IconoEstandar(PanelSQLQuery, QStyle::SP_MediaSeekForward));
    for (QPushButton *b : {BEjecutarSQL, BEjecutarTodoSQL, BPararSQL, BOpenSQL, BSaveSQL, BImprimirSQL, BMostrarHistory})
        barra->addWidget(b);
    barra->addStretch(1);
    v->addLayout(barra);
    MemoSQL = nombrar(new SqlEditor(PanelMemoSQL), "MemoSQL");
    MemoSQL->setAccessibleName(QStringLiteral("SQL"));
    v->addWidget(MemoSQL, 1);
    h->addWidget(PanelMemoSQL, 1);

    PanelSQLHistory = nombrar(new QWidget(PanelSQLQuery), "PanelSQLHistory");
    PanelSQLHistory->setFixedWidth(271);
    // Added to the row between the editor and the history panel, so the row reads editor,
    // splitter, history.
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

    // The window closes the whole panel. The history's close and History buttons hide and show the
    // panel together with Splitter2, the same pairing leerAjustes keeps.
    connect(JvXPToolButton1, &QToolButton::clicked, this, [this] { marco_.OcultarPanelSQL(); });
    connect(JvXPToolButton2, &QToolButton::clicked, this, [this] {
        PanelSQLHistory->hide();
        Splitter2->hide();
    });
    connect(BMostrarHistory, &QPushButton::clicked, this, [this] {
        PanelSQLHistory->show();
        Splitter2->show();
    });
}

void ParteSQL::conectar() {
    // The query's own handlers first: the model keeps them and runs them after its own.
    c_.LQuerySQL.afterOpen = [this] { LQuerySQLAfterOpen(); };
    c_.LQuerySQL.afterScroll = [this] { LQuerySQLAfterScroll(); };
    // enlazarGrilla puts the model on DBGSQL, and edit triggers are then turned off because the
    // grid only shows the result.
    ModeloSQL = new QueryModel(&c_.LQuerySQL, this);
    enlazarGrilla(DBGSQL, ModeloSQL);
    DBGSQL->setEditTriggers(QAbstractItemView::NoEditTriggers);

    PopupMenuGrillaSQL = new QMenu(TabSheetSQLExecution);
    PopupMenuGrillaSQL->setObjectName(QStringLiteral("PopupMenuGrillaSQL"));
    accionComando(PopupMenuGrillaSQL, QStringLiteral("Save as XML"), "SaveasXML1", [this] { SaveasXML1Click(); });
    accionComando(PopupMenuGrillaSQL, QStringLiteral("Save as HTML"), "SaveasHTML1", [this] { SaveasHTML1Click(); });
    accionComando(PopupMenuGrillaSQL, QStringLiteral("Save as Text"), "SaveasText1", [this] { SaveasText1Click(); });
    accionComando(PopupMenuGrillaSQL, QStringLiteral("Save as CSV"), "SaveasCSV1", [this] { SaveasCSV1Click(); });
    PopupMenuGrillaSQL->addSeparator();
    // The open-value item acts on the grid's current cell, not on the cell under the right-click.
    accionAbrirValor(DBGSQL, PopupMenuGrillaSQL, [this] { VerValorSQL(DBGSQL->currentIndex(), true); });
    DBGSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(DBGSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuGrillaSQL->exec(DBGSQL->viewport()->mapToGlobal(pos)); });

    connect(BEjecutarSQL, &QPushButton::clicked, this, comando([this] {
        BEjecutarSQLClick();
        // Only the Execute button refreshes the transaction state after its run; the Execute All
        // handler below does not do it here.
        ActualizarEstadoTransaccion();
    }));
    connect(BEjecutarTodoSQL, &QPushButton::clicked, this, comando([this] { BEjecutarTodoSQLClick(); }));
    // Ctrl+Return is Execute and Ctrl+Shift+Return Execute All (the keypad's Enter too),
    // wherever the focus is, as long as the panel and its button are there to be pressed.
    auto tecla = [this](const char *nombre, const QString &texto, Qt::KeyboardModifiers mod, QPushButton *boton) {
        auto *a = nombrar(new QAction(texto, PanelSQLQuery), nombre);
        // Both Key_Return and Key_Enter are bound, so the main Return key and the keypad Enter
        // each work with the modifier.
        a->setShortcuts({QKeySequence(mod | Qt::Key_Return), QKeySequence(mod | Qt::Key_Enter)});
        connect(a, &QAction::triggered, this, [boton] {
            // A hidden panel or a disabled button swallows the key instead of running SQL. click()
            // then goes through the button's own clicked handler, including comando and, for
            // Execute, the transaction refresh.
            if (boton->isVisible() && boton->isEnabled())
                boton->click();
        });
        acciones_ << a;
        return a;
    };
    Execute1 = tecla("Execute1", QStringLiteral("Execute"), Qt::ControlModifier, BEjecutarSQL);
    ExecuteAll1 = tecla("ExecuteAll1", QStringLiteral("Execute All"), Qt::ControlModifier | Qt::ShiftModifier,
                        BEjecutarTodoSQL);
    connect(BOpenSQL, &QPushButton::clicked, this, comando([this] { BOpenSQLClick(); }));
    connect(BSaveSQL, &QPushButton::clicked, this, comando([this] { BSaveSQLClick(); }));
    connect(LBSQLHistory, &QListWidget::itemDoubleClicked, this, comando([this] { LBSQLHistoryDblClick(); }));
    connect(BImprimirSQL, &QPushButton::clicked, this, comando([this] { BImprimirSQLClick(); }));
}

// Runs only the first statement of the editor's text. If MuestraFilas says it yields rows, it
// opens in the result grid and the Result tab comes up. Otherwise it runs as a plain statement
// under a wait cursor, and an AppError turns into a message. Both paths put the elapsed time in
// status slot 2, add the text to the history and report the statements left unrun.
void ParteSQL::BEjecutarSQLClick() {
    const QString texto = TextoSentencia(MemoSQL->lineas());
    // The text from TextoSentencia is empty when there is nothing to run; then only a message is
    // shown.
    if (texto.isEmpty()) {
        prompts().mensaje(QStringLiteral("No SQL Statement to execute"));
        return;
    }
    // What runs from here is the user's own, and the statement log says so.
    RegistroSentencias::DelUsuario delUsuario(c_.LConn.registro());
    // Prepared, not run: whether the first statement returns rows, and what follows it.
    // The run below steps this same statement.
    PrimeraSentencia primera = analizarPrimera(c_.LConn, texto);
    // A change to a database open read-only is refused before anything runs.
    if (primera.preparada && !primera.soloLectura && RechazadoSoloLectura(c_.LConn))
        return;
    // The newest entry is inserted at row 0 and selected, so the list runs newest first. A
    // repeated text is added again as its own entry.
    auto alHistorial = [this, &texto] {
        LBSQLHistory->insertItem(0, texto);
        LBSQLHistory->setCurrentRow(0);
    };
    // Only the first statement runs; the user hears about the rest once it has run.
    auto avisarResto = [&primera] {
        if (primera.restantes > 0)
            prompts().informacion(AvisoNoEjecutadas(primera.restantes));
    };
    QElapsedTimer reloj;
    // Only the query open is timed: the clock starts after analysis and is read right after
    // EjecutarConsulta.
    if (MuestraFilas(texto, primera.columnas)) {
        reloj.start();
        // Reports its own errors; the run goes on either way.
        EjecutarConsulta(texto, std::move(primera.sentencia));
        marco_.ponerEstado(2, QStringLiteral("Last Query Execution Time: ") + QString::number(reloj.elapsed()) +
                                  QStringLiteral(" ms"));
        alHistorial();
        marco_.mostrarPestana(MarcoVentana::Pestana::Resultado);
        // The last-query box shows the whole editor text, joined with '\n' and trimmed, not only
        // the statement that ran.
        MemoLastSQLQuery->setPlainText(MemoSQL->lineas().join(QLatin1Char('\n')).trimmed());
        // The notice about unrun statements follows a row-returning run only when the query is
        // open afterwards.
        if (c_.LQuerySQL.active())
            avisarResto();
        return;
    }
    try {
        // The wait cursor is scoped to the try block, so it is gone before the error message or
        // the status update.
        CursorEspera espera;
        reloj.start();
        EjecutarSentenciaAtendida(texto, std::move(primera.sentencia));
    } catch (const AppError &e) {
        prompts().mensaje(QStringLiteral("SQL Error. Detail: \r") + e.texto());
        // Returning here skips the status time and the history, so a failed statement leaves no
        // history entry.
        return;
    }
    marco_.ponerEstado(2, QStringLiteral("Last Query Execution Time: ") + QString::number(reloj.elapsed()) +
                              QStringLiteral(" ms"));
    alHistorial();
    avisarResto();
}

// Opens sql in the result grid and shows the Result tab. Unlike Execute, it adds no history entry
// and times nothing, and the last-query box gets Recortar(sql).
void ParteSQL::AbrirEnResultado(const QString &sql) {
    EjecutarConsulta(sql);
    marco_.mostrarPestana(MarcoVentana::Pestana::Resultado);
    MemoLastSQLQuery->clear();
    MemoLastSQLQuery->setPlainText(Recortar(sql));
}

void ParteSQL::BImprimirSQLClick() { marco_.ImprimirLineasSQL(MemoSQL->lineas()); }

// Each time the result opens, AjustarAnchoColumnas fits the grid's column widths, with 150 passed
// to it.
void ParteSQL::LQuerySQLAfterOpen() { AjustarAnchoColumnas(DBGSQL, 150); }

// Every cursor move in the result refreshes the status line.
void ParteSQL::LQuerySQLAfterScroll() { ActualizarEstadoSQL(); }

void ParteSQL::LBSQLHistoryDblClick() {
    QListWidgetItem *item = LBSQLHistory->currentItem();
    if (!item)
        return;
    // The entry replaces the whole editor text; nothing runs.
    MemoSQL->reemplazarTodo(item->text());
}

void ParteSQL::BOpenSQLClick() {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("sql");
    o.filter = QStringLiteral("SQLite SQL Files (*.sql)|*.sql|All files (*.*)|*.*");
    const QString path = prompts().abrirArchivo(o);
    // A cancelled dialog gives an empty path, and then nothing is loaded.
    if (!path.isEmpty())
        CargarArchivoSQL(path);
}

void ParteSQL::CargarArchivoSQL(const QString &path) {
    try {
        // The editor and the stored line ending and encoding change only after LeerArchivoSQL
        // succeeds, so a failed read leaves them all as they were. The stored format is what a
        // later Save writes back.
        const ArchivoSQL f = LeerArchivoSQL(path);
        MemoSQL->setText(f.texto);
        saltoLineaSQL_ = f.saltoLinea;
        codificacionSQL_ = f.codificacion;
    } catch (const AppError &e) {
        prompts().mensaje(e.texto());
    }
}

void ParteSQL::BSaveSQLClick() {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("sql");
    o.overwritePrompt = false;
    const QString path = prompts().guardarArchivo(o);
    if (path.isEmpty())
        return;
    try {
        const CodificacionSQL usada = EscribirArchivoSQL(path, MemoSQL->lineas(), saltoLineaSQL_, codificacionSQL_);
        // EscribirArchivoSQL returns the encoding it actually used. When that differs from the
        // stored one, the stored one is updated so later saves use it, and the user is told.
        if (usada != codificacionSQL_) {
            codificacionSQL_ = usada;
            prompts().informacion(QStringLiteral("The file was saved as UTF-8: its text holds characters that "
                                                 "Latin-1 cannot."));
        }
    } catch (const AppError &e) {
        prompts().mensaje(e.texto());
    }
}

// The XML, HTML and text saves share this path: the output type goes into LOutputGrillaSQL just
// before GuardarResultadoAtendido writes to path.
void ParteSQL::guardarResultado(const QString &extension, const QString &tipo) {
    FileDialogOptions o;
    o.defaultExt = extension;
    o.overwritePrompt = false;
    const QString path = prompts().guardarArchivo(o);
    if (path.isEmpty())
        return;
    // Saving opens a closed result by running its statement again: never one that writes
    // (an INSERT … RETURNING that failed, say), which would change the database unasked.
    if (!c_.LQuerySQL.active()) {
        // The closed query's SQL is only prepared, to learn whether it writes. A statement that
        // does not prepare does not stop the save here.
        const PrimeraSentencia p = analizarPrimera(c_.LConn, c_.LQuerySQL.sql());
        if (p.preparada && !p.soloLectura)
            throw AppError(QStringLiteral("There is no result to save: the last statement changes data, and it is "
                                          "not run again to save one."));
    }
    LOutputGrillaSQL.OutputType = tipo;
    GuardarResultadoAtendido(path);
}

// An open query can always be exported, and an empty SQL text never. Otherwise the statement must
// prepare, be read-only and return at least one column. A closed "SELECT 1" (one column)
// qualifies; a closed "DELETE FROM t" does not, and neither does a read-only statement with zero
// columns.
bool ParteSQL::resultadoExportable() const {
    if (c_.LQuerySQL.active())
        return true;
    if (c_.LQuerySQL.sql().trimmed().isEmpty())
        return false;
    const PrimeraSentencia p = analizarPrimera(c_.LConn, c_.LQuerySQL.sql());
    return p.preparada && p.soloLectura && p.columnas > 0;
}

void ParteSQL::SaveasCSV1Click() {
    // With no connection, the CSV command does nothing, without any message.
    if (!c_.LConn.connected())
        return;
    if (c_.LQuerySQL.sql().trimmed().isEmpty())
        throw AppError(QStringLiteral("no query specified"));
    // The same rule as the other result files: a statement that writes is not run again.
    if (!resultadoExportable())
        throw AppError(QStringLiteral("There is no result to save: the last statement changes data, and it is "
                                      "not run again to save one."));
    // Unlike guardarResultado, the CSV save hands LQuerySQL to TFExportarCSV in its
    // kUltimoResultado mode rather than writing the file here.
    TFExportarCSV dialogo(c_.LConn, &c_.LQuerySQL, marco_.ventana(), TFExportarCSV::kUltimoResultado);
    prompts().ejecutar(dialogo);
}

// The first argument becomes the dialog's default extension; the second is the output type stored
// in LOutputGrillaSQL.
void ParteSQL::SaveasXML1Click() { guardarResultado(QStringLiteral("xml"), QStringLiteral("xmlfile")); }
void ParteSQL::SaveasHTML1Click() { guardarResultado(QStringLiteral("html"), QStringLiteral("htmlfile")); }
void ParteSQL::SaveasText1Click() { guardarResultado(QStringLiteral("txt"), QStringLiteral("textfile")); }

QStringList ParteSQL::historial() const {
    QStringList out;
    // Items are read top to bottom, so the list comes out newest first, the order
    // BEjecutarSQLClick inserts them in.
    for (int i = 0; i < LBSQLHistory->count(); ++i) out << LBSQLHistory->item(i)->text();
    return out;
}

QStringList ParteSQL::LeerHistorialInicio() {
    QStringList lista;
    try {
        CargarHistorial(lista, archivoHistorial());
    } catch (const AppError &e) {
        // A read error is reported, and lista is returned with whatever it held when the error was
        // thrown.
        reportarError(e.texto());
    }
    return lista;
}

void ParteSQL::PonerHistorial(const QStringList &lista) {
    // Clearing first means the given list replaces any entries, rather than adding to them.
    LBSQLHistory->clear();
    LBSQLHistory->addItems(lista);
}

void ParteSQL::GuardarHistorialSalida() { GuardarHistorialSalida(historial()); }

// The overload without arguments saves the widget's current entries; this one saves whatever list
// it is given.
void ParteSQL::GuardarHistorialSalida(const QStringList &lista) {
    try {
        GuardarHistorial(lista, archivoHistorial(), 100);
    } catch (const AppError &e) {
        // The window closes anyway; say why this session's history is lost.
        reportarError(e.texto());
    }
}
