// The SQL panel at the window's bottom (editor, Execute, Stop, SQL files, print, the
// session history) and its result tab "Last SQL Execution" (the statement run, the
// result grid, its status line and the result files), with the reading of large results
// between the window's events (ParteSQLResultados.cpp).
#pragma once

#include "app/ParteVentana.h"
#include "common/ResultWriter.h"
#include "common/SqlWorkspace.h"
#include "widgets/EsperaAtendida.h"

class CloseButton;
class DataGrid;
class LecturaResultado;
class PanelSplitter;
class QLabel;
class QListWidget;
class EjecucionScript;
class ModeloRegistroScript;
class QAction;
class QMenu;
class QModelIndex;
class QTreeView;
class QPlainTextEdit;
class QPushButton;
class QueryModel;
class SqlEditor;

class ParteSQL : public ParteVentana, private SqliteQueryListener {
public:
    ParteSQL(MarcoVentana &marco, const ComponentesVentana &c);
    ~ParteSQL() override;

    QWidget *widget() const override { return PanelSQLQuery; }
    // The result tab.
    QVector<PaginaParte> paginas() const override;
    // The panel's keys that work anywhere in the window: Ctrl+Return runs Execute,
    // Ctrl+Shift+Return Execute All.
    QList<QAction *> acciones() const override { return acciones_; }
    // The note that a transaction is open, at the window's status bar.
    QList<QWidget *> widgetsEstado() const override;
    // Whether the history panel shows: "ShowSQLHistory" of the Misc section.
    void leerAjustes(const Configuracion &config) override;
    void guardarAjustes(Configuracion &config) const override;
    // What guardarAjustes writes when the part was never built this run: the settings
    // as leerAjustes reads them.
    static void guardarAjustesLeidos(Configuracion &config);
    // A new database starts with an empty editor; the names completion offers are read.
    void alConectar() override;
    void alDesconectar() override;

    void BEjecutarSQLClick();
    // ---- Scripts: every statement of the editor (ParteSQLScript.cpp) ----------------
    // Runs each statement of the editor's text in order, between the window's events,
    // one line per statement in the Script Log; the last that returns rows fills the
    // result grid. An error or Stop ends the run there.
    void BEjecutarTodoSQLClick();
    // Selects in the editor the statement of a Script Log line.
    void JvLVScriptLogDblClick(const QModelIndex &index);
    // The status bar's note of an open transaction, shown or hidden as it now stands.
    void ActualizarEstadoTransaccion();
    void LQuerySQLAfterOpen();
    void LQuerySQLAfterScroll();
    void LBSQLHistoryDblClick();
    void BOpenSQLClick();
    // Loads an SQL file into the editor (Open, the command line's --sql); reports its
    // own errors.
    void CargarArchivoSQL(const QString &path);
    void BSaveSQLClick();
    void BImprimirSQLClick();
    void SaveasXML1Click();
    void SaveasHTML1Click();
    void SaveasText1Click();
    // "Save as CSV": the "Export CSV" dialog with the result chosen.
    void SaveasCSV1Click();
    // Whether the result may be written to a file: it is open, or its statement only
    // reads (a closed result runs again to be written).
    bool resultadoExportable() const;
    // The session history: read from its file at start-up (an unreadable file is
    // reported, and gives an empty list), shown in the history list, written back at the
    // close (the list shown, or the one read when the panel was never built).
    static QStringList LeerHistorialInicio();
    void PonerHistorial(const QStringList &lista);
    void GuardarHistorialSalida();
    static void GuardarHistorialSalida(const QStringList &lista);
    ResultWriter LOutputGrillaSQL;
    QStringList historial() const;
    // Opens a row-returning statement into the result; reports its own errors.
    // `preparada`: the statement already prepared from `sql`, when the caller has it.
    void EjecutarConsulta(const QString &sql, Sentencia preparada = Sentencia());
    // Runs a row-returning statement into the result tab, brings the tab forward and
    // shows the statement above the grid.
    void AbrirEnResultado(const QString &sql);

    // ---- Large results: rows shown at once, read on between events, Stop -----------
    // The result grid's rows after the first are read in slices between the window's
    // events (see LecturaResultado); Stop, or Esc in the grid or the editor, ends the
    // read, a long statement, or a save. The rows kept have a ceiling
    // (TechoMemoriaResultado).
    LecturaResultado *LecturaSQL = nullptr;
    // Ends a read of the result still going: the rows read stay, the statement is
    // finalised. Done before anything else uses the connection for a command.
    void TerminarLecturaSQL();
    void BPararSQLClick();
    // The result grid's status line for where the query stands.
    void ActualizarEstadoSQL();
    // The line as it was before a result started to be read, and put back when the read
    // fails half-way (the rows it counted are gone with the result), as a statement that
    // fails at once leaves it.
    void GuardarEstadoSQL();
    void RestaurarEstadoSQL();
    // A double click on a result cell whose text the grid shows only in part opens the
    // whole value, read-only.
    // The value window on a result cell; `siempre` false (a double click) opens it only
    // for a BLOB's symbol or a text the cell shows cut.
    void VerValorSQL(const QModelIndex &celda, bool siempre = false);
    // A long task of the window outside the panel (a printed report), run as the panel's
    // own long steps are: `tarea` calls `atender` now and then, which repaints the window
    // and lets only Stop and Esc in (Esc anywhere in the program while the task runs),
    // and which returns true once Stop or Esc was pressed. Stop is the task's alone: a
    // result still being read waits meanwhile and goes on afterwards.
    void EjecutarTareaAtendida(const std::function<void(const std::function<bool()> &atender)> &tarea);

    // ---- Controls (objectNames as the members) ----
    // The result tab.
    QWidget *TabSheetSQLExecution = nullptr;
    QPlainTextEdit *MemoLastSQLQuery = nullptr;
    QWidget *AreaGrillaSQL = nullptr; // holds DBGSQL and the "No Data" label behind it
    DataGrid *DBGSQL = nullptr;
    QueryModel *ModeloSQL = nullptr;
    QMenu *PopupMenuGrillaSQL = nullptr;
    QLabel *LabelNoData = nullptr;
    QLabel *StatusBarLastSQL = nullptr;
    // The panel.
    QWidget *PanelSQLQuery = nullptr;
    QWidget *PanelMemoSQL = nullptr;
    CloseButton *JvXPToolButton1 = nullptr;
    QPushButton *BEjecutarSQL = nullptr;
    QPushButton *BEjecutarTodoSQL = nullptr;
    QAction *Execute1 = nullptr;    // Ctrl+Return
    QAction *ExecuteAll1 = nullptr; // Ctrl+Shift+Return
    QPushButton *BPararSQL = nullptr;
    QPushButton *BOpenSQL = nullptr;
    QPushButton *BSaveSQL = nullptr;
    QPushButton *BImprimirSQL = nullptr;
    QPushButton *BMostrarHistory = nullptr;
    SqlEditor *MemoSQL = nullptr;
    PanelSplitter *Splitter2 = nullptr;
    QWidget *PanelSQLHistory = nullptr;
    QListWidget *LBSQLHistory = nullptr;
    CloseButton *JvXPToolButton2 = nullptr;
    // The Script Log tab.
    QWidget *TabSheetScriptLog = nullptr;
    QTreeView *JvLVScriptLog = nullptr;
    ModeloRegistroScript *ModeloScriptLog = nullptr;
    QLabel *StatusBarScriptLog = nullptr;
    QLabel *LabelScriptLogOmitidas = nullptr;
    // At the window's status bar: "Transaction open".
    QLabel *EstadoTransaccion = nullptr;

private:
    void construirPestana();
    void construirPanel();
    void construirPestanaScript();
    // Reads the rows of a script's statement into the result grid, as Execute reads
    // them; false when Stop ended the read or it failed (`error` gets SQLite's message).
    bool leerFilasScript(const QString &sql, QString *error);
    // The editor selects [inicio, fin) of its text, the cursor at `cursor`.
    void seleccionarEnEditor(int inicio, int fin, int cursor);
    void conectar();
    void conectarLectura();
    // Marks a statement, read or save of the SQL panel as running (Stop and Esc work)
    // or as over.
    void ponerEnCursoSQL(bool enCurso);
    // A read the temporary file ended early (a full disk, say) is reported with its reason.
    void AvisarFalloLectura();
    // A statement that returns no rows, run from the SQL panel: Stop interrupts it.
    void EjecutarSentenciaAtendida(const QString &sql, Sentencia preparada);
    // Saves the result with progress in the status line; Stop ends the save.
    void GuardarResultadoAtendido(const QString &path);
    void guardarResultado(const QString &extension, const QString &tipo);
    // The result's reading, heard after the grid's model: the grid shows once rows
    // arrive, Stop goes off and the status line says how it ended when the reading ends
    // (while it goes on, the line counts the rows the model announces).
    void rowsFetched(int first, int count) override;
    void fetchEnded() override;

    MarcoVentana &marco_;
    ComponentesVentana c_;
    QList<QAction *> acciones_;
    // Line breaks of the SQL file last opened into the editor; saving writes them back.
    QString saltoLineaSQL_ = QStringLiteral("\r\n");
    // The same for its encoding.
    CodificacionSQL codificacionSQL_ = CodificacionSQL::Utf8;
    // The wait of the SQL panel's long statements: repaints, and lets only Stop and Esc in.
    EsperaAtendida esperaSQL_;
    // Set by Stop until the next statement, read or save starts.
    bool paradaPedida_ = false;
    // The status line and its tooltip before the result being read (GuardarEstadoSQL).
    QString estadoAntesSQL_;
    QString consejoAntesSQL_;
    // While a task of the window runs (EjecutarTareaAtendida).
    bool tareaEnCurso_ = false;
    // The script being run (null between runs).
    EjecucionScript *script_ = nullptr;
};
