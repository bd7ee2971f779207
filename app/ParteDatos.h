// The " Table Data " tab: the editable grid over the current table's rows, its
// navigator, the row limit ("Max Records:" and "Apply") and the tab's status bar.
#pragma once

#include "app/ParteVentana.h"
#include "data/CuentaFiltrada.h"
#include "data/FiltroTabla.h"
#include "widgets/EsperaAtendida.h"
#include "data/RegistroSentencias.h"
#include "widgets/TableDataModel.h"

#include <QMap>
#include <QTimer>

#include <map>

class DBNavigator;
class DataGrid;
class FilaFiltros;
class QMenu;
class QAbstractItemDelegate;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QToolButton;

class ParteDatos : public ParteVentana, private TableDataListener, private OyenteRegistro {
public:
    ParteDatos(MarcoVentana &marco, const ComponentesVentana &c);
    ~ParteDatos() override;

    QWidget *widget() const override { return TabSheetDatos; }
    QVector<PaginaParte> paginas() const override;
    // The row limit: "MaxRecords" of the Misc section.
    void leerAjustes(const Configuracion &config) override;
    void guardarAjustes(Configuracion &config) const override;
    // What guardarAjustes writes when the part was never built this run: the limit as
    // leerAjustes reads it.
    static void guardarAjustesLeidos(Configuracion &config);
    // The grid's changed row is posted before the database closes.
    bool puedeCerrar() override { return PublicarFilaPendiente(); }
    // Closing the database forgets every table's filters and sort, and ends every table's
    // edit history.
    void alDesconectar() override;

    // The grid's view of the table data set.
    TableDataModel ModeloDatos;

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
    // Undo and Redo of the grid's posted changes (Ctrl+Z; Ctrl+Y or Ctrl+Shift+Z in the
    // grid, not in an open cell editor). Undo while a row is being changed drops that
    // change, which was never written.
    void BDeshacerClick();
    void BRehacerClick();
    // The two buttons are on exactly when there is a step to take.
    void ActualizarDeshacer();
    void BImprimirDatosClick();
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
    // Panel texts of the tab's status bar: 0 row position, 1 edit state, 2 read-only notice,
    // 3 the filtered count.
    QString textoEstadoDatos(int panel) const;

    // ---- Filters and sort (ParteDatosFiltros.cpp) ----
    // Reads the rows again with what the filter edits and the sort now say; a filter that
    // cannot be read marks its edit and reads nothing. A changed row is posted first.
    void AplicarFiltros();
    // Sorts by a column (ascending, descending, or the table's order again).
    void OrdenarPor(int columna, OrdenFiltro orden);
    // Clears every filter and the sort of the current table and reads it again.
    void QuitarFiltros();
    // The title's right-click menu for a column: the sort items.
    void agregarMenuOrden(QMenu *menu, int columna);
    // True while the rows are being read with the window kept live.
    bool leyendoFiltrado() const { return leyendo_; }

    // ---- Controls (objectNames as the members) ----
    QWidget *TabSheetDatos = nullptr;
    QWidget *Panel15 = nullptr;
    QWidget *Panel17 = nullptr;
    QToolButton *BImprimirDatos = nullptr;
    QLineEdit *EditMaxRecords = nullptr;
    QPushButton *BCambiarMaxRecords = nullptr;
    QPushButton *BDeshacer = nullptr;
    QPushButton *BRehacer = nullptr;
    QAction *AccionDeshacer = nullptr;
    QAction *AccionRehacer = nullptr;
    QWidget *AreaDatos = nullptr; // holds the data grid
    DBNavigator *SMDBNavigator1 = nullptr;
    DataGrid *DBGDatos = nullptr;
    QStatusBar *StatusBarTableData = nullptr;
    QLineEdit *EditFiltroTodas = nullptr; // "Filter all columns"
    FilaFiltros *FiltrosDatos = nullptr;  // the filter row under the titles

private:
    // The data set's and the statement log's changes, after which Undo and Redo may
    // have become possible or impossible (a post, a move, the user's schema change).
    void tableReset() override { ActualizarDeshacer(); }
    void rowChanged(int) override { ActualizarDeshacer(); }
    void rowRemoved(int) override { ActualizarDeshacer(); }
    void cursorChanged() override { ActualizarDeshacer(); }
    void lineasQuitandose(int) override {}
    void lineasQuitadas() override {}
    void lineasAgregandose(int, int) override {}
    void lineaAgregada() override { ActualizarDeshacer(); }

    void construir();
    void conectar();
    // The filters and sort of every table, and their edits, cleared.
    void olvidarFiltros();
    void ponerEstadoDatos(int panel, const QString &text);
    void conectarFiltros();
    // The filters as typed now, with the current sort.
    FiltrosTabla filtrosEscritos() const;
    std::vector<ColumnaFiltro> columnasFiltro() const;
    // A keystroke in a filter: the read waits for a pause (or stops one going).
    void programarFiltro();
    // Puts the open table's filters into the edits and its sort on the titles; counts.
    void mostrarFiltros();
    void iniciarCuenta();
    // The current table's filters and sort forgotten (Shift+Refresh).
    void olvidarFiltrosTabla();
    // Runs a read of the rows with the window live: Esc or a keystroke in a filter ends it
    // with the rows found so far.
    void LeerVigilado(const std::function<void()> &lectura);
    bool eventFilter(QObject *o, QEvent *e) override;

    MarcoVentana &marco_;
    ComponentesVentana c_;
    QLabel *panelesDatos_[4] = {nullptr, nullptr, nullptr, nullptr};
    // Filters and sort of every table opened in this session, by table name.
    std::map<QString, FiltrosTabla> filtrosPorTabla_;
    QTimer pausaFiltro_;
    EsperaAtendida esperaLectura_;
    bool leyendo_ = false;    // a read under the watch below is going
    bool interrumpir_ = false; // the read going is to stop
    bool releer_ = false;      // another read follows the one going
    bool contarAlFin_ = false; // the filtered count waits for the read going to end
    CuentaFiltrada cuenta_;
    // The multi-line editors of the open table's long-text columns, by column.
    QMap<int, QAbstractItemDelegate *> editoresMemo_;
};
