// The " Table Information " tab: the current table's fields, indexes, triggers and row
// count; the Fields tab's add, edit and drop (a table rebuild), the index and trigger
// commands, and the printed field list.
#pragma once

#include "app/ParteVentana.h"
#include "common/UTipos.h"
#include "data/ContadorFilas.h"

class QLabel;
class QMenu;
class QTabWidget;
class QToolButton;
class ReportList;
enum class CambioCampos;

class ParteEstructura : public ParteVentana {
public:
    ParteEstructura(MarcoVentana &marco, const ComponentesVentana &c);

    QWidget *widget() const override { return TabSheetEstructura; }
    QVector<PaginaParte> paginas() const override;
    // A new database shows no table: the name and count are blanked; the field, index
    // and trigger commands follow whether it can be written.
    void alConectar() override;
    void alDesconectar() override;

    // Shows `tabla` (the table just clicked): its indexes, fields, triggers and row count.
    void MostrarTabla(const QString &tabla);
    // "Total Records:" counted again. The count runs on a worker (ContadorFilas) and the
    // label says "(counting…)" meanwhile; inside a transaction the user holds open it
    // runs on the main connection only when the link in the label is followed.
    void ActualizarTotalRegistros(const QString &tabla);
    qint64 ContarRegistros(const QString &tabla);
    void CargarIndices(const QString &tabla);
    void CargarCampos(const QString &tabla);
    void CargarTriggers(const QString &tabla);

    // ---- Field changes by table rebuild ----
    // The Fields tab's three commands; each rebuilds the table and reloads its views.
    void BNuevoCampoClick();
    void BEditarCampoClick();
    void BBorrarCampoClick();
    // Each returns true when the rebuild was committed.
    bool AgregarCampo(const QString &tabla);
    bool EditarCampo(const QString &tabla, int fila);
    bool BorrarCampo(const QString &campo, const QString &tabla);

    // ---- Indexes and triggers ----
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

    void BImprimirCamposClick();

    // ---- Controls (objectNames as the members) ----
    QWidget *TabSheetEstructura = nullptr;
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

private:
    void construir();
    // The rebuild of a field change: the question about what the field list cannot
    // express, the run, and the messages. `original` is the Fields list before the change
    // and `fila` its selected row, put back when the user declines.
    bool reconstruir(CambioCampos cambio, const QString &tabla, const ListaCampos &original, int fila);
    void recargarTabla(const QString &tabla);
    bool borrarObjeto(const QString &pregunta, const QString &sql, const QString &fallo);
    // The count of `tablaContada_` on the main connection, into the label; a failure
    // leaves the label empty with SQLite's message as its tooltip.
    void contarEnPrincipal();

    MarcoVentana &marco_;
    ComponentesVentana c_;
    // The buttons and items of commands that change the database: off while it is open
    // read-only.
    QList<QObject *> escritura_;
    ContadorFilas contador_;
    QString tablaContada_;
};
