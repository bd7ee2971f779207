// The Script Log's model (see RegistroScript.h).
#include "widgets/RegistroScript.h"

#include "data/EjecucionScript.h"

#include <QColor>

#include <limits>

ModeloRegistroScript::ModeloRegistroScript(QObject *parent) : QAbstractTableModel(parent) {}

int ModeloRegistroScript::rowCount(const QModelIndex &parent) const {
    // Only the lines already passed on by volcar count here; lines in espera_ stay invisible until
    // the next batch.
    return parent.isValid() ? 0 : int(lineas_.size());
}

int ModeloRegistroScript::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : 4; }

QVariant ModeloRegistroScript::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= int(lineas_.size()))
        return {};
    const LineaRegistroScript &l = lineas_.at(size_t(index.row()));
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
        switch (index.column()) {
        case 0: return l.linea;
        // The statement and Result texts are built on each request from the line's numbers and the
        // run's text, not stored per line.
        case 1: return sentencia(index.row());
        case 2: return resultado(index.row());
        case 3: return l.ms;
        }
    }
    if (role == Qt::TextAlignmentRole && (index.column() == 0 || index.column() == 3))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    if (role == Qt::ForegroundRole && l.error && index.column() == 2)
        return QColor(Qt::red);
    return {};
}

QString ModeloRegistroScript::sentencia(int fila) const {
    const LineaRegistroScript &l = lineas_.at(size_t(fila));
    return ResumenSentencia(texto_, l.inicio, l.fin);
}

QString ModeloRegistroScript::resultado(int fila) const {
    const LineaRegistroScript &l = lineas_.at(size_t(fila));
    // A Result given in words is looked up by its key; otherwise the text comes from a
    // SentenciaScript filled from the line's stored numbers, with columnas set to 1 when the
    // statement returned rows.
    if (l.dado >= 0)
        return dados_.value(l.dado);
    SentenciaScript s;
    s.columnas = l.conFilas ? 1 : 0;
    s.cambiaFilas = l.cambiaFilas;
    return ResultadoSentencia(s, l.numero, l.numero);
}

void ModeloRegistroScript::soltar(const LineaRegistroScript &l) {
    // Drops the words of a Result along with its line, so dados_ holds texts only for lines still
    // kept or waiting.
    if (l.dado >= 0)
        dados_.remove(l.dado);
}

QVariant ModeloRegistroScript::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case 0: return QStringLiteral("Line");
    case 1: return QStringLiteral("Statement");
    case 2: return QStringLiteral("Result");
    case 3: return QStringLiteral("Time (ms)");
    }
    return {};
}

void ModeloRegistroScript::limpiar(const QByteArray &texto) {
    beginResetModel();
    texto_ = texto;
    // Clears inside one reset, so views see the new run's empty log in a single step;
    // siguienteDado_ keeps counting.
    dados_.clear();
    lineas_.clear();
    espera_.clear();
    omitidas_ = 0;
    endResetModel();
}

void ModeloRegistroScript::agregar(LineaRegistroScript l, const QString &resultado) {
    l.dado = -1;
    if (!resultado.isNull()) {
        l.dado = siguienteDado_;
        // The key wraps from INT_MAX to 0, so it never overflows and never becomes -1, the value
        // that means no text.
        siguienteDado_ = siguienteDado_ == std::numeric_limits<int>::max() ? 0 : siguienteDado_ + 1;
        dados_.insert(l.dado, resultado);
    }
    espera_.push_back(l);
    // Lines that could never be shown go at once: the waiting list stays within the
    // lines kept, whatever the script's size.
    if (espera_.size() > size_t(kMaxLineas)) {
        // Example: the 10,001st waiting line pushes out the oldest waiting line before it is ever
        // shown, and that line is counted in omitidas_.
        soltar(espera_.front());
        espera_.pop_front();
        ++omitidas_;
    }
}

void ModeloRegistroScript::volcar() {
    if (espera_.empty())
        return;
    // The oldest shown lines make room first.
    const size_t caben = size_t(kMaxLineas) - espera_.size();
    if (lineas_.size() > caben) {
        const int quitar = int(lineas_.size() - caben);
        // The removal is reported to views as its own step, finished before the insertion begins,
        // so row numbers stay correct in both steps.
        beginRemoveRows(QModelIndex(), 0, quitar - 1);
        for (int i = 0; i < quitar; ++i) soltar(lineas_[size_t(i)]);
        lineas_.erase(lineas_.begin(), lineas_.begin() + quitar);
        omitidas_ += quitar;
        endRemoveRows();
    }
    const int primera = int(lineas_.size());
    beginInsertRows(QModelIndex(), primera, primera + int(espera_.size()) - 1);
    lineas_.insert(lineas_.end(), espera_.begin(), espera_.end());
    espera_.clear();
    endInsertRows();
}
