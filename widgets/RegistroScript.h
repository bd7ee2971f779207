// The Script Log's lines: one per statement a script ran, with where it starts in the
// editor, its first characters, what it did and how long it took.
//
// A script may run a hundred thousand statements: the log keeps the last 10,000 lines
// and counts the others, and lines are added to a waiting list and shown to the views
// in batches (volcar), so a fast script does not spend its time laying out a list. A
// line's texts are written only when a view asks for them.
#pragma once

#include <QAbstractTableModel>
#include <QByteArray>
#include <QHash>
#include <QString>

#include <deque>

// A line is a few numbers (a script of 100,000 statements writes 100,000 of them):
// its texts are said from them when a view asks.
struct LineaRegistroScript {
    int linea = 0;   // 1-based line of the editor where the statement starts
    int inicio = 0;  // the statement in the script's text (UTF-8 bytes): [inicio, fin)
    int fin = 0;
    int dado = -1;   // the model's key of a Result given in words (an error, a read cut short); -1: none
    qint64 ms = 0;
    // What a Result not given says: "N rows", "N rows changed" or "done".
    qint64 numero = 0; // the rows read, or the rows changed
    bool error = false;
    bool conFilas = false;
    bool cambiaFilas = false;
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

    // Empties the log for a new run of `texto` (UTF-8; shared, not copied), which the
    // lines' positions point into.
    void limpiar(const QByteArray &texto = {});
    // A line, shown at the next volcar(); `resultado`, when not null, is its Result.
    void agregar(LineaRegistroScript l, const QString &resultado = QString());
    // Shows the lines added since the last call.
    void volcar();
    // The line shown at row `fila`, and its texts: the statement's first characters and
    // what it did.
    const LineaRegistroScript &linea(int fila) const { return lineas_.at(size_t(fila)); }
    QString sentencia(int fila) const;
    QString resultado(int fila) const;
    // The text of the run the lines point into.
    const QByteArray &texto() const { return texto_; }
    // Lines dropped from the start of the log, beyond the 10,000 kept.
    qint64 omitidas() const { return omitidas_; }

private:
    void soltar(const LineaRegistroScript &l);

    QByteArray texto_;
    QHash<int, QString> dados_; // the Results given in words, by LineaRegistroScript::dado
    int siguienteDado_ = 0;
    std::deque<LineaRegistroScript> lineas_;  // shown
    std::deque<LineaRegistroScript> espera_;  // not shown yet
    qint64 omitidas_ = 0;
};
