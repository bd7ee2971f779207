// The tables and views lists at the window's left, with their pop-up menus: a table
// click (which has the other parts show the table), the whole-table operations, the
// New Table and New View dialogs and the view commands.
#pragma once

#include "app/ParteVentana.h"

class CloseButton;
class PanelSplitter;
class QAction;
class QListWidget;
class QMenu;
class QPoint;
class QPushButton;

class ParteTablas : public ParteVentana {
public:
    ParteTablas(MarcoVentana &marco, const ComponentesVentana &c);

    QWidget *widget() const override { return PanelTablas; }
    // Both lists read again; the commands that change the database follow whether it
    // can be written.
    void alConectar() override;
    void antesDeDesconectar() override;

    bool hayTablas() const;
    bool hayTablaSeleccionada() const;

    void RefrescarTablas();
    void RefrescarViews();
    void PopUpMenuTablasPopup();
    void PopupMenuViewsPopup();
    // A right-click at `pos` (viewport coordinates) before the pop-up menu opens: on an
    // item it first does what a click on it does; on empty space it changes nothing.
    void LBTablasContextPopup(const QPoint &pos);
    void LBViewsContextPopup(const QPoint &pos);
    // The highlighted table becomes the current one: its rows and its structure show.
    void LBTablasClick();
    void LBTablasDblClick();
    void BNuevaTablaClick();
    void ShowCreateTableSQL1Click();

    // ---- Whole-table operations (ParteTablasOperaciones.cpp) ----
    // The tables list's pop-up commands, on the highlighted table.
    void Vaciartabla1Click();
    void Borrartabla1Click();
    void RenameTable1Click();
    void DuplicateTable1Click();
    void VaciarTabla(const QString &tabla);
    void BorrarTabla(const QString &tabla);
    void RenombrarTabla(const QString &tabla, const QString &nuevo);
    void DuplicarTabla(const QString &tabla, const QString &nuevo);

    // ---- Views ----
    void BNuevoViewClick();
    void AddView1Click() { BNuevoViewClick(); }
    void DropView1Click();
    // Asks, then drops the view; a failed DROP reaches the caller.
    void BorrarView(const QString &nombre);
    void ShowViewStatement1Click();
    void RefreshViews1Click() { RefrescarViews(); }
    void LBViewsDblClick();

    // ---- Controls (objectNames as the members) ----
    QWidget *PanelTablas = nullptr;
    QListWidget *LBTablas = nullptr;
    QListWidget *LBViews = nullptr;
    QPushButton *BNuevaTabla = nullptr;
    QPushButton *BNuevoView = nullptr;
    CloseButton *JvXPToolButton3 = nullptr;
    QWidget *PanelViews = nullptr;
    PanelSplitter *JvxSplitter2 = nullptr;
    QMenu *PopUpMenuTablas = nullptr;
    QMenu *PopupMenuViews = nullptr;

private:
    void construir();
    void conectar();
    // Makes the highlighted table the current one; false when none is highlighted.
    bool tablaResaltada();

    MarcoVentana &marco_;
    ComponentesVentana c_;
    // True once a table of this database was loaded by a click: the empty text is a valid
    // table name, so TablaActual being empty does not mean that no table is current, and
    // TablaActual may still name a table of the database open before.
    bool hayTablaActual_ = false;
    // The pop-up items that need a highlighted table or view.
    QList<QAction *> itemsDeTabla_;
    QList<QAction *> itemsDeVista_;
    // The buttons and items of commands that change the database: off while it is open
    // read-only.
    QList<QObject *> escritura_;
};
