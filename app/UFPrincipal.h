// The main window: the program's frame and the owner of everything that lives for the
// whole run — the connection and its data sets, the settings store, the recent list,
// the current table and its indexes, the report printer.
//
// It has two faces: the start panel (PanelGlobalMenu) while no database is open and the
// work area (PanelGlobal) while one is. The work area is made of parts, one per tab,
// each a class of its own that builds, connects and keeps its controls (see
// app/ParteVentana.h for what joins them to the frame). The parts are built the first
// time something needs them (AsegurarAreaTrabajo), normally the first open: the start
// panel, which is all a start without a database shows, needs none of them.
//   ParteTablas       the tables and views lists with their pop-up menus, the table
//                     operations and the view commands
//   ParteBase         the "Database" tab: pragma values and their changes, the integrity
//                     check and VACUUM
//   ParteEstructura   the " Table Information " tab: fields, indexes, triggers and row
//                     count; field changes by table rebuild; index and trigger commands
//   ParteDatos        the " Table Data " tab: the editable grid over a table's rows
//   ParteSQL          the SQL panel and its "Last SQL Execution" tab, large results
//   ParteRegistro     the "Statement Log" tab: the statements run for the user
// The frame itself is split over:
//   UFPrincipal.cpp          layout, menus, status bar, start-up and shut-down, panel
//                            toggles, what the parts ask of the window
//   UFPrincipalSesion.cpp    opening, creating and closing databases; the runner
//   UFPrincipalImpresion.cpp the report printer's set-up and the report frame
//   UFPrincipalAyuda.cpp     the Help menu: file-type association, new-version check, About
//   UFPrincipalExportar.cpp  File > "Export": the SQL script of chosen tables
#pragma once

#include "app/ParteVentana.h"
#include "common/Configuracion.h"
#include "common/EsquemaCache.h"
#include "common/LineaComandos.h"
#include "common/ListaRecientes.h"
#include "common/UTipos.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"
#include "data/TableData.h"

#include <QIcon>
#include <QMainWindow>
#include <QStringList>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class PanelSplitter;
class ParteBase;
class ParteDatos;
class ParteEstructura;
class ParteSQL;
class ParteRegistro;
class ParteTablas;
class TPrinterObj;

class TFPrincipal : public QMainWindow, private MarcoVentana {
    Q_OBJECT
public:
    // `args`: the command-line arguments without the program path.
    explicit TFPrincipal(const QStringList &args, QWidget *parent = nullptr);
    // The program's command line: its files, --read-only for the one opened, and the
    // --sql file loaded into the editor once a database is open.
    explicit TFPrincipal(const LineaComandos &linea, QWidget *parent = nullptr);
    ~TFPrincipal() override;

    // The program's icon from the resources: its drawing and its 64 and 256 pixel pictures.
    static QIcon IconoPrograma();

    // ---- Shared data components, handed to the parts -------------------------------
    SqliteConnection LConn;
    SqliteQuery LQueryEjecutador1{LConn};
    SqliteQuery LQuerySQL{LConn};
    // The rows of the table shown on the " Table Data " tab; its row limit is the
    // "MaxRecords" setting.
    TableData LTable1{LConn};
    // The table last clicked (every table command acts on it) and its indexes.
    QString TablaActual;
    QVector<TIndice> ListaIndices;
    // What the SQL editors complete names from: read on connect, per table on first use.
    EsquemaCache Esquema{LConn};

    // ---- The parts ---------------------------------------------------------------------
    // Builds the work area (every part, the tab set, the splitters) unless it is built:
    // opening a database does, and so does anything that reaches a part. Settings read
    // at start-up are applied to the parts as they are built.
    void AsegurarAreaTrabajo();
    bool areaTrabajoConstruida() const { return tablas_ != nullptr; }
    // Each builds the work area when it is not yet.
    ParteTablas &tablas() { AsegurarAreaTrabajo(); return *tablas_; }
    ParteBase &base() { AsegurarAreaTrabajo(); return *base_; }
    ParteEstructura &estructura() { AsegurarAreaTrabajo(); return *estructura_; }
    ParteDatos &datos() { AsegurarAreaTrabajo(); return *datos_; }
    ParteSQL &sql() { AsegurarAreaTrabajo(); return *sql_; }
    ParteRegistro &registro() { AsegurarAreaTrabajo(); return *registro_; }

    // ---- Frame, settings and shut-down -----------------------------------------
    void FormCreate(const QStringList &args);
    // Returns false when the user did not confirm (the close is cancelled).
    bool FormClose();
    void AbrirArchivoParametro(const QStringList &args);
    QString UltimaBaseAbierta() const;
    void ActualizarUltimaBase();
    bool ConfirmarSalida();
    void OcultarPanelSQL() override;
    void OcultarListaTablas() override;
    void PanelGlobalMenuResize();
    void ReconstruirMenuReabrir();
    void AbrirReciente(int indice);
    Configuracion &configuracion() override { return Config; }
    const ListaRecientes &recientes() const { return JvMRUManager1; }
    // Status bar panel texts (0, 1, 2).
    QString textoEstado(int panel) const;
    void ponerEstado(int panel, const QString &text) override;

    // ---- Database session ------------------------------------------------------
    // False when the open did not go ahead because the user kept the open database.
    // `soloLectura`: nothing in the file or beside it changes (SqliteConnection::readOnly).
    bool AbrirArchivoBase(const QString &path, bool soloLectura = false);
    // The open dialog; `soloLectura` for File > "Open Read-Only...".
    void AbrirDialogoBase(bool soloLectura = false);
    void CrearBase();
    void CerrarBase();
    void LConnAfterConnect();
    void LConnBeforeDisconnect();
    void LConnAfterDisconnect();
    // Runs a statement that returns no rows; errors reach the caller.
    void EjecutarSentencia(const QString &sql, Sentencia preparada = Sentencia()) override;
    // Opens a row-returning statement into LQuerySQL; reports its own errors.
    void EjecutarConsulta(const QString &sql) override;
    QString ObtenerSQLCreacion(const QString &nombre, const QString &tipo = QStringLiteral("table")) override;
    // Before the open database is closed (Close, Exit, opening another): every part may
    // finish or refuse (the grid's changed row is posted), and when a transaction is open
    // the user is asked whether to commit it, roll it back or cancel. False, with the
    // reason shown, when the close must not happen.
    bool PrepararCierre();

    // ---- Shared operations of the parts, as the other parts reach them --------------
    void OcultarBotonesPragma() override;
    void AbrirDatosTabla(const QString &tabla) override;
    bool PublicarFilaPendiente() override;
    void TerminarLecturaSQL() override;

    // ---- Printed reports -------------------------------------------------------------
    // The report printer every print command uses.
    std::unique_ptr<TPrinterObj> PrinterObj1;
    // The SQL panel's and the SQL Statement dialog's report: an editor's lines.
    void ImprimirLineasSQL(const QStringList &lineas) override;

    // ---- Help menu and File > "Export" ---------------------------------------------
    void Associatefileextensions1Click();
    void Checkforanewversion1Click();
    void About1Click();
    // Help > "Keyboard Shortcuts": every key of the window, read from its menus and
    // commands (the parts' among them, so the work area is built), and the keys that are
    // no command of their own.
    void KeyboardShortcuts1Click();
    QString TextoAtajos();
    // F6 / Shift+F6: the focus to the next (`paso` 1) or previous (-1) region of the work
    // area: the tables list, the tabs, the SQL panel (those shown).
    void MoverFocoRegion(int paso);
    // The web site's base address: "Misc"/"WebSite", the product's own when unset.
    QString SitioWeb() const;
    void Export1Click();
    // File > "Import CSV..." and "Export CSV..." (UFPrincipalCSV.cpp).
    void ImportCSV1Click();
    void ExportCSV1Click();

    // ---- Controls of the frame (objectNames as the members) -----------------------
    QWidget *PanelGlobalMenu = nullptr;
    QWidget *PanelGlobalOpciones = nullptr;
    QWidget *PanelBotonesInicio = nullptr;
    QPushButton *BCrearNuevaBase = nullptr;
    QPushButton *BAbrirBaseExistente = nullptr;
    QPushButton *BAbrirUltimaBaseAbierta = nullptr;
    QLabel *LabelUltimaBaseAbierta = nullptr;

    // The work area's frame is there from the start; what it holds, the tab set and the
    // splitters, only once the work area is built (null before).
    QWidget *PanelGlobal = nullptr;
    PanelSplitter *Splitter1 = nullptr;
    PanelSplitter *Splitter3 = nullptr;
    QTabWidget *PageControl1 = nullptr;

    // Menu
    QAction *NewDatabase1 = nullptr;
    QAction *Open1 = nullptr;
    QAction *OpenReadOnly1 = nullptr;
    QMenu *Reopen1 = nullptr;
    QAction *Close1 = nullptr;
    QAction *Export1 = nullptr;
    QAction *ImportCSV1 = nullptr;
    QAction *ExportCSV1 = nullptr;
    QAction *Exit1 = nullptr;
    QAction *TableList1 = nullptr;
    QAction *SQLQueryPanel1 = nullptr;
    QAction *Associatefileextensions1 = nullptr;
    QAction *Checkforanewversion1 = nullptr;
    QAction *About1 = nullptr;
    QAction *KeyboardShortcuts1 = nullptr;
    QAction *SiguienteRegion1 = nullptr;
    QAction *RegionAnterior1 = nullptr;

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void construirMenu();
    void construirInicio();
    void construirAreaTrabajo();
    // The settings read at start-up, given to the parts just built.
    void aplicarAjustesPartes();
    void construirBarraEstado();
    void configurarImpresora();
    bool conectar(const QString &path, bool debeExistir, const QString &prefijo, bool soloLectura = false);
    // The --sql file, loaded into the editor after the next connect.
    void CargarSQLPendiente();
    void alternar(QWidget *a, QWidget *b);

    // ---- MarcoVentana: what only the parts ask ----
    QWidget *ventana() override { return this; }
    void mostrarPestana(Pestana pestana) override;
    void imprimir(const std::function<void(TPrinterObj &)> &cuerpo) override;
    bool hayTablas() const override;
    bool hayTablaSeleccionada() const override;
    void MostrarEstructura(const QString &tabla) override;
    void ActualizarTotalRegistros(const QString &tabla) override;
    void AbrirEnResultado(const QString &sql) override;

    Configuracion Config;
    ListaRecientes JvMRUManager1;
    QLabel *panelesEstado_[3] = {nullptr, nullptr, nullptr};

    // Declared after the data components, so they go first; the window's destructor
    // lets them go right after their widgets.
    std::unique_ptr<ParteTablas> tablas_;
    std::unique_ptr<ParteBase> base_;
    std::unique_ptr<ParteEstructura> estructura_;
    std::unique_ptr<ParteDatos> datos_;
    std::unique_ptr<ParteSQL> sql_;
    std::unique_ptr<ParteRegistro> registro_;
    // Every part, in the order they hear of a connect, a disconnect and a close, and
    // read and write their settings.
    QVector<ParteVentana *> partes_;
    // Whether the settings were read (FormCreate): the parts built after read theirs then.
    bool ajustesLeidos_ = false;
    // The SQL history as read at start-up, for the SQL panel when it is built, and
    // written back at the close when it never was.
    QStringList historialInicio_;
    // The command line's --read-only and --sql.
    bool soloLecturaInicio_ = false;
    QString sqlPendiente_;
};
