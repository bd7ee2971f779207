// The SQL panel and the "Last SQL Execution" tab: running the editor's text, the result
// grid and its status line, the session history, SQL files, and saving the result as
// XML, HTML or text.
#include "app/UFPrincipal.h"

#include "common/SqlWorkspace.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteQuery.h"
#include "widgets/Comandos.h"
#include "widgets/DataGrid.h"
#include "widgets/Prompts.h"
#include "widgets/QueryModel.h"
#include "widgets/SqlEditor.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace {
// The start-up load and the exit save both build this same path, so a session reads back the
// history the last one wrote.
QString archivoHistorial() { return DirectorioConfiguracion() + QStringLiteral("vhistory.sql"); }
} // namespace

// Wires the SQL panel once: the query's handlers, the read-only result grid with its Save menu,
// and the buttons and history list, each wrapped by comando.
void TFPrincipal::conectarPanelSQL() {
    // The query's own handlers first: the model keeps them and runs them after its own.
    LQuerySQL.afterOpen = [this] { LQuerySQLAfterOpen(); };
    LQuerySQL.afterScroll = [this] { LQuerySQLAfterScroll(); };
    ModeloSQL = new QueryModel(&LQuerySQL, this);
    enlazarGrilla(DBGSQL, ModeloSQL);
    // Cells of the result grid cannot be edited in place.
    DBGSQL->setEditTriggers(QAbstractItemView::NoEditTriggers);

    PopupMenuGrillaSQL = new QMenu(this);
    PopupMenuGrillaSQL->setObjectName(QStringLiteral("PopupMenuGrillaSQL"));
    accionComando(PopupMenuGrillaSQL, QStringLiteral("Save as XML"), "SaveasXML1", [this] { SaveasXML1Click(); });
    accionComando(PopupMenuGrillaSQL, QStringLiteral("Save as HTML"), "SaveasHTML1", [this] { SaveasHTML1Click(); });
    accionComando(PopupMenuGrillaSQL, QStringLiteral("Save as Text"), "SaveasText1", [this] { SaveasText1Click(); });
    DBGSQL->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in the grid viewport's coordinates, so the menu opens where the user
    // clicked.
    connect(DBGSQL, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuGrillaSQL->exec(DBGSQL->viewport()->mapToGlobal(pos)); });

    connect(BEjecutarSQL, &QPushButton::clicked, this, comando([this] { BEjecutarSQLClick(); }));
    connect(BOpenSQL, &QPushButton::clicked, this, comando([this] { BOpenSQLClick(); }));
    connect(BSaveSQL, &QPushButton::clicked, this, comando([this] { BSaveSQLClick(); }));
    connect(LBSQLHistory, &QListWidget::itemDoubleClicked, this, comando([this] { LBSQLHistoryDblClick(); }));
}

// Runs only the first statement of the editor's text. One that shows rows goes through
// EjecutarConsulta into the result grid and brings up the Last SQL Execution tab; any other runs
// through EjecutarSentenciaAtendida under the wait cursor. Both paths put the time taken in status
// field 2 and add the text to the history. A failed statement that shows no rows ends the method
// early, with no timing and no history entry.
void TFPrincipal::BEjecutarSQLClick() {
    const QString texto = TextoSentencia(MemoSQL->lineas());
    if (texto.isEmpty()) {
        prompts().mensaje(QStringLiteral("No SQL Statement to execute"));
        return;
    }
    // Prepared, not run: whether the first statement returns rows, and what follows it.
    const PrimeraSentencia primera = analizarPrimera(LConn, texto);
    // The newest entry goes to row 0 and is selected. Running the same text twice gives two rows.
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
    // The text and the column count of the prepared first statement decide which of the two paths
    // is taken.
    if (MuestraFilas(texto, primera.columnas)) {
        reloj.start();
        EjecutarConsulta(texto); // reports its own errors; the run goes on either way
        ponerEstado(2, QStringLiteral("Last Query Execution Time: ") + QString::number(reloj.elapsed()) +
                           QStringLiteral(" ms"));
        alHistorial();
        PageControl1->setCurrentWidget(TabSheetSQLExecution);
        // The tab shows the editor's whole text, trimmed, not only the statement that ran.
        MemoLastSQLQuery->setPlainText(MemoSQL->lineas().join(QLatin1Char('\n')).trimmed());
        // The warning about the unrun statements comes only when a result actually opened.
        if (LQuerySQL.active())
            avisarResto();
        return;
    }
    try {
        // The wait cursor lives only inside this block. It is restored before the error message
        // appears.
        CursorEspera espera;
        reloj.start();
        EjecutarSentenciaAtendida(texto);
    } catch (const AppError &e) {
        prompts().mensaje(QStringLiteral("SQL Error. Detail: \r") + e.texto());
        return;
    }
    ponerEstado(2, QStringLiteral("Last Query Execution Time: ") + QString::number(reloj.elapsed()) +
                       QStringLiteral(" ms"));
    alHistorial();
    avisarResto();
}

// Runs on every open, so each new result gets its columns resized again.
void TFPrincipal::LQuerySQLAfterOpen() { AjustarAnchoColumnas(DBGSQL, 150); }

// Every move to another row refreshes the status line.
void TFPrincipal::LQuerySQLAfterScroll() { ActualizarEstadoSQL(); }

void TFPrincipal::LBSQLHistoryDblClick() {
    QListWidgetItem *item = LBSQLHistory->currentItem();
    if (!item)
        return;
    // Replaces the whole editor text with the entry; nothing runs until Execute is pressed.
    MemoSQL->reemplazarTodo(item->text());
}

void TFPrincipal::BOpenSQLClick() {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("sql");
    o.filter = QStringLiteral("SQLite SQL Files (*.sql)|*.sql|All files (*.*)|*.*");
    const QString path = prompts().abrirArchivo(o);
    if (path.isEmpty())
        return;
    try {
        const ArchivoSQL f = LeerArchivoSQL(path);
        MemoSQL->setText(f.texto);
        // The line break and the encoding change only on a successful read. A later Save writes
        // the text back the same way.
        saltoLineaSQL_ = f.saltoLinea;
        codificacionSQL_ = f.codificacion;
    } catch (const AppError &e) {
        prompts().mensaje(e.texto());
    }
}

void TFPrincipal::BSaveSQLClick() {
    FileDialogOptions o;
    o.defaultExt = QStringLiteral("sql");
    o.overwritePrompt = false;
    const QString path = prompts().guardarArchivo(o);
    if (path.isEmpty())
        return;
    try {
        const CodificacionSQL usada = EscribirArchivoSQL(path, MemoSQL->lineas(), saltoLineaSQL_, codificacionSQL_);
        // Whatever encoding the writer fell back to is kept for later saves. The user hears of the
        // change only when it happens.
        if (usada != codificacionSQL_) {
            codificacionSQL_ = usada;
            prompts().informacion(QStringLiteral("The file was saved as UTF-8: its text holds characters that "
                                                 "Latin-1 cannot."));
        }
    } catch (const AppError &e) {
        prompts().mensaje(e.texto());
    }
}

// Shared by the three Save as items. The extension goes to the file dialog, and the type is set on
// LOutputGrillaSQL before GuardarResultadoAtendido writes the file. The AppError below is not
// caught here, so it ends the command.
void TFPrincipal::guardarResultado(const QString &extension, const QString &tipo) {
    FileDialogOptions o;
    o.defaultExt = extension;
    o.overwritePrompt = false;
    const QString path = prompts().guardarArchivo(o);
    if (path.isEmpty())
        return;
    // Saving opens a closed result by running its statement again: never one that writes
    // (an INSERT … RETURNING that failed, say), which would change the database unasked.
    if (!LQuerySQL.active()) {
        const PrimeraSentencia p = analizarPrimera(LConn, LQuerySQL.sql());
        // A statement that cannot be prepared does not block the save; only one that prepares and
        // writes does.
        if (p.preparada && !p.soloLectura)
            throw AppError(QStringLiteral("There is no result to save: the last statement changes data, and it is "
                                          "not run again to save one."));
    }
    // Set on every save, so each file takes the format of the item chosen.
    LOutputGrillaSQL.OutputType = tipo;
    GuardarResultadoAtendido(path);
}

void TFPrincipal::SaveasXML1Click() { guardarResultado(QStringLiteral("xml"), QStringLiteral("xmlfile")); }
void TFPrincipal::SaveasHTML1Click() { guardarResultado(QStringLiteral("html"), QStringLiteral("htmlfile")); }
void TFPrincipal::SaveasText1Click() { guardarResultado(QStringLiteral("txt"), QStringLiteral("textfile")); }

// Rows are read top to bottom, so the newest entry comes first.
QStringList TFPrincipal::historial() const {
    QStringList out;
    for (int i = 0; i < LBSQLHistory->count(); ++i) out << LBSQLHistory->item(i)->text();
    return out;
}

// Starts from what the list holds now and lets CargarHistorial extend it from the file. The list
// is rebuilt even when reading fails, from whatever lista holds by then.
void TFPrincipal::CargarHistorialInicio() {
    QStringList lista = historial();
    try {
        CargarHistorial(lista, archivoHistorial());
    } catch (const AppError &e) {
        reportarError(e.texto());
    }
    LBSQLHistory->clear();
    LBSQLHistory->addItems(lista);
}

void TFPrincipal::GuardarHistorialSalida() {
    try {
        GuardarHistorial(historial(), archivoHistorial(), 100);
    } catch (const AppError &e) {
        // The window closes anyway; say why this session's history is lost.
        reportarError(e.texto());
    }
}
