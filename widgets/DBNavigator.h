// The navigator bar of the table data browser: ten glyph buttons (First, Prior, Next,
// Last, Insert, Delete, Edit, Post, Cancel, Refresh) acting on a table data set, each
// enabled only when its action is possible in the data set's current state.
//
// Delete asks "Delete a record?" (OK / Cancel). An error of a navigator action (a post
// that a move or Refresh started, a delete SQLite refuses) is shown with its message by
// the default error report, as the grid shows its own; the data set stays as it was.
#pragma once

#include "data/TableData.h"

#include <QWidget>

class QToolButton;

class DBNavigator : public QWidget, public TableDataListener {
    Q_OBJECT
public:
    enum Boton { First, Prior, Next, Last, Insert, Delete, Edit, Post, Cancel, Refresh, NumBotones };

    explicit DBNavigator(QWidget *parent = nullptr);
    ~DBNavigator() override;

    // The data set the buttons act on (not owned; null detaches). It must outlive the
    // navigator or be detached first.
    void setDataSet(TableData *ds);
    TableData *dataSet() const { return ds_; }

    QToolButton *boton(Boton b) const { return botones_[b]; }
    // What a click on the button does.
    void pulsar(Boton b);

    // objectName of each button ("nbFirst" … "nbRefresh").
    static QString nombreBoton(Boton b);

private:
    void actualizar();
    void tableReset() override { actualizar(); }
    void rowInserted(int) override { actualizar(); }
    void rowRemoved(int) override { actualizar(); }
    void rowsAppended() override { actualizar(); }
    void cursorChanged() override { actualizar(); }
    void dataSetDestroyed() override { ds_ = nullptr; actualizar(); }

    TableData *ds_ = nullptr;
    QToolButton *botones_[NumBotones] = {};
};
