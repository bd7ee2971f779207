// A row of filter edits under a data grid's titles: one per column, placed under its
// title, moving and sizing with it, hidden with it. The grid's title row grows by the
// edits' height; the titles keep their own height above them.
//
// The edits follow the model's columns by name: a read of the same table again (a new
// filter, a refresh) keeps them, their texts and the focus, so typing is never cut off.
// Esc in an edit clears it (an empty one passes Esc on); Enter asks for the filters at
// once. What a text means is not this widget's business.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>
#include <QWidget>

#include <functional>

class DataGrid;
class QLineEdit;
class QMenu;

class FilaFiltros : public QWidget {
    Q_OBJECT
public:
    explicit FilaFiltros(DataGrid *grid);

    int columnas() const { return int(edits_.size()); }
    QLineEdit *edit(int columna) const;
    QString texto(int columna) const;
    // Sets an edit's text without announcing it as typed.
    void ponerTexto(int columna, const QString &texto);
    void limpiar();
    // Marks the edit red with the reason as its tooltip; an empty reason takes it back.
    void marcarError(int columna, const QString &motivo);
    bool conError(int columna) const;

    // Items added to an edit's context menu (the sort of its column, say).
    std::function<void(QMenu *, int columna)> agregarAlMenu;

signals:
    void editado(int columna);    // the user changed the text
    void confirmado(int columna); // Enter
    void escapeVacio(int columna); // Esc in an empty edit

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void seguirColumnas();
    void colocar();

    DataGrid *grid_;
    int altoTitulo_;
    QStringList nombres_;
    QVector<QLineEdit *> edits_;
};
