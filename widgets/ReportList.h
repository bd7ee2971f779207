// A report-style list view: titled columns, one row per item with a caption and cells,
// whole-row selection kept visible when the list loses focus, no sorting, not editable.
// Shows field lists (see common/UTipos.h) and the index and trigger lists, and converts
// between its rows and the plain FilaCampo/ListaCampos types.
#pragma once

#include "common/UTipos.h"

#include <QTreeWidget>

class ReportList : public QTreeWidget {
    Q_OBJECT
public:
    explicit ReportList(QWidget *parent = nullptr);

    void setColumnas(const QVector<ColumnaLista> &columnas);

    int filas() const { return topLevelItemCount(); }
    // Caption and the cells that were set (a row may have fewer cells than columns).
    FilaCampo fila(int i) const;
    void agregarFila(const FilaCampo &f);
    void reemplazarFila(int i, const FilaCampo &f);
    void eliminarFila(int i);
    void limpiar() { clear(); }

    ListaCampos campos() const;
    void setCampos(const ListaCampos &campos);

    // The selected row, -1 when none.
    int filaSeleccionada() const;
    void seleccionarFila(int i);

private:
    void escribir(QTreeWidgetItem *item, const FilaCampo &f);
};
