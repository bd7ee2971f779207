/*
 * Shows a RegistroSentencias as a four-column table without copying it: each cell is read from the
 * log when asked for. The model is a listener of the log from construction to destruction, and its
 * hooks wrap each removal and insertion in Qt's begin and end row calls so views follow the log's
 * lines.
 */
#include "widgets/ModeloRegistro.h"

#include <QBrush>
#include <QPalette>
#include <QApplication>

#include <algorithm>

ModeloRegistro::ModeloRegistro(RegistroSentencias &registro, QObject *parent)
    : QAbstractTableModel(parent), registro_(registro) {
    registro_.agregarOyente(this);
}

ModeloRegistro::~ModeloRegistro() { registro_.quitarOyente(this); }

int ModeloRegistro::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : registro_.cantidad(); }

int ModeloRegistro::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : NumColumnas; }

QVariant ModeloRegistro::data(const QModelIndex &index, int role) const {
    // A row past the log's current count yields an empty value instead of reading a missing line.
    if (!index.isValid() || index.row() >= registro_.cantidad())
        return QVariant();
    const LineaRegistro &l = registro_.linea(index.row());
    // The tooltip repeats the cell's text, so a statement cut off by the column width can be read
    // in full.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case Hora: return l.hora.toLocalTime().toString(QStringLiteral("hh:mm:ss"));
        case Sentencia: return l.delUsuario ? QStringLiteral("[user] ") + sentenciaDe(l) : sentenciaDe(l);
        case Resultado: return resultadoLinea(l);
        case Ms: return QString::number(l.ms);
        }
    }
    if (role == Qt::ForegroundRole && !l.error.isEmpty() && index.column() == Resultado)
        return QBrush(Qt::darkRed);
    if (role == Qt::TextAlignmentRole && index.column() == Ms)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

QVariant ModeloRegistro::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    switch (section) {
    case Hora: return QStringLiteral("Time");
    case Sentencia: return QStringLiteral("Statement");
    case Resultado: return QStringLiteral("Result");
    case Ms: return QStringLiteral("ms");
    }
    return QVariant();
}

QString ModeloRegistro::textoFilas(QList<int> filas) const {
    std::sort(filas.begin(), filas.end());
    filas.erase(std::unique(filas.begin(), filas.end()), filas.end());
    QString out;
    for (int f : filas)
        if (f >= 0 && f < registro_.cantidad())
            out += textoLinea(registro_.linea(f)) + QLatin1Char('\n');
    return out;
}

// The oldest lines leave from the front, so removing n lines is rows 0 to n-1; each begin call
// needs its matching end hook after it.
void ModeloRegistro::lineasQuitandose(int n) { beginRemoveRows(QModelIndex(), 0, n - 1); }
void ModeloRegistro::lineasQuitadas() { endRemoveRows(); }
void ModeloRegistro::lineasAgregandose(int primera, int ultima) { beginInsertRows(QModelIndex(), primera, ultima); }
void ModeloRegistro::lineaAgregada() { endInsertRows(); }
