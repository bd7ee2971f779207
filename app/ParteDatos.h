// The " Table Data " tab: the editable grid over the current table's rows, its
// navigator, the row limit ("Max Records:" and "Apply") and the tab's status bar.
#pragma once

#include "app/ParteVentana.h"
#include "data/RegistroSentencias.h"
#include "widgets/TableDataModel.h"

#include <QMap>

class DBNavigator;
class DataGrid;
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
    // The grid's changed row is posted before the database closes.
    bool puedeCerrar() override { return PublicarFilaPendiente(); }
    // Closing the database ends every table's edit history.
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
    // Panel texts of the tab's status bar: 0 row position, 1 edit state, 2 read-only notice.
    QString textoEstadoDatos(int panel) const;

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

private:
    // The data set's and the statement log's changes, after which Undo and Redo may
    // have become possible or impossible (a post, a move, the user's schema change).
    void tableReset() override { ActualizarDeshacer(); }
    void rowChanged(int) override { ActualizarDeshacer(); }
    void rowRemoved(int) override { ActualizarDeshacer(); }
    void cursorChanged() override { ActualizarDeshacer(); }
    void lineasQuitandose(int) override {}
    void lineasQuitadas() override {}
    void lineaAgregandose(int) override {}
    void lineaAgregada() override { ActualizarDeshacer(); }

    void construir();
    void conectar();
    void ponerEstadoDatos(int panel, const QString &text);

    MarcoVentana &marco_;
    ComponentesVentana c_;
    QLabel *panelesDatos_[3] = {nullptr, nullptr, nullptr};
    // The multi-line editors of the open table's long-text columns, by column.
    QMap<int, QAbstractItemDelegate *> editoresMemo_;
};
