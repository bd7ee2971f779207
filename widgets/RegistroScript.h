// The Script Log's lines: one per statement a script ran, with where it starts in the
// editor, its first characters, what it did and how long it took.
//
// A script may run a hundred thousand statements: the log keeps the last 10,000 lines
// and counts the others, and lines are added to a waiting list and shown to the views
// in batches (volcar), so a fast script does not spend its time laying out a list.
#pragma once

#include <QAbstractTableModel>
#include <QString>

#include <deque>

struct LineaRegistroScript {
    int linea = 0;   // 1-based line of the editor where the statement starts
    int inicio = 0;  // the statement in the script's text: [inicio, fin)
    int fin = 0;
    QString sentencia;
    QString resultado;
    qint64 ms = 0;
    bool error = false;
};

class ModeloRegistroScript : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kMaxLineas = 10000;

    explicit ModeloRegistroScript(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Empties the log (a new run).
    void limpiar();
    // A line, shown at the next volcar().
    void agregar(LineaRegistroScript l);
    // Replaces the last line added (a statement whose rows were still being read).
    void reemplazarUltima(const LineaRegistroScript &l);
    // Shows the lines added since the last call.
    void volcar();
    // The line shown at row `fila`.
    const LineaRegistroScript &linea(int fila) const { return lineas_.at(size_t(fila)); }
    // Lines dropped from the start of the log, beyond the 10,000 kept.
    qint64 omitidas() const { return omitidas_; }

private:
    std::deque<LineaRegistroScript> lineas_;  // shown
    std::deque<LineaRegistroScript> espera_;  // not shown yet
    qint64 omitidas_ = 0;
};
