// The main window is a frame (TFPrincipal: menus, start panel, status bar, settings,
// the session and the shared data components) holding one part per tab: the tables and
// views lists, the "Database" tab, the " Table Information " tab, the " Table Data " tab
// and the SQL panel with its result tab. Each part builds its own controls, connects
// them itself and keeps its own state; it meets the window through the two classes of
// this header and never through another part:
//
//   ParteVentana  what the window asks of a part: its widget and tab pages, its status
//                 widgets and keys, its settings, what it does when a database connects
//                 and disconnects, and whether the database may close now;
//   MarcoVentana  what a part asks of the window: the runners, the status bar, the
//                 printer, and the shared operations other parts carry out (a table
//                 click opens the rows in the Table Data part through AbrirDatosTabla).
//
// The data components the window owns (the connection, the helper query, the SQL
// panel's result, the table data set, the current table and its indexes) are handed to
// each part as ComponentesVentana.
#pragma once

#include "data/SqliteQuery.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class Configuracion;
class EsquemaCache;
class QAction;
class QWidget;
class TableData;
class TIndice;
class TPrinterObj;

// The data components the window owns for the whole run and hands to its parts.
struct ComponentesVentana {
    SqliteConnection &LConn;
    // Metadata reads and the statement runner.
    SqliteQuery &LQueryEjecutador1;
    // The SQL panel's result.
    SqliteQuery &LQuerySQL;
    // The rows of the " Table Data " tab.
    TableData &LTable1;
    // The table last clicked (every table command acts on it) and its indexes.
    QString &TablaActual;
    QVector<TIndice> &ListaIndices;
    // The schema the SQL editors complete names from (the SQL panel reads it on connect).
    EsquemaCache &Esquema;
};

// A page a part puts into the window's tab set, with its caption.
struct PaginaParte {
    QWidget *pagina = nullptr;
    QString titulo;
};

// One part of the main window (not a window of its own).
class ParteVentana : public QObject {
public:
    ~ParteVentana() override = default;

    // The part's own widget, placed by the frame: its tab page, the lists panel at the
    // left or the SQL panel at the bottom.
    virtual QWidget *widget() const = 0;
    // The pages the part puts into the window's tab set, in order (a tab part's own page
    // among them). Later pages of a part (a log, say) go here too.
    virtual QVector<PaginaParte> paginas() const { return {}; }
    // Widgets the part shows in the window's status bar, after the window's own panels.
    virtual QList<QWidget *> widgetsEstado() const { return {}; }
    // Commands with keys that work anywhere in the window.
    virtual QList<QAction *> acciones() const { return {}; }

    // Settings: read once at start-up, written when the window closes.
    virtual void leerAjustes(const Configuracion &) {}
    virtual void guardarAjustes(Configuracion &) const {}

    // A database was opened (its header checked); it is about to close; it has closed.
    virtual void alConectar() {}
    virtual void antesDeDesconectar() {}
    virtual void alDesconectar() {}
    // Asked before the open database is closed (Close, Exit, opening another): a part
    // finishes what the user started (the Table Data part posts its changed row) or says
    // why the database must stay open (false, the reason already shown). An open
    // transaction is the window's one question, asked after every part agreed.
    virtual bool puedeCerrar() { return true; }
};

// The window as its parts see it.
class MarcoVentana {
public:
    // The tabs of the window's tab set a part may bring to the front.
    enum class Pestana { Base, Estructura, Datos, Resultado, RegistroScript };

    // The window itself: the parent of the dialogs a part opens.
    virtual QWidget *ventana() = 0;
    virtual Configuracion &configuracion() = 0;
    // A panel of the window's status bar (0, 1, 2).
    virtual void ponerEstado(int panel, const QString &text) = 0;
    virtual void mostrarPestana(Pestana pestana) = 0;
    // Closing a panel: the tables list or the SQL panel goes, with its splitter bar.
    virtual void OcultarListaTablas() = 0;
    virtual void OcultarPanelSQL() = 0;
    // One report on the window's printer: the print dialog, then `cuerpo` on a fresh
    // report; a body that throws abandons the report and the error reaches the caller.
    virtual void imprimir(const std::function<void(TPrinterObj &)> &cuerpo) = 0;
    virtual void ImprimirLineasSQL(const QStringList &lineas) = 0;

    // ---- The runners every part sends its SQL through ----
    // A statement that returns no rows; errors reach the caller. `preparada`: the
    // statement already prepared from `sql`, when the caller has it (analizarPrimera).
    virtual void EjecutarSentencia(const QString &sql, Sentencia preparada = Sentencia()) = 0;
    // A row-returning statement into the SQL panel's result; reports its own errors.
    virtual void EjecutarConsulta(const QString &sql) = 0;
    // The stored CREATE statement of the main database's object of that type (a table's by
    // default): a trigger may carry its table's name.
    virtual QString ObtenerSQLCreacion(const QString &nombre, const QString &tipo = QStringLiteral("table")) = 0;

    // ---- What one part has another do ----
    // The tables list: whether it holds a table, whether one is selected.
    virtual bool hayTablas() const = 0;
    virtual bool hayTablaSeleccionada() const = 0;
    // The " Table Information " tab shows `tabla`: indexes, fields, triggers, row count.
    virtual void MostrarEstructura(const QString &tabla) = 0;
    // Its "Total Records:" counted again.
    virtual void ActualizarTotalRegistros(const QString &tabla) = 0;
    // The "Database" tab hides the pragma buttons that only work without tables.
    virtual void OcultarBotonesPragma() = 0;
    // The " Table Data " tab: opens `tabla` (errors reach the caller); posts a changed
    // row (false, with the error shown, when the post failed).
    virtual void AbrirDatosTabla(const QString &tabla) = 0;
    virtual bool PublicarFilaPendiente() = 0;
    // The SQL panel: ends a read of its result still going; runs a row-returning
    // statement into the result tab and shows it there.
    virtual void TerminarLecturaSQL() = 0;
    virtual void AbrirEnResultado(const QString &sql) = 0;

protected:
    ~MarcoVentana() = default;
};
