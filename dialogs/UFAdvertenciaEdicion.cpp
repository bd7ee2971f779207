// The edit warning dialog (see UFAdvertenciaEdicion.h).
#include "dialogs/UFAdvertenciaEdicion.h"

#include "common/Configuracion.h"
#include "dialogs/PanelInferior.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TFAdvertenciaEdicion::TFAdvertenciaEdicion(Configuracion &config, QWidget *owner)
    : QDialog(owner), config_(config) {
    setObjectName(QStringLiteral("FAdvertenciaEdicion"));
    setWindowTitle(QStringLiteral(" Warning"));
    // Qt::Tool gives a small tool-window title bar. Without the system menu hint, only the close
    // box is shown.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(372, 108);

    Label2 = new QLabel(QStringLiteral("Warning. "), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    QFont negrita = Label2->font();
    negrita.setBold(true);
    Label2->setFont(negrita);
    Label1 = new QLabel(QStringLiteral("Editing a field definition could be dangerous for the data."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);

    QWidget *panel = CrearPanelInferior(this, "Panel1");
    panel->setFixedHeight(41);
    CBNoVolverAMostrar = new QCheckBox(QStringLiteral("Do not show this message again"), panel);
    CBNoVolverAMostrar->setObjectName(QStringLiteral("CBNoVolverAMostrar"));
    // White WindowText makes the check box caption readable on the panel colour.
    QPalette blanco = CBNoVolverAMostrar->palette();
    blanco.setColor(QPalette::WindowText, Qt::white);
    CBNoVolverAMostrar->setPalette(blanco);
    BClose = new QPushButton(QStringLiteral("Close"), panel);
    BClose->setObjectName(QStringLiteral("BClose"));
    // As the default button, Close is pressed by Enter, which goes through BCloseClick and so
    // saves the check box. Closing with the title bar's box rejects the dialog and saves nothing.
    BClose->setDefault(true);

    auto *abajo = new QHBoxLayout(panel);
    abajo->setContentsMargins(8, 8, 8, 8);
    abajo->addWidget(CBNoVolverAMostrar);
    abajo->addStretch(1);
    abajo->addWidget(BClose);

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto *texto = new QVBoxLayout;
    texto->setContentsMargins(12, 10, 12, 6);
    texto->addWidget(Label2);
    texto->addWidget(Label1);
    texto->addStretch(1);
    v->addLayout(texto, 1);
    v->addWidget(panel);

    connect(BClose, &QPushButton::clicked, this, [this] { BCloseClick(); });
}

// The setting is written only when the box is checked. An unchecked box writes nothing, so an
// earlier "0" stays in place. The dialog is then accepted.
void TFAdvertenciaEdicion::BCloseClick() {
    if (CBNoVolverAMostrar->isChecked())
        config_.escribirTexto(QStringLiteral("Misc"), QStringLiteral("ShowWarnMessage"), QStringLiteral("0"));
    accept();
}
