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
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QueryModel;
class SqlEditor;

class ParteSQL : public ParteVentana {
public:
    ParteSQL(MarcoVentana &marco, const ComponentesVentana &c);

    QWidget *widget() const override { return PanelSQLQuery; }
    // The result tab.
    QVector<PaginaParte> paginas() const override;
    // The panel's keys that work anywhere in the window: Ctrl+Return runs Execute. (The
    // panel's other commands with keys of their own join this list.)
    QList<QAction *> acciones() const override { return acciones_; }
    // Whether the history panel shows: "ShowSQLHistory" of the Misc section.
    void leerAjustes(const Configuracion &config) override;
    void guardarAjustes(Configuracion &config) const override;
    // A new database starts with an empty editor.
    // A new database starts with an empty editor; the names completion offers are read.
    void alConectar() override;
    void alDesconectar() override;

    void BEjecutarSQLClick();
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
    void CargarHistorialInicio();
    void GuardarHistorialSalida();
    ResultWriter LOutputGrillaSQL;
    QStringList historial() const;
    // Opens a row-returning statement into the result; reports its own errors.
    void EjecutarConsulta(const QString &sql);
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
    // A double click on a result cell whose text the grid shows only in part opens the
    // whole value, read-only.
    // The value window on a result cell; `siempre` false (a double click) opens it only
    // for a BLOB's symbol or a text the cell shows cut.
    void VerValorSQL(const QModelIndex &celda, bool siempre = false);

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
    QAction *Execute1 = nullptr; // Ctrl+Return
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

private:
    void construirPestana();
    void construirPanel();
    void conectar();
    void conectarLectura();
    // Marks a statement, read or save of the SQL panel as running (Stop and Esc work)
    // or as over.
    void ponerEnCursoSQL(bool enCurso);
    // A read the temporary file ended early (a full disk, say) is reported with its reason.
    void AvisarFalloLectura();
    // A statement that returns no rows, run from the SQL panel: Stop interrupts it.
    void EjecutarSentenciaAtendida(const QString &sql);
    // Saves the result with progress in the status line; Stop ends the save.
    void GuardarResultadoAtendido(const QString &path);
    void guardarResultado(const QString &extension, const QString &tipo);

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
};
