// The Statement Log's list: one row per line of the connection's statement log (time,
// statement, result, milliseconds), following it as lines arrive and the oldest go.
#pragma once

#include "data/RegistroSentencias.h"

#include <QAbstractTableModel>

class ModeloRegistro : public QAbstractTableModel, private OyenteRegistro {
public:
    enum Columna { Hora, Sentencia, Resultado, Ms, NumColumnas };

    explicit ModeloRegistro(RegistroSentencias &registro, QObject *parent = nullptr);
    ~ModeloRegistro() override;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The lines of these rows as copied text, one line each, in row order.
    QString textoFilas(QList<int> filas) const;

private:
    void lineasQuitandose(int n) override;
    void lineasQuitadas() override;
    void lineasAgregandose(int primera, int ultima) override;
    void lineaAgregada() override;

    RegistroSentencias &registro_;
};
