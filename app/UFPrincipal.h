// The main window: the program's frame and the owner of everything that lives for the
// whole run — the connection and its data sets, the settings store, the recent list,
// the current table and its indexes.
//
// It has two faces: the start panel (PanelGlobalMenu) while no database is open and the
// work area (PanelGlobal) while one is. The class is large because every handler of the
// window lives here under the name of its control and event; its definition is split
// over several files by subsystem:
//   UFPrincipal.cpp          frame, layout, menus, start-up and shut-down, panel toggles
//   UFPrincipalSesion.cpp    opening, creating and closing databases; the runners
//   UFPrincipalListas.cpp    the tables and views lists and their pop-up menus
//   UFPrincipalSQL.cpp       the SQL panel: Execute, the result tab, history, SQL files,
//                            saving results
//   UFPrincipalResultados.cpp  large results: rows read between events, Stop, the
//                            memory ceiling, a save's progress
//   UFPrincipalEstructura.cpp  the " Table Information " tab: a table's fields, indexes,
//                            triggers and row count; the New Table dialog and table SQL
//   UFPrincipalDatos.cpp     the " Table Data " tab: the editable grid over a table's rows
//   UFPrincipalObjetos.cpp   indexes, triggers and views: their dialogs, drop and show
//   UFPrincipalImpresion.cpp the report printer's set-up and the four print commands
//   UFPrincipalAyuda.cpp     the Help menu: file-type association, new-version check, About
//   UFPrincipalBase.cpp      the "Database" tab: pragma values and their changes, the
//                            integrity check and VACUUM
//   UFPrincipalExportar.cpp  File > "Export": the SQL script of chosen tables
#pragma once

#include "common/Configuracion.h"
#include "common/ListaRecientes.h"
#include "common/ResultWriter.h"
#include "common/SqlWorkspace.h"
#include "common/UTipos.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"
#include "printing/PrinterObj.h"
#include "widgets/EsperaAtendida.h"
#include "widgets/TableDataModel.h"

#include <QIcon>
#include <QMainWindow>
#include <QMap>
#include <QStringList>

class QAbstractItemDelegate;
class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QMenu;
class QModelIndex;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableView;
class QToolButton;
class QLineEdit;
class QStatusBar;
class CloseButton;
class DataGrid;
class LecturaResultado;
class DBNavigator;
class PanelSplitter;
class QueryModel;
class ReportList;
class SqlEditor;
enum class CambioCampos;

class TFPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // `args`: the command-line arguments without the program path.
    explicit TFPrincipal(const QStringList &args, QWidget *parent = nullptr);
    ~TFPrincipal() override;

    // The program's icon from the resources: its drawing and its 64 and 256 pixel pictures.
    static QIcon IconoPrograma();

    // ---- Shared data components -------------------------------------------------
    SqliteConnection LConn;
    SqliteQuery LQueryEjecutador1{LConn};
    SqliteQuery LQuerySQL{LConn};

    // ---- Frame, settings and shut-down -----------------------------------------
    void FormCreate(const QStringList &args);
    // Returns false when the user did not confirm (the close is cancelled).
    bool FormClose();
    void AbrirArchivoParametro(const QStringList &args);
    QString UltimaBaseAbierta() const;
    void ActualizarUltimaBase();
    bool ConfirmarSalida();
    void OcultarPanelSQL();
    void PanelGlobalMenuResize();
    void ReconstruirMenuReabrir();
    void AbrirReciente(int indice);
    Configuracion &configuracion() { return Config; }
    const ListaRecientes &recientes() const { return JvMRUManager1; }
    // Status bar panel texts (0, 1, 2).
    QString textoEstado(int panel) const;
    void ponerEstado(int panel, const QString &text);

    // ---- Database session ------------------------------------------------------
    // False when the open did not go ahead because the user kept the open database.
    bool AbrirArchivoBase(const QString &path);
    void AbrirDialogoBase();
    void CrearBase();
    void CerrarBase();
    void LConnAfterConnect();
    void LConnBeforeDisconnect();
    void LConnAfterDisconnect();
    // Runs a statement that returns no rows; errors reach the caller.
    void EjecutarSentencia(const QString &sql);
    // Opens a row-returning statement into LQuerySQL; reports its own errors.
    void EjecutarConsulta(const QString &sql);
    // Before the open database is closed (Close, Exit, opening another): posts the grid's
    // changed row, and when a transaction is open asks whether to commit it, roll it back
    // or cancel. False, with the reason shown, when the close must not happen.
    bool PrepararCierre();

    // ---- Tables and views lists ------------------------------------------------
    void RefrescarTablas();
    void RefrescarViews();
    void LimpiarInfoBase();
    void OcultarBotonesPragma();
    void PopUpMenuTablasPopup();
    void PopupMenuViewsPopup();
    // A right-click at `pos` (viewport coordinates) before the pop-up menu opens: on an
    // item it first does what a click on it does; on empty space it changes nothing.
    void LBTablasContextPopup(const QPoint &pos);
    void LBViewsContextPopup(const QPoint &pos);

    // ---- SQL workspace -----------------------------------------------------------
    void BEjecutarSQLClick();
    void LQuerySQLAfterOpen();
    void LQuerySQLAfterScroll();
    void LBSQLHistoryDblClick();
    void BOpenSQLClick();
    void BSaveSQLClick();
    void SaveasXML1Click();
    void SaveasHTML1Click();
    void SaveasText1Click();
    void CargarHistorialInicio();
    void GuardarHistorialSalida();
    ResultWriter LOutputGrillaSQL;
    QStringList historial() const;

    // ---- Large results: rows shown at once, read on between events, Stop -----------
    // The result grid's rows after the first are read in slices between the window's
    // events (see LecturaResultado); Stop, or Esc in the grid or the editor, ends the
    // read, a long statement, or a save. The rows kept have a ceiling
    // (TechoMemoriaResultado).
    QPushButton *BPararSQL = nullptr;
    LecturaResultado *LecturaSQL = nullptr;
    // Ends a read of the result still going: the rows read stay, the statement is
    // finalised. Done before anything else uses the connection for a command.
    void TerminarLecturaSQL();
    void BPararSQLClick();
    // The result grid's status line for where the query stands.
    void ActualizarEstadoSQL();
    // A double click on a result cell whose text the grid shows only in part opens the
    // whole value, read-only.
    void VerValorSQL(const QModelIndex &celda);

    // ---- Database tab (UFPrincipalBase.cpp) ---------------------------------------
    void RefrescarInfoBase();
    // Flips an on/off pragma and returns the value written.
    QString CambiarPragmaBooleano(const QString &nombre);
    void BCambiarCountChangesClick();
    void BCambiarFullColumnNamesClick();
    void BCambiarShortColumnNamesClick();
    void BCambiarAutoVacuumClick();
    void BCambiarSynchronousClick();
    void BCambiarPageSizeClick();
    void MostrarCambiarPragma(const QString &nombre, const QString &actual, const QStringList &valores, bool textual);
    void BIntegrityCheckClick();
    void BVacuumClick();
    void EjecutarVacuum();
    // File > "Export" (UFPrincipalExportar.cpp).
    void Export1Click();

    // ---- Structure view --------------------------------------------------------
    QString TablaActual;
    QVector<TIndice> ListaIndices;
    void LBTablasClick();
    void LBTablasDblClick();
    QString ObtenerSQLCreacion(const QString &nombre);
    qint64 ContarRegistros(const QString &tabla);
    void CargarIndices(const QString &tabla);
    void CargarCampos(const QString &tabla);
    void CargarTriggers(const QString &tabla);
    void BNuevaTablaClick();
    void ShowCreateTableSQL1Click();

    // ---- Indexes, triggers and views ---------------------------------------------
    void BNuevoIndiceClick();
    void AddIndex1Click() { BNuevoIndiceClick(); }
    void BBorrarIndiceClick();
    void DropIndex1Click() { BBorrarIndiceClick(); }
    // Asks, then drops the index; true only when the DROP ran without error.
    bool BorrarIndice(const QString &nombre);
    void BNuevoTriggerClick();
    void AddTrigger1Click() { BNuevoTriggerClick(); }
    void BBorrarTriggerClick();
    void DropTrigger1Click() { BBorrarTriggerClick(); }
    void ViewTrigger1Click();
    // Asks, then drops the trigger; true only when the DROP ran without error.
    bool BorrarTrigger(const QString &nombre);
    void BNuevoViewClick();
    void AddView1Click() { BNuevoViewClick(); }
    void DropView1Click();
    // Asks, then drops the view; a failed DROP reaches the caller.
    void BorrarView(const QString &nombre);
    void ShowViewStatement1Click();
    void RefreshViews1Click() { RefrescarViews(); }
    void LBViewsDblClick();

    // ---- Field changes by table rebuild, whole-table operations -----------------
    // The Fields tab's three commands; each rebuilds the table and reloads its views.
    void BNuevoCampoClick();
    void BEditarCampoClick();
    void BBorrarCampoClick();
    // Each returns true when the rebuild was committed.
    bool AgregarCampo(const QString &tabla);
    bool EditarCampo(const QString &tabla, int fila);
    bool BorrarCampo(const QString &campo, const QString &tabla);
    // The tables list's pop-up commands, on the highlighted table.
    void Vaciartabla1Click();
    void Borrartabla1Click();
    void RenameTable1Click();
    void DuplicateTable1Click();
    void VaciarTabla(const QString &tabla);
    void BorrarTabla(const QString &tabla);
    void RenombrarTabla(const QString &tabla, const QString &nuevo);
    void DuplicarTabla(const QString &tabla, const QString &nuevo);

    // ---- Table Data tab ---------------------------------------------------------
    // The rows of the table shown on the tab; its row limit is the "MaxRecords" setting.
    TableData LTable1{LConn};
    // The grid's view of LTable1. Declared after it so it lets go of the data set first.
    TableDataModel ModeloDatos{LTable1};
    // Closes the table data (a change being made is lost) and opens `tabla` in it.
    // Errors reach the caller.
    void AbrirDatosTabla(const QString &tabla);
    void CrearEditoresMemo();
    // Posts the row being edited or inserted when it was changed (an untouched one is
    // dropped). False, with SQLite's message shown, when the post failed: the row keeps
    // the user's values.
    bool PublicarFilaPendiente();
    // Text still in a cell editor of the grid goes to the row (the editor closes).
    void EntregarEditorCelda();
    void BCambiarMaxRecordsClick();
    void LTable1AfterOpen();
    void LTable1BeforeClose();
    void LTable1AfterScroll();
    void LTable1BeforeInsert();
    void LTable1BeforeEdit();
    void LTable1BeforeDelete();
    void LTable1BeforeCancel();
    void LTable1AfterInsert();
    void LTable1AfterEdit();
    void LTable1AfterPost();
    void LTable1AfterRefresh();
    // Panel texts of the tab's status bar: 0 row position, 1 edit state, 2 read-only notice.
    QString textoEstadoDatos(int panel) const;

    // ---- Printed reports -------------------------------------------------------------
    // The report printer every print command uses.
    std::unique_ptr<TPrinterObj> PrinterObj1;
    void BImprimirCamposClick();
    void BImprimirSQLClick();
    void BImprimirDatosClick();
    // The SQL panel's and the SQL Statement dialog's report: an editor's lines.
    void ImprimirLineasSQL(const QStringList &lineas);

    // ---- Help menu ---------------------------------------------------------------
    void Associatefileextensions1Click();
    void Checkforanewversion1Click();
    void About1Click();
    // The web site's base address: "Misc"/"WebSite", the product's own when unset.
    QString SitioWeb() const;

    // ---- Controls (objectNames as the members) ----------------------------------
    QWidget *PanelGlobalMenu = nullptr;
    QWidget *PanelGlobalOpciones = nullptr;
    QWidget *PanelBotonesInicio = nullptr;
    QPushButton *BCrearNuevaBase = nullptr;
    QPushButton *BAbrirBaseExistente = nullptr;
    QPushButton *BAbrirUltimaBaseAbierta = nullptr;
    QLabel *LabelUltimaBaseAbierta = nullptr;

    QWidget *PanelGlobal = nullptr;
    QWidget *PanelTablas = nullptr;
    QListWidget *LBTablas = nullptr;
    QListWidget *LBViews = nullptr;
    QPushButton *BNuevaTabla = nullptr;
    QPushButton *BNuevoView = nullptr;
    CloseButton *JvXPToolButton3 = nullptr;
    QWidget *PanelViews = nullptr;
    PanelSplitter *JvxSplitter2 = nullptr;
    PanelSplitter *Splitter3 = nullptr;
    QMenu *PopUpMenuTablas = nullptr;
    QMenu *PopupMenuViews = nullptr;

    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheetDataBase = nullptr;
    QWidget *TabSheetEstructura = nullptr;
    QWidget *TabSheetDatos = nullptr;
    QWidget *TabSheetSQLExecution = nullptr;

    // Database tab
    QLabel *LabelTotalTables = nullptr;
    QLabel *LabelSynchronous = nullptr;
    QLabel *LabelCountChanges = nullptr;
    QLabel *LabelAutoVacuum = nullptr;
    QLabel *LabelPageSize = nullptr;
    QLabel *LabelSchemaVersion = nullptr;
    QLabel *LabelFullColumnNames = nullptr;
    QLabel *LabelShortColumnNames = nullptr;
    QLabel *LabelCacheSize = nullptr;
    QLabel *LabelDefaultCacheSize = nullptr;
    QLabel *LabelUserVersion = nullptr;
    QToolButton *BCambiarSynchronous = nullptr;
    QToolButton *BCambiarCountChanges = nullptr;
    QToolButton *BCambiarAutoVacuum = nullptr;
    QToolButton *BCambiarPageSize = nullptr;
    QToolButton *BCambiarFullColumnNames = nullptr;
    QToolButton *BCambiarShortColumnNames = nullptr;
    QToolButton *BCambiarCacheSize = nullptr;
    QToolButton *BCambiarDefaultCacheSize = nullptr;
    QToolButton *BCambiarUserVersion = nullptr;
    QPushButton *BRefreshDatabaseInfo = nullptr;
    QPushButton *BIntegrityCheck = nullptr;
    QPushButton *BVacuum = nullptr;

    // Table Information tab
    QLabel *LabelTableName = nullptr;
    QLabel *LabelTotalRecords = nullptr;
    QTabWidget *PageControl2 = nullptr;
    QWidget *TabSheetFields = nullptr;
    QWidget *TabSheetIndexes = nullptr;
    QWidget *TabSheetTriggers = nullptr;
    ReportList *JvLVFields = nullptr;
    ReportList *JvLVIndices = nullptr;
    ReportList *JvLVTriggers = nullptr;
    QToolButton *BNuevoCampo = nullptr;
    QToolButton *BBorrarCampo = nullptr;
    QToolButton *BEditarCampo = nullptr;
    QToolButton *BImprimirCampos = nullptr;
    QToolButton *BNuevoIndice = nullptr;
    QToolButton *BBorrarIndice = nullptr;
    QToolButton *BNuevoTrigger = nullptr;
    QToolButton *BBorrarTrigger = nullptr;
    QMenu *PopupMenuFields = nullptr;
    QMenu *PopupMenuIndices = nullptr;
    QMenu *PopupMenuTriggers = nullptr;

    // Table Data tab
    QWidget *Panel15 = nullptr;
    QWidget *Panel17 = nullptr;
    QToolButton *BImprimirDatos = nullptr;
    QLineEdit *EditMaxRecords = nullptr;
    QPushButton *BCambiarMaxRecords = nullptr;
    QWidget *AreaDatos = nullptr; // holds the data grid
    DBNavigator *SMDBNavigator1 = nullptr;
    DataGrid *DBGDatos = nullptr;
    QStatusBar *StatusBarTableData = nullptr;

    // Last SQL Execution tab
    QPlainTextEdit *MemoLastSQLQuery = nullptr;
    QWidget *AreaGrillaSQL = nullptr; // holds DBGSQL and the "No Data" label behind it
    DataGrid *DBGSQL = nullptr;
    QueryModel *ModeloSQL = nullptr;
    QMenu *PopupMenuGrillaSQL = nullptr;
    QLabel *LabelNoData = nullptr;
    QLabel *StatusBarLastSQL = nullptr;

    // SQL panel
    QWidget *PanelSQLQuery = nullptr;
    PanelSplitter *Splitter1 = nullptr;
    QWidget *PanelMemoSQL = nullptr;
    CloseButton *JvXPToolButton1 = nullptr;
    QPushButton *BEjecutarSQL = nullptr;
    QPushButton *BOpenSQL = nullptr;
    QPushButton *BSaveSQL = nullptr;
    QPushButton *BImprimirSQL = nullptr;
    QPushButton *BMostrarHistory = nullptr;
    SqlEditor *MemoSQL = nullptr;
    PanelSplitter *Splitter2 = nullptr;
    QWidget *PanelSQLHistory = nullptr;
    QListWidget *LBSQLHistory = nullptr;
    CloseButton *JvXPToolButton2 = nullptr;

    // Menu
    QAction *NewDatabase1 = nullptr;
    QAction *Open1 = nullptr;
    QMenu *Reopen1 = nullptr;
    QAction *Close1 = nullptr;
    QAction *Export1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *TableList1 = nullptr;
    QAction *SQLQueryPanel1 = nullptr;
    QAction *Associatefileextensions1 = nullptr;
    QAction *Checkforanewversion1 = nullptr;
    QAction *About1 = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construirMenu();
    void construirInicio();
    void construirAreaTrabajo();
    QWidget *construirPanelTablas();
    QWidget *construirPestanaBase();
    QWidget *construirPestanaEstructura();
    QWidget *construirPestanaDatos();
    QWidget *construirPestanaSQL();
    QWidget *construirPanelSQL();
    void construirBarraEstado();
    void conectarPanelSQL();
    void conectarLecturaSQL();
    // Marks a statement, read or save of the SQL panel as running (Stop and Esc work)
    // or as over.
    void ponerEnCursoSQL(bool enCurso);
    // A statement that returns no rows, run from the SQL panel: Stop interrupts it.
    void EjecutarSentenciaAtendida(const QString &sql);
    // Saves the result with progress in the status line; Stop ends the save.
    void GuardarResultadoAtendido(const QString &path);
    void conectarEstructura();
    void conectarObjetos();
    void conectarTablas();
    // The rebuild of a field change: the question about what the field list cannot
    // express, the run, and the messages. `original` is the Fields list before the change
    // and `fila` its selected row, put back when the user declines.
    bool reconstruir(CambioCampos cambio, const QString &tabla, const ListaCampos &original, int fila);
    // Makes the highlighted table the current one; false when none is highlighted.
    bool tablaResaltada();
    void recargarTabla(const QString &tabla);
    bool borrarObjeto(const QString &pregunta, const QString &sql, const QString &fallo);
    void conectarBase();
    bool conectar(const QString &path, bool debeExistir, const QString &prefijo);
    void conectarPestanaDatos();
    void conectarImpresion();
    void conectarAyuda();
    void ponerEstadoDatos(int panel, const QString &text);
    void guardarResultado(const QString &extension, const QString &tipo);
    void alternar(QWidget *a, QWidget *b);

    Configuracion Config;
    ListaRecientes JvMRUManager1;
    QLabel *panelesEstado_[3] = {nullptr, nullptr, nullptr};
    QLabel *panelesDatos_[3] = {nullptr, nullptr, nullptr};
    // The multi-line editors of the open table's long-text columns, by column.
    QMap<int, QAbstractItemDelegate *> editoresMemo_;
    // Line breaks of the SQL file last opened into the editor; saving writes them back.
    QString saltoLineaSQL_ = QStringLiteral("\r\n");
    // The same for its encoding.
    CodificacionSQL codificacionSQL_ = CodificacionSQL::Utf8;
    // The wait of the SQL panel's long statements: repaints, and lets only Stop and Esc in.
    EsperaAtendida esperaSQL_;
    // Set by Stop until the next statement, read or save starts.
    bool paradaPedida_ = false;
};
