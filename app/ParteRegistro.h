// The "Statement Log" tab: every statement the program ran for the user in this session
// (the connection's statement log), newest at the bottom; the selected lines are copied
// with Ctrl+C or the pop-up menu.
#pragma once

#include "app/ParteVentana.h"

#include <memory>

class ModeloRegistro;
class QAction;
class QTableView;

class ParteRegistro : public ParteVentana {
public:
    ParteRegistro(MarcoVentana &marco, const ComponentesVentana &c);
    ~ParteRegistro() override;

    QWidget *widget() const override { return TabSheetLog; }
    QVector<PaginaParte> paginas() const override;

    // The selected lines as text on the clipboard.
    void CopiarLineas();

    QWidget *TabSheetLog = nullptr;
    QTableView *ListaRegistro = nullptr;
    std::unique_ptr<ModeloRegistro> Modelo;

private:
    QAction *copiar_ = nullptr;
};
